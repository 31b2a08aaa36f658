// PGN text read into games: game n of a prepared file (pgn_game_index.h),
// the tag section of game n with its list title, or the first game of a
// text in memory (the clipboard). Moves are matched against the legal moves
// of their position in the current notation language; a file that does not
// read in it is read again in English letters, and the language is put back.
//
// One import runs at a time: the last error and the pending comment are
// module-wide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "game_record.h"
#include "pgn_game_index.h"

// Errors (the message shown for one is string 616 + the code), besides the
// index's (pgn_game_index.h).
inline constexpr int kPGNErrorCharacter = 3;      // a character not allowed at its place
inline constexpr int kPGNErrorNoSuchMove = 4;     // a move that matches no legal move
inline constexpr int kPGNErrorMoveNumber = 5;     // a move number other than the expected one
inline constexpr int kPGNErrorVariation = 9;      // "(" before any move, or ")" without "("
inline constexpr int kPGNErrorVariationStep = 10; // a variation cannot be entered or left
inline constexpr int kPGNErrorSetUp = 17;         // SetUp other than "0" or "1"
inline constexpr int kPGNErrorNestingTooDeep = 21;
inline constexpr int kPGNErrorGameTooLong = 22;     // a game's text past kPGNGameTextLimit characters
inline constexpr int kPGNErrorCommentTooLong = 23;  // more than kPGNCommentLimit characters
inline constexpr int kPGNErrorControlByte = 24;     // a control byte other than tab
inline constexpr int kPGNErrorCommentOpen = 25;     // a "{" comment not closed at the end of the game
inline constexpr int kPGNErrorVariationOpen = 26;   // a "(" not closed at the end of the game
inline constexpr int kPGNErrorResult = 99;          // a result text that is not a PGN result
// FEN tag errors are the FEN reader's codes 11-16.

// The message number of an import error.
inline constexpr int kPGNErrorMessageBase = 616;

inline constexpr int kPGNVariationDepthLimit = 500;
inline constexpr std::size_t kPGNCommentLimit = 4095;
// Room for a list title with its NUL.
inline constexpr std::size_t kPGNTitleSize = 80;

// Result code of a PGN result text: "1-0" 11, "0-1" 10, "1/2-1/2",
// "0.5-0.5" and "1/2" 9, "*" and "" 0, anything else 99.
int StrToResult(const char* text);

// Gives the next line without its line end; false at the end of the text.
using PGNGetLine = std::function<bool(std::string& line)>;
// Called after each move added.
using PGNMoveAdded = std::function<void(tag_GAME* game)>;

// The tag section: start position, result, first move number, notation and
// pending comment reset, then the tag lines read into the game. Returns 0
// when a line that is not a tag line ends it (the line is kept for the move
// text), -1 at the end of the text, or an error code.
int ProcessHeader(const PGNGetLine& getLine, tag_GAME* game, std::string& line);
// Reads one game (tags and move text) from the line source into a fresh
// game; stops at the next game's first tag line or at the end of the text.
// The game is left at its start position. 0, or the error code; on an error
// the game is partly filled and the caller destroys it.
int ImportPGNWithCallback(const PGNGetLine& getLine, tag_GAME* game, const PGNMoveAdded& callback);

// Game n (from 0) of the prepared file into game.
int ImportPGNFromPreppedFile(tag_GAME* game, int n);
// The tags of game n into game and its list title into title
// (kPGNTitleSize bytes).
int ImportPGNHeaderFromPreppedFile(tag_GAME* game, char* title, int n);
// The first game of a NUL-terminated text.
int ImportPGNFromBuffer(const char* text, tag_GAME* game);

// The last error: its line number, the line's text (textSize bytes, may be
// null; of a line longer than kPGNErrorTextLimit, the part around the
// character) and the 1-based position of the character in the line.
inline constexpr std::size_t kPGNErrorTextLimit = 1023;
void PGNLastError(int* line, char* text, std::size_t textSize, int* position);
// "Line #:%d Char #: %d\n%s" completed with the last error, for messages.
std::string PGNLastErrorText();
