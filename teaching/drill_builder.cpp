// What every drill builder shares: the step, the level bookkeeping with its
// budgets and back-off, square draws, the reach test, the unavoidable-mate
// test and the final check of positions with kings.
#include "drill_builder.h"

#include "game_status.h"
#include "teaching_services.h"

using namespace board88;

namespace {

// Square indices grow by 16 a row and by 1 a file, and row 0 is rank 8, so -16 steps one rank up
// the board.
constexpr std::int8_t kRookSteps[] = {-16, 1, 16, -1};
constexpr std::int8_t kBishopSteps[] = {-15, 17, 15, -17};
// These eight directions serve twice: as the king's single steps and as the lines a queen slides
// along.
constexpr std::int8_t kKingSteps[] = {-16, 1, 16, -1, -15, 17, 15, -17};
constexpr std::int8_t kKnightJumps[] = {-31, 18, 31, -18, -14, 33, 14, -33};

// The sum is tested with onBoard as well, because an offset can run over the edge into the
// off-board cells between the rows.
template <std::size_t N>
bool isOneOf(const std::int8_t (&offsets)[N], int from, int to) {
  for (std::int8_t offset : offsets)
    if (onBoard(from + offset) && from + offset == to) return true;
  return false;
}

// Walks each direction from the square next to from until it meets to, a blocking piece or the
// edge. The board at from is never read, so the piece may be imagined there.
template <std::size_t N>
bool slidesTo(const Board88Type& board, const std::int8_t (&steps)[N], std::uint8_t colour, int from, int to,
              bool throughOpponent) {
  for (std::int8_t step : steps) {
    for (int square = from + step; onBoard(square); square += step) {
      // This comes before the occupant is looked at, so an occupied square still counts as
      // reached, whichever side stands on it.
      if (square == to) return true;
      const std::uint8_t occupant = board[square];
      // An empty square has no colour bits and so differs from colour too; with throughOpponent
      // set, only a piece of the walker's own side ends the walk.
      const bool goesOn = throughOpponent ? (occupant & kColourMask) != colour : occupant == 0;
      if (!goesOn) break;
    }
  }
  return false;
}

}  // namespace

int PieceAtSquareInfluencesSquare(const Board88Type& board, int piece, int from, int to, int throughOpponent) {
  if (piece == 0 || !onBoard(from) || !onBoard(to)) return 0;
  const std::uint8_t colour = piece & kColourMask;
  switch (piece & kKindMask) {
    case kKing: return isOneOf(kKingSteps, from, to);
    case kKnight: return isOneOf(kKnightJumps, from, to);
    case kPawn:
      // A white pawn on e4 (row 4, file 4, index 68) reaches 51 and 53, which are d5 and f5. From
      // the a-file, index 64, one sum is 47, which is no square, and the onBoard test on to has
      // already ruled it out.
      return colour == kWhite ? (to == from - 17 || to == from - 15) : (to == from + 15 || to == from + 17);
    case kQueen: return slidesTo(board, kKingSteps, colour, from, to, throughOpponent != 0);
    case kRook: return slidesTo(board, kRookSteps, colour, from, to, throughOpponent != 0);
    case kBishop: return slidesTo(board, kBishopSteps, colour, from, to, throughOpponent != 0);
    default: return 0;
  }
}

int SquareInfluencesSquare(const Board88Type& board, int from, int to, int throughOpponent) {
  // The test must precede the read of board[from]; an empty square then passes code 0 on and gets
  // 0 back.
  if (!onBoard(from)) return 0;
  return PieceAtSquareInfluencesSquare(board, board[from], from, to, throughOpponent);
}

namespace {

// Whether side has a generated move after which the position passes test,
// which judges the move's legality itself (board is put back as it was).
template <typename Test>
bool anyMove(Board88Type& board, std::uint8_t side, Test test) {
  CHESSMOVE moves[kMoveListCapacity];
  std::uint16_t count = 0;
  std::uint16_t unused = 0;
  eGenerateLegalMoves(board, moves, count, unused, side, 0);
  for (int i = 0; i < count; ++i) {
    eMakeMove(moves[i], board);
    const bool found = test(board);
    // The move is taken back before the result is acted on, so the board is restored on the early
    // return as well.
    eUnMakeMove(moves[i], board);
    if (found) return true;
  }
  return false;
}

bool hasLegalMove(Board88Type& board, std::uint8_t side) {
  // False means mate or stalemate alike; a caller that wants mate must test for check itself.
  return anyMove(board, side, [side](Board88Type& position) { return !eKingInDanger(position, side); });
}

}  // namespace

