// The move phrases and their selection.
#include "annotation_phrases.h"

#include "annotation_internal.h"
#include "chess_rules.h"
#include "diagram_commands.h"
#include "move_notation.h"
#include "move_sentences.h"
#include "phrase_text.h"
#include "phrase_words.h"
#include "teaching_overlays.h"
#include "text_source.h"

using namespace board88;

// Decides which phrases suit a move and writes them one at a time. eMovePhraseFacts turns the
// move's attributes into a row of facts, eSelectPhrases thins them out by a pattern table, and
// GeneratePhrase is then called for a chosen phrase. It makes the move on a copy of the board and
// lets writePhrase pick the writer. The phrase number is the common key of the facts, the pattern
// rows and the switch, so their order must stay the same. Many writers build names and diagram
// commands in an inner buffer first and then insert it into a message.
const PhrasePatternType PhrasePattern[kMovePhraseCount] = {
    {0, 99},  {0, 99},  {99, 0},  {99, 99}, {99, 99}, {99, 99}, {99, 99}, {99, 99},
    {99, 99}, {99, 99}, {99, 99}, {99, 99}, {99, 99}, {99, 99}, {99, 99}, {99, 99},
    {99, 99}, {99, 99}, {99, 99}, {99, 99}, {99, 99}, {99, 0},  {99, 0},
};

// With seven faults no value of 99 is ever reached, so every fault that holds is taken.
const PhrasePatternType Phrase4Pattern[kBadMovePhraseCount] = {
    {99, 99}, {99, 99}, {99, 99}, {99, 99}, {99, 99}, {99, 99}, {99, 99},
};

namespace {

// Messages of the unit that the phrases read.
constexpr unsigned kLocatingWordMessage = 32;
constexpr unsigned kCheckThreatMessage = 38;
constexpr unsigned kDiscoveredCheckThreatMessage = 39;
constexpr unsigned kCheckAnsweringCheckThreatMessage = 40;
constexpr unsigned kMateMessage = 41;
constexpr unsigned kMateAnsweringCheckMessage = 42;
constexpr unsigned kStalemateMessage = 43;
constexpr unsigned kPinnedMessage = 44;
constexpr unsigned kHalfPinnedMessage = 45;
constexpr unsigned kSkeweredMessage = 46;
constexpr unsigned kUnpinnedMessage = 47;
constexpr unsigned kTrappedMessage = 48;
constexpr unsigned kIsolatedMessage = 49;
constexpr unsigned kEscapedToDefendedMessage = 50;
constexpr unsigned kEscapedToSafetyMessage = 51;
constexpr unsigned kThreatMessage = 61;
constexpr unsigned kRescuedMessage = 62;
constexpr unsigned kMateThreatMessage = 64;
constexpr unsigned kBlockadeMessage = 65;
constexpr unsigned kNewPassedPawnMessage = 66;
constexpr unsigned kEnablesCastlingMessage = 68;
constexpr unsigned kPreventsCastlingMessage = 69;
constexpr unsigned kPassedPawnAdvanceMessage = 70;
constexpr unsigned kPromotionThreatMessage = 90;
constexpr unsigned kPromotionThreatRemovedMessage = 91;
constexpr unsigned kKnightLeavesRimMessage = 92;
constexpr unsigned kQueenLeavesCornerMessage = 93;
constexpr unsigned kOnlyOpenFileMessage = 94;
constexpr unsigned kRookBehindPassedPawnMessage = 97;
constexpr unsigned kSquareNameMessage = 105;

// List punctuation of the rescued pieces and of the threat targets.
constexpr int kConjunctionRescued = 6;
constexpr int kConjunctionThreatTargets = 5;

constexpr std::size_t kListTextSize = 2048;
constexpr int kMateDelay = 250;
constexpr int kMatingMoveVoiceDelay = 150;

std::uint8_t colourOf(std::uint8_t piece) { return piece & kColourMask; }
int kindOf(std::uint8_t piece) { return piece & kKindMask; }

// What one phrase needs to know about its move.
struct PhraseContext {
  // Still needed after the move is made: a pawn the move captured can be found here and no longer
  // in after.
  const Board88Type& board;  // before the move
  Board88Type after;         // after the move: the diagrams show the pieces here
  const CHESSMOVE& move;
  const MoveAttrType& attr;
  const std::uint8_t* moverHistogram;
  const std::uint8_t* opponentHistogram;
  std::uint8_t mover;
  std::uint8_t opponent;
  int kind;  // of the moving piece
  // Chooses, together with mode, between speaking to the player and speaking about a side.
  bool ownMove;
  int mode;
  bool last;
  int style;

