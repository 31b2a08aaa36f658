/*
 * Checks the texts that present moves to a player: tags in square brackets for a move in words or
 * by voice, and commands in braces for the diagram. The fixture begins and ends with a reset
 * diagram state, so no test depends on what another left behind, and its helpers share one output
 * buffer. Two tables drive the tag tests; the later tests write single diagram moves, forwards and
 * back, and then whole lines that join commands, notation and tags for each move.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chess_rules_test_support.h"
#include "diagram_commands.h"
#include "move_notation.h"
#include "move_sentences.h"
#include "text_fixture.h"

using namespace board88;

namespace {

constexpr const char* kInitial = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

class MoveSentences : public testing::Test {
 protected:
  void SetUp() override { eDiagramResetState(); }
  void TearDown() override { eDiagramResetState(); }

  // The move in words, found in the position's legal move list.
  std::string words(const char* fen, const char* move, int ownMove, int last, int namePiece) {
    const TestPosition position = positionFromFen(fen);
    const std::vector<CHESSMOVE> list = legalMoves(position.board, position.side);
    int index = 0;
    while (index < static_cast<int>(list.size()) && coordinateText(list[index]) != move) ++index;
    // If the move is missing the index equals the list size. The check reports it and the call
    // still goes ahead, as an index outside the list writes an empty text.
    EXPECT_LT(index, static_cast<int>(list.size())) << move;
    return eFullMoveStr(position.board, list.data(), static_cast<int>(list.size()), index, ownMove, last, namePiece,
                        out, sizeof out);
  }

  std::string voice(const char* fen, const char* move, int notation, int sayMate, int end) {
    const TestPosition position = positionFromFen(fen);
    const CHESSMOVE record = legalMove(position.board, position.side, move);
    return eMoveToVoiceGivenNotation(position.board, position.side, record, notation, sayMate, end, out, sizeof out);
  }

  FixtureTexts texts;
  char out[512];
};

struct WordsCase {
  // Also becomes the end of the test's name, so it must be unique and use only letters, digits and
  // underscores.
  const char* name;
  const char* fen;
  const char* move;
  int ownMove, last, namePiece;
  const char* expected;
};

class MoveWords : public MoveSentences, public testing::WithParamInterface<WordsCase> {};

TEST_P(MoveWords, SayWhatTellsTheMoveApart) {
  const WordsCase& c = GetParam();
  EXPECT_EQ(words(c.fen, c.move, c.ownMove, c.last, c.namePiece), c.expected);
}

// Squares in the tags are cell numbers, 16 to a rank from a8: d5 is 3 * 16 + 3 = 51. A capture
// names a square where it separates moves: a4 (64) when two rooks can take, d5 when one rook could
// also take on a1. En passant names the victim on d5, not d6 (35). With last set the closing tag
// ends one higher, 9 instead of 8 for d2; a promotion leaves its square at 8, as the piece tag
// follows.
INSTANTIATE_TEST_SUITE_P(
    Moves, MoveWords,
    testing::Values(
        WordsCase{"TwoRooksCanTakeTheKnight", "4k3/8/8/8/R2n3R/8/8/4K3 w - - 0 1", "a4d4", 1, 0, 1,
                  "[m 20 2 1] [m 32 0 1] [m 105 64 1] [m 31 4 1]"},
        WordsCase{"OneRookCanTakeTwoKnights", "4k3/8/8/3n4/8/8/8/n2RK3 w - - 0 1", "d1d5", 1, 1, 0,
                  "[m 31 4 2] [m 32 0 1] [m 105 51 2]"},
        WordsCase{"CaptureByTheOtherSide", "4k3/8/8/3n4/8/8/8/3RK3 w - - 0 1", "d1d5", 0, 0, 0, "[m 31 20 1]"},
        WordsCase{"EnPassantNamesTheVictimsSquare", "4k3/8/5p2/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 1, 0, 0,
                  "[m 31 5 1] [m 32 0 1] [m 105 51 1] [m 27 1 0]"},
        WordsCase{"ShortCastlingWithTheOtherLegal", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", 1, 1, 1,
                  "[m 26 2 2]"},
        WordsCase{"LongCastlingWithTheOtherLegal", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", 1, 0, 1,
                  "[m 26 1 1]"},
        WordsCase{"OnlyCastling", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 0, 0, 1, "[m 26 10 1]"},
        WordsCase{"TwoKnightsToOneSquare", "4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "b1d2", 1, 1, 0,
                  "[m 32 0 0] [m 105 113 1] [m 33 0 0] [m 105 99 9]"},
        WordsCase{"QuietMoveNamesThePiece", "4k3/8/8/8/8/8/8/4KN2 w - - 0 1", "f1d2", 1, 0, 1,
                  "[m 20 4 1] [m 33 0 0] [m 105 99 8]"},
        WordsCase{"PromotionNeverEndsOnTheSquare", "k7/4P3/8/8/8/8/8/K7 w - - 0 1", "e7e8q", 1, 1, 0,
                  "[m 33 0 0] [m 105 4 8] [m 28 1 2]"}),
    [](const testing::TestParamInfo<WordsCase>& info) { return std::string(info.param.name); });

TEST_F(MoveSentences, IndexOutsideTheListWritesNothing) {
  const TestPosition position = positionFromFen(kInitial);
  const std::vector<CHESSMOVE> list = legalMoves(position.board, position.side);
  // The starting position has exactly 20 legal moves, so 20 is the first index past the end; -1
  // tests the other side.
  EXPECT_STREQ(eFullMoveStr(position.board, list.data(), 20, 20, 1, 1, 1, out, sizeof out), "");
  EXPECT_STREQ(eFullMoveStr(position.board, list.data(), 20, -1, 1, 1, 1, out, sizeof out), "");
}

struct VoiceCase {
  const char* name;
  const char* fen;
  const char* move;
  int notation, sayMate, end;
  const char* expected;
};

class MoveVoice : public MoveSentences, public testing::WithParamInterface<VoiceCase> {};

TEST_P(MoveVoice, TagsInOrder) {
  const VoiceCase& c = GetParam();
  EXPECT_EQ(voice(c.fen, c.move, c.notation, c.sayMate, c.end), c.expected);
}

// A knight is told apart by file (192, where b is 1), by rank (193) or by square: b3 shares its
// file with b5 and its rank with f3, so 81 = 5 * 16 + 1 is needed. Mate has its own tag, 199, in
// place of the check tag 198, and with sayMate 0 a mate gets neither. Coordinate kinds name both
// squares and no piece, long algebraic adds the piece.
INSTANTIATE_TEST_SUITE_P(
    Voices, MoveVoice,
    testing::Values(
        VoiceCase{"FileNeeded", "4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "b1d2", kShortAlgebraic, 1, 1,
                  "[m 191 4 1][m 192 1 0][m 194 99 2]"},
        VoiceCase{"RankNeeded", "4k3/8/8/8/8/1N6/8/1N2K3 w - - 0 1", "b1d2", kShortAlgebraic, 1, 1,
                  "[m 191 4 1][m 193 1 0][m 194 99 2]"},
        VoiceCase{"SquareNeeded", "4k3/8/8/1N6/8/1N3N2/8/4K3 w - - 0 1", "b3d4", kShortAlgebraic, 1, 0,
                  "[m 191 4 1][m 194 81 1][m 194 67 1]"},
        VoiceCase{"PawnCapture", "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", kShortAlgebraic, 1, 1,
                  "[m 192 4 1][m 195 0 0][m 194 51 2]"},
        VoiceCase{"MateWithoutTheCheckWord", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", kShortAlgebraic, 1, 1,
                  "[m 191 2 1][m 194 0 1][m 199 2 0]"},
        VoiceCase{"MateUnsaid", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", kShortAlgebraic, 0, 1,
                  "[m 191 2 1][m 194 0 1]"},
        VoiceCase{"Check", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", kShortAlgebraic, 0, 0,
                  "[m 191 2 1][m 194 0 1][m 198 1 0]"},
        VoiceCase{"PromotionWithCheck", "k7/4P3/8/8/8/8/8/K7 w - - 0 1", "e7e8q", kShortAlgebraic, 1, 1,
                  "[m 194 4 1][m 191 1 1][m 198 2 0]"},
        VoiceCase{"PromotionAtTheEnd", "7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7e8n", kDescriptive, 1, 1,
                  "[m 194 4 1][m 191 4 2]"},
        VoiceCase{"EnPassant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", kFigurineAlgebraic, 1, 1,
                  "[m 192 4 1][m 195 0 0][m 194 35 1][m 197 2 0]"},
        VoiceCase{"ShortCastling", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", kInternational, 1, 1, "[m 196 2 2]"},
        VoiceCase{"CoordinateKnight", kInitial, "g1f3", kCoordinate, 1, 1, "[m 194 118 1][m 194 85 2]"},
        VoiceCase{"LongAlgebraicKnight", kInitial, "g1f3", kLongAlgebraic, 1, 1,
                  "[m 191 4 1][m 194 118 1][m 194 85 2]"},
        VoiceCase{"CoordinateCastling", "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", kCoordinate, 1, 0,
                  "[m 196 1 1]"}),
    [](const testing::TestParamInfo<VoiceCase>& info) { return std::string(info.param.name); });

TEST_F(MoveSentences, DiagramPlaysAndTakesBackEveryKindOfMove) {
  // Castling slides the rook as well. En passant removes the pawn from d5, which is not the
  // destination. Taking back moves the piece home first, then puts the pawn back over a promoted
  // piece, and then restores what was captured: a7b8q gives back the pawn on a7 before the knight
  // on b8.
  const struct {
    const char* fen;
    const char* move;
    const char* made;
    const char* takenBack;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "{S:e1g1}{S:h1f1}", "{S:g1e1}{S:f1h1}"},
      {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", "{S:e1c1}{S:a1d1}", "{S:c1e1}{S:d1a1}"},
      {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8", "{S:e8c8}{S:a8d8}", "{S:c8e8}{S:d8a8}"},
      {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8q", "{S:a7b8}{P:WQb8}", "{S:b8a7}{P:WPa7}{P:BNb8}"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "{S:e5d6}{X:d5}", "{S:d6e5}{P:BPd5}"},
      {"4k3/8/8/8/8/8/3p4/4K3 b - - 0 1", "d2d1r", "{S:d2d1}{P:BRd1}", "{S:d1d2}{P:BPd2}"},
  };
  for (const auto& c : cases) {
    TestPosition position = positionFromFen(c.fen);
    CHESSMOVE move = legalMove(position.board, position.side, c.move);
    EXPECT_STREQ(eDiagramMakeMove(move, position.side, out, sizeof out), c.made) << c.move;
    // The first text has to be compared before the next diagram call, which writes into the same
    // buffer.
    eMakeMove(move, position.board);
    EXPECT_STREQ(eDiagramUnMakeMove(move, position.side, out, sizeof out), c.takenBack) << c.move;
  }
}

std::vector<CHESSMOVE> line(const char* fen, const std::vector<const char*>& texts) {
  TestPosition position = positionFromFen(fen);
  std::vector<CHESSMOVE> moves;
  for (const char* text : texts) {
    // Each move is looked up in the position left by the ones before it, so the lookup has to
    // precede playing it.
    moves.push_back(legalMove(position.board, position.side, text));
    playMoves(position, {text});
  }
  return moves;
}

TEST_F(MoveSentences, LineWithNumbersNotationAndVoice) {
  const std::vector<CHESSMOVE> moves = line(kInitial, {"e2e4", "e7e5", "g1f3"});
  const Board88Type board = positionFromFen(kInitial).board;
  // Each move gives its diagram commands, then the notation, then the tags. Only the last tag of
  // the line ends in 2.
  eDiagrammedMoveHistoryStr(board, moves.data(), 3, 0, 0, kWhite, kShortAlgebraic, 1, 1, out, sizeof out);
  EXPECT_STREQ(out,
               "{S:e2e4}{G:WPe4}1.e4[m 194 68 1]"
               "{S:e7e5}{G:BPe5} e5[m 194 52 1]"
               "{S:g1f3}{G:WNf3} 2.Nf3[m 191 4 1][m 194 85 2]");
  // Starting at index 1 skips e4, and the first text written has no leading space. With the last
  // two arguments at 0 the numbers go and the final tag ends in 1.
  eDiagrammedMoveHistoryStr(board, moves.data(), 3, 1, 0, kWhite, kShortAlgebraic, 0, 0, out, sizeof out);
  EXPECT_STREQ(out, "{S:e7e5}{G:BPe5}e5[m 194 52 1]{S:g1f3}{G:WNf3} Nf3[m 191 4 1][m 194 85 1]");
  char clear[16];
  EXPECT_STREQ(eDiagramClearActive(1, clear, sizeof clear), "{O}");
}

TEST_F(MoveSentences, LineStartingWithBlackNumbersItsFirstMove) {
  const char* fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
  const std::vector<CHESSMOVE> moves = line(fen, {"e7e5", "g1f3", "b8c6"});
  const Board88Type board = positionFromFen(fen).board;
  // One half-move before the line and Black as the starting side give 1...; White's reply then
  // takes number 2 and Black's next move has none.
  eDiagrammedMoveHistoryStr(board, moves.data(), 3, 0, 1, kBlack, kCoordinate, 1, 1, out, sizeof out);
  EXPECT_STREQ(out,
               "{S:e7e5}{G:BPe5}1...e7-e5[m 194 20 1][m 194 52 1]"
               "{S:g1f3}{G:WNf3} 2.g1-f3[m 194 118 1][m 194 85 1]"
               "{S:b8c6}{G:BNc6} b8-c6[m 194 1 1][m 194 34 2]");
  // From the second move on, the number of the white move comes first.
  eDiagrammedMoveHistoryStr(board, moves.data(), 3, 1, 1, kBlack, kCoordinate, 1, 1, out, sizeof out);
  // Searching backwards from position 0 can match only at the start, so this compares just the
  // beginning of the text.
  EXPECT_EQ(std::string(out).rfind("{S:g1f3}{G:WNf3}2.g1-f3", 0), 0u);
  // An empty line must clear the buffer, which still holds the text of the call before.
  eDiagrammedMoveHistoryStr(board, moves.data(), 0, 0, 1, kBlack, kCoordinate, 1, 1, out, sizeof out);
  EXPECT_STREQ(out, "");
}

}  // namespace
