// Games made from FEN text and coordinate moves, set-up boards of any kind,
// and services with a room, a board and a status bar, for the tests of the
// status judgements, the PGN writer and the text move lists.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "chess_rules.h"
#include "game_moves.h"
#include "game_info.h"
#include "game_record.h"
#include "game_test_support.h"
#include "move_tree.h"
#include "move_text_reading.h"

namespace gametext {

// Services that show a room with a board whose settings a test chooses and
// keep what the status bar shows.
class RoomServices : public gametest::TestServices {
 public:
  bool hasCurrentBoard() override { return board; }
  int boardSetting(const std::string& name) override {
    const auto found = settings.find(name);
    return found != settings.end() ? found->second : 0;
  }
  int roomMode() override { return room; }
  void setStatusPaneText(int pane, const std::string& text) override { panes[pane] = text; }
  void clearStatusPane(int pane) override { panes[pane] = "(cleared)"; }

  bool board = true;
  int room = 1;
  std::map<std::string, int> settings;
  std::map<int, std::string> panes;
};

class RoomTest : public ::testing::Test {
 protected:
  RoomServices services;

 private:
  ScopedGameServices installed_{services};
};

// A board filled from the placement field of FEN text without any check
// (two kings, pawns on the back ranks, seventeen men ...); king cells and
// castling rights as the placement gives them.
inline Board88Type rawBoard(const std::string& placement) {
  Board88Type board;
  eInitializeBoard(board);
  int row = 0, file = 0;
  for (char c : placement) {
    if (c == '/') {
      ++row;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
    } else if (const char* kind = std::strchr("kqrbnp", c | 0x20); kind != nullptr && row < 8 && file < 8) {
      const std::uint8_t colour = (c & 0x20) ? board88::kBlack : board88::kWhite;
      board[board88::squareAt(row, file++)] = static_cast<std::uint8_t>(colour | (kind - "kqrbnp"));
    }
  }
  eCharacterizeBoard(board);
  return board;
}

// A new game from FEN text (the initial position for an empty text).
inline tag_GAME* gameFromFen(const std::string& fen, std::uint32_t flags = 0x100) {
  Board88Type board;
  eSetupInitialBoard(board);
  std::uint8_t side = board88::kWhite;
  int moveNumber = 1;
  if (!fen.empty()) {
    EXPECT_EQ(eForsytheToBoard(fen.c_str(), board, side, moveNumber), kForsytheOk) << fen;
  }
  return gameCreate(flags, nullptr, nullptr, nullptr, nullptr, &board, nullptr, side,
                    static_cast<std::uint32_t>(moveNumber), 0);
}

// The games a test makes, destroyed with it.
class OwnedGames {
 public:
  OwnedGames() = default;
  OwnedGames(const OwnedGames&) = delete;
  OwnedGames& operator=(const OwnedGames&) = delete;
  ~OwnedGames() {
    for (tag_GAME* game : games_) gameDestroy(game);
  }
  tag_GAME* keep(tag_GAME* game) {
    games_.push_back(game);
    return game;
  }

 private:
  std::vector<tag_GAME*> games_;
};

// The tags a test gives a game.
struct GameTags {
  const char* event;
  const char* site;
  const char* date;
  const char* round;
  const char* white;
  const char* black;
};

inline void setTags(tag_GAME* game, const GameTags& tags) {
  setGameInfoEvent(game, tags.event);
  setGameInfoPlace(game, tags.site);
  setGameInfoDate(game, tags.date);
  setGameInfoRound(game, tags.round);
  std::strcpy(game->white.name, tags.white);
  std::strcpy(game->black.name, tags.black);
}

// Plays coordinate moves ("e2e4", "e7e8n") on the game; false at the first
// that is not legal.
inline bool play(tag_GAME* game, const std::vector<std::string>& moves) {
  for (const std::string& text : moves) {
    const auto square = [](const char* name) { return 16 * ('8' - name[1]) + (name[0] - 'a'); };
    const int promotion = text.size() == 5 ? static_cast<int>(std::strchr("qrbn", text[4]) - "qrbn") + 1 : 1;
    bool found = false;
    for (CHESSMOVE move : gametest::legalMoves(game->board, game->side)) {
      if (move.from != square(text.c_str()) || move.to != square(text.c_str() + 2)) continue;
      if ((move.flags & moveflags::kPromotion) && (move.flags & moveflags::kPromotionKindMask) != promotion) continue;
      if (gameMoveAdd(game, &move) == nullptr) return false;
      found = true;
      break;
    }
    if (!found) {
      ADD_FAILURE() << "not legal: " << text;
      return false;
    }
  }
  return true;
}

// Everything a judgement must leave as it found it.
struct GameSnapshot {
  explicit GameSnapshot(const tag_GAME& game)
      : board(game.board), side(game.side), index(game.moveList->currentIndex), current(game.moveList->current) {}
  bool operator==(const GameSnapshot& other) const {
    return std::memcmp(&board, &other.board, sizeof board) == 0 && side == other.side && index == other.index &&
           current == other.current;
  }
  Board88Type board;
  std::uint8_t side;
  int index;
  const _MNODE* current;
};

}  // namespace gametext
