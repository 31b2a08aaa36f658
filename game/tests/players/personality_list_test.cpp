// The personality list over folders of files that game_tool writes: the
// mode flags, display ratings, the 1,024-entry limit and the sort order,
// files that are no personalities, the filters with their ini keys, and the
// random choices.
#include <algorithm>
#include <set>

#include "personality_list.h"
#include "players_test_support.h"

namespace {

using playerstest::PersonalityFields;

// Fills a folder with files of known type, rating, sex and age group, loads it with
// loadPersonalityList and compares the names that come back. Filtering is a second step:
// RescanPersonalities works on the loaded entries and puts the indices of the admitted ones into
// visible, so a list must be loaded before it is scanned. The random choices draw on the same
// folder, with their random numbers queued in players.randomNumbers. The filter boxes are one
// shared object behind personalityFilters(), which the ini file stores and restores.
std::vector<std::string> namesOf(const std::vector<PersonalityListEntry>& entries) {
  std::vector<std::string> names;
  for (const PersonalityListEntry& entry : entries) names.push_back(entry.name);
  return names;
}

class PersonalityListTest : public playerstest::PlayersTest {
 protected:
  // Tests change the shared object behind personalityFilters(), which outlives a single test, so
  // it is set back before the next one starts.
  void SetUp() override {
    PlayersTest::SetUp();
    personalityFilters() = defaultPersonalityFilters();
  }

  // visible holds indices into entries, so the names come out in display order. Changing entries
  // makes the indices stale until the next RescanPersonalities.
  std::vector<std::string> visibleNames(const PersonalitySelection& selection) const {
    std::vector<std::string> names;
    for (int index : selection.visible) names.push_back(selection.entries[static_cast<std::size_t>(index)].name);
    return names;
  }
};

TEST_F(PersonalityListTest, ModeFlagsAdmitTheirKindsAndRatings) {
  makePersonality("Grandmaster", {kPersonalityGrandmaster, 2600, 1, 4});
  makePersonality("Kid", {kPersonalityCharacter, 800, 0, 16});
  makePersonality("Grown", {kPersonalityCharacter, 1400, 1, 2});
  makePersonality("Mine", {kPersonalityUserMade, 1200});
  makePersonality("Engine", {kPersonalityXboardEngine, 2000});
  struct Case {
    const char* name;
    PersonalityListMode mode;
    std::vector<std::string> expected;
  };
  // A mode with no flags and a maximum of 0 admits all five files, so 0 means no limit. The limit
  // itself is still admitted: Grown with 1400 stays under a maximum of 1400. The expected order is
  // by falling rating, not by creation.
  const Case cases[] = {
      {"all", {}, {"Grandmaster", "Engine", "Grown", "Mine", "Kid"}},
      {"factory only", {true, false, false, 0}, {"Grandmaster", "Grown", "Kid"}},
      {"kids only", {false, true, false, 0}, {"Kid"}},
      {"xboard only", {false, false, true, 0}, {"Engine"}},
      {"maximum rating 1400", {false, false, false, 1400}, {"Grown", "Mine", "Kid"}},
  };
  for (const Case& c : cases) EXPECT_EQ(namesOf(loadPersonalityList(c.mode)), c.expected) << c.name;
}

TEST_F(PersonalityListTest, OnlyFullDepthBuiltInsShowACorrectedRating) {
  games.benchmark = 200;  // twice the files' machine: +40 for a rating of 2,000
  struct Case {
    const char* name;
    PersonalityFields fields;
    int shown;
  };
  // Master and Fiction gain the 40 points and show 2040. Shallow has a depth of 20 instead of 99,
  // Homemade is user-made, and Unmeasured has a benchmark of 0, from which no ratio can be formed.
  // Tobin keeps 2000 in spite of being a built-in with full depth.
  const Case cases[] = {
      {"Master", {kPersonalityGrandmaster, 2000, 1, 2, 99, 100}, 2040},
      {"Fiction", {kPersonalityCharacter, 2000, 1, 2, 99, 100}, 2040},
      {"Tobin - 8 ans", {kPersonalityCharacter, 2000, 1, 8, 99, 100}, 2000},
      {"Shallow", {kPersonalityGrandmaster, 1999, 1, 2, 20, 100}, 1999},
      {"Homemade", {kPersonalityUserMade, 1998, 1, 2, 99, 100}, 1998},
      {"Unmeasured", {kPersonalityGrandmaster, 1997, 1, 2, 99, 0}, 1997},
  };
  // A fatal failure inside makePersonality leaves just that function; the wrapper makes it end the
  // test as well, before the list is read without the file.
  for (const Case& c : cases) ASSERT_NO_FATAL_FAILURE(makePersonality(c.name, c.fields));
  const std::vector<PersonalityListEntry> entries = loadPersonalityList({});
  for (const Case& c : cases) {
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const PersonalityListEntry& e) { return std::string(e.name) == c.name; });
    ASSERT_NE(found, entries.end()) << c.name;
    EXPECT_EQ(found->rating, c.shown) << c.name;
  }
}

