// The teaching evaluation: material, mobility, king pressure, pawn
// structure, material change over a line, and their texts.
#include "position_evaluation.h"

#include <cstring>

#include "board_attributes.h"
#include "chess_rules.h"
#include "diagram_commands.h"
#include "move_sentences.h"
#include "phrase_text.h"
#include "phrase_words.h"

using namespace board88;

// Indexed by row or by file alike: 0 on the two middle lines, 3 at the edge. centreDistance adds
// both lookups, so a corner square gives 6 and each of the four middle squares gives 0.
const std::uint8_t DistanceToCenter[8] = {3, 2, 1, 0, 0, 1, 2, 3};
// Like the two pawn row tables below, indexed by the rank counted from the side's own back rank,
// not by board row. Row 0 is White's far rank, so callers turn a white row into 7 - row before the
// lookup.
const std::uint8_t RankAttackValue[8] = {0, 0, 0, 0, 1, 2, 4, 4};
const std::int16_t PawnColValue[8] = {0, 0, 2, 5, 6, 2, 0, 0};
const std::int16_t PawnRowValue[8] = {0, 0, 0, 2, 4, 8, 30, 0};
const std::int16_t PassedPawnRowValue[8] = {0, 0, 10, 20, 40, 60, 70, 0};

// These three are not const because eOverrideAnalysisThresholds replaces them at run time. A new
// value stays in force for every later reader until it is replaced again.
std::int16_t AnalysisSlightBetter = 65;
std::int16_t AnalysisBetter = 135;
std::int16_t AnalysisMuchBetter = 450;

namespace {

constexpr unsigned kConnectiveMessage = 35;
constexpr int kConnectiveMaterialChanged = 50;
constexpr int kConnectiveNothingChanged = 51;

std::uint8_t colourOf(std::uint8_t piece) { return piece & kColourMask; }
int kindOf(std::uint8_t piece) { return piece & kKindMask; }
int absolute(int value) { return value < 0 ? -value : value; }

int centreDistance(int square) { return DistanceToCenter[rowOf(square)] + DistanceToCenter[fileOf(square)]; }

template <class Visit>
void forEachPiece(const Board88Type& board, Visit&& visit) {
  // Rows are 16 cells wide, so 119 (row 7, file 7) is the last square. The cells beside the eight
  // files are not squares, and the onBoard test has to skip them before their content is taken for
  // a piece.
  for (int square = 0; square < 120; ++square)
    if (onBoard(square) && board[square]) visit(square, board[square]);
}

// The value of each square for the mobility of one colour.
struct SquareValues {
  // Cells that are not squares keep the value 0; the walks test onBoard before they read here.
  int value[128] = {};

  SquareValues(std::uint8_t colour, int weight) {
    for (int row = 0; row < 8; ++row) {
      for (int file = 0; file < 8; ++file) {
        const int rank = colour == kBlack ? row : 7 - row;
        // The bonus for squares deep in enemy territory grows with weight. On the last rank,
        // weight 8 gives 4 * 8 * 3 >> 5 = 3 and weight 18 gives 216 >> 5 = 6; the first four ranks
        // give 0.
        int value = (RankAttackValue[rank] * weight * 3) >> 5;
        // The four middle squares get 8, squares one step from them 5 and two steps 2. At a
        // distance of 3 the result is -1, which is dropped so that no square counts against a
        // piece.
        const int central = 8 - 3 * (DistanceToCenter[row] + DistanceToCenter[file]);
        if (central > 0) value += central;
        this->value[squareAt(row, file)] = value;
      }
    }
  }
};

// The enemy king's square and its neighbours.
struct KingZone {
  bool square[128] = {};

