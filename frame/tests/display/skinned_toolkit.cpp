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
  if (palette_ != nullptr) DeleteObject(palette_);
  palette_ = nullptr;
  cguiClientDetach(GetCurrentProcessId(), kCguiControlData);
}

}  // namespace frametest
