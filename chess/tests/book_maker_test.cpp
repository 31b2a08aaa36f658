// The book maker: its argument words, the tree from games and an input book,
// the per-game statistics, the twelve criteria, weights, pruning, the
// written book, the input book's texts, and its faults and reports.
#include "book_maker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "book_maker_tree.h"
#include "book_reader.h"
#include "book_test_support.h"
#include "game_importer_test_support.h"
#include "opening_book.h"

namespace {

using namespace std::string_literals;

// Records what the book maker shows, and stops it when asked to.
class RecordingHost : public BookMakerHost {
 public:
  int stopAfterChecks = -1;  // -1: never
  int checks = 0;
  std::vector<std::string> gamesNotRead;
  std::vector<std::string> statusTexts;

  // Checks are counted only when a limit is set. The count goes up before the comparison, so with
  // a limit of 2 the first two checks pass and the third stops the run; with 0 the first one does.
  bool checkContinue() override { return stopAfterChecks < 0 || ++checks <= stopAfterChecks; }
  void showStatus(const std::string& text) override { statusTexts.push_back(text); }
  // The game number is put in front of the text, so a test can tell from the start of an entry
  // which game was reported.
  void gameNotRead(int game, const std::string& text) override {
    gamesNotRead.push_back(std::to_string(game) + ": " + text);
  }
  void finished(const BookMakerSummary& made) override {
    summary = made;
    ++finishedRuns;
  }

  BookMakerSummary summary;
  int finishedRuns = 0;
};

// A PGN file of games given as move texts.
std::string pgnText(const std::vector<std::string>& games, const std::string& result = "*") {
  std::string text;
  for (std::size_t g = 0; g < games.size(); ++g)
    text += "[Event \"Test\"]\n[Round \"" + std::to_string(g + 1) + "\"]\n[Result \"" + result + "\"]\n\n" +
            games[g] + " " + result + "\n\n";
  return text;
}

std::vector<std::string> repeated(const std::string& game, int times) { return std::vector<std::string>(times, game); }

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The root level of a book: each move's coordinate text and weight class.
std::vector<std::pair<std::string, int>> rootLevel(const OpeningBook& book) {
  // Walks the alternatives from index 0 until the next index is negative, so replies are left out.
  // An empty book gives an empty list, because the count is checked before the first word is read.
  std::vector<std::pair<std::string, int>> level;
  for (int i = 0; i >= 0 && i < book.getMoveCount(); i = book.getAlternateIndex(i)) {
    const BOOKMOVE word = book.getMove(i);
    level.emplace_back(squareName(bookSquareToCell(bookFromSquare(word))) +
                           squareName(bookSquareToCell(bookToSquare(word))),
                       bookWeightClass(word));
  }
  return level;
}

// Gives each test its own folder, output path and error text. A test calls make with PGN text, or
// run when it needs other paths; both end in makebookProcess, and outputBook then reads the result
// back from disk.
class BookMakerTest : public ::testing::Test {
 protected:
  void SetUp() override { eInitializeNLAGlobals(); }

  // Written as raw bytes, so carriage returns and NUL bytes in a test's text reach the file
  // unchanged. Calling it again with the same name replaces the earlier file.
  std::string writePgn(const std::string& text, const std::string& name = "games.pgn") {
    const std::string path = folder.file(name);
    writeBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    return path;
  }

