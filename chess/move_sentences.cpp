// Moves as words, voice tags and diagram commands.
#include "move_sentences.h"

#include "chess_rules.h"
#include "diagram_commands.h"
#include "move_notation.h"
#include "phrase_text.h"

using namespace board88;

namespace {

// Messages of the unit that these writers read.
constexpr unsigned kPieceNameMessage = 20;
constexpr unsigned kCastlingMessage = 26;
constexpr unsigned kEnPassantRemarkMessage = 27;
constexpr unsigned kPromotionRemarkMessage = 28;
constexpr unsigned kCaptureMessage = 31;
constexpr unsigned kLocatingWordMessage = 32;
constexpr unsigned kDestinationWordMessage = 33;
constexpr unsigned kSquareNameMessage = 105;
constexpr unsigned kVoicePieceMessage = 191;
constexpr unsigned kVoiceFileMessage = 192;
constexpr unsigned kVoiceRankMessage = 193;
constexpr unsigned kVoiceSquareMessage = 194;
constexpr unsigned kVoiceCaptureMessage = 195;
constexpr unsigned kVoiceCastlingMessage = 196;
constexpr unsigned kVoiceEnPassantMessage = 197;
constexpr unsigned kVoiceCheckMessage = 198;
constexpr unsigned kVoiceMateMessage = 199;

// Disambiguation levels of the short algebraic writer.
constexpr int kNeedsFromFile = 2;
constexpr int kNeedsFromRank = 3;
constexpr int kNeedsFromSquare = 4;

// An off-board square reads as 0, so the kind and colour taken from it are 0 too and no index
// outside the board is used.
std::uint8_t pieceOn(const Board88Type& board, int square) { return onBoard(square) ? board[square] : 0; }
int kindOf(std::uint8_t piece) { return piece & kKindMask; }
// The kind sits unshifted in the flags, so the result can be passed directly wherever a piece kind
// is expected.
int promotionKind(const CHESSMOVE& move) { return move.flags & moveflags::kPromotionKindMask; }
bool has(const CHESSMOVE& move, std::uint16_t flag) { return (move.flags & flag) != 0; }

// The square of the piece a move captures.
int victimSquare(const Board88Type& board, const CHESSMOVE& move) {
  if (!has(move, moveflags::kEnPassant)) return move.to;
  // White moves toward lower indices, 16 per row, so the pawn taken en passant stands one row
  // behind the landing square: a white capture landing on 35 takes the pawn on 51. The mover's
  // colour is read from its origin square, so board must be the position before the move.
  return (pieceOn(board, move.from) & kColourMask) == kWhite ? move.to + 16 : move.to - 16;
}

int victimKind(const Board88Type& board, const CHESSMOVE& move) {
  return kindOf(pieceOn(board, victimSquare(board, move)));
}

// Move lists may hold entries that leave the own king attacked. They must not count as
// alternatives, or the text would tell the move apart from one that cannot be played.
bool isLegalEntry(const CHESSMOVE& move) { return !has(move, moveflags::kLeavesKingAttacked); }

// Form 0 leaves the side unsaid because no other castling is legal; 1 is queen side and 2 king
// side when both are possible. Adding 10 selects the wording for a move that is not the text's own
// side's, so king-side castling by the other side with both available gives 12.
void putCastling(PhraseText& text, const CHESSMOVE* list, int count, int index, int ownMove, int lastForm) {
  const CHESSMOVE& move = list[index];
  bool otherCastling = false;
  for (int i = 0; i < count; ++i)
    if (i != index && isLegalEntry(list[i]) && has(list[i], moveflags::kCastle)) otherCastling = true;
  int form = otherCastling ? (has(move, moveflags::kCastleQueenSide) ? 1 : 2) : 0;
  if (!ownMove) form += 10;
  text.putMessage(kCastlingMessage, form, lastForm);
}

// A capture is worded by the kinds of mover and victim, so squares are added only where those
// kinds fit several legal captures. The loop collects three sorts of clash, and the tests after it
// decide whether the origin, the victim's square or both are named.
void putCapture(PhraseText& text, const Board88Type& board, const CHESSMOVE* list, int count, int index, int ownMove,
                int lastForm, int namePiece) {
  const CHESSMOVE& move = list[index];
  const std::uint8_t mover = pieceOn(board, move.from);
  const int victim = victimKind(board, move);
  bool kindAmbiguous = false;
  bool pieceAmbiguous = false;
  bool squareAmbiguous = false;
  for (int i = 0; i < count; ++i) {
    const CHESSMOVE& other = list[i];
    // Captures with a different promotion kind are skipped because the promotion remark separates
    // them. Otherwise the four promotions of one pawn on one square would each make the others
    // look ambiguous.
    if (i == index || !isLegalEntry(other) || !has(other, moveflags::kCapture) ||
        promotionKind(other) != promotionKind(move))
      continue;
    const bool sameKind = kindOf(pieceOn(board, other.from)) == kindOf(mover);
    const bool sameVictim = victimKind(board, other) == victim;
    // The three flags answer different questions: whether the same kind of piece can take the same
    // kind of victim elsewhere, whether this very piece has another such victim, and whether a
    // second piece of its kind can capture on the same square.
    kindAmbiguous |= sameKind && sameVictim;
    pieceAmbiguous |= other.from == move.from && sameVictim;
    squareAmbiguous |= sameKind && other.to == move.to;
  }
  if (namePiece) {
    text.putMessage(kPieceNameMessage, kindOf(mover), 1);
    text.put(' ');
  }
  // The origin is named unless the victim's square alone will settle it. With knights on b3 and f3
  // both able to take a pawn on d4, the origin is needed. If the f3 knight can also take a pawn on
  // e5, that capture needs only e5, while its capture on d4 gets both squares.
  if (kindAmbiguous && (!pieceAmbiguous || squareAmbiguous)) {
    text.putMessage(kLocatingWordMessage, 0, 1);
    text.put(' ');
    text.putMessage(kSquareNameMessage, move.from, 1);
    text.put(' ');
  }
  // The selector joins the victim's kind with the mover's colour bits, and the colour is left out
  // for an own move.
  text.putMessage(kCaptureMessage, victim + (ownMove ? 0 : mover & kColourMask), lastForm);
  if (kindAmbiguous && pieceAmbiguous) {
    text.put(' ');
    text.putMessage(kLocatingWordMessage, 0, 1);
    text.put(' ');
    // This names where the victim stands, which for en passant is not the square the pawn lands
    // on.
    text.putMessage(kSquareNameMessage, victimSquare(board, move), lastForm);
  }
  if (has(move, moveflags::kEnPassant)) {
    text.put(' ');
    text.putMessage(kEnPassantRemarkMessage, lastForm, 0);
  }
}

// The destination is always spoken, so the one thing left to clarify is which piece of the same
// kind goes there. Captures are ignored in the search because their wording already differs.
void putQuietMove(PhraseText& text, const Board88Type& board, const CHESSMOVE* list, int count, int index, int last,
                  int namePiece) {
  const CHESSMOVE& move = list[index];
  const int kind = kindOf(pieceOn(board, move.from));
  bool ambiguous = false;
  for (int i = 0; i < count; ++i) {
    const CHESSMOVE& other = list[i];
    if (i != index && isLegalEntry(other) && !has(other, moveflags::kCapture) && other.to == move.to &&
        promotionKind(other) == promotionKind(move) && kindOf(pieceOn(board, other.from)) == kind)
      ambiguous = true;
  }
  if (namePiece) {
    text.putMessage(kPieceNameMessage, kind, 1);
    text.put(' ');
  }
  if (ambiguous) {
    text.putMessage(kLocatingWordMessage, 0, 0);
    text.put(' ');
    text.putMessage(kSquareNameMessage, move.from, 1);
    text.put(' ');
  }
  text.putMessage(kDestinationWordMessage, 0, 0);
  text.put(' ');
  // Form 9 closes the sentence. A promotion keeps form 8 even for a last move, since the promotion
  // remark still follows.
  text.putMessage(kSquareNameMessage, move.to, last && !has(move, moveflags::kPromotion) ? 9 : 8);
}

// The closing voice tags of every wording: en passant, then mate or check.
void putVoiceMarks(PhraseText& text, const CHESSMOVE& move, int sayMate, int signForm, int promotionForm) {
  if (has(move, moveflags::kEnPassant)) text.putMessage(kVoiceEnPassantMessage, promotionForm, 0);
  // Mate is tested first, so a mating move is never announced as a mere check, even when sayMate
  // is zero and the mate word is dropped.
  if (has(move, moveflags::kMate)) {
    if (sayMate) text.putMessage(kVoiceMateMessage, signForm, 0);
  } else if (has(move, moveflags::kCheck)) {
    text.putMessage(kVoiceCheckMessage, signForm, 0);
  }
}

struct VoiceForms {
  int end;        // of the destination or castling: 2 ends the sentence
  int sign;       // of the check or mate word
  int promotion;  // of the promotion piece and the en-passant word
};

VoiceForms voiceForms(const CHESSMOVE& move, int end) {
  constexpr std::uint16_t kMoreWordsFollow =
      moveflags::kCheck | moveflags::kMate | moveflags::kEnPassant | moveflags::kPromotion;
  const int endForm = end ? 2 : 1;
  // The destination gets the closing form only when no further words are due. For a closing
  // promotion with check, end is 1, promotion is lowered to 1 and sign is 2, so the check word
  // carries the ending.
  VoiceForms forms{end && !(move.flags & kMoreWordsFollow) ? 2 : 1, endForm, endForm};
  if (move.flags & (moveflags::kCheck | moveflags::kMate)) forms.promotion = 1;
  return forms;
}

void putVoiceCastling(PhraseText& text, const CHESSMOVE& move, const VoiceForms& forms) {
  text.putMessage(kVoiceCastlingMessage, has(move, moveflags::kCastleKingSide) ? 2 : 1, forms.end);
}

}  // namespace