// Most moves give no check, so that test comes first.
bool hasMateInOne(Board88Type& board, std::uint8_t side) {
  const std::uint8_t other = side ^ kColourMask;
  // Mate is check, a mating move that leaves its own king unattacked, and no legal reply.
  // hasLegalMove tries the replies on this same board and takes each one back, so the outer move
  // can still be undone correctly.
  return anyMove(board, side, [side, other](Board88Type& position) {
    return eKingInDanger(position, other) && !eKingInDanger(position, side) && !hasLegalMove(position, other);
  });
}

int ColorCantAvoidMate(const Board88Type& board, std::uint8_t colour) {
  CHESSMOVE moves[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(board, moves, count, colour);
  // A side already mated or stalemated has no move to judge, and the loop below would otherwise
  // answer 1 for it.
  if (count == 0) return 0;
  Board88Type work = board;
  for (int i = 0; i < count; ++i) {
    eMakeMove(moves[i], work);
    const bool mated = hasMateInOne(work, colour ^ kColourMask);
    eUnMakeMove(moves[i], work);
    // One move that allows no mate in one settles the answer, so the remaining moves need not be
    // tried.
    if (!mated) return 0;
  }
  return 1;
}

// One builder: its level budgets, what it draws when a build starts (null
// for nothing), how a level runs, and whether a finished position must pass
// the final check.
struct DrillBuilder::Builder {
  // Attempts allowed at each level. The first 0 after level 0 marks the end of the build, so a
  // level in use needs a budget of at least 1.
  std::array<std::int32_t, drill::kLevelCount> limits;
  void (DrillBuilder::*start)();
  bool (DrillBuilder::*runLevel)(int level, Board88Type& board);
  bool finalCheck;
};

const DrillBuilder::Builder& DrillBuilder::builderOf(int kind) {
  // Indexed by drill kind, so the rows must stay in the order of the drill::k constants. The first
  // row has eight budgets, which makes its levels 0 to 7.
  static const Builder builders[drill::kKindCount] = {
      {{200, 20, 30, 30, 30, 30, 30, 30}, &DrillBuilder::startHungPiece, &DrillBuilder::hungPieceLevel, false},
      {{100, 20, 15, 15, 10, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4}, nullptr, &DrillBuilder::forkLevel,
       true},
      {{10, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 10}, nullptr,
       &DrillBuilder::checkOrMateLevel, true},
      {{10, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 5}, nullptr, &DrillBuilder::checkOrMateLevel,
       true},
      {{1000, 3, 3, 3, 3, 3, 3}, &DrillBuilder::startMateInTwo, &DrillBuilder::mateInTwoLevel, true},
      {{10, 5, 5, 3, 3, 3, 3, 5}, nullptr, &DrillBuilder::avertMateLevel, true},
      {{200, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, nullptr,
       &DrillBuilder::moveToSafetyLevel, false},
      {{100, 20, 20, 20, 20, 20, 5, 5, 5, 5, 5, 5, 5, 5, 5}, &DrillBuilder::startPin, &DrillBuilder::pinLevel, true},
  };
  return builders[kind];
}

DrillRandom drillRandomFrom(std::mt19937& generator) {
  // A range below 1 answers 0 without a draw, since uniform_int_distribution requires its lower
  // bound not to exceed the upper.
  return [&generator](int n) { return n < 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(generator); };
}

// The :: is needed: without it the name would find the member zul_random, which itself draws
// through random_.
DrillBuilder::DrillBuilder() : DrillBuilder(::zul_random) {}

DrillBuilder::DrillBuilder(DrillRandom random) : random_(std::move(random)) {}

int DrillBuilder::step(int continueBuild, int kind, int colour, int pieceChoice, Board88Type& board) {
  if (kind < 0 || kind >= drill::kKindCount) return drill::kStepDone;
  if (colour != kWhite && colour != kBlack) return drill::kGivenUp;
  // This selects which BuildState build() returns, so it has to be set before anything touches the
  // levels.
  kind_ = kind;
  own_ = static_cast<std::uint8_t>(colour);
  other_ = own_ ^ kColourMask;
  if (!continueBuild) {
    const bool named = pieceChoice >= kQueen && pieceChoice <= kKnight;
    // A pin draws from 1 to 3, queen, rook or bishop, because a knight has no line to pin along.
    use_piece = named ? pieceChoice : kind == drill::kPin ? zul_random(3) + 1 : randomPieceKind();
  }
  return runStep(builderOf(kind), continueBuild, board);
}

int DrillBuilder::runStep(const Builder& builder, int continueBuild, Board88Type& board) {
  BuildState& state = build();
  if (!continueBuild || !state.started) {
    startLevels(builder.limits);
    if (builder.start) (this->*builder.start)();
  }
  const int level = state.drill_state;
  if (level == drill::kComplete) return drill::kComplete;
  // This is also what makes giving up last: 98 lies past the 20 levels, so each further step ends
  // here until a fresh start.
  if (level < 0 || level >= drill::kLevelCount) return drill::kGivenUp;
  rangeFull_ = false;
  const bool ok = (this->*builder.runLevel)(level, board);
  // A full range ends the build at once, whatever the level answered and however much of its
  // budget is left.
  if (rangeFull_) {
    state.drill_state = drill::kGivenUp;
    return drill::kGivenUp;
  }
  // The comparison with kLevelCount comes first so that limits is not read past its end at level
  // 19.
  const bool last = level + 1 == drill::kLevelCount || state.limits[level + 1] == 0;
  ProcessPlacedPiece(ok, last ? drill::kComplete : level + 1, board);
  if (state.drill_state == drill::kComplete) {
    if (!builder.finalCheck || passesFinalCheck(board)) return drill::kComplete;
    // The build goes back to level 0 but keeps that level's attempt count, so rejected positions
    // use up its budget and the build cannot go on for ever.
    state.drill_state = 0;
  }
  return state.drill_state == drill::kGivenUp ? drill::kGivenUp : drill::kStepDone;
}

void DrillBuilder::startLevels(const std::array<std::int32_t, drill::kLevelCount>& limits) {
  BuildState& state = build();
  state = BuildState{};
  state.started = true;
  state.limits = limits;
  // Zeroed entries would name square 0, a real corner square, and removePiece would clear it;
  // kNoSquare makes it do nothing.
  state.placed_square.fill(kNoSquare);
}

bool DrillBuilder::ProcessPlacedPiece(bool ok, int nextLevel, Board88Type& board) {
  BuildState& state = build();
  int level = state.drill_state;
  ++state.build_level_retries[level];
  ++state.total_build_level_retries[level];
  // The attempt is counted first and the budget outranks ok: with a limit of 3, the fourth attempt
  // backs off even if it succeeded.
  if (state.build_level_retries[level] > state.limits[level]) {
    removePiece(board, state.placed_square[level]);
    --level;
    if (level < 0) {
      state.drill_state = drill::kGivenUp;
      return false;
    }
    removePiece(board, state.placed_square[level]);
    // The level below keeps its own count, so repeated back-offs exhaust it in turn and the
    // retreat can reach level 0 and then give up.
    state.drill_state = level;
    return false;
  }
  if (ok) {
    state.drill_state = nextLevel;
    // Each new success below gives the next level its full budget again. The test keeps 99, the
    // complete state, from being used as an index.
    if (nextLevel < drill::kLevelCount) state.build_level_retries[nextLevel] = 0;
    return true;
  }
  removePiece(board, state.placed_square[level]);
  return false;
}

void DrillBuilder::removePiece(Board88Type& board, int square) const {
  if (!onBoard(square)) return;
  const std::uint8_t piece = board[square];
  // The king cell is cleared with the square, or the board would still report a king there. Kinds
  // count from the king at 0, so an empty square must be excluded first.
  if (piece != 0 && (piece & kKindMask) == kKing) board[kingCell(piece & kColourMask)] = kNoSquare;
  board[square] = 0;
}

int DrillBuilder::RandomlyPlacePiece(Board88Type& board, int piece, int firstRow, int lastRow, int firstFile,
                                     int lastFile) {
  // The rectangle is searched for an empty square first, because the drawing loop below ends only
  // when it hits one.
  bool anyEmpty = false;
  for (int row = firstRow; row <= lastRow && !anyEmpty; ++row)
    for (int file = firstFile; file <= lastFile && !anyEmpty; ++file) anyEmpty = board[squareAt(row, file)] == 0;
  if (!anyEmpty) {
    rangeFull_ = true;
    return kNoSquare;
  }
  int square = 0;
  do {
    // The row is drawn in its own statement, which fixes the order of the two draws, so a seeded
    // generator gives the same square each time.
    const int row = zul_random(lastRow - firstRow + 1) + firstRow;
    square = squareAt(row, zul_random(lastFile - firstFile + 1) + firstFile);
  } while (board[square] != 0);
  board[square] = static_cast<std::uint8_t>(piece);
  if ((piece & kKindMask) == kKing) board[kingCell(piece & kColourMask)] = static_cast<std::uint8_t>(square);
  return square;
}

int DrillBuilder::placeForLevel(Board88Type& board, int level, int piece, int firstRow, int lastRow, int firstFile,
                                int lastFile) {
  const int square = RandomlyPlacePiece(board, piece, firstRow, lastRow, firstFile, lastFile);
  // A failed draw is recorded too, as kNoSquare, so a later removal for this level touches
  // nothing.
  setPlacedSquare(level, square);
  return square;
}

int DrillBuilder::placeOnOwnRows(Board88Type& board, int level, int piece, int firstRow, int lastRow) {
  if (own_ == kWhite) return placeForLevel(board, level, piece, firstRow, lastRow);
  // The bounds change places as they are mirrored, so the first stays the smaller: rows 4 to 6
  // become 1 to 3.
  return placeForLevel(board, level, piece, 7 - lastRow, 7 - firstRow);
}

int DrillBuilder::drawRememberedSquare(Board88Type& board, int level) {
  return placeAnywhere(board, level, own_ | use_piece);
}

void DrillBuilder::clearBoard(Board88Type& board) const {
  eInitializeBoard(board);
  board[drill::kKindCell] = static_cast<std::uint8_t>(kind_);
}

void DrillBuilder::writeSolution(Board88Type& board, int from, int to) const {
  board[drill::kSolutionFromCell] = static_cast<std::uint8_t>(from);
  board[drill::kSolutionToCell] = static_cast<std::uint8_t>(to);
}

void DrillBuilder::generateFlagged(const Board88Type& board, std::uint8_t colour) {
  // Each call replaces the one shared move list, so anyMoveFlagged speaks only for the latest
  // position and colour generated.
  eGenerateOnlyLegalMoves(board, DrillLegalMoveList, legalMoveCount_, colour);
}

bool DrillBuilder::anyMoveFlagged(std::uint16_t flag) const {
  for (int i = 0; i < legalMoveCount_; ++i)
    if (DrillLegalMoveList[i].flags & flag) return true;
  return false;
}

// A legal set-up that is not the initial position, whose solution is a
// legal move of the solving side. The solution must not leave its own king
// attacked (a drill piece pinned to its king cannot solve anything), nor
// let the other side mate at once: a drill does not teach a move that loses.
bool DrillBuilder::passesFinalCheck(const Board88Type& board) const {
  if (gameStatusBoardIllegal(&board) != 0 || gameStatusDefaultStartingBoard(&board)) return false;
  CHESSMOVE moves[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(board, moves, count, own_);
  for (int i = 0; i < count; ++i) {
    // The solution is read back from the cells writeSolution filled. If no legal move matches
    // them, the loop runs out and the position is rejected.
    if (moves[i].from != board[drill::kSolutionFromCell] || moves[i].to != board[drill::kSolutionToCell]) continue;
    Board88Type after = board;
    eMakeMove(moves[i], after);
    return !hasMateInOne(after, other_);
  }
  return false;
}

int MakeDrill(int continueBuild, int kind, int colour, int pieceChoice, Board88Type* board) {
  // One builder serves every caller of this function, so a fresh start of a kind discards the
  // build of that kind in progress here.
  static DrillBuilder builder;
  if (board == nullptr) return drill::kGivenUp;
  return builder.step(continueBuild, kind, colour, pieceChoice, *board);
}
