// The skinned controls on the screen of a real X display: the program's
// screen session opened there, the skin loaded, the X server's test
// extension at hand, and a message loop the tests run while the X server's
// input reaches the windows.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

#include "CFRunLoop.h"
#include "ScreenSession.h"
#include "WinDialogs.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "skinned_controls_test_support.h"
#include "x_display.h"

namespace guitest {

class OnScreenFixture : public SkinnedControlsFixture {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    session_ = sdlhost::ScreenSession::Open("Quorvin");
    if (session_ == nullptr) GTEST_SKIP() << "the X display cannot be opened";
    ASSERT_TRUE(x_.IsOpen());
    SkinnedControlsFixture::SetUp();
  }
  void TearDown() override {
    if (session_ == nullptr) return;
    SkinnedControlsFixture::TearDown();
    session_.reset();
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  bool ScreenOpen() const { return session_ != nullptr; }

  // Runs the message loop until `done` holds, for at most a generous
  // minute (a loaded machine may be slow to pass the X server's events on).
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) DispatchWaiting(0.02);
    return done();
  }
  // The loop runs a while: for input whose effect is that nothing shows, or
  // that must have been handled before the next.
  void PumpFor(std::chrono::milliseconds time) {
    x_.Sync();
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) DispatchWaiting(0.01);
  }
  // Handles the messages waiting (a dialog's keys through the dialog), then
  // lets the event loop run.
  void DispatchWaiting(double seconds) {
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (dialog_ == nullptr || !IsWindow(dialog_) || !IsDialogMessageA(dialog_, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    }
    RunCurrentEventLoop(seconds);
  }

  std::unique_ptr<sdlhost::ScreenSession> session_;
  xtest::XDisplay x_;
  HWND dialog_ = nullptr;  // a modeless dialog whose keys go through it
};

}  // namespace guitest
