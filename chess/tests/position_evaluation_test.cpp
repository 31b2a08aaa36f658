/*
 * Checks how a position is turned into numbers (material, mobility, pawn structure, king
 * distances) and how two such evaluations plus the moves between them become a sequence result, a
 * sentence or diagram commands. Positions enter as FEN, pass through positionFromFen, and reach
 * eEvaluateBoard; a before and an after evaluation then feed eEvaluateSequence. Tests with a line
 * of moves play it on a copy, because the functions under test take the starting board. The active
 * diagram overlays and the analysis thresholds outlive a call, so one test resets the former first
 * and another restores the latter at its end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chess_rules_test_support.h"
#include "diagram_commands.h"
#include "position_evaluation.h"
#include "text_fixture.h"

using namespace board88;

namespace {

// Slots of the per-side arrays in the evaluation types. Parameters and fields that hold a colour,
// such as weakerSide, are compared with kBlack and kWhite instead, so the two kinds must not be
// mixed.
constexpr int kBlackIndex = 0;
constexpr int kWhiteIndex = 1;

BoardEvalType evaluate(const std::string& fen) {
  // Passed on without initialisation: eEvaluateBoard itself has to set the fields that the tests
  // read.
  BoardEvalType eval;
  eEvaluateBoard(positionFromFen(fen).board, eval);
  return eval;
}

TEST(PositionEvaluation, InitialPosition) {
  const BoardEvalType eval = evaluate("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  // Slots 1 to 5 count queen, rooks, bishops, knights and pawns. Slot 0 stays 0 although each side
  // has its king on the board.
  const std::uint8_t expectedCounts[6] = {0, 1, 2, 2, 2, 8};
  for (int side : {kBlackIndex, kWhiteIndex}) {
    EXPECT_EQ(std::memcmp(eval.pieceCount[side], expectedCounts, 6), 0) << side;
    // 9 for the queen, 2 x 5 for the rooks, 4 x 3 for bishops and knights and 8 x 1 for the pawns
    // make 39; the king adds nothing.
    EXPECT_EQ(eval.material[side], 39);
    // A king on e1 is three ranks from e4, and one on e8 three from e5.
    EXPECT_EQ(eval.kingCentreDistance[side], 3);
    EXPECT_EQ(eval.pawnCount[side], 8);
  }
  // These scores are compared between the sides rather than with a constant: the position is a
  // mirror image, so any difference would mean that one colour is scored by other rules.
  EXPECT_EQ(eval.mobility[kBlackIndex], eval.mobility[kWhiteIndex]);
  EXPECT_EQ(eval.kingPressure[kBlackIndex], eval.kingPressure[kWhiteIndex]);
  EXPECT_EQ(eval.pawnScore[kBlackIndex], eval.pawnScore[kWhiteIndex]);
  EXPECT_EQ(eval.kingDistance, 7);
  EXPECT_EQ(eval.insufficientMaterial, 0);
  EXPECT_EQ(eval.matingMaterial, 0);
  // With 39 against 39 nobody is weaker; a tie is reported as white.
  EXPECT_EQ(eval.weakerSide, kWhite);
}

// insufficientMaterial holds for bare kings and for a lone bishop, but not for two knights.
// matingMaterial needs a rook's worth against a bare king: one white pawn on a2 is enough to
// switch it off.
TEST(PositionEvaluation, MaterialFlags) {
  const BoardEvalType bishop = evaluate("4k3/8/8/8/8/8/8/2B1K3 w - - 0 1");
  EXPECT_EQ(bishop.insufficientMaterial, 1);
  EXPECT_EQ(bishop.matingMaterial, 0);
  EXPECT_EQ(bishop.weakerSide, kBlack);
  EXPECT_EQ(evaluate("4k3/8/8/8/8/8/8/1NN1K3 w - - 0 1").insufficientMaterial, 0);
  EXPECT_EQ(evaluate("4k3/8/8/8/8/8/8/4K3 w - - 0 1").insufficientMaterial, 1);
  const BoardEvalType rook = evaluate("4k2r/8/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(rook.matingMaterial, 1);
  EXPECT_EQ(rook.weakerSide, kWhite);
  EXPECT_EQ(rook.insufficientMaterial, 0);
  EXPECT_EQ(evaluate("4k2r/8/8/8/8/8/P7/4K3 w - - 0 1").matingMaterial, 0);
  EXPECT_EQ(evaluate("4k3/8/8/8/8/8/8/3BK3 w - - 0 1").matingMaterial, 0);  // a bishop is not a rook's worth
}

// One row of the mobility table. Both expected numbers are white's; black's mobility is expected
// to be 0 in each row.
struct MobilityCase {
  const char* name;
  const char* fen;
  int whiteMobility;
  int whitePressure;
};

class Mobility : public testing::TestWithParam<MobilityCase> {};

TEST_P(Mobility, ScoresSquaresAndTheKingZone) {
  const BoardEvalType eval = evaluate(GetParam().fen);
  EXPECT_EQ(eval.mobility[kWhiteIndex], GetParam().whiteMobility);
  EXPECT_EQ(eval.kingPressure[kWhiteIndex], GetParam().whitePressure);
  // Black has a king and, in one row, a pawn on d5, so this also shows that neither adds to
  // mobility. That pawn does cut the white queen's score from 10 to 7, since her walk up the file
  // ends there.
  EXPECT_EQ(eval.mobility[kBlackIndex], 0);
}

// Square values for white with weight 8: rank bonus (rank 6: 1, ranks 7
// and 8: 3) plus 8, 5 or 2 toward the centre.
INSTANTIATE_TEST_SUITE_P(
    Pieces, Mobility,
    testing::Values(MobilityCase{"CentralKnight", "k7/8/8/8/3N4/8/8/7K w - - 0 1", 10, 0},
                    MobilityCase{"RookOnTheKingsFile", "k7/8/8/8/8/8/8/R1N4K w - - 0 1", 7, 4},
                    MobilityCase{"QueenSumIsQuartered", "k7/8/8/8/8/8/8/3Q3K w - - 0 1", 10, 0},
                    MobilityCase{"BlockerHalvesTheRest", "k7/8/8/8/3N4/8/8/3Q3K w - - 0 1", 17, 0},
                    MobilityCase{"PawnEndsTheWalk", "k7/8/8/3p4/8/8/8/3Q3K w - - 0 1", 7, 0}),
    [](const testing::TestParamInfo<MobilityCase>& info) { return std::string(info.param.name); });

struct PawnScoreCase {
  const char* name;
  const char* fen;
  int whiteScore;
};

class PawnScores : public testing::TestWithParam<PawnScoreCase> {};

// The score is a sum over the side's pawns. A lone isolated pawn on a2 scores -20, but the same
// pawn scores 0 - 68 once a second one stands on its file, so doubling costs an isolated pawn 48
// more. With a neighbour on the d file, the doubled c pawns lose 8 each instead: 13 + 4 + 24 = 41.
TEST_P(PawnScores, SumsEachPawn) { EXPECT_EQ(evaluate(GetParam().fen).pawnScore[kWhiteIndex], GetParam().whiteScore); }

// Every pawn below is passed (no black pawns).
INSTANTIATE_TEST_SUITE_P(
    Structures, PawnScores,
    testing::Values(PawnScoreCase{"LoneIsolated", "4k3/8/8/8/8/8/P7/4K3 w - - 0 1", -20},
                    // a3: 10 - 68; a2: 0 - 68
                    PawnScoreCase{"DoubledIsolated", "4k3/8/8/8/8/P7/P7/4K3 w - - 0 1", -126},
                    // c3: 8 + 10 + 3 - 8; c2: 6 + 6 - 8; d2: 15 + 6 + 3
                    PawnScoreCase{"DoubledNotIsolated", "4k3/8/8/8/8/2P5/2PP4/4K3 w - - 0 1", 41}),
    [](const testing::TestParamInfo<PawnScoreCase>& info) { return std::string(info.param.name); });

TEST(PositionEvaluation, PawnStructureDiagram) {
  // Overlays left active by an earlier test would change what eDiagramClearActive returns below.
  eDiagramResetState();
  const Board88Type board = positionFromFen("4k3/7p/8/8/3P4/4P3/P7/4K3 w - - 0 1").board;
  BoardEvalType eval{};
  char out[256];
  EvaluateAndDiagramPawnStructure(board, &eval, kWhite, 0, out, sizeof out);
  // Each white pawn gets a ghost first. Then come the squares ahead of each pawn, listed from the
  // eighth rank down, the arrow from e3 to the pawn it protects on d4, and the square b2 beside
  // the isolated a2 pawn.
  EXPECT_STREQ(out,
               "{G:WPd4}{G:WPe3}{G:WPa2}{H:d8d7d6d5}{H:e8e7e6e5e4}{A:We3d4}{H:a8a7a6a5a4a3}{H:b2}");
  // The d4 and e3 pawns bring 48 and 37, and the a2 pawn the same -20 as in the LoneIsolated row.
  EXPECT_EQ(eval.pawnScore[kWhiteIndex], 48 + 37 - 20);
  // Both sides are scored although the diagram was asked for white alone.
  EXPECT_EQ(eval.pawnScore[kBlackIndex], -20);
  EXPECT_EQ(eval.pawnCount[kWhiteIndex], 3);
  char clear[16];
  // After a call with 0 as its flag, clearing emits only {C}. The black call below passes 1, and
  // then the ghosts are cleared too, which adds {O}.
  EXPECT_STREQ(eDiagramClearActive(1, clear, sizeof clear), "{C}");
  eDiagramPawnStructure(board, kBlack, 1, out, sizeof out);
  EXPECT_STREQ(out, "{G:BPh7}{H:h6h5h4h3h2h1}{H:g7}");
  EXPECT_STREQ(eDiagramClearActive(1, clear, sizeof clear), "{C}{O}");
}

// Evaluations of two positions standing for the position before and after a line.
SequenceEvalType compare(const std::string& before, const std::string& after, std::uint8_t colour) {
  SequenceEvalType seq{};
  const BoardEvalType first = evaluate(before);
  const BoardEvalType second = evaluate(after);
  // The line is null with a length of 0, so what these tests check has to come from the board and
  // the two evaluations.
  eEvaluateSequence(positionFromFen(before).board, first, second, nullptr, 0, colour, seq);
  return seq;
}

// The flag asks that the side gives at least as much as it takes and is still clearly ahead
// afterwards. Giving 5 for 3 counts, taking 5 for 3 does not, and the same trade seen by the side
// behind does not.
TEST(PositionEvaluation, EvenTradeWhileAhead) {
  // White queen and rook against a rook; then a queen against nothing.
  EXPECT_EQ(compare("r3k3/8/8/8/8/8/8/QR2K3 w - - 0 1", "4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", kWhite).evenTradeWhileAhead, 1);
  // White gives a rook for a knight and stays four ahead.
  EXPECT_EQ(compare("rn2k3/8/8/8/8/8/8/QR2K3 w - - 0 1", "r3k3/8/8/8/8/8/8/Q3K3 w - - 0 1", kWhite).evenTradeWhileAhead, 1);
  // White wins a rook for a knight.
  EXPECT_EQ(compare("rr2k3/8/8/8/8/8/8/QN2K3 w - - 0 1", "r3k3/8/8/8/8/8/8/Q3K3 w - - 0 1", kWhite).evenTradeWhileAhead, 0);
  // Both lose a rook; white is level afterwards (three ahead would count).
  EXPECT_EQ(compare("r2qk3/8/8/8/8/8/8/QR2K3 w - - 0 1", "3qk3/8/8/8/8/8/8/Q3K3 w - - 0 1", kWhite).evenTradeWhileAhead, 0);
  // White goes from 17 against 14 to 12 against 9: a rook each is gone and the lead of three
  // remains, which is enough.
  EXPECT_EQ(compare("r2qk3/8/8/8/8/8/8/QR1BK3 w - - 0 1", "3qk3/8/8/8/8/8/8/Q2BK3 w - - 0 1", kWhite).evenTradeWhileAhead, 1);
  // Seen from black, who is behind.
  EXPECT_EQ(compare("r3k3/8/8/8/8/8/8/QR2K3 w - - 0 1", "4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", kBlack).evenTradeWhileAhead, 0);
}

TEST(PositionEvaluation, SequenceCountsLossesAndPromotions) {
  TestPosition position = positionFromFen("1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  // Kept as a copy, because playMoves changes position and eEvaluateSequence needs the board from
  // before the line.
  const Board88Type start = position.board;
  std::vector<CHESSMOVE> line = {legalMove(position.board, kWhite, "a7b8q")};
  BoardEvalType before;
  BoardEvalType after;
  eEvaluateBoard(start, before);
  playMoves(position, {"a7b8q"});
  eEvaluateBoard(position.board, after);
  SequenceEvalType seq{};
  eEvaluateSequence(start, before, after, line.data(), 1, kWhite, seq);
  EXPECT_EQ(seq.lost[kWhiteIndex][kPawn], 0);  // the pawn became the queen
  EXPECT_EQ(seq.gained[kWhiteIndex][kQueen], 1);
  EXPECT_EQ(seq.lost[kBlackIndex][kKnight], 1);
  // White gave up nothing for the knight, so there was no trade.
  EXPECT_EQ(seq.evenTradeWhileAhead, 0);
}

// A message with a format set prints its arguments between angle brackets, which makes the nesting
// visible; the others print as a bare triple. In [m 17 1 4], the 1 is the number of pieces and the
// 4 is the knight's slot.
TEST(PositionEvaluation, MaterialSequenceSentence) {
  FixtureTexts texts;
  texts.setFormat(52);
  texts.setFormat(53);
  texts.setFormat(56);
  TestPosition position = positionFromFen("4k3/8/2b5/3n4/8/4N3/8/4K3 w - - 0 1");
  // Pieces won alone: the phrase says no pieces given follow it.
  const CHESSMOVE capture = legalMove(position.board, kWhite, "e3d5");
  char out[512];
  MaterialSequenceStr(position.board, kWhite, &capture, 1, out, sizeof out);
  EXPECT_STREQ(out, "[m 35 50 0] [m 52 2 116 <[m 56 1 214 <[m 17 1 4]>]>]");
  // Won and given: each phrase knows the other is there.
  TestPosition replay = position;
  std::vector<CHESSMOVE> trade;
  for (const char* move : {"e3d5", "c6d5"}) {
    trade.push_back(legalMove(replay.board, replay.side, move));
    playMoves(replay, {move});
  }
  MaterialSequenceStr(position.board, kWhite, trade.data(), 2, out, sizeof out);
  // The number after 52 or 53 is 1 when both phrases are present and 2 when one stands alone. In
  // message 56 the last number is 114 while given pieces still follow and 214 at the end of the
  // sentence.
  EXPECT_STREQ(out, "[m 35 50 0] [m 52 1 116 <[m 56 1 114 <[m 17 1 4]>]>] [m 53 1 216 <[m 56 2 214 <[m 17 1 4]>]>]");
  // Given alone: the phrase follows no pieces won.
  const TestPosition loss = positionFromFen("4k3/8/8/3n4/8/8/2N5/4K3 w - - 0 1");
  replay = loss;
  trade.clear();
  for (const char* move : {"c2b4", "d5b4"}) {
    trade.push_back(legalMove(replay.board, replay.side, move));
    playMoves(replay, {move});
  }
  MaterialSequenceStr(loss.board, kWhite, trade.data(), 2, out, sizeof out);
  EXPECT_STREQ(out, "[m 35 50 0] [m 53 2 216 <[m 56 2 214 <[m 17 1 4]>]>]");
  // position is still the starting board, since the trades were played on replay. A move that wins
  // and loses nothing changes the opening message from 50 to 51 and gets message 140 in place of
  // the phrases.
  const CHESSMOVE quiet = legalMove(position.board, kWhite, "e3c4");
  MaterialSequenceStr(position.board, kWhite, &quiet, 1, out, sizeof out);
  EXPECT_STREQ(out, "[m 35 51 0] [m 140 0 0]");
}

TEST(PositionEvaluation, LineTakenBackOnTheDiagram) {
  TestPosition position = positionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  std::vector<CHESSMOVE> line;
  TestPosition replay = position;
  for (const char* text : {"e2e4", "d7d5", "e4d5"}) {
    line.push_back(legalMove(replay.board, replay.side, text));
    playMoves(replay, {text});
  }
  char out[256];
  // Moves are taken back from the last to the first. Undoing e4d5 slides the pawn back to e4 and
  // then puts the captured black pawn on d5 again, so that the next step can slide it to d7.
  EXPECT_STREQ(eDiagrammedUnMoveHistory(position.board, line.data(), 3, 0, out, sizeof out),
               "{S:d5e4}{P:BPd5}{S:d5d7}{S:e4e2}");
  // With 1 as the fourth argument the first move stays on the board, so the slide from e4 to e2 is
  // missing.
  EXPECT_STREQ(eDiagrammedUnMoveHistory(position.board, line.data(), 3, 1, out, sizeof out),
               "{S:d5e4}{P:BPd5}{S:d5d7}");
  EXPECT_STREQ(eDiagrammedUnMoveHistory(position.board, line.data(), 0, 0, out, sizeof out), "");
}

TEST(PositionEvaluation, ThresholdOverrideKeepsZeroes) {
  const std::int16_t saved[3] = {AnalysisSlightBetter, AnalysisBetter, AnalysisMuchBetter};
  EXPECT_EQ(saved[0], 65);
  EXPECT_EQ(saved[1], 135);
  EXPECT_EQ(saved[2], 450);
  // A zero leaves its threshold as it was; only the middle one changes, from 135 to 200.
  eOverrideAnalysisThresholds(0, 200, 0);
  EXPECT_EQ(AnalysisSlightBetter, 65);
  EXPECT_EQ(AnalysisBetter, 200);
  EXPECT_EQ(AnalysisMuchBetter, 450);
  // The thresholds are global, so later tests would see 200. The checks above are EXPECT, not
  // ASSERT, so this line is reached even when one of them fails.
  eOverrideAnalysisThresholds(saved[0], saved[1], saved[2]);
}

// Positions outside normal play must evaluate as well: nine queens on one side, a board without
// kings, and bare kings.
TEST(PositionEvaluation, UnusualMaterialEvaluates) {
  for (const char* fen : {"QQQQQQQQ/8/8/8/3k4/8/8/Q6K w - - 0 1", "8/8/8/8/8/8/8/8 w - - 0 1",
                          "4k3/8/8/8/8/8/8/4K3 w - - 0 1"}) {
    const BoardEvalType eval = evaluate(fen);
    EXPECT_GE(eval.mobility[kWhiteIndex], 0) << fen;
  }
  // Nine queens at 9 each; the king adds nothing.
  EXPECT_EQ(evaluate("QQQQQQQQ/8/8/8/3k4/8/8/Q6K w - - 0 1").material[kWhiteIndex], 81);
}

}  // namespace
