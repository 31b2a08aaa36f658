// The skinned controls over the GUI resource module's skin: the module
// copied into a scratch folder and loaded, the control defaults filled from
// it with the game's palette made from its "PAL", the control classes
// registered, and (for most tests) the timer clock fake.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "CMacFilePath.h"
#include "MacWindows.h"
#include "WinWindowCalls.h"
#include "WindowSystem.h"
#include "cc_skin.h"
#include "ccdefaults.h"
#include "cgui.h"
#include "fake_timer_clock.h"
#include "pal.h"
#include "WinGDIObjects.h"
#include "WinDialogs.h"
#include "win32_files_test_support.h"

namespace guitest {

class SkinnedControlsFixture : public filetest::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    CMacFilePath::ResetTables();
    ASSERT_TRUE(CMacFilePath::SetCurrentDir(win32test::HfsPathOf(Path()), true));
    std::filesystem::copy_file(QUORVIN_GUI_RESOURCE_MODULE, Path(kGUIResourceModuleName));
    module_ = LoadLibraryA(kGUIResourceModuleName);
    ASSERT_NE(module_, nullptr);
    CCDEFAULTDATA* defaults = ccInit(nullptr);
    ccFillSkinDefaults(defaults, module_);
    // The controls draw with the game's palette made from the skin's "PAL",
    // as in the game.
    palette_ = palCreateGamePaletteFromModule(module_);
    ASSERT_NE(palette_, nullptr);
    defaults->palette = palette_;
    ccSetControlData(nullptr, defaults);
    instance_ = GetModuleHandleA(nullptr);
    ASSERT_NE(CustomControlsLibraryInit(instance_), 0);
  }
  void TearDown() override {
    CustomControlsLibraryTerminate(instance_);
    if (palette_ != nullptr) DeleteObject(palette_);
    if (module_ != nullptr) FreeLibrary(module_);
    cguiClientDetach(GetCurrentProcessId(), kCguiControlData);
    CMacFilePath::ResetTables();
    ScratchTest::TearDown();
  }
  // Due timers fire and every queued message is handled (through the
  // dialog's keyboard when a dialog is given).
  static void Pump(HWND dialog = nullptr) {
    RunCurrentEventLoop(kEventDurationNoWait);
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (dialog == nullptr || !IsDialogMessageA(dialog, &msg)) DispatchMessageA(&msg);
    }
  }

  // A shown, selected top-level window of a class of the test's own (the
  // controls' parent or owner), with its creation messages handled.
  static HWND ShownTopWindow(const char* className, WNDPROC procedure, int width, int height) {
    WNDCLASSA record{};
    record.lpfnWndProc = procedure;
    record.lpszClassName = className;
    if (RegisterClassA(&record) == 0) return nullptr;
    const HWND window = CreateWindowExA(0, className, "", WS_CAPTION | WS_VISIBLE, 20, 40, width, height, nullptr,
                                       nullptr, nullptr, nullptr);
    if (window == nullptr) return nullptr;
    SelectWindow(Wyndle::GetWindowRef(window));
    Pump();
    return window;
  }

  HMODULE module_ = nullptr;
  HINSTANCE instance_ = nullptr;
  HPALETTE palette_ = nullptr;
};

// The same, with the timers on a fake clock the test advances.
class SkinnedControlsTest : public SkinnedControlsFixture {
 protected:
  cftest::FakeTimerClock clock_;
};

}  // namespace guitest
