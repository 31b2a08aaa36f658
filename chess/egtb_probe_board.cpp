// The prober's entry point for the game's 0x88 board.
#include <string>

#include "board88.h"
#include "egtb_probe.h"

namespace {

// The board as FEN text with move number 1, English piece letters.
std::string BoardFen(const Board88Type& board, int side) {
  namespace b = board88;
  static const char kLetters[] = "KQRBNP";
  std::string fen;
  for (int row = 0; row < 8; ++row) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const uint8_t cell = board[b::squareAt(row, file)];
      if (!(cell & b::kColourMask)) {
        ++empty;
        continue;
      }
      if (empty) fen += static_cast<char>('0' + empty);
      empty = 0;
      const char letter = kLetters[(cell & b::kKindMask) % 6];
      fen += (cell & b::kColourMask) == b::kWhite ? letter : static_cast<char>(letter + 32);
    }
    if (empty) fen += static_cast<char>('0' + empty);
    if (row < 7) fen += '/';
  }
  fen += side == b::kWhite ? " w " : " b ";
  const uint8_t rights = board[b::kCastlingCell];
  std::string castling;
  if (rights & b::kWhiteKingSide) castling += 'K';
  if (rights & b::kWhiteQueenSide) castling += 'Q';
  if (rights & b::kBlackKingSide) castling += 'k';
  if (rights & b::kBlackQueenSide) castling += 'q';
  fen += castling.empty() ? "-" : castling;
  const int doubled = board[b::kEnPassantCell];
  if (doubled != b::kNoSquare && b::onBoard(doubled) && (board[doubled] & b::kKindMask) == b::kPawn) {
    // The square the pawn passed: behind it as seen from its own side.
    const int passed = doubled + ((board[doubled] & b::kColourMask) == b::kWhite ? 16 : -16);
    fen += ' ';
    fen += static_cast<char>('a' + b::fileOf(passed));
    fen += static_cast<char>('8' - b::rowOf(passed));
  } else {
    fen += " -";
  }
  return fen + " 0 1";
}

}  // namespace

bool EgioGetPositionValueFromBoard(const Board88Type& board, int side, int32_t* value) {
  *value = 0x7FFFFFFF;
  int men = 0;
  for (int square = 0; square < 128; ++square)
    if (board88::onBoard(square) && (board[square] & board88::kColourMask)) ++men;
  if (men > kEgioMaxMen) return false;
  if (men == 2) {
    *value = 0;
    return true;
  }
  return EgioPositionValueFromFen(BoardFen(board, side).c_str(), value);
}
