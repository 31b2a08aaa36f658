/*
 * Builds, plays and ends the game record behind an online game. boardCreateGame turns a game state
 * into a record with clocks, flags and ratings set and the network sides marked remote;
 * boardReplaceRoomGame then makes it the room's one game. Peer moves pass CheckedMove before they
 * reach the game model, either played with the game's flow or only added to the tree.
 * boardFillNetGame goes the other way, from the record to the stored form.
 */
#include "online_game_board.h"

#include <cstdio>
#include <cstring>

#include "chess_rules.h"
#include "game_clock.h"
#include "game_engine.h"
#include "game_flow.h"
#include "game_list.h"
#include "game_moves.h"
#include "game_record.h"
#include "game_services.h"
#include "game_status.h"
#include "rated_play.h"

namespace {

constexpr uint32_t kGameFlagsOnline = 0x2400;
constexpr uint32_t kRatedGameFlags = 0x30;
constexpr uint32_t kStateFlagFallEnds = 0x10;
constexpr uint32_t kStateRated = 0x20;
constexpr uint8_t kWhite = 0x10;
constexpr uint16_t kIllegalMove = 0xFFFF;
// `_GAMESTATE` time-control kinds.
constexpr uint32_t kMinutesPerGame = 1;
constexpr uint32_t kMinutesPlusIncrement = 2;
constexpr uint32_t kMovesInMinutes = 4;
constexpr uint32_t kMillisecondsPerMinute = 60000;

// Owned here: boardReplaceRoomGame destroys the game when another takes its place, so a pointer
// got from boardRoomGame does not outlast that call.
tag_GAME* gRoomGame = nullptr;
int gGameRoom = roommode::kGame;
std::string gLocalPersonality;

// The user's own seat played by his personality: installed under its name
// (which loads it), then named after the user again.
void InstallPersonality(tag_GAME* game, tag_PLAYER& seat, int32_t role) {
  tag_PLAYER player = seat;
  player.type = kPlayerComputer;
  std::snprintf(player.name, sizeof player.name, "%s", gLocalPersonality.c_str());
  // The nick is kept aside and put back because boardFillNetGame takes the stored nicks from the
  // seats' names; otherwise the personality's name would be stored as the player's.
  const std::string nick = seat.name;
  gamePlayerChange(game, &player, role);
  std::snprintf(seat.name, sizeof seat.name, "%s", nick.c_str());
}

// Converts whole minutes to milliseconds. With the increment kind clockMoves holds milliseconds
// too, not a move count: 5 minutes plus 12 seconds gives type 5, time 300000 and clockMoves 12000.
// An unknown kind leaves the clock without a limit.
void SetClock(tag_PLAYER& player, const _GAMESTATE& state) {
  player.clockType = kTimeControlNoLimit;
  player.clockTime = player.clockMoves = 0;
  switch (state.flags & kGameTimeKindMask) {
    case kMinutesPlusIncrement:
      player.clockType = 5;
      player.clockTime = state.firstTime * kMillisecondsPerMinute;
      player.clockMoves = state.secondTime * 1000;
      break;
    case kMovesInMinutes:
      player.clockType = 1;
      player.clockTime = state.firstTime * kMillisecondsPerMinute;
      player.clockMoves = state.secondTime;
      break;
    case kMinutesPerGame:
      player.clockType = 4;
      player.clockTime = state.firstTime * kMillisecondsPerMinute;
      break;
    default:
      break;
  }
}

// The reverse of SetClock, in whole numbers: 300000 ms gives 5 minutes, 90000 gives 1. The old
// kind bits are masked out first, since the new kind is only OR'ed in.
void SetTimeControl(_GAMESTATE& state, const _TIME_CONTROL& clock) {
  state.flags &= ~kGameTimeKindMask;
  state.firstTime = clock.time / kMillisecondsPerMinute;
  state.secondTime = 0;
  if (clock.type == 1) {
    state.flags |= kMovesInMinutes;
    state.secondTime = clock.moves;
  } else if (clock.type == 5) {
    state.flags |= kMinutesPlusIncrement;
    state.secondTime = clock.moves / 1000;
  } else {
    state.flags |= kMinutesPerGame;
  }
}

// Tests the move for the side to move. Flags of 0xFFFF after the validator mean illegal. The
// output is written in either case, so callers use it only on true. The time is set here because
// boardChessMove leaves it out.
bool CheckedMove(tag_GAME* game, const _NETMOVE& net, CHESSMOVE& move) {
  move = boardChessMove(net);
  eValidateMoveFlags(game->board, game->side, &move, 1);
  move.moveTime = net.time;
  return move.flags != kIllegalMove;
}

}  // namespace

