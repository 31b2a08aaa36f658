// game_tool play: plays one game between engine players and scripted
// humans through the game's own flow, on the run loop with the room timer,
// and prints its moves, result and clocks.
//
//   game_tool play --engine PATH --personalities DIR --white SPEC --black SPEC
//                  [--books DIR] [--clock "KIND TIME MOVES [TIME2]"] [--fen FEN]
//                  [--moves "e2e4 e7e5 ..."] [--pgn FILE] [--fast]
//
// SPEC is a personality name or "human:SEED" (a human playing seeded legal
// moves as board drops after a short thought). The opening books are read
// from the books folder (by default the personalities folder). The game
// begins with the given moves (coordinates) already played. Flag fall
// loses. With --fast an engine's move reaches the game as soon as it
// arrives; the program hands engine lines on after its pipe timer (half a
// second) and its room timer (a quarter second), time that the mover's
// clock bears. Prints the moves, "moves ..." in coordinates, "sources ..." (one
// letter a move: s given at the start, b from the mover's opening book, t
// from the endgame tables, e found by the engine, h a human's),
// "result CODE TOKEN" and one line "clock COLOUR used U sum S remaining R"
// per colour. Exit status 0, 1 when the game cannot be played, 2 for bad
// arguments.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CFRunLoop.h"
#include "chess_rules.h"
#include "game_clock.h"
#include "game_engine.h"
#include "game_files.h"
#include "game_flow.h"
#include "game_list.h"
#include "game_moves.h"
#include "game_record.h"
#include "game_status.h"
#include "game_text.h"
#include "game_time.h"
#include "game_tool.h"
#include "headless_game_services.h"
#include "move_notation.h"
#include "move_text_reading.h"
#include "opening_lines.h"
#include "pgn_export.h"
#include "pipe.h"
#include "room_timer.h"

namespace {

constexpr double kLongestGame = 4 * 3600;  // seconds
constexpr double kHumanThought = 0.2;      // seconds a scripted human thinks

struct Seat {
  bool human = false;
  std::uint32_t seed = 0;
  std::string personality;
};

struct Options {
  std::string engine;
  std::string personalities;
  std::string books;
  Seat white;
  Seat black;
  bool haveWhite = false;
  bool haveBlack = false;
  std::uint32_t clock[4] = {kTimeControlNoLimit, 0, 0, 0};
  std::string fen;
  std::string moves;
  std::string pgn;
  bool fast = false;
};

bool ParseSeat(const std::string& text, Seat& seat) {
  if (text.rfind("human:", 0) == 0) {
    char* end = nullptr;
    const unsigned long seed = std::strtoul(text.c_str() + 6, &end, 10);
    if (end == text.c_str() + 6 || *end != '\0') return false;
    seat.human = true;
    seat.seed = static_cast<std::uint32_t>(seed);
    return true;
  }
  seat.personality = text;
  return !text.empty() && text.size() < 260;
}

bool ParseClock(const std::string& text, std::uint32_t (&clock)[4]) {
  std::istringstream words(text);
  long long values[4] = {0, 0, 0, 0};
  int read = 0;
  for (long long value; read < 4 && words >> value; ++read) values[read] = value;
  std::string rest;
  if (read < 3 || (words >> rest) || !words.eof()) return false;
  for (int i = 0; i < 4; ++i) {
    if (values[i] < 0 || values[i] > 0xFFFFFFFFll) return false;
    clock[i] = static_cast<std::uint32_t>(values[i]);
  }
  return true;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 0; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--fast") {
      options.fast = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "game_tool play: %s needs a value\n", name.c_str());
      return false;
    }
    const std::string value = argv[++i];
    bool good = true;
    if (name == "--engine") options.engine = value;
    else if (name == "--personalities") options.personalities = value;
    else if (name == "--books") options.books = value;
    else if (name == "--white") good = options.haveWhite = ParseSeat(value, options.white);
    else if (name == "--black") good = options.haveBlack = ParseSeat(value, options.black);
    else if (name == "--clock") good = ParseClock(value, options.clock);
    else if (name == "--fen") options.fen = value;
    else if (name == "--moves") options.moves = value;
    else if (name == "--pgn") options.pgn = value;
    else good = false;
    if (!good) {
      std::fprintf(stderr, "game_tool play: bad option %s %s\n", name.c_str(), value.c_str());
      return false;
    }
  }
  if (options.engine.empty() || options.personalities.empty() || !options.haveWhite || !options.haveBlack) {
    std::fprintf(stderr, "game_tool play: --engine, --personalities, --white and --black are needed\n");
    return false;
  }
  return true;
}

tag_PLAYER PlayerOf(const Seat& seat, const std::uint32_t (&clock)[4]) {
  tag_PLAYER player{};
  // The name on the command line is UTF-8; the game's names are its 8-bit text.
  std::snprintf(player.name, sizeof player.name, "%s", seat.human ? "Human" : gameTextOf(seat.personality).c_str());
  player.type = seat.human ? kPlayerHuman : kPlayerComputer;
  player.clockType = clock[0];
  player.clockTime = clock[1];
  player.clockMoves = clock[2];
  player.clockTime2 = clock[3];
  return player;
}

