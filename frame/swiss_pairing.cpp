/*
 * Pairs the next round of a tournament. swissNextPairing brings scores and standings order up to
 * date, then either sets the top half against the bottom half (first round) or works out colour
 * dues and lets RoundPairing look for partners. That class tries ordered passes, then random
 * draws, then a bounded exact search, and repeats the last two with rematches allowed before it
 * pairs whoever is left. Its methods share the player records, the round's game slots and a count
 * of unpaired players, which must stay in step.
 */
#include "swiss_pairing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "tournament_room.h"

namespace {

// Sweeps of the random phase before the exact search takes over, and the
// positions the exact search may visit.
constexpr int kRandomSweeps = 20;
constexpr long kSearchBudget = 200000;

_TOURNAMENT* gSortedTournament = nullptr;  // the tournament swissSort compares OPS in

// Who met whom in the current cycle: the slots from nGamesPlayed − (nRound
// mod (nPlayers − 1)) × (nPlayers div 2) up to the last game played.
class MetTable {
 public:
  explicit MetTable(const _TOURNAMENT& t) : size_(t.nPlayers + 1), met_(static_cast<std::size_t>(size_ * size_), false) {
    // nRound counts from 0. With 8 players, round 3 and 12 games played, first is 12 - 3 * 4 = 0
    // and all games count; at round 7 the remainder is 0, so the table is empty and a new cycle of
    // opponents begins.
    const int first = std::max(0, t.nGamesPlayed - (t.nRound % (t.nPlayers - 1)) * (t.nPlayers / 2));
    for (int slot = first; slot < t.nGamesPlayed && slot < t.nGames; ++slot) {
      const int white = t.pGames[slot].nWhite;
      const int black = t.pGames[slot].nBlack;
      if (white >= size_ || black >= size_) continue;
      // Marked both ways round, so met(a, b) does not depend on who had White.
      met_[static_cast<std::size_t>(white * size_ + black)] = met_[static_cast<std::size_t>(black * size_ + white)] = true;
    }
  }
  bool met(int a, int b) const { return met_[static_cast<std::size_t>(a * size_ + b)]; }

 private:
  // Must stay declared before met_, whose size is computed from it in the constructor.
  int size_;
  std::vector<bool> met_;
};

// With met null, every repeat is allowed.
std::uint32_t evaluate(const _TOURNAMENT& t, const _TOURN_PLAYER* a, const _TOURN_PLAYER* b, const MetTable* met) {
  if (a == nullptr || b == nullptr || a == b || a->bPaired || b->bPaired) return 0;
  if (met != nullptr && met->met(a->nId, b->nId)) return 0;
  const int dueA = a->nColourDue & 0xFF;
  const int dueB = b->nColourDue & 0xFF;
  const bool absoluteA = (a->nColourDue & tourn::kDueAbsolute) != 0;
  const bool absoluteB = (b->nColourDue & tourn::kDueAbsolute) != 0;
  if (dueA != dueB) {
    // B's due counts as much as A's: a player without a due meets one due
    // Black with White.
    return (dueA == tourn::kDueWhite || dueB == tourn::kDueBlack ? kPairWhite : kPairBlack) + 4;
  }
  // Both must have the same colour, which one game cannot give.
  if (absoluteA && absoluteB) return 0;
  const std::uint32_t quality = t.nRound % 2 == 0 ? 2 : (dueA == tourn::kDueWhite ? 0 : 1);
  if (absoluteA) return quality + (dueA == tourn::kDueWhite ? kPairWhite : kPairBlack);
  // Only b's due is absolute here, so b gets its colour and a the other one.
  if (absoluteB) return quality + (dueA == tourn::kDueWhite ? kPairBlack : kPairWhite);
  // The colour is drawn anew on each call, so two calls for the same pair may differ in colour,
  // though never in whether the pairing is allowed.
  return quality + (std::rand() % 2 == 1 ? kPairWhite : kPairBlack);
}

class RoundPairing {
 public:
  explicit RoundPairing(_TOURNAMENT& t) : t_(t), n_(t.nPlayers), h_(t.nPlayers / 2), met_(t) {}

  void run() {
    pair();
    // A round owns h_ consecutive slots: with 9 players h_ is 4, and nRound 2 fills slots 8 to 11.
    for (int slot = t_.nRound * h_; slot < t_.nGames && slot < (t_.nRound + 1) * h_; ++slot) tournWriteLabel(t_, slot);
  }

