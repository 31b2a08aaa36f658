#include "EditLayout.h"

#include <algorithm>

namespace editlayout {
namespace {

constexpr WCHAR kCR = 0x0D;
constexpr WCHAR kLF = 0x0A;

bool IsBreak(WCHAR c) { return c == kCR || c == kLF; }

bool IsWhiteSpace(WCHAR c) { return c == ' ' || c == '\t' || c == kLF || c == 0x0B || c == 0x0C || c == kCR; }

// The first count (1 <= count <= most) whose first count characters from
// from reach the width; 0 when even most characters stay below it. Widths
// grow with the count, so the search doubles the count and then halves
// the gap: a line costs a number of measures that grows with the log of
// its length, not with its length.
int FirstCountReaching(Text text, int from, int most, int width, const Measure& measure) {
  const auto reaches = [&](int count) { return measure(text.characters + from, count) >= width; };
  int below = 0;  // a count known to stay below the width
  int step = 1;
  while (below + step < most && !reaches(below + step)) {
    below += step;
    step *= 2;
  }
  int above = std::min(below + step, most);  // candidate reaching the width
  if (!reaches(above)) return 0;
  while (above - below > 1) {
    const int middle = below + (above - below) / 2;
    if (reaches(middle)) {
      above = middle;
    } else {
      below = middle;
    }
  }
  return above;
}

}  // namespace

int BreakLength(Text text, int from, bool multiline, int width, const Measure& measure) {
  const int rest = text.length - from;
  if (rest <= 0) return 0;
  if (!multiline) return rest;
  int breakAt = from;
  while (breakAt < text.length && !IsBreak(text.characters[breakAt])) ++breakAt;
  const int count = breakAt > from ? FirstCountReaching(text, from, breakAt - from, width, measure) : 0;
  if (count > 0) {
    for (int i = from + count - 1; i >= from; --i) {
      if (IsWhiteSpace(text.characters[i])) return i + 1 - from;
    }
    return count;
  }
  if (breakAt == text.length) return rest + 1;
  const bool crlf = text.characters[breakAt] == kCR && breakAt + 1 < text.length && text.characters[breakAt + 1] == kLF;
  return breakAt + (crlf ? 2 : 1) - from;
}

int LineHolding(const std::vector<EditLine>& lines, int position) {
  const auto after = std::upper_bound(lines.begin(), lines.end(), position,
                                      [](int p, const EditLine& line) { return p < line.start; });
  if (after == lines.begin()) return -1;
  const auto index = static_cast<int>(after - lines.begin()) - 1;
  const EditLine& line = lines[static_cast<std::size_t>(index)];
  const bool holds = line.length == 0 ? position == line.start : position <= line.start + line.length - 1;
  return holds ? index : -1;
}

void Rebuild(std::vector<EditLine>& lines, Text text, int position, bool multiline, int width, const Measure& measure) {
  const int holding = LineHolding(lines, position);
  int start = 0;
  if (holding >= 0) {
    start = lines[static_cast<std::size_t>(holding)].start;
    lines.resize(static_cast<std::size_t>(holding));
  } else {
    lines.clear();
  }
  while (lines.empty() || start < text.length) {
    const int length = BreakLength(text, start, multiline, width, measure);
    lines.push_back({start, length});
    if (length == 0) break;
    start += length;
  }
}

int VisibleLength(const EditLine& line, Text text) {
  int end = std::min(line.start + line.length, text.length);
  while (end > line.start && IsBreak(text.characters[end - 1])) --end;
  return std::max(end - line.start, 0);
}

}  // namespace editlayout