// Whether every computer seat has the personality it names: the game puts
// its default personality in the place of one that does not load, which
// here would play a game nobody asked for.
bool PersonalitiesFound(const tag_GAME& game, const Options& options) {
  bool found = true;
  for (const auto& [seat, player] : {std::pair{&options.white, &game.white}, {&options.black, &game.black}}) {
    if (seat->human || (player->personality != nullptr && gameTextOf(seat->personality) == player->name)) continue;
    std::fprintf(stderr, "game_tool play: no personality %s in %s\n", seat->personality.c_str(),
                 options.personalities.c_str());
    found = false;
  }
  return found;
}

// The scripted humans: when one is to move, a one-shot timer lets it
// think and then drops a seeded legal move.
struct Humans {
  tag_GAME* game = nullptr;
  std::mt19937 random[2];
  bool human[2] = {false, false};
  CFRunLoopTimerRef timer = nullptr;
  int armedAt = -1;  // the ply the timer was set for
};

Humans gHumans;

void HumanMoves(CFRunLoopTimerRef /*timer*/, void* /*info*/) {
  tag_GAME* game = gHumans.game;
  CFRelease(gHumans.timer);
  gHumans.timer = nullptr;
  if (game == nullptr || game->result != 0 || !gamePlayerHumanOnMove(game)) return;
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(game->board, list, count, game->side);
  if (count == 0) return;
  std::mt19937& random = gHumans.random[game->side == 0x10 ? 0 : 1];
  CHESSMOVE move = list[std::uniform_int_distribution<int>(0, count - 1)(random)];
  gameHandleNewMove(game, &move, 0, 1);
}

// Sets the humans' timer when a human is to move at a new ply.
void ArmHuman() {
  tag_GAME* game = gHumans.game;
  const int ply = gameMoveCurrentIndex(game);
  if (game->result != 0 || !gamePlayerHumanOnMove(game) || gHumans.timer != nullptr || gHumans.armedAt == ply) return;
  gHumans.armedAt = ply;
  if (ply == 0) GTCtimeOutEnd(game);  // the human's clock runs from the start
  gHumans.timer = CFRunLoopTimerCreate(kHumanThought, 0, HumanMoves, nullptr);
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), gHumans.timer);
}

void TickNow(CFRunLoopTimerRef /*timer*/, void* /*info*/) { roomTimerTick(getGameTime()); }

// Where each move of the game came from, as PrintGame shows it.
class PlayServices : public HeadlessGameServices {
 public:
  std::string sources;
  bool fast = false;

  // In fast play, a queued engine message is handed to the game at once
  // (a room-timer tick of its own) instead of at the next tick.
  bool queueEngineMessage(const GUID& game, int seat, CHESSMOVE* move, ENGINE_POST* post, ENGINE_STAT* stat,
                          char* text) override {
    const bool queued = HeadlessGameServices::queueEngineMessage(game, seat, move, post, stat, text);
    if (queued && fast) {
      CFRunLoopTimerRef tick = CFRunLoopTimerCreate(0, 0, TickNow, nullptr);
      CFRunLoopAddTimer(CFRunLoopGetCurrent(), tick);
      CFRelease(tick);
    }
    return queued;
  }

  void notifyGameChanged(int code, tag_GAME* game, int windowId) override {
    HeadlessGameServices::notifyGameChanged(code, game, windowId);
    if (code != gamechange::kNewMove && code != gamechange::kNewMoveDropped) return;
    // The mover is the side no longer on move; its last post tells how it
    // chose, and is cleared so that a later move without posts is not
    // taken for a book move.
    tag_PLAYER& mover = game->side == board88::kWhite ? game->black : game->white;
    if (mover.type != kPlayerComputer) sources += 'h';
    else if (mover.lastPost.ply == kPostPlyBookMove) sources += 'b';
    else if (mover.lastPost.ply == kPostPlyEndgameTablesMove) sources += 't';
    else sources += 'e';
    mover.lastPost.ply = 0;
  }
};

// Plays the start moves on the game before it begins; false, naming the
// move, when one is not legal.
bool PlayStartMoves(tag_GAME* game, const std::string& text, std::string& sources) {
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    CHESSMOVE move;
    if (!findCoordinateMove(game->board, game->side, word, move) || gameMoveAdd(game, &move) == nullptr) {
      std::fprintf(stderr, "game_tool play: %s is not a legal move after %zu start moves\n", word.c_str(),
                   sources.size());
      return false;
    }
    sources += 's';
  }
  return true;
}

