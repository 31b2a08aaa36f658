/*
 * Answers questions about pixel formats from two tables built at compile time. A Direct3D code is
 * first turned into the layer's format by binary search in a sorted map, and that format's number
 * then indexes the traits table directly. Codes and formats outside the tables don't fail: they
 * come back as kVxnFormatUnknown or as zero sizes and no alpha. DXT formats have no bytes per
 * element, so their sizes come from block counts instead.
 */
#include "VxnSurfaceFormat.h"

#include <algorithm>
#include <array>
#include <utility>

namespace Vexilon {
namespace {

// Zero means that the format doesn't have the property or that the table doesn't give it. The
// alpha flag is kept apart from the alpha bit count because DXT2 to DXT5 have alpha but no fixed
// number of bits listed.
struct FormatTraits {
  uint8_t bytesPerElement = 0;
  uint8_t red = 0, green = 0, blue = 0, alpha = 0;
  uint8_t depth = 0, stencil = 0;
  bool hasAlpha = false;
};

constexpr FormatTraits Plain(uint8_t bytes, uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool hasAlpha) {
  return FormatTraits{bytes, r, g, b, a, 0, 0, hasAlpha};
}
// For formats whose channel widths are not listed: the bit queries return 0 even where the element
// has a size.
constexpr FormatTraits Sized(uint8_t bytes, bool hasAlpha = false) { return FormatTraits{bytes, 0, 0, 0, 0, 0, 0, hasAlpha}; }
constexpr FormatTraits Depth(uint8_t bytes, uint8_t depth, uint8_t stencil) {
  return FormatTraits{bytes, 0, 0, 0, 0, depth, stencil, false};
}

// Each index is the numeric value of a VxnSurfaceFormat, so the enumeration can't be renumbered
// without moving the rows here. Entry 0, the unknown format, is left at its zero defaults.
constexpr std::array<FormatTraits, kVxnFormatCount> MakeTraitsTable() {
  std::array<FormatTraits, kVxnFormatCount> t{};
  t[1] = Plain(3, 8, 8, 8, 0, false);
  t[2] = Plain(4, 8, 8, 8, 8, true);
  // Unused X bits count towards the element size but not as alpha: 8 + 8 + 8 bits are reported out
  // of 32.
  t[3] = Plain(4, 8, 8, 8, 0, false);
  t[4] = Plain(2, 5, 6, 5, 0, false);
  t[5] = Plain(2, 5, 5, 5, 1, true);
  t[6] = Plain(2, 5, 5, 5, 0, false);
  t[7] = Plain(2, 4, 4, 4, 4, true);
  t[8] = Plain(2, 4, 4, 4, 0, false);
  t[9] = Plain(1, 3, 3, 2, 0, false);
  t[10] = Plain(1, 0, 0, 0, 8, true);
  t[11] = Plain(2, 3, 3, 2, 8, true);
  t[12] = Plain(4, 10, 10, 10, 2, true);
  t[13] = Plain(4, 10, 10, 10, 2, true);
  t[14] = Plain(4, 8, 8, 8, 8, true);
  t[15] = Plain(4, 16, 16, 0, 0, false);
  t[16] = Plain(8, 16, 16, 16, 16, true);
  t[17] = Plain(2, 0, 0, 0, 8, true);
  t[18] = Sized(1);
  t[19] = Sized(1);
  t[20] = Sized(2);
  t[21] = Plain(2, 0, 0, 0, 8, true);
  t[22] = Plain(1, 0, 0, 0, 4, true);
  t[23] = Sized(2);
  t[24] = Sized(4);
  t[25] = Sized(4);
  t[26] = Sized(4);
  t[27] = Sized(8);
  t[28] = Sized(2);
  t[29] = Sized(2);
  t[30] = Plain(4, 0, 0, 0, 8, true);
  t[31] = Plain(4, 0, 0, 0, 2, true);
  t[32] = Plain(4, 0, 0, 0, 8, true);
  t[33] = Sized(2);
  t[34] = Sized(2);
  t[35] = Sized(0);
  // Zero bytes per element, since a DXT pixel has no address of its own; DXTRowBytes and
  // DXTImageBytes give the sizes. DXT1, at 35, is listed without alpha.
  for (int dxt = 36; dxt <= 39; ++dxt) t[dxt] = Sized(0, true);
  t[40] = Sized(0);
  t[41] = Sized(0);
  t[42] = Depth(2, 16, 0);
  t[43] = Depth(3, 24, 0);
  t[44] = Depth(4, 32, 0);
  t[45] = Depth(2, 15, 1);
  t[46] = Depth(4, 24, 8);
  t[47] = Depth(0, 24, 4);
  t[48] = Sized(0);
  t[49] = Sized(2);
  t[50] = Sized(4);
  t[51] = Sized(2);
  t[52] = Sized(4);
  t[53] = Sized(8);
  t[54] = Plain(8, 16, 16, 16, 16, true);
  t[55] = Plain(8, 16, 16, 16, 16, true);
  t[56] = Plain(16, 32, 32, 32, 32, true);
  t[57] = Plain(16, 32, 32, 32, 32, true);
  return t;
}

constexpr auto kTraits = MakeTraitsTable();

// The enumeration is unsigned, so this one comparison keeps every value outside the table from
// indexing it. Both results have static storage, so the reference stays valid.
const FormatTraits& Traits(VxnSurfaceFormat format) {
  static constexpr FormatTraits kNone{};
  return format < kVxnFormatCount ? kTraits[format] : kNone;
}

// The Direct3D codes in ascending order, each with the layer's format.
constexpr auto MakeConversionMap() {
  // The array length must follow the list: too many entries don't compile, and too few leave zero
  // pairs behind. Both D3DFMT_D16_LOCKABLE and D3DFMT_D16 lead to kVxnFormatD16, so the map can't
  // be inverted.
  std::array<std::pair<D3DFORMAT, VxnSurfaceFormat>, 42> map{{
      {D3DFMT_R8G8B8, kVxnFormatR8G8B8},         {D3DFMT_A8R8G8B8, kVxnFormatA8R8G8B8},
      {D3DFMT_X8R8G8B8, kVxnFormatX8R8G8B8},     {D3DFMT_R5G6B5, kVxnFormatR5G6B5},
      {D3DFMT_X1R5G5B5, kVxnFormatX1R5G5B5},     {D3DFMT_A1R5G5B5, kVxnFormatA1R5G5B5},
      {D3DFMT_A4R4G4B4, kVxnFormatA4R4G4B4},     {D3DFMT_R3G3B2, kVxnFormatR3G3B2},
      {D3DFMT_A8, kVxnFormatA8},                 {D3DFMT_A8R3G3B2, kVxnFormatA8R3G3B2},
      {D3DFMT_X4R4G4B4, kVxnFormatX4R4G4B4},     {D3DFMT_A2B10G10R10, kVxnFormatA2B10G10R10},
      {D3DFMT_G16R16, kVxnFormatG16R16},         {D3DFMT_A8P8, kVxnFormatA8P8},
      {D3DFMT_P8, kVxnFormatP8},                 {D3DFMT_L8, kVxnFormatL8},
      {D3DFMT_A8L8, kVxnFormatA8L8},             {D3DFMT_A4L4, kVxnFormatA4L4},
      {D3DFMT_V8U8, kVxnFormatV8U8},             {D3DFMT_L6V5U5, kVxnFormatL6V5U5},
      {D3DFMT_X8L8V8U8, kVxnFormatX8L8V8U8},     {D3DFMT_Q8W8V8U8, kVxnFormatQ8W8V8U8},
      {D3DFMT_V16U16, kVxnFormatV16U16},         {D3DFMT_W11V11U10, kVxnFormatW11V11U10},
      {D3DFMT_A2W10V10U10, kVxnFormatA2W10V10U10}, {D3DFMT_D16_LOCKABLE, kVxnFormatD16},
      {D3DFMT_D32, kVxnFormatD32},               {D3DFMT_D15S1, kVxnFormatD15S1},
      {D3DFMT_D24S8, kVxnFormatD24S8},           {D3DFMT_D24X8, kVxnFormatD24X8},
      {D3DFMT_D24X4S4, kVxnFormatD24X4S4},       {D3DFMT_D16, kVxnFormatD16},
      {D3DFMT_VERTEXDATA, kVxnFormatVertexData}, {D3DFMT_INDEX16, kVxnFormatIndex16},
      {D3DFMT_INDEX32, kVxnFormatIndex32},       {D3DFMT_DXT1, kVxnFormatDXT1},
      {D3DFMT_DXT2, kVxnFormatDXT2},             {D3DFMT_DXT3, kVxnFormatDXT3},
      {D3DFMT_DXT4, kVxnFormatDXT4},             {D3DFMT_DXT5, kVxnFormatDXT5},
      {D3DFMT_UYVY, kVxnFormatUYVY},             {D3DFMT_YUY2, kVxnFormatYUY2},
  }};
  // The binary search below relies on ascending codes. Pairs compare by their first member, so
  // sorting here keeps the order right wherever an entry is added.
  std::sort(map.begin(), map.end());
  return map;
}

constexpr auto kConversionMap = MakeConversionMap();

}  // namespace

VxnSurfaceFormat D3DFormatToVxnSurfaceFormat(D3DFORMAT format) {
  // The search stops at the first code not below the one asked for, which may be a different one:
  // 32 lands on 34 (D3DFMT_G16R16). Hence the equality test, after the check for the end that a
  // code above the last entry reaches.
  const auto found = std::lower_bound(kConversionMap.begin(), kConversionMap.end(), format,
                                      [](const auto& entry, D3DFORMAT code) { return entry.first < code; });
  return found != kConversionMap.end() && found->first == format ? found->second : kVxnFormatUnknown;
}

// A range test works because MakeFourCC puts the last character in the lowest byte, which makes
// the five codes consecutive.
bool D3DFormatIsCompressed(D3DFORMAT format) { return format >= D3DFMT_DXT1 && format <= D3DFMT_DXT5; }

// The range also takes in the vertex and index formats, 48 to 50.
bool VxnFormatIsDepthStencilBuffer(VxnSurfaceFormat format) { return format >= 42 && format <= 50; }
// Wider than VxnFormatIsDXT: UYVY and YUY2 count as compressed here, though DXTBlockBytes gives 0
// for them.
bool VxnFormatIsCompressedImage(VxnSurfaceFormat format) { return format >= 32 && format <= 41; }
bool VxnFormatIsPalettedImage(VxnSurfaceFormat format) { return format == kVxnFormatP8; }
bool VxnFormatIsDXT(VxnSurfaceFormat format) { return format >= kVxnFormatDXT1 && format <= kVxnFormatDXT5; }
bool VxnFormatHasAlpha(VxnSurfaceFormat format) { return Traits(format).hasAlpha; }
uint32_t GetBytesPerElementFromVxnFormat(VxnSurfaceFormat format) { return Traits(format).bytesPerElement; }
uint32_t GetRedBitsFromVxnFormat(VxnSurfaceFormat format) { return Traits(format).red; }
uint32_t GetGreenBitsFromVxnFormat(VxnSurfaceFormat format) { return Traits(format).green; }
uint32_t GetBlueBitsFromVxnFormat(VxnSurfaceFormat format) { return Traits(format).blue; }
uint32_t GetAlphaBitsFromVxnFormat(VxnSurfaceFormat format) { return Traits(format).alpha; }
uint32_t GetDepthBitsFromVxnFormat(VxnSurfaceFormat format) { return Traits(format).depth; }
uint32_t GetStencilBitsFromVxnFormat(VxnSurfaceFormat format) { return Traits(format).stencil; }

// The 0 for other formats carries through the products below, so their row and image sizes come
// out as 0.
uint32_t DXTBlockBytes(VxnSurfaceFormat format) {
  if (format == kVxnFormatDXT1) return 8;
  return VxnFormatIsDXT(format) ? 16 : 0;
}

// This is a row of blocks, covering four rows of pixels: a DXT5 width of 10 takes 3 blocks, or 48
// bytes. The count is widened first because the largest widths give 2^30 blocks, too many bytes
// for 32 bits.
uint64_t DXTRowBytes(VxnSurfaceFormat format, uint32_t width) {
  return uint64_t{DXTBlocksAcross(width)} * DXTBlockBytes(format);
}

// The height is rounded up to blocks as well: 10x6 in DXT5 is 48 bytes times 2 block rows, or 96.
uint64_t DXTImageBytes(VxnSurfaceFormat format, uint32_t width, uint32_t height) {
  return DXTRowBytes(format, width) * DXTBlocksAcross(height);
}

}  // namespace Vexilon
