// The FEN reader and the move-text matcher.
#include "move_text_reading.h"

#include <climits>
#include <cstring>
#include <utility>

#include "chess_rules.h"
#include "move_notation.h"

using namespace board88;

// Reads a FEN text into a board and finds the moves of a list that a typed or whole move text
// stands for. eForsytheToBoard cuts a copy of the text into fields and passes them in order to the
// placement, castling and en passant readers, the later ones relying on the board the placement
// reader left. Move text is not parsed: FindMatchingMoves takes the punctuation style from
// punctuationOf, writes the list's entries out in that style and compares strings.
// eProcessMoveChar runs it after a key and takes back a character that fits nothing.
const char ForsytheSymbols[7] = "KQRBNP";

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isFileLetter(char c) { return c >= 'a' && c <= 'h'; }
char toUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char toLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Splits a text in place at blanks, one field per call; null when none is left.
class FieldReader {
 public:
  explicit FieldReader(char* text) : next_(text) {}
  const char* next() {
    while (*next_ == ' ') ++next_;
    if (!*next_) return nullptr;
    char* field = next_;
    while (*next_ && *next_ != ' ') ++next_;
    // The blank becomes the field's terminator and next_ moves past it. At the end of the text
    // next_ stays on the final null, so further calls keep returning null.
    if (*next_) *next_++ = '\0';
    return field;
  }

 private:
  char* next_;
};

// Boards hold at most one king a side (the state cells keep one square for
// each) and no pawn on the first or last rank: other placements are refused.
int readPlacement(const char* field, Board88Type& board) {
  eInitializeBoard(board);
  int row = 0;
  int file = 0;
  bool kingPlaced[2] = {false, false};
  for (const char* c = field; *c; ++c) {
    if (*c == '/') {
      ++row;
      file = 0;
    } else if (isDigit(*c) && isDigit(c[1])) {
      // A two-digit count of empty squares spans whole ranks; the "/" after
      // it completes the skip.
      const int emptySquares = (*c - '0') * 10 + (c[1] - '0');
      // "16" at row 1 adds 16 / 8 - 1 = 1, and the "/" after it makes row 3: two ranks skipped. A
      // count below 8, such as "07", adds -1, which is why a negative row is tested for below.
      row += emptySquares / 8 - 1;
      ++c;
    } else if (isDigit(*c)) {
      file += *c - '0';
    } else {
      // Tested only when a piece is put down, so file 8 after a full rank is no error when a "/"
      // or the end follows.
      if (row < 0 || row > 7 || file < 0 || file > 7) return kForsythePlacementError;
      const char* symbol = std::strchr(ForsytheSymbols, toUpper(*c));
      if (!symbol || !*symbol) return kForsythePieceLetterError;
      const auto kind = static_cast<std::uint8_t>(symbol - ForsytheSymbols);
      if (kind == kPawn && (row == 0 || row == 7)) return kForsythePlacementError;
      const std::uint8_t colour = toUpper(*c) == *c ? kWhite : kBlack;
      // exchange stores true and returns the old value, so a side's first king passes and its
      // second is refused.
      if (kind == kKing && std::exchange(kingPlaced[colour == kBlack], true)) return kForsythePlacementError;
      board[squareAt(row, file)] = colour | kind;
      ++file;
    }
  }
  eCharacterizeBoard(board);
  return kForsytheOk;
}

int readCastling(const char* field, Board88Type& board) {
  // The rights in the cell after readPlacement are the most the field may claim. It can narrow
  // them but not add to them, and on an error the cell stays as it was.
  const std::uint8_t allowed = board[kCastlingCell];
  std::uint8_t rights = 0;
  for (const char* c = field; *c && *c != '-'; ++c) {
    const char* const letters = "KQkq";
    const char* letter = std::strchr(letters, *c);
    if (!letter || !*letter) return kForsytheCastlingLetterError;
    // The place in "KQkq" gives the bit, so "Kq" yields 1 | 8 = 9.
    const auto right = static_cast<std::uint8_t>(1 << (letter - letters));
    if (!(allowed & right)) return kForsytheCastlingRightError;
    rights |= right;
  }
  board[kCastlingCell] = rights;
  return kForsytheOk;
}

