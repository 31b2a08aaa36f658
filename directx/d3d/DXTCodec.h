// The S3TC block codec of DXT surfaces: 4x4 pixel blocks, 8 bytes for DXT1
// (a colour block), 16 bytes for DXT2 to DXT5 (an alpha block, then a colour
// block). Blocks are read and written in their published little-endian
// layout; pixels are 0xAARRGGBB words.
//
// The decoder keeps the layer's own interpolation (weights 0.66 and 0.33,
// truncated); the encoder fits each block's colour range in one pass and
// chooses every index against the palette a decoder will build from the
// stored endpoints.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "VxnSurfaceFormat.h"

class CImageBuffer;

namespace Vexilon {

using PixelBlock = std::array<uint32_t, 16>;  // rows top to bottom

// A colour block with its fields in host order: two R5G6B5 endpoints and
// two index bits a pixel, pixel k (4 x row + column) in bits 2k and 2k + 1.
struct ColourBlock {
  uint16_t colour0 = 0;
  uint16_t colour1 = 0;
  uint32_t indices = 0;
};

ColourBlock ReadColourBlock(const uint8_t* bytes);
void WriteColourBlock(uint8_t* bytes, const ColourBlock& block);
// An alpha block's eight bytes as one little-endian 64-bit value.
uint64_t ReadAlphaBlock(const uint8_t* bytes);
void WriteAlphaBlock(uint8_t* bytes, uint64_t block);

// The four colours a colour block's indices select. With threeColourMode
// allowed (DXT1) and colour 0 <= colour 1, entry 2 is the mean and entry 3
// transparent black.
std::array<uint32_t, 4> ColourBlockPalette(uint16_t colour0, uint16_t colour1, bool threeColourModeAllowed);
// The eight alphas of an interpolated (DXT4, DXT5) alpha block.
std::array<uint8_t, 8> InterpolatedAlphaPalette(uint8_t alpha0, uint8_t alpha1);

// Fills the 16 pixels' colour and alpha from a colour block.
void DecodeColourBlock(PixelBlock& pixels, const ColourBlock& block, bool threeColourModeAllowed);
// Replaces the 16 pixels' alpha: explicit 4-bit values (DXT2, DXT3) or
// interpolated ones (DXT4, DXT5).
void DecodeAlphaBlock(PixelBlock& pixels, uint64_t block, bool interpolated);

// Decodes a width x height DXT image (width and height from the
// destination, which may be of any image-buffer format) from blockCount
// bytes of blocks. False, with nothing written, for a format outside DXT1 to
// DXT5 or blocks shorter than the image's whole blocks.
bool DecompressDXTImage(VxnSurfaceFormat format, const uint8_t* blocks, size_t byteCount, CImageBuffer& destination);

// Encodes the source image into DXT blocks. alphaAware: the source's alpha
// is meaningful (a DXT1 block then marks pixels of alpha below 128
// transparent). False, with nothing written, for a format outside DXT1 to
// DXT5 or room shorter than the image's whole blocks.
bool CompressDXTImage(VxnSurfaceFormat format, const CImageBuffer& source, bool alphaAware, uint8_t* blocks,
                      size_t byteCount);

// One block's encodings. columns x rows of the 16 pixels lie inside the
// image; the others are ignored.
ColourBlock CompressColourBlock(const PixelBlock& pixels, uint32_t columns, uint32_t rows, bool threeColourModeAllowed,
                                bool alphaAware);
uint64_t CompressAlphaBlockDXT23(const PixelBlock& pixels);
uint64_t CompressAlphaBlockDXT45(const PixelBlock& pixels, uint32_t columns, uint32_t rows);

}  // namespace Vexilon
