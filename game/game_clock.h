// The chess clocks of a game: resetting them from the players' time
// controls, stopping and restarting them (a stopped clock is a time-out),
// charging and refunding moves, the time a player has left under each kind
// of time control, when a flag falls, and the periodic check that the room
// timer drives. Times are milliseconds of the game time base.
#pragma once

#include <cstdint>

#include "game_record.h"

// Kinds of time control (_TIME_CONTROL::type).
namespace clockkind {
inline constexpr std::uint32_t kMovesInTime = 0;  // 0 and 1: moves in a time, repeating or with a second period
inline constexpr std::uint32_t kMovesInTimeAlt = 1;
inline constexpr std::uint32_t kFixedPerMove = 2;
inline constexpr std::uint32_t kWholeGame = 3;  // 3 and 4
inline constexpr std::uint32_t kWholeGameAlt = 4;
inline constexpr std::uint32_t kIncrement = 5;  // Fischer: time plus an increment per move made
inline constexpr std::uint32_t kHourglass = 6;
inline constexpr std::uint32_t kNoLimit = 7;  // and above
}  // namespace clockkind

// Remaining times shown under moves-in-time never exceed this; no limit
// shows the second.
inline constexpr std::int32_t kClockMovesInTimeCap = 35999000;
inline constexpr std::int32_t kClockNoLimitRemaining = 59999000;

// Game flags of the clocks.
inline constexpr std::uint32_t kGameFlagFlagFallLoses = 0x10;
inline constexpr std::uint32_t kGameFlagClocksOff = 0x20000000;

// Both clocks take their kind and times from the white and black players,
// their run-time words and used time are cleared, and each move from the
// start to the current one is charged to its mover. `expired` stays.
void GTCresetClocks(tag_GAME* game);
// As GTCresetClocks; then the side to move's move starts now and both
// clocks may report a flag fall again. 1.
int GTCstartGameClocks(tag_GAME* game);
// Stops the clock of the side to move (unless stopped already). 0.
int GTCtimeOutStart(tag_GAME* game);
// Restarts the clock of the side to move, the stop counted as paused. 0.
int GTCtimeOutEnd(tag_GAME* game);
bool GTCAreClocksStopped(const tag_GAME* game);
// Charges the current move to its mover (a time already in the move, such
// as an engine's, is kept; else the wall-clock time less stops) and starts
// the opponent's move. The time charged; 0 without a move or with the
// clocks off.
std::uint32_t GTCpostMove(tag_GAME* game);
// Before the current move is taken back: its time is refunded to its mover,
// whose move starts afresh, and the opponent's run-time words are cleared.
void GTCpostTakeback(tag_GAME* game);
// The player on move starts the move again. 0.
int GTCrewindCurrentMove(tag_GAME* game);
// Time used so far on the current move by the side to move (0 when `side`
// is neither colour).
std::uint32_t GTCcurrentMoveTime(const tag_GAME* game);
// The same up to the game time `at` (an engine move's arrival at our port),
// or up to now when `at` lies outside the current move.
std::uint32_t GTCcurrentMoveTimeAt(const tag_GAME* game, std::uint32_t at);

// The periodic check: the side to move's elapsed time, and a flag fall
// ends the game (flag 0x10) or is reported once. Nothing with the clocks
// off or the game over.
void GTCtimeCheck(tag_GAME* game, std::uint32_t now);
// The room timer's call: the current game's clocks at most every 100 ms,
// the mentor engine's status at most every second; a counter that went
// back resets both.
void GTCtimerProc(std::uint32_t now);

// Remaining and used time of white (flag 1) or black.
std::int32_t gamePlayerTimeRemaining(const tag_GAME* game, int white);
std::uint32_t gamePlayerTimeUsed(const tag_GAME* game, int white);
// The player on move's time used on this move, and putting it back after
// the game was rebuilt (an engine starts its move afresh).
std::uint32_t gamePlayerClockCurrentMoveTime(const tag_GAME* game);
void gamePlayerClockRestore(tag_GAME* game, std::uint32_t elapsed);
// Whether that colour's (0x10, 0x20) time has run out.
bool gameStatusTimeExpired(const tag_GAME* game, std::uint8_t colour);

// Inside the game model: the colour to move at the current index, the
// number of moves a colour has made and the clock of a colour.
std::uint8_t gameClockSideToMove(const tag_GAME& game);
int gameClockMovesMade(const tag_GAME& game, std::uint8_t colour);
_TIME_CONTROL& gameClockOf(tag_GAME& game, std::uint8_t colour);
