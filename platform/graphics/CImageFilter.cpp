// CImageFilter: dispatch, copies, point scaling, the 2:1 box reduction,
// dithering and convolution.
#include "CImageFilter.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

using PixelRect = CImageFilter::PixelRect;

// Brings a float coordinate into the 32-bit range before the cast, because casting an out-of-range
// float is undefined in C++. 10.9 becomes 10, and values from 2^32 up stick at the largest
// integer.
uint32_t Truncate(float value) {
  if (!(value > 0)) return 0;  // negative and not-a-number
  if (value >= 4294967296.0f) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(value);
}

// Each field is truncated on its own, so the far edge is not preserved: x 1.6 with width 2.6 gives
// column 1 and width 2. A negative origin moves to 0 without shortening the size.
PixelRect ToPixels(const CGRect& rect) {
  return PixelRect{Truncate(rect.origin.x), Truncate(rect.origin.y), Truncate(rect.size.width),
                   Truncate(rect.size.height)};
}

// True when every pixel of the rectangle can be read and written, as a
// run and one by one (the 1-bit format addresses one byte a pixel).
bool Inside(const CImageBuffer& buffer, PixelRect rect) {
  if (rect.width == 0 || rect.height == 0) return false;
  // Subtracting only after y is known to be within the height keeps the unsigned arithmetic from
  // wrapping, which y + height could do. With 10 rows, y 8 and height 3 fail because 3 > 2.
  if (rect.y > buffer.GetHeight() || rect.height > buffer.GetHeight() - rect.y) return false;
  // The width was checked to be non-zero above, so the last pixel's index cannot drop below x.
  return buffer.RunFits(rect.x, rect.width) && buffer.RunFits(rect.x + rect.width - 1, 1);
}

bool SameSize(PixelRect a, PixelRect b) { return a.width == b.width && a.height == b.height; }

// The clamp comes before the narrowing cast: 200 + 100 gives 255, where a bare cast would wrap to
// 44.
uint8_t AddSaturated(uint32_t value, uint32_t add) { return static_cast<uint8_t>(std::min(value + add, 255u)); }

// Entry i is floor(i * factor). Entries from count upward stay 0, and count must not exceed N.
template <size_t N>
constexpr std::array<uint8_t, N> Products(float factor, size_t count = N) {
  std::array<uint8_t, N> table{};
  for (size_t i = 0; i < count; ++i) table[i] = static_cast<uint8_t>(static_cast<float>(i) * factor);
  return table;
}

// Joins two lookups: value to level in the lower half, level to 8-bit value in the upper half.
// Both truncate, so the expanded level never exceeds the value it came from. For 5 bits, 200 gives
// level 24, which expands to 197.
constexpr CImageFilter::QuantizeTable MakeQuantizeTable(float narrow, float widen, size_t levels) {
  CImageFilter::QuantizeTable table{};
  auto down = Products<256>(narrow);
  auto up = Products<256>(widen, levels);
  for (size_t i = 0; i < 256; ++i) {
    table[i] = down[i];
    table[256 + i] = up[i];
  }
  return table;
}

// Spares the resampling loops an integer-to-float conversion per channel. The values keep the
// 0-255 scale.
constexpr std::array<float, 256> Ramp() {
  std::array<float, 256> table{};
  for (size_t i = 0; i < 256; ++i) table[i] = static_cast<float>(i);
  return table;
}

// One table per channel, pointing at the class's static tables, so nothing here is owned. The
// pointers are filled only when PlanDither returns Quantize.
struct DitherTables {
  const CImageFilter::QuantizeTable* alpha;
  const CImageFilter::QuantizeTable* red;
  const CImageFilter::QuantizeTable* green;
  const CImageFilter::QuantizeTable* blue;
};

enum class DitherPlan { Quantize, PlainCopy, Nothing };