// The list must belong to board, with the move not yet played, because movers and victims are
// looked up there. An index outside the list adds no words. Castling returns early, ignoring
// namePiece, and check or mate is not put into words.
char* eFullMoveStr(const Board88Type& board, const CHESSMOVE* list, int count, int index, int ownMove, int last,
                   int namePiece, char* out, std::size_t capacity) {
  PhraseText text(out, capacity);
  if (index < 0 || index >= count) return out;
  const CHESSMOVE& move = list[index];
  const int lastForm = last ? 2 : 1;
  if (has(move, moveflags::kCastle)) {
    putCastling(text, list, count, index, ownMove, lastForm);
    return out;
  }
  if (has(move, moveflags::kCapture)) putCapture(text, board, list, count, index, ownMove, lastForm, namePiece);
  else putQuietMove(text, board, list, count, index, last, namePiece);
  if (has(move, moveflags::kPromotion)) {
    text.put(' ');
    text.putMessage(kPromotionRemarkMessage, promotionKind(move), 2);
  }
  return out;
}

char* eMoveToVoice(const Board88Type& board, std::uint8_t side, const CHESSMOVE& move, int sayMate, int end, char* out,
                   std::size_t capacity) {
  int specificity = 0;
  char notation[kMoveTextSize];
  // Only the disambiguation level is wanted from this call; the notation text itself is discarded.
  eNotateMoveReturnSpecificity(board, move, side, kShortAlgebraic, &specificity, notation);
  PhraseText text(out, capacity);
  const VoiceForms forms = voiceForms(move, end);
  if (has(move, moveflags::kCastle)) {
    putVoiceCastling(text, move, forms);
  } else {
    const int kind = kindOf(pieceOn(board, move.from));
    const bool capture = has(move, moveflags::kCapture);
    // A pawn is not named. When it captures, its file is spoken instead, as in exd5.
    if (kind != kPawn) {
      text.putMessage(kVoicePieceMessage, kind, 1);
      // Other levels add nothing. Rows count down from the eighth rank, so row 6 is spoken as rank
      // 2.
      if (specificity == kNeedsFromFile) text.putMessage(kVoiceFileMessage, fileOf(move.from), 0);
      else if (specificity == kNeedsFromRank) text.putMessage(kVoiceRankMessage, 8 - rowOf(move.from), 0);
      else if (specificity == kNeedsFromSquare) text.putMessage(kVoiceSquareMessage, move.from, 1);
    } else if (capture) {
      text.putMessage(kVoiceFileMessage, fileOf(move.from), 1);
    }
    if (capture) text.putMessage(kVoiceCaptureMessage, 0, 0);
    if (has(move, moveflags::kPromotion)) {
      text.putMessage(kVoiceSquareMessage, move.to, 1);
      text.putMessage(kVoicePieceMessage, promotionKind(move), forms.promotion);
    } else {
      text.putMessage(kVoiceSquareMessage, move.to, forms.end);
    }
  }
  putVoiceMarks(text, move, sayMate, forms.sign, forms.promotion);
  return out;
}

