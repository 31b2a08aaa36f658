/*
 * Times the project's DXT5 decoder and encoder beside libsquish on one shared 1024 x 1024 picture,
 * and a same-format surface copy beside a plain memcpy. Both decoders read identical blocks, made
 * by libsquish before timing starts, so their times compare decoding alone. The two encoders start
 * from the same picture, held once as ARGB words and once as RGBA bytes. Output buffers are
 * allocated before the timed loops and reused by the iterations.
 */
#include <benchmark/benchmark.h>
#include <squish.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "CImageBuffer.h"
#include "DXTCodec.h"
#include "VxnDirect3DSurface.h"

namespace {

using namespace Vexilon;

constexpr uint32_t kSide = 1024;

// A smooth picture with translucent areas, as ARGB words and as RGBA bytes.
struct Picture {
  std::vector<uint32_t> argb;
  std::vector<uint8_t> rgba;
  Picture() {
    for (uint32_t y = 0; y < kSide; ++y)
      for (uint32_t x = 0; x < kSide; ++x) {
        // The sine keeps red between 8 and 248, and the cosine below keeps alpha between 1 and
        // 255. Both stay positive and within a byte, so the shifts into the ARGB word cannot spill
        // into a neighbouring channel.
        const uint32_t r = static_cast<uint32_t>(128 + 120 * std::sin(x / 37.0));
        const uint32_t g = (x ^ y) & 0xFF;
        const uint32_t b = (y * 255) / kSide;
        const uint32_t a = static_cast<uint32_t>(128 + 127 * std::cos((x + y) / 53.0));
        argb.push_back(a << 24 | r << 16 | g << 8 | b);
        rgba.insert(rgba.end(), {uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)});
      }
  }
};

const Picture& ThePicture() {
  // Built on the first call and shared from then on; the per-pixel sines and cosines are computed
  // once for the whole run.
  static const Picture picture;
  return picture;
}

std::vector<uint8_t> SquishBlocks() {
  // DXT5 takes 16 bytes per 4 x 4 block, so 256 x 256 blocks need 1,048,576 bytes.
  std::vector<uint8_t> blocks(DXTImageBytes(kVxnFormatDXT5, kSide, kSide));
  squish::CompressImage(ThePicture().rgba.data(), kSide, kSide, blocks.data(), squish::kDxt5 | squish::kColourRangeFit);
  return blocks;
}

void DecodeDXT5(benchmark::State& state) {
  const auto blocks = SquishBlocks();
  std::vector<uint32_t> pixels(kSide * kSide);
  CImageBuffer image(kSide, kSide, kIBFormatARGB8888, kSide * 4, pixels.data());
  for (auto _ : state) {
    DecompressDXTImage(kVxnFormatDXT5, blocks.data(), blocks.size(), image);
    // Makes the result count as used; otherwise the optimiser could drop work whose output nobody
    // reads.
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(DecodeDXT5)->Unit(benchmark::kMillisecond);

void SquishDecodeDXT5(benchmark::State& state) {
  const auto blocks = SquishBlocks();
  std::vector<uint8_t> rgba(kSide * kSide * 4);
  for (auto _ : state) {
    squish::DecompressImage(rgba.data(), kSide, kSide, blocks.data(), squish::kDxt5);
    benchmark::DoNotOptimize(rgba.data());
  }
}
BENCHMARK(SquishDecodeDXT5)->Unit(benchmark::kMillisecond);

void EncodeDXT5(benchmark::State& state) {
  // Copied before the loop, so the copy is not part of the measured time.
  std::vector<uint32_t> pixels = ThePicture().argb;
  const CImageBuffer image(kSide, kSide, kIBFormatARGB8888, kSide * 4, pixels.data());
  std::vector<uint8_t> blocks(DXTImageBytes(kVxnFormatDXT5, kSide, kSide));
  for (auto _ : state) {
    CompressDXTImage(kVxnFormatDXT5, image, true, blocks.data(), blocks.size());
    benchmark::DoNotOptimize(blocks.data());
  }
}
BENCHMARK(EncodeDXT5)->Unit(benchmark::kMillisecond);

void SquishRangeFitEncodeDXT5(benchmark::State& state) {
  std::vector<uint8_t> blocks(DXTImageBytes(kVxnFormatDXT5, kSide, kSide));
  for (auto _ : state) {
    squish::CompressImage(ThePicture().rgba.data(), kSide, kSide, blocks.data(),
                          squish::kDxt5 | squish::kColourRangeFit);
    benchmark::DoNotOptimize(blocks.data());
  }
}
BENCHMARK(SquishRangeFitEncodeDXT5)->Unit(benchmark::kMillisecond);

// A 256x256 A8R8G8B8 copy between equal surfaces, beside memcpy of its
// bytes.
void SameFormatSurfaceCopy(benchmark::State& state) {
  VxnDirect3DSurface source, destination;
  source.InitImageSurface(256, 256, 0, kVxnFormatA8R8G8B8, false);
  destination.InitImageSurface(256, 256, 0, kVxnFormatA8R8G8B8, false);
  for (auto _ : state) {
    destination.CopySurfaceFromSurface(&source, nullptr, nullptr, kIFCopy);
    benchmark::DoNotOptimize(destination.GetBufferData(0));
  }
}
BENCHMARK(SameFormatSurfaceCopy);

void MemcpyOfTheSameBytes(benchmark::State& state) {
  // 262,144 bytes, as many as 256 x 256 pixels of four bytes hold: the yardstick for the surface
  // copy above.
  std::vector<uint8_t> from(256 * 256 * 4, 1), to(256 * 256 * 4);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
}
BENCHMARK(MemcpyOfTheSameBytes);

}  // namespace

BENCHMARK_MAIN();
