/*
 * Turns the host's level and time commands into a time budget for a move, and writes the search's
 * thinking lines. ExeLevel fills the Xtc table, XtcAllowance sums it into the seconds granted so
 * far, and XtcCalc sets that against the time used to get a target and a maximum in centiseconds.
 * The used time lives in Xgam: XgamClkStart and XgamClkStop must alternate, and ExeTime shifts the
 * value to agree with the host. ShowBest and ShowPeriod replay a line's moves on a copy of the
 * game's position, which stays unchanged.
 */
#include "timectl.h"

#include <algorithm>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "output.h"
#include "xgam.h"

// An entry with moves 0 ends the table; the extra entry holds that mark when ExeLevel fills all
// kXtcPeriods periods.
XtcPeriod Xtc[kXtcPeriods + 1];

namespace {

// Outside numbers are kept within these bounds so that no clock arithmetic
// can overflow: a base of 100 days, an increment of a day, 9,999 moves.
constexpr long kMaxBaseSeconds = 100L * 24 * 3600;
constexpr long kMaxIncrementSeconds = 24L * 3600;
constexpr long kMaxPeriodMoves = 9999;

// Centiseconds of the time left that a move never plans to use: the time
// the move takes to reach the host's clock.
constexpr int32_t kLinkMargin = 10;

// Reads a decimal number the way atoi/sscanf would; false when there is none.
bool ReadNumber(const char* text, long* value) {
  if (text == nullptr) return false;
  char* end = nullptr;
  const long long read = std::strtoll(text, &end, 10);
  if (end == text) return false;
  *value = static_cast<long>(std::clamp<long long>(read, -1000000000LL, 1000000000LL));
  return true;
}

// "minutes" or "minutes:seconds".
bool ReadBase(const char* text, long* seconds) {
  long minutes = 0;
  if (!ReadNumber(text, &minutes)) return false;
  long extra = 0;
  const char* colon = std::strchr(text, ':');
  // Unreadable seconds count as none, so "5:" is 300 s.
  if (colon != nullptr && !ReadNumber(colon + 1, &extra)) extra = 0;
  *seconds = std::clamp(minutes * 60 + extra, 0L, kMaxBaseSeconds);
  return true;
}

bool Present(char* arg) { return arg != nullptr && arg[0] != '\0'; }

void ListLevels() {
  for (int i = 0; i < kXtcPeriods && Xtc[i].moves != 0; ++i) {
    OutFile(i == 0 ? "; Level" : "; then ");
    OutMess(i == 0 ? "Level" : "then ");
    OutFile("   %3d moves   %5d s base   %3d inc\n", Xtc[i].moves, Xtc[i].base, Xtc[i].increment);
    OutMess("   %3d moves   %5d s base   %3d inc\n", Xtc[i].moves, Xtc[i].base, Xtc[i].increment);
  }
}

// Converting a double outside the int32_t range is undefined, so the value is limited before the
// cast.
int32_t ClampCentis(double centiseconds) {
  return static_cast<int32_t>(std::clamp(centiseconds, -2147483648.0, 2147483647.0));
}

// The weight of the k-th move ahead in the time curve.
double CurveWeight(int k) { return 40.0 * (1.0 - 0.96 * std::pow(0.966667, k)); }

// Appends " %s" texts to a line while it is shorter than 200 characters.
class LineBuilder {
 public:
  LineBuilder() { text_[0] = '\0'; }
  bool Room() const { return length_ < 200; }
  void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    va_list args;
    va_start(args, format);
    const int added = std::vsnprintf(text_ + length_, sizeof text_ - length_, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, so after a cut the length is held
    // at the terminator's place. Room() is asked before a move is added, so a line may end
    // somewhat beyond 200 characters.
    if (added > 0) length_ = std::min(length_ + static_cast<size_t>(added), sizeof text_ - 1);
  }
  const char* text() const { return text_; }

 private:
  char text_[320];
  size_t length_ = 0;
};

// The moves of a line in short notation, made on a copy of the game's
// position (after the expected reply while pondering).
void AddLine(LineBuilder* line, const uint32_t* moves, int anticipating) {
  cccpos pos = Xgam.game.pos;
  if (anticipating && Xgam.expected) CccMove(&pos, Xgam.expected, nullptr);
  for (int i = 0; i < 31 && moves[i] != 0 && line->Room(); ++i) {
    if (moves[i] == kMoveNull) {
      line->Add(" null");
    } else {
      // Short notation depends on the position before the move, so the text is made first and the
      // move played after it.
      line->Add(" %s", CccSMoveShort(moves[i], &pos));
    }
    CccMove(&pos, moves[i], nullptr);
  }
}

}  // namespace

uint32_t SearchCentiSecs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The cast keeps the low 32 bits, which wrap after about 497 days; an unsigned difference of two
  // readings stays right across one wrap.
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 100u + static_cast<uint64_t>(now.tv_nsec) / 10000000u);
}

