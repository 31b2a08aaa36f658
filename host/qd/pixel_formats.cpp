// Conversions between the pixel-map formats and working colours.
#include <cstring>

#include "qd_pixels.h"
#include "qd_port.h"

namespace {

// What the bits of 1-bit pixels stand for: the current port's colours.
struct MonoColours {
  // The colour read from a 1 bit: the current port's foreground.
  uint32_t set;
  // The colour read from a 0 bit, and the one colour that a write turns back into a 0 bit: the
  // current port's background.
  uint32_t clear;
};

// Looks at the current port, not at the port that owns the pixels, so the same bits read
// differently once another port or colour is set.
MonoColours CurrentMonoColours() {
  RGBColor foreground, background;
  GetForeColor(&foreground);
  GetBackColor(&background);
  return MonoColours{qd::ColourToARGB(foreground), qd::ColourToARGB(background)};
}

// Rows are counted from bounds.top, which need not be 0: with a top of -5, row -3 starts 2 *
// rowBytes into the pixels.
const uint8_t* MonoRow(const PixMap& pixMap, int16_t v) {
  return static_cast<const uint8_t*>(pixMap.baseAddr) + static_cast<size_t>(v - pixMap.bounds.top) * pixMap.rowBytes;
}

void ReadMonoRun(const PixMap& pixMap, int16_t h, int16_t v, int32_t count, uint32_t* argb) {
  // Fetched once for the whole run, as each fetch checks the current port again.
  const MonoColours colours = CurrentMonoColours();
  const uint8_t* row = MonoRow(pixMap, v);
  const int32_t first = h - pixMap.bounds.left;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t bit = first + i;
    // The leftmost pixel of a byte is its highest bit: bit 10 lies in byte 1, shifted down by 7 -
    // 2 = 5.
    argb[i] = (row[bit / 8] >> (7 - bit % 8)) & 1 ? colours.set : colours.clear;
  }
}

void WriteMonoRun(const PixMap& pixMap, int16_t h, int16_t v, int32_t count, const uint32_t* argb) {
  // Alpha is masked off here and in the comparison below, so only red, green and blue decide
  // whether a pixel counts as background.
  const uint32_t clear = CurrentMonoColours().clear & 0xFFFFFFu;
  auto* row = const_cast<uint8_t*>(MonoRow(pixMap, v));
  const int32_t first = h - pixMap.bounds.left;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t bit = first + i;
    const auto mask = static_cast<uint8_t>(0x80u >> (bit % 8));
    // Every colour other than the background sets the bit, even one unlike the foreground; it then
    // reads back as the foreground. Only the masked bit changes, so neighbours in the same byte
    // survive.
    if ((argb[i] & 0xFFFFFFu) == clear) {
      row[bit / 8] &= static_cast<uint8_t>(~mask);
    } else {
      row[bit / 8] |= mask;
    }
  }
}

// Repeats the top bits in the low ones so that the full range is reached: 31 becomes 248 | 7 = 255
// and 0 stays 0, where a plain shift would stop at 248.
uint32_t Expand5(uint32_t value) { return (value << 3) | (value >> 2); }

// For pixels of whole bytes only: at 1 bit, pixelSize / 8 is 0 and the column would be lost, so
// ReadRun and WriteRun branch off before calling this.
uint8_t* PixelAddress(const PixMap& pixMap, int16_t h, int16_t v) {
  return static_cast<uint8_t*>(pixMap.baseAddr) + static_cast<size_t>(v - pixMap.bounds.top) * pixMap.rowBytes +
         static_cast<size_t>(h - pixMap.bounds.left) * static_cast<size_t>(pixMap.pixelSize / 8);
}

}  // namespace

uint32_t qd::PixelToARGB(uint32_t pixel, uint32_t pixelFormat) {
  switch (pixelFormat) {
    case k32ARGBPixelFormat: return pixel;
    case k16BE555PixelFormat:
      return 0xFF000000u | Expand5((pixel >> 10) & 31) << 16 | Expand5((pixel >> 5) & 31) << 8 | Expand5(pixel & 31);
    // The multiplication copies the grey level into all three components: 0x80 gives 0x808080.
    case k8IndexedGrayPixelFormat: return 0xFF000000u | (pixel & 0xFF) * 0x010101u;
    case k1MonochromePixelFormat: return pixel & 1 ? CurrentMonoColours().set : CurrentMonoColours().clear;
    default: return 0;
  }
}

