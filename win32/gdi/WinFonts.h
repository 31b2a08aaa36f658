// The Win32 font calls: creating fonts, font files activated for the
// process, and the enumeration and choice calls the game makes.
#pragma once

#include <map>

#include "CString.h"
#include "WinGDI.h"

struct tagCHOOSEFONTA;

// The glyph calls' records: a 16.16 fixed-point number, a transformation
// matrix of them, and the placement of a glyph in its character cell.
struct _FIXED {
  WORD fract;
  short value;
};
using FIXED = _FIXED;
struct _MAT2 {
  FIXED eM11;
  FIXED eM12;
  FIXED eM21;
  FIXED eM22;
};
using MAT2 = _MAT2;
struct _GLYPHMETRICS {
  UINT gmBlackBoxX;
  UINT gmBlackBoxY;
  POINT gmptGlyphOrigin;
  short gmCellIncX;
  short gmCellIncY;
};
using GLYPHMETRICS = _GLYPHMETRICS;
static_assert(sizeof(FIXED) == 4 && sizeof(MAT2) == 16 && sizeof(GLYPHMETRICS) == 20);

constexpr UINT GGO_METRICS = 0;
constexpr UINT GGO_BITMAP = 1;
constexpr DWORD GDI_ERROR = 0xFFFFFFFF;
constexpr BYTE OUT_TT_PRECIS = 4;

using FONTENUMPROCA = int (*)(const LOGFONTA* logicalFont, const TEXTMETRICA* metrics, DWORD fontType,
                              LPARAM value);

// A new font of the arguments; the face (in the default text encoding) is
// cut to 31 characters. Height and width 0 make the theme font named by
// the pitch-and-family byte.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR face);
HFONT CreateFontIndirectA(const LOGFONTA* logicalFont);

// Activates the font file for this process: 1, or 0 when the file is
// missing or holds no font.
int AddFontResourceA(LPCSTR path);
// Deactivates the file added under the same file name: 1, or 0 when it was
// never added (last error -43) or is not active.
BOOL RemoveFontResourceA(LPCSTR path);
// Calls the callback once, with the requested family name and otherwise
// zero records; there is no enumeration. The callback's result.
int EnumFontFamiliesA(HDC dc, LPCSTR family, FONTENUMPROCA callback, LPARAM value);
// The font dialog's record: the owner, a device context, the logical font
// the dialog starts from and fills in, and the CF_ flags.
struct tagCHOOSEFONTA {
  DWORD lStructSize;
  HWND hwndOwner;
  HDC hDC;
  LOGFONTA* lpLogFont;
  INT iPointSize;
  DWORD Flags;
  COLORREF rgbColors;
  LPARAM lCustData;
  void* lpfnHook;
  LPCSTR lpTemplateName;
  HINSTANCE hInstance;
  LPSTR lpszStyle;
  WORD nFontType;
  INT nSizeMin;
  INT nSizeMax;
};
constexpr DWORD CF_SCREENFONTS = 0x1;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x40;
constexpr DWORD CF_EFFECTS = 0x100;
// Nothing: the choice is always cancelled (0).
BOOL ChooseFontA(tagCHOOSEFONTA* choice);
// The character (a byte of the default text encoding) of the context's
// font drawn through the matrix, as FreeType draws it. GGO_METRICS fills
// the metrics and answers the size GGO_BITMAP needs; GGO_BITMAP answers
// that size when the buffer is null or its size 0, else writes the glyph
// one bit a pixel (rows from the top, padded to 32 bits) and answers the
// bytes written. A glyph without ink measures 1 x 1 and needs 0 bytes.
// GDI_ERROR for another format, a null metrics record or matrix, a buffer
// too small, or a glyph the font cannot draw.
DWORD GetGlyphOutlineA(HDC dc, UINT character, UINT format, _GLYPHMETRICS* metrics, DWORD bufferSize, LPVOID buffer,
                       const _MAT2* matrix);

namespace Wyndle {

// The font files AddFontResourceA activated, by file name: the font
// system's container of each.
std::map<CString, uint32_t>& GetFontContainerMap();

}  // namespace Wyndle
