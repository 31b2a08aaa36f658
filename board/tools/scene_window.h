// The screen device and a shown top-level Win32 window of a given outer
// size, made the application window, on which the 3D scene layer can make
// its device (for the scene tool, the layer's tests and benchmarks).
#pragma once

#include <functional>
#include <string>

#include "CDMModuleCG.h"
#include "CDisplayManager.h"
#include "CFile.h"
#include "CMacFilePath.h"
#include "WinClasses.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "win_main.h"

namespace scene {

class SceneWindow {
 public:
  SceneWindow(int outerWidth, int outerHeight) {
    CDisplayManager::AddDMModule(kCDMModuleTypeCoreGraphics, new CDMModuleCG);
    CDisplayManager::SetScreenDevice(CDisplayRef(GetMainDevice()));
    WNDCLASSA record{};
    record.lpfnWndProc = &Procedure;
    record.lpszClassName = kClassName;
    RegisterClassA(&record);
    window_ = CreateWindowExA(0, kClassName, "Scene", WS_OVERLAPPED | WS_VISIBLE, 20, 20, outerWidth, outerHeight,
                              nullptr, nullptr, nullptr, nullptr);
    hWndApp = window_;
  }
  ~SceneWindow() {
    hWndApp = nullptr;
    CMacFilePath::ResetTables();
    if (window_ != nullptr) DestroyWindow(window_);
    UnregisterClassA(kClassName, nullptr);
    CDisplayManager::RemoveDMModule(kCDMModuleTypeCoreGraphics);
  }
  SceneWindow(const SceneWindow&) = delete;
  SceneWindow& operator=(const SceneWindow&) = delete;

  HWND Window() const { return window_; }
  // What paints the window when the window system asks (nothing but the
  // default handling without one).
  static void SetPainter(std::function<void(HWND)> painter) { Painter() = std::move(painter); }

  // Relative Windows paths (the chess sets' files without an application
  // environment) are found in the folder from now on.
  static bool UseDataFolder(const std::string& posixFolder) {
    CMacFilePath::SetLibraryConvertsPaths(true);
    const CString hfs = CFile(CString(posixFolder.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle)
                            .GetFullPath(kCFURLHFSPathStyle);
    return CMacFilePath::SetCurrentDir(hfs, false);
  }

 private:
  static constexpr char kClassName[] = "QuorvinSceneWindow";
  static std::function<void(HWND)>& Painter() {
    static std::function<void(HWND)> painter;
    return painter;
  }
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT && Painter()) {
      Painter()(window);
      return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }

  HWND window_ = nullptr;
};

}  // namespace scene
