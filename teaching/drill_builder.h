// Tactical drill positions built at random, piece by piece, each teaching one
// idea with exactly one solving move: win the undefended piece, fork, give
// the only check, mate in one, mate in two, stop the mate, save the attacked
// piece, pin. A worker thread drives a build one small step per call (one
// placement and at most a few move generations), reading its cancel flag in
// between.
//
// Every build level places one piece on a random square and tests the
// position; a level that fails more often than its budget allows is undone
// together with the level below, and a builder whose first level runs out
// gives up. The finished board carries the solving move in its off-board
// cells 12 and 13 and the drill kind in cell 14.
//
// All the state of a build lives in one DrillBuilder, so that builds driven
// by different callers (the drill window, the login puzzle) cannot disturb
// one another; MakeDrill steps one default builder.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <random>

#include "board88.h"
#include "chess_move.h"
#include "chess_rules.h"

namespace drill {

// Off-board cells of a drill board.
inline constexpr int kSolutionFromCell = 12;
inline constexpr int kSolutionToCell = 13;
inline constexpr int kKindCell = 14;

// Drill kinds: the kind argument of MakeDrill and the value of cell 14.
inline constexpr int kHungPiece = 0;
inline constexpr int kFork = 1;
inline constexpr int kCheck = 2;
inline constexpr int kMate = 3;
inline constexpr int kMateInTwo = 4;
inline constexpr int kAvertMate = 5;
inline constexpr int kMoveToSafety = 6;
inline constexpr int kPin = 7;
inline constexpr int kKindCount = 8;

// Piece choices 1 to 4 name the drill piece (queen, rook, bishop, knight);
// any other choice draws one when a build starts.
inline constexpr int kAnyPiece = 5;

// Answers of a step.
inline constexpr int kStepDone = 0;  // more steps are needed
inline constexpr int kGivenUp = 98;  // no position could be built; sticky until a fresh start
inline constexpr int kComplete = 99;  // the board holds a finished position

inline constexpr int kLevelCount = 20;

// True for the kinds whose positions hold both kings.
constexpr bool hasKings(int kind) { return kind != kHungPiece && kind != kMoveToSafety; }

}  // namespace drill

// 1 when the piece standing on from reaches to; see PieceAtSquareInfluencesSquare.
int SquareInfluencesSquare(const Board88Type& board, int from, int to, int throughOpponent);
// 1 when piece (colour bits plus kind), imagined on from, reaches to; the
// board square from is not read. A knight or king reaches its jump or step
// squares, a pawn only its two capture squares (a white pawn's toward rank
// 8). Queens, rooks and bishops walk their lines: with throughOpponent 0
// the walk stops at the first occupied square (which is reached); with it
// set the walk goes on over every square whose colour bits differ from the
// piece's, so that a defender behind a piece of the other side counts. An
// empty code reaches nothing.
int PieceAtSquareInfluencesSquare(const Board88Type& board, int piece, int from, int to, int throughOpponent);
// Whether side has a mate in one move (board is put back as it was).
bool hasMateInOne(Board88Type& board, std::uint8_t side);
// 1 when colour has a legal move and every legal move allows the other side
// a mate in one.
int ColorCantAvoidMate(const Board88Type& board, std::uint8_t colour);

// The random draws of a build: a number from 0 to n - 1.
using DrillRandom = std::function<int(int)>;
// Draws from the caller's generator, which must outlive the draws (seeded
// runs, the tools and the tests).
DrillRandom drillRandomFrom(std::mt19937& generator);

class DrillBuilder {
 public:
  // Draws from the program's random source (zul_random) unless given another.
  DrillBuilder();
  explicit DrillBuilder(DrillRandom random);

  // One step of the build of kind on board for the solving side colour (16
  // or 32). With continueBuild 0 a new build starts and the drill piece is
  // fixed (see drill::kAnyPiece); otherwise the build goes on with the same
  // drill piece and the same board. Answers drill::kStepDone, kGivenUp or
  // kComplete; a kind outside 0 to 7 answers kStepDone and a colour other
  // than 16 or 32 kGivenUp, both leaving the board untouched. Stepping on
  // after kComplete answers kComplete again and leaves the board as it is;
  // after kGivenUp it answers kGivenUp until a fresh start.
  int step(int continueBuild, int kind, int colour, int pieceChoice, Board88Type& board);

  // The drill piece of the build in progress (1 queen to 4 knight).
  int drillPiece() const { return use_piece; }

  // Records one placement attempt of the current level: on success the
  // build moves to nextLevel; a failed attempt removes the level's piece; a
  // level past its budget is undone with the level below (98 when that was
  // level 0). True when the build moved on.
  bool ProcessPlacedPiece(bool ok, int nextLevel, Board88Type& board);
  // Puts piece on a random empty square of the rectangle (bounds included),
  // storing a king's square in its king cell; 255 and nothing placed when
  // the rectangle holds no empty square.
  int RandomlyPlacePiece(Board88Type& board, int piece, int firstRow, int lastRow, int firstFile, int lastFile);

  // Starts the bookkeeping of a build whose levels have these budgets
  // (entries past the last level 0), at level 0 with no attempts counted.
  void startLevels(const std::array<std::int32_t, drill::kLevelCount>& limits);
  // The level to run next (0 to 19), 99 complete or 98 given up.
  int level() const { return build().drill_state; }
  // The square placed (or remembered) at a level; 255 when none.
  int placedSquare(int level) const { return build().placed_square[level]; }
  void setPlacedSquare(int level, int square) { build().placed_square[level] = static_cast<std::uint8_t>(square); }

