// Helpers shared by the chess-core tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ccc.h"
#include "gamefile.h"

inline constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
inline constexpr const char* kKiwipeteFen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
inline constexpr const char* kEndgameFen = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -";
inline constexpr const char* kPromotionFen = "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1";

inline cccpos PositionFromFen(const char* fen) {
  cccpos pos;
  CccFenToPos(fen, &pos);
  return pos;
}

inline std::vector<CccMoveCode> LegalMoves(const cccpos& pos) {
  CccMoveCode list[kCccMoveListSize];
  const int n = CccGenLegal(&pos, list);
  return std::vector<CccMoveCode>(list, list + n);
}

// The legal moves in coordinate notation, in generation order.
inline std::vector<std::string> LegalXboard(const cccpos& pos) {
  std::vector<std::string> texts;
  for (CccMoveCode move : LegalMoves(pos)) texts.emplace_back(CccSMoveXboard(move));
  return texts;
}

inline uint64_t CorePerftCount(const cccpos& pos, int depth) {
  CccMoveCode list[kCccMoveListSize];
  const int n = CccGenLegal(&pos, list);
  if (depth <= 1) return static_cast<uint64_t>(n);
  uint64_t leaves = 0;
  for (int i = 0; i < n; ++i) {
    cccpos next;
    CccMove(const_cast<cccpos*>(&pos), list[i], &next);
    leaves += CorePerftCount(next, depth - 1);
  }
  return leaves;
}

// Plays coordinate moves from a position; fails the test on an illegal one.
inline CccMoveCode FindXboardMove(const cccpos& pos, const std::string& text) {
  for (CccMoveCode move : LegalMoves(pos))
    if (text == CccSMoveXboard(move)) return move;
  return 0;
}

// A game from a FEN with the given coordinate moves played; it stands after
// the last of them.
inline cccgame GameFromMoves(const char* fen, const std::vector<std::string>& moves) {
  cccgame game;
  CccNewGame(&game);
  CccFenToPos(fen, &game.start);
  cccpos pos = game.start;
  for (const std::string& text : moves) {
    const CccMoveCode move = FindXboardMove(pos, text);
    if (move == 0) {
      ADD_FAILURE() << "illegal move " << text;
      break;
    }
    game.moves[game.total++] = move;
    CccMove(&pos, move, nullptr);
  }
  game.cur = game.total;
  game.pos = pos;
  return game;
}