  explicit KingZone(int king) {
    // With no king on the board the zone stays empty, and the pressure counted against it is then
    // 0.
    if (!onBoard(king)) return;
    square[king] = true;
    for (int d = 1; d <= 8; ++d)
      if (onBoard(king + Travel[d])) square[king + Travel[d]] = true;
  }
};

// A queen of either colour, a rook on a rook's line and a bishop on a
// diagonal leave a mobility walk unchanged.
bool looksThrough(std::uint8_t piece, int direction) {
  const int kind = kindOf(piece);
  return kind == kQueen || (kind == kRook && direction <= 4) || (kind == kBishop && direction >= 5);
}

// Walks each ray and adds the value of every square reached, occupied ones included, whatever the
// colour of the piece there. The result is the mobility, while hits on the king zone are added to
// pressure, which the caller shares between its pieces and so must set to zero beforehand.
int sliderMobility(const Board88Type& board, int from, const SquareValues& values, const KingZone& zone,
                   int& pressure) {
  const int kind = kindOf(board[from]);
  // Travel holds the four straight directions at 1 to 4 and the four diagonals at 5 to 8. A bishop
  // therefore starts at 5, a rook stops at 4 and a queen takes them all. looksThrough depends on
  // the same numbering.
  const int first = kind == kBishop ? 5 : 1;
  const int last = kind == kRook ? 4 : 8;
  int sum = 0;
  for (int d = first; d <= last; ++d) {
    bool direct = true;
    for (int square = from + Travel[d]; onBoard(square); square += Travel[d]) {
      // Behind a blocking piece a square counts half, rounded down: a value of 5 adds 2. Pressure
      // on the king zone drops from 2 to 1 in the same way.
      sum += direct ? values.value[square] : values.value[square] / 2;
      if (zone.square[square]) pressure += direct ? 2 : 1;
      const std::uint8_t piece = board[square];
      if (!piece || looksThrough(piece, d)) continue;
      // A pawn ends the ray, but only after its own square has been counted above. Another
      // blocker, such as a knight or a king, lets the walk go on at half value.
      if (kindOf(piece) == kPawn) break;
      direct = false;
    }
  }
  // Only the mobility of a queen is scaled down. The pressure it added keeps its full weight.
  return kind == kQueen ? sum / 4 : sum;
}

// Takes no board because occupied target squares count like empty ones. A knight far from the
// centre pays 3 per step of distance, 18 in a corner, and the result stops at 0. Its pressure on
// the king zone counts even when its mobility ends at 0.
int knightMobility(int from, const SquareValues& values, const KingZone& zone, int& pressure) {
  int sum = 0;
  for (int d = 1; d <= 8; ++d) {
    const int square = from + KnightTravel[d];
    if (!onBoard(square)) continue;
    sum += values.value[square];
    if (zone.square[square]) pressure += 2;
  }
  const int mobility = sum / 2 - 3 * centreDistance(from);
  return mobility > 0 ? mobility : 0;
}

bool isOwnPawn(const Board88Type& board, int square, std::uint8_t colour) {
  return onBoard(square) && board[square] == (colour | kPawn);
}

// The score of one pawn, with its diagram commands when text is given.
int pawnScore(const Board88Type& board, int square, const BoardAttrType& attr, const int pawnsOnFile[8],
              PhraseText* text, int track) {
  const std::uint8_t colour = colourOf(board[square]);
  const bool white = colour == kWhite;
  const int row = rowOf(square);
  const int file = fileOf(square);
  const int rank = white ? 7 - row : row;
  const int forward = white ? -16 : 16;
  const bool passed = attr[square].flags & boardattr::kPassed;
  // The file value is multiplied by the advance and a row value is added. A white pawn on e5 has
  // rank 4 and file value 6, so it starts with 6 * 6 + 4 = 40, or 36 + 40 = 76 when passed.
  int score = (rank + 2) * PawnColValue[file] + (passed ? PassedPawnRowValue[rank] : PawnRowValue[rank]);
  // Highlights the squares ahead of the pawn: rows 0 to row - 1 for White, row + 1 to 7 for Black.
  if (passed && text) {
    if (white) text->call(eDiagramHighlightCol, file, 0, row - 1, 1);
    else text->call(eDiagramHighlightCol, file, row + 1, 7, 1);
  }
  // A pawn with a neighbour on its own rank gets 6. Failing that, one guarded from diagonally
  // behind gets 3. The two do not add up, and two neighbours or two guards count once.
  if (isOwnPawn(board, square + 1, colour) || isOwnPawn(board, square - 1, colour)) score += 6;
  else if (isOwnPawn(board, square - forward + 1, colour) || isOwnPawn(board, square - forward - 1, colour)) score += 3;
  // Here the pawn is rewarded for guarding others, 3 for each, so both ends of a chain profit:
  // with pawns on d4 and e5, d4 gets 3 for guarding and e5 gets 3 for being guarded.
  for (const int side : {1, -1}) {
    const int supported = square + forward + side;
    if (!isOwnPawn(board, supported, colour)) continue;
    score += 3;
    if (text) text->call(eDiagramArrow, square, supported, white ? kArrowWhite : kArrowBlack, track);
  }
  if (attr[square].flags & boardattr::kIsolated) {
    // Being isolated and doubled is one combined penalty; the 8 for a doubled pawn further down is
    // not added to it. That smaller penalty falls on each pawn of the file, so two doubled pawns
    // cost 16 together.
    score += pawnsOnFile[file] > 1 ? -68 : -20;
    if (text) {
      // Two names of two characters each and the terminator fill the five bytes. A pawn on an edge
      // file writes only one name.
      char beside[5];  // two square names
      PhraseText squares(beside, sizeof beside);
      if (onBoard(square - 1)) squares.putSquare(square - 1);
      if (onBoard(square + 1)) squares.putSquare(square + 1);
      text->call(eDiagramHighlightSquareList, static_cast<const char*>(beside), 1);
    }
  } else if (pawnsOnFile[file] > 1) {
    score -= 8;
  }
  return score;
}

}  // namespace

