// The tournament of the tournament room: its record, its players and its
// game slots as the tournament file (".QVT") stores them, the per-slot
// pairing labels, the globals that name the current tournament file and the
// game being played, the score rule and the result classes.
//
// A tournament is either a Swiss event (6 to 128 players, paired round by
// round) or a round robin (2 to 32 players, every pairing once per cycle).
// Game slots name players by their number nId (1 to nPlayers), which stays
// with the player's record when the Swiss pairing reorders the array.
#pragma once

#include <cstddef>
#include <cstdint>

#include "personality_record.h"
#include "time_control.h"

struct _TOURN_PLAYER {
  tag_PERSONALITY Personality;  // computers only; zero for humans
  char szName[32];              // NUL-terminated display name
  std::int32_t nId;             // 1 to nPlayers, never changed
  std::int32_t nWins;
  std::int32_t nLosses;
  std::int32_t nDraws;
  std::int32_t nGamesPlayed;
  std::int32_t nScore;          // tenths of a point
  std::int32_t nRating;         // taken at creation
  std::int32_t bComputer;
  std::int32_t nByeRound;       // Swiss: round of the bye, from 1; 0 none
  std::int32_t bPaired;         // Swiss pairing state of the round being paired
  std::int32_t nOpponent;
  std::int32_t nColour;         // 16 White, 32 Black
  std::int32_t nColourDue;      // 0 none, 1 White, 2 Black, + 256 absolute
};
static_assert(sizeof(_TOURN_PLAYER) == 3188 && offsetof(_TOURN_PLAYER, nId) == 3136);

struct _TOURN_GAME {
  std::uint8_t nWhite;  // nId of White, 0 while the slot is not paired
  std::uint8_t nBlack;
  std::uint8_t reserved[2];
  std::int32_t nResult;  // kNotPlayed, kAdjournedSlot or the game's result code
};
static_assert(sizeof(_TOURN_GAME) == 8);

inline constexpr std::size_t kTournLabelSize = 80;
using TournLabel = char[kTournLabelSize];

// The stored part (116 bytes) is followed in memory by the three arrays;
// the file's 12 bytes in their place (storedArrays) carry no meaning.
struct _TOURNAMENT {
  std::int32_t nPlayers;
  std::int32_t nGames;
  std::int32_t nGamesPlayed;
  std::int32_t nRounds;         // Swiss rounds, or round-robin cycles
  std::int32_t nRound;          // current round, from 0
  std::int32_t nRoundsPaired;
  std::int32_t bSwiss;
  std::int32_t bRated;
  std::int32_t bHideComputers;
  std::int32_t bAutoPlay;
  std::int32_t bOpen;
  std::int32_t bGameInProgress;  // always 0 in the file
  std::int32_t bAdjourned;
  std::int32_t reserved;
  std::int32_t bResume;
  _TIME_CONTROL TimeControl;  // words type, time, moves (increment) and time2 only
  std::uint32_t storedArrays[3];
  _TOURN_PLAYER* pPlayers;
  _TOURN_GAME* pGames;
  TournLabel* pLabels;
};
static_assert(offsetof(_TOURNAMENT, TimeControl) == 60 && offsetof(_TOURNAMENT, storedArrays) == 104);
inline constexpr std::size_t kTournamentStoredSize = offsetof(_TOURNAMENT, storedArrays) + 12;
static_assert(kTournamentStoredSize == 116);

namespace tourn {
// Slot results besides the game's result codes.
inline constexpr std::int32_t kNotPlayed = -2;
inline constexpr std::int32_t kAdjournedSlot = 0;
// The result code of an adjourned game.
inline constexpr std::int32_t kAdjournedGame = 15;
// Colours of the 0x88 board, as nColour holds them.
inline constexpr std::int32_t kWhite = 16;
inline constexpr std::int32_t kBlack = 32;
// Colour dues.
inline constexpr std::int32_t kDueNone = 0;
inline constexpr std::int32_t kDueWhite = 1;
inline constexpr std::int32_t kDueBlack = 2;
inline constexpr std::int32_t kDueAbsolute = 256;
// Limits.
inline constexpr int kSwissMinPlayers = 6;
inline constexpr int kMaxPlayers = 128;
inline constexpr int kRobinMinPlayers = 2;
inline constexpr int kRobinMaxPlayers = 32;
inline constexpr int kMaxGames = 8192;
// Time-control kinds a tournament offers.
inline constexpr std::uint32_t kClockMovesInMinutes = 1;
inline constexpr std::uint32_t kClockGameInMinutes = 4;
inline constexpr std::uint32_t kClockFischer = 5;
inline constexpr std::uint32_t kClockHourglass = 6;

// The message strings of the tournament code.
inline constexpr int kStringAdjournQuestion = 175;
inline constexpr int kStringAdjourned = 177;
inline constexpr int kStringAdjournWaits = 180;
inline constexpr int kStringHiddenComputer = 224;
inline constexpr int kStringCannotOpen = 302;
inline constexpr int kStringCannotCreate = 303;
inline constexpr int kStringWrongVersion = 307;
inline constexpr int kStringDamaged = 308;
inline constexpr int kStringNoMemory = 313;
inline constexpr int kStringVersus = 394;
inline constexpr int kStringLeaveQuestion = 575;
inline constexpr int kStringStartsIn = 577;
inline constexpr int kStringResumesIn = 578;
inline constexpr int kStringRoundText = 10133;
inline constexpr int kStringRepeatNote = 13001;  // the program's own: a round paired with a repeat
}  // namespace tourn

// Name and folder of the current tournament file, the slot being played or
// chosen next, and the round-robin standings order.
extern char szCurrentTournFileName[260];
extern char szCurrentTournDir[260];
extern std::int32_t GameOffset;
extern std::int32_t Order[32];

// Result classes of a game result code: 1, 10, 12 Black wins; 2, 11, 13
// White wins; 3 to 9 draws (and 14, where a finished game is recorded).
enum class TournOutcome { kNone, kWhiteWins, kBlackWins, kDraw };
TournOutcome tournOutcomeOf(std::int32_t code, bool drawFourteen);

// The score rule: 10 a win, 5 a draw, 10 for a bye from the round after it.
std::int32_t tournScoreOf(const _TOURNAMENT& t, const _TOURN_PLAYER& player);
void tournRecomputeScores(_TOURNAMENT& t);

// The player of that number (looked up, since a Swiss array is in standings
// order); null when there is none.
_TOURN_PLAYER* tournPlayerById(const _TOURNAMENT& t, int id);
// Slots per Swiss round, or games per round-robin cycle.
int tournSlotsPerRound(const _TOURNAMENT& t);
// The number of game slots the counts call for; 0 when the counts are out
// of range (Swiss 6-128 players and 1 to nPlayers - 3 rounds, round robin
// 2-32 players and at least one cycle, at most 8,192 games).
int tournGamesFor(bool swiss, int players, int rounds);

// Gives the tournament arrays for its counts (all zeroed, slots not played);
// false when memory runs out (the tournament then has none). Frees the
// arrays it had.
bool tournAllocateArrays(_TOURNAMENT& t);
void tournFreeArrays(_TOURNAMENT& t);
// Moves the whole tournament from `from` into `to`, freeing what `to` had;
// `from` is left empty.
void tournReplace(_TOURNAMENT& to, _TOURNAMENT& from);
// Writes slot's label: "White\t <versus> Black", computers hidden as asked.
void tournWriteLabel(_TOURNAMENT& t, int slot);
