// The layer's own pixel-format enumeration, its size and channel tables and
// the map from Direct3D 8 format codes.
//
// Plain pixels live in memory as native words of the host (an A8R8G8B8
// pixel is the word 0xAARRGGBB); DXT surfaces hold 4x4 blocks byte for byte
// in their published little-endian layout.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vexilon {

using D3DFORMAT = uint32_t;

// Direct3D 8 format codes that the map knows; FourCC codes are the
// big-endian readings of their four characters.
constexpr D3DFORMAT MakeFourCC(char a, char b, char c, char d) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) | static_cast<uint32_t>(static_cast<uint8_t>(d));
}
inline constexpr D3DFORMAT D3DFMT_UNKNOWN = 0;
inline constexpr D3DFORMAT D3DFMT_R8G8B8 = 20;
inline constexpr D3DFORMAT D3DFMT_A8R8G8B8 = 21;
inline constexpr D3DFORMAT D3DFMT_X8R8G8B8 = 22;
inline constexpr D3DFORMAT D3DFMT_R5G6B5 = 23;
inline constexpr D3DFORMAT D3DFMT_X1R5G5B5 = 24;
inline constexpr D3DFORMAT D3DFMT_A1R5G5B5 = 25;
inline constexpr D3DFORMAT D3DFMT_A4R4G4B4 = 26;
inline constexpr D3DFORMAT D3DFMT_R3G3B2 = 27;
inline constexpr D3DFORMAT D3DFMT_A8 = 28;
inline constexpr D3DFORMAT D3DFMT_A8R3G3B2 = 29;
inline constexpr D3DFORMAT D3DFMT_X4R4G4B4 = 30;
inline constexpr D3DFORMAT D3DFMT_A2B10G10R10 = 31;
inline constexpr D3DFORMAT D3DFMT_G16R16 = 34;
inline constexpr D3DFORMAT D3DFMT_A8P8 = 40;
inline constexpr D3DFORMAT D3DFMT_P8 = 41;
inline constexpr D3DFORMAT D3DFMT_L8 = 50;
inline constexpr D3DFORMAT D3DFMT_A8L8 = 51;
inline constexpr D3DFORMAT D3DFMT_A4L4 = 52;
inline constexpr D3DFORMAT D3DFMT_V8U8 = 60;
inline constexpr D3DFORMAT D3DFMT_L6V5U5 = 61;
inline constexpr D3DFORMAT D3DFMT_X8L8V8U8 = 62;
inline constexpr D3DFORMAT D3DFMT_Q8W8V8U8 = 63;
inline constexpr D3DFORMAT D3DFMT_V16U16 = 64;
inline constexpr D3DFORMAT D3DFMT_W11V11U10 = 65;
inline constexpr D3DFORMAT D3DFMT_A2W10V10U10 = 67;
inline constexpr D3DFORMAT D3DFMT_UYVY = MakeFourCC('U', 'Y', 'V', 'Y');
inline constexpr D3DFORMAT D3DFMT_YUY2 = MakeFourCC('Y', 'U', 'Y', '2');
inline constexpr D3DFORMAT D3DFMT_DXT1 = MakeFourCC('D', 'X', 'T', '1');
inline constexpr D3DFORMAT D3DFMT_DXT2 = MakeFourCC('D', 'X', 'T', '2');
inline constexpr D3DFORMAT D3DFMT_DXT3 = MakeFourCC('D', 'X', 'T', '3');
inline constexpr D3DFORMAT D3DFMT_DXT4 = MakeFourCC('D', 'X', 'T', '4');
inline constexpr D3DFORMAT D3DFMT_DXT5 = MakeFourCC('D', 'X', 'T', '5');
inline constexpr D3DFORMAT D3DFMT_D16_LOCKABLE = 70;
inline constexpr D3DFORMAT D3DFMT_D32 = 71;
inline constexpr D3DFORMAT D3DFMT_D15S1 = 73;
inline constexpr D3DFORMAT D3DFMT_D24S8 = 75;
inline constexpr D3DFORMAT D3DFMT_D16 = 80;
inline constexpr D3DFORMAT D3DFMT_D24X8 = 77;
inline constexpr D3DFORMAT D3DFMT_D24X4S4 = 79;
inline constexpr D3DFORMAT D3DFMT_VERTEXDATA = 100;
inline constexpr D3DFORMAT D3DFMT_INDEX16 = 101;
inline constexpr D3DFORMAT D3DFMT_INDEX32 = 102;