void eOverrideAnalysisThresholds(std::int16_t slight, std::int16_t better, std::int16_t much) {
  if (slight) AnalysisSlightBetter = slight;
  if (better) AnalysisBetter = better;
  if (much) AnalysisMuchBetter = much;
}

// Pawns and kings add nothing here. The walks of all pieces share one value table and one zone,
// both built from the board before the first piece is visited.
void EvaluateAndDiagramMobility(const Board88Type& board, std::uint8_t colour, BoardEvalType& eval) {
  const int total = eval.material[0] + eval.material[1];
  // The weight stays at 8 up to a combined material of 20 and then rises by one for each further
  // unit, so 30 gives 18. This is why both sums must be filled in for either colour.
  const int weight = total > 20 ? 8 + total - 20 : 8;
  const SquareValues values(colour, weight);
  const KingZone zone(board[kingCell(colour ^ kColourMask)]);
  int mobility = 0;
  int pressure = 0;
  forEachPiece(board, [&](int square, std::uint8_t piece) {
    if (colourOf(piece) != colour) return;
    const int kind = kindOf(piece);
    if (kind == kKnight) mobility += knightMobility(square, values, zone, pressure);
    else if (kind == kQueen || kind == kRook || kind == kBishop)
      mobility += sliderMobility(board, square, values, zone, pressure);
  });
  const int index = evalIndex(colour);
  eval.mobility[index] = static_cast<std::int16_t>(mobility);
  eval.kingPressure[index] = static_cast<std::int16_t>(pressure);
}

void EvaluateAndDiagramPawnStructure(const Board88Type& board, BoardEvalType* eval, std::uint8_t colour, int track,
                                     char* out, std::size_t capacity) {
  // The file counts need a full pass of their own, since pawnScore asks whether a file holds more
  // than one pawn and so cannot use a count still in progress.
  int pawnsOnFile[2][8] = {};
  forEachPiece(board, [&](int square, std::uint8_t piece) {
    if (kindOf(piece) == kPawn) ++pawnsOnFile[evalIndex(colourOf(piece))][fileOf(square)];
  });
  // Without out the writer gets no room, and diagram stays null so that nothing is written through
  // it.
  PhraseText text(out, out ? capacity : 0);
  PhraseText* diagram = out ? &text : nullptr;
  if (diagram) {
    forEachPiece(board, [&](int square, std::uint8_t piece) {
      if (piece == (colour | kPawn)) diagram->call(eDiagramGhostPiece, piece, square, track);
    });
  }
  BoardAttrType attr;
  // The flags are cleared first because the two calculations that follow fill in the attributes
  // pawnScore reads.
  eClearBoardAttr(attr);
  eCalcPassedPawns(board, attr);
  eCalcIsolatedPawns(board, attr);
  forEachPiece(board, [&](int square, std::uint8_t piece) {
    if (kindOf(piece) != kPawn) return;
    const int index = evalIndex(colourOf(piece));
    // Both colours are scored, but only pawns of the requested colour receive the text writer and
    // produce diagram commands.
    const int score = pawnScore(board, square, attr, pawnsOnFile[index], colourOf(piece) == colour ? diagram : nullptr,
                                track);
    if (!eval) return;
    // The score is added to what eval already holds. eEvaluateBoard clears the structure
    // beforehand; a second call on the same eval would count the pawns twice.
    eval->pawnScore[index] = static_cast<std::int16_t>(eval->pawnScore[index] + score);
    ++eval->pawnCount[index];
  });
}