TEST_F(PersonalityListTest, SortsByRatingThenByNameBytes) {
  // Names are compared by byte value, so B (66) comes before a (97). This takes a file system that
  // keeps b and B as two files.
  makePersonality("b", {kPersonalityCharacter, 1500});
  makePersonality("B", {kPersonalityCharacter, 1500});
  makePersonality("a", {kPersonalityCharacter, 1500});
  makePersonality("z", {kPersonalityCharacter, 1800});
  makePersonality("c", {kPersonalityCharacter, 900});
  EXPECT_EQ(namesOf(loadPersonalityList({})), (std::vector<std::string>{"z", "B", "a", "b", "c"}));
}

TEST_F(PersonalityListTest, ListsTheFirst1024Of1030Files) {
  makePersonality("Model", {kPersonalityCharacter, 1000});
  for (int i = 0; i < 1029; ++i)
    std::filesystem::copy_file(personalityFile("Model"), personalityFile("P" + std::to_string(1000 + i)));
  const std::vector<PersonalityListEntry> entries = loadPersonalityList({});
  // Which six of the 1,030 files drop out is left open. The test asks for the count, the order
  // and, through the set, that no name was listed twice.
  EXPECT_EQ(entries.size(), 1024u);
  EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(), comparePers));
  const std::vector<std::string> names = namesOf(entries);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 1024u);
}

TEST_F(PersonalityListTest, SkipsFilesThatAreNoPersonality) {
  makePersonality("Good", {kPersonalityCharacter, 1000});
  std::vector<std::uint8_t> bytes = bytesOf(personalityFile("Good"));
  const auto write = [&](const std::string& name, const std::vector<std::uint8_t>& content) {
    std::ofstream(personalities.path() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
  };
  write("Short.QVP", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 100));
  std::vector<std::uint8_t> longer = bytes;
  longer.push_back(0);
  write("Long.QVP", longer);
  // This file has exactly the right size, so its contents have to give it away. The bytes come
  // from a formula and are the same on each run.
  std::vector<std::uint8_t> garbage(kPersonalityFileSize);
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>(i * 131 + 7);
  write("Garbage.QVP", garbage);
  std::vector<std::uint8_t> oldVersion = bytes;
  // Changes a single byte of an otherwise good file, so that nothing but the version can be the
  // reason for skipping it.
  oldVersion[offsetof(tag_PERSONALITY, version)] = 8;
  write("Old.QVP", oldVersion);
  write("Empty.QVP", {});
  write("Good.txt", bytes);
  std::filesystem::create_directory(personalities.path() / "Folder.QVP");
  EXPECT_EQ(namesOf(loadPersonalityList({})), (std::vector<std::string>{"Good"}));
}

