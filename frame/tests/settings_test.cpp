// The user's settings in ini files: defaults from an empty ini, a save and
// load that round trip, the exact keys a save writes (against a golden
// ini), default players with damaged numbers, the endgame tables' folder,
// numbers that are not numbers, the last user's one home, board settings
// and room names.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "WinProfile.h"
#include "environment.h"
#include "frame_test_support.h"
#include "game_and_player_records.h"
#include "personality.h"
#include "personality_list.h"
#include "settings.h"

namespace {

// Drives the settings functions against real ini files in a scratch folder, mostly by writing raw
// text, loading it and comparing the record, or by saving and reading the raw text back. Raw file
// access is paired with FlushIniFiles, after a write and before a read, so that the text on disk
// and the profile functions agree. User settings go to user.ini and the endgame folder to the
// application's fr_qv.ini, hence two writers. Settings() is the environment's live record, which
// settingsLoadGlobals fills and settingsSaveUser stores, so changing it changes what is saved.
class SettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(initAppEnvironment(), 1);
    envSetPrivateProfilePathString("user.ini", 0);
  }
  void TearDown() override { terminateAppEnvironment(); }
  void WriteUserIni(const std::string& text) {
    folder_.Write("Data/Quorvin/user.ini", text);
    Wyndle::FlushIniFiles();
  }
  // The flush comes first, so that keys just set through the profile functions are in the file
  // when its text is read.
  std::string UserIni() {
    Wyndle::FlushIniFiles();
    return frametest::ReadFile(folder_.Data() / "Quorvin/user.ini");
  }
  void WriteAppIni(const std::string& text) {
    folder_.Write("fr_qv.ini", text);
    Wyndle::FlushIniFiles();
  }
  _GLOBAL_SETTINGS& Settings() { return *envGetEnvironment()->settings; }

  frametest::AppFolder folder_;
};

TEST_F(SettingsTest, AnEmptyIniReadsTheDefaults) {
  WriteUserIni("");
  // A value that is not the default: finding 1 afterwards shows that the load overwrote the field.
  Settings().speakAdvice = 77;
  settingsLoadGlobals();
  const _GLOBAL_SETTINGS& s = Settings();
  EXPECT_EQ(s.notationStyle, 3);
  EXPECT_EQ(s.matchBoardsAndPieces, 1);
  EXPECT_EQ(s.blunderAlert, 0);
  EXPECT_EQ(s.blunderAlertThreshold, 150);
  EXPECT_EQ(s.enginePriority, 0);
  EXPECT_EQ(s.pieceSounds, 0);
  for (std::int32_t word : {s.speakAdvice, s.speakInstructions, s.speakTutorials, s.speakIllegalMoves,
                            s.windowCloseSound, s.buddySound, s.chatSound, s.challengeSound}) {
    EXPECT_EQ(word, 1);
  }
  EXPECT_EQ(s.mentorHashTableSize, 2);
  EXPECT_EQ(s.mentorMaxBestLines, 1);
  EXPECT_EQ(s.championshipCheat, 0);
  EXPECT_EQ(std::string(envGetEGDBPath()), std::string(envGetDataPath()) + "\\EGDB");
  _BOARD_SETTINGS board{};
  settingsLoadBoardSettings(&board, "gameroom");
  // In the order of the record's fields; the bytes are compared whole, so a new or moved field
  // must be matched here.
  const _BOARD_SETTINGS defaults{0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 5261, 1, 1, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&board, &defaults, sizeof board), 0);
}

TEST_F(SettingsTest, SaveThenLoadRoundTrips) {
  WriteUserIni("");
  _GLOBAL_SETTINGS& s = Settings();
  s.notationStyle = 4;
  s.matchBoardsAndPieces = 0;
  s.blunderAlert = 1;
  s.blunderAlertThreshold = 275;
  s.enginePriority = 2;
  s.pieceSounds = 3;
  s.speakAdvice = 0;
  s.challengeSound = 0;
  s.mentorHashTableSize = 16;
  s.mentorMaxBestLines = 4;
  // The copy is taken before the live record is cleared below, since s refers to that record and
  // would be cleared with it.
  const _GLOBAL_SETTINGS saved = s;
  settingsSaveUser();
  s = _GLOBAL_SETTINGS{};
  settingsLoadGlobals();
  // The comparison stops before lastUser, which settingsSetLastUser stores separately.
  EXPECT_EQ(std::memcmp(&s, &saved, offsetof(_GLOBAL_SETTINGS, lastUser)), 0);

  // Each of the sixteen values differs from its default in the test above, so a key that was not
  // written or not read would show.
  _BOARD_SETTINGS board{1, 0, 1, 1, 0, 0, 0, 2, 0, 2, 5270, 0, 0, 2, 1, 1};
  // Both saves are needed. With a section name only black_on_bottom and teach_mode are written, as
  // the last test shows; the other keys come from this save without one, and the load joins the
  // two.
  settingsSaveBoardSettings(&board, nullptr);
  settingsSaveBoardSettings(&board, "kidsroom");
  _BOARD_SETTINGS read{};
  settingsLoadBoardSettings(&read, "kidsroom");
  board.blindfold = 0;  // never stored
  EXPECT_EQ(std::memcmp(&read, &board, sizeof read), 0);
}

