// Games written as PGN text: to a file (saving, database export, rated play,
// tournaments), to memory (the clipboard), or only measured. One writer
// makes every form and hands the text, line by line, to an output function.
//
// The text reads back with any PGN reader: moves in English short algebraic
// notation whatever notation and language the game shows, the FEN tag in
// English letters, "*" for a result without a token, comments and tag
// values that cannot end early. Lines hold at most 72 characters unless a
// single word is longer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "game_record.h"

// Which annotation text of the moves (and of the game) goes into the text
// as comments: none, or the annotation slot 0-4 (user comments, automatic
// annotations, analysis, hidden texts, advice). The question that asks the
// user answers kAnnotationCancelled when cancelled.
inline constexpr int kAnnotationNone = -1;
inline constexpr int kAnnotationCancelled = -2;

// Results of the writers (numbers of the messages that report them).
inline constexpr int kPGNExportDone = 0;
inline constexpr int kPGNExportCannotOpen = 7;
inline constexpr int kPGNExportNoGame = 10;
inline constexpr int kPGNExportNotWritten = 10137;  // a write failed or the buffer was too small

// Receives one piece of the text (whole lines, each ending in a line feed);
// false when it could not take it, which ends the export.
using PGNOutput = std::function<bool(std::string_view text)>;

// Writes the game: tag section, an empty line, the move text (all lines of
// the move tree when variations is not 0, else the main line) with the
// chosen annotations, the result token and an empty line. The game is read
// under its move tree's lock and left unchanged.
int ExportPGNWithCallback(const PGNOutput& output, tag_GAME* game, int annotation, int variations);
// The same, appending the whole text to text.
int ExportPGNToString(std::string& text, tag_GAME* game, int annotation, int variations);
// Writes the game with its variations to the file (a path as the game
// names files): replacing it, or appended to its end when append is not 0.
// A file that is replaced is written whole beside it first; a failed append
// leaves the file at its old length. A game-start index kept beside the
// file (".IDX") follows: it gets the appended game's record, and goes with
// the games of a replaced file (it is built again when next needed).
int ExportPGNToFile(const char* name, tag_GAME* game, int append, int annotation);
// Writes the main line into buffer (capacity bytes, NUL-terminated); the
// whole text needs CalculateSizeOfPGNExportBuffer + 1 bytes.
int ExportPGNToBuffer(char* buffer, std::size_t capacity, tag_GAME* game, int annotation);
// The number of characters ExportPGNToBuffer writes (without the NUL); 0
// for a null game.
std::size_t CalculateSizeOfPGNExportBuffer(tag_GAME* game, int annotation);

// A text as a tag value stands between its double quotes: backslash and
// double quote escaped, line ends and other control bytes made blanks.
std::string PGNTagValueText(const std::string& text);

// Room for a result token with its NUL.
inline constexpr std::size_t kPGNResultSize = 8;
// Writes the PGN result token of a result code into text (kPGNResultSize
// bytes): "1-0", "0-1", "1/2-1/2", or "*" for a game without a decided
// result. Returns text.
char* GameResultToPGNResult(std::int32_t result, char* text);
