// Packed DIBs for the tests: owned DIBs, pictures written as rows of
// characters with a legend of pixel values, and bitmap files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dib.h"

namespace dibtest {

struct DibDeleter {
  void operator()(BITMAPINFOHEADER* dib) const { dibDelete(dib); }
};
using Dib = std::unique_ptr<BITMAPINFOHEADER, DibDeleter>;

// A pixel as a number: the index (8 bits), the word (16 bits), 0xRRGGBB
// (24 bits) or the word (32 bits).
inline std::uint32_t pixelAt(BITMAPINFOHEADER* dib, int x, int y) {
  const std::uint8_t* at = dibGetPixelAddress(dib, x, y);
  switch (dib->biBitCount) {
    case 8: return at[0];
    case 16: {
      std::uint16_t word;
      std::memcpy(&word, at, 2);
      return word;
    }
    case 24: return std::uint32_t{at[0]} << 16 | std::uint32_t{at[1]} << 8 | at[2];
    default: {
      std::uint32_t word;
      std::memcpy(&word, at, 4);
      return word;
    }
  }
}

inline void setPixel(BITMAPINFOHEADER* dib, int x, int y, std::uint32_t value) {
  std::uint8_t* at = dibGetPixelAddress(dib, x, y);
  switch (dib->biBitCount) {
    case 8: at[0] = static_cast<std::uint8_t>(value); break;
    case 16: {
      const auto word = static_cast<std::uint16_t>(value);
      std::memcpy(at, &word, 2);
      break;
    }
    case 24:
      at[0] = value >> 16 & 0xFF;
      at[1] = value >> 8 & 0xFF;
      at[2] = value & 0xFF;
      break;
    default: std::memcpy(at, &value, 4);
  }
}

using Legend = std::map<char, std::uint32_t>;
using Picture = std::vector<std::string>;  // rows from the top

// A DIB of the bit count showing the picture.
inline Dib dibOf(int bitCount, const Picture& rows, const Legend& legend) {
  Dib dib(dibCreateWithColors(static_cast<int>(rows.at(0).size()), static_cast<int>(rows.size()), bitCount));
  for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
    for (int x = 0; x < static_cast<int>(rows[y].size()); ++x) setPixel(dib.get(), x, y, legend.at(rows[y][x]));
  }
  return dib;
}

// The DIB as a picture; '?' for a value the legend does not name.
inline Picture pictureOf(BITMAPINFOHEADER* dib, const Legend& legend) {
  Picture rows;
  for (int y = 0; y < dib->biHeight; ++y) {
    std::string row;
    for (int x = 0; x < dib->biWidth; ++x) {
      char shown = '?';
      for (const auto& [symbol, value] : legend) {
        if (value == pixelAt(dib, x, y)) shown = symbol;
      }
      row += shown;
    }
    rows.push_back(row);
  }
  return rows;
}

// Sets the colour entry (8-bit DIBs).
inline void setColorEntry(BITMAPINFOHEADER* dib, int index, std::uint32_t rgb) {
  RGBQUAD& entry = dibColorTable(dib)[index];
  entry = RGBQUAD{static_cast<BYTE>(rgb & 0xFF), static_cast<BYTE>(rgb >> 8 & 0xFF),
                  static_cast<BYTE>(rgb >> 16 & 0xFF), 0};
}

}  // namespace dibtest
