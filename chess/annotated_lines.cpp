// Lines of moves described phrase by phrase, and the faults of a bad move.
#include "annotation_internal.h"
#include "annotation_phrases.h"
#include "chess_rules.h"
#include "diagram_commands.h"
#include "move_notation.h"
#include "move_sentences.h"
#include "phrase_text.h"
#include "phrase_words.h"
#include "position_evaluation.h"
#include "teaching_overlays.h"
#include "text_source.h"

using namespace board88;

namespace {

// Describes a line of moves one by one, or names what is wrong with a single move. The history
// writer works on a copy of the board: it finds a move, calculates what it changes, describes it
// and then makes it, and the attributes after that move serve as those before the next. When just
// the first move is wanted and the line ends in mate, one sentence gives the whole line instead.
// The bad-move writer runs the same analysis once and puts its faults in table order. Both keep
// move and attributes in AnalysedMove, whose find must succeed before its move is used.
constexpr unsigned kConnectiveMessage = 35;
constexpr unsigned kMoveOpeningMessage = 57;
constexpr unsigned kOnlyMoveOpeningMessage = 58;
constexpr unsigned kOtherMoveOpeningMessage = 59;
constexpr unsigned kOtherOnlyMoveOpeningMessage = 60;
constexpr unsigned kHangingMessage = 63;
constexpr unsigned kPinnedMessage = 44;
constexpr unsigned kUnpinnedMessage = 47;
constexpr unsigned kIsolatedMessage = 49;
constexpr unsigned kEnemyPassedPawnMessage = 67;
constexpr unsigned kKnightToRimMessage = 95;
constexpr unsigned kQueenToCornerMessage = 96;
constexpr unsigned kOnlyLegalMoveMessage = 135;
constexpr unsigned kFirstMoveFactsMessage = 181;
constexpr unsigned kContinuationMessage = 136;
constexpr int kMatingLineFromTheMove = 2;  // message 136: the line that follows mates, from the move advised

// Conjunctions joining the phrases of a move, the faults of a bad move, and
// the list of hanging pieces.
constexpr int kConjunctionMovePhrases = 9;
constexpr int kConjunctionBadMoveFaults = 12;
constexpr int kConjunctionHangingPieces = 10;

constexpr int kMoveVoiceDelay = 200;
constexpr std::size_t kListTextSize = 2048;

// Kinds of move of the opening words.
constexpr int kQuietMove = 0;
constexpr int kCaptureMove = 1;
constexpr int kCastlingMove = 2;
constexpr int kFianchettoMove = 3;

std::uint8_t colourOf(std::uint8_t piece) { return piece & kColourMask; }
bool isColour(std::uint8_t colour) { return colour == kWhite || colour == kBlack; }

// A move found among the generated moves of its position, with the
// attributes it changes.
struct AnalysedMove {
  CHESSMOVE list[kMoveListCapacity];
  // The length of list, which can include moves that leave the king attacked. The only-move
  // wording therefore tests legal, not this count.
  std::uint16_t generated = 0;
  std::uint16_t legal = 0;
  int index = -1;
  MoveAttrType attr = ZeroMoveAttr;
  BoardAttrType after;

