/*
 * Sets up random endgame positions for nine kinds of exercise and words the tablebase's verdict on
 * a position. buildExercisePosition hands the caller's board to an ExerciseBuilder and repeats
 * whole builds until one succeeds or the attempts run out. Each build places the black king, then
 * the white one, then the other pieces, taking a piece back when a rule rejects its square. The
 * order matters, because the rules are tested against what already stands on the board. Pawn
 * endings and rook against knight are also looked up in the tables, so that known draws are thrown
 * away.
 */
#include "endgame_exercises.h"

#include <functional>
#include <vector>

#include "chess_rules.h"
#include "egtb_probe.h"
#include "forsythe_writer.h"
#include "teaching_services.h"

using namespace board88;

namespace {

constexpr int kMovesToMateText = 201;
constexpr int kDrawText = 227;
constexpr std::int32_t kWonThreshold = 9099;

// A placement rule: true when the piece just placed on square must go.
using Rejects = std::function<bool(const Board88Type& board, int square)>;

// Holds references only, so the random source and the board must outlive it. A failed try may
// leave pieces behind; the next build starts by initializing the board again.
class ExerciseBuilder {
 public:
  ExerciseBuilder(const DrillRandom& random, Board88Type& board) : random_(random), board_(board) {}

  // One try of the whole build; false when it must start again.
  bool build(int kind);

 private:
  // Puts piece on a random empty square of the rectangle; 255 when the
  // rectangle has none.
  int place(int piece, int firstRow, int lastRow, int firstFile, int lastFile);
  // Places the piece again while rejects holds, at most draws times; 255
  // (nothing placed) when every draw was rejected.
  int placeUntil(int piece, int firstRow, int lastRow, int firstFile, int lastFile, const Rejects& rejects,
                 int draws = exercise::kPieceDraws);
  int placeAnywhereUntil(int piece, const Rejects& rejects, int draws = exercise::kPieceDraws) {
    return placeUntil(piece, 0, 7, 0, 7, rejects, draws);
  }
  void remove(int square);

  bool placeDefendingKing();
  bool placeWhiteKing();
  bool buildPieces(std::initializer_list<int> kinds);
  bool buildBishops();
  bool buildAgainstPiece(int defender, int attacker, int attackerDraws, bool offAntiDiagonal);
  bool acceptsAttacker(int defenderSquare, int attackerSquare);
  bool buildPawns(int pawns);
  bool drawnForWhite() const;

