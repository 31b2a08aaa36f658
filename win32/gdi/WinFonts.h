// The Win32 font calls: creating fonts, font files activated for the
// process, and the enumeration and choice calls the game makes.
#pragma once

#include <map>

#include "CString.h"
#include "WinGDI.h"

struct tagCHOOSEFONTA;
struct _GLYPHMETRICS;
struct _MAT2;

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
// Nothing: the choice is always cancelled (0).
BOOL ChooseFontA(tagCHOOSEFONTA* choice);
// Nothing: 0.
DWORD GetGlyphOutlineA(HDC dc, UINT character, UINT format, _GLYPHMETRICS* metrics, DWORD bufferSize, LPVOID buffer,
                       const _MAT2* matrix);

namespace Wyndle {

// The font files AddFontResourceA activated, by file name: the font
// system's container of each.
std::map<CString, uint32_t>& GetFontContainerMap();

}  // namespace Wyndle