tag_GAME* boardCreateGame(const NetGameSetup& setup) {
  const _GAMESTATE& state = setup.state;
  tag_PLAYER white{}, black{};
  std::snprintf(white.name, sizeof white.name, "%s", state.white.data());
  std::snprintf(black.name, sizeof black.name, "%s", state.black.data());
  white.type = black.type = kPlayerHuman;
  SetClock(white, state);
  SetClock(black, state);
  uint32_t flags = kGameFlagsOnline;
  // Rated wins over the flag-fall bit: a state with both takes only this branch.
  if ((state.flags & kStateRated) != 0) {
    flags |= kRatedGameFlags;
  } else if ((state.flags & kStateFlagFallEnds) != 0) {
    flags |= gameflag::kFlagFallLoses;
  }
  tag_GAME* game = gameCreate(flags, nullptr, &white, &black, nullptr, nullptr, nullptr, kWhite, 1,
                              static_cast<int32_t>(setup.status));
  if (game == nullptr) return nullptr;
  std::memcpy(&game->id, state.game.data(), sizeof game->id);
  ratedPlayerRating(game->white) = setup.whiteRating;
  ratedPlayerRating(game->black) = setup.blackRating;
  if (setup.whiteRemote) game->white.type = kPlayerRemote;
  if (setup.blackRemote) game->black.type = kPlayerRemote;
  // Exactly one remote side means that the user plays the other one. With two he watches, and with
  // none there is no network player, so neither case gets a personality.
  if (!gLocalPersonality.empty() && setup.whiteRemote != setup.blackRemote) {
    if (setup.whiteRemote) InstallPersonality(game, game->black, kRoleBlack);
    else InstallPersonality(game, game->white, kRoleWhite);
  }
  return game;
}

tag_GAME* boardCreateExaminedGame(const NetGameSetup& setup) {
  // A copy, so that the caller's setup keeps its remote marks.
  NetGameSetup examined = setup;
  examined.whiteRemote = examined.blackRemote = false;
  const std::string personality = gLocalPersonality;
  gLocalPersonality.clear();
  tag_GAME* game = boardCreateGame(examined);
  gLocalPersonality = personality;
  if (game != nullptr) game->flags |= kGameFlagClocksOff;
  return game;
}

void boardShowExaminedGame(tag_GAME* game) {
  boardReplaceRoomGame(game);
  GTCresetClocks(game);
}

void boardSetLocalPersonality(const std::string& name) { gLocalPersonality = name; }

// With makeState false the time control and flags already in net stay, while the GUID, nicks,
// ratings, status and moves are replaced in both cases. The time control is read from White's
// clock alone, and the writer is left to the caller.
void boardFillNetGame(tag_GAME* game, _NETGAME& net, bool makeState) {
  if (makeState) {
    SetTimeControl(net.head.game, game->clockWhite);
    if ((game->flags & gameflag::kFlagFallLoses) != 0) net.head.game.flags |= kStateFlagFallEnds;
    if ((game->flags & gameflag::kRated) != 0) net.head.game.flags |= kRatedGameFlags;
    net.head.game.flags |= kGameViewersAllowed;
  }
  std::memcpy(net.head.game.game.data(), &game->id, sizeof game->id);
  net.head.game.white = NickFromName(game->white.name);
  net.head.game.black = NickFromName(game->black.name);
  net.head.whiteRating = ratedPlayerRating(game->white);
  net.head.blackRating = ratedPlayerRating(game->black);
  net.head.status = static_cast<uint32_t>(game->result);
  net.moves.clear();
  // Move indexes run from 1 to the count inclusive.
  for (int i = 1; i <= gameMoveCount(game); ++i) net.moves.push_back(boardNetMove(*gameMoveGetByIndex(game, i)));
}

