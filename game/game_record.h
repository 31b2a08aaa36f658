// The game record: one live game with its identifier, option flags, game
// information, three seats, two chess clocks, move tree, current and start
// positions, side to move, mentor state and result; and the player record of
// a seat. Rooms, windows, files and the engine link all work on these.
#pragma once

#include <cstdint>

#include "board88.h"
#include "chess_move.h"
#include "engine_records.h"
#include "game_guid.h"
#include "game_info.h"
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

// The operations below accept a null game or argument and then do nothing,
// answering false, null or -1.

// A new game: a new identifier, the flags, the information block copied or
// at its defaults, the move tree copied (its cursor at the source's index
// along the copy's main line) or new, the start position given or the
// initial one, the board brought to the tree's cursor, and the players that
// are given installed (white, black, third seat). Null when memory runs out.
tag_GAME* gameCreate(std::uint32_t flags, const GAME_INFO* info, const tag_PLAYER* white, const tag_PLAYER* black,
                     const tag_PLAYER* third, const Board88Type* startBoard, _LLIST* moves, std::uint8_t startSide,
                     std::uint32_t firstMoveNumber, std::int32_t result);
// Frees the game with its move tree, its seats' personalities and its
// game-level texts.
void gameDestroy(tag_GAME* game);

// Installs a player in the seat of the role (kRoleWhite, kRoleBlack,
// kRoleThird): its kind, clock words, flags and (when not empty) name. A
// computer player's personality is loaded by name, "Quorvin" taking the
// place of a personality that does not load; the white player's book goes
// to engine book slot 2, the black player's to slot 1.
void gamePlayerChange(tag_GAME* game, const tag_PLAYER* player, std::int32_t role);
// Exchanges the names and kinds of the two players (clock settings and
// flags stay with the colour) and the white and black Elo, title and
// country texts.
void gamePlayersSwitch(tag_GAME* game);
// The seat of the side to move: white when side is 0x10, else black.
tag_PLAYER* gamePlayerOnMove(tag_GAME* game);
const tag_PLAYER* gamePlayerOnMove(const tag_GAME* game);
bool gamePlayerHumanOnMove(const tag_GAME* game);
// The white player's blindfold word for selector 1, else the black one's.
std::uint32_t gamePlayerBlindfolded(const tag_GAME* game, int colourSelector);
// True for a computer player played by the program's own engine (any
// personality but an outside engine's).
bool gameEngineIsMontrel(const tag_PLAYER* player);

bool gameBoardCopy(Board88Type* destination, const Board88Type* source);
bool gameBoardInit(Board88Type* board);
