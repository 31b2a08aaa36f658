// Whole frames checked against golden pictures kept beside the tests, with
// ImageMagick's `compare` as the referee: at most 0.5 % of the pixels may
// differ by more than a colour distance of 1.6 % (about 4 of 255), which
// leaves room for edges that rasterise a little differently.
//
// With QUORVIN_GOLDEN_OUT set to a folder, the frames are written there as
// PPM files instead (to make new golden pictures, checked by eye).
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace d3dtest {

// Writes 0xAARRGGBB pixels, bottom row first (as GL reads them), as a PPM
// file with the top row first.
inline bool WriteFramePPM(const std::filesystem::path& path, const std::vector<uint32_t>& bottomUp, int width,
                          int height) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << width << " " << height << "\n255\n";
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t pixel = bottomUp[size_t(y) * width + x];
      const char rgb[3] = {char((pixel >> 16) & 0xFF), char((pixel >> 8) & 0xFF), char(pixel & 0xFF)};
      out.write(rgb, 3);
    }
  }
  return bool(out.flush());
}

// How many pixels `compare` finds different beyond the distance; -1 when
// it cannot compare.
inline long DifferingPixels(const std::filesystem::path& golden, const std::filesystem::path& frame) {
  const std::string command =
      "compare -metric AE -fuzz 1.6% '" + golden.string() + "' '" + frame.string() + "' null: 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::string output;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = pclose(pipe);
  // 0: alike, 1: different; anything else is an error.
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) return -1;
  char* end = nullptr;
  const double count = std::strtod(output.c_str(), &end);
  return end != output.c_str() ? long(count) : -1;
}

inline void ExpectFrameMatchesGolden(const std::vector<uint32_t>& bottomUp, int width, int height,
                                     const std::string& name) {
  if (const char* out = std::getenv("QUORVIN_GOLDEN_OUT")) {
    ASSERT_TRUE(WriteFramePPM(std::filesystem::path(out) / (name + ".ppm"), bottomUp, width, height));
    return;
  }
  const std::filesystem::path golden = std::filesystem::path(QUORVIN_D3D_GOLDEN_DIR) / (name + ".png");
  ASSERT_TRUE(std::filesystem::exists(golden)) << golden;
  const std::filesystem::path frame =
      std::filesystem::temp_directory_path() / ("quorvin-" + name + "-" + std::to_string(getpid()) + ".ppm");
  ASSERT_TRUE(WriteFramePPM(frame, bottomUp, width, height));
  const long differing = DifferingPixels(golden, frame);
  std::filesystem::remove(frame);
  EXPECT_GE(differing, 0) << "compare could not compare " << golden;
  EXPECT_LE(differing, long(width) * height / 200) << name;
}

}  // namespace d3dtest
