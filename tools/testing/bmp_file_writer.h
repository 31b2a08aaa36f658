// BMP files for tests that hand the program a user's pictures: any size,
// at 4 or 8 bits (a colour table of the entries given, the pixel function
// answering an entry) or at 24 or 32 bits (BI_RGB, the pixel function
// answering 0xRRGGBB), rows kept bottom up as BMP files keep them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testbmp {

inline std::string Bmp(int width, int height, int bits, const std::vector<std::uint32_t>& table,
                       const std::function<std::uint32_t(int x, int y)>& pixel) {
  const std::uint32_t stride = ((static_cast<std::uint32_t>(width) * bits + 31) / 32) * 4;
  const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(table.size()) * 4;
  std::string out;
  const auto put = [&out](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
  };
  out += "BM";
  put(offset + stride * static_cast<std::uint32_t>(height), 4);
  put(0, 4);
  put(offset, 4);
  put(40, 4);
  put(static_cast<std::uint32_t>(width), 4);
  put(static_cast<std::uint32_t>(height), 4);
  put(1, 2);
  put(static_cast<std::uint32_t>(bits), 2);
  put(0, 4);  // BI_RGB
  put(stride * static_cast<std::uint32_t>(height), 4);
  put(2835, 4);
  put(2835, 4);
  put(static_cast<std::uint32_t>(table.size()), 4);
  put(0, 4);
  for (std::uint32_t colour : table) put(colour & 0xFFFFFF, 4);  // blue, green, red, 0 in the file
  std::string row(stride, '\0');
  const int bytesPerPixel = bits / 8;
  for (int y = height - 1; y >= 0; --y) {
    std::fill(row.begin(), row.end(), '\0');
    for (int x = 0; x < width; ++x) {
      const std::uint32_t value = pixel(x, y);
      if (bits == 4) {
        row[x / 2] = static_cast<char>(row[x / 2] | (x % 2 == 0 ? value << 4 : value & 0x0F));
      } else if (bits == 8) {
        row[x] = static_cast<char>(value);
      } else {
        row[x * bytesPerPixel] = static_cast<char>(value & 0xFF);
        row[x * bytesPerPixel + 1] = static_cast<char>(value >> 8 & 0xFF);
        row[x * bytesPerPixel + 2] = static_cast<char>(value >> 16 & 0xFF);
      }
    }
    out += row;
  }
  return out;
}

}  // namespace testbmp
