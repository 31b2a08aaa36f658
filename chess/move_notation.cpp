// Writers of the six notation kinds, the least sufficient disambiguation and
// move sequences.
#include "move_notation.h"

#include <cstdio>
#include <cstring>

#include "chess_rules.h"
#include "chess_rules_internal.h"

using namespace board88;

// Style 0 drops a mark: no capture sign, separator, promotion, en passant, check or mate text.
// With castling 0, coordinate notation writes the king's squares and the algebraic and descriptive
// writers write nothing.
const PunctuationType NoPunctuation = {0, 0, 0, 0, 0, 0, 0, 0};
// Indexed directly by notation kind, so the rows must stay in the order of the kind constants.
const PunctuationType DefaultPunctuation[kNotationKindCount] = {
    {0, 1, 1, 2, 1, 1, 2, 1},  // short algebraic
    {1, 1, 3, 2, 1, 2, 3, 1},  // descriptive
    {0, 1, 1, 2, 1, 1, 2, 1},  // figurine algebraic
    {1, 1, 1, 2, 1, 1, 2, 0},  // coordinate
    {1, 1, 1, 2, 1, 1, 2, 1},  // long algebraic
    {0, 0, 0, 0, 0, 0, 0, 0},  // international
};

// Indexed by language, then by piece kind. Each text needs exactly six letters and a NUL, because
// eSetNotationLanguage copies all seven bytes over ePieceLabel.
const char ePieceLabelLanguage[kNotationLanguageCount][7] = {"KQRBNP", "KDTLSB", "RDTACP",
                                                             "RDTFCP", "KDTLPP", "KDHBRP"};
const char ePieceColorLanguage[kNotationLanguageCount][3] = {"BW", "SW", "  ", "NB", "  ", "  "};
char ePieceLabel[7] = "KQRBNP";
char ePieceColor[3] = "BW";
const unsigned char eFigurineLabel[6] = {0x8B, 0x89, 0x88, 0x86, 0x87, 0xFD};

// Names are stored in capitals, since the search folds only the caller's text. One language may
// have several names, as GERMAN and DEUTSCH do.
const LanguageSearchEntry LanguageSearch[] = {
    {kEnglish, "ENGLISH"}, {kGerman, "GERMAN"},   {kSpanish, "SPANISH"}, {kFrench, "FRENCH"},
    {kDutch, "DUTCH"},     {kIcelandic, "ICELANDIC"}, {kGerman, "DEUTSCH"}, {kFrench, "FRANCIAS"},
    {kEnglish, ""},
};

namespace {

// Changes together with ePieceLabel and ePieceColor. The writers read the labels, not this index,
// so setting it alone would not change any notation.
int currentLanguage = kEnglish;

// Writes a NUL-terminated text into a fixed buffer, dropping what does not fit.
class TextWriter {
 public:
  TextWriter(char* out, std::size_t capacity) : out_(out), capacity_(capacity) {
    if (capacity_) out_[0] = '\0';
  }
  static TextWriter appendingTo(char* out, std::size_t capacity) {
    // Resumes at the existing NUL, so the buffer must already hold terminated text.
    TextWriter writer(out, capacity, std::strlen(out));
    return writer;
  }
  void put(char c) {
    // One byte is kept back for the NUL: a capacity of 8 takes 7 characters. A capacity of 0 makes
    // this true at once, and nothing is written.
    if (length_ + 1 >= capacity_) return;
    out_[length_++] = c;
    out_[length_] = '\0';
  }
  void put(const char* text) {
    while (*text) put(*text++);
  }
  std::size_t length() const { return length_; }

