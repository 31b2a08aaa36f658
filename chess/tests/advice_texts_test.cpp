/*
 * Runs the advice generators on small positions and compares whole texts. Most messages are not
 * given real wording: they come out as marks such as "[m 0 0 0]", the message number and its two
 * selectors, so the expected strings show which message was asked for rather than how it reads.
 * Opening books are built in memory and loaded into slot 0, where instant advice looks for a
 * reply. Book slots and diagram state outlive a single call, so the fixture resets them around
 * every test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "advice_texts.h"
#include "annotation_phrases.h"
#include "book_reader.h"
#include "book_test_support.h"
#include "diagram_commands.h"
#include "move_notation.h"
#include "move_sentences.h"
#include "nla_globals.h"
#include "phrase_words.h"
#include "position_summaries.h"
#include "text_fixture.h"

using namespace board88;

namespace {

// The knight can go from b5 to c7, where it checks the king on e8 and attacks the rook on a8.
constexpr const char* kFork = "r3k3/8/8/1N6/8/8/8/4K3 w - - 0 1";

class AdviceTexts : public testing::Test {
 protected:
  AdviceTexts() {
    eInitializeNLAGlobals();
    for (unsigned id : {57u, 59u, 61u}) texts.setFormat(id);
    // Message 9 needs real wording because it takes texts of its own: the first "%s" receives
    // another message and the second the opening's name. Its second selector is the colour that
    // moves.
    texts.set(9, 1, kWhite, "%s move of the %s.");
    texts.set(9, 0, kWhite, "%s move of a book line.");
    texts.set(9, 1, kBlack, "%s black move of the %s.");
    eDiagramResetState();
  }
  ~AdviceTexts() override {
    for (int slot = 0; slot < kBookSlotCount; ++slot) {
      // Unloading acts on the active slot, so each slot is made active in turn, and slot 0 is
      // active again at the end.
      eSetActiveBookNumber(slot);
      eUnloadBookData();
    }
    eSetActiveBookNumber(0);
    eDiagramResetState();
  }

  static std::vector<CHESSMOVE> line(const char* fen, const std::vector<std::string>& texts) {
    return legalLine(positionFromFen(fen), texts);
  }

  // Returns void because ASSERT_EQ needs that. A failed load ends only this helper, and the test
  // itself runs on.
  void loadMainBook(const TestBook& book) {
    eSetActiveBookNumber(0);
    ASSERT_EQ(eLoadBookImage(book.image()), 1);
  }

  // Checks the result code here and returns a copy of the text, so a later call that reuses out
  // does not change a string already kept.
  std::string instant(const TestPosition& position, const std::vector<CHESSMOVE>& moves, int expectedResult) {
    EXPECT_EQ(eMaybeGenerateInstantEnglishAdvice(position.board, position.side, moves.data(),
                                                 static_cast<int>(moves.size()), out, sizeof out),
              expectedResult);
    return out;
  }
  // The position after a line from the initial position.
  static TestPosition after(const std::vector<std::string>& texts) {
    TestPosition position = positionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    playMoves(position, texts);
    return position;
  }

  FixtureTexts texts;
  char out[8000];
};

TEST_F(AdviceTexts, EngineMoveThatIsNotLegal) {
  const TestPosition position = positionFromFen(kFork);
  // This move is legal; it is passed below with a count of 0 to show that an empty line gets the
  // same answer as an illegal move.
  const std::vector<CHESSMOVE> moves = line(kFork, {"e1e2"});
  // Legal in its own position, but not for White in the fork position.
  std::vector<CHESSMOVE> blackMove = line("4k3/8/8/8/8/8/8/4K3 b - - 0 1", {"e8d8"});
  EXPECT_STREQ(eGenerateEnglishAdviceFromBestVariation(position.board, kWhite, blackMove.data(), 1, out, sizeof out),
               "[m 0 0 0] [m 8 0 0]");
  EXPECT_STREQ(eGenerateEnglishAdviceFromBestVariation(position.board, kWhite, moves.data(), 0, out, sizeof out),
               "[m 0 0 0] [m 8 0 0]");
  EXPECT_STREQ(eGenerateBabyAdviceFromBestVariation(position.board, kWhite, blackMove.data(), 1, 0, out, sizeof out),
               "[m 0 0 0] [m 8 0 0]");
  EXPECT_EQ(texts.selectedUnit(), "ENGMESS");
}

// Builds the three parts with their own functions first, then expects the advice to be exactly
// these parts joined by its headings and blank lines.
TEST_F(AdviceTexts, AdviceNamesTheMoveDescribesTheLineAndSumsItUp) {
  const TestPosition position = positionFromFen(kFork);
  std::vector<CHESSMOVE> moves = line(kFork, {"b5c7", "e8d8", "c7a8"});
  moves.push_back(moves[0]);  // not legal any more: the line ends before it

  char words[500];
  char history[5000];
  char summary[5000];
  const std::vector<CHESSMOVE> legal = legalMoves(position.board, kWhite);
  // eFullMoveStr wants the move as an index into the legal list, so the fork move is looked up by
  // its coordinates.
  int index = 0;
  while (coordinateText(legal[static_cast<std::size_t>(index)]) != "b5c7") ++index;
  eFullMoveStr(position.board, legal.data(), static_cast<int>(legal.size()), index, 1, 1, 1, words, sizeof words);
  // Passed in as 4 and lowered to 3, because the repeated b5c7 finds no knight on b5 and Black to
  // move.
  std::uint16_t count = 4;
  eAnnotatedHistoryStr(position.board, moves.data(), count, kModeAdvice, 1, 0, kShortAlgebraic, history,
                       sizeof history);
  ASSERT_EQ(count, 3);
  // The limit of 99 lies above the 11 phrases there are, so it cuts nothing.
  eBoardSummaryStr(position.board, moves.data(), 3, kWhite, kModeAdvice, 1, 99, 0, 10, 1, summary, sizeof summary);

  // The calls above have changed the diagram state. The full advice must start from the same state
  // as they did, or its diagram commands could differ.
  eDiagramResetState();
  eGenerateEnglishAdviceFromBestVariation(position.board, kWhite, moves.data(), 4, out, sizeof out);
  EXPECT_EQ(std::string(out), std::string("[m 0 0 0] ") + words + ".\r\n\r\n[m 1 0 0] " + history + "\r\n\r\n" + summary);
}

TEST_F(AdviceTexts, SimpleAdviceGivesTheMoveAndItsFacts) {
  const TestPosition position = positionFromFen(kFork);
  const std::vector<CHESSMOVE> moves = line(kFork, {"b5c7", "e8d8"});
  const std::string text = eGenerateBabyAdviceFromBestVariation(position.board, kWhite, moves.data(), 2,
                                                                kShortAlgebraic, out, sizeof out);
  // A search from position 0 backwards can match only at the start, so this tests the beginning of
  // the text.
  EXPECT_EQ(text.rfind("[m 0 0 0] Nc7+[m 191 4 1]", 0), 0u) << text;
  // The pattern stops inside message 61, which leaves the rest of the facts open.
  const std::size_t facts = text.find(".\r\n\r\n{S:b5c7}{W:Delay200}[m 181 0 0] [m 61 34 221");
  EXPECT_NE(facts, std::string::npos) << text;
}

TEST_F(AdviceTexts, InstantAdviceAtTheGamesEnd) {
  TestBook book;
  // The book goes on after the mate with e1f2, so the test shows that the end of the game is
  // reported before any book reply is used.
  book.line(0, {"f2f3", "e7e5", "g2g4", "d8h4", "e1f2"});
  loadMainBook(book);
  const std::vector<CHESSMOVE> foolsMate = sequence({"f2f3", "e7e5", "g2g4", "d8h4"});
  EXPECT_EQ(instant(after({"f2f3", "e7e5", "g2g4", "d8h4"}), foolsMate, kInstantAdviceWritten),
            "[m 0 0 0] [m 3 0 0]");
  // Stalemate: the black king is not in check, but the queen covers g8, g7 and h7.
  EXPECT_EQ(instant(positionFromFen("7k/5Q2/8/8/8/8/8/K7 b - - 0 1"), {}, kInstantAdviceWritten),
            "[m 0 0 0] [m 4 0 0]");
  // White still has moves, but king and knight against king cannot give mate.
  EXPECT_EQ(instant(positionFromFen("7k/8/8/8/8/8/8/KN6 w - - 0 1"), {}, kInstantAdviceWritten),
            "[m 0 0 0] [m 5 0 0]");
}

TEST_F(AdviceTexts, InstantAdviceForTheOnlyMove) {
  // The king is in check and the queen covers g1 and h2, so taking it on g2 is the one legal move.
  const TestPosition position = positionFromFen("7k/8/8/8/8/8/6q1/7K w - - 0 1");
  const std::vector<CHESSMOVE> legal = legalMoves(position.board, kWhite);
  ASSERT_EQ(legal.size(), 1u);
  char words[500];
  eFullMoveStr(position.board, legal.data(), 1, 0, 1, 1, 1, words, sizeof words);
  EXPECT_EQ(instant(position, {}, kInstantAdviceWritten), std::string("[m 0 0 0] ") + words + ".\r\n\r\n[m 2 0 0]");
}

TEST_F(AdviceTexts, InstantAdviceFromTheBook) {
  TestBook book;
  const int e4 = book.add(0, "e2e4");
  book.name(e4, "King's Pawn").code(e4, "B00").comment(e4, "Best by test.");
  const int e5 = book.add(e4, "e7e5");
  book.comment(e5, "Symmetry.");
  loadMainBook(book);
  // Another slot is made active on purpose: the advice must still read the main book in slot 0 and
  // leave slot 2 active afterwards, even when it finds no reply.
  eSetActiveBookNumber(2);

  const std::string first = instant(after({}), {}, kInstantAdviceWritten);
  // 68 is e4, row 4 times 16 plus file 4. The name and the comment both come from the book's entry
  // for this move.
  EXPECT_EQ(first, "[m 0 0 0] [m 20 5 1] [m 33 0 0] [m 105 68 9].\r\n\r\n{S:e2e4}[m 18 1 0] move of the King's Pawn. "
                   "Best by test.");
  EXPECT_EQ(eGetActiveBookNumber(), 2);
  // A reply with a comment and no name of its own still carries the line's name.
  const std::string reply = instant(after({"e2e4"}), sequence({"e2e4"}), kInstantAdviceWritten);
  EXPECT_NE(reply.find("{S:e7e5}[m 18 1 0] black move of the King's Pawn. Symmetry."), std::string::npos) << reply;
  // No book reply: no instant advice at all.
  EXPECT_EQ(instant(after({"e2e4", "e7e5"}), sequence({"e2e4", "e7e5"}), kNoInstantAdvice), "");
  EXPECT_EQ(eGetActiveBookNumber(), 2);
}

TEST_F(AdviceTexts, InstantAdviceWithACommentAndNoName) {
  TestBook book;
  book.comment(book.add(0, "d2d4"), "Solid.");
  loadMainBook(book);
  // With no name in the line, the sentence of message 9 is left out and the comment follows the
  // move command directly.
  EXPECT_EQ(instant(after({}), {}, kInstantAdviceWritten),
            "[m 0 0 0] [m 20 5 1] [m 33 0 0] [m 105 67 9].\r\n\r\n{S:d2d4}Solid.");
}

TEST_F(AdviceTexts, BookMoveThatIsNotLegalHere) {
  // An empty history leads to the book's first move, e2e4, but in the position given the pawn
  // already stands on e3. That still counts as advice written, with message 7 as its text.
  TestBook book;
  book.add(0, "e2e4");
  loadMainBook(book);
  // The history does not lead to the position given.
  EXPECT_EQ(instant(after({"e2e3", "e7e6"}), {}, kInstantAdviceWritten), "[m 0 0 0] [m 7 0 0]");
}

TEST_F(AdviceTexts, LongBookTextsAreCutToTheirBuffers) {
  // Both texts are cut inside an embedded command, which then goes whole.
  TestBook book;
  int node = 0;
  for (const char* move : {"e2e4", "e7e5"}) {
    // Each name is 240 letters plus a 12-character command. Joined with " / " the two make 507
    // characters, of which 495 are expected: the second command is dropped and everything before
    // it stays.
    node = book.add(node, move);
    book.name(node, std::string(240, 'n') + "{W:0 0 name}");
  }
  node = book.add(node, "g1f3");
  // The command takes characters 2041 to 2055, so a cut within it leaves the 2040 letters and none
  // of the text behind.
  book.comment(node, std::string(2040, 'c') + "{W:0 0 comment}" + std::string(100, 'd'));
  loadMainBook(book);
  const std::string text = instant(after({"e2e4", "e7e5"}), sequence({"e2e4", "e7e5"}), kInstantAdviceWritten);
  // 12 is the length of "move of the ", so the name starts right after it.
  const std::size_t nameStart = text.find("move of the ") + 12;
  const std::size_t nameEnd = text.find(". ", nameStart);
  ASSERT_NE(nameEnd, std::string::npos) << text;
  // (The reader capitalises the joined name.)
  EXPECT_EQ(text.substr(nameStart, nameEnd - nameStart),
            "N" + std::string(239, 'n') + "{W:0 0 name} / " + std::string(240, 'n'));
  EXPECT_EQ(text.substr(nameEnd + 2), std::string(2040, 'c'));
}

TEST_F(AdviceTexts, HistoriesBeyondTheWorkArrayAreRefused) {
  TestBook book;
  book.add(0, "e2e4");
  loadMainBook(book);
  // Only the length matters here: one entry over the limit is refused with an empty text. Exactly
  // at the limit the history is accepted, and the repeated move simply finds no book reply.
  std::vector<CHESSMOVE> history(kAdviceHistoryLimit + 1, sequence({"e2e4"})[0]);
  EXPECT_EQ(instant(after({}), history, kInstantAdviceRefused), "");
  history.resize(kAdviceHistoryLimit);
  instant(after({}), history, kNoInstantAdvice);
}

}  // namespace
