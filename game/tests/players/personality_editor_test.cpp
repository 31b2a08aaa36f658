// The personality editor over folders that game_tool writes: loading and
// defaults, naming the user's copy of a built-in personality, trimming,
// refused names, saving and deleting with their questions, the value
// scales of the number boxes and the table-size range.
#include "personality_editor.h"
#include "player_services.h"
#include "players_test_support.h"

namespace {

using playerstest::PersonalityFields;

// Drives the editor object PModObj without a window and checks both its public state and the files
// it leaves behind. A test puts personalities into the folder, builds an editor for a name and, in
// most tests, calls openFrame before it types into boxes, which changes the working record.
// SavePersonality and DeletePersonality then act on the files and return 1 or 0. Questions take
// their answers from games.boxAnswers, so an answer has to be queued before the call that asks.
class PersonalityEditorTest : public playerstest::PlayersTest {
 protected:
  // Adding the bool counts 1 for a regular file and 0 for a folder. The walk does not enter
  // subfolders.
  std::size_t fileCount() const {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(personalities.path())) count += entry.is_regular_file();
    return count;
  }
};

TEST_F(PersonalityEditorTest, AMissingOrUnusableNameGivesANewPersonalitysDefaults) {
  tag_PERSONALITY expected;
  initNewPersonality(expected);
  for (const std::string& name : {std::string("Nobody"), std::string(), std::string(261, 'x'), std::string("..\\Nobody")}) {
    PModObj editor(name.c_str());
    EXPECT_EQ(editor.GetPersonalityFromName(name.c_str(), nullptr), 0) << name;
    EXPECT_EQ(editor.loaded.type, kPersonalityUserMade);
    EXPECT_EQ(editor.loaded.signature, kPersonalitySignature);
    EXPECT_EQ(editor.loaded.version, kPersonalityVersion);
    EXPECT_EQ(editor.loaded.rating, 0);
    EXPECT_EQ(editor.loaded.hashExponent, 1);
    EXPECT_EQ(editor.loaded.ponder, 1);
    EXPECT_STREQ(editor.loaded.bookName, "QVXK.OBK");
    EXPECT_EQ(std::memcmp(editor.loaded.params, expected.params, sizeof expected.params), 0);
    // A name is kept up to 259 characters, so the 261 x's come back two shorter. The other names
    // are below that length and stay whole.
    EXPECT_EQ(editor.name(), name.substr(0, 259));
  }
}

TEST_F(PersonalityEditorTest, ChangingAGrandmasterMakesAUserCopyUnderTheFirstFreeNumber) {
  makePersonality("Garry", {kPersonalityGrandmaster, 2800, 1, 4, 99, 100});
  const std::vector<std::uint8_t> original = bytesOf(personalityFile("Garry"));
  struct Case {
    const char* name;
    std::vector<std::string> existing;
    std::string copy;
  };
  const Case cases[] = {
      {"first copy", {}, "Garry #2"},
      {"#2 taken", {"Garry #2"}, "Garry #3"},
      {"#2 and #3 taken", {"Garry #2", "Garry #3"}, "Garry #4"},
  };
  // Each case removes the files it made, so the next one starts with Garry alone and the free
  // number depends just on its own list.
  for (const Case& c : cases) {
    for (const std::string& taken : c.existing) makePersonality(taken);
    PModObj editor("Garry");
    editor.openFrame();
    EXPECT_FALSE(editor.dirty());
    EXPECT_FALSE(editor.saveEnabled);
    EXPECT_FALSE(editor.deleteEnabled) << "a grandmaster cannot be deleted";
    EXPECT_FALSE(editor.ratingWritable);
    // The first changed value does the renaming: the record becomes user-made and takes the first
    // free number from #2 up. With #2 and #3 taken that is #4. The name box follows at once,
    // before the save.
    editor.typeStyleValue(0, "5");
    EXPECT_EQ(editor.name(), c.copy) << c.name;
    EXPECT_EQ(editor.nameBox, c.copy);
    EXPECT_EQ(editor.working.type, kPersonalityUserMade);
    EXPECT_TRUE(editor.dirty());
    EXPECT_TRUE(editor.saveEnabled);
    EXPECT_EQ(editor.closeCaption, kEditorCancelCaption);
    ASSERT_EQ(editor.SavePersonality(), 1) << c.name;
    EXPECT_EQ(recordOf(c.copy).type, kPersonalityUserMade);
    EXPECT_EQ(recordOf(c.copy).params[0], 5);
    EXPECT_EQ(bytesOf(personalityFile("Garry")), original) << "the grandmaster's own file is untouched";
    for (const std::string& taken : c.existing) std::filesystem::remove(personalityFile(taken));
    std::filesystem::remove(personalityFile(c.copy));
  }
}

