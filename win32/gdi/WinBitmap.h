// The Win32 records of device-independent bitmaps: the 40-byte information
// header and the 4-byte colour entry, with the compression kinds. In memory
// every field is in the machine's byte order; the readers of bitmap files
// and resources convert them from the files' little-endian order.
#pragma once

#include "WinTypes.h"

struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
using BITMAPINFOHEADER = tagBITMAPINFOHEADER;
using LPBITMAPINFOHEADER = BITMAPINFOHEADER*;
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// A colour-table entry, in the order of the files.
struct tagRGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};
using RGBQUAD = tagRGBQUAD;
static_assert(sizeof(RGBQUAD) == 4);

// biCompression: plain pixels, or pixels described by three colour masks.
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;
