/*
 * Copies pixel rows between one-, two- and three-byte formats, plainly, with a transparent key or
 * with a haze pattern. Each entry point first refuses null buffers, and the copies with
 * conversions also refuse missing tables; forPixelSizes then turns the run-time sizes into
 * template arguments for a lambda that walks the rows. Keyed and channel-exchanging copies between
 * three-byte formats handle four pixels at a time, first in vector registers, then as words, and
 * finish singly. A global switch replaces keyed three-byte copies by a multiplying blend. The
 * effects entry point flushes GDI drawing and passes the work to the haze, shadow or ghost copy.
 */
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "WinGDIObjects.h"
#include "dib_copy.h"
#include "dib_pixels.h"

// Nonzero makes keyed copies from 3-byte to 3-byte pixels multiply the two pictures instead, and
// the key is then ignored. Other pairs of sizes do not look at it.
std::int32_t gBlendBlit = 0;

namespace {

using dibpixels::CheckerMasks;
using dibpixels::load16;
using dibpixels::store16;

// Zero means success, so these results must not be tested as booleans.
constexpr int kHandled = 0;
constexpr int kNotHandled = 1;

// 1 / 255 as the blend computes it, in single precision.
constexpr float kOneIn255 = 0.003921569f;

// The tables of one copy: what 8-bit pixels and the haze colour index
// become in 2-byte and 3-byte destinations.
struct Tables {
  // Indexed directly by the pixel byte, without a bounds test, so it needs an entry for each index
  // that occurs, up to 255.
  const std::uint16_t* table16;
  const RGBQUAD* colors;

