// "CGUITrackbar": the toolkit's skinned trackbar, a superclass of the
// system trackbar, which keeps the whole behaviour (range, position,
// keyboard and mouse, notifications to the parent). This class paints it
// instead from two off-screen images: the background with the bevelled
// channel, drawn when the control moves (the parent's own background for a
// transparent trackbar, else a flat colour), and the bevelled thumb,
// composed over the background at each paint. No tic marks are drawn.
#pragma once

#include "Win32.h"
#include "WinBitmap.h"

// The trackbar messages that change the tics or the range.
constexpr UINT TBM_SETTIC = 0x0404;
constexpr UINT TBM_CLEARTICS = 0x0409;
// The style bits the base class never sees.
constexpr LONG kTrackbarRemovedStyles = 0x0000F000;
// Asked of the parent of a transparent trackbar: paint your background
// under the rectangle into the image.
constexpr UINT kTrackbarBackgroundRequest = 0x8605;
// The fixed bevel colours: upper-left lines, lower-right lines.
constexpr COLORREF kTrackbarBevelLight = 0xFFFFFF;
constexpr COLORREF kTrackbarBevelDark = 0xB2B2B2;

struct _TRACKBARINFO {
  RECT rect;
  BITMAPINFOHEADER* thumb;       // 24-bit
  BITMAPINFOHEADER* background;  // 24-bit, the client area
};

// What a transparent trackbar sends its parent with the request.
struct TrackbarBackgroundRequest {
  RECT rect;  // in the parent's client coordinates
  BITMAPINFOHEADER* image;
};

// Registers the class over the system trackbar; 0 when that is missing.
ATOM RegisterTrackbar(HINSTANCE instance);
LRESULT CALLBACK TrackbarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The trackbar's record, null when it has none.
_TRACKBARINFO* tbRecord(HWND window);
