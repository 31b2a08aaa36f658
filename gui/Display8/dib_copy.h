// Copies of pixel rectangles between packed DIBs and bare pixel rows: plain,
// with a transparent colour, blended, and with effects (the haze: a
// checkerboard of the source and one colour).
//
// Pixel sizes are given in bytes a pixel: 1 (8-bit indices), 2 (16-bit 5-5-5
// words), 3 (24-bit red, green, blue). A copy is described by a destination
// base address and byte offset, a source address, the width in pixels, the
// number of rows and the strides in bytes of both sides; rows are processed
// in the order the addresses and strides give. The row-level copies trust
// their arguments; a width or row count below 1 copies nothing.
//
// A transparent key is one 32-bit number compared per source pixel size:
//   1 byte   the index equals the key's low byte;
//   2 bytes  the word equals the key's low 16 bits;
//   3 bytes  into 2 bytes: the bytes equal key bits 16-23, 8-15, 0-7;
//            into 3 bytes: the bytes equal key bits 0-7, 8-15, 16-23
//            (the two agree for keys such as magenta 0xFF00FF).
// A transparent source pixel leaves the destination pixel as it was.
#pragma once

#include <cstdint>

#include "WinBitmap.h"

// While non-zero, a transparent 3-byte to 3-byte copy multiplies the
// colours instead of keying (captions blended over their faces). Callers
// set it around one copy and reset it before anything else draws.
extern std::int32_t gBlendBlit;

// Row primitives, one pixel size.
// Copies rows of bytesPerRow bytes.
void CopyDIBBitsX(std::uint8_t* destination, int destinationOffset, const std::uint8_t* source, int bytesPerRow,
                  int rows, int destinationStride, int sourceStride);
void CopyDIBBits(std::uint8_t* destination, const std::uint8_t* source, int width, int rows, int destinationStride,
                 int sourceStride);
// 8-bit transparent copy.
void TransCopyDIBBitsX(std::uint8_t* destination, int destinationOffset, const std::uint8_t* source, int width,
                       int rows, int destinationStride, int sourceStride, std::uint32_t key);
void TransCopyDIBBits(std::uint8_t* destination, const std::uint8_t* source, int width, int rows,
                      int destinationStride, int sourceStride, std::uint32_t key);
// 8-bit haze: the source where the rotating mask's bit 0 is set, else the
// haze colour index.
void HazeCopyDIBBits(std::uint8_t* destination, const std::uint8_t* source, int width, int rows,
                     int destinationStride, int sourceStride, std::uint32_t key, std::uint8_t hazeIndex, int phase,
                     std::uint8_t firstMask, std::uint8_t secondMask);
// 8-bit ghost: the source where the rotating mask's bit 0 is set; elsewhere
// the destination shows through.
void GhostCopyDIBBits(std::uint8_t* destination, const std::uint8_t* source, int width, int rows,
                      int destinationStride, int sourceStride, std::uint32_t key, int phase, std::uint8_t firstMask,
                      std::uint8_t secondMask);
// 8-bit shadow: every pixel that is not transparent becomes the shadow
// colour index (the source's silhouette).
void ShadowCopyDIBBits(std::uint8_t* destination, const std::uint8_t* source, int width, int rows,
                       int destinationStride, int sourceStride, std::uint32_t key, std::uint8_t shadowIndex);
// Sets to 0 the 8-bit pixels whose bit in the 1-bit mask (most significant
// bit first) is clear, so that only the shape the mask draws keeps them.
void ZeroDIBUsingWidenedMonoMask(std::uint8_t* destination, const std::uint8_t* mask, int width, int rows,
                                 int destinationStride, int maskStride);

// The byte order of 3-byte destination pixels: red, green, blue as every
// packed DIB of the game holds them, or blue, green, red as the window
// system's DIB sections do (a canvas that the window system shows as it
// is). Sources are always read in the game's order.
enum class DibPixelOrder { kRedFirst, kBlueFirst };