  // Selector 2 of the one-message phrases: L + 10 S.
  int ending() const { return (last ? 2 : 1) + 10 * style; }
  // The phrase speaks to the player about the opponent's move.
  bool aboutOpponentsMove() const { return mode == kModeAdvice && !ownMove; }
  // Not the opposite of aboutOpponentsMove: outside the advice mode both are false, and the
  // wording names the sides by colour.
  bool aboutOwnMove() const { return mode == kModeAdvice && ownMove; }
  // Selector W: no colour when speaking about the opponent's move.
  int addressee() const { return aboutOpponentsMove() ? 0 : opponent; }
  char arrowColour() const { return mover == kWhite ? kArrowWhite : kArrowBlack; }
  // Form of the name of an enemy piece.
  int enemyNameForm() const { return aboutOpponentsMove() ? 1 : 2; }
  // The last-item flag of the final piece named into format.
  bool endsSentence(const MessageFormat& format) const { return last && format.placeholderEndsText(); }
};

void putMessageWithText(PhraseText& text, const MessageFormat& format, const char* inserted) {
  text.putFormatted(format.text, {inserted});
}

void putMate(PhraseText& text, const PhraseContext& c) {
  // Differs from addressee(): here each mode except annotation drops the colour for the opponent's
  // move, not the advice mode alone.
  const int selector1 = !c.ownMove && c.mode != kModeAnnotation ? 0 : c.opponent;
  const int king = c.after[kingCell(c.opponent)];
  // Without a king on the board the diagram part is left out and the message is still put.
  if (onBoard(king)) {
    // For each square, the square of a piece of the mover that controls it, or kNoSquare. It has
    // 128 entries because squares are numbered on the 0x88 board, and it is read for squares on
    // the board alone.
    std::uint8_t controller[128];
    eCalcBoardInfluence(c.after, c.mover, controller);
    auto arrowFromController = [&](int square) {
      if (controller[square] != kNoSquare) text.call(eDiagramArrow, controller[square], square, c.arrowColour(), 1);
    };
    arrowFromController(king);
    text.call(eDiagramHighlightSquare, king, 1);
    // Entries 1 to 8 of Travel are the king's neighbours, so the loop starts at 1.
    for (int d = 1; d <= 8; ++d) {
      const int square = king + Travel[d];
      // The board test comes first because a king at the edge has neighbours outside it. Squares
      // held by the king's own pieces are no way out and are not marked.
      if (!onBoard(square) || (c.after[square] && colourOf(c.after[square]) == c.opponent)) continue;
      text.call(eDiagramHighlightSquare, square, 1);
      arrowFromController(square);
    }
  }
  text.putMessage(c.attr.checkAnsweredByCheck ? kMateAnsweringCheckMessage : kMateMessage, selector1, c.ending());
  // Three pauses of 250, 750 in all, follow the mate message.
  for (int i = 0; i < 3; ++i) text.call(eDiagramDelay, kMateDelay);
}

void putMateThreat(PhraseText& text, const PhraseContext& c) {
  CHESSMOVE replies[kMoveListCapacity];
  std::uint16_t count = 0;
  // The mover's moves are generated again in the position after his move, as if the opponent had
  // passed, since the threat is what he would play next.
  eGenerateOnlyLegalMoves(c.after, replies, count, c.mover);
  const CHESSMOVE& mating = c.attr.matingMove;
  const int index = eFindMoveInList(mating, replies, count);
  // A mating move that is not legal there leaves the phrase empty, before any diagram command has
  // been written.
  if (index >= count) return;
  char inner[kListTextSize];
  PhraseText line(inner, sizeof inner);
  line.call(eDiagramClearActive, 1);
  line.call(eDiagramArrow, mating.from, mating.to, c.arrowColour(), 1);
  // Shows the mating piece on the square it would go to, while the board still has it on its old
  // one.
  line.call(eDiagramGhostPiece, c.after[mating.from], mating.to, 1);
  line.call(eDiagramVoiceDelay, kMatingMoveVoiceDelay);
  line.call(eFullMoveStr, c.after, static_cast<const CHESSMOVE*>(replies), static_cast<int>(count), index, 1,
            c.last ? 1 : 0, 1);
  line.call(eDiagramVoiceDelay, kMatingMoveVoiceDelay);
  putMessageWithText(text, MessageFormat(kMateThreatMessage, 0, c.ending()), inner);
}

void putRescued(PhraseText& text, const PhraseContext& c) {
  const MoveAttrType& a = c.attr;
  // Reads the first rescued piece, so the phrase needs at least one; fact 9 holds only then.
  const int selector1 = c.aboutOwnMove() ? 0 : colourOf(c.after[a.rescued[0]]);
  const MessageFormat format(kRescuedMessage, selector1, c.ending());
  char inner[kListTextSize];
  PhraseText list(inner, sizeof inner);
  list.call(eDiagramClearActive, 1);
  for (int i = 0; i < a.rescuedCount; ++i) {
    const int square = a.rescued[i];
    list.call(eListPunctuation, i + 1, static_cast<int>(a.rescuedCount), 0, kConjunctionRescued);
    list.call(eDiagramGhostPiece, c.after[square], square, 1);
    // The sentence ends with this name if it is the last piece, the phrase is the move's last, and
    // the message has nothing after its placeholder.
    const bool lastItem = i + 1 == a.rescuedCount && c.endsSentence(format);
    list.call(ePieceName, c.after[square], square, c.moverHistogram, c.aboutOwnMove() ? 1 : 2, format.grammarCase,
              lastItem ? 1 : 0);
  }
  putMessageWithText(text, format, inner);
}

// Arrows from the pieces that threaten target (all threats with -1) and a
// ghost on each threatened piece.
void putThreatArrows(PhraseText& list, const PhraseContext& c, int target) {
  const MoveAttrType& a = c.attr;
  for (int t = 0; t < a.threatCount; ++t) {
    // Zero is an ordinary square, so a negative target, not zero, stands for all threats.
    if (target >= 0 && a.threatTo[t] != target) continue;
    list.call(eDiagramArrow, a.threatFrom[t], a.threatTo[t], c.arrowColour(), 1);
    list.call(eDiagramGhostPiece, c.after[a.threatTo[t]], a.threatTo[t], 1);
  }
}

// Takes one of three forms: a list for two or more targets, a check message that names no target,
// or a single named target. The diagram commands come before the words in each.
void putThreats(PhraseText& text, const PhraseContext& c) {
  const MoveAttrType& a = c.attr;
  const int count = a.threatTargetCount;
  const int style = 100 * c.style;
  char inner[kListTextSize];
  PhraseText list(inner, sizeof inner);
  list.call(eDiagramClearActive, 1);
  if (count >= 2) {
    // The first selector adds the number of targets to the addressee. For three targets of the
    // opponent's move in advice, with style 1 and as the last phrase, the selectors are 3 and 121.
    const MessageFormat format(kThreatMessage, c.addressee() + count, (c.last ? 21 : 11) + style);
    for (int i = 0; i < count; ++i) {
      const int target = a.threatTarget[i];
      list.call(eListPunctuation, i + 1, count, 0, kConjunctionThreatTargets);
      putThreatArrows(list, c, target);
      const bool lastItem = i + 1 == count && c.endsSentence(format);
      list.call(ePieceName, c.after[target], target, c.opponentHistogram, c.enemyNameForm(), format.grammarCase,
                lastItem ? 1 : 0);
    }
    putMessageWithText(text, format, inner);
    return;
  }
  // With one target all threats point at it, so no filter is needed.
  putThreatArrows(list, c, -1);
  const int hits = a.threatTargetHits[0];
  if (c.move.flags & moveflags::kCheck) {
    // A check that answers a check takes precedence over a discovered one when both are true.
    const unsigned id = a.checkAnsweredByCheck ? kCheckAnsweringCheckThreatMessage
                        : a.discoveredCheck    ? kDiscoveredCheckThreatMessage
                                               : kCheckThreatMessage;
    // The inner text holds nothing but diagram commands here, as the check messages have no name
    // to insert, so it is put directly before the message.
    text.put(inner);
    text.putMessage(id, c.addressee() + hits, 10 * c.style + (c.last ? 2 : 1));
    return;
  }
  // The same sum as for several targets, the addressee plus a count of one.
  const int selector1 = c.aboutOpponentsMove() ? 1 : c.opponent + 1;
  // The number of attackers is part of the selector: two attackers in style 0 give 22 for the last
  // phrase and 12 otherwise.
  const MessageFormat format(kThreatMessage, selector1, (c.last ? 20 : 10) + hits + style);
  const int target = a.threatTarget[0];
  list.call(ePieceName, c.after[target], target, c.opponentHistogram, c.enemyNameForm(), format.grammarCase,
            c.endsSentence(format) ? 1 : 0);
  putMessageWithText(text, format, inner);
}

void putBlockade(PhraseText& text, const PhraseContext& c) {
  const int pawn = c.attr.blockadedPawn;
  // The message is fetched before the pawn is named, because it sets the grammar case and decides
  // whether the name ends the sentence.
  const MessageFormat format(kBlockadeMessage, c.addressee(), c.ending());
  char inner[kListTextSize];
  PhraseText list(inner, sizeof inner);
  list.call(eDiagramClearActive, 1);
  list.call(eDiagramGhostPiece, c.after[pawn], pawn, 1);
  list.call(ePieceName, c.after[pawn], pawn, c.opponentHistogram, c.enemyNameForm(), format.grammarCase,
            c.endsSentence(format) ? 1 : 0);
  putMessageWithText(text, format, inner);
}

// A promotion threat made or removed. A removed threat may be a pawn the
// move captured: it is shown as it stood before the move.
void putPromotionThreat(PhraseText& text, const PhraseContext& c, unsigned id, int pawn, const Board88Type& shown) {
  const MessageFormat format(id, 0, c.ending());
  char inner[kListTextSize];
  PhraseText list(inner, sizeof inner);
  list.call(eDiagramClearActive, 1);
  // The pawn is looked up on the board passed in, since its square may be empty or taken by the
  // capturing piece on the other one.
  list.call(eDiagramGhostPiece, shown[pawn], pawn, 1);
  list.putMessage(kSquareNameMessage, pawn, c.endsSentence(format) ? 2 : 1);
  putMessageWithText(text, format, inner);
}

void putRookBehindPassedPawn(PhraseText& text, const PhraseContext& c) {
  const int pawn = c.attr.rookBehindPassedPawn;
  // The second selector does not depend on whether the phrase is last. That ending is carried by
  // the square name put at the end of the inner text.
  const MessageFormat format(kRookBehindPassedPawnMessage, c.kind, 10 * c.style + 1);
  char inner[kListTextSize];
  PhraseText list(inner, sizeof inner);
  list.putMessage(kLocatingWordMessage, 0, 1);
  list.put(' ');
  list.call(eDiagramClearActive, 1);
  list.call(eDiagramGhostPiece, c.after[pawn], pawn, 1);
  // Marks the pawn's whole file, ranks 0 to 7, on which the piece stands behind it.
  list.call(eDiagramHighlightCol, fileOf(pawn), 0, 7, 1);
  list.putMessage(kSquareNameMessage, pawn, c.last ? 2 : 1);
  putMessageWithText(text, format, inner);
}

// The PinnedStr sentences of phrases 4-8 and 15.
void putPinned(PhraseText& text, const PhraseContext& c, unsigned id, int count, const std::uint8_t* squares,
               const std::uint8_t* pinners, const std::uint8_t* shields, bool ownPieces) {
  // The player is addressed when his own move concerns his own pieces or when the opponent's move
  // concerns the enemy's. The histogram follows the same owner, so that names are told apart
  // within the right side.
  const int perspective = ownPieces ? c.aboutOwnMove() : c.aboutOpponentsMove();
  text.call(PinnedStr, c.after, ownPieces ? c.moverHistogram : c.opponentHistogram, id, count, squares, pinners, shields,
            perspective, c.last ? 1 : 0, c.style);
}

void putCastlingPrevented(PhraseText& text, const PhraseContext& c) {
  const MoveAttrType& a = c.attr;
  // Gives 2 for both sides, 1 for the king's side and 0 for the queen's side. Zero cannot mean
  // neither, because fact 20 requires at least one.
  const int sides = a.preventsCastleKingSide && a.preventsCastleQueenSide ? 2 : a.preventsCastleKingSide ? 1 : 0;
  text.putMessage(kPreventsCastlingMessage, sides, c.ending());
}

// Trusts the facts: the squares and counts a case reads are meaningful only if the fact with the
// same number holds. A call for a phrase that was not selected could name a piece on kNoSquare.
void writePhrase(PhraseText& text, int phrase, const PhraseContext& c) {
  const MoveAttrType& a = c.attr;
  switch (phrase) {
    case 0: return putMate(text, c);
    // The second selector is the style alone, so unlike the other one-message phrases this one has
    // no separate final form.
    case 1: return text.putMessage(kStalemateMessage, 0, c.style);
    case 2:
      // When both escapes are set, safety is the one told.
      return text.putMessage(a.escapedToSafety ? kEscapedToSafetyMessage : kEscapedToDefendedMessage, c.kind,
                             c.ending());
    case 3: return putMateThreat(text, c);
    case 4: return putPinned(text, c, kTrappedMessage, a.enemyTrappedCount, a.enemyTrapped, nullptr, nullptr, false);
    case 5:
      return putPinned(text, c, kPinnedMessage, a.enemyPinnedCount, a.enemyPinned, a.enemyPinnedBy,
                       a.enemyPinnedShield, false);
    case 6:
      return putPinned(text, c, kHalfPinnedMessage, a.enemyHalfPinnedCount, a.enemyHalfPinned, a.enemyHalfPinnedBy,
                       a.enemyHalfPinnedShield, false);
    case 7:
      return putPinned(text, c, kSkeweredMessage, a.enemySkeweredCount, a.enemySkewered, a.enemySkeweredBy,
                       a.enemySkeweredShield, false);
    case 8: return putPinned(text, c, kUnpinnedMessage, a.ownUnpinnedCount, a.ownUnpinned, nullptr, nullptr, true);
    case 9: return putRescued(text, c);
    case 10: return putThreats(text, c);
    case 11: return putBlockade(text, c);
    case 12: return putPromotionThreat(text, c, kPromotionThreatMessage, a.newPromotionThreat, c.after);
    case 13: return putPromotionThreat(text, c, kPromotionThreatRemovedMessage, a.promotionThreatRemoved, c.board);
    case 14:
      return text.call(PassedPawnStr, kNewPassedPawnMessage, c.after, &a.ownNewPassedCount, c.mover, c.last ? 1 : 0,
                       c.style);
    case 15:
      return putPinned(text, c, kIsolatedMessage, a.enemyNewIsolatedCount, a.enemyNewIsolated, nullptr, nullptr, false);
    case 16: return putRookBehindPassedPawn(text, c);
    case 17:
      // Here the message comes before its diagram commands, unlike in the open file phrase below.
      text.putMessage(kPassedPawnAdvanceMessage, 0, c.ending());
      text.call(eDiagramClearActive, 1);
      return text.call(eDiagramGhostPiece, c.after[a.passedPawnAdvance], static_cast<int>(a.passedPawnAdvance), 1);
    case 18:
      text.call(eDiagramClearActive, 1);
      text.call(eDiagramHighlightCol, fileOf(c.move.to), 0, 7, 1);
      return text.putMessage(kOnlyOpenFileMessage, 0, c.ending());
    // Zero selects the queen's side, as fact 19 has already made sure that one of the two is
    // enabled. When both are, the king's side value decides.
    case 19: return text.putMessage(kEnablesCastlingMessage, a.enablesCastleKingSide, c.ending());
    case 20: return putCastlingPrevented(text, c);
    case 21: return text.putMessage(kQueenLeavesCornerMessage, 0, c.ending());
    case 22: return text.putMessage(kKnightLeavesRimMessage, 0, c.ending());
    default: return;
  }
}

}  // namespace

