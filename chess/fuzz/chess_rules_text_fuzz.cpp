// The FEN reader and the move-text matcher on any bytes. The input is a FEN
// text, a line feed and typed text. Every position the reader accepts must
// read back the same from the FEN writer's text and survive the generator
// and every make and take-back unchanged, and every legal move must be
// written in every notation kind.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "chess_rules.h"
#include "forsythe_writer.h"
#include "move_notation.h"
#include "move_text_reading.h"

namespace {

void checkMakeAndTakeBack(const Board88Type& board, const CHESSMOVE* list, int count) {
  for (int i = 0; i < count; ++i) {
    Board88Type work = board;
    CHESSMOVE move = list[i];
    eMakeMove(move, work);
    eUnMakeMove(move, work);
    if (std::memcmp(work.cell, board.cell, sizeof board.cell) != 0) std::abort();
  }
}

void matchTypedText(const std::string& typed, const Board88Type& board, const CHESSMOVE* list, int count) {
  for (int kind = 0; kind < kNotationKindCount; ++kind) {
    std::uint8_t matched[kMoveListCapacity];
    int matchCount = 0;
    int firstIndex = 0;
    int fullMatch = 0;
    FindMatchingMoves(typed.c_str(), board, list, count, kind, matched, &matchCount, false, &firstIndex, false,
                      &fullMatch);
    eFindMatchingMoves(typed.c_str(), board, list, count, kind, matched, &matchCount, &firstIndex, &fullMatch);
    char text[16] = {};
    char squares[kMatchSquaresSize];
    int rejected = 0;
    for (unsigned char key : typed)
      eProcessMoveChar(text, sizeof text, key, board, list, count, kind, true, &matchCount, squares, &firstIndex,
                       &fullMatch, &rejected);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t lineEnd = input.find('\n');
  const std::string fen = input.substr(0, lineEnd);
  const std::string typed = lineEnd == std::string::npos ? "" : input.substr(lineEnd + 1);

  Board88Type board;
  std::uint8_t side = board88::kWhite;
  int moveNumber = 1;
  if (eForsytheToBoard(fen.c_str(), board, side, moveNumber) != 0) return 0;

  Board88Type again;
  std::uint8_t sideAgain = 0;
  int moveNumberAgain = 0;
  const std::string written = eBoardToForsythe(board, side, moveNumber);
  if (eForsytheToBoard(written.c_str(), again, sideAgain, moveNumberAgain) != 0) std::abort();
  if (std::memcmp(again.cell, board.cell, sizeof board.cell) != 0 || sideAgain != side ||
      moveNumberAgain != moveNumber)
    std::abort();

  const Board88Type before = board;
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  std::uint16_t legalCount = 0;
  eGenerateLegalMoves(board, list, count, legalCount, side, 1);
  if (std::memcmp(before.cell, board.cell, sizeof board.cell) != 0) std::abort();
  checkMakeAndTakeBack(board, list, count);
  eGenerateOnlyLegalMoves(board, list, count, side);
  for (int i = 0; i < count; ++i) {
    for (int kind = 0; kind < kNotationKindCount; ++kind) {
      char text[kMoveTextSize];
      eNotateMove(board, list[i], side, kind, text);
    }
  }
  matchTypedText(typed, board, list, count);
  return 0;
}
