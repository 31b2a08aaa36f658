// The library finds recaptures by an attack test and pins by walking the
// lines through a vacated square. Here the same attributes are computed the
// long way, by generating every reply, and both must agree on the positions
// of seeded random games.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "board_attributes.h"
#include "chess_rules_test_support.h"

using namespace board88;

namespace {

// Returns the first count entries of the list; the separate legal counter is filled by the call
// but dropped here. The colour is a parameter, so replies can also be generated for a side that is
// not on move.
std::vector<CHESSMOVE> allMoves(const Board88Type& board, std::uint8_t colour) {
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  std::uint16_t legal = 0;
  eGenerateLegalMoves(board, list, count, legal, colour, 0);
  return {list, list + count};
}

int value(std::uint8_t piece) { return PieceValues[piece & kKindMask]; }

// Plays the capture on a copy and looks for a reply that lands on the same square. The result is 1
// for a king or an unanswered capture, otherwise 2, 4 or 8 for a victim worth more than, as much
// as or less than the capturer. A pawn taking a defended knight gives 2, a knight taking a
// defended pawn 8.
int referenceCaptureClass(const Board88Type& board, CHESSMOVE move) {
  const std::uint8_t target = board[move.to];
  if (target && (target & kKindMask) == kKing) return 1;
  // An empty target square means en passant, so the victim counts as a pawn. The capturer is
  // weighed as it stood before the move, so a pawn that promotes while capturing still counts as a
  // pawn.
  const int captured = target ? value(target) : PieceValues[kPawn];
  const int capturer = value(board[move.from]);
  Board88Type work = board;
  eMakeMove(move, work);
  bool recapture = false;
  for (const CHESSMOVE& reply : allMoves(work, (board[move.from] & kColourMask) ^ kColourMask))
    recapture |= reply.to == move.to;
  if (!recapture) return 1;
  if (captured > capturer) return 2;
  return captured == capturer ? 4 : 8;
}

bool wins(int captureClass) { return captureClass == 1 || captureClass == 2; }

// Marks the pieces of colour by generating the other side's captures. An en passant victim does
// not stand on the capture's target square, so its bits go to the square stored in kEnPassantCell.
void referenceVulnerability(const Board88Type& board, std::uint8_t colour, BoardAttrType& attr) {
  for (const CHESSMOVE& capture : allMoves(board, colour ^ kColourMask)) {
    if (!(capture.flags & moveflags::kCapture)) continue;
    if (capture.flags & moveflags::kEnPassant) {
      attr[board[kEnPassantCell]].flags |= boardattr::kEnPassantTarget;
      if (wins(referenceCaptureClass(board, capture))) attr[board[kEnPassantCell]].flags |= boardattr::kEnPassantGain;
      continue;
    }
    attr[capture.to].flags |= boardattr::kAttacked;
    if (wins(referenceCaptureClass(board, capture))) {
      attr[capture.to].flags |= boardattr::kVulnerable;
      // A later winning capture overwrites an earlier one, so the attacker kept is the last in
      // generation order, and the comparison demands that same square from the library.
      attr[capture.to].attacker = capture.from;
    }
  }
}

// Needs the vulnerability bits of colour in attr beforehand, because a piece that is already
// vulnerable does not count as newly exposed.
void referencePins(const Board88Type& board, std::uint8_t colour, BoardAttrType& attr) {
  for (CHESSMOVE move : allMoves(board, colour)) {
    const int movedValue = value(board[move.from]);
    Board88Type work = board;
    eMakeMove(move, work);
    std::uint8_t exposedBy[128];
    std::memset(exposedBy, 255, sizeof exposedBy);
    for (const CHESSMOVE& capture : allMoves(work, colour ^ kColourMask)) {
      const int kind = work[capture.from] & kKindMask;
      if (!(capture.flags & moveflags::kCapture) || (kind != kQueen && kind != kRook && kind != kBishop)) continue;
      // The move uncovered this capture only if the vacated square lies in the same direction from
      // the slider and nearer than the victim. For a rook on e8 taking on e1, a vacated e2
      // qualifies.
      const int direction = eSquareDirection(capture.from, capture.to);
      if (direction != eSquareDirection(capture.from, move.from) ||
          eSquareDistance(capture.from, move.from, direction) >= eSquareDistance(capture.from, capture.to, direction))
        continue;
      if (wins(referenceCaptureClass(work, capture))) exposedBy[capture.to] = capture.from;
    }
    bool exposes = false;
    for (int square = 0; square < 120; ++square) {
      const std::uint8_t piece = work[square];
      if (!onBoard(square) || square == move.to || !piece || (piece & kKindMask) == kPawn ||
          exposedBy[square] == 255 || (attr[square].flags & boardattr::kVulnerable))
        continue;
      exposes = true;
      // Bits accumulate over the moves of a piece, so it can be pinned by one move and free by
      // another, while pinner and shielded keep the last exposure found.
      attr[move.from].flags |= value(piece) < movedValue ? boardattr::kSkewered : boardattr::kPinned;
      attr[move.from].pinner = exposedBy[square];
      attr[move.from].shielded = static_cast<std::uint8_t>(square);
    }
    if (!exposes) attr[move.from].flags |= boardattr::kFree;
  }
}

// A piece earns the saveable bit by capturing something worth at least as much, by moving to a
// square where it is not vulnerable, or by being unharmed after another piece has moved. Pieces
// that were never in danger therefore get it too.
void referenceTraps(const Board88Type& board, std::uint8_t colour, BoardAttrType& attr) {
  for (CHESSMOVE move : allMoves(board, colour)) {
    if (move.flags & moveflags::kCapture) {
      const int captured = (move.flags & moveflags::kEnPassant) ? PieceValues[kPawn] : value(board[move.to]);
      if (captured >= value(board[move.from])) attr[move.from].flags |= boardattr::kSaveable;
    }
    Board88Type work = board;
    eMakeMove(move, work);
    BoardAttrType after;
    eClearBoardAttr(after);
    referenceVulnerability(work, colour, after);
    for (int square = 0; square < 120; ++square) {
      if (!onBoard(square) || !work[square] || (work[square] & kColourMask) != colour ||
          (after[square].flags & boardattr::kVulnerable))
        continue;
      // The second branch compares with the old board, so a rook that castling has just put down
      // is not credited: its new square was empty before.
      if (square == move.to) attr[move.from].flags |= boardattr::kSaveable;
      else if (work[square] == board[square]) attr[square].flags |= boardattr::kSaveable;
    }
  }
}

void referenceCastling(const Board88Type& board, BoardAttrType& attr) {
  for (int entry = 8; entry <= 11; ++entry) attr[entry].flags = 0;
  for (const std::uint8_t colour : {kWhite, kBlack})
    for (const CHESSMOVE& move : legalMoves(board, colour)) {
      if (!(move.flags & moveflags::kCastle)) continue;
      const bool kingSide = move.flags & moveflags::kCastleKingSide;
      attr[colour == kWhite ? (kingSide ? 8 : 9) : (kingSide ? 10 : 11)].flags = 1;
    }
}

void expectSameAttributes(const BoardAttrType& expected, const BoardAttrType& actual, const std::string& where) {
  for (int square = 0; square < 128; ++square) {
    const SquareAttrType& e = expected[square];
    const SquareAttrType& a = actual[square];
    // The loop runs to 128 so that the castling entries 8 to 11 are compared as well. Squares are
    // cast to int because a uint8_t would print as a character.
    ASSERT_TRUE(e.flags == a.flags && e.attacker == a.attacker && e.pinner == a.pinner && e.shielded == a.shielded)
        << where << " square " << square << ": flags " << e.flags << "/" << a.flags << " attacker "
        << int(e.attacker) << "/" << int(a.attacker) << " pinner " << int(e.pinner) << "/" << int(a.pinner)
        << " shielded " << int(e.shielded) << "/" << int(a.shielded);
  }
}

void compareOnPosition(const Board88Type& board, std::uint8_t side, const std::string& where) {
  const std::uint8_t other = side ^ kColourMask;
  BoardAttrType expected;
  BoardAttrType actual;
  eClearBoardAttr(expected);
  eClearBoardAttr(actual);
  // Vulnerability of both sides comes first because the pin step reads it. The calculations add to
  // one shared table, and traps are worked out just for the side that is not on move.
  referenceVulnerability(board, side, expected);
  referenceVulnerability(board, other, expected);
  eEstablishVulnerability(board, side, actual);
  eEstablishVulnerability(board, other, actual);
  referencePins(board, side, expected);
  referencePins(board, other, expected);
  eCalcPins(board, side, actual);
  eCalcPins(board, other, actual);
  referenceTraps(board, other, expected);
  eCalcTraps(board, other, actual);
  referenceCastling(board, expected);
  eCalcCastleMoveExists(actual, board);
  expectSameAttributes(expected, actual, where);
  for (const CHESSMOVE& move : allMoves(board, side)) {
    if (!(move.flags & moveflags::kCapture)) continue;
    ASSERT_EQ(CharacterizeCapture(board, move), referenceCaptureClass(board, move)) << where << " " << coordinateText(move);
  }
}

TEST(BoardAttributesReference, AgreesOnRandomGames) {
  // With a fixed seed and a generator whose sequence the C++ standard defines, an unchanged move
  // order replays the same games. At most 20 times 70, or 1400, positions are compared.
  std::mt19937 random(20240611);
  for (int game = 0; game < 20; ++game) {
    TestPosition position = positionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    for (int ply = 0; ply < 70; ++ply) {
      compareOnPosition(position.board, position.side, "game " + std::to_string(game) + " ply " + std::to_string(ply));
      // A failed ASSERT returns from the helper alone, so the test has to stop itself here.
      if (HasFatalFailure()) return;
      const std::vector<CHESSMOVE> moves = legalMoves(position.board, position.side);
      if (moves.empty()) break;
      CHESSMOVE move = moves[random() % moves.size()];
      eMakeMove(move, position.board);
      position.side ^= kColourMask;
    }
  }
}

TEST(BoardAttributesReference, AgreesOnTacticalPositions) {
  // These positions fix castling rights, a black pawn on b2 ready to promote, a queen shielding a
  // rook, a queen attacking eight pieces, and an en passant capture.
  const char* fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "k2r4/8/8/3q4/8/8/8/3RK3 b - - 0 1",
      "3B4/7k/1NP1P3/2PqP3/8/1P1P1P2/8/7K w - - 0 1",
      "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
  };
  for (const char* fen : fens) {
    const TestPosition position = positionFromFen(fen);
    compareOnPosition(position.board, position.side, fen);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