char* eDiagramPawnStructure(const Board88Type& board, std::uint8_t colour, int track, char* out, std::size_t capacity) {
  EvaluateAndDiagramPawnStructure(board, nullptr, colour, track, out, capacity);
  return out;
}

// The minor pieces of both colours are counted together, so a bishop against a knight already
// gives 0. Two bare kings give 1.
int eInsufficientMaterial(const Board88Type& board) {
  int minorPieces = 0;
  bool heavyOrPawn = false;
  forEachPiece(board, [&](int, std::uint8_t piece) {
    const int kind = kindOf(piece);
    if (kind == kQueen || kind == kRook || kind == kPawn) heavyOrPawn = true;
    if (kind == kBishop || kind == kKnight) ++minorPieces;
  });
  return !heavyOrPawn && minorPieces <= 1 ? 1 : 0;
}

void eEvaluateBoard(const Board88Type& board, BoardEvalType& eval) {
  // The piece counts and sums below are built by addition, and the king distances are set only
  // when the kings are found, so everything has to start at 0.
  std::memset(&eval, 0, sizeof eval);
  forEachPiece(board, [&](int, std::uint8_t piece) {
    const int kind = kindOf(piece);
    // Kings carry no material, and a kind beyond kPawn would fall outside the six counters of a
    // colour.
    if (kind == kKing || kind > kPawn) return;
    const int index = evalIndex(colourOf(piece));
    ++eval.pieceCount[index][kind];
    eval.material[index] = static_cast<std::int16_t>(eval.material[index] + PieceValues[kind]);
  });
  eval.weakerSide = eval.material[0] < eval.material[1] ? kBlack : kWhite;
  const int whiteKing = board[kWhiteKingCell];
  const int blackKing = board[kBlackKingCell];
  if (onBoard(whiteKing)) eval.kingCentreDistance[1] = static_cast<std::uint8_t>(centreDistance(whiteKing));
  if (onBoard(blackKing)) eval.kingCentreDistance[0] = static_cast<std::uint8_t>(centreDistance(blackKing));
  // The distance needs both kings and otherwise stays 0. Kings on e1 and e8 give 7 rows plus 0
  // files, that is 7.
  if (onBoard(whiteKing) && onBoard(blackKing))
    eval.kingDistance = static_cast<std::uint8_t>(absolute(rowOf(whiteKing) - rowOf(blackKing)) +
                                                  absolute(fileOf(whiteKing) - fileOf(blackKing)));
  eval.insufficientMaterial = static_cast<std::uint8_t>(eInsufficientMaterial(board));
  // Mobility has to wait for the material sums of both colours, and matingMaterial below for the
  // pawn counts and weakerSide.
  EvaluateAndDiagramMobility(board, kWhite, eval);
  EvaluateAndDiagramMobility(board, kBlack, eval);
  EvaluateAndDiagramPawnStructure(board, &eval, kWhite, 0, nullptr, 0);
  const int weaker = evalIndex(eval.weakerSide);
  eval.matingMaterial = eval.pawnCount[0] == 0 && eval.pawnCount[1] == 0 && eval.material[weaker] == 0 &&
                        eval.material[1 - weaker] >= PieceValues[kRook];
}

