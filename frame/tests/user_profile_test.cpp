// Users over a scratch application folder: the profile file's layout and
// sizes, damaged files, the names createUser refuses (each with the text
// the user sees), logging in and out and the files they leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Displays.h"
#include "WinProfile.h"
#include "WindowSystem.h"
#include "alert_test_support.h"
#include "environment.h"
#include "frame_test_support.h"
#include "rooms.h"
#include "startup_standins.h"
#include "login_dialogs.h"
#include "user_profiles.h"
#include "win32_helpers.h"

namespace {

namespace fs = std::filesystem;

// Fills one rated-opponent record with a terminated name, a chosen win count and fixed losses and
// draws. Each record takes 44 bytes in the profile file, which is the unit behind the size checks
// below.
RatedOpponentRecord Opponent(const char* name, int wins) {
  RatedOpponentRecord record{};
  std::snprintf(record.name, sizeof record.name, "%s", name);
  record.wins = wins;
  record.losses = 2;
  record.draws = 3;
  return record;
}

// Puts the integer together byte by byte, lowest byte first, so the check depends on the file's
// layout and not on the byte order of the machine running the test. The caller must make sure that
// offset + 3 lies inside the vector.
std::int32_t IntAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (int k = 0; k < 4; ++k) value |= static_cast<std::uint32_t>(bytes[offset + k]) << (8 * k);
  return static_cast<std::int32_t>(value);
}

// Checks the layout by absolute offsets first and the round trip second. A round trip alone would
// still pass if the writer and the reader moved a field in the same way.
TEST(UserProfileTest, FileLayoutAndRoundTrip) {
  _USER_PROFILE profile;
  userProfileInitNew(profile, "Anne", "du texte", 1234, "12/17/26 09:30:00");
  std::vector<std::uint8_t> bytes = userProfileBytes(profile);
  // With no opponents the size is fixed. This is an assertion because the offsets read below would
  // run past the end of a shorter vector.
  ASSERT_EQ(bytes.size(), 4380u) << "a new user's file";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "Anne");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 32)), "du texte");
  EXPECT_EQ(IntAt(bytes, 544), 1234);
  EXPECT_EQ(IntAt(bytes, 548), 0) << "curriculum progress";
  EXPECT_EQ(IntAt(bytes, 2948), 10000) << "first score pair";
  EXPECT_EQ(IntAt(bytes, 2952), 0);
  EXPECT_EQ(IntAt(bytes, 3768), 1234) << "set 1, first class's rating";
  EXPECT_EQ(IntAt(bytes, 3772), 1234) << "and its best";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 3776)), "12/17/26 09:30:00");
  // The classes of a set lie 100 bytes apart, so the third starts 200 bytes after the first. Set 1
  // shows the same spacing: its classes run from 3768 to the opponent count at 4068, which is 3 x
  // 100 bytes.
  EXPECT_EQ(IntAt(bytes, 4076 + 200), 1234) << "set 2, third class's rating";

  profile.opponents = {Opponent("Malo", 1), Opponent("Nino", 4)};
  // Index 599 is the last progress entry: 548 + 599 x 4 = 2944, directly before the score pairs at
  // 2948. A table one entry short or long would move what follows.
  profile.curriculumProgress[599] = 7;
  profile.kidsPersonalitiesBeaten = 3;
  profile.set2Games = 9;
  profile.classes[2].furtherCounter = 11;
  bytes = userProfileBytes(profile);
  // Two records of 44 bytes on top of the empty file: 4380 + 2 x 44 = 4468. They are stored in the
  // middle, straight after their count at 4068, so everything in set 2 moves back by 88 bytes.
  ASSERT_EQ(bytes.size(), 4468u) << "two opponents in set 1";
  EXPECT_EQ(IntAt(bytes, 4068), 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 4072 + 44)), "Nino");

  _USER_PROFILE read{};
  ASSERT_TRUE(userProfileFromBytes(bytes.data(), bytes.size(), read));
  // Writing the profile again and comparing all the bytes covers the fields that have no check of
  // their own here.
  EXPECT_EQ(userProfileBytes(read), bytes);
  EXPECT_EQ(read.opponents.size(), 2u);
  EXPECT_EQ(read.opponents[1].wins, 4);
  EXPECT_EQ(read.set2Games, 9);
  EXPECT_EQ(read.classes[2].furtherCounter, 11);
}

