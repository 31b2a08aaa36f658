// Move lists per ply and their orderings.
#include "moveorder.h"

#include <utility>

#include "check_squares.h"
#include "eval.h"
#include "history.h"
#include "movegen.h"

namespace {

uint32_t gListPool[kListPoolSize];
// The end of the list of each ply. An allocation at a ply also sets the
// ends of all deeper plies, so a ply that allocates without its parent ply
// having done so in this node still starts behind every live list. The ends
// are kept as the stack of allocations that still set some ply: plies
// rising from the bottom, so the end of a ply is that of the topmost entry
// at or below it, and an allocation first drops the entries it overwrites.
struct ListFill {
  int ply;
  int end;
};
ListFill gFills[kMaxPly];
int gFillCount = 0;

// The number of entries of the plies before ply: those at the bottom of the
// stack up to the first one of ply or a deeper ply.
int EntriesBefore(int ply) {
  int count = gFillCount;
  while (count > 0 && gFills[count - 1].ply >= ply) --count;
  return count;
}

// Insertion sort of elements gap apart, larger keys first; an element never
// passes an equal one. The gap-many elements before items are sentinels.
void InsertionPass(Keyed* items, int count, int gap) {
  for (int i = gap; i < count; ++i) {
    const Keyed item = items[i];
    Keyed* hole = items + i;
    for (Keyed* before = hole - gap; before->key < item.key; before -= gap) {
      *hole = *before;
      hole = before;
    }
    *hole = item;
  }
}

// The sort of the keyed moves: a pass of gap kWidestGap, then one of gap 1.
void SortKeyed(Keyed* keyed, int count) {
  InsertionPass(keyed, count, kWidestGap);
  InsertionPass(keyed, count, 1);
}

// SortInto for at most kWidestGap moves, where the gapped pass moves
// nothing: each keyed move goes to its place in the list as it is keyed,
// behind those of an equal key, as the insertion pass would put it.
template <typename KeyOf>
uint32_t* SortFewInto(uint32_t* list, int n, uint32_t threshold, KeyOf key_of) {
  uint32_t keys[kWidestGap];
  int count = 0, tail = n;
  for (int i = n - 1; i >= 0; --i) {
    const uint32_t move = GenOutput[i];
    const uint32_t key = key_of(move);
    if (key < threshold) {
      list[--tail] = move;
      continue;
    }
    int hole = count++;
    for (; hole > 0 && keys[hole - 1] < key; --hole) {
      keys[hole] = keys[hole - 1];
      list[hole] = list[hole - 1];
    }
    keys[hole] = key;
    list[hole] = move;
  }
  return list;
}

// SortInto for more than kWidestGap moves: keyed, then sorted in two
// passes. Not inlined, so that the short lists' path keeps its registers.
template <typename KeyOf>
[[gnu::noinline]] uint32_t* SortManyInto(uint32_t* list, int n, uint32_t threshold, KeyOf key_of) {
  KeyedBuffer buffer;
  Keyed* keyed = buffer.items();
  int count = 0, tail = n;
  for (int i = n - 1; i >= 0; --i) {
    const uint32_t move = GenOutput[i];
    const uint32_t key = key_of(move);
    if (key < threshold) {
      list[--tail] = move;
    } else {
      keyed[count++] = {key, move};
    }
  }
  SortKeyed(keyed, count);
  for (int i = 0; i < count; ++i) list[i] = keyed[i].move;
  return list;
}

// Copies the generator's n moves into the list of ply: the keyed ones
// sorted at the front, those with a key below the threshold behind them in
// generation order. Keys are given from the last move to the first.
template <typename KeyOf>
uint32_t* SortInto(int ply, int n, uint32_t threshold, KeyOf key_of) {
  uint32_t* list = ListAlloc(ply, n);
  if (!list) return nullptr;
  if (n == 1) {  // its key would not move it
    list[0] = GenOutput[0];
    return list;
  }
  if (n <= kWidestGap) return SortFewInto(list, n, threshold, key_of);
  return SortManyInto(list, n, threshold, key_of);
}

constexpr uint32_t kFromToMask = 0xFF0000FF;
constexpr uint32_t kPromoBits = 0x700;
constexpr uint32_t kSpecialCaptureBits = 0xF00;  // promotion and en passant
// Taken off a capture's key so that cheaper movers come first.
constexpr int32_t kTieBreak[5] = {99, 24, 25, 40, 72};  // pawn, knight, bishop, rook, queen

// The two killers of a ply, read once per sort: the list being written
// could alias them, so reading them per move would reload them each time.
struct Killers {
  uint32_t first, second;
  explicit Killers(int ply) : first(Killer[ply][0]), second(Killer[ply][1]) {}
  uint32_t KeyOf(uint32_t move, uint32_t base) const {
    if (move == first) return base + 2;
    if (move == second) return base + 1;
    return 0;
  }
};

uint32_t HistoryEntry(const uint8_t* board, uint32_t move) {
  return PieceIndex(board[CccMoveFrom(move)]) * 80 + CccMoveTo(move);
}

// What a move's target square tells SortFull's key: the move may be the
// hash move or a killer, or a queen move to a square next to the enemy king
// where the queen would give a mate threat. A move to a square without
// either mark is neither, and its key skips those tests.
constexpr uint8_t kMayMatch = 1;
constexpr uint8_t kQueenThreat = 2;

// No move goes to square 0, which a missing move (0) marks.
void MarkTarget(uint8_t* marks, uint32_t move) {
  if (CccMoveTo(move) < 80) marks[CccMoveTo(move)] |= kMayMatch;
}

// The mate-threat squares: attacked by the own side beyond a king's worth,
// the queen among the attackers.
void MarkQueenSquares(const posi* p, bool white, uint8_t* marks) {
  if (!*p->list(white ? kIdxWQ : kIdxZQ)) return;
  const uint8_t* own_att = white ? p->watt : p->zatt;
  const int king = white ? p->zking() : p->wking();
  for (int d = 0; d < 8; ++d) {
    const int square = king + CccOffset[d];
    if (p->board()[square] != kRim && own_att[square] > 2 && (own_att[square] & 0x02)) marks[square] |= kQueenThreat;
  }
}

bool QueenSafeOn(const posi* p, bool white, int square) {
  const uint8_t acc = white ? CalcWCanGo(p, square, IdxToAtt1[kIdxWQ]) : CalcZCanGo(p, square, IdxToAtt1[kIdxZQ]);
  return (acc & 0x03) == 2;
}

// Calls use with SortFull's key of the moves of ply and returns its result.
// The key captures what it reads by value: the list being written could
// alias anything reached through a reference, which would then be reloaded
// for every move.
template <typename Use>
auto WithFullKey(int ply, uint32_t hash_move, Use use) {
  posi* p = &Spine.pos[ply];
  ReScan(p);
  const bool white = p->white_to_move();
  const uint8_t* board = p->board();
  const uint8_t own_queen = white ? kWQ : kZQ;
  const Killers killers(ply);
  uint8_t target_marks[80] = {};
  MarkQueenSquares(p, white, target_marks);
  MarkTarget(target_marks, hash_move);
  MarkTarget(target_marks, killers.first);
  MarkTarget(target_marks, killers.second);
  const uint8_t* marks = target_marks;
  // Squares never exceed 79, so no move matches the from and to of none.
  const uint32_t hash_from_to = hash_move ? hash_move & kFromToMask : kFromToMask;
  return use([=](uint32_t move) -> uint32_t {
    const int to = CccMoveTo(move);
    const uint8_t mover = board[CccMoveFrom(move)], victim = board[to];
    const uint8_t mark = marks[to];
    if (mark) {
      if ((move & kFromToMask) == hash_from_to) return 0xFFFF0000u + (move & kPromoBits);
      if (mover == own_queen && (mark & kQueenThreat) && QueenSafeOn(p, white, to))
        return victim == kEmpty ? 0xF0010000u
                                : 0xF0000000u + (static_cast<uint32_t>(PlanWood[PieceIndex(victim)]) << 16);
    }
    if (victim != kEmpty) {
      if (const int32_t gain = CapGain(move, p)) return 0xE0000000u + static_cast<uint32_t>(gain);
      if (move & kSpecialCaptureBits) return 0xE0000000u + (move & kSpecialCaptureBits);
      if (mark) {
        if (const uint32_t killer = killers.KeyOf(move, 0xD0000000u)) return killer;
      }
      return static_cast<uint32_t>(CccKindOf(victim)) + 2;
    }
    if (move & kSpecialCaptureBits) return 0xE0000000u + (move & kSpecialCaptureBits);
    if (mark) {
      if (const uint32_t killer = killers.KeyOf(move, 0xD0000000u)) return killer;
    }
    return Yistory[HistoryEntry(board, move)];
  });
}

constexpr uint32_t kFullThreshold = 2;

}  // namespace