TEST_F(PersonalityListTest, RatingBandsFollowTheirFormulaNotTheirKeyNames) {
  for (int rating : {498, 499, 998, 999, 1998, 1999, 2400, 2500})
    makePersonality("R" + std::to_string(rating), {kPersonalityCharacter, rating, 1, 2});
  struct Case {
    int band;
    std::vector<std::string> visible;
  };
  // The rows fit (rating + 1) / 500 in whole numbers, held at 4: 498 gives 0, 499 gives 1, 1998
  // gives 3 and 1999 gives 4. For 2500 the result would be 5, so that rating needs the cap.
  const Case cases[] = {
      {0, {"R498"}},
      {1, {"R998", "R499"}},
      {2, {"R999"}},
      {3, {"R1998"}},
      {4, {"R2500", "R2400", "R1999"}},
  };
  for (const Case& c : cases) {
    PersonalitySelection selection;
    selection.entries = loadPersonalityList({});
    PersonalityFilters filters = defaultPersonalityFilters();
    for (int band = 0; band < 5; ++band) filters.on[persfilter::kBand0 + band] = band == c.band;
    RescanPersonalities(selection, filters, false, roommode::kGame);
    EXPECT_EQ(visibleNames(selection), c.visible) << "band " << c.band;
  }
}

TEST_F(PersonalityListTest, FiltersByKindSexAndAgeExceptForOwnPersonalities) {
  makePersonality("Master", {kPersonalityGrandmaster, 2500, 1, 4});
  makePersonality("Queen", {kPersonalityCharacter, 1600, 0, 2});
  makePersonality("Boy", {kPersonalityCharacter, 700, 1, 16});
  makePersonality("Girl", {kPersonalityCharacter, 600, 0, 64});
  makePersonality("Mine", {kPersonalityUserMade, 1200, 0, 0});
  makePersonality("Engine", {kPersonalityXboardEngine, 2000, 0, 0});
  struct Case {
    const char* name;
    std::vector<int> off;
    bool kidsMode;
    std::vector<std::string> visible;
  };
  // Mine and Engine have sex 0 and no age group, yet they stay with sex, band and age switched off
  // and in kids mode; the custom and xboard boxes hide them. Kids mode drops the adults Master and
  // Queen and uses the finer age boxes: with 9 to 11 left on, Boy with age group 16 stays and Girl
  // with 64 goes.
  const Case cases[] = {
      {"every box", {}, false, {"Master", "Engine", "Queen", "Mine", "Boy", "Girl"}},
      {"no grandmasters", {persfilter::kGrandmasters}, false, {"Engine", "Queen", "Mine", "Boy", "Girl"}},
      {"no fictional", {persfilter::kFictional}, false, {"Master", "Engine", "Mine"}},
      {"no custom, no xboard", {persfilter::kCustom, persfilter::kXboard}, false, {"Master", "Queen", "Boy", "Girl"}},
      {"no women", {persfilter::kFemale}, false, {"Master", "Engine", "Mine", "Boy"}},
      {"no children", {persfilter::kAge6To18}, false, {"Master", "Engine", "Queen", "Mine"}},
      {"over 40 only", {persfilter::kAge6To18, persfilter::kAge19To24, persfilter::kAge25To40}, false,
       {"Master", "Engine", "Mine"}},
      {"no sex, band or age", {persfilter::kMale, persfilter::kFemale, persfilter::kBand0, persfilter::kBand1,
        persfilter::kBand2, persfilter::kBand3, persfilter::kBand4, persfilter::kAge6To18, persfilter::kAge19To24,
        persfilter::kAge25To40, persfilter::kAgeOver40}, false, {"Engine", "Mine"}},
      {"kids mode, 9 to 11", {persfilter::kAge6To8, persfilter::kAge12To14, persfilter::kAge15To18}, true,
       {"Engine", "Mine", "Boy"}},
      {"kids mode ignores the adult boxes", {persfilter::kAge6To18}, true, {"Engine", "Mine", "Boy", "Girl"}},
  };
  for (const Case& c : cases) {
    PersonalitySelection selection;
    selection.entries = loadPersonalityList({});
    PersonalityFilters filters = defaultPersonalityFilters();
    for (int box : c.off) filters.on[box] = false;
    RescanPersonalities(selection, filters, c.kidsMode, roommode::kGame);
    EXPECT_EQ(visibleNames(selection), c.visible) << c.name;
  }
}

