// The why-not explanations of illegal moves.
#include "why_not_move.h"

#include "chess_rules.h"
#include "diagram_commands.h"
#include "phrase_text.h"
#include "phrase_words.h"
#include "teaching_overlays.h"
#include "text_source.h"

using namespace board88;

namespace {

constexpr unsigned kLegalMessage = 113;
constexpr unsigned kPinnedByMessage = 114;
constexpr unsigned kKingWouldBeAttackedMessage = 115;
constexpr unsigned kInCheckFromMessage = 116;
constexpr unsigned kNoCastlingInCheckMessage = 117;
constexpr unsigned kNoCastlingThroughAttackMessage = 118;
constexpr unsigned kPawnBlockedMessage = 119;
constexpr unsigned kPieceInTheWayMessage = 120;
constexpr unsigned kPieceBetweenKingAndRookMessage = 121;
constexpr unsigned kWrongDirectionMessage = 122;
constexpr unsigned kNoPieceMessage = 123;
constexpr unsigned kNotYourPieceMessage = 124;
constexpr unsigned kKingTooFarMessage = 125;
constexpr unsigned kCastlingUnavailableMessage = 126;
constexpr unsigned kPawnWrongMoveMessage = 127;
constexpr unsigned kPawnBackwardsMessage = 128;
constexpr unsigned kPawnTwoSquaresMessage = 129;
constexpr unsigned kPawnCannotCaptureAheadMessage = 130;
constexpr unsigned kOwnPieceThereMessage = 131;
constexpr unsigned kNoEnPassantMessage = 132;
constexpr unsigned kNothingToCaptureMessage = 133;
constexpr unsigned kSquareNameMessage = 200;
constexpr int kSquareNameSelector = 7;

constexpr int kNorth = 1;
constexpr int kEast = 2;
constexpr int kSouth = 3;
constexpr int kWest = 4;

constexpr std::size_t kPrefixSize = 256;

int kindOf(std::uint8_t piece) { return piece & kKindMask; }
std::uint8_t colourOf(std::uint8_t piece) { return piece & kColourMask; }

// A square index of the board (the 0x88 test alone lets larger numbers pass).
bool isSquare(int square) { return square >= 0 && square < 128 && onBoard(square); }

bool isKnightStep(int from, int to) {
  for (int d = 1; d <= 8; ++d)
    if (to - from == KnightTravel[d]) return true;
  return false;
}

class WhyNot {
 public:
  WhyNot(const Board88Type& board, std::uint8_t side, int from, int to, PhraseText& text)
      : board_(board), side_(side), opponent_(side ^ kColourMask), from_(from), to_(to), text_(text) {}

  void explainAnyMove() {
    if (!isSquare(from_) || !board_[from_]) return text_.putMessage(kNoPieceMessage, 0, 0);
    if (colourOf(board_[from_]) != side_) return text_.putMessage(kNotYourPieceMessage, 0, 0);
    if (!isSquare(to_)) return explainWrongDirection(0);
    const int direction = eSquareDirection(from_, to_);
    if (isCastlingAttempt(direction)) return explainCastling(direction);
    CHESSMOVE found{};
    if (findMove(found)) {
      if (!(found.flags & moveflags::kLeavesKingAttacked)) return text_.putMessage(kLegalMessage, 0, 0);
      return explainExposedKing(found);
    }
    if (kindOf(board_[from_]) == kPawn) return explainPawn(direction);
    explainPiece(direction);
  }

 private:
  char attackerLetter() const { return side_ == kWhite ? kArrowBlack : kArrowWhite; }

