// The board settings dialog on a real display, clicked through the X
// server's test extension: every control to its settings word, the keys OK
// writes to the profile, Cancel, the 3D controls by the device's
// abilities, the page shown last, and the pages as the user sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Display3D.h"
#include "WinMessages.h"
#include "WinProfile.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "board_settings_dialog.h"
#include "chess_board.h"
#include "environment.h"
#include "game_list.h"
#include "game_text_test_support.h"
#include "menu_commands.h"
#include "on_screen_frame.h"
#include "rendered_board.h"
#include "room_record.h"
#include "settings.h"
#include "skinned_toolkit.h"
#include "win_main.h"

namespace {

constexpr int kTab = 5296;
constexpr int kAppearance = 0, kFunction = 1, k3D = 2;

// What the user does, then what must show before the next step.
struct Step {
  std::function<void()> act;
  std::function<bool()> shown = [] { return true; };
};

// A board's settings as a room keeps them, the words the dialog leaves
// alone (black at the bottom, the teach mode, blindfold) set apart.
_BOARD_SETTINGS StartSettings() {
  _BOARD_SETTINGS settings{};
  settings.blackOnBottom = 1;
  settings.turnLights = 1;
  settings.highlightMoves = 1;
  settings.boardCoordinates = 1;
  settings.announceCheck = 1;
  settings.slidingPieces = 1;
  settings.teachMode = 5262;
  settings.blindfold = 1;
  return settings;
}

class BoardSettingsDialogTest : public frametest::OnScreenFrame {
 protected:
  void SetUp() override {
    OnScreenFrame::SetUp();
    ASSERT_EQ(initAppEnvironment(), 1);
    std::fill_n(Display3D::GetCaps(), static_cast<int>(Display3D::kCapsWordCount), 0);
  }
  void TearDown() override {
    std::fill_n(Display3D::GetCaps(), static_cast<int>(Display3D::kCapsWordCount), 0);
    terminateAppEnvironment();
    OnScreenFrame::TearDown();
  }

  // Runs the dialog over the block; the steps run once it shows, each when
  // the previous one's effect shows (a step that never shows fails and
  // cancels).
  INT_PTR Run(_BOARD_SETTINGS* settings, std::vector<Step> steps) {
    auto script = std::make_shared<std::vector<Step>>(std::move(steps));
    auto next = std::make_shared<std::size_t>(0);
    auto acted = std::make_shared<bool>(false);
    auto since = std::make_shared<std::chrono::steady_clock::time_point>();
    WhileInsideTheLoop([=] {
      const HWND dialog = boardSettingsDialogWindow();
      if (dialog == nullptr || !Wyndle::IsWindowVisible(dialog)) return false;
      if (*next >= script->size()) return true;
      if (!*acted) {
        *acted = true;
        *since = std::chrono::steady_clock::now();
        (*script)[*next].act();
        return false;
      }
      if ((*script)[*next].shown()) {
        ++*next;
        *acted = false;
      } else if (std::chrono::steady_clock::now() - *since > std::chrono::seconds(30)) {
        ADD_FAILURE() << "step " << *next << " did not take effect";
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        return true;
      }
      return *next >= script->size();
    });
    return boardSettingsDialog(appWindow_, settings);
  }

  static HWND Control(int page, int id) { return GetDlgItem(boardSettingsPage(page), id); }
  static bool Checked(int page, int id) { return IsDlgButtonChecked(boardSettingsPage(page), id) == 1; }
  static bool Enabled(int page, int id) { return IsWindowEnabled(Control(page, id)) != 0; }
  static bool PageShown(int page) { return Wyndle::IsWindowVisible(boardSettingsPage(page)) != 0; }