  int run(const std::vector<std::string>& arguments, BookMakerHost* host = nullptr) {
    // The first entry stands for the program name, as in main. The pointers go into the argument
    // strings, which live until the call has returned.
    std::vector<const char*> argv{"book_maker"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    // Cleared before each run, so a message left from an earlier run cannot satisfy a later check.
    errorText.clear();
    return makebookProcess(static_cast<int>(argv.size()), argv.data(), errorText, host, progress);
  }

  // Runs on a PGN text with the given extra arguments; output in out.obk.
  int make(const std::string& pgn, std::vector<std::string> arguments, BookMakerHost* host = nullptr) {
    // The fixed words go before the test's own, so a test adds only what it is about.
    arguments.insert(arguments.begin(), {"COMMAND=IMPORT", "PGN=" + writePgn(pgn), "OUTBOOK=" + output()});
    return run(arguments, host);
  }

  OpeningBook outputBook() {
    // The load is checked with EXPECT because an ASSERT can only be used in a function that
    // returns void. After a failed load the book is returned all the same.
    OpeningBook book;
    EXPECT_EQ(book.load(output().c_str()), kBookLoaded);
    return book;
  }

  std::string output() const { return folder.file("out.obk"); }

  BookFolder folder;
  std::string errorText;
  // Handed to each run as it stands; it is empty unless a test sets it.
  BookMakerProgress progress;
};

TEST_F(BookMakerTest, ArgumentsThatStopItWithNothingDone) {
  const std::string pgn = writePgn(pgnText({"1. e4"}));
  const std::string out = "OUTBOOK=" + output();
  // In turn: no words at all, no command, an unknown command, an unknown key, an unknown colour
  // and an unknown criterion. In the last five the PGN file is readable and the output path
  // usable, so the words alone must stop the run.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"PGN=" + pgn, out},
      {"COMMAND=EXPORT", "PGN=" + pgn, out},
      {"COMMAND=IMPORT", "PGN=" + pgn, out, "SPEED=3"},
      {"COMMAND=IMPORT", "PGN=" + pgn, out, "COLOR=Purple"},
      {"COMMAND=IMPORT", "PGN=" + pgn, out, "CRITERIA=Fastest"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    EXPECT_EQ(run(arguments), kBookMakerFailed) << ::testing::PrintToString(arguments);
    EXPECT_FALSE(std::filesystem::exists(output()));
  }
  // A count of 0 with a null list, and no host or progress function, must give a plain failure.
  EXPECT_EQ(makebookProcess(0, nullptr, errorText, nullptr, nullptr), kBookMakerFailed);
}

TEST_F(BookMakerTest, MissingPgnFile) {
  // A PGN file that cannot be opened has a result of its own, apart from the general failure.
  EXPECT_EQ(run({"COMMAND=IMPORT", "PGN=" + folder.file("none.pgn"), "OUTBOOK=" + output()}),
            kBookMakerCannotOpenPGN);
  EXPECT_FALSE(std::filesystem::exists(output()));
}

TEST_F(BookMakerTest, KeysInAnyCaseAndPathsKeepTheirCase) {
  const std::string pgn = writePgn(pgnText({"1. e4 e5"}), "Games.PGN");
  const std::string out = folder.file("Out.OBK");
  // Values such as the command, colour and criterion are also matched in any case. The paths must
  // not be folded along with them, as the names would then be wrong wherever file names are
  // case-sensitive.
  EXPECT_EQ(run({"command=Import", "pgn=" + pgn, "outBook=" + out, "color=bOTH", "criteria=most PLAYED"}),
            kBookMakerDone)
      << errorText;
  EXPECT_TRUE(std::filesystem::exists(out));
}

TEST_F(BookMakerTest, ProcessingStopsAtANullArgument) {
  const std::string pgn = "PGN=" + writePgn(pgnText({"1. e4"}));
  const std::string out = "OUTBOOK=" + output();
  // The count says 7, but the sixth entry is null. SPEED=3 behind it would fail the run, as the
  // unknown key does above, so success shows that nothing after the null was looked at.
  const char* argv[] = {"book_maker", "COMMAND=IMPORT", pgn.c_str(), out.c_str(), "COLOR=Both", nullptr, "SPEED=3"};
  EXPECT_EQ(makebookProcess(7, argv, errorText, nullptr, nullptr), kBookMakerDone);
}

TEST_F(BookMakerTest, MostPlayedGivesWeightClassesByShareOfTheBest) {
  const std::vector<std::string> games =
      joined(joined(repeated("1. e4", 20), repeated("1. d4", 6)), joined(repeated("1. c4", 3), {"1. Nf3"}));
  ASSERT_EQ(make(pgnText(games), {"COLOR=Both", "DELZEROPREF=0"}), kBookMakerDone) << errorText;
  using Level = std::vector<std::pair<std::string, int>>;
  // The shares of the best count, 20, are 1, 0.3, 0.15 and 0.05, giving classes 3, 2, 1 and 0. Nf3
  // with class 0 is kept only because DELZEROPREF=0 turns pruning off; the second run drops it.
  EXPECT_EQ(rootLevel(outputBook()), (Level{{"e2e4", 3}, {"d2d4", 2}, {"c2c4", 1}, {"g1f3", 0}}));
  ASSERT_EQ(make(pgnText(games), {"COLOR=Both"}), kBookMakerDone);
  EXPECT_EQ(rootLevel(outputBook()), (Level{{"e2e4", 3}, {"d2d4", 2}, {"c2c4", 1}}));
}

TEST_F(BookMakerTest, WithoutColourNoMoveCountsAndNothingGetsWeight) {
  const std::string games = pgnText({"1. e4 e5", "1. d4 d5"});
  // Pruned, nothing would be left: the run says so, names the missing
  // setting and writes no book.
  EXPECT_EQ(make(games, {}), kBookMakerFailed);
  EXPECT_NE(errorText.find("COLOR="), std::string::npos) << errorText;
  EXPECT_FALSE(std::filesystem::exists(output()));
  ASSERT_EQ(make(games, {"DELZEROPREF=0"}), kBookMakerDone);
  const OpeningBook kept = outputBook();
  // Two games of two moves that share none, so four moves; each is kept with weight class 0.
  EXPECT_EQ(kept.getMoveCount(), 4);
  for (const BOOKMOVE word : kept.moves()) EXPECT_EQ(bookWeightClass(word), 0);
}

TEST_F(BookMakerTest, CountedColourDecidesWhichMovesScore) {
  const std::string games = pgnText({"1. e4 e5", "1. e4 c5", "1. e4 c5"});
  ASSERT_EQ(make(games, {"COLOR=White", "DELZEROPREF=0"}), kBookMakerDone);
  // The book lies in pre-order, so e4 is index 0 and its replies e5 and c5 are 1 and 2. A move of
  // the side that is not counted scores nothing, but stays in the book because pruning is off.
  const OpeningBook white = outputBook();
  EXPECT_EQ(bookWeightClass(white.getMove(0)), 3);  // e4
  EXPECT_EQ(bookWeightClass(white.getMove(1)), 0);  // black's e5: not counted
  ASSERT_EQ(make(games, {"COLOR=Black", "DELZEROPREF=0"}), kBookMakerDone);
  const OpeningBook black = outputBook();
  EXPECT_EQ(bookWeightClass(black.getMove(0)), 0);
  EXPECT_EQ(bookWeightClass(black.getMove(1)), 3);  // e5: 1 of the best 2 is 0.5
  EXPECT_EQ(bookWeightClass(black.getMove(2)), 3);  // c5
}

TEST_F(BookMakerTest, DepthLimitsThePliesInTheBook) {
  const std::string game = "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6";
  // The game has 14 plies. A depth of 10 keeps the first ten, and a depth of 0 sets no limit.
  ASSERT_EQ(make(pgnText({game}), {"COLOR=Both", "DEPTH=10"}), kBookMakerDone);
  EXPECT_EQ(outputBook().getMoveCount(), 10);
  ASSERT_EQ(make(pgnText({game}), {"COLOR=Both", "DEPTH=0"}), kBookMakerDone);
  EXPECT_EQ(outputBook().getMoveCount(), 14);
}

TEST_F(BookMakerTest, MinMovesLeavesRareMovesUnscored) {
  const std::string games = pgnText({"1. e4", "1. e4", "1. e4", "1. d4"});
  ASSERT_EQ(make(games, {"COLOR=Both", "MINMOVES=2", "DELZEROPREF=0"}), kBookMakerDone);
  using Level = std::vector<std::pair<std::string, int>>;
  // d4 was played once, below the minimum of 2, so it scores 0. At a third of e4's count it would
  // otherwise have earned a weight.
  EXPECT_EQ(rootLevel(outputBook()), (Level{{"e2e4", 3}, {"d2d4", 0}}));
}

TEST_F(BookMakerTest, WrittenBookIsHeaderAndTwoBytesAMoveAndReadsBack) {
  const std::vector<ImportedGame> games =
      importAll(readTextFile(importFixturePath("selfplay.pgn")), kHeaderBlockText);
  RecordingHost host;
  progress = [](int, int) {};
  ASSERT_EQ(run({"COMMAND=IMPORT", "PGN=" + importFixturePath("selfplay.pgn"), "OUTBOOK=" + output(), "COLOR=Both",
                 "DEPTH=12", "DELZEROPREF=0"},
                &host),
            kBookMakerDone)
      << errorText;
  EXPECT_TRUE(host.gamesNotRead.empty()) << ::testing::PrintToString(host.gamesNotRead);
  const OpeningBook book = outputBook();
  // The games bring no texts, so the file is the header and the two-byte move words with nothing
  // behind them.
  EXPECT_EQ(readBytes(output()).size(), kBookHeaderSize + 2 * static_cast<std::size_t>(book.getMoveCount()));
  // The root level holds every first move of the games, the most played in class 3.
  std::map<std::string, int> firstMoves;
  for (const ImportedGame& game : games) ++firstMoves[game.moves.front()];
  const auto level = rootLevel(book);
  ASSERT_EQ(level.size(), firstMoves.size());
  // If several first moves share the highest count, this picks one of them. Class 3 is asserted
  // for that move alone, as others may reach the class by coming close to it.
  const auto mostPlayed = std::max_element(firstMoves.begin(), firstMoves.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
  for (const auto& [move, weightClass] : level) {
    EXPECT_TRUE(firstMoves.count(move)) << move;
    if (move == mostPlayed->first) {
      EXPECT_EQ(weightClass, 3);
    }
  }
  // Every game's first twelve plies are a line of the book.
  ASSERT_EQ(eLoadBookData(output().c_str()), 1);
  for (const ImportedGame& game : games) {
    // The length is capped at the game's own size, as a game may end before twelve plies.
    std::vector<CHESSMOVE> line = sequence(std::vector<std::string>(
        game.moves.begin(), game.moves.begin() + std::min<std::size_t>(12, game.moves.size())));
    EXPECT_EQ(eIsSequenceInBook(line.data(), static_cast<int>(line.size()), nullptr, nullptr, nullptr), 1);
  }
  eUnloadBookData();
}

TEST_F(BookMakerTest, ProgressAfterEveryTenthGameAndStatusTexts) {
  std::vector<std::pair<int, int>> calls;
  progress = [&calls](int game, int games) { calls.emplace_back(game, games); };
  RecordingHost host;
  ASSERT_EQ(make(pgnText(repeated("1. e4", 25)), {"COLOR=Both"}, &host), kBookMakerDone);
  // The 25 games give calls after 10 and 20 and none for the last five, so the final call does not
  // mean the end of the run.
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{10, 25}, {20, 25}}));
  EXPECT_NE(std::find(host.statusTexts.begin(), host.statusTexts.end(), bookMakerString(1146)),
            host.statusTexts.end());
  EXPECT_EQ(host.statusTexts.back(), "");  // the status pane is cleared at the end
}

