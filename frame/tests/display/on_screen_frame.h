// The frame's windows on a real X display, as the game shows them: a
// scratch application folder with the built application module, the
// skinned toolkit set up over the GUI resource module (control defaults,
// frame defaults, the game palette), an application window, the X server's
// test extension for input and its pixels read back. The toolkit's headers
// stay in the fixture's own source: the tests that include the game's
// records would meet a second GUID there.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WinDialogs.h"
#include "WinMessages.h"
#include "WinTypes.h"
#include "frame_test_support.h"
#include "x_display.h"

namespace frametest {

// One step of a user: what is done, then what shows once it has taken
// effect (the next step waits for it).
struct UserStep {
  std::function<void()> act;
  std::function<bool()> shown = [] { return true; };
};

class OnScreenFrame : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The loop runs the main loop's filters (the modeless boxes) until done
  // holds, for at most a generous minute.
  bool PumpUntil(const std::function<bool()>& done);
  // The loop runs a while.
  void PumpFor(std::chrono::milliseconds time);

  // Runs `step` from inside whatever loop runs (a modal box's), every few
  // milliseconds until it answers true.
  void WhileInsideTheLoop(std::function<bool()> step);
  // Runs the steps one after the other from inside the loop once the
  // window `shownWindow` answers is visible, each when the previous one's
  // effect shows; a step whose effect does not show within a generous half
  // minute fails and `giveUp` runs.
  void RunSteps(std::vector<UserStep> steps, std::function<HWND()> shownWindow, std::function<void()> giveUp);

  static RECT ScreenRect(HWND window);
  void Click(HWND window);
  // The pixels of the window once they have stopped changing.
  std::vector<std::uint32_t> SettledPixels(HWND window);
  // The pixels of the place once they have stopped changing.
  std::vector<std::uint32_t> SettledPixelsIn(const std::function<RECT()>& place);
  // The window with the frame the window system draws around it.
  static RECT FramedRect(HWND window);
  // The window's picture against the golden picture of that name (with
  // QUORVIN_GOLDEN_OUT naming a folder: written there instead).
  void ExpectMatchesGolden(HWND window, const std::string& name);
  // The text of a pane of the window's status bar.
  static std::string StatusPaneText(HWND window, int pane);
  // Destroys the program's application window a test made, drops the
  // messages it left, unregisters its class and gives the frame's own
  // window back the application window's place.
  void EndTheProgramsAppWindow();

  std::unique_ptr<AppFolder> app_;
  xtest::XDisplay x_;
  HWND appWindow_ = nullptr;
  HMODULE skin_ = nullptr;

 private:
  std::shared_ptr<void> session_;
  std::shared_ptr<class SkinnedToolkit> toolkit_;
};

}  // namespace frametest
