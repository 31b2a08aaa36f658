#include <cstddef>
#include <cstring>

#include "WinGDIObjects.h"
#include "dib_copy.h"
#include "dib_pixels.h"

std::int32_t gBlendBlit = 0;

namespace {

using dibpixels::CheckerMasks;
using dibpixels::load16;
using dibpixels::store16;

constexpr int kHandled = 0;
constexpr int kNotHandled = 1;

// 1 / 255 as the blend computes it, in single precision.
constexpr float kOneIn255 = 0.003921569f;

// The tables of one copy: what 8-bit pixels and the haze colour index
// become in 2-byte and 3-byte destinations.
struct Tables {
  const std::uint16_t* table16;
  const RGBQUAD* colors;

  bool serve(int sourceSize, int destinationSize, bool hazeIndex) const {
    const bool throughTables = sourceSize == 1 || hazeIndex;
    if (throughTables && destinationSize == 2) return table16 != nullptr;
    if (throughTables && destinationSize == 3) return colors != nullptr;
    return true;
  }
};

void writeColorEntry(std::uint8_t* to, const RGBQUAD& entry) {
  to[0] = entry.rgbRed;
  to[1] = entry.rgbGreen;
  to[2] = entry.rgbBlue;
}

// The source pixel of size From written as a pixel of size To.
template <int From, int To>
void convertPixel(std::uint8_t* to, const std::uint8_t* from, const Tables& tables) {
  if constexpr (From == To) {
    std::memcpy(to, from, From);
  } else if constexpr (From == 1 && To == 2) {
    store16(to, tables.table16[*from]);
  } else if constexpr (From == 1 && To == 3) {
    writeColorEntry(to, tables.colors[*from]);
  } else if constexpr (From == 3 && To == 2) {
    store16(to, static_cast<std::uint16_t>((from[0] << 7 & 0x7C00) | (from[1] << 2 & 0x3E0) | from[2] >> 3));
  } else {
    static_assert(From == 2 && To == 3);
    const std::uint16_t word = load16(from);
    to[0] = word >> 7 & 0xF8;
    to[1] = word >> 2 & 0xF8;
    to[2] = word << 3 & 0xF8;
  }
}

// The colour index written as a pixel of size To.
template <int To>
void writeIndex(std::uint8_t* to, std::uint8_t index, const Tables& tables) {
  convertPixel<1, To>(to, &index, tables);
}

template <int From, int To>
bool isTransparent(const std::uint8_t* from, std::uint32_t key) {
  if constexpr (From == 1) {
    return *from == (key & 0xFF);
  } else if constexpr (From == 2) {
    return load16(from) == (key & 0xFFFF);
  } else if constexpr (To == 2) {
    return from[0] == (key >> 16 & 0xFF) && from[1] == (key >> 8 & 0xFF) && from[2] == (key & 0xFF);
  } else {
    return from[0] == (key & 0xFF) && from[1] == (key >> 8 & 0xFF) && from[2] == (key >> 16 & 0xFF);
  }
}

// One copy's rows, the offset and strides made whole words where a side
// holds words.
struct Rows {
  std::uint8_t* destination;
  const std::uint8_t* source;
  int width;
  int rows;
  std::ptrdiff_t destinationStride;
  std::ptrdiff_t sourceStride;