 private:
  _TOURNAMENT& t_;
  const int n_;
  const int h_;
  // Built once per round. It is keyed by player id, so swapping records in the standings does not
  // upset it.
  const MetTable met_;
  bool allowRepeats_ = false;

  // Takes a position in standings order, not a player id.
  _TOURN_PLAYER& at(int i) { return t_.pPlayers[i]; }

  // Players not yet paired; whatever sets or clears bPaired has to adjust it as well.
  int unpaired_ = 0;

  bool allPaired() const { return unpaired_ == 0; }

  void pair() {
    giveBye();
    if (passesPair() || randomPhasePairs(false) || searchPairs(false)) return;
    tournamentRoom().statusNote(tournamentRoom().text(tourn::kStringRepeatNote));
    if (randomPhasePairs(true) || searchPairs(true)) return;
    pairWhatIsLeft();
  }

  // With an odd number of players, the lowest in the standings without an earlier bye sits out.
  // The bye is stored as nRound + 1, because 0 means none.
  void giveBye() {
    unpaired_ = n_;
    if (n_ % 2 == 0) return;
    for (int i = n_ - 1; i >= 0; --i) {
      if (at(i).nByeRound != 0) continue;
      at(i).nByeRound = t_.nRound + 1;
      at(i).bPaired = 1;
      --unpaired_;
      return;
    }
  }

  // Undoes a failed attempt but keeps the bye, which is recognised by its round number. Slots from
  // this round onwards are emptied, since accept looks for one whose nWhite is 0.
  void resetRound() {
    unpaired_ = 0;
    for (int i = 0; i < n_; ++i) {
      at(i).bPaired = at(i).nByeRound == t_.nRound + 1 ? 1 : 0;
      unpaired_ += at(i).bPaired ? 0 : 1;
    }
    for (int slot = t_.nRound * h_; slot < t_.nGames; ++slot) t_.pGames[slot].nWhite = t_.pGames[slot].nBlack = 0;
  }

  std::uint32_t value(int i, int j) { return evaluate(t_, &at(i), &at(j), allowRepeats_ ? nullptr : &met_); }

  void accept(int i, int j, std::uint32_t v) {
    _TOURN_PLAYER& a = at(i);
    _TOURN_PLAYER& b = at(j);
    a.bPaired = b.bPaired = 1;
    unpaired_ -= 2;
    a.nOpponent = b.nId;
    b.nOpponent = a.nId;
    const bool aWhite = (v & kPairWhite) != 0;
    a.nColour = aWhite ? tourn::kWhite : tourn::kBlack;
    b.nColour = aWhite ? tourn::kBlack : tourn::kWhite;
    // The labels are written once the round is paired (writeLabels).
    for (int slot = t_.nRound * h_; slot < t_.nGames && slot < (t_.nRound + 1) * h_; ++slot) {
      if (t_.pGames[slot].nWhite != 0) continue;
      t_.pGames[slot].nWhite = static_cast<std::uint8_t>(aWhite ? a.nId : b.nId);
      t_.pGames[slot].nBlack = static_cast<std::uint8_t>(aWhite ? b.nId : a.nId);
      return;
    }
  }

  // The partner of i inside its score group and around it, accepted as the
  // passes accept; false when none is.
  bool pairFromGroup(int i) {
    int first = i;
    int last = i;
    while (first > 0 && at(first - 1).nScore == at(i).nScore) --first;
    while (last < n_ - 1 && at(last + 1).nScore == at(i).nScore) ++last;
    // The group's upper half meets its lower half: at positions 0 to 3, 0 aims at 2 and 1 at 3,
    // while 2 aims at 0. A player alone in its group gets itself as p, which evaluate rejects, so
    // the search moves on to the neighbours.
    const int middle = first + (last - first + 1) / 2;
    const int p = i < middle ? middle + (i - first) : first + (i - middle);
    const bool pairOfTwo = last - first + 1 == 2;
    // The mask tests the quality bits: 6 lets through 2 and 4, and 7 also 1. Only the first
    // distance is that strict; from the second on, p is tried again on the looser terms. Quality 0
    // is left to the random phase and the search.
    std::uint32_t mask = 6;
    for (int d = 1; d < n_; ++d, mask = 7) {
      std::uint32_t v = value(i, p);
      // In the second round a group of just two takes quality 1 at once instead of looking outside
      // the group.
      if ((v & mask) != 0 || (t_.nRound == 1 && (v & kPairQuality) == 1 && pairOfTwo)) return accept(i, p, v), true;
      for (const int q : {p - d, p + d}) {
        if (q < 0 || q >= n_) continue;
        v = value(i, q);
        if ((v & mask) != 0) return accept(i, q, v), true;
      }
    }
    return false;
  }

