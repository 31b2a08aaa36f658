// The benchmarks' screen and data: the window system's off-screen screen of
// 1280 x 1024 pixels as the one display, the build's data folder as the
// current folder, and the application module loaded from it.
#pragma once

#include "CDMModuleCG.h"
#include "CDisplayManager.h"
#include "CFile.h"
#include "CMacFilePath.h"
#include "Displays.h"
#include "MacWindows.h"
#include "WinModules.h"
#include "win_main.h"

namespace framebench {

inline void UseOffscreenScreenAndDataFolder() {
  displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 1024)}});
  CDisplayManager::AddDMModule(kCDMModuleTypeCoreGraphics, new CDMModuleCG);
  CDisplayManager::SetScreenDevice(CDisplayRef(GetMainDevice()));
  const CFile data(CString(QUORVIN_DATA_FOLDER, -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
  CMacFilePath::SetLibraryConvertsPaths(true);
  CMacFilePath::SetCurrentDir(data.GetFullPath(kCFURLHFSPathStyle), false);
  hInstApp = LoadLibraryA("QuorvinFR.dll");
  Wyndle::SetAppModule(hInstApp);
}

inline void LeaveOffscreenScreen() {
  FreeLibrary(hInstApp);
  CDisplayManager::RemoveDMModule(kCDMModuleTypeCoreGraphics);
}

}  // namespace framebench
