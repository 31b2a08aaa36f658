// The FEN writer.
#include "forsythe_writer.h"

namespace {

using namespace board88;

char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

void writePlacement(const Board88Type& board, const char* pieceLetters, std::string& text) {
  for (int row = 0; row < 8; ++row) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const std::uint8_t cell = board[squareAt(row, file)];
      const int kind = cell & kKindMask;
      // A cell with no colour, or with a kind beyond the pawn, counts as empty, which also keeps
      // kind within the six letters that pieceLetters is indexed by.
      if (!(cell & kColourMask) || kind > kPawn) {
        ++empty;
        continue;
      }
      // The pending run must go out before the letter. A row with a lone white king on file e
      // gives "4", "K" and, after the loop, "3"; a run of zero writes nothing.
      if (empty) text += static_cast<char>('0' + empty);
      empty = 0;
      const char letter = pieceLetters[kind];
      text += (cell & kColourMask) == kWhite ? letter : lowerCase(letter);
    }
    if (empty) text += static_cast<char>('0' + empty);
    if (row < 7) text += '/';
  }
}

void writeCastling(std::uint8_t rights, std::string& text) {
  const std::size_t start = text.size();
  if (rights & kWhiteKingSide) text += 'K';
  if (rights & kWhiteQueenSide) text += 'Q';
  if (rights & kBlackKingSide) text += 'k';
  if (rights & kBlackQueenSide) text += 'q';
  if (text.size() == start) text += '-';
}

void writeEnPassant(const Board88Type& board, std::string& text) {
  const int advanced = board[kEnPassantCell];
  // The cell holds the square the pawn stands on, not the one it passed, and it must be known to
  // be on the board before it is used as an index.
  if (advanced == kNoSquare || !onBoard(advanced) || (board[advanced] & kKindMask) != kPawn ||
      !(board[advanced] & kColourMask)) {
    text += '-';
    return;
  }
  // The square behind the pawn, seen from its own side.
  const int passed = advanced + ((board[advanced] & kColourMask) == kWhite ? 16 : -16);
  // Row 0 is rank 8, so rows grow towards white's side: a white pawn on e4 is in row 4, adding 16
  // leads to row 5, and '8' - 5 gives "e3".
  text += static_cast<char>('a' + fileOf(passed));
  text += static_cast<char>('8' - rowOf(passed));
}

}  // namespace

std::string eBoardToForsythe(const Board88Type& board, std::uint8_t side, int moveNumber,
                             const char* pieceLetters) {
  if (!pieceLetters) pieceLetters = ForsytheSymbols;
  std::string text;
  writePlacement(board, pieceLetters, text);
  text += side == kWhite ? " w " : " b ";
  writeCastling(board[kCastlingCell], text);
  text += ' ';
  writeEnPassant(board, text);
  text += " 0 " + std::to_string(moveNumber);
  return text;
}