TEST_F(BookMakerTest, CancelledRunWritesNoBook) {
  // The two games use up the first two checks, one each. A limit of 0 therefore stops after the
  // first game, 2 at the check after counting, 3 after scoring and 4 after pruning.
  for (const int checks : {0, 2, 3, 4}) {  // after a game, after counting, after scoring, after pruning
    RecordingHost host;
    host.stopAfterChecks = checks;
    EXPECT_EQ(make(pgnText({"1. e4", "1. d4"}), {"COLOR=Both"}, &host), kBookMakerFailed) << checks;
    EXPECT_EQ(errorText, bookMakerString(285));
    EXPECT_FALSE(std::filesystem::exists(output()));
  }
}

TEST_F(BookMakerTest, EnglishRetryRestoresTheUsersLanguage) {
  NotationLanguageScope german(kGerman);
  RecordingHost host;
  // B and N are not German piece letters, so the game is read only on the retry in English.
  // Afterwards the language has to be German again, whatever the retry switched to.
  ASSERT_EQ(make(pgnText({"1. e4 d5 2. Bb5+ c6 3. Nf3"}), {"COLOR=Both"}, &host), kBookMakerDone);
  EXPECT_EQ(eGetNotationLanguage(), kGerman);  // not French, nor English
  EXPECT_TRUE(host.gamesNotRead.empty());
  EXPECT_EQ(outputBook().getMoveCount(), 5);
  // German piece letters are read in the user's language at once.
  ASSERT_EQ(make(pgnText({"1. e4 d5 2. Lb5+ c6 3. Sf3"}), {"COLOR=Both"}, &host), kBookMakerDone);
  EXPECT_EQ(outputBook().getMoveCount(), 5);
  // The host has collected over both runs, so this covers the English game and the German one.
  EXPECT_TRUE(host.gamesNotRead.empty());
}

TEST_F(BookMakerTest, UnreadableGameIsReportedAndItsMovesSoFarUsed) {
  RecordingHost host;
  // The king cannot reach e3 from e1, so the first game ends after e4 and e5. With d4 from the
  // second game the book has three moves.
  ASSERT_EQ(make(pgnText({"1. e4 e5 2. Ke3", "1. d4"}), {"COLOR=Both", "DELZEROPREF=0"}, &host), kBookMakerDone);
  ASSERT_EQ(host.gamesNotRead.size(), 1u);
  EXPECT_EQ(host.gamesNotRead[0].rfind("1: ", 0), 0u);
  // Character 16 is the position just behind Ke3, which takes up characters 13 to 15 of the line.
  EXPECT_NE(host.gamesNotRead[0].find("error 4 at line 5, character 16: 1. e4 e5 2. Ke3"), std::string::npos)
      << host.gamesNotRead[0];
  using Level = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(rootLevel(outputBook()), (Level{{"e2e4", 3}, {"d2d4", 3}}));
  EXPECT_EQ(outputBook().getMoveCount(), 3);
}

TEST_F(BookMakerTest, GameLongerThan512PliesIsReportedAndCut) {
  std::string game;
  // Makes 520 plies of knights going out and back, a little over the limit. They form a single
  // line without alternatives, so the number of moves in the book equals the number of plies kept.
  for (int i = 0; i < 130; ++i) game += "Nf3 Nf6 Ng1 Ng8\n";
  RecordingHost host;
  ASSERT_EQ(make(pgnText({game}), {"COLOR=Both", "DELZEROPREF=0"}, &host), kBookMakerDone);
  ASSERT_EQ(host.gamesNotRead.size(), 1u);
  EXPECT_NE(host.gamesNotRead[0].find("error 6"), std::string::npos) << host.gamesNotRead[0];
  EXPECT_EQ(outputBook().getMoveCount(), kImportHistoryLimit);
}