// Chooses the tables by destination format; the source format plays no part because Dither first
// converts to 32-bit colour.
DitherPlan PlanDither(IBPixelFormat format, bool ditherAlpha, DitherTables& tables) {
  using F = CImageFilter;
  switch (format) {
    case kIBFormatAlpha8:
    case kIBFormatIndexed8:
      tables = {&F::mTableQuantize0, &F::mTableQuantize0, &F::mTableQuantize0, &F::mTableQuantize0};
      break;
    case kIBFormatARGB4444:
    case kIBFormatXRGB4444:
      tables = {&F::mTableQuantize4, &F::mTableQuantize4, &F::mTableQuantize4, &F::mTableQuantize4};
      break;
    case kIBFormatARGB1555:
    case kIBFormatXRGB1555:
      tables = {&F::mTableQuantize1, &F::mTableQuantize5, &F::mTableQuantize5, &F::mTableQuantize5};
      break;
    case kIBFormatRGB565:
      tables = {&F::mTableQuantize0, &F::mTableQuantize5, &F::mTableQuantize6, &F::mTableQuantize5};
      break;
    // These formats keep 8 bits per colour channel, so quantising would leave no error to spread.
    case kIBFormatRGB888:
    case kIBFormatARGB8888:
    case kIBFormatXRGB8888: return DitherPlan::PlainCopy;
    default: return DitherPlan::Nothing;  // 1-bit, grey, RGBA, RGBX and unknown destinations
  }
  // Must follow the switch, since it overrides the alpha table chosen there. The 8-bit table maps
  // each value to itself, so alpha has no error and spreads none.
  if (!ditherAlpha) tables.alpha = &F::mTableQuantize8;
  return DitherPlan::Quantize;
}

}  // namespace

const CImageFilter::QuantizeTable CImageFilter::mTableQuantize8 = MakeQuantizeTable(1.0f, 1.0f, 256);
// The narrowing factor is (levels - 1) / 255 and the widening factor its inverse, here 63 / 255
// and 255 / 63. Because of truncation only 255 reaches the top level.
const CImageFilter::QuantizeTable CImageFilter::mTableQuantize6 = MakeQuantizeTable(0.24705884f, 4.0476193f, 64);
const CImageFilter::QuantizeTable CImageFilter::mTableQuantize5 = MakeQuantizeTable(0.121568635f, 8.225806f, 32);
const CImageFilter::QuantizeTable CImageFilter::mTableQuantize4 = MakeQuantizeTable(0.058823533f, 17.0f, 16);
const CImageFilter::QuantizeTable CImageFilter::mTableQuantize1 = MakeQuantizeTable(0.003921569f, 255.0f, 2);
const CImageFilter::QuantizeTable CImageFilter::mTableQuantize0 = MakeQuantizeTable(0.0f, 0.0f, 1);
// Each share is rounded down separately, so part of an error may be lost but none is invented: 20
// splits into 8, 6, 3 and 1, which is 18. Errors of 1 and 2 vanish altogether.
const std::array<uint8_t, 256> CImageFilter::mTable8To7Over16 = Products<256>(0.4375f);
const std::array<uint8_t, 256> CImageFilter::mTable8To5Over16 = Products<256>(0.3125f);
const std::array<uint8_t, 256> CImageFilter::mTable8To3Over16 = Products<256>(0.1875f);
const std::array<uint8_t, 256> CImageFilter::mTable8To1Over16 = Products<256>(0.0625f);
const std::array<float, 256> CImageFilter::mTable8ToFloat = Ramp();
// The weights add up to 1.00, so the blur keeps overall brightness where the whole kernel lies on
// the image. The zero corners cost nothing, as Convolve skips zero weights.
const std::array<float, 25> CImageFilter::kGaussianKernel = {
    0.00f, 0.02f, 0.03f, 0.02f, 0.00f,  //
    0.02f, 0.06f, 0.09f, 0.06f, 0.02f,  //
    0.03f, 0.09f, 0.12f, 0.09f, 0.03f,  //
    0.02f, 0.06f, 0.09f, 0.06f, 0.02f,  //
    0.00f, 0.02f, 0.03f, 0.02f, 0.00f,
};

