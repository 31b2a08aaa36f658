// The items of an animated button's archive, written at test time: frames
// of distinct colours, the off and click images, and a mask whose left half
// is the shape. Shared by the tests that show animated buttons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dat_archive_test_support.h"

namespace guitest {

// Colours that read the same whatever the order of red and blue.
constexpr std::uint32_t kOffColour = 0x404040;
constexpr std::uint32_t kClickColour = 0xFF00FF;
constexpr std::uint32_t kOpaque = 0x000000;
constexpr std::uint32_t kTransparent = 0x00FF00;  // red 0, green 255
constexpr int kSide = 20;

inline std::uint32_t FrameColour(int frame) { return 0x200020u + 0x100010u * static_cast<std::uint32_t>(frame); }

// The items of one button: frames 0..count-1, the state images, and a mask
// whose left half is the shape.
inline std::vector<dattest::Item> ButtonItems(const std::string& framePrefix, const std::string& statePrefix,
                                              int count, std::uint32_t colourOffset = 0) {
  std::vector<dattest::Item> items;
  for (int frame = 0; frame < count; ++frame) {
    items.push_back({framePrefix + std::to_string(frame) + ".bmp",
                     dattest::SolidBmp24(kSide, kSide, FrameColour(frame) + colourOffset)});
  }
  items.push_back({statePrefix + "_off.bmp", dattest::SolidBmp24(kSide, kSide, kOffColour)});
  items.push_back({statePrefix + "_click.bmp", dattest::SolidBmp24(kSide, kSide, kClickColour)});
  items.push_back({statePrefix + "_mask.bmp", dattest::Bmp24(kSide, kSide, [](int x, int) {
                     return x < kSide / 2 ? kOpaque : kTransparent;
                   })});
  return items;
}

}  // namespace guitest