void XtcDefault() {
  std::memset(Xtc, 0, sizeof Xtc);
  Xtc[0] = {999, 300, 0};
}

void ExeLevel(char** args) {
  for (int period = 0; period < kXtcPeriods; ++period) {
    char** triple = args + 3 * period;
    long moves = 0, base = 0, increment = 0;
    // The tests run left to right and stop at the first null, so nothing is read beyond the end of
    // the argument list. An unreadable first triple leaves the old table in force.
    if (!Present(triple[0]) || !ReadNumber(triple[0], &moves) || !Present(triple[1]) ||
        !ReadBase(triple[1], &base) || !Present(triple[2]) || !ReadNumber(triple[2], &increment))
      break;
    // A move count below 1 means the rest of the game: it is stored as 999 moves, and later
    // triples are ignored.
    Xtc[period].moves = static_cast<int32_t>(moves >= 1 ? std::min(moves, kMaxPeriodMoves) : 999);
    Xtc[period].base = static_cast<int32_t>(base);
    Xtc[period].increment = static_cast<int32_t>(std::clamp(increment, 0L, kMaxIncrementSeconds));
    Xtc[period + 1].moves = 0;
    if (moves < 1) break;
  }
  ListLevels();
}

// The total includes the base of the period in progress. With 40 moves in 120 s, then 20 moves in
// 60 s plus 5 s a move, 45 moves done give 120 + 60 + 5 * 5 = 205.
double XtcAllowance(int moves_done) {
  int period = 0;
  double granted = 0;
  long left = moves_done;
  while (Xtc[period].moves > 0 && Xtc[period].moves <= left) {
    left -= Xtc[period].moves;
    granted += static_cast<double>(Xtc[period].moves) * Xtc[period].increment + Xtc[period].base;
    // The last period stays current and so repeats: 40 moves in 300 s give 600 after move 40 and
    // 900 after move 80.
    if (period + 1 < kXtcPeriods && Xtc[period + 1].moves != 0) ++period;
  }
  return granted + static_cast<double>(left) * Xtc[period].increment + Xtc[period].base;
}

void XgamClkStart() {
  // A second start would overwrite clock_start and lose the span already running.
  if (Xgam.clock_running) OutError("XgamClkStart: BUG");
  Xgam.clock_running = 1;
  Xgam.clock_start = CentiSecs(0);
}

void XgamClkStop() {
  if (!Xgam.clock_running) OutError("XgamClkStop: BUG");
  Xgam.clock_used = ClampCentis(static_cast<double>(Xgam.clock_used) + (CentiSecs(0) - Xgam.clock_start));
  Xgam.clock_running = 0;
}

int32_t XgamClkUsed() {
  if (!Xgam.clock_running) return Xgam.clock_used;
  return ClampCentis(static_cast<double>(Xgam.clock_used) + (CentiSecs(0) - Xgam.clock_start));
}

void ExeTime(char** args) {
  long remaining = 0;
  if (!Present(args[0]) || !ReadNumber(args[0], &remaining)) return;
  const bool engine_moved_first = (EnginePlayWhite != 0) == (Xgam.game.start.side != 0);
  // Counts the engine's own moves from the half-moves in cur. If it moved first, cur 7 gives (7 +
  // 1) / 2 = 4; if it moved second, cur 6 gives 3.
  const int done = (Xgam.game.cur + (engine_moved_first ? 1 : 0)) / 2;
  const double host_used = std::floor(XtcAllowance(done) * 100) - static_cast<double>(remaining);
  const int32_t used = XgamClkUsed();
  OutMess("engine clock adjust %s", AscSeconds(used));
  OutMess(" -> %s\n", AscSeconds(ClampCentis(host_used)));
  OutFile("; engine clock adjust %s", AscSeconds(used));
  OutFile(" -> %s\n", AscSeconds(ClampCentis(host_used)));
  // Only the difference is added, so a running clock needs no restart: XgamClkUsed then returns
  // the host's figure plus the time since. With 300 s granted and 25000 reported, that figure is
  // 5000; it goes negative when the host reports more than was granted.
  Xgam.clock_used = ClampCentis(static_cast<double>(Xgam.clock_used) + (host_used - used));
}

// Looks up to 99 moves ahead and takes the smallest quotient of time available and curve weight,
// so the tightest point ahead sets the pace. At the default level the allowance stays 300 s while
// the weight grows, so k = 99 wins with about 7.76 s.
double XtcTarget(int moves_done, double seconds_used) {
  OutMess("done %3d  used %.1f", moves_done, seconds_used);
  double least = 999000000.0;
  int least_k = 0;
  for (int k = 1; k <= 99; ++k) {
    const double slope = (XtcAllowance(moves_done + k) - seconds_used) / CurveWeight(k);
    if (slope < least) {
      least = slope;
      least_k = k;
    }
  }
  OutMess("  least %3d + %2d -> slope %.2f", moves_done, least_k, least);
  return least;
}

