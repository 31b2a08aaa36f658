#include "node.h"

#include <algorithm>
#include <cstring>

#include "check_squares.h"
#include "eval.h"
#include "eval_cache.h"
#include "history.h"
#include "movegen.h"
#include "moveorder.h"
#include "postest.h"
#include "search.h"
#include "trans.h"

uint32_t PvStore[kMaxPly][kPvRow];
uint64_t Nodes = 0;

namespace {

constexpr int kDeepestPly = 46;  // no node runs past this ply
constexpr int32_t kWindowMargin = 250;

// Extension budgets by how many earlier moves are looked at.
constexpr int kBudget[8] = {0, 2, 2, 3, 3, 4, 4, 5};
constexpr int kBudgetInCheck[8] = {0, 2, 2, 4, 4, 6, 6, 7};

// GenMax1 counts of the quiet checks made in the quiescence search, by the
// ply of the position they lead to: the child reuses the reply list only
// when it is complete.
int gOneReplyCount[kMaxPly + 1];

posi* At(int ply) { return &Spine.pos[ply]; }

int Nibble(uint32_t wood, int kind) { return static_cast<int>((wood >> (4 * kind)) & 0x0F); }
int PieceCount(uint32_t wood) { return Nibble(wood, 1) + Nibble(wood, 2) + Nibble(wood, 3) + Nibble(wood, 4); }

// At most one piece besides king and pawns: the piece nibbles each 0 or 1,
// no two of them 1.
bool AtMostOnePiece(uint32_t wood) {
  const uint32_t pieces = (wood >> 4) & 0xFFFF;
  return (pieces & 0xEEEE) == 0 && (pieces & (pieces - 1)) == 0;
}

// Each side has fewer than two pieces besides king and pawns.
bool FewPieces(const posi* p) { return AtMostOnePiece(p->wood[0]) && AtMostOnePiece(p->wood[1]); }

uint32_t OwnWood(const posi* p) { return p->wood[p->white_to_move() ? 0 : 1]; }
uint32_t EnemyWood(const posi* p) { return p->wood[p->white_to_move() ? 1 : 0]; }

uint32_t Plain(uint32_t move) { return move & ~kMoveSearchMarks; }
bool SameMove(uint32_t a, uint32_t b) { return (Plain(a) & 0xFF0000FF) == (Plain(b) & 0xFF0000FF); }
bool IsSpecial(uint32_t move) { return (move & kMoveSpecialMask) != 0; }
bool IsCapture(uint32_t move, const posi* p) { return p->board()[CccMoveTo(move)] != kEmpty; }

bool LastMoveWild(int ply) {
  const uint32_t last = Plain(Spine.moves[ply - 1]);
  return last != kNullMove && IsWildMove(last, At(ply - 1)) != 0;
}

// The frontier and quiescence evaluation: the fast evaluation, replaced by
// the full one near the window, after a wild move, or with few pieces.
int32_t EvaluateNear(posi* p, int ply, int32_t alpha, int32_t beta, EvalBounds* bounds) {
  if (FewPieces(p)) return EvalFull(p, bounds);
  const int32_t fast = EvalFast(p, bounds);
  if ((fast > alpha - kWindowMargin && fast < beta + kWindowMargin) || LastMoveWild(ply)) return EvalFull(p, bounds);
  return fast;
}

// The least of the budgets of the last one to six moves, each less what
// those moves spent. The loop is unrolled, so that the budgets are
// constants of the code.
template <bool kInCheck>
int BudgetLeft(int ply) {
  const int* table = kInCheck ? kBudgetInCheck : kBudget;
  int budget = table[1];
  int spent = 0;
#pragma GCC unroll 6
  for (int k = 1; k <= 6; ++k) {
    if (k > ply) break;
    spent += MoveExtension(Spine.moves[ply - k]);
    budget = std::min(budget, table[k + 1] - spent);
  }
  return std::max(budget, 0);
}

int ExtensionBudget(const posi* p, int ply) { return p->chk ? BudgetLeft<true>(ply) : BudgetLeft<false>(ply); }

TransProbe ProbeOf(int ply, int depth, int32_t alpha, int32_t beta, int budget, int64_t row = -1) {
  TransProbe probe{};
  probe.row = row;
  probe.ply = ply;
  probe.depth = depth;
  probe.alpha = alpha;
  probe.beta = beta;
  probe.budget = budget;
  probe.stored_depth = -99;
  probe.bounds = {-kInfinity, kInfinity};
  return probe;
}

// A searched move's result raises the node's best: above alpha it makes the
// move the node's best move and, below beta, stores its line. True when the
// result cuts the node off.
bool RaiseBest(int32_t result, uint32_t move, int ply, int32_t alpha, int32_t beta, int32_t* best,
               uint32_t* best_move) {
  if (result <= *best) return false;
  *best = result;
  if (result > alpha) {
    *best_move = move;
    if (result < beta) BestStore(move, ply);
  }
  return result >= beta;
}

// The end of a node: the result bounded by the evaluation, the killer and
// history of a move that raised alpha, the table entry.
int32_t FinishNode(TransProbe* probe, int32_t best, uint32_t best_move, int ply, int depth, int32_t upper) {
  const int32_t result = std::min(best, upper);
  if (result > probe->alpha && best_move != 0) StoreKiller(ply, depth, best_move);
  probe->hash_move = best_move;
  probe->searched = 1;
  XransStore(probe, result);
  return result;
}

// The search's answer to a position without moves, or to a window that only
// a mate could reach; kNoValue when the node must be searched.
int32_t NoMovesOrMateCut(int n, const posi* p, int ply, int32_t beta) {
  if (n == 0) return p->chk ? MatedAt(ply) : 0;
  if (beta <= MatedAt(ply + 2)) return MatedAt(ply + 2);
  return kNoValue;
}

// Step 5a of a full-width node: a static cut-off near the horizon.
bool StaticCut(posi* p, int ply, int depth, int sel, int32_t fast, int32_t beta, int32_t* cut) {
  if (ply < depth - sel || ply < depth - 2 || fast - 50 < beta) return false;
  if (p->chk || At(ply - 1)->chk || LastMoveWild(ply) || MateThreat(p)) return false;
  *cut = fast - 50 - WoodThreat(p);
  return *cut >= beta;
}

// Step 6: the null move in the selective zone; kNoValue when it does not cut.
int32_t NullMoveCut(posi* p, int ply, int depth, int32_t score, int32_t beta) {
  constexpr int32_t kMargin[3] = {0, 5, 8};
  int32_t t;
  if (score < beta || p->chk) {
    t = -kInfinity;
  } else if (ply < depth - 2 || At(ply - 1)->chk || MateThreat(p)) {
    if (uint32_t* list = ListAlloc(ply, 1)) list[0] = kNullMove;
    DoNull(ply);
    t = -Branch(ply + 1, depth - 2, -beta, 1 - beta);
  } else {
    t = score - WoodThreat(p) - kMargin[depth - ply];
  }
  return t >= beta ? t : kNoValue;
}

// Step 7: does the opponent threaten a mate that the quiescence search sees?
bool ThreatDetected(posi* p, int ply, int depth, int budget) {
  if (budget < 1 || ply >= depth - 1 || p->chk || EnemyWood(p) < 0x1010) return false;
  if (ply >= depth - 3 && !At(ply - 1)->chk && !MateThreat(p)) return false;
  DoNull(ply);
  return Leaf(ply + 1, ply + 1, kMateScore, kMateScore + 4) >= kMateScore + 4;
}

// The checks of the mate probe: out of line, as few nodes get past the
// probe's tests, so that the node's common path stays compact.
[[gnu::noinline]] uint32_t ProbeChecks(posi* p, const uint32_t* list, int n, int ply, int32_t* score) {
  for (int i = 0; i < n; ++i) {
    const uint32_t move = Plain(list[i]);
    if (IsSpecial(move)) continue;
    const int check = IsCheck(move, p);
    if (!check) continue;
    DoMoveKnownCheck(move, ply, check);
    const int32_t result = -Leaf(ply + 1, ply + 1, -(kMateScore + 4), -kMateScore);
    if (result >= kMateScore + 4) {
      *score = result;
      return move;
    }
  }
  return 0;
}

// Step 9: a quiet check that the quiescence search proves to mate. Returns
// the mating move (0 for none) and its score.
uint32_t MateProbe(posi* p, TransProbe* probe, FullSortByDemand& order, int n, int ply, int depth, int32_t* score) {
  if (probe->probe_flag || ply > std::min(depth - 3, depth / 2) || p->chk || OwnWood(p) <= 0x100F) return 0;
  probe->probe_flag = 1;
  order.Complete();
  return ProbeChecks(p, order.list(), n, ply, score);
}

// The base extension of taking the last piece on the board (step 1 of the
// extension rules), or -1 when the move is no such capture. Called only for
// a capture while one piece besides kings and pawns is left.
[[gnu::noinline]] int LastPieceCapture(uint32_t move, const posi* p, int budget) {
  const uint8_t victim = p->board()[CccMoveTo(move)];
  if (CccKindOf(victim) == kPawn || (move & kMovePromoMask)) return -1;
  const int kind = CccKindOf(victim);
  const int base = kind == kRook ? 3 : kind == kQueen ? 4 : 2;
  const int white_pawns = Nibble(p->wood[0], 0), black_pawns = Nibble(p->wood[1], 0);
  const uint8_t* wp = p->list(kIdxWP);
  const uint8_t* zp = p->list(kIdxZP);
  const bool far_pawn = (wp[0] && CccRank(wp[0]) >= 5) || (wp[0] && wp[1] && CccRank(wp[1]) >= 5) ||
                        (zp[0] && CccRank(zp[0]) <= 2) || (zp[0] && zp[1] && CccRank(zp[1]) <= 2);
  if (white_pawns >= 3 || black_pawns >= 3 || far_pawn) return base + budget - 2;
  if (white_pawns >= 2 || black_pawns >= 2) return base + budget - 1;
  return base + budget;
}

// A pawn reaching its seventh rank that can go on. Called only for a pawn
// move.
[[gnu::noinline]] bool PawnToSeventh(uint32_t move, const posi* p) {
  const uint8_t* board = p->board();
  const int from = CccMoveFrom(move), to = CccMoveTo(move);
  const bool white = board[from] == kWP;
  if (CccRank(to) != (white ? 6 : 1)) return false;
  const int ahead = white ? 10 : -10;
  const uint8_t enemy_king = white ? kZK : kWK;
  const int left = to + ahead - 1, right = to + ahead + 1;
  if (board[left] == enemy_king || board[right] == enemy_king) return false;
  auto enemy = [&](uint8_t code) { return white ? CccIsBlack(code) : CccIsWhite(code); };
  return board[to + ahead] == kEmpty || enemy(board[left]) || enemy(board[right]);
}

// Steps 4-6 of the extension rules for a move to the square the previous
// move went to: 1 when the previous move captured there and no other move
// of the list goes there, else as for any move.
[[gnu::noinline]] int RecaptureExtension(uint32_t move, const uint32_t* list, int n, int ply, const posi* p) {
  const uint32_t last = Plain(Spine.moves[ply - 1]);
  const int to = CccMoveTo(move);
  if (last != kNullMove && At(ply - 1)->board()[to] != kEmpty) {
    int going_there = 0;
    for (int i = 0; i < n; ++i) going_there += CccMoveTo(list[i]) == to;
    if (going_there == 1) return 1;
  }
  const uint8_t mover = p->board()[CccMoveFrom(move)];
  return (mover == kWP || mover == kZP) && PawnToSeventh(move, p) ? 1 : 0;
}

// The extension in plies of the moves of a node's list. What the rules read
// of the node and its last move is taken once, so that each move only tests
// its own squares; the rare cases are left to functions called last, so
// that the common path saves no registers.
class Extensions {
 public:
  Extensions(const uint32_t* list, int n, int ply, int budget)
      : p_(At(ply)),
        list_(list),
        n_(n),
        ply_(ply),
        budget_(budget),
        last_to_(CccMoveTo(Spine.moves[ply - 1])),
        one_piece_(PieceCount(p_->wood[0]) + PieceCount(p_->wood[1]) == 1),
        every_move_(EveryMove(p_, n, budget)) {}

