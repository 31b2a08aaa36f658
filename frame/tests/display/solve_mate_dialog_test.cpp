// The solve-for-mate dialog on a real display over "k7/8/2K5/8/8/8/8/7R w"
// in the game room: the depth page with the side to play, the search's
// status lines, the first verdict fixing the solution (later lines and a
// second finish change nothing), the move page playing the solution and
// then disabling its button, the board taking no input while it is open,
// the clocks paused and resumed, and Cancel closing it.
#include <gtest/gtest.h>

#include <string>

#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "app_window.h"
#include "chess_board.h"
#include "chess_rules.h"
#include "display_suites.h"
#include "environment.h"
#include "frame_services.h"
#include "game_clock.h"
#include "game_list.h"
#include "game_moves.h"
#include "game_record.h"
#include "game_status.h"
#include "main_loop.h"
#include "move_text_reading.h"
#include "on_screen_frame.h"
#include "room_record.h"
#include "rooms.h"
#include "solve_mate_dialog.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

using namespace std::chrono_literals;

class SolveMateDialogTest : public frametest::OnScreenFrame {
 protected:
  void SetUp() override {
    OnScreenFrame::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(initAppEnvironment(), 1);
    installFrameServices();
    mwInitWindowManagement();
    ASSERT_EQ(registerAppWindow(), 1);
    ASSERT_NE(createAppWindow(), nullptr);
    ASSERT_TRUE(registerRoomWindow());
    ASSERT_EQ(initRoomData(), 1);
    ASSERT_NE(createRoomWindow(), nullptr);
    ASSERT_NE(selectRoom(roomid::kGame), 0);
    _ROOM* room = roomGetRoom(roomid::kGame);
    if (room->board == nullptr) room->board = new ChessBoard(roomid::kGame);
    Board88Type board{};
    std::uint8_t side = 0x10;
    int moveNumber = 1;
    ASSERT_EQ(eForsytheToBoard("k7/8/2K5/8/8/8/8/7R w - - 0 1", board, side, moveNumber), kForsytheOk);
    tag_PLAYER white{}, black{};
    white.role = kRoleWhite;
    black.role = kRoleBlack;
    white.clockType = black.clockType = 0;
    white.clockTime = black.clockTime = 300000;
    game_ = gameCreate(0x100, nullptr, &white, &black, nullptr, &board, nullptr, side, 1, 0);
    ASSERT_NE(game_, nullptr);
    addGameToGameList(game_, roomid::kGame);
    setCurrentGame(game_);
  }
  void TearDown() override {
    if (HWND dialog = solveDialog()) DestroyWindow(dialog);
    if (pAppEnv != nullptr) {
      clearGameList();
      destroyAllRoomData();
      if (IsWindow(hWndApp)) DestroyWindow(hWndApp);
      MSG leftover{};
      while (PeekMessageA(&leftover, nullptr, 0, 0, PM_REMOVE)) {
      }
      unregisterRoomWindow();
      unregisterAppWindow();
      hWndApp = appWindow_;
      mwInitWindowManagement();
      terminateAppEnvironment();
    }
    OnScreenFrame::TearDown();
  }
  static void Send(int code, const void* record) {
    SendMessageA(solveDialog(), kSolveMessage, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(record));
  }
  static std::string Status() { return frametest::TextOf(GetDlgItem(solveDialog(), kSolveStatusText)); }
  // The mentor's thinking line as the game model hands it on.
  void Post(std::int32_t ply, std::int32_t score, const char* pv) {
    ENGINE_POST& post = game_->third.lastPost;
    post = ENGINE_POST{};
    post.ply = ply;
    post.score = score;
    std::snprintf(post.pv, sizeof post.pv, "%s", pv);
    Send(solvecode::kPost, &post);
  }
  tag_GAME* game_ = nullptr;
};

