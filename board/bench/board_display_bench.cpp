// The board's speeds, over a renderer that only counts what it is told:
// setting up a whole position (64 removals and 32 additions, each passed
// on; goal under 5 µs), a move shown forwards and taken back without
// sliding (goal under 2 µs a move), and a typed move's last key through the
// board window to the game's new move, shown on the board (goal under 1 ms).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "board88.h"
#include "board_arrows.h"
#include "board_scene.h"
#include "board_window.h"
#include "chess_board.h"
#include "chess_rules.h"
#include "display_board.h"
#include "game_flow.h"
#include "game_list.h"
#include "game_record.h"
#include "game_services.h"
#include "opening_lines.h"

namespace {

// Counts the notifications it is given; draws nothing.
class CountingDisplayBoard : public DisplayBoard {
 public:
  explicit CountingDisplayBoard(ChessBoard* board) : DisplayBoard(board) {}
  static DisplayBoard* Make(ChessBoard* board) { return new CountingDisplayBoard(board); }
  int LoadBoardSet(tag_BOARD*) override { return 1; }
  void LoadPieceSet(tag_PIECE_SET*) override {}
  void AddPiece(unsigned char, unsigned char) override { ++notifications; }
  void RemovePiece(unsigned char) override { ++notifications; }
  void SlidePiece(unsigned char, unsigned char, unsigned char, bool) override { ++notifications; }
  static inline std::uint64_t notifications = 0;
};

// Game changes reach the board window, as the frame sends them; the status
// pane text is kept.
class BenchServices : public GameServices {
 public:
  bool hasCurrentBoard() override { return true; }
  int roomMode() override { return roommode::kGame; }
  void setStatusPaneText(int, const std::string& text) override { pane = text; }
  void notifyGameChanged(int code, tag_GAME* game, int) override {
    if (window != nullptr) SendMessageA(window, kGameChangedMessage, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(game));
  }
  HWND window = nullptr;
  std::string pane;
};

// The game room's board over the counting renderer.
class BoardScene : public boardtest::BoardScene {
 public:
  BoardScene() : boardtest::BoardScene(&CountingDisplayBoard::Make, 0, 0) {}
};

void BM_SetupBoard(benchmark::State& state) {
  BoardScene scene;
  Board88Type position;
  eSetupInitialBoard(position);
  const std::uint64_t before = CountingDisplayBoard::notifications;
  for (auto _ : state) scene.Board().SetupBoard(position.cell);
  state.counters["notifications"] = benchmark::Counter(
      static_cast<double>(CountingDisplayBoard::notifications - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SetupBoard)->Unit(benchmark::kMicrosecond);

// The moves of a game that meets captures, castling, en passant and a
// promotion, each with the side that made it and the board after it.
struct PlayedMove {
  CHESSMOVE move;
  std::uint8_t side;
  Board88Type before;
  Board88Type after;
};

std::vector<PlayedMove> PlayedGame() {
  static const char* const kMoves[] = {"e2e4", "d7d5", "e4e5", "f7f5", "e5f6", "g8h6", "f6g7", "b8c6", "g7h8q",
                                       "c8g4", "g1f3", "d8d6", "f1e2", "e8c8", "e1g1", "d5d4", "b1c3", "d4c3"};
  std::vector<PlayedMove> played;
  Board88Type board;
  eSetupInitialBoard(board);
  std::uint8_t side = board88::kWhite;
  for (const char* text : kMoves) {
    PlayedMove entry{};
    entry.side = side;
    entry.before = board;
    if (!findCoordinateMove(board, side, text, entry.move)) return {};
    entry.move.capturedPiece = eMakeMove(entry.move, board);
    entry.after = board;
    played.push_back(entry);
    side = side == board88::kWhite ? board88::kBlack : board88::kWhite;
  }
  return played;
}

void BM_DisplayMoveForwardBack(benchmark::State& state) {
  BoardScene scene;
  const std::vector<PlayedMove> game = PlayedGame();
  if (game.empty()) {
    state.SkipWithError("the benchmark's game does not play");
    return;
  }
  scene.Board().SetupBoard(game.front().before.cell);
  // Every move shown forwards to the game's end, then every move taken
  // back to its start: two displays a move, the board as it began.
  for (auto _ : state) {
    for (const PlayedMove& played : game) DisplayMove(&played.move, played.after.cell, played.side, 1, 0, nullptr);
    for (auto played = game.rbegin(); played != game.rend(); ++played)
      DisplayMove(&played->move, played->before.cell, played->side, 1, 1, nullptr);
  }
  state.counters["per_move"] = benchmark::Counter(static_cast<double>(game.size()),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_DisplayMoveForwardBack)->Unit(benchmark::kMicrosecond);

void BM_TypedMoveLastKey(benchmark::State& state) {
  BoardScene scene;
  BenchServices services;
  const ScopedGameServices installed(services);
  services.window = scene.Board().GetBoardWindow();
  tag_GAME* game = gameCreate(0x100, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, board88::kWhite, 1, 0);
  setCurrentGame(game);
  HWND window = scene.Board().GetBoardWindow();
  SendMessageA(window, kGameChangedMessage, gamechange::kResumed, reinterpret_cast<LPARAM>(game));
  for (auto _ : state) {
    state.PauseTiming();
    SendMessageA(window, WM_CHAR, 'N', 0);
    SendMessageA(window, WM_CHAR, 'f', 0);
    state.ResumeTiming();
    // "Nf3" is complete with its last key: the move is played and shown.
    SendMessageA(window, WM_CHAR, '3', 0);
    state.PauseTiming();
    if (game->board[BoardSquareFromName("f3")] == 0) state.SkipWithError("the typed move was not played");
    gameHandleTakebackAndDelete(game, 0);
    state.ResumeTiming();
  }
  setCurrentGame(nullptr);
  gameDestroy(game);
}
BENCHMARK(BM_TypedMoveLastKey)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