  template <int From, int To, class PixelStep>
  void forEachPixel(PixelStep pixel) const {
    for (int row = 0; row < rows; ++row) {
      std::uint8_t* to = destination + row * destinationStride;
      const std::uint8_t* from = source + row * sourceStride;
      for (int x = 0; x < width; ++x, to += To, from += From) pixel(to, from, x);
    }
  }
};

int wholeWords(int bytes) { return bytes / 2 * 2; }

Rows rowsOf(std::uint8_t* destination, int destinationOffset, int destinationSize, const std::uint8_t* source,
            int width, int rows, int destinationStride, int sourceStride, int sourceSize) {
  if (destinationSize == 2) {
    destinationOffset = wholeWords(destinationOffset);
    destinationStride = wholeWords(destinationStride);
  }
  if (sourceSize == 2) sourceStride = wholeWords(sourceStride);
  return Rows{destination + destinationOffset, source, width, rows, destinationStride, sourceStride};
}

// Calls copy.template operator()<From, To>() for the handled pairs of pixel
// sizes; kNotHandled for the others.
template <class Copy>
int forPixelSizes(int sourceSize, int destinationSize, Copy copy) {
  switch (sourceSize * 10 + destinationSize) {
    case 11: return copy.template operator()<1, 1>();
    case 12: return copy.template operator()<1, 2>();
    case 13: return copy.template operator()<1, 3>();
    case 22: return copy.template operator()<2, 2>();
    case 23: return copy.template operator()<2, 3>();
    case 32: return copy.template operator()<3, 2>();
    case 33: return copy.template operator()<3, 3>();
    default: return kNotHandled;
  }
}

std::uint8_t blendChannel(std::uint8_t destination, std::uint8_t source) {
  return static_cast<std::uint8_t>(255.0f * (destination * kOneIn255) * (source * kOneIn255));
}

}  // namespace

int dibCopyBitsWide(std::uint8_t* destination, int destinationOffset, int destinationPixelSize,
                    const std::uint8_t* source, int width, int rows, int destinationStride, int sourceStride,
                    int sourcePixelSize, const std::uint16_t* table16, const RGBQUAD* colors) {
  const Tables tables{table16, colors};
  if (destination == nullptr || source == nullptr || !tables.serve(sourcePixelSize, destinationPixelSize, false)) {
    return kNotHandled;
  }
  const Rows copy = rowsOf(destination, destinationOffset, destinationPixelSize, source, width, rows,
                           destinationStride, sourceStride, sourcePixelSize);
  return forPixelSizes(sourcePixelSize, destinationPixelSize, [&]<int From, int To>() {
    if constexpr (From == To) {
      if (copy.width > 0) {
        CopyDIBBitsX(copy.destination, 0, copy.source, copy.width * From, copy.rows,
                     static_cast<int>(copy.destinationStride), static_cast<int>(copy.sourceStride));
      }
    } else {
      copy.forEachPixel<From, To>(
          [&](std::uint8_t* to, const std::uint8_t* from, int) { convertPixel<From, To>(to, from, tables); });
    }
    return kHandled;
  });
}

int dibTransCopyBitsWide(std::uint8_t* destination, int destinationOffset, int destinationPixelSize,
                         const std::uint8_t* source, int width, int rows, int destinationStride, int sourceStride,
                         int sourcePixelSize, std::uint32_t key, const std::uint16_t* table16, const RGBQUAD* colors) {
  const Tables tables{table16, colors};
  if (destination == nullptr || source == nullptr || !tables.serve(sourcePixelSize, destinationPixelSize, false)) {
    return kNotHandled;
  }
  if (sourcePixelSize == 3 && destinationPixelSize == 3) {
    return dibTransCopyBits24to24(destination, destinationOffset, source, width, rows, destinationStride,
                                  sourceStride, key);
  }
  const Rows copy = rowsOf(destination, destinationOffset, destinationPixelSize, source, width, rows,
                           destinationStride, sourceStride, sourcePixelSize);
  return forPixelSizes(sourcePixelSize, destinationPixelSize, [&]<int From, int To>() {
    copy.forEachPixel<From, To>([&](std::uint8_t* to, const std::uint8_t* from, int) {
      if (!isTransparent<From, To>(from, key)) convertPixel<From, To>(to, from, tables);
    });
    return kHandled;
  });
}