// The field names the square passed over; the board keeps the square of the
// pawn that advanced, one rank beyond it.
int readEnPassant(const char* field, Board88Type& board) {
  if (std::strcmp(field, "-") == 0) return kForsytheOk;
  if (!isFileLetter(field[0]) || (field[1] != '3' && field[1] != '6') || field[2]) return kForsytheEnPassantError;
  const bool whitePawn = field[1] == '3';
  // Row 0 is the eighth rank, so "e3" expects a white pawn on e4 (row 4) and "e6" a black one on
  // e5 (row 3).
  const int pawnSquare = squareAt(whitePawn ? 4 : 3, field[0] - 'a');
  if (board[pawnSquare] != ((whitePawn ? kWhite : kBlack) | kPawn)) return kForsytheEnPassantError;
  board[kEnPassantCell] = static_cast<std::uint8_t>(pawnSquare);
  return kForsytheOk;
}

int readNumber(const char* field) {
  const bool negative = *field == '-';
  if (negative || *field == '+') ++field;
  long long value = 0;
  // Stopping once the value passes INT_MAX keeps a long run of digits from overflowing the long
  // long. Text without digits gives 0, which eForsytheToBoard turns into move 1.
  for (; isDigit(*field) && value <= INT_MAX; ++field) value = value * 10 + (*field - '0');
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(negative ? -value : value);
}

// The marks the text itself shows decide the punctuation candidates are
// written with, so that "exd5", "ed", "e7-e8=Q", "O-O", "0-0+" and "Qxf7#"
// each find their moves.
PunctuationType punctuationOf(const char* text, int kind) {
  PunctuationType punctuation = NoPunctuation;
  punctuation.promotion = 1;
  punctuation.castling = kind == kInternational ? 0 : 1;
  if (kind >= 0 && kind < kNotationKindCount) punctuation.promotionCase = DefaultPunctuation[kind].promotionCase;
  const bool hasX = std::strchr(text, 'x');
  if (kind == kDescriptive && hasX && std::strchr(text, 'E')) punctuation.enPassant = 3;
  bool hasDot = false;
  for (const char* c = text; *c; ++c) {
    switch (*c) {
      case '-': punctuation.separator = 1; break;
      case 'x':
        punctuation.capture = 1;
        if (kind != kDescriptive && isFileLetter(c[1]) && c[2] >= '1' && c[2] <= '8' && (c[3] == 'e' || c[3] == 'E'))
          punctuation.enPassant = 1;
        break;
      case 'X': punctuation.capture = 1; break;
      case '.': hasDot = true; break;
      case '=': punctuation.promotion = 2; break;
      case '0':
        if (kind != kInternational) punctuation.castling = 2;
        break;
      case '+':
        punctuation.check = 1;
        // In "++" the first sign sees the second and sets the mate style; a single "+" leaves mate
        // alone, which FindMatchingMoves relies on.
        if (c[1] == '+') punctuation.mate = 1;
        break;
      case '#': punctuation.mate = 2; break;
      default: break;
    }
  }
  // Done after the loop so that a dot wins: "exd6e.p." gets 1 from its "x" and then 2 here.
  if (hasDot) punctuation.enPassant = kind == kDescriptive ? 4 : 2;
  if (kind == kCoordinate && !std::strchr(text, 'O') && !std::strchr(text, '0')) punctuation.castling = 0;
  return punctuation;
}

// Writes through all three pointers without a test, so callers of eProcessMoveChar must supply
// them, while FindMatchingMoves accepts null for each.
void clearResults(int* matchCount, int* firstIndex, int* fullMatch) {
  *matchCount = 0;
  *firstIndex = 0;
  *fullMatch = 0;
}

void writeMatchedSquares(const CHESSMOVE* list, int count, const std::uint8_t* matched, char* squares) {
  bool marked[128] = {};
  for (int i = 0; i < count; ++i) {
    if (!matched[i]) continue;
    marked[list[i].from & 0x7F] = true;
    marked[list[i].to & 0x7F] = true;
  }
  int length = 0;
  // Walking the marks instead of the moves names a square once even when several moves share it.
  // That bounds the text at 64 names of two characters and the terminator, the 129 bytes of
  // kMatchSquaresSize.
  for (int square = 0; square < 120; ++square) {
    if (!onBoard(square) || !marked[square]) continue;
    eSquareName(square, squares + length);
    length += 2;
  }
  squares[length] = '\0';
}

}  // namespace

