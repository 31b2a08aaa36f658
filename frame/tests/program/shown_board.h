// The game room's board as the program shows it on the X display, found
// and read through the display's pixels; shared by the program tests that
// play on it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "x_display.h"

namespace programtest {

// The board as the screen shows it: found once by its inner border (a
// dark line around the squares), then read square by square as white
// piece, black piece or empty by the share of white and of dark pixels
// in the middle of the square.
class ShownBoard {
 public:
  bool Find(xtest::XDisplay& display, int width, int height) {
    const std::vector<std::uint32_t> pixels = display.ShownPixels(0, 0, width, height);
    for (int y = 0; y < height; ++y) {
      int run = 0;
      for (int x = 0; x < width; ++x) {
        run = IsBorder(pixels[static_cast<std::size_t>(y * width + x)]) ? run + 1 : 0;
        if (run >= 300 && (x + 1 == width || !IsBorder(pixels[static_cast<std::size_t>(y * width + x + 1)])) &&
            y + 3 < height && IsLightSquare(pixels[static_cast<std::size_t>((y + 3) * width + x - run + 4)])) {
          left_ = x - run + 1 + 2;
          top_ = y + 2;
          square_ = (run - 4) / 8;
          return square_ > 20;
        }
      }
    }
    return false;
  }
  // The centre of a square named as "e2".
  std::pair<int, int> Centre(const std::string& name) const {
    const int file = name[0] - 'a';
    const int rank = name[1] - '1';
    return {left_ + file * square_ + square_ / 2, top_ + (7 - rank) * square_ + square_ / 2};
  }
  int Left() const { return left_; }
  int Top() const { return top_; }
  std::string Read(xtest::XDisplay& display) const {
    const std::vector<std::uint32_t> pixels = display.ShownPixels(left_, top_, 8 * square_, 8 * square_);
    std::string board;
    for (int row = 0; row < 8; ++row) {
      for (int file = 0; file < 8; ++file) {
        int dark = 0, white = 0, count = 0;
        for (int y = row * square_ + square_ / 5; y < (row + 1) * square_ - square_ / 5; ++y) {
          for (int x = file * square_ + square_ / 5; x < (file + 1) * square_ - square_ / 5; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y * 8 * square_ + x)];
            const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            dark += std::max({r, g, b}) < 70 ? 1 : 0;
            white += std::min({r, g, b}) > 245 ? 1 : 0;
            ++count;
          }
        }
        board += white * 20 > count ? 'w' : dark * 10 > count ? 'b' : '.';
      }
    }
    return board;
  }

 private:
  // The top-left square is a light one, whichever side is at the bottom.
  static bool IsLightSquare(std::uint32_t p) { return std::min({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) > 180; }
  static bool IsBorder(std::uint32_t p) {
    const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    return std::abs(r - 38) < 6 && std::abs(g - 40) < 6 && std::abs(b - 44) < 6;
  }
  int left_ = 0, top_ = 0, square_ = 0;
};

}  // namespace programtest
