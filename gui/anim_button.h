// "AnimButton": a free-form image button whose images come from a data
// archive and whose shape is an image mask. The caption configures it in a
// brace block, for example {p:20,30 n:star%02d.bmp r:12 #:8 d:menu}:
//   p, s  position and size (as every control's caption placement)
//   n     frame item name pattern, at most 31 characters, with at most one
//         number conversion, %d or %0Nd; every other % is a plain character
//   r     frames a second (none, 0 or less: 10)
//   #     frame count (at most 40 frames are shown)
//   d     archive base name in the data folder of the control defaults
// Frame k is the pattern with k; the state images cut the pattern at its
// first % and add "_off.bmp", "_mask.bmp" and "_click.bmp".
//
// While the mouse is over the shape a timer steps through the frames;
// pressing shows the click image; releasing over the shape posts WM_COMMAND
// with the control id to the parent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Win32.h"
#include "WinBitmap.h"
#include "dat_archive.h"

inline constexpr UINT_PTR kAbHoverTimer = 11;
inline constexpr int kAbCacheFrames = 40;
inline constexpr int kAbDefaultFrameRate = 10;
inline constexpr std::size_t kAbPathSize = 260;
inline constexpr std::size_t kAbPatternSize = 32;

// Flags of the button record.
inline constexpr std::int32_t kAbPressed = 0x4;        // the mouse went down over the shape
inline constexpr std::int32_t kAbClicked = 0x8;        // pressed since the focus last went
inline constexpr std::int32_t kAbPressedAway = 0x10;   // pressed, and the mouse has left the shape
inline constexpr std::int32_t kAbHovering = 0x20;      // the hover timer runs
inline constexpr std::int32_t kAbHoldsCapture = 0x40;  // holds the library's mouse capture

// What a caption says.
struct AbCaption {
  std::string pattern;      // the n entry, cut to 31 characters
  std::string archiveName;  // the d entry
  int frameRate = 0;        // the r entry as written
  int frameCount = 0;       // the # entry as written
};
AbCaption abParseCaption(std::string_view caption);

// The item name of frame k of the pattern, or empty when it would not fit
// an index item name.
std::string abFrameItemName(std::string_view pattern, int frame);
// The item name of a state image: the pattern up to its first % and the
// suffix ("_off.bmp", "_mask.bmp", "_click.bmp").
std::string abStateItemName(std::string_view pattern, std::string_view suffix);
// Milliseconds between two frames at the rate (10 a second when the rate
// is 0 or less; at least 1).
UINT abFrameInterval(int frameRate);
// Frames the hover animation steps through: the count clamped to 1..40.
int abShownFrames(int frameCount);
// Whether the point (relative to the image's top-left corner) lies on an
// opaque pixel of the mask. Transparent keys: index 0 at 8 bits, the word
// 0xFC1F at 16, red 0 with green 255 at 24, a high word of 0xFFFF at 32.
bool abPointOnMask(const BITMAPINFOHEADER* mask, int x, int y);

// The state record of one button, in window long 0.
struct _ANIMBUTTON {
  char dataPath[kAbPathSize];
  char indexPath[kAbPathSize];
  char pattern[kAbPatternSize];
  std::int32_t frameCount;
  std::int32_t frameRate;
  std::int32_t flags;
  std::int32_t frame;
  BITMAPINFOHEADER* offImage;
  BITMAPINFOHEADER* currentImage;  // the frame the button holds itself while not hovering
  BITMAPINFOHEADER* clickImage;
  BITMAPINFOHEADER* maskImage;
  char nameBuffer[kAbPatternSize];
  _DATFILE_HEADER* index;  // the index of the button's own archive, shared with the class
};

// The class "AnimButton" with the library's instance; the atom, 0 on
// failure.
ATOM RegisterAnimButton(HINSTANCE instance);
// Unloads every cached frame and archive index; 1.
int UnRegisterAnimButton(HINSTANCE instance);
LRESULT CALLBACK animButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The button's record, null without one.
_ANIMBUTTON* abRecord(HWND window);
// Ends the library's capture held by an animated button; the former holder
// or null.
HWND abReleaseCapture(HWND window);
// The animated button that holds the library's capture, or null.
HWND abCaptureHolder();
// The number of archive indexes the class holds.
int abLoadedIndexCount();
