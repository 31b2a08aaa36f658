// The PGN reader on files Debian's pgn-extract wrote from engine self-play
// (English, German and French letters, long algebraic, narrow lines): every
// game, read through the game index, gives the moves pgn-extract wrote as
// coordinates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_importer_test_support.h"
#include "game_moves.h"
#include "game_record.h"
#include "game_services.h"
#include "pgn_import.h"
#include "random_pgn_games.h"

namespace {

// The language and the prepared file are global state. Putting them back in TearDown works even
// when an ASSERT leaves the test halfway.
class PGNImportPgnExtract : public ::testing::Test {
 protected:
  void SetUp() override { eInitializeNLAGlobals(); }
  void TearDown() override {
    eSetNotationLanguage(kEnglish);
    DoneWithPreppedPGNFile();
  }
};

TEST_F(PGNImportPgnExtract, EveryGameGivesTheCoordinateMoves) {
  // The last case reads the file with English letters while German is set, so the reader has to
  // manage with letters that are not the current language's.
  const struct {
    const char* file;
    int language;
  } cases[] = {
      {"selfplay.pgn", kEnglish},      {"selfplay_de.pgn", kGerman},       {"selfplay_fr.pgn", kFrench},
      {"selfplay_lalg.pgn", kEnglish}, {"selfplay_narrow.pgn", kEnglish}, {"selfplay.pgn", kGerman},
  };
  const std::vector<ReferenceGame>& reference = pgnExtractReferenceGames();
  for (const auto& c : cases) {
    eSetNotationLanguage(c.language);
    int count = 0;
    ASSERT_EQ(PrepMultiplePGNFileForImportAllAtOnce(importFixturePath(c.file).c_str(), &count), 0) << c.file;
    ASSERT_GT(count, 0) << c.file;
    // Game n is compared with reference entry n, so a file may hold fewer games than the reference
    // but not more.
    ASSERT_LE(static_cast<std::size_t>(count), reference.size());
    for (int n = 0; n < count; ++n) {
      tag_GAME* game = gameCreate(0x100, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x10, 1, 0);
      ASSERT_NE(game, nullptr);
      EXPECT_EQ(ImportPGNFromPreppedFile(game, n), 0) << c.file << " game " << n + 1 << ": " << PGNLastErrorText();
      // The walk starts without rewinding, so it relies on the import leaving the game at its
      // start.
      std::vector<std::string> moves;
      while (const CHESSMOVE* move = gameMoveForward(game)) moves.push_back(randompgn::uciText(*move));
      EXPECT_EQ(moves, reference[static_cast<std::size_t>(n)].moves) << c.file << " game " << n + 1;
      EXPECT_STREQ(game->white.name, reference[static_cast<std::size_t>(n)].white.c_str());
      gameDestroy(game);
    }
    // Reading must not change the language, even where the file's letters differ from it.
    EXPECT_EQ(eGetNotationLanguage(), c.language);
  }
}

}  // namespace
