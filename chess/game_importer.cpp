// The importer's reader: lines, then characters through the reader states,
// with moves checked against the legal moves of the position and handed out
// in game order between the comments.
#include "game_importer.h"

#include <cstring>
#include <string>

#include "chess_rules.h"
#include "move_notation.h"
#include "move_text_reading.h"

namespace {

// Longest comment text, without its terminator.
constexpr std::size_t kCommentLimit = kImportCommentSize - 1;
// The column rule of PGN mode.
constexpr std::size_t kCommentColumn = 35;

// Process-wide state of the importer; the line buffer, the line counter and
// the end-of-input flag carry over from one call to the next.
struct ImporterBuffers {
  std::string line;
  int lineCounter = 0;
  int endOfInput = 1;
  char comment[kImportCommentSize] = {};
  std::size_t commentLength = 0;
  CHESSMOVE history[kImportHistoryLimit] = {};
  int historyCount = 0;
  CHESSMOVE legal[kMoveListCapacity] = {};
  std::uint16_t legalCount = 0;
};

ImporterBuffers buffers;

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\0' || c == '.'; }
bool isSpaceLike(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isSign(char c) { return c == '+' || c == '-' || c == '=' || c == '/'; }
bool isFigurine(char c) {
  for (const unsigned char code : eFigurineLabel)
    if (static_cast<unsigned char>(c) == code) return true;
  return false;
}
// Letters of move text: the Latin letters and the chess font's figurines.
bool isMoveLetter(char c) { return isLetter(c) || isFigurine(c); }
bool isCommentOpener(char c) { return c != '\0' && std::strchr("([{\";~@^&|\\", c) != nullptr; }
// The closer of a comment; NUL for the openers whose comment ends with its line.
char closerOf(char opener) {
  switch (opener) {
    case '(': return ')';
    case '[': return ']';
    case '{': return '}';
    case '"': return '"';
    default: return '\0';
  }
}

// The comment being collected (AddStrToComment and its single characters).
void clearComment() {
  buffers.commentLength = 0;
  buffers.comment[0] = '\0';
}

void addStrToComment(const char* text) {
  const std::size_t length = std::strlen(text);
  if (length == 0) return;
  const bool blank = buffers.commentLength > 0 && !isSpaceLike(buffers.comment[buffers.commentLength - 1]) &&
                     !isSpaceLike(text[0]);
  if (buffers.commentLength + (blank ? 1 : 0) + length >= kCommentLimit) return;
  if (blank) buffers.comment[buffers.commentLength++] = ' ';
  std::memcpy(buffers.comment + buffers.commentLength, text, length + 1);
  buffers.commentLength += length;
}

void addCharToComment(char c) {
  if (c == '\0' || buffers.commentLength >= kCommentLimit) return;
  buffers.comment[buffers.commentLength++] = c;
  buffers.comment[buffers.commentLength] = '\0';
}

// A text collected character by character (a word, a number, the part of a
// comment read on the current line); what passes the comment's size is
// dropped, as the comment could not hold it anyway.
class TextPiece {
 public:
  void clear() { text_.clear(); }
  void add(char c) {
    if (text_.size() < kCommentLimit) text_ += c;
  }
  std::size_t length() const { return text_.size(); }
  char last() const { return text_.empty() ? '\0' : text_.back(); }
  const std::string& text() const { return text_; }
  bool is(const char* text) const { return text_ == text; }

 private:
  std::string text_;
};

// Reads one game from the line buffer on.
class GameTextReader {
 public:
  GameTextReader(int kind, ImportHeaderType& header, const ImportProtocolType& protocol, const ImportGetLine& getLine,
                 const ImportPutComment& putComment, const ImportAddMove& addMove)
      : kind_(kind), header_(header), protocol_(protocol), getLine_(getLine), putComment_(putComment),
        addMove_(addMove) {
    if (protocol_.pgn) {
      protocol_.headerBlock = 1;
      protocol_.tolerant = 0;
    }
  }

  int read(bool newFile);
  std::int16_t error() const { return error_; }
  int errorColumn() const { return errorColumn_; }

 private:
  void startGame();
  bool readNextLine();
  // Trims the line, blanks a "%" line, applies the column rule and, when
  // tolerant, turns NUL bytes into blanks; false when the line begins
  // another game.
  bool prepareLine();
  // The header-block handling of a whole line; false when the line is to be
  // read character by character.
  bool takeHeaderBlockLine();
  void readCharacters();
  void endLine();
  void finishGame();

  // One character in the current state; false when the state changed and
  // the character is to be read again in the new one.
  bool readInState(char c);
  bool betweenWords(char c);
  bool inMoveWord(char c);
  bool inMoveNumber(char c);
  bool inResult(char c);
  bool inComment(char c);
  bool afterMove(char c);
  bool afterMoveNumber(char c);
  void startPiece(int state, char c);
  void openComment(char opener);
  void unreadable(std::int16_t code, char c);
  // Castling written with zeros, which begins like a result.
  bool isZeroCastling() const { return piece_.is("0-0") || piece_.is("0-0-0"); }
  // A NUL byte inside a line read strictly: the error, at its column.
  void unreadableNul(std::size_t at);

  void takeMoveWord(std::string word);
  void playMove(const CHESSMOVE& legalMove);
  void passMove();
  void takeMoveNumber();
  void takeResult();
  void generateLegalMoves();

  // ProcessComment: hands out the moves up to moveIndex, then the comment.
  void flushComment(int moveIndex);
  void handOutMoves(int moveIndex, bool onlyNext);

  int kind_;
  ImportHeaderType& header_;
  ImportProtocolType protocol_;
  const ImportGetLine& getLine_;
  const ImportPutComment& putComment_;
  const ImportAddMove& addMove_;

  int state_ = kBetweenWords;
  Board88Type board_{};
  std::uint8_t side_ = board88::kWhite;
  int plies_ = 0;
  int handedOut_ = 0;
  TextPiece piece_;  // the word, number or result being read, or the comment's text on this line
  char opener_ = '\0';
  int nesting_ = 0;
  std::int16_t error_ = kImportOk;
  int column_ = 0;
  int errorColumn_ = 0;
};

int GameTextReader::read(bool newFile) {
  startGame();
  bool haveLine = !newFile || readNextLine();
  while (haveLine) {
    if (!prepareLine()) {
      buffers.endOfInput = 0;
      break;
    }
    if (!takeHeaderBlockLine()) readCharacters();
    if (error_) break;
    haveLine = readNextLine();
  }
  if (!haveLine) buffers.endOfInput = 1;
  finishGame();
  return buffers.endOfInput;
}

void GameTextReader::startGame() {
  clearComment();
  header_ = ImportHeaderType{};
  header_.result = kImportNoResult;
  buffers.historyCount = 0;
  eSetupInitialBoard(board_);
  side_ = board88::kWhite;
  if (addMove_) generateLegalMoves();
  state_ = protocol_.headerBlock ? kInHeaderBlock : kBetweenWords;
}

bool GameTextReader::readNextLine() {
  buffers.line.clear();
  if (!getLine_(buffers.line)) {
    buffers.line.clear();
    return false;
  }
  ++buffers.lineCounter;
  return true;
}

bool GameTextReader::prepareLine() {
  std::string& line = buffers.line;
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.pop_back();
  if (!line.empty() && line[0] == '%') line.clear();
  if (plies_ > 0 && NewGameFound(line.c_str(), state_, false)) return false;
  if (protocol_.pgn && line.size() > kCommentColumn && line[kCommentColumn - 1] == ' ') line[kCommentColumn - 1] = ';';
  if (protocol_.tolerant)
    for (char& c : line)
      if (c == '\0') c = ' ';
  return true;
}

bool GameTextReader::takeHeaderBlockLine() {
  if (!protocol_.headerBlock) return false;
  if (buffers.line.empty()) {
    if (state_ == kInHeaderBlock) {
      state_ = kBetweenWords;
      return true;
    }
    if (!protocol_.pgn) {
      state_ = kInHeaderBlock;
      return true;
    }
    return false;
  }
  if (state_ != kInHeaderBlock) return false;
  if (const std::size_t nul = buffers.line.find('\0'); nul != std::string::npos) {
    unreadableNul(nul);
    return true;
  }
  addStrToComment(buffers.line.c_str());
  addCharToComment('\n');
  return true;
}

// The end of the line is read as a NUL character.
void GameTextReader::readCharacters() {
  const std::string& line = buffers.line;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    const bool nulInside = i < line.size() && line[i] == '\0';
    // A NUL inside the line ends what is being read, as a blank would, and
    // is then refused.
    const char c = nulInside ? ' ' : (i < line.size() ? line[i] : '\0');
    column_ = static_cast<int>(i) + 1;
    while (!readInState(c) && !error_) {
    }
    if (!error_ && nulInside) unreadableNul(i);
    if (error_) {
      errorColumn_ = column_;
      return;
    }
  }
  endLine();
}

void GameTextReader::unreadableNul(std::size_t at) {
  error_ = kImportErrorUnexpectedCharacter;
  column_ = static_cast<int>(at) + 1;
  errorColumn_ = column_;
}

void GameTextReader::endLine() {
  if (state_ == kInComment) {
    addStrToComment(piece_.text().c_str());
    piece_.clear();
  }
  if (buffers.commentLength > 0) addCharToComment('\n');
}

void GameTextReader::finishGame() {
  if (buffers.commentLength > 0) flushComment(plies_ - 1);
  if (!header_.title[0]) BuildCustomTitle(header_);
  if (addMove_) handOutMoves(buffers.historyCount, false);
}

bool GameTextReader::readInState(char c) {
  switch (state_) {
    case kBetweenWords: return betweenWords(c);
    case kInMoveWord: return inMoveWord(c);
    case kInMoveNumber: return inMoveNumber(c);
    case kInResult: return inResult(c);
    case kInComment: return inComment(c);
    case kAfterMove: return afterMove(c);
    case kAfterMoveNumber: return afterMoveNumber(c);
    case kInGlyph:
      if (c != '\0' && std::strchr("!?/-=#", c)) return true;
      state_ = kAfterMove;  // the glyph is dropped
      return false;
    case kInNumericGlyph:
      if (isDigit(c)) return true;
      state_ = kBetweenWords;
      return false;
    default:  // the header-block state reads no characters
      state_ = kBetweenWords;
      return false;
  }
}

bool GameTextReader::betweenWords(char c) {
  if (isCommentOpener(c)) openComment(c);
  else if (c >= '1' && c <= '9') startPiece(kInMoveNumber, c);
  else if (c == '0' || c == '*') startPiece(kInResult, c);
  else if (isMoveLetter(c) || (protocol_.dashMoves && c == '-')) startPiece(kInMoveWord, c);
  else if (c == '$') state_ = kInNumericGlyph;
  else if (isSeparator(c)) {
    if (protocol_.tolerant && buffers.commentLength > 0) addCharToComment(c);
  } else if (isSign(c)) unreadable(kImportErrorSignBetweenWords, c);
  else unreadable(kImportErrorUnexpectedCharacter, c);
  return true;
}

bool GameTextReader::inMoveWord(char c) {
  if (isMoveLetter(c) || isDigit(c) || c == '+' || c == '.' || c == '-' || c == '=' || c == '/') {
    piece_.add(c);
    return true;
  }
  takeMoveWord(piece_.text());
  return false;
}

bool GameTextReader::inMoveNumber(char c) {
  // "10." and the like, and "1-0" or "1/2-1/2", are result text.
  if (c == '-' || c == '/' || (c == '.' && piece_.last() == '0')) {
    piece_.add(c);
    state_ = kInResult;
    return true;
  }
  if (isDigit(c)) {
    piece_.add(c);
    if (piece_.length() == 4) state_ = kInMoveWord;  // an international-notation move
    return true;
  }
  takeMoveNumber();
  return false;
}

bool GameTextReader::inResult(char c) {
  if (isZeroCastling() && (c == '+' || c == '?')) {
    // Castling with zeros and a check sign, read with the move, or with a
    // glyph, read after it.
    if (c == '+') state_ = kInMoveWord;
    else takeMoveWord(piece_.text());
    return false;
  }
  if (isDigit(c) || (c != '\0' && std::strchr("-/.*?", c))) {
    piece_.add(c);
    return true;
  }
  takeResult();
  return false;
}

bool GameTextReader::inComment(char c) {
  const char closer = closerOf(opener_);
  if (c == '\0') {
    if (closer == '\0') {  // the comment ends with its line
      addStrToComment(piece_.text().c_str());
      piece_.clear();
      state_ = kBetweenWords;
    }
    return true;
  }
  if (c == closer && nesting_ == 0) {
    addStrToComment(piece_.text().c_str());
    piece_.clear();
    state_ = kBetweenWords;
    return true;
  }
  if (c == closer) --nesting_;
  else if (c == opener_ && closer != '\0' && closer != opener_) ++nesting_;
  piece_.add(c);
  return true;
}

bool GameTextReader::afterMove(char c) {
  if (isSeparator(c)) state_ = kBetweenWords;
  else if (isMoveLetter(c) || isDigit(c) || isSign(c)) startPiece(kInMoveWord, c);
  else if (c == '!' || c == '?' || c == '#') state_ = kInGlyph;
  else unreadable(kImportErrorUnexpectedCharacter, c);
  return true;
}

bool GameTextReader::afterMoveNumber(char c) {
  if (isSeparator(c)) state_ = kBetweenWords;
  else if (isMoveLetter(c) || isDigit(c) || isSign(c)) startPiece(kInMoveWord, c);
  else unreadable(kImportErrorUnexpectedCharacter, c);
  return true;
}

void GameTextReader::startPiece(int state, char c) {
  piece_.clear();
  piece_.add(c);
  state_ = state;
}

void GameTextReader::openComment(char opener) {
  opener_ = opener;
  nesting_ = 0;
  piece_.clear();
  state_ = kInComment;
}

// Text that cannot be read: comment text when tolerant, else the error.
void GameTextReader::unreadable(std::int16_t code, char c) {
  if (!protocol_.tolerant) {
    error_ = code;
    return;
  }
  addCharToComment(c);
  state_ = kBetweenWords;
}

void GameTextReader::takeMoveWord(std::string word) {
  if (!addMove_) {
    ++plies_;
    state_ = kAfterMove;
    return;
  }
  if (protocol_.dashMoves && word[0] == '-') {
    if (buffers.commentLength > 0) flushComment(plies_ - 2);
    passMove();
    state_ = kAfterMove;
    return;
  }
  const std::string typed = word;
  eCaseifyParseStr(word.data(), kind_);
  int index = buffers.legalCount;
  bool found = false;
  if (protocol_.uniqueMatch) {
    int matchCount = 0;
    int fullMatch = 0;
    found = eFindMatchingMoves(word.c_str(), board_, buffers.legal, buffers.legalCount, kind_, nullptr, &matchCount,
                               &index, &fullMatch) == 1 &&
            fullMatch;
  } else {
    found = eFindFirstMatchingMove(word.c_str(), board_, buffers.legal, buffers.legalCount, kind_, &index) == 1;
  }
  if (!found) {
    if (!protocol_.tolerant) {
      error_ = kImportErrorUnknownMove;
      return;
    }
    addStrToComment(typed.c_str());
    state_ = kBetweenWords;
    return;
  }
  if (buffers.historyCount == kImportHistoryLimit) {
    error_ = kImportErrorTooLong;
    return;
  }
  playMove(buffers.legal[index]);
  state_ = kAfterMove;
}

void GameTextReader::playMove(const CHESSMOVE& legalMove) {
  CHESSMOVE move = legalMove;
  eMakeMove(move, board_);
  buffers.history[buffers.historyCount++] = move;
  side_ ^= board88::kColourMask;
  generateLegalMoves();
  ++plies_;
  if (buffers.commentLength > 0) flushComment(plies_ - 2);
}

// A dash move is counted but not played: the side to move passes.
void GameTextReader::passMove() {
  side_ ^= board88::kColourMask;
  generateLegalMoves();
  ++plies_;
}

void GameTextReader::takeMoveNumber() {
  const int number = std::atoi(piece_.text().c_str());
  if (number == plies_ / 2 + 1) {
    if (buffers.commentLength > 0) flushComment(plies_ - 1);
    state_ = kAfterMoveNumber;
    return;
  }
  if (!protocol_.tolerant) {
    error_ = kImportErrorMoveNumber;
    return;
  }
  addStrToComment(piece_.text().c_str());
  state_ = kBetweenWords;
}

void GameTextReader::takeResult() {
  if (isZeroCastling()) {
    takeMoveWord(piece_.text());
    return;
  }
  state_ = kBetweenWords;
  if (piece_.is("1-0")) header_.result = kImportWhiteWon;
  else if (piece_.is("0-1")) header_.result = kImportBlackWon;
  else if (piece_.is("1/2-1/2") || piece_.is("0.5-0.5")) header_.result = kImportDrawn;
}

void GameTextReader::generateLegalMoves() {
  eGenerateOnlyLegalMoves(board_, buffers.legal, buffers.legalCount, side_);
}

void GameTextReader::flushComment(int moveIndex) {
  char* comment = buffers.comment;
  if (moveIndex < 0) ProcessHeading(comment, header_);
  if (!putComment_ || !addMove_) {
    clearComment();
    return;
  }
  for (char* c = comment; *c; ++c)
    if (*c == '\n' || *c == '\r') *c = ' ';
  std::size_t length = std::strlen(comment);
  while (length > 0 && comment[length - 1] == ' ') comment[--length] = '\0';
  std::size_t first = 0;
  while (comment[first] == ' ') ++first;
  handOutMoves(moveIndex, protocol_.dashMoves && handedOut_ > 0);
  const char* text = comment + first;
  const int result = moveIndex >= 0 && header_.result == kImportNoResult ? CalcGameResult(text, moveIndex)
                                                                         : kImportNoResult;
  if (result != kImportNoResult) header_.result = static_cast<std::int16_t>(result);
  else if (*text) putComment_(text);
  clearComment();
}

void GameTextReader::handOutMoves(int moveIndex, bool onlyNext) {
  while (handedOut_ < buffers.historyCount && handedOut_ <= moveIndex) {
    addMove_(buffers.history[handedOut_++]);
    if (onlyNext) return;
  }
}

}  // namespace

int eImportGame(int kind, ImportHeaderType& header, const ImportProtocolType& protocol, int newFile,
                const ImportGetLine& getLine, const ImportPutComment& putComment, const ImportAddMove& addMove,
                std::int16_t& error, int& lineNumber, int& column, std::string* errorLine) {
  if (newFile) buffers.lineCounter = 0;
  GameTextReader reader(kind, header, protocol, getLine, putComment, addMove);
  const int exhausted = reader.read(newFile != 0);
  error = reader.error();
  if (error) {
    lineNumber = buffers.lineCounter;
    column = reader.errorColumn();
    if (errorLine) *errorLine = buffers.line;
  }
  return exhausted;
}
