// Positions and moves for the chess library's tests, written as FEN and
// coordinate text ("e2e4", "e7e8n").
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chess_rules.h"
#include "move_text_reading.h"

struct TestPosition {
  Board88Type board{};
  std::uint8_t side = board88::kWhite;
  int moveNumber = 1;
};

// A refused FEN is recorded by EXPECT_EQ together with its text, but the function goes on and
// returns whatever the reader left in the position.
inline TestPosition positionFromFen(const std::string& fen) {
  TestPosition position;
  const int error = eForsytheToBoard(fen.c_str(), position.board, position.side, position.moveNumber);
  EXPECT_EQ(error, 0) << fen;
  return position;
}

// The row counts down from rank 8 and is multiplied by 16, so a8 is 0, e4 is 16 * 4 + 4 = 68 and
// h1 is 119. The name is not checked and must have both characters.
inline int squareFromName(const char* name) { return 16 * ('8' - name[1]) + (name[0] - 'a'); }

// Reverses squareFromName: for 68, the low three bits give 4, file e, and 68 >> 4 gives 4, rank 4.
inline std::string squareName(int square) {
  return {static_cast<char>('a' + (square & 7)), static_cast<char>('8' - (square >> 4))};
}

inline std::string coordinateText(const CHESSMOVE& move) {
  std::string text = squareName(move.from) + squareName(move.to);
  // The kind bits index the string directly, so kind 1 adds q and kind 4 adds n; a promotion with
  // no kind would show as a question mark.
  if (move.flags & moveflags::kPromotion) text += "?qrbn"[move.flags & moveflags::kPromotionKindMask];
  return text;
}

inline std::vector<CHESSMOVE> legalMoves(const Board88Type& board, std::uint8_t colour) {
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(board, list, count, colour);
  return {list, list + count};
}

inline std::vector<std::string> legalMoveTexts(const Board88Type& board, std::uint8_t colour) {
  std::vector<std::string> texts;
  for (const CHESSMOVE& move : legalMoves(board, colour)) texts.push_back(coordinateText(move));
  return texts;
}

// The generated legal move with this coordinate text; fails the test when none.
inline CHESSMOVE legalMove(const Board88Type& board, std::uint8_t colour, const std::string& text) {
  for (const CHESSMOVE& move : legalMoves(board, colour))
    if (coordinateText(move) == text) return move;
  // ADD_FAILURE does not leave the function, so a value-initialised move is still returned to the
  // caller.
  ADD_FAILURE() << "no legal move " << text;
  return CHESSMOVE{};
}

// Plays moves given as coordinate texts, alternating from the position's side.
inline void playMoves(TestPosition& position, const std::vector<std::string>& moves) {
  for (const std::string& text : moves) {
    CHESSMOVE move = legalMove(position.board, position.side, text);
    eMakeMove(move, position.board);
    // The XOR swaps the two colours for the next lookup; moveNumber stays as it was.
    position.side ^= board88::kColourMask;
  }
}