void eMovePhraseFacts(const MoveAttrType& a, bool holds[kMovePhraseCount]) {
  // Optional squares are compared with kNoSquare because zero is a valid square. The pawn advance
  // is left out when the same move makes a promotion threat, which would otherwise be told twice.
  const bool facts[kMovePhraseCount] = {
      a.mates != 0,
      a.stalemates != 0,
      a.escapedToDefended || a.escapedToSafety,
      a.threatensMate != 0,
      a.enemyTrappedCount > 0,
      a.enemyPinnedCount > 0,
      a.enemyHalfPinnedCount > 0,
      a.enemySkeweredCount > 0,
      a.ownUnpinnedCount > 0,
      a.rescuedCount > 0,
      a.threatTargetCount > 0,
      a.blockadedPawn != kNoSquare,
      a.newPromotionThreat != kNoSquare,
      a.promotionThreatRemoved != kNoSquare,
      a.ownNewPassedCount > 0,
      a.enemyNewIsolatedCount > 0,
      a.rookBehindPassedPawn != kNoSquare,
      a.passedPawnAdvance != kNoSquare && a.newPromotionThreat == kNoSquare,
      a.takesOnlyOpenFile != 0,
      a.enablesCastleKingSide || a.enablesCastleQueenSide,
      a.preventsCastleKingSide || a.preventsCastleQueenSide,
      a.queenLeavesCorner != 0,
      a.knightLeavesRim != 0,
  };
  for (int i = 0; i < kMovePhraseCount; ++i) holds[i] = facts[i];
}

