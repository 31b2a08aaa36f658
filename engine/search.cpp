// The search driver: the engine interface, the time allotment and its
// adjustments, iterative deepening with the root move loop, multi-line
// analysis, mate solving, the host poll and the reports.
#include "search.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/gamefile.h"
#include "eval.h"
#include "eval_cache.h"
#include "history.h"
#include "movegen.h"
#include "moveorder.h"
#include "node.h"
#include "output.h"
#include "pawns.h"
#include "postest.h"
#include "timectl.h"
#include "trans.h"

namespace {

// In seconds, and out of reach: Elapsed() tops out near 42.9 million because its count is 32 bits
// wide.
constexpr double kNoLimit = 9.99e8;
constexpr int kLastIteration = 46;
// An iteration that begins below this node count runs in early mode, with wide windows that give
// the first two root moves true scores.
constexpr uint64_t kEarlyNodes = 25000;

// The time record of the running search, on the search's time base
// (SearchCentiSecs): limits in seconds.
struct LevelRecord {
  uint32_t start;
  int32_t ave;
  double iteration_limit;  // no new iteration starts after it
  double move_limit;       // checked after each root move
  double hard_limit;       // checked during the search
  int depth_limit;
};
LevelRecord Level;

// Nonzero while pondering. No time limit ends the search while it is set; "convert" clears it in
// CallHost or WaitForHost.
int Anticipating = 0;
sinfo BestLine;
// 0 while BestLine holds something the host has not been shown; Think then reports it at the end.
int BestShown = 0;
uint32_t RandSeed = 0;

// The root moves of the running search, with their scores and the nodes
// their subtrees took.
struct RootMove {
  uint32_t move;
  int32_t score;
  uint64_t nodes;
};
RootMove gRoot[kGenOutputSize];
int gRootCount = 0;
int32_t gBestScore = 0;     // L: the best score of the last iteration
int gBestChanges[3];        // best changes this iteration, one back, two back
bool gEasyDone = false;

posi* Root() { return &Spine.pos[0]; }

// The cast to 32 bits keeps the difference right when the centisecond counter wraps past zero
// during a search.
double Elapsed() { return static_cast<uint32_t>(SearchCentiSecs() - Level.start) / 100.0; }

void ReportTime(const char* tag) {
  ShowTime(tag, Level.iteration_limit, Level.move_limit, Level.hard_limit, Level.depth_limit);
}

// Accepts one kind of level: an average with a maximum, a maximum alone, or a depth. With ave 1000
// (10 s) the iteration limit is 5.2 s and the move limit 8.5 s, or 2.9 s and 4.7 s in check. A
// maximum alone sets just the hard limit.
void TimeInit(int32_t ave, int32_t max, int32_t depth, bool root_in_check, bool pondering) {
  Level = {SearchCentiSecs(), ave, kNoLimit, kNoLimit, kNoLimit, 999};
  if (ave > 0) {
    if (depth) OutError("TimeInit: multiple levels");
    if (ave > max) OutError("TimeInit: max < ave");
    Level.iteration_limit = (root_in_check ? 0.29 : 0.52) * ave / 100;
    Level.move_limit = (root_in_check ? 0.47 : 0.85) * ave / 100;
  } else if (max == 0) {
    if (depth == 0) OutError("TimeInit: no level at all");
    Level.depth_limit = depth;
  } else if (depth) {
    OutError("TimeInit: multiple levels");
  }
  if (ave || max) {
    Level.hard_limit = max / 100.0;
    if (!pondering) ReportTime("init");
  }
}

// Mate scores become 10000 less a quarter of their distance from kInfinity, so kInfinity - 12
// gives 9997 and its negative gives -9997. Other scores lose the draw offset and are clamped to
// 7900 either way, which keeps them apart from near mates.
int32_t ExternalScore(int32_t score) {
  if (score >= kMateScore) return 10000 - (kInfinity - score) / 4;
  if (score <= -kMateScore) return (score + kInfinity) / 4 - 10000;
  return std::clamp(score - PlanDrawOffset, -7900, 7900);
}

void FillStatistics(sinfo* info) {
  info->time = static_cast<int32_t>(SearchCentiSecs() - Level.start);
  info->nodes = static_cast<double>(Nodes);
  info->fuld = RootvFuld;
  info->maxd = RootvMaxd;
  info->depth = RootvMaxd;
  info->win = RootvWin;
  info->cur = RootvCur;
  info->max = RootvMax;
}

// A sinfo with the current statistics, the external score and row 0 of the
// line table.
void BestCopy(int32_t score, sinfo* info) {
  FillStatistics(info);
  info->score = ExternalScore(score);
  int i = 0;
  for (; i < 31 && PvStore[0][i] != 0; ++i) info->line[i] = PvStore[0][i] & ~kMoveSearchMarks;
  info->line[i] = 0;
}

// Move 0 draws a new seed and must come before the first real move of a search. After that the
// bonus depends on the move and the seed alone, so a move keeps its bonus through all iterations.
// A range of 10 gives -5 to 5.
int32_t RandBonus(uint32_t move) {
  const uint32_t range = static_cast<uint32_t>(Opts.random_bonus);
  if (move == 0) {
    RandSeed = static_cast<uint32_t>(std::time(nullptr)) + CentiSecs(0);
    return 0;
  }
  if (range == 0) return 0;
  const uint32_t y = move ^ RandSeed;
  const uint32_t mixed = (y << 13) ^ y ^ (y >> 7);
  return static_cast<int32_t>(mixed % (range + 1)) - static_cast<int32_t>(range / 2);
}

// Searches ply 1 after the root move made at ply 0, the root bonus shifting
// the move's score without distorting the window.
int32_t Expand(int depth, int32_t alpha, int32_t beta, int32_t bonus) {
  // The window moves against the bonus, and the bonus is added back to the result. With alpha 20,
  // beta 52 and bonus 5 the reply is searched in -47 to -15; a result of -30 becomes 30, then 35.
  // Mate bounds and mate scores stay unshifted, since their value encodes a distance.
  const int32_t bonus_beta = IsMateScore(beta) ? 0 : bonus;
  const int32_t bonus_alpha = IsMateScore(alpha) ? 0 : bonus;
  const int32_t score = -Branch(1, depth, bonus_beta - beta, bonus_alpha - alpha);
  return IsMateScore(score) ? score : score + bonus;
}

// CallHost and the reports read these counters while the move is being searched. RootvWin is
// cleared here because a fail high concerns a single root move.
void SetRootCounters(int depth, int index) {
  RootvMaxd = depth;
  RootvFuld = depth - CalcSel(Root());
  RootvCur = index;
  RootvMax = gRootCount;
  RootvWin = 0;
}

// Moves the scored root move at index to its place among moves 0..index by
// descending score (behind equal scores); returns its new index.
int InsertScored(int index) {
  const RootMove scored = gRoot[index];
  int place = index;
  // Needs moves 0 to index - 1 already sorted. The strict comparison leaves an equal score behind
  // the earlier move, so a tie never replaces the best move.
  while (place > 0 && gRoot[place - 1].score < scored.score) {
    gRoot[place] = gRoot[place - 1];
    --place;
  }
  gRoot[place] = scored;
  return place;
}

// Outside early mode the later root moves go in the order of the nodes
// their subtrees took, largest first.
void SortByNodes() {
  // Starts at 2 and stops at 1 because move 0 has already been searched in this iteration and must
  // keep its place. Moves with equal node counts keep their order.
  for (int i = 2; i < gRootCount; ++i) {
    const RootMove item = gRoot[i];
    int j = i;
    while (j > 1 && gRoot[j - 1].nodes < item.nodes) {
      gRoot[j] = gRoot[j - 1];
      --j;
    }
    gRoot[j] = item;
  }
}

// The hard limit is left alone, so no adjustment can push the search past the maximum time.
void ScaleLimits(double factor) {
  Level.iteration_limit *= factor;
  Level.move_limit *= factor;
}

// A new best move may earn more time when the best has changed often.
void BestMoveFlip(int depth) {
  // Once the move limit reaches the average time, changes earn nothing more. This also shuts out
  // levels without an average, where ave is 0.
  if (depth < 4 || Elapsed() <= Level.iteration_limit / 2 || Level.move_limit >= Level.ave / 100.0) return;
  // Recent iterations weigh more. The first move of an iteration counts as a change too, so a
  // steady search has s = 6. Changes of 2 now, 2 one back and 1 two back give 6 + 4 + 1 = 11,
  // which multiplies the limits by 1.5.
  const int s = std::min(gBestChanges[2], 3) + 2 * std::min(gBestChanges[1], 3) + 3 * std::min(gBestChanges[0], 3);
  if (s < 11) return;
  ScaleLimits(s >= 15 ? 2.0 : 1.5);
  ReportTime("flip");
}

// The first move's score falls: take more time.
void ScoreDrop(int32_t score, int32_t first_threshold, int32_t second_threshold) {
  if (Elapsed() <= Level.iteration_limit / 2 || score >= first_threshold) return;
  Level.move_limit *= 2;
  if (score < second_threshold) {
    Level.move_limit *= 2;
    Level.iteration_limit *= 2;
  }
  ReportTime("drop");
}

// The best move was found early and leads by a wide margin: take less time.
void EasyMove(bool began_early) {
  // Runs once per search, at the end of the iteration that crosses kEarlyNodes. The iteration must
  // have begun in early mode, because later ones give the second move only a bound and the gap
  // would mean nothing.
  if (gEasyDone || !began_early || Nodes < kEarlyNodes || Level.ave <= 0 || gRootCount < 2) return;
  gEasyDone = true;
  // The best score is capped at 100 so that a lead between two winning moves does not count as
  // easy. Scores 250 and -100 give a gap of 200: factor 0.5, or 0.666 in check.
  const int32_t gap = std::min(gRoot[0].score, 100) - gRoot[1].score;
  double factor = 1.0;
  if (Root()->chk) {
    factor = gap < 171 ? 1.0 : gap <= 400 ? 0.666 : gap <= 800 ? 0.5 : 0.333;
  } else {
    factor = gap < 71 ? 1.0 : gap <= 170 ? 0.666 : gap <= 400 ? 0.5 : gap <= 800 ? 0.333 : 0.25;
  }
  if (factor == 1.0) return;
  ScaleLimits(factor);
  ReportTime("easy");
}

// BestStore comes first, as BestCopy reads the line from row 0 of the table.
void StoreRootLine(int index) {
  BestStore(gRoot[index].move, 0);
  BestCopy(gRoot[index].score, &BestLine);
  BestShown = 0;
}

void ReportBest(int depth, int line) {
  // The first two iterations are not reported. BestShown stays 0, so a search that ends there
  // still shows its line from Think.
  if (depth < 3) return;
  ShowBest(&BestLine, Anticipating, line);
  BestShown = 1;
}

// Scores one later root move with the narrow window and searches it again
// when it fails high.
int32_t ScoreLaterMove(int depth, int32_t bonus, int32_t best) {
  // A later move must beat the best by more than 2. With a best of 40 the window is 42 to 72: a
  // result of 43 takes the lead, while 42 is lowered to 40 below and stays behind as a tie.
  const int32_t lower = IsMateScore(best) ? best : best + 2;
  const int32_t reach = std::max(best, gBestScore);
  const int32_t upper = IsMateScore(reach + 30) ? reach + 30 : reach + 32;
  int32_t score = Expand(depth, lower, upper, bonus);
  if (score >= upper) {
    if (depth >= 3 && !Anticipating) {
      sinfo info;
      BestCopy(score, &info);
      ShowFhi(&info);
    }
    // Tells CallHost that a better move is being resolved, so a conversion from pondering does not
    // cut the second search short.
    RootvWin = 1;
    score = Expand(depth, lower, kInfinity, bonus);
  }
  if (score <= lower && !IsMateScore(score)) score -= 2;
  return score;
}

// One iteration of the root move loop; true when the search should stop.
bool RootIteration(int depth) {
  if (depth == 1) {
    std::memset(gBestChanges, 0, sizeof gBestChanges);
    RandBonus(0);
    gBestScore = 0;
    for (int i = 0; i < gRootCount; ++i) gRoot[i].nodes = 0;
  }
  Killer[1][0] = Killer[1][1] = 0;
  // Shifts the change counts back by one iteration for BestMoveFlip; the clearing at depth 1 keeps
  // counts of an earlier search out.
  gBestChanges[2] = gBestChanges[1];
  gBestChanges[1] = gBestChanges[0];
  gBestChanges[0] = 0;
  // Decided once for the whole iteration, even if the node count crosses the mark midway; EasyMove
  // relies on this.
  const bool early = Nodes < kEarlyNodes;
  const int32_t last = gBestScore;
  // The larger the last score, the larger the drop that counts. A last score of 0 gives thresholds
  // of -30 and -130; 300 gives k = 9, m = 172 and thresholds of 249 and 77.
  const int32_t k = std::min((last / 100) * (last / 100), 100);
  const int32_t m = 100 + 8 * k;
  const int32_t first_threshold = last - 30 * m / 100, second_threshold = last - 130 * m / 100;

  for (int i = 0; i < gRootCount; ++i) {
    if (i == 1 && !early) SortByNodes();
    SetRootCounters(depth, i);
    const int32_t bonus = RandBonus(gRoot[i].move);
    const uint64_t nodes_before = Nodes;
    DoMove(gRoot[i].move, 0);
    int32_t score;
    if (early) {
      // The first two moves get the full window. Later ones need only beat the second best, so the
      // scores of both leading moves stay exact.
      score = Expand(depth, i >= 2 ? gRoot[1].score : -kInfinity, kInfinity, bonus);
    } else if (i == 0) {
      score = Expand(depth, -kInfinity, kInfinity, bonus);
      ScoreDrop(score, first_threshold, second_threshold);
    } else {
      score = ScoreLaterMove(depth, bonus, gRoot[0].score);
    }
    gRoot[i].score = score;
    gRoot[i].nodes += Nodes - nodes_before;
    // Move 0 always lands here, so each iteration stores a fresh line. Storing at once means that
    // a jump out of a later move's search loses nothing.
    if (InsertScored(i) == 0) {
      ++gBestChanges[0];
      BestMoveFlip(depth);
      StoreRootLine(0);
      gBestScore = score;
      ReportBest(depth, 0);
    }
    // Think catches the jump and plays BestLine. Depth 1 is exempt.
    if (depth >= 2 && !Anticipating && Elapsed() >= Level.move_limit) throw SearchJump{1};
  }
  // Comes before the limit checks so that a shortened limit already applies to this iteration.
  EasyMove(early);

  const int32_t best = gRoot[0].score;
  if (depth >= 2) {
    if (!Anticipating && Elapsed() >= Level.iteration_limit) return true;
    if (Level.ave > 0) {
      if (IsMateScore(best)) return true;
      // The second best move is already being mated, so every move but the first loses and more
      // thought cannot change the choice.
      if (gRootCount > 1 && gRoot[1].score <= -kMateScore && Opts.analysis == 0) return true;
    }
  }
  if (depth >= kLastIteration || depth >= Level.depth_limit || depth >= Opts.max_depth) return true;
  // Stops once the full-width depth covers the mate's distance: a score of kInfinity - 20 needs
  // RootvFuld of at least 5.
  return IsMateScore(best) && RootvFuld >= (kInfinity - std::abs(best)) / 4;
}

// One iteration of multi-line analysis; true when the search should stop.
bool MultiLineIteration(int depth, int lines) {
  if (depth == 1) RandBonus(0);
  Killer[1][0] = Killer[1][1] = 0;
  for (int i = 0; i < gRootCount; ++i) {
    SetRootCounters(depth, i);
    const int32_t bonus = RandBonus(gRoot[i].move);
    DoMove(gRoot[i].move, 0);
    // Needs lines between 1 and gRootCount, which Think ensures. Once that many moves are scored,
    // a further move must beat the last of them to be listed.
    const int32_t lower = i >= lines ? gRoot[lines - 1].score : -kInfinity;
    gRoot[i].score = Expand(depth, lower, kInfinity, bonus);
    const int place = InsertScored(i);
    if (place >= lines) continue;
    BestStore(gRoot[place].move, 0);
    if (place == 0) {
      BestCopy(gRoot[0].score, &BestLine);
      BestShown = 0;
      ReportBest(depth, 0);
    } else if (depth >= 3) {
      // Lower lines go into a local record so that BestLine keeps the first line, whose move is
      // the search's result.
      sinfo line;
      BestCopy(gRoot[place].score, &line);
      ShowBest(&line, Anticipating, place);
    }
  }
  return depth > 45 || depth >= Level.depth_limit || depth >= Opts.max_depth;
}

// One iteration of the mate search with mate depth m; true when it stops.
// Every mate found is counted, stored as the best line and reported.
bool MateIteration(int mate_depth, int32_t bound) {
  int mates = 0;
  for (int i = 0; i < gRootCount; ++i) {
    SetRootCounters(mate_depth, i);
    DoMove(gRoot[i].move, 0);
    const int32_t score = -MsBranch(1, mate_depth, bound, bound + 2);
    // The first iteration has bound -15997 and asks for 15996 or more; the next, two plies deeper,
    // asks for 15988.
    if (score >= -bound - 1) {
      ++mates;
      BestStore(gRoot[i].move, 0);
      BestCopy(score, &BestLine);
      ShowBest(&BestLine, Anticipating, 0);
      BestShown = 1;
    } else if (i == 0) {
      // With no mate from the first move, it is shown as a stand-by line. No mate found earlier
      // can be overwritten, since an iteration with a mate ends the search.
      PvStore[0][0] = gRoot[0].move;
      PvStore[0][1] = 0;
      BestCopy(0, &BestLine);
      // Set directly, because ExternalScore would have applied the draw offset to the 0.
      BestLine.score = 0;
      ShowBest(&BestLine, Anticipating, 0);
      BestShown = 1;
    }
  }
  return mates > 0 || mate_depth >= 45;
}

void PrepareRoot() {
  const int n = GenLegal(Root());
  if (n == 0) OutError("Think: no legal moves");
  const uint32_t* list = SortFull(0, n, 0);
  if (list == nullptr) list = GenOutput;
  gRootCount = n;
  // The marks are stripped so that root moves can be compared and returned as plain moves.
  for (int i = 0; i < n; ++i) gRoot[i] = {list[i] & ~kMoveSearchMarks, -kInfinity, 0};
  std::memset(&BestLine, 0, sizeof BestLine);
  // Gives the search a legal move to return even if it is stopped before the first root move is
  // scored.
  BestLine.line[0] = gRoot[0].move;
  BestShown = 0;
  gEasyDone = false;
}

// Runs before each iteration from the fourth on, so that older counts weigh less than new ones.
void HalveHistory() {
  for (uint32_t& counter : XHistory) counter /= 2;
}

// Polls the host after the search has ended: while pondering until the
// host decides, in analysis until "abort". Returns false after "abort".
bool WaitForHost(bool analysis) {
  for (;;) {
    if (!analysis && !Anticipating) return true;
    const char* word = PollWhileBusy();
    sinfo info;
    FillStatistics(&info);
    std::memcpy(info.line, BestLine.line, sizeof info.line);
    if (std::strcmp(word, "abort") == 0) return false;
    if (std::strcmp(word, "period") == 0) ShowPeriod(&info, Anticipating);
    if (std::strcmp(word, "convert") == 0 && Anticipating) {
      // The next pass sees the cleared flag and returns, unless this is the wait of an analysis.
      Anticipating = 0;
      ReportTime("conv");
      continue;
    }
    if (std::strcmp(word, "nop") == 0) TakeNap();
  }
}

// Prepares the caches and root moves, then deepens until an iteration asks to stop or a SearchJump
// arrives. Code 1 keeps BestLine as the result; code 2 gives up and returns 0. A ponder search
// that finishes early holds its move back until the host converts or aborts.
uint32_t Think(int32_t ave, int32_t max, int32_t depth, int mate, uint32_t* reply, int anticipate, int lines) {
  Anticipating = anticipate;
  TimeInit(ave, max, depth, Root()->chk != 0, anticipate != 0);
  TransClear();
  WoodXClear();
  PawnCacheClear();
  Planner();
  Nodes = 0;
  HistoryClear();
  PrepareRoot();

  try {
    int32_t bound = -15997;
    for (int d = 1;; ++d) {
      if (d >= 4) HalveHistory();
      EvalBounds bounds;
      EvalFull(Root(), &bounds);
      bool stop;
      if (mate) {
        stop = MateIteration(2 * d - 1, bound);
        // Each mate iteration adds two plies and lowers the score asked for by 8, which is 2 on
        // the scale ExternalScore divides down to.
        bound += 8;
      } else if (lines < 0) {
        stop = MultiLineIteration(d, std::min(-lines, gRootCount));
      } else {
        stop = RootIteration(d);
      }
      if (!Anticipating) ShowIter(&BestLine, 0);
      if (stop) break;
    }
  } catch (const SearchJump& jump) {
    if (jump.code == 2) return 0;
  }

  if (!WaitForHost(false)) return 0;
  if (!BestShown) ShowBest(&BestLine, Anticipating, 0);
  ShowIter(&BestLine, 1);
  if (lines != 0) {
    WaitForHost(true);
    return 0;
  }
  if (reply) *reply = BestLine.line[0] ? BestLine.line[1] : 0;
  return BestLine.line[0];
}

}  // namespace

