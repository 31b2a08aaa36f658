// The system edit field: single- or multi-line plain text with word wrap,
// a selection, a blinking caret (drawn by the window manager), keyboard
// editing, scrolling by columns and lines, change notifications and a text
// limit. Its text is the window's title; every other item of its state is
// a private window value of the field.
#pragma once

#include <cstdint>

#include "WinTypes.h"

// One line of the field's layout: its first character and how many
// characters it holds, its line break included.
struct EditLine {
  std::int32_t start;
  std::int32_t length;
};

class CControlEditField {
 public:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Watches the left Shift key for every field: the arrows extend the
  // selection while it is down.
  static LRESULT CALLBACK KeyboardHook(int code, WPARAM wParam, LPARAM lParam);

  static inline bool mHookActive = false;
  static inline HHOOK mHookHnd = nullptr;
  static inline bool mShiftDown = false;
};
