// Helpers shared by the tests of the search board, move generators,
// transposition table and move ordering.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board.h"
#include "core/tests/fatal_text.h"
#include "core/ccc.h"
#include "core/gamefile.h"
#include "eval.h"
#include "movegen.h"
#include "trans.h"

namespace board_test {

// Expects the call to end in the fatal error with the text.
template <class Call>
void ExpectFatal(Call call, const char* text) {
  EXPECT_EQ(FatalText(call), text);
}

inline constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
inline constexpr const char* kKiwipeteFen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
inline constexpr const char* kEndgameFen = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -";
inline constexpr const char* kPromotionFen = "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1";
inline constexpr const char* kTalkchessFen = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8";
// The same with a pawn on d2 (counts from an independent engine's perft).
inline constexpr const char* kTalkchessD2Fen = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPPPNnPP/RNBQK2R w KQ - 1 8";

// Makes the keys once for the whole test program.
inline void EnsureKeys() {
  if (!RandTableSet()) TransInit(1 << 20);
  ScanInit();
}

// A piece-square table with values in every cell, different per piece index.
inline void FillPlanTables(uint32_t seed) {
  std::mt19937 random(seed);
  for (int index = 0; index < 12; ++index) {
    PlanWood[index] = 100 + 50 * (index / 2);
    for (int square = 0; square < 80; ++square) {
      PlanPcsq[index][square] = static_cast<int8_t>(static_cast<int>(random() % 255) - 127);
      PlanBoth[index][square] = PlanPcsq[index][square] + PlanWood[index];
    }
  }
}

// The piece-square sum of a position, white minus black, from its board.
inline int32_t PcsqFromScratch(const posi& p) {
  int32_t sum = 0;
  for (int square = 0; square < 80; ++square) {
    const uint8_t code = p.board()[square];
    if (code == kEmpty || code == kRim) continue;
    const int value = PlanPcsq[PieceIndex(code)][square];
    sum += CccIsWhite(code) ? value : -value;
  }
  return sum;
}

// The squares of one piece list, in ascending order.
inline std::vector<uint8_t> SortedList(const posi& p, int index) {
  std::vector<uint8_t> squares;
  for (const uint8_t* s = p.list(index); *s; ++s) squares.push_back(*s);
  std::sort(squares.begin(), squares.end());
  return squares;
}

// The fields a move keeps incrementally (board, state, material, keys,
// piece lists, piece-square sum, stage and development) against a board
// built from scratch.
inline ::testing::AssertionResult SameAsScratch(const posi& made, const posi& scratch, int nonpx) {
  auto differs = [](const char* field) { return ::testing::AssertionFailure() << field << " differs"; };
  if (std::memcmp(made.cells, scratch.cells, sizeof made.cells) != 0) return differs("board");
  if (made.nonpx != nonpx) return differs("nonpx");
  if (made.eps != scratch.eps) return differs("eps");
  if (made.flg != scratch.flg) return differs("flg");
  if (made.chk != scratch.chk) return differs("chk");
  if (made.wood[0] != scratch.wood[0] || made.wood[1] != scratch.wood[1]) return differs("material");
  if (made.hash_lo != scratch.hash_lo || made.hash_hi != scratch.hash_hi) return differs("hash");
  if (made.pawn_hash != scratch.pawn_hash) return differs("pawn hash");
  for (int index = 0; index < 12; ++index)
    if (SortedList(made, index) != SortedList(scratch, index)) return differs("piece list");
  if (made.pcsq != PcsqFromScratch(scratch)) return differs("pcsq");
  for (int stage = 0; stage < 3; ++stage)
    if (made.stage[stage] != scratch.stage[stage]) return differs("stage");
  if (made.development != scratch.development) return differs("development");
  return ::testing::AssertionSuccess();
}

inline cccpos CoreFromFen(const char* fen) {
  cccpos pos;
  CccFenToPos(fen, &pos);
  return pos;
}

// Sets the search stack to a FEN position, with the piece-square sum made.
inline posi* SpineFromFen(const char* fen) {
  EnsureKeys();
  const cccpos pos = CoreFromFen(fen);
  CccpToSpine(&pos);
  Spine.pos[0].pcsq = PcsqFromScratch(Spine.pos[0]);
  return &Spine.pos[0];
}

inline std::vector<uint32_t> SortedMoves(const uint32_t* list, int n) {
  std::vector<uint32_t> moves(list, list + n);
  std::sort(moves.begin(), moves.end());
  return moves;
}

inline std::vector<uint32_t> CoreLegal(const cccpos& pos) {
  CccMoveCode list[kCccMoveListSize];
  const int n = CccGenLegal(&pos, list);
  return std::vector<uint32_t>(list, list + n);
}

inline std::vector<std::string> Xboard(const uint32_t* list, int n) {
  std::vector<std::string> texts;
  for (int i = 0; i < n; ++i) texts.emplace_back(CccSMoveXboard(list[i]));
  return texts;
}

// Positions of seeded random games from the given starts, every position of
// every game: the core position of each ply.
inline std::vector<cccpos> RandomGamePositions(const std::vector<const char*>& fens, int games, int plies,
                                               uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<cccpos> positions;
  for (int g = 0; g < games; ++g) {
    cccpos pos = CoreFromFen(fens[g % fens.size()]);
    for (int ply = 0; ply < plies; ++ply) {
      positions.push_back(pos);
      const std::vector<uint32_t> moves = CoreLegal(pos);
      if (moves.empty()) break;
      CccMove(&pos, moves[random() % moves.size()], nullptr);
    }
  }
  return positions;
}

// Collects printer output into one text.
inline std::string& PrintedText() {
  static std::string text;
  return text;
}
inline int PrintInto(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  PrintedText() += buffer;
  return n;
}

}  // namespace board_test
