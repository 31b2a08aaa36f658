// Teaching overlays: the squares a colour covers, the square lists of the
// board's teaching modes (pieces that can be taken or won, pins, skewers,
// passed, isolated and promoting pawns, one piece's moves), and the list
// sentences that name pinned pieces, passed pawns and own pieces while
// diagram commands show them.
//
// Square lists are square names run together ("e4d5"), in board order from
// a8 to h1, each square once; the empty text means no square. Every writer
// writes a terminated text into out, never past capacity bytes, and returns out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board88.h"

// Room for any square list (64 names and the NUL).
inline constexpr std::size_t kSquareListSize = 129;

// The coverage table: for each of the 64 squares the square of the piece of
// colour that covers it (the last found in board order), 255 when none; the
// off-board entries are 255.
void CalcBoardCoverage(const Board88Type& board, std::uint8_t colour, std::uint8_t table[128], char* out,
                       std::size_t capacity);
char* eCalcBoardCoverage(const Board88Type& board, std::uint8_t colour, char* out, std::size_t capacity);
void eCalcBoardInfluence(const Board88Type& board, std::uint8_t colour, std::uint8_t table[128]);

// Every piece the other side can capture.
char* eLearnCalcInTake(const Board88Type& board, char* out, std::size_t capacity);
// Pieces that can be won.
char* eLearnCalcThreat(const Board88Type& board, char* out, std::size_t capacity);
char* eLearnCalcPins(const Board88Type& board, char* out, std::size_t capacity);
char* eLearnCalcSkewers(const Board88Type& board, char* out, std::size_t capacity);
char* eLearnCalcPassedPawns(const Board88Type& board, char* out, std::size_t capacity);
char* eLearnCalcIsolatedPawns(const Board88Type& board, char* out, std::size_t capacity);
char* eLearnCalcPromoteThreats(const Board88Type& board, char* out, std::size_t capacity);
// The to squares of colour's legal moves from square, in generator order, one
// name per move (a promoting pawn names its square four times).
char* eLearnCalcLegalMoves(const Board88Type& board, std::uint8_t colour, int square, char* out,
                           std::size_t capacity);

// The sentence of message messageId naming the count pieces on squares;
// with pinners and shields, each pin is shown as a highlight and an arrow,
// else each piece as a ghost. histogram: the named pieces' colour, deciding
// whether a piece is named with its square.
char* PinnedStr(const Board88Type& board, const std::uint8_t histogram[6], unsigned messageId, int count,
                const std::uint8_t* squares, const std::uint8_t* pinners, const std::uint8_t* shields, int neutral,
                int emphasis, int variant, char* out, std::size_t capacity);
// The sentence naming passed pawns; pawns is a square-list record (a count
// byte followed by the squares), colour the pawns' colour.
char* PassedPawnStr(unsigned messageId, const Board88Type& board, const std::uint8_t* pawns, std::uint8_t colour,
                    int emphasis, int variant, char* out, std::size_t capacity);
// The sentence naming own pieces, with arrows from arrowFrom[i] to arrowTo[i]
// when both are given.
char* GenericOwnStr(const Board88Type& board, int count, const std::uint8_t* squares, const std::uint8_t* arrowFrom,
                    const std::uint8_t* arrowTo, const std::uint8_t histogram[6], unsigned messageId, int emphasis,
                    char* out, std::size_t capacity);