void CImageFilter::ApplyFilter(IFOperation operation, const CImageBuffer& source, const CGRect& sourceRect,
                               CImageBuffer& destination, const CGRect& destinationRect) {
  // The support is the distance from the centre, in the kernel's own units, beyond which the
  // kernel is zero. It must match the kernel passed with it, or contributors are cut off.
  const auto scale = [&](Kernel kernel, float support) {
    FilterScalePerPixel(kernel, support, source, sourceRect, destination, destinationRect);
  };
  switch (operation) {
    case kIFCopy: FilterCopy(source, sourceRect, destination, destinationRect); break;
    case kIFScaleLinear: FilterScaleLinear(source, sourceRect, destination, destinationRect); break;
    case kIFScaleNearest: scale(GetScaleNearest, 1.0f); break;
    case kIFScaleBox: {
      PixelRect from = ToPixels(sourceRect);
      PixelRect to = ToPixels(destinationRect);
      // Doubling in 64 bits prevents a huge width from wrapping into a false match. 200 x 100 to
      // 100 x 50 takes the block average; 201 x 100 to 100 x 50 goes through the box kernel.
      if (uint64_t{to.width} * 2 == from.width && uint64_t{to.height} * 2 == from.height) {
        FilterScaleBoxQuart(source, sourceRect, destination, destinationRect);
      } else {
        scale(GetScaleBox, 0.5f);
      }
      break;
    }
    case kIFScaleTriangle: scale(GetScaleTriangle, 1.0f); break;
    case kIFScaleBell: scale(GetScaleBell, 1.5f); break;
    case kIFScaleBSpline: scale(GetScaleBSpline, 2.0f); break;
    case kIFScaleLanczos3: scale(GetScaleLanczos3, 3.0f); break;
    case kIFScaleMitchell: scale(GetScaleMitchell, 2.0f); break;
    case kIFDitherAlpha: FilterDitherFloydSteinberg(true, source, sourceRect, destination, destinationRect); break;
    case kIFDither: FilterDitherFloydSteinberg(false, source, sourceRect, destination, destinationRect); break;
    case kIFFlipY: FilterFlipY(source, sourceRect, destination, destinationRect); break;
    case kIFGaussian:
      // Alpha is blurred along with the colours, since keepAlpha is false.
      ApplyKernel(5, kGaussianKernel.data(), source, sourceRect, destination, destinationRect, false);
      break;
    default: break;  // 7 and everything above 13 do nothing
  }
}

// Both rectangles must fit completely, even though Copy then moves only the part they share. One
// oversized rectangle therefore cancels the whole copy rather than being clipped.
void CImageFilter::FilterCopy(const CImageBuffer& source, const CGRect& sourceRect, CImageBuffer& destination,
                              const CGRect& destinationRect) {
  PixelRect from = ToPixels(sourceRect);
  PixelRect to = ToPixels(destinationRect);
  if (Inside(source, from) && Inside(destination, to)) Copy(source, from, destination, to, false);
}

void CImageFilter::FilterFlipY(const CImageBuffer& source, const CGRect& sourceRect, CImageBuffer& destination,
                               const CGRect& destinationRect) {
  PixelRect from = ToPixels(sourceRect);
  PixelRect to = ToPixels(destinationRect);
  if (Inside(source, from) && Inside(destination, to)) Copy(source, from, destination, to, true);
}

void CImageFilter::FilterScaleLinear(const CImageBuffer& source, const CGRect& sourceRect,
                                     CImageBuffer& destination, const CGRect& destinationRect) {
  PixelRect from = ToPixels(sourceRect);
  PixelRect to = ToPixels(destinationRect);
  if (Inside(source, from) && Inside(destination, to)) ScaleLinear(source, from, destination, to);
}

void CImageFilter::FilterScaleBoxQuart(const CImageBuffer& source, const CGRect& sourceRect,
                                       CImageBuffer& destination, const CGRect& destinationRect) {
  PixelRect from = ToPixels(sourceRect);
  PixelRect to = ToPixels(destinationRect);
  if (Inside(source, from) && Inside(destination, to)) ScaleBoxQuart(source, from, destination, to);
}

void CImageFilter::FilterDitherFloydSteinberg(bool ditherAlpha, const CImageBuffer& source,
                                              const CGRect& sourceRect, CImageBuffer& destination,
                                              const CGRect& destinationRect) {
  PixelRect from = ToPixels(sourceRect);
  PixelRect to = ToPixels(destinationRect);
  if (Inside(source, from) && Inside(destination, to)) Dither(ditherAlpha, source, from, destination, to);
}

void CImageFilter::ApplyKernel(uint32_t size, const float* kernel, const CImageBuffer& source,
                               const CGRect& sourceRect, CImageBuffer& destination, const CGRect& destinationRect,
                               bool keepAlpha) {
  PixelRect from = ToPixels(sourceRect);
  PixelRect to = ToPixels(destinationRect);
  // The destination size given by the caller is replaced before the bounds check, so only its
  // origin counts. The kernel must hold size * size weights, which cannot be checked from a bare
  // pointer.
  to.width = from.width;
  to.height = from.height;
  if (kernel && size > 0 && Inside(source, from) && Inside(destination, to)) {
    Convolve(size, kernel, source, from, destination, to, keepAlpha);
  }
}

