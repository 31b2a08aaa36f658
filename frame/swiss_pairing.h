// Swiss pairing: one round at a time, the player array sorted into
// standings order, colour dues worked out from the games played, the bye
// given to the lowest player without one, and players paired inside their
// score groups top half against bottom half, falling back to a wider
// search, neighbour swaps, random pairing and, where no pairing without a
// repeat exists, a pairing that allows one (never two players absolutely
// due the same colour), with a note in the status bar.
//
// Random numbers come from the C library's rand (seed it with srand).
#pragma once

#include <cstdint>

#include "tournament_records.h"

// Pairs round nRound; nothing for a null tournament or a round paired
// already. Increments nRoundsPaired.
void swissNextPairing(_TOURNAMENT* t);

// The value of pairing A with B: 0 not allowed; otherwise bit 256 A gets
// White, bit 512 A gets Black, and a quality 4, 2, 1 or 0 in the low bits.
std::uint32_t swissPlayerEvaluatePairing(_TOURNAMENT* t, int idA, int idB);
inline constexpr std::uint32_t kPairWhite = 256;
inline constexpr std::uint32_t kPairBlack = 512;
inline constexpr std::uint32_t kPairQuality = 7;

// Writes the slot's players and label.
void swissMatchPlayers(_TOURNAMENT* t, int idWhite, int idBlack, int slot);
// With a name, the first player of that exact name; otherwise, or when none
// has it, the player of that number; null when neither exists.
_TOURN_PLAYER* swissPlayerFind(_TOURNAMENT* t, int id, const char* name);
// Sorts the players: higher score first, then (with OPS) higher OPS, then
// higher rating.
void swissSort(_TOURNAMENT* t, int bWithOPS);
int swissPlayerScoreCompare(const void* a, const void* b);
int swissPlayerScoreCompareWithOPS(const void* a, const void* b);
// The average rating of the player's opponents in the finished games; 0
// without games.
int tournGetPlayerOPS(_TOURNAMENT* t, const _TOURN_PLAYER* player);

// Recomputes every player's colour due from the slots played.
void swissComputeColourDues(_TOURNAMENT& t);
