// The search board: conversion from the core, making moves and null moves
// against boards built from scratch, game stage, attack tables and dumps.
#include <gtest/gtest.h>

#include <iterator>

#include "board_test_util.h"

using namespace board_test;

namespace {

// Compares an incrementally kept position with one built from scratch.
void ExpectSamePosition(const posi& made, const posi& scratch, int nonpx, const std::string& where) {
  EXPECT_TRUE(SameAsScratch(made, scratch, nonpx)) << where;
  EXPECT_EQ(made.scanned, 0) << where;
}

posi ScratchOf(const cccpos& pos) {
  CccpToSpine(&pos);
  return Spine.pos[0];
}

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureKeys();
    FillPlanTables(7);
  }
};

TEST_F(BoardTest, TablesFollowTheSquareGeometry) {
  EXPECT_EQ(Diff(1, 78), kDiffDiagonal | 0);     // a1-h8: +11
  EXPECT_EQ(Diff(78, 1), kDiffDiagonal | 1);     // -11
  EXPECT_EQ(Diff(8, 71), kDiffDiagonal | 2);     // h1-a8: +9
  EXPECT_EQ(Diff(5, 75), kDiffOrthogonal | 4);   // e1-e8: +10
  EXPECT_EQ(Diff(8, 1), kDiffOrthogonal | 7);    // h1-a1: -1
  EXPECT_EQ(Diff(1, 22), kDiffKnight | 8);       // a1-b3: +21
  EXPECT_EQ(Diff(22, 14), kDiffKnight | 15);     // b3-d2: -8
  EXPECT_EQ(Diff(1, 24), 0);                     // a1-d3: no relation
  EXPECT_EQ(m_a[1], 0xFE);
  EXPECT_EQ(m_a[5], 0xFC);
  EXPECT_EQ(m_a[8], 0xFD);
  EXPECT_EQ(m_a[71], 0xFB);
  EXPECT_EQ(m_a[75], 0xF3);
  EXPECT_EQ(m_a[78], 0xF7);
  EXPECT_EQ(m_a[44], 0xFF);
  EXPECT_EQ(m_a[10], 0);
  EXPECT_EQ(m_a[9], 0);
}

TEST_F(BoardTest, StartPositionFromTheCore) {
  const posi& p = *SpineFromFen(kStartFen);
  EXPECT_EQ(p.flg, 0x1F);
  EXPECT_EQ(p.chk, 0);
  EXPECT_EQ(p.eps, 0);
  EXPECT_EQ(p.wking(), 5);
  EXPECT_EQ(p.zking(), 75);
  EXPECT_EQ(SortedList(p, kIdxWN), (std::vector<uint8_t>{2, 7}));
  EXPECT_EQ(SortedList(p, kIdxZP), (std::vector<uint8_t>{61, 62, 63, 64, 65, 66, 67, 68}));
  // 8 pawns, 2 knights, 2 bishops, 2 rooks, 1 queen.
  EXPECT_EQ(p.wood[0], 0x12228u);
  EXPECT_EQ(p.wood[1], 0x12228u);
  EXPECT_EQ(p.stage[0], 256);
  EXPECT_EQ(p.stage[1], 0);
  EXPECT_EQ(p.stage[2], 0);
  EXPECT_EQ(p.vpass, kNoValue);
  EXPECT_EQ(p.vposn, kNoValue);
  EXPECT_EQ(p.lists[kListStart[kIdxWP] + 8], 0);
}

TEST_F(BoardTest, ZobristKeysFollowTheGenerator) {
  EXPECT_EQ(RandTable.lo[0][0], 0x12911FA0u);
  EXPECT_EQ(RandTable.lo[0][1], 0xA55BAE82u);
  EXPECT_EQ(RandTable.lo[0][2], 0xB534EFBCu);
  EXPECT_EQ(RandTable.lo[11][79], 0x84A7BC59u);
  EXPECT_EQ(RandTable.hi[0][0], 0x6E28FA04u);
  EXPECT_EQ(RandTable.hi[11][79], 0x06646F9Fu);
}

