// game_tool solve and analyse: the mentor's mate search and game analysis
// through the game model, with the engine program as the mentor (the
// personality "Quorvin" of the personalities folder, or the one the
// [mentor] key would name).
//
//   game_tool solve --engine PATH --personalities DIR --fen FEN --depth N
//     prints "mate M LINE" (the line in coordinates) when the engine finds
//     a mate in M <= N moves, else "no mate".
//   game_tool analyse --engine PATH --personalities DIR --pgn IN --seconds S
//                     --out FILE
//     analyses the first game of the PGN file, S seconds a position, and
//     writes it with the automatic annotations as PGN.
//
// Exit status 0, 1 when the work cannot be done, 2 for bad arguments.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CFRunLoop.h"
#include "chess_rules.h"
#include "english_phrase_unit.h"
#include "game_analysis.h"
#include "game_engine.h"
#include "game_files.h"
#include "game_flow.h"
#include "game_list.h"
#include "game_mentor.h"
#include "game_moves.h"
#include "game_record.h"
#include "game_tool.h"
#include "game_tool_game_files.h"
#include "headless_game_services.h"
#include "move_text_reading.h"
#include "pgn_export.h"
#include "pipe.h"
#include "room_timer.h"
#include "worker_threads.h"

namespace {

constexpr double kLongestSolve = 120;          // seconds
constexpr double kLongestAnalysisPerMove = 30;  // seconds beyond the thinking time
constexpr int kAutomaticAnnotations = 1;

using Options = std::map<std::string, std::string>;

// Reads "--name value" pairs; false (after a message) for a missing value,
// an unknown name or a missing required name.
bool parseOptions(const char* command, int argc, char** argv, const std::vector<std::string>& names, Options& options) {
  for (int i = 0; i < argc; i += 2) {
    const std::string name = argv[i];
    if (i + 1 >= argc || std::find(names.begin(), names.end(), name) == names.end()) {
      std::fprintf(stderr, "game_tool %s: bad option %s\n", command, name.c_str());
      return false;
    }
    options[name] = argv[i + 1];
  }
  for (const std::string& name : names) {
    if (options.count(name) == 0) {
      std::fprintf(stderr, "game_tool %s: %s is needed\n", command, name.c_str());
      return false;
    }
  }
  return true;
}

std::optional<int> positiveNumber(const std::string& text) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0' || value < 1 || value > 1000) return std::nullopt;
  return static_cast<int>(value);
}

// Headless services whose mate-search window is this tool.
class ToolServices : public HeadlessGameServices {
 public:
  bool finished = false;
  bool analysed = false;
  ENGINE_POST best{};

  void sendWindowMessage(void* window, unsigned message, std::intptr_t code, const void* record) override {
    if (message == kMateSolveMessage && code == kMateSolvePost && record != nullptr) {
      best = *static_cast<const ENGINE_POST*>(record);
    }
    if (message == kMateSolveMessage && code == kMateSolveFinished) finished = true;
    HeadlessGameServices::sendWindowMessage(window, message, code, record);
  }
  void postWindowMessage(void* window, unsigned message, std::intptr_t code, std::intptr_t value) override {
    if (message == kAnalysisProgressMessage && (code == kAnalysisFinished || code == kAnalysisGameGone)) {
      analysed = true;
    }
    HeadlessGameServices::postWindowMessage(window, message, code, value);
  }
};

// Runs the loop (with the room timer and the workers) until done or the
// seconds have passed; whether it is done.
bool runUntil(const std::function<bool()>& done, double seconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                        std::chrono::duration<double>(seconds));
  while (!done() && Clock::now() < deadline) {
    CFRunLoopRunOneTurn(0.05);
    workerThreadsRunAll();
  }
  return done();
}

// A listed, current game between two humans from the position or the PGN
// game; null after a message.
tag_GAME* newGame(const char* command, const Board88Type* board, std::uint8_t side, int moveNumber) {
  tag_PLAYER human{};
  std::snprintf(human.name, sizeof human.name, "%s", "Human");
  human.type = kPlayerHuman;
  human.clockType = kTimeControlNoLimit;
  tag_GAME* game = gameCreate(0, nullptr, &human, &human, nullptr, board, nullptr, side,
                              static_cast<std::uint32_t>(moveNumber), 0);
  if (game == nullptr || addGameToGameList(game, roommode::kGame) == 0) {
    std::fprintf(stderr, "game_tool %s: no memory for the game\n", command);
    gameDestroy(game);
    return nullptr;
  }
  setCurrentGame(game);
  return game;
}

void closeGame(tag_GAME* game) {
  gameDeActivate(game);
  removeGameFromGameList(game);
  gameDestroy(game);
}