TEST_F(SolveMateDialogTest, TheFirstVerdictFixesTheSolutionWhichTheMovePagePlaysToTheEnd) {
  GTCtimeOutEnd(game_);
  const bool stoppedBefore = GTCAreClocksStopped(game_);
  ASSERT_EQ(solveForMate(game_), 1);
  HWND dialog = solveDialog();
  ASSERT_NE(dialog, nullptr);
  PumpFor(100ms);
  EXPECT_TRUE(Wyndle::IsWindowVisible(solveDepthPage()));
  EXPECT_FALSE(Wyndle::IsWindowVisible(solveMovePage()));
  EXPECT_EQ(frametest::TextOf(GetDlgItem(solveDepthPage(), kSolveDepthText)), "Les Blancs jouent et matent en :");
  EXPECT_EQ(SendMessageA(dialog, 0x380, 0, 0), 4);
  // The board takes no input meanwhile; it still follows the game.
  ChessBoard* board = roomGetRoom(roomid::kGame)->board;
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->CallHook(WM_LBUTTONDOWN, 0, 0), 1);
  EXPECT_EQ(board->CallHook(0x8103, 9, 0), 0);
  if (!stoppedBefore) {
    EXPECT_TRUE(GTCAreClocksStopped(game_)) << "the clocks pause";
  }
  ExpectMatchesGolden(dialog, "solve_mate_dialog");
  // Search: the move page shows with its button disabled.
  Click(GetDlgItem(solveDepthPage(), IDOK));
  EXPECT_TRUE(PumpUntil([&] { return Wyndle::IsWindowVisible(solveMovePage()) != 0; }));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(solveMovePage(), IDOK)));
  Post(1000, 50, "h1h7");
  EXPECT_EQ(Status(), "depth=1, nodes=0");
  ENGINE_STAT stat{};
  stat.nodes = 777;
  Send(solvecode::kStatus, &stat);
  EXPECT_EQ(Status(), "depth=1, nodes=777");
  // The search's own finish gives the verdict: mate in two.
  game_->third.lastPost.score = 9997;
  std::snprintf(game_->third.lastPost.pv, sizeof game_->third.lastPost.pv, "%s", "c6b6 a8b8 h1h8");
  Send(solvecode::kEvaluate, nullptr);
  EXPECT_EQ(Status(), frametest::Latin1("Mat en 2 trouvé."));
  EXPECT_EQ(solveSolutionLength(), 3);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(solveMovePage(), IDOK)));
  // Later lines and a second finish change nothing.
  Post(9000, 9999, "h1h2 a8b8");
  Send(solvecode::kEvaluate, nullptr);
  EXPECT_EQ(solveSolutionLength(), 3);
  EXPECT_EQ(Status(), frametest::Latin1("Mat en 2 trouvé."));
  for (int move = 1; move <= 3; ++move) {
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(solveMovePage(), IDOK)));
    Click(GetDlgItem(solveMovePage(), IDOK));
    EXPECT_TRUE(PumpUntil([&] { return gameMoveCount(game_) == move; })) << move;
  }
  const CHESSMOVE* played = gameMoveGetByIndex(game_, 3);
  ASSERT_NE(played, nullptr);
  EXPECT_EQ(played->to, 0x07);  // h8
  EXPECT_EQ(gameStatusLegalMoveCount(&game_->board, game_->side), 0) << "black is mated";
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(solveMovePage(), IDOK)));
  // Closing restores the board's hook and the clocks (the game-over box
  // of the mate may stand over the dialog).
  SendMessageA(solveMovePage(), WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(PumpUntil([&] { return solveDialog() == nullptr; }));
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(board->CallHook(WM_LBUTTONDOWN, 0, 0), 0);
  EXPECT_EQ(GTCAreClocksStopped(game_), stoppedBefore);
}

TEST_F(SolveMateDialogTest, ALineDeeperThanAskedEndsTheSearchWithoutAMateAndCancelCloses) {
  ASSERT_EQ(solveForMate(game_), 1);
  PumpFor(100ms);
  HWND spin = GetDlgItem(solveDepthPage(), kSolveDepthSpin);
  SendMessageA(spin, 0x8654, 2, 0);  // the spin edit's value: 2
  Click(GetDlgItem(solveDepthPage(), IDOK));
  EXPECT_TRUE(PumpUntil([&] { return Wyndle::IsWindowVisible(solveMovePage()) != 0; }));
  Post(3000, 120, "h1h7 a8b8");
  EXPECT_EQ(Status(), "depth=2, nodes=0");
  Post(5000, 150, "h1h7 a8b8");
  EXPECT_EQ(Status(), frametest::Latin1("Aucun mat trouvé."));
  EXPECT_EQ(solveSolutionLength(), 0);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(solveMovePage(), IDOK)));
  Click(GetDlgItem(solveMovePage(), IDCANCEL));
  EXPECT_TRUE(PumpUntil([&] { return solveDialog() == nullptr; }));
  EXPECT_EQ(gameMoveCount(game_), 0);
}

}  // namespace
