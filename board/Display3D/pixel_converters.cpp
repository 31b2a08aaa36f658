/*
 * Converts rows of pixels between 32-bit bitmaps, texture words and 24-bit bitmaps. The uploading
 * converters read their keys from two globals, which have to be set before the call; the others
 * depend on their arguments alone. The antialiased converter keeps a table of channel alphas built
 * from those keys and rebuilds it when either key differs from the last call. Words are copied
 * with memcpy, so rows need no particular alignment.
 */
#include "pixel_converters.h"

#include <cstring>
#include <initializer_list>

namespace Display3D {

std::uint32_t g_ColorKey = 0;
std::uint32_t g_ColorKey2 = 0;

namespace {

// A DIB section's 32-bit pixel: the word 0x00RRGGBB in the machine's order
// (on a big-endian machine the bytes unused, red, green, blue).
std::uint32_t SourceRGB(const unsigned char* pixel) {
  std::uint32_t word = 0;
  std::memcpy(&word, pixel, sizeof word);
  // The unused top byte may hold anything; clearing it lets the result be compared with a key and
  // joined with an alpha.
  return word & 0xFFFFFF;
}

void StoreWord(unsigned char* destination, std::uint32_t word) { std::memcpy(destination, &word, sizeof word); }

// One channel's share of the alpha, 0 to 255.
unsigned ChannelAlpha(unsigned p, unsigned k1, unsigned k2) {
  // Keys 0 and 200 give a value of 50 the share 50 * 255 / 200 = 63, rounded down.
  if (k1 < k2) {
    if (p >= k2) return 255;
    if (p <= k1) return 0;
    return (p - k1) * 255 / (k2 - k1);
  }
  // The same ramp for a transparent key brighter than the opaque one: with keys 255 and 55, a
  // value of 155 gives 255 - 127 = 128.
  if (k1 > k2) {
    if (p <= k2) return 255;
    if (p >= k1) return 0;
    return 255 - (p - k2) * 255 / (k1 - k2);
  }
  // Equal keys leave no ramp to divide by, so the channel is transparent on an exact match only.
  return p == k1 ? 0 : 255;
}

}  // namespace

unsigned AntialiasAlpha(std::uint32_t pixel, std::uint32_t transparentKey, std::uint32_t opaqueKey) {
  unsigned sum = 0;
  for (int shift : {16, 8, 0})
    sum += ChannelAlpha(pixel >> shift & 0xFF, transparentKey >> shift & 0xFF, opaqueKey >> shift & 0xFF);
  // The mean of the three shares, so a pixel that matches the transparent key in one channel and
  // is opaque in two gets 510 / 3 = 170.
  return sum / 3;
}

void RGB32_to_X8R8G8B8(const unsigned char* source, unsigned char* destination, int count) {
  for (int i = 0; i < count; ++i, source += 4, destination += 4) StoreWord(destination, 0xFF000000u | SourceRGB(source));
}

void RGB32_to_A8R8G8B8_color_key(const unsigned char* source, unsigned char* destination, int count) {
  const std::uint32_t key = g_ColorKey & 0xFFFFFF;
  for (int i = 0; i < count; ++i, source += 4, destination += 4) {
    const std::uint32_t rgb = SourceRGB(source);
    // A key pixel keeps its colour and loses only its alpha.
    StoreWord(destination, (rgb == key ? 0u : 0xFF000000u) | rgb);
  }
}

void RGB32_to_A8R8G8B8_antialias(const unsigned char* source, unsigned char* destination, int count) {
  if (count <= 0) return;
  // Each channel's share for every value, made again only when the keys
  // change (a surface's upload converts row after row with the same keys).
  static std::uint16_t shares[3][256];
  // The table outlives the call, together with the keys it was made for.
  static std::uint32_t sharesKey = 0, sharesKey2 = 0;
  static bool sharesMade = false;
  if (!sharesMade || sharesKey != g_ColorKey || sharesKey2 != g_ColorKey2) {
    const int shifts[3] = {16, 8, 0};
    for (int channel = 0; channel < 3; ++channel) {
      const unsigned k1 = g_ColorKey >> shifts[channel] & 0xFF, k2 = g_ColorKey2 >> shifts[channel] & 0xFF;
      for (unsigned value = 0; value < 256; ++value)
        shares[channel][value] = static_cast<std::uint16_t>(ChannelAlpha(value, k1, k2));
    }
    sharesKey = g_ColorKey;
    sharesKey2 = g_ColorKey2;
    sharesMade = true;
  }
  for (int i = 0; i < count; ++i, source += 4, destination += 4) {
    const std::uint32_t rgb = SourceRGB(source);
    // The table gives the same alpha as AntialiasAlpha without a division per channel.
    const unsigned alpha = (shares[0][rgb >> 16] + shares[1][rgb >> 8 & 0xFF] + shares[2][rgb & 0xFF]) / 3u;
    StoreWord(destination, alpha << 24 | rgb);
  }
}

void X8R8G8B8_to_RGB24(const unsigned char* source, unsigned char* destination, int count) {
  for (int i = 0; i < count; ++i, source += 4, destination += 3) {
    std::uint32_t word = 0;
    std::memcpy(&word, source, sizeof word);
    destination[0] = static_cast<unsigned char>(word >> 16);
    destination[1] = static_cast<unsigned char>(word >> 8);
    destination[2] = static_cast<unsigned char>(word);
  }
}

void R5G6B5_to_RGB24(const unsigned char* source, unsigned char* destination, int count) {
  for (int i = 0; i < count; ++i, source += 2, destination += 3) {
    std::uint16_t word = 0;
    std::memcpy(&word, source, sizeof word);
    // Stretches 5 bits to the full range: 31 becomes 255 and 16 becomes 131.
    destination[0] = static_cast<unsigned char>((word & 0x1F) * 255 / 31);
    destination[1] = static_cast<unsigned char>((word >> 5 & 0x3F) * 255 / 63);
    destination[2] = static_cast<unsigned char>((word >> 11 & 0x1F) * 255 / 31);
  }
}

void X1R5G5B5_to_RGB24(const unsigned char* source, unsigned char* destination, int count) {
  for (int i = 0; i < count; ++i, source += 2, destination += 3) {
    std::uint16_t word = 0;
    std::memcpy(&word, source, sizeof word);
    destination[0] = static_cast<unsigned char>((word >> 10 & 0x1F) * 255 / 31);
    destination[1] = static_cast<unsigned char>((word >> 5 & 0x1F) * 255 / 31);
    destination[2] = static_cast<unsigned char>((word & 0x1F) * 255 / 31);
  }
}

}  // namespace Display3D