  // Message id naming the piece on square, after prefix.
  void explainAt(unsigned message, int square, const char* prefix, int selector = 0) {
    text_.call(PieceOnSquareMessage, kindOf(board_[square]), square, static_cast<std::uint16_t>(message),
               static_cast<std::uint16_t>(selector), prefix);
  }
  void explainHighlighted(unsigned message, int square, int selector = 0) {
    char prefix[kPrefixSize];
    eDiagramHighlightSquare(square, 1, prefix, sizeof prefix);
    explainAt(message, square, prefix, selector);
  }
  // The attacker named, with an arrow from it to target.
  void explainAttacker(unsigned message, const Board88Type& position, int attacker, int target) {
    char prefix[kPrefixSize];
    eDiagramArrow(attacker, target, attackerLetter(), 1, prefix, sizeof prefix);
    text_.call(PieceOnSquareMessage, kindOf(position[attacker]), attacker, static_cast<std::uint16_t>(message),
               static_cast<std::uint16_t>(0), static_cast<const char*>(prefix));
  }
  // The legal destinations of the moving piece highlighted.
  void highlightDestinations() {
    char squares[kSquareListSize];
    eLearnCalcLegalMoves(board_, side_, from_, squares, sizeof squares);
    text_.call(eDiagramHighlightSquareList, static_cast<const char*>(squares), 1);
  }
  void explainWrongDirection(int direction) {
    highlightDestinations();
    if (kindOf(board_[from_]) == kPawn) return text_.putMessage(kPawnWrongMoveMessage, 0, 0);
    text_.putMessage(kWrongDirectionMessage, kindOf(board_[from_]), direction);
  }

  int attackerOf(const Board88Type& position, int square) const {
    std::uint8_t attacker = kNoSquare;
    if (!onBoard(square) || eSquareThreatCount(position, square, opponent_, 1, &attacker) == 0) return kNoSquare;
    return attacker;
  }

  bool isCastlingAttempt(int direction) const {
    const std::uint8_t piece = board_[from_];
    if (piece != (side_ | kKing) || !eOnHomeSquare(piece, from_) || (direction != kEast && direction != kWest))
      return false;
    const int row = side_ == kWhite ? 7 : 0;
    const int corner = squareAt(row, direction == kEast ? 7 : 0);
    return board_[corner] == (side_ | kRook) && eSquareDistance(from_, to_, direction) > 1;
  }

  void explainCastling(int direction) {
    const int step = Travel[direction];
    const int squaresToRook = direction == kEast ? 2 : 3;
    for (int k = 1; k <= squaresToRook; ++k) {
      const int square = from_ + k * step;
      if (board_[square]) return explainHighlighted(kPieceBetweenKingAndRookMessage, square, direction == kEast);
    }
    if (eSquareDistance(from_, to_, direction) > 2) {
      text_.call(eDiagramArrow, from_, from_ + 2 * step, side_ == kWhite ? kArrowWhite : kArrowBlack, 1);
      return text_.putMessage(kKingTooFarMessage, 0, 0);
    }
    const int passed = from_ + step;
    if (const int attacker = attackerOf(board_, from_); attacker != kNoSquare)
      return explainAttacker(kNoCastlingInCheckMessage, board_, attacker, from_);
    if (const int attacker = attackerOf(board_, to_); attacker != kNoSquare)
      return explainAttacker(kKingWouldBeAttackedMessage, board_, attacker, to_);
    if (const int attacker = attackerOf(board_, passed); attacker != kNoSquare)
      return explainAttacker(kNoCastlingThroughAttackMessage, board_, attacker, passed);
    // Nothing stands in the way and nothing is attacked: either castling is
    // legal here or the rights are gone.
    CHESSMOVE found{};
    const bool legal = findMove(found) && !(found.flags & moveflags::kLeavesKingAttacked);
    text_.putMessage(legal ? kLegalMessage : kCastlingUnavailableMessage, 0, 0);
  }

  bool findMove(CHESSMOVE& found) const {
    CHESSMOVE list[kMoveListCapacity];
    std::uint16_t count = 0;
    std::uint16_t legal = 0;
    eGenerateLegalMoves(board_, list, count, legal, side_, 1);
    const bool promotes = kindOf(board_[from_]) == kPawn && (rowOf(to_) == 0 || rowOf(to_) == 7);
    const int promotionKind = promotes ? kQueen : 0;
    for (int i = 0; i < count; ++i) {
      if (list[i].from != from_ || list[i].to != to_ ||
          (list[i].flags & moveflags::kPromotionKindMask) != promotionKind)
        continue;
      found = list[i];
      return true;
    }
    return false;
  }

