// The line layout of an edit field's text: where its lines start and how
// long they are, for a field of one line or of many wrapped at a width.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "CControlEditField.h"
#include "WinTypes.h"

namespace editlayout {

// The width of count characters from text on one line.
using Measure = std::function<int(const WCHAR* text, int count)>;

struct Text {
  const WCHAR* characters;
  int length;
};

// How many characters the line starting at from takes: the whole rest for
// a single line; else up to and including its line break (CR, LF or CR
// LF), or up to the last white space before the character whose width
// reaches the width (that character when there is no white space). A
// last line without a break counts one position more, for the position
// after the text. 0 for an empty rest.
int BreakLength(Text text, int from, bool multiline, int width, const Measure& measure);

// The index of the line holding the position (start <= position <= start +
// length - 1, or position = start on an empty line); -1 when none does.
int LineHolding(const std::vector<EditLine>& lines, int position);

// The wrapped lengths of text lines already laid out at one width in one
// font, by their characters up to and including their line break. A field
// given the whole of a long text again (a log window refreshed) measures
// only the lines it has not seen; the owner clears it when the font
// changes.
class WrapCache {
 public:
  // The lengths of the line's pieces, or null when it was not laid out at
  // this width. A new width forgets every line.
  const std::vector<int>* Find(const std::string& line, int width);
  void Store(std::string line, std::vector<int> lengths);
  void Clear() { pieces_.clear(); }

 private:
  // Enough for a field's full text of short lines; past it, starting over
  // costs one full layout.
  static constexpr std::size_t kMostLines = 8192;
  int width_ = -1;
  std::unordered_map<std::string, std::vector<int>> pieces_;
};

// Drops the line holding the position and all after it (every line when
// none holds it) and lays the text out again from there. With a cache, a
// multiline text's broken lines are laid out once per width and font.
void Rebuild(std::vector<EditLine>& lines, Text text, int position, bool multiline, int width, const Measure& measure,
             WrapCache* cache = nullptr);

// The characters of the line that show: without its line break, and
// never past the text.
int VisibleLength(const EditLine& line, Text text);

}  // namespace editlayout