 private:
  TextWriter(char* out, std::size_t capacity, std::size_t length) : out_(out), capacity_(capacity), length_(length) {}
  char* out_;
  std::size_t capacity_;
  std::size_t length_ = 0;
};

bool isCapture(const CHESSMOVE& move) { return move.flags & moveflags::kCapture; }
bool isCastling(const CHESSMOVE& move) { return move.flags & moveflags::kCastle; }
bool isPromotion(const CHESSMOVE& move) { return move.flags & moveflags::kPromotion; }
// The masked bits are the piece kind itself, without a shift, and can index the label tables.
int promotionKind(const CHESSMOVE& move) { return move.flags & moveflags::kPromotionKindMask; }

char fileChar(int square) { return static_cast<char>('a' + fileOf(square)); }
// Row 0 is the eighth rank, so ranks count down as rows go up: row 4 gives '4', row 6 gives '2'.
char rankChar(int square) { return static_cast<char>('8' - rowOf(square)); }

void putSquare(TextWriter& text, int square) {
  text.put(fileChar(square));
  text.put(rankChar(square));
}

// The piece letter of a kind in the current language, or its figurine.
char pieceLetter(int kind, bool figurine) {
  if (kind < 0 || kind > kPawn) return '?';
  return figurine ? static_cast<char>(eFigurineLabel[kind]) : ePieceLabel[kind];
}

void putEnPassant(TextWriter& text, const CHESSMOVE& move, const PunctuationType& punctuation) {
  static const char* const kStyles[] = {"", "ep", "e.p.", "EP", "E.P."};
  if ((move.flags & moveflags::kEnPassant) && punctuation.enPassant < 5) text.put(kStyles[punctuation.enPassant]);
}

void putPromotion(TextWriter& text, const CHESSMOVE& move, const PunctuationType& punctuation, bool figurine) {
  // Style 1 writes the bare piece letter, style 2 puts '=' before it; other values write nothing.
  if (!isPromotion(move) || punctuation.promotion == 0 || punctuation.promotion > 2) return;
  if (punctuation.promotion == 2) text.put('=');
  char letter = pieceLetter(promotionKind(move), figurine);
  // Letters turn to lower case unless promotionCase is 1. Figurine codes are no letters and must
  // pass unchanged.
  if (!figurine && punctuation.promotionCase != 1 && letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
  text.put(letter);
}

void putMarks(TextWriter& text, std::uint16_t flags, const PunctuationType& punctuation) {
  static const char* const kMateStyles[] = {"", "++", "#", " mate"};
  static const char* const kCheckStyles[] = {"", "+", "ch"};
  // Mate takes precedence: a move flagged with both mate and check gets just the mate mark, and no
  // check mark even if the mate style is empty.
  if (flags & moveflags::kMate) {
    if (punctuation.mate < 4) text.put(kMateStyles[punctuation.mate]);
  } else if ((flags & moveflags::kCheck) && punctuation.check < 3) {
    text.put(kCheckStyles[punctuation.check]);
  }
}

// Castling as "O-O" / "O-O-O" or "0-0" / "0-0-0" with its marks; false when
// the style writes castling as the king's squares.
bool putCastlingText(TextWriter& text, const CHESSMOVE& move, const PunctuationType& punctuation) {
  if (punctuation.castling != 1 && punctuation.castling != 2) return false;
  const char* const kingSide = punctuation.castling == 1 ? "O-O" : "0-0";
  const char* const queenSide = punctuation.castling == 1 ? "O-O-O" : "0-0-0";
  text.put(move.flags & moveflags::kCastleQueenSide ? queenSide : kingSide);
  putMarks(text, move.flags, punctuation);
  return true;
}

void writeCoordinate(TextWriter& text, const CHESSMOVE& move, const PunctuationType& punctuation) {
  // When the style has no castling text, the move falls through and is written by the king's
  // squares, such as e1-g1.
  if (isCastling(move) && putCastlingText(text, move, punctuation)) return;
  putSquare(text, move.from);
  // A capture with the capture sign switched off takes the separator like any other move.
  if (isCapture(move) && punctuation.capture) text.put('x');
  else if (punctuation.separator) text.put('-');
  putSquare(text, move.to);
  putEnPassant(text, move, punctuation);
  putPromotion(text, move, punctuation, false);
  putMarks(text, move.flags, punctuation);
}

void writeInternational(TextWriter& text, const CHESSMOVE& move, const PunctuationType& punctuation) {
  // Turns a file or rank counted from 0 into a digit from 1 to 8. From e2 to e4 is files 4 and 4,
  // ranks 1 and 3, hence "5254" without a separator.
  auto digit = [](int value) { return static_cast<char>('1' + value); };
  text.put(digit(fileOf(move.from)));
  text.put(digit(7 - rowOf(move.from)));
  if (isCapture(move) && punctuation.capture) text.put('x');
  else if (punctuation.separator) text.put('-');
  text.put(digit(fileOf(move.to)));
  // The target rank of a promotion is always the last one, so its digit is free to carry the piece
  // kind. From e7 to e8 with kind 1, the queen in the label tables, gives "5751".
  text.put(isPromotion(move) ? static_cast<char>('0' + promotionKind(move)) : digit(7 - rowOf(move.to)));
  putEnPassant(text, move, punctuation);
  putMarks(text, move.flags, punctuation);
}

// Short and figurine algebraic at one level; nothing when the level does not exist.
void writeAlgebraic(TextWriter& text, const Board88Type& board, const CHESSMOVE& move, int level,
                    const PunctuationType& punctuation, bool figurine) {
  // Castling needs no disambiguation and exists at level 1 alone.
  if (isCastling(move)) {
    if (level == 1) putCastlingText(text, move, punctuation);
    return;
  }
  const int kind = chessrules::kindOf(board[move.from]);
  const bool capture = isCapture(move);
  if (kind == kPawn) {
    // Level 1 writes a capture in full, as "exd5"; level 2 names just the two files, "exd", and
    // exists for captures only. Other levels leave the text empty, which tells
    // leastSufficientLevel that there are no more.
    if (level == 1) {
      if (capture) {
        text.put(fileChar(move.from));
        if (punctuation.capture) text.put('x');
      }
      putSquare(text, move.to);
    } else if (level == 2 && capture) {
      text.put(fileChar(move.from));
      if (punctuation.capture) text.put('x');
      text.put(fileChar(move.to));
    } else {
      return;
    }
    putPromotion(text, move, punctuation, figurine);
    putEnPassant(text, move, punctuation);
    putMarks(text, move.flags, punctuation);
    return;
  }
  // Level 2 adds the file, 3 the rank and 4 both: Nbd2, N1d2, Nb1d2. A side has one king, so
  // levels 2 and 3 write nothing for it, and the search for a sufficient level stops at 1.
  if (level < 1 || level > 4 || (kind == kKing && (level == 2 || level == 3))) return;
  text.put(pieceLetter(kind, figurine));
  if (level == 2 || level == 4) text.put(fileChar(move.from));
  if (level == 3 || level == 4) text.put(rankChar(move.from));
  if (capture && punctuation.capture) text.put('x');
  putSquare(text, move.to);
  putMarks(text, move.flags, punctuation);
}

// Descriptive square naming, from the mover's side.
char descriptiveRank(int square, std::uint8_t colour) {
  // Ranks are counted from the mover's own side: e2 is rank 2 for white (8 - 6), and e7 is rank 2
  // for black (1 + 1).
  return static_cast<char>('0' + (colour == kWhite ? 8 - rowOf(square) : rowOf(square) + 1));
}
char sideLetter(int square) { return ePieceLabel[fileOf(square) >= 4 ? kKing : kQueen]; }
// A file is named after the piece kind BackRank gives for it, in the letters of the current
// language.
char fileLetter(int square) { return ePieceLabel[BackRank[fileOf(square)]]; }
// The two centre files are those of the queen and king, where the side letter already names the
// file. Adding the file letter would write the same letter twice.
bool onCentreFile(int square) { return fileOf(square) == 3 || fileOf(square) == 4; }

// Builds a piece name of growing detail. For a white pawn on f4 in English, levels 1 to 8 give P,
// KP, P/4, BP, KBP, KP/4, BP/4 and KBP/4. A level or kind out of range writes nothing.
void putDescPieceName(TextWriter& text, int kind, std::uint8_t colour, int square, int level) {
  if (level < 1 || level > 8 || kind < 0 || kind > kPawn) return;
  const char letter = ePieceLabel[kind];
  const bool withRank = level == 3 || level >= 6;
  switch (level) {
    case 1:
    case 3: text.put(letter); break;
    case 2:
    case 6:
      text.put(sideLetter(square));
      text.put(letter);
      break;
    default: {  // 4, 5, 7, 8: the file named by its side or its piece
      const bool withSide = level == 5 || level == 8;
      if (onCentreFile(square)) {
        text.put(sideLetter(square));
      } else {
        if (withSide) text.put(sideLetter(square));
        text.put(fileLetter(square));
      }
      text.put(letter);
    }
  }
  if (withRank) {
    text.put('/');
    text.put(descriptiveRank(square, colour));
  }
}

// A pair of detail levels: `piece` for the moving piece, `target` for the captured piece or the
// destination square.
struct LevelPair {
  std::uint8_t piece;
  std::uint8_t target;
};

// Entry level - 1 belongs to a level, and the first sufficient one is used, so the order decides
// which text is preferred. For quiet moves, target 2 adds the side to the destination.
constexpr LevelPair kDescriptiveMovePattern[16] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}, {4, 1}, {4, 2},
                                                   {5, 1}, {5, 2}, {6, 1}, {6, 2}, {7, 1}, {7, 2}, {8, 1}, {8, 2}};
