// The PGN reader: move text, variations, comments and results read
// character by character into a game's move tree.
#include "pgn_import.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "game_moves.h"
#include "game_services.h"
#include "game_status.h"
#include "move_notation.h"
#include "pgn_import_internal.h"
#include "pgn_move_matching.h"

namespace pgnimport {

// Shared by the tag and move readers of one import. Callers preset it to one less than the first
// line's number, because LineReader::next counts up before it uses the number.
long long lineNumber = 0;
std::size_t gameText = 0;
// Comment text gathered so far. It stays here until flushComment attaches it, so comment pieces
// from several lines become one annotation.
std::string pendingComment;

struct LastError {
  std::string line;  // the line, or of a long one the part around the position
  long long lineNumber = 0;
  // Counted from 1 in the whole line, so for a cut line it can exceed the length of the text kept
  // above.
  std::size_t position = 0;
};
LastError lastError;

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

// Keeps a window of a long line with the error near its middle. Were the limit 100, position 250
// of a 400-character line would keep the text from offset 200, and position 390 would give
// min(340, 300) = 300, so the window stays full up to the line's end.
void recordError(const std::string& line, std::size_t position) {
  const std::size_t first = line.size() <= kPGNErrorTextLimit || position <= kPGNErrorTextLimit / 2
                                ? 0
                                : std::min(position - kPGNErrorTextLimit / 2, line.size() - kPGNErrorTextLimit);
  lastError = {line.substr(first, kPGNErrorTextLimit), lineNumber, position};
}

// Returns 0 with a trimmed line, -1 when the source has no more, or a positive error. Callers tell
// the end from a failure by the sign.
int LineReader::next(std::string& line) {
  if (!getLine_(line)) return -1;
  ++lineNumber;
  // The inner min keeps the unsigned subtraction from wrapping around. The size is taken before
  // trimming, so surrounding blanks and "%" lines use up the game's allowance too.
  if (line.size() > kPGNGameTextLimit - std::min(gameText, kPGNGameTextLimit)) {
    recordError(line, kPGNGameTextLimit - gameText + 1);
    return kPGNErrorGameTooLong;
  }
  gameText += line.size();
  for (std::size_t i = 0; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F) {
      recordError(line, i + 1);
      return kPGNErrorControlByte;
    }
  }
  // Tested before trimming: only a "%" in the very first column marks an escaped line, not one
  // after blanks.
  escaped_ = !line.empty() && line[0] == '%';
  std::size_t first = 0, end = line.size();
  while (first < end && isBlank(line[first])) ++first;
  while (end > first && isBlank(line[end - 1])) --end;
  // The tail goes first, since erasing the front would shift the offset held in end.
  line.erase(end);
  line.erase(0, first);
  return 0;
}

// Joins pieces with one blank unless either side already has one: "good" and "move" become "good
// move", 9 characters counted against the limit. On false the pending text is unchanged.
bool addToComment(const std::string& piece) {
  if (piece.empty()) return true;
  const bool blank = !pendingComment.empty() && !isBlank(pendingComment.back()) && !isBlank(piece.front());
  if (pendingComment.size() + piece.size() + (blank ? 1 : 0) > kPGNCommentLimit) return false;
  if (blank) pendingComment.push_back(' ');
  pendingComment += piece;
  return true;
}

namespace {
// Adds text to an owned annotation text, after a blank when it has one.
void appendText(char*& slot, const std::string& text) {
  // The joined text is a separate copy, so the old slot can be released afterwards. If the new
  // copy fails, the slot keeps its old text.
  std::string joined = slot ? std::string(slot) + " " + text : text;
  char* copy = gameCopyText(joined.c_str());
  if (!copy) return;
  gameRelease(slot);
  slot = copy;
}
}  // namespace

// Attaches the pending text to the move last reached, or to the game itself when no move precedes
// it. It must therefore run before anything that adds a move or steps through the tree, or the
// comment would land on another move.
void flushComment(tag_GAME* game) {
  if (pendingComment.empty()) return;
  CHESSMOVE* move = gameMoveGetLast(game);
  appendText(move ? move->annotations[0] : game->info.annotations[0], pendingComment);
  pendingComment.clear();
}

}  // namespace pgnimport

namespace {

using pgnimport::flushComment;
using pgnimport::recordError;

// What the characters read so far belong to. Each state has one handler, which either consumes a
// character or ends its token and passes the same character on, so "Nf3)" ends the move and closes
// the variation on the ")".
enum class State { kBetween, kMove, kNumber, kResult, kComment, kAfterMove, kSuffix, kAfterDot, kGlyph };

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The move text of one game, read after its tag section.
class MoveTextReader {
 public:
  // The callback is held by reference and must outlive the reader.
  MoveTextReader(tag_GAME* game, const PGNMoveAdded& callback) : game_(game), callback_(callback) {}

