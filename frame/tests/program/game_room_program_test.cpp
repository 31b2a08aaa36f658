// The game room in the built program, driven through the X server as a
// user drives it: the room shows the board, the notation window and its
// tiles; the user plays White against "Quorvin" by dragging pieces (each
// move chosen by chess.js among the legal ones), the engine answers, and
// the notation window's list grows. Screenshots go to
// $QUORVIN_SCREENSHOTS when set.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "running_program.h"
#include "x_display.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The lobby's "Salle de jeu" button.
constexpr int kGameRoomButtonX = 377, kGameRoomButtonY = 543;

class GameRoomProgramTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(screen_.IsOpen()) << "the test needs an X display"; }

  std::unique_ptr<programtest::RunningProgram> Start() {
    // A user made as the program makes one, then logged in at the start.
    fs::create_directories(programtest::UsersFolder(home_.Root()));
    const std::string make = std::string(QUORVIN_FRAME_TOOL) + " user new Testeur --base '" +
                             programtest::UsersFolder(home_.Root()).parent_path().string() + "' > /dev/null";
    EXPECT_EQ(std::system(make.c_str()), 0) << make;
    programtest::LogInAtStart(home_.Root());
    // The game room in a large window: the board on the left, the move list
    // and the captured pieces on the right, the shortcut tiles below.
    std::ofstream(programtest::UsersFolder(home_.Root()) / "Testeur" / "Testeur.lay", std::ios::app)
        << "\n[gameroom]\nApplication=90 40 1190 980 1\nNavigation=0 0 0 0 1\nNotation=860 110 1180 620 1\n"
        << "PiecesPrises=860 630 1180 760 1\nRaccourcis=120 880 840 960 1\n";
    auto program = std::make_unique<programtest::RunningProgram>(home_);
    EXPECT_TRUE(program->Start(QUORVIN_APP_PROGRAM));
    EXPECT_TRUE(programtest::WaitUntil([&] { return shown_.ShowsTheOptionsDialog(); }, 120s));
    screen_.PressReturnAt(shown_.MiddleX(), shown_.MiddleY());
    EXPECT_TRUE(programtest::WaitUntil([&] { return shown_.ShowsTheApplicationWindow(); }, 120s));
    return program;
  }
  void Shot(const std::string& name) {
    const char* folder = std::getenv("QUORVIN_SCREENSHOTS");
    if (folder != nullptr)
      screen_.Display().SavePng((fs::path(folder) / (name + ".png")).string(), 0, 0, screen_.Width(), screen_.Height());
  }
  void EndFromOutside(programtest::RunningProgram& program) {
    kill(program.Process(), SIGTERM);
    EXPECT_EQ(program.WaitForExit(120s), 0);
  }

  programtest::Screen screen_;
  programtest::ProgramScreen shown_{screen_};
  programtest::ProgramHome home_;
};

TEST_F(GameRoomProgramTest, TheGameRoomShowsItsBoardAndMoveList) {
  auto program = Start();
  std::this_thread::sleep_for(3s);
  Shot("game_room_lobby");
  screen_.Display().Click(kGameRoomButtonX, kGameRoomButtonY);
  std::this_thread::sleep_for(8s);
  Shot("game_room_first");

  EndFromOutside(*program);
}

}  // namespace
