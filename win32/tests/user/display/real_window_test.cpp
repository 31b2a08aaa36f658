// A Win32 window on the real screen of an X server: clicks and keys made
// by the X server's test extension reach its window procedure as
// messages, and what it paints shows on the X server's screen.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <vector>

#include "CHWindow.h"
#include "MacWindows.h"
#include "ScreenSession.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WindowSystem.h"
#include "x_display.h"

namespace {

std::vector<UINT> gMessages;
std::vector<WPARAM> gCharacters;

// Paints the top-left 50 x 50 of its client area black (inverting the
// white content) and records the input it is given.
LRESULT CALLBACK PaintingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      if (HDC dc = BeginPaint(window, &paint)) {
        const RECT corner{0, 0, 50, 50};
        Wyndle::InvertRect(dc, &corner);
        EndPaint(window, &paint);
      }
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_KEYDOWN: gMessages.push_back(message); return 0;
    case WM_CHAR: gCharacters.push_back(wParam); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

class RealWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    session_ = sdlhost::ScreenSession::Open("Quorvin");
    if (session_ == nullptr) GTEST_SKIP() << "the X display cannot be opened";
    ASSERT_TRUE(display_.IsOpen());
    WNDCLASSA record{};
    record.lpfnWndProc = PaintingProcedure;
    record.lpszClassName = "RealWindowTest";
    ASSERT_NE(RegisterClassA(&record), 0);
    window_ = CreateWindowExA(0, "RealWindowTest", "Real", WS_CAPTION | WS_VISIBLE, kLeft, kTop, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    SelectWindow(Wyndle::GetWindowRef(window_));
    gMessages.clear();
    gCharacters.clear();
  }
  void TearDown() override {
    if (window_ != nullptr) DestroyWindow(window_);
    UnregisterClassA("RealWindowTest", nullptr);
    session_.reset();
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  // Runs the message loop until `done` holds, for at most a generous
  // minute (a loaded machine may be slow to pass the X server's events on).
  static bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      MSG msg{};
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
      if (!done()) RunCurrentEventLoop(0.05);
    }
    return done();
  }

  static constexpr int kLeft = 100;
  static constexpr int kTop = 120;
  std::unique_ptr<sdlhost::ScreenSession> session_;
  xtest::XDisplay display_;
  HWND window_ = nullptr;
};

TEST_F(RealWindowTest, ClicksAndKeysReachTheProcedureAndItsPaintingShows) {
  wshost::UpdateNow();
  display_.Sync();
  EXPECT_EQ(display_.ShownPixel(kLeft + 10, kTop + 10), 0x000000u);
  EXPECT_EQ(display_.ShownPixel(kLeft + 100, kTop + 100), 0xFFFFFFu);

  display_.Click(kLeft + 120, kTop + 80);
  ASSERT_TRUE(PumpUntil([] { return gMessages.size() >= 2; }));
  EXPECT_EQ(gMessages, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));

  display_.TypeLetter('a');
  ASSERT_TRUE(PumpUntil([] { return !gCharacters.empty(); }));
  EXPECT_EQ(gCharacters, (std::vector<WPARAM>{'a'}));
}

}  // namespace
