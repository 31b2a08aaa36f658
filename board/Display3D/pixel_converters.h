// Row converters between GDI bitmaps, Direct3D textures and 24-bit
// bitmaps. Each converts count pixels of one row (nothing for a count of 0
// or less).
#pragma once

#include <cstdint>

namespace Display3D {

// The colour keys, 0x00RRGGBB, set just before a conversion: the
// transparent colour and the opaque colour of the antialiased conversion.
extern std::uint32_t g_ColorKey;
extern std::uint32_t g_ColorKey2;

// Source a DIB section's 32-bit pixel, the word 0x00RRGGBB in the machine's
// order; destination a 32-bit word in the machine's order: opaque; alpha 0 on the key colour; or alpha by the
// distance from the transparent key towards the opaque one.
void RGB32_to_X8R8G8B8(const unsigned char* source, unsigned char* destination, int count);
void RGB32_to_A8R8G8B8_color_key(const unsigned char* source, unsigned char* destination, int count);
void RGB32_to_A8R8G8B8_antialias(const unsigned char* source, unsigned char* destination, int count);
// A 32-bit word in the machine's order to the bytes red, green, blue.
void X8R8G8B8_to_RGB24(const unsigned char* source, unsigned char* destination, int count);
// A 16-bit 5-6-5 word to the bytes blue, green, red.
void R5G6B5_to_RGB24(const unsigned char* source, unsigned char* destination, int count);
// A 16-bit 1-5-5-5 word to the bytes red, green, blue, as X8R8G8B8_to_RGB24
// writes them.
void X1R5G5B5_to_RGB24(const unsigned char* source, unsigned char* destination, int count);

// The antialiased alpha of one pixel (0x00RRGGBB) between the two keys.
unsigned AntialiasAlpha(std::uint32_t pixel, std::uint32_t transparentKey, std::uint32_t opaqueKey);

}  // namespace Display3D