  // Tells whether the needed table is present. With a haze index even a 2- or 3-byte source needs
  // one, because the index itself must be turned into a destination pixel. Unsupported pairs of
  // sizes can pass here; forPixelSizes turns them down.
  bool serve(int sourceSize, int destinationSize, bool hazeIndex) const {
    const bool throughTables = sourceSize == 1 || hazeIndex;
    if (throughTables && destinationSize == 2) return table16 != nullptr;
    if (throughTables && destinationSize == 3) return colors != nullptr;
    return true;
  }
};

// Red, green and blue stored as a 3-byte pixel of the destination's order.
template <bool BlueFirst>
void storeTriple(std::uint8_t* to, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  to[0] = BlueFirst ? blue : red;
  to[1] = green;
  to[2] = BlueFirst ? red : blue;
}

// The source pixel of size From written as a pixel of size To.
template <int From, int To, bool BlueFirst>
void convertPixel(std::uint8_t* to, const std::uint8_t* from, const Tables& tables) {
  // Equal sizes are copied as raw bytes. The exception is a blue-first triple, since source
  // triples are read as red, green, blue and need their outer bytes exchanged.
  if constexpr (From == To && !(To == 3 && BlueFirst)) {
    std::memcpy(to, from, From);
  } else if constexpr (From == 3 && To == 3) {
    storeTriple<true>(to, from[0], from[1], from[2]);
  } else if constexpr (From == 1 && To == 2) {
    store16(to, tables.table16[*from]);
  } else if constexpr (From == 1 && To == 3) {
    const RGBQUAD& entry = tables.colors[*from];
    storeTriple<BlueFirst>(to, entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
  } else if constexpr (From == 3 && To == 2) {
    // Keeps the top five bits of each channel, with red in bits 10 to 14, green in 5 to 9 and blue
    // in 0 to 4. Red 200, green 100, blue 50 gives 0x6400 | 0x180 | 6 = 0x6586.
    store16(to, static_cast<std::uint16_t>((from[0] << 7 & 0x7C00) | (from[1] << 2 & 0x3E0) | from[2] >> 3));
  } else {
    // Any pair not dealt with above, such as 2 to 1, fails to compile here instead of being
    // converted wrongly.
    static_assert(From == 2 && To == 3);
    const std::uint16_t word = load16(from);
    // Each five-bit channel moves to the top of its byte and the low three bits stay zero, so full
    // intensity becomes 248, not 255. The word 0x6586 gives 200, 96, 48.
    storeTriple<BlueFirst>(to, static_cast<std::uint8_t>(word >> 7 & 0xF8), static_cast<std::uint8_t>(word >> 2 & 0xF8),
                           static_cast<std::uint8_t>(word << 3 & 0xF8));
  }
}

// The colour index written as a pixel of size To.
template <int To, bool BlueFirst>
void writeIndex(std::uint8_t* to, std::uint8_t index, const Tables& tables) {
  // The index is treated as a one-byte source pixel, so it passes through the same tables as the
  // picture.
  convertPixel<1, To, BlueFirst>(to, &index, tables);
}

// Four 3-byte pixels as three words, on machines that read words
// little-endian: each pixel's bytes as one number, first byte lowest.
struct FourTriples {
  std::uint32_t words[3];

  // memcpy lets the pixels start at any address, which a direct read of 32-bit words would not.
  explicit FourTriples(const std::uint8_t* from) { std::memcpy(words, from, 12); }
  // Pixels 1 and 2 straddle two words: pixel 1 is the top byte of word 0 and the low two bytes of
  // word 1. The top byte of the answer is zero, so a key must be masked to 24 bits before it is
  // compared.
  std::uint32_t pixel(int i) const {
    switch (i) {
      case 0: return words[0] & 0xFFFFFF;
      case 1: return words[0] >> 24 | (words[1] & 0xFFFF) << 8;
      case 2: return words[1] >> 16 | (words[2] & 0xFF) << 16;
      default: return words[2] >> 8;
    }
  }
  // How many of the four are the triple.
  int count(std::uint32_t triple) const {
    return int{pixel(0) == triple} + int{pixel(1) == triple} + int{pixel(2) == triple} + int{pixel(3) == triple};
  }
  // The four with their first and third bytes exchanged.
  void storeExchanged(std::uint8_t* to) const {
    const auto [w0, w1, w2] = words;
    // Numbering the twelve source bytes from 0, the words come out as bytes 2 1 0 5, then 4 3 8 7,
    // then 6 11 10 9, lowest byte first.
    const std::uint32_t exchanged[3] = {
        (w0 >> 16 & 0xFF) | (w0 & 0xFF00) | (w0 & 0xFF) << 16 | (w1 >> 8 & 0xFF) << 24,
        (w1 & 0xFF) | (w0 >> 24) << 8 | (w2 & 0xFF) << 16 | (w1 & 0xFF000000u),
        (w1 >> 16 & 0xFF) | (w2 >> 24) << 8 | (w2 & 0xFF0000) | (w2 >> 8 & 0xFF) << 24};
    std::memcpy(to, exchanged, 12);
  }
};

// Rows of 3-byte pixels four at a time in a 16-byte register, on x86
// processors with the byte shuffle (checked once at run time): each answers
// how many pixels it did, and the caller's word-wise loop does the rest.
// Each step reads 16 bytes and writes 12, so it runs while two more pixels
// follow the four and no read leaves the row.
#if defined(__x86_64__) || defined(__i386__)
bool vectorRowsServe() {
  // The static keeps the first answer, so later rows do not ask the processor again.
  static const bool served = __builtin_cpu_supports("ssse3") != 0;
  return served;
}

// The target attribute permits these instructions whatever the build's general settings, so this
// function and the other vector helpers may run only after vectorRowsServe has answered true.
__attribute__((target("ssse3"))) __m128i orderedFour(__m128i four, bool blueFirst) {
  // The last four bytes stay in place; they belong to the following pixels and are not stored.
  const __m128i exchange = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
  return blueFirst ? _mm_shuffle_epi8(four, exchange) : four;
}

// Stores eight bytes and then four. A full 16-byte store would also overwrite the next pixel and
// part of the one after it, which a keyed copy may have to keep.
__attribute__((target("ssse3"))) void storeTwelve(std::uint8_t* to, __m128i four) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to), four);
  const std::uint32_t last = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(four, 8)));
  std::memcpy(to + 8, &last, 4);
}