  const DrillRandom& random_;
  Board88Type& board_;
};

// White is to move in these positions, so Black may not already be in check. The unused square is
// there to fit Rejects.
bool blackInCheck(const Board88Type& board, int) { return eKingInDanger(board, kBlack) != 0; }

// Collects the empty squares first and draws one index among them, so one random call is enough
// however crowded the rectangle is. A king's square is also recorded in its king cell, which
// buildAgainstPiece reads.
int ExerciseBuilder::place(int piece, int firstRow, int lastRow, int firstFile, int lastFile) {
  std::vector<int> empty;
  for (int row = firstRow; row <= lastRow; ++row)
    for (int file = firstFile; file <= lastFile; ++file)
      if (board_[squareAt(row, file)] == 0) empty.push_back(squareAt(row, file));
  if (empty.empty()) return kNoSquare;
  const int square = empty[random_(static_cast<int>(empty.size()))];
  board_[square] = static_cast<std::uint8_t>(piece);
  if ((piece & kKindMask) == board88::kKing) board_[kingCell(piece & kColourMask)] = static_cast<std::uint8_t>(square);
  return square;
}

void ExerciseBuilder::remove(int square) {
  // The king cell has to be reset while the square still holds the king, as its colour comes from
  // that piece.
  if ((board_[square] & kKindMask) == board88::kKing && board_[square] != 0)
    board_[kingCell(board_[square] & kColourMask)] = kNoSquare;
  board_[square] = 0;
}

// Tests the rule with the piece already on the board and lifts it off on rejection. Draws may
// repeat a square, so 255 does not prove that no square fits.
int ExerciseBuilder::placeUntil(int piece, int firstRow, int lastRow, int firstFile, int lastFile,
                                const Rejects& rejects, int draws) {
  for (int draw = 0; draw < draws; ++draw) {
    const int square = place(piece, firstRow, lastRow, firstFile, lastFile);
    if (square == kNoSquare) return kNoSquare;
    if (!rejects(board_, square)) return square;
    remove(square);
  }
  return kNoSquare;
}

bool ExerciseBuilder::placeDefendingKing() { return place(kBlack | board88::kKing, 2, 5, 2, 5) != kNoSquare; }

bool ExerciseBuilder::placeWhiteKing() { return placeAnywhereUntil(kWhite | board88::kKing, blackInCheck) != kNoSquare; }

bool ExerciseBuilder::buildPieces(std::initializer_list<int> kinds) {
  if (!placeDefendingKing() || !placeWhiteKing()) return false;
  for (int kind : kinds)
    if (placeAnywhereUntil(kWhite | kind, blackInCheck) == kNoSquare) return false;
  return true;
}

// The first bishop on a light square (file + row even, as a8), the second
// on a dark one.
bool ExerciseBuilder::buildBishops() {
  if (!placeDefendingKing() || !placeWhiteKing()) return false;
  for (int parity = 0; parity < 2; ++parity) {
    const Rejects rejects = [parity](const Board88Type& board, int square) {
      return blackInCheck(board, square) || (fileOf(square) + rowOf(square)) % 2 != parity;
    };
    if (placeAnywhereUntil(kWhite | board88::kBishop, rejects) == kNoSquare) return false;
  }
  return true;
}

// The attacker is kept when it gives no check, does not reach the defender,
// and White has neither a mate in one nor a check after which the defender
// is attacked.
bool ExerciseBuilder::acceptsAttacker(int defenderSquare, int attackerSquare) {
  if (eKingInDanger(board_, kBlack) || PieceAtSquareInfluencesSquare(board_, board_[attackerSquare], attackerSquare,
                                                                     defenderSquare, 0))
    return false;
  CHESSMOVE moves[kMoveListCapacity];
  std::uint16_t count = 0;
  std::uint16_t legal = 0;
  eGenerateLegalMoves(board_, moves, count, legal, kWhite, 1);
  for (int i = 0; i < count; ++i) {
    // Moves that leave White's own king attacked are in the list too, marked by this flag, so the
    // loop runs over count and skips them.
    if (moves[i].flags & moveflags::kLeavesKingAttacked) continue;
    if (moves[i].flags & moveflags::kMate) return false;
    Board88Type after = board_;
    eMakeMove(moves[i], after);
    // Both must hold after the same move: a check alone, or an attack on the defender alone, does
    // not refuse the attacker.
    const bool forks = eKingInDanger(after, kBlack) && eSquareThreatCount(after, defenderSquare, kWhite, 1, nullptr) > 0;
    if (forks) return false;
  }
  return true;
}

bool ExerciseBuilder::buildAgainstPiece(int defender, int attacker, int attackerDraws, bool offAntiDiagonal) {
  if (!placeDefendingKing() || !placeWhiteKing()) return false;
  const int blackKing = board_[kBlackKingCell];
  const int whiteKing = board_[kWhiteKingCell];
  // Keeps the defender off the black king's row and file, and off its diagonals by asking whether
  // a bishop there would reach the king; no bishop is placed. The anti-diagonal test compares
  // sums: with the king on row 3, file 4, a defender on row 5, file 2 is refused, both sums being
  // 7. The defender may neither check White's king nor stand next to it.
  const Rejects badDefender = [&](const Board88Type& board, int square) {
    return eKingInDanger(board, kWhite) || rowOf(square) == rowOf(blackKing) || fileOf(square) == fileOf(blackKing) ||
           (offAntiDiagonal && rowOf(square) + fileOf(square) == rowOf(blackKing) + fileOf(blackKing)) ||
           PieceAtSquareInfluencesSquare(board, board88::kBishop, square, blackKing, 1) ||
           PieceAtSquareInfluencesSquare(board, kWhite | board88::kKing, whiteKing, square, 0);
  };
  const int defenderSquare = placeAnywhereUntil(kBlack | defender, badDefender);
  if (defenderSquare == kNoSquare) return false;
  for (int draw = 0; draw < attackerDraws; ++draw) {
    const int square = place(kWhite | attacker, 0, 7, 0, 7);
    if (square == kNoSquare) return false;
    if (acceptsAttacker(defenderSquare, square)) return true;
    remove(square);
  }
  return false;
}

bool ExerciseBuilder::buildPawns(int pawns) {
  // Rows count down from the eighth rank, so row 6 is the pawns' starting rank. The kings end up
  // at least two rows apart, and pawns on row 6 attack only row 5, which Black's king cannot
  // occupy. Neither touching kings nor a check can arise, so no rule is tested.
  if (place(kBlack | board88::kKing, 2, 4, 2, 5) == kNoSquare || place(kWhite | board88::kKing, 6, 7, 2, 5) == kNoSquare) return false;
  for (int i = 0; i < pawns; ++i)
    if (place(kWhite | board88::kPawn, 6, 6, 0, 7) == kNoSquare) return false;
  return !drawnForWhite();
}

// The tables hold the wins of the side with the material only, so a drawn
// position shows as White having no win (an upper bound of 0 for White to
// move) rather than as an exact 0; a lost one counts too. Without a table
// for the material there is no answer and the position is kept.
bool ExerciseBuilder::drawnForWhite() const {
  const std::string fen = eBoardToForsythe(board_, kWhite, 1);
  cccpos position;
  tag_fatvalue bounds{};
  return EgioImportTablePosition(fen.c_str(), &position) && DemoSearch(&position, 0, &bounds) && bounds.upper <= 0;
}

bool ExerciseBuilder::build(int kind) {
  eInitializeBoard(board_);
  switch (kind) {
    case exercise::kKQvsK: return buildPieces({board88::kQueen});
    case exercise::kKRvsK: return buildPieces({board88::kRook});
    case exercise::kKBNvsK: return buildPieces({board88::kBishop, board88::kKnight});
    case exercise::kKQvsKN: return buildAgainstPiece(board88::kKnight, board88::kQueen, 10, true);
    case exercise::kKQvsKR: return buildAgainstPiece(board88::kRook, board88::kQueen, 11, true);
    case exercise::kKRvsKN:
      // The table lookup comes last, so it runs only for placements that passed the board tests.
      return buildAgainstPiece(board88::kKnight, board88::kRook, exercise::kPieceDraws, false) && !drawnForWhite();
    case exercise::kKBBvsK: return buildBishops();
    case exercise::kKPvsK: return buildPawns(1);
    case exercise::kKPPvsK: return buildPawns(2);
    default: return false;
  }
}

}  // namespace