TEST_F(BoardTest, PosiToCccpRoundTrip) {
  for (const char* fen : {kStartFen, kKiwipeteFen, kPromotionFen, "8/8/8/3pP3/8/8/8/K6k w - d6"}) {
    const cccpos original = CoreFromFen(fen);
    CccpToSpine(&original);
    cccpos back;
    PosiToCccp(&Spine.pos[0], &back);
    EXPECT_EQ(0, std::memcmp(&original, &back, sizeof original)) << fen;
  }
}

// Every move of many seeded random games, made on the search stack, gives
// the same position as the core's position after the same moves.
TEST_F(BoardTest, RandomGamesMatchScratchBoards) {
  std::mt19937 random(2024);
  const char* starts[] = {kStartFen, kKiwipeteFen, kPromotionFen, kEndgameFen, kTalkchessFen};
  for (int game = 0; game < 60; ++game) {
    cccpos pos = CoreFromFen(starts[game % 5]);
    CccpToSpine(&pos);
    Spine.pos[0].pcsq = PcsqFromScratch(Spine.pos[0]);
    std::vector<posi> made;
    std::vector<cccpos> cores;
    std::vector<int> counters;
    int nonpx = 0;
    for (int ply = 0; ply < 160; ++ply) {
      const std::vector<uint32_t> moves = CoreLegal(pos);
      if (moves.empty()) break;
      const uint32_t move = moves[random() % moves.size()];
      const bool resets = CccAt(&pos, CccMoveTo(move)) != kEmpty || CccKindOf(CccAt(&pos, CccMoveFrom(move))) == kPawn;
      nonpx = resets ? 0 : nonpx + 1;
      DoMove(move, 0);
      Spine.pos[0] = Spine.pos[1];
      CccMove(&pos, move, nullptr);
      made.push_back(Spine.pos[0]);
      cores.push_back(pos);
      counters.push_back(nonpx);
    }
    for (size_t i = 0; i < made.size(); ++i)
      ExpectSamePosition(made[i], ScratchOf(cores[i]), counters[i], "game " + std::to_string(game) + " ply " + std::to_string(i));
    if (HasFailure()) return;
  }
}

TEST_F(BoardTest, DoubleStepSetsEnPassantOnlyBesideAnEnemyPawn) {
  SpineFromFen("4k3/8/8/8/5p2/8/P3P3/4K3 w - -");
  DoMove(CccMakeMove(11, 31), 0);  // a2-a4: nothing beside
  EXPECT_EQ(Spine.pos[1].eps, 0);
  DoMove(CccMakeMove(15, 35), 0);  // e2-e4 beside f4
  EXPECT_EQ(Spine.pos[1].eps, 25);
  // The en-passant square enters the row, not the key.
  posi with_eps = Spine.pos[1];
  DoMove(CccMakeMove(15, 25), 0);
  DoMove(CccMakeMove(75, 74), 1);
  DoMove(CccMakeMove(25, 35), 2);
  DoMove(CccMakeMove(74, 75), 3);
  EXPECT_EQ(Spine.pos[4].hash_lo, with_eps.hash_lo);
}

TEST_F(BoardTest, CastlingRightsFollowTheMasks) {
  struct Case {
    const char* fen;
    uint32_t move;
    uint8_t flags_after;
  };
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", CccMakeMove(1, 2), 0x0E},           // Ra1-b1: white long only
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", CccMakeMove(5, 6), 0x0C},           // Ke1-f1: both white rights
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", CccMakeMove(8, 78), 0x05},          // Rh1xh8: white short and black short
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", CccMakeMove(5, 7, kMoveCastle), 0x0C},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", CccMakeMove(75, 73, kMoveCastle), 0x13},
  };
  for (const Case& c : cases) {
    SpineFromFen(c.fen);
    DoMove(c.move, 0);
    EXPECT_EQ(Spine.pos[1].flg, c.flags_after) << c.fen << " " << CccSMoveXboard(c.move);
  }
}

TEST_F(BoardTest, PromotionKeepsKeysAndDropsThePawnHash) {
  SpineFromFen("1r2k3/P7/8/8/8/8/8/4K3 w - -");
  DoMove(CccMakeMove(61, 72, 0x300), 0);  // a7xb8=R
  const posi made = Spine.pos[1];
  const posi scratch = ScratchOf(CoreFromFen("1R2k3/8/8/8/8/8/8/4K3 b - -"));
  ExpectSamePosition(made, scratch, 0, "a7xb8=R");
  EXPECT_EQ(made.pawn_hash, 0u);
  EXPECT_EQ(made.chk, -1);  // the rook on b8 checks along the rank
}

