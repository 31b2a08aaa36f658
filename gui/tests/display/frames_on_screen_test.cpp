// The demo's skinned frames on a real X display: the frame window's
// in-frame menu bar opens its menus below their items and their choices
// reach the frame, by the keys as by the mouse, on the native menus and on
// the skinned popups; the system menu's Close and the close button close
// the frame; a menu chosen while its frame goes does nothing; a destroyed
// child dialog leaves its place to its parent. Input comes from the X
// server's test extension, pixels are read back from it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "CarbonEvents.h"
#include "HostInput.h"
#include "MacWindows.h"
#include "Menus.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "demo_frames_support.h"
#include "menu_bar.h"
#include "on_screen_fixture.h"

namespace {

using namespace std::chrono_literals;

constexpr UINT kNewGame = 4001;
// The native menus' face: a light grey.
bool IsNativeMenuFace(std::uint32_t colour) {
  for (int shift : {0, 8, 16}) {
    const auto channel = colour >> shift & 0xFF;
    if (channel < 0xF5 || channel > 0xF9) return false;
  }
  return true;
}
constexpr std::uint32_t kApplicationWhite = 0xFFFFFF;

std::vector<UINT> gFrameCommands;

LRESULT CALLBACK ApplicationProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return cwDefWindowProc(window, message, wParam, lParam);
}

LRESULT CALLBACK FrameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) gFrameCommands.push_back(static_cast<UINT>(wParam & 0xFFFF));
  return cwDefWindowProc(window, message, wParam, lParam);
}

INT_PTR CALLBACK DialogProcedure(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

class FramesOnScreenTest : public guitest::OnScreenFixture {
 protected:
  void SetUp() override {
    OnScreenFixture::SetUp();
    if (!ScreenOpen()) return;
    std::filesystem::copy_file(QUORVIN_DEMO_REWRITTEN_MODULE, Path("GUIDemoRewritten.dll"));
    frames_.Make(module_, instance_, "GUIDemoRewritten.dll", ApplicationProcedure, FrameProcedure, DialogProcedure);
    PumpFor(300ms);
    gFrameCommands.clear();
  }
  void TearDown() override {
    if (ScreenOpen()) {
      if (timer_ != nullptr) RemoveEventLoopTimer(timer_);
      carbonhost::SetMenuCreationFails(false);
      frames_.Destroy();
    }
    OnScreenFixture::TearDown();
  }

  _MENUBAR* Bar() const { return cwFrameData(frames_.frame)->menuBar; }
  // A frame spot's rectangle on the screen.
  RECT OnScreen(const RECT& spot) const {
    RECT window{};
    GetWindowRect(frames_.frame, &window);
    return RECT{window.left + spot.left, window.top + spot.top, window.left + spot.right, window.top + spot.bottom};
  }
  // The first item of the menu bar ("Partie") on the screen.
  RECT FirstBarItem() const {
    const CWMENURECT& item = Bar()->menu->items[0].rect;
    return OnScreen(RECT{Bar()->bar.left + item.left, Bar()->bar.top + item.top, Bar()->bar.left + item.right,
                         Bar()->bar.top + item.bottom});
  }
  void ClickAt(const RECT& rect) { x_.Click((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2); }
  // A native menu holds the loop from the moment it opens, and input sent
  // before reached the window: what the user does in the menu is done by a
  // timer, once a menu shows (a menu is a window of the help class).
  void ThenInTheMenu(std::function<void()> act) {
    act_ = std::move(act);
    if (timer_ != nullptr) RemoveEventLoopTimer(timer_);
    InstallEventLoopTimer(GetCurrentEventLoop(), 0.2, 0, &ActWhenAMenuShows, this, &timer_);
  }
  static void ActWhenAMenuShows(EventLoopTimerRef timer, void* test) {
    if (GetFrontWindowOfClass(kHelpWindowClass, true) == nullptr) {
      SetEventLoopTimerNextFireTime(timer, 0.1);
      return;
    }
    static_cast<FramesOnScreenTest*>(test)->act_();
  }

  guitest::DemoFrames frames_;
  std::function<void()> act_;
  EventLoopTimerRef timer_ = nullptr;
};

// Down and Return in the menu a click on "Partie" opened choose its first
// item, "Nouvelle", which reaches the frame as WM_COMMAND: on the native
// menu, which opens below the bar's item and leaves it in view, and on the
// skinned popup that stands in when no native menu can be made.
TEST_F(FramesOnScreenTest, MenuBarChoicesReachTheFrame) {
  for (const bool native : {true, false}) {
    SCOPED_TRACE(native ? "native menu" : "skinned popup");
    carbonhost::SetMenuCreationFails(!native);
    gFrameCommands.clear();
    const RECT item = FirstBarItem();
    const int middle = (item.left + item.right) / 2;
    if (native) {
      std::uint32_t onTheItem = 0, belowTheItem = 0;
      ThenInTheMenu([&] {
        onTheItem = x_.ShownPixel(middle, item.top + 2);
        belowTheItem = x_.ShownPixel(middle, item.bottom + 4);
        x_.Key("Down");
        x_.Key("Return");
      });
      ClickAt(item);
      EXPECT_TRUE(PumpUntil([] { return !gFrameCommands.empty(); }));
      EXPECT_FALSE(IsNativeMenuFace(onTheItem)) << "the bar's item stays in view";
      EXPECT_TRUE(IsNativeMenuFace(belowTheItem)) << "the menu opens below the item";
    } else {
      ClickAt(item);
      ASSERT_TRUE(PumpUntil([&] { return Bar()->openPopup != nullptr; }));
      x_.Key("Down");
      x_.Key("Return");
      EXPECT_TRUE(PumpUntil([] { return !gFrameCommands.empty(); }));
    }
    PumpFor(200ms);
    EXPECT_EQ(gFrameCommands, std::vector<UINT>{kNewGame});
  }
}

// The system menu's "Fermer" and the close button close the frame.
TEST_F(FramesOnScreenTest, TheSystemMenuAndTheCloseButtonCloseTheFrame) {
  for (const bool bySystemMenu : {true, false}) {
    SCOPED_TRACE(bySystemMenu ? "system menu" : "close button");
    if (!IsWindow(frames_.frame)) {
      frames_.frame = cwCreateWindowEx(0, "DemoFrame", "Partie", WS_CHILD | WS_VISIBLE | kCwStyleCreateData |
                                                                     kCwWsOverlappedWindow,
                                       900, 10, 340, 240, frames_.application, nullptr, nullptr, &frames_.frameRecord);
      ASSERT_NE(frames_.frame, nullptr);
      PumpFor(200ms);
    }
    const tag_CWDATA* data = cwFrameData(frames_.frame);
    if (bySystemMenu) {
      ThenInTheMenu([&] {
        x_.Key("Down");  // Restaurer
        x_.Key("Down");  // Fermer
        x_.Key("Return");
      });
      ClickAt(OnScreen(data->hotSpots[kHitSysMenu].rect));
    } else {
      ClickAt(OnScreen(data->hotSpots[kHitClose].rect));
    }
    const HWND frame = frames_.frame;
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(frame); }));
  }
}

