/*
 * Brings up the off-screen screen, the skin module, the toolkit and the application environment in
 * that order, and takes them down in reverse.
 */
#include "skinned_screen.h"

#include "WinModules.h"
#include "cc_skin.h"
#include "environment.h"
#include "offscreen_screen.h"
#include "skinned_toolkit.h"
#include "window_manager.h"

namespace framebench {

struct SkinnedScreen::Toolkit {
  frametest::SkinnedToolkit toolkit;
  HMODULE skin = nullptr;
};

SkinnedScreen::SkinnedScreen() : toolkit_(std::make_unique<Toolkit>()) {
  UseOffscreenScreenAndDataFolder();
  toolkit_->skin = LoadLibraryA(kGUIResourceModuleName);
  ready_ = hInstApp != nullptr && toolkit_->skin != nullptr && toolkit_->toolkit.Up(toolkit_->skin) &&
           initAppEnvironment() == 1;
  if (ready_) mwInitWindowManagement();
}

SkinnedScreen::~SkinnedScreen() {
  // ready_ is true only if every step of the constructor's chain succeeded, so a failed start
  // skips this call but still runs the ones below.
  if (ready_) terminateAppEnvironment();
  toolkit_->toolkit.Down();
  if (toolkit_->skin != nullptr) FreeLibrary(toolkit_->skin);
  LeaveOffscreenScreen();
}

}  // namespace framebench
