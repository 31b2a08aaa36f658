// Pixel throughput of format conversions, rescaling and dithering on a
// 1024 x 768 picture.
#include <benchmark/benchmark.h>

#include <vector>

#include "CImageFilter.h"

namespace {

constexpr uint32_t kWidth = 1024;
constexpr uint32_t kHeight = 768;

struct Surface {
  // Rows are packed with no padding: the row length given to SetImage is the one the memory was
  // sized with. Widening to size_t first keeps the product out of 32-bit arithmetic.
  Surface(IBPixelFormat format, uint32_t width, uint32_t height)
      : memory(size_t{CImageBuffer::RunBytes(format, width)} * height) {
    uint32_t seed = 12345;
    for (uint8_t& byte : memory) {
      // A linear congruential step that wraps modulo 2^32. The byte comes from bits 16 to 23, as
      // the lowest bits of such a generator repeat quickly. The fixed seed gives every run the
      // same picture.
      seed = seed * 1103515245u + 12345u;
      byte = static_cast<uint8_t>(seed >> 16);
    }
    buffer.SetImage(width, height, format, CImageBuffer::RunBytes(format, width), memory.data());
  }
  CGRect Bounds() const {
    return CGRectMake(0, 0, static_cast<float>(buffer.GetWidth()), static_cast<float>(buffer.GetHeight()));
  }
  std::vector<uint8_t> memory;
  CImageBuffer buffer;
};

// Surfaces and filter are made before the loop, so allocating and filling them is not timed.
void Run(benchmark::State& state, IFOperation operation, IBPixelFormat from, IBPixelFormat to, uint32_t width,
         uint32_t height) {
  Surface source(from, kWidth, kHeight);
  Surface destination(to, width, height);
  CImageFilter filter;
  for (auto _ : state) {
    filter.ApplyFilter(operation, source.buffer, source.Bounds(), destination.buffer, destination.Bounds());
    // Makes the compiler treat the written pixels as observed, so it cannot drop the stores.
    benchmark::ClobberMemory();
  }
  // Counts 786,432 pixels per iteration whatever the destination's size, so scaling and conversion
  // rates share one measure.
  state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);  // source pixels
}

void Convert(benchmark::State& state, IBPixelFormat from, IBPixelFormat to) {
  Run(state, kIFCopy, from, to, kWidth, kHeight);
}

void Scale(benchmark::State& state, IFOperation operation, uint32_t numerator, uint32_t denominator) {
  // Multiplying first matters in integer arithmetic: 1024 * 2 / 3 is 682 and 768 * 2 / 3 is 512,
  // whereas 2 / 3 alone would be 0.
  Run(state, operation, kIBFormatARGB8888, kIBFormatARGB8888, kWidth * numerator / denominator,
      kHeight * numerator / denominator);
}

}  // namespace

BENCHMARK_CAPTURE(Convert, argb8888_to_argb8888, kIBFormatARGB8888, kIBFormatARGB8888);
BENCHMARK_CAPTURE(Convert, argb8888_to_rgb565, kIBFormatARGB8888, kIBFormatRGB565);
BENCHMARK_CAPTURE(Convert, rgb565_to_argb8888, kIBFormatRGB565, kIBFormatARGB8888);
BENCHMARK_CAPTURE(Convert, argb8888_to_argb1555, kIBFormatARGB8888, kIBFormatARGB1555);
BENCHMARK_CAPTURE(Convert, argb1555_to_argb8888, kIBFormatARGB1555, kIBFormatARGB8888);
BENCHMARK_CAPTURE(Convert, argb4444_to_argb8888, kIBFormatARGB4444, kIBFormatARGB8888);
BENCHMARK_CAPTURE(Convert, argb8888_to_argb4444, kIBFormatARGB8888, kIBFormatARGB4444);
BENCHMARK_CAPTURE(Convert, rgb888_to_argb8888, kIBFormatRGB888, kIBFormatARGB8888);
BENCHMARK_CAPTURE(Convert, argb8888_to_rgba8888, kIBFormatARGB8888, kIBFormatRGBA8888);
BENCHMARK_CAPTURE(Convert, xrgb8888_to_argb8888, kIBFormatXRGB8888, kIBFormatARGB8888);
BENCHMARK_CAPTURE(Scale, box_2_to_1, kIFScaleBox, 1, 2);
BENCHMARK_CAPTURE(Scale, triangle_2_to_1, kIFScaleTriangle, 1, 2);
BENCHMARK_CAPTURE(Scale, lanczos3_2_to_1, kIFScaleLanczos3, 1, 2);
// The name gives source to destination, the arguments destination over source, hence 2, 3.
BENCHMARK_CAPTURE(Scale, triangle_3_to_2, kIFScaleTriangle, 2, 3);
BENCHMARK_CAPTURE(Scale, mitchell_3_to_2, kIFScaleMitchell, 2, 3);
BENCHMARK_CAPTURE(Scale, lanczos3_3_to_2, kIFScaleLanczos3, 2, 3);
BENCHMARK_CAPTURE(Scale, box_3_to_2, kIFScaleBox, 2, 3);
BENCHMARK_CAPTURE(Run, dither_to_rgb565, kIFDither, kIBFormatARGB8888, kIBFormatRGB565, kWidth, kHeight);
BENCHMARK_CAPTURE(Run, dither_alpha_to_argb4444, kIFDitherAlpha, kIBFormatARGB8888, kIBFormatARGB4444, kWidth, kHeight);