void CImageFilter::FilterScalePerPixel(Kernel filter, float support, const CImageBuffer& source,
                                       const CGRect& sourceRect, CImageBuffer& destination,
                                       const CGRect& destinationRect) {
  PixelRect from = ToPixels(sourceRect);
  PixelRect to = ToPixels(destinationRect);
  // Written as support > 0 so that not-a-number is rejected too. ScalePerPixel calls the filter
  // without testing it for null.
  if (filter && support > 0 && Inside(source, from) && Inside(destination, to)) {
    ScalePerPixel(filter, support, source, from, destination, to);
  }
}

// Every call hands out the same memory, so a method asks once and splits the block itself. Calling
// Copy while holding such a block could overwrite it, and one filter object must not run two
// operations at the same time.
uint32_t* CImageFilter::WorkValues(size_t count) {
  // Limits the byte count to 32 bits, as unsigned long is only that wide on some platforms.
  if (count == 0 || count > UINT32_MAX / sizeof(uint32_t)) return nullptr;
  if (!mWork.GrowBufferToSize(static_cast<unsigned long>(count * sizeof(uint32_t)), false)) return nullptr;
  return static_cast<uint32_t*>(mWork.GetBufferData());
}

// Rows of equal format are moved as raw bytes; otherwise each row is unpacked to 32-bit colours
// and packed again. Only the top left part common to both rectangles is handled.
void CImageFilter::Copy(const CImageBuffer& source, PixelRect from, CImageBuffer& destination, PixelRect to,
                        bool flip) {
  uint32_t width = std::min(from.width, to.width);
  uint32_t rows = std::min(from.height, to.height);
  IBPixelFormat format = source.GetFormat();
  uint32_t* work = nullptr;
  // A null work pointer later selects the raw move, so a failed allocation has to return here,
  // before any row is written.
  if (format != destination.GetFormat()) {
    work = WorkValues(width);
    if (!work) return;
  }
  // The 1-bit format packs several pixels into a byte, so its run length cannot be computed as
  // width times bytes per pixel.
  size_t sameFormatBytes =
      format == kIBFormatMono1 ? CImageBuffer::RunBytes(format, width) : size_t{width} * source.GetPixelBytes();
  for (uint32_t r = 0; r < rows; ++r) {
    const uint8_t* in = source.GetPixelPtr(from.x, from.y + r);
    // Mirrors within the shared rows, not the full destination height: with 4 shared rows, source
    // row 0 lands on row 3 and row 3 on row 0.
    uint8_t* out = destination.GetPixelPtr(to.x, to.y + (flip ? rows - 1 - r : r));
    if (work) {
      CImageBuffer::GetPixels(in, format, width, work, 0, nullptr);
      CImageBuffer::SetPixels(out, destination.GetFormat(), width, work, 0, nullptr);
    } else {
      // Tolerates overlap within a row when both rectangles belong to one buffer.
      std::memmove(out, in, sameFormatBytes);
    }
  }
}

void CImageFilter::ScaleLinear(const CImageBuffer& source, PixelRect from, CImageBuffer& destination,
                               PixelRect to) {
  // Copy takes the work buffer for itself, so this shortcut has to come before WorkValues.
  if (SameSize(from, to)) {
    Copy(source, from, destination, to, false);
    return;
  }
  // One block holds three arrays in turn: source columns, one row of colours, and source rows.
  uint32_t* work = WorkValues(size_t{to.width} * 2 + to.height);
  if (!work) return;
  uint32_t* columns = work;
  uint32_t* row = work + to.width;
  uint32_t* rows = row + to.width;
  float columnStep = static_cast<float>(from.width) / static_cast<float>(to.width);
  float rowStep = static_cast<float>(from.height) / static_cast<float>(to.height);
  // Each destination index takes the source pixel at or before its scaled position. Shrinking 10
  // columns to 4 has a step of 2.5 and picks columns 0, 2, 5 and 7.
  for (uint32_t i = 0; i < to.width; ++i) columns[i] = from.x + static_cast<uint32_t>(columnStep * static_cast<float>(i));
  for (uint32_t j = 0; j < to.height; ++j) rows[j] = from.y + static_cast<uint32_t>(rowStep * static_cast<float>(j));
  for (uint32_t j = 0; j < to.height; ++j) {
    for (uint32_t i = 0; i < to.width; ++i) row[i] = source.GetPixel(columns[i], rows[j]);
    CImageBuffer::SetPixels(destination.GetPixelPtr(to.x, to.y + j), destination.GetFormat(), to.width, row, 0,
                            nullptr);
  }
}