  // Finds move among colour's moves on board; false when it is not a legal
  // move there. before holds the position's attributes.
  bool find(const Board88Type& board, std::uint8_t colour, const CHESSMOVE& move) {
    // The index is stored even when the search fails, so move() may be called after a true result
    // and not otherwise.
    eGenerateLegalMoves(board, list, generated, legal, colour, 1);
    index = eFindMoveInList(move, list, generated);
    // The range test comes first because list[index] is no generated move when the search fails.
    return index < generated && !(list[index].flags & moveflags::kLeavesKingAttacked);
  }
  // The attributes of the found move; false when cancellation was asked for.
  bool calculate(const Board88Type& board, std::uint8_t colour, BoardAttrType& before) {
    // Brings the attributes before the move up to date for this colour, as eCalcMoveAttr compares
    // against them. Cancellation is asked about after each of the two steps, and a false result
    // means attr and after must not be used.
    eRefreshAttrForMoves(board, colour, before);
    if (eEnglishCancelRequested()) return false;
    eCalcMoveAttr(board, list[index], before, after, attr);
    return !eEnglishCancelRequested();
  }
  const CHESSMOVE& move() const { return list[index]; }
};

// The order decides mixed cases: a fianchetto that captures counts as a capture. The result goes
// straight into the opening messages as their first selector, so the numbers are tied to those
// messages.
int moveKindOf(const AnalysedMove& m) {
  const std::uint16_t flags = m.move().flags;
  if (flags & moveflags::kCastle) return kCastlingMove;
  if (flags & moveflags::kCapture) return kCaptureMove;
  return m.attr.fianchetto ? kFianchettoMove : kQuietMove;
}

// The move's opening words, with the move in words printed into them.
void putMoveOpening(PhraseText& text, const Board88Type& board, const AnalysedMove& m, std::uint8_t mover, int mode,
                    bool ownMove, int phrases) {
  const bool onlyMove = m.legal == 1;
  const int moveKind = moveKindOf(m);
  const int movingKind = board[m.move().from] & kKindMask;
  const bool spokenTo = mode == kModeAdvice && ownMove;
  const MessageFormat format =
      spokenTo ? MessageFormat(onlyMove ? kOnlyMoveOpeningMessage : kMoveOpeningMessage, moveKind, movingKind)
               : MessageFormat(onlyMove ? kOtherOnlyMoveOpeningMessage : kOtherMoveOpeningMessage, moveKind,
                               mover + movingKind);
  char words[kListTextSize];
  // When no phrase follows, the move itself ends the sentence and the flag after ownMove is set.
  eFullMoveStr(board, m.list, m.generated, m.index, ownMove ? 1 : 0, phrases == 0 ? 1 : 0, 0, words, sizeof words);
  // Remembers where this opening begins, so that the capital falls there and not on the start of
  // the whole text.
  const std::size_t start = text.length();
  text.putFormatted(format.text, {words});
  eCapFirstChar(text.text() + start);
}

// Writes the text of one move of a line; returns false when cancellation
// was asked for.
struct LineWriter {
  PhraseText& text;
  int mode;
  // When off, the phrases stand without the move's opening words and in the plain style, and the
  // move is not made on the diagram.
  bool diagrams;
  bool firstOnly;

