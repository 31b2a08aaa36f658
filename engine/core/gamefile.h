// Positions as FEN and EPD text, EPD files and the core's own game files
// (JGN). Every reader turns its input into the core's position text and sets
// it with CccJtextPos. Errors are reported through OutError.
#pragma once

#include <cstddef>
#include <cstdio>

#include "ccc.h"

// The EPD and JGN readers read regular files only, and only files of at
// most this many bytes.
constexpr std::size_t kGameFileLimit = 16 << 20;

// Reads the first four blank-separated fields of a FEN line or EPD record
// (the text is split in place) and sets the position. Returns the rest of
// the text after the fourth field.
char* EpdSpos(char* text, cccpos* pos);
// Copies the text (at most 547 characters) and reads it with EpdSpos.
void CccFenToPos(const char* fen, cccpos* pos);

// Reads one EPD record ("file" or "file/line", the line counted from 1) into
// the game's start position; the game stands at its start.
void CccEpdRead(const char* spec, cccgame* game);
// Reads one game ("file" or "file/selector"; the selector numbers the game
// from 1 or names it) into the game.
void CccJgnRead(const char* spec, cccgame* game);
// Writes the game as a JGN file holding one game: 1 when written, 0 when the
// file could not be written (the previous file, if any, is kept).
int CccJgnWrite(const cccgame* game, const char* path);

// JGN items: 0 comment, 1 bracket item (contents in the buffer), 2 word (in
// the buffer), -1 end of file.
enum JgnItem : int { kJgnEof = -1, kJgnComment = 0, kJgnBracket = 1, kJgnWord = 2 };
constexpr int kJgnItemSize = 80;
int JgnItemRead(std::FILE* stream, char* buffer);
int JgnChar(std::FILE* stream, const char* set);
// The canonical coordinate text of a move word ("e2e4", "e7e8=q", "e1g1"),
// or null when the word is no move.
const char* JgnCanonMove(const char* word, int white_to_move);
void JgnWritePosj(const cccpos* pos, std::FILE* stream);