void PrintGame(tag_GAME* game, const std::string& sources) {
  std::string moves = "moves";
  std::string played;
  for (int i = 1; i <= gameMoveCount(game); ++i) {
    char text[kMoveTextSize];
    if (gameMoveNotationString(game, i, kShortAlgebraic, text) != nullptr) played += (i > 1 ? " " : "") + std::string(text);
    const CHESSMOVE* move = gameMoveGetByIndex(game, i);
    char coordinates[8];
    std::snprintf(coordinates, sizeof coordinates, "%c%c%c%c", 'a' + (move->from & 7), '8' - (move->from >> 4),
                  'a' + (move->to & 7), '8' - (move->to >> 4));
    moves += " " + std::string(coordinates);
    if ((move->flags & moveflags::kPromotion) != 0) moves += "?qrbn"[move->flags & moveflags::kPromotionKindMask];
  }
  std::printf("%s\n%s\nsources %s\n", played.c_str(), moves.c_str(), sources.c_str());
  char token[16] = "*";
  GameResultToPGNResult(game->result, token);
  std::printf("result %d %s\n", game->result, token);
  for (const int white : {1, 0}) {
    std::uint32_t sum = 0;
    for (int i = 1; i <= gameMoveCount(game); ++i) {
      if ((i % 2 == 1) == ((game->startSide == 0x10) == (white == 1))) sum += gameMoveGetByIndex(game, i)->moveTime;
    }
    const _TIME_CONTROL& clock = white ? game->clockWhite : game->clockBlack;
    std::printf("clock %s used %u sum %u remaining %d\n", white ? "white" : "black", clock.used, sum,
                gamePlayerTimeRemaining(game, white));
  }
}

int RunPlay(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;
  Board88Type board{};
  std::uint8_t side = 0x10;
  int moveNumber = 1;
  if (!options.fen.empty() && (options.fen.size() > kForsytheTextLimit ||
                               eForsytheToBoard(options.fen.c_str(), board, side, moveNumber) != kForsytheOk)) {
    std::fprintf(stderr, "game_tool play: not a position: %s\n", options.fen.c_str());
    return 2;
  }
  if (!options.fen.empty() && gameStatusOpponentInCheck(&board, side)) {
    std::fprintf(stderr, "game_tool play: the side not to move stands in check: %s\n", options.fen.c_str());
    return 2;
  }
  PlayServices services;
  services.fast = options.fast;
  services.personalities = gameFolderForHostFolder(options.personalities);
  services.openingBooks =
      options.books.empty() ? services.personalities : gameFolderForHostFolder(options.books);
  ScopedGameServices installed(services);
  pipeSetEngineProgram(options.engine.c_str());
  pipeSetDeliveryDelay(options.fast ? 0 : -1);
  const tag_PLAYER white = PlayerOf(options.white, options.clock);
  const tag_PLAYER black = PlayerOf(options.black, options.clock);
  tag_GAME* game = gameCreate(gameflag::kFlagFallLoses, nullptr, &white, &black, nullptr,
                              options.fen.empty() ? nullptr : &board, nullptr, side,
                              static_cast<std::uint32_t>(moveNumber), 0);
  if (game == nullptr || addGameToGameList(game, roommode::kGame) == 0) {
    std::fprintf(stderr, "game_tool play: no memory for the game\n");
    gameDestroy(game);
    return 1;
  }
  if (!PersonalitiesFound(*game, options)) {
    removeGameFromGameList(game);
    gameDestroy(game);
    return 1;
  }
  if (!PlayStartMoves(game, options.moves, services.sources)) {
    removeGameFromGameList(game);
    gameDestroy(game);
    return 2;
  }
  gHumans = Humans{};
  gHumans.game = game;
  gHumans.random[0].seed(options.white.seed);
  gHumans.random[1].seed(options.black.seed);
  roomTimerStart();
  gameActivate(game);
  int status = 0;
  for (const tag_PLAYER* player : {&game->white, &game->black}) {
    if (player->type == kPlayerComputer && player->engine == nullptr) {
      std::fprintf(stderr, "game_tool play: the engine of %s did not start\n", player->name);
      status = 1;
    }
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(static_cast<int>(kLongestGame));
  while (status == 0 && game->result == 0 && Clock::now() < deadline) {
    ArmHuman();
    CFRunLoopRunOneTurn(std::chrono::duration<double>(deadline - Clock::now()).count());
  }
  roomTimerStop();
  if (gHumans.timer != nullptr) {
    CFRunLoopTimerInvalidate(gHumans.timer);
    CFRelease(gHumans.timer);
  }
  gameDeActivate(game);
  PrintGame(game, services.sources);
  if (!options.pgn.empty()) {
    std::string text;
    ExportPGNToString(text, game, 0, 1);
    std::ofstream out(options.pgn, std::ios::binary);
    out << text;
    if (!out.flush()) {
      std::fprintf(stderr, "game_tool play: cannot write %s\n", options.pgn.c_str());
      status = 1;
    }
  }
  removeGameFromGameList(game);
  gameDestroy(game);
  gHumans = Humans{};
  return status;
}

const GameToolRegistration registration({"play",
                                          "  game_tool play --engine PATH --personalities DIR --white SPEC --black SPEC\n"
                                          "                 [--books DIR] [--clock \"KIND TIME MOVES [TIME2]\"] [--fen FEN]\n"
                                          "                 [--moves \"e2e4 e7e5 ...\"] [--pgn FILE] [--fast]\n"
                                          "                 (SPEC: a personality or human:SEED)\n",
                                          RunPlay});

}  // namespace