__attribute__((target("ssse3"))) int copyTripleRowVector(std::uint8_t* to, const std::uint8_t* from, int count,
                                                         bool blueFirst) {
  int x = 0;
  // Six pixels are 18 bytes, enough for the 16-byte read. With count 10 the steps start at 0 and
  // 4, and the function answers 8; below 6 it answers 0.
  for (; x + 6 <= count; x += 4, from += 12, to += 12) {
    storeTwelve(to, orderedFour(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), blueFirst));
  }
  return x;
}

// Bit 3i of the answer is set when pixel i of the four is the key.
__attribute__((target("ssse3"))) unsigned keyedPixels(__m128i four, __m128i keys) {
  const unsigned equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(four, keys)));
  // A bit survives only if its byte and the next two all match. The mask then keeps bits 0, 3, 6
  // and 9, where pixels begin, and drops matches that straddle two pixels. If only pixel 1 is the
  // key, 0x38 & 0x1C & 0x0E leaves 0x08.
  return equal & equal >> 1 & equal >> 2 & 0x249;
}

__attribute__((target("ssse3"))) int transCopyTripleRowVector(std::uint8_t* to, const std::uint8_t* from, int count,
                                                              std::uint32_t key, bool blueFirst) {
  const auto k0 = static_cast<char>(key & 0xFF);
  const auto k1 = static_cast<char>(key >> 8 & 0xFF);
  const auto k2 = static_cast<char>(key >> 16 & 0xFF);
  // The key is repeated in source byte order, so the comparison has to be made before the bytes
  // are exchanged.
  const __m128i keys = _mm_setr_epi8(k0, k1, k2, k0, k1, k2, k0, k1, k2, k0, k1, k2, k0, k1, k2, k0);
  int x = 0;
  for (; x + 6 <= count; x += 4, from += 12, to += 12) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const unsigned keyed = keyedPixels(four, keys);
    // All four are transparent, so the destination is not touched.
    if (keyed == 0x249) continue;
    const __m128i ordered = orderedFour(four, blueFirst);
    if (keyed == 0) {
      storeTwelve(to, ordered);
      continue;
    }
    // Mixed groups are written one pixel at a time so that keyed neighbours keep their destination
    // bytes. The aligned store below requires the 16-byte alignment.
    alignas(16) std::uint8_t pixels[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(pixels), ordered);
    for (int i = 0; i < 4; ++i) {
      if ((keyed >> (3 * i) & 1) == 0) std::memcpy(to + 3 * i, pixels + 3 * i, 3);
    }
  }
  return x;
}
#else
bool vectorRowsServe() { return false; }
int copyTripleRowVector(std::uint8_t*, const std::uint8_t*, int, bool) { return 0; }
int transCopyTripleRowVector(std::uint8_t*, const std::uint8_t*, int, std::uint32_t, bool) { return 0; }
#endif

// A row of 3-byte pixels copied with the first and third byte of each
// exchanged, four pixels at a time where the machine allows.
void copyRowExchangingRedAndBlue(std::uint8_t* to, const std::uint8_t* from, int count) {
  // The count already done moves both pointers, and each later loop carries on from there. On a
  // little-endian machine with the shuffle, 9 pixels go as 4 in a register, 4 as words and 1
  // singly.
  int x = vectorRowsServe() ? copyTripleRowVector(to, from, count, true) : 0;
  from += 3 * x;
  to += 3 * x;
  if constexpr (std::endian::native == std::endian::little) {
    // This loop reads exactly twelve bytes, so four remaining pixels are enough and at most three
    // are left over.
    for (; x + 4 <= count; x += 4, from += 12, to += 12) FourTriples(from).storeExchanged(to);
  }
  for (; x < count; ++x, from += 3, to += 3) storeTriple<true>(to, from[0], from[1], from[2]);
}

