// The table of named opening lines from which the program's opening books
// are made: one line a row, tab-separated, "#" starting a comment row:
//
//   code  name  variation  English name  English variation  moves  weights  [comment]
//
// code is an opening key from A00 to E99; the names and the comment are
// UTF-8 text (French first, the English names beside them); moves are
// coordinate moves from the initial position ("e2e4 e7e5 g1f3", a promotion
// with its piece letter: "e7e8q"); weights holds one weight class (0 to 3)
// a move, as digits ("333320").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board88.h"
#include "chess_move.h"

struct OpeningLine {
  int row = 0;  // the row's line number in the table, from 1
  std::string code;
  std::string name;
  std::string variation;
  std::string englishName;
  std::string englishVariation;
  std::vector<CHESSMOVE> moves;  // each the legal move of its side, white first
  std::vector<int> weights;      // one class a move
  std::string comment;           // may be empty

  // "name, variation", or the name alone.
  std::string fullName(bool english) const;
  // Where a fault is reported: "line 12 (C60 Partie espagnole)".
  std::string label() const;
};

// Reads the table; false, with error naming the row, for a row with missing
// or extra columns, an unknown code, an empty name, a move that is not
// legal in its position, weights that are not one class 0 to 3 a move, or
// moves that another row already holds.
bool readOpeningLines(std::string_view table, std::vector<OpeningLine>& lines, std::string& error);

// The legal move of side that coordinate text names ("e2e4", "e7e8q"; a
// pawn reaching the last rank without a letter is the queen's promotion);
// false when none.
bool findCoordinateMove(const Board88Type& board, std::uint8_t side, std::string_view text, CHESSMOVE& move);

// A choice of opening codes: "C60", a range "C60-C99", or several joined
// by commas ("A10-A39,C60"); "*" or an empty text chooses every code.
class OpeningCodeSelection {
 public:
  // False, with error, for a text that names no code or range.
  bool parse(std::string_view text, std::string& error);
  bool contains(std::string_view code) const;

 private:
  struct Range {
    std::string first;
    std::string last;
  };
  std::vector<Range> ranges_;  // empty: every code
};

// Whether text is an opening key (a letter A to E and two digits).
bool isOpeningCode(std::string_view text);
