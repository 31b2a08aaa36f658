// The chat word filter: whether a chat text holds a banned word. Two lists
// take part: the program's built-in list, and the user's own "filter.txt"
// (one word or phrase a line; blanks around a word belong to it, so
// " word " bans only the whole word). Texts are compared padded with one
// blank on each side, their white space made blanks and lower-cased, so a
// plain entry is found in any letter case and inside longer words.
#pragma once

#include <cstddef>
#include <string>

// The largest "filter.txt" read; a larger one is refused (the built-in
// list stays in force).
inline constexpr std::size_t kMaxWordListBytes = 1024 * 1024;
inline constexpr const char* kWordListFileName = "filter.txt";

// Frees both lists and loads them again: the built-in list, then the user's
// list from `file`, or when null from "filter.txt" in the current user's
// folder, else in the data folder (the current folder). 1 when a user list
// was loaded, else 0.
int LoadWordList(const char* file = nullptr);
// As LoadWordList, with the user's list taken from these bytes, as a
// file's content (the files' size limit holds): 1 when taken.
int LoadWordListFromBytes(const char* bytes, std::size_t size);
// 1 when the text (of that many bytes; NULs count as blanks) holds a word
// of either list, else 0; 0 while no built-in word is loaded.
int BannedString(const char* text, std::size_t length);
// The counts of the loaded lists (for tests and the tool).
std::size_t BuiltInWordCount();
std::size_t UserWordCount();
