// The operations on the game record: creating and destroying a game,
// installing and switching its players, and its boards.
#pragma once

#include <cstdint>

#include "game_and_player_records.h"
#include "game_info.h"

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
bool gamePlayerHumanOnMove(const tag_GAME* game);
// The white player's blindfold word for selector 1, else the black one's.
std::uint32_t gamePlayerBlindfolded(const tag_GAME* game, int colourSelector);
// True for a computer player played by the program's own engine (any
// personality but an outside engine's).
bool gameEngineIsMontrel(const tag_PLAYER* player);

bool gameBoardCopy(Board88Type* destination, const Board88Type* source);
bool gameBoardInit(Board88Type* board);