TEST_F(PersonalityEditorTest, ATypedNameForABuiltInMakesAUserPersonality) {
  makePersonality("Fiona", {kPersonalityCharacter, 1600, 0, 2});
  PModObj editor("Fiona");
  editor.openFrame();
  // No value is touched, so the typed name alone turns the character into a user personality. The
  // rating of 1600 is carried over.
  editor.typeName("Mine");
  EXPECT_EQ(editor.name(), "Mine");
  EXPECT_EQ(editor.working.type, kPersonalityUserMade);
  ASSERT_EQ(editor.SavePersonality(), 1);
  EXPECT_EQ(recordOf("Mine").type, kPersonalityUserMade);
  EXPECT_EQ(recordOf("Mine").rating, 1600);
  EXPECT_EQ(recordOf("Fiona").type, kPersonalityCharacter);
}

TEST_F(PersonalityEditorTest, NamesAreTrimmedOfBlanksAndCharactersAbove126) {
  struct Case {
    std::string typed;
    std::string saved;
  };
  // Both ends are trimmed: two blanks and the byte 0xC9 before va, a tab before Tom, a blank and
  // 0x81 after it. The blank inside Ann Lee stays, and a typed .QVP is dropped. In the first
  // literal the hex escape stops at v, which is no hex digit; a letter from a to f there would be
  // read as part of it.
  const Case cases[] = {
      {"  \xC9va", "va"},
      {"\tTom \x81", "Tom"},
      {"Ann Lee", "Ann Lee"},
      {"Bob.QVP", "Bob"},
  };
  for (const Case& c : cases) {
    PModObj editor("Nobody");
    editor.openFrame();
    editor.typeName(c.typed);
    EXPECT_EQ(editor.name(), c.saved) << c.typed;
    ASSERT_EQ(editor.SavePersonality(), 1) << c.typed;
    EXPECT_TRUE(std::filesystem::exists(personalityFile(c.saved))) << c.typed;
  }
}

TEST_F(PersonalityEditorTest, RefusedNamesWriteNothing) {
  makePersonality("Quorvin", {kPersonalityCharacter, 2600});
  struct Case {
    std::string name;
    std::string message;
    bool beeps;
  };
  // The two spellings of Quorvin differ in case and blanks and are still recognised as the
  // built-in, which brings the overwrite message without a beep. The other names are unfit in
  // themselves: device names, separators, a colon, two dots in a row, or nothing but blanks. The
  // message quotes lpt3.txt as lpt3, so the extension is cut first.
  const Case cases[] = {
      {"quorvin", "neither deleted nor overwritten", false},
      {" QUORVIN ", "neither deleted nor overwritten", false},
      {"CON", "\"CON\" cannot name a personality.", true},
      {"lpt3.txt", "\"lpt3\" cannot name a personality.", true},
      {"a\\b", "\"a\\b\" cannot name a personality.", true},
      {"a/b", "\"a/b\" cannot name a personality.", true},
      {"a:b", "\"a:b\" cannot name a personality.", true},
      {"..", "\"..\" cannot name a personality.", true},
      {"x..y", "\"x..y\" cannot name a personality.", true},
      {"   ", "Please give the personality a name.", true},
  };
  const std::size_t before = fileCount();
  for (const Case& c : cases) {
    PModObj editor("Nobody");
    editor.openFrame();
    // This edit makes the editor dirty first; without it the later check that a refusal leaves it
    // clean would prove little.
    editor.typeStyleValue(1, "50");
    editor.nameBox = c.name;
    games.calls.clear();
    players.calls.clear();
    EXPECT_EQ(editor.SavePersonality(), 0) << c.name;
    EXPECT_TRUE(boxShown(c.message)) << c.name;
    EXPECT_EQ(players.callsStartingWith("beep").size(), c.beeps ? 1u : 0u) << c.name;
    if (c.beeps) {
      EXPECT_FALSE(editor.saveEnabled);
      EXPECT_FALSE(editor.deleteEnabled);
      EXPECT_EQ(editor.closeCaption, kEditorCloseCaption);
      EXPECT_FALSE(editor.dirty()) << c.name << ": clean as the buttons show";
      editor.typeName("Valid Name");
      EXPECT_TRUE(editor.saveEnabled) << c.name << ": a name typed after a refused one may be saved";
    }
  }
  EXPECT_EQ(fileCount(), before);
  EXPECT_FALSE(std::filesystem::exists(personalities.path().parent_path() / "b.QVP"));
}

