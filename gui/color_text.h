// "CGUIColorText": a read-only display that flows text items into
// word-wrapped lines, each item in its own colour and style, and lets the
// user select one selectable item at a time with the mouse or the arrow
// keys. Lines are the rows of the list layout engine; an item that wraps is
// split into pieces, and a selected item shows all of them selected.
#pragma once

#include <cstdint>

#include "Win32.h"

// An item as the sender passes it. The control keeps its own copy, whose
// text pointer points at the control's copy of the text.
struct _CTITEM {
  COLORREF crColor;
  const char* pszText;
  std::int32_t cchText;
  LPARAM lParam;
  std::uint32_t dwFlags;
};

constexpr std::uint32_t kCtUseColour = 0x1;
constexpr std::uint32_t kCtSelectable = 0x10;
constexpr std::uint32_t kCtItalic = 0x100;
constexpr std::uint32_t kCtBold = 0x200;

// The control's private messages.
constexpr UINT kCtAddText = 0x8621;
constexpr UINT kCtGetSelection = 0x8626;
constexpr UINT kCtSelectItem = 0x8627;
constexpr UINT kCtFindItem = 0x8628;
constexpr UINT kCtSetGap = 0x8629;
constexpr UINT kCtGetGap = 0x862A;
constexpr UINT kCtReset = 0x862C;
constexpr UINT kCtGetBreakChars = 0x862D;
constexpr UINT kCtSetBreakChars = 0x862E;
// Styles: a display-only control ignores presses; a control fitted to
// whole rows drops the pixels of a partial row at creation.
constexpr LONG kCtDisplayOnly = 0x1;
constexpr LONG kCtFitToRows = 0x200;
// Notification codes to the parent.
constexpr WORD kCtSelectionChanged = 1;
constexpr WORD kCtDoubleClicked = 2;
// Find modes.
constexpr WPARAM kCtFindEqual = 0;
constexpr WPARAM kCtFindContains = 1;
constexpr WPARAM kCtFindContainsAnyCase = 2;
constexpr WPARAM kCtFindValue = 3;

// What tests and the window's callers may read of a piece of a line.
struct CtPieceView {
  const char* text;  // the piece's first character
  int line;
  int x;
  int cx;
  int cch;
  int iPart;
  bool selected;
  const _CTITEM* item;
};

ATOM RegisterColorText(HINSTANCE instance);
int UnRegisterColorText(HINSTANCE instance);
LRESULT CALLBACK CTWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The pieces laid out, in order; the number of lines; the pixels from one
// line's top to the next.
int ctPieces(HWND control, CtPieceView* out, int room);
int ctLineCount(HWND control);
int ctRowPitch(HWND control);