// One pass in table order, so earlier phrases have the first claim on the room. It returns how
// many were taken, which the callers need to mark the last one.
int eSelectPhrases(const PhrasePatternType* pattern, int candidates, int limit, const bool* holds, bool* taken) {
  int count = 0;
  // All flags are cleared before the choice, so callers may pass an uninitialised array and
  // entries after an early stop read false.
  for (int i = 0; i < candidates; ++i) taken[i] = false;
  for (int i = 0; i < candidates && count < limit; ++i) {
    // A phrase is passed over when more than maxPrior are already taken; with maxPrior 0 it can
    // only be the first.
    if (count > pattern[i].maxPrior || !holds[i]) continue;
    taken[i] = true;
    ++count;
    // The limit can only shrink. If the second phrase taken has moreAllowed 0, the limit drops to
    // 2 and the loop ends; with 99 the sum is 101 and a limit of 99 stays.
    if (count + pattern[i].moreAllowed < limit) limit = count + pattern[i].moreAllowed;
  }
  return count;
}

int eLegalLineLength(const Board88Type& board, std::uint8_t colour, const CHESSMOVE* moves, int count) {
  // The visitor never stops the replay, so the result is the full count or the index of the first
  // illegal move: 2 when the third move fails.
  return annotation::replayLine(board, colour, moves, count, [](const CHESSMOVE&, int, const Board88Type&) { return true; });
}

