// The arithmetic of one scroll bar: its values, part rectangles, thumb,
// steps, drag target and wheel. Products of a range and a length are taken
// in 64 bits, so that ranges over the whole of int neither overflow nor
// turn negative.
#include <algorithm>

#include "ccdefaults.h"
#include "dib.h"
#include "scroll_bars.h"

namespace {

// A null image, one that is still an id, or one whose size cannot be read counts as length 0, so
// the bar is laid out without it.
int ImageLength(CCIMAGE image, bool vertical) {
  tagSIZE size{};
  if (image == nullptr || ccHoldsImageId(image) || !dibGetDibDimensions(image, &size)) return 0;
  return vertical ? size.cy : size.cx;
}

int ImageThickness(CCIMAGE image, bool vertical) { return ImageLength(image, !vertical); }

// The near and far edges of a rectangle along the bar.
LONG& Near(RECT& rect, bool vertical) { return vertical ? rect.top : rect.left; }
LONG& Far(RECT& rect, bool vertical) { return vertical ? rect.bottom : rect.right; }
LONG Near(const RECT& rect, bool vertical) { return vertical ? rect.top : rect.left; }
LONG Far(const RECT& rect, bool vertical) { return vertical ? rect.bottom : rect.right; }

// Counts both ends, so 0 to 99 gives 100. An empty range, where nMax is nMin - 1, gives 1 instead
// of 0 because the result is used as a divisor.
std::int64_t RangeSpan(const SCROLLINFO& si) {
  return std::max<std::int64_t>(1, std::int64_t{si.nMax} - si.nMin + 1);
}

bool Holds(const RECT& rect, const POINT* point) { return point != nullptr && Wyndle::PtInRect(&rect, *point); }

}  // namespace

SbMetrics sbMetrics(const tag_CCDEFAULTDATA* defaults, bool vertical) {
  SbMetrics metrics;
  metrics.vertical = vertical;
  if (defaults == nullptr) return metrics;
  const tag_CCSCROLLSET* sets = vertical ? defaults->scroll.vertical : defaults->scroll.horizontal;
  metrics.firstArrow = ImageLength(sets[0].states[0], vertical);
  metrics.secondArrow = ImageLength(sets[1].states[0], vertical);
  // The shortest thumb still has room for the images of sets 2 and 4 placed end to end.
  metrics.minThumb = ImageLength(sets[2].states[0], vertical) + ImageLength(sets[4].states[0], vertical);
  // A vertical bar is as wide as its up arrow, a horizontal one as high as
  // its left arrow.
  metrics.thickness = ImageThickness(sets[0].states[0], vertical);
  return metrics;
}

// The last position that still fills a page: range 0 to 99 with page 10 gives 90. Pages 0 and 1
// both give nMax.
std::int64_t sbMaxPosition(const SCROLLINFO& si) {
  return std::int64_t{si.nMax} - std::max<std::int64_t>(std::int64_t{si.nPage} - 1, 0);
}

// The order matters: the range is mended first, then the page is cut to the range, then the
// position is limited by both. The result tells whether the position had to be moved from the
// requested one, not whether it differs from the one before the call.
bool sbApplyScrollInfo(SCROLLINFO& si, const SCROLLINFO& info) {
  if ((info.fMask & SIF_PAGE) != 0) si.nPage = info.nPage;
  if ((info.fMask & SIF_POS) != 0) si.nPos = info.nPos;
  if ((info.fMask & SIF_RANGE) != 0) {
    si.nMin = info.nMin;
    si.nMax = info.nMax;
  }
  // The comparison is made in 64 bits, so for the lowest int as nMin it is false and nMin - 1 is
  // not computed in int.
  if (std::int64_t{si.nMax} < std::int64_t{si.nMin} - 1) si.nMax = si.nMin - 1;
  const std::int64_t span = std::int64_t{si.nMax} - si.nMin + 1;
  // The cast loses nothing, since span is below a UINT value here. Range 0 to 99 with page 200
  // gets page 100, which leaves 0 as the only position.
  if (std::int64_t{si.nPage} > span) si.nPage = static_cast<UINT>(span);
  const int requested = si.nPos;
  std::int64_t position = std::min<std::int64_t>(si.nPos, sbMaxPosition(si));
  // The lower limit is applied last so that it wins for an empty range, where sbMaxPosition lies
  // one below nMin.
  position = std::max<std::int64_t>(position, si.nMin);
  si.nPos = static_cast<int>(position);
  return si.nPos != requested;
}