// Starts from one good file of 4380 + 44 = 4424 bytes and damages a copy for each case. The reader
// must either take a file or leave the caller's profile as it was.
TEST(UserProfileTest, DamagedFilesAreRefusedWhole) {
  _USER_PROFILE profile;
  userProfileInitNew(profile, "Anne", nullptr, 1500, "");
  profile.opponents = {Opponent("Malo", 1)};
  const std::vector<std::uint8_t> good = userProfileBytes(profile);
  std::vector<std::uint8_t> bigEndian = good;
  // The count 1 is stored as 01 00 00 00. Swapping the outer bytes gives 00 00 00 01, which reads
  // as 16,777,216 opponents, far more than the file can hold.
  std::swap(bigEndian[4068], bigEndian[4071]);  // one opponent read the other way round
  std::vector<std::uint8_t> negative = good;
  // Setting the top byte makes the count 0x80000001, negative as a signed integer. A reader that
  // tests just for a count too large would let it through.
  negative[4071] = 0x80;
  std::vector<std::uint8_t> unterminated = good;
  // Fills the whole 32-byte name field, terminator included. This file is still accepted, and the
  // name comes back as 31 characters because the last byte is needed for the terminator.
  std::fill(unterminated.begin(), unterminated.begin() + 32, 'x');
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool read;
  } cases[] = {
      {"empty", {}, false},
      {"cut in the fixed part", {good.begin(), good.begin() + 3000}, false},
      {"cut in set 1's opponents", {good.begin(), good.begin() + 4100}, false},
      {"cut before set 2", {good.begin(), good.end() - 300}, false},
      {"opponent count in the other byte order", bigEndian, false},
      {"negative opponent count", negative, false},
      {"a name without its end", unterminated, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    _USER_PROFILE read{};
    // Marks the target before the read, so that a refused file which had already been partly
    // copied would show up as a changed name.
    std::snprintf(read.name, sizeof read.name, "kept");
    EXPECT_EQ(userProfileFromBytes(c.bytes.data(), c.bytes.size(), read), c.read);
    const std::string name = c.read ? std::string(31, 'x') : "kept";
    EXPECT_EQ(std::string(read.name), name) << "cut at its last byte, or untouched";
  }
}

// Users in a scratch application folder, with the built main module and a
// new user's settings file.
class UserFolderTest : public testing::Test {
 protected:
  // The folder gets its settings files before the environment starts, and the environment, user
  // data and room data then come up in that order. Each start is asserted, because the tests use
  // all three.
  void SetUp() override {
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 1024)}});
    wshost::RouteInputToWindows(true);
    folder_.LinkBuilt("FR_QVDEFAULT.INI");
    folder_.LinkBuilt("fr_qv.ini");
    ASSERT_EQ(initAppEnvironment(), 1);
    ASSERT_EQ(initUserData(), 1);
    ASSERT_EQ(initRoomData(), 1);
  }
  // Takes things down in the reverse order of SetUp and ends by switching the input routing off
  // again, so the setting does not carry over into the next test.
  void TearDown() override {
    destroyAllRoomData();
    destroyUserData();
    terminateAppEnvironment();
    wshost::RouteInputToWindows(false);
  }
  fs::path Users() const { return folder_.Data() / "Quorvin" / "Utilisateurs"; }
  std::string UserBaseIni() const { return (folder_.Data() / "Quorvin" / "fr_qv.ini").string(); }

  // createUser's answer, with the texts of the message boxes it showed.
  int Create(const char* name, std::vector<std::string>& shown, const char* iniTemplate = nullptr) {
    // Two equal answers are queued although each refusal tested here shows one box. An unexpected
    // second box would add another text and fail the comparison. The answers write to the caller's
    // vector by reference, and the script holding them ends with this function.
    std::vector<alerttest::AlertScript::Action> answers(2, [&shown](WindowRef alert) {
      const std::vector<std::string> texts = alerttest::StaticTexts(alert);
      std::string text = texts.empty() ? std::string() : texts.front();
      std::replace(text.begin(), text.end(), '\r', ' ');  // the alert's line breaks
      shown.push_back(text);
      alerttest::PressKey(alerttest::kKeyReturn);
    });
    alerttest::AlertScript script(answers);
    // The rating 1400 differs on purpose from the 1500 of a fresh profile, so the login tests can
    // tell a profile read from disk from one made anew.
    return createUser(name, "texte", iniTemplate, 1400, nullptr);
  }
  int Create(const char* name) {
    std::vector<std::string> shown;
    return Create(name, shown);
  }
  // Returns a string of its own. The loader reuses one buffer for all its strings, so a kept
  // pointer would show the text of a later call.
  static std::string Shown(UINT id) { return CString(getStringResource(id)).GetUTF8(); }

  frametest::AppFolder folder_;
};