  int Of(uint32_t move) const {
    const uint8_t* board = p_->board();
    const int to = CccMoveTo(move);
    if (one_piece_ && board[to] != kEmpty) {
      const int last_piece = LastPieceCapture(move, p_, budget_);
      if (last_piece >= 0) return last_piece;
    }
    if (every_move_ >= 0) return every_move_;
    if (to == last_to_) return RecaptureExtension(move, list_, n_, ply_, p_);
    const uint8_t mover = board[CccMoveFrom(move)];
    if (mover == kWP || mover == kZP) return PawnToSeventh(move, p_) ? 1 : 0;
    return 0;
  }
  int budget() const { return budget_; }

 private:
  // Steps 2-3 of the rules, which extend every move of the node alike; -1
  // when they leave it to each move.
  static int EveryMove(const posi* p, int n, int budget) {
    if (budget < 1) return 0;
    if (p->chk) return n == 1 && budget > 1 ? 2 : 1;
    if (n == 1) return 1;
    return -1;
  }

  const posi* p_;
  const uint32_t* list_;
  int n_;
  int ply_;
  int budget_;
  int last_to_;     // the square the previous move went to
  bool one_piece_;  // one piece besides kings and pawns is left
  int every_move_;  // the extension of every move not settled before, or -1
};

// Step 10: a shallower search of every move that brings the best to the
// front. Out of line: only nodes far from the horizon make it.
[[gnu::noinline]] void PreSearch(uint32_t* list, int n, int ply, int depth, int budget, int32_t alpha, int32_t beta) {
  int32_t best = -kInfinity;
  const Extensions extensions(list, n, ply, budget);
  for (int i = 0; i < n; ++i) {
    const uint32_t move = Plain(list[i]);
    const int e = extensions.Of(move);
    DoMove(move | (static_cast<uint32_t>(e) << kMarkExtensionShift), ply);
    const int32_t score = -Branch(ply + 1, depth - 2 + e, -beta, -std::max(alpha, best));
    if (score > best) {
      best = score;
      if (best > alpha) {
        std::memmove(list + 1, list, static_cast<size_t>(i) * sizeof *list);
        list[0] = move;
      }
    }
    if (score >= beta) break;
  }
}

// A child search with the window of the main loop (step 11c).
[[gnu::always_inline]] inline int32_t SearchChild(int ply, int depth, bool full_window, int32_t alpha, int32_t beta,
                                                int32_t best) {
  if (full_window) return -Branch(ply + 1, depth, -beta, -std::max(alpha, best));
  const int32_t narrow = std::min(best + 30, beta);
  const int32_t score = -Branch(ply + 1, depth, -narrow, -best);
  if (score >= best + 30 && score < beta) return -Branch(ply + 1, depth, -beta, -std::max(alpha, best));
  return score;
}

// A move of a full-width node with its extension: a hash move that answered
// a threat is extended once more, with the threat mark, when nothing else
// extends it.
struct MarkedMove {
  uint32_t move;
  int extension;
};
MarkedMove MarkMove(uint32_t move, const Extensions& extensions, uint32_t hash_move) {
  int e = extensions.Of(move);
  if ((hash_move & kMarkThreat) && SameMove(move, hash_move) && e < 1 && e < extensions.budget()) {
    ++e;
    move |= kMarkThreat;
  }
  return {move | (static_cast<uint32_t>(e) << kMarkExtensionShift), e};
}

struct BranchWindow {
  int ply;
  int depth;
  int32_t alpha, beta;
  bool threat;  // the opponent threatens a mate
};

// Makes the moves of a node: DoMove, or for a node whose check squares are
// built, a move that gives no check by them made without asking IsCheck.
struct MoveMaker {
  const CheckSquares* checks = nullptr;
  void operator()(uint32_t move, const posi* p, int ply) const {
    if (checks && !IsSpecial(move) && !checks->Gives(move, p->board())) {
      DoMoveKnownCheck(move, ply, 0);
    } else {
      DoMove(move, ply);
    }
  }
};

// The main loop of a full-width node over count moves, each with its
// extension from marked_of and, where the horizon is near, its estimate from
// estimate_of. The moves with their marks are written back to the list.
// Returns the best.
template <typename MarkedOf, typename EstimateOf>
int32_t BranchMoves(uint32_t* list, int count, MarkedOf marked_of, EstimateOf estimate_of, MoveMaker make,
                    const BranchWindow& w, int32_t best, uint32_t* best_move) {
  bool first = true;
  for (int i = 0; i < count; ++i) {
    const MarkedMove marked = marked_of(i);
    uint32_t move = marked.move;
    const int e = marked.extension;
    list[i] = move;
    const int child_depth = w.depth + e;
    if (w.ply >= child_depth - 1) {
      const int32_t estimate = estimate_of(i, move);
      if (estimate <= std::max(best, w.alpha)) {
        best = std::max(best, estimate);
        continue;
      }
    }
    TransPrefetchChild(At(w.ply), move);
    make(move, At(w.ply), w.ply);
    const bool full_window = first || best <= w.alpha || (w.beta < kInfinity && w.alpha > -kInfinity);
    first = false;
    int32_t result = SearchChild(w.ply, child_depth, full_window, w.alpha, w.beta, best);
    if (w.threat && e < 1 && result > -kMateScore && result > std::max(w.alpha, best)) {
      move += kMarkThreat | (1u << kMarkExtensionShift);
      list[i] = move;
      Spine.moves[w.ply] = move;
      result = -Branch(w.ply + 1, child_depth + 1, -w.beta, -std::max(w.alpha, best));
    }
    if (RaiseBest(result, move, w.ply, w.alpha, w.beta, &best, best_move)) break;
  }
  return best;
}

// A capture the quiescence search expects to lose the capturer on: the
// victim is defended and the capturer's side has fewer than two attackers.
bool CapturerLost(uint32_t move, posi* p) {
  ReScan(p);
  const int to = CccMoveTo(move);
  const bool white = p->white_to_move();
  const uint8_t own = white ? p->watt[to] : p->zatt[to];
  const uint8_t defence = white ? p->zatt[to] : p->watt[to];
  return defence != 0 && AttToNum[own] < 2;
}

// The square a recapture goes to: where the previous move went, -1 after a
// null move.
int RecaptureSquare(int ply) {
  const uint32_t last = Plain(Spine.moves[ply - 1]);
  return last == kNullMove ? -1 : CccMoveTo(last);
}

// Past this depth a quiescence node searches recaptures only.
bool RecapturesOnly(int ply, int depth) { return ply > depth + RootvMaxd; }

// None of the generator's n moves is a recapture.
bool NoRecapture(int ply, int n) {
  const int square = RecaptureSquare(ply);
  for (int i = 0; i < n; ++i) {
    if (CccMoveTo(GenOutput[i]) == square) return false;
  }
  return true;
}

// The moves of a quiescence node not in check (steps 2a-2e).
int32_t QuiescenceMoves(posi* p, const uint32_t* list, int n, int ply, int depth, int32_t alpha, int32_t beta,
                        int32_t score) {
  int32_t best = score;
  const int recapture_square = RecaptureSquare(ply);
  // Set once per root iteration, so read once here rather than after every
  // call in the loop.
  const bool recaptures_only = RecapturesOnly(ply, depth);
  const bool capturer_may_be_lost = ply >= depth + (RootvMaxd - 1) / 2;
  for (int i = 0; i < n; ++i) {
    const uint32_t move = Plain(list[i]) | kMarkQuiescence;
    const int to = CccMoveTo(move);
    if (recaptures_only && to != recapture_square) continue;
    bool search = IsSpecial(move);
    if (!search && IsCapture(move, p)) {
      int32_t estimate = score + CapPredict(move, p);
      const int32_t floor = std::max(best, alpha);
      if (capturer_may_be_lost && estimate > floor) {
        const int32_t capturer = PlanWood[PieceIndex(p->board()[CccMoveFrom(move)])];
        if (estimate - capturer <= floor && CapturerLost(move, p)) estimate -= capturer;
      }
      if (estimate > floor) {
        search = true;
      } else {
        best = std::max(best, estimate);
      }
    }
    bool made = false;
    int check = -1;  // not asked
    if (!search) {
      check = IsCheck(Plain(move), p);
      if (!check) continue;
      if (check == 2 || to == recapture_square) {
        search = true;
      } else {
        DoMoveKnownCheck(move | kMarkOneReplyCheck, ply, check);
        made = true;
        gOneReplyCount[ply + 1] = GenMax1(At(ply + 1));
        search = gOneReplyCount[ply + 1] <= 1 || IsDraw(At(ply + 1), ply + 1) != 0;
        if (!search) continue;
      }
    }
    if (!made) {
      if (check < 0) {
        DoMove(move, ply);
      } else {
        DoMoveKnownCheck(move, ply, check);
      }
    }
    if (WasIllegal(Plain(move), p)) continue;
    const int32_t result = -Leaf(ply + 1, depth, -beta, -std::max(alpha, best));
    if (result > best) {
      best = result;
      if (best >= beta) break;
      if (best > alpha) BestStore(move, ply);
    }
  }
  return best;
}

// A quiescence node in check: every evasion is searched.
int32_t QuiescenceEvasions(posi* p, int ply, int depth, int32_t alpha, int32_t beta) {
  const bool reuse = (Spine.moves[ply - 1] & kMarkOneReplyCheck) && gOneReplyCount[ply] <= 1;
  const int n = reuse ? gOneReplyCount[ply] : GenLegal(p);
  if (n == 0) return MatedAt(ply);
  if (beta <= MatedAt(ply + 2)) return MatedAt(ply + 2);
  const uint32_t* list = SortFast(ply, n);
  EvalBounds bounds;
  if (list == nullptr) return EvalFast(p, &bounds);
  int32_t best = -kInfinity;
  for (int i = 0; i < n; ++i) {
    const uint32_t move = Plain(list[i]) | kMarkQuiescence | (1u << kMarkExtensionShift);
    DoMove(move, ply);
    const int32_t result = -Leaf(ply + 1, depth + 1, -beta, -std::max(alpha, best));
    if (result >= beta) return result;
    if (result > best) {
      best = result;
      if (best > alpha) BestStore(move, ply);
    }
  }
  return best;
}

// The ply of a frontier node and what its children are searched with.
struct FrontierWindow {
  int ply;
  int child_depth;
  int32_t alpha, beta;
};

// The move loop of a frontier node: a move whose estimate cannot raise the
// best above the window only raises the best to its estimate; the others
// are searched. Returns the best.
template <typename EstimateOf>
int32_t FrontierMoves(const uint32_t* list, int count, EstimateOf estimate_of, uint32_t extension, MoveMaker make,
                      const FrontierWindow& w, int32_t best, uint32_t* best_move) {
  for (int i = 0; i < count; ++i) {
    const uint32_t move = Plain(list[i]) | kMarkFrontier | extension;
    const int32_t estimate = estimate_of(i);
    if (estimate <= std::max(best, w.alpha)) {
      best = std::max(best, estimate);
      continue;
    }
    make(move, At(w.ply), w.ply);
    const int32_t result = -Terminal(w.ply + 1, w.child_depth, -w.beta, -std::max(w.alpha, best));
    if (RaiseBest(result, move, w.ply, w.alpha, w.beta, &best, best_move)) break;
  }
  return best;
}

// Nodes not in check whose quiet moves reach no higher than the window's
// floor unless they check. A move whose estimate reaches no higher than that
// floor is never searched, wherever it stands in the order, and only raises
// the best to its estimate, which never moves the floor: so only the other
// moves are put in order and searched, and the best is raised to the
// estimates of the rest at the end.
//
// ChooseMoves picks the moves that can be searched: those searched whatever
// their estimate (forced), and those whose estimate reaches above the floor.
// The estimates of the chosen unforced moves go to estimates by generation
// index; the best estimate of the others raises *passed_over. Returns the
// number chosen, their indices rising in chosen.
//
// A first loop, which calls out only for rare extensions, drops the quiet
// moves without check; the estimates of the few others are asked for after.
template <typename Forced>
int ChooseMoves(posi* p, const CheckSquares& checks, int n, int32_t score, int32_t floor, Forced forced,
                uint16_t* chosen, int32_t* estimates, int32_t* passed_over) {
  constexpr uint16_t kForcedBit = 0x8000;  // above every index
  const uint8_t* board = p->board();
  uint16_t candidates[kGenOutputSize];
  int candidate_count = 0;
  bool quiet_passed_over = false;
  for (int i = 0; i < n; ++i) {
    if (forced(i)) {
      candidates[candidate_count++] = static_cast<uint16_t>(i | kForcedBit);
      continue;
    }
    const uint32_t move = Plain(GenOutput[i]);
    // A quiet move without check has the one estimate of the node.
    if (!IsSpecial(move) && board[CccMoveTo(move)] == kEmpty && !checks.Gives(move, board)) {
      quiet_passed_over = true;
      continue;
    }
    candidates[candidate_count++] = static_cast<uint16_t>(i);
  }
  int count = 0;
  for (int k = 0; k < candidate_count; ++k) {
    const int i = candidates[k] & ~kForcedBit;
    if (!(candidates[k] & kForcedBit)) {
      estimates[i] = MaxEstimate(Plain(GenOutput[i]), p, score, checks);
      if (estimates[i] <= floor) {
        *passed_over = std::max(*passed_over, estimates[i]);
        continue;
      }
    }
    chosen[count++] = static_cast<uint16_t>(i);
  }
  if (quiet_passed_over) *passed_over = std::max(*passed_over, QuietEstimate(p, score));
  return count;
}

// A frontier node of that kind.
void ChosenFrontierMoves(posi* p, uint32_t* list, int n, uint32_t hash_move, const FrontierWindow& w, int32_t score,
                         int32_t* best, uint32_t* best_move) {
  uint16_t chosen[kGenOutputSize];
  int32_t estimates[kGenOutputSize];
  int32_t passed_over = *best;
  const CheckSquares checks(p);
  const int count = ChooseMoves(
      p, checks, n, score, std::max(*best, w.alpha), [](int) { return false; }, chosen, estimates, &passed_over);
  if (count > 0) {
    uint16_t order[kGenOutputSize];
    SortFullChosen(w.ply, n, hash_move, chosen, count, order);
    for (int j = 0; j < count; ++j) list[j] = GenOutput[order[j]];
    *best = FrontierMoves(
        list, count, [&](int j) { return estimates[order[j]]; }, 0, MoveMaker{&checks}, w, *best, best_move);
  }
  *best = std::max(*best, passed_over);
}

// A node of that kind on the last full-width ply: a move extended beyond the
// next ply is searched whatever its estimate, and no threat is looked for.
void ChosenLastPlyMoves(posi* p, uint32_t* list, int n, uint32_t hash_move, int budget, const BranchWindow& w,
                        int32_t score, int32_t* best, uint32_t* best_move) {
  MarkedMove marked[kGenOutputSize];
  const Extensions extensions(GenOutput, n, w.ply, budget);
  const auto extended = [&](int i) {
    marked[i] = MarkMove(Plain(GenOutput[i]), extensions, hash_move);
    return w.ply < w.depth + marked[i].extension - 1;
  };
  uint16_t chosen[kGenOutputSize];
  int32_t estimates[kGenOutputSize];
  int32_t passed_over = *best;
  const CheckSquares checks(p);
  const int count =
      ChooseMoves(p, checks, n, score, std::max(*best, w.alpha), extended, chosen, estimates, &passed_over);
  if (count > 0) {
    uint16_t order[kGenOutputSize];
    SortFullChosen(w.ply, n, hash_move, chosen, count, order);
    *best = BranchMoves(
        list, count, [&](int j) { return marked[order[j]]; },
        [&](int j, uint32_t) { return estimates[order[j]]; }, MoveMaker{&checks}, w, *best, best_move);
  }
  *best = std::max(*best, passed_over);
}

}  // namespace

