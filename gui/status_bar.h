// The status-bar model of a skinned top-level frame: up to ten parts laid
// out left to right, each a text or a progress value. The frame's window
// procedure hands it the Win32 status-bar messages and their private
// equivalents; it draws nothing itself but has the shell's status window,
// which paints it, redrawn after every change.
#pragma once

#include <cstdint>

#include "Win32.h"
#include "WinWindows.h"
#include "cmenu.h"
#include "cwframe.h"

constexpr int kStatusMaxParts = 10;
constexpr int kStatusTextSize = 128;  // 127 characters and the NUL
// Part numbers with a meaning of their own for the text calls.
constexpr WPARAM kStatusFirstPartAlias = 255;
constexpr WPARAM kStatusAllParts = 256;

constexpr std::int32_t kStatusText = 1;
constexpr std::int32_t kStatusProgress = 2;

struct tag_STATUSPART {
  std::int32_t left;   // in the bar's coordinates
  std::int32_t width;  // -1: to the end of the bar
  std::int32_t dataType;  // 0 or 1 text, 2 progress
  union {
    char text[kStatusTextSize];
    struct {
      std::int16_t position, minimum, maximum, step;
    } progress;
  } data;
};

struct tag_STATUSBAR {
  std::uint32_t count;
  CWMENURECT rect;  // where the status window shows the bar
  tag_STATUSPART* parts[kStatusMaxParts];  // stay allocated when the count shrinks
};

// The window the status operations redraw (the shell's status window, which
// paints the model); the previous one.
HWND statusSetShellWindow(HWND window);
HWND statusShellWindow();

// A model of one empty text part, or null.
tag_STATUSBAR* status_Create();
// Frees every part and the model: 1, 0 for null.
int status_Destroy(tag_STATUSBAR* status);
// Stores where the bar is shown: 1, 0 for a null argument.
int status_Size(tag_STATUSBAR* status, const RECT* rect);
// The frame's painting hook: draws nothing, 1.
int status_Paint(HDC dc, tag_STATUSBAR* status, const tag_STATUSDRAW* look);
// Every operation answers 0 for a null window or model.
// Sets count parts from their right edges (-1: to the end): 1, or 0 for a
// null array or a count outside 1..10.
LRESULT status_SetParts(HWND window, tag_STATUSBAR* status, WPARAM count, const int* edges);
// Writes the right edges of the first min(n, count) parts: that number.
LRESULT status_GetParts(HWND window, tag_STATUSBAR* status, WPARAM n, int* edges);
// Part 255 is part 0; part 256 empties every part and answers 0. Texts are
// cut to 127 characters; a null text empties the part.
LRESULT status_SetText(HWND window, tag_STATUSBAR* status, WPARAM part, const char* text);
// Copies the part's text into a buffer of 128 bytes: 1, or 0.
LRESULT status_GetText(HWND window, tag_STATUSBAR* status, WPARAM part, char* buffer);
LRESULT status_GetTextLength(HWND window, tag_STATUSBAR* status, WPARAM part);
// Makes part 1..count-1 a text (1) or progress (2) part, emptied or reset
// to 0 in 0..100 step 5: 1, or 0.
LRESULT status_SetPartDataType(HWND window, tag_STATUSBAR* status, WPARAM part, LPARAM type);
// The previous range (minimum low, maximum high 16 bits), or 0.
LRESULT status_SetProgressRange(HWND window, tag_STATUSBAR* status, WPARAM part, LPARAM range);
// The previous position, 0 for no progress part, -1 for a position out of
// range (nothing changes).
LRESULT status_SetProgressPos(HWND window, tag_STATUSBAR* status, WPARAM part, LPARAM position);
// The part's rectangle within the bar: 1, or 0.
LRESULT status_GetRect(HWND window, tag_STATUSBAR* status, WPARAM part, RECT* rect);
