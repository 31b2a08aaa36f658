// The arithmetic of one scroll bar, headless: values put in order, the
// part rectangles, the thumb, every step with its point conditions, the
// drag target and the wheel remainder, at ordinary values and at the ends
// of int.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "ccdefaults.h"
#include "scroll_bars.h"

namespace {

// Runs tables of values through the scroll bar calculations with no window on screen, so a failure
// points to the arithmetic and not to input or painting. Info builds the value records, and Bar
// turns one into a laid-out bar with the kVertical sizes, which the step test then reads for its
// thumb position. Several tests share the same numbers: a track of 184 and a range of 0 to 99 with
// a page of 25 give a thumb of 46 and a largest position of 75. The last tests work on a bar state
// held on the stack, which has to be created before use and destroyed afterwards.
SCROLLINFO Info(UINT mask, int nMin, int nMax, UINT page, int pos) {
  return SCROLLINFO{sizeof(SCROLLINFO), mask, nMin, nMax, page, pos, 0};
}

// The largest position is the maximum less the page minus one, so 0 to 100 with page 10 ends at
// 100 - 9 = 91, and 95 is pulled back to it and reported. A page of 0 takes nothing off. A maximum
// below the minimum becomes the minimum minus one, an empty range, and a page longer than the
// range is cut to the count of its values (500 becomes 10 for 0 to 9).
TEST(ScrollArithmetic, ValuesArePutInOrderAndAMovedPositionIsReported) {
  struct Case {
    const char* name;
    SCROLLINFO before;
    SCROLLINFO change;
    int nMin, nMax;
    UINT page;
    int pos;
    bool reported;
  };
  // In the huge page case the largest position is INT_MAX - (UINT_MAX - 1) = INT_MIN + 1, which is
  // right only if the subtraction is done in more than 32 bits.
  const std::vector<Case> cases = {
      {"position inside the range", Info(0, 0, 100, 10, 0), Info(SIF_POS, 0, 0, 0, 50), 0, 100, 10, 50, false},
      {"position past the last page", Info(0, 0, 100, 10, 0), Info(SIF_POS, 0, 0, 0, 95), 0, 100, 10, 91, true},
      {"position below the minimum", Info(0, 5, 100, 10, 7), Info(SIF_POS, 0, 0, 0, -3), 5, 100, 10, 5, true},
      {"range shrinks below the position", Info(0, 0, 100, 10, 80), Info(SIF_RANGE, 0, 20, 0, 0), 0, 20, 10, 11, true},
      {"range shrinks, position stays", Info(0, 0, 100, 10, 5), Info(SIF_RANGE, 0, 20, 0, 0), 0, 20, 10, 5, false},
      {"maximum below minimum - 1", Info(0, 0, 0, 0, 0), Info(SIF_RANGE, 10, 3, 0, 0), 10, 9, 0, 10, true},
      {"page larger than the range", Info(0, 0, 0, 0, 0), Info(SIF_RANGE | SIF_PAGE, 0, 9, 500, 0), 0, 9, 10, 0,
       false},
      {"page 0 takes nothing off", Info(0, 0, 10, 0, 0), Info(SIF_POS, 0, 0, 0, 10), 0, 10, 0, 10, false},
      {"whole int range", Info(0, 0, 0, 0, 0), Info(SIF_RANGE | SIF_POS, INT_MIN, INT_MAX, 0, INT_MAX), INT_MIN,
       INT_MAX, 0, INT_MAX, false},
      {"whole int range, huge page", Info(0, 0, 0, 0, 0),
       Info(SIF_RANGE | SIF_PAGE | SIF_POS, INT_MIN, INT_MAX, UINT_MAX, INT_MAX), INT_MIN, INT_MAX, UINT_MAX, INT_MIN + 1, true},
      {"minimum at INT_MIN, maximum lower", Info(0, 0, 0, 0, 0), Info(SIF_RANGE, INT_MIN, INT_MIN, 0, 0), INT_MIN,
       INT_MIN, 0, INT_MIN, true},
      {"no mask changes nothing", Info(0, 0, 10, 2, 3), Info(0, 50, 60, 9, 9), 0, 10, 2, 3, false},
  };
  for (const Case& test : cases) {
    // The call changes the record in place, so each case works on a copy of its starting values.
    SCROLLINFO si = test.before;
    const bool reported = sbApplyScrollInfo(si, test.change);
    EXPECT_EQ(si.nMin, test.nMin) << test.name;
    EXPECT_EQ(si.nMax, test.nMax) << test.name;
    EXPECT_EQ(si.nPage, test.page) << test.name;
    EXPECT_EQ(si.nPos, test.pos) << test.name;
    EXPECT_EQ(reported, test.reported) << test.name;
  }
}

// A vertical bar 16 wide from y 0 to 216: arrows of 16, a track of 184,
// caps of 4 each (a thumb never shorter than 8).
constexpr SbMetrics kVertical{true, 16, 16, 8, 16};

// A bar that is ready for the step and part checks. The rectangles come from sbCalcParts, so the
// values and the bar's rectangle must be set before that call. With a line increment of 1, the
// automatic page step is the page less 1.
tag_CCSBBAR Bar(SCROLLINFO si, RECT bar = {100, 0, 116, 216}) {
  tag_CCSBBAR record{};
  record.si = si;
  record.rcBar = bar;
  record.nLineInc = 1;
  sbCalcParts(record, kVertical, kSbAllParts);
  return record;
}

// Writes only the extent along a vertical bar, so that a failed comparison shows all five parts as
// readable text.
std::string Span(const RECT& rect) { return std::to_string(rect.top) + "-" + std::to_string(rect.bottom); }

// The thumb's length is track * page / range, here 184 * 25 / 100 = 46, and its top is 16 plus
// position * free track / largest position. At 37 that is 16 + 37 * 138 / 75 = 84, rounded down.
// The two channel parts take what is left on either side of the thumb, so they are empty at the
// ends.
TEST(ScrollArithmetic, PartRectanglesFollowRangePageAndTrack) {
  struct Case {
    const char* name;
    SCROLLINFO si;
    RECT bar;
    std::vector<std::string> parts;  // top-bottom of parts 0 to 4
  };
  const RECT standard{100, 0, 116, 216};
  // The expected strings stand in part order: first arrow, second arrow, channel before the thumb,
  // channel after it, thumb. With a bar of only 20, the arrows overlap and the channel after the
  // thumb runs backwards, 16 to 4, while the thumb has no length.
  const std::vector<Case> cases = {
      {"quarter page at the start", Info(0, 0, 99, 25, 0), standard, {"0-16", "200-216", "16-16", "62-200", "16-62"}},
      {"quarter page at the end", Info(0, 0, 99, 25, 75), standard,
       {"0-16", "200-216", "16-154", "200-200", "154-200"}},
      {"quarter page midway", Info(0, 0, 99, 25, 37), standard, {"0-16", "200-216", "16-84", "130-200", "84-130"}},
      {"page fills the range", Info(0, 0, 9, 10, 0), standard, {"0-16", "200-216", "16-16", "200-200", "16-200"}},
      {"huge range keeps the caps", Info(0, 0, INT_MAX, 1, 1 << 30), standard,
       {"0-16", "200-216", "16-104", "112-200", "104-112"}},
      {"whole int range", Info(0, INT_MIN, INT_MAX, 0x80000000u, 0), standard,
       {"0-16", "200-216", "16-108", "200-200", "108-200"}},
      {"track shorter than the caps", Info(0, 0, 999, 1, 500), RECT{0, 0, 16, 38},
       {"0-16", "22-38", "16-16", "22-22", "16-22"}},
      {"no track at all", Info(0, 0, 99, 10, 50), RECT{0, 0, 16, 20}, {"0-16", "4-20", "16-16", "16-4", "16-16"}},
  };
  for (const Case& test : cases) {
    const tag_CCSBBAR bar = Bar(test.si, test.bar);
    std::vector<std::string> parts;
    for (const RECT& part : bar.rcPart) parts.push_back(Span(part));
    EXPECT_EQ(parts, test.parts) << test.name;
    EXPECT_EQ(bar.fRectsDirty, 0);
    for (const RECT& part : bar.rcPart) EXPECT_EQ(part.left, test.bar.left) << test.name;
  }
}

// The length is rounded down, so a page one short of the whole int range gives 999999 on a track
// of 1000000, not the full track. The least length of 8 gives way when the track itself is
// shorter: a track of 6 gives 6, and none gives 0.
TEST(ScrollArithmetic, ThumbLengthHasItsCapsAndFillsAShortTrack) {
  EXPECT_EQ(sbThumbLength(Info(0, 0, 99, 50, 0), 184, 8), 92);
  EXPECT_EQ(sbThumbLength(Info(0, 0, INT_MAX, 1, 0), 184, 8), 8);
  EXPECT_EQ(sbThumbLength(Info(0, INT_MIN, INT_MAX, UINT_MAX, 0), 1000000, 8), 999999);
  EXPECT_EQ(sbThumbLength(Info(0, 0, 99, 50, 0), 6, 8), 6);
  EXPECT_EQ(sbThumbLength(Info(0, 0, 99, 50, 0), 0, 8), 0);
}

// The target is the minimum plus offset * position span / (track - thumb), rounded down: 69 * 75 /
// 138 = 37.5 gives 37. Offsets outside the track are held to its ends. The whole int range has a
// span of 2^32 - 1, which a 32-bit product could not carry.
TEST(ScrollArithmetic, TheDragTargetStaysInTheRangeIn64Bits) {
  struct Case {
    const char* name;
    SCROLLINFO si;
    int track, thumb, offset;
    int target;
  };
  // A thumb as long as the track leaves no free track to divide by, and the answer is then the
  // minimum. For the negative minimum, 50 * 99 / 100 = 49.5 is cut to 49 before -50 is added,
  // which gives -1.
  const std::vector<Case> cases = {
      {"start", Info(0, 0, 99, 25, 0), 184, 46, 0, 0},
      {"midway", Info(0, 0, 99, 25, 0), 184, 46, 69, 37},
      {"end", Info(0, 0, 99, 25, 0), 184, 46, 138, 75},
      {"past the end", Info(0, 0, 99, 25, 0), 184, 46, 5000, 75},
      {"before the start", Info(0, 0, 99, 25, 0), 184, 46, -40, 0},
      {"page fills the range", Info(0, 0, 9, 10, 0), 184, 184, 100, 0},
      {"long range", Info(0, 0, INT_MAX, 1, 0), 184, 8, 176, INT_MAX},
      {"long range midway", Info(0, 0, INT_MAX, 1, 0), 184, 8, 88, INT_MAX / 2},
      {"whole int range", Info(0, INT_MIN, INT_MAX, 1, 0), 184, 8, 176, INT_MAX},
      {"negative minimum", Info(0, -50, 49, 1, 0), 110, 10, 50, -1},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(sbDragTarget(test.si, test.track, test.thumb, test.offset), test.target) << test.name;
  }
}

// A positive step moves towards the minimum and a negative one towards the maximum, since the
// amount is the old position less the new one. An empty result means that the step does not apply,
// because the bar is at that end or the pointer is no longer on the pressed part. That differs
// from 0, which release and unknown parts give.
TEST(ScrollArithmetic, EveryStepHasItsConditions) {
  // The cases point at these three bars, so they have to outlive the table. Only their positions
  // differ: 0 and 75 are the two ends, and 37 has room for a page of 24 either way.
  const tag_CCSBBAR midway = Bar(Info(0, 0, 99, 25, 37));  // thumb 84-130
  const tag_CCSBBAR start = Bar(Info(0, 0, 99, 25, 0));
  const tag_CCSBBAR end = Bar(Info(0, 0, 99, 25, 75));
  const POINT onThumb{105, 100}, aboveThumb{105, 40}, belowThumb{105, 160}, onUpArrow{105, 5};
  struct Case {
    const char* name;
    const tag_CCSBBAR* bar;
    int part;
    const POINT* point;
    // Empty and 0 are told apart by the comparison, so a case cannot pass by returning 0 where no
    // step is allowed.
    std::optional<std::int64_t> step;
  };
  const std::vector<Case> cases = {
      {"line up", &midway, kSbFirstArrow, nullptr, 1},
      {"line up at the start", &start, kSbFirstArrow, nullptr, std::nullopt},
      {"line up with the pointer on the arrow", &midway, kSbFirstArrow, &onUpArrow, 1},
      {"line up with the pointer on the thumb", &midway, kSbFirstArrow, &onThumb, std::nullopt},
      {"line down", &midway, kSbSecondArrow, nullptr, -1},
      {"line down at the end", &end, kSbSecondArrow, nullptr, std::nullopt},
      {"page up (automatic page 24)", &midway, kSbPageBefore, nullptr, 24},
      {"page up under the pointer", &midway, kSbPageBefore, &aboveThumb, 24},
      {"page up once the thumb is under the pointer", &midway, kSbPageBefore, &onThumb, std::nullopt},
      {"page up at the start", &start, kSbPageBefore, nullptr, std::nullopt},
      {"page down under the pointer", &midway, kSbPageAfter, &belowThumb, -24},
      {"page down with the pointer above the thumb", &midway, kSbPageAfter, &aboveThumb, std::nullopt},
      {"page down at the end", &end, kSbPageAfter, nullptr, std::nullopt},
      {"release", &midway, kSbReleaseStep, nullptr, 0},
      {"unknown part", &midway, 7, nullptr, 0},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(sbStepAmount(*test.bar, kVertical, test.part, 0, test.point), test.step) << test.name;
  }
  // A drag to a track offset: the step takes the position to the target.
  EXPECT_EQ(sbStepAmount(midway, kVertical, kSbDragStep, 138, nullptr), 37 - 75);
}

// A setting of 0 or -2 means automatic: the page less the line increment, 10 - 3 = 7. Other
// negative settings give 1, and a positive one is used as it stands.
TEST(ScrollArithmetic, PageIncrementIsAutomaticFixedOrOne) {
  tag_CCSBBAR bar{};
  bar.si = Info(0, 0, 99, 10, 0);
  bar.nLineInc = 3;
  const std::vector<std::pair<int, int>> cases = {{0, 7}, {-2, 7}, {12, 12}, {-1, 1}, {-7, 1}};
  for (const auto& [increment, step] : cases) {
    bar.nPageInc = increment;
    EXPECT_EQ(SB_GetPageIncrement(&bar), step) << increment;
  }
  // Here the automatic amount would be 2 - 3 = -1, and the lower limit of 1 keeps a page click
  // moving forwards.
  bar.nPageInc = 0;
  bar.si.nPage = 2;
  EXPECT_EQ(SB_GetPageIncrement(&bar), 1);
  EXPECT_EQ(SB_GetPageIncrement(nullptr), 0);
}

// Remainder and delta are added, and the sum is split into whole notches of 120 with the rest cut
// towards zero, so the rest keeps the sum's sign: 30 - 60 leaves -30 and no notch. The last case
// adds -119 to INT_MIN, a sum that no longer fits in an int; -8 left from INT_MIN and -119 make
// one more notch and -7.
TEST(ScrollArithmetic, WheelDeltasKeepTheirRemainder) {
  struct Case {
    int remainder, delta;
    int notches, left;
  };
  const std::vector<Case> cases = {
      {0, 60, 0, 60},   {60, 60, 1, 0},      {0, 120, 1, 0},      {0, -120, -1, 0},   {30, -60, 0, -30},
      {0, 360, 3, 0},   {0, 119990, 999, 110}, {0, -120000, -1000, 0}, {0, INT_MAX, INT_MAX / 120, INT_MAX % 120},
      {-119, INT_MIN, INT_MIN / 120 - 1, -7},
  };
  for (const Case& test : cases) {
    const SbWheelTurn turn = sbWheelTurn(test.remainder, test.delta);
    EXPECT_EQ(turn.notches, test.notches) << test.remainder << " + " << test.delta;
    EXPECT_EQ(turn.remainder, test.left) << test.remainder << " + " << test.delta;
  }
}

// The caller's cbSize limits how much is written, and the record's own size is a second limit. The
// caller's cbSize is left as it was.
TEST(ScrollArithmetic, GetScrollInfoCopiesNoMoreThanTheRecord) {
  tag_CCSBINFO state{};
  tag_CCSBBAR bar{};
  bar.si = SCROLLINFO{sizeof(SCROLLINFO), 0, 1, 2, 3, 4, 5};
  state.pVert = &bar;
  struct Buffer {
    SCROLLINFO info;
    unsigned char guard[1000];
  } buffer{};
  // The claimed size of 1000 reaches well into the guard, so a copy that trusted it would
  // overwrite these marks without leaving the buffer.
  std::memset(buffer.guard, 0xAB, sizeof buffer.guard);
  buffer.info.cbSize = 1000;
  ASSERT_EQ(SB_GetScrollInfo(&state, kSbVertical, &buffer.info), 1);
  EXPECT_EQ(buffer.info.cbSize, 1000u);
  EXPECT_EQ(buffer.info.nMin, 1);
  EXPECT_EQ(buffer.info.nTrackPos, 5);
  for (unsigned char byte : buffer.guard) ASSERT_EQ(byte, 0xAB);

  // A cbSize of 0 still succeeds but copies nothing: nPos keeps its 77, and nMin stays 0 although
  // the record holds 1.
  SCROLLINFO empty{};
  empty.nPos = 77;
  ASSERT_EQ(SB_GetScrollInfo(&state, kSbVertical, &empty), 1);
  EXPECT_EQ(empty.nPos, 77);
  EXPECT_EQ(empty.nMin, 0);

  SCROLLINFO partial{};
  partial.cbSize = 12;  // cbSize, fMask and nMin
  partial.nMax = -9;
  ASSERT_EQ(SB_GetScrollInfo(&state, kSbVertical, &partial), 1);
  EXPECT_EQ(partial.nMin, 1);
  EXPECT_EQ(partial.nMax, -9);

  // Only pVert is set, so asking for the horizontal bar fails in the same way as an unknown bar
  // number, a null state or a null buffer.
  EXPECT_EQ(SB_GetScrollInfo(&state, kSbHorizontal, &partial), 0);
  EXPECT_EQ(SB_GetScrollInfo(&state, 2, &partial), 0);
  EXPECT_EQ(SB_GetScrollInfo(nullptr, kSbVertical, &partial), 0);
  EXPECT_EQ(SB_GetScrollInfo(&state, kSbVertical, nullptr), 0);
  EXPECT_EQ(SB_SetScrollInfo(&state, 5, &partial), 0);
  EXPECT_EQ(SB_SetLineIncrement(nullptr, kSbVertical, 4), 0);
  // The setter answers with the previous increment, so 0 here is an old value and not a failure;
  // the next call shows that by returning 4.
  EXPECT_EQ(SB_SetLineIncrement(&state, kSbVertical, 4), 0);  // the record's 0 before
  EXPECT_EQ(SB_SetLineIncrement(&state, kSbVertical, 6), 4);
  EXPECT_EQ(SB_SetPageIncrement(&state, 7, 6), 0);  // any bar but 1 is the horizontal one, absent here
}

}  // namespace