// Wide copiers: 0 on success, 1 when the pair of pixel sizes is not handled
// (or a pointer, or a table the pair needs, is null). Pairs: 1 → 1, 2 → 2,
// 3 → 3 copied as they are; 1 → 2 through the 16-bit table; 1 → 3 through
// the colour entries; 3 → 2 and 2 → 3 converted. For 2-byte destinations
// the offset and stride count in whole words, for 2-byte sources the stride
// is taken even.
int dibCopyBitsWide(std::uint8_t* destination, int destinationOffset, int destinationPixelSize,
                    const std::uint8_t* source, int width, int rows, int destinationStride, int sourceStride,
                    int sourcePixelSize, const std::uint16_t* table16, const RGBQUAD* colors,
                    DibPixelOrder destinationOrder = DibPixelOrder::kRedFirst);
int dibTransCopyBitsWide(std::uint8_t* destination, int destinationOffset, int destinationPixelSize,
                         const std::uint8_t* source, int width, int rows, int destinationStride, int sourceStride,
                         int sourcePixelSize, std::uint32_t key, const std::uint16_t* table16, const RGBQUAD* colors,
                         DibPixelOrder destinationOrder = DibPixelOrder::kRedFirst);
// 3 → 3 transparent copy; with gBlendBlit set every destination channel
// becomes trunc(255 × (destination / 255) × (source / 255)) instead.
int dibTransCopyBits24to24(std::uint8_t* destination, int destinationOffset, const std::uint8_t* source, int width,
                           int rows, int destinationStride, int sourceStride, std::uint32_t key);
// Haze for the pairs 1 → 1, 1 → 2, 1 → 3, 2 → 2, 2 → 3, 3 → 2, 3 → 3: with the
// masks 0x55 and 0xAA pixel x of processed row r shows the source when
// x + r + (phase & 1) + ((phase & 0xFF) >> 1) is even, else the haze colour
// index taken through the destination's table.
int dibHazeCopyBitsWide(std::uint8_t* destination, int destinationOffset, int destinationPixelSize,
                        const std::uint8_t* source, int width, int rows, int destinationStride, int sourceStride,
                        int sourcePixelSize, std::uint32_t key, const std::uint16_t* table16, const RGBQUAD* colors,
                        std::uint8_t hazeIndex, int phase, std::uint8_t firstMask, std::uint8_t secondMask,
                        DibPixelOrder destinationOrder = DibPixelOrder::kRedFirst);

enum DIBEFFECT : int { DIBFX_GHOST = 1, DIBFX_HAZE = 2, DIBFX_SHADOW = 3 };
// The effect copies: 0 done (also for an unknown effect), 1 a null pointer,
// a pixel size of 0, or ghost into a destination wider than 1 byte, 2 haze
// not handled for the pixel sizes, 3 shadow into a destination wider than
// 1 byte.
int dibFXCopyBitsWide(std::uint8_t* destination, int destinationOffset, int destinationPixelSize,
                      const std::uint16_t* table16, const RGBQUAD* colors, const std::uint8_t* source, int width,
                      int rows, int destinationStride, int sourceStride, int sourcePixelSize, int effect, int phase,
                      std::uint32_t key, std::uint8_t colorIndex,
                      DibPixelOrder destinationOrder = DibPixelOrder::kRedFirst);

// DIB-level copies (coordinates from the top): nothing happens when a DIB
// is null or has no pixels, a coordinate is negative, the size is below 1,
// or the rectangle does not fit either DIB. An 8-bit source goes into a
// 16-bit DIB through its colour entries made 5-5-5 words.
void dibCopyDIB(BITMAPINFOHEADER* destination, const BITMAPINFOHEADER* source, int destinationX, int destinationY,
                int sourceX, int sourceY, int width, int height);
void dibTransCopyDIB(BITMAPINFOHEADER* destination, const BITMAPINFOHEADER* source, int destinationX,
                     int destinationY, int sourceX, int sourceY, int width, int height, std::uint32_t key);
// Fills the destination with copies of the tile from its top-left corner,
// clipped at the right and bottom.
void dibTileRectDib(BITMAPINFOHEADER* destination, const BITMAPINFOHEADER* tile);
// Fills the destination with the tile as it shows under the rectangle of
// the tiled parent, the tiling moved by the offsets. 1, or 0 for a null DIB,
// an empty tile or a rectangle with a negative left or top.
int dibPaintControlBackgroundOffset(const BITMAPINFOHEADER* tile, BITMAPINFOHEADER* destination, const RECT* rect,
                                    int offsetX, int offsetY);