TEST_F(UserFolderTest, CreateUserMakesItsFilesAndRefusesBadNames) {
  std::vector<std::string> shown;
  // The blanks around the name are dropped: the folder, the files and the player name checked
  // below are all plain "Anne".
  ASSERT_EQ(Create(" Anne ", shown), 1);
  EXPECT_TRUE(shown.empty());
  const fs::path anne = Users() / "Anne";
  EXPECT_EQ(fs::file_size(anne / "Anne.usr"), 4380u);
  EXPECT_TRUE(fs::is_directory(anne / "Parties ajournées"));
  // Settings are held in memory until they are flushed; without this call the file read next could
  // lack the new entries.
  Wyndle::FlushIniFiles();
  const std::string ini = frametest::ReadFile(anne / "Anne.ini");
  EXPECT_NE(ini.find("blunder_alert_thresh=150"), std::string::npos) << "from FR_QVDEFAULT.INI";
  for (const char* section : {"gameroom", "kidsroom", "classroom", "libraryroom", "tournamentroom"}) {
    const std::size_t start = ini.find(std::string("[") + section + "]");
    ASSERT_NE(start, std::string::npos) << section;
    // Cuts out one section, up to the next opening bracket. For the last section find returns
    // npos, and substr then stops at the end of the text, so that case needs no branch.
    const std::string body = ini.substr(start, ini.find('[', start + 1) - start);
    EXPECT_NE(body.find("white_player_name=Anne"), std::string::npos) << section;
  }

  char device[] = "lpt9";
  char con[] = "CON";
  char formatted[256];
  // The format comes from the loader's shared buffer, so it is used up here, before the next
  // string is loaded. The refusal text is expected to repeat the device name in the letter case
  // the user typed.
  std::snprintf(formatted, sizeof formatted, getStringResource(userstring::kDeviceName), device);
  const std::string lpt9Text = CString(formatted).GetUTF8();
  std::snprintf(formatted, sizeof formatted, getStringResource(userstring::kDeviceName), con);
  const std::string conText = CString(formatted).GetUTF8();
  const struct {
    const char* name;
    std::string text;
  } refused[] = {
      {"anne", Shown(userstring::kNameTaken)}, {"CON", conText},   {"lpt9", lpt9Text},
      {"a/b", Shown(userstring::kBadCharacter)}, {"a\\b", Shown(userstring::kBadCharacter)},
      {"a:b", Shown(userstring::kBadCharacter)}, {"a*b", Shown(userstring::kBadCharacter)},
      {"a?b", Shown(userstring::kBadCharacter)}, {"a\"b", Shown(userstring::kBadCharacter)},
      {"a<b", Shown(userstring::kBadCharacter)}, {"a|b", Shown(userstring::kBadCharacter)},
      {".cache", Shown(userstring::kBadCharacter)}, {"Anne.", Shown(userstring::kEndsInFullStop)},
      {"   ", Shown(userstring::kNameEmpty)},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    // Emptied for each name, so the comparison below also proves that exactly one box appeared for
    // it.
    shown.clear();
    EXPECT_EQ(Create(c.name, shown), 0);
    EXPECT_EQ(shown, std::vector<std::string>{c.text});
  }
  // Reads the folder again: none of the refused names may have left a user behind.
  LoadUserList();
  EXPECT_EQ(userList(), std::vector<std::string>{"Anne"});
}