TEST_F(BoardTest, NullMoveFlipsTheSideAndKeepsTheKey) {
  posi* p = SpineFromFen(kKiwipeteFen);
  Scan(p);
  DoNull(0);
  const posi& q = Spine.pos[1];
  EXPECT_EQ(q.flg, p->flg ^ kFlgWhiteToMove);
  EXPECT_EQ(q.hash_lo, p->hash_lo);
  EXPECT_EQ(q.hash_hi, p->hash_hi);
  EXPECT_EQ(q.nonpx, p->nonpx + 1);
  EXPECT_EQ(q.scanned, 1);
  EXPECT_EQ(0, std::memcmp(q.watt, p->watt, sizeof q.watt));
  EXPECT_EQ(Spine.moves[0], kNullMove);
  EXPECT_EQ(Spine.hist_hash[100], p->hash_lo);
  EXPECT_EQ(Spine.hist_state[100], StateWord(p));
}

// The count of plies without capture or pawn move is a byte: it stops at
// 255 instead of starting again at 0.
TEST_F(BoardTest, PlyCounterStopsAtItsLargestValue) {
  SpineFromFen("4k3/8/8/8/8/8/8/R3K3 w - -")->nonpx = 254;
  DoMove(CccMakeMove(1, 11), 0);
  EXPECT_EQ(Spine.pos[1].nonpx, 255);
  DoMove(CccMakeMove(75, 74), 1);
  EXPECT_EQ(Spine.pos[2].nonpx, 255);
  DoNull(2);
  EXPECT_EQ(Spine.pos[3].nonpx, 255);
}

TEST_F(BoardTest, InconsistenciesAreFatal) {
  const char* fen = "4k3/8/8/8/8/8/4P3/4K2R w K -";
  struct Case {
    const char* fen;
    std::vector<uint32_t> moves;  // made from plies 0, 1, ...; 79 a null move
    int first_ply;
    const char* text;
  };
  const Case cases[] = {
      {fen, {CccMakeMove(15, 25)}, kMaxPly - 1, "CheckMove: dep oor"},
      {fen, {CccMakeMove(55, 65)}, 0, "CheckMove: not white piece"},
      {fen, {CccMakeMove(15, 8)}, 0, "CheckMove: not zwart victim"},
      {"4k3/8/8/8/8/8/8/4K2R b K -", {CccMakeMove(75, 76), CccMakeMove(8, 76)}, 0, "CheckMove: victim = ZK"},
      {fen, {CccMakeMove(5, 6), CccMakeMove(15, 25)}, 0, "CheckMove: not zwart piece"},
      {"4k3/4r3/8/8/8/8/8/4K3 b - -", {CccMakeMove(65, 75)}, 0, "CheckMove: not white victim"},
      {"4k3/4r3/8/8/8/8/8/4K3 b - -", {CccMakeMove(65, 5)}, 0, "CheckMove: victim = WK"},
      {fen, {kNullMove}, kMaxPly - 1, "DoNull: dep oor"},
      {"4k3/8/8/8/8/8/8/4K2r w - -", {kNullMove}, 0, "DoNull: in check"},
  };
  for (const Case& c : cases) {
    ExpectFatal(
        [&] {
          SpineFromFen(c.fen);
          int ply = c.first_ply;
          for (uint32_t move : c.moves) move == kNullMove ? DoNull(ply++) : DoMove(move, ply++);
        },
        c.text);
  }
  ExpectFatal([&] { SetStage(SpineFromFen(fen)); }, "SetStage: already set");
  ExpectFatal(
      [&] {
        posi* p = SpineFromFen(fen);
        Scan(p);
        Scan(p);
      },
      "Scan: already scanned");
}