  // Reads the lines from the one the tag section left; 0 or an error.
  int read(pgnimport::LineReader& lines, std::string& line, bool haveLine) {
    for (;;) {
      if (!haveLine) {
        const int status = lines.next(line);
        if (status < 0) break;
        if (status > 0) return status;
        // An escaped line becomes an empty one instead of being skipped. Inside a brace comment it
        // stays, as part of the comment's text.
        if (lines.escaped() && state_ != State::kComment) line.clear();
      }
      haveLine = false;
      // Checked before the state, so a tag line ends the game even inside an open comment; finish
      // then reports that comment.
      if (TextIsHeader(line.c_str())) break;  // the next game (a comment left open is this game's fault)
      const int error = readLine(line);
      if (error != 0) return error;
      if (ended_) break;
    }
    return finish(line);
  }

 private:
  // Reads a line up to its end or the game's result token (what follows
  // that token belongs to no game).
  int readLine(const std::string& line) {
    line_ = &line;
    // Runs one step past the last character and supplies a line feed there, so a token at the end
    // of a line is completed just as one followed by a blank.
    for (at_ = 0; at_ <= line.size() && !ended_; ++at_) {
      const char c = at_ < line.size() ? line[at_] : '\n';
      // Returning without the closing line feed loses nothing, because State::kBetween ignores it.
      // The text is only pending, so ";" comments on successive lines are joined until a move, a
      // move number or a variation bracket flushes them.
      if (c == ';' && state_ == State::kBetween) return restOfLineToComment();
      const int error = step(c);
      if (error != 0) {
        // Errors about a token as a whole are noticed only at or after its end, so they point to
        // its first character; other errors point to the character at hand. The 1 added makes
        // positions count from 1.
        const bool ofToken = error == kPGNErrorNoSuchMove || error == kPGNErrorMoveNumber || error == kPGNErrorResult;
        recordError(line, (ofToken ? tokenStart_ : at_) + 1);
        return error;
      }
    }
    return 0;
  }

  int restOfLineToComment() {
    const std::string rest = line_->substr(at_ + 1);
    if (!pgnimport::addToComment(rest)) return fail(kPGNErrorCommentTooLong);
    return 0;
  }

  int fail(int error) {
    recordError(*line_, at_ + 1);
    return error;
  }

  int step(char c) {
    switch (state_) {
      case State::kBetween: return between(c);
      case State::kMove: return inMove(c);
      case State::kNumber: return inNumber(c);
      case State::kResult: return inResult(c);
      case State::kComment: return inComment(c);
      case State::kAfterMove: return afterMove(c);
      case State::kSuffix: return inSuffix(c);
      case State::kAfterDot: return afterDot(c);
      case State::kGlyph: return inGlyph(c);
    }
    return kPGNErrorCharacter;
  }

  int start(State state, char c) {
    state_ = state;
    tokenStart_ = at_;
    token_.assign(1, c);
    return 0;
  }

  int between(char c) {
    if (c == '{') return state_ = State::kComment, token_.clear(), 0;
    // A leading 1-9 is taken as a move number first; inNumber turns it into a result on "-" or
    // "/". A leading 0 can only begin "0-1" or castling written with zeros, which inResult sorts
    // out.
    if (c >= '1' && c <= '9') return start(State::kNumber, c);
    if (c == '0' || c == '*') return start(State::kResult, c);
    if (isLetter(c)) return start(State::kMove, c);
    if (c == '.') return state_ = State::kAfterDot, 0;
    if (c == '$') return state_ = State::kGlyph, 0;
    if (c == '(') return variationStart();
    if (c == ')') return variationEnd();
    if (c == ' ' || c == '\t' || c == '\n') return 0;
    return kPGNErrorCharacter;
  }

  int inMove(char c) {
    if (isLetter(c) || (c >= '1' && c <= '8') || std::strchr("+.=#-", c)) {
      if (token_.size() >= 40) return kPGNErrorNoSuchMove;
      token_.push_back(c);
      return 0;
    }
    const int error = addMove();
    if (error != 0) return error;
    state_ = State::kAfterMove;
    return afterMove(c);
  }