TEST_F(PersonalityEditorTest, OverwritingAsksAndNeverTouchesABuiltIn) {
  makePersonality("Mine", {kPersonalityUserMade, 1000});
  makePersonality("Garry", {kPersonalityGrandmaster, 2800});
  const std::vector<std::uint8_t> mine = bytesOf(personalityFile("Mine"));
  const std::vector<std::uint8_t> garry = bytesOf(personalityFile("Garry"));
  PModObj editor("Nobody");
  editor.openFrame();
  editor.typeName("Mine");
  editor.typeRating("1234");
  // Cancel must leave the file as it was and the edit in memory: the second save below, with
  // nothing retyped, still writes the rating 1234.
  games.boxAnswers = {kAnswerCancel};
  EXPECT_EQ(editor.SavePersonality(), 0);
  EXPECT_TRUE(boxShown("Replace it?"));
  EXPECT_EQ(bytesOf(personalityFile("Mine")), mine);
  games.boxAnswers = {kAnswerOk};
  EXPECT_EQ(editor.SavePersonality(), 1);
  EXPECT_EQ(recordOf("Mine").rating, 1234);
  EXPECT_FALSE(editor.dirty());
  EXPECT_FALSE(editor.saveEnabled);

  editor.typeName("Garry");  // a user personality typed over a grandmaster's name
  games.calls.clear();
  // An OK is waiting, yet the save returns 0 and the bytes stay the same: no answer can permit
  // replacing a built-in.
  games.boxAnswers = {kAnswerOk};
  EXPECT_EQ(editor.SavePersonality(), 0);
  EXPECT_TRUE(boxShown("neither deleted nor overwritten"));
  EXPECT_EQ(bytesOf(personalityFile("Garry")), garry);
}

TEST_F(PersonalityEditorTest, SavedRecordsCarryTheirOwnPictureAndNoPersonalFields) {
  makePersonality("Fiona", {kPersonalityCharacter, 1600, 1, 4, 99, 150});
  {
    PModObj editor("Fiona");
    editor.openFrame();
    // Puts a program path into a record that is not an outside engine. The save has to empty it,
    // along with the benchmark of 150, the sex and the age group that came with Fiona.
    std::snprintf(editor.working.enginePath, sizeof editor.working.enginePath, "%s", "/usr/games/engine");
    editor.typeName("User Fiona");
    ASSERT_EQ(editor.SavePersonality(), 1);
  }
  const tag_PERSONALITY user = recordOf("User Fiona");
  EXPECT_EQ(user.type, kPersonalityUserMade);
  EXPECT_EQ(user.benchmark, 0);
  EXPECT_EQ(user.sex, 0);
  EXPECT_EQ(user.ageGroups, 0u);
  EXPECT_STREQ(user.pictureName, "User_created.BMP");
  EXPECT_STREQ(user.enginePath, "");

  std::string name;
  // With an empty name and the third argument true, the editor edits an outside engine and
  // supplies the name itself, which comes back through the pointer. The callback writes straight
  // into the working record, past the typing calls, so it reports the change through Dirty before
  // saving.
  editPersonality(nullptr, &name, true, false, [](PModObj& editor) {
    std::snprintf(editor.working.enginePath, sizeof editor.working.enginePath, "%s", "C:\\Engines\\crafty.exe");
    std::snprintf(editor.working.engineAux, sizeof editor.working.engineAux, "%s", "xboard");
    editor.Dirty(false);
    editor.SavePersonality();
  });
  EXPECT_EQ(name, "Winboard Engine");
  const tag_PERSONALITY engine = recordOf("Winboard Engine");
  EXPECT_EQ(engine.type, kPersonalityXboardEngine);
  EXPECT_STREQ(engine.pictureName, "Winboard.BMP");
  EXPECT_STREQ(engine.enginePath, "C:\\Engines\\crafty.exe");
  EXPECT_STREQ(engine.engineAux, "xboard");

  // Opened by name, as the game details open a player's personality, an
  // outside engine is still edited as one: a change keeps its type and
  // its program.
  name = "Winboard Engine";
  games.boxAnswers = {kAnswerOk};  // replace the file
  editPersonality(nullptr, &name, false, false, [](PModObj& editor) {
    EXPECT_TRUE(editor.xboard);
    editor.typeRating("1850");
    EXPECT_EQ(editor.SavePersonality(), 1);
  });
  const tag_PERSONALITY reopened = recordOf("Winboard Engine");
  EXPECT_EQ(reopened.type, kPersonalityXboardEngine);
  EXPECT_EQ(reopened.rating, 1850);
  EXPECT_STREQ(reopened.enginePath, "C:\\Engines\\crafty.exe");
}