TEST_F(BoardTest, MaterialThatCannotFitItsListsIsFatal) {
  const char* fens[] = {
      "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - -",   // nine pawns
      "4k3/8/8/8/8/QQQ5/PPPPPPP1/4K3 w - -",  // three queens and seven pawns that may promote
      "4k3/8/8/8/8/8/8/3KK3 w - -",          // two kings
  };
  for (const char* fen : fens) ExpectFatal([&] { SpineFromFen(fen); }, "CccpToSpine: too many pieces");
}

TEST_F(BoardTest, GameStageWeights) {
  struct Case {
    const char* fen;
    int opening, middle, end;
  };
  const Case cases[] = {
      {kStartFen, 256, 0, 0},
      // Kings and six pawns: M = 6, t = 336 > 256.
      {"4k3/ppp5/8/8/8/8/PPP5/4K3 w - -", 0, 0, 256},
      // Two rooks and eight pawns: M = 16, t = 256.
      {"r3k3/pppp4/8/8/8/8/PPPP4/R3K3 w - -", 0, 0, 256},
      // Rooks, queens and twelve pawns: M = 8 + 16 + 12 = 36 > 32; rooks and
      // queens at home and the four centre pawns: D = 12, O = 128; t = 96,
      // E = 96 * 128 / 256 = 48.
      {"r2qk3/3pp3/pppp4/8/8/PPPP4/3PP3/R2QK3 w - -", 128, 80, 48},
  };
  for (const Case& c : cases) {
    const posi& p = *SpineFromFen(c.fen);
    EXPECT_EQ(p.stage[0], c.opening) << c.fen;
    EXPECT_EQ(p.stage[1], c.middle) << c.fen;
    EXPECT_EQ(p.stage[2], c.end) << c.fen;
  }
}

TEST_F(BoardTest, GameHistoryKeepsThePositionsBeforeTheRoot) {
  cccgame game;
  CccNewGame(&game);
  const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8", "e2e4"};
  cccpos pos = game.start;
  std::vector<uint32_t> hashes;
  for (const char* text : moves) {
    CccpToSpine(&pos);
    hashes.push_back(Spine.pos[0].hash_lo);
    for (uint32_t move : CoreLegal(pos))
      if (std::string(CccSMoveXboard(move)) == text) game.moves[game.cur++] = move;
    CccMove(&pos, game.moves[game.cur - 1], nullptr);
  }
  game.total = game.cur;
  const posi scratch = ScratchOf(pos);
  CccgToSpine(&game);
  EXPECT_EQ(Spine.pos[0].hash_lo, scratch.hash_lo);
  EXPECT_EQ(Spine.pos[0].nonpx, 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Spine.hist_hash[95 + i], hashes[i]) << i;
  EXPECT_EQ(Spine.hist_hash[94], 0u);
  EXPECT_EQ(Spine.hist_hash[0], 0u);
}

// ---------------------------------------------------------------------------
// Attack tables.

// The contribution of one slider to a target square, from the rules: the
// path runs over empty squares, the enemy king and own sliders of the line's
// kind at full value, over an own queen at value 1 from then on; an own pawn
// on a forward diagonal passes its value to the square right behind it.
int SliderContribution(const uint8_t* board, int from, int to, int value, bool white) {
  const int diff = Diff(from, to);
  const uint8_t code = board[from];
  const int kind = CccKindOf(code);
  const bool diagonal = diff & kDiffDiagonal, orthogonal = diff & kDiffOrthogonal;
  if (!((diagonal && kind != kRook) || (orthogonal && kind != kBishop))) return 0;
  const int step = CccOffset[diff & kDiffIndex];
  const uint8_t enemy_king = white ? kZK : kWK, own_queen = white ? kWQ : kZQ, own_pawn = white ? kWP : kZP;
  const uint8_t own_line = diagonal ? (white ? kWB : kZB) : (white ? kWR : kZR);
  const bool forward = white ? (step == 11 || step == 9) : (step == -11 || step == -9);
  for (int at = from + step; at != to; at += step) {
    const uint8_t c = board[at];
    if (c == kRim) return 0;
    if (c == kEmpty || c == enemy_king || c == own_line) continue;
    if (c == own_queen) {
      value = 1;
      continue;
    }
    return forward && c == own_pawn && at + step == to ? value : 0;
  }
  return value;
}

