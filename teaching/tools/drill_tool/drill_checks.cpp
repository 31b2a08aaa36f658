/*
 * Plays a finished drill position through with the chess library and returns what is wrong with it
 * as lines of text. drillPositionFaults is the way in: it tests the kind cell and the kings, finds
 * the stored solution among White's legal moves, then hands over to the check for the kind. Those
 * checks share building blocks: legalMoves lists moves, after plays one on a copy, attackerCount
 * and canMateInOne judge the result. Faults gather in one list passed by reference, and the board
 * under judgement is never changed.
 */
#include "drill_checks.h"

#include <algorithm>

#include "chess_rules.h"
#include "drill_builder.h"
#include "forsythe_writer.h"
#include "game_status.h"

using namespace board88;

namespace {

constexpr std::uint8_t kWhiteSide = kWhite;
constexpr std::uint8_t kBlackSide = kBlack;

using Faults = std::vector<std::string>;

// The generated moves that do not leave the mover's king attacked (without
// the generator's own check and mate flags, which cost a search each).
std::vector<CHESSMOVE> legalMoves(const Board88Type& board, std::uint8_t side) {
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  std::uint16_t unused = 0;
  eGenerateLegalMoves(board, list, count, unused, side, 0);
  std::vector<CHESSMOVE> legal;
  // The candidates are tried on this one scratch copy, so each move has to be taken back before
  // the next is made; otherwise later moves would be tested on a wrong position.
  Board88Type work = board;
  for (int i = 0; i < count; ++i) {
    eMakeMove(list[i], work);
    if (!eKingInDanger(work, side)) legal.push_back(list[i]);
    eUnMakeMove(list[i], work);
  }
  return legal;
}

// Row 0 is rank 8, so the rank counts down from '8': file 4 and row 6 give "e2".
std::string squareText(int square) {
  return {static_cast<char>('a' + fileOf(square)), static_cast<char>('8' - rowOf(square))};
}

std::string moveText(const CHESSMOVE& move) { return squareText(move.from) + squareText(move.to); }

Board88Type after(const Board88Type& board, CHESSMOVE move) {
  Board88Type next = board;
  eMakeMove(move, next);
  return next;
}

// Being in check is what separates mate from stalemate, where the move list is empty as well;
// testing it first also saves generating moves when there is no check.
bool isMated(const Board88Type& board, std::uint8_t side) {
  return eKingInDanger(board, side) && legalMoves(board, side).empty();
}

// The moves of side after which the other side is mated.
std::vector<CHESSMOVE> matingMoves(const Board88Type& board, std::uint8_t side) {
  // side has to be a bare colour, since the exclusive or with kColourMask turns it into the
  // opponent's.
  std::vector<CHESSMOVE> mates;
  for (const CHESSMOVE& move : legalMoves(board, side))
    if (isMated(after(board, move), side ^ kColourMask)) mates.push_back(move);
  return mates;
}

bool canMateInOne(const Board88Type& board, std::uint8_t side) {
  for (const CHESSMOVE& move : legalMoves(board, side))
    if (isMated(after(board, move), side ^ kColourMask)) return true;
  return false;
}

int attackerCount(const Board88Type& board, int square, std::uint8_t colour) {
  return eSquareThreatCount(board, square, colour, 64, nullptr);
}

// Whether the piece on square attacks target: the attack count of its side
// on target drops when it is taken off.
bool pieceAttacks(const Board88Type& board, int square, int target) {
  Board88Type without = board;
  without[square] = 0;
  // The colour is read from the full board, as the cell in the copy is already empty. If the count
  // on target falls from 2 to 1, the piece was one of the two attackers.
  const std::uint8_t colour = board[square] & kColourMask;
  return attackerCount(board, target, colour) > attackerCount(without, target, colour);
}

std::vector<int> piecesOf(const Board88Type& board, std::uint8_t colour) {
  std::vector<int> squares;
  // Some of the 128 cells are not squares, and a drill board keeps the solution and the kind in
  // such cells; without onBoard their values could be taken for pieces.
  for (int square = 0; square < 128; ++square)
    if (onBoard(square) && (board[square] & kColourMask) == colour) squares.push_back(square);
  return squares;
}

bool isSolution(const Board88Type& board, const CHESSMOVE& move) {
  return move.from == board[drill::kSolutionFromCell] && move.to == board[drill::kSolutionToCell];
}

// The solution among White's legal moves, or null.
const CHESSMOVE* findSolution(const Board88Type& board, const std::vector<CHESSMOVE>& moves) {
  // The result points into moves and is good only while that vector lives unchanged.
  for (const CHESSMOVE& move : moves)
    if (isSolution(board, move)) return &move;
  return nullptr;
}

// Exactly one of the moves, and it is the solution.
void expectOnlySolution(const Board88Type& board, const std::vector<CHESSMOVE>& moves, const char* what,
                        Faults& faults) {
  if (moves.size() != 1) {
    std::string list;
    for (const CHESSMOVE& move : moves) list += " " + moveText(move);
    faults.push_back(std::to_string(moves.size()) + " " + what + ":" + list);
  } else if (!isSolution(board, moves.front())) {
    faults.push_back(std::string("the only ") + what + " " + moveText(moves.front()) + " is not the solution");
  }
}

// Kinds without kings must hold none at all. For the others, Black in check with White to move
// would mean that the king could be taken. A fault from here ends drillPositionFaults before it
// generates a move.
void checkKings(const Board88Type& board, int kind, Faults& faults) {
  if (!drill::hasKings(kind)) {
    for (int square : piecesOf(board, kWhite))
      if ((board[square] & kKindMask) == kKing) faults.push_back("a king on " + squareText(square));
    for (int square : piecesOf(board, kBlack))
      if ((board[square] & kKindMask) == kKing) faults.push_back("a king on " + squareText(square));
    return;
  }
  if (const unsigned illegal = gameStatusBoardIllegal(&board); illegal != 0)
    faults.push_back("illegal set-up, faults " + std::to_string(illegal));
  else if (eKingInDanger(board, kBlackSide))
    faults.push_back("Black is in check with White to move");
}

void checkHungPiece(const Board88Type& board, int from, Faults& faults) {
  std::vector<int> attacked;
  for (const CHESSMOVE& move : legalMoves(board, kWhiteSide))
    if (move.from == from && board[move.to] != 0) attacked.push_back(move.to);
  if (attacked.size() != 4) faults.push_back("the drill piece attacks " + std::to_string(attacked.size()) + " pieces");
  // Defenders are counted with the drill piece off the board, because its capture vacates from and
  // opens lines through it: with the queen on a4 and a black rook on a8, a piece on a1 is
  // defended, as the rook could retake.
  Board88Type withoutDrillPiece = board;
  withoutDrillPiece[from] = 0;
  std::vector<int> undefended;
  for (int square : attacked)
    if (attackerCount(withoutDrillPiece, square, kBlackSide) == 0) undefended.push_back(square);
  if (undefended.size() != 1 || undefended.front() != board[drill::kSolutionToCell])
    faults.push_back(std::to_string(undefended.size()) + " undefended attacked pieces, the solution not the only one");
}

void checkMoveToSafety(const Board88Type& board, int from, Faults& faults) {
  std::vector<CHESSMOVE> safe;
  for (const CHESSMOVE& move : legalMoves(board, kWhiteSide)) {
    if (move.from != from) continue;
    if (board[move.to] != 0) faults.push_back("a black piece on the destination " + squareText(move.to));
    // Attackers are counted after the move, when the square left behind no longer blocks a line.
    // One black attacker makes the destination unsafe, whether or not White defends it.
    if (attackerCount(after(board, move), move.to, kBlackSide) == 0) safe.push_back(move);
  }
  expectOnlySolution(board, safe, "safe destinations", faults);
}

// The black pieces (not the king) that the piece on square attacks and that
// no black piece defends.
std::vector<int> undefendedTargets(const Board88Type& board, int square) {
  std::vector<int> targets;
  for (int target : piecesOf(board, kBlack))
    if ((board[target] & kKindMask) != kKing && pieceAttacks(board, square, target) &&
        attackerCount(board, target, kBlackSide) == 0)
      targets.push_back(target);
  return targets;
}

void checkFork(const Board88Type& board, const CHESSMOVE& solution, Faults& faults) {
  const Board88Type forked = after(board, solution);
  const int forkSquare = solution.to;
  if (!pieceAttacks(forked, forkSquare, forked[kBlackKingCell])) faults.push_back("the fork gives no check");
  const std::vector<int> targets = undefendedTargets(forked, forkSquare);
  if (targets.empty()) faults.push_back("the fork attacks no undefended piece");
  // White needs a winning capture after each legal reply. If the solution mates there are no
  // replies to loop over, and the mate-in-one test at the end reports it.
  for (const CHESSMOVE& reply : legalMoves(forked, kBlackSide)) {
    // Where the forked pieces stand after the reply.
    std::vector<int> standing = targets;
    // A forked piece that runs away stays a target: one on d5 that moves to f6 is looked for on
    // f6.
    for (int& square : standing)
      if (square == reply.from) square = reply.to;
    const Board88Type position = after(forked, reply);
    bool wins = false;
    for (const CHESSMOVE& move : legalMoves(position, kWhiteSide)) {
      const bool takesTarget = std::find(standing.begin(), standing.end(), move.to) != standing.end();
      // A black piece on the fork square means that the reply took the forking piece, so taking
      // back there counts as well.
      const bool retakes = move.to == forkSquare && (position[forkSquare] & kColourMask) == kBlack;
      wins = wins || takesTarget || retakes;
    }
    if (!wins) faults.push_back("after " + moveText(reply) + " nothing is won");
  }
  if (canMateInOne(board, kWhiteSide)) faults.push_back("White has a mate in one");
}

// The lines of a piece kind from square: steps along which it moves.
std::vector<int> linesOf(int kind) {
  // A step of 16 is one row and 1 is one file, so -15 goes one row towards rank 8 and one file to
  // the right. Kinds other than rook and bishop get all eight lines.
  if (kind == kRook) return {-16, 1, 16, -1};
  if (kind == kBishop) return {-15, 17, 15, -17};
  return {-16, 1, 16, -1, -15, 17, 15, -17};
}

void checkPin(const Board88Type& board, const CHESSMOVE& solution, int drillPiece, Faults& faults) {
  const Board88Type pinned = after(board, solution);
  const int pinSquare = solution.to;
  int pins = 0;
  for (int step : linesOf(drillPiece)) {
    // Walks to the first piece on the line, then on to the second. A pin needs both to be black:
    // in front neither king nor pawn, behind it the king or a piece of strictly higher value.
    int square = pinSquare + step;
    while (onBoard(square) && pinned[square] == 0) square += step;
    if (!onBoard(square) || (pinned[square] & kColourMask) != kBlack) continue;
    const int front = square;
    const int frontKind = pinned[front] & kKindMask;
    if (frontKind == kKing || frontKind == kPawn) continue;
    square += step;
    while (onBoard(square) && pinned[square] == 0) square += step;
    if (!onBoard(square) || (pinned[square] & kColourMask) != kBlack) continue;
    const int target = square;
    const int targetKind = pinned[target] & kKindMask;
    if (targetKind != kKing && PieceValues[targetKind] <= PieceValues[frontKind]) continue;
    ++pins;
    for (const CHESSMOVE& move : legalMoves(pinned, kBlackSide)) {
      if (move.from != front) continue;
      bool onLine = false;
      // The line runs from the pinning piece up to, but without, the target, so taking the pinning
      // piece counts as staying on it. The loop ends because the walk above reached target by the
      // same step.
      for (int at = pinSquare; at != target; at += step) onLine = onLine || move.to == at;
      if (onLine) continue;
      if (targetKind == kKing) {
        faults.push_back("the pinned piece leaves the line with " + moveText(move));
        continue;
      }
      const Board88Type position = after(pinned, move);
      // A move that checks White is let pass, since White must deal with the check first.
      if (eKingInDanger(position, kWhiteSide)) continue;
      bool takes = false;
      for (const CHESSMOVE& reply : legalMoves(position, kWhiteSide)) takes = takes || reply.to == target;
      if (!takes) faults.push_back("after " + moveText(move) + " White cannot take the target");
    }
  }
  if (pins == 0) faults.push_back("the drill piece pins nothing");
}

void checkMateInTwo(const Board88Type& board, Faults& faults) {
  if (canMateInOne(board, kWhiteSide)) faults.push_back("White has a mate in one");
  std::vector<CHESSMOVE> forcing;
  for (const CHESSMOVE& move : legalMoves(board, kWhiteSide)) {
    const Board88Type position = after(board, move);
    const std::vector<CHESSMOVE> replies = legalMoves(position, kBlackSide);
    // No replies means mate or stalemate, not the start of a mate in two, so such a move begins as
    // false. The loop then ends at the first reply after which White has no mate.
    bool allLose = !replies.empty();
    for (std::size_t i = 0; i < replies.size() && allLose; ++i)
      allLose = canMateInOne(after(position, replies[i]), kWhiteSide);
    if (allLose) forcing.push_back(move);
  }
  expectOnlySolution(board, forcing, "first moves forcing mate", faults);
}

void checkAvertMate(const Board88Type& board, Faults& faults) {
  const std::vector<CHESSMOVE> moves = legalMoves(board, kWhiteSide);
  if (moves.size() <= 3) faults.push_back("only " + std::to_string(moves.size()) + " legal moves");
  std::vector<CHESSMOVE> saving;
  for (const CHESSMOVE& move : moves)
    if (!canMateInOne(after(board, move), kBlackSide)) saving.push_back(move);
  expectOnlySolution(board, saving, "moves that stop the mate", faults);
}

// Moves of the drill piece's kind among moves (or the kind check of the
// only one when it is of another kind).
void expectDrillPieceMoves(const Board88Type& board, const std::vector<CHESSMOVE>& moves, int drillPiece,
                           const char* what, Faults& faults) {
  expectOnlySolution(board, moves, what, faults);
  if (moves.size() == 1 && (board[moves.front().from] & kKindMask) != drillPiece)
    faults.push_back(std::string("the ") + what + " is not made by the drill piece's kind");
}

std::vector<CHESSMOVE> checkingMoves(const Board88Type& board) {
  // Asks whether Black's king is in danger rather than what the moved piece attacks, so discovered
  // checks are in the list too.
  std::vector<CHESSMOVE> checks;
  for (const CHESSMOVE& move : legalMoves(board, kWhiteSide))
    if (eKingInDanger(after(board, move), kBlackSide)) checks.push_back(move);
  return checks;
}

}  // namespace