TEST_F(SettingsTest, ASaveWritesExactlyTheListedKeys) {
  // The file starts with keys of its own, so the golden text also fixes what a save does to
  // existing content.
  WriteUserIni("[engine]\nttable_size=9\nhash=4\n");
  Settings().notationStyle = 3;
  Settings().blunderAlertThreshold = 150;
  Settings().mentorHashTableSize = 2;
  Settings().mentorMaxBestLines = 1;
  // The filters live outside the fixture and its settings record, so they are reset here to keep
  // the saved text independent of earlier tests.
  personalityFilters() = defaultPersonalityFilters();
  settingsSaveUser();
  std::ifstream golden(std::string(QUORVIN_FRAME_TEST_DATA) + "/settings_saved.ini");
  std::stringstream expected;
  expected << golden.rdbuf();
  EXPECT_EQ(UserIni(), expected.str());
  Wyndle::FlushIniFiles();
  char path[1024] = "";
  GetPrivateProfileStringA("settings", "EGDBPath", "", path, sizeof path, envGetQuorvinProfile());
  EXPECT_STREQ(path, envGetEGDBPath()) << "in the application ini";
}

TEST_F(SettingsTest, DefaultPlayersWithDamagedNumbersAreIgnoredWhole) {
  // The value must be exactly five numbers with one space between them. Too few, too many, a word,
  // a double space or a number beyond 32 bits (1099511627776 is 2 to the 40th) drops all five, and
  // the player gets type 0 and clock type 7 with zero times. Nothing is kept from the readable
  // part: 300 and 40 are lost too.
  const struct {
    const char* value;
    int type;
    std::uint32_t time, moves, control, suddenDeath;
  } cases[] = {
      {"1 300 40 2 60", 1, 300, 40, 2, 60},
      {"0 300 40 2", 0, 0, 0, 7, 0},
      {"0 300 40 2 60 9", 0, 0, 0, 7, 0},
      {"0 300 abc 2 60", 0, 0, 0, 7, 0},
      {"0  300 40 2 60", 0, 0, 0, 7, 0},
      {"0 1099511627776 40 2 60", 0, 0, 0, 7, 0},
      {"", 0, 0, 0, 7, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    WriteUserIni(std::string("[gameroom]\nwhite_player_name=Ann\nwhite_player=") + c.value + "\n");
    tag_PLAYER white{};
    tag_PLAYER black{};
    ASSERT_EQ(settingsGetDefPlayers(&white, &black, 1), 1);
    // The name has its own key and survives damaged numbers.
    EXPECT_STREQ(white.name, "Ann");
    EXPECT_EQ(white.role, kRoleWhite);
    EXPECT_EQ(white.type, c.type);
    EXPECT_EQ(white.clockTime, c.time);
    EXPECT_EQ(white.clockMoves, c.moves);
    EXPECT_EQ(white.clockType, c.control);
    EXPECT_EQ(white.clockTime2, c.suddenDeath);
    // No keys were written for Black, so this player shows the plain defaults in each case.
    EXPECT_STREQ(black.name, "black");
    EXPECT_EQ(black.role, kRoleBlack);
    EXPECT_EQ(black.clockType, 7u);
    freePersonality(white.personality);
  }
  EXPECT_EQ(settingsGetDefPlayers(nullptr, nullptr, 1), 0);
  // Saved players read back.
  tag_PLAYER white{};
  tag_PLAYER black{};
  std::strcpy(white.name, "Bea");
  white.clockTime = 600;
  white.clockType = 3;
  std::strcpy(black.name, "Carl");
  // Room 4 is used for both the save and the load, away from the gameroom keys written above.
  ASSERT_EQ(settingsSaveDefPlayers(&white, &black, 4), 1);
  tag_PLAYER readWhite{};
  tag_PLAYER readBlack{};
  settingsGetDefPlayers(&readWhite, &readBlack, 4);
  EXPECT_STREQ(readWhite.name, "Bea");
  EXPECT_EQ(readWhite.clockTime, 600u);
  EXPECT_EQ(readWhite.clockType, 3u);
  EXPECT_STREQ(readBlack.name, "Carl");
  // Both players are required; with one missing the save reports 0.
  EXPECT_EQ(settingsSaveDefPlayers(&white, nullptr, 4), 0);
}

TEST_F(SettingsTest, TheEndgamePathNeedsADriveColon) {
  // Without a colon the stored path is dropped for the EGDB folder under the data path.
  // "Disque:Tables" passes, so the text before the colon need not be a single letter.
  const struct {
    const char* ini;
    std::string expected;
  } cases[] = {
      {"[settings]\nEGDBPath=Tables\n", std::string(envGetDataPath()) + "\\EGDB"},
      {"[settings]\nEGDBPath=Disque:Tables\n", "Disque:Tables"},
      {"", std::string(envGetDataPath()) + "\\EGDB"},
  };
  for (const auto& c : cases) {
    WriteAppIni(c.ini);
    settingsLoadGlobals();
    EXPECT_EQ(std::string(envGetEGDBPath()), c.expected) << c.ini;
  }
}

TEST_F(SettingsTest, NumbersThatAreNotNumbersGiveTheDefault) {
  // The whole value must be a number that fits: "12abc" gives 150 rather than 12, and 2 to the
  // 40th is too large. Spaces around the number are ignored, and -1 is kept, so the threshold is
  // not limited to positive values at this point.
  const struct {
    const char* value;
    int expected;
  } cases[] = {{"abc", 150}, {"-1", -1}, {"1099511627776", 150}, {"12abc", 150}, {" 42 ", 42}, {"", 150}};
  for (const auto& c : cases) {
    WriteUserIni(std::string("[settings]\nblunder_alert_thresh=") + c.value + "\n");
    settingsLoadGlobals();
    EXPECT_EQ(Settings().blunderAlertThreshold, c.expected) << c.value;
  }
}

TEST_F(SettingsTest, TheLastUserLivesInTheUserBaseIniAlone) {
  WriteUserIni("");  // the user base exists
  settingsSetLastUser("Ann");
  // A separate record, so the name found in it must come from the ini and not from the live
  // settings.
  _GLOBAL_SETTINGS read{};
  ASSERT_EQ(settingsInitGlobalEnvironment(&read), 1);
  EXPECT_STREQ(read.lastUser, "Ann");
  settingsSetLastUser("A name far longer than the thirty-one characters kept");
  settingsInitGlobalEnvironment(&read);
  // Longer names are cut to 31 characters, not refused.
  EXPECT_EQ(std::strlen(read.lastUser), 31u);
  // A null name clears the stored one, and the next read gives an empty string.
  settingsSetLastUser(nullptr);
  settingsInitGlobalEnvironment(&read);
  EXPECT_STREQ(read.lastUser, "");
  EXPECT_EQ(settingsInitGlobalEnvironment(nullptr), 0);
}

TEST_F(SettingsTest, RoomSectionsAndOpponents) {
  char name[32] = "unchanged";
  EXPECT_STREQ(settingsGetRoomName(name, 6), "tournamentroom");
  std::strcpy(name, "unchanged");
  // An unknown room number leaves the buffer as it was and still returns it, so callers must fill
  // it beforehand.
  EXPECT_STREQ(settingsGetRoomName(name, 8), "unchanged");
  EXPECT_STREQ(settingsGetRoomName(name, -1), "unchanged") << "no room shown";
  WriteUserIni("");
  char opponent[32] = "";
  EXPECT_STREQ(settingsGetDefComputerOpponent(opponent, 1, 0x10), "Quorvin");
  // The fallback opponent depends on the room: room 2 has a different one from room 1.
  EXPECT_STREQ(settingsGetDefComputerOpponent(opponent, 2, 0x20), "Tobin - 12 ans");
  settingsSetDefComputerOpponent("Marie", 2, 0x20);
  EXPECT_STREQ(settingsGetDefComputerOpponent(opponent, 2, 0x20), "Marie");
  // Marie was stored for room 2 with 0x20 only; the same room with 0x10 still gives the default.
  EXPECT_STREQ(settingsGetDefComputerOpponent(opponent, 2, 0x10), "Tobin - 12 ans");
  // Board keys saved with a section leave the global ones alone.
  WriteUserIni("[board_settings]\nturn_lights=0\n");
  _BOARD_SETTINGS board{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 5265, 1, 1, 1, 1, 0};
  settingsSaveBoardSettings(&board, "gameroom");
  // Of the whole record only two keys reach the room's section, and the global turn_lights keeps
  // its 0.
  EXPECT_EQ(UserIni(), "[board_settings]\nturn_lights=0\n\n[gameroom]\nblack_on_bottom=1\nteach_mode=5265\n\n");
}

}  // namespace
