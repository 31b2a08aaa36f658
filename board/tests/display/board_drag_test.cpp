// Moves made on the 2D board as a user makes them: the pointer pressed on
// a piece, moved in five steps and released over another square (and two
// clicks), through the X server's test extension, with the window's
// messages pumped until the game has the move; then what the server shows
// of the board is read back and compared with the renderer's picture.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "CDMModuleCG.h"
#include "CDisplayManager.h"
#include "CFRunLoop.h"
#include "MacWindows.h"
#include "ScreenSession.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "board_window.h"
#include "display_board_2d.h"
#include "environment.h"
#include "game_flow.h"
#include "game_list.h"
#include "game_text_test_support.h"
#include "rendered_board.h"
#include "room_record.h"
#include "x_display.h"

namespace {

// Game changes reach the board window as the frame sends them.
class WindowServices : public gametext::RoomServices {
 public:
  void notifyGameChanged(int code, tag_GAME* game, int) override {
    if (window != nullptr) SendMessageA(window, kGameChangedMessage, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(game));
  }
  HWND window = nullptr;
};

class BoardDragProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr || !display_.IsOpen()) GTEST_SKIP() << "no X display";
    session_ = sdlhost::ScreenSession::Open("Quorvin");
    if (session_ == nullptr) GTEST_SKIP() << "the X display cannot be opened";
    CDisplayManager::AddDMModule(kCDMModuleTypeCoreGraphics, new CDMModuleCG);
    CDisplayManager::SetScreenDevice(CDisplayRef(GetMainDevice()));
    rendered_ = std::make_unique<RenderedBoard>(QUORVIN_DATA_FOLDER, "Noyer (petit)", "");
    ASSERT_TRUE(rendered_->Ready()) << rendered_->Error();
    room_.id = 1;
    room_.board = &rendered_->Board();
    pAppEnv->currentRoom = &room_;
    services_.window = Board().GetBoardWindow();
    game_ = games_.keep(gametext::gameFromFen(""));
    setCurrentGame(game_);
    SendMessageA(Board().GetBoardWindow(), kGameChangedMessage, gamechange::kResumed, reinterpret_cast<LPARAM>(game_));
    Wyndle::ShowWindow(rendered_->RoomWindow(), SW_SHOW);
    UpdateWindow(rendered_->RoomWindow());
    Pump([] { return false; }, std::chrono::milliseconds(200));
  }
  void TearDown() override {
    setCurrentGame(nullptr);
    if (pAppEnv != nullptr) pAppEnv->currentRoom = nullptr;
    rendered_.reset();
    if (session_ == nullptr) return;
    CDisplayManager::RemoveDMModule(kCDMModuleTypeCoreGraphics);
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    session_.reset();
  }
  ChessBoard& Board() { return rendered_->Board(); }
  // The screen point of a square's centre.
  POINT Screen(unsigned char square) {
    POINT corners[4];
    const bool flipped = Board().GetSettings()->blackOnBottom != 0;
    const int row = square >> 4, file = square & 7;
    static_cast<DisplayBoard_2D*>(Board().GetRenderer())
        ->GetPointsForSquare(flipped ? 7 - row : row, flipped ? 7 - file : file, corners);
    POINT centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    ClientToScreen(Board().GetBoardWindow(), &centre);
    return centre;
  }
  // Handles the window's messages until done() holds or the deadline passes.
  template <typename Done>
  bool Pump(Done done, std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
      display_.Sync();
      MSG message{};
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
      if (done()) return true;
      RunCurrentEventLoop(0.005);
    }
    return done();
  }
  void Drag(unsigned char from, unsigned char to) {
    const POINT a = Screen(from), b = Screen(to);
    display_.MoveTo(a.x, a.y);
    Pump([] { return false; }, std::chrono::milliseconds(30));
    display_.Button(true);
    for (int step = 1; step <= 5; ++step) {
      display_.MoveTo(a.x + (b.x - a.x) * step / 5, a.y + (b.y - a.y) * step / 5);
      Pump([] { return false; }, std::chrono::milliseconds(20));
    }
    display_.Button(false);
  }
  void Click(unsigned char square) {
    const POINT p = Screen(square);
    display_.Click(p.x, p.y);
  }
  // Whether the server shows at each square centre what the renderer drew.
  void ExpectShownAsDrawn(const char* when) {
    int width = 0, height = 0;
    const std::vector<std::uint32_t> drawn = rendered_->Pixels(&width, &height);
    Pump([] { return false; }, std::chrono::milliseconds(400));
    for (int square = 0; square < 0x78; ++square) {
      if ((square & 0x88) != 0) continue;
      POINT local = Screen(static_cast<unsigned char>(square));
      const std::uint32_t shown = display_.ShownPixel(local.x, local.y);
      ScreenToClient(Board().GetBoardWindow(), &local);
      EXPECT_EQ(shown, drawn[local.y * width + local.x]) << when << ": square " << square;
    }
  }

  xtest::XDisplay display_;
  std::unique_ptr<sdlhost::ScreenSession> session_;
  std::unique_ptr<RenderedBoard> rendered_;
  _ROOM room_{};
  WindowServices services_;
  ScopedGameServices installed_{services_};
  gametext::OwnedGames games_;
  tag_GAME* game_ = nullptr;
};

TEST_F(BoardDragProgramTest, DraggedAndClickedMovesReachTheGameAndTheScreen) {
  const struct {
    const char* what;
    unsigned char from;
    unsigned char to;
    bool twoClicks;
    bool flipped;
  } moves[] = {
      {"e2-e4 dragged", 0x64, 0x44, false, false},
      {"e7-e5 dragged on the turned board", 0x14, 0x34, false, true},
      {"Ng1-f3 in two clicks", 0x76, 0x55, true, false},
  };
  ExpectShownAsDrawn("the initial position");
  for (const auto& move : moves) {
    rendered_->Apply(std::string("black_on_bottom=") + (move.flipped ? "1" : "0"));
    Board().GetSettings()->twoClickMoves = move.twoClicks ? 1 : 0;
    Board().UpdateBoard();
    const unsigned char piece = game_->board[move.from];
    if (move.twoClicks) {
      Click(move.from);
      Pump([] { return false; }, std::chrono::milliseconds(100));
      Click(move.to);
    } else {
      Drag(move.from, move.to);
    }
    ASSERT_TRUE(Pump([&] { return game_->board[move.to] == piece && game_->board[move.from] == 0; }))
        << move.what << ": the game did not get the move";
    EXPECT_EQ(Board().GetPieceOnSquare(move.to), piece) << move.what;
    EXPECT_EQ(Board().GetPieceOnSquare(move.from), 255) << move.what;
    ExpectShownAsDrawn(move.what);
  }
}

TEST_F(BoardDragProgramTest, AnIllegalDropReturnsThePiece) {
  Drag(0x64, 0x34);  // e2-e5
  Pump([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(game_->board[0x64], 0x15) << "the pawn stays in the game";
  EXPECT_EQ(Board().GetPieceOnSquare(0x64), 0x15) << "and on the board";
  EXPECT_EQ(Board().GetPieceOnSquare(0x34), 255);
  EXPECT_EQ(services_.panes.count(0), 1u) << "the status pane explains";
  ExpectShownAsDrawn("after the illegal drop");
}

}  // namespace
