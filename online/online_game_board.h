// The game record's side of an online game: the room's game, made from a
// game state, moves checked on its board and played or replayed through
// the game model, takebacks, the end, and the rating of a result. Kept
// apart from the client so that the game model's types and the Windows
// layer's do not meet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "online_records.h"

struct tag_GAME;
struct CHESSMOVE;

// A game record of a game state: white from the white nick, black from the
// black nick, ratings, clocks of the time control, flags (rated, or flag
// fall), the stored status; the sides played over the network marked.
struct NetGameSetup {
  _GAMESTATE state{};
  uint32_t whiteRating = 0;
  uint32_t blackRating = 0;
  uint32_t status = 0;
  bool whiteRemote = false;
  bool blackRemote = false;
};
tag_GAME* boardCreateGame(const NetGameSetup& setup);
// The game of a stored game to look at: no network players, clocks off.
tag_GAME* boardCreateExaminedGame(const NetGameSetup& setup);
// Shows the examined game: made current with its clocks reset.
void boardShowExaminedGame(tag_GAME* game);
// The personality that plays the user's own side of his games (through
// the engine) from now on; empty: the user plays himself.
void boardSetLocalPersonality(const std::string& name);
// The game's GUID, nicks, ratings, status and moves into the stored form;
// with makeState the time control and flags come from the game too.
void boardFillNetGame(tag_GAME* game, _NETGAME& net, bool makeState);
_NETMOVE boardNetMove(const CHESSMOVE& move);
CHESSMOVE boardChessMove(const _NETMOVE& move);

// The room's game: replaced (the old one removed and destroyed) and made
// current; null when none.
tag_GAME* boardRoomGame();
// The room whose game list holds the room's game (the game room until the
// internet room says otherwise).
void boardSetGameRoom(int room);
void boardReplaceRoomGame(tag_GAME* game);
// Whether the received move is legal for the side to move.
bool boardMoveIsLegal(tag_GAME* game, const _NETMOVE& move);
// The received move when it is legal for the side to move: played (0), or
// added to the tree without the flow (replay, 0); -1 when illegal.
int boardPlayMove(tag_GAME* game, const _NETMOVE& move);
int boardAddMove(tag_GAME* game, const _NETMOVE& move);
// Takes one move back, and a second when the side to move is then not the
// colour (0x10, 0x20): the number taken back.
int boardTakeBackFor(tag_GAME* game, uint32_t colour);
uint32_t boardSideToMove(const tag_GAME* game);
uint32_t boardStartSide(const tag_GAME* game);
int boardMoveIndex(tag_GAME* game);
// Starts the game (its clocks run from now).
void boardActivate(tag_GAME* game);
// Ends the game with the status: no network players, clocks off.
void boardFinish(tag_GAME* game, uint32_t status);
// The result of a status for one colour (0 loss, 1 win, 2 draw, else none)
// and the new rating after it.
int boardStatusResult(uint32_t status, bool white);
uint32_t boardNewRating(uint32_t rating, uint32_t opponentRating, uint32_t games, uint32_t opponentGames, int result);
