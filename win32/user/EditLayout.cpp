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

// Where the line starting at from ends, past its break (CR, LF or CR LF);
// -1 for a last line without one.
int LineEnd(Text text, int from) {
  int breakAt = from;
  while (breakAt < text.length && !IsBreak(text.characters[breakAt])) ++breakAt;
  if (breakAt == text.length) return -1;
  const bool crlf = text.characters[breakAt] == kCR && breakAt + 1 < text.length && text.characters[breakAt + 1] == kLF;
  return breakAt + (crlf ? 2 : 1);
}

// Lays out the broken line starting at start from the cache, or measures
// it and keeps its pieces; false for a last line without a break, which
// the caller lays out itself (its length counts the position after it).
bool LayBrokenLine(std::vector<EditLine>& lines, Text text, int& start, int width, const Measure& measure,
                   WrapCache& cache) {
  const int end = LineEnd(text, start);
  if (end < 0) return false;
  std::string key(reinterpret_cast<const char*>(text.characters + start),
                  static_cast<std::size_t>(end - start) * sizeof(WCHAR));
  const std::vector<int>* known = cache.Find(key, width);
  std::vector<int> lengths;
  if (known == nullptr) {
    for (int from = start; from < end; from += lengths.back()) {
      lengths.push_back(BreakLength(text, from, true, width, measure));
    }
    known = &lengths;
  }
  for (const int length : *known) {
    lines.push_back({start, length});
    start += length;
  }
  if (known == &lengths) cache.Store(std::move(key), std::move(lengths));
  return true;
}

}  // namespace

const std::vector<int>* WrapCache::Find(const std::string& line, int width) {
  if (width != width_) {
    pieces_.clear();
    width_ = width;
  }
  const auto found = pieces_.find(line);
  return found != pieces_.end() ? &found->second : nullptr;
}

void WrapCache::Store(std::string line, std::vector<int> lengths) {
  if (pieces_.size() >= kMostLines) pieces_.clear();
  pieces_.emplace(std::move(line), std::move(lengths));
}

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

void Rebuild(std::vector<EditLine>& lines, Text text, int position, bool multiline, int width, const Measure& measure,
             WrapCache* cache) {
  const int holding = LineHolding(lines, position);
  int start = 0;
  if (holding >= 0) {
    start = lines[static_cast<std::size_t>(holding)].start;
    lines.resize(static_cast<std::size_t>(holding));
  } else {
    lines.clear();
  }
  while (lines.empty() || start < text.length) {
    if (multiline && cache != nullptr && LayBrokenLine(lines, text, start, width, measure, *cache)) continue;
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