char* eMoveToVoiceGivenNotation(const Board88Type& board, std::uint8_t side, const CHESSMOVE& move, int notation,
                                int sayMate, int end, char* out, std::size_t capacity) {
  // These kinds share the algebraic wording. The remaining ones speak both squares, which makes
  // disambiguation unnecessary, and long algebraic also names the piece.
  if (notation == kShortAlgebraic || notation == kDescriptive || notation == kFigurineAlgebraic ||
      notation == kInternational)
    return eMoveToVoice(board, side, move, sayMate, end, out, capacity);
  PhraseText text(out, capacity);
  const VoiceForms forms = voiceForms(move, end);
  if (has(move, moveflags::kCastle)) {
    putVoiceCastling(text, move, forms);
  } else {
    const int kind = kindOf(pieceOn(board, move.from));
    if (notation == kLongAlgebraic && kind != kPawn) text.putMessage(kVoicePieceMessage, kind, 1);
    text.putMessage(kVoiceSquareMessage, move.from, 1);
    text.putMessage(kVoiceSquareMessage, move.to, forms.end);
  }
  putVoiceMarks(text, move, sayMate, forms.sign, forms.promotion);
  return out;
}

char* eDiagramMakeMove(const CHESSMOVE& move, std::uint8_t side, char* out, std::size_t capacity) {
  PhraseText text(out, capacity);
  // The slide comes first so that a promoted piece is then shown over the pawn that has arrived.
  text.call(eDiagramSlidePiece, move.from, move.to);
  if (has(move, moveflags::kPromotion))
    text.call(eDiagramShowPiece, static_cast<std::uint8_t>(side | promotionKind(move)), move.to);
  if (has(move, moveflags::kEnPassant)) text.call(eDiagramClearSquare, side == kWhite ? move.to + 16 : move.to - 16, 0);
  // The rook's squares follow from the king's. King side from 116 to 118 moves the rook from 119
  // to 117; queen side from 116 to 114 moves it from 112 to 115.
  if (has(move, moveflags::kCastleKingSide)) text.call(eDiagramSlidePiece, move.to + 1, move.from + 1);
  else if (has(move, moveflags::kCastleQueenSide)) text.call(eDiagramSlidePiece, move.to - 2, move.from - 1);
  return out;
}