// A keyed copy of a row of 3-byte pixels into 3-byte pixels of either
// order. Four pixels at a time that hold no key are copied (or exchanged)
// whole and four keys skipped, in a vector register or, where the machine
// is little-endian, as three words; the others go pixel by pixel.
template <bool BlueFirst>
void transCopyTripleRow(std::uint8_t* to, const std::uint8_t* from, int count, std::uint32_t key) {
  const std::uint32_t keyTriple = key & 0xFFFFFF;  // bytes key & 0xFF, key >> 8, key >> 16
  // The vector part receives the full key but uses its low three bytes only, so it agrees with
  // keyTriple on which pixels are transparent.
  int x = vectorRowsServe() ? transCopyTripleRowVector(to, from, count, key, BlueFirst) : 0;
  from += 3 * x;
  to += 3 * x;
  if constexpr (std::endian::native == std::endian::little) {
    for (; x + 4 <= count; x += 4, from += 12, to += 12) {
      const FourTriples four(from);
      const int keys = four.count(keyTriple);
      if (keys == 4) continue;
      if (keys != 0) {
        for (int i = 0; i < 4; ++i) {
          const std::uint8_t* pixel = from + 3 * i;
          // The test and the bytes both come from the source order; only the store applies the
          // destination's order.
          if (four.pixel(i) != keyTriple) storeTriple<BlueFirst>(to + 3 * i, pixel[0], pixel[1], pixel[2]);
        }
      } else if constexpr (BlueFirst) {
        four.storeExchanged(to);
      } else {
        std::memcpy(to, from, 12);
      }
    }
  }
  for (; x < count; ++x, from += 3, to += 3) {
    // Comparing byte by byte gives the same answer on machines of either byte order, and this loop
    // does the whole row where neither faster path runs.
    if (from[0] != (key & 0xFF) || from[1] != (key >> 8 & 0xFF) || from[2] != (key >> 16 & 0xFF)) {
      storeTriple<BlueFirst>(to, from[0], from[1], from[2]);
    }
  }
}

// The key's layout depends on the pair of sizes. For 3-byte sources going to 2-byte pixels the
// first byte is compared with bits 16 to 23, otherwise with the lowest byte. The key 0x0000FF
// therefore matches bytes 00 00 FF in the first case and FF 00 00 in the second.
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
  // Already includes the destination offset, so code using Rows must not add it again. Neither
  // buffer is owned.
  std::uint8_t* destination;
  const std::uint8_t* source;
  // Counted in pixels, while the strides below are in bytes.
  int width;
  int rows;
  std::ptrdiff_t destinationStride;
  std::ptrdiff_t sourceStride;

  template <class RowStep>
  void forEachRow(RowStep row) const {
    for (int index = 0; index < rows; ++index) {
      row(destination + index * destinationStride, source + index * sourceStride, width);
    }
  }

  // The step also receives x, which lets it recognise the start of a row; the haze copy relies on
  // that.
  template <int From, int To, class PixelStep>
  void forEachPixel(PixelStep pixel) const {
    for (int row = 0; row < rows; ++row) {
      std::uint8_t* to = destination + row * destinationStride;
      const std::uint8_t* from = source + row * sourceStride;
      for (int x = 0; x < width; ++x, to += To, from += From) pixel(to, from, x);
    }
  }
};

// Rounds towards zero: 7 becomes 6 and -7 becomes -6.
int wholeWords(int bytes) { return bytes / 2 * 2; }

