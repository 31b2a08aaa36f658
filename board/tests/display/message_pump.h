// What the board's tests on a real X display share: the window messages
// handled while a test waits, and a drag made through the X server's test
// extension with every event handled before the next.
#pragma once

#include <chrono>

#include "CFRunLoop.h"
#include "MacWindows.h"
#include "WinMessages.h"
#include "WinWindows.h"
#include "x_display.h"

namespace boarddisplay {

// Handles the windows' messages until done() holds or the deadline passes.
template <typename Done>
bool PumpMessages(xtest::XDisplay& display, Done done, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < end) {
    display.Sync();
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (done()) return true;
    RunCurrentEventLoop(0.005);
  }
  return done();
}

// Press at a, five moves to b, release; each event handled before the next
// is made, without waiting longer.
inline void QuickDrag(xtest::XDisplay& display, POINT a, POINT b) {
  const auto handled = [&display] { PumpMessages(display, [] { return false; }, std::chrono::milliseconds(1)); };
  display.MoveTo(a.x, a.y);
  handled();
  display.Button(true);
  for (int step = 1; step <= 5; ++step) {
    display.MoveTo(a.x + (b.x - a.x) * step / 5, a.y + (b.y - a.y) * step / 5);
    handled();
  }
  display.Button(false);
}

}  // namespace boarddisplay