  void explainExposedKing(const CHESSMOVE& move) {
    const int kingBefore = board_[kingCell(side_)];
    const int attackerBefore = attackerOf(board_, kingBefore);
    Board88Type after = board_;
    CHESSMOVE made = move;
    eMakeMove(made, after);
    const int kingAfter = after[kingCell(side_)];
    const int attackerAfter = attackerOf(after, kingAfter);
    const bool kingMoves = kindOf(board_[from_]) == kKing;
    if (attackerAfter == kNoSquare) return explainHighlighted(kPinnedByMessage, from_);
    if (attackerBefore != kNoSquare && attackerBefore == attackerAfter)
      return explainAttacker(kInCheckFromMessage, after, attackerAfter, kingMoves ? to_ : kingAfter);
    if (!kingMoves) return explainAttacker(kPinnedByMessage, after, attackerAfter, kingAfter);
    explainAttacker(kKingWouldBeAttackedMessage, after, attackerAfter, to_);
  }

  void explainPawn(int direction) {
    const int distance = eSquareDistance(from_, to_, direction);
    const bool diagonal = direction >= 5;
    const bool white = side_ == kWhite;
    const int ahead = white ? kNorth : kSouth;
    const bool backwards = white ? (direction == kSouth || direction == 6 || direction == 7)
                                 : (direction == kNorth || direction == 5 || direction == 8);
    if (direction == 0 || direction == kEast || direction == kWest || distance > 2 || (diagonal && distance == 2))
      return explainWrongDirection(direction);
    if (backwards) {
      highlightDestinations();
      return text_.putMessage(kPawnBackwardsMessage, 0, 0);
    }
    if (distance == 2 && !eOnHomeSquare(board_[from_], from_)) {
      highlightDestinations();
      return text_.putMessage(kPawnTwoSquaresMessage, 0, 0);
    }
    const std::uint8_t target = board_[to_];
    if (direction == ahead) {
      if (target && colourOf(target) == side_) return explainHighlighted(kPawnBlockedMessage, to_);
      if (target) return text_.putMessage(kPawnCannotCaptureAheadMessage, 0, 0);
      return explainHighlighted(kPawnBlockedMessage, from_ + Travel[ahead]);
    }
    if (target && colourOf(target) == side_) return text_.putMessage(kOwnPieceThereMessage, 0, 0);
    const int beside = from_ + (fileOf(to_) - fileOf(from_));
    const bool enemyPawnBeside = board_[beside] == (opponent_ | kPawn);
    text_.putMessage(enemyPawnBeside ? kNoEnPassantMessage : kNothingToCaptureMessage, 0, 0);
  }

  bool fitsGeometry(int direction) const {
    switch (kindOf(board_[from_])) {
      case kKing: return direction != 0 && eSquareDistance(from_, to_, direction) == 1;
      case kQueen: return direction != 0;
      case kRook: return direction >= 1 && direction <= 4;
      case kBishop: return direction >= 5;
      case kKnight: return isKnightStep(from_, to_);
      default: return false;
    }
  }

  void explainPiece(int direction) {
    if (!fitsGeometry(direction)) return explainWrongDirection(direction);
    if (board_[to_] && colourOf(board_[to_]) == side_) return text_.putMessage(kOwnPieceThereMessage, 0, 0);
    int square = from_;
    if (direction != 0) {
      square = from_ + Travel[direction];
      while (onBoard(square) && !board_[square]) square += Travel[direction];
      if (!onBoard(square)) square = from_;
    }
    explainHighlighted(kPieceInTheWayMessage, square);
  }

  const Board88Type& board_;
  std::uint8_t side_;
  std::uint8_t opponent_;
  int from_;
  int to_;
  PhraseText& text_;
};

}  // namespace

char* PieceOnSquareMessage(int kind, int square, std::uint16_t message, std::uint16_t selector, const char* prefix,
                           char* out, std::size_t capacity) {
  char inserted[kMessageTextSize];
  PhraseText insert(inserted, sizeof inserted);
  insert.put(prefix);
  insert.putMessage(kSquareNameMessage, square, kSquareNameSelector);
  const MessageFormat format(message, selector, kind);
  PhraseText text(out, capacity);
  text.putFormatted(format.text, {inserted});
  return out;
}

char* eWhyNotMove(const Board88Type& board, std::uint8_t side, int from, int to, char* out, std::size_t capacity) {
  eSelectMessageUnit(eMessageUnitName);
  eDiagramResetState();
  PhraseText text(out, capacity);
  WhyNot(board, side, from, to, text).explainAnyMove();
  return out;
}