// The variation as coordinates, the moves checked legal from the position.
std::string coordinateLine(const tag_GAME& game, const char* variation, int& count) {
  CHESSMOVE line[kAnalysisLineSize];
  count = kAnalysisLineSize;
  if (gameEngineConvPostToArray(line, &count, variation, &game.board, game.side, 0) == nullptr) count = 0;
  std::string text;
  for (int i = 0; i < count; ++i) {
    const WB_MOVE move = gameEngineMoveToWb(line[i]);
    char word[kWbMoveTextSize];
    if (!text.empty()) text += ' ';
    text += wbMoveToString(word, &move);
  }
  return text;
}

int runSolve(int argc, char** argv) {
  Options options;
  if (!parseOptions("solve", argc, argv, {"--engine", "--personalities", "--fen", "--depth"}, options)) return 2;
  const std::optional<int> depth = positiveNumber(options["--depth"]);
  Board88Type board{};
  std::uint8_t side = 0x10;
  int moveNumber = 1;
  if (!depth || options["--fen"].size() > kForsytheTextLimit ||
      eForsytheToBoard(options["--fen"].c_str(), board, side, moveNumber) != kForsytheOk) {
    std::fprintf(stderr, "game_tool solve: bad --fen or --depth\n");
    return 2;
  }
  ToolServices services;
  services.personalities = gameFolderForHostFolder(options["--personalities"]);
  ScopedGameServices installed(services);
  pipeSetEngineProgram(options["--engine"].c_str());
  tag_GAME* game = newGame("solve", &board, side, moveNumber);
  if (game == nullptr) return 1;
  roomTimerStart();
  int status = 0;
  if (gameEngineMateSolveStart(game, nullptr) == 0) {
    std::fprintf(stderr, "game_tool solve: the mentor's engine did not start\n");
    status = 1;
  } else if (!runUntil([&] { return services.finished; }, kLongestSolve)) {
    gameEngineMateSolveCancel(game, 0);
  }
  roomTimerStop();
  const int mateIn = (10001 - services.best.score) / 2;
  int count = 0;
  const std::string line = coordinateLine(*game, services.best.pv, count);
  if (status == 0 && services.finished && services.best.score >= kEnginePostMateScore && mateIn <= *depth && count > 0) {
    std::printf("mate %d %s\n", mateIn, line.c_str());
  } else if (status == 0) {
    std::printf("no mate\n");
  }
  closeGame(game);
  return status;
}

int runAnalyse(int argc, char** argv) {
  Options options;
  if (!parseOptions("analyse", argc, argv, {"--engine", "--personalities", "--pgn", "--seconds", "--out"}, options)) {
    return 2;
  }
  const std::optional<int> seconds = positiveNumber(options["--seconds"]);
  if (!seconds) {
    std::fprintf(stderr, "game_tool analyse: bad --seconds\n");
    return 2;
  }
  EnglishPhraseUnit phrases(QUORVIN_ENGMESS_FOLDER);
  if (!phrases.loaded()) {
    std::fprintf(stderr, "game_tool analyse: the phrase unit ENGMESS is missing\n");
    return 1;
  }
  ToolServices services;
  services.personalities = gameFolderForHostFolder(options["--personalities"]);
  services.openingBooks = services.personalities;
  ScopedGameServices installed(services);
  pipeSetEngineProgram(options["--engine"].c_str());
  tag_GAME* game = newGame("analyse", nullptr, 0x10, 1);
  if (game == nullptr) return 1;
  const GameFileFormat* format = gameFileFormatOf(options["--pgn"]);
  if (format == nullptr || format->load == nullptr ||
      format->load(gameNameOfHostPath(options["--pgn"]).c_str(), game) != 1) {
    std::fprintf(stderr, "game_tool analyse: cannot read a game from %s\n", options["--pgn"].c_str());
    closeGame(game);
    return 1;
  }
  roomTimerStart();
  int status = 0;
  const double limit = (gameMoveCount(game) + 1) * (*seconds + kLongestAnalysisPerMove);
  if (gameEngineAnalysisStart(game, *seconds, nullptr) == 0) {
    std::fprintf(stderr, "game_tool analyse: the analysis did not start\n");
    status = 1;
  } else if (!runUntil([&] { return services.analysed; }, limit)) {
    std::fprintf(stderr, "game_tool analyse: the mentor did not finish\n");
    gameEngineAnalysisCancel(game);
    status = 1;
  }
  roomTimerStop();
  if (status == 0) {
    std::string text;
    ExportPGNToString(text, game, kAutomaticAnnotations, 0);
    std::ofstream out(options["--out"], std::ios::binary);
    out << text;
    if (!out.flush()) {
      std::fprintf(stderr, "game_tool analyse: cannot write %s\n", options["--out"].c_str());
      status = 1;
    }
  }
  closeGame(game);
  return status;
}

const GameToolRegistration solveRegistration(
    {"solve", "  game_tool solve --engine PATH --personalities DIR --fen FEN --depth N\n", runSolve});
const GameToolRegistration analyseRegistration(
    {"analyse",
     "  game_tool analyse --engine PATH --personalities DIR --pgn IN --seconds S --out FILE\n", runAnalyse});

}  // namespace
