// The shipped opening books, read from the data folder: every line of every
// book legal for chess.js, the table read by pgn-extract, the reference
// book naming every line of the table with its code, the table's weight
// classes, the broad book answering the start position, the mentor's book
// loading as the start-up loads it, the books made the same way every
// time, and a table with a fault refused naming the line.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "book_compiler.h"
#include "book_reader.h"
#include "chess_rules.h"
#include "game_text.h"
#include "move_notation.h"
#include "opening_lines.h"
#include "command_test_support.h"

namespace {

namespace fs = std::filesystem;

using testcommand::CommandResult;
using testcommand::quoted;
using testcommand::runCommand;

// Opens in binary mode so the bytes come back unchanged, which the byte-for-byte comparison of
// compiled books relies on. A file that cannot be opened yields an empty string, so callers notice
// it only through their own checks.
std::string textOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream read;
  read << in.rdbuf();
  return read.str();
}

const fs::path kSources(BOOK_SOURCES);
const fs::path kBooks(OPENING_BOOKS_FOLDER);

// Uses EXPECT_TRUE because gtest's ASSERT macros need a function returning void. When the table is
// refused, the test is marked failed and still goes on with whatever lines were read.
std::vector<OpeningLine> shippedLines() {
  std::vector<OpeningLine> lines;
  std::string error;
  EXPECT_TRUE(readOpeningLines(textOf(kSources / "lines.tsv"), lines, error)) << error;
  return lines;
}

// The books of books.tsv: file, then the rest of its row.
std::map<std::string, std::vector<std::string>> shippedBooks() {
  std::map<std::string, std::vector<std::string>> books;
  std::istringstream rows(textOf(kSources / "books.tsv"));
  for (std::string row; std::getline(rows, row);) {
    // Skips blank rows, comment rows and the heading row, which is recognised by its first cell
    // "book".
    if (row.empty() || row[0] == '#' || row.rfind("book\t", 0) == 0) continue;
    std::vector<std::string> cells;
    std::istringstream split(row);
    for (std::string cell; std::getline(split, cell, '\t');) cells.push_back(cell);
    // The file name becomes the key, so the remaining cells move down by one: index 0 is the code
    // selection, 1 the depth, 2 the texts setting and 3 the games file. A file named twice keeps
    // its last row.
    books[cells[0]] = std::vector<std::string>(cells.begin() + 1, cells.end());
  }
  return books;
}

// Joins the two square names into four characters, as in e2e4. A promotion piece is not part of
// the result, so two promotions between the same squares give the same text.
std::string coordinates(const CHESSMOVE& move) {
  char from[3], to[3];
  eSquareName(move.from, from);
  eSquareName(move.to, to);
  return std::string(from) + to;
}