Rows rowsOf(std::uint8_t* destination, int destinationOffset, int destinationSize, const std::uint8_t* source,
            int width, int rows, int destinationStride, int sourceStride, int sourceSize) {
  // Only sides with 2-byte pixels are rounded, so an odd stride of 641 becomes 640 there but stays
  // 641 for 1- and 3-byte pixels. The source pointer itself is not adjusted.
  if (destinationSize == 2) {
    destinationOffset = wholeWords(destinationOffset);
    destinationStride = wholeWords(destinationStride);
  }
  if (sourceSize == 2) sourceStride = wholeWords(sourceStride);
  return Rows{destination + destinationOffset, source, width, rows, destinationStride, sourceStride};
}

// Calls copy.template operator()<From, To, BlueFirst>() for the handled
// pairs of pixel sizes (the order matters only to 3-byte destinations);
// kNotHandled for the others.
template <class Copy>
int forPixelSizes(int sourceSize, int destinationSize, DibPixelOrder order, Copy copy) {
  const bool blueFirst = order == DibPixelOrder::kBlueFirst;
  // The two sizes form a two-digit number, so 2 to 3 is case 23. Wider sources going to 1-byte
  // pixels (21 and 31) have no case and fall to the default, where nothing is written.
  switch (sourceSize * 10 + destinationSize) {
    case 11: return copy.template operator()<1, 1, false>();
    case 12: return copy.template operator()<1, 2, false>();
    case 13: return blueFirst ? copy.template operator()<1, 3, true>() : copy.template operator()<1, 3, false>();
    case 22: return copy.template operator()<2, 2, false>();
    case 23: return blueFirst ? copy.template operator()<2, 3, true>() : copy.template operator()<2, 3, false>();
    case 32: return copy.template operator()<3, 2, false>();
    case 33: return blueFirst ? copy.template operator()<3, 3, true>() : copy.template operator()<3, 3, false>();
    default: return kNotHandled;
  }
}

std::uint8_t blendChannel(std::uint8_t destination, std::uint8_t source) {
  // Multiplies the channels as fractions of 255 and drops the remainder: 128 with 128 gives 64.25,
  // stored as 64. A zero on either side gives zero.
  return static_cast<std::uint8_t>(255.0f * (destination * kOneIn255) * (source * kOneIn255));
}

}  // namespace

int dibCopyBitsWide(std::uint8_t* destination, int destinationOffset, int destinationPixelSize,
                    const std::uint8_t* source, int width, int rows, int destinationStride, int sourceStride,
                    int sourcePixelSize, const std::uint16_t* table16, const RGBQUAD* colors,
                    DibPixelOrder destinationOrder) {
  const Tables tables{table16, colors};
  if (destination == nullptr || source == nullptr || !tables.serve(sourcePixelSize, destinationPixelSize, false)) {
    return kNotHandled;
  }
  const Rows copy = rowsOf(destination, destinationOffset, destinationPixelSize, source, width, rows,
                           destinationStride, sourceStride, sourcePixelSize);
  // The lambda captures by reference, which holds because forPixelSizes runs it before this
  // function returns.
  const auto copyRows = [&]<int From, int To, bool BlueFirst>() {
    // This case must come before the equal-size one, which would copy the bytes without exchanging
    // red and blue.
    if constexpr (From == 3 && To == 3 && BlueFirst) {
      for (int row = 0; row < copy.rows; ++row) {
        copyRowExchangingRedAndBlue(copy.destination + row * copy.destinationStride,
                                    copy.source + row * copy.sourceStride, copy.width);
      }
    } else if constexpr (From == To) {
      if (copy.width > 0) {
        // The offset is 0 because rowsOf has already applied it, and the width is turned into
        // bytes.
        CopyDIBBitsX(copy.destination, 0, copy.source, copy.width * From, copy.rows,
                     static_cast<int>(copy.destinationStride), static_cast<int>(copy.sourceStride));
      }
    } else {
      copy.forEachPixel<From, To>([&](std::uint8_t* to, const std::uint8_t* from, int) {
        convertPixel<From, To, BlueFirst>(to, from, tables);
      });
    }
    return kHandled;
  };
  return forPixelSizes(sourcePixelSize, destinationPixelSize, destinationOrder, copyRows);
}

