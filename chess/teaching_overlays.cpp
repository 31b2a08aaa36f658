// Coverage, the teaching square lists and the list sentences.
#include "teaching_overlays.h"

#include <cstring>

#include "board_attributes.h"
#include "chess_rules.h"
#include "diagram_commands.h"
#include "phrase_text.h"
#include "phrase_words.h"
#include "text_source.h"

using namespace board88;

namespace {

// Conjunction kinds of the list sentences.
constexpr int kConjunctionPinnedList = 7;
constexpr int kConjunctionPassedPawnList = 8;
constexpr int kConjunctionOwnPieceList = 11;
constexpr unsigned kSquareNameMessage = 105;

// Room for the list built inside one sentence.
constexpr std::size_t kListTextSize = 2048;

// Gives 0 for an empty square, which matches neither colour.
std::uint8_t colourOf(std::uint8_t piece) { return piece & kColourMask; }
int kindOf(std::uint8_t piece) { return piece & kKindMask; }
// The piece on a listed square; nothing for a square off the board.
std::uint8_t pieceOn(const Board88Type& board, int square) { return onBoard(square) ? board[square] : 0; }

// Enters from on every square the piece attacks, whether that square is empty or holds a piece of
// either colour, so protected pieces count too. Earlier entries are overwritten, so the caller's
// scan order decides whose square remains when several pieces cover the same one. The square from
// must hold a piece: an empty one would fall through to the sliding code below.
void coverFrom(const Board88Type& board, int from, std::uint8_t table[128]) {
  const std::uint8_t piece = board[from];
  const std::uint8_t colour = colourOf(piece);
  // Steps are added without regard to the board's edge, and the check here drops those that leave
  // it: a white pawn on a2 (96) gives 79, which is off the board, and 81, which is b3.
  auto cover = [&](int square) {
    if (onBoard(square)) table[square] = static_cast<std::uint8_t>(from);
  };
  switch (kindOf(piece)) {
    case kKnight:
      for (int d = 1; d <= 8; ++d) cover(from + KnightTravel[d]);
      return;
    case kKing:
      for (int d = 1; d <= 8; ++d) cover(from + Travel[d]);
      return;
    case kPawn:
      // Row 0 is rank 8, so White's pawns head for lower numbers: from e4 (68) the captures are 51
      // (d5) and 53 (f5). The square straight ahead is left out because a pawn cannot capture
      // there.
      cover(from + (colour == kWhite ? -17 : 15));
      cover(from + (colour == kWhite ? -15 : 17));
      return;
    default: break;
  }
  // Travel holds the straight directions at 1 to 4 and the diagonals at 5 to 8, so a rook walks
  // the first half, a bishop the second and a queen all eight.
  const int first = kindOf(piece) == kBishop ? 5 : 1;
  const int last = kindOf(piece) == kRook ? 4 : 8;
  const std::uint8_t enemyKing = (colour ^ kColourMask) | kKing;
  for (int d = first; d <= last; ++d) {
    for (int square = from + Travel[d]; onBoard(square); square += Travel[d]) {
      // Marked before the test for a blocker, so the first piece met is itself covered while the
      // squares behind it are not.
      cover(square);
      // The ray goes on through the enemy king, so the squares behind a king
      // in check count as covered.
      if (board[square] && board[square] != enemyKing) break;
    }
  }
}

char* squaresWith(const BoardAttrType& attr, std::uint16_t bits, char* out, std::size_t capacity) {
  PhraseText text(out, capacity);
  // The last square, h1, is 119, and the off-board numbers between the rows are skipped. One
  // matching bit is enough, so a square that carries several of the wanted flags is still named
  // once.
  for (int square = 0; square < 120; ++square)
    if (onBoard(square) && (attr[square].flags & bits)) text.putSquare(square);
  return out;
}

// The pawns that one of the pawn-structure markers marks with bit.
char* pawnsMarkedBy(void (*mark)(const Board88Type&, BoardAttrType&), std::uint16_t bit, const Board88Type& board,
                    char* out, std::size_t capacity) {
  BoardAttrType attr;
  eClearBoardAttr(attr);
  mark(board, attr);
  return squaresWith(attr, bit, out, capacity);
}

// Clears once and then collects the marks of both colours in one table; clearing again between the
// two calls would lose White's.
void markVulnerabilityOfBoth(const Board88Type& board, BoardAttrType& attr) {
  eClearBoardAttr(attr);
  eEstablishVulnerability(board, kWhite, attr);
  eEstablishVulnerability(board, kBlack, attr);
}

// The pins must come second because markVulnerabilityOfBoth clears the table and would wipe them
// out. The skewer list is read from the same result.
void markPinsOfBoth(const Board88Type& board, BoardAttrType& attr) {
  markVulnerabilityOfBoth(board, attr);
  eCalcPins(board, kWhite, attr);
  eCalcPins(board, kBlack, attr);
}

// The message of a list sentence with its case mark cut off.
struct SentenceFormat {
  char text[kMessageTextSize];
  int grammarCase;
  bool listEndsSentence;  // the "%s" stands at the end

