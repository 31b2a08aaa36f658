// Helpers of the GDI object tests: bitmap headers with their colour
// tables, and drawing into a locked bitmap's port.
#pragma once

#include <gtest/gtest.h>

#include <stdio.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CHBitmap.h"
#include "QuickDraw.h"

namespace gditest {

// A BITMAPINFO with room for a 256-entry colour table.
class BitmapInfo {
 public:
  BitmapInfo(LONG width, LONG height, WORD bitCount, DWORD coloursUsed = 0) : bytes_(sizeof(BITMAPINFOHEADER) + 256 * 4) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = bitCount;
    header.biClrUsed = coloursUsed;
    std::memcpy(bytes_.data(), &header, sizeof header);
  }
  tagBITMAPINFO* Get() { return reinterpret_cast<tagBITMAPINFO*>(bytes_.data()); }
  size_t Size() const { return bytes_.size(); }
  // Colour-table entry i as blue, green, red.
  void SetColour(size_t i, uint8_t red, uint8_t green, uint8_t blue) {
    uint8_t* quad = bytes_.data() + sizeof(BITMAPINFOHEADER) + 4 * i;
    quad[0] = blue;
    quad[1] = green;
    quad[2] = red;
  }

 private:
  std::vector<uint8_t> bytes_;
};

// A bitmap that releases itself.
struct BitmapDeleter {
  void operator()(CHBitmap* bitmap) const {
    if (bitmap != nullptr) bitmap->Release();
  }
};
using BitmapPointer = std::unique_ptr<CHBitmap, BitmapDeleter>;

// Paints the rectangle of the port in the colour 0xRRGGBB.
inline void Paint(GWorldPtr port, Rect rect, uint32_t rgb) {
  CGrafPtr oldPort = nullptr;
  GDHandle oldDevice = nullptr;
  GetGWorld(&oldPort, &oldDevice);
  SetGWorld(port, nullptr);
  const RGBColor colour{static_cast<uint16_t>((rgb >> 16 & 0xFF) * 0x101), static_cast<uint16_t>((rgb >> 8 & 0xFF) * 0x101),
                        static_cast<uint16_t>((rgb & 0xFF) * 0x101)};
  RGBForeColor(&colour);
  PaintRect(&rect);
  SetGWorld(oldPort, oldDevice);
}

inline uint32_t PortPixel(GWorldPtr port, int x, int y) {
  PixMapHandle pixels = GetGWorldPixMap(port);
  const auto* row = static_cast<const uint8_t*>(GetPixBaseAddr(pixels)) + static_cast<size_t>(y) * GetPixRowBytes(pixels);
  uint32_t word;
  std::memcpy(&word, row + 4 * x, 4);
  return word;
}

// The standard output of a shell command (a referee tool of the tests).
inline std::string RunCommand(const std::string& command) {
  std::string output;
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
  if (!pipe) return output;
  char buffer[4096];
  while (size_t count = fread(buffer, 1, sizeof buffer, pipe.get())) output.append(buffer, count);
  return output;
}

// The number after "key": in the first glyph of hb-shape's JSON output.
inline double FirstOf(const std::string& json, const char* key) {
  const std::string label = std::string("\"") + key + "\":";
  const size_t at = json.find(label);
  return at == std::string::npos ? 0 : std::strtod(json.c_str() + at + label.size(), nullptr);
}

// Sum of the numbers after "key": in hb-shape's JSON output.
inline double SumOf(const std::string& json, const char* key) {
  const std::string label = std::string("\"") + key + "\":";
  double sum = 0;
  for (size_t at = json.find(label); at != std::string::npos; at = json.find(label, at + 1)) {
    sum += std::strtod(json.c_str() + at + label.size(), nullptr);
  }
  return sum;
}

}  // namespace gditest