int dibTransCopyBitsWide(std::uint8_t* destination, int destinationOffset, int destinationPixelSize,
                         const std::uint8_t* source, int width, int rows, int destinationStride, int sourceStride,
                         int sourcePixelSize, std::uint32_t key, const std::uint16_t* table16, const RGBQUAD* colors,
                         DibPixelOrder destinationOrder) {
  const Tables tables{table16, colors};
  if (destination == nullptr || source == nullptr || !tables.serve(sourcePixelSize, destinationPixelSize, false)) {
    return kNotHandled;
  }
  // The red-first case takes the raw offset and strides, since that function adds the offset
  // itself and 3-byte pixels need no rounding.
  if (sourcePixelSize == 3 && destinationPixelSize == 3 && destinationOrder == DibPixelOrder::kRedFirst) {
    return dibTransCopyBits24to24(destination, destinationOffset, source, width, rows, destinationStride,
                                  sourceStride, key);
  }
  const Rows copy = rowsOf(destination, destinationOffset, destinationPixelSize, source, width, rows,
                           destinationStride, sourceStride, sourcePixelSize);
  const auto copyRows = [&]<int From, int To, bool BlueFirst>() {
    if constexpr (From == 3 && To == 3 && BlueFirst) {
      if (gBlendBlit != 0) {
        // Source byte 2 - channel pairs red with red, as the destination holds blue first.
        copy.forEachPixel<3, 3>([](std::uint8_t* to, const std::uint8_t* from, int) {
          for (int channel = 0; channel < 3; ++channel) to[channel] = blendChannel(to[channel], from[2 - channel]);
        });
      } else {
        // Whole rows are handed over, not pixels, so that four pixels can be done together.
        copy.forEachRow([key](std::uint8_t* to, const std::uint8_t* from, int width) {
          transCopyTripleRow<true>(to, from, width, key);
        });
      }
      return kHandled;
    }
    copy.forEachPixel<From, To>([&](std::uint8_t* to, const std::uint8_t* from, int) {
      // The key is tested on the source pixel before conversion, so it must be given in the
      // source's format.
      if (!isTransparent<From, To>(from, key)) convertPixel<From, To, BlueFirst>(to, from, tables);
    });
    return kHandled;
  };
  return forPixelSizes(sourcePixelSize, destinationPixelSize, destinationOrder, copyRows);
}

int dibTransCopyBits24to24(std::uint8_t* destination, int destinationOffset, const std::uint8_t* source, int width,
                           int rows, int destinationStride, int sourceStride, std::uint32_t key) {
  if (destination == nullptr || source == nullptr) return kNotHandled;
  const Rows copy{destination + destinationOffset, source, width, rows, destinationStride, sourceStride};
  // The same switch as in the blue-first case, but both sides share one byte order here, so
  // channels pair up directly.
  if (gBlendBlit != 0) {
    copy.forEachPixel<3, 3>([](std::uint8_t* to, const std::uint8_t* from, int) {
      for (int channel = 0; channel < 3; ++channel) to[channel] = blendChannel(to[channel], from[channel]);
    });
  } else {
    copy.forEachRow([key](std::uint8_t* to, const std::uint8_t* from, int count) {
      transCopyTripleRow<false>(to, from, count, key);
    });
  }
  return kHandled;
}

