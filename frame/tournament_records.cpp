/*
 * Keeps a tournament's record, its three arrays and its scores in step. nPlayers and nGames must
 * be set before tournAllocateArrays, which sizes the arrays from them, and labels can be written
 * only after it. The record owns the arrays: tournFreeArrays releases them and tournReplace hands
 * them over. Slots name players by nId, which tournPlayerById turns into a record.
 */
#include "tournament_records.h"

#include <cstdio>
#include <cstring>

#include "game_memory.h"
#include "tournament_room.h"

char szCurrentTournFileName[260];
char szCurrentTournDir[260];
std::int32_t GameOffset;
std::int32_t Order[32];

// The slot values -2 and 0 and the adjourned code 15 all fall to kNone.
TournOutcome tournOutcomeOf(std::int32_t code, bool drawFourteen) {
  switch (code) {
    case 1: case 10: case 12: return TournOutcome::kBlackWins;
    case 2: case 11: case 13: return TournOutcome::kWhiteWins;
    case 14: return drawFourteen ? TournOutcome::kDraw : TournOutcome::kNone;
    default: return code >= 3 && code <= 9 ? TournOutcome::kDraw : TournOutcome::kNone;
  }
}

std::int32_t tournScoreOf(const _TOURNAMENT& t, const _TOURN_PLAYER& player) {
  // nRound counts from 0 and nByeRound from 1, so a bye in round 2 starts to count at nRound 2: 3
  // wins and 1 draw then go from 35 to 45.
  const bool byeCounts = player.nByeRound != 0 && player.nByeRound <= t.nRound;
  return 10 * player.nWins + 5 * player.nDraws + (byeCounts ? 10 : 0);
}

void tournRecomputeScores(_TOURNAMENT& t) {
  for (int i = 0; i < t.nPlayers; ++i) t.pPlayers[i].nScore = tournScoreOf(t, t.pPlayers[i]);
}

_TOURN_PLAYER* tournPlayerById(const _TOURNAMENT& t, int id) {
  if (t.pPlayers == nullptr || id < 1 || id > t.nPlayers) return nullptr;
  // Round robins and fresh Swiss tournaments keep player id at index id - 1.
  if (t.pPlayers[id - 1].nId == id) return &t.pPlayers[id - 1];
  // Reached once the records have changed places; a returned pointer belongs to the array
  // position, not to the player.
  for (int i = 0; i < t.nPlayers; ++i)
    if (t.pPlayers[i].nId == id) return &t.pPlayers[i];
  return nullptr;
}

int tournSlotsPerRound(const _TOURNAMENT& t) {
  return t.bSwiss ? t.nPlayers / 2 : t.nPlayers * (t.nPlayers - 1) / 2;
}

int tournGamesFor(bool swiss, int players, int rounds) {
  if (rounds < 1) return 0;
  long long games = 0;
  if (swiss) {
    if (players < tourn::kSwissMinPlayers || players > tourn::kMaxPlayers || rounds > players - 3) return 0;
    games = static_cast<long long>(players / 2) * rounds;
  } else {
    if (players < tourn::kRobinMinPlayers || players > tourn::kRobinMaxPlayers) return 0;
    // A cycle of 32 players is 496 games: 16 cycles make 7,936 and fit, 17 make 8,432 and give 0.
    games = static_cast<long long>(players) * (players - 1) / 2 * rounds;
  }
  return games <= tourn::kMaxGames ? static_cast<int>(games) : 0;
}

void tournFreeArrays(_TOURNAMENT& t) {
  memFree_rel(t.pPlayers);
  memFree_rel(t.pGames);
  memFree_rel(t.pLabels);
  t.pPlayers = nullptr;
  t.pGames = nullptr;
  t.pLabels = nullptr;
}

bool tournAllocateArrays(_TOURNAMENT& t) {
  tournFreeArrays(t);
  const auto players = static_cast<std::size_t>(t.nPlayers);
  const auto games = static_cast<std::size_t>(t.nGames);
  t.pPlayers = static_cast<_TOURN_PLAYER*>(memAlloc_rel(players * sizeof(_TOURN_PLAYER), kGameMemoryFlags));
  // The extra byte keeps the request above zero when there are no games.
  t.pGames = static_cast<_TOURN_GAME*>(memAlloc_rel(games * sizeof(_TOURN_GAME) + 1, kGameMemoryFlags));
  t.pLabels = static_cast<TournLabel*>(memAlloc_rel(games * kTournLabelSize + 1, kGameMemoryFlags));
  if (t.pPlayers == nullptr || t.pGames == nullptr || t.pLabels == nullptr) {
    tournFreeArrays(t);
    return false;
  }
  // Zeroed memory would read as kAdjournedSlot, so the mark has to be written.
  for (std::size_t i = 0; i < games; ++i) t.pGames[i].nResult = tourn::kNotPlayed;
  return true;
}

void tournReplace(_TOURNAMENT& to, _TOURNAMENT& from) {
  tournFreeArrays(to);
  to = from;
  // The copy shares the array pointers; emptying the source leaves one owner, so nothing is freed
  // twice.
  from = _TOURNAMENT{};
}

namespace {

std::string shownName(_TOURNAMENT& t, int id) {
  const _TOURN_PLAYER* player = tournPlayerById(t, id);
  if (player == nullptr) return {};
  if (t.bHideComputers && player->bComputer) return tournamentRoom().text(tourn::kStringHiddenComputer);
  return player->szName;
}

}  // namespace

// An unpaired slot holds number 0, which finds no player and leaves that name blank; text beyond
// 79 characters is cut.
void tournWriteLabel(_TOURNAMENT& t, int slot) {
  if (slot < 0 || slot >= t.nGames) return;
  const _TOURN_GAME& game = t.pGames[slot];
  std::snprintf(t.pLabels[slot], kTournLabelSize, "%s\t %s %s", shownName(t, game.nWhite).c_str(),
                tournamentRoom().text(tourn::kStringVersus).c_str(), shownName(t, game.nBlack).c_str());
}