uint32_t* ListAlloc(int ply, int n) {
  const int before = EntriesBefore(ply);
  const int start = before == 0 ? 0 : gFills[before - 1].end;
  if (start + n > kListPoolSize) return nullptr;
  gFills[before] = {ply, start + n};
  gFillCount = before + 1;
  return gListPool + start;
}

int32_t CapGain(uint32_t move, const posi* p) {
  if (!p->scanned) OutError("CapGain: not scanned");
  const int to = CccMoveTo(move);
  const uint8_t mover = p->board()[CccMoveFrom(move)];
  const int mover_index = PieceIndex(mover);
  const int32_t v = PlanBoth[PieceIndex(p->board()[to])][to];
  if (CccKindOf(mover) == kKing) return v * 4096 - 160;
  const int own = IdxToAtt1[mover_index];
  const uint8_t acc = CccIsWhite(mover) ? CalcWCanGo(p, to, own) : CalcZCanGo(p, to, own);
  const bool lost = (acc & IdxToAccMask[mover_index]) == 0;
  int32_t g = v;
  if (lost) g -= PlanWood[mover_index];
  if (v >= 601) g = v;
  const int32_t promotion = static_cast<int32_t>(move & kPromoBits);
  int32_t key;
  if (g >= 1 && v < 200) {
    key = v * 4096 + promotion;
  } else if (g > 49) {
    key = g * 65536 + promotion;
  } else if (g < -50) {
    return 0;
  } else {
    key = v * 4096 + promotion;
  }
  return key - kTieBreak[CccKindOf(mover)];
}