void CImageFilter::ScaleBoxQuart(const CImageBuffer& source, PixelRect from, CImageBuffer& destination,
                                 PixelRect to) {
  if (SameSize(from, to)) {
    Copy(source, from, destination, to, false);
    return;
  }
  // Only whole 2 x 2 blocks of the source are read.
  uint32_t width = std::min(to.width, from.width / 2);
  // An odd last row is left out: 5 source rows yield at most 2.
  uint32_t rows = std::min(to.height, from.height / 2);
  uint32_t* work = WorkValues(size_t{from.width} * 2);
  if (!work) return;
  uint32_t* top = work;
  uint32_t* bottom = work + from.width;
  // Averages one channel of two pixels, rounding down.
  const auto half = [](uint32_t a, uint32_t b, int shift) { return ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) >> 1); };
  for (uint32_t j = 0; j < rows; ++j) {
    CImageBuffer::GetPixels(source.GetPixelPtr(from.x, from.y + 2 * j), source.GetFormat(), from.width, top, 0,
                            nullptr);
    CImageBuffer::GetPixels(source.GetPixelPtr(from.x, from.y + 2 * j + 1), source.GetFormat(), from.width,
                            bottom, 0, nullptr);
    for (uint32_t i = 0; i < width; ++i) {
      uint32_t result = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        uint32_t upper = half(top[2 * i], top[2 * i + 1], shift);
        uint32_t lower = half(bottom[2 * i], bottom[2 * i + 1], shift);
        // Rounding down happens twice, so the result can fall below the true mean: 0, 1 over 1, 1
        // gives 0 and 1, then 0.
        result |= ((upper + lower) >> 1) << shift;
      }
      // The result can replace the input in place, because slot i is never ahead of the pair 2i,
      // 2i + 1 just read.
      top[i] = result;
    }
    CImageBuffer::SetPixels(destination.GetPixelPtr(to.x, to.y + j), destination.GetFormat(), width, top, 0,
                            nullptr);
  }
}

// Works on a private 32-bit copy of the source, carrying errors from left to right and top to
// bottom. The source is read in full before the destination's first row is written.
void CImageFilter::Dither(bool ditherAlpha, const CImageBuffer& source, PixelRect from, CImageBuffer& destination,
                          PixelRect to) {
  DitherTables tables{};
  DitherPlan plan = PlanDither(destination.GetFormat(), ditherAlpha, tables);
  if (plan == DitherPlan::Nothing) return;
  if (plan == DitherPlan::PlainCopy) {
    Copy(source, from, destination, to, false);
    return;
  }
  uint32_t width = std::min(from.width, to.width);
  uint32_t height = std::min(from.height, to.height);
  // A spare column and row take the error pushed past the rectangle.
  uint32_t stride = width + 1;
  std::vector<uint32_t> area;
  std::vector<uint32_t> row;
  try {
    // For 3 x 2 pixels this reserves 4 x 3. Local vectors are used instead of the shared work
    // buffer because Copy may need that one below.
    area.assign(size_t{stride} * (height + 1), 0);
    row.resize(width);
  } catch (const std::bad_alloc&) {
    // Without memory for the error area the picture is still delivered, only undithered.
    Copy(source, from, destination, to, false);
    return;
  }
  // Wraps the vector's memory, so area must not be resized while this buffer is in use.
  CImageBuffer work(stride, height + 1, kIBFormatARGB8888, stride * 4, area.data());
  Copy(source, from, work, PixelRect{0, 0, width, height}, false);

  // Ordered from the lowest byte up, so index c goes with a shift of 8 * c.
  const CImageFilter::QuantizeTable* channelTables[4] = {tables.blue, tables.green, tables.red, tables.alpha};
  // The destination narrows a channel by truncation, so the expanded level
  // itself (123 for 5-bit 15) would land one level lower; each level is
  // therefore stored as the first 8-bit value that narrows to it.
  std::array<std::array<uint8_t, 256>, 4> storedValue{};
  for (int c = 0; c < 4; ++c) {
    const auto& table = *channelTables[c];
    // Counting down lets the smallest value of each level be written last and win: for 5 bits,
    // level 15 ends up with 124.
    for (int v = 255; v >= 0; --v) storedValue[c][table[v]] = static_cast<uint8_t>(v);
  }
  const auto spread = [&](uint32_t x, uint32_t y, const uint32_t errors[4], const std::array<uint8_t, 256>& share) {
    uint32_t& pixel = area[size_t{y} * stride + x];
    uint32_t result = 0;
    for (int c = 0; c < 4; ++c) {
      uint32_t value = (pixel >> (8 * c)) & 0xFF;
      // Saturating each channel separately stops a bright one from carrying into its neighbour.
      result |= uint32_t{AddSaturated(value, share[errors[c]])} << (8 * c);
    }
    pixel = result;
  };
  // Each row is stored in one run; every format dithered into keeps one
  // pixel after the other in memory.
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t pixel = area[size_t{y} * stride + x];
      uint32_t quantised = 0;
      uint32_t errors[4];
      bool anyError = false;
      for (int c = 0; c < 4; ++c) {
        const auto& table = *channelTables[c];
        uint32_t value = (pixel >> (8 * c)) & 0xFF;
        uint32_t level = table[value];
        // Cannot go below zero, as the expanded level is never above the value. For 5 bits, 200
        // leaves an error of 3 against 197, although 198 is what gets stored.
        errors[c] = value - table[256 + level];
        anyError |= errors[c] != 0;
        quantised |= uint32_t{storedValue[c][level]} << (8 * c);
      }
      row[x] = quantised;
      if (!anyError) continue;
      spread(x + 1, y, errors, mTable8To7Over16);
      spread(x + 1, y + 1, errors, mTable8To1Over16);
      spread(x, y + 1, errors, mTable8To5Over16);
      // There is no spare column on the left, and x - 1 would wrap at 0. The right and bottom
      // neighbours need no test thanks to the spare cells.
      if (x > 0) spread(x - 1, y + 1, errors, mTable8To3Over16);
    }
    CImageBuffer::SetPixels(destination.GetPixelPtr(to.x, to.y + y), destination.GetFormat(), width, row.data(),
                            destination.GetPaletteSize(), destination.GetPalette());
  }
}

