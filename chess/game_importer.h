// The free-text game importer: reads one game at a time from text lines that
// may be PGN or loosely formatted game text (headings such as "White:" or
// "blancs :" in English, German or French, move numbers, moves in a chosen
// notation kind and the current notation language, comments in several
// bracket styles, glyphs and results). Every move is checked against the
// legal moves of its position; moves and comments reach the caller in game
// order through callbacks.
//
// The line buffer, the comment buffer, the move history and the line counter
// are process-wide: one import runs at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "chess_move.h"

inline constexpr std::size_t kImportCommentSize = 16384;  // with its terminator
inline constexpr int kImportHistoryLimit = 512;           // plies of one game

// The heading fields of a game; texts NUL-terminated and cut to their size.
struct ImportHeaderType {
  char white[32];
  char black[32];
  char site[50];
  char event[50];
  char date[20];
  char scoring[80];
  char round[20];
  char title[80];
  std::int16_t result;  // -1 none found, 16 white won, 32 black won, 0 drawn
};

// Results of a game as the importer and the book maker count them.
inline constexpr std::int16_t kImportNoResult = -1;
inline constexpr std::int16_t kImportWhiteWon = 16;
inline constexpr std::int16_t kImportBlackWon = 32;
inline constexpr std::int16_t kImportDrawn = 0;

struct ImportProtocolType {
  // Unreadable text (unexpected characters, unknown move words, wrong move
  // numbers) becomes comment text instead of an error.
  std::uint8_t tolerant;
  // The text begins with a block of lines up to the first empty line, which
  // goes into the comment; outside PGN mode a later empty line starts another
  // such block.
  std::uint8_t headerBlock;
  // Forces headerBlock on and tolerant off, and applies the column rule: a
  // line longer than 35 characters whose 35th character is a blank gets ";"
  // there, so the rest of the line is a comment.
  std::uint8_t pgn;
  // A move word must match exactly one legal move and the whole of its text.
  std::uint8_t uniqueMatch;
  // A word beginning with "-" between moves is a move that is counted but not
  // played (the side to move passes); a comment hands out only the next
  // pending move.
  std::uint8_t dashMoves;
};

// Error codes of eImportGame.
inline constexpr std::int16_t kImportOk = 0;
inline constexpr std::int16_t kImportErrorSignBetweenWords = 2;   // "+", "-", "=" or "/"
inline constexpr std::int16_t kImportErrorUnexpectedCharacter = 3;
inline constexpr std::int16_t kImportErrorUnknownMove = 4;
inline constexpr std::int16_t kImportErrorMoveNumber = 5;
inline constexpr std::int16_t kImportErrorTooLong = 6;  // a move past the 512-ply history

// The states of the reader, by number.
enum ImportReaderState : int {
  kBetweenWords = 0,
  kInMoveWord = 1,
  kInMoveNumber = 2,
  kInResult = 3,
  kInComment = 6,
  kInHeaderBlock = 8,
  kAfterMove = 9,
  kAfterMoveNumber = 10,
  kInGlyph = 11,
  kInNumericGlyph = 12,
};

// Fills line with the next line, of any length, without its line end and
// returns non-zero, or returns 0 at the end of the input. A NUL byte inside
// a line is an unexpected character (error 3; a blank when tolerant).
using ImportGetLine = std::function<int(std::string& line)>;
using ImportPutComment = std::function<void(const char* text)>;
using ImportAddMove = std::function<void(const CHESSMOVE& move)>;

// Reads one game. newFile non-zero starts an input (line counter reset, a
// fresh line read); 0 continues with the line the previous call left in the
// buffer. Without addMove, moves are counted but not checked and comments are
// dropped. On an error, errorLine (may be null) receives the line,
// lineNumber the line counter and column the 1-based position of the
// character being read; the game is finished with what was read. Returns 1 when the input is exhausted, 0 when another game begins in
// the line buffer. After an error the buffer still holds the line in error:
// a caller that reads on from there reads that line again.
int eImportGame(int kind, ImportHeaderType& header, const ImportProtocolType& protocol, int newFile,
                const ImportGetLine& getLine, const ImportPutComment& putComment, const ImportAddMove& addMove,
                std::int16_t& error, int& lineNumber, int& column, std::string* errorLine);

// The steps, usable on their own.
//
// Takes the heading fields out of text (NUL-terminated, edited in place):
// headings and their values are removed, the rest stays.
void ProcessHeading(char* text, ImportHeaderType& header);
// True when line begins another game: a heading that starts a game (the PGN
// column of the table when pgn is set) within its first three characters,
// or, outside the comment state, a line that begins "1." or "1 " without
// "..." following.
bool NewGameFound(const char* line, int state, bool pgn);
// The result a text states: 16, 32, 0, or -1 for none. "resigns", "resign"
// or "resigned" alone mean that the side who did not make move moveIndex
// resigned (no result for a negative index).
int CalcGameResult(const char* text, int moveIndex);
// Builds a title from date, players, event, round and site into the header's
// title field.
void BuildCustomTitle(ImportHeaderType& header);
// Appends text to title (80 bytes) unless it is empty or "?" or the title
// would grow past 78 characters; ", " first when comma is set and the title
// is not empty.
void MaybeAddToTitle(char* title, const char* text, bool comma);