// Polls the host from inside the tree and leaves it by throwing SearchJump, which unwinds to Think
// from any ply. It is the one place that tests the hard limit. An unexpected word is a fatal
// error.
void CallHost(int ply, int depth) {
  sinfo info;
  FillStatistics(&info);
  info.depth = depth;
  int i = 0;
  for (; i < ply && i < 31; ++i) info.line[i] = Spine.moves[i] & ~kMoveSearchMarks;
  info.line[i] = 0;
  const char* word = PollWhileBusy();
  if (!Anticipating) {
    if (std::strcmp(word, "stop") == 0) throw SearchJump{1};
    if (std::strcmp(word, "abort") == 0) throw SearchJump{2};
    if (std::strcmp(word, "period") == 0) {
      ShowPeriod(&info, 0);
    } else if (std::strcmp(word, "nop") != 0) {
      OutError("CallHost: msg = [%s] while thinking", word);
    }
    if (Elapsed() >= Level.hard_limit) throw SearchJump{1};
    ShowCurr(&info);
    return;
  }
  // A "stop" is ignored while pondering; the search goes on until "convert" or "abort".
  if (std::strcmp(word, "nop") == 0 || std::strcmp(word, "stop") == 0) return;
  if (std::strcmp(word, "abort") == 0) throw SearchJump{2};
  if (std::strcmp(word, "period") == 0) {
    ShowPeriod(&info, 1);
    return;
  }
  if (std::strcmp(word, "convert") != 0) OutError("CallHost: msg = [%s] while anticipating", word);
  Anticipating = 0;
  ReportTime("conv");
  if (BestLine.maxd > 2) ShowBest(&BestLine, 0, 0);
  // The clock still runs from the start of pondering, so a converted search may already be late.
  // At an average of 10 s out of check, it ends at once after 9.1 s on the first root move, or
  // 19.1 s on a later one that is not failing high.
  const double spent = Elapsed();
  if ((RootvCur == 0 && spent >= 1.75 * Level.iteration_limit) ||
      (RootvCur > 0 && !RootvWin && spent >= 2.25 * Level.move_limit))
    throw SearchJump{1};
}

