// The chess core: positions, legal moves, making moves, check, end of game
// and move notations. It is the engine's reference implementation of the
// rules, kept apart from the search's fast board, and it is linked into the
// application as well. Every inconsistency is reported through OutError.
//
// Texts are returned in static buffers that the next call of the same
// operation overwrites; the core is meant for one thread at a time.
#pragma once

#include <cstdint>

#include "out_error.h"

// ---------------------------------------------------------------------------
// Squares: 10 * rank + file, rank 0..7 (rank 1..8), file 1..8 (a..h);
// a1 = 1, h1 = 8, a8 = 71, h8 = 78; 0 means no square.
constexpr int kCccSquareNone = 0;
constexpr int CccSquare(int file, int rank) { return 10 * rank + file; }  // file 1..8, rank 0..7
constexpr int CccFile(int square) { return square % 10; }
constexpr int CccRank(int square) { return square / 10; }
constexpr bool CccOnBoard(int square) {
  return square >= 1 && square <= 78 && CccFile(square) >= 1 && CccFile(square) <= 8;
}

// Piece codes. The kind is (code & 0x0E) >> 1; bit 0x10 marks White, bit
// 0x01 Black, bit 0x20 an empty square, 0 a cell off the board.
enum : uint8_t {
  kWP = 0x10, kWN = 0x12, kWB = 0x14, kWR = 0x16, kWQ = 0x18, kWK = 0x1A,
  kZP = 0x01, kZN = 0x03, kZB = 0x05, kZR = 0x07, kZQ = 0x09, kZK = 0x0B,
  kEmpty = 0x20, kRim = 0x00,
};
enum CccKind : int { kPawn = 0, kKnight = 1, kBishop = 2, kRook = 3, kQueen = 4, kKing = 5 };
constexpr int CccKindOf(uint8_t code) { return (code & 0x0E) >> 1; }
constexpr bool CccIsWhite(uint8_t code) { return (code & 0x10) != 0; }
constexpr bool CccIsBlack(uint8_t code) { return (code & 0x01) != 0; }

// ---------------------------------------------------------------------------
// Move code: from-square in bits 24-31, to-square in bits 0-7 (the king's
// destination for castling), promotion kind in bits 8-10 (1 knight, 2 bishop,
// 3 rook, 4 queen), bit 11 en passant, bit 12 castling, bits 16-22
// annotation. 79 is the null move, 0 ends a move list.
using CccMoveCode = uint32_t;
constexpr CccMoveCode kMoveNull = 79;
constexpr CccMoveCode kMovePromoMask = 0x700;
constexpr CccMoveCode kMoveEnPassant = 0x800;
constexpr CccMoveCode kMoveCastle = 0x1000;
constexpr CccMoveCode kMoveSpecialMask = 0x1F00;
constexpr int CccMoveFrom(CccMoveCode move) { return static_cast<int>(move >> 24); }
constexpr int CccMoveTo(CccMoveCode move) { return static_cast<int>(move & 0xFF); }
constexpr int CccMovePromo(CccMoveCode move) { return static_cast<int>((move >> 8) & 7); }
constexpr CccMoveCode CccMakeMove(int from, int to, CccMoveCode flags = 0) {
  return (static_cast<CccMoveCode>(from) << 24) | static_cast<CccMoveCode>(to) | flags;
}

// Room a move list must have: a bound on the moves of any position the core
// accepts (15 queens with 27 moves each, the king's 8 steps and 2 castlings,
// 2 en-passant captures: 417), with the terminating 0.
constexpr int kCccMoveListSize = 420;

// ---------------------------------------------------------------------------
// A position: a 120-cell mailbox (square s is cell 20 + s; the two rows
// below rank 1, the two above rank 8 and columns 0 and 9 hold 0), a piece
// list per colour (king first, then the others in board order, 0 after the
// last), the side to move, the en-passant square and the castling rights.
struct cccpos {
  uint8_t board[120];
  uint8_t wpieces[17];
  uint8_t zpieces[17];
  uint8_t side;       // 1 White to move, 0 Black
  uint8_t eps;        // square a pawn may capture to en passant, 0 none
  uint8_t castle[4];  // white long, white short, black long, black short
};

enum CccCastle : int { kCastleWhiteLong = 0, kCastleWhiteShort = 1, kCastleBlackLong = 2, kCastleBlackShort = 3 };

constexpr int kCccGameMoves = 800;
constexpr int kCccGameText = 100;

// A game: its start position, up to 800 moves, the moves played to reach the
// current position (cur) and the moves held (total, at least cur).
struct cccgame {
  cccpos start;
  CccMoveCode moves[kCccGameMoves];
  int32_t cur;
  int32_t total;
  char name[kCccGameText];
  char annotator[kCccGameText];
  char remark[kCccGameText];
  cccpos pos;
};

inline uint8_t& CccAt(cccpos* pos, int square) { return pos->board[20 + square]; }
inline uint8_t CccAt(const cccpos* pos, int square) { return pos->board[20 + square]; }

// The initial position in the core's position text.
extern const char kCccStartText[];

// ---------------------------------------------------------------------------
// Positions and moves.
void CccJtextPos(const char* text, cccpos* pos);
void CccStartPos(cccpos* pos);
void CccNewGame(cccgame* game);
void CccFillSqrx(cccpos* pos);
// All legal moves into list (at least kCccMoveListSize entries), then 0.
int CccGenLegal(const cccpos* pos, CccMoveCode* list);
// Makes a move into result, or in place when result is null or pos.
void CccMove(cccpos* pos, CccMoveCode move, cccpos* result);
// Check test of the side to move: 0 none, 2 for two or more checkers, else
// the offset from the king towards the single checker.
int CccCheckDir(const cccpos* pos);
// The same attack test of the cell's square by White's / Black's pieces; the
// cell must be a board square (not a rim cell).
int CccDirWatter(const uint8_t* cell);
int CccDirZatter(const uint8_t* cell);
// End-of-game test of the game's current move: the text, or null while the
// game goes on; the result sign (+1 Black mated, -1 White mated) when asked.
const char* CccEndOfGame(const cccgame* game, int* sign);

// ---------------------------------------------------------------------------
// Notations.
const char* CccSSquare(int square);
const char* CccSMoveXboard(CccMoveCode move);
const char* CccSMoveBare(CccMoveCode move);
const char* CccSMoveShort(CccMoveCode move, const cccpos* before);
const char* CccSMoveLong(CccMoveCode move, const cccpos* before);
int CccFlagChar(CccMoveCode move);

// ---------------------------------------------------------------------------
// Diagnostic console printing.
extern int CccAnsiOn;
using CccPrinter = int (*)(const char* format, ...);
const char* AnsiDark(int dark);
const char* Ansi0();
const char* AnsiPiece(uint8_t code, int mark);
const char* AnsiXPiece(const cccpos* pos, int square);
const char* AnsiLinecolor(int color);
const char* AnsiClrHome();
const char* AnsiHome();
const char* AnsiMovePos(int row, int column);
const char* AnsiSavePos(int restore);
const char* AnsiClr50Eol();
const char* AnsiMove(CccMoveCode move, const cccpos* before, int highlight);
void CccPrintPos(const cccpos* pos, CccPrinter print);

// ---------------------------------------------------------------------------
// The time base: the processor time used by this process, in hundredths of
// a second. With wait set, waits until the value changes and returns it.
uint32_t CentiSecs(int wait);
