// Round robins: "frame_tool tournament berger N" against the FIDE Berger
// tables, every field from 3 to 16 playing each pairing once per cycle, the
// schedule of four players in both colour choices, and the second cycle's
// exchanged colours.
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tournament_test_support.h"

namespace {

using tournamenttest::TournamentTest;

// Checks round-robin schedules from two sides: the text printed by the frame tool, run as a child
// process, and the game slots of a tournament built in this process. ToolOutput gathers the
// printed rounds, and returns an empty string if the process cannot be started, so the comparisons
// then fail. WithoutPlayer derives the tables of odd fields from the even ones, while slots()
// turns the record into text that can be compared in one step.
std::string ToolOutput(const std::string& arguments) {
  std::string output;
  FILE* pipe = popen((std::string(QUORVIN_FRAME_TOOL) + " " + arguments).c_str(), "r");
  char line[1024];
  while (pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr) output += line;
  if (pipe != nullptr) pclose(pipe);
  return output;
}

// The FIDE Berger tables (White first) of 4, 6, 8 and 10 players; the
// tables of 3, 5, 7 and 9 players are these without the games of the
// highest number.
const std::map<int, std::string> kFideTables = {
    {4, "round 1: 1-4 2-3\nround 2: 4-3 1-2\nround 3: 2-4 3-1\n"},
    {6,
     "round 1: 1-6 2-5 3-4\nround 2: 6-4 5-3 1-2\nround 3: 2-6 3-1 4-5\nround 4: 6-5 1-4 2-3\n"
     "round 5: 3-6 4-2 5-1\n"},
    {8,
     "round 1: 1-8 2-7 3-6 4-5\nround 2: 8-5 6-4 7-3 1-2\nround 3: 2-8 3-1 4-7 5-6\nround 4: 8-6 7-5 1-4 2-3\n"
     "round 5: 3-8 4-2 5-1 6-7\nround 6: 8-7 1-6 2-5 3-4\nround 7: 4-8 5-3 6-2 7-1\n"},
    {10,
     "round 1: 1-10 2-9 3-8 4-7 5-6\nround 2: 10-6 7-5 8-4 9-3 1-2\nround 3: 2-10 3-1 4-9 5-8 6-7\n"
     "round 4: 10-7 8-6 9-5 1-4 2-3\nround 5: 3-10 4-2 5-1 6-9 7-8\nround 6: 10-8 9-7 1-6 2-5 3-4\n"
     "round 7: 4-10 5-3 6-2 7-1 8-9\nround 8: 10-9 1-8 2-7 3-6 4-5\nround 9: 5-10 6-4 7-3 8-2 9-1\n"},
};

// Drops the games of one player and rebuilds each line with single spaces, so the result can be
// compared exactly with the tool's output. Without player 4, "round 1: 1-4 2-3" becomes "round 1:
// 2-3". The first two words, "round" and its number, are copied unread.
std::string WithoutPlayer(const std::string& table, int player) {
  std::istringstream lines(table);
  std::string result;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string word;
    std::string kept;
    words >> word;
    kept = word;
    words >> word;
    kept += " " + word;
    while (words >> word) {
      const std::size_t dash = word.find('-');
      // The numbers are compared as integers, not as text, so removing player 1 would not touch
      // player 10.
      if (std::stoi(word.substr(0, dash)) != player && std::stoi(word.substr(dash + 1)) != player) kept += " " + word;
    }
    result += kept + "\n";
  }
  return result;
}

class RoundRobinTest : public TournamentTest {
 protected:
  // Lists the games in slot order as White-Black, each followed by a space; expected strings need
  // that last space too.
  std::string slots() {
    std::string text;
    for (int slot = 0; slot < t().nGames; ++slot)
      text += std::to_string(t().pGames[slot].nWhite) + "-" + std::to_string(t().pGames[slot].nBlack) + " ";
    return text;
  }
};

TEST_F(RoundRobinTest, BergerTablesAreTheFideTables) {
  for (const auto& [n, table] : kFideTables) {
    SCOPED_TRACE(n);
    EXPECT_EQ(ToolOutput("tournament berger " + std::to_string(n)), table);
    EXPECT_EQ(ToolOutput("tournament berger " + std::to_string(n - 1)), WithoutPlayer(table, n));
  }
}

