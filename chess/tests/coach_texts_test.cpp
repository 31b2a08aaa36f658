/*
 * Checks the line the coach gives for a move: the move text, a tab, then a book name or a message
 * on what the move does. A test prepares a position, turns a coordinate text into an index among
 * its legal moves, and asks for the line at that index. The fixture's texts show message numbers
 * and arguments, as in "[m 156 0 0]", so expectations do not hang on wording. Books and cached
 * lines outlive a call, so tests prepare again for a fresh line and the fixture unloads the books.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book_reader.h"
#include "book_test_support.h"
#include "coach_texts.h"
#include "move_notation.h"
#include "nla_globals.h"
#include "text_fixture.h"

using namespace board88;

namespace {

class CoachTexts : public testing::Test {
 protected:
  CoachTexts() {
    eInitializeNLAGlobals();
    // Message 180 and messages 163 to 168 are the ones whose expected lines carry inserted texts
    // between "<" and ">"; the others show numbers alone.
    texts.setFormat(180);
    for (unsigned id = 163; id <= 168; ++id) texts.setFormat(id);
  }
  ~CoachTexts() override {
    // Loaded books belong to global slots, not to the fixture. Each slot is made active and
    // unloaded in turn, then slot 0 is selected again, so the next test does not find a book left
    // by this one.
    for (int slot = 0; slot < kBookSlotCount; ++slot) {
      eSetActiveBookNumber(slot);
      eUnloadBookData();
    }
    eSetActiveBookNumber(0);
  }

  void prepare(const char* fen) {
    const TestPosition position = positionFromFen(fen);
    eGetReadyForCoaching(position.board, position.side);
  }
  // Plays the moves from the initial position. A test that uses the book passes the same moves to
  // coaching as history, since preparing hands over only the board and the side.
  void prepareAfter(const std::vector<std::string>& moves) {
    TestPosition position = positionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    playMoves(position, moves);
    eGetReadyForCoaching(position.board, position.side);
  }
  std::string coaching(const char* move, const std::vector<CHESSMOVE>& history = {}, int useBook = 0,
                       int notation = kShortAlgebraic) {
    // The index is valid only for the position prepared last. EXPECT_GE does not stop the test, so
    // an unknown move goes on as -1, for which the coach returns an empty line.
    const int index = eCoachGetLegalMoveIndexFromDBString(move);
    EXPECT_GE(index, 0) << move;
    // The result is copied into a std::string, so a line kept by a test survives later calls that
    // write to out again.
    return eGetCoachingForMove(index, history.data(), static_cast<int>(history.size()), useBook, notation, out,
                               sizeof out);
  }

  FixtureTexts texts;
  char out[1000];
};

TEST_F(CoachTexts, CoordinateTextsFindThePreparedMoves) {
  prepare("4k3/4P3/8/8/8/8/8/4K2R w K - 0 1");
  // The expected indices come from generating the same position separately, so the coach has to
  // keep the generator's order.
  const std::vector<std::string> generated = legalMoveTexts(positionFromFen("4k3/4P3/8/8/8/8/8/4K2R w K - 0 1").board,
                                                            kWhite);
  auto indexOf = [&](const std::string& text) {
    for (std::size_t i = 0; i < generated.size(); ++i)
      if (generated[i] == text) return static_cast<int>(i);
    return -1;
  };
  EXPECT_EQ(eCoachGetLegalMoveIndexFromDBString("h1h5"), indexOf("h1h5"));
  EXPECT_EQ(eCoachGetLegalMoveIndexFromDBString("e1g1"), indexOf("e1g1"));
  EXPECT_EQ(eCoachGetLegalMoveIndexFromDBString("e7e8"), indexOf("e7e8q"));
  EXPECT_EQ(eCoachGetLegalMoveIndexFromDBString("e7e8 "), indexOf("e7e8q"));
  EXPECT_EQ(eCoachGetLegalMoveIndexFromDBString("e7e8\t"), indexOf("e7e8q"));
  EXPECT_EQ(eCoachGetLegalMoveIndexFromDBString("e7e8n"), indexOf("e7e8n"));
  EXPECT_EQ(eCoachGetLegalMoveIndexFromDBString("e7e8R"), indexOf("e7e8r"));
  EXPECT_EQ(eCoachGetLegalMoveIndexFromDBString("e7e8k"), -1);
  // Covers texts that are too short, a file past h, ranks 0 and 9, and capital file letters. Each
  // must give -1 and not an index to some other move.
  for (const char* malformed : {"", "e7", "e7e", "i1h5", "h0h5", "h1h9", "H1H5"})
    EXPECT_EQ(eCoachGetLegalMoveIndexFromDBString(malformed), -1) << malformed;
  EXPECT_EQ(eCoachGetLegalMoveIndexFromDBString(nullptr), -1);
}

// One position and move with the full expected line. The name becomes the end of the test's name,
// so it has to be unique and made of letters and digits.
struct ExplanationCase {
  const char* name;
  const char* fen;
  const char* move;
  const char* expected;
};

class CoachExplanations : public CoachTexts, public testing::WithParamInterface<ExplanationCase> {};

TEST_P(CoachExplanations, FirstFactOfTheFixedOrder) {
  prepare(GetParam().fen);
  EXPECT_EQ(coaching(GetParam().move), GetParam().expected);
}

// Several cases hold two facts and show which one wins. In ForkBeforeCheck the knight on c7
// attacks the king on e8 and the rook on a8, and the line gives message 180 with both targets
// instead of the check. Two cases share a position: Nc3 attacks b5 and d5 and gets the threats,
// while Ng3 attacks neither and gets the escape, message 162. QuietMove shows that nothing follows
// the tab when no fact applies. A change to the order of the facts will show up here.
INSTANTIATE_TEST_SUITE_P(
    Moves, CoachExplanations,
    testing::Values(
        ExplanationCase{"MateBeforeCheck", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", "Ra8#\t[m 155 0 0]"},
        ExplanationCase{"Stalemate", "7k/8/8/8/8/8/8/K4Q2 w - - 0 1", "f1f7", "Qf7\t[m 156 0 0]"},
        ExplanationCase{"MateThreat", "6k1/5ppp/8/8/8/P7/R7/6K1 w - - 0 1", "a2e2", "Re2\t[m 157 0 0]"},
        ExplanationCase{"ForkBeforeCheck", "r3k3/8/8/1N6/8/8/8/4K3 w - - 0 1", "b5c7",
                        "Nc7+\t[m 180 2 1 <[m 56 13 112] [m 34 13 0] [m 56 13 110]>]"},
        ExplanationCase{"Skewer", "k2r4/8/8/3q4/8/8/8/R3K3 w - - 0 1", "a1d1", "Rd1\t[m 166 0 0 <[m 56 13 111]>]"},
        ExplanationCase{"DiscoveredCheck", "4k3/8/8/8/4N3/8/8/4R1K1 w - - 0 1", "e4c5", "Nc5+\t[m 159 0 0]"},
        ExplanationCase{"Pin", "4k3/8/2n5/8/8/8/8/4KB2 w - - 0 1", "f1b5", "Bb5\t[m 164 0 0 <[m 56 13 114]>]"},
        ExplanationCase{"HalfPin", "4k3/4r3/8/8/8/8/8/R5K1 w - - 0 1", "a1e1", "Re1\t[m 165 0 0 <[m 56 13 112]>]"},
        ExplanationCase{"OneTarget", "4k3/8/8/3n4/2R5/8/B7/4K3 w - - 0 1", "c4c5", "Rc5\t[m 180 1 2 <[m 56 13 114]>]"},
        ExplanationCase{"Rescue", "4k3/8/5n2/8/4N3/8/3P4/4K3 w - - 0 1", "d2d3", "d3\t[m 163 0 0 <[m 56 13 114]>]"},
        ExplanationCase{"ThreatsBeforeTheEscape", "4k3/8/8/1n1p4/4N3/8/1P6/4K3 w - - 0 1", "e4c3",
                        "Nc3\t[m 180 2 1 <[m 56 13 115] [m 34 13 0] [m 56 13 114]>]"},
        ExplanationCase{"EscapeToSafety", "4k3/8/8/1n1p4/4N3/8/1P6/4K3 w - - 0 1", "e4g3", "Ng3\t[m 162 4 0]"},
        ExplanationCase{"PromotionThreat", "k7/8/4P3/8/8/8/8/K7 w - - 0 1", "e6e7", "e7\t[m 171 0 0]"},
        ExplanationCase{"OpenFile", "4k3/ppp1pppp/8/8/8/8/PPP1PPPP/R3K3 w - - 0 1", "a1d1", "Rd1\t[m 173 0 0]"},
        ExplanationCase{"Fianchetto", "4k3/8/8/8/8/6P1/5P1P/4KB2 w - - 0 1", "f1g2", "Bg2\t[m 178 0 0]"},
        ExplanationCase{"EnPassant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6ep\t[m 179 0 0]"},
        ExplanationCase{"CheckAnsweringCheck", "8/k7/8/8/4r3/7Q/8/4K3 w - - 0 1", "h3e3", "Qe3+\t[m 160 0 0]"},
        ExplanationCase{"Trap", "7n/8/4P3/7P/8/k7/8/3QK3 w - - 0 1", "d1d8", "Qd8\t[m 168 0 0 <[m 56 13 114]>]"},
        ExplanationCase{"Unpin", "4k3/8/8/8/8/2b5/3N4/4K3 w - - 0 1", "e1f2", "Kf2\t[m 167 0 0 <[m 56 13 114]>]"},
        ExplanationCase{"EscapeToDefended", "4k3/8/8/8/1p6/2N5/r7/3K4 w - - 0 1", "c3e2", "Ne2\t[m 161 0 0]"},
        ExplanationCase{"PassedPawns", "4k3/8/8/3p4/5N2/8/2P1P3/4K3 w - - 0 1", "f4d5", "Nxd5\t[m 170 1 0]"},
        ExplanationCase{"Isolates", "4k3/8/3pp3/6N1/8/8/8/4K3 w - - 0 1", "g5e6", "Nxe6\t[m 176 0 0]"},
        ExplanationCase{"PromotionThreatRemoved", "4k3/8/8/8/8/8/pR6/4K3 w - - 0 1", "b2a2", "Rxa2\t[m 172 0 0]"},
        ExplanationCase{"Blockade", "4k3/8/8/3p4/8/1N6/8/4K3 w - - 0 1", "b3d4", "Nd4\t[m 169 0 0]"},
        ExplanationCase{"RookBehindPassedPawn", "4k3/8/8/3P4/8/8/8/R3K3 w - - 0 1", "a1d1", "Rd1\t[m 177 0 0]"},
        ExplanationCase{"EnablesCastling", "4k3/8/8/8/8/8/8/4KB1R w K - 0 1", "f1d3", "Bd3\t[m 174 0 0]"},
        ExplanationCase{"PreventsCastling", "r3k2r/8/8/8/8/8/8/4KB2 w kq - 0 1", "f1c4", "Bc4\t[m 175 0 0]"},
        ExplanationCase{"QuietMove", "4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "b1c3", "Nc3\t"}),
    [](const testing::TestParamInfo<ExplanationCase>& info) { return std::string(info.param.name); });

TEST_F(CoachTexts, UnnamedBookLineBeforeTheCheck) {
  TestBook book;
  book.line(0, {"e2e4", "f7f6", "d1h5"});
  eSetActiveBookNumber(0);
  ASSERT_EQ(eLoadBookImage(book.image()), 1);
  // The book stays in slot 0 while slot 3 is active. The coach must still find the line there and
  // leave slot 3 active afterwards.
  eSetActiveBookNumber(3);
  prepareAfter({"e2e4", "f7f6"});
  EXPECT_EQ(coaching("d1h5", sequence({"e2e4", "f7f6"}), 1), "Qh5+\t[m 134 0 0]");
  EXPECT_EQ(eGetActiveBookNumber(), 3);
  // Preparing again drops the cached line, so the same move is worked out anew without the book
  // and now gives the check, message 158, in place of 134.
  prepareAfter({"e2e4", "f7f6"});
  EXPECT_EQ(coaching("d1h5", sequence({"e2e4", "f7f6"}), 0), "Qh5+\t[m 158 0 0]");
}

TEST_F(CoachTexts, NamedBookLineWithItsCodeAndWithoutBraces) {
  TestBook book;
  const int e4 = book.add(0, "e2e4");
  // The part in braces belongs to the stored name but must not reach the reader: the expected line
  // has the code, a blank and "King's Pawn" alone.
  book.name(e4, "King's Pawn{W:0 0 kp}").code(e4, "B00");
  eSetActiveBookNumber(0);
  ASSERT_EQ(eLoadBookImage(book.image()), 1);
  prepareAfter({});
  EXPECT_EQ(coaching("e2e4", {}, 1, kCoordinate), "e2-e4\tB00 King's Pawn");
  // d2d4 is legal but not in the book, so the line ends at the tab.
  EXPECT_EQ(coaching("d2d4", {}, 1, kCoordinate), "d2-d4\t");
}

TEST_F(CoachTexts, LinesAreCachedUntilTheNextPosition) {
  prepare("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  texts.set(174, 0, 0, "unused");
  EXPECT_EQ(coaching("e1e2"), "Ke2\t");
  texts.set(20, 0, 1, "changed");
  // Kept as the line to compare with once the texts have been changed.
  const std::string first = coaching("e1d1");
  // The same move of the same position is served from the cache.
  texts.setMissing(158);
  EXPECT_EQ(coaching("e1d1"), first);
  // A new position makes every line anew: the index now names another move.
  prepare("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
  const int index = eCoachGetLegalMoveIndexFromDBString("a1a8");
  // The rook on a8 gives check, but the text of message 158 was set missing above, so the move
  // keeps its "+" and nothing follows the tab.
  EXPECT_EQ(eGetCoachingForMove(index, nullptr, 0, 0, kShortAlgebraic, out, sizeof out), std::string("Ra8+\t"));
}

TEST_F(CoachTexts, IndexOutsideThePreparedMoves) {
  // The lone king on e1 has five legal moves, so 200 lies past the end just as -1 lies before the
  // start. Both must give an empty line without even a tab.
  prepare("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_STREQ(eGetCoachingForMove(-1, nullptr, 0, 0, 0, out, sizeof out), "");
  EXPECT_STREQ(eGetCoachingForMove(200, nullptr, 0, 0, 0, out, sizeof out), "");
}

TEST_F(CoachTexts, LongHistoriesAreNotLookedUp) {
  TestBook book;
  book.add(0, "e2e4");
  eSetActiveBookNumber(0);
  ASSERT_EQ(eLoadBookImage(book.image()), 1);
  prepareAfter({});
  // Repeats one move 600 times to get the length, not a playable game. Although e2e4 is in the
  // book and the book is asked for, the line must hold the move text and the tab alone.
  std::vector<CHESSMOVE> history(600, sequence({"d2d4"})[0]);
  EXPECT_EQ(coaching("e2e4", history, 1), "e4\t");
}

}  // namespace