// The frame is destroyed while its menu shows; the item then chosen does
// nothing.
TEST_F(FramesOnScreenTest, AMenuChosenWhileItsFrameGoesDoesNothing) {
  const HWND frame = frames_.frame;
  ThenInTheMenu([&] {
    DestroyWindow(frame);
    x_.Key("Down");
    x_.Key("Return");
  });
  ClickAt(FirstBarItem());
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(frame); }));
  PumpFor(500ms);
  EXPECT_TRUE(gFrameCommands.empty());
}

// A destroyed child dialog leaves its place to the application window,
// also when the application window is painted again whole.
TEST_F(FramesOnScreenTest, ADestroyedChildDialogLeavesItsPlace) {
  RECT place{};
  GetWindowRect(frames_.dialog, &place);
  const int x = place.left + 40, y = place.top + 200;
  ASSERT_NE(x_.ShownPixel(x, y), kApplicationWhite) << "the dialog shows there";
  DestroyWindow(frames_.dialog);
  EXPECT_TRUE(PumpUntil([&] { return x_.ShownPixel(x, y) == kApplicationWhite; }));
  InvalidateRect(frames_.application, nullptr, TRUE);
  PumpFor(300ms);
  EXPECT_EQ(x_.ShownPixel(x, y), kApplicationWhite);
}

// With QUORVIN_SCREENSHOTS naming a folder, the frames' picture with the
// first menu open is left there for a person to look at.
TEST_F(FramesOnScreenTest, ThePictureForAPerson) {
  const char* folder = std::getenv("QUORVIN_SCREENSHOTS");
  if (folder == nullptr) GTEST_SKIP() << "QUORVIN_SCREENSHOTS is not set";
  ThenInTheMenu([&] {
    x_.SavePng(std::string(folder) + "/frames_on_screen.png", 0, 0, 1280, 1000);
    x_.Key("Escape");
  });
  ClickAt(FirstBarItem());
  PumpFor(1500ms);
}

}  // namespace
