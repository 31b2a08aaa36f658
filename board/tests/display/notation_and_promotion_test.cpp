// The notation window and the promotion dialog on the X display over a
// rendered board: the move list follows the game's changes (appending,
// stepping, a move after stepping back, games black starts, the navigation
// lock), its layouts by size with a screenshot each ($QUORVIN_SCREENSHOTS);
// the promotion buttons wear the pieces of the side to move at the set's
// cell size plus 10, and only a button chooses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "WinControls.h"
#include "WinDialogs.h"
#include "WinModules.h"
#include "gui_setup.h"
#include "dib.h"
#include "game_clock.h"
#include "game_flow.h"
#include "game_time.h"
#include "game_moves.h"
#include "notation_window.h"
#include "on_screen_board.h"
#include "promotion_dialog.h"
#include "skinned_toolkit.h"
#include "win32_helpers.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

using boarddisplay::OnScreenBoard;

constexpr UINT kGameChanged = 0x8103;

// The board with the skinned controls of the game's dialogs and its font.
class SkinnedBoard : public OnScreenBoard {
 protected:
  void SetUp() override {
    OnScreenBoard::SetUp();
    if (IsSkipped()) return;
    InitCommonControls();
    skin_ = LoadLibraryA("GUIResourceFR.dll");
    ASSERT_NE(skin_, nullptr);
    ASSERT_TRUE(toolkit_.Up(skin_));
    if (hChessFont == nullptr) hChessFont = createSimpleFont("Quorvin", 10, 800, 0);
    if (hChessHugeFont == nullptr) hChessHugeFont = createSimpleFont("Quorvin", 22, 800, 0);
  }
  void TearDown() override {
    if (skin_ != nullptr) {
      toolkit_.Down();
      FreeLibrary(skin_);
    }
    OnScreenBoard::TearDown();
  }

 private:
  HMODULE skin_ = nullptr;
  frametest::SkinnedToolkit toolkit_;
};

class NotationWindowTest : public SkinnedBoard {
 protected:
  void SetUp() override {
    SkinnedBoard::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(mldCreate(nullptr, hInstApp), -1);
    ASSERT_EQ(mldCreate(rendered_->RoomWindow(), hInstApp), 0);
    window_ = mwGetWindow(notation::kWindowId);
    ASSERT_NE(window_, nullptr) << "dialog 114 registers as managed window 6";
    SetWindowPos(window_, nullptr, 700, 60, 300, 520, SWP_NOZORDER);
    Wyndle::ShowWindow(window_, SW_SHOW);
    Changed(gamechange::kResumed);
  }
  void TearDown() override {
    if (window_ != nullptr && IsWindow(window_)) mldDestroy(window_);
    EXPECT_EQ(mwGetWindow(notation::kWindowId), nullptr) << "unregistered";
    SkinnedBoard::TearDown();
  }
  void Changed(int code) {
    SendMessageA(window_, kGameChanged, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(game_));
    Pump([] { return false; }, std::chrono::milliseconds(60));
  }
  // Plays coordinate moves, each announced as the game model announces it.
  void Play(std::initializer_list<const char*> moves) {
    for (const char* move : moves) {
      ASSERT_TRUE(gametext::play(game_, {move})) << move;
      Changed(gamechange::kNewMove);
    }
  }
  tagMLDLGDATA& Data() { return *mldData(window_); }
  int Selected() { return static_cast<int>(SendMessageA(GetDlgItem(window_, notation::kList), LB_GETCURSEL, 0, 0)); }
  int Rows() { return static_cast<int>(SendMessageA(GetDlgItem(window_, notation::kList), LB_GETCOUNT, 0, 0)); }
  void Shot(const std::string& name) {
    const char* folder = std::getenv("QUORVIN_SCREENSHOTS");
    if (folder == nullptr) return;
    RECT rect{};
    GetWindowRect(window_, &rect);
    Pump([] { return false; }, std::chrono::milliseconds(300));
    display_.SavePng(std::string(folder) + "/" + name + ".png", rect.left, rect.top - 22, rect.right - rect.left,
                     rect.bottom - rect.top + 22);
  }

  HWND window_ = nullptr;
};