std::vector<std::string> drillPositionFaults(const Board88Type& board, int kind, int drillPiece) {
  Faults faults;
  if (board[drill::kKindCell] != kind) faults.push_back("cell 14 holds " + std::to_string(board[drill::kKindCell]));
  checkKings(board, kind, faults);
  if (!faults.empty()) return faults;
  const std::vector<CHESSMOVE> moves = legalMoves(board, kWhiteSide);
  const CHESSMOVE* solution = findSolution(board, moves);
  if (solution == nullptr) return {"the solution " + drillSolutionText(board) + " is not a legal move"};
  const int from = solution->from;
  // Averting a mate may fall to any white piece, so that kind is exempt.
  if (kind != drill::kAvertMate && board[from] != (kWhite | drillPiece))
    return {"the solution does not move the drill piece"};
  // Whatever it teaches, the solution must not let the other side mate at once.
  if (canMateInOne(after(board, *solution), kBlackSide))
    faults.push_back("the solution " + moveText(*solution) + " allows a mate in one");
  switch (kind) {
    case drill::kHungPiece: checkHungPiece(board, from, faults); break;
    case drill::kMoveToSafety: checkMoveToSafety(board, from, faults); break;
    case drill::kFork: checkFork(board, *solution, faults); break;
    case drill::kPin: checkPin(board, *solution, drillPiece, faults); break;
    case drill::kCheck: expectDrillPieceMoves(board, checkingMoves(board), drillPiece, "checking moves", faults); break;
    case drill::kMate:
      expectDrillPieceMoves(board, matingMoves(board, kWhiteSide), drillPiece, "mating moves", faults);
      break;
    case drill::kMateInTwo: checkMateInTwo(board, faults); break;
    case drill::kAvertMate: checkAvertMate(board, faults); break;
    default: faults.push_back("unknown kind"); break;
  }
  return faults;
}

std::string drillPositionFen(const Board88Type& board) {
  // Resetting these cells on a copy keeps castling rights and an en passant square out of the
  // text, whatever the drill board holds there.
  Board88Type position = board;
  position[kCastlingCell] = 0;
  position[kEnPassantCell] = kNoSquare;
  return eBoardToForsythe(position, kWhite, 1);
}

std::string drillSolutionText(const Board88Type& board) {
  return squareText(board[drill::kSolutionFromCell]) + squareText(board[drill::kSolutionToCell]);
}
