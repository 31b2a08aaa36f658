// "CGUISpinEdit": a numeric field with up and down buttons. A skinned edit
// shows an integer; two bitmap buttons stacked at its right end, the arrow
// and page keys and typed digits move it within a range by a step, and
// every change reaches the parent as a WM_COMMAND notification. A
// read-only spin edit lets the parent put its own text in place of the
// number. The initial range, value and step come from the window title,
// "minimum maximum value step" with spaces, colons or commas between.
#pragma once

#include <cstdint>
#include <string_view>

#include "Win32.h"

// Range messages: set (wParam the new value, -1 keeping the current one;
// lParam the minimum in the low word and the maximum in the high word,
// both signed; answers the resulting value) and get (the maximum's low 16
// bits above the minimum's).
constexpr UINT kSpinSetRange = 0x8651;
constexpr UINT kSpinSetRangeUser = 0x0402;
constexpr UINT kSpinGetRange = 0x8652;
constexpr UINT kSpinGetRangeUser = 0x0403;
// The value, and setting it (clamped to the range, shown, not notified).
constexpr UINT kSpinGetValue = 0x8653;
constexpr UINT kSpinSetValue = 0x8654;

// WM_COMMAND codes to the parent: the value changed through a button, a key
// or typing (posted, lParam the spin edit); and, sent before a read-only
// spin edit shows a value, lParam the text buffer holding the value as
// "%d", which the parent may overwrite with the text to show.
constexpr WORD kSpinValueChanged = 0x5C;
constexpr WORD kSpinFormatText = 0x5B;

// The per-window state.
struct _SPININFO {
  HWND hwndEdit;
  HWND hwndUp;
  HWND hwndDown;
  std::int32_t idEdit;
  std::int32_t idUp;
  std::int32_t idDown;
  std::int32_t nMin;
  std::int32_t nValue;
  std::int32_t nMax;
  std::int32_t nInitMin;
  std::int32_t nInitMax;
  std::int32_t nStepSize;
};

// What a window title sets up.
struct SpinTitle {
  std::int32_t minimum = 0;
  std::int32_t maximum = 100;
  std::int32_t value = 0;
  std::int32_t step = 1;
  bool operator==(const SpinTitle&) const = default;
};
// Reads a title: four decimal integers (minimum, maximum, value, step),
// each parted from the next by one space, colon or comma with any spaces
// after it. An empty title gives 0..100, value 0, step 1; numbers the title
// lacks count as 0; equal bounds give 0..100 with value 0 (the step kept);
// a step of 0 is 1. The value is not clamped. Numbers beyond 32 bits stop
// at the nearest 32-bit value.
SpinTitle spinParseTitle(std::string_view title);
// The number typed into the edit: its leading decimal integer (digits after
// a full stop ignored), negative when the text begins with a minus sign.
std::int32_t spinReadTypedNumber(std::string_view text);

// The process-wide text buffer shared by the controls: it holds the value
// being shown.
constexpr int kCCBufferSize = 256;
extern char szCCBuffer[kCCBufferSize];

// Registers the class with the library's instance; 1 when registered.
int RegisterSpinEdit(HINSTANCE instance);
LRESULT CALLBACK SpinEditWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The window's state, null before creation or after its end.
_SPININFO* spinInfo(HWND window);