TEST_F(NotationWindowTest, TheListFollowsTheGame) {
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(Selected(), LB_ERR) << "at the start position no row is selected";
  Play({"e2e4"});
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(Selected(), 0);
  Play({"e7e5", "g1f3"});
  EXPECT_EQ(Rows(), 2);
  EXPECT_EQ(Data().moveCount, 3);
  EXPECT_STREQ(Data().rows[1]->whiteText, "Nf3") << Data().rows[1]->whiteText;
  // Stepping back and forward moves the selection only.
  ASSERT_EQ(gameHandleTakeback(game_, 1), 0);
  Changed(gamechange::kTakeback);
  ASSERT_EQ(gameHandleTakeback(game_, 1), 0);
  Changed(gamechange::kTakeback);
  EXPECT_EQ(Data().currentPosition, 1);
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(Rows(), 2) << "the moves after stay, drawn as future";
  ASSERT_EQ(gameHandleReplayMove(game_, 1, 0), 0);
  Changed(gamechange::kReplay);
  EXPECT_EQ(Data().currentPosition, 2);
  // A move after stepping back rebuilds from the tree.
  Play({"b1c3"});
  EXPECT_EQ(Data().moveCount, 3);
  ASSERT_EQ(Rows(), 2);
  EXPECT_STREQ(Data().rows[1]->whiteText, "Nc3") << "the old third move is gone";
  // A locked list puts a clicked selection back.
  mldEnableNavigation(window_, 0);
  SendMessageA(GetDlgItem(window_, notation::kList), LB_SETCURSEL, 0, 0);
  ASSERT_EQ(Selected(), 0);
  SendMessageA(window_, WM_COMMAND, MAKEWPARAM(notation::kList, LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(window_, notation::kList)));
  EXPECT_EQ(gameMoveCurrentIndex(game_), 3) << "the game stays";
  EXPECT_EQ(Selected(), 1);
  mldEnableNavigation(window_, 1);
  // A step that is not possible leaves the game.
  SendMessageA(window_, WM_COMMAND, notation::kForward, 0);
  EXPECT_EQ(gameMoveCurrentIndex(game_), 3);
  Shot("notation_window_format3");
}

TEST_F(NotationWindowTest, ReplayButtonsStepAndStopAtTheEnds) {
  ASSERT_TRUE(gametext::play(game_, {"e2e4", "e7e5", "g1f3"}));
  services_.window = window_;  // the game's changes reach the notation window
  Changed(gamechange::kResumed);
  ASSERT_EQ(Data().currentPosition, 3);
  SendMessageA(window_, WM_COMMAND, notation::kStart, 0);
  Pump([] { return false; }, std::chrono::milliseconds(100));
  ASSERT_EQ(gameMoveCurrentIndex(game_), 0);
  ASSERT_EQ(Data().currentPosition, 0);
  // Forward replay: a move every two seconds, then it stops by itself.
  SendMessageA(window_, WM_COMMAND, notation::kPlayForwards, 0);
  EXPECT_TRUE(Pump([&] { return Data().currentPosition == 3; }, std::chrono::seconds(30)));
  Pump([] { return false; }, std::chrono::milliseconds(2500));
  EXPECT_EQ(gameMoveCurrentIndex(game_), 3) << "stopped at the end";
  // Backward replay, then the stop button.
  SendMessageA(window_, WM_COMMAND, notation::kPlayBackwards, 0);
  EXPECT_TRUE(Pump([&] { return Data().currentPosition == 2; }, std::chrono::seconds(30)));
  SendMessageA(window_, WM_COMMAND, notation::kStop, 0);
  Pump([] { return false; }, std::chrono::milliseconds(2500));
  EXPECT_EQ(gameMoveCurrentIndex(game_), 2) << "stopped";
  // One back and one forward, then the end.
  SendMessageA(window_, WM_COMMAND, notation::kBack, 0);
  EXPECT_EQ(Data().currentPosition, 1);
  SendMessageA(window_, WM_COMMAND, notation::kForward, 0);
  EXPECT_EQ(Data().currentPosition, 2);
  SendMessageA(window_, WM_COMMAND, notation::kEnd, 0);
  EXPECT_EQ(gameMoveCurrentIndex(game_), 3);
  services_.window = Board().GetBoardWindow();
}

std::uint32_t gNow = 0;
std::uint32_t InjectedNow() { return gNow; }

TEST_F(NotationWindowTest, TheRunningClockShowsWholeSecondsUnlessClocksAreOff) {
  setGameTimeSource(&InjectedNow);
  gNow = 1000;
  for (tag_PLAYER* player : {&game_->white, &game_->black}) {
    player->clockType = 3;
    player->clockTime = 300000;
  }
  GTCstartGameClocks(game_);
  Changed(gamechange::kResumed);
  EXPECT_STREQ(Data().white.clock.text, "00:00") << "a whole-game clock shows the time used";
  // As the room timer does: the clocks, then the notation clock.
  gNow = 2600;
  GTCtimerProc(gNow);
  mldUpdateClock(window_, 0);
  EXPECT_STREQ(Data().white.clock.text, "00:01");
  gNow = 62000;
  GTCtimerProc(gNow);
  mldUpdateClock(window_, 0);
  EXPECT_STREQ(Data().white.clock.text, "01:01");
  EXPECT_STREQ(Data().black.clock.text, "00:00") << "only the side to move runs";
  game_->flags |= notation::kClocksOffFlag;
  gNow = 125000;
  GTCtimerProc(gNow);
  mldUpdateClock(window_, 1);
  EXPECT_STREQ(Data().white.clock.text, "01:01") << "clocks off never change";
  setGameTimeSource(nullptr);
}

