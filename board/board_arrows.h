// Two small services of the board: drawing one arrow of a board's arrows
// with pens shared by all boards, and the move display commands that show
// a game's move (or its take-back) on the current room's board.
//
// A command text holds at most 15 characters: "S" from to (slide a piece),
// "K" from corner to (a knight along its L), "D" piece square (put a piece
// down, "--" empties), "E" and "G" (reserved, skipped). Squares are written
// "e4", pieces a colour letter (W, B, -) and a kind letter (K Q R B N P -).
#pragma once

#include "WinTypes.h"

struct CHESSMOVE;
class ChessBoard;

inline constexpr int kMoveDisplayTextSize = 16;

// Creates and deletes the arrow pens and brushes.
void InitArrows();
void DestroyArrows();
// Draws one arrow of the given kind (low 8 bits choose the pen: 0 dotted,
// 1 thin, 3 medium, 5 thick, 6 black, 7 white); the knight arrow is a
// quarter ellipse along the L. The DC's previous pen is selected again.
void DrawArrow(HDC dc, int kind, POINT from, POINT to, bool knight);

// The commands that show move forwards (piece the moving piece, promoted
// the piece a pawn becomes); text, or null without a move or text.
char* GetMoveDisplayCmd(const CHESSMOVE* move, unsigned char piece, unsigned char promoted, char* text);
// The commands that take move back (piece: the piece on the from square
// after the take-back; captured: the piece taken, 0 none).
char* GetTakebackDisplayCmd(const CHESSMOVE* move, unsigned char piece, unsigned char captured, char* text);
// The commands of move as DisplayMove builds them: board is the game's
// 0x88 board after the move (after the take-back when backwards), colour
// the side that made it. text, or null without move, board or text.
char* BuildMoveDisplayCmd(const CHESSMOVE* move, const unsigned char* board, unsigned char colour, bool backwards,
                          char* text);
// Plays a command text on a board; 1 when every command was played, 0 when
// one did not fit the board (the commands before it stay played).
int PlayMoveDisplayCmd(ChessBoard* board, const char* text, bool noSlide);
// Builds the commands of move (board: the game's 0x88 board after the move,
// or after the take-back when backwards; colour the side that made it),
// copies them into copy when not null and plays them on the current room's
// board. 1 played, 0 no current board or a command did not fit, -1 without
// move or board.
int DisplayMove(const CHESSMOVE* move, const unsigned char* board, unsigned char colour, int noSlide, int backwards,
                char* copy);
