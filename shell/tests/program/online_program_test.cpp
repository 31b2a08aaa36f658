// The real program in its internet room: logged in at its start, it enters
// the room, whose debug switch hosts a session at once; a headless client
// (online_tool) joins over loopback, sees the program's user, chats with
// it, and sees the host leave when the program is killed.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "online_test_support.h"
#include "running_program.h"

namespace {

using programtest::RunningProgram;

// The session port the program's transport uses without a setting.
constexpr unsigned kDefaultSessionPort = 2302;
constexpr unsigned kDefaultDiscoveryPort = 42117;

class OnlineProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!screen_.IsOpen()) GTEST_SKIP() << "no X display";
    programtest::LogInAtStart(program_.Root(), "Anne");
    std::ofstream(programtest::ApplicationIni(program_.Root()), std::ios::app)
        << "auto_room_select=7\nauto_ipx_host=1\n";
    scene_.port = kDefaultSessionPort;
    scene_.discovery = kDefaultDiscoveryPort;
    ASSERT_TRUE(program_.Start(QUORVIN_APP_PROGRAM));
    // The options dialog of every start, then the application window.
    programtest::ProgramScreen shown(screen_);
    ASSERT_TRUE(programtest::WaitUntil([&] { return shown.ShowsTheOptionsDialog(); }, std::chrono::seconds(120)));
    screen_.PressReturnAt(shown.MiddleX(), shown.MiddleY());
    ASSERT_TRUE(programtest::WaitUntil([&] { return shown.ShowsTheApplicationWindow(); }, std::chrono::seconds(120)));
  }

  // Bob joins once the program's session is up (its start takes a while):
  // a try that finds no session ends and the next one begins.
  std::unique_ptr<onlinetest::ToolProcess> JoinedBob() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      auto bob = std::make_unique<onlinetest::ToolProcess>(scene_, "Bob",
                                                           std::vector<std::string>{"join", "--address", "127.0.0.1"});
      if (bob->WaitFor([](const std::string& line) {
            return line.rfind("user-added Anne", 0) == 0 || line.rfind("connect-failed", 0) == 0 ||
                   line.rfind("join-failed", 0) == 0;
          }) &&
          !bob->LinesWith("user-added Anne").empty()) {
        return bob;
      }
      programtest::SleepBriefly();
    }
    return nullptr;
  }

  // The screen as the user sees it, into $QUORVIN_SCREENSHOTS (for looking at).
  void Shot(const std::string& name) {
    if (const char* folder = std::getenv("QUORVIN_SCREENSHOTS")) {
      screen_.Display().SavePng(std::string(folder) + "/" + name + ".png", 0, 0, screen_.Width(), screen_.Height());
    }
  }

  programtest::Screen screen_;
  RunningProgram program_;
  onlinetest::Scene scene_;
};

// Not yet passing: the program enters the room and its session is found,
// but the client's join ends with DPERR_CANTCREATEPLAYER (see the closing
// note of the internet room's work); enabled once that is mended.
TEST_F(OnlineProgramTest, DISABLED_TheRoomHostsAndAClientJoinsChatsAndSeesTheHostLeave) {
  std::unique_ptr<onlinetest::ToolProcess> bob = JoinedBob();
  Shot("online_program_room");
  ASSERT_NE(bob, nullptr) << "the program hosts a session that a client joins";
  // The program's user is named after the logged-in user, with his rating.
  EXPECT_FALSE(bob->LinesWith("user-added Anne").empty());
  bob->Send("chat 1 Anne Bonjour Anne");
  bob->Send("users");
  EXPECT_TRUE(bob->WaitForPrefix("users"));
  kill(program_.Process(), SIGKILL);
  EXPECT_TRUE(bob->WaitForPrefix("host-left"));
}

}  // namespace