  // Board is the position before the move; the caller makes the move after this returns. The
  // phrases are selected before the opening is written, because the opening depends on whether any
  // follow.
  void describe(const Board88Type& board, const AnalysedMove& m, std::uint8_t mover, bool ownMove, bool lastMove) {
    if (diagrams) text.call(eDiagramMakeMove, m.move(), mover);
    text.call(eDiagramVoiceDelay, kMoveVoiceDelay);
    // Taken after the diagram commands, so their output does not count as text when the full stop
    // is decided.
    const std::size_t moveStart = text.length();
    std::uint8_t moverHistogram[6];
    std::uint8_t opponentHistogram[6];
    eGenBoardHistogram(board, mover, moverHistogram);
    eGenBoardHistogram(board, mover ^ kColourMask, opponentHistogram);
    bool holds[kMovePhraseCount];
    bool taken[kMovePhraseCount];
    eMovePhraseFacts(m.attr, holds);
    // The limit of 99 exceeds the number of phrases, so the pattern table alone restricts the
    // choice.
    const int phrases = eSelectPhrases(PhrasePattern, kMovePhraseCount, 99, holds, taken);
    // Stays at kMovePhraseCount when nothing was taken; the phrases > 0 test below keeps that
    // value out of the connective message.
    int firstPhrase = 0;
    while (firstPhrase < kMovePhraseCount && !taken[firstPhrase]) ++firstPhrase;

    if (!diagrams) {
      if (m.legal == 1) text.putMessage(kOnlyLegalMoveMessage, 0, 0);
    } else if (!firstOnly) {
      putMoveOpening(text, board, m, mover, mode, ownMove, phrases);
    } else if (phrases > 0) {
      text.putMessage(kFirstMoveFactsMessage, 0, 0);
    }
    // The comma and connective need the full opening before them. The first taken phrase selects
    // the connective, so that the two read on.
    if (phrases > 0 && diagrams && !firstOnly) {
      text.put(", ");
      text.putMessage(kConnectiveMessage, firstPhrase, 0);
    }
    // Counts the taken phrases from 1 while p runs over the table. With phrases 5 and 10 taken, j
    // is 1 and 2, and the second is marked as the last.
    int j = 0;
    for (int p = 0; p < kMovePhraseCount; ++p) {
      if (!taken[p]) continue;
      ++j;
      // Without diagrams there is nothing for the first phrase to be joined to, so punctuation
      // starts with the second.
      if (diagrams || j > 1) text.call(eListPunctuation, j, phrases, 1, kConjunctionMovePhrases);
      text.call(GeneratePhrase, p, board, static_cast<const CHESSMOVE*>(m.list), m.index, m.attr,
                static_cast<const std::uint8_t*>(moverHistogram), static_cast<const std::uint8_t*>(opponentHistogram),
                ownMove ? 1 : 0, mode, j == phrases ? 1 : 0, j == 1 && !diagrams && !firstOnly ? 1 : 0,
                diagrams ? kSpokenStyle : kPlainStyle);
    }
    // A move that produced no text gets no full stop, and neither does text ending in a space.
    if (text.length() > moveStart && text.last() != ' ') text.put('.');
    if (!lastMove) text.put(' ');
    text.call(eDiagramClearActive, 1);
  }
};

// A line of an odd number of moves (more than one) whose last move mates:
// described after its first move as the whole line.
bool isMatingLine(const Board88Type& board, std::uint8_t mover, const CHESSMOVE* moves, int count) {
  // The mate must be the first mover's. In a line of three, moves 0 and 2 are his; a line of two
  // would end with the opponent's move, and a single move needs no continuation.
  if (count <= 1 || count % 2 == 0) return false;
  bool mates = false;
  const int legal = annotation::replayLine(board, mover, moves, count, [&](const CHESSMOVE& move, int i, const Board88Type&) {
    // The mate flag is read from the generated record, not from the caller's move, and on the last
    // move alone.
    mates = i + 1 == count && (move.flags & moveflags::kMate);
    return true;
  });
  return legal == count && mates;
}

// The facts of the bad-move faults, in table order.
void badMoveFacts(const MoveAttrType& a, bool holds[kBadMovePhraseCount]) {
  // The index ties three places together: this list, the row of Phrase4Pattern and the case in
  // putBadMoveFault. A new or moved fault has to change in all of them.
  holds[0] = a.hangingCount > 0;
  holds[1] = a.ownNewPinnedCount > 0;
  holds[2] = a.enemyUnpinnedCount > 0;
  holds[3] = a.enemyNewPassedCount > 0;
  holds[4] = a.ownNewIsolatedCount > 0;
  holds[5] = a.queenToCorner != 0;
  holds[6] = a.knightToRim != 0;
}

void putHanging(PhraseText& text, const Board88Type& after, const MoveAttrType& a, const std::uint8_t* histogram,
                bool last) {
  // Made before the list, because the piece names need the grammar case this message asks for.
  const MessageFormat format(kHangingMessage, last ? 2 : 1, 0);
  char inner[kListTextSize];
  PhraseText list(inner, sizeof inner);
  list.call(eDiagramClearActive, 1);
  for (int i = 0; i < a.hangingCount; ++i) {
    const int square = a.hanging[i];
    list.call(eListPunctuation, i + 1, static_cast<int>(a.hangingCount), 0, kConjunctionHangingPieces);
    list.call(eDiagramGhostPiece, after[square], square, 1);
    // Pieces are named as they stand after the move. The final flag is set when this is both the
    // last piece and the last fault.
    list.call(ePieceName, after[square], square, histogram, 3, format.grammarCase,
              last && i + 1 == a.hangingCount ? 1 : 0);
  }
  text.putFormatted(format.text, {inner});
}

// Takes the position after the move but histograms counted before it. Faults of the mover's pieces
// get his histogram, and freed enemy pieces get the opponent's.
void putBadMoveFault(PhraseText& text, int fault, const Board88Type& after, const MoveAttrType& a,
                     const std::uint8_t* moverHistogram, const std::uint8_t* opponentHistogram, std::uint8_t opponent,
                     bool last) {
  const int emphasis = last ? 1 : 0;
  switch (fault) {
    case 0: return putHanging(text, after, a, moverHistogram, last);
    case 1:
      return text.call(GenericOwnStr, after, static_cast<int>(a.ownNewPinnedCount), a.ownNewPinned, a.ownNewPinnedBy,
                       a.ownNewPinnedShield, moverHistogram, kPinnedMessage, emphasis);
    case 2:
      return text.call(PinnedStr, after, opponentHistogram, kUnpinnedMessage, static_cast<int>(a.enemyUnpinnedCount),
                       a.enemyUnpinned, static_cast<const std::uint8_t*>(nullptr),
                       static_cast<const std::uint8_t*>(nullptr), 0, emphasis, kPlainStyle);
    case 3:
      // The highlighted paths of the passed pawns run the way the pawns move.
      return text.call(PassedPawnStr, kEnemyPassedPawnMessage, after, &a.enemyNewPassedCount, opponent, emphasis,
                       kPlainStyle);
    case 4:
      return text.call(GenericOwnStr, after, static_cast<int>(a.ownNewIsolatedCount), a.ownNewIsolated,
                       static_cast<const std::uint8_t*>(nullptr), static_cast<const std::uint8_t*>(nullptr),
                       moverHistogram, kIsolatedMessage, emphasis);
    case 5: return text.putMessage(kQueenToCornerMessage, 0, 0);
    case 6: return text.putMessage(kKnightToRimMessage, 0, 0);
    default: return;
  }
}

}  // namespace