TEST_F(NotationWindowTest, AGameBlackStartsBeginsWithAnEmptyWhiteCell) {
  game_ = games_.keep(gametext::gameFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 7"));
  setCurrentGame(game_);
  Changed(gamechange::kResumed);
  Play({"e7e5", "g1f3"});
  ASSERT_EQ(Rows(), 2);
  EXPECT_STREQ(Data().rows[0]->whiteText, "");
  EXPECT_STREQ(Data().rows[0]->blackText, "e5");
  EXPECT_STREQ(Data().rows[1]->whiteText, "Nf3");
  EXPECT_EQ(Data().firstMoveNumber, 7);
  EXPECT_EQ(Selected(), 1);
}

TEST_F(NotationWindowTest, EachFormatByItsSize) {
  Play({"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"});
  const struct {
    int width, height;
    const char* name;
  } sizes[] = {{300, 520, "notation_window_format3"}, {420, 90, "notation_window_format2"},
               {620, 56, "notation_window_format1"}};
  for (const auto& size : sizes) {
    SetWindowPos(window_, nullptr, 80, 80, size.width, size.height, SWP_NOZORDER);
    Pump([] { return false; }, std::chrono::milliseconds(100));
    RECT client{};
    GetClientRect(window_, &client);
    const NotationLayout layout = mldOnSize(window_, 0, client.right, client.bottom);
    EXPECT_EQ(layout.listShown, size.name == std::string("notation_window_format3")) << size.name;
    EXPECT_EQ(Data().white.name.visible, 1) << size.name;
    Shot(size.name);
  }
}

// ---- The promotion dialog ------------------------------------------------------

class PromotionDialogTest : public SkinnedBoard {};

// Ends the dialog the way a closing window does, without a button.
void CALLBACK CloseFromOutside(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (hKnightButton != nullptr) EndDialog(GetParent(hKnightButton), 2);
}

TEST_F(PromotionDialogTest, ClosingWithoutAButtonLeavesNoChoice) {
  hKnightButton = nullptr;
  SetTimer(nullptr, 0, 300, &CloseFromOutside);
  EXPECT_EQ(DoPromotionDlg(hInstApp, rendered_->RoomWindow()), promotion::kNoChoice);
  EXPECT_EQ(hKnightButton, nullptr) << "the dialog ran and let its buttons go";
}

TEST_F(PromotionDialogTest, ButtonsWearThePiecesOfTheSideToMove) {
  game_ = games_.keep(gametext::gameFromFen("4k3/8/8/8/8/8/p7/4K3 b - - 0 1"));
  setCurrentGame(game_);
  HWND dialog = CreateDialogParamA(hInstApp, "Promotion", rendered_->RoomWindow(), &PromotionDlgProc, 0);
  ASSERT_NE(dialog, nullptr);
  const int width = Board().GetChessSetWidth() + 10, height = Board().GetChessSetHeight() + 10;
  RECT knight{}, bishop{};
  GetWindowRect(hKnightButton, &knight);
  GetWindowRect(hBishopButton, &bishop);
  EXPECT_EQ(knight.right - knight.left, width);
  EXPECT_EQ(knight.bottom - knight.top, height);
  EXPECT_EQ(bishop.left - knight.right, 5);
  // The face of the queen button, as the dialog made it, against a black
  // queen drawn the same way.
  BITMAPINFOHEADER* expected = dibCreateWithColors(width, height, 24);
  const RECT whole{0, 0, width, height};
  drawButton(expected, &whole, 0);
  Board().ExportPiece(reinterpret_cast<BITMAPINFO*>(expected), 1, 1, 5, 5);
  auto* shown = reinterpret_cast<BITMAPINFOHEADER*>(
      SendMessageA(hQueenButton, BM_SETIMAGE, 0, reinterpret_cast<LPARAM>(expected)));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(std::memcmp(dibPixelBase(shown), dibPixelBase(expected), expected->biSizeImage), 0)
      << "a black queen on the face";
  SendMessageA(hQueenButton, BM_SETIMAGE, 0, reinterpret_cast<LPARAM>(shown));
  dibDelete(expected);
  SendMessageA(dialog, WM_COMMAND, promotion::kRookButton, 0);
  EXPECT_EQ(Promotion, 2);
  DestroyWindow(dialog);
}

}  // namespace
