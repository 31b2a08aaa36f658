// The engine program against another xboard engine, Debian's Fairy-Max:
// our engine speaks through the xboard bridge (standard input and output
// on one side, the engine's message ports on the other); the test referees
// with the chess core.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pipe_player.h"
#include "runtime_dir.h"
#include "xboard_game.h"

namespace {

constexpr char kFairymax[] = "/usr/games/fairymax";

TEST(FairymaxGame, ShortGameWithLegalMovesOnly) {
  if (!std::filesystem::exists(kFairymax)) GTEST_SKIP() << kFairymax << " is not installed";
  RuntimeDir ports;
  ASSERT_TRUE(ports.ok());
  PipePlayer quorvin({QUORVIN_BRIDGE_PATH, QUORVIN_MT_PATH});
  PipePlayer fairymax({kFairymax});
  ASSERT_TRUE(quorvin.started());
  ASSERT_TRUE(fairymax.started());
  GameOptions options;
  options.setup = {"level 0 0:1 0"};
  options.max_plies = 40;
  const GameReport report = PlayGame(quorvin, fairymax, options);
  EXPECT_EQ(report.error, "") << ::testing::PrintToString(report.moves);
  if (!report.result.empty()) {
    // The game ended by the rules: our engine said so in the same words.
    EXPECT_EQ(report.white_result, report.result);
  } else {
    EXPECT_EQ(report.moves.size(), 40u);  // unfinished at the cap, every move legal
  }
}

}  // namespace