char* eAnnotatedHistoryStr(const Board88Type& board, const CHESSMOVE* moves, std::uint16_t& count, int mode,
                           int diagrams, int firstOnly, int notation, char* out, std::size_t capacity) {
  PhraseText text(out, capacity);
  if (eEnglishCancelRequested()) return out;
  // The side to move is not passed in: it is the colour of the piece on the first move's square.
  // Count, pointer and square are checked before the board is read, and each failure gives 0,
  // which is no colour.
  std::uint8_t mover = count && moves && onBoard(moves[0].from) ? colourOf(board[moves[0].from]) : 0;
  if (!isColour(mover)) {
    // Tells the caller that no move was described.
    count = 0;
    eDiagramResetState();
    return out;
  }
  // The count stays as it was here, because isMatingLine has already found every move of the line
  // legal.
  if (firstOnly && isMatingLine(board, mover, moves, count)) {
    // A sentence of its own: "It mates by force: Bc3+ Rd6 Rxd6#."
    const std::size_t start = text.length();
    text.putMessage(kContinuationMessage, kMatingLineFromTheMove, 0);
    eCapFirstChar(text.text() + start);
    text.call(eDiagrammedMoveHistoryStr, board, moves, static_cast<int>(count), 0, 0, mover, notation, 0, 1);
    text.put('.');
    return out;
  }
  Board88Type work = board;
  BoardAttrType attr;
  // Calculated in full once, for the starting position. Later moves take over the attributes their
  // predecessor left.
  eCalcPositionAttr(work, mover, attr);
  if (eEnglishCancelRequested()) return out;
  eDiagramResetState();
  LineWriter writer{text, mode, diagrams != 0, firstOnly != 0};
  for (int i = 0; i < count; ++i) {
    AnalysedMove m;
    if (!m.find(work, mover, moves[i])) {
      // Keeps the text so far and reports the moves before the illegal one: if the third move
      // fails, count becomes 2.
      count = static_cast<std::uint16_t>(i);
      return out;
    }
    if (!m.calculate(work, mover, attr)) return out;
    // Even indexes belong to the side that starts the line, whose moves count as its own.
    writer.describe(work, m, mover, i % 2 == 0, i + 1 == count);
    // A copy is made on the board, so the record in m keeps its generated state.
    CHESSMOVE made = m.move();
    eMakeMove(made, work);
    if (eInsufficientMaterial(work)) {
      // The move just made was described, so it is included, but nothing after it is.
      count = static_cast<std::uint16_t>(i + 1);
      return out;
    }
    attr = m.after;
    // With firstOnly the walk ends after one move and count keeps the caller's value.
    if (eEnglishCancelRequested() || firstOnly) return out;
    mover ^= kColourMask;
  }
  return out;
}

char* eAnnotatedBadMoveStr(const Board88Type& board, const CHESSMOVE& move, char* out, std::size_t capacity) {
  PhraseText text(out, capacity);
  if (eEnglishCancelRequested() || !onBoard(move.from)) return out;
  const std::uint8_t mover = colourOf(board[move.from]);
  if (!isColour(mover)) return out;
  const std::uint8_t opponent = mover ^ kColourMask;
  Board88Type work = board;
  std::uint8_t moverHistogram[6];
  std::uint8_t opponentHistogram[6];
  // Counted before the move is made, while the faults below are shown on the board after it.
  eGenBoardHistogram(work, mover, moverHistogram);
  eGenBoardHistogram(work, opponent, opponentHistogram);
  BoardAttrType attr;
  eCalcPositionAttr(work, mover, attr);
  AnalysedMove m;
  if (!m.find(work, mover, move)) return out;
  // The same two steps as AnalysedMove::calculate, without asking for cancellation between them.
  eRefreshAttrForMoves(work, mover, attr);
  eCalcMoveAttr(work, m.move(), attr, m.after, m.attr);
  CHESSMOVE made = m.move();
  // From here on work is the position after the move, which the faults are named from.
  eMakeMove(made, work);

  bool holds[kBadMovePhraseCount];
  bool taken[kBadMovePhraseCount];
  badMoveFacts(m.attr, holds);
  const int faults = eSelectPhrases(Phrase4Pattern, kBadMovePhraseCount, 99, holds, taken);
  int j = 0;
  for (int fault = 0; fault < kBadMovePhraseCount; ++fault) {
    if (!taken[fault]) continue;
    ++j;
    if (j > 1) text.call(eListPunctuation, j, faults, 1, kConjunctionBadMoveFaults);
    const std::size_t start = text.length();
    putBadMoveFault(text, fault, work, m.attr, moverHistogram, opponentHistogram, opponent, j == faults);
    // The faults form one sentence, so just the first gets a capital. It is set at the fault's own
    // start, after the phrase has been written.
    if (j == 1) eCapFirstChar(text.text() + start);
  }
  // Ends with a space so that further text can follow. A move without faults leaves the text
  // empty.
  if (!text.empty() && text.last() != ' ') text.put(". ");
  return out;
}
