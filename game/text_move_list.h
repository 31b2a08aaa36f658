// Games as plain text for the clipboard, printing and text export: a
// position as a diagram of letters, and the main line as a numbered move
// list with a page header, the chosen annotations and the result, in
// columns (with tabs or with blanks) or in a PGN-like layout. Also the
// estimate of a move list's size and the result a game's last comment
// names. All text has CR LF line ends.
#pragma once

#include <cstddef>
#include <string>

#include "board88.h"
#include "chess_move.h"
#include "game_record.h"

// Eight lines of 32 characters and CR LF, and the NUL.
inline constexpr std::size_t kASCIIBoardSize = 8 * 34 + 1;

// Writes the position into text (kASCIIBoardSize bytes), rank 8 first and
// each rank from the a-file: a square is its colour letter ("W" or "B", "?"
// for anything else) and its piece letter in the current notation
// language, or two hyphens when empty, followed by two blanks. Returns
// text; null for a null board or text.
char* ASCIIFromBoard(const Board88Type* board, char* text);

// Appends the page header: the tag lines of event, site, date, round, both
// players and the result, then those of annotator, ECO, the players' Elo,
// titles and countries that are not empty.
void MakePageHeader(tag_GAME* game, std::string& text);
// Appends the game's own annotation of the chosen slot (kAnnotationNone or
// 0-4), wrapped; nothing when the choice is none or the text is empty.
void ASCIIRootMoveAnno(tag_GAME* game, std::string& text, int pgn, int annotation);
// Appends what follows the move of the given ply (from 1; odd plies are
// White's) in the move list: its annotation of the chosen slot, and after
// a White move with one the filler that puts the next Black move back in
// its column (unless it is the last move); only a line end after a Black
// move without annotation.
void ASCIIMoveAnno(const CHESSMOVE* move, std::string& text, int ply, int tabs, int pgn, int last, int annotation);
// Writes the game's move list into text (replacing what it held): in the
// PGN-like layout when pgn is not 0 (a game without a title gets one),
// otherwise in columns separated by tabs or aligned with blanks. False,
// with text empty, for a null game or when memory runs out.
bool GenerateASCIIMoveList(tag_GAME* game, std::string& text, int tabs, int pgn, int annotation);

// The clipboard refuses move lists whose estimated size reaches this.
inline constexpr long kClipboardMoveListLimit = 65536;
// The estimated size of the game's move list in bytes: 472 for the header,
// 40 a move, and the annotations; the counting stops once 65,535 is
// passed. -1 for a null game.
long SizeofMoveList(tag_GAME* game, int annotation);

// Sets the game's result from the user comment of its last main-line move
// (the game then stands at that move): a comment naming a draw gives 9, one
// naming a Black win 10, a White win 11; otherwise the result stays. The
// move tree argument is not used.
void ConvertAnnotationToResult(tag_GAME* game, _LLIST* tree);
