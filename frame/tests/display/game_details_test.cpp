// The game-details dialog on a real display, clicked and typed through the
// X server's test extension: one table of what a user does and the answer
// the dialog gives, with what the template game holds afterwards; the
// pages as the user sees them against golden pictures.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "app_window.h"
#include "chess_rules.h"
#include "data_slots.h"
#include "environment.h"
#include "game_details.h"
#include "game_list.h"
#include "game_record.h"
#include "gui_setup.h"
#include "on_screen_frame.h"
#include "personality_editor_window.h"
#include "rooms.h"
#include "skinned_toolkit.h"
#include "startup_standins.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

// One step of a user: what is done, then what shows once it has taken
// effect (the next step waits for it).
using Step = frametest::UserStep;

// The squares of the odds board as the rules page shows them.
struct Square {
  int file, row;
};
constexpr Square kA1{0, 7}, kA8{0, 0}, kE1{4, 7};
// The combo box's selected entry (the toolkit's header meets a second GUID
// beside the game records).
constexpr UINT kComboGetSelection = 0x0147;

class GameDetailsTest : public frametest::OnScreenFrame {
 protected:
  void SetUp() override {
    OnScreenFrame::SetUp();
    app_->LinkBuilt("QV256FR.dll");
    ASSERT_EQ(initAppEnvironment(), 1);
    mwInitWindowManagement();
    ASSERT_EQ(registerAppWindow(), 1);
    ASSERT_NE(createAppWindow(), nullptr);
    hInst256Res = LoadLibraryA("QV256FR.dll");
    ASSERT_NE(hInst256Res, nullptr);
    // The GUI resource module, as GUI set-up leaves it: the person and
    // computer buttons find their pictures there.
    hCGUIRes = skin_;
    // The game the dialog's template comes from: Alice (a person) has
    // white at the bottom, the computer plays black at the top; 40 moves
    // in two hours each.
    tag_PLAYER white{}, black{};
    std::snprintf(white.name, sizeof white.name, "Alice");
    std::snprintf(black.name, sizeof black.name, "Ariane");
    black.type = 1;
    white.role = 1;
    for (tag_PLAYER* player : {&white, &black}) {
      player->clockType = 1;
      player->clockTime = 7200000;
      player->clockMoves = 40;
    }
    game_ = gameCreate(0x100 | 0x20000000, nullptr, &white, &black, nullptr, nullptr, nullptr, 0x10, 1, 0);
    ASSERT_NE(game_, nullptr);
    addGameToGameList(game_, 1);
    setCurrentGame(game_);
    template_ = *game_;
    computer_ = game_->black.name;
  }
  void TearDown() override {
    removeGameFromGameList(game_);
    gameDestroy(game_);
    clearGameList();
    if (hInst256Res != nullptr) FreeLibrary(hInst256Res);
    hInst256Res = nullptr;
    hCGUIRes = nullptr;
    EndTheProgramsAppWindow();
    mwInitWindowManagement();
    terminateAppEnvironment();
    OnScreenFrame::TearDown();
  }

  // Runs the dialog on the template; the steps run one after the other
  // once it shows, each when the previous one's effect shows. A step whose
  // effect does not show within a generous deadline fails and cancels.
  int Run(std::vector<Step> steps) {
    RunSteps(std::move(steps), &gameDetailsDialog,
             [] { PostMessageA(gameDetailsDialog(), WM_COMMAND, IDCANCEL, 0); });
    return gameDetails(&template_);
  }

