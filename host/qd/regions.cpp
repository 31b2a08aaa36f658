// Region arithmetic: every set operation sweeps the horizontal edges of
// both operands and combines the spans of each slice between two edges,
// which keeps the result in the one banded form described in QDRegions.h.
#include <algorithm>
#include <new>
#include <utility>

#include "QDRegions.h"

namespace {

// Coordinates are 16-bit in a Rect but int in this file's sweep, so sums can pass the range before
// they are clamped.
constexpr int kCoordinateMin = -32768;
constexpr int kCoordinateMax = 32767;

// Columns from left up to but not including right, so spans that share an edge touch without
// overlapping. The comparison lets Combine recognise rows with the same content.
struct Span {
  int left;
  int right;
  friend bool operator==(const Span&, const Span&) = default;
};

// Rows from top up to but not including bottom which all hold the same spans, in order from left
// to right.
struct Band {
  int top;
  int bottom;
  std::vector<Span> spans;
};

enum class SetOp { Union, Intersection, Difference, Xor };

// Decides for one small cell, inside or outside each operand, whether it belongs to the result.
// Difference is the one operation where the order of the operands matters.
bool Keeps(SetOp op, bool inA, bool inB) {
  switch (op) {
    case SetOp::Union: return inA || inB;
    case SetOp::Intersection: return inA && inB;
    case SetOp::Difference: return inA && !inB;
    case SetOp::Xor: return inA != inB;
  }
  return false;
}

std::vector<Band> BandsOf(const std::vector<Rect>& rects) {
  std::vector<Band> bands;
  for (const Rect& r : rects) {
    // Rectangles of one band stand next to each other in the list, so comparing with the last band
    // is enough to group them.
    if (bands.empty() || bands.back().top != r.top || bands.back().bottom != r.bottom) {
      bands.push_back(Band{r.top, r.bottom, {}});
    }
    bands.back().spans.push_back(Span{r.left, r.right});
  }
  return bands;
}

// Meant for a slice between two neighbouring edges. No span begins or ends inside such a slice, so
// a span either contains it whole or misses it.
bool Covers(const std::vector<Span>& spans, int left, int right) {
  for (const Span& s : spans) {
    if (s.left <= left && right <= s.right) return true;
  }
  return false;
}

// Cuts the row at every edge of both operands and asks Keeps about each slice. With a = [0, 10)
// and b = [5, 15) the edges are 0, 5, 10 and 15: Xor keeps [0, 5) and [10, 15), while Union keeps
// all three slices and joins them into [0, 15).
std::vector<Span> CombineSpans(const std::vector<Span>& a, const std::vector<Span>& b, SetOp op) {
  std::vector<int> edges;
  for (const auto* spans : {&a, &b}) {
    for (const Span& s : *spans) {
      edges.push_back(s.left);
      edges.push_back(s.right);
    }
  }
  std::sort(edges.begin(), edges.end());
  // An edge found in both operands would otherwise produce a slice of no width.
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<Span> result;
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    int left = edges[i];
    int right = edges[i + 1];
    if (!Keeps(op, Covers(a, left, right), Covers(b, left, right))) continue;
    // Joining slices that touch keeps spans as wide as possible, so that equal areas have equal
    // lists.
    if (!result.empty() && result.back().right == left) {
      result.back().right = right;
    } else {
      result.push_back(Span{left, right});
    }
  }
  return result;
}

// The spans of the band that covers row y, or none; `next` walks the
// bands in order as y grows.
const std::vector<Span>& SpansAt(const std::vector<Band>& bands, size_t& next, int y) {
  // Static because a reference to it is returned and has to outlive the call.
  static const std::vector<Span> kNone;
  while (next < bands.size() && bands[next].bottom <= y) ++next;
  // A band that starts below y means y lies in a gap; next stays put, so the band is found once y
  // reaches it.
  if (next < bands.size() && bands[next].top <= y) return bands[next].spans;
  return kNone;
}

