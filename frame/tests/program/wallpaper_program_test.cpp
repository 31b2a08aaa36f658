// The wallpaper dialog in the built program, driven through the X server
// as a user drives it: a room's wallpaper is changed to a gradient through
// Affichage > Papier peint, the program ends and starts again, and the
// dialog opened again in that room shows the gradient chosen. Screenshots
// go to $QUORVIN_SCREENSHOTS when set.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "program_session.h"
#include "running_program.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Where things are on the 1280 x 1024 screen: the lobby's "Salle des
// enfants" button (a room that has the start-up menu), "Affichage" in the
// menu bar and its "Papier peint..." item; in the wallpaper dialog, the
// gradient's button, the top colour's red field, the bottom colour's red
// field and OK.
constexpr int kKidsRoomX = 551, kKidsRoomY = 546;
constexpr int kDisplayMenuX = 379, kDisplayMenuY = 10;
constexpr int kWallpaperItemX = 397, kWallpaperItemY = 87;
constexpr int kGradientX = 470, kGradientY = 280;
constexpr int kTopRedX = 560, kTopRedY = 312;
constexpr int kBottomRedX = 629, kBottomRedY = 312;
constexpr int kOkX = 779, kOkY = 461;
// The top red field's face, its text included.
constexpr int kFieldLeft = 531, kFieldTop = 303, kFieldWidth = 58, kFieldHeight = 19;

class WallpaperProgramTest : public programtest::ProgramSessionTest {
 protected:
  // The user logs in by himself at each start.
  void SetUp() override {
    ProgramSessionTest::SetUp();
    programtest::LogInAtStart(home_.Root());
  }
  void Click(int x, int y) {
    screen_.Display().Click(x, y);
    std::this_thread::sleep_for(1500ms);
  }
  // From the lobby into the kids' room, then Affichage > Papier peint.
  void OpenTheWallpaperDialog() {
    Click(kKidsRoomX, kKidsRoomY);
    Click(kDisplayMenuX, kDisplayMenuY);
    Click(kWallpaperItemX, kWallpaperItemY);
  }
  std::vector<std::uint32_t> TopRedField() {
    return screen_.Display().ShownPixels(kFieldLeft, kFieldTop, kFieldWidth, kFieldHeight);
  }
};

TEST_F(WallpaperProgramTest, TheChosenGradientSurvivesARestart) {
  std::vector<std::uint32_t> fresh, typed;
  {
    auto program = Start();
    std::this_thread::sleep_for(2s);
    OpenTheWallpaperDialog();
    Shot("wallpaper_dialog_fresh");
    fresh = TopRedField();
    // A gradient whose top red is 10: the field's text replaced by typing.
    Click(kGradientX, kGradientY);
    Click(kTopRedX, kTopRedY);
    for (int k = 0; k < 4; ++k) screen_.Display().Key("End");
    for (int k = 0; k < 4; ++k) screen_.Display().Key("BackSpace");
    screen_.Display().TypeLetter('1');
    screen_.Display().TypeLetter('0');
    // The caret leaves the field before it is looked at.
    Click(kBottomRedX, kBottomRedY);
    Shot("wallpaper_dialog_typed");
    typed = TopRedField();
    EXPECT_NE(typed, fresh) << "the field shows what was typed";
    Click(kOkX, kOkY);
    EndFromOutside(*program);
  }
  auto program = Start();
  std::this_thread::sleep_for(2s);
  OpenTheWallpaperDialog();
  Shot("wallpaper_dialog_after_restart");
  EXPECT_EQ(TopRedField(), typed) << "the gradient chosen before the restart";
  screen_.Display().Key("Escape");
  std::this_thread::sleep_for(1s);
  EndFromOutside(*program);
}

}  // namespace
