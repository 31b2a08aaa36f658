// The built program's menus, its Quit and About, and the Command key held
// at start, driven through the X server as a user drives them: clicks and
// keys of the test extension, what the screen shows, and the program's
// exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

#include "running_program.h"

namespace {

using namespace std::chrono_literals;

// Where the menu bar's titles stand on the screen, and the rows of a
// pulled-down menu (the first item, the separator below it, the items after).
constexpr int kBarY = 10;
constexpr int kApplicationMenuX = 38;
constexpr int kFirstItemY = 33;
constexpr int kSeparatorY = 46;
constexpr int kThirdItemY = 59;
constexpr int kItemX = 60;
constexpr int kMenuFaceX = 12;
// A point of the about box's white text panel, in the middle of the screen
// over the application window, whose wallpaper is grey there.
constexpr int kAboutProbeX = 640, kAboutProbeY = 330;
// The about box's text panel and its OK button, from the box's client
// corner.
constexpr int kAboutPanelLeft = 190, kAboutPanelWidth = 260, kAboutPanelHeight = 410;
constexpr int kAboutOkX = 134, kAboutOkY = 350;
// The options dialog's "show at the next start" box.
constexpr int kShowAtStartX = 327, kShowAtStartY = 553;

bool IsDark(std::uint32_t colour) {
  return (colour >> 16 & 0xFF) < 0x60 && (colour >> 8 & 0xFF) < 0x60 && (colour & 0xFF) < 0x60;
}

class ProgramMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen_.IsOpen()) << "the test needs an X display";
    // The login step: the lobby shows without the login dialog.
    programtest::LogInAtStart(home_.Root());
  }
  // Starts the program and waits for the options dialog.
  std::unique_ptr<programtest::RunningProgram> StartToTheDialog() {
    auto program = std::make_unique<programtest::RunningProgram>(QUORVIN_APP_PROGRAM, home_);
    EXPECT_TRUE(program->Started());
    EXPECT_TRUE(programtest::WaitUntil([&] { return shown_.ShowsTheOptionsDialog(); }, 120s));
    return program;
  }
  // Starts the program, confirms the options dialog and waits for the
  // application window.
  std::unique_ptr<programtest::RunningProgram> StartToTheWindow() {
    auto program = StartToTheDialog();
    screen_.PressReturnAt(shown_.MiddleX(), shown_.MiddleY());
    EXPECT_TRUE(programtest::WaitUntil([&] { return shown_.ShowsTheApplicationWindow(); }, 120s));
    return program;
  }
  // A click on the menu's title, then on its item at that height.
  void Choose(int titleX, int itemY) {
    screen_.Display().Click(titleX, kBarY);
    ASSERT_TRUE(programtest::WaitUntil([&] { return MenuShows(); }, 30s));
    screen_.Display().Click(kItemX, itemY);
  }
  // Whether a menu is pulled down from the bar (its face shows left of its
  // first item's text).
  bool MenuShows() const {
    const std::uint32_t colour = screen_.ShownPixel(kMenuFaceX, kFirstItemY);
    return colour == 0xF7F7F7 || colour == 0xF8F8F8;
  }
  // In the application window the game asks before it ends; the user
  // answers "Oui".
  void AnswerYesToTheCloseQuestion() {
    ASSERT_TRUE(programtest::WaitUntil([&] { return shown_.ShowsTheCloseQuestion(); }, 60s)) << "the question";
    screen_.Display().Click(shown_.YesX(), shown_.YesY());
  }
  bool ShowsTheAboutBox() const { return screen_.ShownPixel(kAboutProbeX, kAboutProbeY) == 0xFFFFFF; }
  // The about box's client corner on the screen, found from the probe
  // point by walking to the white panel's left and top edges.
  std::pair<int, int> AboutBoxCorner() const {
    int left = kAboutProbeX, top = kAboutProbeY;
    while (left > 0 && screen_.ShownPixel(left - 1, kAboutProbeY) == 0xFFFFFF) --left;
    while (top > 0 && screen_.ShownPixel(kAboutProbeX, top - 1) == 0xFFFFFF) --top;
    return {left - kAboutPanelLeft, top};
  }
  // The about box's text panel as shown.
  std::vector<std::uint32_t> AboutPanel(std::pair<int, int> corner) {
    return screen_.Display().ShownPixels(corner.first + kAboutPanelLeft, corner.second, kAboutPanelWidth,
                                         kAboutPanelHeight);
  }

  programtest::Screen screen_;
  programtest::ProgramScreen shown_{screen_};
  programtest::ProgramHome home_;
};

