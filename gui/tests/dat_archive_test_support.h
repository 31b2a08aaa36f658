// Data archives written at test time: an index ".idx" (a 32-byte header and
// one 80-byte record per item, sorted by lower-cased name) and a data file
// ".dat" holding the items' bytes one after the other, both little-endian;
// and the bitmap files that go into them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace dattest {

using Bytes = std::vector<std::uint8_t>;

struct Item {
  std::string name;
  Bytes bytes;
  std::string tag = std::string(4, '\0');
};

inline void PutLittle32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void PutLittle16(Bytes& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline std::string Lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return text;
}

// The index and data bytes of the items, sorted as the reader expects.
struct Archive {
  Bytes index;
  Bytes data;
};

inline Archive MakeArchive(std::vector<Item> items) {
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return Lowered(a.name) < Lowered(b.name); });
  Archive archive;
  archive.index.assign(32 + 80 * items.size(), 0);
  PutLittle32(archive.index, 0, 32);
  PutLittle32(archive.index, 20, static_cast<std::uint32_t>(items.size()));
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::size_t at = 32 + 80 * i;
    std::memcpy(&archive.index[at], items[i].name.data(), std::min<std::size_t>(items[i].name.size(), 64));
    std::memcpy(&archive.index[at + 64], items[i].tag.data(), 4);
    PutLittle32(archive.index, at + 68, static_cast<std::uint32_t>(archive.data.size()));
    PutLittle32(archive.index, at + 72, static_cast<std::uint32_t>(items[i].bytes.size()));
    PutLittle32(archive.index, at + 76, static_cast<std::uint32_t>(items[i].bytes.size()));
    archive.data.insert(archive.data.end(), items[i].bytes.begin(), items[i].bytes.end());
  }
  return archive;
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Writes base + ".idx" and base + ".dat" (POSIX paths).
inline void WriteArchive(const std::string& base, std::vector<Item> items) {
  const Archive archive = MakeArchive(std::move(items));
  WriteFile(base + ".idx", archive.index);
  WriteFile(base + ".dat", archive.data);
}

// A 24-bit bitmap file, its pixels given as 0xRRGGBB from the top-left.
inline Bytes Bmp24(int width, int height, const std::function<std::uint32_t(int x, int y)>& colour) {
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  Bytes bytes(54 + stride * height, 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  PutLittle32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
  PutLittle32(bytes, 10, 54);
  PutLittle32(bytes, 14, 40);
  PutLittle32(bytes, 18, static_cast<std::uint32_t>(width));
  PutLittle32(bytes, 22, static_cast<std::uint32_t>(height));
  PutLittle16(bytes, 26, 1);
  PutLittle16(bytes, 28, 24);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = &bytes[54 + stride * (height - 1 - y)];
    for (int x = 0; x < width; ++x) {
      const std::uint32_t rgb = colour(x, y);
      row[3 * x] = rgb & 0xFF;
      row[3 * x + 1] = (rgb >> 8) & 0xFF;
      row[3 * x + 2] = (rgb >> 16) & 0xFF;
    }
  }
  return bytes;
}

inline Bytes SolidBmp24(int width, int height, std::uint32_t rgb) {
  return Bmp24(width, height, [rgb](int, int) { return rgb; });
}

}  // namespace dattest