std::vector<uint8_t> ReferenceAttacks(const posi& p, bool white) {
  std::vector<uint8_t> att(80, 0);
  const uint8_t* board = p.board();
  auto own = [&](uint8_t c) { return white ? CccIsWhite(c) : CccIsBlack(c); };
  for (int to = 0; to < 80; ++to) {
    if (board[to] == kRim) continue;
    const int king = white ? p.wking() : p.zking();
    // The king's bit first: later additions (an x-ray's 1) add to it.
    int sum = (Diff(king, to) & kDiffLine) && CccOffset[Diff(king, to) & kDiffIndex] == to - king ? 1 : 0;
    for (int from = 0; from < 80; ++from) {
      const uint8_t c = board[from];
      if (c == kRim || c == kEmpty || !own(c) || from == to) continue;
      const int diff = to - from;
      switch (CccKindOf(c)) {
        case kKing: break;
        case kPawn: if (diff == (white ? 11 : -11) || diff == (white ? 9 : -9)) sum += 64; break;
        case kKnight: if (Diff(from, to) & kDiffKnight) sum += 16; break;
        case kBishop: sum += SliderContribution(board, from, to, 16, white); break;
        case kRook: sum += SliderContribution(board, from, to, 4, white); break;
        case kQueen: sum += SliderContribution(board, from, to, 2, white); break;
      }
    }
    att[to] = static_cast<uint8_t>(sum);
  }
  return att;
}

TEST_F(BoardTest, ScanMatchesTheRules) {
  const auto positions =
      RandomGamePositions({kStartFen, kKiwipeteFen, kPromotionFen, kEndgameFen, kTalkchessFen,
                           "q2r1rk1/1b1qbppp/8/8/1P6/1Q1B4/PB1R1PPP/N2R2K1 w - -"},
                          30, 80, 99);
  for (const cccpos& pos : positions) {
    CccpToSpine(&pos);
    posi* p = &Spine.pos[0];
    Scan(p);
    ASSERT_EQ(std::vector<uint8_t>(p->watt, p->watt + 80), ReferenceAttacks(*p, true));
    ASSERT_EQ(std::vector<uint8_t>(p->zatt, p->zatt + 80), ReferenceAttacks(*p, false));
    EXPECT_EQ(p->scanned, 1);
  }
}

TEST_F(BoardTest, ScanBattery) {
  // The queen d1 behind the rook d2 keeps its full value beyond the rook.
  posi* p = SpineFromFen("3k4/8/8/8/8/8/3R4/3QK3 w - -");
  Scan(p);
  EXPECT_EQ(p->watt[24], 4 + 2);    // d3: rook and the queen through it
  EXPECT_EQ(p->watt[74], 4 + 2);    // d8: up to the black king, which stops the rays
  EXPECT_EQ(p->watt[14], 1 + 2);    // d2: the king and the queen
  EXPECT_EQ(p->watt[15], 1 + 2 + 4);  // e2: king, queen (diagonal), rook (rank)
  // A bishop's diagonal ends on an own pawn and backs up its capture square.
  p = SpineFromFen("4k3/8/8/8/8/2P5/1B6/4K3 w - -");
  Scan(p);
  EXPECT_EQ(p->watt[23], 16);       // c3 pawn square itself
  EXPECT_EQ(p->watt[34], 16 + 64);  // d4: pawn's capture plus the bishop behind it
  EXPECT_EQ(p->watt[45], 0);        // e5: beyond that, nothing
}

