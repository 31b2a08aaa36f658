// Pixel loads, stores and masks shared by the pixel copies.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

namespace dibpixels {

inline std::uint16_t load16(const std::uint8_t* at) {
  std::uint16_t word;
  std::memcpy(&word, at, 2);
  return word;
}

inline void store16(std::uint8_t* at, std::uint16_t word) { std::memcpy(at, &word, 2); }

inline std::uint8_t rotateLeft8(std::uint8_t mask, unsigned int places) {
  places &= 7;
  return static_cast<std::uint8_t>((mask << places | mask >> ((8 - places) & 7)) & 0xFF);
}

// The rotating masks of the haze and ghost: each row starts with its row
// mask, bit 0 of the mask decides each pixel, the mask turns one place after
// every pixel, and the row mask and the spare mask change places after
// every row. An odd phase starts with the second mask; both start turned
// left by (phase & 0xFF) / 2 places.
class CheckerMasks {
 public:
  CheckerMasks(int phase, std::uint8_t firstMask, std::uint8_t secondMask)
      : rowMask_(firstMask), spareMask_(secondMask) {
    if ((phase & 1) != 0) std::swap(rowMask_, spareMask_);
    const unsigned int turn = static_cast<unsigned int>(phase & 0xFF) / 2;
    rowMask_ = rotateLeft8(rowMask_, turn);
    spareMask_ = rotateLeft8(spareMask_, turn);
  }
  std::uint8_t startRow() {
    const std::uint8_t mask = rowMask_;
    std::swap(rowMask_, spareMask_);
    return mask;
  }
  static bool showsSource(std::uint8_t mask) { return (mask & 1) != 0; }
  static std::uint8_t next(std::uint8_t mask) { return rotateLeft8(mask, 1); }

 private:
  std::uint8_t rowMask_;
  std::uint8_t spareMask_;
};

}  // namespace dibpixels