int16_t Clamp16(int value) { return static_cast<int16_t>(std::clamp(value, kCoordinateMin, kCoordinateMax)); }

// Writes the bands out as rectangles from top to bottom and left to right, then recomputes bounds
// from them. An empty result gets the zero rectangle as its bounds.
void StoreBands(const std::vector<Band>& bands, RgnHandle result) {
  result->rects.clear();
  for (const Band& band : bands) {
    for (const Span& s : band.spans) {
      result->rects.push_back(Rect{Clamp16(band.top), Clamp16(s.left), Clamp16(band.bottom), Clamp16(s.right)});
    }
  }
  result->bounds = Rect{};
  if (result->rects.empty()) return;
  Rect bounds = result->rects.front();
  for (const Rect& r : result->rects) {
    bounds.top = std::min(bounds.top, r.top);
    bounds.left = std::min(bounds.left, r.left);
    bounds.bottom = std::max(bounds.bottom, r.bottom);
    bounds.right = std::max(bounds.right, r.right);
  }
  result->bounds = bounds;
}

// The vertical counterpart of CombineSpans. Every top and bottom of both operands is a cut, so
// within one slice neither operand changes and its top row stands for the whole slice.
std::vector<Band> Combine(const std::vector<Band>& a, const std::vector<Band>& b, SetOp op) {
  std::vector<int> rows;
  for (const auto* bands : {&a, &b}) {
    for (const Band& band : *bands) {
      rows.push_back(band.top);
      rows.push_back(band.bottom);
    }
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::vector<Band> result;
  // Each operand has its own position, which only moves forward; this works because the slices are
  // visited from top to bottom.
  size_t nextA = 0;
  size_t nextB = 0;
  for (size_t i = 0; i + 1 < rows.size(); ++i) {
    int top = rows[i];
    int bottom = rows[i + 1];
    const auto& spansA = SpansAt(a, nextA, top);
    const auto& spansB = SpansAt(b, nextB, top);
    std::vector<Span> spans = CombineSpans(spansA, spansB, op);
    // Rows without spans leave a gap and no band, so an empty area never enters the list.
    if (spans.empty()) continue;
    // Extends the band above when it touches this slice and has the same spans; without this,
    // equal areas could end up split into different bands.
    if (!result.empty() && result.back().bottom == top && result.back().spans == spans) {
      result.back().bottom = bottom;
    } else {
      result.push_back(Band{top, bottom, std::move(spans)});
    }
  }
  return result;
}

// The intersection of two rectangles or empty regions, the common case of
// drawing clipped to a rectangle, without the sweep (same result).
bool IntersectSimple(RgnHandle a, RgnHandle b, RgnHandle result) {
  if (a->rects.size() > 1 || b->rects.size() > 1) return false;
  // Stays empty when either operand is empty, and then fails the size test below.
  Rect common{};
  if (!a->rects.empty() && !b->rects.empty()) {
    const Rect& ra = a->rects.front();
    const Rect& rb = b->rects.front();
    common = Rect{std::max(ra.top, rb.top), std::max(ra.left, rb.left), std::min(ra.bottom, rb.bottom),
                  std::min(ra.right, rb.right)};
  }
  // Cleared only after common has been computed, because result may be a or b and clearing it
  // would destroy the operand.
  result->rects.clear();
  result->bounds = Rect{};
  // Operands that do not meet are still a finished answer, the empty region; false is returned
  // only when the sweep is needed.
  if (common.top >= common.bottom || common.left >= common.right) return true;
  result->rects.push_back(common);
  result->bounds = common;
  return true;
}

// If any of the three regions is null, nothing happens and the result keeps its content. BandsOf
// copies both operands before StoreBands writes, so the result may be the same region as an
// operand.
void Operate(RgnHandle a, RgnHandle b, RgnHandle result, SetOp op) {
  if (!a || !b || !result) return;
  if (op == SetOp::Intersection && IntersectSimple(a, b, result)) return;
  StoreBands(Combine(BandsOf(a->rects), BandsOf(b->rects), op), result);
}

}  // namespace