int32_t NodeEnter(posi* p, int ply, int depth) {
  PvStore[ply][0] = 0;
  if ((++Nodes & 1023) == 0) CallHost(ply, depth);
  const int draw = IsDraw(p, ply);
  if (draw == 50 || draw >= 3) return 0;
  if (draw == 2 && (ply > 2 || Opts.analysis == 0)) return 0;
  Killer[ply + 1][0] = Killer[ply + 1][1] = 0;
  return kNoValue;
}

void BestStore(uint32_t move, int ply) {
  uint32_t* row = PvStore[ply];
  row[0] = move;
  int i = 0;
  if (ply + 1 < kMaxPly) {
    for (; i < kPvRow - 2 && PvStore[ply + 1][i] != 0; ++i) row[i + 1] = PvStore[ply + 1][i];
  }
  row[i + 1] = 0;
}

namespace {

// A full-width node, for Branch. Not inlined, so that a call of Branch
// that goes on to the frontier saves no registers for it.
[[gnu::noinline]] int32_t FullWidthNode(int ply, int depth, int32_t alpha, int32_t beta) {
  posi* p = At(ply);
  const int64_t row = TransRowOf(p);
  TransPrefetchRow(row);
  EvalCachePrefetch(p);
  if (NodeEnter(p, ply, depth) != kNoValue) return 0;
  if (beta <= 0 && IsDrawable(p, ply)) return 0;

  const int budget = ExtensionBudget(p, ply);
  TransProbe probe = ProbeOf(ply, depth, alpha, beta, budget, row);
  const int32_t stored = XransFetch(&probe);
  if (stored != kNoValue) return stored;

  // Evaluation, with a static cut-off near the horizon.
  const int sel = CalcSel(p);
  EvalBounds& bounds = probe.bounds;
  int32_t score;
  if (FewPieces(p)) {
    score = EvalFull(p, &bounds);
  } else {
    score = EvalFast(p, &bounds);
    int32_t cut;
    if (StaticCut(p, ply, depth, sel, score, beta, &cut)) {
      XransStore(&probe, cut);
      return cut;
    }
    if (ply < depth - 1 || (score > alpha - kWindowMargin && score < beta + kWindowMargin) || LastMoveWild(ply))
      score = EvalFull(p, &bounds);
  }
  if (ply <= depth / 2) bounds = {-kInfinity, kInfinity};
  if (bounds.lower >= beta) return bounds.lower;
  if (bounds.upper <= alpha) return bounds.upper;

  if (ply >= depth - sel) {
    const int32_t cut = NullMoveCut(p, ply, depth, score, beta);
    if (cut != kNoValue) {
      XransStore(&probe, cut);
      return cut;
    }
  }
  const bool threat = ThreatDetected(p, ply, depth, budget);

  const int n = GenLegal(p);
  const int32_t settled = NoMovesOrMateCut(n, p, ply, beta);
  if (settled != kNoValue) return settled;
  if (ply == depth - 1 && !p->chk && QuietEstimate(p, score) <= std::max(bounds.lower, alpha)) {
    uint32_t* list = ListAlloc(ply, n);
    if (list == nullptr) return score;
    const BranchWindow window{ply, depth, alpha, beta, threat};
    int32_t best = bounds.lower;
    uint32_t best_move = 0;
    ChosenLastPlyMoves(p, list, n, probe.hash_move, budget, window, score, &best, &best_move);
    return FinishNode(&probe, best, best_move, ply, depth, bounds.upper);
  }
  // Most nodes here stop after their first move: the rest of the list is
  // put in order only when the search goes on to its second move.
  FullSortByDemand order(ply, n, probe.hash_move);
  uint32_t* list = order.list();
  if (list == nullptr) return score;

  int32_t mate_score = 0;
  uint32_t best_move = MateProbe(p, &probe, order, n, ply, depth, &mate_score);
  if (best_move != 0 && mate_score >= beta) {
    StoreKiller(ply, depth, best_move);
    probe.hash_move = best_move;
    XransStore(&probe, mate_score);
    return mate_score;
  }
  if (depth - ply >= 4 && probe.stored_depth < depth - ply - 2) {
    order.Complete();
    PreSearch(list, n, ply, depth, budget, alpha, beta);
  }

  const BranchWindow window{ply, depth, alpha, beta, threat};
  const uint32_t hash_move = probe.hash_move;
  const Extensions extensions(list, n, ply, budget);
  const int32_t best = BranchMoves(
      list, n,
      [&](int i) {
        if (i == 1) order.Complete();
        return MarkMove(Plain(list[i]), extensions, hash_move);
      },
      [=](int, uint32_t move) { return MaxEstimate(Plain(move), p, score); }, MoveMaker{}, window, bounds.lower,
      &best_move);
  return FinishNode(&probe, best, best_move, ply, depth, bounds.upper);
}

// A frontier node, for Terminal. Not inlined, so that a call of Terminal
// that goes on to the quiescence search saves no registers for it.
[[gnu::noinline]] int32_t FrontierNode(int ply, int depth, int32_t alpha, int32_t beta) {
  posi* p = At(ply);
  const int64_t row = TransRowOf(p);
  TransPrefetchRow(row);
  EvalCachePrefetch(p);
  if (NodeEnter(p, ply, depth) != kNoValue) return 0;
  if (beta <= 0 && IsDrawable(p, ply)) return 0;

  TransProbe probe = ProbeOf(ply, depth, alpha, beta, 1, row);
  const int32_t stored = XransFetch(&probe);
  if (stored != kNoValue) return stored;
  EvalBounds& bounds = probe.bounds;
  const int32_t score = EvaluateNear(p, ply, alpha, beta, &bounds);
  if (bounds.lower >= beta) return bounds.lower;
  if (bounds.upper <= alpha) return bounds.upper;

  const bool in_check = p->chk != 0;
  int32_t best = bounds.lower;
  if (!in_check) {
    best = std::max(score, bounds.lower);
    if (best >= beta) {
      XransStore(&probe, best);
      return best;
    }
  }
  const int n = GenLegal(p);
  const int32_t settled = NoMovesOrMateCut(n, p, ply, beta);
  if (settled != kNoValue) return settled;
  uint32_t best_move = 0;
  if (!in_check && QuietEstimate(p, score) <= std::max(best, alpha)) {
    uint32_t* list = ListAlloc(ply, n);
    if (list == nullptr) return score;
    const FrontierWindow window{ply, depth, alpha, beta};
    ChosenFrontierMoves(p, list, n, probe.hash_move, window, score, &best, &best_move);
    return FinishNode(&probe, best, best_move, ply, depth, bounds.upper);
  }
  uint32_t* list = SortFull(ply, n, probe.hash_move);
  if (list == nullptr) return score;
  const FrontierWindow window{ply, depth + (in_check ? 1 : 0), alpha, beta};
  const uint32_t extension = in_check ? 1u << kMarkExtensionShift : 0;
  best = FrontierMoves(
      list, n, [=](int i) { return MaxEstimate(Plain(list[i]), p, score); }, extension, MoveMaker{}, window, best,
      &best_move);
  return FinishNode(&probe, best, best_move, ply, depth, bounds.upper);
}

}  // namespace

