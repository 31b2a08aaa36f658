// The demo's skinned frames inside an application window, as the tests of
// the frames build them: the frame library over the skin, the rewritten
// demo dialog as a child dialog in "cguiDialogClass" sized to hold its
// whole template, and a frame window with an in-frame menu bar (menu 120,
// system menu 121) beside it. The application window holds the status bar.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "MacWindows.h"
#include "WinGDIObjects.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "cmenu.h"
#include "cw_skin.h"
#include "cwframe.h"
#include "dialog_template.h"

namespace guitest {

class DemoFrames {
 public:
  static constexpr int kChildDemoTemplate = 112;
  static constexpr LONG kTemplateWidth = 430, kTemplateHeight = 380;  // dialog units
  static constexpr UINT kFrameMenu = 120, kFrameSystemMenu = 121;

  // Builds everything from the skin module and the rewritten demo module
  // copied to `modulePath`; the window procedures are the caller's.
  void Make(HMODULE skin, HINSTANCE instance, const std::string& modulePath, WNDPROC applicationProcedure,
            WNDPROC frameProcedure, DLGPROC dialogProcedure) {
    instance_ = instance;
    tag_CWINSTDATA* defaults = cwInit();
    ASSERT_NE(defaults, nullptr);
    cwFillSkinDefaults(defaults, skin, nullptr);
    ASSERT_EQ(cwSetDefaults(skin, defaults), 1);
    ASSERT_NE(CustomWindowsLibraryInit(instance), 0);
    ASSERT_TRUE(cmMenuLibraryInit(instance));
    demo = LoadLibraryA(modulePath.c_str());
    ASSERT_NE(demo, nullptr);
    for (auto [name, procedure] : {std::pair<const char*, WNDPROC>{"DemoApplication", applicationProcedure},
                                   std::pair<const char*, WNDPROC>{"DemoFrame", frameProcedure}}) {
      WNDCLASSA record{};
      record.lpfnWndProc = procedure;
      record.lpszClassName = name;
      record.cbWndExtra = 8;
      record.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
      ASSERT_NE(RegisterClassA(&record), 0);
    }
    // The application window: a top-level frame without a skinned border
    // (its own window frame surrounds it), holding the status bar.
    applicationRecord.flags = kCwCreateStatusBar;
    application = cwCreateWindowEx(0, "DemoApplication", "Quorvin", WS_VISIBLE | kCwStyleCreateData, 10, 40, 1250, 880,
                                   nullptr, nullptr, nullptr, &applicationRecord);
    ASSERT_NE(application, nullptr);
    cwSetAppMainWindow(nullptr, application);
    SelectWindow(Wyndle::GetWindowRef(application));
    dialog = DoCreateDialogParam(demo, MAKEINTRESOURCEA(kChildDemoTemplate), application, dialogProcedure, 0);
    ASSERT_NE(dialog, nullptr);
    // The dialog was made as large as a standard frame around its
    // template needs; the skinned frame is wider, so the application
    // window sizes it to hold its whole template.
    RECT shown{0, 0, kTemplateWidth, kTemplateHeight};
    MapDialogRect(dialog, &shown);
    cwAdjustWindowRect(&shown, static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE)), FALSE);
    SetWindowPos(dialog, nullptr, 0, 0, shown.right - shown.left, shown.bottom - shown.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    frameRecord.flags = kCwCreateMenuBar;
    frameRecord.menus = tag_CWMENUDATA{kFrameMenu, kFrameSystemMenu, demo};
    const DWORD frameStyle = WS_CHILD | WS_VISIBLE | kCwStyleCreateData | kCwWsOverlappedWindow;
    frame = cwCreateWindowEx(0, "DemoFrame", "Partie", frameStyle, static_cast<int>(shown.right - shown.left) + 20, 10,
                             340, 240, application, nullptr, nullptr, &frameRecord);
    ASSERT_NE(frame, nullptr);
  }
  void Destroy() {
    for (HWND window : {dialog, frame, application}) {
      if (window != nullptr && IsWindow(window)) DestroyWindow(window);
    }
    if (demo != nullptr) FreeLibrary(demo);
    for (const char* name : {"DemoApplication", "DemoFrame", kCwDialogClassName}) UnregisterClassA(name, nullptr);
    cmMenuLibraryDestroy(instance_);
    cwFree();
  }

  HMODULE demo = nullptr;
  tag_CWCREATEDATA applicationRecord{};
  tag_CWCREATEDATA frameRecord{};
  HWND application = nullptr;
  HWND dialog = nullptr;
  HWND frame = nullptr;

 private:
  HINSTANCE instance_ = nullptr;
};

}  // namespace guitest
