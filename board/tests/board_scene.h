// A room as the program makes one, for tests and benchmarks that need no
// test framework: the built sets loaded, a top-level window at the given
// place as the room window (managed id 1) that passes its keys on to the
// board window (managed id 4) as the program's room window does, and the
// game room's board with its window, over the renderer the maker makes,
// as the current room's board.
#pragma once

#include <memory>

#include "WinClasses.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "chess_board.h"
#include "chess_sets.h"
#include "display_board.h"
#include "environment.h"
#include "room_record.h"
#include "set_test_support.h"
#include "window_manager.h"

namespace boardtest {

class BoardScene {
 public:
  BoardScene(DisplayBoard::Maker maker, int left, int top) {
    folder_.LinkBuiltArchive();
    folder_.Open();
    setsLoaded_ = initLoadSets() == 1;
    DisplayBoard::RegisterMaker(false, maker);
    DisplayBoard::RegisterMaker(true, maker);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &RoomProcedure;
    windowClass.lpszClassName = kRoomClass;
    RegisterClassA(&windowClass);
    roomWindow_ = CreateWindowExA(0, kRoomClass, "room", WS_CAPTION | WS_VISIBLE, left, top, 600, 600, nullptr,
                                  nullptr, nullptr, nullptr);
    mwWindowInfo(kMwRegister, kMwRoom, reinterpret_cast<LONG_PTR>(roomWindow_));
    board_ = std::make_unique<ChessBoard>(1);
    board_->LoadBoardSet(0);
    mwWindowInfo(kMwReplace, kMwBoard, reinterpret_cast<LONG_PTR>(board_->GetBoardWindow()));
    board_->Show();
    room_.id = 1;
    room_.board = board_.get();
    environment_.currentRoom = &room_;
    saved_ = pAppEnv;
    pAppEnv = &environment_;
  }
  ~BoardScene() {
    pAppEnv = saved_;
    mwWindowInfo(kMwReplace, kMwBoard, 0);
    board_.reset();
    mwWindowInfo(kMwUnregister, kMwRoom, 0);
    DestroyWindow(roomWindow_);
    UnregisterClassA(kRoomClass, nullptr);
    DisplayBoard::RegisterMaker(false, nullptr);
    DisplayBoard::RegisterMaker(true, nullptr);
    freeSets();
  }
  BoardScene(const BoardScene&) = delete;
  BoardScene& operator=(const BoardScene&) = delete;

  bool SetsLoaded() const { return setsLoaded_; }
  ChessBoard& Board() { return *board_; }
  HWND RoomWindow() const { return roomWindow_; }
  _ROOM& Room() { return room_; }

 private:
  static constexpr char kRoomClass[] = "BoardSceneRoom";
  static LRESULT CALLBACK RoomProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN || message == WM_CHAR) {
      HWND board = mwGetWindow(kMwBoard);
      return board != nullptr ? SendMessageA(board, message, wParam, lParam) : 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }

  settest::SetFolder folder_;
  bool setsLoaded_ = false;
  HWND roomWindow_ = nullptr;
  std::unique_ptr<ChessBoard> board_;
  _ROOM room_{};
  _APP_ENVIRONMENT environment_{};
  _APP_ENVIRONMENT* saved_ = nullptr;
};

}  // namespace boardtest
