/*
 * Keeps a white and a black clock per game, in unsigned milliseconds that are compared by
 * difference. `used` holds the time of finished moves; the running move is worked out from its
 * start less the stops. The room timer drives GTCtimeCheck, which refreshes `moveElapsed`, and the
 * remaining-time and flag tests read that value. GTCpostMove has to run once the new move is the
 * tree's current one, and GTCpostTakeback while the old move still is, because both find the mover
 * from the current index.
 */
#include "game_clock.h"

#include <algorithm>
#include <vector>

#include "game_engine.h"
#include "game_flow.h"
#include "game_list.h"
#include "game_status.h"
#include "game_time.h"
#include "move_tree.h"

using namespace board88;

namespace {

// Both intervals are compared strictly, so a check runs once more than 100 ms have gone by.
constexpr std::uint32_t kTimeCheckInterval = 100;
constexpr std::uint32_t kEngineUpdateInterval = 1000;

std::uint8_t opponentOf(std::uint8_t colour) { return static_cast<std::uint8_t>(colour ^ kColourMask); }

// A negative index counts as 0, the start position, so the parity and vector sizes built on it
// stay valid.
int currentIndex(const tag_GAME& game) { return std::max(0, MLgetCurMoveIndex(game.moveList)); }

// The colour that made move `index` (from 1).
std::uint8_t moverOf(const tag_GAME& game, int index) {
  return (index % 2 == 1) ? game.startSide : opponentOf(game.startSide);
}

// Leaves `used` and `expired` alone, so it can run between moves without losing the time already
// charged.
void clearRunTime(_TIME_CONTROL& clock) {
  clock.pauseStart = clock.pauseLength = clock.pausedThisMove = 0;
  clock.moveStart = clock.moveElapsed = 0;
}

void resetFromPlayer(_TIME_CONTROL& clock, const tag_PLAYER& player) {
  clock.type = player.clockType;
  clock.time = player.clockTime;
  clock.moves = player.clockMoves;
  clock.time2 = player.clockTime2;
  clearRunTime(clock);
  clock.used = 0;
}

// Closes a running stop, counting it as paused on this move.
void closeStop(_TIME_CONTROL& clock, std::uint32_t now) {
  // `pauseStart` 0 means the clock is running. `pauseLength` is just the live length of an open
  // stop, so it is dropped once the stop is added to `pausedThisMove`; keeping both would deduct
  // the stop twice.
  if (clock.pauseStart != 0) clock.pausedThisMove += now - clock.pauseStart;
  clock.pauseStart = clock.pauseLength = 0;
}

bool clocksOff(const tag_GAME& game) { return (game.flags & kGameFlagClocksOff) != 0; }

// A refund larger than the total wraps the unsigned word; read as signed, 0xFFFFFFFF is -1 ms and
// not some 49 days.
std::int64_t signedTime(std::uint32_t value) { return static_cast<std::int32_t>(value); }

// The limit (time allowed so far) of a moves-in-time clock, for a colour
// that has made `made` moves; counts periods by `periods`.
std::int64_t movesInTimeLimit(const _TIME_CONTROL& clock, int made, int periods) {
  // Zero moves per period is taken as one, to avoid dividing by zero. With 40 moves in 7200000 ms
  // and no second time, 39 moves give a limit of 7200000 and 40 give 14400000. With a second time
  // the limit stops growing at the sum of both.
  const std::int64_t perPeriod = clock.moves == 0 ? 1 : clock.moves;
  if (clock.time2 != 0 && made >= perPeriod) return std::int64_t{clock.time2} + clock.time;
  return (periods / perPeriod + 1) * std::int64_t{clock.time};
}

std::int32_t clampToInt(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

std::uint8_t gameClockSideToMove(const tag_GAME& game) {
  return currentIndex(game) % 2 == 0 ? game.startSide : opponentOf(game.startSide);
}

// The starting colour made the odd-numbered moves: at index 5 it has made three and the other
// colour two.
int gameClockMovesMade(const tag_GAME& game, std::uint8_t colour) {
  const int index = currentIndex(game);
  return colour == game.startSide ? (index + 1) / 2 : index / 2;
}

_TIME_CONTROL& gameClockOf(tag_GAME& game, std::uint8_t colour) {
  return colour == kWhite ? game.clockWhite : game.clockBlack;
}

void GTCresetClocks(tag_GAME* game) {
  if (game == nullptr) return;
  resetFromPlayer(game->clockWhite, game->white);
  resetFromPlayer(game->clockBlack, game->black);
  const int index = currentIndex(*game);
  std::vector<CHESSMOVE*> line(static_cast<std::size_t>(index));
  const int length = MLgetCurrentLine(game->moveList, line.data(), index);
  // The line may come back shorter than the index, so the loop stops at the smaller count and
  // reads no unfilled pointer.
  for (int i = 0; i < std::min(index, length); ++i) {
    gameClockOf(*game, moverOf(*game, i + 1)).used += line[static_cast<std::size_t>(i)]->moveTime;
  }
}

int GTCstartGameClocks(tag_GAME* game) {
  if (game == nullptr) return -1;
  const std::uint32_t now = getGameTime();
  GTCresetClocks(game);
  // Has to follow the reset, which zeroes `moveStart`.
  gameClockOf(*game, gameClockSideToMove(*game)).moveStart = now;
  game->clockWhite.expired = game->clockBlack.expired = 0;
  return 1;
}

int GTCtimeOutStart(tag_GAME* game) {
  if (game == nullptr) return -1;
  _TIME_CONTROL& clock = gameClockOf(*game, gameClockSideToMove(*game));
  // A second stop keeps the first start time, so the time already stopped is not lost.
  if (clock.pauseStart == 0) clock.pauseStart = getGameTime();
  return 0;
}

int GTCtimeOutEnd(tag_GAME* game) {
  if (game == nullptr) return -1;
  _TIME_CONTROL& clock = gameClockOf(*game, gameClockSideToMove(*game));
  if (clock.pauseStart != 0) closeStop(clock, getGameTime());
  return 0;
}

bool GTCAreClocksStopped(const tag_GAME* game) {
  return game != nullptr && (game->clockWhite.pauseStart != 0 || game->clockBlack.pauseStart != 0);
}

std::uint32_t GTCpostMove(tag_GAME* game) {
  if (game == nullptr || clocksOff(*game)) return 0;
  CHESSMOVE* move = MLget(game->moveList);
  if (move == nullptr) return 0;
  const std::uint32_t now = getGameTime();
  const std::uint8_t mover = moverOf(*game, currentIndex(*game));
  _TIME_CONTROL& clock = gameClockOf(*game, mover);
  // The open stop is closed first so that the next line deducts it: a move begun at 10000 and
  // posted at 25000 with 4000 ms stopped is charged 11000.
  closeStop(clock, now);
  if (move->moveTime == 0) move->moveTime = now - clock.moveStart - clock.pausedThisMove;
  clock.used += move->moveTime;
  clearRunTime(clock);
  _TIME_CONTROL& opponent = gameClockOf(*game, opponentOf(mover));
  clearRunTime(opponent);
  opponent.moveStart = now;
  return move->moveTime;
}

void GTCpostTakeback(tag_GAME* game) {
  if (game == nullptr || clocksOff(*game)) return;
  const CHESSMOVE* move = MLget(game->moveList);
  if (move == nullptr) return;
  const std::uint8_t mover = moverOf(*game, currentIndex(*game));
  _TIME_CONTROL& clock = gameClockOf(*game, mover);
  // Takes back what GTCpostMove added, so a takeback followed by a new move does not charge the
  // mover twice.
  clock.used -= move->moveTime;
  clearRunTime(clock);
  clock.moveStart = getGameTime();
  clearRunTime(gameClockOf(*game, opponentOf(mover)));
}

int GTCrewindCurrentMove(tag_GAME* game) {
  if (game == nullptr) return -1;
  _TIME_CONTROL& clock = gamePlayerOnMove(game)->role == kRoleWhite ? game->clockWhite : game->clockBlack;
  clock.moveStart = getGameTime() + clock.pauseLength;
  clock.moveElapsed = clock.pausedThisMove = clock.pauseLength = 0;
  return 0;
}

std::uint32_t GTCcurrentMoveTime(const tag_GAME* game) { return GTCcurrentMoveTimeAt(game, getGameTime()); }

std::uint32_t GTCcurrentMoveTimeAt(const tag_GAME* game, std::uint32_t at) {
  if (game == nullptr || (game->side != kWhite && game->side != kBlack)) return 0;
  const _TIME_CONTROL& clock = game->side == kWhite ? game->clockWhite : game->clockBlack;
  // `at` is compared as a distance from the move's start. With a start of 1000 and now 5000, an
  // `at` of 900 wraps to a huge distance and is replaced by now.
  const std::uint32_t now = getGameTime();
  // A time before the move began, or still to come, cannot end it.
  if (at - clock.moveStart > now - clock.moveStart) at = now;
  std::uint32_t used = at - clock.moveStart - clock.pausedThisMove;
  // An open stop is not yet in `pausedThisMove`, so its part up to `at` comes off here. With a
  // start of 1000, a stop at 3000 and `at` 4500, 3500 less 1500 leaves 2000.
  if (clock.pauseStart != 0 && at - clock.moveStart > clock.pauseStart - clock.moveStart)
    used -= at - clock.pauseStart;
  return used;
}

void GTCtimeCheck(tag_GAME* game, std::uint32_t now) {
  if (game == nullptr || clocksOff(*game) || gameStatusGameOver(game)) return;
  const std::uint8_t colour = gameClockSideToMove(*game);
  _TIME_CONTROL& clock = gameClockOf(*game, colour);
  if (clock.pauseStart != 0) {
    // While stopped, `moveElapsed` stays frozen and the flag is not tested.
    clock.pauseLength = now - clock.pauseStart;
    return;
  }
  // Must be refreshed before the expiry test, which reads it. A nonzero `expired` then skips that
  // test until GTCstartGameClocks zeroes it.
  clock.moveElapsed = now - clock.moveStart - clock.pauseLength - clock.pausedThisMove;
  if (clock.expired != 0 || !gameStatusTimeExpired(game, colour)) return;
  if ((game->flags & kGameFlagFlagFallLoses) != 0) {
    gameHandleGameOver(game, colour == kWhite ? gamestatus::kWhiteTimeOut : gamestatus::kBlackTimeOut);
  } else {
    gameHandleTimeElapsed(game, colour);
  }
}

void GTCtimerProc(std::uint32_t now) {
  static std::uint32_t lastCheck = 0;
  static std::uint32_t lastEngineUpdate = 0;
  // With a counter that went back, the unsigned differences below would come out huge and fire
  // both updates at once.
  if (lastCheck > now) {
    lastCheck = lastEngineUpdate = now;
    return;
  }
  if (now - lastCheck > kTimeCheckInterval) {
    lastCheck = now;
    GTCtimeCheck(getCurrentGame(), now);
  }
  if (now - lastEngineUpdate > kEngineUpdateInterval) {
    lastEngineUpdate = now;
    if (tag_GAME* game = getCurrentGame()) gameEnginePeriodicUpdate(&game->third);
  }
}

std::int32_t gamePlayerTimeRemaining(const tag_GAME* game, int white) {
  if (game == nullptr) return -1;
  const std::uint8_t colour = white ? kWhite : kBlack;
  const _TIME_CONTROL& clock = white ? game->clockWhite : game->clockBlack;
  const _TIME_CONTROL& other = white ? game->clockBlack : game->clockWhite;
  const int made = gameClockMovesMade(*game, colour);
  const std::int64_t spent = signedTime(clock.used) + signedTime(clock.moveElapsed);
  switch (clock.type) {
    case clockkind::kMovesInTime:
    case clockkind::kMovesInTimeAlt:
      return clampToInt(std::min<std::int64_t>(movesInTimeLimit(clock, made, made) - spent, kClockMovesInTimeCap));
    case clockkind::kFixedPerMove: return clampToInt(clock.time);
    case clockkind::kWholeGame:
    case clockkind::kWholeGameAlt: return clampToInt(std::int64_t{clock.time} - spent);
    // `moves` holds the increment in milliseconds here: 300000 less 60000 spent plus 10 moves of
    // 5000 leaves 290000. The result may be negative once time is overdrawn.
    case clockkind::kIncrement: return clampToInt(std::int64_t{clock.time} - spent + std::int64_t{made} * clock.moves);
    case clockkind::kHourglass:
      // The opponent's time flows to this side: 60000 less 20000 spent plus 15000 of the
      // opponent's leaves 55000.
      return clampToInt(std::int64_t{clock.time} - spent + signedTime(other.used) + signedTime(other.moveElapsed));
    default: return kClockNoLimitRemaining;
  }
}

std::uint32_t gamePlayerTimeUsed(const tag_GAME* game, int white) {
  if (game == nullptr) return 0;
  const _TIME_CONTROL& clock = white ? game->clockWhite : game->clockBlack;
  return clock.used + clock.moveElapsed;
}

std::uint32_t gamePlayerClockCurrentMoveTime(const tag_GAME* game) {
  if (game == nullptr) return 0;
  return gamePlayerOnMove(game)->role == kRoleWhite ? game->clockWhite.moveElapsed : game->clockBlack.moveElapsed;
}

void gamePlayerClockRestore(tag_GAME* game, std::uint32_t elapsed) {
  if (game == nullptr) return;
  const tag_PLAYER* player = gamePlayerOnMove(game);
  if (player->type == kPlayerComputer && player->engine != nullptr && player->personality != nullptr) {
    GTCrewindCurrentMove(game);
    return;
  }
  _TIME_CONTROL& clock = player->role == kRoleWhite ? game->clockWhite : game->clockBlack;
  clock.moveElapsed = elapsed;
  // The start is dated back so that the next check finds the same elapsed time: at 50000 with 8000
  // elapsed the move began at 42000.
  clock.moveStart = getGameTime() - elapsed;
}

bool gameStatusTimeExpired(const tag_GAME* game, std::uint8_t colour) {
  if (game == nullptr || game->result != 0) return false;
  const tag_PLAYER& player = colour == kWhite ? game->white : game->black;
  if (player.type == kPlayerRemote) return false;
  const _TIME_CONTROL& clock = colour == kWhite ? game->clockWhite : game->clockBlack;
  const _TIME_CONTROL& other = colour == kWhite ? game->clockBlack : game->clockWhite;
  // For the side to move this equals its moves made. For a starting colour that has just moved it
  // is one less: index 79 gives 39, while gameClockMovesMade gives 40.
  const int fullMoves = currentIndex(*game) / 2;
  const std::int64_t spent = signedTime(clock.used) + signedTime(clock.moveElapsed);
  switch (clock.type) {
    case clockkind::kMovesInTime:
    case clockkind::kMovesInTimeAlt:
      if (clock.moves == 0) return false;
      // The test is strict, so a player with exactly 0 ms left is still in time.
      return movesInTimeLimit(clock, gameClockMovesMade(*game, colour), fullMoves) - spent < 0;
    case clockkind::kWholeGame:
    case clockkind::kWholeGameAlt: return std::int64_t{clock.time} - spent < 0;
    case clockkind::kIncrement: return std::int64_t{clock.time} - spent + std::int64_t{fullMoves} * clock.moves < 0;
    case clockkind::kHourglass: return std::int64_t{clock.time} - spent + signedTime(other.used) < 0;
    default: return false;
  }
}
