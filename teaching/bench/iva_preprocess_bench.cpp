// Speed of preparing voiced instruction scripts with the built spoken-move
// archive: one preparing step (a voice item decoded and appended to the
// stream, or a command timed) and a whole script of 200 clips, from its
// start until it plays.
#include <benchmark/benchmark.h>

#include <string>

#include "WinFiles.h"
#include "chess_board.h"
#include "chess_rules.h"
#include "data_slots.h"
#include "environment.h"
#include "frame_test_support.h"
#include "game_list.h"
#include "game_record.h"
#include "iva.h"
#include "room_record.h"
#include "task_lists.h"

namespace {

// The program's surroundings of a script: data folder, task lists, board,
// current game; the stream is written but never played.
class ScriptWorld {
 public:
  ScriptWorld() {
    for (const char* file : {"fr_moves.idx", "fr_moves.dat", "buzz.raw"}) folder_.LinkBuilt(file);
    initAppEnvironment();
    CreateDirectoryA(envGetDataPath(), nullptr);
    CreateDirectoryA(envGetUsersPath(), nullptr);
    taskListCreate(0, 0);
    taskListCreate(1, 0);
    dataFileInit("fr_moves", dataslot::kSpokenMoves, 0);
    IvaPlayerCalls calls;
    calls.play = [](char*) -> _SOUND* { return nullptr; };
    ivaSetPlayerCalls(calls);
    room_.board = &board_;
    pAppEnv->currentRoom = &room_;
    Board88Type position;
    eSetupInitialBoard(position);
    game_ = gameCreate(0, nullptr, nullptr, nullptr, nullptr, &position, nullptr, 0x10, 1, 0);
    setCurrentGame(game_);
  }
  ~ScriptWorld() {
    stopIVAImmediately();
    setCurrentGame(nullptr);
    gameDestroy(game_);
    pAppEnv->currentRoom = nullptr;
    ivaSetPlayerCalls({});
    taskListDestroy(0);
    taskListDestroy(1);
    dataFileFreeAll();
    terminateAppEnvironment();
  }
  static bool Preparing() {
    return taskExists(nullptr, 0, kIvaPreprocessTaskId, kIvaTaskClass, kTaskByIdAndClass) != nullptr;
  }

 private:
  frametest::AppFolder folder_;
  ChessBoard board_{1};
  _ROOM room_{};
  tag_GAME* game_ = nullptr;
};

std::string Script(int clips) {
  std::string script;
  for (int i = 0; i < clips; ++i) script += "{W:square_" + std::string(1, static_cast<char>('a' + i % 8)) +
                                            std::to_string(1 + i / 8 % 8) + "}{H:e4}";
  return script;
}

void BM_OnePreparingStep(benchmark::State& state) {
  ScriptWorld world;
  for (auto _ : state) {
    state.PauseTiming();
    stopIVAImmediately();
    startIVAWithoutHook(ivatype::kSpokenMoves, Script(1).c_str());
    state.ResumeTiming();
    taskListExecute(0);  // the voice item
  }
}
BENCHMARK(BM_OnePreparingStep)->Unit(benchmark::kMillisecond);

void BM_TwoHundredClipScriptReady(benchmark::State& state) {
  ScriptWorld world;
  const std::string script = Script(200);
  for (auto _ : state) {
    stopIVAImmediately();
    startIVAWithoutHook(ivatype::kSpokenMoves, script.c_str());
    while (ScriptWorld::Preparing()) taskListExecute(0);
  }
}
BENCHMARK(BM_TwoHundredClipScriptReady)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