// A book with texts: e4 (named, coded) with reply e5 (commented), and d4.
TestBook textBook() {
  TestBook book;
  // The third argument is the weight class. The tests below need the 2 here and the 3 of d4 to
  // tell kept weights from newly scored ones.
  const int e4 = book.add(0, "e2e4", 2);
  book.name(e4, "King's Pawn").code(e4, "B00");
  const int e5 = book.add(e4, "e7e5", 1);
  book.comment(e5, std::string(300, 'c'));  // two records
  book.add(0, "d2d4", 3);
  return book;
}

TEST_F(BookMakerTest, InputBookTextsStayWithTheirMoves) {
  const std::string in = folder.file("in.obk");
  writeBytes(in, textBook().image());
  ASSERT_EQ(make(pgnText({"1. c4 e5", "1. e4 c5"}), {"INBOOK=" + in, "COLOR=Both", "DELZEROPREF=0"}),
            kBookMakerDone)
      << errorText;
  ASSERT_EQ(eLoadBookData(output().c_str()), 1);
  std::string comment, name, code;
  const std::vector<CHESSMOVE> e4e5 = sequence({"e2e4", "e7e5"});
  // e5 has no name or code of its own, so the two found here come from e4 earlier in the line,
  // while the comment is e5's.
  ASSERT_EQ(eIsSequenceInBook(e4e5.data(), 2, &comment, &name, &code), 1);
  EXPECT_EQ(comment, std::string(300, 'c'));
  EXPECT_EQ(name, "King's Pawn");
  EXPECT_EQ(code, "B00");
  const std::vector<CHESSMOVE> c4 = sequence({"c2c4"});
  ASSERT_EQ(eIsSequenceInBook(c4.data(), 1, &comment, &name, &code), 1);
  // The strings still hold e4's texts from the query before, so this also shows that a move
  // without texts empties them.
  EXPECT_EQ(name, "");
  eUnloadBookData();
  // The input book's classes stay where no game scores: e5 keeps 1, d4 keeps 3.
  using Level = std::vector<std::pair<std::string, int>>;
  // e4 goes from 2 to 3: it and c4 were played once each and are the best of their level. No game
  // plays d4, which keeps its 3 from the input book.
  EXPECT_EQ(rootLevel(outputBook()), (Level{{"e2e4", 3}, {"d2d4", 3}, {"c2c4", 3}}));
}

TEST_F(BookMakerTest, PruningKeepsAWeightlessMoveBeforeAWeightedOne) {
  // The game is needed because a run whose games add no move fails. With no colour given it scores
  // nothing, so the weights of the input book decide what is pruned.
  TestBook book;
  const int e4 = book.add(0, "e2e4", 0);
  book.add(e4, "e7e5", 0);
  const int d4 = book.add(0, "d2d4", 2);
  book.add(d4, "d7d5", 0);
  book.add(0, "c2c4", 0);
  const std::string in = folder.file("in.obk");
  writeBytes(in, book.image());
  // A game along the book's d4 d5, counted for no side.
  ASSERT_EQ(make(pgnText({"1. d4 d5"}), {"INBOOK=" + in}), kBookMakerDone) << errorText;
  using Level = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(rootLevel(outputBook()), (Level{{"e2e4", 0}, {"d2d4", 2}}));
  EXPECT_EQ(outputBook().getMoveCount(), 2);  // e5, d5 and c4 go
}

TEST_F(BookMakerTest, InputAndOutputMayBeOneFile) {
  const std::string in = folder.file("out.obk");
  writeBytes(in, textBook().image());
  // The input book has to be read in full before the output takes its place. The result holds its
  // three moves and c4.
  ASSERT_EQ(make(pgnText({"1. c4"}), {"INBOOK=" + in, "COLOR=Both", "DELZEROPREF=0"}), kBookMakerDone) << errorText;
  EXPECT_EQ(outputBook().getMoveCount(), 4);
  // Two entries mean that the run leaves no helper file behind in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);  // the PGN and the book
}

TEST_F(BookMakerTest, BooksThatCannotBeReadOrWritten) {
  EXPECT_EQ(make(pgnText({"1. e4"}), {"INBOOK=" + folder.file("missing.obk")}), kBookMakerFailed);
  // The message has to name the path, so that the user can tell which of the files was at fault.
  EXPECT_NE(errorText.find(folder.file("missing.obk")), std::string::npos) << errorText;
  // The folders on the way do not exist and are not created for the user, so the book cannot be
  // written although the games were read.
  const std::string nowhere = folder.file("no/such/folder/out.obk");
  EXPECT_EQ(run({"COMMAND=IMPORT", "PGN=" + writePgn(pgnText({"1. e4"})), "OUTBOOK=" + nowhere, "COLOR=Both"}),
            kBookMakerFailed);
  EXPECT_NE(errorText.find(nowhere), std::string::npos) << errorText;
}

// The games of selfplay.pgn as game sites export them: the tags, then the
// whole move text on one line with a clock comment after every move, and
// every line ended by CR alone, as in old Mac files.
std::string selfplayOnLongCarriageReturnLines() {
  // Rebuilds the text word by word. Tag lines are copied, while move words are gathered into one
  // long line until the next tag line or the end.
  std::istringstream in(readTextFile(importFixturePath("selfplay.pgn")));
  std::string text;
  std::string moveText;
  // Writes the gathered moves between the blank lines that PGN expects. It does nothing when no
  // moves are waiting, so calling it for each tag line is harmless: only the first tag after a
  // game finds any.
  const auto endGame = [&]() {
    if (moveText.empty()) return;
    text += "\r" + moveText + "\r\r";
    moveText.clear();
  };
  // Kept across lines, since a comment may run over several. Braces are recognised only as words
  // of their own, so the fixture must have spaces around them.
  bool inComment = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("[", 0) == 0) {
      endGame();
      text += line + "\r";
      continue;
    }
    std::istringstream words(line);
    for (std::string word; words >> word;) {
      moveText += (moveText.empty() ? "" : " ") + word;
      if (word == "{") inComment = true;
      if (word == "}") inComment = false;
      // A move number starts with a digit and has a period, as in 12. with its dot; a result such
      // as 1-0 has no period and is matched by the next line.
      const bool number = std::isdigit(static_cast<unsigned char>(word[0])) && word.find('.') != std::string::npos;
      const bool result = word == "1-0" || word == "0-1" || word == "1/2-1/2" || word == "*";
      // Only moves get a clock comment. Both braces are skipped too: the opening one has already
      // set inComment, and the closing one, which has just cleared it, is tested for by itself.
      if (!inComment && word != "}" && !number && !result) moveText += " { [%clk 0:03:00] }";
    }
  }
  // The last game has no tag line after it, so its moves are written here.
  endGame();
  return text;
}