void EngineInit() {
  OptsInit();
  ScanInit();
}

const char* EngineAlloc(int64_t bytes) {
  const char* status = TransInit(bytes);
  // A null status means the size is unchanged, and then both tables keep their contents.
  if (status != nullptr) {
    TransClear();
    EvalCacheInit(bytes / kEvalCacheShare);
  }
  return status;
}

void EngineSetPerson(const person* personality) { OptsXlat(personality); }

const char* EnginePositionFault(const cccpos* pos) {
  int count[16] = {};
  for (int square = 1; square <= 78; ++square) {
    const uint8_t code = CccAt(pos, square);
    if (code == kEmpty || code == kRim) continue;
    // The low four bits are twice the kind plus the colour, so even entries count white pieces and
    // odd ones black.
    ++count[code & 0x0F];
    if ((code == kWP || code == kZP) && (CccRank(square) == 0 || CccRank(square) == 7))
      return "pawn on the first or last rank";
  }
  if (count[kIdxWK] != 1) return count[kIdxWK] ? "white has two kings" : "white has no king";
  if (count[kIdxZK] != 1) return count[kIdxZK] ? "black has two kings" : "black has no king";
  // Each list must hold its pieces and every pawn that may still promote.
  for (int index = 0; index < kIdxWK; ++index) {
    // Each pawn could become any piece, so 3 knights and 6 pawns need room for 9 knights.
    const int pawns = index >= kIdxWN ? count[index % 2] : 0;
    if (count[index] + pawns > kListRoom[index] - 1) return index % 2 ? "too many black pieces" : "too many white pieces";
  }
  // Must follow the king counts, since it takes the king's square from the first entry of the
  // piece list.
  const int enemy_king = pos->side ? pos->zpieces[0] : pos->wpieces[0];
  const uint8_t* cell = &pos->board[20 + enemy_king];
  if ((pos->side ? CccDirWatter(cell) : CccDirZatter(cell)) != 0) return "side not to move is in check";
  return nullptr;
}