RgnHandle NewRgn() { return new (std::nothrow) OpaqueRgnHandle; }

void DisposeRgn(RgnHandle region) { delete region; }

void CopyRgn(RgnHandle source, RgnHandle destination) {
  if (source && destination && source != destination) *destination = *source;
}

void SetEmptyRgn(RgnHandle region) {
  if (region) *region = OpaqueRgnHandle{};
}

void RectRgn(RgnHandle region, const Rect* rect) {
  if (!region || !rect) return;
  SetEmptyRgn(region);
  // An empty or inverted rectangle yields the empty region, so no rectangle without area gets into
  // the list.
  if (EmptyRect(rect)) return;
  region->rects.push_back(*rect);
  region->bounds = *rect;
}

// Takes left before top, while Rect starts with top, hence the reordering.
void SetRectRgn(RgnHandle region, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  Rect rect{top, left, bottom, right};
  RectRgn(region, &rect);
}

void OffsetRgn(RgnHandle region, int16_t dh, int16_t dv) {
  if (!region) return;
  std::vector<Band> bands = BandsOf(region->rects);
  for (Band& band : bands) {
    // The sum is an int, so it cannot wrap: a bottom of 32760 moved by 20 is held at 32767. What
    // is pushed out of range is lost, and moving back does not restore it.
    band.top = std::clamp(band.top + dv, kCoordinateMin, kCoordinateMax);
    band.bottom = std::clamp(band.bottom + dv, kCoordinateMin, kCoordinateMax);
    for (Span& s : band.spans) {
      s.left = std::clamp(s.left + dh, kCoordinateMin, kCoordinateMax);
      s.right = std::clamp(s.right + dh, kCoordinateMin, kCoordinateMax);
    }
  }
  // Clipping at the coordinate range can flatten bands and spans; a union
  // with nothing drops them and merges what has become alike.
  StoreBands(Combine(bands, {}, SetOp::Union), region);
}

void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle result) { Operate(a, b, result, SetOp::Union); }
void SectRgn(RgnHandle a, RgnHandle b, RgnHandle result) { Operate(a, b, result, SetOp::Intersection); }
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle result) { Operate(a, b, result, SetOp::Difference); }
void XorRgn(RgnHandle a, RgnHandle b, RgnHandle result) { Operate(a, b, result, SetOp::Xor); }

bool PtInRgn(Point point, RgnHandle region) {
  if (!region) return false;
  return std::any_of(region->rects.begin(), region->rects.end(), [&](const Rect& r) {
    // Left and top edges are inside, right and bottom edges outside, so a point on the border of
    // two adjoining rectangles belongs to just one.
    return r.left <= point.h && point.h < r.right && r.top <= point.v && point.v < r.bottom;
  });
}

bool RectInRgn(const Rect* rect, RgnHandle region) {
  if (!rect || !region || EmptyRect(rect)) return false;
  return std::any_of(region->rects.begin(), region->rects.end(), [&](const Rect& r) {
    // True as soon as some area is shared; the rectangle need not lie wholly inside, and merely
    // touching edges do not count.
    return std::max(r.left, rect->left) < std::min(r.right, rect->right) &&
           std::max(r.top, rect->top) < std::min(r.bottom, rect->bottom);
  });
}

// A null region counts as empty, which lets callers skip their own null test.
bool EmptyRgn(RgnHandle region) { return !region || region->rects.empty(); }

bool EqualRgn(RgnHandle a, RgnHandle b) {
  if (!a || !b) return false;
  // Comparing the lists is enough because equal areas are stored as the same rectangles in the
  // same order. Two null regions are not equal.
  return a->rects == b->rects;
}

// False for an empty region too, so true guarantees that rects.front() can be used.
bool IsRegionRectangular(RgnHandle region) { return region && region->rects.size() == 1; }

Rect* GetRegionBounds(RgnHandle region, Rect* bounds) {
  if (bounds) *bounds = region ? region->bounds : Rect{};
  return bounds;
}