// Places the kernel's middle weight on each source pixel and sums the weighted channels. Give it
// an odd size, since only then does the kernel have a middle.
void CImageFilter::Convolve(uint32_t size, const float* kernel, const CImageBuffer& source, PixelRect from,
                            CImageBuffer& destination, PixelRect to, bool keepAlpha) {
  // The system's vector convolution of the original is not part of this
  // platform; the general path below is the only one.
  int64_t half = (static_cast<int64_t>(size) - 1) / 2;
  const auto& unit = CImageBuffer::mTable8ToF;
  const auto sample = [&](int64_t x, int64_t y) -> uint32_t {
    // Tested in 64 bits before narrowing, or -1 would turn into a huge coordinate. Positions left
    // of or above the image count as 0, so at pixel (0, 0) the Gaussian has only 0.46 of its
    // weight left.
    if (x < 0 || y < 0 || x > UINT32_MAX || y > UINT32_MAX) return 0;
    return source.GetPixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
  };
  for (uint32_t y = 0; y < from.height; ++y) {
    for (uint32_t x = 0; x < from.width; ++x) {
      float sums[4] = {0, 0, 0, 0};
      for (int64_t dy = -half; dy <= half; ++dy) {
        for (int64_t dx = -half; dx <= half; ++dx) {
          // Weights are stored row by row: for size 5, the offset (0, 0) reads entry 12, the
          // centre. The kernel is applied as it stands, without being mirrored.
          float weight = kernel[(dy + half) * size + (dx + half)];
          if (weight == 0) continue;
          // Neighbours are taken from the whole image, so pixels just outside the source rectangle
          // also contribute.
          uint32_t pixel = sample(int64_t{from.x} + x + dx, int64_t{from.y} + y + dy);
          for (int c = 0; c < 4; ++c) sums[c] += weight * unit[(pixel >> (8 * c)) & 0xFF];
        }
      }
      uint32_t result = 0;
      for (int c = 0; c < 4; ++c) {
        // Kernels with negative weights or a sum above 1 can leave the 0-1 range, which would
        // spill into other channels once shifted.
        float clamped = std::clamp(sums[c], 0.0f, 1.0f);
        result |= static_cast<uint32_t>(static_cast<int>(clamped * 255)) << (8 * c);
      }
      if (keepAlpha) {
        result = (result & 0x00FFFFFFu) | (source.GetPixel(from.x + x, from.y + y) & 0xFF000000u);
      }
      // Written while later pixels still read the source, so the destination should not share
      // memory with it.
      destination.SetPixel(to.x + x, to.y + y, result);
    }
  }
}
