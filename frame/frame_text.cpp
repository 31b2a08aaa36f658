/*
 * Turns board notation into the square and piece codes of a 16-wide board, and adds two C-string
 * helpers for inserting and for searching without regard to case.
 */
#include "frame_text.h"

#include <cctype>
#include <cstring>

namespace {

constexpr std::uint8_t kNoSquare = 255;
constexpr std::uint8_t kEmptySquare = 255;
constexpr std::uint8_t kNoPiece = 254;
constexpr std::uint8_t kWhite = 0x10, kBlack = 0x20;
constexpr const char* kKindLetters = "KQRBNP";

int Lower(char c) { return std::tolower(static_cast<unsigned char>(c)); }

}  // namespace

std::uint8_t GetSquareFromNotation(const char* text) {
  if (text == nullptr || text[0] == '\0' || text[1] == '\0') return kNoSquare;
  // Rows count down from rank 8: "a8" is 0, "e4" is 16 * 4 + 4 = 68 and "h1" is 119. The
  // characters are not range-checked.
  return static_cast<std::uint8_t>(16 * ('8' - text[1]) + (Lower(text[0]) - 'a'));
}

std::uint8_t GetPieceFromNotation(const char* text) {
  if (text == nullptr || text[0] == '\0') return kNoPiece;
  if (text[0] == '-') return kEmptySquare;
  if (text[0] != 'W' && text[0] != 'B') return kNoPiece;
  if (text[1] == '-') return kEmptySquare;
  // strchr would also match the terminator, so an empty second character is excluded first. "BN"
  // gives 0x20 + 4 = 0x24.
  const char* kind = text[1] != '\0' ? std::strchr(kKindLetters, text[1]) : nullptr;
  if (kind == nullptr) return kNoPiece;
  return static_cast<std::uint8_t>((text[0] == 'W' ? kWhite : kBlack) + (kind - kKindLetters));
}

char* StrInsert(char* text, const char* insert) {
  if (text == nullptr || insert == nullptr) return text;
  const std::size_t length = std::strlen(insert);
  // The regions overlap, hence memmove; the buffer must have room for both strings and the
  // terminator.
  std::memmove(text + length, text, std::strlen(text) + 1);
  std::memcpy(text, insert, length);
  return text;
}

const char* StrIStr(const char* text, const char* find) {
  if (text == nullptr || find == nullptr || text[0] == '\0') return nullptr;
  if (find[0] == '\0') return text;
  const std::size_t length = std::strlen(find);
  for (const char* at = text; *at != '\0'; ++at) {
    std::size_t i = 0;
    while (i < length && at[i] != '\0' && Lower(at[i]) == Lower(find[i])) ++i;
    if (i == length) return at;
  }
  return nullptr;
}
