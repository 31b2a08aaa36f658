// The pixel copies of a 640 × 480 24-bit DIB beside a memcpy of the same
// bytes, and the reading of a 1024 × 768 24-bit bitmap file beside a read of
// its bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CFile.h"
#include "dib.h"
#include "dib_copy.h"

namespace {

// Times image operations as throughput: each benchmark prepares its data before the timed loop,
// runs one operation per pass and reports the bytes handled, so library calls and the plain memcpy
// or read can be compared directly. The copy benchmarks fill their sources through randomDib and
// hold images in Dib, which frees them when the function ends. The two file benchmarks share one
// BitmapFile, built on first use, and reach it by different path styles. The blend benchmark
// changes the global gBlendBlit and must put it back for later runs.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct DibDeleter {
  void operator()(BITMAPINFOHEADER* dib) const { dibDelete(dib); }
};
using Dib = std::unique_ptr<BITMAPINFOHEADER, DibDeleter>;

// A 24-bit DIB of random pixels, about one in eight magenta.
Dib randomDib(int width, int height) {
  Dib dib(dibCreateWithColors(width, height, 24));
  // The generator is seeded afresh on each call, so runs are repeatable and two images of equal
  // size start with equal pixels.
  std::mt19937 random(62);
  std::uint8_t* pixels = dibPixelBase(dib.get());
  // Triples are written back to back with no allowance for row padding. At width 640 a row is 640
  // * 3 = 1920 bytes, already a multiple of four, so triples and pixels coincide and the last one
  // ends exactly at the image's end.
  for (std::uint32_t i = 0; i < dib->biSizeImage; i += 3) {
    const std::uint32_t value = random() % 8 == 0 ? 0xFF00FF : random();
    // The high byte goes first, while a 24-bit DIB stores blue first. Magenta is FF 00 FF either
    // way round, so the transparent key still matches.
    pixels[i] = value >> 16 & 0xFF;
    pixels[i + 1] = value >> 8 & 0xFF;
    pixels[i + 2] = value & 0xFF;
  }
  return dib;
}

void BM_DibCopy24(benchmark::State& state) {
  Dib source = randomDib(kWidth, kHeight);
  Dib destination(dibCreateWithColors(kWidth, kHeight, 24));
  for (auto _ : state) {
    dibCopyDIB(destination.get(), source.get(), 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * source->biSizeImage);
}
BENCHMARK(BM_DibCopy24);

void BM_MemcpySameBytes(benchmark::State& state) {
  // 640 * 3 * 480 = 921600 bytes, the same as the DIB's image since its rows need no padding.
  const std::size_t size = std::size_t{kWidth} * 3 * kHeight;
  std::vector<std::uint8_t> source(size, 7);
  std::vector<std::uint8_t> destination(size);
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), size);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_MemcpySameBytes);

void BM_DibTransCopy24(benchmark::State& state) {
  Dib source = randomDib(kWidth, kHeight);
  Dib destination(dibCreateWithColors(kWidth, kHeight, 24));
  for (auto _ : state) {
    dibTransCopyDIB(destination.get(), source.get(), 0, 0, 0, 0, kWidth, kHeight, 0xFF00FF);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * source->biSizeImage);
}
BENCHMARK(BM_DibTransCopy24);

void BM_DibBlendCopy24(benchmark::State& state) {
  Dib source = randomDib(kWidth, kHeight);
  Dib destination = randomDib(kWidth, kHeight);
  // The timed call is the one in BM_DibTransCopy24; this global is what switches it to blending.
  // It is set back to 0 after the loop because it outlives the function.
  gBlendBlit = 1;
  for (auto _ : state) {
    dibTransCopyDIB(destination.get(), source.get(), 0, 0, 0, 0, kWidth, kHeight, 0xFF00FF);
    benchmark::ClobberMemory();
  }
  gBlendBlit = 0;
  state.SetBytesProcessed(state.iterations() * source->biSizeImage);
}
BENCHMARK(BM_DibBlendCopy24);

