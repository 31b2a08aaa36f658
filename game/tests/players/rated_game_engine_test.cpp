// A rated game from the tournament room's test script against the
// program's own engine, which the user resigns: the end-of-game timer
// hands it to the results, which change the profile, the script and the
// PGN copy.
#include "engine_link_test_support.h"
#include "game_flow.h"
#include "game_list.h"
#include "game_moves.h"
#include "game_status.h"
#include "pipe.h"
#include "players_test_support.h"
#include "rated_play.h"
#include "room_move_queue.h"
#include "room_timer.h"

namespace {

// Joins the headless services of PlayersTest with a real engine process. The base members are
// built before ports_ and destroyed after it, and TearDown runs before both go, so its leftover
// checks still have the runtime folder.
class RatedEngineGameTest : public playerstest::PlayersTest {
 protected:
  void SetUp() override {
    // A failed ASSERT here skips the test body, but GoogleTest still runs TearDown.
    ASSERT_TRUE(ports_.ok());
    PlayersTest::SetUp();
    pipeSetEngineProgram(QUORVIN_MT_PATH);
    pipeSetStartWait(10000);
    roomMoveQueueHold(0);
    games.room = roommode::kTournament;
    players.runsScript = true;
    games.tournamentRunning = true;  // the room's rated game may be resigned
  }
  void TearDown() override {
    // The timer stops before the games go, so no tick can meet a half-cleared list. After a full
    // run this repeats the end of the test; it matters when an ASSERT left the test early.
    roomTimerStop();
    clearGameList();
    roomMoveQueueFlush(nullptr);
    pipeSetEngineProgram(nullptr);
    EXPECT_TRUE(NoChildLeft()) << "an engine process is left";
    EXPECT_EQ(PortFileCount(ports_), 0) << "a port file is left";
  }

  RuntimeDir ports_;
};

// Needs at least four characters, which are not checked. Rows count down from rank 8: "e2e4" gives
// from row 6, column 4 and to row 4, column 4.
CHESSMOVE moveOf(const char* text) {
  CHESSMOVE move{};
  move.from = static_cast<std::uint8_t>(board88::squareAt('8' - text[1], text[0] - 'a'));
  move.to = static_cast<std::uint8_t>(board88::squareAt('8' - text[3], text[2] - 'a'));
  return move;
}

// A file that cannot be opened gives an empty string, so the searches below fail with a message.
std::string textOf(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(RatedEngineGameTest, AResignedGameRunsIntoTheResults) {
  makePersonality("Quick", {kPersonalityCharacter, 1500, 1, 2, 2});
  // The temporary stream closes at the end of the statement, so the script is on disk before the
  // game reads it.
  std::ofstream(user.path() / "tournamentroom.CSC")
      << "[Script]\nTimeType=4\nBaseTime=5\n[Game1]\nWhitePlayer=USER\nBlackPlayer=Quick\n";
  const std::filesystem::path pgn = user.path() / "Ann's Rated Games.PGN";
  std::ofstream(pgn) << "[Event \"Earlier\"]\n[Result \"*\"]\n\n*\n\n";
  games.boxAnswers = {kAnswerYes};
  ASSERT_EQ(doScriptedRatedGame(1), 1);
  tag_GAME* game = getGameInRoom(roommode::kTournament);
  ASSERT_NE(game, nullptr);
  ASSERT_NE(game->black.engine, nullptr) << "the engine starts with the game";
  // An opponent rating of 0 means the one in the settings. With no games played the new rating is
  // 1500 - 400 = 1100, hence a change of -400.
  UpdateRatings(false, 0);
  const int lossChange = expectedRatingChanges().loss;
  EXPECT_EQ(lossChange, -400) << "a first game against an equal, lost";
  roomTimerStart();

  CHESSMOVE move = moveOf("e2e4");
  ASSERT_EQ(gameHandleNewMove(game, &move, 1, 1), 0);
  ASSERT_TRUE(RunUntil([&] { return gameMoveCount(game) == 2; })) << "the engine did not answer";
  games.boxAnswers = {kAnswerYes};
  gameHandleResign(game);
  EXPECT_EQ(game->result, gamestatus::kWhiteLost);
  // Resigning sets the result at once, but the results come later from the timer, so the test must
  // wait for the profile to be saved.
  ASSERT_TRUE(RunUntil([&] { return players.profileSaves == 1; })) << "the results never came";
  EXPECT_EQ(games.callsStartingWith("rated results").size(), 1u);

  const _USER_PROFILE& profile = players.user;
  EXPECT_EQ(profile.rating, 1500 + lossChange);
  EXPECT_EQ(profile.ratedGames, 1);
  const TimeClassRecord& rapid = profile.classes[1];
  EXPECT_EQ(rapid.counters[classcount::kLossesAsWhite], 1);
  // The rapid class started at 0, so even a loss lifts it to 1100, and the box below says that it
  // rises.
  EXPECT_EQ(rapid.rating, 1100);
  EXPECT_EQ(rapid.bestRating, 1100);
  EXPECT_TRUE(playerstest::isProfileDate(rapid.bestDate)) << rapid.bestDate;
  ASSERT_EQ(profile.opponents.size(), 1u);
  EXPECT_EQ(sizeof profile.opponents[0], 44u);
  EXPECT_STREQ(profile.opponents[0].name, "Quick");
  EXPECT_EQ(profile.opponents[0].losses, 1);

  EXPECT_NE(textOf(user.path() / "tournamentroom.CSC").find("[Game1]\nWhitePlayer=USER\nBlackPlayer=Quick\nResult=10\n"),
            std::string::npos)
      << textOf(user.path() / "tournamentroom.CSC");
  const std::string copy = textOf(pgn);
  // rfind from position 0 asks whether the copy still starts with the earlier game.
  EXPECT_EQ(copy.rfind("[Event \"Earlier\"]", 0), 0u) << "the copy is appended";
  EXPECT_NE(copy.find("[Event \"Rated game\"]"), std::string::npos) << copy;
  EXPECT_NE(copy.find("1.e4 "), std::string::npos) << copy;
  EXPECT_NE(copy.find("0-1"), std::string::npos) << copy;
  // Debian's PGN reader reads both games of the copy.
  const playerstest::CommandResult read = playerstest::runCommand("/usr/games/pgn-extract -s -Wuci " + playerstest::quoted(pgn.string()));
  EXPECT_EQ(read.status, 0) << read.output;
  EXPECT_NE(read.output.find("[Event \"Earlier\"]"), std::string::npos) << read.output;
  EXPECT_NE(read.output.find("e2e4 "), std::string::npos) << read.output;
  EXPECT_TRUE(boxShown("You lost to Quick.\r\nYour rating falls by 400 to 1100.\r\n"
                       "Provisional rating after 1 of 20 games.\r\nYour rapid rating rises by 1100 to 1100."));
  EXPECT_EQ(players.callsStartingWith("next scripted game").size(), 1u);
  EXPECT_EQ(players.callsStartingWith("navigation on").size(), 1u);
  roomTimerStop();
  clearGameList();
  // The engine needs time to exit, and TearDown looks only once.
  EXPECT_TRUE(RunUntil([] { return NoChildLeft(); }));
}

}  // namespace