// The tables a position derives from its parent's, after ordinary moves,
// captures, special moves and null moves deep down the stack, equal the
// tables of the same board built from scratch, and so do the bitboards
// kept beside them.
TEST_F(BoardTest, ScanFromTheParentMatchesScanFromScratch) {
  std::mt19937 random(77);
  // The last start has so many minor pieces that an attack byte could wrap
  // past 255, so that its tables are derived without the shortcuts that
  // rest on exact bytes.
  const char* starts[] = {kStartFen,
                          kKiwipeteFen,
                          kPromotionFen,
                          kEndgameFen,
                          kTalkchessFen,
                          "q2r1rk1/1b1qbppp/8/8/1P6/1Q1B4/PB1R1PPP/N2R2K1 w - -",
                          "r1b1k2r/pp3ppp/2n1bn2/8/2NNNN2/2NB1N2/PP1B2PP/R2QK2R w KQkq -"};
  constexpr int kStarts = static_cast<int>(std::size(starts));
  int compared = 0;
  for (int game = 0; game < 140; ++game) {
    SpineFromFen(starts[game % kStarts]);
    for (int ply = 0; ply < kMaxPly - 2; ++ply) {
      posi* p = &Spine.pos[ply];
      if (!p->scanned) Scan(p);
      const int n = GenLegal(p);
      if (n == 0) break;
      if (p->chk == 0 && random() % 8 == 0) {
        p->scanned = 0;  // a null move from a parent scanned only afterwards
        DoNull(ply);
        Scan(p);
      } else {
        DoMove(GenOutput[random() % static_cast<uint32_t>(n)], ply);
      }
      posi* child = p + 1;
      Scan(child);
      posi scratch = *child;
      scratch.scanned = 0;
      Scan(&scratch);  // outside the stack: built from scratch
      uint64_t occupied = 0;
      for (int bit = 0; bit < 64; ++bit)
        if (child->board()[bit / 8 * 10 + bit % 8 + 1] != kEmpty) occupied |= uint64_t{1} << bit;
      ASSERT_EQ(occupied, scratch.occupied) << starts[game % kStarts] << " game " << game << " ply " << ply;
      ASSERT_EQ(child->occupied, scratch.occupied) << starts[game % kStarts] << " game " << game << " ply " << ply;
      for (int side = 0; side < 2; ++side) {
        ASSERT_EQ(child->diagonal_sliders[side], scratch.diagonal_sliders[side]) << "game " << game;
        ASSERT_EQ(child->orthogonal_sliders[side], scratch.orthogonal_sliders[side]) << "game " << game;
      }
      ASSERT_EQ(std::vector<uint8_t>(child->watt, child->watt + 80), std::vector<uint8_t>(scratch.watt, scratch.watt + 80))
          << starts[game % kStarts] << " game " << game << " ply " << ply;
      ASSERT_EQ(std::vector<uint8_t>(child->zatt, child->zatt + 80), std::vector<uint8_t>(scratch.zatt, scratch.zatt + 80))
          << starts[game % kStarts] << " game " << game << " ply " << ply;
      ++compared;
    }
  }
  EXPECT_GT(compared, 3000);
}

TEST_F(BoardTest, PackTablesFromTheirDefinitions) {
  EXPECT_EQ(AttToNum[0xFF], 11);
  EXPECT_EQ(AttToNum[0x08], 2);
  EXPECT_EQ(AttToPack[0x00], 0);
  EXPECT_EQ(AttToPack[0x01], 1);       // king only
  EXPECT_EQ(AttToPack[0x03], 3);       // queen cheapest, two attackers
  EXPECT_EQ(AttToPack[0x08], 5);       // two rooks
  EXPECT_EQ(AttToPack[0x50], 13);      // pawn and minor: pawn cheapest, two attackers
  EXPECT_EQ(AttToPack[0xFF], 15);      // counts stop at four
  auto field = [](int enemy_att, int own_att, int shift) {
    return (PackToAcc[AttToPack[enemy_att] * 16 + AttToPack[own_att]] >> shift) & 3;
  };
  EXPECT_EQ(field(0x00, 0x00, 6), 2);  // a pawn nobody attacks: safe
  EXPECT_EQ(field(0x40, 0x10, 4), 0);  // a minor piece attacked by a pawn: unsafe
  EXPECT_EQ(field(0x10, 0x40, 6), 2);  // a pawn attacked by a minor, defended by a pawn: safe
  EXPECT_EQ(field(0x04, 0x00, 2), 0);  // a rook attacked by a rook, undefended: unsafe
  EXPECT_EQ(field(0x04, 0x02, 2), 1);  // a rook attacked by a rook, defended by the queen: even
  EXPECT_EQ(field(0x08, 0x02, 2), 0);  // two rooks against one defender: unsafe
  EXPECT_EQ(field(0x01, 0x04, 0), 2);  // a queen attacked by the king only, defended: safe
  // A rook attacked by a queen and the king, defended by a pawn: 5 + 1 < 9.
  EXPECT_EQ(field(0x03, 0x40, 2), 2);
}

