// Swiss pairing: the edge cases of the pairing rules, a round that can only
// be paired with a repeat, and thousands of seeded tournaments checked
// against the basic rules of Swiss pairing: every round complete, no
// repeat, no second bye, absolute colour dues honoured, round 1 top half
// against bottom half with alternating colours.
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "swiss_pairing.h"
#include "tournament_test_support.h"

namespace {

using tournamenttest::TournamentTest;

// Checks Swiss pairing in two ways: small tournaments with games written by hand for single rules,
// and a long seeded simulation that checks each round as it is paired. The games of all rounds lie
// in one array, with half the player count (rounded down) as the games per round, so round r
// counted from 0 starts at slot r times that number. Tests put players and results into those
// slots, then call the due, evaluation, sorting or pairing step and read the records back. In the
// simulation, scoring a whole round is what lets the next one be paired.
class SwissPairingTest : public TournamentTest {
 protected:
  // Overwrites whatever pairing the slot held and then enters the result through the normal
  // scoring call, so the test decides who met whom.
  void playSlot(int slot, int white, int black, int result) {
    t().pGames[slot].nWhite = static_cast<std::uint8_t>(white);
    t().pGames[slot].nBlack = static_cast<std::uint8_t>(black);
    tournScoreSlot(t(), slot, result);
  }
};

TEST_F(SwissPairingTest, RoundOneOfSevenPairsTopHalfAgainstBottomHalfAndGivesTheLastTheBye) {
  make(true, 7, 3);
  // Sorted by rating: p1 (2000) ... p7 (1940) at positions 0-6.
  const bool firstWhiteOnTop = t().pGames[0].nWhite == 1;
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const int top = k + 1;
    const int bottom = k + 4;
    // Colours alternate down the boards from whichever side got White on the first. If p1 is
    // White, k = 1 gives false == true, so p5 has White against p2; if p1 is Black, p2 has White.
    const bool topWhite = (k % 2 == 0) == firstWhiteOnTop;
    EXPECT_EQ(t().pGames[k].nWhite, topWhite ? top : bottom);
    EXPECT_EQ(t().pGames[k].nBlack, topWhite ? bottom : top);
  }
  // Seven players make three games a round, so slot 3 is the first game of round 2 and must still
  // be empty.
  EXPECT_EQ(t().pGames[3].nWhite, 0);
  EXPECT_EQ(tournPlayerById(t(), 7)->nByeRound, 1);
  EXPECT_EQ(t().nRoundsPaired, 1);
  EXPECT_EQ(std::string(t().pLabels[0]).find('\t') != std::string::npos, true);
}