int dibTransCopyBits24to24(std::uint8_t* destination, int destinationOffset, const std::uint8_t* source, int width,
                           int rows, int destinationStride, int sourceStride, std::uint32_t key) {
  if (destination == nullptr || source == nullptr) return kNotHandled;
  const Rows copy{destination + destinationOffset, source, width, rows, destinationStride, sourceStride};
  if (gBlendBlit != 0) {
    copy.forEachPixel<3, 3>([](std::uint8_t* to, const std::uint8_t* from, int) {
      for (int channel = 0; channel < 3; ++channel) to[channel] = blendChannel(to[channel], from[channel]);
    });
  } else {
    copy.forEachPixel<3, 3>([key](std::uint8_t* to, const std::uint8_t* from, int) {
      if (!isTransparent<3, 3>(from, key)) std::memcpy(to, from, 3);
    });
  }
  return kHandled;
}

int dibHazeCopyBitsWide(std::uint8_t* destination, int destinationOffset, int destinationPixelSize,
                        const std::uint8_t* source, int width, int rows, int destinationStride, int sourceStride,
                        int sourcePixelSize, std::uint32_t key, const std::uint16_t* table16, const RGBQUAD* colors,
                        std::uint8_t hazeIndex, int phase, std::uint8_t firstMask, std::uint8_t secondMask) {
  const Tables tables{table16, colors};
  if (destination == nullptr || source == nullptr || !tables.serve(sourcePixelSize, destinationPixelSize, true)) {
    return kNotHandled;
  }
  if (sourcePixelSize == 1 && destinationPixelSize == 1) {
    HazeCopyDIBBits(destination + destinationOffset, source, width, rows, destinationStride, sourceStride, key,
                    hazeIndex, phase, firstMask, secondMask);
    return kHandled;
  }
  const Rows copy = rowsOf(destination, destinationOffset, destinationPixelSize, source, width, rows,
                           destinationStride, sourceStride, sourcePixelSize);
  return forPixelSizes(sourcePixelSize, destinationPixelSize, [&]<int From, int To>() {
    CheckerMasks masks(phase, firstMask, secondMask);
    std::uint8_t mask = 0;
    copy.forEachPixel<From, To>([&](std::uint8_t* to, const std::uint8_t* from, int x) {
      mask = x == 0 ? masks.startRow() : CheckerMasks::next(mask);
      if (isTransparent<From, To>(from, key)) return;
      if (CheckerMasks::showsSource(mask)) {
        convertPixel<From, To>(to, from, tables);
      } else {
        writeIndex<To>(to, hazeIndex, tables);
      }
    });
    return kHandled;
  });
}

int dibFXCopyBitsWide(std::uint8_t* destination, int destinationOffset, int destinationPixelSize,
                      const std::uint16_t* table16, const RGBQUAD* colors, const std::uint8_t* source, int width,
                      int rows, int destinationStride, int sourceStride, int sourcePixelSize, int effect, int phase,
                      std::uint32_t key, std::uint8_t colorIndex) {
  constexpr std::uint8_t kFirstMask = 0x55;
  constexpr std::uint8_t kSecondMask = 0xAA;
  if (destination == nullptr || source == nullptr || destinationPixelSize == 0 || sourcePixelSize == 0) return 1;
  // The destination may be a DIB section that drawing still has to reach.
  GdiFlush();
  switch (effect) {
    case DIBFX_HAZE:
      return dibHazeCopyBitsWide(destination, destinationOffset, destinationPixelSize, source, width, rows,
                                 destinationStride, sourceStride, sourcePixelSize, key, table16, colors, colorIndex,
                                 phase, kFirstMask, kSecondMask) == kNotHandled
                 ? 2
                 : 0;
    case DIBFX_SHADOW:
      if (destinationPixelSize != 1) return 3;
      ShadowCopyDIBBits(destination + destinationOffset, source, width, rows, destinationStride, sourceStride,
                        key & 0xFF, colorIndex);
      return 0;
    case DIBFX_GHOST:
      if (destinationPixelSize != 1) return 1;
      GhostCopyDIBBits(destination + destinationOffset, source, width, rows, destinationStride, sourceStride, key,
                       phase, kFirstMask, kSecondMask);
      return 0;
    default: return 0;
  }
}