// Works from net piece counts, so a queen lost and another gained by promotion cancel out. Only
// lost, gained and evenTradeWhileAhead are written; the mate and stalemate fields of seq are left
// to the caller.
void eEvaluateSequence(const Board88Type& board, const BoardEvalType& before, const BoardEvalType& after,
                       const CHESSMOVE* moves, int n, std::uint8_t colour, SequenceEvalType& seq) {
  for (int side = 0; side < 2; ++side) {
    for (int kind = 0; kind < 6; ++kind) {
      const int change = after.pieceCount[side][kind] - before.pieceCount[side][kind];
      seq.lost[side][kind] = static_cast<std::uint8_t>(change < 0 ? -change : 0);
      seq.gained[side][kind] = static_cast<std::uint8_t>(change > 0 ? change : 0);
    }
  }
  // A promoted pawn is not lost: it became the piece gained.
  if (n > 0 && moves && onBoard(moves[0].from)) {
    std::uint8_t mover = colourOf(board[moves[0].from]);
    // The colours alternate from the owner of the first piece moved. An empty start square gives
    // no colour, and the loop does not run.
    for (int i = 0; i < n && (mover == kWhite || mover == kBlack); ++i, mover ^= kColourMask) {
      std::uint8_t& lostPawns = seq.lost[evalIndex(mover)][kPawn];
      // When a pawn becomes a queen, the counts show one pawn lost and one queen gained; this
      // takes the pawn back out. The test for more than 0 keeps the unsigned count from wrapping
      // to 255.
      if ((moves[i].flags & moveflags::kPromotion) && lostPawns > 0) --lostPawns;
    }
  }
  const int own = evalIndex(colour);
  const int other = 1 - own;
  const int ownChange = after.material[own] - before.material[own];
  const int otherChange = after.material[other] - before.material[other];
  const int lead = after.material[own] - after.material[other];
  // Both sides must have given up 3 or more, the side must still lead by 3 or more, and it may
  // have lost up to 3 more than the other, but not less. Losing 5 for 3 while ending 20 to 15
  // qualifies.
  seq.evenTradeWhileAhead = ownChange <= -3 && otherChange <= -3 && lead >= 3 && otherChange - ownChange >= 0 &&
                            otherChange - ownChange <= 3;
}

char* MaterialSequenceStr(const Board88Type& board, std::uint8_t colour, const CHESSMOVE* moves, int n, char* out,
                          std::size_t capacity) {
  BoardEvalType before;
  BoardEvalType after;
  eEvaluateBoard(board, before);
  Board88Type work = board;
  for (int i = 0; i < n; ++i) {
    // eMakeMove writes its record into the move it is given, so it works on a copy and the
    // caller's line stays as it was.
    CHESSMOVE move = moves[i];
    eMakeMove(move, work);
  }
  eEvaluateBoard(work, after);
  SequenceEvalType seq{};
  eEvaluateSequence(board, before, after, moves, n, colour, seq);
  const std::uint8_t* ownLosses = seq.lost[evalIndex(colour)];
  const std::uint8_t* otherLosses = seq.lost[1 - evalIndex(colour)];
  const bool ownLost = eCountNZHistogram(ownLosses) != 0;
  const bool otherLost = eCountNZHistogram(otherLosses) != 0;
  PhraseText text(out, capacity);
  text.putMessage(kConnectiveMessage, ownLost || otherLost ? kConnectiveMaterialChanged : kConnectiveNothingChanged, 0);
  text.put(' ');
  // The phrase of the pieces won says whether the pieces given follow it (1)
  // or not (2), and the phrase of the pieces given whether it follows the
  // pieces won, so that each reads alone as well as after the other.
  text.call(eMaterialDeltaStr, board, ownLosses, otherLosses, static_cast<int>(seq.evenTradeWhileAhead), colour,
            kModeAnnotation, 1, 2, ownLost ? 1 : 2, otherLost ? 1 : 2);
  return out;
}

char* eDiagrammedUnMoveHistory(const Board88Type& board, const CHESSMOVE* moves, int n, int stop, char* out,
                               std::size_t capacity) {
  PhraseText text(out, capacity);
  // Each move is replayed from the start, so that its record holds the
  // captured piece and the mover is known, without storing the whole line.
  for (int last = n - 1; last >= stop && last >= 0; --last) {
    Board88Type work = board;
    CHESSMOVE move{};
    std::uint8_t mover = 0;
    for (int i = 0; i <= last; ++i) {
      move = moves[i];
      // The mover has to be read before eMakeMove, while the piece still stands on its start
      // square.
      mover = onBoard(move.from) ? colourOf(work[move.from]) : 0;
      eMakeMove(move, work);
    }
    text.call(eDiagramUnMakeMove, move, mover);
  }
  return out;
}
