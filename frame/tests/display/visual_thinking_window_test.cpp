// The visual thinking window on a real display over a listed game: the
// board at the end of the chosen engine's line as posts come, frozen and
// stepped through the line with the navigation buttons (nothing beyond its
// ends), a mentor post of the same depth with a worse score ignored, a line
// that yields no move leaving the picture, the board and its turn light
// turned with the room's board, the switch to the mentor when the chosen
// side stops being an engine, and the window's look.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "WinControls.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "chess_board.h"
#include "chess_rules.h"
#include "data_slots.h"
#include "display_suites.h"
#include "environment.h"
#include "frame_services.h"
#include "game_flow.h"
#include "game_list.h"
#include "game_mentor.h"
#include "game_record.h"
#include "on_screen_frame.h"
#include "room_record.h"
#include "rooms.h"
#include "visual_thinking_window.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

using namespace std::chrono_literals;

constexpr UINT kGameChanged = 0x8103;

// The board after the moves (coordinate notation) from the initial position.
Board88Type BoardAfter(std::initializer_list<std::pair<int, int>> moves) {
  Board88Type board{};
  eSetupInitialBoard(board);
  for (const auto& [from, to] : moves) {
    board[to] = board[from];
    board[from] = 0;
  }
  return board;
}
bool SameBoard(const Board88Type& a, const Board88Type& b) {
  for (int square = 0; square < 128; square += (square % 16 == 7) ? 9 : 1)
    if (a[square] != b[square]) return false;
  return true;
}

constexpr int kE2 = 0x64, kE4 = 0x44, kE7 = 0x14, kE5 = 0x34, kG1 = 0x76, kF3 = 0x55, kD2 = 0x63, kD4 = 0x43,
              kC2 = 0x62, kC4 = 0x42;

class VisualThinkingWindowTest : public frametest::OnScreenFrame {
 protected:
  void SetUp() override {
    OnScreenFrame::SetUp();
    if (IsSkipped()) return;
    app_->LinkBuilt("QV256FR.dll");
    ASSERT_EQ(initAppEnvironment(), 1);
    installFrameServices();
    mwInitWindowManagement();
    hInst256Res = LoadLibraryA("QV256FR.dll");
    ASSERT_NE(hInst256Res, nullptr);
    tag_PLAYER white{}, black{};
    std::snprintf(white.name, sizeof white.name, "Ariane");
    std::snprintf(black.name, sizeof black.name, "Bruno");
    white.type = black.type = kPlayerComputer;
    white.role = kRoleWhite;
    game_ = gameCreate(0x100, nullptr, &white, &black, nullptr, nullptr, nullptr, 0x10, 1, 0);
    ASSERT_NE(game_, nullptr);
    addGameToGameList(game_, 1);
    setCurrentGame(game_);
    game_->third.type = kPlayerComputer;
    ASSERT_EQ(visualThinkingDlgCreate(appWindow_, hInstApp), 0);
    window_ = mwGetWindow(kMwVisualThinkingWindow);
    ASSERT_NE(window_, nullptr);
    SetWindowPos(window_, HWND_TOP, 240, 200, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE);
    mwWindowInfo(kMwShow, kMwVisualThinkingWindow, kMwShowShow);
    PumpFor(50ms);
  }
  void TearDown() override {
    if (pAppEnv != nullptr) {
      visualThinkingDlgDestroy(window_);
      clearGameList();
      if (hInst256Res != nullptr) FreeLibrary(hInst256Res);
      hInst256Res = nullptr;
      mwInitWindowManagement();
      terminateAppEnvironment();
    }
    OnScreenFrame::TearDown();
  }
  // A thinking line of the player's engine, as the game model records it
  // and tells the window.
  void Post(tag_PLAYER& player, const char* pv, std::int32_t ply, std::int32_t score) {
    ENGINE_POST& post = player.lastPost;
    post = ENGINE_POST{};
    post.ply = ply;
    post.score = score;
    post.time = 100;
    std::snprintf(post.pv, sizeof post.pv, "%s", pv);
    visualThinkingDlgUpdateBestLine(window_, &game_->id);
    PumpFor(30ms);
  }
  void Press(int id) {
    Click(GetDlgItem(window_, id));
    PumpFor(30ms);
  }
  VTDLGDATA& Data() { return *vtdDataOf(window_); }
  bool Shows(std::initializer_list<std::pair<int, int>> moves) { return SameBoard(Data().lineBoard, BoardAfter(moves)); }
  bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(window_, id)) != 0; }
  bool Checked(int id) { return IsDlgButtonChecked(window_, id) == BST_CHECKED; }

  tag_GAME* game_ = nullptr;
  HWND window_ = nullptr;
};

