// The Win32 records and constants of GDI objects, rectangles, regions and
// fonts, in the 64-bit Windows layout (pointers and handles 8 bytes).
#pragma once

#include "WinBitmap.h"
#include "WinTypes.h"

// A colour word: red in bits 16-23, green 8-15, blue 0-7; a top byte of 1
// marks a palette index in the low 16 bits, 2 a palette-relative colour.
using COLORREF = DWORD;

struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
using BITMAPINFO = tagBITMAPINFO;
static_assert(sizeof(BITMAPINFO) == 44);

struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};
using BITMAP = tagBITMAP;
static_assert(sizeof(BITMAP) == 32);

struct tagDIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
};
using DIBSECTION = tagDIBSECTION;
static_assert(sizeof(DIBSECTION) == 104);

struct tagPALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
using PALETTEENTRY = tagPALETTEENTRY;
static_assert(sizeof(PALETTEENTRY) == 4);
// peFlags: the entry keeps a place of its own when the palette is realized.
constexpr BYTE PC_NOCOLLAPSE = 4;

struct tagLOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};
using LOGPALETTE = tagLOGPALETTE;
static_assert(sizeof(LOGPALETTE) == 8);

struct tagLOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch;
};
using LOGBRUSH = tagLOGBRUSH;
static_assert(sizeof(LOGBRUSH) == 16);

struct _IMAGEINFO {
  HBITMAP hbmImage;
  HBITMAP hbmMask;
  int Unused1;
  int Unused2;
  RECT rcImage;
};
using IMAGEINFO = _IMAGEINFO;
static_assert(sizeof(IMAGEINFO) == 40);

constexpr int LF_FACESIZE = 32;

// The logical font and text metrics records, with characters of the
// wide (UTF-16) or narrow (8-bit) calls.
template <typename Character>
struct LogicalFontRecord {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  Character lfFaceName[LF_FACESIZE];
};
using tagLOGFONTW = LogicalFontRecord<WCHAR>;
using tagLOGFONTA = LogicalFontRecord<CHAR>;
using LOGFONTW = tagLOGFONTW;
using LOGFONTA = tagLOGFONTA;
static_assert(sizeof(LOGFONTW) == 92);
static_assert(sizeof(LOGFONTA) == 60);

template <typename Character>
struct TextMetricRecord {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  Character tmFirstChar;
  Character tmLastChar;
  Character tmDefaultChar;
  Character tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
using tagTEXTMETRICW = TextMetricRecord<WCHAR>;
using tagTEXTMETRICA = TextMetricRecord<BYTE>;
using TEXTMETRICW = tagTEXTMETRICW;
using TEXTMETRICA = tagTEXTMETRICA;
static_assert(sizeof(TEXTMETRICW) == 60);
static_assert(sizeof(TEXTMETRICA) == 56);

// Brush styles; pen styles (only PS_DOT changes drawing).
constexpr UINT BS_SOLID = 0;
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;

// Colour-table kinds of DIB calls.
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int DEFAULT_PALETTE = 15;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;
constexpr int DC_BRUSH = 18;
constexpr int DC_PEN = 19;

// Region types and combination modes.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

// Font weights.
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
// Font quality and pitch.
constexpr DWORD PROOF_QUALITY = 2;
constexpr DWORD VARIABLE_PITCH = 2;
