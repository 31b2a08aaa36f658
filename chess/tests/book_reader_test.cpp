/*
 * Checks the opening-book reader by building small move trees in memory, turning them into book
 * images and comparing the reader's answers with what was put in. The reader keeps global state:
 * an active slot, a book per slot and a random source. The fixture therefore loads the main book
 * into slot 0 before each test and empties the slots afterwards. Tests either query that book,
 * load another image over it, or switch slots, and they find moves by name through a map from
 * names to tree nodes. The last test needs no book and runs without the fixture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>

#include "book_reader.h"
#include "book_test_support.h"
#include "nla_globals.h"

namespace {

// The reader's main fixture book, with its nodes by name.
struct ReaderBook {
  TestBook tree;
  // Holds the node numbers that tree.add returns, which are not book indexes. Node 0 is the root
  // that first moves hang from, while book index 0 is the first move, e2e4.
  std::map<std::string, int> node;

  ReaderBook() {
    const int e4 = node["e4"] = tree.add(0, "e2e4", 3);
    tree.name(e4, "King's Pawn").code(e4, "B00");
    const int e5 = node["e5"] = tree.add(e4, "e7e5", 2);
    tree.name(e5, "Open Game");
    // Only the last node of the added line comes back, so g1f3 and b8c6 stay unnamed and g1f3 is
    // reached in the tests as the index after e5.
    const int nc6 = tree.line(e5, {"g1f3", "b8c6"});
    const int bb5 = node["Bb5"] = tree.add(nc6, "f1b5");
    tree.name(bb5, "Ruy Lopez").code(bb5, "C60").comment(bb5, "The Spanish game.");
    const int bc4 = node["Bc4"] = tree.add(nc6, "f1c4");
    tree.name(bc4, "Italian Game.");
    const int bc5 = node["Bc5"] = tree.add(bc4, "f8c5");
    tree.name(bc5, "Giuoco Piano{W:0 0 gp}");
    const int c5 = node["c5"] = tree.add(e4, "c7c5", 1);
    // The text has two newlines, one after 254 characters and one at the end. The reader is
    // expected to return it joined, with both removed.
    tree.name(c5, "Sicilian Defence").comment(c5, std::string(254, 's') + "\n" + "second record\n");
    const int d4 = node["d4"] = tree.add(0, "d2d4", 1);
    tree.name(d4, "queen's Pawn");  // the full name starts with a capital
    tree.name(node["Indian"] = tree.line(d4, {"g8f6", "c2c4", "e7e6"}), "Indian");
    const int c4 = node["c4"] = tree.add(0, "c2c4", 0);
    tree.name(c4, "English");
  }
  // Translates a node into its position among the book's words, which is what the reader's
  // functions take. at() throws on a misspelt name, where operator[] would quietly add node 0.
  int index(const std::string& name) { return tree.indexOf(node.at(name)); }
};

// Shared by all tests and reseeded in SetUp. The standard fixes the output of mt19937 for a given
// seed, so the frequency tests see the same draws on each run.
std::mt19937 testGenerator;
// Gives a number from 0 to bound - 1. The bound must be positive, since a modulo by zero is
// undefined.
int seededRandom(int bound) { return static_cast<int>(testGenerator() % static_cast<unsigned>(bound)); }

class BookReader : public ::testing::Test {
 protected:
  // The load goes into whichever slot is active, and so relies on TearDown having left slot 0
  // selected. If the load fails, the fatal assertion keeps the test body from running.
  void SetUp() override {
    eInitializeNLAGlobals();
    testGenerator.seed(20240611);
    eSetBookRandomSource(seededRandom);
    ASSERT_EQ(eLoadBookImage(book.tree.image()), 1);
  }
  // Unloading acts on the active slot only, so each slot is selected in turn. Ending on slot 0 and
  // clearing the random source keeps one test's choices from reaching the next.
  void TearDown() override {
    for (int slot = 0; slot < kBookSlotCount; ++slot) {
      eSetActiveBookNumber(slot);
      eUnloadBookData();
    }
    eSetActiveBookNumber(0);
    eSetBookRandomSource(nullptr);
  }

  struct Answer {
    int found;
    std::string comment, name, code;
  };
  // Turns coordinate text into moves and asks the active book for everything at once. An
  // unanswered text stays empty, because the strings of Answer start that way.
  static Answer ask(const std::vector<std::string>& line) {
    const std::vector<CHESSMOVE> moves = sequence(line);
    Answer answer;
    answer.found = eIsSequenceInBook(moves.data(), static_cast<int>(moves.size()), &answer.comment, &answer.name,
                                     &answer.code);
    return answer;
  }
  // How often each reply was chosen in draws tries.
  static std::map<std::string, int> choices(const std::vector<std::string>& line, bool countZeroWeight, int draws) {
    const std::vector<CHESSMOVE> moves = sequence(line);
    std::map<std::string, int> seen;
    for (int i = 0; i < draws; ++i) {
      CHESSMOVE move;
      if (eCalcNextBookMove(moves.data(), static_cast<int>(moves.size()), countZeroWeight, move))
        ++seen[coordinateText(move)];
      else
        ++seen["none"];
    }
    return seen;
  }

  ReaderBook book;
};

TEST_F(BookReader, SlotNumbersOutsideZeroToFourChangeNothing) {
  EXPECT_EQ(eSetActiveBookNumber(3), 1);
  EXPECT_EQ(eGetActiveBookNumber(), 3);
  EXPECT_EQ(eSetActiveBookNumber(5), 0);
  EXPECT_EQ(eSetActiveBookNumber(-1), 0);
  EXPECT_EQ(eGetActiveBookNumber(), 3);
  // Slot 3 is empty while slot 0 keeps its book, so the count follows the active slot. The refused
  // numbers 5 and -1 left slot 3 selected.
  EXPECT_EQ(eGetMovesInBook(), 0);
  eSetActiveBookNumber(0);
  EXPECT_EQ(eGetMovesInBook(), static_cast<int>(book.tree.words().size()));
}

TEST_F(BookReader, RawAccessReadsTheImageInPlace) {
  const std::vector<BOOKMOVE> words = book.tree.words();
  EXPECT_EQ(eGetBookMove(0), words[0]);
  EXPECT_EQ(eGetBookMove(static_cast<int>(words.size())), OBK_NO_MOVE);
  EXPECT_EQ(eGetOffspringIndex(words[0], 0), 1);
  // The alternative to the first move is d4, which lies beyond the whole subtree of e4. c4 is the
  // last first move, so it answers -1.
  EXPECT_EQ(eGetAlternativeIndex(0), book.index("d4"));
  EXPECT_EQ(eGetAlternativeIndex(book.index("c4")), -1);
  std::uint32_t count = 0;
  // Copies 4 bytes, taken as one 4-byte value, from byte 4 of the image, where the word count
  // stands. The next call reads two 2-byte words from byte 12, where the moves begin.
  eGetBookData(&count, 4, 4, 4);
  EXPECT_EQ(count, words.size());
  std::uint16_t firstWords[2] = {};
  eGetBookData(firstWords, 4, 2, 12);
  EXPECT_EQ(firstWords[0], words[0]);
  EXPECT_EQ(firstWords[1], words[1]);
  // Filled with ones first, so that the zeros expected for a read past the end must have been
  // written by the call.
  std::uint8_t beyond[4] = {1, 1, 1, 1};
  eGetBookData(beyond, 4, 1, 1 << 20);
  EXPECT_EQ(std::vector<std::uint8_t>(beyond, beyond + 4), std::vector<std::uint8_t>(4, 0));
}

TEST_F(BookReader, CommentRecordsAreFoundAndJoined) {
  // The comment block follows the 12 bytes before the moves and 2 bytes for each move. With 10
  // words, for example, it would start at byte 32.
  const std::size_t blockStart = 12 + 2 * book.tree.words().size();
  const std::size_t code = GetBookCommentIndex(blockStart, false, 0, OBK_COMMENT_CODE);
  EXPECT_EQ(code, blockStart);  // the first move's code comes first
  // The code record takes 9 bytes, 6 besides the three characters of "B00", and the name record of
  // the same move comes right after it.
  EXPECT_EQ(GetBookCommentIndex(blockStart, false, 0, OBK_COMMENT_NAME), blockStart + 6 + 3);
  // With the flag set, the search from the code record does not go on to the name behind it. 0
  // means not found, which also holds for move 1, which has a name but no code, and for a start of
  // 0.
  EXPECT_EQ(GetBookCommentIndex(blockStart, true, 0, OBK_COMMENT_NAME), 0u);
  EXPECT_EQ(GetBookCommentIndex(blockStart, false, 1, OBK_COMMENT_CODE), 0u);
  EXPECT_EQ(GetBookCommentIndex(0, false, 0, OBK_COMMENT_CODE), 0u);
  EXPECT_EQ(eGetBookComment(book.index("c5"), OBK_COMMENT_TEXT), std::string(254, 's') + "second record");
  EXPECT_EQ(eGetBookComment(book.index("c4"), OBK_COMMENT_TEXT), "");
}

TEST_F(BookReader, DirectLinesGiveTheirTexts) {
  const Answer ruy = ask({"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"});
  EXPECT_EQ(ruy.found, 1);
  EXPECT_EQ(ruy.comment, "The Spanish game.");
  EXPECT_EQ(ruy.code, "C60");
  EXPECT_EQ(ruy.name, "King's Pawn / Open Game / Ruy Lopez");

  // The knight move has no texts of its own. Name and code are taken from the moves before it, but
  // a comment belongs to its own move only.
  const Answer knight = ask({"e2e4", "e7e5", "g1f3"});
  EXPECT_EQ(knight.found, 1);
  EXPECT_EQ(knight.comment, "");
  EXPECT_EQ(knight.code, "B00");
  EXPECT_EQ(knight.name, "King's Pawn / Open Game");

  EXPECT_EQ(ask({"e2e4", "c7c5"}).name, "King's Pawn / Sicilian Defence");
  // A name with a final full stop stands for its own line only.
  EXPECT_EQ(ask({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4"}).name, "King's Pawn / Open Game / Italian Game");
  // "Italian Game." is left out here because of its full stop, although Bc4 is on the line. The
  // brace group is kept at this level and removed only for display.
  EXPECT_EQ(ask({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5"}).name,
            "King's Pawn / Open Game / Giuoco Piano{W:0 0 gp}");

  // The first line leaves the book at its second move, the next one goes on past the leaf c7c5,
  // and an empty sequence counts as not in the book.
  EXPECT_EQ(ask({"e2e4", "e7e6"}).found, 0);
  EXPECT_EQ(ask({"e2e4", "c7c5", "g1f3"}).found, 0);
  EXPECT_EQ(eIsSequenceInBook(nullptr, 0, nullptr, nullptr, nullptr), 0);
}

TEST_F(BookReader, TranspositionsAreFoundAndMarked) {
  // This book holds only the order c4, e6, d4, Nf6, and loading it replaces the main book in slot
  // 0. Any other order can be found only through the position it reaches.
  TestBook english;
  const int c4 = english.add(0, "c2c4");
  english.name(c4, "English");
  const int nf6 = english.line(c4, {"e7e6", "d2d4", "g8f6"});
  english.name(nf6, "Indian").comment(nf6, "Black keeps options.");
  ASSERT_EQ(eLoadBookImage(english.image()), 1);

  const Answer transposed = ask({"d2d4", "g8f6", "c2c4", "e7e6"});
  EXPECT_EQ(transposed.found, 1);
  EXPECT_EQ(transposed.name, std::string("English / Indian") + TransposedStr);
  // The node has a comment, but a transposed line does not receive it. Its name does come through,
  // with the marker added.
  EXPECT_EQ(transposed.comment, "");

  const std::vector<CHESSMOVE> moves = sequence({"d2d4", "g8f6", "c2c4", "e7e6"});
  int last = -1;
  EXPECT_EQ(IsSequenceInBook(moves.data(), 4, false, &last, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(last, english.indexOf(nf6));
  // Another order that reaches the same position, and one that does not.
  EXPECT_EQ(ask({"d2d4", "e7e6", "c2c4", "g8f6"}).found, 1);
  // The last move is e7e5 in place of e7e6, so the final position differs by one pawn.
  EXPECT_EQ(ask({"c2c4", "g8f6", "d2d4", "e7e5"}).found, 0);
}

TEST_F(BookReader, SequencesBeyondSixtyMovesAreNeverInTheBook) {
  std::vector<std::string> shuffle;
  // Both knights go out and back, giving 16 times 4, or 64, moves. The tree thus really holds the
  // 61-move line that is refused below, and only the length limit can explain the answer.
  for (int i = 0; i < 16; ++i) shuffle.insert(shuffle.end(), {"g1f3", "g8f6", "f3g1", "f6g8"});
  TestBook knights;
  knights.line(0, shuffle);
  ASSERT_EQ(eLoadBookImage(knights.image()), 1);
  EXPECT_EQ(ask(std::vector<std::string>(shuffle.begin(), shuffle.begin() + 60)).found, 1);
  EXPECT_EQ(ask(std::vector<std::string>(shuffle.begin(), shuffle.begin() + 61)).found, 0);
}

TEST_F(BookReader, BookMovesMatchOnlyTheQueenPromotion) {
  CHESSMOVE move{};
  move.from = static_cast<std::uint8_t>(squareFromName("e7"));
  move.to = static_cast<std::uint8_t>(squareFromName("e8"));
  const BOOKMOVE word = bookWord("e7e8");
  // With no flags set the move matches on its squares alone. Once it is marked as a promotion, the
  // piece must be a queen.
  EXPECT_TRUE(eBookMoveMatches(word, move));
  move.flags = moveflags::kPromotion | board88::kQueen;
  EXPECT_TRUE(eBookMoveMatches(word, move));
  move.flags = moveflags::kPromotion | board88::kKnight;
  EXPECT_FALSE(eBookMoveMatches(word, move));

  // The conversion needs the board: the word gives e7 to e8, and the pawn standing on e7 makes it
  // a queen promotion. The pawn cannot go back to e6, so that word fails and leaves a cleared move
  // flagged illegal.
  const TestPosition position = positionFromFen("8/4P3/8/8/8/8/k7/4K3 w - - 0 1");
  CHESSMOVE converted;
  ASSERT_TRUE(eConvertBookToCHESSMOVE(position.board, position.side, word, converted));
  EXPECT_EQ(coordinateText(converted), "e7e8q");
  EXPECT_FALSE(eConvertBookToCHESSMOVE(position.board, position.side, bookWord("e7e6"), converted));
  EXPECT_EQ(converted.flags, moveflags::kIllegal);
  EXPECT_EQ(converted.from, 0);
}

// Classes 3, 2 and 1 weigh 4, 2 and 1. For the first move that gives 4/5 for e4 and 1/5 for d4;
// after e4, e5 gets 2/(2+1). The margin of 0.02 is over three standard deviations for these
// numbers of draws.
TEST_F(BookReader, ChoosesRepliesInProportionToTheirWeights) {
  const std::map<std::string, int> first = choices({}, false, 10000);
  // e4 weighs 4 and d4 1; c4 (class 0) is never chosen.
  EXPECT_NEAR(first.at("e2e4") / 10000.0, 0.8, 0.02);
  EXPECT_NEAR(first.at("d2d4") / 10000.0, 0.2, 0.02);
  EXPECT_EQ(first.count("c2c4"), 0u);
  const std::map<std::string, int> afterE4 = choices({"e2e4"}, false, 6000);
  EXPECT_NEAR(afterE4.at("e7e5") / 6000.0, 2.0 / 3, 0.02);
  // Nothing follows the leaf c7c5 and a2a3 is not in the book, so all ten draws end without a
  // move.
  EXPECT_EQ(choices({"e2e4", "c7c5"}, false, 10), (std::map<std::string, int>{{"none", 10}}));
  EXPECT_EQ(choices({"a2a3"}, false, 10), (std::map<std::string, int>{{"none", 10}}));
}

TEST_F(BookReader, WeightZeroRepliesCountOnlyWhenAsked) {
  TestBook even;
  even.add(0, "e2e4", 0);
  even.add(0, "d2d4", 0);
  ASSERT_EQ(eLoadBookImage(even.image()), 1);
  EXPECT_EQ(choices({}, false, 10), (std::map<std::string, int>{{"none", 10}}));
  // With the flag set, the two class 0 moves count equally, so each should take about half of the
  // draws and none may fail.
  const std::map<std::string, int> counted = choices({}, true, 10000);
  EXPECT_NEAR(counted.at("e2e4") / 10000.0, 0.5, 0.02);
  EXPECT_EQ(counted.count("none"), 0u);
}

TEST_F(BookReader, EmptyOrFailedSlotsAnswerNothing) {
  ASSERT_EQ(eSetActiveBookNumber(4), 1);
  EXPECT_EQ(ask({"e2e4"}).found, 0);
  CHESSMOVE move;
  EXPECT_EQ(eCalcNextBookMove(nullptr, 0, true, move), 0);
  // A failed choice still writes the move: it is flagged illegal and its squares are zero, so the
  // uninitialised variable above is not read as it was.
  EXPECT_EQ(move.flags, moveflags::kIllegal);
  EXPECT_EQ(move.from | move.to, 0);
  EXPECT_EQ(eBookLineName(0), "");

  eSetActiveBookNumber(0);
  // Slot 0 held a good book until now. A failed load leaves the slot empty instead of keeping the
  // old book.
  EXPECT_EQ(eLoadBookData("/nonexistent/book.obk"), 0);
  EXPECT_EQ(eGetBookLoadError(), BookFileError::kCannotOpen);
  EXPECT_EQ(eGetMovesInBook(), 0);
  std::vector<std::uint8_t> damaged = book.tree.image();
  // Cutting three bytes off the end makes the comments run past the end of the image. The moves
  // themselves are still complete, yet the book is refused as a whole.
  damaged.resize(damaged.size() - 3);
  EXPECT_EQ(eLoadBookImage(damaged), 0);
  EXPECT_EQ(eGetBookLoadError(), BookFileError::kCommentsPastEnd);
  EXPECT_EQ(eGetBookMove(0), OBK_NO_MOVE);
}

TEST_F(BookReader, BooksLoadFromFilesOfBothVersions) {
  BookFolder folder;
  writeBytes(folder.file("main.obk"), book.tree.image());
  // Slot 1 starts empty, so the name found below can only come from the file and not from the
  // image that SetUp put in slot 0.
  eSetActiveBookNumber(1);
  ASSERT_EQ(eLoadBookData(folder.file("main.obk").c_str()), 1);
  EXPECT_EQ(ask({"e2e4", "e7e5"}).name, "King's Pawn / Open Game");

  std::vector<std::uint8_t> old = {'U', 'G', 'W', 'S', 1, 0, 0, 0};
  const BOOKMOVE leaf = bookLeaf("e2e4");
  // The word is stored low byte first. In this older layout it begins at byte 8, not at byte 12.
  old.push_back(static_cast<std::uint8_t>(leaf));
  old.push_back(static_cast<std::uint8_t>(leaf >> 8));
  old.insert(old.end(), {1, 0, 5, OBK_COMMENT_NAME, 'K', 'i', 'n', 'g', '\n'});
  ASSERT_EQ(eLoadBookImage(old), 1);
  EXPECT_EQ(ask({"e2e4"}).name, "King");
}

TEST_F(BookReader, OnlyRegularFilesAreRead) {
  BookFolder folder;
  const std::string fifo = folder.file("book.obk");
  // Opening a FIFO for reading normally waits until someone opens it for writing. The load must
  // find out what kind of file it has without getting stuck there.
  makeFifo(fifo);
  eSetActiveBookNumber(1);
  // Starts at -1, a value no load is expected to return, so the 0 checked below shows that the
  // call ran to its end.
  int loaded = -1;
  EXPECT_TRUE(returnsWithoutAWriter(fifo, [&] { loaded = eLoadBookData(fifo.c_str()); }));
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(eGetBookLoadError(), BookFileError::kNotARegularFile);
  EXPECT_EQ(eLoadBookData(folder.path().c_str()), 0);
  EXPECT_EQ(eGetBookLoadError(), BookFileError::kNotARegularFile);
  EXPECT_EQ(eGetMovesInBook(), 0);
}

TEST_F(BookReader, OpeningNameForTheStatusLineComesFromTheMainBook) {
  const std::vector<CHESSMOVE> ruy = sequence({"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"});
  const std::vector<CHESSMOVE> piano = sequence({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5"});
  const std::vector<CHESSMOVE> other = sequence({"a2a3"});
  // Slot 2 is active and empty, so the names must come from slot 0. The last check shows that the
  // caller's slot is selected again afterwards.
  eSetActiveBookNumber(2);
  char text[kOpeningNameOutputMinimum];
  EXPECT_EQ(eGetOpenVarNameString(ruy.data(), 5, text, sizeof text), 1);
  EXPECT_STREQ(text, "C60 King's Pawn / Open Game / Ruy Lopez");
  EXPECT_EQ(eGetOpenVarNameString(piano.data(), 6, text, sizeof text), 1);
  // Neither Bc4 nor Bc5 has a code, so B00 from e4 is used. The brace group of the name is gone in
  // this text.
  EXPECT_STREQ(text, "B00 King's Pawn / Open Game / Giuoco Piano");
  EXPECT_EQ(eGetOpenVarNameString(other.data(), 1, text, sizeof text), 0);
  // A buffer one byte below the minimum is refused by its size.
  EXPECT_EQ(eGetOpenVarNameString(ruy.data(), 5, text, sizeof text - 1), 0);
  EXPECT_EQ(eGetActiveBookNumber(), 2);
}

TEST_F(BookReader, VariationNamesAreListedAlphabeticallyWithTheirLines) {
  const std::vector<std::string> expected = {
      "English",
      "King's Pawn",
      "King's Pawn / Open Game",
      "King's Pawn / Open Game / Giuoco Piano",
      "King's Pawn / Open Game / Italian Game",
      "King's Pawn / Open Game / Ruy Lopez",
      "King's Pawn / Sicilian Defence",
      "Queen's Pawn",
      "Queen's Pawn / Indian",
  };
  // Must be a fatal check, because the loop runs to the reader's own count and would read past the
  // end of expected if that were larger.
  ASSERT_EQ(eGetVariationCount(), static_cast<int>(expected.size()));
  for (int n = 0; n < eGetVariationCount(); ++n) EXPECT_EQ(eBookLineName(n), expected[static_cast<std::size_t>(n)]);
  EXPECT_EQ(eBookLineName(eGetVariationCount()), "");
  // This function takes a book index and keeps the brace group, unlike the list. The index before
  // Bc5 is its parent Bc4, which still gets its own name without the full stop.
  EXPECT_EQ(eCalcVariationNameFromEnd(book.index("Bc5")), "King's Pawn / Open Game / Giuoco Piano{W:0 0 gp}");
  EXPECT_EQ(eCalcVariationNameFromEnd(book.index("Bc5") - 1), "King's Pawn / Open Game / Italian Game");
  // This is g1f3, which has no name. Here the result is empty, whereas eIsSequenceInBook gives
  // such a move the names before it.
  EXPECT_EQ(eCalcVariationNameFromEnd(1 + book.index("e5")), "");

  std::vector<CHESSMOVE> line;
  // The number is a place in the sorted list, counted from 0: 5 is the Ruy Lopez and 8 the Indian.
  // 9 is one past the end and must clear the moves left from the call before.
  eCalcBookLine(5, line);
  EXPECT_EQ(coordinateTexts(line), (std::vector<std::string>{"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"}));
  eCalcBookLine(8, line);
  EXPECT_EQ(coordinateTexts(line), (std::vector<std::string>{"d2d4", "g8f6", "c2c4", "e7e6"}));
  eCalcBookLine(9, line);
  EXPECT_TRUE(line.empty());
}

TEST_F(BookReader, CancelledNameTableIsBuiltAgainLater) {
  ASSERT_EQ(eLoadBookImage(book.tree.image()), 1);
  // The callback answers 1 to cancel. The second call, without a callback, must build the table
  // anew and not take the broken-off one as finished.
  eBuildVariationNames([](int) { return 1; });
  eBuildVariationNames(nullptr);
  EXPECT_EQ(eBookLineName(0), "English");
}

TEST_F(BookReader, LinesAreRecoveredFromAnyBookIndex) {
  struct Case {
    const char* node;
    std::vector<std::string> line;
  };
  // Moves in side branches must not get into the line. For c5, the whole e7e5 subtree lies between
  // it and e4 in the book, yet the answer is just e2e4, c7c5.
  const Case cases[] = {
      {"e4", {"e2e4"}},
      {"c5", {"e2e4", "c7c5"}},
      {"Bc5", {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5"}},
      {"d4", {"d2d4"}},
      {"c4", {"c2c4"}},
      {"Indian", {"d2d4", "g8f6", "c2c4", "e7e6"}},
  };
  std::vector<CHESSMOVE> moves;
  for (const Case& c : cases) {
    eBackFillHistoryFromBookIndex(book.index(c.node), moves);
    EXPECT_EQ(coordinateTexts(moves), c.line) << c.node;
  }
  // An index equal to the word count is one past the last move. It must empty the vector, which
  // still holds the line of the last case.
  eBackFillHistoryFromBookIndex(static_cast<int>(book.tree.words().size()), moves);
  EXPECT_TRUE(moves.empty());
}

TEST(BraceGroups, AreRemovedWhileTheyOpenBeforeTheyClose) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // The first opening brace is paired with the first closing one. In the nested case "{a{b}" goes,
  // and the remaining "c}" has no opening brace left, so it stays. In "}a{b}" the closing brace
  // comes first and nothing is removed.
  const Case cases[] = {
      {"a{x}b{yy}c", "abc"},
      {"}a{b}", "}a{b}"},
      {"open {only", "open {only"},
      {"{all}", ""},
      {"nested {a{b}c} end", "nested c} end"},
  };
  for (const Case& c : cases) {
    // A writable copy is needed because string literals must not be changed. The longest case has
    // 18 characters and fits easily.
    char text[64];
    std::strcpy(text, c.text);
    EXPECT_STREQ(eDeBrace(text), c.expected) << c.text;
  }
}

}  // namespace