int sbThumbLength(const SCROLLINFO& si, int track, int minThumb) {
  if (track <= 0) return 0;
  const std::uint64_t product = static_cast<std::uint64_t>(track) * si.nPage;
  std::int64_t length = static_cast<std::int64_t>(product / static_cast<std::uint64_t>(RangeSpan(si)));
  // The minimum is applied before the cap, so a short track wins over minThumb. Track 200, page 10
  // and range 0 to 99 give 20; a minThumb of 24 raises that to 24, and a track of 15 would cut it
  // to 15.
  length = std::max<std::int64_t>(length, minThumb);
  return static_cast<int>(std::min<std::int64_t>(length, track));
}

int sbThumbOffset(const SCROLLINFO& si, int track, int thumb) {
  const std::int64_t room = std::int64_t{track} - thumb;
  // At least 1, because the difference is 0 when the whole range fits on one page. With track 200,
  // thumb 20, range 0 to 99, page 10 and position 45, the offset is 180 * 45 / 90 = 90.
  const std::int64_t divisor = std::max<std::int64_t>(1, sbMaxPosition(si) - si.nMin);
  const std::int64_t offset = std::max<std::int64_t>(0, room * (std::int64_t{si.nPos} - si.nMin) / divisor);
  return static_cast<int>(std::min<std::int64_t>(offset, std::max(track, 0)));
}

int sbTrackLength(const tag_CCSBBAR& bar, bool vertical) {
  // Zero when the arrows meet or overlap, which also makes the thumb length 0.
  return std::max(0, static_cast<int>(Near(bar.rcPart[kSbSecondArrow], vertical) -
                                      Far(bar.rcPart[kSbFirstArrow], vertical)));
}

// Recalculates only the parts whose bits are set in mask. The others keep their rectangles and are
// still read as neighbours, so with a partial mask the stored arrows and first page part must be
// current. A bar from 0 to 232 with arrows of 16, thumb 20 and offset 90 gives edges 16, 106, 126
// and 216 along the bar.
int sbCalcParts(tag_CCSBBAR& bar, const SbMetrics& metrics, int mask) {
  const bool vertical = metrics.vertical;
  const auto wanted = [mask](int part) { return (mask & (1 << part)) != 0; };
  for (RECT& part : bar.rcPart) {
    // Starting from the whole bar gives each part its full thickness; the steps below then set
    // only the edges along the bar.
    if (wanted(static_cast<int>(&part - bar.rcPart))) part = bar.rcBar;
  }
  if (wanted(kSbFirstArrow)) {
    Far(bar.rcPart[kSbFirstArrow], vertical) = Near(bar.rcBar, vertical) + metrics.firstArrow;
  }
  if (wanted(kSbSecondArrow)) {
    Near(bar.rcPart[kSbSecondArrow], vertical) = Far(bar.rcBar, vertical) - metrics.secondArrow;
  }
  const int track = sbTrackLength(bar, vertical);
  const int thumb = sbThumbLength(bar.si, track, metrics.minThumb);
  const LONG trackStart = Far(bar.rcPart[kSbFirstArrow], vertical);
  if (wanted(kSbPageBefore)) {
    RECT& before = bar.rcPart[kSbPageBefore];
    Near(before, vertical) = trackStart;
    Far(before, vertical) = trackStart + sbThumbOffset(bar.si, track, thumb);
  }
  // Read back from the rectangle instead of the offset, so the thumb joins the first page part
  // even when that part was not recalculated.
  const LONG thumbStart = Far(bar.rcPart[kSbPageBefore], vertical);
  if (wanted(kSbPageAfter)) {
    RECT& after = bar.rcPart[kSbPageAfter];
    Near(after, vertical) = thumbStart + thumb;
    Far(after, vertical) = Near(bar.rcPart[kSbSecondArrow], vertical);
  }
  if (wanted(kSbThumb)) {
    Near(bar.rcPart[kSbThumb], vertical) = thumbStart;
    Far(bar.rcPart[kSbThumb], vertical) = thumbStart + thumb;
  }
  bar.fRectsDirty = 0;
  return mask;
}