  SentenceFormat(unsigned id, int selector1, int selector2) {
    eGetMessage(id, selector1, selector2, text, sizeof text);
    // Has to run before the next line: it takes the case mark off the text, and only then does the
    // place of "%s" match the sentence that is shown.
    grammarCase = eGetGrammarCase(text);
    listEndsSentence = eWhereIsPctS(text) == kPctSAtEnd;
  }
};

// Puts the clear command at the head of the list, ahead of the marks that the items add, so a
// sentence's diagram does not mix with the one before.
void startList(PhraseText& list) { list.call(eDiagramClearActive, 1); }

}  // namespace

void CalcBoardCoverage(const Board88Type& board, std::uint8_t colour, std::uint8_t table[128], char* out,
                       std::size_t capacity) {
  // "No piece" cannot be 0, since 0 is the square a8. The fill also covers the off-board entries,
  // which the loops never reach.
  std::memset(table, kNoSquare, 128);
  for (int square = 0; square < 120; ++square)
    if (onBoard(square) && board[square] && colourOf(board[square]) == colour) coverFrom(board, square, table);
  // Without a text buffer the table alone is the result; eCalcBoardInfluence relies on this.
  if (!out) return;
  PhraseText text(out, capacity);
  for (int square = 0; square < 120; ++square)
    if (onBoard(square) && table[square] != kNoSquare) text.putSquare(square);
}

char* eCalcBoardCoverage(const Board88Type& board, std::uint8_t colour, char* out, std::size_t capacity) {
  std::uint8_t table[128];
  CalcBoardCoverage(board, colour, table, out, capacity);
  return out;
}

void eCalcBoardInfluence(const Board88Type& board, std::uint8_t colour, std::uint8_t table[128]) {
  CalcBoardCoverage(board, colour, table, nullptr, 0);
}

char* eLearnCalcInTake(const Board88Type& board, char* out, std::size_t capacity) {
  BoardAttrType attr;
  markVulnerabilityOfBoth(board, attr);
  // Either flag qualifies, so a pawn that can be taken only en passant is listed as well.
  return squaresWith(attr, boardattr::kAttacked | boardattr::kEnPassantTarget, out, capacity);
}

char* eLearnCalcThreat(const Board88Type& board, char* out, std::size_t capacity) {
  BoardAttrType attr;
  markVulnerabilityOfBoth(board, attr);
  return squaresWith(attr, boardattr::kVulnerable | boardattr::kEnPassantGain, out, capacity);
}

char* eLearnCalcPins(const Board88Type& board, char* out, std::size_t capacity) {
  BoardAttrType attr;
  markPinsOfBoth(board, attr);
  return squaresWith(attr, boardattr::kPinned, out, capacity);
}

char* eLearnCalcSkewers(const Board88Type& board, char* out, std::size_t capacity) {
  BoardAttrType attr;
  markPinsOfBoth(board, attr);
  return squaresWith(attr, boardattr::kSkewered, out, capacity);
}

char* eLearnCalcPassedPawns(const Board88Type& board, char* out, std::size_t capacity) {
  // The marker and the flag belong together: the flag passed here must be one that this marker
  // sets, or the list stays empty.
  return pawnsMarkedBy(eCalcPassedPawns, boardattr::kPassed, board, out, capacity);
}

char* eLearnCalcIsolatedPawns(const Board88Type& board, char* out, std::size_t capacity) {
  return pawnsMarkedBy(eCalcIsolatedPawns, boardattr::kIsolated, board, out, capacity);
}

char* eLearnCalcPromoteThreats(const Board88Type& board, char* out, std::size_t capacity) {
  return pawnsMarkedBy(eCalcPromoteThreat, boardattr::kPromotionThreat, board, out, capacity);
}

char* eLearnCalcLegalMoves(const Board88Type& board, std::uint8_t colour, int square, char* out,
                           std::size_t capacity) {
  PhraseText text(out, capacity);
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  // Generates the moves of the whole side and keeps those that start on square. When square is
  // empty or holds a piece of the other colour, nothing matches and the text stays empty.
  eGenerateOnlyLegalMoves(board, list, count, colour);
  for (int i = 0; i < count; ++i)
    if (list[i].from == square) text.putSquare(list[i].to);
  return out;
}

