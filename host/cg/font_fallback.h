// Text cut into runs by the font that draws each character: the chosen
// family where it has the character, else the family fontconfig falls back
// to for that character (as fc-match with the character's charset picks
// it), so that no character the chosen font lacks shows as the
// missing-glyph box. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cghost {

struct FontRun {
  std::string family;
  std::string utf8;
};

// The runs of UTF-8 text in the family, in order; consecutive characters
// of one family share a run. Bytes that are not UTF-8 stay with the chosen
// family.
std::vector<FontRun> FontRuns(const std::string& family, std::string_view utf8);

}  // namespace cghost