// The inner folder keeps Mine.QVP.saving from being empty, so a plain remove cannot clear it away.
// The failure must leave the old bytes in place and the editor dirty, so that the typed rating of
// 1500 is not lost.
TEST_F(PersonalityEditorTest, AFailedWriteKeepsTheOldFileAndSays305) {
  makePersonality("Mine", {kPersonalityUserMade, 1000});
  const std::vector<std::uint8_t> before = bytesOf(personalityFile("Mine"));
  // The new file is written beside the old one first: a folder in its
  // place makes that fail.
  std::filesystem::create_directories(personalities.path() / "Mine.QVP.saving" / "blocked");
  PModObj editor("Mine");
  editor.openFrame();
  editor.typeRating("1500");
  games.boxAnswers = {kAnswerOk};
  EXPECT_EQ(editor.SavePersonality(), 0);
  EXPECT_TRUE(boxShown(playerText(305)));
  EXPECT_TRUE(editor.dirty());
  EXPECT_EQ(bytesOf(personalityFile("Mine")), before);
}

TEST_F(PersonalityEditorTest, OnlyOwnPersonalitiesAreDeletedAfterAsking) {
  makePersonality("Garry", {kPersonalityGrandmaster, 2800});
  makePersonality("Mine", {kPersonalityUserMade, 1000});
  makePersonality("Engine", {kPersonalityXboardEngine, 2000});
  struct Case {
    const char* name;
    int answer;
    const char* message;
    bool deleted;
  };
  // Order matters for Mine: the question answered with no has to leave the file there for the next
  // row to delete. Garry and Nobody get a yes as well, yet end with a message and no deletion.
  const Case cases[] = {
      {"Garry", kAnswerYes, "neither deleted nor overwritten", false},
      {"Nobody", kAnswerYes, "no personality of that name", false},
      {"Mine", kAnswerNo, "Delete this personality?", false},
      {"Mine", kAnswerYes, "Delete this personality?", true},
      {"Engine", kAnswerYes, "Delete this personality?", true},
  };
  for (const Case& c : cases) {
    PModObj editor(c.name);
    editor.openFrame();
    games.calls.clear();
    games.boxAnswers = {c.answer};
    EXPECT_EQ(editor.DeletePersonality(), c.deleted ? 1 : 0) << c.name;
    EXPECT_TRUE(boxShown(c.message)) << c.name;
    // Nobody has no file before or after, so the comparison with !c.deleted would fail for it.
    if (std::string(c.name) != "Nobody") {
      EXPECT_EQ(std::filesystem::exists(personalityFile(c.name)), !c.deleted) << c.name;
    }
    if (c.deleted) {
      EXPECT_EQ(editor.working.type, kPersonalityUserMade);
      EXPECT_EQ(editor.working.rating, 0);
      EXPECT_FALSE(editor.saveEnabled);
      EXPECT_FALSE(editor.deleteEnabled);
    }
  }
  PModObj editor("Nobody");
  editor.openFrame();
  editor.nameBox = " ";
  players.calls.clear();
  EXPECT_EQ(editor.DeletePersonality(), 0);
  EXPECT_EQ(players.callsStartingWith("beep").size(), 1u);
}