int SB_GetPageIncrement(const tag_CCSBBAR* bar) {
  if (bar == nullptr) return 0;
  if (bar->nPageInc == 0 || bar->nPageInc == -2) {
    const std::int64_t automatic = std::int64_t{bar->si.nPage} - bar->nLineInc;
    return static_cast<int>(std::clamp<std::int64_t>(automatic, 1, INT32_MAX));
  }
  return bar->nPageInc > 0 ? bar->nPageInc : 1;
}

// The inverse of sbThumbOffset: offset 90 in a room of 180 with positions 0 to 90 gives 45. A
// negative offset counts as the start, and one past the room stops at the maximum.
int sbDragTarget(const SCROLLINFO& si, int track, int thumb, int offset) {
  const std::int64_t room = std::int64_t{track} - thumb;
  // A thumb that fills the track cannot move, and the division below would have a divisor of 0.
  if (room < 1) return si.nMin;
  const std::int64_t maximum = sbMaxPosition(si);
  const std::int64_t range = std::max<std::int64_t>(1, maximum - si.nMin);
  const std::int64_t target = si.nMin + std::max<std::int64_t>(0, range * offset / room);
  return static_cast<int>(std::min(target, maximum));
}

// The amount is the old position less the new one, so positive values lead towards the start. No
// value means that the step must not be made; a null point skips the tests of where the pointer
// is.
std::optional<std::int64_t> sbStepAmount(const tag_CCSBBAR& bar, const SbMetrics& metrics, int part, int position,
                                         const POINT* point) {
  const SCROLLINFO& si = bar.si;
  const bool atStart = si.nPos <= si.nMin;
  const bool atEnd = si.nPos >= sbMaxPosition(si);
  const bool onThumb = Holds(bar.rcPart[kSbThumb], point);
  switch (part) {
    case kSbFirstArrow:
      if (atStart || onThumb) return std::nullopt;
      return bar.nLineInc;
    case kSbSecondArrow:
      if (atEnd || onThumb) return std::nullopt;
      return -std::int64_t{bar.nLineInc};
    case kSbPageBefore:
      // Paging ends once the pointer is no longer on the page part, as when the thumb has arrived
      // under it.
      if (atStart || (point != nullptr && !Holds(bar.rcPart[kSbPageBefore], point))) return std::nullopt;
      return SB_GetPageIncrement(&bar);
    case kSbPageAfter:
      if (atEnd || (point != nullptr && !Holds(bar.rcPart[kSbPageAfter], point))) return std::nullopt;
      return -std::int64_t{SB_GetPageIncrement(&bar)};
    case kSbDragStep: {
      const int track = sbTrackLength(bar, metrics.vertical);
      const int thumb = sbThumbLength(si, track, metrics.minThumb);
      // Here position is the thumb's offset in the track. From position 45 a target of 60 gives
      // -15.
      return std::int64_t{si.nPos} - sbDragTarget(si, track, thumb, position);
    }
    default: return 0;
  }
}

SbWheelTurn sbWheelTurn(int remainder, int delta) {
  const std::int64_t sum = std::int64_t{delta} + remainder;
  // The division rounds towards zero and the rest keeps its sign, so half a notch gives 0 and a
  // second half gives 1, while turning back cancels what was saved. The caller must pass the
  // returned remainder in again.
  const std::int64_t notches = sum / kSbWheelNotch;
  return {static_cast<int>(notches), static_cast<int>(sum - notches * kSbWheelNotch)};
}
