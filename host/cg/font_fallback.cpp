#include "font_fallback.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <utility>

namespace {

// The fontconfig pattern of the family, substituted as for a match; with
// the character's charset when one is given.
FcPattern* MatchPattern(const std::string& family, FcChar32 character, bool withCharacter) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
  if (pattern == nullptr) return nullptr;
  if (withCharacter) {
    FcCharSet* set = FcCharSetCreate();
    FcCharSetAddChar(set, character);
    FcPatternAddCharSet(pattern, FC_CHARSET, set);
    FcCharSetDestroy(set);
  }
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  return pattern;
}

// The family of the font fontconfig matches to the pattern when that font
// has the character; empty otherwise.
std::string FamilyHolding(FcPattern* pattern, FcChar32 character) {
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string family;
  FcCharSet* characters = nullptr;
  FcChar8* name = nullptr;
  if (match != nullptr && FcPatternGetCharSet(match, FC_CHARSET, 0, &characters) == FcResultMatch &&
      FcCharSetHasChar(characters, character) && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) {
    family = reinterpret_cast<const char*>(name);
  }
  if (match != nullptr) FcPatternDestroy(match);
  return family;
}

// The chosen family's own font's characters, and the fallback family of
// each character it lacks (empty when no font has it), found once.
struct FamilyFonts {
  FcCharSet* own = nullptr;  // null when fontconfig finds no font
  std::map<FcChar32, std::string> fallbacks;
};

FamilyFonts& FontsOf(const std::string& family) {
  static auto* families = new std::map<std::string, FamilyFonts>;
  const auto [entry, added] = families->try_emplace(family);
  if (added) {
    FcPattern* pattern = MatchPattern(family, 0, false);
    FcResult result = FcResultNoMatch;
    FcPattern* match = pattern != nullptr ? FcFontMatch(nullptr, pattern, &result) : nullptr;
    FcCharSet* characters = nullptr;
    if (match != nullptr && FcPatternGetCharSet(match, FC_CHARSET, 0, &characters) == FcResultMatch) {
      entry->second.own = FcCharSetCopy(characters);
    }
    if (match != nullptr) FcPatternDestroy(match);
    if (pattern != nullptr) FcPatternDestroy(pattern);
  }
  return entry->second;
}

// The family that draws the character.
const std::string& FamilyFor(const std::string& family, FcChar32 character) {
  FamilyFonts& fonts = FontsOf(family);
  if (fonts.own == nullptr || character < 0x20 || FcCharSetHasChar(fonts.own, character)) return family;
  const auto [entry, added] = fonts.fallbacks.try_emplace(character);
  if (added) {
    FcPattern* pattern = MatchPattern(family, character, true);
    if (pattern != nullptr) {
      entry->second = FamilyHolding(pattern, character);
      FcPatternDestroy(pattern);
    }
  }
  return entry->second.empty() ? family : entry->second;
}

// The length of the UTF-8 sequence that starts the text, and its
// character; length 1 and no character for a byte that starts none.
std::pair<size_t, FcChar32> NextCharacter(std::string_view utf8) {
  FcChar32 character = 0;
  const int length = FcUtf8ToUcs4(reinterpret_cast<const FcChar8*>(utf8.data()), &character,
                                  static_cast<int>(std::min<size_t>(utf8.size(), 6)));
  if (length <= 0) return {1, 0};
  return {static_cast<size_t>(length), character};
}

}  // namespace

std::vector<cghost::FontRun> cghost::FontRuns(const std::string& family, std::string_view utf8) {
  std::vector<FontRun> runs;
  while (!utf8.empty()) {
    const auto [length, character] = NextCharacter(utf8);
    const std::string& drawnIn = character != 0 ? FamilyFor(family, character) : family;
    if (runs.empty() || runs.back().family != drawnIn) runs.push_back(FontRun{drawnIn, {}});
    runs.back().utf8.append(utf8.substr(0, length));
    utf8.remove_prefix(length);
  }
  return runs;
}