const char* EngineRefusal(const cccgame* game) {
  cccpos pos = game->start;
  // Keeps the replay within the move array whatever the game record says.
  const int played = std::clamp(game->cur, 0, kCccGameMoves);
  for (int i = 0; i < played; ++i) CccMove(&pos, game->moves[i], nullptr);
  if (const char* fault = EnginePositionFault(&pos)) return fault;
  CccMoveCode moves[kCccMoveListSize];
  if (CccGenLegal(&pos, moves) == 0) return "no legal move";
  return nullptr;
}

// Refusing a game without legal moves here keeps Think from reaching its fatal error in
// PrepareRoot.
const char* EngineSetGame(const cccgame* game) {
  const char* refusal = EngineRefusal(game);
  if (refusal == nullptr) CccgToSpine(game);
  return refusal;
}

uint32_t EngineThink(int32_t ave, int32_t max, int32_t depth, int mate, uint32_t* reply, int anticipate, int lines) {
  // Cleared first because Think leaves it untouched after "abort" and in analysis.
  if (reply) *reply = 0;
  const uint32_t move = Think(ave, max, depth, mate, reply, anticipate, lines);
  if (reply) *reply &= ~kMoveSearchMarks;
  return move & ~kMoveSearchMarks;
}

const char* EngineVersion79() {
  // Static, so the returned pointer outlives the call; each call writes the same text again.
  static char banner[80];
  std::snprintf(banner, sizeof banner, "%s Montrel 323xPS2.1 2002Sep23",
                "--------------------------------------------------");
  return banner;
}

void EngineComment(int mode) { OutMess("%s", EvalReport(mode)); }

void EngineDemo(const char* file_name, CccPrinter print) {
  cccgame game;
  CccJgnRead(file_name, &game);
  cccpos pos = game.start;
  for (int i = 0; i < game.cur; ++i) CccMove(&pos, game.moves[i], nullptr);
  CccPrintPos(&pos, print);
  print("\nname [%s]", game.name);
  print("\nanno [%s]", game.annotator);
  print("\nrema [%s]", game.remark);
  // The stack must be built first: the dump and the move list both read its root position.
  CccgToSpine(&game);
  DumpPos(Root(), print, 15);
  const int n = GenLegal(Root());
  for (int i = 0; i < n; ++i) {
    if (i % 8 == 0) print("\ni = %2d ", i);
    print(" %s", CccSMoveBare(GenOutput[i]));
  }
  OutError("EngineDemo: some demo's need init!");
}
