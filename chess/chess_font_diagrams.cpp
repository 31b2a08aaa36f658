// Chess-font diagrams and the older font's codes.
#include "chess_font_diagrams.h"

#include <array>

using namespace board88;

namespace {

// Codes of one piece (or of the empty square) on a light and a dark square.
struct SquareCodes {
  unsigned char light;
  unsigned char dark;
};

// Index 0 the empty square, 1-6 white king to pawn, 7-12 black king to pawn.
constexpr int kCodeEntries = 13;

constexpr SquareCodes kCurrentCodes[kCodeEntries] = {
    {0x80, 0xB7}, {0xB0, 0xB2}, {0xAA, 0xAC}, {0xA4, 0xA6}, {0x9B, 0xB8}, {0x95, 0x96}, {0xFD, 0xFF},
    {0xB3, 0xB4}, {0xAD, 0xAF}, {0xA7, 0xA8}, {0x9E, 0xB9}, {0x97, 0x98}, {0x9F, 0x83},
};

constexpr SquareCodes kOlderCodes[kCodeEntries] = {
    {0x8F, 0x90}, {0xB0, 0xB2}, {0xAA, 0xAC}, {0xA4, 0xA6}, {0x9B, 0x9D}, {0x95, 0x96}, {0x91, 0x92},
    {0xB3, 0xB4}, {0xAD, 0xAF}, {0xA7, 0xA8}, {0x9E, 0xB9}, {0x97, 0x98}, {0x93, 0x94},
};

// The entry of a cell; -1 for a value that is neither a piece nor empty.
int codeEntry(std::uint8_t cell) {
  if (cell == 0) return 0;
  const std::uint8_t colour = cell & kColourMask;
  const int kind = cell & kKindMask;
  if ((cell & ~(kColourMask | kKindMask)) || kind > kPawn || (colour != kWhite && colour != kBlack)) return -1;
  return 1 + kind + (colour == kBlack ? 6 : 0);
}

// Light squares: a8 and every square whose row and file share parity.
bool isLight(int row, int file) { return (row + file) % 2 == 0; }

// For each older code its current replacement, 0 for other characters.
std::array<unsigned char, 256> olderToCurrent() {
  std::array<unsigned char, 256> table{};
  for (int entry = 0; entry < kCodeEntries; ++entry) {
    table[kOlderCodes[entry].light] = kCurrentCodes[entry].light;
    table[kOlderCodes[entry].dark] = kCurrentCodes[entry].dark;
  }
  return table;
}

constexpr int kDiagramSquares = 64;

}  // namespace

char* eChessFontBoardStr(const Board88Type& board, char* out, std::size_t capacity) {
  if (capacity == 0) return out;
  std::size_t length = 0;
  auto put = [&](char c) {
    if (length + 1 < capacity) out[length++] = c;
  };
  for (int row = 0; row < 8; ++row) {
    for (int file = 0; file < 8; ++file) {
      const int entry = codeEntry(board[squareAt(row, file)]);
      const SquareCodes& codes = kCurrentCodes[entry < 0 ? 0 : entry];
      put(entry < 0 ? '\0' : static_cast<char>(isLight(row, file) ? codes.light : codes.dark));
    }
    put('\r');
    put('\n');
  }
  out[length] = '\0';
  return out;
}

char* eMaybeCorrectOldChessFontInAnnotation(char* text) {
  static const std::array<unsigned char, 256> replacement = olderToCurrent();
  int olderCodes = 0;
  for (const char* c = text; *c; ++c)
    if (replacement[static_cast<unsigned char>(*c)]) ++olderCodes;
  if (olderCodes != kDiagramSquares) return text;
  for (char* c = text; *c; ++c) {
    const unsigned char current = replacement[static_cast<unsigned char>(*c)];
    if (current) *c = static_cast<char>(current);
  }
  return text;
}