TEST_F(PersonalityListTest, TheKidsRoomsFallbackShowsOnlyInTheKidsRoom) {
  // Both files have the same fields, so it is the name that hides the fallback outside the kids
  // room.
  makePersonality(kKidsFallbackPersonality, {kPersonalityCharacter, 300, 1, 8});
  makePersonality("Other", {kPersonalityCharacter, 300, 1, 8});
  PersonalitySelection selection;
  selection.entries = loadPersonalityList({});
  RescanPersonalities(selection, defaultPersonalityFilters(), false, roommode::kGame);
  EXPECT_EQ(visibleNames(selection), (std::vector<std::string>{"Other"}));
  RescanPersonalities(selection, defaultPersonalityFilters(), true, roommode::kKids);
  EXPECT_EQ(visibleNames(selection), (std::vector<std::string>{"Other", kKidsFallbackPersonality}));
}

TEST_F(PersonalityListTest, SelectionScrollBarAndOkFollowTheFilters) {
  for (int i = 0; i < 6; ++i) makePersonality("P" + std::to_string(i), {kPersonalityCharacter, 1000 + 100 * i, i % 2, 2});
  PersonalitySelection selection;
  selection.entries = loadPersonalityList({});
  selection.selected = 3;  // "P2", a woman
  RescanPersonalities(selection, defaultPersonalityFilters(), false, roommode::kGame);
  EXPECT_EQ(selection.top, 3);
  EXPECT_EQ(selection.scrollMaximum, 5);
  EXPECT_EQ(selection.scrollPage, 4);
  EXPECT_TRUE(selection.okEnabled);

  PersonalityFilters noWomen = defaultPersonalityFilters();
  noWomen.on[persfilter::kFemale] = false;
  // P2 is filtered out, so the selection moves to the first visible entry. Three rows still give a
  // scroll maximum of 2, one less than their number, because six entries are loaded.
  RescanPersonalities(selection, noWomen, false, roommode::kGame);
  EXPECT_EQ(visibleNames(selection), (std::vector<std::string>{"P5", "P3", "P1"}));
  EXPECT_EQ(selection.top, 0);
  EXPECT_EQ(selection.selected, selection.visible.front());
  EXPECT_EQ(selection.scrollMaximum, 2);

  PersonalityFilters none = noWomen;
  none.on[persfilter::kMale] = false;
  RescanPersonalities(selection, none, false, roommode::kGame);
  EXPECT_TRUE(selection.visible.empty());
  EXPECT_EQ(selection.selected, -1);
  EXPECT_FALSE(selection.okEnabled);

  // The list is sorted, so cutting it keeps P5 to P2. Four rows are visible, one more than with
  // the women hidden, and yet nothing scrolls: the loaded count decides that.
  selection.entries.resize(4);
  RescanPersonalities(selection, defaultPersonalityFilters(), false, roommode::kGame);
  EXPECT_EQ(selection.scrollMaximum, 0) << "four loaded personalities need no scrolling";
  EXPECT_EQ(selection.scrollPage, 0);
}

