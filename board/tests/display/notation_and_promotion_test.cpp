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
#include <vector>

#include "CarbonEvents.h"
#include "MacWindows.h"
#include "WinControls.h"
#include "WinDialogs.h"
#include "WinModules.h"
#include "gui_setup.h"
#include "dib.h"
#include "game_clock.h"
#include "game_flow.h"
#include "game_time.h"
#include "game_moves.h"
#include "game_test_support.h"
#include "data_slots.h"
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
    // The 256-colour library holds the variation markers.
    if (resLibraryHandle(dataslot::k256ColourLibrary) == nullptr) {
      ASSERT_EQ(resLibraryInit("QV256FR.dll", dataslot::k256ColourLibrary), 1);
      ownsLibrary_ = true;
    }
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
    if (ownsLibrary_) dataFileFreeAll();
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
  bool ownsLibrary_ = false;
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

// Answers the next popup menu from inside its tracking loop: once the
// menu shows, the keys are pressed through the X server.
class MenuAnswer {
 public:
  MenuAnswer(xtest::XDisplay& display, std::vector<std::string> keys) : display_(display), keys_(std::move(keys)) {
    InstallEventLoopTimer(GetCurrentEventLoop(), 0.1, 0.1, &MenuAnswer::Fire, this, &timer_);
  }
  ~MenuAnswer() {
    if (timer_ != nullptr) RemoveEventLoopTimer(timer_);
  }
  MenuAnswer(const MenuAnswer&) = delete;
  MenuAnswer& operator=(const MenuAnswer&) = delete;
  bool Shown() const { return shown_; }

 private:
  static void Fire(EventLoopTimerRef, void* data) {
    auto* answer = static_cast<MenuAnswer*>(data);
    if (answer->shown_ || GetFrontWindowOfClass(kHelpWindowClass, true) == nullptr) return;
    answer->shown_ = true;
    for (const std::string& key : answer->keys_) answer->display_.Key(key);
    answer->display_.Sync();
  }
  xtest::XDisplay& display_;
  std::vector<std::string> keys_;
  bool shown_ = false;
  EventLoopTimerRef timer_ = nullptr;
};

// The screen point of a row's marker (white's column) or move text.
POINT RowPoint(HWND window, const tagMLDLGDATA& data, int row, bool marker) {
  const HWND list = GetDlgItem(window, notation::kList);
  const int x = marker ? data.whiteX + data.markerWidth / 2 : data.whiteX + data.markerWidth + 8;
  POINT point{x, row * data.itemHeight + data.itemHeight / 2};
  ClientToScreen(list, &point);
  return point;
}

