// The PGN reader: move text forms, variations, comments, results, tags,
// errors with their line and position, list titles, games of a prepared
// file, the English retry, and our own export read back.
#include "pgn_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game_moves.h"
#include "game_status.h"
#include "game_test_support.h"
#include "game_text_test_support.h"
#include "move_notation.h"
#include "pgn_export.h"
#include "pgn_game_index.h"
#include "random_pgn_games.h"

namespace {

// The main line in coordinates, the game left at its start.
std::vector<std::string> mainLine(tag_GAME* game) {
  // The line is walked by moving the game itself, until gameMoveForward returns null. Any place
  // the caller had reached is lost, so a test that needs one must go there again afterwards.
  std::vector<std::string> moves;
  gameMoveNth(game, 0);
  while (const CHESSMOVE* move = gameMoveForward(game)) moves.push_back(randompgn::uciText(*move));
  gameMoveNth(game, 0);
  return moves;
}

// A missing move and a move without a comment both give "", so a test can compare the result
// without checking for null.
std::string userComment(tag_GAME* game, int index) {
  const CHESSMOVE* move = gameMoveGetByIndex(game, index);
  return move && move->annotations[0] ? move->annotations[0] : "";
}

class PGNImport : public gametest::ServicesTest {
 protected:
  void TearDown() override {
    eSetNotationLanguage(kEnglish);
    DoneWithPreppedPGNFile();
  }
  // A fresh game, kept until the test ends.
  tag_GAME* newGame() { return games_.keep(gametext::gameFromFen("")); }
  // The text read into a fresh game: its error code.
  int read(const std::string& text, tag_GAME*& game) {
    // The caller's pointer is replaced on each call, while the earlier game stays with games_. A
    // test can therefore read many texts through one variable without destroying anything.
    game = newGame();
    return ImportPGNFromBuffer(text.c_str(), game);
  }

