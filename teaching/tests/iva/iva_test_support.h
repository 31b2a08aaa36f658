// What the IVA tests share: a scratch application folder with the built
// voice archive of the spoken moves and the buzz, the two task lists, a
// board and a current game, a stream that records what the player does
// with it, and a clock the test moves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "WinFiles.h"
#include "chess_board.h"
#include "data_slots.h"
#include "environment.h"
#include "frame_test_support.h"
#include "game_list.h"
#include "game_text_test_support.h"
#include "iva.h"
#include "room_record.h"
#include "sound.h"
#include "task_lists.h"
#include "win_main.h"

namespace ivatest {

// The stream the player is given: its position and status are the test's.
struct RecordedStream {
  _SOUND sound{};
  std::string path;
  std::int32_t position = 0;
  int status = soundstatus::kPlaying;
  std::vector<std::string> calls;
};
inline RecordedStream* gStream = nullptr;
inline std::uint32_t gTicks = 1000;

inline IvaPlayerCalls RecordingCalls() {
  IvaPlayerCalls calls;
  calls.play = [](char* path) -> _SOUND* {
    gStream->path = path;
    gStream->calls.push_back("play");
    return &gStream->sound;
  };
  calls.pause = [](_SOUND*) { gStream->calls.push_back("pause"); return 1; };
  calls.resume = [](_SOUND*) { gStream->calls.push_back("resume"); return 1; };
  calls.status = [](const _SOUND*) { return gStream->status; };
  calls.position = [](const _SOUND*) { return gStream->position; };
  calls.release = [](_SOUND*) { gStream->calls.push_back("free"); return 1; };
  calls.ticks = [] { return gTicks; };
  return calls;
}

// Milliseconds of 16-bit samples at 22,050 Hz, as the pre-processing counts.
inline std::uint32_t Milliseconds(std::uint32_t bytes) { return bytes * 1000u / 44100u; }

class IvaFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : {"fr_moves.idx", "fr_moves.dat", "buzz.raw"}) folder_.LinkBuilt(file);
    ASSERT_EQ(initAppEnvironment(), 1);
    for (int list : {0, 1}) ASSERT_EQ(taskListCreate(list, 0), 1);
    ASSERT_EQ(dataFileInit("fr_moves", dataslot::kSpokenMoves, 0), 1);
    CreateDirectoryA(envGetDataPath(), nullptr);
    CreateDirectoryA(envGetUsersPath(), nullptr);
    gStream = &stream_;
    gTicks = 1000;
    ivaSetPlayerCalls(RecordingCalls());
    board_ = new ChessBoard(1);
    room_.id = 1;
    room_.board = board_;
    pAppEnv->currentRoom = &room_;
    game_ = games_.keep(gametext::gameFromFen(""));
    setCurrentGame(game_);
    board_->SetupBoard(game_->board.cell);
  }
  void TearDown() override {
    stopIVAImmediately();
    RunTasks();
    setCurrentGame(nullptr);
    pAppEnv->currentRoom = nullptr;
    delete board_;
    ivaSetPlayerCalls({});
    gStream = nullptr;
    for (int list : {0, 1}) taskListDestroy(list);
    dataFileFreeAll();
    terminateAppEnvironment();
  }

  // One idle turn of the main loop: both task lists once.
  static void IdleTurn() {
    taskListExecute(0);
    taskListExecute(1);
  }
  // Idle turns until no IVA is left (at most `turns`).
  static void RunTasks(int turns = 10000) {
    for (int i = 0; i < turns && getCurrentIVA() != nullptr; ++i) IdleTurn();
  }
  // Prepares the script: list 0 runs until the IVA plays (or ends).
  static _IVA* Prepare(_IVA* iva) {
    for (int i = 0; i < 100000 && ivaFindPreparing(); ++i) taskListExecute(0);
    return ivaIsLive(iva) ? iva : nullptr;
  }
  static bool ivaFindPreparing() { return taskExists(nullptr, 0, kIvaPreprocessTaskId, kIvaTaskClass, kTaskByIdAndClass) != nullptr; }

  // The playing IVA's commands as "due text".
  static std::vector<std::string> Commands(const _IVA* iva) {
    std::vector<std::string> lines;
    const _IVA_COMMAND* node = iva->preprocess->first;
    for (int i = 0; i < iva->preprocess->count; ++i, node = node->next) {
      lines.push_back(std::to_string(node->due) + " " + node->text);
    }
    return lines;
  }
  // The stream files anywhere in the scratch folder.
  std::vector<std::filesystem::path> StreamFiles() const {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.Root())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("stream_", 0) == 0 && entry.path().extension() == ".wav") found.push_back(entry.path());
    }
    return found;
  }

  frametest::AppFolder folder_;
  RecordedStream stream_;
  ChessBoard* board_ = nullptr;
  _ROOM room_{};
  gametext::OwnedGames games_;
  tag_GAME* game_ = nullptr;
};

}  // namespace ivatest