_NETMOVE boardNetMove(const CHESSMOVE& move) {
  _NETMOVE net;
  net.from = move.from;
  net.to = move.to;
  net.time = move.moveTime;
  net.flags = move.flags;
  return net;
}

CHESSMOVE boardChessMove(const _NETMOVE& net) {
  CHESSMOVE move{};
  move.from = net.from;
  move.to = net.to;
  move.flags = net.flags;
  return move;
}

tag_GAME* boardRoomGame() { return gRoomGame; }

// Takes effect when the next game is listed; a game already in a list is not moved.
void boardSetGameRoom(int room) { gGameRoom = room; }

void boardReplaceRoomGame(tag_GAME* game) {
  // The old game leaves the list before it is destroyed, so the list keeps no pointer to it. The
  // new game must therefore be a different one from the current room game.
  if (gRoomGame != nullptr) {
    gameDeActivate(gRoomGame);
    removeGameFromGameList(gRoomGame);
    gameDestroy(gRoomGame);
  }
  gRoomGame = game;
  if (game == nullptr) return;
  addGameToGameList(game, static_cast<std::uint32_t>(gGameRoom));
  setCurrentGame(game);
}

bool boardMoveIsLegal(tag_GAME* game, const _NETMOVE& net) {
  CHESSMOVE move;
  return game != nullptr && CheckedMove(game, net, move);
}

int boardPlayMove(tag_GAME* game, const _NETMOVE& net) {
  CHESSMOVE move;
  if (game == nullptr || !CheckedMove(game, net, move)) return -1;
  return gameHandleNewMove(game, &move, 1, 0);
}

int boardAddMove(tag_GAME* game, const _NETMOVE& net) {
  CHESSMOVE move;
  if (game == nullptr || !CheckedMove(game, net, move)) return -1;
  return gameMoveAdd(game, &move) != nullptr ? 0 : -1;
}

// White asks after 1.e4 e5: the first takeback leaves Black to move, so a second follows and the
// result is 2. After 1.e4 alone one is enough. With no move on the board the result is 0.
int boardTakeBackFor(tag_GAME* game, uint32_t colour) {
  int taken = 0;
  if (gameMoveCurrentIndex(game) > 0 && gameHandleTakebackAndDelete(game, 1) >= 0) ++taken;
  if (taken == 1 && game->side != colour && gameMoveCurrentIndex(game) > 0 && gameHandleTakebackAndDelete(game, 1) >= 0) {
    ++taken;
  }
  return taken;
}

uint32_t boardSideToMove(const tag_GAME* game) { return game->side; }

uint32_t boardStartSide(const tag_GAME* game) { return game->startSide; }

int boardMoveIndex(tag_GAME* game) { return gameMoveCurrentIndex(game); }

void boardActivate(tag_GAME* game) {
  gameActivate(game);
  GTCtimeOutEnd(game);
  // An online game does not start engines on activation: the user's
  // personality, when it is on move, is told here.
  if (gamePlayerOnMove(game)->type == kPlayerComputer) gameEngineYourTurn(game);
}

// The record stays the room's game after its end, so its result can still be stored. Both seats
// become human, so none counts as remote or computer afterwards.
void boardFinish(tag_GAME* game, uint32_t status) {
  game->result = static_cast<int32_t>(status);
  gameDeActivate(game);
  game->white.type = game->black.type = kPlayerHuman;
  game->flags |= kGameFlagClocksOff;
}

int boardStatusResult(uint32_t status, bool white) { return gameStatusResult(static_cast<int32_t>(status), white ? 1 : 0); }

uint32_t boardNewRating(uint32_t rating, uint32_t opponentRating, uint32_t games, uint32_t opponentGames, int result) {
  return CalcNewRating(rating, opponentRating, games, opponentGames, result);
}