char* PinnedStr(const Board88Type& board, const std::uint8_t histogram[6], unsigned messageId, int count,
                const std::uint8_t* squares, const std::uint8_t* pinners, const std::uint8_t* shields, int neutral,
                int emphasis, int variant, char* out, std::size_t capacity) {
  // An empty list has no first piece to take a colour from, so the colour is 0 and squares is not
  // read.
  const std::uint8_t firstColour = count > 0 ? colourOf(pieceOn(board, squares[0])) : 0;
  // The second selector packs two choices: the units digit is 1, or 2 with emphasis, and the tens
  // digit is the variant. Emphasis with variant 1 asks for 12.
  const SentenceFormat format(messageId, neutral ? 0 : firstColour, (emphasis ? 2 : 1) + 10 * variant);
  char listText[kListTextSize];
  PhraseText list(listText, sizeof listText);
  startList(list);
  // The arrows take the colour opposite to the first listed piece, that of the pinning side. It is
  // set once for the whole list, so the listed pieces should share one colour.
  const char arrowColour = firstColour == kWhite ? kArrowBlack : kArrowWhite;
  for (int i = 0; i < count; ++i) {
    const int square = squares[i];
    list.call(eListPunctuation, i + 1, count, 0, kConjunctionPinnedList);
    // Both arrays are needed for an arrow; if either is missing, the pieces are shown as ghosts
    // instead.
    if (pinners && shields) {
      list.call(eDiagramHighlightSquare, square, 1);
      list.call(eDiagramArrow, pinners[i], shields[i], arrowColour, 1);
    } else {
      list.call(eDiagramGhostPiece, pieceOn(board, square), square, 1);
    }
    // The closing form is right only where the name really ends the sentence: on the last item,
    // with emphasis, and with no words after "%s".
    const bool lastItem = i == count - 1 && emphasis && format.listEndsSentence;
    list.call(ePieceName, pieceOn(board, square), square, histogram, neutral ? 1 : 2, format.grammarCase, lastItem ? 1 : 0);
  }
  PhraseText text(out, capacity);
  // The finished list goes in at "%s" in one step. It has its own buffer, so it is limited to
  // kListTextSize even when out has more room.
  text.putFormatted(format.text, {listText});
  return out;
}

char* PassedPawnStr(unsigned messageId, const Board88Type& board, const std::uint8_t* pawns, std::uint8_t colour,
                    int emphasis, int variant, char* out, std::size_t capacity) {
  const int count = pawns[0];
  // Here the first selector picks the singular wording for exactly one pawn; no pawns at all share
  // the plural one.
  const SentenceFormat format(messageId, count == 1 ? 1 : 0, (emphasis ? 2 : 1) + 10 * variant);
  char listText[kListTextSize];
  PhraseText list(listText, sizeof listText);
  startList(list);
  for (int i = 0; i < count; ++i) {
    const int square = pawns[1 + i];
    const int row = rowOf(square);
    list.call(eListPunctuation, i + 1, count, 0, kConjunctionPassedPawnList);
    list.call(eDiagramGhostPiece, pieceOn(board, square), square, 1);
    // Highlights the pawn's own square and its path to promotion. A white pawn on e5 stands on row
    // 3 and gets rows 0 to 3; a black pawn on d4 stands on row 4 and gets rows 4 to 7.
    if (colour == kWhite) list.call(eDiagramHighlightCol, fileOf(square), 0, row, 1);
    else list.call(eDiagramHighlightCol, fileOf(square), row, 7, 1);
    const bool lastItem = i == count - 1 && emphasis && format.listEndsSentence;
    list.putMessage(kSquareNameMessage, square, lastItem ? 2 : 1);
  }
  PhraseText text(out, capacity);
  text.putFormatted(format.text, {listText});
  return out;
}

char* GenericOwnStr(const Board88Type& board, int count, const std::uint8_t* squares, const std::uint8_t* arrowFrom,
                    const std::uint8_t* arrowTo, const std::uint8_t histogram[6], unsigned messageId, int emphasis,
                    char* out, std::size_t capacity) {
  // 11 and 12 follow the numbering of the other list sentences with the variant fixed at 1.
  const SentenceFormat format(messageId, 1, emphasis ? 12 : 11);
  char listText[kListTextSize];
  PhraseText list(listText, sizeof listText);
  startList(list);
  for (int i = 0; i < count; ++i) {
    const int square = squares[i];
    list.call(eListPunctuation, i + 1, count, 0, kConjunctionOwnPieceList);
    list.call(eDiagramGhostPiece, pieceOn(board, square), square, 1);
    if (arrowFrom && arrowTo) list.call(eDiagramArrow, arrowFrom[i], arrowTo[i], kArrowOwnPieces, 1);
    // Unlike in the two sentences above, emphasis alone decides the last item's form; the place of
    // "%s" plays no part.
    const bool lastItem = i == count - 1 && emphasis;
    list.call(ePieceName, pieceOn(board, square), square, histogram, 4, format.grammarCase, lastItem ? 1 : 0);
  }
  PhraseText text(out, capacity);
  text.putFormatted(format.text, {listText});
  return out;
}