// A reference game's moves up to its first under-promotion, which a book
// cannot hold.
std::vector<std::string> bookablePart(const std::vector<std::string>& moves) {
  // Coordinate texts have a fifth character only for a promotion, so five characters with a letter
  // other than q mean an under-promotion. Without one the search ends at the end and the whole
  // game is returned.
  const auto under = std::find_if(moves.begin(), moves.end(),
                                  [](const std::string& move) { return move.size() == 5 && move[4] != 'q'; });
  return {moves.begin(), under};
}

// True when the book holds the whole line (of any length) from its root.
bool bookHoldsLine(const OpeningBook& book, const std::vector<CHESSMOVE>& line) {
  // The index of the first move on the current level. An empty book starts at -1, so a line with
  // moves in it fails at once.
  int level = book.getMoveCount() > 0 ? 0 : -1;
  for (std::size_t ply = 0; ply < line.size(); ++ply) {
    int index = level;
    while (index >= 0 && !eBookMoveMatches(book.getMove(index), line[ply])) index = book.getAlternateIndex(index);
    if (index < 0) return false;
    // Goes down to the replies of the matched move. When it has none the index is negative, and a
    // further ply of the line then returns false.
    level = OpeningBook::getOffspringIndex(book.getMove(index), index);
  }
  return true;
}

TEST_F(BookMakerTest, LongLinesAndCarriageReturnLineEndsHoldEveryGame) {
  const std::string pgn = selfplayOnLongCarriageReturnLines();
  ASSERT_EQ(pgn.find('\n'), std::string::npos);
  std::size_t longest = 0;
  for (std::size_t start = 0, end = 0; start < pgn.size(); start = end + 1) {
    // find gives npos for a last line without an ending, and min turns that into the end of the
    // text.
    end = std::min(pgn.find('\r', start), pgn.size());
    longest = std::max(longest, end - start);
  }
  // Guards the test itself: if the fixture had only short lines, the run below would prove nothing
  // about long ones.
  ASSERT_GT(longest, 2000u);
  RecordingHost host;
  ASSERT_EQ(make(pgn, {"COLOR=Both", "DELZEROPREF=0"}, &host), kBookMakerDone) << errorText;
  EXPECT_TRUE(host.gamesNotRead.empty()) << ::testing::PrintToString(host.gamesNotRead);
  const OpeningBook book = outputBook();
  int stopped = 0;
  for (const ReferenceGame& game : pgnExtractReferenceGames()) {
    const std::vector<std::string> bookable = bookablePart(game.moves);
    // Counts a game as stopped when its bookable part is shorter than the game, which is the
    // number the summary has to report.
    stopped += bookable.size() < game.moves.size();
    EXPECT_TRUE(bookHoldsLine(book, sequence(bookable))) << "game " << game.round;
  }
  // At least one game must contain an under-promotion, or comparing the two counts would check
  // nothing.
  EXPECT_GT(stopped, 0);
  EXPECT_EQ(host.summary.linesStopped, stopped);
  EXPECT_EQ(host.summary.games, static_cast<int>(pgnExtractReferenceGames().size()));
}

TEST_F(BookMakerTest, WhatCannotBeReadIsReportedWithItsGameAndFileLine) {
  struct Case {
    const char* name;
    std::string secondGame;
    std::string report;  // what the report of game 2 holds
    int moves;           // moves of the book
  };
  const std::string overlong = "1. e4 e5\n2. Nf3 {" + std::string(1100000, 'x') + "} Nc6";
  const Case cases[] = {
      {"NUL byte in a move line", "1. e4 e5 2. Nf3\0 Nc6 3. Bb5"s, "line 11, character 16", 4},
      {"line past the limit", overlong, "Line 12 is longer than", 3},
  };
  for (const Case& c : cases) {
    RecordingHost host;
    ASSERT_EQ(make(pgnText({"1. d4", c.secondGame}), {"COLOR=Both", "DELZEROPREF=0"}, &host), kBookMakerDone)
        << c.name;
    ASSERT_EQ(host.gamesNotRead.size(), 1u) << c.name;
    EXPECT_EQ(host.gamesNotRead[0].rfind("2: ", 0), 0u) << c.name;
    EXPECT_NE(host.gamesNotRead[0].find(c.report), std::string::npos) << c.name << ": " << host.gamesNotRead[0];
    // A report must not quote the overlong line in full.
    EXPECT_LT(host.gamesNotRead[0].size(), 400u) << c.name;
    EXPECT_EQ(outputBook().getMoveCount(), c.moves) << c.name;  // d4, and the moves read before the fault
  }
}

// The cases range from an empty file to a file whose tags and moves share one line, which yields
// no game either. The old book is written anew for each case, and its bytes must come through the
// failed run unchanged.
TEST_F(BookMakerTest, RunsThatAddNoMoveFailAndKeepTheOldBook) {
  struct Case {
    const char* name;
    std::string pgn;
  };
  const Case cases[] = {
      {"empty", ""},
      {"garbage", "\x01\x02\xff garbage\n\x7f\x80"s},
      {"tags without moves", "[Event \"a\"]\n[Site \"b\"]\n\n*\n"},
      {"moves that cannot be read", pgnText({"1. Zz9"})},
      {"the whole file on one line", "[Event \"a\"] [Result \"*\"] 1. e4 e5 * [Event \"b\"] [Result \"*\"] 1. d4 *"},
  };
  const std::vector<std::uint8_t> old = textBook().image();
  for (const Case& c : cases) {
    writeBytes(output(), old);
    EXPECT_EQ(make(c.pgn, {"COLOR=Both"}), kBookMakerFailed) << c.name;
    // The message has to give the reason, since the result is the same as for other failures.
    EXPECT_NE(errorText.find("no move"), std::string::npos) << c.name << ": " << errorText;
    EXPECT_EQ(readBytes(output()), old) << c.name;
  }
}

