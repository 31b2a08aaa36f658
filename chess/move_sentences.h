// A move three ways for the spoken and written commentary: as words inside
// a sentence ("the knight on e4 takes the bishop"), as voice tags that make
// the narrator say it, and as diagram commands that play it or take it back
// on the teaching board; and a line of moves as diagram commands, move
// numbers, notation and voice tags.
//
// Every writer writes a terminated text from out (callers pass the end of the
// text they are building and the room left there), never past capacity
// bytes, and returns out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board88.h"
#include "chess_move.h"

// list[index] of a move list of the position (the other entries decide what
// must be said to tell it apart) as words. ownMove: the move is made by the
// side the text is about or speaks to; last: it ends the sentence.
char* eFullMoveStr(const Board88Type& board, const CHESSMOVE* list, int count, int index, int ownMove, int last,
                   int namePiece, char* out, std::size_t capacity);
// The voice tags of a move of side, in algebraic wording.
char* eMoveToVoice(const Board88Type& board, std::uint8_t side, const CHESSMOVE& move, int sayMate, int end, char* out,
                   std::size_t capacity);
// The voice tags matching a notation kind.
char* eMoveToVoiceGivenNotation(const Board88Type& board, std::uint8_t side, const CHESSMOVE& move, int notation,
                                int sayMate, int end, char* out, std::size_t capacity);
// Diagram commands that play a move of side, or take it back (a capture
// shows the piece eMakeMove recorded in the move).
char* eDiagramMakeMove(const CHESSMOVE& move, std::uint8_t side, char* out, std::size_t capacity);
char* eDiagramUnMakeMove(const CHESSMOVE& move, std::uint8_t side, char* out, std::size_t capacity);
// The moves first .. count-1 of a line played from board, side moving first:
// each played on the diagram with a ghost on its square, numbered when asked
// (plyBase: the game's ply index of the position the line starts from), in
// the notation kind with its voice tags; end: the last move ends the sentence.
char* eDiagrammedMoveHistoryStr(const Board88Type& board, const CHESSMOVE* moves, int count, int first, int plyBase,
                                std::uint8_t side, int notation, int numbering, int end, char* out,
                                std::size_t capacity);