void BM_DibHazeCopy24(benchmark::State& state) {
  Dib source = randomDib(kWidth, kHeight);
  Dib destination(dibCreateWithColors(kWidth, kHeight, 24));
  // The call below takes bare pixel pointers instead of headers, so the row stride has to be
  // worked out here and passed for both images.
  const int stride = static_cast<int>(dibRowStride(24, kWidth));
  RGBQUAD colors[256] = {};
  for (auto _ : state) {
    dibFXCopyBitsWide(dibPixelBase(destination.get()), 0, 3, nullptr, colors, dibPixelBase(source.get()), kWidth,
                      kHeight, stride, stride, 3, DIBFX_HAZE, 0, 0xFF00FF, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * source->biSizeImage);
}
BENCHMARK(BM_DibHazeCopy24);

// A 1024 × 768 24-bit bitmap file in the temporary folder, removed at exit.
class BitmapFile {
 public:
  BitmapFile() : path_(std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/dib-bench.bmp") {
    // Rows of 1024 * 3 = 3072 bytes need no padding, so the pixels take 2359296 bytes and the
    // file, with its 54 header bytes, 2359350.
    constexpr std::uint32_t kFileWidth = 1024, kFileHeight = 768, kPixels = kFileWidth * 3 * kFileHeight;
    std::vector<std::uint8_t> bytes(54 + kPixels);
    // Writes little-endian whatever the host's byte order: the file size 2359350 is 0x00240036 and
    // is stored as 36 00 24 00.
    const auto put32 = [&bytes](std::size_t at, std::uint32_t value) {
      for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bytes.size()));
    // Pixels start after the 14-byte file header and the 40-byte info header. Header fields not
    // set here stay zero, which for the compression field means uncompressed.
    put32(10, 54);
    put32(14, 40);
    put32(18, kFileWidth);
    put32(22, kFileHeight);
    bytes[26] = 1;
    bytes[28] = 24;
    for (std::size_t i = 54; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the path is used again.
    std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    size_ = bytes.size();
    // dibReadFile is given an HFS-style path while open needs the POSIX one, so both are kept.
    hfsPath_ = CFile(CString(path_.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle)
                   .GetFullPath(kCFURLHFSPathStyle)
                   .GetUTF8();
  }
  ~BitmapFile() { std::remove(path_.c_str()); }

  const std::string& path() const { return path_; }
  const std::string& hfsPath() const { return hfsPath_; }
  std::size_t size() const { return size_; }

 private:
  std::string path_;
  std::string hfsPath_;
  std::size_t size_ = 0;
};

const BitmapFile& bitmapFile() {
  // Built at the first call, so a run that filters out both file benchmarks writes no file. Both
  // callers fetch it before their loops, which keeps the writing untimed.
  static const BitmapFile file;
  return file;
}

void BM_DibReadFile1024x768(benchmark::State& state) {
  const BitmapFile& file = bitmapFile();
  for (auto _ : state) {
    BITMAPINFOHEADER* dib = dibReadFile(file.hfsPath().c_str());
    if (dib == nullptr) state.SkipWithError("the file was not read");
    // Each pass reads a new DIB, so freeing it belongs to the measured cost.
    dibDelete(dib);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_DibReadFile1024x768);

void BM_ReadFileBytes1024x768(benchmark::State& state) {
  const BitmapFile& file = bitmapFile();
  std::vector<std::uint8_t> buffer(file.size());
  for (auto _ : state) {
    const int descriptor = ::open(file.path().c_str(), O_RDONLY);
    const ssize_t got = ::read(descriptor, buffer.data(), buffer.size());
    ::close(descriptor);
    // A failed open is caught here too: read on descriptor -1 returns -1, which differs from the
    // size, as a short read does.
    if (got != static_cast<ssize_t>(buffer.size())) state.SkipWithError("the file was not read");
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_ReadFileBytes1024x768);

}  // namespace

BENCHMARK_MAIN();