TEST_F(BookMakerTest, AnUnderPromotionEndsItsGamesLine) {
  // Eight plies that bring White's pawn to h7 and Black's knight back to g8, where it can be taken
  // with promotion. Both games share them.
  const std::string start = "1. h4 g5 2. hxg5 h6 3. gxh6 Nf6 4. h7 Ng8 5. ";
  RecordingHost host;
  ASSERT_EQ(make(pgnText({start + "hxg8=N Rh7 6. Nf6+", start + "hxg8=Q Rh7 6. Qg4"}),
                 {"COLOR=Both", "DELZEROPREF=0"}, &host),
            kBookMakerDone)
      << errorText;
  EXPECT_TRUE(host.gamesNotRead.empty());
  EXPECT_EQ(host.summary.linesStopped, 1);
  EXPECT_EQ(host.summary.games, 2);
  // The queen's line whole; the knight's stops before its promotion.
  EXPECT_EQ(outputBook().getMoveCount(), 11);
  ASSERT_EQ(eLoadBookData(output().c_str()), 1);
  const std::vector<std::string> queenLine = {"h2h4", "g7g5", "h4g5", "h7h6", "g5h6", "g8f6",
                                              "h6h7", "f6g8", "h7g8q", "h8h7", "g8g4"};
  const std::vector<CHESSMOVE> line = sequence(queenLine);
  EXPECT_EQ(eIsSequenceInBook(line.data(), static_cast<int>(line.size()), nullptr, nullptr, nullptr), 1);
  eUnloadBookData();
}

TEST_F(BookMakerTest, BooksWrittenThroughAnUnderPromotionStayReadable) {
  // An older book maker wrote a knight promotion as a pawn move to the last
  // rank, which reads as the queen's promotion; the knight's check that
  // followed is no move of that position.
  TestBook book;
  // The last move is written without a promotion letter, and the knight's move g8f6 is put two
  // plies further on.
  const int promotion = book.line(0, {"h2h4", "g7g5", "h4g5", "h7h6", "g5h6", "g8f6", "h6h7", "f6g8", "h7g8"});
  book.line(promotion, {"h8h7", "g8f6"});
  book.add(0, "e2e4");
  const std::string in = folder.file("in.obk");
  writeBytes(in, book.image());
  ASSERT_EQ(eLoadBookData(in.c_str()), 1);
  const std::vector<CHESSMOVE> queen = sequence({"h2h4", "g7g5", "h4g5", "h7h6", "g5h6", "g8f6", "h6h7", "f6g8",
                                                 "h7g8q", "h8h7"});
  EXPECT_EQ(eIsSequenceInBook(queen.data(), static_cast<int>(queen.size()), nullptr, nullptr, nullptr), 1);
  CHESSMOVE reply{};
  // The only stored reply is g8f6, which a queen on g8 cannot play, so no book move is found.
  EXPECT_EQ(eCalcNextBookMove(queen.data(), static_cast<int>(queen.size()), true, reply), 0);
  eUnloadBookData();
  ASSERT_EQ(make(pgnText({"1. e4 e5"}), {"INBOOK=" + in, "COLOR=Both", "DELZEROPREF=0"}), kBookMakerDone)
      << errorText;
  // The 11 moves of the line, e4 and the game's e5 make 13, so the impossible move is carried over
  // and not dropped.
  EXPECT_EQ(outputBook().getMoveCount(), 13);
}

// Opening a FIFO for reading normally waits until something opens it for writing. Both inputs are
// tried, since each is opened in its own way and has its own result: the PGN file and the input
// book.
TEST_F(BookMakerTest, FifosAreRefusedWithoutWaitingForAWriter) {
  const std::string fifo = folder.file("fifo");
  makeFifo(fifo);
  const std::string pgn = writePgn(pgnText({"1. e4"}));
  // Starts at a value that none of the checks expects, so a run that never finished would be
  // noticed.
  int result = -1;
  EXPECT_TRUE(returnsWithoutAWriter(fifo, [&] { result = run({"COMMAND=IMPORT", "PGN=" + fifo, "OUTBOOK=" + output(), "COLOR=Both"}); }));
  EXPECT_EQ(result, kBookMakerCannotOpenPGN);
  EXPECT_TRUE(returnsWithoutAWriter(fifo, [&] {
    result = run({"COMMAND=IMPORT", "PGN=" + pgn, "INBOOK=" + fifo, "OUTBOOK=" + output(), "COLOR=Both"});
  }));
  EXPECT_EQ(result, kBookMakerFailed);
  EXPECT_NE(errorText.find(fifo), std::string::npos) << errorText;
  EXPECT_FALSE(std::filesystem::exists(output()));
}

// The tree on its own.

BookMakerGame treeGame(const std::vector<CHESSMOVE>& moves, int result, const BookGameStatistics& statistics) {
  // The game only points into the vector, which has to outlive its use. The ply count is the whole
  // line; a test that wants a cut line lowers it afterwards.
  return {moves.data(), static_cast<int>(moves.size()), result, statistics};
}

TEST_F(BookMakerTest, GamesSharingAMoveGiveOneNodeWithTwoReplies) {
  BookMakerTree tree(kBookCountBoth, kMostPlayed);
  const std::vector<CHESSMOVE> e5 = sequence({"e2e4", "e7e5"});
  const std::vector<CHESSMOVE> c5 = sequence({"e2e4", "c7c5"});
  // A result of 16 counts as a win for White and 32 as one for Black, so e4, which both games pass
  // through, has one of each.
  ASSERT_TRUE(tree.addGame(treeGame(e5, 16, {})));
  ASSERT_TRUE(tree.addGame(treeGame(c5, 32, {})));
  // Looked up after the last game has gone in, so the counts read below are the final ones.
  const BookMakerTree::Node& e4 = tree.node(tree.node(tree.root()).firstReply);
  EXPECT_EQ(e4.count, 2u);
  EXPECT_EQ(e4.whiteWins, 1u);
  EXPECT_EQ(e4.blackWins, 1u);
  EXPECT_EQ(e4.colour, board88::kWhite);
  const BookMakerTree::Node& first = tree.node(e4.firstReply);
  EXPECT_EQ(first.colour, board88::kBlack);
  ASSERT_NE(first.nextAlternative, BookMakerTree::kNoNode);
  EXPECT_EQ(tree.node(first.nextAlternative).nextAlternative, BookMakerTree::kNoNode);
  EXPECT_EQ(tree.countMoves(), 3);
}