// A folder of the test's own below the temporary folder, removed at its end.
class ScratchFolder {
 public:
  // Must be built while a test is running, since gtest has no current test info otherwise. The
  // test name and the process id keep tests and parallel runs apart. The folder is removed before
  // it is created because an interrupted run with the same process id may have left files behind.
  ScratchFolder()
      : path_(fs::temp_directory_path() /
              ("quorvin-books-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

class OpeningBookDataTest : public ::testing::Test {
 protected:
  // The loaded book is state shared by the book functions, which take no book argument. Unloading
  // here, which also happens after a failed assertion, keeps one test's book from answering in the
  // next.
  void TearDown() override { eUnloadBookData(); }
  ScratchFolder scratch;
};

// Works in two stages: the book tool lists each shipped book into a scratch file, then a single
// node run replays all those files with chess.js, so the legality check does not rest on this
// program's own rules.
TEST_F(OpeningBookDataTest, EveryLineOfEveryBookIsLegalForChessJs) {
  std::string files;
  for (const auto& [book, row] : shippedBooks()) {
    const fs::path lines = scratch.path() / (book + ".lines");
    const CommandResult listed =
        runCommand(std::string(BOOK_TOOL_PATH) + " lines " + quoted((kBooks / book).string()) + " >" + quoted(lines.string()));
    ASSERT_EQ(listed.status, 0) << book << ": " << listed.output;
    // An empty listing would contain no illegal move and pass unnoticed, so each book must list
    // something.
    ASSERT_GT(fs::file_size(lines), 0u) << book;
    files += " " + quoted(lines.string());
  }
  const CommandResult work = runCommand("bash " + quoted(std::string(CHESSJS_SOURCES) + "/chessjs_work.sh") + " " +
                                        quoted(CHESSJS_FOLDER) + " book_data 2>&1");
  ASSERT_EQ(work.status, 0) << work.output;
  // The script's output is taken as the path of its work folder. Trailing newlines are cut, as
  // they would otherwise end up inside the quoted path of the cd command.
  const std::string workFolder = work.output.substr(0, work.output.find_last_not_of('\n') + 1);
  const CommandResult replayed = runCommand("cd " + quoted(workFolder) + " && cp " + quoted(REPLAY_SCRIPT) +
                                            " . && node replay_lines.mjs" + files);
  EXPECT_EQ(replayed.status, 0) << replayed.output;
  // The leading comma and space matter: without them a count such as "10 with a move that is not
  // legal" would match as well.
  EXPECT_NE(replayed.output.find(", 0 with a move that is not legal"), std::string::npos) << replayed.output;
}

// Every line of the table as a game in coordinates, read by pgn-extract:
// it knows every move and gives the same ones back.
TEST_F(OpeningBookDataTest, PgnExtractReadsEveryLineOfTheTable) {
  const std::vector<OpeningLine> lines = shippedLines();
  std::ofstream pgn(scratch.path() / "lines.pgn");
  std::vector<std::string> expected;
  for (const OpeningLine& line : lines) {
    pgn << "[Event \"" << line.code << "\"]\n[Result \"*\"]\n\n";
    std::string moves;
    for (std::size_t i = 0; i < line.moves.size(); ++i) {
      // Numbers come before White's moves only: index 0 writes "1. ", index 2 writes "2. ", and
      // odd indexes write none.
      if (i % 2 == 0) pgn << i / 2 + 1 << ". ";
      pgn << coordinates(line.moves[i]) << " ";
      moves += coordinates(line.moves[i]) + " ";
    }
    pgn << "*\n\n";
    // The closing asterisk is the game's result, which pgn-extract writes after the moves, so the
    // expected row needs it too.
    expected.push_back(moves + "*");
  }
  // Closing flushes the buffered text; pgn-extract runs as another process and might otherwise
  // read a cut-off file.
  pgn.close();
  // Errors go to the output too, and would show as lines of their own.
  const CommandResult read =
      runCommand("/usr/games/pgn-extract -s --notags -w 10000 -Wuci " + quoted((scratch.path() / "lines.pgn").string()));
  ASSERT_EQ(read.status, 0) << read.output;
  std::vector<std::string> got;
  std::istringstream out(read.output);
  // The wide line limit keeps each game on one row, so rows can be compared with the table's lines
  // one to one and in order. Only the blank rows are dropped.
  for (std::string row; std::getline(out, row);)
    if (!row.empty()) got.push_back(row);
  EXPECT_EQ(got, expected);
}

TEST_F(OpeningBookDataTest, TheReferenceBookNamesEveryLineWithItsCodeAndComment) {
  ASSERT_EQ(eLoadBookData((kBooks / "ReferenceFrench.obk").c_str()), 1);
  for (const OpeningLine& line : shippedLines()) {
    std::string comment, name, code;
    ASSERT_EQ(eIsSequenceInBook(line.moves.data(), static_cast<int>(line.moves.size()), &comment, &name, &code), 1)
        << line.label();
    EXPECT_EQ(code, line.code) << line.label();
    EXPECT_EQ(utf8OfGameText(name), line.fullName(false)) << line.label();
    EXPECT_EQ(utf8OfGameText(comment), line.comment) << line.label();
  }
}

// Each move of the reference book has the highest class a line gives it;
// a position whose lines give all its replies class 0 plays them as 1.
TEST_F(OpeningBookDataTest, TheReferenceBookWeighsEachMoveAsTheTableDoes) {
  // Builds the expected tree from the table first, keyed by the path of moves from the start, then
  // walks the loaded book and looks up each path it meets.
  const std::vector<OpeningLine> lines = shippedLines();
  std::map<std::vector<std::string>, int> classes;
  for (const OpeningLine& line : lines) {
    std::vector<std::string> path;
    for (std::size_t i = 0; i < line.moves.size(); ++i) {
      path.push_back(coordinates(line.moves[i]));
      // Lines that share their first moves meet at the same key. If one gives e2e4 class 1 and
      // another class 3, the entry ends as 3. The lookup also creates an entry for a move of class
      // 0, so the map's size counts every distinct path.
      classes[path] = std::max(classes[path], line.weights[i]);
    }
  }
  std::map<std::vector<std::string>, int> bestReply;
  for (const auto& [path, weight] : classes) {
    // The key is the path without its last move, which is the position the reply is played from.
    // Each path holds at least one move, so a first move has the empty path as its parent.
    int& best = bestReply[std::vector<std::string>(path.begin(), path.end() - 1)];
    best = std::max(best, weight);
  }
  ASSERT_EQ(eLoadBookData((kBooks / "ReferenceFrench.obk").c_str()), 1);
  EXPECT_EQ(eGetMovesInBook(), static_cast<int>(classes.size())) << "the book holds the table's moves only";
  // Walks the book, comparing each move's class.
  struct Walk {
    int index;
    std::vector<std::string> path;
  };
  // Index 0 with an empty path stands for the first moves of the start position. Each entry on
  // this stack is a group of alternative replies still to be visited, together with the moves
  // leading to it.
  std::vector<Walk> pending{{0, {}}};
  int compared = 0;
  while (!pending.empty()) {
    const Walk walk = pending.back();
    pending.pop_back();
    // Steps through the alternatives of one position; a negative index or one past the book's
    // moves ends the group.
    for (int index = walk.index; index >= 0 && index < eGetMovesInBook(); index = eGetAlternativeIndex(index)) {
      const BOOKMOVE word = eGetBookMove(index);
      std::vector<std::string> path = walk.path;
      char from[3], to[3];
      eSquareName(bookSquareToCell(bookFromSquare(word)), from);
      eSquareName(bookSquareToCell(bookToSquare(word)), to);
      path.push_back(std::string(from) + to);
      // Has to come before the lookups below, because operator[] would silently add an unknown
      // path with class 0 instead of reporting it.
      ASSERT_EQ(classes.count(path), 1u) << path.back() << " after " << path.size() - 1 << " moves";
      const int parentBest = bestReply[std::vector<std::string>(path.begin(), path.end() - 1)];
      // With replies of classes 2 and 0 the best is 2, so they are expected as 2 and 0. With
      // classes 0 and 0 the best is 0, and both are expected as 1.
      EXPECT_EQ(bookWeightClass(word), parentBest == 0 ? 1 : classes[path]) << path.back();
      ++compared;
      const int reply = eGetOffspringIndex(word, index);
      if (reply >= 0) pending.push_back({reply, path});
    }
  }
  // Each visited path was found in the table, so equal counts show that the walk also reached as
  // many moves as the table has paths.
  EXPECT_EQ(compared, static_cast<int>(classes.size()));
}

TEST_F(OpeningBookDataTest, TheBroadBookAnswersTheStartAndHoldsTheLinesAndTheEngineGames) {
  ASSERT_EQ(eLoadBookData((kBooks / "QVXK.OBK").c_str()), 1);
  CHESSMOVE move;
  // Asks repeatedly because the answer may differ from one draw to the next. Each answer is tested
  // on a freshly set up start position.
  for (int draw = 0; draw < 20; ++draw) {
    ASSERT_EQ(eCalcNextBookMove(nullptr, 0, false, move), 1);
    Board88Type board;
    eSetupInitialBoard(board);
    CHESSMOVE legal;
    EXPECT_TRUE(findCoordinateMove(board, board88::kWhite, coordinates(move), legal)) << coordinates(move);
  }
  const int depth = std::stoi(shippedBooks().at("QVXK.OBK").at(1));
  int lineMoves = 0;
  for (const OpeningLine& line : shippedLines()) {
    // The book holds lines only up to its depth, so no more than that is asked for: with a depth
    // of 8, a line of 12 moves is looked up by its first 8.
    const int plies = std::min(static_cast<int>(line.moves.size()), depth);
    EXPECT_EQ(eIsSequenceInBook(line.moves.data(), plies, nullptr, nullptr, nullptr), 1) << line.label();
    lineMoves = std::max(lineMoves, plies);
  }
  ASSERT_EQ(eLoadBookData((kBooks / "mentorfrench.obk").c_str()), 1);
  // The count is copied before the other book is loaded, since eGetMovesInBook reports on the book
  // loaded at the time.
  const int mentorMoves = eGetMovesInBook();
  ASSERT_EQ(eLoadBookData((kBooks / "QVXK.OBK").c_str()), 1);
  EXPECT_GT(eGetMovesInBook(), mentorMoves) << "the engine's games add moves beyond the lines";
}

// The start-up loads the book that the data folder's ini names, from the
// opening-books folder, and stops on string 316 when it does not load.
TEST_F(OpeningBookDataTest, TheMentorBookLoadsAsTheStartUpLoadsIt) {
  const std::string ini = textOf(fs::path(DATA_FOLDER) / "fr_qv.ini");
  // The search begins at the engine section, and the newline in front keeps a longer key that ends
  // in "book=" from matching. If the section is missing, the inner search gives npos, the outer
  // one finds nothing, and the assertion below stops the test.
  const std::size_t key = ini.find("\nbook=", ini.find("[engine]"));
  ASSERT_NE(key, std::string::npos) << ini;
  // Six is the length of the newline plus "book=", so this is the first character of the value.
  // The value ends before a carriage return or a newline, or at the end of the file.
  const std::size_t start = key + 6;
  const std::string book = ini.substr(start, ini.find_first_of("\r\n", start) - start);
  EXPECT_EQ(book, "mentorfrench.obk");
  ASSERT_EQ(eLoadBookData((kBooks / book).c_str()), 1);
  eBuildVariationNames(nullptr);
  EXPECT_GT(eGetVariationCount(), 100) << "the mentor names the openings";
}

// Rebuilds three shipped books from their rows in books.tsv and compares the files byte for byte.
// Any change to the table, the games or the compiler that alters the result therefore needs the
// shipped books to be made again.
TEST_F(OpeningBookDataTest, TheSameTableAndGamesMakeTheSameBooks) {
  for (const std::string book : {"ReferenceFrench.obk", "QVXK.OBK", "tobin12.obk"}) {
    const std::vector<std::string> row = shippedBooks().at(book);
    std::string command = std::string(BOOK_TOOL_PATH) + " compile --lines " + quoted((kSources / "lines.tsv").string()) +
                          " --depth " + row[1] + " --texts " + row[2] + " --out " + quoted((scratch.path() / book).string());
    // An asterisk selects all codes and a dash means no games, so in those cases the option is
    // left out.
    if (row[0] != "*") command += " --select " + quoted(row[0]);
    if (row[3] != "-") command += " --games " + quoted((kSources / row[3]).string());
    const CommandResult made = runCommand(command);
    ASSERT_EQ(made.status, 0) << made.output;
    EXPECT_EQ(textOf(scratch.path() / book), textOf(kBooks / book)) << book;
  }
}

// A book of chosen codes keeps those lines only, cut to its depth.
TEST_F(OpeningBookDataTest, APersonalitysBookHoldsItsStyleToItsDepth) {
  const std::vector<std::string> row = shippedBooks().at("remi.obk");
  OpeningCodeSelection selection;
  std::string error;
  ASSERT_TRUE(selection.parse(row[0], error)) << error;
  const std::size_t depth = std::stoul(row[1]);
  std::set<std::string> prefixes;
  for (const OpeningLine& line : shippedLines()) {
    if (!selection.contains(line.code)) continue;
    std::string prefix;
    for (std::size_t i = 0; i < std::min(depth, line.moves.size()); ++i) {
      prefix += (prefix.empty() ? "" : " ") + coordinates(line.moves[i]);
      // Every prefix is stored, not just the full cut line. For e2e4 e7e5 g1f3 at depth 2 the set
      // receives "e2e4" and "e2e4 e7e5", so a listed line that is longer than the depth or comes
      // from another code is not found.
      prefixes.insert(prefix);
    }
  }
  const CommandResult listed = runCommand(std::string(BOOK_TOOL_PATH) + " lines " + quoted((kBooks / "remi.obk").string()));
  ASSERT_EQ(listed.status, 0) << listed.output;
  std::istringstream out(listed.output);
  int count = 0;
  for (std::string line; std::getline(out, line); ++count) EXPECT_EQ(prefixes.count(line), 1u) << line;
  // Without this, an empty listing would pass, as the loop above would check nothing.
  EXPECT_GT(count, 0);
}

struct BadTable {
  std::string what;
  std::string row;
  std::string expected;
};

TEST(OpeningLinesTable, FaultsNameTheirLine) {
  // Eight columns with the last one empty, and one weight digit for each of the five moves. The
  // line break is included here, while the faulty rows get theirs when the text is put together.
  const std::string good = "C60\tPartie espagnole\t\tRuy Lopez\t\te2e4 e7e5 g1f3 b8c6 f1b5\t33333\t\n";
  const BadTable cases[] = {
      {"an illegal move", "C60\tPartie\t\tRuy\t\te2e4 e7e5 g1f3 b8c6 f1b6\t33333",
       "line 3 (C60 Partie): f1b6 is not a legal move after 4 moves"},
      {"an unknown code", "F60\tPartie\t\tRuy\t\te2e4\t3", "line 3 (F60 Partie): \"F60\" is not an opening code"},
      {"a code of two letters", "C6\tPartie\t\tRuy\t\te2e4\t3", "\"C6\" is not an opening code"},
      {"missing columns", "C60\tPartie\t\tRuy\te2e4\t3", "line 3 (C60 Partie): 6 columns, 7 or 8 expected"},
      {"weights that do not match", "C60\tPartie\t\tRuy\t\te2e4 e7e5\t3", "line 3 (C60 Partie): 1 weights for 2 moves"},
      {"a weight of 4", "C60\tPartie\t\tRuy\t\te2e4\t4", "the weights are classes 0 to 3"},
      {"no English name", "C60\tPartie\t\t\t\te2e4\t3", "the line needs its French and its English name"},
      {"the same moves twice", "C61\tAutre\t\tOther\t\te2e4 e7e5 g1f3 b8c6 f1b5\t33333",
       "line 3 (C61 Autre): the same moves as line 2"},
      {"no moves", "C60\tPartie\t\tRuy\t\t\t", "line 3 (C60 Partie): no moves"},
  };
  for (const BadTable& c : cases) {
    std::vector<OpeningLine> lines;
    std::string error;
    EXPECT_FALSE(readOpeningLines("# comment\n" + good + c.row + "\n", lines, error)) << c.what;
    // Looks for part of the message, so some cases can leave out the line label.
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
  }
  std::vector<OpeningLine> lines;
  std::string error;
  // Mixes both kinds of line ending. The second row repeats the first one's five moves and adds a
  // sixth, which is accepted: only an identical sequence counts as a duplicate. Its last weight
  // must still read as 1 with a carriage return behind it.
  ASSERT_TRUE(readOpeningLines("# comment\r\n" + good + "C64\tPartie\t\tRuy\t\te2e4 e7e5 g1f3 b8c6 f1b5 f8c5\t333331\r\n",
                               lines, error))
      << error;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].row, 3);
  EXPECT_EQ(lines[1].weights.back(), 1);
}

TEST(OpeningLinesTable, CodeSelections) {
  OpeningCodeSelection selection;
  std::string error;
  ASSERT_TRUE(selection.parse("A10-A39,C60", error)) << error;
  for (const char* code : {"A10", "A25", "A39", "C60"}) EXPECT_TRUE(selection.contains(code)) << code;
  // A09 and A40 lie just outside the range and C61 just after the single code, so both ends of the
  // range are tested as inclusive.
  for (const char* code : {"A09", "A40", "C61", "B20"}) EXPECT_FALSE(selection.contains(code)) << code;
  ASSERT_TRUE(selection.parse("*", error));
  EXPECT_TRUE(selection.contains("E99"));
  // In turn: a range without its end, a letter outside the codes, a range running backwards and an
  // empty item between commas.
  for (const char* text : {"C60-", "Z00", "C99-C60", "C60,,C61"}) EXPECT_FALSE(selection.parse(text, error)) << text;
}

TEST(OpeningLinesTable, TheBuildFailsNamingTheLine) {
  ScratchFolder scratch;
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the tool reads it. The added row starts on its own line only if the shipped table ends with a
  // newline.
  std::ofstream(scratch.path() / "lines.tsv") << textOf(kSources / "lines.tsv") << "C60\tPartie\t\tRuy\t\te2e4 e7e6 e4e6\t333\n";
  const CommandResult made = runCommand(std::string(BOOK_TOOL_PATH) + " compile --lines " +
                                        quoted((scratch.path() / "lines.tsv").string()) + " --out " +
                                        quoted((scratch.path() / "out.obk").string()));
  EXPECT_EQ(made.status, 1);
  // The line number is left out of the expected text because it depends on the length of the
  // shipped table.
  EXPECT_NE(made.output.find("(C60 Partie): e4e6 is not a legal move after 2 moves"), std::string::npos) << made.output;
  EXPECT_FALSE(fs::exists(scratch.path() / "out.obk"));
  // The games file is never created in the scratch folder, so the tool must fail on reading it
  // even though the table itself is good.
  const CommandResult none = runCommand(std::string(BOOK_TOOL_PATH) + " compile --lines " +
                                        quoted((kSources / "lines.tsv").string()) + " --select E99-E99,A00-A00" +
                                        " --games " + quoted((scratch.path() / "missing.pgn").string()) + " --out " +
                                        quoted((scratch.path() / "out.obk").string()));
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.output.find("the games cannot be read"), std::string::npos) << none.output;
}

}  // namespace
