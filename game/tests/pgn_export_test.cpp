// The PGN writer: tag section, move numbers after comments and in
// variations, English moves and FEN whatever the game shows, texts that
// cannot break the PGN, 72-column lines; the buffer and size forms; files
// replaced and appended with their game-start index; FEN text and the
// change of notation.
#include "pgn_export.h"
#include "pgn_import.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game_info.h"
#include "game_notation.h"
#include "game_text_test_support.h"
#include "move_notation.h"
#include "move_tree.h"
#include "pgn_game_index.h"

namespace {

using gametext::gameFromFen;
using gametext::GameSnapshot;
using gametext::play;

// The check is an EXPECT because gtest's ASSERT macros need a function that returns void. The
// default annotation, kAnnotationNone, leaves comments out, so a test about comments must pass a
// slot number itself.
std::string exportText(tag_GAME* game, int annotation = kAnnotationNone, int variations = 1) {
  std::string text;
  EXPECT_EQ(ExportPGNToString(text, game, annotation, variations), kPGNExportDone);
  return text;
}

// The move text: what follows the empty line after the tags.
std::string moveText(const std::string& pgn) { return pgn.substr(pgn.find("\n\n") + 2); }

// getline drops the line end, so the sizes compared later count text only, and a final "\n" adds
// no empty entry.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Binary mode keeps line ends as they are on disk, so a comparison with the exported text is byte
// for byte. A file that cannot be opened reads as an empty string.
std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class PGNExport : public gametest::ServicesTest {
 protected:
  // Each game gets the same tags and clock, so a test changes just the field it is about. The date
  // is stored as month-day-year and the clock in milliseconds: type 5 with 120000 and 2000 is
  // written as "120+2".
  tag_GAME* newGame(const std::string& fen = "", const std::vector<std::string>& moves = {}) {
    tag_GAME* game = games_.keep(gameFromFen(fen));
    EXPECT_TRUE(play(game, moves));
    gametext::setTags(game, {"Test", "Here", "3-5-2006", "1", "White Player", "Black Player"});
    game->white.clockType = 5;
    game->white.clockTime = 120000;
    game->white.clockMoves = 2000;
    return game;
  }

  // Adds a move beside the current one's continuation, as the last
  // alternative, and makes it current.
  void playAlternative(tag_GAME* game, const char* coordinates) {
    // The move is looked up in the game's current position, so the caller must first step back to
    // the position before the move that gets the alternative. The ASSERT below ends this helper
    // alone; the calling test goes on.
    CHESSMOVE move = gametest::legalMove(game->board, game->side, coordinates);
    ASSERT_TRUE(gameMoveAddAppended(game, &move));
  }

 private:
  gametext::OwnedGames games_;
};

TEST_F(PGNExport, AGameWithoutMovesOrResult) {
  EXPECT_EQ(exportText(newGame()),
            "[Event \"Test\"]\n"
            "[Site \"Here\"]\n"
            "[Date \"2006.3.5\"]\n"
            "[Round \"1\"]\n"
            "[White \"White Player\"]\n"
            "[Black \"Black Player\"]\n"
            "[TimeControl \"120+2\"]\n"
            "[Result \"*\"]\n"
            "\n"
            "*\n"
            "\n");
}

TEST_F(PGNExport, OptionalTagsWhenNotEmpty) {
  tag_GAME* game = newGame();
  setGameInfoECO(game, "C20");
  // Player 0 is Black and player 1 is White, as the tags expected below show.
  setGameInfoPlayerELO(game, 0, "2100");
  setGameInfoPlayerCountry(game, 1, "FRA");
  const std::string pgn = exportText(game);
  // The empty line directly after WhiteCountry also proves that the tags left empty, such as
  // WhiteELO, are not written at all.
  EXPECT_NE(pgn.find("[Result \"*\"]\n[ECO \"C20\"]\n[BlackELO \"2100\"]\n[WhiteCountry \"FRA\"]\n\n"),
            std::string::npos)
      << pgn;
}

TEST_F(PGNExport, BlackFirstAtMoveTwenty) {
  // Black is to move at move 20, so the move text has to open with "20..." and White's next move
  // is 21. The start differs from the initial position, which brings in the Setup and FEN tags.
  tag_GAME* game = newGame("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 20", {"e7e5", "g1f3"});
  const std::string pgn = exportText(game);
  EXPECT_NE(pgn.find("[Result \"*\"]\n[Setup \"1\"]\n"
                     "[FEN \"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 20\"]\n\n"),
            std::string::npos)
      << pgn;
  EXPECT_EQ(moveText(pgn), "20...e5 21.Nf3 *\n\n");
}

TEST_F(PGNExport, BlackMovesAfterACommentOrAVariationCarryTheirNumber) {
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kkq - 0 12";
  tag_GAME* commented = newGame(start, {"g1f3"});
  // The comment is attached while Nf3 is the last move. Once it stands between the two halves of
  // move 12, Black's reply has to repeat the number; with comments switched off, as in the second
  // check, it does not.
  MVaddAnno(gameMoveGetLast(commented), "a comment", 0);
  play(commented, {"g8f6", "c2c4"});
  EXPECT_EQ(moveText(exportText(commented, 0)), "12.Nf3 {a comment} 12...Nf6 13.c4 *\n\n");
  EXPECT_EQ(moveText(exportText(commented, kAnnotationNone)), "12.Nf3 Nf6 13.c4 *\n\n");

  tag_GAME* varied = newGame(start, {"g1f3", "g8f6", "c2c4"});
  // Two steps back from 13.c4 lead to the position after 12.Nf3, so e5 becomes a sibling of Nf6
  // and d4 continues that variation.
  gameMoveBack(varied);
  gameMoveBack(varied);
  playAlternative(varied, "e7e5");
  play(varied, {"d2d4"});
  // The game now stands at the end of the variation. Exporting must leave the current move and the
  // tree as they were, so the snapshot is compared after exports with and without variations.
  const GameSnapshot before(*varied);
  EXPECT_EQ(moveText(exportText(varied)), "12.Nf3 Nf6 ( 12...e5 13.d4 ) 13.c4 *\n\n");
  EXPECT_EQ(moveText(exportText(varied, kAnnotationNone, 0)), "12.Nf3 Nf6 13.c4 *\n\n");
  EXPECT_TRUE(GameSnapshot(*varied) == before);

  // A variation on White's move: Black's reply after it carries its number.
  tag_GAME* white = newGame("", {"e2e4", "e7e5"});
  // Stepping back over both moves reaches the start, where d4 goes in beside e4. The variation is
  // written after the move it replaces, before Black's reply to that move.
  gameMoveBack(white);
  gameMoveBack(white);
  playAlternative(white, "d2d4");
  play(white, {"d7d5"});
  EXPECT_EQ(moveText(exportText(white)), "1.e4 ( 1.d4 d5 ) 1...e5 *\n\n");
}

TEST_F(PGNExport, DateValues) {
  // A stored month-day-year, with dashes or dots, is turned round without padding: 12.31.1999
  // gives 1999.12.31. Text that does not fit is written unchanged: 13 is no month, 999 is not a
  // four-digit year, and 2006.03.05 already has the year first.
  const std::pair<const char*, const char*> cases[] = {
      {"3-5-2006", "2006.3.5"},   {"12.31.1999", "1999.12.31"}, {"13-5-2006", "13-5-2006"},
      {"3-5-999", "3-5-999"},     {"2006.03.05", "2006.03.05"}, {"yesterday", "yesterday"},
  };
  for (const auto& [stored, written] : cases) {
    tag_GAME* game = newGame();
    setGameInfoDate(game, stored);
    EXPECT_NE(exportText(game).find(std::string("[Date \"") + written + "\"]"), std::string::npos) << stored;
  }
  tag_GAME* undated = newGame();
  setGameInfoDate(undated, "");
  // An empty date is replaced by one in year.month.day form. The pattern checks the form and a
  // year from 2000 to 2999, so the test does not depend on the day it runs.
  EXPECT_TRUE(std::regex_search(exportText(undated), std::regex("\\[Date \"2[0-9]{3}\\.[0-9]{1,2}\\.[0-9]{1,2}\"\\]")));
}

TEST_F(PGNExport, TimeControlValues) {
  // The meaning of the moves field depends on the type. For types 0 and 1 it is a number of moves,
  // so 40 with 7200000 ms gives "40/7200"; for type 5 it is an increment in milliseconds, so 500
  // with 30000 gives "30+0.5".
  const struct {
    std::uint32_t type, time, moves;
    const char* value;
  } cases[] = {
      {0, 7200000, 40, "40/7200"}, {1, 7200000, 40, "40/7200"}, {2, 60000, 0, "?"}, {3, 300000, 0, "300"},
      {4, 300000, 0, "300"},       {5, 120000, 2000, "120+2"},  {6, 60000, 0, "*60"}, {7, 0, 0, "-"},
      {8, 0, 0, "?"},
      // A clock never set is unknown, not "0/0"; fractions of a second are kept.
      {0, 0, 0, "?"}, {5, 30000, 500, "30+0.5"}, {5, 0, 2000, "0+2"}, {4, 1500, 0, "1.5"},
  };
  for (const auto& c : cases) {
    tag_GAME* game = newGame();
    game->white.clockType = c.type;
    game->white.clockTime = c.time;
    game->white.clockMoves = c.moves;
    EXPECT_NE(exportText(game).find(std::string("[TimeControl \"") + c.value + "\"]"), std::string::npos) << c.type;
  }
}

// The values the writer gives read back into the same clock.
TEST_F(PGNExport, TimeControlReadsBackAsWritten) {
  for (const char* value : {"40/7200", "300", "120+2", "30+0.5", "0.25+0.125", "*60", "-", "?"}) {
    tag_GAME* game = newGame();
    // newGame already sets a clock that exports as "120+2", so without this reset that case would
    // pass even if the reader set nothing.
    game->white = tag_PLAYER{};  // a clock never set
    const std::string pgn = std::string("[TimeControl \"") + value + "\"]\n\n*\n";
    ASSERT_EQ(ImportPGNFromBuffer(pgn.c_str(), game), 0) << value;
    const std::string written = std::string("[TimeControl \"") + value + "\"]";
    EXPECT_NE(exportText(game).find(written), std::string::npos) << value << "\n" << exportText(game);
  }
}

TEST_F(PGNExport, ResultTokens) {
  // Several codes share a token: 1, 10 and 12 are Black's wins, 2, 11 and 13 White's, and 3, 8 and
  // 9 draws. The other codes tried, among them negative ones and 99, must give "*", because a PGN
  // game has to end with one of the four tokens.
  const std::pair<int, const char*> cases[] = {
      {0, "*"},     {1, "0-1"},     {2, "1-0"},      {3, "1/2-1/2"}, {8, "1/2-1/2"}, {9, "1/2-1/2"},
      {10, "0-1"},  {11, "1-0"},    {12, "0-1"},     {13, "1-0"},    {14, "*"},      {15, "*"},
      {16, "*"},    {17, "*"},      {-1, "*"},       {-2, "*"},      {18, "*"},      {99, "*"},
  };
  for (const auto& [code, token] : cases) {
    char text[kPGNResultSize];
    EXPECT_STREQ(GameResultToPGNResult(code, text), token) << code;
    tag_GAME* game = newGame();
    game->result = code;
    const std::string pgn = exportText(game);
    EXPECT_NE(pgn.find(std::string("[Result \"") + token + "\"]"), std::string::npos) << code;
    // The token closing the move text must agree with the Result tag, even in a game without
    // moves.
    EXPECT_EQ(moveText(pgn), std::string(token) + "\n\n") << code;
  }
}

TEST_F(PGNExport, MovesAndFenAreEnglishWhateverTheGameShows) {
  // The language is global state, not part of the game, so it has to be put back at the end of the
  // test. The moves cover the forms whose text could depend on it: en passant, rook and knight
  // letters, castling, and a promotion with check.
  eSetNotationLanguage(kGerman);
  tag_GAME* game = newGame("r5k1/4P3/8/3pP3/8/8/8/R3K1N1 w Q d6 0 30",
                           {"e5d6", "a8a7", "g1f3", "a7a6", "e1c1", "a6a7", "e7e8q"});
  gameChangeNotation(game, kDescriptive);
  char shown[kMoveTextSize];
  // Index 3 is the knight move g1f3. Its descriptive text is kept to prove further down that the
  // game really shows something other than "Nf3"; otherwise the English export would prove little.
  ASSERT_NE(gameMoveNotationString(game, 3, kDescriptive, shown), nullptr);
  const std::string pgn = exportText(game);
  EXPECT_NE(pgn.find("[FEN \"r5k1/4P3/8/3pP3/8/8/8/R3K1N1 w Q d6 0 30\"]"), std::string::npos) << pgn;
  EXPECT_EQ(moveText(pgn), "30.exd6 Ra7 31.Nf3 Ra6 32.O-O-O Ra7 33.e8=Q+ *\n\n");
  EXPECT_EQ(eGetNotationLanguage(), kGerman);
  EXPECT_STRNE(shown, "Nf3");
  eSetNotationLanguage(kEnglish);
}

TEST_F(PGNExport, TextsThatCannotBreakThePGN) {
  tag_GAME* game = newGame("", {"e2e4"});
  // In a tag, quotes and backslashes are escaped with a backslash, and CR and LF each become a
  // blank, hence the two blanks before "bye".
  setGameInfoEvent(game, "He said \"hi\" \\o/\r\nbye");
  // The literal is split after \x01 because "e" is a hex digit and would otherwise be taken into
  // the escape. In a comment, braces and square brackets become round brackets, so neither "}" can
  // end it early nor "[Event" look like the start of a game; control bytes become blanks and
  // quotes stay.
  MVaddAnno(gameMoveGetLast(game), "a}b {c\r\nd\x01" "e [Event \"x\"]", 0);
  setGameInfoAnnotation(game, "}");
  const std::string pgn = exportText(game, 0);
  EXPECT_NE(pgn.find("[Event \"He said \\\"hi\\\" \\\\o/  bye\"]\n"), std::string::npos) << pgn;
  EXPECT_EQ(moveText(pgn), "{)} 1.e4 {a)b (c  d e (Event \"x\")} *\n\n");
}

TEST_F(PGNExport, LinesHoldAtMost72CharactersUnlessOneWordIsLonger) {
  tag_GAME* game = newGame();
  std::vector<std::string> moves;
  for (int i = 0; i < 30; ++i) {
    // Both knights go out and come back, so the position repeats after four moves and each move
    // stays legal however long the loop runs.
    const std::vector<std::string> cycle = {"g1f3", "g8f6", "f3g1", "f6g8"};
    play(game, {cycle[i % 4]});
    MVaddAnno(gameMoveGetLast(game), i % 5 == 0 ? "a comment of several words to wrap" : nullptr, 0);
  }
  // This word cannot be wrapped, so it must stand alone on its line. The words "before" and
  // "after" take the braces, which is why a line can equal longWord exactly.
  const std::string longWord(100000, 'x');
  MVaddAnno(gameMoveGetByIndex(game, 7), ("before " + longWord + " after").c_str(), 0);
  std::string percentWords;
  // Fifty words of three characters, each with a blank, make 200 characters. At 72 columns they
  // need at least three lines, so the writer has to choose breaks among words that all begin with
  // "%".
  for (int i = 10; i < 60; ++i) percentWords += " %" + std::to_string(i);
  MVaddAnno(gameMoveGetByIndex(game, 9), percentWords.c_str(), 0);
  const std::vector<std::string> lines = linesOf(moveText(exportText(game, 0)));
  bool sawLongWord = false;
  for (const std::string& line : lines) {
    if (line == longWord) sawLongWord = true;
    else EXPECT_LE(line.size(), 72u) << line;
    // A "%" in the first column would hide the line from readers.
    EXPECT_TRUE(line.empty() || line.front() != '%') << line;
  }
  EXPECT_TRUE(sawLongWord);
  EXPECT_GT(lines.size(), 3u);
}

TEST_F(PGNExport, TheChosenAnnotationsAndTheGamesOwn) {
  tag_GAME* game = newGame("", {"e2e4"});
  MVaddAnno(gameMoveGetLast(game), "user", 0);
  MVaddAnno(gameMoveGetLast(game), "automatic", 1);
  play(game, {"e7e5"});
  // An empty comment must count as none: no "{}" appears after e5 in the exports below. The
  // "1...e5" there comes from the comment after e4.
  MVaddAnno(gameMoveGetLast(game), "", 0);
  // The game's own comment is put in slot 1 alone, so it appears when slot 1 is exported and is
  // missing from slot 0. Slots 4 and 7 give the bare moves, which again need no repeated number.
  game->info.annotations[1] = gameCopyText("about the game");
  EXPECT_EQ(moveText(exportText(game, 0)), "1.e4 {user} 1...e5 *\n\n");
  EXPECT_EQ(moveText(exportText(game, 1)), "{about the game} 1.e4 {automatic} 1...e5 *\n\n");
  EXPECT_EQ(moveText(exportText(game, 4)), "1.e4 e5 *\n\n");
  EXPECT_EQ(moveText(exportText(game, 7)), "1.e4 e5 *\n\n");
}

TEST_F(PGNExport, BufferAndSizeHoldTheMainLine) {
  tag_GAME* game = newGame("", {"e2e4", "e7e5"});
  gameMoveBack(game);
  playAlternative(game, "c7c5");
  // The buffer and size forms take no variations argument, so they are compared with an export
  // that has variations switched off. The c5 alternative is there to be left out.
  const std::size_t size = CalculateSizeOfPGNExportBuffer(game, 0);
  EXPECT_EQ(size, exportText(game, 0, 0).size());
  // The size does not count the terminating zero, hence the extra byte. The eight "#" bytes behind
  // it show whether anything is written past the length given.
  std::vector<char> buffer(size + 1 + 8, '#');
  EXPECT_EQ(ExportPGNToBuffer(buffer.data(), size + 1, game, 0), kPGNExportDone);
  EXPECT_EQ(std::string(buffer.data()), exportText(game, 0, 0));
  EXPECT_EQ(buffer[size + 1], '#');

  std::vector<char> tooSmall(size + 8, '#');
  // A length of exactly size has no room for the terminating zero, so the call must report
  // failure. What it leaves must still be terminated within that length, or the strlen below would
  // run on into the "#" bytes.
  EXPECT_EQ(ExportPGNToBuffer(tooSmall.data(), size, game, 0), kPGNExportNotWritten);
  EXPECT_LT(std::strlen(tooSmall.data()), size);
  EXPECT_EQ(tooSmall[size], '#');
  EXPECT_EQ(CalculateSizeOfPGNExportBuffer(nullptr, 0), 0u);
  EXPECT_EQ(ExportPGNToBuffer(buffer.data(), buffer.size(), nullptr, 0), kPGNExportNoGame);
}

TEST_F(PGNExport, AnOutputThatFailsEndsTheExport) {
  tag_GAME* game = newGame("", {"e2e4"});
  int calls = 0;
  // The callback accepts two pieces and refuses the third. A count of exactly 3 shows that the
  // writer stops at the first refusal and offers nothing more.
  EXPECT_EQ(ExportPGNWithCallback([&calls](std::string_view) { return ++calls < 3; }, game, 0, 1),
            kPGNExportNotWritten);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(ExportPGNWithCallback([](std::string_view) { return true; }, nullptr, 0, 1), kPGNExportNoGame);
}

// The writer is given the game's own backslash path, while the checks open the same file through
// folder.path(). Both names must lead to the same folder.
class PGNExportFiles : public PGNExport {
 protected:
  std::string gamePath(const std::string& leaf) { return folder.gameFolder() + "\\" + leaf; }
  gametest::ScratchFolder folder;
};

TEST_F(PGNExportFiles, ReplacedAndAppended) {
  tag_GAME* first = newGame("", {"e2e4"});
  tag_GAME* second = newGame("", {"d2d4"});
  const std::filesystem::path file = folder.path() / "games.pgn";
  // The temporary stream closes at the end of the statement, so the old text is on disk before the
  // export opens the file.
  std::ofstream(file) << "old text";
  // The third argument chooses between replacing (0) and appending (1). Comments are switched on
  // here but not in exportText; the texts still agree because these games have no comments.
  ASSERT_EQ(ExportPGNToFile(gamePath("games.pgn").c_str(), first, 0, 0), kPGNExportDone);
  EXPECT_EQ(fileText(file), exportText(first));
  ASSERT_EQ(ExportPGNToFile(gamePath("games.pgn").c_str(), second, 1, 0), kPGNExportDone);
  EXPECT_EQ(fileText(file), exportText(first) + exportText(second));
  EXPECT_EQ(ExportPGNToFile(gamePath("games.pgn").c_str(), nullptr, 1, 0), kPGNExportNoGame);
}

TEST_F(PGNExportFiles, AnAppendedGameStartsOnALineOfItsOwn) {
  const std::filesystem::path file = folder.path() / "games.pgn";
  // The old text has no final line end. The append must add one, or the new "[Event" would follow
  // "1.e4 *" on the same line.
  std::ofstream(file) << "[Event \"x\"]\n\n1.e4 *";
  tag_GAME* game = newGame();
  ASSERT_EQ(ExportPGNToFile(gamePath("games.pgn").c_str(), game, 1, 0), kPGNExportDone);
  EXPECT_EQ(fileText(file), "[Event \"x\"]\n\n1.e4 *\n" + exportText(game));
}

TEST_F(PGNExportFiles, AFailedAppendLeavesTheOldFile) {
  const std::filesystem::path file = folder.path() / "games.pgn";
  tag_GAME* game = newGame("", {"e2e4"});
  // The first export leaves this comment out, so the file stays small. The append includes it and
  // needs far more than the 100 bytes allowed below.
  MVaddAnno(gameMoveGetLast(game), std::string(20000, 'c').c_str(), 0);
  ASSERT_EQ(ExportPGNToFile(gamePath("games.pgn").c_str(), game, 0, kAnnotationNone), kPGNExportDone);
  const std::string before = fileText(file);

  // The file may not grow by more than 100 bytes.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process when a write passes the size limit. Ignored, it lets the
  // write fail with an error, which the export can then report.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  // The limit is on the whole file size, so the present size is added. Lowering just the soft
  // limit lets the process raise it again without privileges.
  limited.rlim_cur = before.size() + 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const int result = ExportPGNToFile(gamePath("games.pgn").c_str(), game, 1, 0);
  // The limit and the handler apply to the whole process, so both are restored before the results
  // are checked. An ASSERT between setting and restoring them would leave later tests unable to
  // write larger files.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(result, kPGNExportNotWritten);
  // Whatever part of the new game reached the disk must have been taken away again.
  EXPECT_EQ(fileText(file), before);
  EXPECT_EQ(ExportPGNToFile((folder.gameFolder() + "\\missing\\games.pgn").c_str(), game, 1, 0),
            kPGNExportCannotOpen);
}

TEST_F(PGNExportFiles, TheGameStartIndexFollowsTheFile) {
  const std::filesystem::path file = folder.path() / "games.pgn";
  const std::filesystem::path index = folder.path() / "games.IDX";
  tag_GAME* first = newGame("", {"e2e4"});
  // The line break in the comment would put the index's line numbers out if they were counted from
  // the game's texts and not from the lines written.
  MVaddAnno(gameMoveGetLast(first), "two\nlines", 0);
  ASSERT_EQ(ExportPGNToFile(gamePath("games.pgn").c_str(), first, 0, 0), kPGNExportDone);
  {
    std::uint8_t record[kPGNIndexRecordSize];
    storePGNIndexRecord({0, 1}, record);
    std::ofstream(index, std::ios::binary).write(reinterpret_cast<const char*>(record), sizeof record);
  }
  tag_GAME* second = newGame("", {"d2d4"});
  ASSERT_EQ(ExportPGNToFile(gamePath("games.pgn").c_str(), second, 1, 0), kPGNExportDone);
  ASSERT_EQ(ExportPGNToFile(gamePath("games.pgn").c_str(), first, 1, 0), kPGNExportDone);

  const std::string text = fileText(file);
  const std::string records = fileText(index);
  ASSERT_EQ(records.size(), 3 * kPGNIndexRecordSize);
  std::size_t offset = 0;
  for (int game = 0; game < 3; ++game) {
    const PGNIndexType record =
        loadPGNIndexRecord(reinterpret_cast<const std::uint8_t*>(records.data()) + game * kPGNIndexRecordSize);
    EXPECT_EQ(record.offset, offset);
    EXPECT_EQ(text.compare(offset, 7, "[Event "), 0);
    // Lines count from 1, so a game's line is the number of line ends before its offset plus one.
    EXPECT_EQ(record.line, std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n') + 1);
    // Adding 2 steps over the two line ends to the "[" of the next game. After the last game find
    // returns npos and the sum wraps round, but the loop ends before that offset is used.
    offset = text.find("\n\n[Event ", offset + 1) + 2;
  }
  int count = 0;
  ASSERT_EQ(PrepMultiplePGNFileForImportAllAtOnce(file.c_str(), &count), 0);
  EXPECT_EQ(count, 3);
  DoneWithPreppedPGNFile();

  // A replaced file holds other games than the index names.
  ASSERT_EQ(ExportPGNToFile(gamePath("games.pgn").c_str(), second, 0, 0), kPGNExportDone);
  EXPECT_FALSE(std::filesystem::exists(index));
}

TEST(ForsytheText, BoardToForsythe) {
  Board88Type board;
  eSetupInitialBoard(board);
  char text[kForsytheTextSize];
  // 0x10 stands for White to move and 0x20 for Black. The last argument asks for English letters
  // when 1 and for those of the current language when 0: the same back rank reads "rnbqkbnr" or,
  // in German, "tsldklst".
  EXPECT_STREQ(BoardToForsythe(&board, 0x10, 1, text, sizeof text, 1),
               "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  eSetNotationLanguage(kGerman);
  EXPECT_STREQ(BoardToForsythe(&board, 0x20, 7, text, sizeof text, 0),
               "tsldklst/bbbbbbbb/8/8/8/8/BBBBBBBB/TSLDKLST b KQkq - 0 7");
  EXPECT_STREQ(BoardToForsythe(&board, 0x20, 7, text, sizeof text, 1),
               "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 7");
  EXPECT_EQ(eGetNotationLanguage(), kGerman);
  eSetNotationLanguage(kEnglish);
  // Nine bytes hold the first rank's eight letters and the terminating zero. Longer text is cut to
  // fit and stays terminated.
  char shortText[9];
  EXPECT_STREQ(BoardToForsythe(&board, 0x10, 1, shortText, sizeof shortText, 1), "rnbqkbnr");
  EXPECT_EQ(BoardToForsythe(nullptr, 0x10, 1, text, sizeof text, 1), nullptr);
}

TEST_F(PGNExport, TheMoveNumberOfTheCurrentPosition) {
  tag_GAME* black = newGame("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  EXPECT_EQ(gameForsytheMoveNumber(black), 1);
  play(black, {"e7e5"});
  EXPECT_EQ(gameForsytheMoveNumber(black), 2);
  // The number goes up after Black's move: Ke2 leaves it at 20, Ke7 makes it 21, and after Ke1 it
  // is still 21 with Black to move.
  tag_GAME* late = newGame("4k3/8/8/8/8/8/8/4K3 w - - 0 20", {"e1e2", "e8e7", "e2e1"});
  EXPECT_EQ(gameForsytheMoveNumber(late), 21);
  EXPECT_EQ(gameForsytheMoveNumber(nullptr), 0);
}

TEST_F(PGNExport, ChangingTheNotationEmptiesEveryCachedText) {
  tag_GAME* game = newGame("", {"e2e4", "e7e5", "g1f3"});
  gameMoveBack(game);
  playAlternative(game, "b1c3");
  char text[kMoveTextSize];
  // This fills the cached texts along the current line, which now ends in Nc3 and not Nf3.
  for (int index = 1; index <= 3; ++index) gameMoveNotationString(game, index, game->notation, text);
  EXPECT_EQ(gameChangeNotation(game, kCoordinate), 0);
  EXPECT_EQ(game->notation, static_cast<std::uint32_t>(kCoordinate));
  // The walk follows both the sibling and the child links, so it also reaches moves off the
  // current line. The count of 4 (e4, e5, Nf3, Nc3) guards against a walk that stops early and so
  // checks too little.
  std::vector<const _MNODE*> pending = {game->moveList->root.firstChild};
  int nodes = 0;
  while (!pending.empty()) {
    const _MNODE* node = pending.back();
    pending.pop_back();
    if (node == nullptr) continue;
    ++nodes;
    EXPECT_STREQ(node->move->notation, "");
    pending.push_back(node->nextAlt);
    pending.push_back(node->firstChild);
  }
  EXPECT_EQ(nodes, 4);
  EXPECT_STREQ(gameMoveNotationString(game, 3, kCoordinate, text), "b1-c3");
  EXPECT_EQ(gameChangeNotation(nullptr, 0), -1);
}

}  // namespace