  Step ShowTab(int index) {
    return {[this, index] {
              const RECT tab = frametest::TabScreenRect(GetDlgItem(boardSettingsDialogWindow(), kTab), index);
              x_.Click((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
            },
            [index] { return PageShown(index); }};
  }
  // A click on a control; for a check box or radio button its state flips
  // or turns on, which the next step waits for.
  Step ClickOn(int page, int id, bool expectChecked) {
    return {[this, page, id] { Click(Control(page, id)); },
            [page, id, expectChecked] { return Checked(page, id) == expectChecked; }};
  }
  Step ClickButton(int id) {
    return {[this, id] { Click(GetDlgItem(boardSettingsDialogWindow(), id)); }};
  }
  // The "board_settings" keys of the profile with their values, one
  // "key=value" a line, in the file's order.
  static std::string BoardSettingsSection() {
    const char* profile = envGetPrivateProfile();
    char keys[4096] = {};
    const DWORD length = GetPrivateProfileStringA("board_settings", nullptr, "", keys, sizeof keys, profile);
    std::string section;
    for (const char* key = keys; key < keys + length && *key != '\0'; key += std::strlen(key) + 1) {
      char value[64] = {};
      GetPrivateProfileStringA("board_settings", key, "", value, sizeof value, profile);
      section += std::string(key) + "=" + value + "\n";
    }
    return section;
  }
};

TEST_F(BoardSettingsDialogTest, ANullBlockAnswersCancelWithoutADialog) {
  EXPECT_EQ(boardSettingsDialog(appWindow_, nullptr), 0);
}

// Every control clicked as a user clicks it reaches its word on OK; the
// profile gets exactly the thirteen global keys.
TEST_F(BoardSettingsDialogTest, EveryControlReachesItsWordAndTheProfile) {
  std::int32_t* caps = Display3D::GetCaps();
  caps[Display3D::kCapsStencilShadows] = 1;
  caps[Display3D::kCapsBumpSupported] = 1;
  caps[Display3D::kCapsShadowLevels] = 2;
  _BOARD_SETTINGS settings = StartSettings();
  const INT_PTR answer = Run(&settings, {ShowTab(kAppearance),
                                         ClickOn(kAppearance, 510, false),
                                         ClickOn(kAppearance, 519, true),
                                         ClickOn(kAppearance, 304, true),
                                         ShowTab(kFunction),
                                         ClickOn(kFunction, 511, true),
                                         ClickOn(kFunction, 512, true),
                                         ClickOn(kFunction, 504, false),
                                         ClickOn(kFunction, 505, true),
                                         ClickOn(kFunction, 506, true),
                                         ClickOn(kFunction, 509, true),
                                         ShowTab(k3D),
                                         ClickOn(k3D, 513, true),
                                         ClickOn(k3D, 515, true),
                                         ClickOn(k3D, 516, true),
                                         ClickOn(k3D, 5298, true),
                                         ClickButton(IDOK)});
  EXPECT_EQ(answer, 1);
  _BOARD_SETTINGS expected = StartSettings();
  expected.turnLights = 0;
  expected.highlightMoves = 2;
  expected.boardCoordinates = 2;
  expected.quickEntry = 1;
  expected.twoClickMoves = 1;
  expected.announceCheck = 0;
  expected.announceOpenings = 1;
  expected.timestampAnnotation = 1;
  expected.slidingPieces = 2;
  expected.piecesFaceUser3D = 1;
  expected.piecesCanReflect3D = 1;
  expected.bumpMapping3D = 1;
  expected.shadowType3D = 1;
  EXPECT_EQ(std::memcmp(&settings, &expected, sizeof settings), 0) << "the block as the controls left it";
  EXPECT_EQ(BoardSettingsSection(),
            "turn_lights=0\nquick_entry=1\ntwo_click_moves=1\nannounce_check=0\nannounce_openings=1\n"
            "timestamp_annotation=1\nhighlight_moves=2\nsliding_pieces=2\nboard_coordinates=2\n"
            "3D_pieces_face_user=1\n3D_pieces_can_reflect=1\n3D_shadow_type=1\n3D_bump_mapping=1\n");
}

// The controls open showing the block's words.
TEST_F(BoardSettingsDialogTest, TheControlsShowTheBlock) {
  _BOARD_SETTINGS settings = StartSettings();
  settings.shadowType3D = 2;
  settings.quickEntry = 1;
  std::vector<std::pair<int, int>> checked, unchecked;
  Run(&settings, {{[&] {
                     for (auto [page, id] : std::vector<std::pair<int, int>>{
                              {kAppearance, 510}, {kAppearance, 518}, {kAppearance, 303}, {kFunction, 511},
                              {kFunction, 504}, {kFunction, 508}, {k3D, 5299}})
                       (Checked(page, id) ? checked : unchecked).emplace_back(page, id);
                     for (auto [page, id] : std::vector<std::pair<int, int>>{
                              {kAppearance, 517}, {kAppearance, 519}, {kAppearance, 302}, {kFunction, 512},
                              {kFunction, 505}, {kFunction, 507}, {k3D, 5297}, {k3D, 513}})
                       (Checked(page, id) ? checked : unchecked).emplace_back(page, id);
                     PostMessageA(boardSettingsDialogWindow(), WM_COMMAND, IDCANCEL, 0);
                   }}});
  EXPECT_EQ(checked.size(), 7u) << "the words' buttons are checked";
  EXPECT_EQ(unchecked.size(), 8u) << "the others are not";
}

// Cancel after changes leaves the block and the profile as they were.
TEST_F(BoardSettingsDialogTest, CancelChangesNeitherBlockNorProfile) {
  _BOARD_SETTINGS settings = StartSettings();
  const _BOARD_SETTINGS before = settings;
  const std::string profile = BoardSettingsSection();
  EXPECT_EQ(Run(&settings, {ShowTab(kAppearance), ClickOn(kAppearance, 510, false), ShowTab(kFunction),
                            ClickOn(kFunction, 512, true), ClickButton(IDCANCEL)}),
            0);
  EXPECT_EQ(std::memcmp(&settings, &before, sizeof settings), 0);
  EXPECT_EQ(BoardSettingsSection(), profile);
}

// Without a 3D device the reflection and bump-mapping boxes and the two
// shadow levels are disabled, and OK stores 0 for reflections and bump
// mapping whatever the block held.
TEST_F(BoardSettingsDialogTest, WithoutA3DDeviceTheDeviceOptionsAreOff) {
  _BOARD_SETTINGS settings = StartSettings();
  settings.piecesCanReflect3D = 1;
  settings.bumpMapping3D = 1;
  std::vector<bool> enabled;
  EXPECT_EQ(Run(&settings, {ShowTab(k3D),
                            {[&] {
                               for (int id : {515, 516, 5297, 5298, 5299}) enabled.push_back(Enabled(k3D, id));
                             }},
                            ClickButton(IDOK)}),
            1);
  EXPECT_EQ(enabled, (std::vector<bool>{false, false, true, false, false}));
  EXPECT_EQ(settings.piecesCanReflect3D, 0);
  EXPECT_EQ(settings.bumpMapping3D, 0);
  EXPECT_EQ(GetPrivateProfileIntA("board_settings", "3D_pieces_can_reflect", 7, envGetPrivateProfile()), 0u);
  EXPECT_EQ(GetPrivateProfileIntA("board_settings", "3D_bump_mapping", 7, envGetPrivateProfile()), 0u);
}

// The page shown when the dialog closed is the one it opens on.
TEST_F(BoardSettingsDialogTest, ThePageShownLastComesBack) {
  _BOARD_SETTINGS settings = StartSettings();
  Run(&settings, {ShowTab(k3D), ClickButton(IDCANCEL)});
  EXPECT_EQ(boardSettingsCurrentTab(), k3D);
  bool shown = false;
  Run(&settings, {{[&] { shown = PageShown(k3D) && !PageShown(kAppearance) && !PageShown(kFunction); }},
                  ClickButton(IDCANCEL)});
  EXPECT_TRUE(shown);
  Run(&settings, {ShowTab(kAppearance), ClickButton(IDCANCEL)});
}

// Each page as the user sees it.
TEST_F(BoardSettingsDialogTest, ThePagesLookAsDesigned) {
  std::int32_t* caps = Display3D::GetCaps();
  caps[Display3D::kCapsShadowLevels] = 1;
  _BOARD_SETTINGS settings = StartSettings();
  const char* names[] = {"board_settings_appearance", "board_settings_function", "board_settings_3d"};
  std::vector<Step> steps;
  for (int page : {kFunction, k3D, kAppearance}) {
    steps.push_back(ShowTab(page));
    steps.push_back({[this, page, &names] { ExpectMatchesGolden(boardSettingsDialogWindow(), names[page]); }});
  }
  steps.push_back(ClickButton(IDCANCEL));
  Run(&settings, steps);
}

// The board settings command over the room's board and a game whose last
// move is marked: after OK the board shows the new settings at once, the
// square names drawn and the last move marked by an arrow instead of its
// squares.
TEST_F(BoardSettingsDialogTest, TheBoardShowsTheNewSettingsAtOnce) {
  for (const char* file : {"fr_qvsets.idx", "fr_qvsets.dat", "qvxk.ttf"}) app_->LinkBuilt(file);
  RenderedBoard rendered(app_->Data(), "Noyer (petit)", "");
  ASSERT_TRUE(rendered.Ready()) << rendered.Error();
  char profile[] = "board_settings_test.ini";  // in the scratch folder
  pAppEnv->privateProfilePath = profile;
  _ROOM room{};
  room.id = 1;
  room.board = &rendered.Board();
  pAppEnv->currentRoom = &room;
  gametext::OwnedGames games;
  tag_GAME* game = games.keep(gametext::gameFromFen(""));
  ASSERT_TRUE(gametext::play(game, {"e2e4"}));
  setCurrentGame(game);
  ChessBoard& board = rendered.Board();
  _BOARD_SETTINGS& settings = *board.GetSettings();
  settings.highlightMoves = 1;
  settings.boardCoordinates = 0;
  const unsigned char e2 = 0x64, e4 = 0x44;
  board.SetupBoard(game->board.cell);
  board.HighlightMove(MLget(game->moveList), 0x10, 1);
  int width = 0, height = 0;
  const std::vector<std::uint32_t> before = rendered.Pixels(&width, &height);
  ASSERT_NE(board.GetSquareHighlight(e4) & highlight::kLastMove, 0);
  std::vector<Step> steps = {ShowTab(kAppearance), ClickOn(kAppearance, 519, true), ClickOn(kAppearance, 304, true),
                             ClickButton(IDOK)};
  auto script = std::make_shared<std::vector<Step>>(std::move(steps));
  auto next = std::make_shared<std::size_t>(0);
  auto acted = std::make_shared<bool>(false);
  WhileInsideTheLoop([=] {
    const HWND dialog = boardSettingsDialogWindow();
    if (dialog == nullptr || !Wyndle::IsWindowVisible(dialog)) return false;
    if (!*acted) {
      *acted = true;
      (*script)[*next].act();
      return false;
    }
    if (!(*script)[*next].shown()) return false;
    *acted = false;
    return ++*next >= script->size();
  });
  EXPECT_EQ(genericMenuHandler(appWindow_, 40030, 0), 1);
  EXPECT_EQ(settings.highlightMoves, 2);
  EXPECT_EQ(settings.boardCoordinates, 2);
  EXPECT_EQ(board.GetSquareHighlight(e2) & highlight::kLastMove, 0) << "no squares marked";
  EXPECT_EQ(board.GetSquareHighlight(e4) & highlight::kLastMove, 0);
  BoardArrows arrows{};
  board.GetArrows(&arrows);
  EXPECT_EQ(arrows.count, 1u) << "the last move's arrow";
  const std::vector<std::uint32_t> after = rendered.Pixels(&width, &height);
  EXPECT_NE(after, before) << "the board shows the change";
  if (const char* out = std::getenv("QUORVIN_GOLDEN_OUT"))
    writeBoardPng(std::filesystem::path(out) / "board_settings_board.png", after, width, height);
  setCurrentGame(nullptr);
  pAppEnv->currentRoom = nullptr;
}

}  // namespace
