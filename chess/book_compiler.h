// Making an opening book from the table of opening lines: the book maker
// builds its moves and weights from the chosen lines (each line one game)
// and from further games, then the book editor gives each line's moves
// their weight classes and its last move the line's code, name and comment,
// and saves the book.
#pragma once

#include <string>
#include <vector>

#include "opening_lines.h"

// Which texts a book carries.
enum class BookTexts {
  kNone,   // moves only
  kNames,  // each line's code and name
  kAll,    // codes, names and comments
};

struct BookCompileOptions {
  OpeningCodeSelection selection;  // the lines whose code it holds
  int depth = 0;                   // plies of each line and game (0: all)
  std::string games;               // a PGN file of further games; empty: none
  BookTexts texts = BookTexts::kAll;
  bool english = false;  // the English names instead of the French ones (comments are French only)
  std::string out;       // the book file to write
};

// Makes the book. Moves shared by several lines take the highest class any
// of them gives, and where every chosen reply to a position has class 0
// they take class 1 (a book of a style's few lines plays them). A line cut
// by the depth keeps its moves but carries no texts. Moves that only the
// further games bring keep the book maker's weight (most played) and are
// dropped where neither they nor a reply has one. Each name is the line's
// whole name ("Partie espagnole, variante fermée") ending with a full stop,
// so that the book names a position after the deepest line that reaches
// it. The same table and games always give the same file. False, with
// error, when no line is chosen, a text does not fit the game's 8-bit text
// or a book record, a game of the further games cannot be read, or a file
// cannot be written.
bool compileOpeningBook(const std::vector<OpeningLine>& lines, const BookCompileOptions& options,
                        std::string& error);
