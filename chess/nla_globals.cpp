// The global words and brace-group removal.
#include "nla_globals.h"

#include <cstring>

namespace {

// Copies a fixed set of words into writable global buffers, and strips brace groups from a text
// one at a time.
constexpr const char kTransposed[] = " {W:0 0 transposed_m}(transposed)";
constexpr const char kRound[] = "Round";
constexpr const char kVersus[] = "vs";
constexpr const char kImportedGame[] = "Imported Game";

// The shorter words share kShortWordSize with "Imported Game", so checking the longest covers them
// too.
static_assert(sizeof kTransposed <= kTransposedStrSize && sizeof kImportedGame <= kShortWordSize);

}  // namespace

char TransposedStr[kTransposedStrSize];
char RoundStr[kShortWordSize];
char VersusStr[kShortWordSize];
char ImportedGameStr[kShortWordSize];

void eInitializeNLAGlobals() {
  std::memcpy(TransposedStr, kTransposed, sizeof kTransposed);
  std::memcpy(RoundStr, kRound, sizeof kRound);
  std::memcpy(VersusStr, kVersus, sizeof kVersus);
  std::memcpy(ImportedGameStr, kImportedGame, sizeof kImportedGame);
}

char* eDeBrace(char* text) {
  for (;;) {
    char* open = std::strchr(text, '{');
    char* close = std::strchr(text, '}');
    // A "}" ahead of the first "{" ends the work: "a}b{c}" comes back unchanged.
    if (!open || !close || close < open) return text;
    std::memmove(open, close + 1, std::strlen(close + 1) + 1);
  }
}
