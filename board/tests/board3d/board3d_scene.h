// A 3D board as a room shows one, for the 3D board's tests: the scene
// layer's device on an application window, the built chess sets loaded,
// the game room's board with its window filling the application window's
// client area, and the 3D sets chosen by name. The device's back buffer is
// read back as the frame the user sees.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Display3D.h"
#include "chess_board.h"
#include "chess_sets.h"
#include "display_board_3d.h"
#include "scene_window.h"
#include "set_test_support.h"
#include "window_manager.h"

namespace board3dtest {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// The initial position as a 0x88 board (square 0 is a8).
inline std::vector<unsigned char> InitialPosition() {
  std::vector<unsigned char> board(128, 0);
  static constexpr unsigned char kBack[8] = {2, 4, 3, 1, 0, 3, 4, 2};  // rook, knight, bishop, queen, king ...
  for (int file = 0; file < 8; ++file) {
    board[file] = static_cast<unsigned char>(0x20 | kBack[file]);
    board[0x10 + file] = 0x25;
    board[0x60 + file] = 0x15;
    board[0x70 + file] = static_cast<unsigned char>(0x10 | kBack[file]);
  }
  return board;
}

struct Frame {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // rows top first, 0x00RRGGBB
  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] &
           0xFFFFFF;
  }
};

class Board3DScene {
 public:
  Board3DScene() : window_(kWidth, kHeight) {
    folder_.LinkBuiltArchive();
    folder_.Open();
    setsLoaded_ = initLoadSets() == 1;
    ready_ = Display3D::Init() == 1;
    RECT client{};
    GetClientRect(window_.Window(), &client);
    client_ = client;
    // The application window stands as the room window the board lives in.
    mwWindowInfo(kMwRegister, kMwRoom, reinterpret_cast<LONG_PTR>(window_.Window()));
    const int place[4] = {0, 0, static_cast<int>(client.right - client.left), static_cast<int>(client.bottom - client.top)};
    mwWindowInfo(kMwSetRect, kMwRoom, reinterpret_cast<LONG_PTR>(place));
    board_ = std::make_unique<ChessBoard>(1);
    mwWindowInfo(kMwReplace, kMwBoard, reinterpret_cast<LONG_PTR>(board_->GetBoardWindow()));
    board_->GetSettings()->piecesCanReflect3D = 1;
    board_->GetSettings()->shadowType3D = 2;
    board_->GetSettings()->turnLights = 1;
    board_->GetSettings()->boardCoordinates = 1;
    board_->Show();
  }
  ~Board3DScene();
  Board3DScene(const Board3DScene&) = delete;
  Board3DScene& operator=(const Board3DScene&) = delete;

  bool Ready() const { return setsLoaded_ && ready_; }
  // Writes a file of the user base (such as "QVSets/Lights/Test.Lights").
  void WriteFile(const std::string& relative, const std::string& text) { folder_.Write(relative, text); }
  ChessBoard& Board() { return *board_; }
  DisplayBoard_3D* Renderer() { return dynamic_cast<DisplayBoard_3D*>(board_->GetRenderer()); }
  const RECT& Client() const { return client_; }

  // Loads the 3D board and piece sets by name, sizes the board to the
  // client area and sets the camera: centred, zoom, tilt and turn.
  bool Load(const char* boardSet, const char* pieceSet, int zoom = 2600, int tilt = 750, int turn = 0) {
    const int boardIndex = getBoardIndex(boardSet, setclass::k3D);
    const int pieceIndex = getPieceIndex(pieceSet, setclass::k3D);
    if (boardIndex < 0 || pieceIndex < 0) return false;
    board_->LoadBoardSet(boardIndex);
    board_->LoadPieceSet(pieceIndex);
    RECT room = client_;
    board_->SizeBoardToRoom(&room);
    if (Renderer() == nullptr) return false;
    unsigned long colours[2] = {0x30425A, 0x8EA4B8};
    board_->SetWallpaper(nullptr, 0, "", colours);
    View(zoom, tilt, turn);
    return true;
  }
  void View(int zoom, int tilt, int turn) {
    DisplayBoard_3D* renderer = Renderer();
    renderer->SetBoardSize(zoom);
    renderer->SetBoardAngle(tilt);
    renderer->SetBoardRotation(turn);
    renderer->SettingsChanged(0x8000);
    renderer->SetBoardPos(POINT{(client_.right - client_.left) / 2, (client_.bottom - client_.top) / 2}, true);
    renderer->SettingsChanged(0xFFFFFF);
  }
  void SetUpInitialPosition() {
    const std::vector<unsigned char> board = InitialPosition();
    board_->SetupBoard(board.data());
  }
  void Draw() { Renderer()->UpdateScreen(board_->GetBoardWindow(), false); }

  // The device's back buffer, and a frame written as PNG.
  static Frame ReadFrame();
  static bool WritePng(const Frame& frame, const std::string& path);

 private:
  settest::SetFolder folder_;
  scene::SceneWindow window_;
  bool setsLoaded_ = false;
  bool ready_ = false;
  RECT client_{};
  std::unique_ptr<ChessBoard> board_;
};

// Skips (or fails under CI) when there is no 3D device.
#define BOARD3D_REQUIRE(scene)                                                   \
  do {                                                                           \
    if (!(scene).Ready()) {                                                      \
      if (std::getenv("CI") != nullptr) FAIL() << "no 3D device or chess sets"; \
      GTEST_SKIP() << "no 3D device";                                            \
    }                                                                            \
  } while (0)

}  // namespace board3dtest
