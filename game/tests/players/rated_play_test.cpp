// Rated play: the rating formula (also through game_tool), time classes,
// rated games started from the settings and from a test script, adjourning
// and resuming, players' ratings, the expected changes and what a finished
// game writes into the profile.
#include "game_clock.h"
#include "game_list.h"
#include "game_status.h"
#include "player_services.h"
#include "players_test_support.h"
#include "rated_play.h"

namespace {

using playerstest::PersonalityFields;

// Every test starts with Ann and the personality Opp both at 1500, in the tournament room. The
// settings, time controls and expected changes are globals that outlive a test, so SetUp resets
// them; without that, results would depend on the order of the tests. Most tests then call
// startRated, change the game or the profile, and look at the calls which the headless services
// recorded.
class RatedPlayTest : public playerstest::PlayersTest {
 protected:
  void SetUp() override {
    PlayersTest::SetUp();
    games.room = roommode::kTournament;
    players.activateGames = false;
    // The reset has to come before the opponent's name and rating are written below, or it would
    // undo them.
    resetDefaultRatedGame();
    ratedTimeControls() = {};
    expectedRatingChanges() = {};
    makePersonality("Opp", {kPersonalityCharacter, 1500});
    std::snprintf(g_rRated.opponentName, sizeof g_rRated.opponentName, "%s", "Opp");
    g_rRated.opponentRating = 1500;
  }
  // Runs while the fixture's headless services are still installed, since those go only with the
  // fixture itself.
  void TearDown() override { clearGameList(); }

  // Starts a rated game from the settings, the user agreeing.
  tag_GAME* startRated() {
    // Puts exactly one Yes in the answers, replacing what was there, so a test that needs other
    // answers sets them after this call.
    games.boxAnswers = {kAnswerYes};
    if (startRatedGameFromSettings() != 1) return nullptr;
    // Looks in the room the test has chosen, so the same helper serves the kids room. A refused
    // start gives null.
    return getGameInRoom(static_cast<std::uint32_t>(games.room));
  }

