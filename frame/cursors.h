// The game's cursor set: 29 cursors indexed by a cursor id (0 busy, 2 the
// arrow, 3-8 the board's open and closed hands, 9-13 the board's move,
// size, turn and perspective tools, 15-28 the set-up tools), loaded from
// the application module's cursor resources and from the animated ".ani"
// files of the data folder. Setting a cursor on a window shows the theme
// cursor the table pairs with it.
#pragma once

#include <cstdint>

#include "WinTypes.h"

inline constexpr int kCursorCount = 29;
inline constexpr int kBusyCursor = 0;
inline constexpr int kArrowCursor = 2;

class QVCursor {
 public:
  QVCursor();
  ~QVCursor();
  QVCursor(const QVCursor&) = delete;
  QVCursor& operator=(const QVCursor&) = delete;

  // Shows the id's theme cursor over the window and as the current one
  // (the arrow for an id outside the table); records the id and returns it.
  int QVSetCursor(HWND window, int id);
  int CurrentId() const { return current_; }
  HCURSOR Handle(int id) const { return id >= 0 && id < kCursorCount ? cursors_[id] : nullptr; }

 private:
  std::int32_t current_ = kArrowCursor;
  HCURSOR cursors_[kCursorCount]{};
};

extern QVCursor* pQVCursor;

// The theme cursor code shown for a cursor id (the arrow outside 0-28).
std::int32_t curThemeCursor(int id);
// Creates the one cursor object; 1 when it exists.
int curInit();
// Destroys the cursors and the object: 1, or 0 when there is none.
int curTerminate();
// QVSetCursor on the one object; 0 for a null window or no object.
int curSetCursor(HWND window, int id);
// The board's hand: kind 2 gives 7 or 8 (closed), kind 0 gives 3 or 4, any
// other kind 5 or 6. The id set.
int curSetHandCursor(HWND window, int kind, int closed);
// The id whose handle is the window class's cursor, or -1.
int curGetCursorId(HWND window);
