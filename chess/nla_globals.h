// The library's language-dependent words kept in global buffers, and the
// removal of brace groups (embedded commands) from a text.
#pragma once

#include <cstddef>

inline constexpr std::size_t kTransposedStrSize = 100;
inline constexpr std::size_t kShortWordSize = 20;

// Appended by the book reader to a variation name reached by transposition.
extern char TransposedStr[kTransposedStrSize];
// Words of built game titles, and the title of an imported game without headers.
extern char RoundStr[kShortWordSize];
extern char VersusStr[kShortWordSize];
extern char ImportedGameStr[kShortWordSize];

// Fills the four words with their texts; they are empty until the
// application's start-up calls it.
void eInitializeNLAGlobals();

// Removes brace groups in place: while the text's first "{" comes before its
// first "}", the characters from that "{" through that "}" go. Returns text.
char* eDeBrace(char* text);