// Here both numbers are putDescPieceName levels. Level 4 is {1, 3}: the capturing piece stays bare
// and the captured one gets its rank, as in PxP/5.
constexpr LevelPair kDescriptiveCapPattern[48] = {
    {1, 1}, {2, 1}, {3, 1}, {1, 3}, {2, 3}, {3, 3}, {4, 1}, {1, 4}, {2, 4}, {4, 3}, {3, 4}, {4, 4},
    {5, 1}, {1, 5}, {2, 5}, {5, 3}, {3, 5}, {5, 4}, {4, 5}, {5, 5}, {6, 1}, {6, 3}, {6, 4}, {6, 5},
    {7, 1}, {1, 7}, {2, 7}, {7, 3}, {3, 7}, {7, 4}, {4, 7}, {7, 5}, {5, 7}, {6, 7}, {7, 7}, {8, 1},
    {1, 8}, {2, 8}, {8, 3}, {3, 8}, {8, 4}, {4, 8}, {8, 5}, {5, 8}, {6, 8}, {8, 7}, {7, 8}, {8, 8}};

void writeDescriptive(TextWriter& text, const Board88Type& board, const CHESSMOVE& move, int level,
                      const PunctuationType& punctuation) {
  if (isCastling(move)) {
    if (level == 1) putCastlingText(text, move, punctuation);
    return;
  }
  const std::uint8_t piece = board[move.from];
  const std::uint8_t colour = chessrules::colourOf(piece);
  const int kind = chessrules::kindOf(piece);
  if (isCapture(move)) {
    if (level < 1 || level > 48) return;
    const LevelPair pattern = kDescriptiveCapPattern[level - 1];
    const bool enPassant = move.flags & moveflags::kEnPassant;
    // A pawn taken en passant stands one row behind the target square: white capturing on e6 takes
    // the pawn on e5, 16 cells further on. The target itself is empty, so the captured kind cannot
    // be read from it.
    const int capturedSquare = enPassant ? (colour == kWhite ? move.to + 16 : move.to - 16) : move.to;
    const int capturedKind = enPassant ? kPawn : chessrules::kindOf(board[move.to]);
    putDescPieceName(text, kind, colour, move.from, pattern.piece);
    if (punctuation.capture) text.put('x');
    putDescPieceName(text, capturedKind, colour, capturedSquare, pattern.target);
    putPromotion(text, move, punctuation, false);
    putEnPassant(text, move, punctuation);
  } else {
    if (level < 1 || level > 16) return;
    const LevelPair pattern = kDescriptiveMovePattern[level - 1];
    putDescPieceName(text, kind, colour, move.from, pattern.piece);
    if (punctuation.separator) text.put('-');
    // The side letter is written when the level asks for it or when it is the whole name of a
    // centre file. For white, f3 is B3 with target 1 and KB3 with target 2, while e4 is K4 with
    // both.
    if (pattern.target == 2 || onCentreFile(move.to)) text.put(sideLetter(move.to));
    if (!onCentreFile(move.to)) text.put(fileLetter(move.to));
    text.put(descriptiveRank(move.to, colour));
    putPromotion(text, move, punctuation, false);
  }
  putMarks(text, move.flags, punctuation);
}

