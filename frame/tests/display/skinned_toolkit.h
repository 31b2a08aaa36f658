// The skinned toolkit set up over a loaded GUI resource module as the game
// sets it up: the control defaults with the game palette made from the
// skin's "PAL", the control classes, the frame defaults and the skinned
// dialog class. Shared by the display tests and the message-box benchmark.
#pragma once

#include "WinTypes.h"

namespace frametest {

// Where the tab control shows its tab `index`, in screen pixels.
RECT TabScreenRect(HWND tabControl, int index);

class SkinnedToolkit {
 public:
  // False when a step fails (the steps taken are undone by Down).
  bool Up(HMODULE skin);
  void Down();

 private:
  HPALETTE palette_ = nullptr;
  HINSTANCE instance_ = nullptr;
};

}  // namespace frametest