char* eDiagramUnMakeMove(const CHESSMOVE& move, std::uint8_t side, char* out, std::size_t capacity) {
  PhraseText text(out, capacity);
  // Sliding back first empties the landing square, where an ordinary captured piece is then shown
  // again. En passant needs no case of its own, because the recorded capture square is used.
  text.call(eDiagramSlidePiece, move.to, move.from);
  if (has(move, moveflags::kPromotion))
    text.call(eDiagramShowPiece, static_cast<std::uint8_t>(side | kPawn), move.from);
  // Only a move that eMakeMove has played knows its captured piece.
  if (has(move, moveflags::kCapture) && move.capturedPiece && onBoard(move.capturedSquare))
    text.call(eDiagramShowPiece, move.capturedPiece, move.capturedSquare);
  if (has(move, moveflags::kCastleKingSide)) text.call(eDiagramSlidePiece, move.from + 1, move.to + 1);
  else if (has(move, moveflags::kCastleQueenSide)) text.call(eDiagramSlidePiece, move.from - 1, move.to - 2);
  return out;
}

char* eDiagrammedMoveHistoryStr(const Board88Type& board, const CHESSMOVE* moves, int count, int first, int plyBase,
                                std::uint8_t side, int notation, int numbering, int end, char* out,
                                std::size_t capacity) {
  PhraseText text(out, capacity);
  // Notation, ghost and voice all need the position just before their move, so the line is played
  // on a copy and the caller's board stays as it was.
  Board88Type work = board;
  std::uint8_t mover = side;
  // Moves before first are played without being written, to reach the right position and side to
  // move.
  for (int i = 0; i < count; ++i) {
    CHESSMOVE move = moves[i];
    if (i >= first) {
      text.call(eDiagramMakeMove, move, mover);
      text.call(eDiagramGhostPiece, pieceOn(work, move.from), move.to, 1);
      if (i > first) text.put(' ');
      // White's moves always carry a number and Black's only when it opens the text. With plyBase
      // 0, index 2 gives "2." and a text starting at index 3 gives "2...".
      if (numbering && mover == kWhite) {
        text.putNumber((i + plyBase) / 2 + 1);
        text.put('.');
      } else if (numbering && i == first) {
        text.putNumber((first + plyBase) / 2 + 1);
        text.put("...");
      }
      char notationText[kMoveTextSize];
      eNotateMove(work, move, mover, notation, notationText);
      text.put(notationText);
      text.call(eMoveToVoiceGivenNotation, work, mover, move, notation, 0, end && i == count - 1 ? 1 : 0);
    }
    // The move is played only after its text is complete, since the writers above look up the
    // piece on its origin square.
    eMakeMove(move, work);
    mover ^= kColourMask;
  }
  return out;
}