void writeSpecMove(TextWriter& text, const Board88Type& board, const CHESSMOVE& move, int kind,
                   const PunctuationType& punctuation, int level) {
  switch (kind) {
    case kShortAlgebraic: writeAlgebraic(text, board, move, level, punctuation, false); break;
    case kFigurineAlgebraic: writeAlgebraic(text, board, move, level, punctuation, true); break;
    case kDescriptive: writeDescriptive(text, board, move, level, punctuation); break;
    // Kinds that spell out both squares have a single level; higher ones leave the text empty.
    case kCoordinate:
      if (level == 1) writeCoordinate(text, move, punctuation);
      break;
    case kLongAlgebraic:
      if (level != 1) break;
      // Long algebraic is the coordinate form with a piece letter in front, as in Ng1-f3. Pawns
      // and castling get no letter.
      if (!isCastling(move) && chessrules::kindOf(board[move.from]) != kPawn)
        text.put(pieceLetter(chessrules::kindOf(board[move.from]), false));
      writeCoordinate(text, move, punctuation);
      break;
    case kInternational:
      if (level == 1) writeInternational(text, move, punctuation);
      break;
    default: break;
  }
}

// The least level at which list[index] reads differently from every other
// legal entry, compared without promotion signs, en-passant and check marks.
int leastSufficientLevel(const Board88Type& board, const CHESSMOVE* list, int count, int index, int kind,
                         const PunctuationType& punctuation) {
  PunctuationType comparison = punctuation;
  // The piece letter has to stay in the comparison: promotions to queen and rook on the same
  // square differ in nothing else. The marks cleared below depend on the style and must not decide
  // the level.
  comparison.promotion = 1;
  comparison.enPassant = 0;
  comparison.check = 0;
  comparison.mate = 0;
  char own[kMoveTextSize];
  char other[kMoveTextSize];
  // The loop needs no upper limit, because each writer leaves the text empty beyond its last
  // level.
  for (int level = 1;; ++level) {
    eNotateSpecMove(board, list, index, kind, comparison, level, own);
    // No further level exists, so the last one is returned even if it is still ambiguous. The
    // result is 0 when level 1 already writes nothing.
    if (!own[0]) return level - 1;
    bool distinct = true;
    for (int i = 0; i < count && distinct; ++i) {
      // A move that leaves its king attacked cannot be played, so its text need not be told apart.
      if (i == index || (list[i].flags & moveflags::kLeavesKingAttacked)) continue;
      eNotateSpecMove(board, list, i, kind, comparison, level, other);
      distinct = std::strcmp(own, other) != 0;
    }
    if (distinct) return level;
  }
}

}  // namespace