int eForsytheToBoard(const char* text, Board88Type& board, std::uint8_t& side, int& moveNumber) {
  if (!text) text = "";
  // Looks at no more than one character beyond the limit, enough to tell a text that is too long
  // from one that just fits. A refusal here leaves board, side and moveNumber untouched.
  const std::size_t length = strnlen(text, kForsytheTextLimit + 1);
  if (length > kForsytheTextLimit) return kForsythePlacementError;
  char copy[kForsytheTextLimit + 1];
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  FieldReader fields(copy);

  const char* field = fields.next();
  if (const int error = readPlacement(field ? field : "", board)) return error;
  side = kWhite;
  if (!(field = fields.next())) return kForsytheOk;
  if (std::strcmp(field, "w") == 0 || std::strcmp(field, "W") == 0) side = kWhite;
  else if (std::strcmp(field, "b") == 0 || std::strcmp(field, "B") == 0) side = kBlack;
  else return kForsytheSideError;
  if (!(field = fields.next())) return kForsytheOk;
  if (const int error = readCastling(field, board)) return error;
  if (!(field = fields.next())) return kForsytheOk;
  if (const int error = readEnPassant(field, board)) return error;
  if (!(field = fields.next())) return kForsytheOk;  // the half-move clock is not kept
  // Reached only when the half-move field is present; a shorter text leaves the caller's
  // moveNumber as it was.
  moveNumber = 1;
  if (!(field = fields.next())) return kForsytheOk;
  const int number = readNumber(field);
  moveNumber = number > 0 ? number : 1;
  return kForsytheOk;
}

char CaseifyParseChar(char c, int kind) {
  switch (kind) {
    case kShortAlgebraic:
    case kFigurineAlgebraic:
    case kLongAlgebraic:
      // Letters a to h keep their case because it carries meaning: "b" is a file and "B" a bishop.
      // Other letters go to upper case, so "nf3" becomes "Nf3", except "x" and "p", which go to
      // lower case.
      if (isFileLetter(c) || (c >= 'A' && c <= 'H')) return c;
      if (c == 'x' || c == 'X' || c == 'p' || c == 'P') return toLower(c);
      return toUpper(c);
    case kDescriptive: {
      const char lower = toLower(c);
      // "p-k4" becomes "P-K4" while "ch" stays small. An "e" turns into "E", the form
      // punctuationOf looks for in descriptive text.
      return lower == 'c' || lower == 'h' || lower == 'x' ? lower : toUpper(c);
    }
    case kCoordinate:
      // Castling is typed with either case of the letter O.
      return c == 'o' || c == 'O' ? 'O' : toLower(c);
    default: return c;
  }
}

char* eCaseifyParseStr(char* text, int kind) {
  for (char* c = text; *c; ++c) *c = CaseifyParseChar(*c, kind);
  return text;
}

