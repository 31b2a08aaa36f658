// Regions recorded from outlines: each row of pixels is cut by the
// outline's lines at the height of the pixel centres, and the spans
// between pairs of crossings (even-odd rule) become the region's bands.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "QDShapes.h"
#include "qd_port.h"

namespace {

// Where the line crosses the horizontal line y, when it does. A line
// counts from its upper end (inclusive) to its lower end (exclusive), so a
// vertex shared by two lines is crossed once, and flat lines never.
bool Crossing(const qd::OutlineLine& line, double y, double& x) {
  const int top = std::min(line.v0, line.v1), bottom = std::max(line.v0, line.v1);
  if (y < top || y >= bottom) return false;
  x = line.h0 + (y - line.v0) * (line.h1 - line.h0) / static_cast<double>(line.v1 - line.v0);
  return true;
}

// The pixel columns [left, right) whose centres lie inside, row by row,
// into spans; crossings is scratch (kept by the caller, so that rows cost
// no allocation).
void RowSpans(const std::vector<qd::OutlineLine>& outline, int row, std::vector<double>& crossings,
              std::vector<std::pair<int, int>>& spans) {
  crossings.clear();
  spans.clear();
  for (const qd::OutlineLine& line : outline) {
    if (double x; Crossing(line, row + 0.5, x)) crossings.push_back(x);
  }
  std::sort(crossings.begin(), crossings.end());
  for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
    const int left = static_cast<int>(std::ceil(crossings[i] - 0.5));
    const int right = static_cast<int>(std::ceil(crossings[i + 1] - 0.5));
    if (left >= right) continue;
    if (!spans.empty() && spans.back().second >= left) {
      spans.back().second = std::max(spans.back().second, right);
    } else {
      spans.emplace_back(left, right);
    }
  }
}

void StoreOutline(const std::vector<qd::OutlineLine>& outline, RgnHandle region) {
  SetEmptyRgn(region);
  if (outline.empty()) return;
  int top = outline.front().v0, bottom = top;
  for (const qd::OutlineLine& line : outline) {
    top = std::min({top, line.v0, line.v1});
    bottom = std::max({bottom, line.v0, line.v1});
  }
  std::vector<std::pair<int, int>> bandSpans, spans;
  std::vector<double> crossings;
  int bandTop = top;
  auto closeBand = [&](int bandBottom) {
    for (const auto& [left, right] : bandSpans) {
      region->rects.push_back(Rect{static_cast<int16_t>(bandTop), static_cast<int16_t>(left),
                                   static_cast<int16_t>(bandBottom), static_cast<int16_t>(right)});
    }
  };
  for (int row = top; row <= bottom; ++row) {
    if (row < bottom) {
      RowSpans(outline, row, crossings, spans);
    } else {
      spans.clear();
    }
    if (spans == bandSpans) continue;
    closeBand(row);
    std::swap(bandSpans, spans);
    bandTop = row;
  }
  if (region->rects.empty()) return;
  Rect bounds = region->rects.front();
  for (const Rect& r : region->rects) {
    bounds = Rect{std::min(bounds.top, r.top), std::min(bounds.left, r.left), std::max(bounds.bottom, r.bottom),
                  std::max(bounds.right, r.right)};
  }
  region->bounds = bounds;
}

}  // namespace

void OpenRgn() {
  if (OpaqueGrafPtr* port = qd::CurrentPort()) port->regionOutline = std::make_unique<std::vector<qd::OutlineLine>>();
}

void CloseRgn(RgnHandle region) {
  if (region == nullptr) return;
  OpaqueGrafPtr* port = qd::CurrentPort();
  if (port == nullptr || !port->regionOutline) return SetEmptyRgn(region);
  const std::unique_ptr<std::vector<qd::OutlineLine>> outline = std::move(port->regionOutline);
  StoreOutline(*outline, region);
}
