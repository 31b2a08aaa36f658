// The line layout of an edit field's text: where its lines start and how
// long they are, for a field of one line or of many wrapped at a width.
#pragma once

#include <functional>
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

// Drops the line holding the position and all after it (every line when
// none holds it) and lays the text out again from there.
void Rebuild(std::vector<EditLine>& lines, Text text, int position, bool multiline, int width, const Measure& measure);

// The characters of the line that show: without its line break, and
// never past the text.
int VisibleLength(const EditLine& line, Text text);

}  // namespace editlayout
