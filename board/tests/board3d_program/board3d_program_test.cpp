// chess.js's games played with the mouse on the 3D board as a user plays
// them: each move dragged from square to square through the X server's
// test extension on the board window shown on the X display, the board
// window picking the piece and the square under the pointer through the 3D
// camera; after every move the game's position must equal chess.js's.
// Every other game is played on the turned board.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

// The game model's headers come before the 3D layer's.
#include "board_window_standins.h"
#include "chessjs_games_support.h"
#include "forsythe_writer.h"
#include "game_flow.h"
#include "game_list.h"
#include "game_moves.h"
#include "game_text_test_support.h"
#include "promotion_answers.h"
// clang-format off
#include "CFRunLoop.h"
#include "MacWindows.h"
#include "ScreenSession.h"
#include "WinMessages.h"
#include "board3d_scene.h"
#include "board_window.h"
#include "message_pump.h"
#include "environment.h"
#include "room_record.h"
#include "x_display.h"
// clang-format on

namespace {

using chessjsgames::DraggedGame;
using chessjsgames::DraggedMove;
using chessjsgames::FirstFields;
using chessjsgames::PromotionKind;
using chessjsgames::SquareOf;

class WindowServices : public gametext::RoomServices {
 public:
  void notifyGameChanged(int code, tag_GAME* game, int) override {
    if (window != nullptr)
      SendMessageA(window, kGameChangedMessage, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(game));
  }
  HWND window = nullptr;
};

class Board3DProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr || !display_.IsOpen()) GTEST_SKIP() << "no X display";
    session_ = sdlhost::ScreenSession::Open("Quorvin");
    if (session_ == nullptr) GTEST_SKIP() << "the X display cannot be opened";
    scene_ = std::make_unique<board3dtest::Board3DScene>();
    if (!scene_->Ready()) {
      if (std::getenv("CI") != nullptr) FAIL() << "no 3D device";
      GTEST_SKIP() << "no 3D device";
    }
    ASSERT_TRUE(scene_->Load("Noyer 3D", "Staunton", 2100, 350, 0));
    room_.id = 1;
    room_.board = &scene_->Board();
    pAppEnv->currentRoom = &room_;
    services_.window = scene_->Board().GetBoardWindow();
  }
  void TearDown() override {
    setCurrentGame(nullptr);
    if (pAppEnv != nullptr) pAppEnv->currentRoom = nullptr;
    scene_.reset();
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    session_.reset();
  }
  ChessBoard& Board() { return scene_->Board(); }
  void Start(const std::string& fen, bool turned) {
    Board().GetSettings()->blackOnBottom = turned ? 1 : 0;
    scene_->Renderer()->SettingsChanged(0xFFFFFF);
    game_ = games_.keep(gametext::gameFromFen(fen));
    ASSERT_NE(game_, nullptr);
    setCurrentGame(game_);
    SendMessageA(Board().GetBoardWindow(), kGameChangedMessage, gamechange::kResumed, reinterpret_cast<LPARAM>(game_));
    Board().UpdateBoard();
    scene_->Draw();
  }
  std::string GameFen() { return eBoardToForsythe(game_->board, game_->side, 1); }
  // The screen point of a square's centre seen through the camera, or of
  // the top of the piece standing there (where a user takes it: a piece
  // in front may hide the square's centre).
  POINT Screen(unsigned char square, bool pieceTop = false) {
    static constexpr float kTop[6] = {1.35f, 1.15f, 0.85f, 1.0f, 0.9f, 0.6f};  // king ... pawn
    const unsigned char piece = Board().GetPieceOnSquare(square);
    const float height = pieceTop && piece != 0 && piece != 255 && (piece & 7) < 6 ? kTop[piece & 7] : 0.0f;
    POINT point = scene_->Renderer()->ProjectToWindow(Display3D::Vector3{
        static_cast<float>(square & 7) - 3.5f, static_cast<float>(7 - (square >> 4)) - 3.5f, -height});
    ClientToScreen(Board().GetBoardWindow(), &point);
    return point;
  }
  template <typename Done>
  bool Pump(Done done, std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    return boarddisplay::PumpMessages(display_, done, deadline);
  }
  // What the board picks at a square's centre: "piece@square".
  std::string Picked(unsigned char square) {
    POINT point = Screen(square, true);
    ScreenToClient(Board().GetBoardWindow(), &point);
    unsigned char found = 0;
    const unsigned char piece = scene_->Renderer()->GetPieceFromPoint(point, &found);
    return std::to_string(piece) + "@" + std::to_string(found);
  }
  // A user takes the piece by its visible top and drops it on the
  // square's centre.
  void Drag(unsigned char from, unsigned char to) { boarddisplay::QuickDrag(display_, Screen(from, true), Screen(to)); }

  xtest::XDisplay display_;
  std::unique_ptr<sdlhost::ScreenSession> session_;
  std::unique_ptr<board3dtest::Board3DScene> scene_;
  _ROOM room_{};
  WindowServices services_;
  ScopedGameServices installed_{services_};
  gametext::OwnedGames games_;
  tag_GAME* game_ = nullptr;
};

TEST_F(Board3DProgramTest, ChessJsGamesDraggedOnThe3DBoardArePlayed) {
  const std::vector<DraggedGame> games = chessjsgames::DraggedGames("board3d_moves", "4 134 30 squares");
  ASSERT_EQ(games.size(), 4u);
  for (std::size_t index = 0; index < games.size(); ++index) {
    const DraggedGame& game = games[index];
    Start(game.start, index % 2 == 1);
    ASSERT_EQ(FirstFields(GameFen()), FirstFields(game.start)) << "game " << index + 1;
    for (const DraggedMove& move : game.moves) {
      const std::string where = "game " + std::to_string(index + 1) + " " + move.from + "-" + move.to;
      promotionanswers::AnswerPromotionsWith(PromotionKind(move.promotion));
      const int before = gameMoveCurrentIndex(game_);
      Drag(SquareOf(move.from), SquareOf(move.to));
      ASSERT_TRUE(Pump([&] { return gameMoveCurrentIndex(game_) == before + 1; }))
          << where << ": not played; " << Picked(SquareOf(move.from)) << " under the pointer";
      ASSERT_EQ(FirstFields(GameFen()), FirstFields(move.fen)) << where;
    }
  }
  promotionanswers::AskThroughTheDialog();
}

}  // namespace
