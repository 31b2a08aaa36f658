// The game record: one live game with its identifier, option flags, game
// information, three seats, two chess clocks, move tree, current and start
// positions, side to move, mentor state and result; and the player record of
// a seat. Rooms, windows, files, the engine link and the chess library all
// work on these.
#pragma once

#include <cstdint>

#include "board88.h"
#include "chess_move.h"
#include "engine_records.h"
#include "game_guid.h"
#include "game_info_block.h"
#include "personality_record.h"
#include "time_control.h"

struct _LLIST;  // a game's move tree

// Values of tag_PLAYER::type and ::role.
inline constexpr std::int32_t kPlayerHuman = 0;
inline constexpr std::int32_t kPlayerComputer = 1;
inline constexpr std::int32_t kPlayerRemote = 2;
inline constexpr std::int32_t kRoleBlack = 0;
inline constexpr std::int32_t kRoleWhite = 1;
inline constexpr std::int32_t kRoleThird = 2;

// Where a prepared move came from.
inline constexpr std::uint32_t kPreparedByEngine = 1;
inline constexpr std::uint32_t kPreparedFromBook = 2;
inline constexpr std::uint32_t kPreparedFromEndgameTables = 3;

// One seat of a game.
struct tag_PLAYER {
  char name[260];  // player name; for a computer player its personality's name
  std::int32_t type;
  std::int32_t role;
  std::uint32_t userData;  // the player's rating in rated games (ratedPlayerRating), else kept uninterpreted
  std::uint32_t clockType;
  std::uint32_t clockTime;
  std::uint32_t clockMoves;
  std::uint32_t clockTime2;
  std::uint32_t blindfold;
  std::uint32_t hideName;  // non-zero: shown under a generic name in messages
  tag_PERSONALITY* personality;  // owned; null for humans
  ENGINE_POST lastPost;  // last thinking line of this player's engine
  ENGINE_STAT lastStat;  // last status line of this player's engine
  CHESSMOVE hintMove;    // the opponent's move this player's engine expects
  CHESSMOVE preparedMove;  // book or endgame-table move to play instead of searching; all zero = none
  std::uint32_t preparedSource;  // kPreparedBy...; 0 = not yet decided
  void* engine;  // the engine link of this seat, null when none
};

struct tag_GAME {
  GUID id;
  std::uint32_t flags;
  GAME_INFO info;
  tag_PLAYER white;
  tag_PLAYER black;
  tag_PLAYER third;  // the mentor and analysis seat
  _TIME_CONTROL clockWhite;
  _TIME_CONTROL clockBlack;
  _LLIST* moveList;  // owned
  Board88Type board;  // the start position plus the moves up to the tree's current node
  Board88Type startBoard;
  std::uint8_t side;  // side to move in board: 0x10 white, 0x20 black
  std::uint8_t startSide;
  std::uint32_t mentorMode;
  std::int32_t mentorUsers;
  std::uint32_t mentorFlag;
  std::int32_t mentorMoveIndex;
  std::int32_t mentorLines;
  void* mentorTask;  // record of the running mentor task
  std::uint32_t dbGameNumber;  // 0 = not in the game database
  std::uint32_t firstMoveNumber;
  std::uint32_t notation;  // notation of the cached move texts
  std::int32_t result;  // 0 = game in progress
  std::uint32_t scriptGame;
};

// The seat of the side to move: white when side is 0x10, else black.
tag_PLAYER* gamePlayerOnMove(tag_GAME* game);
const tag_PLAYER* gamePlayerOnMove(const tag_GAME* game);
