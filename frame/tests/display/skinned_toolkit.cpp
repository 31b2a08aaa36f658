/*
 * Sets up the skinned controls and windows from one module and takes them down again. Up stops at
 * the first step that fails, and fills the control defaults, palette included, before registering
 * the control classes. Down tests the stored instance and palette for null, so it can follow an Up
 * that stopped early.
 */
#include "skinned_toolkit.h"

#include "WinGDIObjects.h"
#include "WinKernel.h"
#include "WinModules.h"
#include "cc_skin.h"
#include "ccdefaults.h"
#include "cgui.h"
#include "cw_skin.h"
#include "cwframe.h"
#include "pal.h"
#include "WinWindowCalls.h"
#include "tab_control.h"

namespace frametest {

bool SkinnedToolkit::Up(HMODULE skin) {
  CCDEFAULTDATA* controls = ccInit(nullptr);
  if (controls == nullptr) return false;
  ccFillSkinDefaults(controls, skin);
  palette_ = palCreateGamePaletteFromModule(skin);
  if (palette_ == nullptr) return false;
  controls->palette = palette_;
  ccSetControlData(nullptr, controls);
  instance_ = GetModuleHandleA(nullptr);
  if (CustomControlsLibraryInit(instance_) == 0) return false;
  tag_CWINSTDATA* frames = cwInit();
  if (frames == nullptr) return false;
  cwFillSkinDefaults(frames, skin, nullptr);
  return cwSetDefaults(skin, frames) == 1 && CustomWindowsLibraryInit(instance_) != 0;
}

void SkinnedToolkit::Down() {
  UnregisterClassA("QVOMSGBOX", nullptr);
  UnregisterClassA(kCwDialogClassName, nullptr);
  cwFree();
  if (instance_ != nullptr) CustomControlsLibraryTerminate(instance_);
  // Deleted only after the control classes that were given this palette are terminated.
  if (palette_ != nullptr) DeleteObject(palette_);
  palette_ = nullptr;
  cguiClientDetach(GetCurrentProcessId(), kCguiControlData);
}

}  // namespace frametest

namespace frametest {

RECT TabScreenRect(HWND tabControl, int index) {
  RECT tab{};
  tabItemRect(tabControl, index, &tab);
  POINT corner{tab.left, tab.top};
  ClientToScreen(tabControl, &corner);
  // Only the corner is converted; the size carries over, so a 50 wide tab whose corner lands at
  // 300 ends at 350.
  return RECT{corner.x, corner.y, corner.x + tab.right - tab.left, corner.y + tab.bottom - tab.top};
}

}  // namespace frametest