char* GeneratePhrase(int phrase, const Board88Type& board, const CHESSMOVE* list, int index, const MoveAttrType& attr,
                     const std::uint8_t moverHistogram[6], const std::uint8_t opponentHistogram[6], int ownMove,
                     int mode, int last, int capitalise, int style, char* out, std::size_t capacity) {
  PhraseText text(out, capacity);
  const CHESSMOVE& move = list[index];
  // Checked before the board is read at move.from. A bad phrase number or square leaves the text
  // without a phrase.
  if (phrase < 0 || phrase >= kMovePhraseCount || !onBoard(move.from) || !onBoard(move.to)) return out;
  const std::uint8_t piece = board[move.from];
  // Board is given twice: the first binds the reference to the position before the move, the
  // second is copied into after.
  PhraseContext context{board, board, move, attr, moverHistogram, opponentHistogram,
                        colourOf(piece), static_cast<std::uint8_t>(colourOf(piece) ^ kColourMask), kindOf(piece),
                        ownMove != 0, mode, last != 0, style};
  CHESSMOVE made = move;
  // Changes the copy alone, so the writers can compare both positions. It must come before
  // writePhrase, which reads the pieces from after.
  eMakeMove(made, context.after);
  writePhrase(text, phrase, context);
  // Applied to the start of this phrase's own output, so a caller that appends phrases gets the
  // capital at the right place.
  if (capitalise) eCapFirstChar(out);
  return out;
}