void eSetNotationLanguage(int language) {
  // An unknown language leaves the present one in force.
  if (language < 0 || language >= kNotationLanguageCount) return;
  currentLanguage = language;
  std::memcpy(ePieceLabel, ePieceLabelLanguage[language], sizeof ePieceLabel);
  std::memcpy(ePieceColor, ePieceColorLanguage[language], sizeof ePieceColor);
}

int eGetNotationLanguage() { return currentLanguage; }

int eLanguageStrToNotationLanguage(const char* name) {
  if (!name) return kEnglish;
  for (const LanguageSearchEntry* entry = LanguageSearch; entry->name[0]; ++entry) {
    const char* a = name;
    const char* b = entry->name;
    while (*a && *b && (*a == *b || (*a >= 'a' && *a <= 'z' && *a - 'a' + 'A' == *b))) ++a, ++b;
    // Both texts must end together, so a mere beginning such as "GER" does not match. A null or
    // unknown name falls back to English.
    if (!*a && !*b) return entry->language;
  }
  return kEnglish;
}

void eSquareName(int square, char* out) {
  out[0] = fileChar(square);
  out[1] = rankChar(square);
  out[2] = '\0';
}

char* eStrCatC(char* text, std::size_t capacity, char c) {
  TextWriter::appendingTo(text, capacity).put(c);
  return text;
}

