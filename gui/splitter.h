// "CGUISplitter": a thin horizontal bar the user drags up or down to divide
// a parent window between two panes. While the button is held an inverted
// grey bar follows the pointer inside limits the parent sets, with the
// parent's redrawing locked; on release the parent hears where the bar
// ended and moves its panes and the splitter itself.
#pragma once

#include "Win32.h"

// To the parent when a drag starts: lParam points at the limits of the
// bar's top edge, the parent's client rectangle in its own coordinates,
// which the parent may narrow.
constexpr UINT kSplitterLimitsMessage = 0x8661;
// To the parent when a drag ends with the button released: lParam points
// at the bar's final rectangle in the parent's client coordinates.
constexpr UINT kSplitterMovedMessage = 0x8660;

// The bar's face and its top and bottom lines, whatever the skin.
constexpr COLORREF kSplitterFaceColour = 0xF0F0F0;
constexpr COLORREF kSplitterLineColour = 0xD1D1D1;

// The cursor resource of the library's instance shown over the bar (the
// system's up-down arrow when the instance has none).
constexpr WORD kSplitterCursorId = 131;

// Registers the class with the library's instance; 1 when registered.
int RegisterSplitter(HINSTANCE instance);
// Unregisters the class and deletes its background brush; 1.
int UnRegisterSplitter(HINSTANCE instance);
LRESULT CALLBACK SplitterWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A splitter child of the parent (visible, at 0,100 and 100 by 4 until the
// caller places it); null on failure.
HWND CreateSplitterControl(HINSTANCE instance, HWND parent, int id);
// Paints the bar's face over the rectangle.
void PaintSplitter(HDC dc, const RECT* rect);
// Whether the splitter is being dragged.
bool splitterIsTracking(HWND splitter);
