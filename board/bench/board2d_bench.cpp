// The 2D board's speeds under an X display: a full redraw of the initial
// position on the 80-pixel set with highlights, an arrow and coordinates
// (goal: under 4 ms and within 3 times a plain BitBlt of the same area),
// one frame of a slide (under 0.5 ms), the hit test (under 100 ns) and the
// captured-pieces window's drawing (under 2 ms).
#include <benchmark/benchmark.h>

#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinGDI.h"
#include "WinControls.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "animate.h"
#include "captured_window.h"
#include "environment.h"
#include "game_list.h"
#include "game_text_test_support.h"
#include "room_record.h"
#include "win_main.h"
#include "window_manager.h"
#include "display_board_2d.h"
#include "rendered_board.h"

namespace {

RenderedBoard& Board80() {
  // Kept to the end of the process: the window system's own statics go
  // before function statics would.
  static RenderedBoard& board = *new RenderedBoard(QUORVIN_DATA_FOLDER, "Noyer (grand)", "");
  static bool dressed = false;
  if (!dressed) {
    for (const char* setting : {"board_coordinates=1", "turn_lights=1", "highlight=e2:8", "highlight=e4:8",
                                "highlight=d5:16", "arrow=Tg1f3"}) {
      board.Apply(setting);
    }
    dressed = true;
  }
  return board;
}

DisplayBoard_2D& Renderer(RenderedBoard& board) {
  return *static_cast<DisplayBoard_2D*>(board.Board().GetRenderer());
}

void BM_Board2DFullRedraw(benchmark::State& state) {
  RenderedBoard& board = Board80();
  for (auto _ : state) {
    board.Board().SettingsChanged(0xFFFFFF);  // every sprite down, the board dirty
    board.Board().UpdateBoard();
  }
}
BENCHMARK(BM_Board2DFullRedraw)->Unit(benchmark::kMillisecond);

void BM_BoardAreaBitBlt(benchmark::State& state) {
  RenderedBoard& board = Board80();
  const RECT area = board.Board().GetBoardRect();
  HWND window = board.Board().GetBoardWindow();
  tagSCENE* scene = Renderer(board).Scene();
  for (auto _ : state) {
    HDC dc = GetDC(window);
    BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, scene->canvas.memoryDC, 0, 0,
           SRCCOPY);
    ReleaseDC(window, dc);
  }
}
BENCHMARK(BM_BoardAreaBitBlt)->Unit(benchmark::kMillisecond);

// One frame of a slide: the moving sprite shown a little further on and
// the scene painted, as the slide's loop does.
void BM_Board2DSlideFrame(benchmark::State& state) {
  RenderedBoard& board = Board80();
  board.Board().UpdateBoard();
  tagSCENE* scene = Renderer(board).Scene();
  const int sprite = AddSprite(scene);
  SetSpriteSpriteDib(scene, sprite, scene->sprites[Renderer(board).Scene()->spriteCount > 0 ? 1 : 0].dib);
  HWND window = board.Board().GetBoardWindow();
  HDC dc = GetDC(window);
  int step = 0;
  for (auto _ : state) {
    ShowSprite(scene, sprite, 100 + step % 400, 300, 4000, anchor::kCentre);
    PaintScene(scene, dc);
    ++step;
  }
  ReleaseDC(window, dc);
  HideSprite(scene, sprite);
  DeleteSprite(scene, sprite);
}
BENCHMARK(BM_Board2DSlideFrame)->Unit(benchmark::kMicrosecond);

void BM_GetSquareFromPoint(benchmark::State& state) {
  RenderedBoard& board = Board80();
  int x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Renderer(board).GetSquareFromPoint(POINT{40 + x % 640, 40 + (x * 7) % 640}, true));
    ++x;
  }
}
BENCHMARK(BM_GetSquareFromPoint);

// The captured-pieces window drawing a game that lacks six pieces.
void BM_CapturedWindowDraw(benchmark::State& state) {
  RenderedBoard& board = Board80();
  InitCommonControls();
  static _ROOM room{};
  room.id = 1;
  room.board = &board.Board();
  pAppEnv->currentRoom = &room;
  gametext::OwnedGames games;
  setCurrentGame(games.keep(gametext::gameFromFen("r1b1kbnr/pp1ppppp/8/8/8/8/PPP2PPP/R1BQK1NR w KQkq - 0 1")));
  capturedCreate(board.RoomWindow(), hInstApp);
  HWND window = mwGetWindow(kCapturedWindowId);
  SetWindowPos(window, nullptr, 0, 0, 420, 320, SWP_NOZORDER);
  for (auto _ : state) SendMessageA(window, WM_COMMAND, 1, 0);
  DestroyWindow(window);
  setCurrentGame(nullptr);
  pAppEnv->currentRoom = nullptr;
}
BENCHMARK(BM_CapturedWindowDraw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
