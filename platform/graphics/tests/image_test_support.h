// A 32-bit offscreen world as the current port for images to draw into,
// images filled from rows of colours, image files made by ImageMagick or by
// hand, and the memory a piece of work takes.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CFile.h"
#include "CImage.h"
#include "QDOffscreen.h"
#include "QuickDraw.h"

namespace imagetest {

// A white 32-bit world of the size, current while the object lives.
class CurrentWorld {
 public:
  CurrentWorld(int16_t width, int16_t height) {
    const Rect bounds{0, 0, height, width};
    NewGWorld(&world_, 32, &bounds, nullptr, nullptr, 0);
    GetGWorld(&savedPort_, &savedDevice_);
    SetGWorld(world_, nullptr);
    Fill(0xFFFFFFFFu);
  }
  ~CurrentWorld() {
    SetGWorld(savedPort_, savedDevice_);
    DisposeGWorld(world_);
  }
  CurrentWorld(const CurrentWorld&) = delete;
  CurrentWorld& operator=(const CurrentWorld&) = delete;

  GWorldPtr world() const { return world_; }
  uint32_t At(int x, int y) const {
    PixMapHandle pixMap = GetGWorldPixMap(world_);
    const auto* row = static_cast<const uint8_t*>(GetPixBaseAddr(pixMap)) + size_t(y) * GetPixRowBytes(pixMap);
    return reinterpret_cast<const uint32_t*>(row)[x];
  }
  void Fill(uint32_t argb) {
    PixMapHandle pixMap = GetGWorldPixMap(world_);
    Rect bounds;
    GetPixBounds(pixMap, &bounds);
    for (int y = 0; y < bounds.bottom; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(GetPixBaseAddr(pixMap)) + size_t(y) * GetPixRowBytes(pixMap));
      for (int x = 0; x < bounds.right; ++x) row[x] = argb;
    }
  }

 private:
  GWorldPtr world_ = nullptr;
  CGrafPtr savedPort_ = nullptr;
  GDHandle savedDevice_ = nullptr;
};

// A 32-bit image of the rows of ARGB words.
inline void FillImage(CImage& image, const std::vector<std::vector<uint32_t>>& rows) {
  std::vector<uint32_t> pixels;
  for (const auto& row : rows) pixels.insert(pixels.end(), row.begin(), row.end());
  ASSERT_EQ(image.CreateFromData(rows[0].size(), rows.size(), kIBFormatARGB8888, 0, pixels.data()), noErr);
}

inline uint32_t PixelOf(CImage& image, uint32_t x, uint32_t y) { return image.GetImageBuffer()->GetPixel(x, y); }

// A folder of its own under the test folder, removed at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = ::testing::TempDir() + "images-XXXXXX";
    path_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
  }
  ~TempFolder() {
    if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline bool HaveImageMagick() { return std::system("convert -version >/dev/null 2>&1") == 0; }

// Runs ImageMagick's convert with the arguments; true when it succeeded.
inline bool Convert(const std::string& arguments) {
  return std::system(("convert " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// What ImageMagick's identify says of the file with the format (such as
// "%m %w %h %C"), one line a frame; empty when it cannot read it.
inline std::string Identify(const std::string& format, const std::string& path) {
  std::string output;
  FILE* pipe = ::popen(("identify -format '" + format + "\\n' '" + path + "' 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  ::pclose(pipe);
  return output;
}

constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kLime = 0xFF00FF00u, kWhite = 0xFFFFFFFFu;

constexpr OSType FourCC(const char (&text)[5]) {
  return OSType(uint8_t(text[0])) << 24 | OSType(uint8_t(text[1])) << 16 | OSType(uint8_t(text[2])) << 8 |
         OSType(uint8_t(text[3]));
}

inline CFile FileAt(const std::string& path) { return CFile(CString(path.c_str()), kCFURLPOSIXPathStyle); }

// Each colour channel within the tolerance (for lossy files).
inline bool Near(uint32_t actual, uint32_t expected, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = int(actual >> shift & 0xFF), e = int(expected >> shift & 0xFF);
    if (std::abs(a - e) > tolerance) return false;
  }
  return true;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

inline void PutBig32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

inline uint32_t Crc32(const uint8_t* bytes, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// A PNG file of the chunks (type, data); a length above the data's size
// stands in the length field when given.
struct PngChunk {
  const char* type;
  std::vector<uint8_t> data;
  uint32_t statedLength = 0;
};
inline std::vector<uint8_t> PngOf(const std::vector<PngChunk>& chunks) {
  std::vector<uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (const PngChunk& chunk : chunks) {
    PutBig32(file, chunk.statedLength != 0 ? chunk.statedLength : uint32_t(chunk.data.size()));
    std::vector<uint8_t> body(chunk.type, chunk.type + 4);
    body.insert(body.end(), chunk.data.begin(), chunk.data.end());
    file.insert(file.end(), body.begin(), body.end());
    PutBig32(file, Crc32(body.data(), body.size()));
  }
  return file;
}

// Tests of files that ImageMagick makes and checks.
class ImageImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  }
  // A file made by convert with the arguments; a last argument ending in
  // ':' names the output's format.
  std::string Make(const std::string& name, const std::string& arguments) {
    const std::string path = folder_.File(name);
    const size_t lastSpace = arguments.rfind(' ');
    const bool formatGiven = arguments.back() == ':';
    const std::string options = formatGiven ? arguments.substr(0, lastSpace) : arguments;
    const std::string format = formatGiven ? arguments.substr(lastSpace + 1) : std::string();
    EXPECT_TRUE(Convert(options + " '" + format + path + "'")) << arguments;
    return path;
  }
  TempFolder folder_;
};

// How many megabytes the process's peak resident size grew while `work`
// ran: a reader that allocates and touches far more than a file is worth
// shows here (unless an earlier test of the process peaked higher).
template <typename Work>
long PeakMegabytesGrowth(Work work) {
  const auto peak = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;  // kilobytes on Linux
  };
  const long before = peak();
  work();
  return peak() - before;
}

}  // namespace imagetest