TEST_F(BookMakerTest, AnUnderPromotionEndsTheLineInTheTree) {
  BookMakerTree tree(kBookCountBoth, kMostPlayed);
  const std::vector<std::string> start = {"h2h4", "g7g5", "h4g5", "h7h6", "g5h6", "g8f6", "h6h7", "f6g8"};
  // Two lines promote to a queen and are added in full with 10 plies each. The knight and the rook
  // lines stop after the 8 plies they share with the others, so they add plies but no new moves.
  for (const char* promotion : {"h7g8q", "h7g8q", "h7g8n", "h7g8r"}) {
    std::vector<std::string> line = start;
    line.insert(line.end(), {promotion, "h8h7"});
    const std::vector<CHESSMOVE> moves = sequence(line);
    ASSERT_TRUE(tree.addGame(treeGame(moves, 0, {})));
  }
  // The queen promotions share a line; the others stop before theirs.
  EXPECT_EQ(tree.countMoves(), 10);
  EXPECT_EQ(tree.linesStoppedAtUnderPromotion(), 2);
  // Plies are counted for each game, shared or not: 20 for the queen lines and 16 for the other
  // two.
  EXPECT_EQ(tree.gamePliesAdded(), 2 * 10 + 2 * 8);
  // Cut by the depth before the promotion, a line is not stopped by it.
  BookMakerTree shallow(kBookCountBoth, kMostPlayed);
  std::vector<std::string> line = start;
  line.push_back("h7g8n");
  const std::vector<CHESSMOVE> moves = sequence(line);
  BookMakerGame game = treeGame(moves, 0, {});
  // The cut falls just before the promotion on ply 9, so the line ends because of its depth and
  // must not be counted as stopped.
  game.plies = 8;
  ASSERT_TRUE(shallow.addGame(game));
  EXPECT_EQ(shallow.linesStoppedAtUnderPromotion(), 0);
}

TEST_F(BookMakerTest, GameStatistics) {
  struct Case {
    const char* name;
    std::vector<std::string> moves;
    int earlyCaptures;
    // In these pairs the first number is White's and the second Black's. A knight or pawn move on
    // ply p earns 16 - p, so g1f3 on ply 1 gives 15 and b1c3 on ply 3 gives 13.
    int knights[2];
    int pawns[2];
    int lead[2];
  };
  const Case cases[] = {
      {"Knights", {"g1f3", "g8f6", "b1c3"}, 0, {15 + 13, 14}, {0, 0}, {0, 0}},
      {"TradeEven", {"e2e4", "d7d5", "e4d5", "d8d5", "b1c3"}, 2, {11, 0}, {15 + 13, 14}, {0, 0}},
      {"WhiteAhead", {"e2e4", "d7d5", "e4d5", "g8f6", "b1c3", "f6d5"}, 2, {11, 12 + 10}, {15 + 13, 14}, {1, 0}},
      {"EnPassant", {"e2e4", "g8f6", "e4e5", "d7d5", "e5d6", "f6e4"}, 1, {0, 14 + 10}, {15 + 13 + 11, 12}, {1, 0}},
      // Black's lead is counted after white moves: 1 after b1c3; the knight taken last is never counted.
      {"BlackAhead", {"e2e4", "d7d5", "g1f3", "d5e4", "b1c3", "e4f3"}, 2, {13 + 11, 0}, {15, 14 + 12 + 10}, {0, 1}},
  };
  for (const Case& c : cases) {
    // In WhiteAhead, White leads by a pawn after Black's move on ply 4, and the capture on ply 6
    // makes it even again. In EnPassant the pawn taken on d6 counts as one capture and as pawn
    // play on ply 5, 11 points.
    const std::vector<CHESSMOVE> moves = sequence(c.moves);
    const BookGameStatistics statistics = computeBookGameStatistics(moves.data(), static_cast<int>(moves.size()));
    EXPECT_EQ(statistics.length, static_cast<int>(c.moves.size())) << c.name;
    EXPECT_EQ(statistics.earlyCaptures, c.earlyCaptures) << c.name;
    EXPECT_EQ(statistics.knightDevelopment[0], c.knights[0]) << c.name;
    EXPECT_EQ(statistics.knightDevelopment[1], c.knights[1]) << c.name;
    EXPECT_EQ(statistics.pawnPlay[0], c.pawns[0]) << c.name;
    EXPECT_EQ(statistics.pawnPlay[1], c.pawns[1]) << c.name;
    EXPECT_EQ(statistics.materialLead[0], c.lead[0]) << c.name;
    EXPECT_EQ(statistics.materialLead[1], c.lead[1]) << c.name;
  }
}

TEST_F(BookMakerTest, StatisticsLookAtTheFirstFifteenPliesOnly) {
  std::vector<std::string> shuffle;
  for (int i = 0; i < 5; ++i) shuffle.insert(shuffle.end(), {"g1f3", "g8f6", "f3g1", "f6g8"});
  const std::vector<CHESSMOVE> moves = sequence(shuffle);
  const BookGameStatistics statistics = computeBookGameStatistics(moves.data(), 20);
  EXPECT_EQ(statistics.length, 20);
  // White's eight moves up to ply 15 earn 15 down to 1, and Black's seven earn 14 down to 2. The
  // last five plies earn nothing, although the length still counts all 20.
  EXPECT_EQ(statistics.knightDevelopment[0], 15 + 13 + 11 + 9 + 7 + 5 + 3 + 1);
  EXPECT_EQ(statistics.knightDevelopment[1], 14 + 12 + 10 + 8 + 6 + 4 + 2);
}