enum VxnSurfaceFormat : uint32_t {
  kVxnFormatUnknown = 0,
  kVxnFormatR8G8B8 = 1,
  kVxnFormatA8R8G8B8 = 2,
  kVxnFormatX8R8G8B8 = 3,
  kVxnFormatR5G6B5 = 4,
  kVxnFormatA1R5G5B5 = 5,
  kVxnFormatX1R5G5B5 = 6,
  kVxnFormatA4R4G4B4 = 7,
  kVxnFormatX4R4G4B4 = 8,
  kVxnFormatR3G3B2 = 9,
  kVxnFormatA8 = 10,
  kVxnFormatA8R3G3B2 = 11,
  kVxnFormatA2B10G10R10 = 13,
  kVxnFormatG16R16 = 15,
  kVxnFormatA8P8 = 17,
  kVxnFormatP8 = 18,
  kVxnFormatL8 = 19,
  kVxnFormatA8L8 = 21,
  kVxnFormatA4L4 = 22,
  kVxnFormatV8U8 = 23,
  kVxnFormatQ8W8V8U8 = 24,
  kVxnFormatW11V11U10 = 25,
  kVxnFormatV16U16 = 26,
  kVxnFormatL6V5U5 = 29,
  kVxnFormatX8L8V8U8 = 30,
  kVxnFormatA2W10V10U10 = 31,
  kVxnFormatDXT1 = 35,
  kVxnFormatDXT2 = 36,
  kVxnFormatDXT3 = 37,
  kVxnFormatDXT4 = 38,
  kVxnFormatDXT5 = 39,
  kVxnFormatUYVY = 40,
  kVxnFormatYUY2 = 41,
  kVxnFormatD16 = 42,
  kVxnFormatD24X8 = 43,
  kVxnFormatD32 = 44,
  kVxnFormatD15S1 = 45,
  kVxnFormatD24S8 = 46,
  kVxnFormatD24X4S4 = 47,
  kVxnFormatVertexData = 48,
  kVxnFormatIndex16 = 49,
  kVxnFormatIndex32 = 50,
  kVxnFormatCount = 58  // the table also sizes the values 51 to 57 that nothing maps to
};

VxnSurfaceFormat D3DFormatToVxnSurfaceFormat(D3DFORMAT format);
// True for the FourCC codes "DXT1" to "DXT5".
bool D3DFormatIsCompressed(D3DFORMAT format);

bool VxnFormatIsDepthStencilBuffer(VxnSurfaceFormat format);  // 42 to 50
bool VxnFormatIsCompressedImage(VxnSurfaceFormat format);     // 32 to 41
bool VxnFormatIsPalettedImage(VxnSurfaceFormat format);       // P8
bool VxnFormatIsDXT(VxnSurfaceFormat format);                 // DXT1 to DXT5
bool VxnFormatHasAlpha(VxnSurfaceFormat format);
uint32_t GetBytesPerElementFromVxnFormat(VxnSurfaceFormat format);
uint32_t GetRedBitsFromVxnFormat(VxnSurfaceFormat format);
uint32_t GetGreenBitsFromVxnFormat(VxnSurfaceFormat format);
uint32_t GetBlueBitsFromVxnFormat(VxnSurfaceFormat format);
uint32_t GetAlphaBitsFromVxnFormat(VxnSurfaceFormat format);
uint32_t GetDepthBitsFromVxnFormat(VxnSurfaceFormat format);
uint32_t GetStencilBitsFromVxnFormat(VxnSurfaceFormat format);

// DXT geometry: a DXT surface is stored as whole 4x4 blocks, so a side that
// is not a multiple of 4 still takes a whole block (a 6x6 DXT1 surface is
// 2x2 blocks, 32 bytes). 8 bytes a block for DXT1, 16 for DXT2 to DXT5, 0
// for every other format.
uint32_t DXTBlockBytes(VxnSurfaceFormat format);
constexpr uint32_t DXTBlocksAcross(uint32_t pixels) { return pixels / 4 + (pixels % 4 != 0); }
uint64_t DXTRowBytes(VxnSurfaceFormat format, uint32_t width);
uint64_t DXTImageBytes(VxnSurfaceFormat format, uint32_t width, uint32_t height);

}  // namespace Vexilon