TEST_F(UserFolderTest, MoreThanAHundredUsersAreAllSeen) {
  // The names run from U1000 to U1100. All have four digits, so alphabetical and numerical order
  // agree and the last user in the list is the hundred-and-first.
  for (int k = 0; k < 101; ++k) fs::create_directories(Users() / ("U" + std::to_string(1000 + k)));
  for (int k = 0; k < 101; ++k) {
    const std::string name = "U" + std::to_string(1000 + k);
    // A single "x" is no valid profile, but it is enough to be listed: the list goes by the folder
    // and its .usr file, not by what the file contains.
    std::ofstream(Users() / name / (name + ".usr")) << "x";
  }
  fs::create_directories(Users() / ".hidden");
  std::ofstream(Users() / ".hidden" / ".hidden.usr") << "x";
  fs::create_directories(Users() / "NoProfile");
  LoadUserList();
  ASSERT_EQ(userList().size(), 101u);
  EXPECT_EQ(userList().back(), "U1100");
  std::vector<std::string> shown;
  EXPECT_EQ(Create("u1100", shown), 0) << "the hundred-and-first is a duplicate";
  EXPECT_EQ(Create("noprofile", shown), 0) << "a folder of that name is a duplicate";
  // Both refusals were collected in the same vector, so two equal texts are expected, one for each
  // attempt.
  EXPECT_EQ(shown, std::vector<std::string>(2, Shown(userstring::kNameTaken)));
  EXPECT_EQ(frametest::ReadFile(Users() / "U1100" / "U1100.usr"), "x") << "his profile kept";
}

TEST_F(UserFolderTest, LoggingInAndOut) {
  ASSERT_EQ(Create("Anne"), 1);
  ASSERT_EQ(Create("Bob"), 1);
  ASSERT_EQ(loginUserFromName("Anne", nullptr), 1);
  EXPECT_STREQ(envGetCurrentUserName(), "Anne");
  EXPECT_EQ(envGetCurrentUser()->rating, 1400);
  EXPECT_NE(std::string(envGetPrivateProfile()).find("Anne.ini"), std::string::npos);
  EXPECT_NE(std::string(envGetCurrentUser()->path).find("Anne.usr"), std::string::npos);

  // Changed in memory and not saved here. The 44 extra bytes found in Anne's file further down can
  // therefore come just from the logout.
  envGetCurrentUser()->opponents = {Opponent("Malo", 2)};
  // Set by hand, so that the reset during the change of user is visible.
  roomGetRoom(3)->initialised = 1;
  ASSERT_EQ(loginUserFromName("Bob", nullptr), 1) << "Anne logged out first";
  EXPECT_EQ(roomGetRoom(3)->initialised, 0) << "rooms 1-7 reset";
  EXPECT_STREQ(envGetCurrentUserName(), "Bob");
  EXPECT_EQ(fs::file_size(Users() / "Anne" / "Anne.usr"), 4380u + 44u) << "her profile saved";
  EXPECT_NE(frametest::ReadFile(UserBaseIni()).find("LastUser=Anne"), std::string::npos);
  EXPECT_STREQ(pAppEnv->settings->lastUser, "Anne");

  _USER_PROFILE other{};
  // The answer tells where the profile came from: 0 when it was read from the user's file, 1 when
  // it is that of the user now logged in.
  EXPECT_EQ(getUserProfile("Anne", &other), 0);
  EXPECT_EQ(other.opponents.size(), 1u);
  EXPECT_EQ(getUserProfile("Bob", &other), 1) << "the current user's";
  EXPECT_STREQ(other.name, "Bob");

  // A profile that cannot be written: the logout is refused, Bob stays.
  fs::remove(Users() / "Bob" / "Bob.usr");
  // A folder in the place of the file makes the write fail whatever rights the test runs with,
  // which a read-only file would not do for an administrator.
  fs::create_directory(Users() / "Bob" / "Bob.usr");
  EXPECT_EQ(logoutUser(nullptr), 0);
  EXPECT_STREQ(envGetCurrentUserName(), "Bob");
  // Logging in somebody else first logs Bob out. As his profile cannot be saved, the login must
  // fail too, or his changes would be lost.
  EXPECT_EQ(loginUserFromName("Anne", nullptr), 0);
  EXPECT_STREQ(envGetCurrentUserName(), "Bob");
  // Clears the way again, so that the refusal tested next comes from the online room and not from
  // the profile.
  fs::remove(Users() / "Bob" / "Bob.usr");

  standinRefuse("internetRoomDisconnect 0");
  EXPECT_EQ(logoutUser(nullptr), 0) << "the online room would not let go";
  standinAccept("internetRoomDisconnect 0");
  EXPECT_EQ(logoutUser(nullptr), 1);
  EXPECT_STREQ(envGetCurrentUserName(), "");
  EXPECT_EQ(logoutUser(nullptr), 0) << "nobody logged in";
}