int dibHazeCopyBitsWide(std::uint8_t* destination, int destinationOffset, int destinationPixelSize,
                        const std::uint8_t* source, int width, int rows, int destinationStride, int sourceStride,
                        int sourcePixelSize, std::uint32_t key, const std::uint16_t* table16, const RGBQUAD* colors,
                        std::uint8_t hazeIndex, int phase, std::uint8_t firstMask, std::uint8_t secondMask,
                        DibPixelOrder destinationOrder) {
  const Tables tables{table16, colors};
  // The true asks for a table for the haze index as well; a 2-byte to 2-byte haze without table16
  // is refused before anything is written.
  if (destination == nullptr || source == nullptr || !tables.serve(sourcePixelSize, destinationPixelSize, true)) {
    return kNotHandled;
  }
  if (sourcePixelSize == 1 && destinationPixelSize == 1) {
    // HazeCopyDIBBits takes no offset, so it is added here.
    HazeCopyDIBBits(destination + destinationOffset, source, width, rows, destinationStride, sourceStride, key,
                    hazeIndex, phase, firstMask, secondMask);
    return kHandled;
  }
  const Rows copy = rowsOf(destination, destinationOffset, destinationPixelSize, source, width, rows,
                           destinationStride, sourceStride, sourcePixelSize);
  const auto copyRows = [&]<int From, int To, bool BlueFirst>() {
    CheckerMasks masks(phase, firstMask, secondMask);
    // Kept outside the pixel step because each mask is derived from the one before it.
    std::uint8_t mask = 0;
    copy.forEachPixel<From, To>([&](std::uint8_t* to, const std::uint8_t* from, int x) {
      // This must come before the transparency test: returning first would stop the pattern at
      // transparent pixels and could miss the start of a row.
      mask = x == 0 ? masks.startRow() : CheckerMasks::next(mask);
      if (isTransparent<From, To>(from, key)) return;
      if (CheckerMasks::showsSource(mask)) {
        convertPixel<From, To, BlueFirst>(to, from, tables);
      } else {
        writeIndex<To, BlueFirst>(to, hazeIndex, tables);
      }
    });
    return kHandled;
  };
  return forPixelSizes(sourcePixelSize, destinationPixelSize, destinationOrder, copyRows);
}

// Answers 0 when done, 1 for a null buffer, a zero pixel size or a ghost onto wide pixels, 2 when
// the haze copy refuses, and 3 for a shadow onto wide pixels.
int dibFXCopyBitsWide(std::uint8_t* destination, int destinationOffset, int destinationPixelSize,
                      const std::uint16_t* table16, const RGBQUAD* colors, const std::uint8_t* source, int width,
                      int rows, int destinationStride, int sourceStride, int sourcePixelSize, int effect, int phase,
                      std::uint32_t key, std::uint8_t colorIndex, DibPixelOrder destinationOrder) {
  // The two masks are bitwise complements: a bit set in one is clear in the other.
  constexpr std::uint8_t kFirstMask = 0x55;
  constexpr std::uint8_t kSecondMask = 0xAA;
  if (destination == nullptr || source == nullptr || destinationPixelSize == 0 || sourcePixelSize == 0) return 1;
  // The destination may be a DIB section that drawing still has to reach.
  GdiFlush();
  switch (effect) {
    case DIBFX_HAZE:
      return dibHazeCopyBitsWide(destination, destinationOffset, destinationPixelSize, source, width, rows,
                                 destinationStride, sourceStride, sourcePixelSize, key, table16, colors, colorIndex,
                                 phase, kFirstMask, kSecondMask, destinationOrder) == kNotHandled
                 ? 2
                 : 0;
    case DIBFX_SHADOW:
      // The shadow writes its colour index straight into the destination without a table, so only
      // 1-byte pixels are accepted.
      if (destinationPixelSize != 1) return 3;
      ShadowCopyDIBBits(destination + destinationOffset, source, width, rows, destinationStride, sourceStride,
                        key & 0xFF, colorIndex);
      return 0;
    case DIBFX_GHOST:
      if (destinationPixelSize != 1) return 1;
      GhostCopyDIBBits(destination + destinationOffset, source, width, rows, destinationStride, sourceStride, key,
                       phase, kFirstMask, kSecondMask);
      return 0;
    // An effect without a case leaves the destination unchanged and still answers 0.
    default: return 0;
  }
}
