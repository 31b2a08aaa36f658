// Helpers of the board's tests: a board with the recording renderer over
// the built chess sets, positions from FEN text, square names.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "WinClasses.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "board88.h"
#include "chess_board.h"
#include "chess_rules.h"
#include "chess_sets.h"
#include "environment.h"
#include "room_record.h"
#include "move_text_reading.h"
#include "recording_display_board.h"
#include "set_test_support.h"
#include "window_manager.h"

namespace boardtest {

inline unsigned char Sq(const char* name) { return BoardSquareFromName(name); }

inline Board88Type Position(const std::string& fen, std::uint8_t* side = nullptr) {
  Board88Type board;
  eSetupInitialBoard(board);
  std::uint8_t toMove = board88::kWhite;
  int moveNumber = 1;
  if (!fen.empty()) {
    EXPECT_EQ(eForsytheToBoard(fen.c_str(), board, toMove, moveNumber), kForsytheOk) << fen;
  }
  if (side != nullptr) *side = toMove;
  return board;
}

// A plain top-level window registered as the room window (managed id 1),
// the parent of every board window.
class RoomWindow {
 public:
  RoomWindow() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &DefWindowProcA;
    windowClass.lpszClassName = "BoardTestRoom";
    RegisterClassA(&windowClass);
    window_ = CreateWindowExA(0, "BoardTestRoom", "room", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 600, 600, nullptr,
                              nullptr, nullptr, nullptr);
    mwWindowInfo(kMwRegister, kMwRoom, reinterpret_cast<LONG_PTR>(window_));
  }
  ~RoomWindow() {
    mwWindowInfo(kMwUnregister, kMwRoom, 0);
    DestroyWindow(window_);
    UnregisterClassA("BoardTestRoom", nullptr);
  }
  RoomWindow(const RoomWindow&) = delete;
  RoomWindow& operator=(const RoomWindow&) = delete;
  HWND Window() const { return window_; }

 private:
  HWND window_ = nullptr;
};

// The built sets loaded, the recording renderer registered, and a board of
// the game room with its first set loaded, the current room's board.
class BoardFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.LinkBuiltArchive();
    folder_.Open();
    ASSERT_EQ(initLoadSets(), 1);
    board_ = std::make_unique<ChessBoard>(1);
    board_->LoadBoardSet(0);
    ASSERT_NE(Renderer(), nullptr);
    RecordingDisplayBoard::Calls().clear();
    room_.id = 1;
    room_.board = board_.get();
    environment_.currentRoom = &room_;
    savedEnvironment_ = pAppEnv;
    pAppEnv = &environment_;
  }
  void TearDown() override {
    pAppEnv = savedEnvironment_;
    board_.reset();
    freeSets();
  }
  RecordingDisplayBoard* Renderer() const { return static_cast<RecordingDisplayBoard*>(board_->GetRenderer()); }
  static std::vector<std::string>& Calls() { return RecordingDisplayBoard::Calls(); }

  settest::SetFolder folder_;
  RoomWindow roomWindow_;
  RecordingRenderers renderers_;
  std::unique_ptr<ChessBoard> board_;
  _ROOM room_{};
  _APP_ENVIRONMENT environment_{};
  _APP_ENVIRONMENT* savedEnvironment_ = nullptr;
};

}  // namespace boardtest
