// State shared by the PGN reader's parts: the line source with its line
// number and last error, and the pending comment.
#pragma once

#include <string>

#include "pgn_import.h"

namespace pgnimport {

// The lines of the text being read, checked and trimmed, with the number
// of the line last read.
class LineReader {
 public:
  explicit LineReader(const PGNGetLine& getLine) : getLine_(getLine) {}
  // The next line: a "%" line counts as empty; blanks, tabs, CR and LF
  // around it are removed. -1 at the end of the text, else 0 or an error
  // (the line too long or holding a control byte).
  int next(std::string& line);

 private:
  const PGNGetLine& getLine_;
};

// The number of the line last read, and the last error.
extern int lineNumber;
void recordError(const std::string& line, int position);

// The text collected for the next move or the game.
extern std::string pendingComment;
// Adds a piece to the pending comment (a blank between pieces); false when
// the comment would grow past kPGNCommentLimit.
bool addToComment(const std::string& piece);
// Gives the pending comment to the game's current move as its user
// comment, or to the game before its first move; empties it.
void flushComment(tag_GAME* game);

// The list title of a game whose tags are read (kPGNTitleSize bytes).
void buildPGNListTitle(tag_GAME* game, char* title);

}  // namespace pgnimport