void XtcCalc(int32_t* target, int32_t* maximum) {
  const int done = Xgam.game.cur / 2;
  const double used = XgamClkUsed() * 0.01;
  OutFile("; XtcCalc  done %d  used %.1f", done, used);
  const double l1 = XtcAllowance(done) - used - 1.0;
  const double l2 = (XtcAllowance(done + 1) - used - 1.0) * 3.0 * 0.25;
  const double l3 = (XtcAllowance(done + 2) - used - 1.0) * 3.0 / 5.0;
  // The limit must suit this move and the next two, each with a second held back. 300 s unused
  // give 299, 224.25 and 179.4, so 179.4 is taken.
  double limit = std::min({l1, l2, l3});
  double goal = XtcTarget(done, used);
  OutFile("  lim,target %.2f %.2f", limit, goal);
  limit = std::max(limit, 1.0);
  double cap = 2.0;
  if (goal > 0.5) {
    cap = goal * 4.0;
  } else {
    goal = 0.5;
  }
  limit = std::min(limit, cap);
  // With a goal of 7.76 the cap of 31.04 becomes the limit and the goal stands; a goal raised to
  // 0.5 with a limit of 1 s also just fits.
  goal = std::min(goal, limit * 0.5);
  OutFile("  -> %.2f %.2f\n", goal, limit);
  OutMess("  -> %.1f %.1f\n", goal, limit);
  *target = ClampCentis(std::trunc(goal * 100));
  *maximum = ClampCentis(std::trunc(limit * 100));
  // However the formulas come out, the move never plans to use more than
  // the time left on the clock less the link's margin; at least a
  // centisecond each, since the search needs a time level to stop by.
  const double left = std::floor(XtcAllowance(done) * 100) - XgamClkUsed() - kLinkMargin;
  // With 20 cs on the clock left is 10, so a plan of 50 and 100 becomes 5 and 10. With 11 cs the
  // maximum is 1 and its half 0, which the final clamp lifts to 1.
  if (*maximum > left) {
    *maximum = std::max(ClampCentis(left), 1);
    *target = std::min(*target, *maximum / 2);
  }
  *target = std::clamp(*target, 1, *maximum);
}

void ShowBest(const sinfo* info, int anticipating, int) {
  if (!Xpost) return;
  LineBuilder line;
  // Depth and fuld share one column: depth 5 with fuld 3 prints 5003.
  line.Add("%5d %+5d %6d %9.0f", info->fuld + 1000 * info->depth, info->score, info->time, info->nodes);
  AddLine(&line, info->line, anticipating);
  OutX("%s", line.text());
}

void ShowPeriod(const sinfo* info, int anticipating) {
  LineBuilder line;
  line.Add("stat01: %6d %9.0f %5d %3d %3d", info->time, info->nodes, info->fuld + 1000 * info->depth,
           info->max - info->cur - 1, info->max);
  AddLine(&line, info->line, anticipating);
  OutX("%s", line.text());
}

void ShowIter(const sinfo* info, int print) {
  if (!print) return;
  // Nodes per centisecond become thousands per second; below one second the speed is shown as 0.
  const double speed = info->time > 99 ? info->nodes * 100 / info->time / 1000 : 0;
  OutMess("%5d %02d/%02d %6d %9.0f speed %7.3f kn/s", info->fuld + 1000 * info->depth, std::min(info->cur + 1, 99),
          std::min(info->max, 99), info->time, info->nodes, speed);
}

void ShowFhi(const sinfo*) {}
void ShowCurr(const sinfo*) {}
void ShowTime(const char*, double, double, double, int) {}

// Drops decimals as the number grows to keep six characters, plus a sign if negative: 12345 gives
// 123.45, 123456 gives 1234.5. The static buffer is overwritten by the next call, so two results
// can't be used in one output call.
const char* AscSeconds(int32_t centiseconds) {
  static char text[24];
  // Widened before negation, since the lowest int32_t has no positive counterpart in 32 bits.
  const long long c = centiseconds < 0 ? -static_cast<long long>(centiseconds) : centiseconds;
  const char* sign = centiseconds < 0 ? "-" : "";
  if (c <= 99999)
    std::snprintf(text, sizeof text, "%s%03lld.%02lld", sign, c / 100, c % 100);
  else if (c <= 999999)
    std::snprintf(text, sizeof text, "%s%04lld.%01lld", sign, c / 100, c % 100 / 10);
  else if (c <= 9999999)
    std::snprintf(text, sizeof text, "%s%05lld.", sign, c / 100);
  else if (c <= 99999999)
    std::snprintf(text, sizeof text, "%s%06lld", sign, c / 100);
  else
    std::snprintf(text, sizeof text, "999999");
  return text;
}