 private:
  gametext::OwnedGames games_;
};

TEST_F(PGNImport, MoveTextForms) {
  // Some rows show what the reader tolerates. "Nb8xc6" has a capture sign although c6 is empty,
  // "exd6e.p." carries a suffix, and e1g1 without a piece letter is castling. The semicolon
  // comment swallows "2. d4" up to the line end, so e5 is Black's first move. After "1-0" the
  // rest, "3. Nf3", is not read.
  const struct {
    const char* name;
    const char* text;
    std::vector<std::string> moves;
  } cases[] = {
      {"numbers with blanks", "1. e4 e5 2. Nf3", {"e2e4", "e7e5", "g1f3"}},
      {"numbers without blanks", "1.e4 e5 2.Nf3", {"e2e4", "e7e5", "g1f3"}},
      {"black's number", "1. e4 1... e5 2. Nf3", {"e2e4", "e7e5", "g1f3"}},
      {"suffixes, comments and glyphs", "e4!? {good} e5 $1", {"e2e4", "e7e5"}},
      {"castling in letters", "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. O-O", {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5", "e1g1"}},
      {"castling in zeros", "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. 0-0 0-0-0?", {}},
      {"en passant marked", "1. e4 a6 2. e5 d5 3. exd6e.p.", {"e2e4", "a7a6", "e4e5", "d7d5", "e5d6"}},
      {"long algebraic", "1. e2-e4 e7-e5 2. Ng1-f3 Nb8xc6?", {"e2e4", "e7e5", "g1f3", "b8c6"}},
      {"coordinates and promotion", "1. h4 g5 2. hxg5 h6 3. gxh6 Nf6 4. h7 Ng8 5. hxg8=Q+", {"h2h4", "g7g5", "h4g5", "h7h6", "g5h6", "g8f6", "h6h7", "f6g8", "h7g8q"}},
      {"semicolon comment", "1. e4 ; rest of line 2. d4\ne5", {"e2e4", "e7e5"}},
      {"coordinates without piece letters, castling as the king's step",
       "1. e2e4 e7e5 2. g1f3 b8c6 3. f1c4 g8f6 4. e1g1 f8e7 5. b1c3 e8g8",
       {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "e1g1", "f8e7", "b1c3", "e8g8"}},
      {"the result ends the move text", "1. e4 e5 1-0 3. Nf3", {"e2e4", "e7e5"}},
  };
  for (const auto& c : cases) {
    tag_GAME* game = nullptr;
    const int error = read(c.text, game);
    if (c.moves.empty()) {  // a form that must fail to read only at its last token
      EXPECT_NE(error, 0) << c.name;
      continue;
    }
    EXPECT_EQ(error, 0) << c.name << ": " << PGNLastErrorText();
    EXPECT_EQ(mainLine(game), c.moves) << c.name;
  }
  tag_GAME* game = nullptr;
  // The failing row above had Black castle with pieces still in the way. Here knight, bishop and
  // queen have left the back rank, so the zeros must read as a legal e8c8.
  ASSERT_EQ(read("1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. 0-0 Nf6 5. d3 d6 6. Nc3 Bg4 7. Be3 Qd7 8. Qe2 0-0-0", game), 0);
  EXPECT_EQ(mainLine(game).back(), "e8c8");
  ASSERT_EQ(read("e4!? {good} e5 $1", game), 0);
  // The comment belongs to the move before it, e4. The glyph "$1" after e5 must not turn into
  // comment text.
  EXPECT_EQ(userComment(game, 1), "good");
  EXPECT_EQ(userComment(game, 2), "");
}

TEST_F(PGNImport, VariationsBranchBesideTheirMove) {
  tag_GAME* game = nullptr;
  ASSERT_EQ(read("1. e4 (1. d4 d5) 1... e5 2. Nf3 (2. Nc3 (2. f4) Nf6) Nc6", game), 0) << PGNLastErrorText();
  EXPECT_EQ(mainLine(game), (std::vector<std::string>{"e2e4", "e7e5", "g1f3", "b8c6"}));
  std::string text;
  ExportPGNToString(text, game, 0, 1);
  // "(2. f4)" stands inside the variation on 2.Nc3, but it replaces Nc3 and so is another
  // alternative to Nf3. The export therefore writes the two variations side by side and not
  // nested.
  EXPECT_NE(text.find("1.e4 ( 1.d4 d5 ) 1...e5 2.Nf3 ( 2.Nc3 Nf6 ) ( 2.f4 ) 2...Nc6 *"), std::string::npos) << text;
  gameMoveNth(game, 1);
  ASSERT_EQ(gameMoveAltCount(game), 1);  // the siblings after the current move
  // This makes 1.d4 the current move, so the next step forward gives that variation's d5 and not
  // Black's e5.
  ASSERT_TRUE(gameMoveIthAlternate(game, 1));
  EXPECT_EQ(randompgn::uciText(*gameMoveGetLast(game)), "d2d4");
  EXPECT_EQ(randompgn::uciText(*gameMoveForward(game)), "d7d5");
  // Going back to the start first leaves the d4 variation, so that move 3 is again the main line's
  // Nf3.
  gameMoveNth(game, 0);
  gameMoveNth(game, 3);
  EXPECT_EQ(gameMoveAltCount(game), 2);  // Nc3 and f4 beside Nf3
}

TEST_F(PGNImport, ErrorsGiveTheirCodeLineAndPosition) {
  const struct {
    const char* name;
    std::string text;
    int error;
    int line;
    int position;
  } cases[] = {
      {"move number skipped", "1. e4 3. Nf3", kPGNErrorMoveNumber, 1, 7},
      {"variation closed without opening", "1. e4 )", kPGNErrorVariation, 1, 7},
      {"variation before any move", "( 1. e4 )", kPGNErrorVariation, 1, 1},
      {"illegal move", "[Event \"x\"]\n\n1. e4 e5 2. Ke3", kPGNErrorNoSuchMove, 3, 13},
      {"result text in the move text", "1. e4 0.5-0.5", kPGNErrorResult, 1, 7},
      {"character not allowed", "1. e4 e5 @", kPGNErrorCharacter, 1, 10},
      {"comment never closed", "1. e4 {open\nstill open", kPGNErrorCommentOpen, 2, 11},
      {"variation never closed", "1. e4 (1. d4", kPGNErrorVariationOpen, 1, 13},
      {"control byte", "1. e4 e5\n2. Nf3 \x01", kPGNErrorControlByte, 2, 8},
      {"game text too long", "1. e4\n" + std::string(kPGNGameTextLimit, ' ') + "e5", kPGNErrorGameTooLong, 2,
       static_cast<int>(kPGNGameTextLimit) - 4},
      {"comment too long", "1. e4 {" + std::string(1000, 'c') + "\n" + std::string(1000, 'c') + "\n" +
                               std::string(1000, 'c') + "\n" + std::string(1000, 'c') + "\n" +
                               std::string(1000, 'c') + "}",
       kPGNErrorCommentTooLong, 5, 92},
      {"nesting beyond 500", "1. e4 e5\n" + [] {
         std::string deep;
         for (int i = 0; i < 501; ++i) deep += "( 1... c5\n";
         return deep;
       }(), kPGNErrorNestingTooDeep, 502, 1},
      {"bad SetUp", "[SetUp \"2\"]\n1. e4", kPGNErrorSetUp, 1, 1},
      {"bad FEN", "[FEN \"rnbqkbnr/ppppXppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\"]\n1. e4", 12, 1, 1},
  };
  for (const auto& c : cases) {
    tag_GAME* game = nullptr;
    EXPECT_EQ(read(c.text, game), c.error) << c.name;
    int line = 0, position = 0;
    // The last error is shared state that a later read may replace, so it is fetched straight
    // after each read. The message itself is not wanted here, hence the null buffer of size 0.
    PGNLastError(&line, nullptr, 0, &position);
    EXPECT_EQ(line, c.line) << c.name;
    EXPECT_EQ(position, c.position) << c.name;
  }
}

TEST_F(PGNImport, ResultsFromTagTextAndFinalPosition) {
  // The result in the move text wins over the tag: "1-0" in the tag and "0-1" after the moves give
  // Black's win. "0.5-0.5" is accepted in the tag, although the same text among the moves is an
  // error in the test above.
  const struct {
    const char* text;
    int result;
  } cases[] = {
      {"[Result \"0.5-0.5\"]\n\n1. e4", kResultDraw},
      {"[Result \"1-0\"]\n\n1. e4 0-1", kResultBlackWon},
      {"[Result \"1/2\"]\n\n1. d4", kResultDraw},
      {"[Result \"*\"]\n\n1. e4 *", kResultNone},
      {"[Result \"1/2-1/2\"]\n\n1. f3 e5 2. g4 Qh4#", gamestatus::kWhiteMated},  // a final mate overrides the tag
  };
  for (const auto& c : cases) {
    tag_GAME* game = nullptr;
    ASSERT_EQ(read(c.text, game), 0) << c.text << PGNLastErrorText();
    EXPECT_EQ(game->result, c.result) << c.text;
  }
  tag_GAME* game = nullptr;
  // A tag value that is no known result fails the read and is not taken as "no result".
  EXPECT_EQ(read("[Result \"2-0\"]\n\n1. e4", game), kPGNErrorResult);
}

TEST_F(PGNImport, TagsFillTheGameAndUnknownTagsJoinItsComment) {
  tag_GAME* game = nullptr;
  // "[site" shows that the case of tag names does not matter, and the escaped quotes in White's
  // name lose their backslashes. "B20x" is cut to the three characters of an ECO code. The unknown
  // Opening tag comes before {Start} in the game's comment.
  ASSERT_EQ(read("[Event \"Open\"]\n[site \"Paris\"]\n[White \"A \\\"B\\\" C\"]\n[Black \"D\"]\n[ECO \"B20x\"]\n"
                 "[WhiteElo \"2400\"]\n[Opening \"Sicilian\"]\n[TimeControl \"40/7200\"]\n\n{Start} 1. e4 c5",
                 game),
            0);
  EXPECT_STREQ(game->info.event, "Open");
  EXPECT_STREQ(game->info.site, "Paris");
  EXPECT_STREQ(game->white.name, "A \"B\" C");
  EXPECT_STREQ(game->info.eco, "B20");
  EXPECT_STREQ(game->info.whiteElo, "2400");
  ASSERT_NE(game->info.annotations[0], nullptr);
  EXPECT_STREQ(game->info.annotations[0], "Opening \"Sicilian\" Start");
  // The one tag sets both players' clocks: 40 moves in 7200 seconds, kept as 7200000 milliseconds.
  // One field is therefore checked on Black's side.
  EXPECT_EQ(game->white.clockType, 1u);
  EXPECT_EQ(game->white.clockTime, 7200000u);
  EXPECT_EQ(game->black.clockMoves, 40u);
}

TEST_F(PGNImport, FenTagSetsTheStartAndNumbering) {
  tag_GAME* game = nullptr;
  // The move text's own numbers must agree with the FEN, which starts at move 20 with Black to
  // move. Counting from 1 would make "20..." a wrong move number.
  ASSERT_EQ(read("[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 20\"]\n\n20... Kd7 21. e4", game), 0)
      << PGNLastErrorText();
  EXPECT_EQ(game->startSide, board88::kBlack);
  EXPECT_EQ(game->firstMoveNumber, 20u);
  EXPECT_EQ(mainLine(game), (std::vector<std::string>{"e8d7", "e2e4"}));
}

TEST_F(PGNImport, EnglishRetryKeepsTheLanguage) {
  eSetNotationLanguage(kGerman);
  tag_GAME* game = nullptr;
  // "Nf3" is not German, where the knight is S. The reader has to try again with English letters
  // and then put German back.
  ASSERT_EQ(read("1. e4 e5 2. Nf3 Nc6 3. Bb5", game), 0) << PGNLastErrorText();
  EXPECT_EQ(mainLine(game).size(), 5u);
  EXPECT_EQ(eGetNotationLanguage(), kGerman);
  ASSERT_EQ(read("1. e4 e5 2. Sf3 Sc6 3. Lb5", game), 0);  // the language's own letters
  EXPECT_EQ(eGetNotationLanguage(), kGerman);
}

class PGNImportFile : public PGNImport {
 protected:
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = (folder_.path() / name).string();
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the reader opens it. Binary mode keeps offsets found in the string valid in the file.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  gametest::ScratchFolder folder_;
};

// A damaged sidecar index whose line number is at the top of the counter:
// the index is built again, and an error is reported at its true line.
TEST_F(PGNImportFile, DamagedSidecarLinesDoNotReachTheMessages) {
  const std::string text = "[Event \"A\"]\n\n1. e4 *\n\n[Event \"B\"]\n\n1. e4 e5 2. Ke3 *\n";
  const auto second = static_cast<std::uint32_t>(text.find("[Event \"B\"]"));
  const std::string path = write("damaged.pgn", text);
  std::string sidecar(2 * kPGNIndexRecordSize, '\0');
  storePGNIndexRecord({0, 1}, reinterpret_cast<std::uint8_t*>(&sidecar[0]));
  // The offset is right and just the line is wrong, so the record cannot be found out by its
  // offset alone. Adding even one line to 0x7FFFFFFF would overflow a signed 32-bit int.
  storePGNIndexRecord({second, 0x7FFFFFFFu}, reinterpret_cast<std::uint8_t*>(&sidecar[kPGNIndexRecordSize]));
  write("damaged.IDX", sidecar);
  int count = 0;
  ASSERT_EQ(PrepMultiplePGNFileForImportAllAtOnce(path.c_str(), &count), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(ImportPGNFromPreppedFile(newGame(), 1), kPGNErrorNoSuchMove);
  int line = 0, position = 0;
  PGNLastError(&line, nullptr, 0, &position);
  EXPECT_EQ(line, 7);
  EXPECT_NE(PGNLastErrorText().find("Line #:7 "), std::string::npos) << PGNLastErrorText();
}

TEST_F(PGNImportFile, GamesOfAPreparedFileAndTheirTitles) {
  const std::string text =
      "[Event \"Club\"]\n[Site \"Bern\"]\n[Date \"2024.01.02\"]\n[Round \"3\"]\n[White \"Ann\"]\n[Black \"Bob\"]\n"
      "\n1. e4 e5 1-0\n\n"
      "[Event \"?\"]\n[Round \"-\"]\n\n1. d4 *\n\n"
      "[Event \"x/y:z\"]\n[White \"[W]\"]\n\n1. c4 d5 2. cxd5 Zz3\n";
  const std::string path = write("three.pgn", text);
  int count = 0;
  ASSERT_EQ(PrepMultiplePGNFileForImportAllAtOnce(path.c_str(), &count), 0);
  ASSERT_EQ(count, 3);
  // Tags holding "?" or "-" count as absent, which leaves the second game with the default title.
  // In the third, square brackets become round ones, and "/" and ":" become "-".
  const char* const titles[] = {"2024.01.02 - Ann vs. Bob, Club, Round 3, Bern", "Imported Game", "(W), x-y-z"};
  for (int n = 0; n < 3; ++n) {
    char title[kPGNTitleSize];
    // Reading a header does not read the moves: it succeeds for the third game too, whose move
    // text fails further down.
    EXPECT_EQ(ImportPGNHeaderFromPreppedFile(newGame(), title, n), 0);
    EXPECT_STREQ(title, titles[n]);
  }
  tag_GAME* second = newGame();
  ASSERT_EQ(ImportPGNFromPreppedFile(second, 1), 0);
  EXPECT_EQ(mainLine(second), (std::vector<std::string>{"d2d4"}));
  EXPECT_EQ(ImportPGNFromPreppedFile(newGame(), 2), kPGNErrorNoSuchMove);
  int line = 0, position = 0;
  PGNLastError(&line, nullptr, 0, &position);
  EXPECT_EQ(line, 18);
  EXPECT_EQ(position, 18);
  // Games are numbered from 0, so 3 is one past the last of the three.
  EXPECT_EQ(ImportPGNFromPreppedFile(newGame(), 3), kPGNErrorNotPrepared);
}

// Our export of seeded random games with variations and comments reads
// back to the same tree: exporting the game read gives the same text.
TEST_F(PGNImport, OwnExportReadsBackToTheSameTree) {
  // Lines may break at other places in the second export, so each run of blanks and line ends
  // counts as one blank: "a \n b" becomes "a b". Blanks at the very start are dropped.
  const auto normalized = [](std::string text) {
    std::string out;
    for (char c : text) {
      const bool blank = c == ' ' || c == '\n';
      if (blank && (out.empty() || out.back() == ' ')) continue;
      if (c == '}' && !out.empty() && out.back() == ' ') out.pop_back();  // line ends inside comments are trimmed
      out.push_back(blank ? ' ' : c);
    }
    return out;
  };
  // The fixed seed gives the same games on each run, so a failure reported for game g can be
  // repeated.
  randompgn::Random random(82);
  for (int g = 0; g < 60; ++g) {
    tag_GAME* game = newGame();
    randompgn::makeRandomGame(game, random, 60);
    std::string text;
    ASSERT_EQ(ExportPGNToString(text, game, 0, 1), 0);
    tag_GAME* back = nullptr;
    ASSERT_EQ(read(text, back), 0) << "game " << g << ": " << PGNLastErrorText() << "\n" << text;
    std::string again;
    ASSERT_EQ(ExportPGNToString(again, back, 0, 1), 0);
    // The trees are compared through their text, so a difference that the export does not write
    // would go unnoticed.
    EXPECT_EQ(normalized(again), normalized(text)) << "game " << g;
  }
}

}  // namespace
