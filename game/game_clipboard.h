// The game on the clipboard: the current game or position copied as a text
// move list, an ASCII board, a chess-font diagram, PGN or FEN; a game pasted
// from PGN text or a position from FEN text. (The board picture is the
// board display's.)
#pragma once

#include "board88.h"
#include "game_record.h"

// Each copy replaces the clipboard's contents with the text and answers 1;
// 0 when nothing was copied (null arguments, the text too long), -2 when
// the user cancelled the annotation question.
int ClipBCopyMoveList(tag_GAME* game, int tabs, int pgn);
int ClipBCopyASCIIBoard(const Board88Type* board);
int ClipBCopyDiagram(const Board88Type* board);
int ClipBCopyPGN(tag_GAME* game);
// The game's current position, with its side to move and move number.
int ClipBCopyForsythe(tag_GAME* game);

// A new game read from the clipboard's text; null (nothing left behind)
// when there is no text or it does not read.
tag_GAME* ClipBPastePGN();
// A new game whose start position is the clipboard's FEN text.
tag_GAME* ClipBPasteForsythe();
