// The rules of chess on the 0x88 board: setting boards up, making and taking
// back moves, the repetition signature, attack tests, the move generator with
// its check and mate flags, validation of move lines and square geometry.
//
// The generator's order is a contract of the whole program (move lists, typed
// move matching, book lookups, disambiguation): squares a8, b8, ..., h1, each
// piece's moves in the fixed direction tables below, castling last.
#pragma once

#include <array>
#include <cstdint>

#include "board88.h"
#include "chess_move.h"

// Room for the moves of one position; further moves are dropped.
inline constexpr int kMoveListCapacity = 200;

// Ray directions by number: 1 = -16 (toward rank 8), 2 = +1 (toward the
// h-file), 3 = +16, 4 = -1, 5 = -15, 6 = +17, 7 = +15, 8 = -17; 1 to 4 are the
// rook's lines, 5 to 8 the bishop's. Entry 0 is unused.
extern const std::int8_t Travel[9];
extern const std::int8_t KnightTravel[9];
// Kinds of the first rank from the a-file to the h-file.
extern const std::uint8_t BackRank[8];
// Material value per kind (king 255, queen 9, rook 5, bishop 3, knight 3, pawn 1).
extern const std::uint8_t PieceValues[6];
// Repetition-signature numbers: block kind (white) or kind + 6 (black), entry 8 x row + file.
extern const std::array<std::uint32_t, 768> aPArray;

// Results of eEndGameStatus.
inline constexpr int kGameGoesOn = 0;
inline constexpr int kCheckmate = 2;
inline constexpr int kStalemate = 3;

void eInitializeBoard(Board88Type& board);
void eSetupInitialBoard(Board88Type& board);
// Derives the king cells and the castling rights of a board filled square by
// square (rights wherever king and rook stand on their initial squares); the
// en-passant cell becomes 255.
void eCharacterizeBoard(Board88Type& board);

// Makes move on board, saving the undo data in move; returns the captured
// piece (0 none). A move whose squares are equal or off the board, or whose
// flags word marks it illegal, changes nothing.
std::uint8_t eMakeMove(CHESSMOVE& move, Board88Type& board);
// Takes back a move made by eMakeMove on the same board (moves in reverse order).
void eUnMakeMove(const CHESSMOVE& move, Board88Type& board);
// The XOR of aPArray over the placement; independent of side and rights.
std::uint32_t eRepeatSignature(const Board88Type& board);

int eMovesMatch(const CHESSMOVE& a, const CHESSMOVE& b);
// Index of the first entry matching move (eMovesMatch); when none, count for a
// castling move and 65535 for any other: every value >= count means not found.
int eFindMoveInList(const CHESSMOVE& move, const CHESSMOVE* list, int count);

int eKingInDanger(const Board88Type& board, std::uint8_t colour);
// Counts the pieces of colour attacking square, stopping at maxCount; lastSquare
// (when not null) receives the last attacker counted, 255 when none.
int eSquareThreatCount(const Board88Type& board, int square, std::uint8_t colour, int maxCount,
                       std::uint8_t* lastSquare);
int eEndGameStatus(const Board88Type& board, int moveCount, std::uint8_t colour);

// Writes the moves of colour into list (room for kMoveListCapacity records).
// With full, each move is also tested: 0x200 when it leaves the own king
// attacked, 0x80 check, 0x400 mate; legalCount receives the moves without
// 0x200. Without full, legalCount is 0 and no such flags are set.
void eGenerateLegalMoves(const Board88Type& board, CHESSMOVE* list, std::uint16_t& count,
                         std::uint16_t& legalCount, std::uint8_t colour, int full);
// The legal moves only, in generator order.
void eGenerateOnlyLegalMoves(const Board88Type& board, CHESSMOVE* list, std::uint16_t& count,
                             std::uint8_t colour);
// Room for the moves of one kind of piece that end on one square.
inline constexpr int kMovesToCapacity = 8;
// The records eGenerateLegalMoves writes without full for the moves of
// colour's pieces of kind (0 king ... 5 pawn) that end on square to, castling
// aside, in generator order (king safety untested); list has room for
// kMovesToCapacity records. Found from the square backwards, so it costs a
// few lookups where the whole list costs a walk over every piece.
void eGenerateMovesTo(const Board88Type& board, std::uint8_t colour, int kind, int to, CHESSMOVE* list,
                      std::uint16_t& count);
// Whether colour has a legal move: true when eGenerateOnlyLegalMoves would
// list any, found without listing them (the search stops at the first).
bool eHasLegalMove(const Board88Type& board, std::uint8_t colour);
// Checks a line of n moves (colour first, then alternating) on a copy of
// board: each legal move gets its generated flags, the first illegal one the
// flags word 0xFFFF, and checking stops there.
void eValidateMoveFlags(const Board88Type& board, std::uint8_t colour, CHESSMOVE* moves, int n);
// Same 64 squares and the same number of legal moves for colour.
int eBoardsMatch(const Board88Type& a, const Board88Type& b, std::uint8_t colour);

std::uint8_t eSquareDirection(int from, int to);
std::uint8_t eSquareDistance(int from, int to, int direction);
int eOnHomeSquare(std::uint8_t piece, int square);
void eGenBoardHistogram(const Board88Type& board, std::uint8_t colour, std::uint8_t counts[6]);
int eCountNZHistogram(const std::uint8_t counts[6]);

// Development aid: the number of leaf positions of the legal-move tree of
// the given depth from board with colour to move (perft).
std::uint64_t chessRulesPerft(const Board88Type& board, std::uint8_t colour, int depth);
