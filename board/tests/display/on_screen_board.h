// A board of the game room on a real X display: the screen session, the
// built sets drawn by the 2D renderer in a room window, a current game whose
// changes reach the board window, input through the X server's test
// extension, and the window's messages pumped while a test waits.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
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
#include "message_pump.h"
#include "rendered_board.h"
#include "room_record.h"
#include "x_display.h"

namespace boarddisplay {

// Game changes reach the board window as the frame sends them.
class WindowServices : public gametext::RoomServices {
 public:
  void notifyGameChanged(int code, tag_GAME* game, int) override {
    if (window != nullptr) SendMessageA(window, kGameChangedMessage, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(game));
  }
  HWND window = nullptr;
};

class OnScreenBoard : public ::testing::Test {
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
    return PumpMessages(display_, done, deadline);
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

}  // namespace boarddisplay
