// The fixed Huffman codes of implode streams, shared by the decoder and the
// packer: code lengths of the 256 literals, the 16 length symbols and the
// 64 distance symbols, run-length packed (each byte: low four bits a code
// length, high four bits one less than the number of symbols having it),
// and the base and extra bits of each length symbol. Codes are canonical
// (shorter codes first, symbols in order within a length) and travel with
// every bit inverted, the code's first bit first.
#pragma once

#include <array>
#include <cstdint>

namespace implode {

inline constexpr int kMaxCodeBits = 13;
inline constexpr int kLiteralSymbols = 256;
inline constexpr int kLengthSymbols = 16;
inline constexpr int kDistanceSymbols = 64;
inline constexpr int kEndLength = 519;
inline constexpr int kLongestMatch = 518;
inline constexpr int kWindowBytes = 4096;

inline constexpr std::uint8_t kLiteralLengths[] = {
    11, 124, 8,  7,  28, 7,  188, 13,  76,  4,   10,  8,   12, 10, 12, 10, 8,  23, 8,  9,  7,  6,  7,  8,  7,
    6,  55,  8,  23, 24, 12, 11,  7,   9,   11,  12,  6,   7,  22, 5,  7,  24, 6,  11, 9,  6,  7,  22, 7,  11,
    38, 7,   9,  8,  25, 11, 8,   11,  9,   12,  8,   12,  5,  38, 5,  38, 5,  11, 7,  5,  6,  21, 6,  10, 53,
    8,  7,   24, 10, 27, 44, 253, 253, 253, 252, 252, 252, 13, 12, 45, 12, 45, 12, 61, 12, 45, 44, 173};
inline constexpr std::uint8_t kLengthLengths[] = {2, 35, 36, 53, 38, 23};
inline constexpr std::uint8_t kDistanceLengths[] = {2, 20, 53, 230, 247, 151, 248};

inline constexpr std::array<int, kLengthSymbols> kLengthBase = {3,  2,  4,  5,  6,   7,   8,   9,
                                                                 10, 12, 16, 24, 40, 72, 136, 264};
inline constexpr std::array<int, kLengthSymbols> kLengthExtraBits = {0, 0, 0, 0, 0, 0, 0, 0,
                                                                      1, 2, 3, 4, 5, 6, 7, 8};

// One code: the count of codes of each length and the symbols in code
// order (for decoding); each symbol's code and length (for encoding).
template <int Symbols>
struct Code {
  std::array<std::int16_t, kMaxCodeBits + 1> count{};
  std::array<std::int16_t, Symbols> symbol{};
  std::array<std::uint16_t, Symbols> code{};
  std::array<std::uint8_t, Symbols> length{};
};

template <int Symbols, std::size_t N>
constexpr Code<Symbols> MakeCode(const std::uint8_t (&packed)[N]) {
  Code<Symbols> result;
  int symbol = 0;
  for (std::uint8_t run : packed) {
    for (int left = (run >> 4) + 1; left > 0; --left) result.length[symbol++] = static_cast<std::uint8_t>(run & 15);
  }
  for (int s = 0; s < Symbols; ++s) ++result.count[result.length[s]];
  std::array<int, kMaxCodeBits + 2> offset{};
  std::array<int, kMaxCodeBits + 2> next{};
  int code = 0;
  for (int len = 1; len <= kMaxCodeBits; ++len) {
    offset[len + 1] = offset[len] + result.count[len];
    code = (code + result.count[len - 1] * (len > 1 ? 1 : 0)) << (len > 1 ? 1 : 0);
    next[len] = code;
  }
  for (int s = 0; s < Symbols; ++s) {
    const int len = result.length[s];
    result.symbol[offset[len]++] = static_cast<std::int16_t>(s);
    result.code[s] = static_cast<std::uint16_t>(next[len]++);
  }
  return result;
}

inline constexpr Code<kLiteralSymbols> kLiteralCode = MakeCode<kLiteralSymbols>(kLiteralLengths);
inline constexpr Code<kLengthSymbols> kLengthCode = MakeCode<kLengthSymbols>(kLengthLengths);
inline constexpr Code<kDistanceSymbols> kDistanceCode = MakeCode<kDistanceSymbols>(kDistanceLengths);

}  // namespace implode