  bool pass(bool topDown) {
    for (int step = 0; step < n_; ++step) {
      const int i = topDown ? step : n_ - 1 - step;
      if (!at(i).bPaired && !pairFromGroup(i)) return false;
      if (allPaired()) return true;
    }
    return allPaired();
  }

  // Exchanges a position with a neighbour of the same score; false when
  // 100 × n draws find none.
  bool swapNeighbours() {
    if (n_ < 3) return false;
    for (int attempt = 0; attempt < 100 * n_; ++attempt) {
      // k runs from 1 to n_ - 2, so both neighbours exist; the check above keeps the divisor from
      // being 0.
      const int k = std::rand() % (n_ - 2) + 1;
      const bool downFirst = std::rand() % 2 == 1;
      for (const int other : {downFirst ? k - 1 : k + 1, downFirst ? k + 1 : k - 1}) {
        if (at(other).nScore != at(k).nScore) continue;
        // Whole records change places, so ids, byes and dues travel with the player. Only equal
        // scores are swapped, which keeps the order by score.
        std::swap(at(k), at(other));
        return true;
      }
    }
    return false;
  }

  // Repeats the pass after each random swap, so that a new order may avoid the dead end. The count
  // is not reset when the direction turns: with 8 players the 17th swap turns the passes bottom-up
  // and the 33rd ends them.
  bool passesPair() {
    bool topDown = true;
    for (int restarts = 0;;) {
      resetRound();
      if (pass(topDown)) return true;
      if (!swapNeighbours()) {
        // Swaps used up: top-down turns bottom-up; bottom-up gives way to
        // the random phase.
        if (!topDown) return false;
        topDown = false;
        continue;
      }
      ++restarts;
      if (topDown && restarts > 2 * n_) topDown = false;
      else if (!topDown && restarts > 4 * n_) return false;
    }
  }

  bool randomSweep() {
    const int start = std::rand() % n_;
    for (int step = 0; step < n_; ++step) {
      const int a = (start + step) % n_;
      if (at(a).bPaired) continue;
      bool paired = false;
      for (int draw = 0; draw < 100 * n_ && !paired; ++draw) {
        const int b = std::rand() % n_;
        const std::uint32_t v = value(a, b);
        // Any nonzero value will do here, including the quality 0 that the passes refuse.
        if (v != 0) accept(a, b, v), paired = true;
      }
      if (!paired) return false;
    }
    return allPaired();
  }

  bool randomPhasePairs(bool allowRepeats) {
    allowRepeats_ = allowRepeats;
    for (int sweep = 0; sweep < kRandomSweeps; ++sweep) {
      resetRound();
      if (randomSweep()) return true;
    }
    return false;
  }

  // Depth-first search for a complete pairing, the player with the fewest
  // partners first; false when none is found within the budget.
  bool search(long& budget) {
    // The budget is shared by the whole recursion. Once it is spent, every further call fails at
    // once and the levels above undo their pairs.
    if (--budget < 0) return false;
    int chosen = -1;
    std::vector<int> partners;
    for (int i = 0; i < n_; ++i) {
      if (at(i).bPaired) continue;
      std::vector<int> found;
      for (int j = 0; j < n_; ++j)
        if (j != i && value(i, j) != 0) found.push_back(j);
      if (chosen < 0 || found.size() < partners.size()) chosen = i, partners = std::move(found);
      // An unpaired player without a partner makes this branch hopeless, so it is given up before
      // anything is accepted.
      if (partners.empty()) return false;
    }
    if (chosen < 0) return true;
    const int slotCount = (t_.nRound + 1) * h_;
    for (const int j : partners) {
      // The value is asked for again because only the indices were kept; the colour may come out
      // differently, but the pairing is still allowed.
      accept(chosen, j, value(chosen, j));
      if (search(budget)) return true;
      // Takes back what accept did: both players are free, the count is restored and their slot is
      // emptied for reuse. nOpponent and nColour keep old values until the next accept overwrites
      // them.
      at(chosen).bPaired = at(j).bPaired = 0;
      unpaired_ += 2;
      for (int slot = t_.nRound * h_; slot < slotCount && slot < t_.nGames; ++slot) {
        _TOURN_GAME& game = t_.pGames[slot];
        if (game.nWhite == at(chosen).nId || game.nBlack == at(chosen).nId) game.nWhite = game.nBlack = 0;
      }
    }
    return false;
  }