namespace {

// Large wheel turns are stopped at 0 and at 999 - 9 = 990.
TEST(ScrollArithmetic, WheelsOfAThousandLinesStopAtTheEnds) {
  tag_CCSBINFO state{};
  ASSERT_EQ(SB_OnNCCreate2(&state, nullptr, kSbWantVertical), &state);
  const SCROLLINFO values = Info(SIF_RANGE | SIF_PAGE | SIF_POS, 0, 999, 10, 500);
  ASSERT_EQ(SB_SetScrollInfo(&state, kSbVertical, &values), 1);
  const int lines = CCGetNumScrollLines();
  // Enough notches to cross more than the whole range: with 3 lines a notch, 1000 / 3 + 1 = 334
  // notches make 1002 lines. The max keeps a setting of 0 from dividing by zero.
  const int notches = 1000 / std::max(lines, 1) + 1;
  EXPECT_EQ(SB_MouseWheel(&state, kSbVertical, notches * kSbWheelNotch), 0);
  EXPECT_EQ(state.pVert->si.nPos, 0);
  // The extra -30 is less than a notch, so it moves nothing and must still be in the remainder
  // after the position has stopped at the end.
  EXPECT_EQ(SB_MouseWheel(&state, kSbVertical, -notches * kSbWheelNotch - 30), 0);
  EXPECT_EQ(state.pVert->si.nPos, 990);
  EXPECT_EQ(state.pVert->nWheelRemainder, -30);
  EXPECT_EQ(state.iTrackBar, -1);
  EXPECT_EQ(SB_MouseWheel(&state, kSbHorizontal, 120), 0);
  EXPECT_EQ(SB_MouseWheel(&state, 9, 120), 0);
  SB_OnNCDestroy2(&state);
  EXPECT_EQ(state.pVert, nullptr);
}

}  // namespace

namespace {

// Tracking is set up by hand here, as if the thumb were held. Hiding must clear both the tracked
// part and the bar's pressed bits, one bit to a part, or the bar would come back looking pressed.
TEST(ScrollArithmetic, HidingEndsTheTracking) {
  tag_CCSBINFO state{};
  ASSERT_EQ(SB_OnNCCreate2(&state, nullptr, kSbWantHorizontal), &state);
  EXPECT_EQ(state.pVert, nullptr);
  state.iTrackBar = kSbHorizontal;
  state.iTrackPart = kSbThumb;
  state.pHorz->nPressed = 1u << kSbThumb;
  SB_BeingHidden(&state);
  EXPECT_EQ(state.iTrackPart, -1);
  EXPECT_EQ(state.pHorz->nPressed, 0u);
  SB_BeingHidden(nullptr);
  SB_OnNCDestroy2(&state);
  // Asking for no bars gives null, yet the state's iTrackBar is still reset to -1.
  EXPECT_EQ(SB_OnNCCreate2(&state, nullptr, 0), nullptr);
  EXPECT_EQ(state.iTrackBar, -1);
  EXPECT_EQ(SB_OnNCCreate(nullptr, 0), nullptr);
}

}  // namespace