int32_t Branch(int ply, int depth, int32_t alpha, int32_t beta) {
  if (ply >= depth || ply > kDeepestPly || ply >= Opts.max_depth) return Terminal(ply, depth, alpha, beta);
  return FullWidthNode(ply, depth, alpha, beta);
}

int32_t Terminal(int ply, int depth, int32_t alpha, int32_t beta) {
  if (ply >= depth + 1 || ply > kDeepestPly || ply >= Opts.max_depth + 1) return Leaf(ply, depth, alpha, beta);
  return FrontierNode(ply, depth, alpha, beta);
}

int32_t Leaf(int ply, int depth, int32_t alpha, int32_t beta) {
  posi* p = At(ply);
  EvalCachePrefetch(p);
  if (NodeEnter(p, ply, depth) != kNoValue) return 0;
  if (beta <= 0 && IsDrawable(p, ply)) return 0;
  EvalBounds bounds;
  if (ply > kDeepestPly) return EvalFast(p, &bounds);
  if (p->chk) return QuiescenceEvasions(p, ply, depth, alpha, beta);

  const int32_t score = EvaluateNear(p, ply, alpha, beta, &bounds);
  if (bounds.lower >= beta) return bounds.lower;
  if (bounds.upper <= alpha) return bounds.upper;
  if (score >= beta) return score;
  const int n = GenQuis(p);
  if (n == 0) return score;
  if (RecapturesOnly(ply, depth) && NoRecapture(ply, n)) {
    // No move would be searched, so the moves are not put in order; the
    // list is still taken, so that a full pool answers as for any node.
    if (ListAlloc(ply, n) == nullptr) return score;
    return std::min(score, bounds.upper);
  }
  const uint32_t* list = SortFast(ply, n);
  if (list == nullptr) return score;
  return std::min(QuiescenceMoves(p, list, n, ply, depth, alpha, beta, score), bounds.upper);
}