  int inNumber(char c) {
    if (isDigit(c)) {
      // Nine digits at most, so std::stoi below cannot overflow an int.
      if (token_.size() >= 9) return kPGNErrorMoveNumber;
      token_.push_back(c);
      return 0;
    }
    if (c == '-' || c == '/') {
      token_.push_back(c);
      state_ = State::kResult;
      return 0;
    }
    // Half-moves played give the number due. Starting at move 1 with White, 2 plies give 1 + 2/2 =
    // 2; with Black to start, 1 ply already gives 1 + (1+1)/2 = 2. After one White move the number
    // is still 1, as in "1... e5".
    const int expected = static_cast<int>(game_->firstMoveNumber) + (ply_ + blackFirst()) / 2;
    if (std::stoi(token_) != expected) return kPGNErrorMoveNumber;
    flushComment(game_);
    state_ = State::kAfterDot;
    // The dot is optional: the character that ended the number is handled as if a dot had come
    // before it, so "1 e4" reads like "1. e4".
    return afterDot(c);
  }

  int inResult(char c) {
    if ((c >= '0' && c <= '2') || std::strchr("-/.*", c)) {
      if (token_.size() >= 16) return kPGNErrorResult;
      token_.push_back(c);
      return 0;
    }
    // Castling written with zeros looks like a result until the token is complete.
    if (token_ == "0-0" || token_ == "0-0-0") {
      const int error = addMove();
      if (error != 0) return error;
      state_ = State::kAfterMove;
      return afterMove(c);
    }
    const int result = StrToResult(token_.c_str());
    if (result == kPGNErrorResult) return kPGNErrorResult;
    game_->result = result;
    state_ = State::kBetween;
    // A result inside a variation does not stop the reading; its ending character, perhaps the
    // ")", is then handled as usual. Outside variations the rest of the line is ignored.
    ended_ = levels_.empty();  // the game's result token ends its move text
    return ended_ ? 0 : between(c);
  }

  // A line end moves the line's part to the pending text but keeps the state, so a comment may
  // span lines. Only "}" closes it, and a "{" inside is plain text.
  int inComment(char c) {
    if (c == '}' || c == '\n') {
      if (!pgnimport::addToComment(token_)) return kPGNErrorCommentTooLong;
      token_.clear();
      if (c == '}') {
        flushComment(game_);
        state_ = State::kBetween;
      }
      return 0;
    }
    // Checked for each character, counting a joining blank, so an overlong comment fails where it
    // passes the limit and the token cannot grow without bound.
    if (pgnimport::pendingComment.size() + 1 + token_.size() >= kPGNCommentLimit) return kPGNErrorCommentTooLong;
    token_.push_back(c);
    return 0;
  }

  int afterMove(char c) {
    if (c == ' ' || c == '\t' || c == '.' || c == '\n') return state_ = State::kBetween, 0;
    if (isLetter(c)) return start(State::kMove, c);
    if (std::strchr("!?/-=+#", c)) return state_ = State::kSuffix, 0;
    if (c == '(') return variationStart();
    if (c == ')') return variationEnd();
    if (c == '{' || c == '$') return state_ = State::kBetween, between(c);
    return kPGNErrorCharacter;
  }

  // Evaluation marks such as "!?" or "+/-" after a move are skipped and not stored.
  int inSuffix(char c) {
    if (std::strchr("!?/-=+#", c)) return 0;
    state_ = State::kAfterMove;
    return afterMove(c);
  }

  // Runs of dots as in "1..." pass by alternating between this state and State::kBetween.
  int afterDot(char c) {
    if (c == ' ' || c == '\t' || c == '.' || c == '\n') return state_ = State::kBetween, 0;
    if (isLetter(c)) return start(State::kMove, c);
    if (c == '(') return variationStart();
    if (c == ')') return variationEnd();
    return kPGNErrorCharacter;
  }

  // Numeric glyphs such as "$14" are read over without being kept.
  int inGlyph(char c) {
    if (isDigit(c)) return 0;
    state_ = State::kBetween;
    return between(c);
  }

  int blackFirst() const { return game_->startSide == board88::kBlack ? 1 : 0; }

  // Matches the token against the current board and side to move, then plays it. The flush comes
  // first so that a comment standing before the move stays with the previous one.
  int addMove() {
    flushComment(game_);
    CHESSMOVE move{};
    if (!MatchPGNMoveToken(token_, game_->board, game_->side, move)) return kPGNErrorNoSuchMove;
    // The first move of a variation goes in where the game already has a continuation, the one
    // variationStart stepped back over, so it needs the other adding call. Later moves simply
    // extend the line.
    const bool firstOfVariation = !levels_.empty() && levels_.back() == 0;
    const bool added = firstOfVariation ? gameMoveAddAppended(game_, &move) != 0 : gameMoveAdd(game_, &move) != nullptr;
    if (!added) return kPGNErrorVariationStep;
    ++ply_;
    if (!levels_.empty()) ++levels_.back();
    if (callback_) callback_(game_);
    return 0;
  }

