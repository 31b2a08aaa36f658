// Stored positions and move codes turned into the chess library's 0x88
// board, move codes played on positions, the move-information byte that
// says what kind of move a code is, the program's short move text, and the
// quick replay that steps a position through a game's codes.
#pragma once

#include <cstdint>

#include "board88.h"
#include "chess_move.h"
#include "db_records.h"

// Bits of the move-information byte.
namespace moveinfo {
inline constexpr std::uint8_t kKindMask = 0x07;  // 0 knight, 1 bishop, 2 rook, 3 queen, 4 king, 5 pawn,
inline constexpr std::uint8_t kKnight = 0;       // 6 en-passant capture, 7 promotion
inline constexpr std::uint8_t kKing = 4;
inline constexpr std::uint8_t kPawn = 5;
inline constexpr std::uint8_t kEnPassant = 6;
inline constexpr std::uint8_t kPromotion = 7;
inline constexpr std::uint8_t kCapture = 0x08;
inline constexpr std::uint8_t kEndMask = 0x30;
inline constexpr std::uint8_t kCheck = 0x10;
inline constexpr std::uint8_t kStalemate = 0x20;
inline constexpr std::uint8_t kMate = 0x30;
inline constexpr std::uint8_t kFromFile = 0x40;  // the king: king-side castling
inline constexpr std::uint8_t kFromRank = 0x80;  // the king: queen-side castling
}  // namespace moveinfo

// Symbol tables of the move text: piece letters of knight, bishop, rook,
// queen, king; castling character and separator; capture, check, mate,
// stalemate signs; the en-passant suffix.
inline constexpr const char* kFrenchMoveSymbols = "CFTDR0-x+ # $ ep";
inline constexpr const char* kEnglishMoveSymbols = "NBRQK0-x+ # $ ep";
extern const char kFigurineMoveSymbols[17];

// Square conversions between a1 = 0 and the 0x88 board.
constexpr int positionToBoardSquare(int square) { return (7 - square / 8) * 16 + square % 8; }
constexpr int boardToPositionSquare(int square) { return (7 - square / 16) * 8 + square % 16; }

// Fills the board from the position (the side to move is not part of it).
// The en-passant cell holds, as the chess library expects, the square of the
// pawn that has just advanced two squares.
void ConvertPosToBoard(Board88Type& board, const sPosition& pos);
// The pseudo-legal moves of the pieces of one colour and kind (king to
// knight) into moves (room for 200): squares and capture flag.
void eGenerateLegalMovesPieceTypeDB(const Board88Type& board, CHESSMOVE* moves, std::uint16_t& count,
                                    std::uint16_t& ignoredCount, std::uint8_t colour, std::uint8_t kind);
// Plays the code on the position, guided by its information byte; 1.
int PlayMove(sPosition& pos, sMove move, std::uint8_t info);
// The information byte of the code in the position.
std::uint8_t GetMoveInfo(const sPosition& pos, sMove move);
// Writes the move's text with the symbol table; its length.
int MoveToText(sMove move, std::uint8_t info, char* text, int ignored, const char* symbols);
// 1 when the position is a legal set-up.
int IsLegalPos(const sPosition& pos);

// One ply of the quick replay: squares only, the mover given by the caller.
void quickReplayMove(sPosition& pos, sMove move, bool whiteMoves);

// The position of a 0x88 board with the side to move (the inverse of
// ConvertPosToBoard).
sPosition ConvertBoardToPos(const Board88Type& board, bool whiteToMove);
// The library's legal move of the side to move that the code stands for
// (same squares, and the promotion piece of the code); false when none.
bool findLegalMove(const sPosition& pos, sMove code, CHESSMOVE& move);
// The code of a move given as coordinates ("e2e4", "e7e8n"); false for a bad text.
bool parseCoordinateMove(const char* text, sMove& code);