uint32_t qd::ARGBToPixel(uint32_t argb, uint32_t pixelFormat) {
  const uint32_t red = (argb >> 16) & 0xFF, green = (argb >> 8) & 0xFF, blue = argb & 0xFF;
  switch (pixelFormat) {
    case k32ARGBPixelFormat: return argb;
    case k16BE555PixelFormat:
      return (argb >= 0x80000000u ? 0x8000u : 0u) | (red >> 3) << 10 | (green >> 3) << 5 | blue >> 3;
    // The weights add up to 256, so white stays 255 after the shift and a grey keeps its level;
    // pure red gives 255 * 77 >> 8 = 76.
    case k8IndexedGrayPixelFormat: return (red * 77 + green * 151 + blue * 28) >> 8;
    case k1MonochromePixelFormat: return (argb & 0xFFFFFFu) == (CurrentMonoColours().clear & 0xFFFFFFu) ? 0 : 1;
    default: return 0;
  }
}

uint32_t qd::ColourToARGB(const RGBColor& colour) {
  // RGBColor components have 16 bits; the shift keeps the high byte, so 0x1234 becomes 0x12.
  return 0xFF000000u | (uint32_t{colour.red} >> 8) << 16 | (uint32_t{colour.green} >> 8) << 8 | uint32_t{colour.blue} >> 8;
}

uint32_t qd::QuantiseARGB(uint32_t argb, uint32_t pixelFormat) {
  // As 5-bit pixels, 0xFF123456 is cut to the components 2, 6 and 10 and comes back as 0xFF103152.
  // With 32-bit pixels the colour passes unchanged.
  return PixelToARGB(ARGBToPixel(argb, pixelFormat), pixelFormat);
}

void qd::ReadRun(const PixMap& pixMap, int16_t h, int16_t v, int32_t count, uint32_t* argb) {
  if (pixMap.pixelSize == 1) return ReadMonoRun(pixMap, h, v, count, argb);
  const uint8_t* at = PixelAddress(pixMap, h, v);
  switch (pixMap.pixelSize) {
    case 32: std::memcpy(argb, at, static_cast<size_t>(count) * 4); break;
    case 16:
      for (int32_t i = 0; i < count; ++i) {
        uint16_t pixel;
        // Copied bytewise because nothing here demands an even rowBytes or base address, so the
        // pixel may be unaligned.
        std::memcpy(&pixel, at + 2 * i, 2);
        argb[i] = PixelToARGB(pixel, pixMap.pixelFormat);
      }
      break;
    case 8:
      for (int32_t i = 0; i < count; ++i) argb[i] = PixelToARGB(at[i], pixMap.pixelFormat);
      break;
    // An unknown depth still fills the output, with transparent black, so callers never see
    // uninitialised colours.
    default: std::memset(argb, 0, static_cast<size_t>(count) * 4); break;
  }
}

void qd::WriteRun(const PixMap& pixMap, int16_t h, int16_t v, int32_t count, const uint32_t* argb) {
  if (pixMap.pixelSize == 1) return WriteMonoRun(pixMap, h, v, count, argb);
  uint8_t* at = PixelAddress(pixMap, h, v);
  switch (pixMap.pixelSize) {
    case 32: std::memcpy(at, argb, static_cast<size_t>(count) * 4); break;
    case 16:
      for (int32_t i = 0; i < count; ++i) {
        const auto pixel = static_cast<uint16_t>(ARGBToPixel(argb[i], pixMap.pixelFormat));
        std::memcpy(at + 2 * i, &pixel, 2);
      }
      break;
    case 8:
      for (int32_t i = 0; i < count; ++i) at[i] = static_cast<uint8_t>(ARGBToPixel(argb[i], pixMap.pixelFormat));
      break;
    // An unknown depth leaves the pixels untouched.
    default: break;
  }
}
