// A small static evaluation for the teaching texts (no engine uses it):
// material, mobility and pressure on the enemy king, pawn structure, king
// placement, and the material change over a line of moves; with the
// annotator's three score thresholds, the sentence naming the material won
// and lost over a line, and the diagram text that takes a line back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board88.h"
#include "chess_move.h"

// Pairs are indexed 0 for black, 1 for white.
struct BoardEvalType {
  std::uint8_t pieceCount[2][6];  // per kind; the king's entry stays 0
  std::int16_t material[2];       // PieceValues of the non-king pieces
  std::int16_t mobility[2];
  std::int16_t kingPressure[2];   // pressure on the enemy king's zone
  std::uint8_t kingCentreDistance[2];
  std::int16_t pawnScore[2];
  std::uint8_t pawnCount[2];
  std::uint8_t kingDistance;          // rows apart plus files apart
  std::uint8_t insufficientMaterial;  // no queen, rook or pawn, at most one minor piece in all
  std::uint8_t matingMaterial;        // no pawns, a bare king against a rook's worth or more
  std::uint8_t weakerSide;            // the colour with less material, white when equal
};

struct SequenceEvalType {
  std::uint8_t lost[2][6];    // pieces lost between two positions, per colour and kind
  std::uint8_t gained[2][6];  // pieces gained (by promotion)
  std::uint8_t mateFound;
  std::uint8_t movesToMate;
  std::uint8_t winner;
  std::uint8_t stalemateFound;
  std::uint8_t evenTradeWhileAhead;
};

// The index of a colour in the pairs above.
constexpr int evalIndex(std::uint8_t colour) { return colour == board88::kWhite ? 1 : 0; }

extern const std::uint8_t DistanceToCenter[8];
extern const std::uint8_t RankAttackValue[8];
extern const std::int16_t PawnColValue[8];
extern const std::int16_t PawnRowValue[8];
extern const std::int16_t PassedPawnRowValue[8];

// The annotator's thresholds, in evaluation units.
extern std::int16_t AnalysisSlightBetter;
extern std::int16_t AnalysisBetter;
extern std::int16_t AnalysisMuchBetter;
// Each non-zero argument replaces its threshold.
void eOverrideAnalysisThresholds(std::int16_t slight, std::int16_t better, std::int16_t much);

void eEvaluateBoard(const Board88Type& board, BoardEvalType& eval);
// Mobility and king pressure of colour into eval, which must already hold
// both material sums.
void EvaluateAndDiagramMobility(const Board88Type& board, std::uint8_t colour, BoardEvalType& eval);
// Adds the pawn score and pawn count of both colours to eval when eval is
// given; writes diagram commands that show the pawns of colour into out
// (capacity bytes) when out is given. track goes to the ghost and arrow
// commands; the highlights are always tracked.
void EvaluateAndDiagramPawnStructure(const Board88Type& board, BoardEvalType* eval, std::uint8_t colour, int track,
                                     char* out, std::size_t capacity);
char* eDiagramPawnStructure(const Board88Type& board, std::uint8_t colour, int track, char* out, std::size_t capacity);
int eInsufficientMaterial(const Board88Type& board);

// Fills lost, gained and evenTradeWhileAhead of seq from the evaluations
// before and after a line of n moves played from board, for the side colour.
void eEvaluateSequence(const Board88Type& board, const BoardEvalType& before, const BoardEvalType& after,
                       const CHESSMOVE* moves, int n, std::uint8_t colour, SequenceEvalType& seq);
// The sentence naming the material won and lost over the line, from the
// side of colour.
char* MaterialSequenceStr(const Board88Type& board, std::uint8_t colour, const CHESSMOVE* moves, int n, char* out,
                          std::size_t capacity);
// Diagram commands that take back moves n-1 down to stop of a line played
// from board.
char* eDiagrammedUnMoveHistory(const Board88Type& board, const CHESSMOVE* moves, int n, int stop, char* out,
                               std::size_t capacity);
