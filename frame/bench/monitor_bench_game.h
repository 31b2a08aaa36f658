// The game and the thinking windows of the engine windows' benchmarks,
// kept apart from the skin's headers (the game records and the Win32 COM
// headers both name a GUID).
#pragma once

#include "WinTypes.h"

struct tag_GAME;

namespace framebench {

// A current game between two engines with the thinking lines window and
// the mentor lines window (three best lines) shown, owned by `owner`.
class ThinkingWindows {
 public:
  explicit ThinkingWindows(HWND owner);
  ~ThinkingWindows();
  ThinkingWindows(const ThinkingWindows&) = delete;
  ThinkingWindows& operator=(const ThinkingWindows&) = delete;

  bool Ready() const { return thinking_ != nullptr && mentor_ != nullptr; }
  // White's lines until its list holds a page.
  void FillThinkingPage();
  // One more thinking line of White's engine, added and drawn.
  void PostThinkingLine();
  // One more line of the mentor, ranked and drawn.
  void PostMentorLine();
  double ThinkingRows() const;
  double MentorRows() const;

 private:
  tag_GAME* game_ = nullptr;
  HWND thinking_ = nullptr;
  HWND mentor_ = nullptr;
  int number_ = 0;
};

}  // namespace framebench
