// Independent judgement of finished drill positions: each position is
// checked with the chess library's move generator and attack counts alone,
// not with the builders' own reach tests, so that a fault in a builder's
// test shows up here. White solves; the board is a drill board (solution in
// cells 12 and 13, kind in cell 14).
#pragma once

#include <string>
#include <vector>

#include "board88.h"

// What is wrong with a finished position of kind whose drill piece is
// drillPiece (1 queen to 4 knight); empty when it teaches what it should.
std::vector<std::string> drillPositionFaults(const Board88Type& board, int kind, int drillPiece);

// The position as FEN text: White to move, no castling, move 1.
std::string drillPositionFen(const Board88Type& board);
// The solving move in coordinates ("e2e4").
std::string drillSolutionText(const Board88Type& board);