TEST_F(BoardTest, SafetyOfPiecesStandingAndMoving) {
  // White knight e4 attacked by the black pawn d5 and defended by the pawn f3.
  posi* p = SpineFromFen("4k3/8/8/3p4/4N3/5P2/8/4K3 w - -");
  Scan(p);
  auto field = [](uint8_t acc, int index) { return (acc & IdxToAccMask[index]) >> IdxToAccBit[index]; };
  EXPECT_EQ(field(CalcWCanBe(p, 35), kIdxWN), 0);
  // The black pawn d5: no white piece attacks it.
  EXPECT_EQ(field(CalcZCanBe(p, 44), kIdxZP), 2);
  // The knight moving to d6, which no black piece attacks.
  EXPECT_EQ(field(CalcWCanGo(p, 54, IdxToAtt1[kIdxWN]), kIdxWN), 2);
  // The pawn d5 taking on e4: the pawn f3 attacks the square, and with the
  // pawn's own attack taken off Black has no defender left.
  EXPECT_EQ(field(CalcZCanGo(p, 35, IdxToAtt1[kIdxZP]), kIdxZP), 0);
}

TEST_F(BoardTest, KnightsInTheCornersReadTheRims) {
  posi* p = SpineFromFen("k6N/8/8/8/8/8/8/n6K w - -");
  Scan(p);
  EXPECT_EQ(p->watt[66], 16);  // g7 from h8
  EXPECT_EQ(p->watt[57], 16);  // f6 from h8
  EXPECT_EQ(p->zatt[13], 16);  // c2 from a1
  EXPECT_EQ(p->zatt[22], 16);  // b3 from a1
}

// ---------------------------------------------------------------------------
// Dumps.

TEST_F(BoardTest, DumpFormats) {
  posi* p = SpineFromFen("4k3/8/8/8/8/8/8/R3K3 w Q -");
  Scan(p);
  PrintedText().clear();
  DumpFlg(p, PrintInto);
  EXPECT_EQ(PrintedText(), "\nnonpx =   0\neps   =  ..\nflg   =  11 = c1 .. .. .. wtm\nchk   =  +0\nscanned = 1");

  PrintedText().clear();
  DumpSqr(p, PrintInto);
  // Twelve lists of ten places, even piece indexes on a new line.
  const char* ten = " .. .. .. .. .. .. .. .. .. ..";
  const char* lists[12] = {ten, ten, ten, ten, ten, ten, " a1 .. .. .. .. .. .. .. .. ..", ten, ten, ten,
                           " e1 .. .. .. .. .. .. .. .. ..", " e8 .. .. .. .. .. .. .. .. .."};
  std::string expected;
  for (int index = 0; index < 12; ++index) {
    expected += index % 2 == 0 ? "\n" : "  ";
    expected += lists[index];
  }
  EXPECT_EQ(PrintedText(), expected);

  PrintedText().clear();
  DumpAtt(p, PrintInto);
  EXPECT_EQ(PrintedText().substr(0, 1 + 3 * 8 + 2 + 3 * 8 + 2 + 3 * 8),
            "\n 20 20 20 20 0B 20 20 20   04 00 00 00 00 00 00 00   00 00 00 01 00 01 00 00");

  PrintedText().clear();
  DumpBrd(p, PrintInto);
  const std::string rim_row = "\n 00 00 00 00 00 00 00 00 00 00 RIM RIM RIM RIM RIM RIM RIM RIM RIM RIM";
  const std::string rank1 = "\n 00 16 20 20 20 1A 20 20 20 00 RIM  WR EMP EMP EMP  WK EMP EMP EMP RIM";
  EXPECT_EQ(PrintedText().substr(0, rim_row.size()), rim_row);
  EXPECT_NE(PrintedText().find(rank1), std::string::npos);
  EXPECT_EQ(PrintedText().size(), 12 * rim_row.size());

  PrintedText().clear();
  DumpPos(p, PrintInto, 8);
  EXPECT_EQ(PrintedText().substr(0, 12), "\nnonpx =   0");
}

}  // namespace