// Must name the same kinds whose build calls drawnForWhite; a kind that starts using the tables
// there belongs here too.
bool exerciseReadsTables(int kind) {
  return kind == exercise::kKRvsKN || kind == exercise::kKPvsK || kind == exercise::kKPPvsK;
}

bool buildExercisePosition(int kind, const DrillRandom& random, Board88Type& board, std::string& error) {
  eInitializeBoard(board);
  if (kind < 0 || kind >= exercise::kKindCount) {
    error = "exercise kind " + std::to_string(kind) + " is not one of 0 to 8";
    return false;
  }
  ExerciseBuilder builder(random, board);
  for (int attempt = 0; attempt < exercise::kBuildAttempts; ++attempt)
    if (builder.build(kind)) return true;
  // Wipes the remains of the last failed try, so that the caller does not receive a half-built
  // position.
  eInitializeBoard(board);
  error = "no position of exercise kind " + std::to_string(kind) + " was found in " +
          std::to_string(exercise::kBuildAttempts) + " attempts";
  return false;
}

// Above 9,099 a larger value means fewer moves: 9,996 gives (10001 - 9996) / 2, which integer
// division makes 2. Apart from 0, the draw, other values give an empty string, negative ones
// included, as does a missing value.
std::string exerciseVerdictText(std::optional<std::int32_t> value) {
  if (!value) return {};
  if (*value > kWonThreshold) return formatText(teachingServices().text(kMovesToMateText), {(10001 - *value) / 2});
  if (*value == 0) return teachingServices().text(kDrawText);
  return {};
}

std::string exerciseVerdict(const Board88Type& board, std::uint8_t side) {
  std::int32_t value = 0;
  // A failed lookup is passed on as no value, so the initial 0 is not mistaken for a draw.
  if (!EgioGetPositionValueFromBoard(board, side, &value)) return exerciseVerdictText(std::nullopt);
  return exerciseVerdictText(value);
}