  bool searchPairs(bool allowRepeats) {
    allowRepeats_ = allowRepeats;
    resetRound();
    long budget = kSearchBudget;
    return search(budget);
  }

  // No pairing keeps two players absolutely due one colour apart: the rest
  // are paired in standings order, White to the one due White.
  void pairWhatIsLeft() {
    // The failed search has undone its pairs, so everyone but the player with the bye is free
    // here.
    for (int i = 0; i < n_; ++i) {
      if (at(i).bPaired) continue;
      for (int j = i + 1; j < n_; ++j) {
        if (at(j).bPaired) continue;
        accept(i, j, (at(i).nColourDue & 0xFF) == tourn::kDueBlack ? kPairBlack : kPairWhite);
        break;
      }
    }
  }
};

// Relies on the order swissSort left. With 7 players, positions 0 to 2 meet 3 to 5 and position 6
// has the bye. A coin toss decides the first board's colours, and they alternate from board to
// board.
void pairFirstRound(_TOURNAMENT& t) {
  const int h = t.nPlayers / 2;
  for (int i = 0; i < t.nPlayers; ++i) t.pPlayers[i].nByeRound = 0;
  int c = std::rand() % 2;
  for (int k = 0; k < h; ++k) {
    const _TOURN_PLAYER& top = t.pPlayers[k];
    const _TOURN_PLAYER& bottom = t.pPlayers[h + k];
    if (c == 0) swissMatchPlayers(&t, bottom.nId, top.nId, k);
    else swissMatchPlayers(&t, top.nId, bottom.nId, k);
    c = 1 - c;
  }
  if (t.nPlayers % 2 == 1) t.pPlayers[t.nPlayers - 1].nByeRound = 1;
}

// Negative puts a first: higher score, then higher OPS if asked for, then higher rating. Null
// records go last.
int compareRecords(const _TOURN_PLAYER* a, const _TOURN_PLAYER* b, bool withOPS) {
  if (a == nullptr || b == nullptr) return a == b ? 0 : (a == nullptr ? 1 : -1);
  if (a->nScore != b->nScore) return a->nScore > b->nScore ? -1 : 1;
  if (withOPS && gSortedTournament != nullptr) {
    const int opsA = tournGetPlayerOPS(gSortedTournament, a);
    const int opsB = tournGetPlayerOPS(gSortedTournament, b);
    if (opsA != opsB) return opsA > opsB ? -1 : 1;
  }
  if (a->nRating != b->nRating) return a->nRating > b->nRating ? -1 : 1;
  return 0;
}

}  // namespace

// Builds the table of past meetings on each call and reads the stored colour dues, so
// swissComputeColourDues has to run first. Players already paired give 0.
std::uint32_t swissPlayerEvaluatePairing(_TOURNAMENT* t, int idA, int idB) {
  if (t == nullptr || t->pPlayers == nullptr) return 0;
  if (idA == idB) return 0;
  const MetTable met(*t);
  return evaluate(*t, tournPlayerById(*t, idA), tournPlayerById(*t, idB), &met);
}

void swissMatchPlayers(_TOURNAMENT* t, int idWhite, int idBlack, int slot) {
  if (t == nullptr || slot < 0 || slot >= t->nGames) return;
  t->pGames[slot].nWhite = static_cast<std::uint8_t>(idWhite);
  t->pGames[slot].nBlack = static_cast<std::uint8_t>(idBlack);
  tournWriteLabel(*t, slot);
}

// An exact name match wins; the id is used when name is null or matches nobody.
_TOURN_PLAYER* swissPlayerFind(_TOURNAMENT* t, int id, const char* name) {
  if (t == nullptr || t->pPlayers == nullptr) return nullptr;
  if (name != nullptr)
    for (int i = 0; i < t->nPlayers; ++i)
      if (std::strcmp(t->pPlayers[i].szName, name) == 0) return &t->pPlayers[i];
  return tournPlayerById(*t, id);
}

