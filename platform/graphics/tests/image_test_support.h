// A 32-bit offscreen world as the current port for images to draw into,
// images filled from rows of colours, and image files made by ImageMagick.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

}  // namespace imagetest
