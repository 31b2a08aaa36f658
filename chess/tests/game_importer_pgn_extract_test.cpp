// The importer on PGN files written by Debian's pgn-extract from engine
// games (stockfish against itself, fairymax against stockfish; see
// import_fixtures/make_import_fixtures.py). The moves pgn-extract wrote as
// coordinates (selfplay_uci.pgn), read here without the importer, are what
// every other rendering of the same games must give.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game_importer_test_support.h"

namespace {

// Any text other than the three finished results, "*" included, becomes kImportNoResult.
int resultCode(const std::string& pgnResult) {
  if (pgnResult == "1-0") return kImportWhiteWon;
  if (pgnResult == "0-1") return kImportBlackWon;
  if (pgnResult == "1/2-1/2") return kImportDrawn;
  return kImportNoResult;
}

class PgnExtractFixtureTest : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so the tests may index the
  // reference list up to 240 without checking it again.
  void SetUp() override {
    eInitializeNLAGlobals();
    ASSERT_EQ(pgnExtractReferenceGames().size(), 240u);
  }

  // Reads a fixture game by game and compares each with the reference.
  static void expectReferenceMoves(const std::string& file, const ImportProtocolType& protocol, int kind,
                                   std::size_t games) {
    // The notation language in force at this call decides the piece letters, so a test sets its
    // language before calling the helper.
    const std::vector<ImportedGame> imported = importAll(readTextFile(importFixturePath(file)), protocol, kind);
    // The size is checked before the loop because the loop indexes by the expected count. Files
    // with 30 games are compared with the first 30 reference games, so a rendering must keep their
    // order.
    ASSERT_EQ(imported.size(), games) << file;
    for (std::size_t g = 0; g < games; ++g) {
      EXPECT_EQ(imported[g].error, kImportOk)
          << file << " game " << g + 1 << ": " << imported[g].errorLine << " at " << imported[g].column;
      EXPECT_EQ(imported[g].moves, pgnExtractReferenceGames()[g].moves) << file << " game " << g + 1;
    }
  }
};

// The first game's expected title has 62 characters; the site's 16 with ", " would make 80.
TEST_F(PgnExtractFixtureTest, ShortAlgebraicGamesGiveTheReferenceMovesHeadersAndResults) {
  const std::vector<ImportedGame> imported =
      importAll(readTextFile(importFixturePath("selfplay.pgn")), kHeaderBlockText, kShortAlgebraic);
  ASSERT_EQ(imported.size(), pgnExtractReferenceGames().size());
  for (std::size_t g = 0; g < imported.size(); ++g) {
    const ImportedGame& game = imported[g];
    const ReferenceGame& reference = pgnExtractReferenceGames()[g];
    EXPECT_EQ(game.error, kImportOk) << "game " << g + 1 << ": " << game.errorLine << " at " << game.column;
    EXPECT_EQ(game.moves, reference.moves) << "game " << g + 1;
    EXPECT_EQ(game.header.result, resultCode(reference.result)) << "game " << g + 1;
    EXPECT_EQ(game.header.white, reference.white);
    EXPECT_EQ(game.header.black, reference.black);
    EXPECT_EQ(game.header.round, reference.round);
    EXPECT_EQ(game.header.date, reference.date);
    EXPECT_STREQ(game.header.event, "Engine self-play");
    EXPECT_STREQ(game.header.site, "Quorvin fixtures");
    // The engines' comments arrive as comments; the leading one is what the
    // tags leave.
    for (std::size_t c = 1; c < game.comments.size(); ++c) EXPECT_EQ(game.comments[c], "stockfish 1500 nodes");
  }
  // The site would take the title past 78 characters.
  EXPECT_STREQ(imported[0].header.title, "2024.02.02 - Stockfish vs Stockfish, Engine self-play, Round 1");
}

TEST_F(PgnExtractFixtureTest, EveryCommentOfTheFileIsHandedOut) {
  const std::string text = readTextFile(importFixturePath("selfplay.pgn"));
  std::size_t written = 0;
  // Each comment is taken to open with one brace, so counting "{" gives the number of comments
  // without using the importer.
  for (const char c : text) written += c == '{';
  std::size_t handedOut = 0;
  // The comparison is with the whole text, so two comments joined into one, or one cut short,
  // lower the count.
  for (const ImportedGame& game : importAll(text, kHeaderBlockText))
    for (const std::string& comment : game.comments) handedOut += comment == "stockfish 1500 nodes";
  // Without this check, a file with no comments would pass as 0 == 0.
  EXPECT_GT(written, 0u);
  EXPECT_EQ(handedOut, written);
}

TEST_F(PgnExtractFixtureTest, CoordinateGames) {
  expectReferenceMoves("selfplay_uci.pgn", kHeaderBlockText, kCoordinate, pgnExtractReferenceGames().size());
}

TEST_F(PgnExtractFixtureTest, GermanPieceLetters) {
  // The scope needs a name: an unnamed temporary would be destroyed at the end of this statement,
  // before the import runs.
  NotationLanguageScope german(kGerman);
  expectReferenceMoves("selfplay_de.pgn", kHeaderBlockText, kShortAlgebraic, 30);
}

TEST_F(PgnExtractFixtureTest, FrenchPieceLetters) {
  NotationLanguageScope french(kFrench);
  expectReferenceMoves("selfplay_fr.pgn", kHeaderBlockText, kShortAlgebraic, 30);
}

TEST_F(PgnExtractFixtureTest, LongAlgebraicGames) {
  expectReferenceMoves("selfplay_lalg.pgn", kHeaderBlockText, kLongAlgebraic, 30);
}

// PGN mode may turn the tail of a wide line into a comment (see
// ColumnRuleMakesTheRestOfAPgnLineAComment in game_importer_test.cpp), so the file read in this
// mode has narrow lines.
TEST_F(PgnExtractFixtureTest, NarrowPgnInPgnMode) {
  expectReferenceMoves("selfplay_narrow.pgn", kPgnText, kShortAlgebraic, 30);
}

TEST_F(PgnExtractFixtureTest, UniqueMatchReadsWhatPgnExtractDisambiguates) {
  // The second field turns on the heading block and the fourth the unique match, under which a
  // word that fits two legal moves is an error. A clean run therefore shows that each move text
  // fits one move.
  const ImportProtocolType unique{0, 1, 0, 1, 0};
  expectReferenceMoves("selfplay.pgn", unique, kShortAlgebraic, pgnExtractReferenceGames().size());
}

}  // namespace
