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
  // The next line, blanks, tabs, CR and LF around it removed. -1 at the
  // end of the text, else 0 or an error (the game's text grown past
  // kPGNGameTextLimit, or a control byte).
  int next(std::string& line);
  // Whether the line began with "%": outside comments it counts as empty
  // (inside one, as pgn-extract writes them, it is comment text).
  bool escaped() const { return escaped_; }

 private:
  const PGNGetLine& getLine_;
  bool escaped_ = false;
};

// The number of the line last read, the characters of the game read so far
// (the tag section starts them again), and the last error.
extern long long lineNumber;
extern std::size_t gameText;
void recordError(const std::string& line, std::size_t position);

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
