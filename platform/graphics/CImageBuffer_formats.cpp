// Runs of pixels to and from working colours 0xAARRGGBB. Each format has
// its own tight loop: the format is decided once per run, and channels are
// widened or narrowed through small tables.
#include <cstring>

#include "CImageBuffer.h"

namespace {

// The tables are the single-precision products of the original program,
// truncated; they equal floor(i * (2^N - 1) / 255) and floor(v * 255 /
// (2^N - 1)).
template <size_t N>
constexpr std::array<uint8_t, N> ScaledTable(float factor) {
  std::array<uint8_t, N> table{};
  // The cast drops the fraction, which gives the floor. With the 8-to-5 factor, index 128 comes to
  // 15.56 and is stored as 15.
  for (size_t i = 0; i < N; ++i) table[i] = static_cast<uint8_t>(static_cast<float>(i) * factor);
  return table;
}

// Multiplies each index by a float close to 1/255, so 0 gives 0 and 255 gives 1 within float
// rounding. The floor check below covers just the integer tables.
constexpr std::array<float, 256> UnitTable() {
  std::array<float, 256> table{};
  for (size_t i = 0; i < 256; ++i) table[i] = static_cast<float>(i) * 0.003921569f;
  return table;
}

// Whether a table holds floor(i * to / from) at every index i.
template <size_t N>
constexpr bool FollowsFloorRule(const std::array<uint8_t, N>& table, uint32_t to, uint32_t from) {
  for (uint32_t i = 0; i < N; ++i) {
    // Integer division truncates as the table's cast does, so an entry that float rounding left
    // one too low is caught.
    if (table[i] != i * to / from) return false;
  }
  return true;
}

// The compiler fills the tables and checks them here, so they are ready
// before any code runs.
constexpr auto k8To4 = ScaledTable<256>(0.058823533f);
constexpr auto k8To5 = ScaledTable<256>(0.121568635f);
constexpr auto k8To6 = ScaledTable<256>(0.24705884f);
// Widening 4 bits is exact: 15 * 17 = 255, and v * 17 narrows back to v.
constexpr auto k4To8 = ScaledTable<16>(17.0f);
// Both directions truncate, so 5 bits may come back one lower: 16 widens to 131, and 131 * 31 /
// 255 narrows to 15.
constexpr auto k5To8 = ScaledTable<32>(8.225806f);
constexpr auto k6To8 = ScaledTable<64>(4.0476193f);
// A slightly smaller factor can break the build here: for index 255 the 5-bit product must reach
// 31, as anything just below it truncates to 30.
static_assert(FollowsFloorRule(k8To4, 15, 255) && FollowsFloorRule(k8To5, 31, 255) && FollowsFloorRule(k8To6, 63, 255));
static_assert(FollowsFloorRule(k4To8, 255, 15) && FollowsFloorRule(k5To8, 255, 31) && FollowsFloorRule(k6To8, 255, 63));

// Copying the bytes lets p have any alignment, which a cast to uint16_t* would not, and keeps the
// machine's own byte order.
uint16_t Load16(const uint8_t* p) {
  uint16_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

uint32_t Load32(const uint8_t* p) {
  uint32_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Takes 32 bits because the packing expressions produce them; just the low 16 are stored.
void Store16(uint8_t* p, uint32_t word) {
  auto narrow = static_cast<uint16_t>(word);
  std::memcpy(p, &narrow, sizeof narrow);
}

void Store32(uint8_t* p, uint32_t word) { std::memcpy(p, &word, sizeof word); }

constexpr uint32_t Alpha(uint32_t argb) { return argb >> 24; }
constexpr uint32_t Red(uint32_t argb) { return (argb >> 16) & 0xFF; }
constexpr uint32_t Green(uint32_t argb) { return (argb >> 8) & 0xFF; }
constexpr uint32_t Blue(uint32_t argb) { return argb & 0xFF; }
// Turns 0xRRGGBBAA into 0xAARRGGBB: 0x11223380 becomes 0x80112233. RotateLeft8 undoes it, so RGBA
// pixels survive a read and a write unchanged.
constexpr uint32_t RotateRight8(uint32_t v) { return (v >> 8) | (v << 24); }
constexpr uint32_t RotateLeft8(uint32_t v) { return (v << 8) | (v >> 24); }

// Reads a run of a 16-bit format through a per-pixel expansion.
template <typename Expand>
void Read16(const uint8_t* source, uint32_t count, uint32_t* argb, Expand expand) {
  for (uint32_t i = 0; i < count; ++i) argb[i] = expand(Load16(source + 2 * i));
}

// Counterpart of Read16: narrow packs one working colour into a word whose low 16 bits are the
// pixel. Being a template parameter, it can be inlined into the loop.
template <typename Narrow>
void Write16(uint8_t* destination, uint32_t count, const uint32_t* argb, Narrow narrow) {
  for (uint32_t i = 0; i < count; ++i) Store16(destination + 2 * i, narrow(argb[i]));
}

// As Read16, with four bytes a pixel; map reorders or fills in the alpha of a whole word and needs
// no tables.
template <typename Map>
void Read32(const uint8_t* source, uint32_t count, uint32_t* argb, Map map) {
  for (uint32_t i = 0; i < count; ++i) argb[i] = map(Load32(source + 4 * i));
}

template <typename Map>
void Write32(uint8_t* destination, uint32_t count, const uint32_t* argb, Map map) {
  for (uint32_t i = 0; i < count; ++i) Store32(destination + 4 * i, map(argb[i]));
}

void ReadMono(const uint8_t* source, uint32_t count, uint32_t* argb, uint32_t paletteSize,
              const uint32_t* palette) {
  // A palette counts only with exactly two entries. Otherwise set bits read as opaque white and
  // clear bits as opaque black.
  bool usePalette = palette && paletteSize == 2;
  // Entry 0 belongs to the set bits and entry 1 to the clear ones, the reverse of using the bit as
  // an index. WriteMono relies on the same order.
  uint32_t set = usePalette ? palette[0] : 0xFFFFFFFFu;
  uint32_t clear = usePalette ? palette[1] : 0xFF000000u;
  for (uint32_t i = 0; i < count; ++i) {
    // The first pixel sits in bit 7: pixel 10 is in byte 1, shifted down by 7 - 2 = 5.
    bool bit = (source[i / 8] >> (7 - i % 8)) & 1;
    argb[i] = bit ? set : clear;
  }
}

void WriteMono(uint8_t* destination, uint32_t count, const uint32_t* argb, uint32_t paletteSize,
               const uint32_t* palette) {
  // Only an exact match with this colour, alpha included, clears a bit; every other colour sets
  // it. Without a two-entry palette, even 0x00000000 is stored as a set bit.
  uint32_t clear = palette && paletteSize == 2 ? palette[1] : 0xFF000000u;
  for (uint32_t i = 0; i < count; ++i) {
    auto mask = static_cast<uint8_t>(0x80u >> (i % 8));
    if (argb[i] == clear) {
      // Just the pixel's own bit changes, so a run that ends inside a byte keeps the bits after
      // it.
      destination[i / 8] &= static_cast<uint8_t>(~mask);
    } else {
      destination[i / 8] |= mask;
    }
  }
}

void ReadIndexed(const uint8_t* source, uint32_t count, uint32_t* argb, uint32_t paletteSize,
                 const uint32_t* palette) {
  // A null palette counts as having no entries, so every pixel then reads as 0 and the pointer is
  // not followed.
  uint32_t entries = palette ? paletteSize : 0;
  for (uint32_t i = 0; i < count; ++i) argb[i] = source[i] < entries ? palette[source[i]] : 0;
}

// The highest palette index whose entry equals the colour wins; a colour
// not in the palette leaves its byte alone. Runs of one colour look the
// palette up once.
void WriteIndexed(uint8_t* destination, uint32_t count, const uint32_t* argb, uint32_t paletteSize,
                  const uint32_t* palette) {
  if (!palette) return;
  // An index has to fit in one byte, so entries past 255 are not searched.
  uint32_t entries = paletteSize < 256 ? paletteSize : 256;
  int lastIndex = -1;
  for (uint32_t i = 0; i < count; ++i) {
    // Testing i == 0 first keeps argb[i - 1] from reading before the run.
    if (i == 0 || argb[i] != argb[i - 1]) {
      lastIndex = -1;
      // Counts from entries - 1 down to 0 without the unsigned index wrapping inside the body;
      // with no entries the body never runs. Stopping at the first hit is what makes the highest
      // index win.
      for (uint32_t k = entries; k-- > 0;) {
        if (palette[k] == argb[i]) {
          lastIndex = static_cast<int>(k);
          break;
        }
      }
    }
    if (lastIndex >= 0) destination[i] = static_cast<uint8_t>(lastIndex);
  }
}

}  // namespace

const std::array<uint8_t, 256> CImageBuffer::mTable8To4 = k8To4;
const std::array<uint8_t, 256> CImageBuffer::mTable8To5 = k8To5;
const std::array<uint8_t, 256> CImageBuffer::mTable8To6 = k8To6;
const std::array<uint8_t, 16> CImageBuffer::mTable4To8 = k4To8;
const std::array<uint8_t, 32> CImageBuffer::mTable5To8 = k5To8;
const std::array<uint8_t, 64> CImageBuffer::mTable6To8 = k6To8;
const std::array<float, 256> CImageBuffer::mTable8ToF = UnitTable();

void CImageBuffer::InitialiseTables() {}

uint32_t CImageBuffer::RunBytes(IBPixelFormat format, uint32_t count) {
  switch (format) {
    // Rounds up to whole bytes: 10 pixels give 17 / 8 = 2.
    case kIBFormatMono1: return (count + 7) / 8;
    case kIBFormatAlpha8:
    case kIBFormatGrey8:
    case kIBFormatIndexed8: return count;
    case kIBFormatARGB4444:
    case kIBFormatXRGB4444:
    case kIBFormatARGB1555:
    case kIBFormatXRGB1555:
    case kIBFormatRGB565: return 2 * count;
    case kIBFormatRGB888: return 3 * count;
    case kIBFormatARGB8888:
    case kIBFormatXRGB8888:
    case kIBFormatRGBA8888:
    case kIBFormatRGBX8888: return 4 * count;
    // Agrees with the conversions: for these formats GetPixels reads no source bytes and SetPixels
    // writes none.
    default: return 0;
  }
}

// Nothing is bounds-checked here: source must hold RunBytes(format, count) bytes and argb must
// have room for count words. Callers in this class test RunFits first.
void CImageBuffer::GetPixels(const void* sourceData, IBPixelFormat format, uint32_t count, uint32_t* argb,
                             uint32_t paletteSize, const uint32_t* palette) {
  const auto* source = static_cast<const uint8_t*>(sourceData);
  const auto& x4 = mTable4To8;
  const auto& x5 = mTable5To8;
  const auto& x6 = mTable6To8;
  switch (format) {
    case kIBFormatMono1: ReadMono(source, count, argb, paletteSize, palette); break;
    case kIBFormatAlpha8:
      for (uint32_t i = 0; i < count; ++i) argb[i] = uint32_t{source[i]} << 24;
      break;
    case kIBFormatGrey8:
      // The multiplication copies the grey into all three channels: 0x40 becomes 0x404040, then
      // opaque alpha is added.
      for (uint32_t i = 0; i < count; ++i) argb[i] = 0xFF000000u | source[i] * 0x010101u;
      break;
    case kIBFormatIndexed8: ReadIndexed(source, count, argb, paletteSize, palette); break;
    case kIBFormatARGB4444:
      Read16(source, count, argb, [&](uint32_t w) {
        // For example 0x8F0A splits into 8, 15, 0 and 10, which widen to 0x88FF00AA.
        return uint32_t{x4[w >> 12]} << 24 | uint32_t{x4[(w >> 8) & 15]} << 16 | uint32_t{x4[(w >> 4) & 15]} << 8 |
               x4[w & 15];
      });
      break;
    case kIBFormatXRGB4444:
      Read16(source, count, argb, [&](uint32_t w) {
        return uint32_t{x4[(w >> 8) & 15]} << 16 | uint32_t{x4[(w >> 4) & 15]} << 8 | x4[w & 15];
      });
      break;
    case kIBFormatARGB1555:
    case kIBFormatXRGB1555: {
      // Without an alpha channel both states of bit 15 must give opaque, so the fallback for a
      // clear bit is 0xFF000000 instead of 0.
      uint32_t forcedAlpha = format == kIBFormatXRGB1555 ? 0xFF000000u : 0;
      Read16(source, count, argb, [&](uint32_t w) {
        uint32_t alpha = (w & 0x8000) ? 0xFF000000u : forcedAlpha;
        return alpha | uint32_t{x5[(w >> 10) & 31]} << 16 | uint32_t{x5[(w >> 5) & 31]} << 8 | x5[w & 31];
      });
      break;
    }
    case kIBFormatRGB565:
      Read16(source, count, argb, [&](uint32_t w) {
        // Green has six bits here and so needs its own table. The top field needs no mask, as
        // Read16 passes a 16-bit word.
        return uint32_t{x5[w >> 11]} << 16 | uint32_t{x6[(w >> 5) & 63]} << 8 | x5[w & 31];
      });
      break;
    case kIBFormatRGB888:
      for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = source + 3 * i;
        argb[i] = 0xFF000000u | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
      }
      break;
    case kIBFormatARGB8888: std::memcpy(argb, source, size_t{count} * 4); break;
    case kIBFormatXRGB8888: Read32(source, count, argb, [](uint32_t w) { return w | 0xFF000000u; }); break;
    case kIBFormatRGBA8888: Read32(source, count, argb, RotateRight8); break;
    // The shift drops the unused low byte and leaves the top one free for opaque alpha: 0x11223300
    // becomes 0xFF112233.
    case kIBFormatRGBX8888: Read32(source, count, argb, [](uint32_t w) { return (w >> 8) | 0xFF000000u; }); break;
    default: std::memset(argb, 0, size_t{count} * 4); break;
  }
}

void CImageBuffer::SetPixels(void* destinationData, IBPixelFormat format, uint32_t count, const uint32_t* argb,
                             uint32_t paletteSize, const uint32_t* palette) {
  auto* destination = static_cast<uint8_t*>(destinationData);
  const auto& n4 = mTable8To4;
  const auto& n5 = mTable8To5;
  const auto& n6 = mTable8To6;
  switch (format) {
    case kIBFormatMono1: WriteMono(destination, count, argb, paletteSize, palette); break;
    case kIBFormatAlpha8:
      for (uint32_t i = 0; i < count; ++i) destination[i] = static_cast<uint8_t>(Alpha(argb[i]));
      break;
    case kIBFormatIndexed8: WriteIndexed(destination, count, argb, paletteSize, palette); break;
    case kIBFormatARGB4444:
      Write16(destination, count, argb, [&](uint32_t c) {
        // The reverse of the read: 0x88FF00AA narrows to 8, 15, 0 and 10 and packs into 0x8F0A.
        return uint32_t{n4[Alpha(c)]} << 12 | uint32_t{n4[Red(c)]} << 8 | uint32_t{n4[Green(c)]} << 4 | n4[Blue(c)];
      });
      break;
    case kIBFormatXRGB4444:
      Write16(destination, count, argb, [&](uint32_t c) {
        return uint32_t{n4[Red(c)]} << 8 | uint32_t{n4[Green(c)]} << 4 | n4[Blue(c)];
      });
      break;
    case kIBFormatARGB1555:
    case kIBFormatXRGB1555: {
      bool keepAlpha = format == kIBFormatARGB1555;
      Write16(destination, count, argb, [&](uint32_t c) {
        // Any alpha other than 0 sets the bit; there is no halfway threshold, so alpha 1 reads
        // back as 255.
        uint32_t alpha = keepAlpha && Alpha(c) != 0 ? 0x8000u : 0;
        return alpha | uint32_t{n5[Red(c)]} << 10 | uint32_t{n5[Green(c)]} << 5 | n5[Blue(c)];
      });
      break;
    }
    case kIBFormatRGB565:
      Write16(destination, count, argb, [&](uint32_t c) {
        return uint32_t{n5[Red(c)]} << 11 | uint32_t{n6[Green(c)]} << 5 | n5[Blue(c)];
      });
      break;
    case kIBFormatRGB888:
      for (uint32_t i = 0; i < count; ++i) {
        uint8_t* p = destination + 3 * i;
        p[0] = static_cast<uint8_t>(Red(argb[i]));
        p[1] = static_cast<uint8_t>(Green(argb[i]));
        p[2] = static_cast<uint8_t>(Blue(argb[i]));
      }
      break;
    case kIBFormatARGB8888: std::memcpy(destination, argb, size_t{count} * 4); break;
    case kIBFormatXRGB8888: Write32(destination, count, argb, [](uint32_t c) { return c & 0x00FFFFFFu; }); break;
    case kIBFormatRGBA8888: Write32(destination, count, argb, RotateLeft8); break;
    // The alpha is shifted out at the top and the unused low byte becomes 0.
    case kIBFormatRGBX8888: Write32(destination, count, argb, [](uint32_t c) { return c << 8; }); break;
    default: break;  // no pixels, grey (read only) and unknown formats store nothing
  }
}