uint32_t* SortFull(int ply, int n, uint32_t hash_move) {
  return WithFullKey(ply, hash_move, [=](auto key_of) { return SortInto(ply, n, kFullThreshold, key_of); });
}

FullSortByDemand::FullSortByDemand(int ply, int n, uint32_t hash_move) {
  list_ = ListAlloc(ply, n);
  if (!list_) return;
  if (n == 1) {  // its key would not move it
    list_[0] = GenOutput[0];
    completed_ = true;
    return;
  }
  Keyed* keyed = buffer_.items();
  uint32_t* list = list_;
  // The sort puts a largest key that no other move shares first: the keyed
  // move with the largest key so far, and whether another shares it.
  struct Largest {
    int count, index;
    bool shared;
  };
  const Largest largest = WithFullKey(ply, hash_move, [=](auto key_of) {
    int count = 0, tail = n, index = 0;
    uint32_t largest_key = 0;
    bool shared = false;
    for (int i = n - 1; i >= 0; --i) {
      const uint32_t move = GenOutput[i];
      const uint32_t key = key_of(move);
      if (key < kFullThreshold) {
        list[--tail] = move;
        continue;
      }
      if (key > largest_key) {
        largest_key = key;
        index = count;
        shared = false;
      } else if (key == largest_key) {
        shared = true;
      }
      list[count] = move;
      keyed[count++] = {key, move};
    }
    return Largest{count, index, shared};
  });
  count_ = largest.count;
  if (largest.shared) {
    SortFrom(0);
  } else {
    std::swap(list_[0], list_[largest.index]);
  }
}

void FullSortByDemand::Complete() {
  if (!completed_) SortFrom(1);
}

void FullSortByDemand::SortFrom(int from) {
  completed_ = true;
  Keyed* keyed = buffer_.items();
  SortKeyed(keyed, count_);
  for (int i = from; i < count_; ++i) list_[i] = keyed[i].move;
}

