// Blocks for the jar codec and archive tests: random bytes, runs, and blocks
// shaped like endgame tables (rows of 64 squares with a few values).
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "jar_codec.h"

using Block = std::vector<uint8_t>;

inline Block RandomBlock(uint32_t seed, int values = 256) {
  std::mt19937 random(seed);
  Block block(kJarBlockSize);
  for (auto& byte : block) byte = static_cast<uint8_t>(random() % values);
  return block;
}

inline Block FilledBlock(uint8_t value) { return Block(kJarBlockSize, value); }

// Mostly 255 ("no win") with short mate counts where the last piece stands
// near the first: the shape of a won endgame's table.
inline Block TableLikeBlock(uint32_t seed) {
  std::mt19937 random(seed);
  Block block(kJarBlockSize);
  for (int i = 0; i < kJarBlockSize; ++i) {
    const int last = i % 64, middle = (i / 64) % 64;
    const int distance = std::abs(last % 8 - middle % 8) + std::abs(last / 8 - middle / 8);
    block[i] = distance < 5 ? static_cast<uint8_t>(distance + (i / 4096)) : 255;
    if (random() % 97 == 0) block[i] = static_cast<uint8_t>(random() % 30);
  }
  return block;
}

// Three dominant values with scattered others (method 4 with three specials).
inline Block ThreeValuesBlock(uint32_t seed) {
  std::mt19937 random(seed);
  Block block(kJarBlockSize);
  for (auto& byte : block) {
    const uint32_t r = random() % 100;
    byte = r < 40 ? 255 : r < 70 ? 0 : r < 95 ? 7 : static_cast<uint8_t>(random());
  }
  return block;
}

// Every byte value including the run-length marks 0xE0..0xEF, in short runs.
inline Block RunMarksBlock() {
  Block block(kJarBlockSize);
  for (int i = 0; i < kJarBlockSize; ++i) block[i] = static_cast<uint8_t>(0xE0 + (i / 3) % 16);
  return block;
}

inline Block TextBlock() {
  const std::string text = "The king walks to the centre; the rook cuts it off along the fifth rank. ";
  Block block(kJarBlockSize);
  for (int i = 0; i < kJarBlockSize; ++i) block[i] = static_cast<uint8_t>(text[i % text.size()] + (i / 5000));
  return block;
}