TEST_F(SwissPairingTest, ColourDuesFollowTheGamesPlayed) {
  make(true, 8, 5);
  struct Case {
    const char* name;
    std::vector<bool> whites;  // p1's games, in order
    int due;
  };
  // The limits differ by colour: two Blacks in a row already make White absolute, while two Whites
  // give only a plain due for Black and the third makes it absolute. With equal counts the due is
  // the colour not played last.
  const Case cases[] = {
      {"no game", {}, tourn::kDueNone},
      {"two Blacks", {false, false}, tourn::kDueWhite | tourn::kDueAbsolute},
      {"one Black", {false}, tourn::kDueWhite},
      {"two Whites", {true, true}, tourn::kDueBlack},
      {"three Whites", {true, true, true}, tourn::kDueBlack | tourn::kDueAbsolute},
      {"White then Black", {true, false}, tourn::kDueWhite},
      {"Black then White", {false, true}, tourn::kDueBlack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears every slot, including the first round that make paired, so each case starts from p1's
    // listed games alone.
    for (int slot = 0; slot < t().nGames; ++slot) t().pGames[slot] = {0, 0, {0, 0}, tourn::kNotPlayed};
    for (std::size_t g = 0; g < c.whites.size(); ++g) {
      // Eight players make four games a round, so p1's game g stands on the first board of round
      // g: slots 0, 4 and 8.
      const int slot = static_cast<int>(g) * 4;
      t().pGames[slot] = {static_cast<std::uint8_t>(c.whites[g] ? 1 : 2), static_cast<std::uint8_t>(c.whites[g] ? 2 : 1),
                          {0, 0}, 9};
      // The other boards get a result too, so that no slot in a round p1 has played is left as not
      // played.
      for (int other = 1; other < 4; ++other) t().pGames[slot + other].nResult = 9;
    }
    swissComputeColourDues(t());
    EXPECT_EQ(tournPlayerById(t(), 1)->nColourDue, c.due);
  }
}

TEST_F(SwissPairingTest, EvaluationHonoursBothDuesAndRefusesTwoAbsolutes) {
  make(true, 8, 5);
  t().nRound = 1;
  struct Case {
    const char* name;
    int dueA;
    int dueB;
    std::uint32_t value;  // 0, or the colour bit of A and the quality
  };
  // Quality is 4 when no due is broken. When both want the same colour, an absolute due wins over
  // a plain one and the quality drops, to 0 or 1 in these cases. Only two absolute dues for one
  // colour refuse the pairing, which is why a quality of 0 still carries a colour bit.
  const Case cases[] = {
      {"A due White, B due Black", tourn::kDueWhite, tourn::kDueBlack, kPairWhite + 4},
      {"A due Black, B none", tourn::kDueBlack, tourn::kDueNone, kPairBlack + 4},
      // The bye's player has no due: the player due Black keeps Black.
      {"A none, B due Black", tourn::kDueNone, tourn::kDueBlack, kPairWhite + 4},
      {"A none, B due White", tourn::kDueNone, tourn::kDueWhite, kPairBlack + 4},
      {"both absolutely due White", tourn::kDueWhite | tourn::kDueAbsolute, tourn::kDueWhite | tourn::kDueAbsolute, 0},
      {"A absolutely due White, B due White", tourn::kDueWhite | tourn::kDueAbsolute, tourn::kDueWhite, kPairWhite},
      {"A due Black, B absolutely due Black", tourn::kDueBlack, tourn::kDueBlack | tourn::kDueAbsolute, kPairWhite + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tournPlayerById(t(), 1)->nColourDue = c.dueA;
    tournPlayerById(t(), 2)->nColourDue = c.dueB;
    EXPECT_EQ(swissPlayerEvaluatePairing(&t(), 1, 2), c.value);
  }
  // A player against himself and a number beyond the eight players are both refused. The same pair
  // 1 and 2 just gave a value above 0 in the last case, so the final 0 can come only from bPaired.
  EXPECT_EQ(swissPlayerEvaluatePairing(&t(), 1, 1), 0u);
  EXPECT_EQ(swissPlayerEvaluatePairing(&t(), 1, 9), 0u);
  tournPlayerById(t(), 2)->bPaired = 1;
  EXPECT_EQ(swissPlayerEvaluatePairing(&t(), 1, 2), 0u);
}

TEST_F(SwissPairingTest, PlayersWhoMetAreNotPairedAgain) {
  make(true, 8, 5);
  playSlot(0, 1, 2, 9);
  for (int slot = 1; slot < 4; ++slot) tournScoreSlot(t(), slot, 9);
  t().nRound = 1;
  EXPECT_EQ(swissPlayerEvaluatePairing(&t(), 1, 2), 0u);
  // The meeting must count whichever of the two is asked first, though p1 had White.
  EXPECT_EQ(swissPlayerEvaluatePairing(&t(), 2, 1), 0u);
  EXPECT_NE(swissPlayerEvaluatePairing(&t(), 1, 3), 0u);
}

TEST_F(SwissPairingTest, FindByNameFallsBackToTheNumber) {
  make(true, 6, 2);
  // The name is tried first, so p4 is found even with number 0. The number serves only when the
  // name is null or unknown, and 7 matches nobody among six players.
  EXPECT_EQ(swissPlayerFind(&t(), 0, "p4")->nId, 4);
  EXPECT_EQ(swissPlayerFind(&t(), 2, "nobody")->nId, 2);
  EXPECT_EQ(swissPlayerFind(&t(), 2, nullptr)->nId, 2);
  EXPECT_EQ(swissPlayerFind(&t(), 7, "nobody"), nullptr);
}

// OPS by hand: p1 met p2 (1990) and p3 (1980): 1985; p4 met only p1.
TEST_F(SwissPairingTest, OpsIsTheAverageRatingOfTheOpponents) {
  make(true, 6, 3);
  playSlot(0, 1, 2, 2);
  playSlot(1, 3, 4, 2);
  playSlot(2, 5, 6, 2);
  // Slot 3 opens round 2, since six players make three games a round; it gives p1 and p3 their
  // second opponent.
  playSlot(3, 3, 1, 1);
  EXPECT_EQ(tournGetPlayerOPS(&t(), tournPlayerById(t(), 1)), (1990 + 1980) / 2);
  // The one opponent of p4 is p3, from slot 1, so the average is simply p3's rating of 1980.
  EXPECT_EQ(tournGetPlayerOPS(&t(), tournPlayerById(t(), 4)), 1980);
  EXPECT_EQ(tournGetPlayerOPS(&t(), tournPlayerById(t(), 2)), 2000);
  // p1 and p3 both have 1 point after p3 lost twice ... sorted with OPS.
  tournRecomputeScores(t());
  swissSort(&t(), 1);
  for (int i = 1; i < t().nPlayers; ++i) EXPECT_GE(t().pPlayers[i - 1].nScore, t().pPlayers[i].nScore);
}

// Players 5 and 6 are both absolutely due White and met 1, 2 and 3: no
// pairing without a repeat exists. The round is paired with one, noted in
// the status bar, and the two are not paired together.
TEST_F(SwissPairingTest, ARoundWithoutAFreshPairingIsPairedWithARepeatAndANote) {
  make(true, 6, 3);
  // Each of 5 and 6 has three Blacks here. Their only fresh opponents are p4 and each other; both
  // need White, so they cannot meet, and p4 can take just one of them.
  const int played[6][2] = {{1, 5}, {1, 6}, {2, 5}, {2, 6}, {3, 5}, {3, 6}};
  for (int slot = 0; slot < 6; ++slot) playSlot(slot, played[slot][0], played[slot][1], 9);
  // The six games fill the slots of rounds 1 and 2, so the counters are set to match and the next
  // pairing goes into slots 6 to 8.
  t().nRoundsPaired = 2;
  t().nRound = 2;
  // Drops the calls recorded so far, so the note checked below must come from this pairing.
  room.calls.clear();
  swissNextPairing(&t());
  EXPECT_EQ(t().nRoundsPaired, 3);
  EXPECT_TRUE(room.hasCall("note No pairing without a repeated meeting: a pairing repeats in this round."));
  std::set<int> seen;
  for (int slot = 6; slot < 9; ++slot) {
    const _TOURN_GAME& game = t().pGames[slot];
    ASSERT_NE(game.nWhite, 0);
    seen.insert(game.nWhite);
    seen.insert(game.nBlack);
    // Neither may have Black, so both have White and cannot be facing each other.
    EXPECT_NE(game.nBlack, 5);
    EXPECT_NE(game.nBlack, 6);
  }
  EXPECT_EQ(seen.size(), 6u);
}

// The rules of one simulated tournament, checked as it is played.
void CheckSimulatedTournament(_TOURNAMENT& t, std::mt19937& random, const std::string& trace) {
  SCOPED_TRACE(trace);
  // Games per round; with an odd number of players the one left over has the bye.
  const int h = t.nPlayers / 2;
  std::set<std::pair<int, int>> met;
  std::map<int, int> byes;
  for (int round = 0; round < t.nRounds; ++round) {
    // The round is already paired on entry: make did it for the first, and the end of this loop
    // does it for each later one.
    ASSERT_EQ(t.nRoundsPaired, round + 1);
    std::set<int> inRound;
    for (int slot = round * h; slot < (round + 1) * h; ++slot) {
      const _TOURN_GAME& game = t.pGames[slot];
      ASSERT_TRUE(game.nWhite != 0 && game.nBlack != 0) << "round " << round << " incomplete";
      // The lower number goes first in the pair, so a second meeting with colours swapped is
      // caught as well.
      ASSERT_TRUE(met.insert({std::min(game.nWhite, game.nBlack), std::max(game.nWhite, game.nBlack)}).second)
          << "repeat in round " << round;
      inRound.insert(game.nWhite);
      inRound.insert(game.nBlack);
      const _TOURN_PLAYER* white = tournPlayerById(t, game.nWhite);
      const _TOURN_PLAYER* black = tournPlayerById(t, game.nBlack);
      // Only absolute dues are binding; a plain due may be broken. They are read before this
      // round's results go in.
      if (round > 0) {
        ASSERT_NE(white->nColourDue, tourn::kDueBlack | tourn::kDueAbsolute) << "round " << round;
        ASSERT_NE(black->nColourDue, tourn::kDueWhite | tourn::kDueAbsolute) << "round " << round;
      }
    }
    ASSERT_EQ(static_cast<int>(inRound.size()), 2 * h);
    for (int i = 0; i < t.nPlayers; ++i)
      if (t.pPlayers[i].nByeRound == round + 1) {
        // Counts the byes of each player over the whole tournament, so a second one makes the
        // count 2 and fails.
        ASSERT_EQ(++byes[t.pPlayers[i].nId], 1);
      }
    if (round == 0) {
      for (int k = 1; k < h; ++k) {
        const bool whiteTop = t.pGames[k].nWhite < t.pGames[k].nBlack;
        const bool previousWhiteTop = t.pGames[k - 1].nWhite < t.pGames[k - 1].nBlack;
        ASSERT_NE(whiteTop, previousWhiteTop) << "round 1 colours do not alternate";
        // Numbers follow the rating order, so the lower one is from the top half. With seven
        // players h is 3, and k = 1 must be 2 against 5.
        ASSERT_EQ(std::min(t.pGames[k].nWhite, t.pGames[k].nBlack), k + 1);
        ASSERT_EQ(std::max(t.pGames[k].nWhite, t.pGames[k].nBlack), k + 1 + h);
      }
    }
    constexpr std::int32_t kCodes[] = {1, 2, 9, 2, 1, 14};
    for (int slot = round * h; slot < (round + 1) * h; ++slot)
      tournScoreSlot(t, slot, kCodes[std::uniform_int_distribution<int>(0, 5)(random)]);
    // Every game of the round now has a result, so the next round is due; the check at the top of
    // the loop confirms that it was paired.
    tournPairRoundIfDue(t);
  }
  ASSERT_EQ(t.nGamesPlayed, t.nGames);
  // An odd field gives one bye a round, each to a different player, so the map ends with as many
  // entries as there were rounds.
  ASSERT_EQ(static_cast<int>(byes.size()), t.nPlayers % 2 == 1 ? t.nRounds : 0);
}

// Every round count of the fields up to 20 players, and seeded draws of
// fields up to 128.
TEST_F(SwissPairingTest, ThousandsOfSimulatedTournamentsKeepTheBasicRules) {
  std::mt19937 random(2026);
  int tournaments = 0;
  const auto simulate = [&](int players, int rounds) {
    // The C generator is seeded from the fixed-seed one, so anything drawn with std::rand repeats
    // from run to run too.
    std::srand(static_cast<unsigned>(random()));
    make(true, players, rounds);
    CheckSimulatedTournament(t(), random, std::to_string(players) + " players, " + std::to_string(rounds) + " rounds");
    ++tournaments;
  };
  // Round counts from 1 to players - 3 give 3 + 4 + ... + 17 = 150 combinations, and 11 repeats
  // make 1650 tournaments. A failed ASSERT leaves only the checking function, so the loops must
  // ask HasFatalFailure themselves.
  for (int players = 6; players <= 20; ++players)
    for (int rounds = 1; rounds <= players - 3; ++rounds)
      for (int repeat = 0; repeat < 11 && !HasFatalFailure(); ++repeat) simulate(players, rounds);
  // Adds 400 random tournaments to the 1650 above.
  while (tournaments < 2050 && !HasFatalFailure()) {
    const int players = std::uniform_int_distribution<int>(21, 128)(random);
    simulate(players, std::uniform_int_distribution<int>(1, std::min(players - 3, 12))(random));
  }
  // The note marks a round that had to repeat a meeting, so it must not be among the recorded
  // calls.
  EXPECT_FALSE(room.hasCall("note No pairing without a repeated meeting: a pairing repeats in this round."));
}

}  // namespace