  // A variation replaces the move just read, so there must be one, and the game steps back before
  // it. In "1. e4 e5 (1... c5" the ply count falls from 2 to 1, which makes 1 the expected number
  // again.
  int variationStart() {
    if (ply_ == 0) return kPGNErrorVariation;
    if (levels_.size() >= static_cast<std::size_t>(kPGNVariationDepthLimit)) return kPGNErrorNestingTooDeep;
    flushComment(game_);
    // Must be asked before stepping back, while the move beside which the variation opens is still
    // current.
    const int alternative = currentAlternative();
    if (!gameMoveBack(game_)) return kPGNErrorVariationStep;
    levels_.push_back(0);
    returnTo_.push_back(alternative);
    --ply_;
    state_ = State::kBetween;
    return 0;
  }

  // Returns to the move the variation was opened beside. After "1. e4 e5 (1... c5 2. Nf3 d6)"
  // three moves were read and the ply is 4; two steps back reach c5 at ply 2, and the switch to
  // the remembered sibling lands on e5 at the same ply. The enclosing variation's move count is
  // thus still right.
  int variationEnd() {
    if (levels_.empty()) return kPGNErrorVariation;
    flushComment(game_);
    const int moves = levels_.back();
    const int alternative = returnTo_.back();
    levels_.pop_back();
    returnTo_.pop_back();
    state_ = State::kBetween;
    // An empty variation added nothing, so undoing the step back is enough.
    if (moves == 0) {
      if (!gameMoveForward(game_)) return kPGNErrorVariationStep;
      ++ply_;
      return 0;
    }
    for (int i = 1; i < moves; ++i)
      if (!gameMoveBack(game_)) return kPGNErrorVariationStep;
    ply_ -= moves - 1;
    return gameMoveIthAlternate(game_, alternative) ? 0 : kPGNErrorVariationStep;
  }

  // Which of its siblings the current move is: a variation ends on the
  // move it was opened beside, also inside another variation.
  int currentAlternative() {
    const CHESSMOVE* current = gameMoveGetLast(game_);
    for (int i = 0; const CHESSMOVE* sibling = gameMoveIthAlt(game_, i); ++i)
      if (sibling == current) return i;
    return 0;
  }

  // The end of the game: open tokens end, the final position judged.
  int finish(const std::string& line) {
    line_ = &line;
    at_ = line.size();
    if (state_ == State::kComment) return fail(kPGNErrorCommentOpen);
    const int error = step('\n');
    if (error != 0) return fail(error);
    if (!levels_.empty()) return fail(kPGNErrorVariationOpen);
    flushComment(game_);
    // The result is judged on the position after the last move. A status other than 0 found there
    // replaces the result read from the text. The game is then left at its start.
    gameMoveNth(game_, gameMoveCount(game_));
    const int status = gameStatus(game_);
    if (status != 0) game_->result = status;
    gameMoveNth(game_, 0);
    return 0;
  }