  std::vector<std::string> adjournedFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(user.path() / "Adjourned"))
      names.push_back(entry.path().filename().string());
    // A directory is read in no fixed order. Sorted by character, " (2).QVG" comes before ".QVG",
    // because a space sorts before a dot.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Under 20 games the new rating is an average: for 1200 against 1600 after 3 games, a win gives (3
// x 1200 + 1600 + 400) / 4 = 1400. From 20 games on it is Elo with a factor of 1.6 x k, k counting
// as at most 20: against an equal, 32 x (1 - 0.5) = 16.
TEST(RatingFormula, MatchesTheWorkedExamples) {
  struct Case {
    const char* name;
    std::uint32_t rating, opponent, games, k;
    int outcome;
    std::uint32_t expected;
  };
  // The truncated row has an expected score of about 0.64, so 32 x 0.36 is about 11.5 and 11
  // points are added. In the last row the average would be 0 - 400, which is raised to 1. An
  // outcome that is not win, loss or draw gives 0, a value no valid result can have.
  const Case cases[] = {
      {"equal opponents, win", 1500, 1500, 25, 20, ratedoutcome::kWin, 1516},
      {"equal opponents, loss", 1500, 1500, 25, 20, ratedoutcome::kLoss, 1484},
      {"equal opponents, draw", 1500, 1500, 25, 20, ratedoutcome::kDraw, 1500},
      {"provisional win", 1200, 1600, 3, 20, ratedoutcome::kWin, 1400},
      {"truncated toward zero", 1500, 1400, 30, 20, ratedoutcome::kWin, 1511},
      {"k 10 halves the change", 1500, 1500, 25, 10, ratedoutcome::kWin, 1508},
      {"k above 20 counts as 20", 1500, 1500, 25, 35, ratedoutcome::kWin, 1516},
      {"exactly 20 games uses Elo", 1500, 1500, 20, 20, ratedoutcome::kWin, 1516},
      {"19 games is provisional", 1500, 1500, 19, 20, ratedoutcome::kWin, 1520},
      {"unknown outcome", 1500, 1500, 25, 20, 3, 0},
      {"never below 1", 1, 0, 0, 20, ratedoutcome::kLoss, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CalcNewRating(c.rating, c.opponent, c.games, c.k, c.outcome), c.expected) << c.name;
}

// The arguments come in the order of CalcNewRating, with 1 for a win and 0 for a loss. Where the
// function answers an unknown outcome with 0, the tool exits with status 2, as it does for a
// negative or missing number.
TEST(RatingFormula, GameToolPrintsTheNewRating) {
  struct Case {
    const char* arguments;
    int status;
    std::string output;
  };
  const Case cases[] = {
      {"1500 1500 25 20 1", 0, "1516\n"},
      {"1200 1600 3 20 1", 0, "1400\n"},
      {"1500 1500 25 10 1", 0, "1508\n"},
      {"1 0 0 20 0", 0, "1\n"},
      {"1500 1500 25 20 3", 2, ""},
      {"1500 -3 25 20 1", 2, ""},
      {"1500 1500 25", 2, ""},
  };
  for (const Case& c : cases) {
    const playerstest::CommandResult result =
        playerstest::runCommand(std::string(GAME_TOOL_PATH) + " rating " + c.arguments);
    EXPECT_EQ(result.status, c.status) << c.arguments << ": " << result.output;
    if (c.status == 0) {
      EXPECT_EQ(result.output, c.output) << c.arguments;
    }
  }
}

// The third value depends on the clock: milliseconds added per move for Fischer, a number of moves
// for moves in time. The base alone does not decide: 3 minutes for the whole game is class 0, but
// 2 minutes with 12 seconds a move is class 1, and an hourglass of only 30 seconds is class 2.
// Moves in time with no move count must still give a class.
TEST(RatedTimeClass, JudgesEachClockByItsWholeTime) {
  struct Case {
    const char* name;
    std::uint32_t code, base, third;
    int expected;
  };
  const Case cases[] = {
      {"5 minutes", clockkind::kWholeGameAlt, 300000, 0, 1},
      {"3 minutes", clockkind::kWholeGameAlt, 180000, 0, 0},
      {"15 minutes 1 second", clockkind::kWholeGame, 901000, 0, 2},
      {"Fischer 2 minutes + 12 s", clockkind::kIncrement, 120000, 12000, 1},
      {"40 moves in 2 hours", clockkind::kMovesInTimeAlt, 7200000, 40, 2},
      {"20 moves in 2 minutes", clockkind::kMovesInTime, 120000, 20, 1},
      {"moves in time without moves", clockkind::kMovesInTimeAlt, 600000, 0, 1},
      {"hourglass 30 s", clockkind::kHourglass, 30000, 0, 2},
      {"hourglass 4 s", clockkind::kHourglass, 4000, 0, 0},
      {"no limit", clockkind::kNoLimit, 0, 0, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(ratedTimeClass(c.code, c.base, c.third), c.expected) << c.name;
}

TEST_F(RatedPlayTest, StartsFromTheSettingsWithEachTimeControl) {
  // In order: minutes per game; moves, their minutes and the minutes of the second period; Fischer
  // minutes and bonus seconds; hourglass seconds. All seven differ, so a value taken from the
  // wrong field shows up.
  ratedTimeControls() = {7, 30, 90, 15, 3, 2, 45};
  struct Case {
    std::int32_t type;
    std::uint32_t code, base, third, secondPeriod;
  };
  // Clocks hold milliseconds. The third number is the 30 moves for moves in time, but the bonus of
  // 2 seconds as 2000 for Fischer, so clockMoves can only be read together with clockType.
  const Case cases[] = {
      {ratedtime::kMinutesPerGame, 4, 7 * 60000, 0, 0},
      {ratedtime::kMovesInMinutes, 1, 90 * 60000, 30, 15 * 60000},
      {ratedtime::kFischer, 5, 3 * 60000, 2000, 0},
      {ratedtime::kHourglass, 6, 45000, 0, 0},
  };
  for (const Case& c : cases) {
    g_rRated.timeType = c.type;
    tag_GAME* game = startRated();
    ASSERT_NE(game, nullptr) << c.type;
    EXPECT_EQ(game->flags, 0x30u);
    EXPECT_EQ(getCurrentGame(), game);
    for (const tag_PLAYER* player : {&game->white, &game->black}) {
      EXPECT_EQ(player->clockType, c.code) << c.type;
      EXPECT_EQ(player->clockTime, c.base) << c.type;
      EXPECT_EQ(player->clockMoves, c.third) << c.type;
      EXPECT_EQ(player->clockTime2, c.secondPeriod) << c.type;
    }
    EXPECT_TRUE(boxShown("Start the rated game?"));
  }
}

// Hiding the opponent sets only hideName on the computer's side; the player record keeps the real
// name Opp.
TEST_F(RatedPlayTest, GivesTheUserHisColourAndTheOpponentHisRating) {
  g_rRated.hiddenOpponent = 1;
  struct Case {
    const char* name;
    std::int32_t colour;
    int random;
    bool userWhite;
  };
  // A random colour takes one random number: odd makes the user white, even makes him black.
  const Case cases[] = {
      {"white", ratedcolour::kWhite, 0, true},
      {"black", ratedcolour::kBlack, 0, false},
      {"random, odd", ratedcolour::kRandom, 7, true},
      {"random, even", ratedcolour::kRandom, 8, false},
  };
  for (const Case& c : cases) {
    g_rRated.colour = c.colour;
    players.randomNumbers = {c.random};
    // Cleared for each case, so the counts of exactly one call below belong to this game alone.
    players.calls.clear();
    tag_GAME* game = startRated();
    ASSERT_NE(game, nullptr) << c.name;
    tag_PLAYER& person = c.userWhite ? game->white : game->black;
    tag_PLAYER& computer = c.userWhite ? game->black : game->white;
    EXPECT_STREQ(person.name, "Ann") << c.name;
    EXPECT_EQ(person.type, kPlayerHuman);
    EXPECT_EQ(ratedPlayerRating(person), 1500u);
    EXPECT_STREQ(computer.name, "Opp") << c.name;
    EXPECT_EQ(computer.type, kPlayerComputer);
    EXPECT_EQ(ratedPlayerRating(computer), 1500u);
    EXPECT_EQ(computer.hideName, 1u);
    // The user's own side is put at the bottom: 16 when he is white, 32 when he is black.
    EXPECT_EQ(players.callsStartingWith("bottom ").front(), c.userWhite ? "bottom 16" : "bottom 32") << c.name;
    EXPECT_EQ(players.callsStartingWith("navigation off").size(), 1u);
    EXPECT_EQ(players.callsStartingWith("hook none").size(), 1u);
  }
}

TEST_F(RatedPlayTest, StartsNothingWithoutAgreementUserOrRatedRoom) {
  struct Case {
    const char* name;
    int room;
    bool loggedIn;
    int answer;
    bool replaceFails;
  };
  // Each row spoils one condition and leaves the others in order, so a row that fails points at
  // its check. The last one uses the kids room, where rated games can otherwise start.
  const Case cases[] = {
      {"the game room", roommode::kGame, true, kAnswerYes, false},
      {"nobody logged in", roommode::kTournament, false, kAnswerYes, false},
      {"the user says no", roommode::kTournament, true, kAnswerNo, false},
      {"the room refuses the game", roommode::kKids, true, kAnswerYes, true},
  };
  for (const Case& c : cases) {
    games.room = c.room;
    players.loggedIn = c.loggedIn;
    players.replaceFails = c.replaceFails;
    games.boxAnswers = {c.answer};
    EXPECT_EQ(startRatedGameFromSettings(), 0) << c.name;
    EXPECT_EQ(getCurrentGame(), nullptr) << c.name;
  }
}

// The script's numbers are in minutes and seconds: BaseTime=3 becomes 180000 ms and BonusTime=2
// becomes 2000 ms. USER stands for the logged-in user, here Ann, and the other side's rating is
// read from its personality file.
TEST_F(RatedPlayTest, ScriptedGamesReadTheirClockAndPlayers) {
  makePersonality("Scripted", {kPersonalityCharacter, 1700});
  std::ofstream(user.path() / "tournamentroom.CSC")
      << "[Script]\nTimeType=5\nBaseTime=3\nBonusTime=2\n[Game2]\nWhitePlayer=Scripted\nBlackPlayer=USER\n";
  games.boxAnswers = {kAnswerYes};
  ASSERT_EQ(doScriptedRatedGame(2), 1);
  tag_GAME* game = getGameInRoom(roommode::kTournament);
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->scriptGame, 2u);
  EXPECT_EQ(game->flags, 0x30u);
  EXPECT_STREQ(game->white.name, "Scripted");
  EXPECT_EQ(ratedPlayerRating(game->white), 1700u);
  EXPECT_STREQ(game->black.name, "Ann");
  // The script's opponent also replaces Opp in the settings, which the rating code uses when it is
  // given no rating of its own.
  EXPECT_STREQ(g_rRated.opponentName, "Scripted");
  for (const tag_PLAYER* player : {&game->white, &game->black}) {
    EXPECT_EQ(player->clockType, 5u);
    EXPECT_EQ(player->clockTime, 180000u);
    EXPECT_EQ(player->clockMoves, 2000u);
  }

  games.boxAnswers = {kAnswerYes};
  ASSERT_EQ(doScriptedRatedGame(7), 1) << "a game the script does not name: the defaults";
  // The second start replaces the room's game, so the pointer has to be fetched again.
  game = getGameInRoom(roommode::kTournament);
  EXPECT_STREQ(game->white.name, "Ann");
  EXPECT_STREQ(game->black.name, "Quorvin");
}

TEST_F(RatedPlayTest, ScriptClocksThatCannotBePlayedAreRefused) {
  // The rows cover type numbers outside the known ones, a missing move count, no time at all, a
  // time too long and a negative bonus. 99999999 minutes would be 5,999,999,940,000 ms, far more
  // than 32 bits can hold.
  const char* scripts[] = {
      "[Script]\nTimeType=9\n",
      "[Script]\nTimeType=-1\n",
      "[Script]\nTimeType=1\nBaseTime=10\n",  // moves in time without moves
      "[Script]\nBaseTime=0\n",
      "[Script]\nBaseTime=99999999\n",
      "[Script]\nBonusTime=-4\n",
  };
  for (const char* script : scripts) {
    std::ofstream(user.path() / "tournamentroom.CSC", std::ios::trunc) << script;
    // Without this the box from an earlier script would satisfy the check for the next one.
    games.calls.clear();
    games.boxAnswers = {kAnswerYes};
    EXPECT_EQ(doScriptedRatedGame(1), 0) << script;
    EXPECT_TRUE(boxShown("cannot be used")) << script;
    EXPECT_EQ(getCurrentGame(), nullptr) << script;
  }
}

TEST_F(RatedPlayTest, AdjournedGamesGetNumberedNamesAndResumeDeletesTheFileAfterwards) {
  tag_GAME* game = startRated();
  ASSERT_NE(game, nullptr);
  const std::string base = std::string("Ann - Opp ") + game->info.date;
  // The same game is adjourned three times on one date, so the names collide and the second and
  // third get a number instead of overwriting the first.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(doAdjournRatedGame(), 1);
  EXPECT_EQ(game->result, gamestatus::kNoResult);
  EXPECT_TRUE(boxShown("The game was adjourned."));
  EXPECT_EQ(adjournedFiles(),
            (std::vector<std::string>{base + " (2).QVG", base + " (3).QVG", base + ".QVG"}));

  EXPECT_EQ(adjournedRatedGames(), (std::vector<std::string>{base, base + " (2)", base + " (3)"}));
  // With the list empty, a game found in the room later can only be the resumed one.
  clearGameList();
  // The file may go only once the resumed game has taken its place in the room; deleting it sooner
  // would lose the game when the room refuses it.
  players.replaceFails = true;
  EXPECT_EQ(resumeAdjournedRatedGame(base + " (2)"), 0);
  EXPECT_EQ(adjournedFiles().size(), 3u) << "a game that did not replace the room's keeps its file";
  players.replaceFails = false;
  ASSERT_EQ(resumeAdjournedRatedGame(base + " (2)"), 1);
  EXPECT_EQ(adjournedFiles(), (std::vector<std::string>{base + " (3).QVG", base + ".QVG"}));
  tag_GAME* resumed = getGameInRoom(roommode::kTournament);
  ASSERT_NE(resumed, nullptr);
  EXPECT_EQ(resumed->flags, 0x30u);
  // Adjourning had given the game kNoResult, which counts as over. The resumed game must be back
  // at 0 to be playable, and its flags match those of a new rated game.
  EXPECT_EQ(resumed->result, 0);
  EXPECT_STREQ(resumed->black.name, "Opp");
  // Resuming also restores the opponent's rating and works out the expected changes again, without
  // a call to UpdateRatings here.
  EXPECT_EQ(g_rRated.opponentRating, 1500);
  EXPECT_EQ(expectedRatingChanges().win, 400) << "a first, provisional win against an equal";
}

TEST_F(RatedPlayTest, HiddenOpponentsAndDamagedOrMissingAdjournedGames) {
  g_rRated.hiddenOpponent = 1;
  tag_GAME* game = startRated();
  ASSERT_NE(game, nullptr);
  ASSERT_EQ(doAdjournRatedGame(), 1);
  // The file name says Opponent instead of Opp, so the list of adjourned games does not give a
  // hidden opponent away.
  const std::string adjourned = std::string("Ann - Opponent ") + game->info.date;
  EXPECT_EQ(adjournedFiles(), (std::vector<std::string>{adjourned + ".QVG"}));
  std::ofstream(user.path() / "Adjourned" / "Broken.QVG") << "not a game";
  clearGameList();
  // The kids room is a rated room, so it is the damage to the file that stops this one. The file
  // stays on disk.
  games.room = roommode::kKids;
  EXPECT_EQ(resumeAdjournedRatedGame("Broken"), 0);
  EXPECT_TRUE(std::filesystem::exists(user.path() / "Adjourned" / "Broken.QVG"));
  // Now the file is good and the room is the wrong one.
  games.room = roommode::kGame;
  EXPECT_EQ(resumeAdjournedRatedGame(adjourned), 0) << "not in the game room";

  std::filesystem::remove_all(user.path() / "Adjourned");
  std::filesystem::create_directories(user.path() / "Adjourned");
  // Drops the boxes of the failed attempts, so the one checked below comes from the empty list.
  games.calls.clear();
  EXPECT_TRUE(adjournedRatedGames().empty());
  EXPECT_TRUE(boxShown("There are no adjourned games."));
}

TEST_F(RatedPlayTest, LeavingARunningRatedGameAsksToAdjournIt) {
  tag_GAME* game = startRated();
  ASSERT_NE(game, nullptr);
  games.boxAnswers = {kAnswerNo};
  // 1 means the game goes on and nothing was written; 0 means that it was adjourned or is already
  // over and may be left.
  EXPECT_EQ(DoNotAbortRatedGame(), 1);
  EXPECT_TRUE(adjournedFiles().empty());
  games.boxAnswers = {kAnswerYes};
  EXPECT_EQ(DoNotAbortRatedGame(), 0);
  EXPECT_EQ(adjournedFiles().size(), 1u);
  EXPECT_EQ(DoNotAbortRatedGame(), 0) << "an adjourned game is over";
}

// The flag chooses where to look: true for personality files, false for user profiles. An unknown
// name gives 0 in both.
TEST_F(RatedPlayTest, PlayersRatingsComeFromTheirFilesAndProfiles) {
  games.benchmark = 200;
  // Both files hold 2000 and a benchmark of 100, against 200 in games.benchmark. Fast is raised by
  // 40 for the quicker machine, while the personality with ages 8 and an age in its name keeps its
  // stored rating.
  makePersonality("Tobin - 8 ans", {kPersonalityCharacter, 2000, 1, 8, 99, 100});
  makePersonality("Fast", {kPersonalityCharacter, 2000, 1, 2, 99, 100});
  _USER_PROFILE bob{};
  std::snprintf(bob.name, sizeof bob.name, "%s", "Bob");
  bob.rating = 1750;
  players.otherUsers["Bob"] = bob;
  EXPECT_EQ(getPlayerRating("Tobin - 8 ans", true), 2000);
  EXPECT_EQ(getPlayerRating("Fast", true), 2040);
  EXPECT_EQ(getPlayerRating("Nobody", true), 0);
  EXPECT_EQ(getPlayerRating("Ann", false), 1500);
  EXPECT_EQ(getPlayerRating("Bob", false), 1750);
  EXPECT_EQ(getPlayerRating("Nobody", false), 0);
}

TEST_F(RatedPlayTest, ExpectedChangesCountTheGamesAgainstEveryOpponent) {
  // 10 + 5 and 3 + 1 + 1 make 20, the first count that uses Elo. The profile's ratedGames is not
  // set here, so the total must come from the opponents; at 19 a win would bring 20 points, not
  // 16.
  players.user.opponents = {{"A", 10, 5, 0}, {"B", 3, 1, 1}};  // 20 games
  EXPECT_EQ(UpdateRatings(false, 1500), (std::vector<std::string>{"+16", "-16", "+0"}));
  EXPECT_EQ(expectedRatingChanges().win, 16);
  EXPECT_EQ(expectedRatingChanges().loss, -16);
  // With true the numbers are hidden behind question marks, as needed for a secret opponent.
  EXPECT_EQ(UpdateRatings(true, 1500), (std::vector<std::string>{"???", "???", "???"}));
  EXPECT_EQ(UpdateRatings(false, 0), (std::vector<std::string>{"+16", "-16", "+0"})) << "the settings' opponent";
  EXPECT_EQ(g_rRated.opponentRating, 1500);
}

TEST_F(RatedPlayTest, AFinishedGameUpdatesTheProfileTheScriptAndThePGNCopy) {
  players.runsScript = true;
  // The script names no black player, so the opponent falls back to Quorvin, whose file is made
  // next to give him a rating.
  std::ofstream(user.path() / "tournamentroom.CSC") << "[Script]\nTimeType=4\nBaseTime=5\n[Game3]\nWhitePlayer=USER\n";
  makePersonality("Quorvin", {kPersonalityCharacter, 1500});
  games.boxAnswers = {kAnswerYes};
  ASSERT_EQ(doScriptedRatedGame(3), 1);
  tag_GAME* game = getGameInRoom(roommode::kTournament);
  ASSERT_NE(game, nullptr);
  UpdateRatings(false, 0);
  EXPECT_EQ(expectedRatingChanges().win, 400);
  // Added after the changes were worked out. The results use the stored +400: with one earlier
  // game counted in, a win would give (1500 + 1500 + 400) / 2 = 1700, a rise of only 200.
  players.user.opponents = {{"Someone", 1, 0, 0}};
  game->result = gamestatus::kBlackLost;  // the user, white, wins
  games.calls.clear();
  // 0 and -1 rate the logged-in user, whichever side he has; the tournament test below passes 1
  // and a side.
  ShowRatedGameResults(game, 0, -1);
  const _USER_PROFILE& profile = players.user;
  EXPECT_EQ(profile.rating, 1500 + expectedRatingChanges().win);
  EXPECT_EQ(profile.ratedGames, 1);
  EXPECT_EQ(profile.classes[1].counters[classcount::kWinsAsWhite], 1) << "5 minutes is a rapid game";
  EXPECT_EQ(profile.classes[1].rating, 1900);
  EXPECT_EQ(profile.classes[1].bestRating, 1900);
  EXPECT_TRUE(playerstest::isProfileDate(profile.classes[1].bestDate)) << profile.classes[1].bestDate;
  EXPECT_TRUE(boxShown("You beat Quorvin.\r\nYour rating rises by 400 to 1900.\r\n"
                       "Provisional rating after 1 of 20 games.\r\nYour rapid rating rises by 1900 to 1900."));
  // Quorvin is new to the profile, so he is added behind the existing opponent and counted there.
  ASSERT_EQ(profile.opponents.size(), 2u);
  EXPECT_STREQ(profile.opponents[1].name, "Quorvin");
  EXPECT_EQ(profile.opponents[1].wins, 1);
  EXPECT_EQ(players.profileSaves, 1);
  const std::string script = [&] {
    std::ifstream in(user.path() / "tournamentroom.CSC");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  EXPECT_NE(script.find("Result=11"), std::string::npos) << script;
  // No copy existed before, so the results must create the file themselves.
  EXPECT_TRUE(std::filesystem::exists(user.path() / "Ann's Rated Games.PGN"));
  EXPECT_EQ(players.callsStartingWith("next scripted game").size(), 1u);
  EXPECT_EQ(players.callsStartingWith("certificate").size(), 0u) << "no printer";
}

TEST_F(RatedPlayTest, TournamentModeRatesThePlayerOnTheGivenSide) {
  _USER_PROFILE bob{};
  std::snprintf(bob.name, sizeof bob.name, "%s", "Bob");
  bob.rating = 1600;
  bob.ratedGames = 30;
  players.otherUsers["Bob"] = bob;
  // Ann's 10 games make the factor 1.6 x 10 = 16 instead of 32. Bob's own 30 games put him past
  // the provisional stage.
  players.user.ratedGames = 10;  // Bob's opponent: k is her rated games
  tag_GAME* game = startRated();
  ASSERT_NE(game, nullptr);
  // startRated can only make a game of the user against a personality, so the computer's side is
  // turned into Bob by hand.
  std::snprintf(game->black.name, sizeof game->black.name, "%s", "Bob");
  game->black.type = kPlayerHuman;
  // Differs from the 1600 in Bob's profile on purpose: the expected 1605 starts from the profile,
  // not from the rating in the game.
  ratedPlayerRating(game->black) = 1500;
  game->result = gamestatus::kWhiteMated;  // Bob wins
  // Side 0 is black, Bob's side. 16 x 0.36 is about 5.8, cut to 5.
  ShowRatedGameResults(game, 1, 0);
  const _USER_PROFILE& after = players.otherUsers["Bob"];
  EXPECT_EQ(after.rating, 1605) << "1,600 + 16 x (1 - 0.64)";
  EXPECT_EQ(after.ratedGames, 31);
  EXPECT_EQ(after.classes[1].counters[classcount::kWinsAsBlack], 1) << "10 minutes per game";
  EXPECT_TRUE(boxShown("Bob beat Ann.\r\nBob's rating rises by 5 to 1605.\r\n"));
  EXPECT_EQ(players.user.rating, 1500) << "Ann's own profile is not this call's";
}

}  // namespace

namespace {

TEST_F(RatedPlayTest, TheDialogsListOffersWhatTheUserMayPlay) {
  makePersonality("Master", {kPersonalityGrandmaster, 2100, 1, 4});
  makePersonality("Close", {kPersonalityCharacter, 1900, 0, 2});
  makePersonality("Child", {kPersonalityCharacter, 800, 0, 16});
  makePersonality(kKidsFallbackPersonality, {kPersonalityCharacter, 300, 1, 8});
  struct Case {
    const char* name;
    int room;
    int ratedGames;
    std::vector<std::string> shown;
  };
  // The lists run from the highest rating down. Under 20 games the grandmaster is left out, and
  // later he appears without a rating. The kids room shows only the personalities with ages 8 and
  // 16, and the fallback personality appears there alone.
  const Case cases[] = {
      {"provisional", roommode::kTournament, 5, {"Close (1900)", "Opp (1500)", "Child (800)"}},
      {"established", roommode::kTournament, 20, {"Master", "Close (1900)", "Opp (1500)", "Child (800)"}},
      {"kids room", roommode::kKids, 20, {"Child (800)", std::string(kKidsFallbackPersonality) + " (300)"}},
  };
  for (const Case& c : cases) {
    games.room = c.room;
    players.user.ratedGames = c.ratedGames;
    std::vector<std::string> shown;
    for (const PersonalityListEntry& entry : ratedGameOpponents()) shown.push_back(ratedOpponentText(entry));
    EXPECT_EQ(shown, c.shown) << c.name;
  }
  EXPECT_EQ(ratedOpponentName("Close (1900)"), "Close");
  EXPECT_EQ(ratedOpponentName("Master"), "Master");
  // Only the last bracket is the rating, so a name that has brackets of its own keeps them.
  EXPECT_EQ(ratedOpponentName("A (b) (1200)"), "A (b)");
}

// 2300 and 2700 lie on the edges of the window for 2600 and must not be drawn, while 2301 and 2699
// may be. Mine would fit at 2500, but user-made personalities are not offered.
TEST_F(RatedPlayTest, RandomOpponentsAreDrawnStrictlyInsideTheWindow) {
  for (int rating : {2300, 2301, 2699, 2700}) makePersonality("R" + std::to_string(rating), {kPersonalityCharacter, rating});
  makePersonality("Mine", {kPersonalityUserMade, 2500});
  players.user.ratedGames = 30;
  const std::vector<PersonalityListEntry> entries = ratedGameOpponents();
  // Only two candidates fit, so the random numbers 2 and 3 must be brought back into their range.
  for (int draw = 0; draw < 4; ++draw) {
    players.randomNumbers = {draw};
    int rating = 0;
    const std::string name = drawRandomRatedOpponent(entries, 2600, rating);
    EXPECT_TRUE(name == "R2301" || name == "R2699") << name;
    EXPECT_EQ(name, "R" + std::to_string(rating));
  }
  int rating = 0;
  EXPECT_EQ(drawRandomRatedOpponent(entries, 1000, rating), "Opp") << "nobody inside 800 to 1,200: the nearest";
  EXPECT_EQ(rating, 1500);
  // With no one to choose from, the default personality's name is returned.
  EXPECT_EQ(drawRandomRatedOpponent({}, 1000, rating), "Quorvin");
}

}  // namespace

namespace {

TEST_F(RatedPlayTest, KidsRoomWinsCountEachPersonalityOnceAndReopenTheRoom) {
  games.room = roommode::kKids;
  for (int game = 0; game < 2; ++game) {
    tag_GAME* played = startRated();
    ASSERT_NE(played, nullptr);
    played->result = gamestatus::kBlackMated;  // the user, white, wins
    // Starting a game makes a hook call of its own, so the calls are cleared after the start to
    // count only those of the results.
    players.calls.clear();
    games.calls.clear();
    ShowRatedGameResults(played, 0, -1);
    // The finished game gives up its rated flags, 0x30, for 0x100, and the room's cheats come back
    // on.
    EXPECT_EQ(played->flags, 0x100u);
    EXPECT_EQ(games.callsStartingWith("notify 0").size(), 1u);
    EXPECT_EQ(players.callsStartingWith("cheats on").size(), 1u);
    EXPECT_EQ(players.callsStartingWith("hook none").size(), 1u);
  }
  // The second win adds to the wins against Opp, but not to the number of different personalities
  // beaten.
  EXPECT_EQ(players.user.kidsPersonalitiesBeaten, 1) << "Opp counts once";
  ASSERT_EQ(players.user.opponents.size(), 1u);
  EXPECT_EQ(players.user.opponents[0].wins, 2);
}

TEST_F(RatedPlayTest, BeatingTheDefaultPersonalityOffersACertificate) {
  makePersonality("Quorvin", {kPersonalityCharacter, 2600});
  std::snprintf(g_rRated.opponentName, sizeof g_rRated.opponentName, "%s", "Quorvin");
  // The offer depends on a printer: the finished-game test above also beats Quorvin, but without
  // one, and no certificate is made.
  players.printer = true;
  tag_GAME* game = startRated();
  ASSERT_NE(game, nullptr);
  game->result = gamestatus::kBlackLost;
  // Set after startRated, which fills in its own answer; this Yes is for the certificate question.
  games.boxAnswers = {kAnswerYes};
  ShowRatedGameResults(game, 0, -1);
  EXPECT_TRUE(boxShown("Print your certificate?"));
  EXPECT_EQ(players.callsStartingWith("certificate Ann").size(), 1u);
}

}  // namespace