TEST_F(PersonalityListTest, FilterKeysAreWrittenAndReadInOrderWithDefaultOne) {
  std::ofstream(user.path() / "user.ini") << "[settings]\nOther=5\n[Personality Filters]\nMale=0\n";
  loadSelectPersonalityFilters();
  for (int i = 0; i < persfilter::kCount; ++i)
    EXPECT_EQ(personalityFilters().on[i], i != persfilter::kMale) << kPersonalityFilterKeys[i];

  for (int i = 0; i < persfilter::kCount; ++i) personalityFilters().on[i] = i % 3 == 0;
  saveSelectPersonalityFilters();
  std::ifstream in(user.path() / "user.ini");
  std::vector<std::string> lines;
  // Collects the lines of the filter section alone, so the [settings] lines cannot disturb the
  // comparison. Keeping them in file order lets it check the order of the keys too.
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '[') inSection = line == "[Personality Filters]";
    else if (inSection && !line.empty()) lines.push_back(line);
  }
  std::vector<std::string> expected;
  for (int i = 0; i < persfilter::kCount; ++i)
    expected.push_back(std::string(kPersonalityFilterKeys[i]) + "=" + (i % 3 == 0 ? "1" : "0"));
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(expected.front(), "GM=1");
  EXPECT_EQ(expected.back(), "Over 2000=1");

  // Back to the defaults first: otherwise the pattern would still be in memory and loading would
  // prove nothing.
  personalityFilters() = defaultPersonalityFilters();
  loadSelectPersonalityFilters();
  for (int i = 0; i < persfilter::kCount; ++i) EXPECT_EQ(personalityFilters().on[i], i % 3 == 0);
}

TEST_F(PersonalityListTest, RandomChoicesStayWithinTheirBoundsAndEnd) {
  makePersonality("Low", {kPersonalityCharacter, 1000});
  makePersonality("Middle", {kPersonalityCharacter, 1200});
  makePersonality("High", {kPersonalityCharacter, 1400});
  makePersonality("Master", {kPersonalityGrandmaster, 2500});
  makePersonality("Strong", {kPersonalityCharacter, 2800});
  for (int draw = 0; draw < 4; ++draw) {
    // The queue is set anew before a choice, so the draw is known whatever the previous choice
    // used up. Both bounds are inclusive: 1200 to 1200 still finds Middle.
    players.randomNumbers = {draw};
    EXPECT_EQ(SelectRandomPersonalityByRating(1200, 1200), "Middle");
    players.randomNumbers = {draw};
    const std::string name = SelectRandomPersonalityByRating(1000, 1400);
    EXPECT_TRUE(name == "Low" || name == "Middle" || name == "High") << name;
    players.randomNumbers = {draw};
    EXPECT_EQ(SelectRandomGMPersonality(), "Master");
  }
  struct Case {
    const char* name;
    int room;
    int lowest;
    int highest;
    std::string expected;
  };
  // The first row also starts above 2,700, but its upper bound lies below the lower one, and it
  // ends at the general fallback instead of Quorvin. The room decides which fallback and which
  // strongest name apply. A choice with nobody to choose from has to return rather than draw for
  // ever.
  const Case cases[] = {
      {"nobody qualifies", roommode::kGame, 3000, 2000, kGeneralFallbackPersonality},
      {"nobody qualifies in the kids room", roommode::kKids, 1, 2, kKidsFallbackPersonality},
      {"negative highest bound", roommode::kGame, 1000, -1, kGeneralFallbackPersonality},
      {"from 2,701", roommode::kGame, 2701, 3000, "Quorvin"},
      {"from 2,701 in the kids room", roommode::kKids, 2701, 3000, kKidsStrongestPersonality},
  };
  for (const Case& c : cases) {
    games.room = c.room;
    EXPECT_EQ(SelectRandomPersonalityByRating(c.lowest, c.highest), c.expected) << c.name;
  }
  std::filesystem::remove(personalityFile("Master"));
  games.room = roommode::kGame;
  EXPECT_EQ(SelectRandomGMPersonality(), kGeneralFallbackPersonality) << "no grandmaster left";
}

TEST_F(PersonalityListTest, ChoicesFrom2701NeverReadTheFolder) {
  makePersonality("Strong", {kPersonalityCharacter, 2800});
  EXPECT_EQ(SelectRandomPersonalityByRating(2701, 2900), "Quorvin") << "Strong qualifies but was never seen";
  // A lower bound one point down switches from the fixed name to the folder, where Strong with
  // 2800 is the one personality made for this test.
  EXPECT_EQ(SelectRandomPersonalityByRating(2700, 2900), "Strong");
}

}  // namespace