TEST_F(UserFolderTest, MissingAndDamagedProfilesLogInFresh) {
  ASSERT_EQ(Create("Anne"), 1);
  const fs::path file = Users() / "Anne" / "Anne.usr";
  std::string bytes = frametest::ReadFile(file);
  // Shortens the 4380 bytes to 4100, which still holds the name and the rating. The login must
  // nevertheless not use the 1400 stored there.
  bytes.resize(4100);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  ASSERT_EQ(loginUserFromName("Anne", nullptr), 1);
  EXPECT_EQ(envGetCurrentUser()->rating, 1500);
  EXPECT_EQ(fs::file_size(Users() / "Anne" / "Anne.usr.bad"), 4100u) << "the damaged file kept";
  // The damaged file has been moved aside, and the fresh profile exists in memory alone until the
  // logout writes it.
  EXPECT_FALSE(fs::exists(file));

  fs::create_directories(Users() / "Zoe");
  ASSERT_EQ(loginUserFromName("Zoe", nullptr), 1) << "Anne logged out, Zoe without a file";
  EXPECT_EQ(envGetCurrentUser()->rating, 1500);
  EXPECT_STREQ(envGetCurrentUserName(), "Zoe");
  EXPECT_EQ(fs::file_size(file), 4380u) << "Anne's fresh profile saved at her logout";
}

// The result packs three values into one integer: the rating in the low 16 bits, the level in the
// next 8 and the age group above them. Age group 2 with kBeginner gives 1200 - 300 = 900 and level
// 1, so 900 + 0x10000 + 2 x 0x1000000.
TEST(RatingAdviceTest, AgeGroupAndExperienceGiveRatingLevelAndWelcome) {
  const struct {
    int age, radio, typed, rating, level;
  } cases[] = {
      {2, advicedlg::kBeginner, 0, 900, 1},   {0, advicedlg::kClub, 0, 1500, 3},
      {4, advicedlg::kSome, 0, 800, 2},       {1, advicedlg::kNone, 0, 1350, 0},
      {3, advicedlg::kOwnRating, 2100, 2100, 4},
  };
  for (const auto& c : cases) {
    const int result = ratingAdviceResult(c.age, c.radio, c.typed);
    EXPECT_EQ(result & 0xFFFF, c.rating) << c.radio;
    EXPECT_EQ((result >> 16) & 0xFF, c.level) << c.radio;
    EXPECT_EQ((result >> 24) & 0xFF, c.age) << c.radio;
  }
  // The whole table: five age groups by five answers.
  const int bases[5] = {1500, 1350, 1200, 1050, 900};
  const struct {
    int radio, offset, level;
  } answers[] = {{advicedlg::kBeginner, -300, 1}, {advicedlg::kNone, 0, 0}, {advicedlg::kSome, -100, 2},
                 {advicedlg::kClub, 0, 3}, {advicedlg::kOwnRating, 0, 4}};
  for (int age = 0; age < 5; ++age) {
    for (const auto& answer : answers) {
      // The typed rating 1777 is passed with every answer, which shows that it counts for
      // kOwnRating and is ignored for the others.
      const int result = ratingAdviceResult(age, answer.radio, 1777);
      const int rating = answer.radio == advicedlg::kOwnRating ? 1777 : bases[age] + answer.offset;
      EXPECT_EQ(result, rating + answer.level * 0x10000 + age * 0x1000000) << age << " " << answer.radio;
    }
  }
  // For level 4 the rating picks a pair of texts and the age group one of the two: 1200 still
  // gives 1282, while 1199 gives 1284. Groups 0 and 1 share the first text of a pair, and the
  // older index values 2 to 4 get the second. The other levels are tried with rating 0.
  const struct {
    int level, age, rating;
    unsigned string;
  } welcomes[] = {{4, 0, 2000, 1280}, {4, 3, 1999, 1281}, {4, 1, 1200, 1282}, {4, 2, 1499, 1283},
                  {4, 0, 1199, 1284}, {4, 4, 300, 1285},  {3, 1, 0, 1286},    {3, 2, 0, 1287},
                  {2, 0, 0, 1288},    {2, 2, 0, 1290},    {1, 1, 0, 1289},    {1, 3, 0, 1291},
                  {0, 0, 0, 1292}};
  for (const auto& w : welcomes) EXPECT_EQ(welcomeString(w.level, w.age, w.rating), w.string) << w.level << w.age;
}

}  // namespace