namespace {

// The chosen moves by their keys, larger first, those below the threshold
// behind in generation order; false when two keyed ones tie.
template <typename KeyOf>
bool OrderByKeys(const uint16_t* chosen, int count, KeyOf key_of, uint16_t* order) {
  Keyed keyed[kGenOutputSize];
  uint16_t tail[kGenOutputSize];
  int keyed_count = 0, tail_count = 0;
  for (int j = 0; j < count; ++j) {
    const uint32_t key = key_of(GenOutput[chosen[j]]);
    if (key < kFullThreshold) {
      tail[tail_count++] = chosen[j];
      continue;
    }
    int hole = keyed_count++;
    for (; hole > 0 && keyed[hole - 1].key < key; --hole) keyed[hole] = keyed[hole - 1];
    if (hole > 0 && keyed[hole - 1].key == key) return false;
    keyed[hole] = {key, chosen[j]};
  }
  for (int j = 0; j < keyed_count; ++j) order[j] = static_cast<uint16_t>(keyed[j].move);
  for (int j = 0; j < tail_count; ++j) order[keyed_count + j] = tail[j];
  return true;
}

// The chosen moves in the order of the full sort of all n moves, which
// settles the order of equal keys. That sort's last pass is a stable
// insertion sort, so equal keys keep the order its first (gapped) pass left
// them in: the first pass is run over all moves as the sort runs it, and the
// chosen keyed ones then sorted stably from that order. The unkeyed ones
// follow in generation order, as in the full sort.
template <typename KeyOf>
void OrderByFullSort(int n, const uint16_t* chosen, int count, KeyOf key_of, uint16_t* order) {
  KeyedBuffer buffer;
  Keyed* keyed = buffer.items();
  int keyed_count = 0;
  for (int i = n - 1; i >= 0; --i) {
    const uint32_t key = key_of(GenOutput[i]);
    if (key >= kFullThreshold) keyed[keyed_count++] = {key, static_cast<uint32_t>(i)};
  }
  InsertionPass(keyed, keyed_count, kWidestGap);
  bool is_chosen[kGenOutputSize] = {};
  for (int j = 0; j < count; ++j) is_chosen[chosen[j]] = true;
  KeyedBuffer chosen_buffer;
  Keyed* chosen_keyed = chosen_buffer.items();
  int placed = 0;
  for (int k = 0; k < keyed_count; ++k) {
    if (!is_chosen[keyed[k].move]) continue;
    is_chosen[keyed[k].move] = false;
    chosen_keyed[placed++] = keyed[k];
  }
  InsertionPass(chosen_keyed, placed, 1);
  for (int k = 0; k < placed; ++k) order[k] = static_cast<uint16_t>(chosen_keyed[k].move);
  for (int j = 0; j < count; ++j) {
    if (is_chosen[chosen[j]]) order[placed++] = chosen[j];
  }
}

}  // namespace

void SortFullChosen(int ply, int n, uint32_t hash_move, const uint16_t* chosen, int count, uint16_t* order) {
  if (count == 1) {  // nothing to order
    order[0] = chosen[0];
    return;
  }
  WithFullKey(ply, hash_move, [=](auto key_of) {
    if (!OrderByKeys(chosen, count, key_of, order)) OrderByFullSort(n, chosen, count, key_of, order);
    return 0;
  });
}

uint32_t* SortFast(int ply, int n) {
  const uint8_t* board = Spine.pos[ply].board();
  return SortInto(ply, n, 1, [=](uint32_t move) -> uint32_t {
    const int to = CccMoveTo(move);
    const uint8_t mover = board[CccMoveFrom(move)], victim = board[to];
    if (victim != kEmpty) {
      const int32_t v = PlanBoth[PieceIndex(victim)][to];
      const int32_t a = CccKindOf(mover) == kKing ? 1500 : PlanWood[PieceIndex(mover)];
      const uint32_t base = v < 151 ? 0xD0000000u : 0xE0000000u;
      return base + static_cast<uint32_t>(v * 65536 - (a < 200 ? a + 300 : a));
    }
    if (move & kSpecialCaptureBits) return 0xE0000000u + (move & kSpecialCaptureBits);
    return XHistory[HistoryEntry(board, move)];
  });
}

uint32_t* SortMate(int ply, int n) {
  const uint8_t* board = Spine.pos[ply].board();
  const Killers killers(ply);
  return SortInto(ply, n, 1, [&](uint32_t move) -> uint32_t {
    if (const uint32_t killer = killers.KeyOf(move, 0xE0000000u)) return killer;
    return XHistory[HistoryEntry(board, move)];
  });
}

uint32_t* SortNoMate(int ply, int n) {
  const posi* p = &Spine.pos[ply];
  const uint8_t* board = p->board();
  const CheckSquares checks(p);
  const Killers killers(ply);
  return SortInto(ply, n, 1, [&](uint32_t move) -> uint32_t {
    const int to = CccMoveTo(move);
    const uint8_t mover = board[CccMoveFrom(move)], victim = board[to];
    if (checks.Attacks(CccKindOf(mover), to)) return 0xFFFF0000u;
    if (victim != kEmpty)
      return 0xF0000000u + static_cast<uint32_t>(PlanWood[PieceIndex(victim)] * 65536 - PlanWood[PieceIndex(mover)]);
    if (move & kPromoBits) return 0xE0000000u + (move & kPromoBits);
    if (const uint32_t killer = killers.KeyOf(move, 0xE0000000u)) return killer;
    return XHistory[HistoryEntry(board, move)];
  });
}
