// The shipped personalities play at their graded strength: five of them a
// rating band apart (a child of 350, a child of 750, a teenager of 1,200, a
// club player of 1,850 and the program itself at 2,700), each neighbour
// pair playing six games with alternating colours at a Fischer clock of
// 5 s + 0.1 s: the higher-rated one scores at least 4.
#include "personality_data_support.h"
#include "personality_list.h"

namespace {

struct Pair {
  const char* weaker;
  const char* stronger;
};

class PersonalityLadderTest : public personalitydata::ShippedPersonalitiesTest,
                              public ::testing::WithParamInterface<Pair> {};

TEST_P(PersonalityLadderTest, TheHigherRatedScoresAtLeastFourOfSix) {
  const Pair pair = GetParam();
  std::map<std::string, int> ratings;
  for (const PersonalityListEntry& entry : loadPersonalityList({})) ratings[entry.name] = entry.rating;
  ASSERT_EQ(personalityRatingBand(ratings.at(gameTextOf(pair.weaker))) + 1,
            personalityRatingBand(ratings.at(gameTextOf(pair.stronger))))
      << "a band apart";
  const std::filesystem::path pgn = user.path() / "game.pgn";
  int halfPoints = 0;  // the stronger one's
  std::string record;
  for (int game = 0; game < 6; ++game) {
    const bool strongerWhite = game % 2 == 1;
    const personalitydata::PlayedGame played = personalitydata::playGame(
        strongerWhite ? pair.stronger : pair.weaker, strongerWhite ? pair.weaker : pair.stronger, "5 5000 100", pgn);
    ASSERT_EQ(played.status, 0) << played.output;
    if (played.token == "1/2-1/2") halfPoints += 1;
    else if ((played.token == "1-0") == strongerWhite) halfPoints += 2;
    record += played.token + " ";
  }
  // The bands hold for the program as shipped: strength at a clock rests on
  // the search's speed, and a sanitized build searches several times slower.
  // There the games are played for their memory checks only.
#ifndef QUORVIN_SANITIZED
  EXPECT_GE(halfPoints, 8) << pair.stronger << " against " << pair.weaker
                           << " (results, the weaker one white in the first game: " << record << ")";
#else
  (void)halfPoints;
#endif
}

const Pair kLadder[] = {
    {"Lila", "Malo"},
    {"Malo", "Yanis"},
    {"Yanis", "Olympe Darnac"},
    {"Olympe Darnac", "Quorvin"},
};

INSTANTIATE_TEST_SUITE_P(Bands, PersonalityLadderTest, ::testing::ValuesIn(kLadder),
                         [](const ::testing::TestParamInfo<Pair>& info) { return "Pair" + std::to_string(info.index); });

}  // namespace