int FindMatchingMoves(const char* text, const Board88Type& board, const CHESSMOVE* list, int count, int kind,
                      std::uint8_t* matched, int* matchCount, bool firstOnly, int* firstIndex, bool exact,
                      int* fullMatch) {
  const PunctuationType punctuation = punctuationOf(text, kind);
  const std::size_t length = std::strlen(text);
  const int lastLevel = kind > kFigurineAlgebraic ? 1 : INT_MAX;
  int matches = 0;
  int first = count;
  int whole = 0;
  // A negative count must not reach memset, where it would convert to a huge size.
  if (matched) std::memset(matched, 0, static_cast<std::size_t>(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) {
    // Skipped entries still use up their index, so matched and *firstIndex refer to the whole
    // list.
    if (list[i].flags & moveflags::kLeavesKingAttacked) continue;
    // A move matches when some level's text equals the text (or, typing,
    // begins with it); the text is whole when some level's text is exactly it.
    char written[kMoveTextSize];
    bool prefix = false;
    bool equal = false;
    // A mate is a check as well: a text that marks it with "+" alone finds
    // it written with the check sign.
    CHESSMOVE entry = list[i];
    if (punctuation.check && !punctuation.mate) entry.flags &= static_cast<std::uint16_t>(~moveflags::kMate);
    // Levels are tried until one equals the text or the notation returns an empty string, which is
    // what ends the loop for kinds without a fixed last level. A prefix match does not stop it,
    // since a later level may still be equal.
    for (int level = 1; level <= lastLevel && !equal; ++level) {
      eNotateSpecMove(board, &entry, 0, kind, punctuation, level, written);
      if (!written[0]) break;
      equal = std::strcmp(written, text) == 0;
      prefix = prefix || std::strncmp(written, text, length) == 0;
    }
    if (!(exact ? equal : prefix)) continue;
    if (matches++ == 0) first = i;
    if (matched) matched[i] = 1;
    whole = equal;
    if (firstOnly) break;
  }
  if (matchCount) *matchCount = matches;
  if (firstIndex) *firstIndex = first;
  if (fullMatch) *fullMatch = whole;
  return matches;
}

int eFindFirstMatchingMove(const char* text, const Board88Type& board, const CHESSMOVE* list, int count, int kind,
                           int* firstIndex) {
  return FindMatchingMoves(text, board, list, count, kind, nullptr, nullptr, true, firstIndex, true, nullptr);
}

int eFindMatchingMoves(const char* text, const Board88Type& board, const CHESSMOVE* list, int count, int kind,
                       std::uint8_t* matched, int* matchCount, int* firstIndex, int* fullMatch) {
  return FindMatchingMoves(text, board, list, count, kind, matched, matchCount, false, firstIndex, true, fullMatch);
}

void eProcessMoveChar(char* text, std::size_t capacity, int key, const Board88Type& board, const CHESSMOVE* list,
                      int count, int kind, bool wantSquares, int* matchCount, char* squares, int* firstIndex,
                      int* fullMatch, int* rejected) {
  constexpr int kBackspace = 8;
  constexpr int kReturn = 13;
  if (squares) squares[0] = '\0';
  *rejected = 0;
  clearResults(matchCount, firstIndex, fullMatch);
  if (!text || capacity == 0) return;
  // Ends the caller's buffer by force, so strlen stays inside it whatever it held.
  text[capacity - 1] = '\0';
  std::size_t length = std::strlen(text);
  // matched below has kMoveListCapacity entries, and FindMatchingMoves clears and fills count of
  // them.
  if (count > kMoveListCapacity) count = kMoveListCapacity;

  bool appended = false;
  if (key == kBackspace) {
    if (length == 0) return;
    text[--length] = '\0';
  } else if (key != kReturn && key != 0) {
    // Room is needed for the character and its terminator: with a capacity of 8, a text of 7 is
    // full.
    if (length + 1 >= capacity) {
      *rejected = 1;
      return;
    }
    char c = CaseifyParseChar(static_cast<char>(key), kind);
    if (kind == kFigurineAlgebraic) {
      // Figurine moves are compared with the figurine character, so a typed piece letter is
      // swapped for the entry at the same position in eFigurineLabel.
      const char* letter = c >= 'A' && c <= 'Z' ? std::strchr(ePieceLabel, c) : nullptr;
      if (letter) c = static_cast<char>(eFigurineLabel[letter - ePieceLabel]);
    }
    text[length++] = c;
    text[length] = '\0';
    appended = true;
  }
  if (length == 0) return;

  std::uint8_t matched[kMoveListCapacity];
  const int matches =
      FindMatchingMoves(text, board, list, count, kind, matched, matchCount, false, firstIndex, false, fullMatch);
  // *fullMatch is set by hand for castling because the search reports it for the last match, and
  // "O-O" is only the beginning of "O-O-O". A refused return keeps the text and the match count.
  if (matches > 1 && key == kReturn) {
    // "O-O" and return: the two castlings match, king side comes first.
    if (matches == 2 && (list[*firstIndex].flags & moveflags::kCastleKingSide)) {
      *matchCount = 1;
      *fullMatch = 1;
    } else {
      *rejected = 1;
    }
  }
  if (matches == 0) {
    *rejected = 1;
    // Only a character added by this call is taken off; after backspace, return or key 0 the text
    // stays as it is.
    if (appended) text[--length] = '\0';
    return;
  }
  if (wantSquares && squares) writeMatchedSquares(list, count, matched, squares);
}