  tag_GAME* game_;
  const PGNMoveAdded& callback_;
  State state_ = State::kBetween;
  bool ended_ = false;  // the result token was read
  std::string token_;
  const std::string* line_ = nullptr;
  std::size_t at_ = 0;
  std::size_t tokenStart_ = 0;
  // Half-moves from the start position to the current one along the line being read, not the total
  // of moves read.
  int ply_ = 0;
  // Grows and shrinks together with returnTo_; its size is the nesting depth.
  std::vector<int> levels_;    // moves read in each open variation
  std::vector<int> returnTo_;  // the sibling each open variation was opened beside
};

// A line source over a NUL-terminated text: lines end at CR, LF, CR LF or
// LF CR.
PGNGetLine textLines(const char*& cursor) {
  // The cursor is captured by reference, so the tag reader and the move reader continue through
  // one text; it must outlive the returned source.
  return [&cursor](std::string& line) {
    if (!*cursor) return false;
    const char* end = cursor + std::strcspn(cursor, "\r\n");
    line.assign(cursor, end);
    if (*end) {
      // Two different end characters count as one line end, two equal ones as two: "a", CR LF, CR
      // LF, "b" yields "a", an empty line and "b". Looking at end[1] is within bounds, since at
      // worst it is the NUL.
      const char other = *end == '\n' ? '\r' : '\n';
      end += end[1] == other ? 2 : 1;
    }
    cursor = end;
    return true;
  };
}

// Empties a game read in part, for a second reading.
void clearGame(tag_GAME* game) {
  gameMoveDeleteAll(game);
  gameRelease(game->info.annotations[0]);
  game->info.annotations[0] = nullptr;
}

// Reads with the current notation language, then, when that fails, again
// in English letters; the language is put back, and the error kept is the
// one found later in the text.
int readTwice(tag_GAME* game, const std::function<int()>& readOnce) {
  const int error = readOnce();
  const int language = eGetNotationLanguage();
  if (error == 0 || language == kEnglish) return error;
  // A copy, because the second reading overwrites the shared error.
  const pgnimport::LastError first = pgnimport::lastError;
  clearGame(game);
  eSetNotationLanguage(kEnglish);
  const int second = readOnce();
  eSetNotationLanguage(language);
  const pgnimport::LastError& later = pgnimport::lastError;
  if (second == 0 || later.lineNumber > first.lineNumber ||
      (later.lineNumber == first.lineNumber && later.position >= first.position))
    return second;
  pgnimport::lastError = first;
  return error;
}

PGNGetLine fileLines(std::FILE* file) {
  return [file](std::string& line) {
    PGNTextLines lines(file, 0);
    return lines.next(line);
  };
}

}  // namespace

// The tag reader stops at a line it may already have taken from the source; a header result of 0
// means that line is handed on as the first of the move text. Positive results are errors.
int ImportPGNWithCallback(const PGNGetLine& getLine, tag_GAME* game, const PGNMoveAdded& callback) {
  if (!game) return kPGNErrorNotPrepared;
  gameMoveNth(game, 0);
  std::string line;
  const int header = ProcessHeader(getLine, game, line);
  if (header > 0) return header;
  pgnimport::LineReader lines(getLine);
  MoveTextReader reader(game, callback);
  return reader.read(lines, line, header == 0);
}

// Games count from 0 here, while GetPGNGameFileposFromHeader counts from 1.
int ImportPGNFromPreppedFile(tag_GAME* game, int n) {
  if (!game) return kPGNErrorNotPrepared;
  return readTwice(game, [game, n] {
    std::uint32_t line = 0;
    // The seek is part of each reading, so the second attempt starts at the game's first line
    // again.
    std::FILE* file = SeekPreparedPGNGame(n, line);
    if (!file) return n >= 0 && n < PreparedPGNGameCount() ? kPGNErrorSeek : kPGNErrorNotPrepared;
    pgnimport::lineNumber = static_cast<long long>(line) - 1;
    return ImportPGNWithCallback(fileLines(file), game, nullptr);
  });
}

// Reads the tags only, once and without the change of language, since no moves are matched.
int ImportPGNHeaderFromPreppedFile(tag_GAME* game, char* title, int n) {
  std::uint32_t first = 0;
  std::FILE* file = game && title ? SeekPreparedPGNGame(n, first) : nullptr;
  if (!file) return kPGNErrorNotPrepared;
  pgnimport::lineNumber = static_cast<long long>(first) - 1;
  std::string line;
  const int error = ProcessHeader(fileLines(file), game, line);
  if (error > 0) return error;
  pgnimport::buildPGNListTitle(game, title);
  return 0;
}

int ImportPGNFromBuffer(const char* text, tag_GAME* game) {
  if (!text || !game) return kPGNErrorNotPrepared;
  return readTwice(game, [text, game] {
    // Local to the reading, so a second attempt starts from the beginning of the text.
    const char* cursor = text;
    pgnimport::lineNumber = 0;
    return ImportPGNWithCallback(textLines(cursor), game, nullptr);
  });
}

void PGNLastError(int* line, char* text, std::size_t textSize, int* position) {
  const auto& error = pgnimport::lastError;
  if (line) *line = static_cast<int>(std::min<long long>(error.lineNumber, INT_MAX));
  if (position) *position = static_cast<int>(std::min<std::size_t>(error.position, INT_MAX));
  // Passed through "%s" because the line may contain percent signs; a longer text is cut to fit
  // with its NUL.
  if (text && textSize > 0) std::snprintf(text, textSize, "%s", pgnimport::lastError.line.c_str());
}

std::string PGNLastErrorText() {
  const auto& error = pgnimport::lastError;
  return "Line #:" + std::to_string(error.lineNumber) + " Char #: " + std::to_string(error.position) + "\n" +
         error.line;
}