int swissPlayerScoreCompare(const void* a, const void* b) {
  return compareRecords(static_cast<const _TOURN_PLAYER*>(a), static_cast<const _TOURN_PLAYER*>(b), false);
}

int swissPlayerScoreCompareWithOPS(const void* a, const void* b) {
  return compareRecords(static_cast<const _TOURN_PLAYER*>(a), static_cast<const _TOURN_PLAYER*>(b), true);
}

void swissSort(_TOURNAMENT* t, int bWithOPS) {
  if (t == nullptr || t->pPlayers == nullptr) return;
  // qsort passes no context to its comparison, so the tournament travels in this global, which is
  // set only during the sort.
  gSortedTournament = t;
  std::qsort(t->pPlayers, static_cast<std::size_t>(t->nPlayers), sizeof(_TOURN_PLAYER),
             bWithOPS ? swissPlayerScoreCompareWithOPS : swissPlayerScoreCompare);
  gSortedTournament = nullptr;
}

// The average rating of the opponents met, as a whole number: ratings 1500 and 1601 over two games
// give 1550. A player without games gets 0, which also avoids dividing by zero.
int tournGetPlayerOPS(_TOURNAMENT* t, const _TOURN_PLAYER* player) {
  if (t == nullptr || player == nullptr || player->nGamesPlayed == 0) return 0;
  long long sum = 0;
  for (int slot = 0; slot < t->nGamesPlayed && slot < t->nGames; ++slot) {
    const _TOURN_GAME& game = t->pGames[slot];
    const int opponent = game.nWhite == player->nId ? game.nBlack : (game.nBlack == player->nId ? game.nWhite : 0);
    if (const _TOURN_PLAYER* found = tournPlayerById(*t, opponent); opponent != 0 && found != nullptr)
      sum += found->nRating;
  }
  return static_cast<int>(sum / player->nGamesPlayed);
}

void swissComputeColourDues(_TOURNAMENT& t) {
  const bool nonePlayed = t.nGames == 0 || t.pGames[0].nResult == tourn::kNotPlayed;
  for (int i = 0; i < t.nPlayers; ++i) {
    _TOURN_PLAYER& player = t.pPlayers[i];
    int whites = 0;
    int blacks = 0;
    bool lastWhite = false;
    // Counting stops at the first unplayed slot, so results are expected to fill the slots in
    // order.
    for (int slot = 0; !nonePlayed && slot < t.nGames && t.pGames[slot].nResult != tourn::kNotPlayed; ++slot) {
      if (t.pGames[slot].nWhite == player.nId) ++whites, lastWhite = true;
      else if (t.pGames[slot].nBlack == player.nId) ++blacks, lastWhite = false;
    }
    // A lead of one game in one colour makes the other colour due. With equal counts it is the
    // opposite of the last game's colour, so White then Black leaves White due; a player who has
    // not played has no due.
    if (blacks > whites) player.nColourDue = blacks > whites + 1 ? tourn::kDueWhite | tourn::kDueAbsolute : tourn::kDueWhite;
    else if (whites > blacks) player.nColourDue = whites > blacks + 2 ? tourn::kDueBlack | tourn::kDueAbsolute : tourn::kDueBlack;
    else if (whites == 0) player.nColourDue = tourn::kDueNone;
    else player.nColourDue = lastWhite ? tourn::kDueBlack : tourn::kDueWhite;
  }
}

void swissNextPairing(_TOURNAMENT* t) {
  // A round already paired has nRoundsPaired above nRound, so a second call before the round
  // advances changes nothing.
  if (t == nullptr || t->pPlayers == nullptr || t->nRoundsPaired > t->nRound || t->nRound >= t->nRounds) return;
  tournRecomputeScores(*t);
  swissSort(t, 0);
  // evaluate rejects anyone whose bPaired is set, so last round's marks must go before new
  // partners are sought.
  for (int i = 0; i < t->nPlayers; ++i) t->pPlayers[i].bPaired = t->pPlayers[i].nOpponent = 0;
  if (t->nRound == 0) {
    pairFirstRound(*t);
  } else {
    swissComputeColourDues(*t);
    RoundPairing(*t).run();
  }
  ++t->nRoundsPaired;
}