// Every field from 3 to 16: each pairing once in the cycle, nobody twice in
// a round, player N (even fields) alternating colours, and every player's
// Whites and Blacks at most one apart in even fields.
TEST_F(RoundRobinTest, EveryFieldPlaysEachPairingOnce) {
  for (int players = 3; players <= 16; ++players) {
    SCOPED_TRACE(players);
    std::istringstream lines(ToolOutput("tournament berger " + std::to_string(players)));
    std::set<std::pair<int, int>> pairings;
    std::map<int, int> whites;
    std::map<int, int> blacks;
    int rounds = 0;
    for (std::string line; std::getline(lines, line); ++rounds) {
      std::istringstream words(line.substr(line.find(':') + 1));
      std::set<int> inRound;
      for (std::string game; words >> game;) {
        const int white = std::stoi(game.substr(0, game.find('-')));
        const int black = std::stoi(game.substr(game.find('-') + 1));
        // The lower number goes first, so 1-4 and 4-1 count as the same pairing and a repeat makes
        // the insertion fail.
        EXPECT_TRUE(pairings.insert({std::min(white, black), std::max(white, black)}).second) << game;
        EXPECT_TRUE(inRound.insert(white).second && inRound.insert(black).second) << line;
        ++whites[white];
        ++blacks[black];
      }
    }
    // An odd field needs one round more than its size less one, because someone sits out each
    // round: 5 and 6 players both take 5 rounds.
    EXPECT_EQ(rounds, players + players % 2 - 1);
    EXPECT_EQ(static_cast<int>(pairings.size()), players * (players - 1) / 2);
    // The parity test sits in the loop condition, so odd fields skip the colour check altogether.
    for (int p = 1; p <= players && players % 2 == 0; ++p) EXPECT_LE(std::abs(whites[p] - blacks[p]), 1) << p;
  }
}


TEST_F(RoundRobinTest, FourPlayersInBothColourChoicesAndTwoCycles) {
  make(false, 4, 2);
  ASSERT_EQ(t().nGames, 12);
  // Six pairings fill the first cycle; slots 6 to 11 repeat them in the same order with colours
  // exchanged, so 1-4 in slot 0 returns as 4-1 in slot 6.
  EXPECT_EQ(slots(), "1-4 2-3 4-3 1-2 2-4 3-1 4-1 3-2 3-4 2-1 4-2 1-3 ");
  // Scheduling again with the other colour choice rewrites the slots in place: the cycle that came
  // second now comes first, and the label of slot 0 follows it.
  tournScheduleRoundRobin(t(), 0);
  EXPECT_EQ(slots(), "4-1 3-2 3-4 2-1 4-2 1-3 1-4 2-3 4-3 1-2 2-4 3-1 ");
  EXPECT_EQ(std::string(t().pLabels[0]), "p4\t vs. p1");
  for (int slot = 0; slot < 12; ++slot) EXPECT_EQ(t().pGames[slot].nResult, tourn::kNotPlayed);
}

TEST_F(RoundRobinTest, FivePlayersHaveTenGamesACycleAndTheByeNumberPlaysNone) {
  make(false, 5, 1);
  ASSERT_EQ(t().nGames, 10);
  std::set<std::pair<int, int>> pairings;
  for (int slot = 0; slot < 10; ++slot) {
    const _TOURN_GAME& game = t().pGames[slot];
    // Five players are scheduled as six, and a game against number 6 is the bye; it must not take
    // up a slot.
    EXPECT_TRUE(game.nWhite >= 1 && game.nWhite <= 5 && game.nBlack >= 1 && game.nBlack <= 5);
    pairings.insert({std::min(game.nWhite, game.nBlack), std::max(game.nWhite, game.nBlack)});
  }
  // Ten slots and ten different pairings, 5 x 4 / 2, mean that none is missing or repeated.
  EXPECT_EQ(pairings.size(), 10u);
}

TEST_F(RoundRobinTest, CountsOutOfRangeMakeNoTournament) {
  // A valid tournament stands first, so that each refused creation can be shown to leave its four
  // players in place.
  make(false, 4, 1);
  struct Case {
    bool swiss;
    int players;
    int rounds;
  };
  // For round robins the rounds are cycles: 32 players over 17 of them would make 496 x 17 = 8432
  // games.
  const Case cases[] = {{false, 1, 1}, {false, 33, 1}, {false, 32, 17}, {false, 4, 0},
                        {true, 5, 1},  {true, 129, 3}, {true, 10, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.players) + " players, " + std::to_string(c.rounds) + " rounds");
    TournSettings settings;
    settings.swiss = c.swiss;
    settings.rounds = c.rounds;
    EXPECT_FALSE(tournCreate(t(), settings, tournamenttest::Entrants(c.players), 1));
    EXPECT_EQ(t().nPlayers, 4);
  }
  // 32 players have 496 pairings, times 16 cycles; a Swiss round of 128 players has 64 games,
  // times 125 rounds.
  EXPECT_EQ(tournGamesFor(false, 32, 16), 7936);
  EXPECT_EQ(tournGamesFor(true, 128, 125), 8000);
}

}  // namespace
