// The packed DIB, the image currency of the game (skins, sprites, rendered
// text, board and piece sets, printed backgrounds): one block of the game
// allocator that holds
//   1. a 40-byte BITMAPINFOHEADER in the machine's byte order, with a
//      positive height (rows are stored bottom-up);
//   2. a colour-table region whose size depends only on the bit count:
//      1,024 bytes at 8 bits (256 entries blue, green, red, 0; or, in the
//      palette-relative form, the 16-bit indices 0..255 in the first 512
//      bytes), none at 24 bits, 12 bytes (three colour masks) otherwise;
//   3. the pixel rows, bottom-up, each padded to a multiple of 4 bytes.
// Pixels in memory: 8 bits a palette index; 16 bits a native word
// 0RRRRRGGGGGBBBBB; 24 bits the bytes red, green, blue; 32 bits a native
// word. Files hold 24-bit pixels blue, green, red and words little-endian;
// readers convert them once.
//
// Coordinates are counted from the top-left corner. A fill colour is
// 0x00RRGGBB for 24 bits, the pixel value for 16 bits and the palette index
// (low byte) for 8 bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "WinBitmap.h"
#include "WinGeometry.h"

// The header and colour-table bytes in front of the pixels: the whole
// table of 2, 16 or 256 colours below 16 bits, none for 24 bits, and a
// 12-byte region (the three colour masks) for 16 and 32 bits.
constexpr std::uint32_t kDibHeaderSize1 = 48;
constexpr std::uint32_t kDibHeaderSize4 = 104;
constexpr std::uint32_t kDibHeaderSize8 = 1064;
constexpr std::uint32_t kDibHeaderSize24 = 40;
constexpr std::uint32_t kDibHeaderSizeOther = 52;
std::uint32_t dibHeaderAndTableSize(unsigned int bitCount);
// The bytes of one row: ((bit count × width + 31) / 32) × 4.
std::uint64_t dibRowStride(unsigned int bitCount, std::int32_t width);
// 1 shifted left by the bit count as a 32-bit number (0 from 32 bits on).
std::uint32_t dibColorCount(unsigned int bitCount);
// The first pixel byte (the start of the bottom row) of a DIB.
std::uint8_t* dibPixelBase(BITMAPINFOHEADER* dib);
const std::uint8_t* dibPixelBase(const BITMAPINFOHEADER* dib);
// The colour-table region behind the header.
RGBQUAD* dibColorTable(BITMAPINFOHEADER* dib);

// A new zero-filled DIB of the size (both at least 0) and bit count (1 to
// 32); an 8-bit one gets the palette-relative table. Null for other sizes,
// pixel data beyond 32-bit sizes, or when the allocator fails.
BITMAPINFOHEADER* dibCreateWithColors(std::int32_t width, std::int32_t height, int bitCount);
// A copy of header, table and pixels (a zero biSizeImage is first computed
// and stored in the source); null for a null DIB or an allocator failure.
BITMAPINFOHEADER* dibDuplicate(BITMAPINFOHEADER* dib);
// Frees the DIB; null is ignored.
void dibDelete(BITMAPINFOHEADER* dib);
// Stores width and height; 1, or 0 when either pointer is null.
int dibGetDibDimensions(const BITMAPINFOHEADER* dib, tagSIZE* size);
// Copies the 1,024-byte colour table between two 8-bit DIBs (the only ones
// whose block holds it).
void dibCopyPalette(BITMAPINFOHEADER* destination, const BITMAPINFOHEADER* source);
// True when the block of the size holds the DIB whole: a 40-byte header, a
// positive size, a bit count of 1, 4, 8, 16, 24 or 32, its table region and
// every pixel row.
bool dibFitsBlock(const BITMAPINFOHEADER* dib, std::size_t blockSize);
// Puts an 8-bit DIB's table in the palette-relative form; others are left
// alone.
void dibColorsToIndices(BITMAPINFOHEADER* dib);

// The pixel's address; null for a null DIB, a pixel outside the image, a
// height that is not positive, or a bit count other than 8, 16, 24 and 32.
std::uint8_t* dibGetPixelAddress(BITMAPINFOHEADER* dib, int x, int y);
// The same in bare pixel memory of that geometry: row y when topDown is
// set, row height − 1 − y otherwise; rows padded to 4 bytes.
std::uint8_t* dibGetPixelAddressBits(std::uint8_t* pixels, int x, int y, int width, int height, int topDown,
                                     int bytesPerPixel);
// The byte offset that dibGetPixelAddressBits adds to the pixel base; 0
// outside the image.
std::int64_t dibGetPixelOffsetTopDownWide(int x, int y, int width, int height, int topDown, int bytesPerPixel);

// Sets every pixel of an 8-, 16- or 24-bit DIB to the colour; others and DIBs
// without pixels are left alone.
void dibFillWithColor(BITMAPINFOHEADER* dib, std::uint32_t color);
// Sets every pixel of the 8-bit DIB whose pixels start at pixels to the
// colour's low byte.
void FillDibWithColor(BITMAPINFOHEADER* dib, std::uint8_t* pixels, std::uint32_t color);

// A new DIB read from a Windows bitmap file (with or without its 14-byte
// file header; the path as the game writes it, translated as file calls
// translate it), or null: for a missing or unreadable file, an information
// header shorter than 40 bytes other than the 12-byte core header (longer
// ones are stored as 40 bytes, a core header widened to 40 with its 3-byte
// table entries widened to 4), a width or height of 0 or beyond 32767 or
// 2^25 pixels, a bit count other than 1, 4, 8, 16, 24 and 32 (1, 4, 8 and 24
// under a core header), compression other than BI_RGB or BI_BITFIELDS with
// the 5-5-5 or 8-8-8 masks, pixel rows that the file does not hold in full,
// or an allocator failure. Top-down files are stored bottom-up; the whole
// table of 2, 16 or 256 colours is stored, entries the file lacks 0.
BITMAPINFOHEADER* dibReadFile(const char* path);