TEST_F(VisualThinkingWindowTest, ItFollowsTheChosenEngineAndStepsThroughTheFrozenLine) {
  EXPECT_TRUE(Checked(kVtdMentor));
  EXPECT_FALSE(Enabled(kVtdFollow));
  EXPECT_FALSE(Enabled(kVtdBack));
  Press(kVtdWhite);
  EXPECT_TRUE(Checked(kVtdWhite));
  EXPECT_EQ(Data().source, kVtdSourceWhite);
  Post(game_->black, "d2d4", 3, 0);  // another engine's line changes nothing
  EXPECT_EQ(Data().length, 0);
  Post(game_->white, "e2e4 e7e5 g1f3", 3, 25);
  EXPECT_TRUE(Shows({{kE2, kE4}, {kE7, kE5}, {kG1, kF3}}));
  EXPECT_FALSE(Data().whiteToMove);
  ExpectMatchesGolden(window_, "visual_thinking_window");

  // Frozen, a new line changes nothing; the buttons step within the line.
  Press(kVtdFreeze);
  EXPECT_TRUE(Enabled(kVtdFollow));
  EXPECT_TRUE(Enabled(kVtdBack));
  Post(game_->white, "d2d4", 4, 30);
  EXPECT_EQ(Data().length, 3);
  Press(kVtdForward);  // at the end: nothing
  EXPECT_EQ(Data().index, 3);
  Press(kVtdBack);
  EXPECT_TRUE(Shows({{kE2, kE4}, {kE7, kE5}}));
  EXPECT_TRUE(Data().whiteToMove);
  Press(kVtdToStart);
  EXPECT_TRUE(Shows({}));
  Press(kVtdBack);  // at the start: nothing
  EXPECT_EQ(Data().index, 0);
  Press(kVtdForward);
  EXPECT_TRUE(Shows({{kE2, kE4}}));
  Press(kVtdToEnd);
  EXPECT_EQ(Data().index, 3);

  // Following again, it shows the engine's last line at once.
  Press(kVtdFollow);
  PumpUntil([&] { return Data().length == 1; });
  EXPECT_TRUE(Shows({{kD2, kD4}}));
  EXPECT_FALSE(Enabled(kVtdBack));
}

TEST_F(VisualThinkingWindowTest, AMentorPostOfTheSameDepthShowsOnlyWhenItScoresBetter) {
  game_->mentorMode |= mentormode::kMonitor;
  struct Case {
    const char* pv;
    std::int32_t ply, score;
    int from, to;  // the move the board shows afterwards
  };
  const Case cases[] = {
      {"e2e4", 5, 30, kE2, kE4},
      {"d2d4", 5, 10, kE2, kE4},   // white to move: lower is worse, ignored
      {"c2c4", 5, 40, kC2, kC4},   // better: shown
      {"d2d4", 6, -50, kD2, kD4},  // deeper: shown whatever its score
      {"zz9", 7, 90, kD2, kD4},    // no move: the picture stays
  };
  for (const Case& step : cases) {
    Post(game_->third, step.pv, step.ply, step.score);
    EXPECT_TRUE(Shows({{step.from, step.to}})) << step.pv << " at ply " << step.ply;
  }
  // The line shown is still the one the frozen window steps through.
  Press(kVtdFreeze);
  Press(kVtdBack);
  EXPECT_TRUE(Shows({}));
  EXPECT_EQ(Data().index, 0);
}

TEST_F(VisualThinkingWindowTest, WhenTheChosenSideStopsBeingAnEngineTheWindowSwitchesToTheMentor) {
  Press(kVtdBlack);
  EXPECT_TRUE(Checked(kVtdBlack));
  game_->black.type = kPlayerHuman;
  SendMessageA(window_, kGameChanged, gamechange::kResumed, reinterpret_cast<LPARAM>(game_));
  EXPECT_EQ(Data().source, kVtdSourceMentor);
  EXPECT_TRUE(Checked(kVtdMentor));
  EXPECT_FALSE(Enabled(kVtdBlack));
  EXPECT_TRUE(Enabled(kVtdWhite));
}

// Brightness of a shown pixel (0xRRGGBB): lit lamps are bright, dark ones not.
int Brightness(std::uint32_t pixel) { return (pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF); }

TEST_F(VisualThinkingWindowTest, TurnedWithTheRoomsBoardItShowsWhiteAtTheTopAndLightsTheTopLamp) {
  ChessBoard board(roomid::kGame);
  _ROOM room{};
  room.id = roomid::kGame;
  room.board = &board;
  pAppEnv->currentRoom = &room;
  const auto lamps = [&] {
    POINT top{ptTurnlights.x + 7, ptTurnlights.y + 12}, bottom{ptTurnlights.x + 7, ptTurnlights.y + 69};
    ClientToScreen(window_, &top);
    ClientToScreen(window_, &bottom);
    x_.Sync();
    return std::pair<int, int>{Brightness(x_.ShownPixel(top.x, top.y)), Brightness(x_.ShownPixel(bottom.x, bottom.y))};
  };
  // The square at the top left of the shown board: a8's rook unturned,
  // h1's turned; black and white pieces differ most in their brightness.
  const auto topLeftPiece = [&] {
    POINT at{kVtdBoardLeft + 3 + 8, kVtdBoardTop + 3 + 12};
    ClientToScreen(window_, &at);
    return Brightness(x_.ShownPixel(at.x, at.y));
  };
  InvalidateRect(window_, nullptr, TRUE);
  PumpFor(100ms);
  const auto [topUnturned, bottomUnturned] = lamps();
  EXPECT_GT(bottomUnturned, topUnturned) << "white to move, white at the bottom";
  const int blackRook = topLeftPiece();

  board.GetSettings()->blackOnBottom = 1;
  SendMessageA(window_, 0x810D, 1, 0);
  PumpFor(100ms);
  const auto [topTurned, bottomTurned] = lamps();
  EXPECT_GT(topTurned, bottomTurned) << "white to move, white at the top";
  EXPECT_GT(topLeftPiece(), blackRook + 60) << "a white rook at the top left";
  pAppEnv->currentRoom = nullptr;
  SendMessageA(window_, 0x810D, 1, 0);
}

}  // namespace