// Copies from first up to and including last, at most max characters. The NUL comes on top, so out
// needs room for max + 1 bytes.
void eStrExtract(char* out, const char* first, const char* last, int max) {
  int length = 0;
  for (const char* c = first; c <= last && length < max; ++c) out[length++] = *c;
  out[length] = '\0';
}

// Skips groups in braces, nested ones included, and looks at the first character outside them.
// "{x}knight" becomes "{x}Knight"; if that character is no small letter, the text stays as it is.
char* eCapFirstChar(char* text) {
  int depth = 0;
  for (char* c = text; *c; ++c) {
    if (*c == '{') {
      ++depth;
    } else if (*c == '}') {
      --depth;
    } else if (depth == 0) {
      if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
      break;
    }
  }
  return text;
}

// Appends to existing text, so out must be terminated and hold kMoveTextSize bytes in total.
void MaybeAppendCheck(std::uint16_t flags, const PunctuationType& punctuation, char* out) {
  TextWriter text = TextWriter::appendingTo(out, kMoveTextSize);
  putMarks(text, flags, punctuation);
}

void NotateCoordinateMove(const CHESSMOVE& move, const PunctuationType& punctuation, char* out) {
  TextWriter text(out, kMoveTextSize);
  writeCoordinate(text, move, punctuation);
}

void NotateInternationalMove(const CHESSMOVE& move, const PunctuationType& punctuation, char* out) {
  TextWriter text(out, kMoveTextSize);
  writeInternational(text, move, punctuation);
}

void NotateAlgebraicMove(const Board88Type& board, const CHESSMOVE& move, int level,
                         const PunctuationType& punctuation, bool figurine, char* out) {
  TextWriter text(out, kMoveTextSize);
  writeAlgebraic(text, board, move, level, punctuation, figurine);
}

void NotateDescriptiveMove(const Board88Type& board, const CHESSMOVE& move, int level,
                           const PunctuationType& punctuation, char* out) {
  TextWriter text(out, kMoveTextSize);
  writeDescriptive(text, board, move, level, punctuation);
}

void DescPieceName(int kind, std::uint8_t colour, int square, int level, char* out) {
  TextWriter text(out, kMoveTextSize);
  putDescPieceName(text, kind, colour, square, level);
}

void eNotateSpecMove(const Board88Type& board, const CHESSMOVE* list, int index, int kind,
                     const PunctuationType& punctuation, int level, char* out) {
  TextWriter text(out, kMoveTextSize);
  writeSpecMove(text, board, list[index], kind, punctuation, level);
}

void NotateSingleMove(const Board88Type& board, const CHESSMOVE* list, int count, int index, int kind,
                      const PunctuationType& punctuation, int* specificity, char* out) {
  // NotateMove passes the index found by eFindMoveInList without testing it, so a move absent from
  // the legal list ends up here.
  if (index < 0 || index >= count) {
    std::strcpy(out, "XX");
    if (specificity) *specificity = 0;
    return;
  }
  const int level = leastSufficientLevel(board, list, count, index, kind, punctuation);
  // Written again with the caller's punctuation, since the level was chosen on texts without
  // check, mate and en passant marks.
  eNotateSpecMove(board, list, index, kind, punctuation, level, out);
  if (specificity) *specificity = level;
}

