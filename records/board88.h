// The 0x88 board shared by the game model, the chess library and the board
// display: 128 cells, index 16 x row + file, row 0 = rank 8 (a8 = 0, h1 = 119).
// The 64 on-board cells hold a colour (0x10 white, 0x20 black) OR a kind
// (0 king ... 5 pawn), 0 for an empty square; cells 8 to 11 hold the state.
#pragma once

#include <cstdint>

struct Board88Type {
  std::uint8_t cell[128];

  std::uint8_t& operator[](int index) { return cell[index]; }
  std::uint8_t operator[](int index) const { return cell[index]; }
};
static_assert(sizeof(Board88Type) == 128, "a board is stored as 128 bytes");

namespace board88 {

// Colours of pieces and of the side to move; the other side is colour ^ 0x30.
inline constexpr std::uint8_t kWhite = 0x10;
inline constexpr std::uint8_t kBlack = 0x20;
inline constexpr std::uint8_t kColourMask = 0x30;
inline constexpr std::uint8_t kKindMask = 0x07;

// Piece kinds, the low bits of a piece byte.
inline constexpr std::uint8_t kKing = 0;
inline constexpr std::uint8_t kQueen = 1;
inline constexpr std::uint8_t kRook = 2;
inline constexpr std::uint8_t kBishop = 3;
inline constexpr std::uint8_t kKnight = 4;
inline constexpr std::uint8_t kPawn = 5;

// The state cells (off-board bytes of the first row).
inline constexpr int kWhiteKingCell = 8;     // white king's square, 255 none
inline constexpr int kBlackKingCell = 9;     // black king's square, 255 none
inline constexpr int kEnPassantCell = 10;    // pawn that just advanced two squares, 255 none
inline constexpr int kCastlingCell = 11;     // castling rights, bits below
inline constexpr std::uint8_t kNoSquare = 255;

inline constexpr std::uint8_t kWhiteKingSide = 1;
inline constexpr std::uint8_t kWhiteQueenSide = 2;
inline constexpr std::uint8_t kBlackKingSide = 4;
inline constexpr std::uint8_t kBlackQueenSide = 8;

constexpr bool onBoard(int square) { return (square & 0x88) == 0; }
constexpr int squareAt(int row, int file) { return 16 * row + file; }
constexpr int rowOf(int square) { return square >> 4; }
constexpr int fileOf(int square) { return square & 7; }
constexpr int kingCell(std::uint8_t colour) { return colour == kWhite ? kWhiteKingCell : kBlackKingCell; }

}  // namespace board88
