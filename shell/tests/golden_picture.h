// Compares a window's pixels (0x00RRGGBB each, rows top down) with a golden
// PNG of the same size, channel for channel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "png_reader.h"

namespace shelltest {

// Reads the PNG at the path and holds it against the caller's pixels. An unreadable file, another
// size or too few channels ends the comparison early with its own message; otherwise the differing
// pixels are counted over the whole picture. The caller passes width * height pixels, since their
// number drives the loop.
inline ::testing::AssertionResult MatchesGoldenPng(const std::vector<std::uint32_t>& pixels, int width, int height,
                                                   const std::string& path) {
  const ReadPng golden = ReadPngFile(path);
  if (!golden.ok) return ::testing::AssertionFailure() << path << " cannot be read";
  if (int(golden.width) != width || int(golden.height) != height) {
    return ::testing::AssertionFailure() << "the picture is " << width << "x" << height << ", " << path << " is "
                                         << golden.width << "x" << golden.height;
  }
  // Derived from the byte count: a 2 x 2 picture of 16 bytes has 4 channels, and the fourth is
  // stepped over, not compared.
  const std::size_t channels = golden.bytes.size() / (std::size_t(width) * height);
  if (channels < 3) return ::testing::AssertionFailure() << path << " has fewer than three channels";
  std::size_t differing = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint8_t* pixel = &golden.bytes[i * channels];
    const std::uint32_t rgb = std::uint32_t(pixel[0]) << 16 | std::uint32_t(pixel[1]) << 8 | pixel[2];
    if ((pixels[i] & 0xFFFFFFu) != rgb) ++differing;
  }
  if (differing != 0) return ::testing::AssertionFailure() << differing << " pixels differ from " << path;
  return ::testing::AssertionSuccess();
}

}  // namespace shelltest
