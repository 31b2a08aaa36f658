// What the flow tests share: headless services with a personalities
// folder, a private port folder, games with chosen players and clocks, and
// checks of move legality with the chess library.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chess_rules.h"
#include "engine_link_test_support.h"
#include "game_clock.h"
#include "game_flow.h"
#include "game_list.h"
#include "game_moves.h"
#include "game_record.h"
#include "game_test_support.h"
#include "game_time.h"
#include "headless_game_services.h"
#include "move_text_reading.h"
#include "personality.h"
#include "room_move_queue.h"
#include "room_timer.h"

namespace flowtest {

// Words of the personality record by position, as the engine players read them.
inline void setPersonalityWord(tag_PERSONALITY& record, int word, std::int32_t value) {
  std::memcpy(reinterpret_cast<unsigned char*>(&record) + 4 * word, &value, sizeof value);
}

// Knights out and back: a legal line as long as wanted.
inline constexpr const char* kShuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};

// A move from its coordinates ("e2e4").
inline CHESSMOVE moveOf(const char* text) {
  CHESSMOVE move{};
  move.from = static_cast<std::uint8_t>(board88::squareAt('8' - text[1], text[0] - 'a'));
  move.to = static_cast<std::uint8_t>(board88::squareAt('8' - text[3], text[2] - 'a'));
  return move;
}

struct Clock {
  std::uint32_t kind = kTimeControlNoLimit;
  std::uint32_t time = 0;
  std::uint32_t moves = 0;
  std::uint32_t time2 = 0;
};

inline tag_PLAYER makePlayer(const char* name, std::int32_t type, const Clock& clock) {
  tag_PLAYER player{};
  std::snprintf(player.name, sizeof player.name, "%s", name);
  player.type = type;
  player.clockType = clock.kind;
  player.clockTime = clock.time;
  player.clockMoves = clock.moves;
  player.clockTime2 = clock.time2;
  return player;
}

// Coordinates of a move ("e2e4", "e7e8q").
inline std::string uci(const CHESSMOVE& move) {
  char text[8];
  std::snprintf(text, sizeof text, "%c%c%c%c", 'a' + board88::fileOf(move.from), '8' - board88::rowOf(move.from), 'a' + board88::fileOf(move.to),
                '8' - board88::rowOf(move.to));
  std::string out = text;
  if ((move.flags & moveflags::kPromotion) != 0) out += "?qrbn"[move.flags & moveflags::kPromotionKindMask];
  return out;
}

// The main line's moves, each checked legal by the chess library from the
// start position: empty text for the first illegal one.
inline std::vector<std::string> legalMainLine(tag_GAME* game, Board88Type* finalBoard = nullptr) {
  Board88Type board = game->startBoard;
  std::uint8_t side = game->startSide;
  std::vector<std::string> line;
  for (int i = 1; i <= gameMoveCount(game); ++i) {
    const CHESSMOVE* move = gameMoveGetByIndex(game, i);
    CHESSMOVE list[kMoveListCapacity];
    std::uint16_t count = 0;
    eGenerateOnlyLegalMoves(board, list, count, side);
    int found = -1;
    for (int j = 0; j < count; ++j) {
      if (list[j].from == move->from && list[j].to == move->to &&
          (list[j].flags & moveflags::kPromotionKindMask) == (move->flags & moveflags::kPromotionKindMask)) {
        found = j;
      }
    }
    if (found < 0) {
      line.push_back("");
      return line;
    }
    eMakeMove(list[found], board);
    side ^= board88::kColourMask;
    line.push_back(uci(*move));
  }
  if (finalBoard != nullptr) *finalBoard = board;
  return line;
}

// A test with headless services, personalities in a folder of its own and
// engines in a port folder of their own; at its end no engine process or
// port file may be left.
class FlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ports_.ok());
    services.personalities = folder.gameFolder();
    services.openingBooks = services.personalities;
    pipeSetEngineProgram(QUORVIN_MT_PATH);
    pipeSetStartWait(10000);
    roomMoveQueueHold(0);
  }
  void TearDown() override {
    for (tag_GAME* game : games_) {
      removeGameFromGameList(game);
      gameDestroy(game);
    }
    games_.clear();
    roomTimerStop();
    roomMoveQueueFlush(nullptr);
    clearGameList();
    pipeSetEngineProgram(nullptr);
    EXPECT_TRUE(NoChildLeft()) << "an engine process is left";
    EXPECT_EQ(PortFileCount(ports_), 0) << "a port file is left";
  }

  // A personality file: the built-in engine searching `depth` plies.
  void writePersonality(const std::string& name, int depth, std::int32_t drawContempt = 0,
                        std::int32_t type = kPersonalityUserMade) {
    tag_PERSONALITY record;
    initNewPersonality(record);
    record.type = type;
    record.params[kPersonalitySearchDepth] = depth;
    setPersonalityWord(record, 22, drawContempt);
    ASSERT_EQ(savePersonality(name.c_str(), record), 1);
  }

  // A listed game between the players (null: a human without clock).
  tag_GAME* newGame(const tag_PLAYER& white, const tag_PLAYER& black, std::uint32_t flags = 0,
                    const char* fen = nullptr) {
    Board88Type board{};
    std::uint8_t side = board88::kWhite;
    int moveNumber = 1;
    if (fen != nullptr) {
      EXPECT_EQ(eForsytheToBoard(fen, board, side, moveNumber), kForsytheOk);
    }
    tag_GAME* game = gameCreate(flags, nullptr, &white, &black, nullptr, fen != nullptr ? &board : nullptr, nullptr,
                                side, static_cast<std::uint32_t>(moveNumber), 0);
    EXPECT_NE(game, nullptr);
    if (game == nullptr) return nullptr;
    addGameToGameList(game, roommode::kGame);
    games_.push_back(game);
    return game;
  }

  // Destroys a game made by newGame before the end of the test.
  void destroyGame(tag_GAME* game) {
    removeGameFromGameList(game);
    std::erase(games_, game);
    gameDestroy(game);
  }

  // The lines sent to a seat's engine so far.
  std::vector<std::string> sent(int seat) const {
    std::vector<std::string> lines;
    const std::string prefix = "monitor " + std::to_string(seat) + " <- ";
    for (const std::string& call : services.callsStartingWith(prefix)) {
      std::string line = call.substr(prefix.size());
      while (!line.empty() && line.back() == '\n') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  // Hands every queued engine message to the game.
  static void handleQueue() {
    while (roomMoveQueueProcessNext() != 0 || roomMoveQueueLength() > 0) {}
  }

  RuntimeDir ports_;
  gametest::ScratchFolder folder;
  HeadlessGameServices services;

 private:
  ScopedGameServices installed_{services};
  std::vector<tag_GAME*> games_;
};

}  // namespace flowtest
