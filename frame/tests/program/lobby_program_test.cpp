// The built program on a fresh account, driven through the X server as a
// user drives it: the lobby fills the window with the login dialog over it
// and no user listed; a user is made through the create-user dialog,
// welcomed and logged in; "change player" makes a second one; the next
// start preselects the last user, whom Return logs in. Screenshots go to
// $QUORVIN_SCREENSHOTS when set.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <memory>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "program_session.h"
#include "running_program.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The login dialog, centred over the application window (itself centred on
// the 1280 x 1024 screen): its user list and its "new player" button.
constexpr int kUserListX = 854, kUserListY = 418;
constexpr int kNewUserX = 854, kNewUserY = 577;
// The band under the menu bar and the strip at the window's left that the
// lobby's dialog leaves to the room window on the 1280 x 1024 screen.
constexpr int kSurroundTop = 26, kSurroundDepth = 36;
// The create-user dialog's "log in at once" box.
constexpr int kLogInAtOnceX = 473, kLogInAtOnceY = 345;

// The mean colour (0xRRGGBB channels) of a 24-bit bitmap file's pixels.
std::array<double, 3> MeanColourOfBitmapFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::array<double, 3> mean{};
  if (bytes.size() <= 54) return mean;
  const std::size_t pixels = (bytes.size() - 54) / 3;
  for (std::size_t k = 0; k < pixels; ++k)
    for (int channel = 0; channel < 3; ++channel) mean[2 - channel] += bytes[54 + 3 * k + channel];
  for (double& value : mean) value /= static_cast<double>(pixels);
  return mean;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class LobbyProgramTest : public programtest::ProgramSessionTest {
 protected:
  bool LoginDialogShows() { return IsWhite(screen_.ShownPixel(kUserListX, kUserListY)); }
  fs::path Users() const { return programtest::UsersFolder(home_.Root()); }
  fs::path Profile(const std::string& name) const { return Users() / name / (name + ".usr"); }

  // "New player", the name typed, Return (create), Return (the welcome):
  // the new user is logged in at once and the login dialog closes, unless
  // "log in at once" is unticked: then the dialog lists the new user.
  void CreateUserThroughTheDialogs(const std::string& name, bool logInAtOnce = true) {
    screen_.Display().Click(kNewUserX, kNewUserY);
    std::this_thread::sleep_for(1500ms);
    for (char letter : name) {
      if (std::isupper(static_cast<unsigned char>(letter)) != 0)
        screen_.Display().Key(std::string(1, static_cast<char>(std::tolower(letter))), {"Shift_L"});
      else
        screen_.Display().TypeLetter(letter);
    }
    if (!logInAtOnce) screen_.Display().Click(kLogInAtOnceX, kLogInAtOnceY);
    std::this_thread::sleep_for(300ms);
    Shot("create_" + name);
    screen_.Display().Key("Return");
    const bool created = programtest::WaitUntil([&] { return fs::exists(Profile(name)); }, 60s);
    if (!created) {
      Shot("not_created_" + name);
      for (const auto& entry : fs::recursive_directory_iterator(home_.Root())) ADD_FAILURE() << entry.path();
    }
    ASSERT_TRUE(created) << name << " created";
    std::this_thread::sleep_for(1500ms);
    Shot("welcome_" + name);
    screen_.Display().Key("Return");
    if (logInAtOnce) {
      ASSERT_TRUE(programtest::WaitUntil([&] { return !LoginDialogShows(); }, 60s)) << name << " logged in";
    } else {
      std::this_thread::sleep_for(1500ms);
      EXPECT_TRUE(LoginDialogShows()) << name << " listed, nobody logged in";
    }
  }
  // Around the lobby's dialog (the band under the menu bar and the strip
  // at the window's left) the room window shows the lobby's wallpaper: no
  // black, and on average the wallpaper tile's colour.
  void ExpectTheWallpaperAroundTheLobby() {
    const std::array<double, 3> tile = MeanColourOfBitmapFile(QUORVIN_LOBBY_WALLPAPER);
    std::array<double, 3> mean{};
    int samples = 0;
    int black = 0;
    const auto look = [&](int x, int y) {
      const std::uint32_t colour = screen_.ShownPixel(x, y);
      const int channels[3] = {static_cast<int>(colour >> 16 & 0xFF), static_cast<int>(colour >> 8 & 0xFF),
                               static_cast<int>(colour & 0xFF)};
      if (channels[0] + channels[1] + channels[2] < 60) ++black;
      for (int channel = 0; channel < 3; ++channel) mean[channel] += channels[channel];
      ++samples;
    };
    for (int y = kSurroundTop; y < kSurroundTop + kSurroundDepth; y += 3)
      for (int x = 0; x < screen_.Width(); x += 5) look(x, y);
    for (int y = 100; y < 900; y += 5)
      for (int x = 2; x < 2 + kSurroundDepth; x += 3) look(x, y);
    EXPECT_LT(black, samples / 20) << black << " of " << samples << " samples black around the lobby";
    for (int channel = 0; channel < 3; ++channel) {
      mean[channel] /= samples;
      EXPECT_NEAR(mean[channel], tile[channel], 30.0) << "channel " << channel << " of the surround";
    }
  }
};

TEST_F(LobbyProgramTest, AFreshAccountMakesItsUsersAndTheNextStartPreselectsTheLast) {
  {
    auto program = Start();
    ASSERT_TRUE(programtest::WaitUntil([&] { return LoginDialogShows(); }, 120s)) << "the login dialog";
    std::this_thread::sleep_for(1s);
    Shot("lobby_fresh_account");
    EXPECT_FALSE(fs::exists(Users()) && fs::directory_iterator(Users()) != fs::directory_iterator() &&
                 std::any_of(fs::directory_iterator(Users()), fs::directory_iterator(),
                             [](const fs::directory_entry& entry) { return entry.is_directory(); }))
        << "no user yet";
    CreateUserThroughTheDialogs("Anne", false);
    EXPECT_EQ(fs::file_size(Profile("Anne")), 4380u);
    Shot("login_dialog_lists_anne");
    CreateUserThroughTheDialogs("Bob");
    std::this_thread::sleep_for(1s);
    Shot("lobby_logged_in");
    ExpectTheWallpaperAroundTheLobby();
    EndFromOutside(*program);
  }
  EXPECT_NE(ReadText(programtest::ApplicationIni(home_.Root())).find("LastUser=Bob"), std::string::npos);
  const auto anneSaved = fs::last_write_time(Profile("Anne"));
  const auto bobSaved = fs::last_write_time(Profile("Bob"));
  std::this_thread::sleep_for(1100ms);
  {
    auto program = Start();
    ASSERT_TRUE(programtest::WaitUntil([&] { return LoginDialogShows(); }, 120s)) << "the login dialog";
    std::this_thread::sleep_for(1s);
    Shot("lobby_last_user_preselected");
    // Return logs in the name selected: the last user's.
    screen_.PressReturnAt(kUserListX, kUserListY);
    ASSERT_TRUE(programtest::WaitUntil([&] { return !LoginDialogShows(); }, 60s)) << "logged in";
    EndFromOutside(*program);
  }
  EXPECT_NE(fs::last_write_time(Profile("Bob")), bobSaved) << "Bob logged in and out again";
  EXPECT_EQ(fs::last_write_time(Profile("Anne")), anneSaved) << "Anne untouched";
}

}  // namespace