void eNotateSingleMove(const Board88Type& board, const CHESSMOVE* list, int count, int index, int kind,
                       const PunctuationType& punctuation, char* out) {
  NotateSingleMove(board, list, count, index, kind, punctuation, nullptr, out);
}

void NotateMove(const Board88Type& board, const CHESSMOVE& move, std::uint8_t colour, int kind, int* specificity,
                char* out) {
  // The kind also indexes DefaultPunctuation, so it has to be in range before anything else
  // happens.
  if (kind < kShortAlgebraic || kind > kInternational) {
    out[0] = '\0';
    return;
  }
  // These kinds have several levels and need the other legal moves for comparison. The text is
  // made from the generated entry, so its marks come from the generator's flags and not from the
  // caller's move.
  if (kind == kShortAlgebraic || kind == kDescriptive || kind == kFigurineAlgebraic) {
    CHESSMOVE legal[kMoveListCapacity];
    std::uint16_t count = 0;
    eGenerateOnlyLegalMoves(board, legal, count, colour);
    const int index = eFindMoveInList(move, legal, count);
    NotateSingleMove(board, legal, count, index, kind, DefaultPunctuation[kind], specificity, out);
    return;
  }
  // The remaining kinds need no move list. Their marks come from the flags the caller put in the
  // move, and specificity keeps its former value.
  eNotateSpecMove(board, &move, 0, kind, DefaultPunctuation[kind], 1, out);
}

void eNotateMove(const Board88Type& board, const CHESSMOVE& move, std::uint8_t colour, int kind, char* out) {
  NotateMove(board, move, colour, kind, nullptr, out);
}

void eNotateMoveReturnSpecificity(const Board88Type& board, const CHESSMOVE& move, std::uint8_t colour, int kind,
                                  int* specificity, char* out) {
  NotateMove(board, move, colour, kind, specificity, out);
}

// Writes moves first to n - 1 of a game, replaying it on a copy of the board. The board is the
// position before moves[0] with colour to move; the plies before first are played without being
// written.
void eMoveHistoryStr(const Board88Type& board, CHESSMOVE* moves, int n, int first, int pliesBefore,
                     std::uint8_t colour, std::uint8_t startColour, int kind, bool numbered, bool validate,
                     char* out, std::size_t outCapacity) {
  TextWriter text(out, outCapacity);
  if (validate) eValidateMoveFlags(board, colour, moves, n);
  Board88Type work = board;
  // Counts half-moves from a white first move, so a start by black adds one. With pliesBefore 0
  // and a black start, move 0 is numbered 1/2 + 1 = 1, written "1...", and move 1 gets 2/2 + 1 =
  // 2, written "2.".
  const int base = pliesBefore + (startColour == kBlack ? 1 : 0);
  for (int i = 0; i < n; ++i) {
    if (i >= first) {
      if (i > first) text.put(' ');
      char number[16];
      // White's moves each carry a number; a black move gets one only at the beginning of the
      // text, with three dots.
      if (numbered && colour == kWhite) {
        std::snprintf(number, sizeof number, "%d.", (base + i) / 2 + 1);
        text.put(number);
      } else if (numbered && i == first) {
        std::snprintf(number, sizeof number, "%d...", (base + i) / 2 + 1);
        text.put(number);
      }
      char move[kMoveTextSize];
      // The move has to be written before it is played, since the notation reads the piece from
      // its starting square.
      eNotateMove(work, moves[i], colour, kind, move);
      text.put(move);
    }
    // The generated record is played, so that castling, en passant and
    // promotion take effect even when the caller's flags are incomplete.
    CHESSMOVE legal[kMoveListCapacity];
    std::uint16_t count = 0;
    eGenerateOnlyLegalMoves(work, legal, count, colour);
    const int index = eFindMoveInList(moves[i], legal, count);
    // A move that is not legal here cannot be played, so the text ends with it: its own notation
    // has already been added, and later moves are dropped.
    if (index >= count) return;
    eMakeMove(legal[index], work);
    colour ^= kColourMask;
  }
}