 public:
  using OnScreenFrame::Click;
  using OnScreenFrame::x_;
  static HWND Item(int page, int id) { return GetDlgItem(page < 0 ? gameDetailsDialog() : gameDetailsPage(page), id); }
  static bool Visible(int page, int id) { return Wyndle::IsWindowVisible(Item(page, id)) != 0; }
  static std::string Text(int page, int id) {
    char text[300] = {};
    GetWindowTextA(Item(page, id), text, sizeof text);
    return text;
  }
  Step ClickOn(int page, int id, std::function<bool()> shown = [] { return true; }) {
    return {[this, page, id] { Click(Item(page, id)); }, std::move(shown)};
  }
  Step Tab(int index) {
    return {[this, index] {
              const RECT tab = frametest::TabScreenRect(Item(-1, 1605), index);
              x_.Click((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
            },
            [index] { return Wyndle::IsWindowVisible(gameDetailsPage(index)) != 0; }};
  }
  // A click at a point of the rules page (client pixels).
  Step ClickRules(int x, int y, std::function<bool()> shown) {
    return {[this, x, y] {
              POINT point{x, y};
              ClientToScreen(gameDetailsPage(2), &point);
              x_.Click(point.x, point.y);
            },
            std::move(shown)};
  }
  Step ClickSquare(Square square, std::function<bool()> shown) {
    return ClickRules(kOddsBoardLeft + kOddsSquare * square.file + kOddsSquare / 2,
                      kOddsBoardTop + kOddsSquare * square.row + kOddsSquare / 2, std::move(shown));
  }
  // The template's start board at the square, as the dialog leaves it.
  std::uint8_t& StartSquare(Square square) { return template_.startBoard[16 * square.row + square.file]; }
  static Step Ok() {
    return {[] { PostMessageA(gameDetailsDialog(), WM_COMMAND, IDOK, 0); }};
  }
  Step ClickOk() { return ClickOn(-1, IDOK); }
  // A few turns of the loop: the clicks sent before have been handled.
  static std::function<bool()> After(int turns) {
    auto left = std::make_shared<int>(turns);
    return [left] { return --*left <= 0; };
  }

  tag_GAME* game_ = nullptr;
  tag_GAME template_{};
  std::string computer_;  // the computer's name as the game holds it
};

TEST_F(GameDetailsTest, ANullTemplateIsCancelledWithoutADialog) {
  EXPECT_EQ(gameDetails(nullptr), details::kCancelled);
}

// What a user does in the dialog and the answer it gives, with what the
// template holds then.
TEST_F(GameDetailsTest, EachChangeAnswersItsBits) {
  struct Case {
    const char* name;
    std::function<std::vector<Step>(GameDetailsTest&)> steps;
    int answer;
    std::function<void(GameDetailsTest&)> check;
  };
  const auto nothing = [](GameDetailsTest&) {};
  const std::vector<Case> cases = {
      {"OK untouched", [](GameDetailsTest& t) { return std::vector<Step>{t.ClickOk()}; }, 0, nothing},
      {"Cancel", [](GameDetailsTest& t) { return std::vector<Step>{t.ClickOn(-1, IDCANCEL)}; }, details::kCancelled,
       nothing},
      {"the a1 rook taken off",
       [](GameDetailsTest& t) {
         return std::vector<Step>{t.Tab(2), t.ClickSquare(kA1, [&t] { return t.StartSquare(kA1) == 0; }), t.ClickOk()};
       },
       details::kOddsPosition, nothing},
      {"the a1 rook taken off and put back",
       [](GameDetailsTest& t) {
         return std::vector<Step>{t.Tab(2), t.ClickSquare(kA1, [&t] { return t.StartSquare(kA1) == 0; }),
                                  t.ClickSquare(kA1, [&t] { return t.StartSquare(kA1) != 0; }), t.ClickOk()};
       },
       0, [](GameDetailsTest& t) { EXPECT_EQ(t.StartSquare(kA1), 0x10 | 2); }},
      // With a8 empty the board still takes clicks: the rook comes back.
      {"the a8 rook taken off and put back",
       [](GameDetailsTest& t) {
         return std::vector<Step>{t.Tab(2), t.ClickSquare(kA8, [&t] { return t.StartSquare(kA8) == 0; }),
                                  t.ClickSquare(kA8, [&t] { return t.StartSquare(kA8) != 0; }), t.ClickOk()};
       },
       0, [](GameDetailsTest& t) { EXPECT_EQ(t.StartSquare(kA8), 0x20 | 2); }},
      {"a click on the white king",
       [](GameDetailsTest& t) { return std::vector<Step>{t.Tab(2), t.ClickSquare(kE1, After(10)), t.ClickOk()}; }, 0,
       [](GameDetailsTest& t) { EXPECT_EQ(t.StartSquare(kE1), 0x10); }},
      // Left of the a-file and above rank 8 is outside the board.
      {"clicks beside the board",
       [](GameDetailsTest& t) {
         return std::vector<Step>{t.Tab(2), t.ClickRules(kOddsBoardLeft - 6, kOddsBoardTop + 7 * kOddsSquare + 9, After(10)),
                                  t.ClickRules(kOddsBoardLeft + 9, kOddsBoardTop - 6, After(10)), t.ClickOk()};
       },
       0,
       [](GameDetailsTest& t) {
         EXPECT_NE(t.StartSquare(kA1), 0);
         EXPECT_NE(t.StartSquare(kA8), 0);
       }},
      // Black (the top) computer to person and back: the computer's name
      // returns, the name typed in between is the top's person name.
      {"computer, person, computer",
       [](GameDetailsTest& t) {
         auto typed = std::make_shared<std::string>();
         return std::vector<Step>{
             t.ClickOn(-1, 1622, [] { return !Visible(-1, 1624); }),
             t.ClickOn(-1, 1621, [] { return GetFocus() == Item(-1, 1621); }),
             {[&t] {
                for (char c : std::string("zoe")) t.x_.TypeLetter(c);
              },
              [typed] {
                *typed = Text(-1, 1621);
                return typed->find("zoe") != std::string::npos;
              }},
             t.ClickOn(-1, 1623, [&t] { return Text(-1, 1621) == t.computer_; }),
             t.ClickOn(-1, 1622, [typed] { return Text(-1, 1621) == *typed; }),
             t.ClickOn(-1, 1623, [&t] { return Text(-1, 1621) == t.computer_; }), t.ClickOk()};
       },
       0, [](GameDetailsTest& t) { EXPECT_EQ(t.template_.black.name, t.computer_); }},
      // Time per move, chosen with the keyboard in the type list after
      // "different" was ticked: one time for both, the bottom's fields and
      // "different" hidden; both clocks change to 10 s a move.
      {"time per move",
       [](GameDetailsTest& t) {
         return std::vector<Step>{
             t.Tab(1), t.ClickOn(1, 1615, [] { return Visible(1, 1612); }),
             {[] { SetFocus(Item(1, 1616)); }, [] { return GetFocus() != nullptr; }},
             {[&t] { t.x_.Key("Down"); },
              [] {
                return SendMessageA(Item(1, 1616), kComboGetSelection, 0, 0) == 1 && !Visible(1, 1612) &&
                       !Visible(1, 1613) && !Visible(1, 1615) && IsDlgButtonChecked(gameDetailsPage(1), 1614) != 0;
              }},
             t.ClickOk()};
       },
       details::kWhiteClock | details::kBlackClock,
       [](GameDetailsTest& t) {
         for (const tag_PLAYER* player : {&t.template_.white, &t.template_.black}) {
           EXPECT_EQ(player->clockType, 2u);
           EXPECT_EQ(player->clockTime, 10000u);
         }
       }},
      // Flip with the swap box: Alice stays at the bottom and plays black.
      {"flip with swap",
       [](GameDetailsTest& t) {
         return std::vector<Step>{t.ClickOn(0, 1631, [] { return IsDlgButtonChecked(gameDetailsPage(0), 1631) != 0; }),
                                  t.ClickOn(0, 20183, [&t] { return Text(-1, 1621) == t.computer_; }),
                                  t.ClickOk()};
       },
       details::kWhitePlayer | details::kBlackPlayer | details::kFlipBoard,
       [](GameDetailsTest& t) {
         EXPECT_STREQ(t.template_.black.name, "Alice");
         EXPECT_EQ(t.template_.black.type, 0);
         EXPECT_EQ(t.template_.white.name, t.computer_);
         EXPECT_EQ(t.template_.white.role, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    template_ = *game_;
    EXPECT_EQ(Run(c.steps(*this)), c.answer);
    c.check(*this);
  }
}

// Each page as the user sees it, against its golden picture.
TEST_F(GameDetailsTest, EachPageLooksAsDrawn) {
  std::vector<Step> steps;
  for (int page = 0; page < 3; ++page) {
    steps.push_back(Tab(page));
    steps.push_back({[this, page] {
      ExpectMatchesGolden(gameDetailsDialog(), "game_details_page_" + std::to_string(page));
    }});
  }
  steps.push_back(ClickOn(-1, IDCANCEL));
  EXPECT_EQ(Run(steps), details::kCancelled);
}

// The edit button beside the computer opens the personality editor on the
// computer's personality.
TEST_F(GameDetailsTest, TheComputersPersonalityOpensInTheEditor) {
  auto shown = std::make_shared<std::string>();
  std::vector<Step> steps{
      ClickOn(-1, 1640,
              [shown] {
                const HWND editor = personalityEditorDialog();
                if (editor == nullptr || Wyndle::IsWindowVisible(editor) == 0) return false;
                *shown = Text(-1, 1621);
                char name[64] = {};
                GetWindowTextA(GetDlgItem(editor, 2310), name, sizeof name);
                return name == *shown;
              }),
      {[] { PostMessageA(personalityEditorDialog(), WM_COMMAND, IDCANCEL, 0); },
       [] { return personalityEditorDialog() == nullptr; }},
      ClickOn(-1, IDCANCEL)};
  EXPECT_EQ(Run(steps), details::kCancelled);
  EXPECT_EQ(*shown, computer_);
}

}  // namespace