TEST_F(PersonalityEditorTest, NumberBoxesConvertBetweenTextAndRecord) {
  PModObj editor("Nobody");
  editor.openFrame();
  struct StyleCase {
    const char* text;
    std::string shown;
    int raw;
  };
  constexpr int kCfd = 6;
  // The cfd value is stored in hundredths and shown with one decimal: 2.5 becomes 250. Text that
  // is no number and a value above the range both end at the maximum, 500. AdjustRawValue gives a
  // tenth of the stored value, so 250 yields 25.
  const StyleCase cfd[] = {
      {"-5", "-5.0", -500},
      {"-5.", "-5.0", -500},
      {"2.5", "2.5", 250},
      {"x", "5.0", 500},
      {"99", "5.0", 500},
  };
  for (const StyleCase& c : cfd) {
    EXPECT_EQ(editor.typeStyleValue(kCfd, c.text), c.shown) << c.text;
    EXPECT_EQ(editor.working.params[kCfd], c.raw) << c.text;
    EXPECT_EQ(AdjustRawValue(editor.working, kCfd), c.raw / 10) << c.text;
  }
  EXPECT_EQ(editor.typeStyleValue(5, "123456"), "16") << "three characters read, then clamped";
  EXPECT_EQ(editor.typeStyleValue(0, "x"), "100") << "a letter shows the maximum it stands for";
  EXPECT_EQ(editor.working.params[0], 100);
  EXPECT_EQ(editor.working.params[5], 16);

  constexpr int kMyQueen = 18;
  // Material values are stored in tenths, so 15.0 becomes 150; starting from 90 shows that the
  // typing did it. Unlike the style boxes this one does not clamp: 15.1 and -0.1 bring back the
  // stored value.
  editor.working.params[kMyQueen] = 90;
  EXPECT_EQ(editor.typeMaterialValue(kMyQueen, "15.0"), "15.0");
  EXPECT_EQ(editor.working.params[kMyQueen], 150);
  EXPECT_EQ(editor.typeMaterialValue(kMyQueen, "15.1"), "15.0") << "the box is restored";
  EXPECT_EQ(editor.working.params[kMyQueen], 150);
  EXPECT_EQ(editor.typeMaterialValue(kMyQueen, "-0.1"), "15.0");
  for (const char* notANumber : {"x", "", "."}) {
    EXPECT_EQ(editor.typeMaterialValue(kMyQueen, notANumber), "15.0") << notANumber;
    EXPECT_EQ(editor.working.params[kMyQueen], 150) << notANumber << " is no value, not 0";
  }

  constexpr int kMyCentre = 8;  // 0 to 200
  EXPECT_EQ(editor.typePositionalValue(kMyCentre, "150"), "150");
  EXPECT_EQ(editor.working.params[kMyCentre], 150);
  EXPECT_EQ(editor.typePositionalValue(kMyCentre, "201"), "150") << "outside the range: the stored value";
  EXPECT_EQ(editor.typePositionalValue(kMyCentre, "x"), "150");

  EXPECT_EQ(editor.moveStyleTrackBar(kCfd, -12), "-1.2");
  EXPECT_EQ(editor.working.params[kCfd], -120) << "the cfd track bar runs in tenths of the stored value";
  EXPECT_EQ(editor.moveStyleTrackBar(0, 40), "40");
  EXPECT_EQ(editor.working.params[0], 40);
  // With 64 MB the largest code is 7, as in the table-size test below, so a request for code 9
  // stops there.
  players.memory = 64ull << 20;
  EXPECT_EQ(editor.moveTableSizeTrackBar(9), "32 MB") << "no further than the memory allows";
  EXPECT_EQ(editor.working.hashExponent, 7);

  editor.bookBox.clear();
  editor.working.bookName[0] = '\0';
  editor.useBook(true);
  EXPECT_EQ(editor.working.params[kPersonalityBookDepth], 99);
  EXPECT_EQ(editor.bookBox, "QVXK");
  EXPECT_STREQ(editor.working.bookName, "QVXK.OBK");
  editor.useBook(false);
  EXPECT_EQ(editor.working.params[kPersonalityBookDepth], 0);

  EXPECT_EQ(SetTextFraction(95, 10), "9.5");
  // Integer division of -5 by 10 gives 0, which carries no sign, so the minus has to be handled
  // separately.
  EXPECT_EQ(SetTextFraction(-5, 10), "-0.5");
}

TEST_F(PersonalityEditorTest, TheTableSizeRangeFollowsTheMemory) {
  struct Case {
    std::uint64_t bytes;
    int code;
    std::string text;
  };
  // The 64-bit type matters for the last row: 8192 MB is 2 to the power of 33 bytes and overflows
  // 32 bits.
  constexpr std::uint64_t kMegabyte = 1 << 20;
  // The rows fit one rule: the largest table that fits into the memory beyond 32 MB, up to 256 MB.
  // With 32.5 MB there are 512 KB left, code 1; with 33 MB there is 1 MB, code 2; exactly 32 MB
  // leaves nothing.
  const Case cases[] = {
      {64 * kMegabyte, 7, "32 MB"},
      {32 * kMegabyte, 0, "None"},
      {32 * kMegabyte + kMegabyte / 2, 1, "512 KB"},
      {33 * kMegabyte, 2, "1 MB"},
      {8192 * kMegabyte, 10, "256 MB"},
  };
  for (const Case& c : cases) {
    const int code = largestTableSizeCode(c.bytes);
    EXPECT_EQ(code, c.code) << c.bytes;
    EXPECT_EQ(SetTTableSizeText(code), c.text) << c.bytes;
  }
}

}  // namespace
