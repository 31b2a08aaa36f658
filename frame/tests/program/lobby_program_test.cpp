// The built program on a fresh account, driven through the X server as a
// user drives it: the lobby fills the window with the login dialog over it
// and no user listed; a user is made through the create-user dialog,
// welcomed and logged in; "change player" makes a second one; the next
// start preselects the last user, whom Return logs in. Screenshots go to
// $QUORVIN_SCREENSHOTS when set.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "running_program.h"
#include "x_display.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The login dialog, centred over the application window (itself centred on
// the 1280 x 1024 screen): its user list and its "new player" button.
constexpr int kUserListX = 850, kUserListY = 400;
constexpr int kNewUserX = 850, kNewUserY = 566;
// The lobby's "change player" button in its smallest template, centred in
// the room window.
constexpr int kChangePlayerX = 895, kChangePlayerY = 660;

bool IsWhite(std::uint32_t colour) {
  return (colour >> 16 & 0xFF) > 0xF0 && (colour >> 8 & 0xFF) > 0xF0 && (colour & 0xFF) > 0xF0;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class LobbyProgramTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(screen_.IsOpen()) << "the test needs an X display"; }

  // Starts the program in the home and answers its options dialog.
  std::unique_ptr<programtest::RunningProgram> Start() {
    auto program = std::make_unique<programtest::RunningProgram>(home_);
    EXPECT_TRUE(program->Start(QUORVIN_APP_PROGRAM));
    EXPECT_TRUE(programtest::WaitUntil([&] { return shown_.ShowsTheOptionsDialog(); }, 120s));
    screen_.PressReturnAt(shown_.MiddleX(), shown_.MiddleY());
    EXPECT_TRUE(programtest::WaitUntil([&] { return shown_.ShowsTheApplicationWindow(); }, 120s));
    return program;
  }
  bool LoginDialogShows() { return IsWhite(screen_.ShownPixel(kUserListX, kUserListY)); }
  void Shot(const std::string& name) {
    const char* folder = std::getenv("QUORVIN_SCREENSHOTS");
    if (folder != nullptr)
      screen_.Display().SavePng((fs::path(folder) / (name + ".png")).string(), 0, 0, screen_.Width(), screen_.Height());
  }
  fs::path Users() const { return programtest::UsersFolder(home_.Root()); }
  fs::path Profile(const std::string& name) const { return Users() / name / (name + ".usr"); }

  // "New player", the name typed, Return (create), Return (the welcome):
  // the new user is logged in at once and the login dialog closes.
  void CreateUserThroughTheDialogs(const std::string& name) {
    screen_.Display().Click(kNewUserX, kNewUserY);
    std::this_thread::sleep_for(1500ms);
    for (char letter : name) screen_.Display().TypeLetter(letter);
    screen_.Display().Key("Return");
    ASSERT_TRUE(programtest::WaitUntil([&] { return fs::exists(Profile(name)); }, 60s)) << name << " created";
    std::this_thread::sleep_for(1500ms);
    Shot("welcome_" + name);
    screen_.Display().Key("Return");
    ASSERT_TRUE(programtest::WaitUntil([&] { return !LoginDialogShows(); }, 60s)) << name << " logged in";
  }
  void EndFromOutside(programtest::RunningProgram& program) {
    kill(program.Process(), SIGTERM);
    EXPECT_EQ(program.WaitForExit(120s), 0);
  }

  programtest::Screen screen_;
  programtest::ProgramScreen shown_{screen_};
  programtest::ProgramHome home_;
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
    CreateUserThroughTheDialogs("Anne");
    EXPECT_EQ(fs::file_size(Profile("Anne")), 4380u);
    std::this_thread::sleep_for(1s);
    Shot("lobby_logged_in");
    // "Change player" opens the login dialog again, which makes Bob.
    screen_.Display().Click(kChangePlayerX, kChangePlayerY);
    ASSERT_TRUE(programtest::WaitUntil([&] { return LoginDialogShows(); }, 60s)) << "change player";
    CreateUserThroughTheDialogs("Bob");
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