// A click on a variation marker opens the menu of the move's alternatives
// (chosen by the keys: the first, which becomes the main line); a click on
// the move's text only selects it.
TEST_F(NotationWindowTest, AClickOnAMarkerOpensTheVariationMenuAndOnTheTextSelectsOnly) {
  ASSERT_TRUE(gametext::play(game_, {"d2d4", "d7d5", "c2c4"}));
  // e4 beside d4: an alternative of the first move.
  ASSERT_TRUE(gameMoveNth(game_, 0));
  CHESSMOVE e4{};
  for (const CHESSMOVE& move : gametest::legalMoves(game_->board, game_->side))
    if (move.from == 0x64 && move.to == 0x44) e4 = move;
  ASSERT_EQ(gameMoveAddAppended(game_, &e4), 1);
  gameMoveBack(game_);
  ASSERT_TRUE(gameMoveNth(game_, 3));
  services_.window = window_;
  Changed(gamechange::kResumed);
  ASSERT_EQ(Rows(), 2);
  ASSERT_EQ(Data().rows[0]->whiteHasAlternatives, 1);
  Shot("notation_window_variation_marker");
  // On the text of the first move: the game goes there, no menu.
  {
    MenuAnswer answer(display_, {"Escape"});
    const POINT text = RowPoint(window_, Data(), 0, false);
    display_.Click(text.x, text.y);
    EXPECT_TRUE(Pump([&] { return gameMoveCurrentIndex(game_) == 1; }, std::chrono::seconds(20)));
    Pump([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_FALSE(answer.Shown()) << "no menu over the text";
    EXPECT_EQ(Data().variationEntries, 0);
  }
  // On its marker: the menu lists e4; the keys choose it.
  MenuAnswer answer(display_, {"Down", "Return"});
  const POINT marker = RowPoint(window_, Data(), 0, true);
  display_.Click(marker.x, marker.y);
  EXPECT_TRUE(Pump([&] { return answer.Shown(); }, std::chrono::seconds(20))) << "the variation menu shows";
  EXPECT_TRUE(Pump([&] { return Rows() == 1 && std::strcmp(Data().rows[0]->whiteText, "e4") == 0; },
                   std::chrono::seconds(20)))
      << "the alternative became the line";
  EXPECT_EQ(Data().variationEntries, 0);
  services_.window = Board().GetBoardWindow();
}

// A long game (1,000 half-moves) whose first move has 50 alternatives: the
// list holds every row, marks the alternatives and its variation menu
// lists all 50; choosing one rebuilds the list on that line.
TEST_F(NotationWindowTest, AThousandHalfMovesWithFiftyAlternativesAtAMove) {
  game_ = games_.keep(gametext::gameFromFen("7k/R7/2B1Q3/8/8/8/3N4/4K3 w - - 0 1"));
  setCurrentGame(game_);
  std::vector<std::string> line;
  for (int cycle = 0; cycle < 250; ++cycle)
    for (const char* move : {"a7a8", "h8h7", "a8a7", "h7h8"}) line.push_back(move);
  ASSERT_TRUE(gametext::play(game_, line));
  ASSERT_TRUE(gameMoveNth(game_, 0));
  int added = 0;
  for (CHESSMOVE move : gametest::legalMoves(game_->board, game_->side)) {
    if (added == 50 || (move.from == 0x10 && move.to == 0x00)) continue;
    ASSERT_EQ(gameMoveAddAppended(game_, &move), 1);
    gameMoveBack(game_);
    ++added;
  }
  ASSERT_EQ(added, 50);
  ASSERT_TRUE(gameMoveNth(game_, 1000));
  services_.window = window_;
  Changed(gamechange::kResumed);
  EXPECT_EQ(Rows(), 500);
  EXPECT_EQ(Data().moveCount, 1000);
  EXPECT_EQ(Selected(), 499);
  EXPECT_EQ(Data().rows[0]->whiteHasAlternatives, 1);
  EXPECT_EQ(Data().rows[1]->whiteHasAlternatives, 0);
  EXPECT_STREQ(Data().rows[499]->blackText, "Kh8");
  SendMessageA(GetDlgItem(window_, notation::kList), LB_SETTOPINDEX, 0, 0);
  Pump([] { return false; }, std::chrono::milliseconds(200));
  int entries = 0;
  {
    MenuAnswer answer(display_, {"Escape"});
    const POINT marker = RowPoint(window_, Data(), 0, true);
    display_.Click(marker.x, marker.y);
    EXPECT_TRUE(Pump([&] { return answer.Shown(); }, std::chrono::seconds(20))) << "the variation menu shows";
    Pump([] { return false; }, std::chrono::milliseconds(300));
    entries = Data().variationEntries;
  }
  EXPECT_EQ(entries, 50) << "every alternative is an entry";
  EXPECT_EQ(gameMoveCurrentIndex(game_), 1) << "the game went to the marked move";
  // The last entry's alternative becomes the line: one move long.
  SendMessageA(window_, WM_COMMAND, notation::kFirstVariationCommand + 49, 0);
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(Data().moveCount, 1);
  EXPECT_STRNE(Data().rows[0]->whiteText, "Ra8+");
  services_.window = Board().GetBoardWindow();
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
