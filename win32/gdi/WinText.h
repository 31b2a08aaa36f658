// The Win32 text calls: drawing text at a point, in a rectangle and at tab
// stops, and measuring it, in the font selected into the device context.
// A handle that names no live device context draws nothing and measures 0
// by 0.
#pragma once

#include "CString.h"
#include "WinGDI.h"
#include "WinTypes.h"

using SIZE = tagSIZE;

// DrawText format flags that are read; all others are ignored.
constexpr UINT DT_CENTER = 0x1;
constexpr UINT DT_RIGHT = 0x2;
constexpr UINT DT_VCENTER = 0x4;
constexpr UINT DT_BOTTOM = 0x8;
constexpr UINT DT_SINGLELINE = 0x20;
constexpr UINT DT_CALCRECT = 0x400;
constexpr UINT DT_PATH_ELLIPSIS = 0x4000;
constexpr UINT DT_END_ELLIPSIS = 0x8000;
constexpr UINT DT_WORD_ELLIPSIS = 0x40000;

// Text alignment flags that are read.
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

struct DRAWTEXTPARAMS;

namespace Wyndle {

// Draws the text on one line with its top-left corner at (x, y), or the
// pen position with TA_UPDATECP (which then moves past the text unless
// TA_RIGHT is set), placed by the alignment flags; 1.
int TextOutAW(HDC dc, int x, int y, const CString& text);

}  // namespace Wyndle

// count bytes of the default text encoding (a negative count draws
// nothing); 1.
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count);
// count -1: the text up to its NUL. With DT_CALCRECT the rectangle's right
// and bottom grow or shrink to the text's size (wrapped at its width unless
// DT_SINGLELINE) and its height is the result; otherwise the text is drawn
// in the rectangle (placed by the flags; the ellipsis flags shorten it to
// the width and draw it at the top left) and the result is 0. The
// parameters block is not read.
int DrawTextExA(HDC dc, LPSTR text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* parameters);
int DrawTextA(HDC dc, LPCSTR text, int count, RECT* rect, UINT format);
// Draws the segments between tabs from (x, y): no tab stops place them at
// multiples of 8 average character widths from tabOrigin, one stop at
// multiples of that stop, more at the stops measured from tabOrigin
// (beyond them, right after the text before). Width in bits 16-31, height in bits 0-15.
LONG TabbedTextOutW(HDC dc, int x, int y, LPCWSTR text, int count, int tabCount, const int* tabStops, int tabOrigin);
LONG TabbedTextOutA(HDC dc, int x, int y, LPCSTR text, int count, int tabCount, const int* tabStops, int tabOrigin);
// The size TabbedTextOutA would draw the text at from the origin, as
// published: width in bits 0-15, height in bits 16-31.
DWORD GetTabbedTextExtentA(HDC dc, LPCSTR text, int count, int tabCount, const INT* tabStops);
// The size of count units or bytes on one line; 1 (0 for a null size).
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size);
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE* size);
// The size of the whole text and, with fit, how many of its characters
// from the start fit in maxExtent; dx is not filled. 1 (0 for a null size).
BOOL GetTextExtentExPointA(HDC dc, LPCSTR text, int count, int maxExtent, int* fit, int* dx, SIZE* size);
// The selected font's metrics: TRUE, or FALSE without a live DC, a font
// or a record.
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