 private:
  // What a build keeps between steps.
  struct BuildState {
    bool started = false;
    std::int32_t drill_state = 0;
    std::array<std::uint8_t, drill::kLevelCount> placed_square{};
    std::array<std::int32_t, drill::kLevelCount> build_level_retries{};
    std::array<std::int32_t, drill::kLevelCount> total_build_level_retries{};
    std::array<std::int32_t, drill::kLevelCount> limits{};
  };
  struct Builder;
  static const Builder& builderOf(int kind);

  BuildState& build() { return builds_[kind_]; }
  const BuildState& build() const { return builds_[kind_]; }

  int zul_random(int n) { return random_(n); }
  int randomPieceKind() { return zul_random(4) + 1; }
  int runStep(const Builder& builder, int continueBuild, Board88Type& board);
  bool passesFinalCheck(const Board88Type& board) const;
  void removePiece(Board88Type& board, int square) const;
  // Places piece for level on a random empty square of the rows and files
  // and records the square; 255 when the rectangle is full.
  int placeForLevel(Board88Type& board, int level, int piece, int firstRow, int lastRow, int firstFile = 0,
                    int lastFile = 7);
  int placeAnywhere(Board88Type& board, int level, int piece) { return placeForLevel(board, level, piece, 0, 7); }
  int placeOnInnerSquare(Board88Type& board, int level, int piece) {
    return placeForLevel(board, level, piece, 1, 6, 1, 6);
  }
  int placeOnPawnRows(Board88Type& board, int level, int piece) { return placeForLevel(board, level, piece, 1, 6); }
  // Rows counted from the solving side: for White as given, for Black
  // mirrored (row r becomes 7 - r).
  int placeOnOwnRows(Board88Type& board, int level, int piece, int firstRow, int lastRow);
  // The clean board a build starts from, with the kind in its cell.
  void clearBoard(Board88Type& board) const;
  // Puts the drill piece on a random empty square only to remember the
  // square at level; the piece is taken off again.
  int drawRememberedSquare(Board88Type& board, int level);

  // The builders: each runs one level; some draw values when a build starts.
  void startHungPiece();
  bool hungPieceLevel(int level, Board88Type& board);
  bool moveToSafetyLevel(int level, Board88Type& board);
  bool forkLevel(int level, Board88Type& board);
  bool forkHolds(const Board88Type& board) const;
  bool forkProtectorLevel(Board88Type& board);
  bool forkLaterLevel(int level, Board88Type& board);
  bool forkLeavesNoOtherTactic(const Board88Type& board, bool withLevelPieces) const;
  bool forkWinsAfterEveryReply(const Board88Type& board, CHESSMOVE solution) const;
  void startPin();
  bool pinLevel(int level, Board88Type& board);
  bool pinHolds(const Board88Type& board) const;
  bool noOtherPin(const Board88Type& board, int from, int except) const;
  bool pinLevelFiveToSeven(int level, Board88Type& board);
  bool pinWhiteLevel(int level, Board88Type& board);
  bool pinBlackPawnLevel(int level, Board88Type& board);
  bool pinWinsAfterEveryEscape(const Board88Type& board) const;
  // Levels 0 and 1 of the drills with both kings: the other side's king on
  // a cleared board, then the solving side's king, not in check; each on an
  // inner square when asked, else anywhere.
  bool kingLevel(int level, Board88Type& board, bool otherKingInside, bool ownKingInside);
  bool checkOrMateLevel(int level, Board88Type& board);
  bool checkOrMateWhitePieceLevel(int level, Board88Type& board);
  bool checkOrMateLastLevel(Board88Type& board);
  void startMateInTwo();
  bool mateInTwoLevel(int level, Board88Type& board);
  bool mateInTwoFirstMoveLevel(Board88Type& board);
  bool avertMateLevel(int level, Board88Type& board);
  bool avertMateLastLevel(Board88Type& board);

  // The legal moves of colour with check and mate flags.
  void generateFlagged(const Board88Type& board, std::uint8_t colour);
  bool anyMoveFlagged(std::uint16_t flag) const;
  void writeSolution(Board88Type& board, int from, int to) const;

  DrillRandom random_;
  std::array<BuildState, drill::kKindCount> builds_{};
  int kind_ = 0;
  std::uint8_t own_ = board88::kWhite;  // the solving side
  std::uint8_t other_ = board88::kBlack;
  int use_piece = 1;
  bool rangeFull_ = false;  // a square draw found its range full

  // Values of the build in progress, named by the builders.
  int hung_piece = 1;
  int total_legal_moves = 0;
  int safe_square = 0;
  std::array<std::uint8_t, kMoveListCapacity> destinations_{};
  int forked_piece = 1;
  int protector = 0;
  int pinning_piece = 1;
  int pin_target = 0;
  int black_king_index = 0;
  std::array<int, 3> white_pieces{};
  CHESSMOVE DrillLegalMoveList[kMoveListCapacity];
  std::uint16_t legalMoveCount_ = 0;
};

// Steps the program's default builder (see DrillBuilder::step); 98 for a
// null board.
int MakeDrill(int continueBuild, int kind, int colour, int pieceChoice, Board88Type* board);
