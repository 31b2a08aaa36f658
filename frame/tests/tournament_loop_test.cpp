// The play loop between human players (no engines): the next computer game,
// the game list and automatic play, scoring by result code, adjourning and
// continuing, leaving a running game, the announcement's countdown, and the
// recoveries from an empty choice and a game that cannot be made.
#include <string>

#include "game_flow.h"
#include "game_moves.h"
#include "game_record.h"
#include "opening_lines.h"
#include "tournament_test_support.h"

namespace {

using tournamenttest::TournamentTest;

// Each test makes a tournament of human or computer players and drives the loop through its entry
// points, with list and box answers queued beforehand. TournPlay turns a list answer into a slot,
// leaves it in GameOffset and puts the game into the room; TournGameResult or an adjournment then
// writes the outcome to the slot, the players and the file. What the room was asked to show is
// read from room.calls, so tests clear it when only later calls count.
class TournamentLoopTest : public TournamentTest {
 protected:
  // Starts slot k of the list.
  tag_GAME* start(const std::string& item = "0") {
    // The item is a position among the slots offered, not a slot number, and it must be queued
    // before TournPlay asks for it. The result is null when no game was started.
    room.listAnswers = {item};
    TournPlay(nullptr);
    return room.roomGame();
  }
  void move(tag_GAME* game, const char* coordinates) {
    CHESSMOVE chosen;
    // Coordinates are looked up for the side to move, so the calls must alternate between White
    // and Black.
    ASSERT_TRUE(findCoordinateMove(game->board, game->side, coordinates, chosen));
    ASSERT_EQ(gameHandleNewMove(game, &chosen, 0, 1), 0);
  }
};

TEST_F(TournamentLoopTest, GetNextGameFindsTheFirstComputerGame) {
  struct Case {
    const char* name;
    std::vector<bool> computers;  // players 1-4
    std::vector<int> played;      // slots with a result
    int next;
    // The slot where the walk stops. When nothing is found it is the last slot, 5 of 0 to 5, and
    // not a mark such as -1.
    int offset;
  };
  // Slots in table colours: 1-4 2-3 4-3 1-2 2-4 3-1.
  const Case cases[] = {
      {"all computers", {true, true, true, true}, {}, 1, 0},
      {"first slot played", {true, true, true, true}, {0}, 1, 1},
      {"only 2 and 3 computers", {false, true, true, false}, {}, 1, 1},
      {"no computer game left", {false, true, true, false}, {1}, 0, 5},
      {"humans only", {false, false, false, false}, {}, 0, 5},
      {"all played", {true, true, true, true}, {0, 1, 2, 3, 4, 5}, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make(false, 4, 1);
    // Both players of a slot must be computers: with only 2 and 3 set, slot 0 (1-4) is passed over
    // and slot 1 (2-3) is found.
    for (int p = 0; p < 4; ++p) t().pPlayers[p].bComputer = c.computers[static_cast<std::size_t>(p)] ? 1 : 0;
    for (const int slot : c.played) t().pGames[slot].nResult = 9;
    EXPECT_EQ(GetNextGame(), c.next);
    EXPECT_EQ(GameOffset, c.offset);
  }
  // A Swiss round not yet paired ends the walk.
  make(true, 8, 3, true);
  // Eight players make 4 games a round, so this fills round one of three; slots 4 to 11 have no
  // players yet, and the offset ends at 11.
  for (int slot = 0; slot < 4; ++slot) t().pGames[slot].nResult = 2;
  EXPECT_EQ(GetNextGame(), 0);
  EXPECT_EQ(GameOffset, t().nGames - 1);
}

TEST_F(TournamentLoopTest, AutomaticPlayStopsWhenOnlyHumanGamesRemain) {
  make(false, 4, 1);
  // All four players are human, so the search for a computer game finds none and the loop has to
  // clear the flag itself instead of searching on.
  t().bAutoPlay = 1;
  room.listAnswers = {"close"};
  TournPlay(nullptr);
  EXPECT_EQ(t().bAutoPlay, 0);
  EXPECT_TRUE(room.hasCall("list close"));
  EXPECT_TRUE(room.hasCall("results"));
  EXPECT_EQ(room.roomGame(), nullptr);
}

TEST_F(TournamentLoopTest, TheSwissListsThisRoundAndItsThirdItemPlaysTheThirdUnplayedSlot) {
  make(true, 8, 3);
  t().pGames[1].nResult = 2;
  const std::vector<int> listed = tournListSlots(t());
  // Only the 4 slots of round one are candidates out of 12, and slot 1 has a result, so position 2
  // in this list means slot 3.
  EXPECT_EQ(listed, (std::vector<int>{0, 2, 3}));
  tag_GAME* game = start("2");
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(GameOffset, 3);
  // The white player is looked up through the slot, because the test does not rely on how the
  // Swiss pairing placed the players.
  const _TOURN_PLAYER* white = tournPlayerById(t(), t().pGames[3].nWhite);
  EXPECT_STREQ(game->white.name, white->szName);
  EXPECT_EQ(t().bGameInProgress, 1);
  EXPECT_FALSE(room.hasCall("announce " + std::string(white->szName)));
  EXPECT_TRUE(room.hasCall("navigation 0"));
  EXPECT_TRUE((game->flags & gameflag::kTournament) != 0);
  // Round 1, fourth game of the round: the slot index 3 counted from one.
  EXPECT_STREQ(getGameInfoRound(game), "1.4");
}

TEST_F(TournamentLoopTest, FinishedGamesScoreByTheirCode) {
  struct Case {
    int code;
    int whiteScore;
    int blackScore;
    int played;
  };
  // Points are kept in tenths of a game point, 10 for a win and 5 for a draw. Code 15 gives
  // neither side points and does not count as played.
  const Case cases[] = {{2, 10, 0, 1}, {13, 10, 0, 1}, {1, 0, 10, 1}, {10, 0, 10, 1},
                        {9, 5, 5, 1},  {14, 5, 5, 1},  {15, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    make(false, 2, 1);
    tag_GAME* game = start();
    ASSERT_NE(game, nullptr);
    // TournGameResult takes the outcome from the game, so the code has to be set first.
    game->result = c.code;
    TournGameResult(game);
    EXPECT_EQ(t().nGamesPlayed, c.played);
    EXPECT_EQ(tournPlayerById(t(), 1)->nScore, c.whiteScore);
    EXPECT_EQ(tournPlayerById(t(), 2)->nScore, c.blackScore);
    if (c.played == 1) {
      EXPECT_EQ(t().pGames[0].nResult, c.code);
      EXPECT_EQ(t().bGameInProgress, 0);
      EXPECT_EQ(tournPlayerById(t(), 1)->nGamesPlayed, 1);
      // A scored game is written at once, both to the tournament file and to the PGN file named
      // after it.
      EXPECT_TRUE(std::filesystem::exists(file()));
      EXPECT_TRUE(std::filesystem::exists(folder_ / "t.PGN"));
    }
    room.dropRoomGame();
    // Removed so that the next case's existence checks prove a new write. For code 15 the files
    // may be absent, and remove() then just returns false.
    std::filesystem::remove(file());
    std::filesystem::remove(folder_ / "t.PGN");
  }
}

// With a human to move the adjournment waits for the move; the continue
// command then reloads the file and announces the resumed game.
TEST_F(TournamentLoopTest, AdjourningWaitsForTheHumansMoveAndContinuingResumesIt) {
  make(false, 2, 1);
  tag_GAME* game = start();
  ASSERT_NE(game, nullptr);
  move(game, "e2e4");
  // Queued before the command, which asks for confirmation. White has moved, so a human Black is
  // to move and the command can only install its hook.
  games.boxAnswers = {kAnswerYes};
  EXPECT_EQ(TournAdjournCommand(), 1);
  EXPECT_TRUE(room.hasCall("hook adjourn"));
  EXPECT_EQ(t().bGameInProgress, 1);
  // The hook answers 1 while it goes on waiting; only the new move makes it adjourn and answer 0.
  EXPECT_EQ(AdjournWndHook(gamechange::kGameOver), 1);
  move(game, "e7e5");
  EXPECT_EQ(AdjournWndHook(gamechange::kNewMove), 0);
  EXPECT_EQ(t().bGameInProgress, 0);
  EXPECT_EQ(t().bAdjourned, 1);
  EXPECT_EQ(t().pGames[0].nResult, tourn::kAdjournedSlot);
  EXPECT_TRUE(room.hasCall("hook room"));
  // Dropped so that the two plies found after continuing must have been read from the file.
  room.dropRoomGame();
  room.calls.clear();
  TournRescheduleGames();
  EXPECT_TRUE(room.hasCall("announce p1 p2 1"));
  tag_GAME* resumed = room.roomGame();
  ASSERT_NE(resumed, nullptr);
  EXPECT_EQ(gameMoveCount(resumed), 2);
  EXPECT_EQ(resumed->result, 0);
  EXPECT_EQ(t().bGameInProgress, 1);
  EXPECT_EQ(t().bAdjourned, 0);
}

TEST_F(TournamentLoopTest, CancellingTheWaitingBoxLetsTheGameGoOn) {
  make(false, 2, 1);
  ASSERT_NE(start(), nullptr);
  games.boxAnswers = {kAnswerYes};
  ASSERT_EQ(TournAdjournCommand(), 1);
  EXPECT_TRUE(games.answerModelessBox(kAnswerCancel));
  // Cancelling takes the waiting hook away as the last step, so the next move would not adjourn
  // the game after all.
  EXPECT_EQ(room.calls.back(), "hook none");
  EXPECT_EQ(t().bGameInProgress, 1);
  EXPECT_EQ(t().bAdjourned, 0);
}

TEST_F(TournamentLoopTest, LeavingARunningGameAsksAndAdjourns) {
  make(false, 2, 1);
  // Without a running game nothing is asked, and 0 lets the caller go on.
  EXPECT_EQ(DoNotAbortTournGame(), 0);
  ASSERT_NE(start(), nullptr);
  // No keeps the game and returns 1, so the caller must stay; Yes adjourns at once, without
  // waiting for a move as the adjourn command does.
  games.boxAnswers = {kAnswerNo, kAnswerYes};
  EXPECT_EQ(DoNotAbortTournGame(), 1);
  EXPECT_EQ(t().bGameInProgress, 1);
  EXPECT_EQ(DoNotAbortTournGame(), 0);
  EXPECT_EQ(t().bGameInProgress, 0);
  EXPECT_EQ(t().bAdjourned, 1);
  EXPECT_EQ(t().pGames[0].nResult, tourn::kAdjournedSlot);
}

TEST_F(TournamentLoopTest, TheAnnouncementCountsFiveTicksToTheStart) {
  make(false, 2, 1);
  for (const bool resume : {false, true}) {
    TournAnnouncement announcement("p1", "p2", resume);
    EXPECT_EQ(announcement.pairingText(), "p1 vs. p2");
    const std::string lead = resume ? "The adjourned game resumes in " : "The game starts in ";
    EXPECT_EQ(announcement.countText(), lead + "5");
    // The count starts at 5, so four ticks show 4, 3, 2 and 1 and answer false; the fifth reaches
    // 0 and answers true.
    for (int count = 4; count >= 1; --count) {
      EXPECT_FALSE(announcement.tick());
      EXPECT_EQ(announcement.countText(), lead + std::to_string(count));
    }
    EXPECT_TRUE(announcement.tick());
    EXPECT_EQ(announcement.count(), 0);
  }
}

// A list without items chooses nothing; an adjourned slot whose game is
// not in the file is offered and played again from the start.
TEST_F(TournamentLoopTest, AnEmptyListChoosesNothingAndAdjournedSlotsAreOffered) {
  make(false, 2, 1);
  // GameOffset is global and may hold a slot from an earlier test, so it gets a known value before
  // the check that it stays unchanged.
  GameOffset = 0;
  t().pGames[0].nResult = 9;
  EXPECT_TRUE(tournListSlots(t()).empty());
  EXPECT_FALSE(tournChooseListItem(t(), 0));
  EXPECT_EQ(GameOffset, 0);
  // This mark is also a result other than zero, yet the list must treat the slot as still to be
  // played.
  t().pGames[0].nResult = tourn::kAdjournedSlot;
  tag_GAME* game = start("0");
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(gameMoveCount(game), 0);
  EXPECT_EQ(t().bGameInProgress, 1);
}

TEST_F(TournamentLoopTest, AGameThatCannotBeMadeIsReportedAndNothingRuns) {
  make(false, 2, 1);
  // Set before start(), so the slot is chosen as usual and the failure comes only when the game is
  // to be made.
  room.gamesCanBeMade = false;
  EXPECT_EQ(start(), nullptr);
  EXPECT_EQ(t().bGameInProgress, 0);
  EXPECT_TRUE(room.hasCall("results"));
  bool reported = false;
  // Only the "box " prefix is tested, so the wording of the message may change freely.
  for (const std::string& line : room.calls) reported = reported || line.rfind("box ", 0) == 0;
  EXPECT_TRUE(reported);
}

TEST_F(TournamentLoopTest, TheLastGameEndsTheTournament) {
  make(false, 2, 1);
  tag_GAME* game = start();
  ASSERT_NE(game, nullptr);
  game->result = 2;
  room.calls.clear();
  TournGameResult(game);
  EXPECT_EQ(t().nGamesPlayed, 1);
  // One game div (2 div 2) is round 1, and the same value must already be in the saved file, at
  // byte 130 + 16.
  EXPECT_EQ(t().nRound, 1);
  EXPECT_TRUE(room.hasCall("results"));
  EXPECT_TRUE(room.hasCall("navigation 1"));
  EXPECT_FALSE(room.hasCall("list auto"));
  // The file holds the final round.
  EXPECT_EQ(tournamenttest::BytesOf(file())[130 + 16], 1);
}

}  // namespace