int32_t MsBranch(int ply, int depth, int32_t alpha, int32_t beta) {
  posi* p = At(ply);
  if (ply >= depth || ply > kDeepestPly) {
    if (NodeEnter(p, ply, depth) != kNoValue) return 0;
    if (ply <= kDeepestPly && p->chk && GenMax1(p) == 0 && !IsDrawable(p, ply)) return MatedAt(ply);
    return 0;
  }
  if (NodeEnter(p, ply, depth) != kNoValue) return 0;
  if (beta <= 0 && IsDrawable(p, ply)) return 0;
  TransProbe probe = ProbeOf(ply, depth, alpha, beta, 0);
  const int32_t stored = XransFetch(&probe);
  if (stored != kNoValue) return stored;

  const int n = GenLegal(p);
  if (n == 0) return p->chk ? MatedAt(ply) : 0;
  uint32_t* list = ply % 2 ? SortNoMate(ply, n) : SortMate(ply, n);
  if (list == nullptr) return 0;
  const bool last_ply = ply >= depth - 1;
  int32_t best = -kInfinity;
  uint32_t best_move = 0;
  for (int i = 0; i < n; ++i) {
    const uint32_t move = Plain(list[i]);
    int32_t result = 0;
    if (!last_ply || IsSpecial(move) || IsCheck(move, p)) {
      DoMove(move, ply);
      result = -MsBranch(ply + 1, depth, -beta, -std::max(alpha, best));
    }
    if (RaiseBest(result, move, ply, alpha, beta, &best, &best_move)) break;
  }
  return FinishNode(&probe, best, best_move, ply, depth, kInfinity);
}