// Quit from the application menu, by its item or by Ctrl+Q, ends the
// program with status 0, in its options dialog and in its window.
TEST_F(ProgramMenusTest, QuitByTheMenuOrCtrlQEndsTheProgram) {
  const struct {
    const char* name;
    bool inTheWindow;
    bool byKey;
  } cases[] = {{"menu in the dialog", false, false},
               {"Ctrl+Q in the dialog", false, true},
               {"menu in the window", true, false},
               {"Ctrl+Q in the window", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto program = c.inTheWindow ? StartToTheWindow() : StartToTheDialog();
    if (c.byKey) {
      screen_.Display().Key("q", {"Control_L"});
    } else {
      Choose(kApplicationMenuX, kThirdItemY);
    }
    if (c.inTheWindow) AnswerYesToTheCloseQuestion();
    EXPECT_EQ(program->WaitForExit(120s), 0);
  }
}

// The application menu shows its separator as a line and Quit's key beside
// it; Escape closes the menu; Down and Return choose About, whose box
// shows over the window until its OK.
TEST_F(ProgramMenusTest, TheApplicationMenuIsDrawnAndAnswersItsKeys) {
  auto program = StartToTheWindow();
  screen_.Display().Click(kApplicationMenuX, kBarY);
  ASSERT_TRUE(programtest::WaitUntil([&] { return MenuShows(); }, 30s));
  const std::uint32_t line = screen_.ShownPixel(kItemX, kSeparatorY);
  EXPECT_TRUE((line & 0xFF) >= 0xC4 && (line & 0xFF) <= 0xD4 && line == (line & 0xFF) * 0x010101u)
      << "a grey separator line, not " << std::hex << line;
  bool dashDrawn = false;
  for (int x = 18; x < 32; ++x) dashDrawn = dashDrawn || IsDark(screen_.ShownPixel(x, kSeparatorY));
  EXPECT_FALSE(dashDrawn) << "no \"-\" item";
  int keyPixels = 0;
  for (int x = 130; x < 186; ++x) {
    for (int y = kThirdItemY - 6; y <= kThirdItemY + 6; ++y) keyPixels += IsDark(screen_.ShownPixel(x, y)) ? 1 : 0;
  }
  EXPECT_GT(keyPixels, 20) << "Ctrl+Q beside Quit";

  screen_.Display().Key("Escape");
  EXPECT_TRUE(programtest::WaitUntil([&] { return !MenuShows(); }, 30s)) << "Escape closes the menu";

  const std::uint32_t window = screen_.ShownPixel(kAboutProbeX, kAboutProbeY);
  ASSERT_FALSE(ShowsTheAboutBox()) << "the window alone";
  screen_.Display().Click(kApplicationMenuX, kBarY);
  ASSERT_TRUE(programtest::WaitUntil([&] { return MenuShows(); }, 30s));
  screen_.Display().Key("Down");
  screen_.Display().Key("Return");
  ASSERT_TRUE(programtest::WaitUntil([&] { return ShowsTheAboutBox(); }, 30s)) << "About shows its box";
  // The text rises through the white panel while the box waits: some of
  // its pixels are dark (text) and they move.
  const std::pair<int, int> corner = AboutBoxCorner();
  std::vector<std::uint32_t> panel = AboutPanel(corner);
  EXPECT_TRUE(programtest::WaitUntil(
      [&] {
        std::vector<std::uint32_t> now = AboutPanel(corner);
        const bool moved = now != panel && std::any_of(now.begin(), now.end(), IsDark);
        panel = std::move(now);
        return moved;
      },
      60s))
      << "the about text scrolls";
  // OK shows whole, below the picture, and closes the box.
  screen_.Display().Click(corner.first + kAboutOkX, corner.second + kAboutOkY);
  EXPECT_TRUE(programtest::WaitUntil([&] { return screen_.ShownPixel(kAboutProbeX, kAboutProbeY) == window; }, 30s))
      << "OK closes it";
  screen_.Display().Key("q", {"Control_L"});
  AnswerYesToTheCloseQuestion();
  EXPECT_EQ(program->WaitForExit(120s), 0);
}

// A user who unticked "show at the next start" gets the options dialog back
// by holding Ctrl (the Command key) while the program starts.
TEST_F(ProgramMenusTest, CtrlHeldAtTheStartBringsTheOptionsDialogBack) {
  {
    auto program = StartToTheDialog();
    screen_.Display().Click(kShowAtStartX, kShowAtStartY);
    std::this_thread::sleep_for(300ms);
    screen_.PressReturnAt(shown_.MiddleX(), shown_.MiddleY());
    ASSERT_TRUE(programtest::WaitUntil([&] { return shown_.ShowsTheApplicationWindow(); }, 120s));
    screen_.Display().Key("q", {"Control_L"});
    AnswerYesToTheCloseQuestion();
    ASSERT_EQ(program->WaitForExit(120s), 0);
  }
  {
    programtest::RunningProgram program(QUORVIN_APP_PROGRAM, home_);
    EXPECT_TRUE(programtest::WaitUntil([&] { return shown_.ShowsTheApplicationWindow(); }, 120s))
        << "no dialog without Ctrl";
    screen_.Display().Key("q", {"Control_L"});
    AnswerYesToTheCloseQuestion();
    ASSERT_EQ(program.WaitForExit(120s), 0);
  }
  screen_.Display().KeyDown("Control_L", true);
  programtest::RunningProgram program(QUORVIN_APP_PROGRAM, home_);
  const bool dialog = programtest::WaitUntil([&] { return shown_.ShowsTheOptionsDialog(); }, 120s);
  screen_.Display().KeyDown("Control_L", false);
  EXPECT_TRUE(dialog) << "Ctrl held at the start";
  screen_.PressEscapeAt(shown_.MiddleX(), shown_.MiddleY());
  EXPECT_EQ(program.WaitForExit(120s), 0);
}

}  // namespace