TEST_F(BookMakerTest, DepthCutsTheLineButTheLengthStatisticCountsTheWholeGame) {
  BookMakerTree tree(kBookCountBoth, kLongestGames);
  std::vector<std::string> line;
  for (int i = 0; i < 8; ++i) line.insert(line.end(), {"g1f3", "g8f6", "f3g1", "f6g8"});
  const std::vector<CHESSMOVE> moves = sequence(line);
  BookMakerGame game = treeGame(moves, 0, computeBookGameStatistics(moves.data(), 32));
  // The statistics were computed from all 32 plies before this cut, so the node keeps the length
  // 32 while the tree holds ten moves.
  game.plies = 10;
  ASSERT_TRUE(tree.addGame(game));
  EXPECT_EQ(tree.countMoves(), 10);
  EXPECT_EQ(tree.node(tree.node(tree.root()).firstReply).statisticA, 32);
}

// Two games through e4 e5: white won one and the other was drawn.
struct CriterionCase {
  int criterion;
  double whiteMove;  // score of e4
  double blackMove;  // score of e5
};

// For the average criteria the expected score is the mean of the two games. Pawn play for e4 is
// (20 + 2) / 2 = 11 and for e5 (30 + 4) / 2 = 17. The fewest captures give 7, which is 10 less the
// mean of 3.
TEST_F(BookMakerTest, ScoresOfTheTwelveCriteria) {
  // length, early captures, then knights, queens, pawns and material lead (white, black)
  const BookGameStatistics first{40, 2, {10, 4}, {3, 1}, {20, 30}, {1, 0}};
  const BookGameStatistics second{60, 4, {6, 8}, {5, 7}, {2, 4}, {3, 6}};
  const CriterionCase cases[] = {
      {kMostPlayed, 2, 2},
      {kBestForMover, 0, 0},  // fewer than six games
      {kBestForOpponent, 0, 0},
      {kMostDrawn, 0, 0},
      {kLongestGames, 50, 50},
      {kShortestGames, 50, 50},
      {kMostEarlyCaptures, 3, 3},
      {kFewestEarlyCaptures, 7, 7},
      {kKnightDevelopment, 8, 6},
      {kQueenDevelopment, 4, 4},
      {kPawnPlay, 11, 17},
      {kMaterialLead, 3, 2},  // a white move scores black's lead, a black move white's
  };
  const std::vector<CHESSMOVE> moves = sequence({"e2e4", "e7e5"});
  for (const CriterionCase& c : cases) {
    BookMakerTree tree(kBookCountBoth, c.criterion);
    ASSERT_TRUE(tree.addGame(treeGame(moves, 16, first)));
    ASSERT_TRUE(tree.addGame(treeGame(moves, 0, second)));
    const BookMakerTree::NodeId e4 = tree.node(tree.root()).firstReply;
    EXPECT_DOUBLE_EQ(tree.criteriaScore(e4, 1), c.whiteMove) << c.criterion;
    EXPECT_DOUBLE_EQ(tree.criteriaScore(tree.node(e4).firstReply, 1), c.blackMove) << c.criterion;
    // Two games are fewer than the minimum of 3, so the score is 0 whichever criterion is set.
    EXPECT_DOUBLE_EQ(tree.criteriaScore(e4, 3), 0) << c.criterion;  // minimum moves not reached
  }
}

TEST_F(BookMakerTest, ResultCriteriaNeedSixGames) {
  const std::vector<CHESSMOVE> moves = sequence({"e2e4", "e7e5"});
  for (const int games : {5, 6}) {
    BookMakerTree best(kBookCountBoth, kBestForMover);
    BookMakerTree opponent(kBookCountBoth, kBestForOpponent);
    BookMakerTree drawn(kBookCountBoth, kMostDrawn);
    for (int g = 0; g < games; ++g) {
      // Six games give three white wins, two black wins and one draw, so each criterion has a
      // fraction of its own. With five games the draw is missing and the scores are 0.
      const int result = g < 3 ? 16 : (g < 5 ? 32 : 0);
      for (BookMakerTree* tree : {&best, &opponent, &drawn}) ASSERT_TRUE(tree->addGame(treeGame(moves, result, {})));
    }
    const auto e4 = [](const BookMakerTree& tree) { return tree.node(tree.root()).firstReply; };
    EXPECT_DOUBLE_EQ(best.criteriaScore(e4(best), 1), games == 6 ? 3.0 / 6 : 0);
    EXPECT_DOUBLE_EQ(opponent.criteriaScore(e4(opponent), 1), games == 6 ? 2.0 / 6 : 0);
    EXPECT_DOUBLE_EQ(drawn.criteriaScore(e4(drawn), 1), games == 6 ? 1.0 / 6 : 0);
    // For Black's reply e5 the mover is Black, so the same criterion now takes the 2 black wins of
    // 6.
    EXPECT_DOUBLE_EQ(best.criteriaScore(best.node(e4(best)).firstReply, 1), games == 6 ? 2.0 / 6 : 0);
  }
}

TEST_F(BookMakerTest, CriterionTextsAndTheirNumbers) {
  // The ids do not run in step with the criteria: the ninth is 5053, between 5048 and 5049. They
  // therefore have to be looked up and cannot be computed from the criterion number, which starts
  // at 1.
  const std::vector<int> ids = {5041, 5042, 5043, 5044, 5045, 5046, 5047, 5048, 5053, 5049, 5050, 5051};
  for (int criterion = 1; criterion <= kBookCriterionCount; ++criterion) {
    EXPECT_EQ(bookCriterionStringId(criterion), ids[static_cast<std::size_t>(criterion - 1)]);
    EXPECT_STRNE(bookMakerString(ids[static_cast<std::size_t>(criterion - 1)]), "");
  }
  // A number past the last criterion gives 0 and no text id.
  EXPECT_EQ(bookCriterionStringId(13), 0);
  // Each criterion is chosen by its text (moves without weight kept: some
  // criteria score nothing in these games).
  const std::string games = pgnText(joined(repeated("1. e4 e5", 6), repeated("1. d4 d5", 6)), "1-0");
  for (int criterion = 1; criterion <= kBookCriterionCount; ++criterion)
    EXPECT_EQ(make(games, {"COLOR=Both", "DELZEROPREF=0",
                           std::string("CRITERIA=") + bookMakerString(bookCriterionStringId(criterion))}),
              kBookMakerDone)
        << criterion;
}

}  // namespace
