// The chess sets: board sets, piece sets and the sound sets piece sets name.
// Their tables load once at start-up from the chess-set archive (data slot
// 0: "ChessSetHeader.bin", "BoardData.bin", "PieceData.bin",
// "SoundData.bin", little-endian) and from the user's set descriptions
// ("#*.ini" in the sets folders of the user base); the board and piece
// tables are then sorted by name, a tag ending in ">" skipped. A set's index
// is its place in its sorted table and holds for the run.
//
// Also here: the quotations the 3D board shows ("quotes_fr.txt").
#pragma once

#include <cstddef>
#include <cstdint>

#include "WinBitmap.h"
#include "byte_swap_templates.h"

struct SetPoint {
  std::int32_t x;
  std::int32_t y;
};

// The class word (the upper half of a set's flags).
namespace setclass {
inline constexpr std::uint32_t k2D = 1;
inline constexpr std::uint32_t kFixed = 4;
inline constexpr std::uint32_t k3D = 0x20;
}  // namespace setclass

inline constexpr std::size_t kSetNameSize = 32;
inline constexpr std::size_t kSetItemNameSize = 128;

struct tag_BOARD {
  char name[kSetNameSize];            // may begin with a tag ending in ">"
  char mainItem[kSetItemNameSize];    // 2D: the board bitmap; 3D and user sets: the description file
  char preview[kSetItemNameSize];
  std::uint32_t flags;                // class word << 16 | size and category bits
  std::uint32_t userSet;              // 1: read from a "#*.ini" file
  std::int32_t rotation;              // degrees
  std::int32_t tilt;                  // degrees; 360 flat
  std::int32_t distance;              // percent of the board size
  std::int32_t centreX;               // board centre in the board picture
  std::int32_t centreY;
  std::int32_t boardSize;             // the eight squares' width seen flat
  std::uint32_t notRead1[3];
  std::uint32_t highlightLight;       // palette index in the low 16 bits
  std::uint32_t highlightDark;
  std::uint32_t notRead2;
  std::uint32_t rooms;                // bit n: offered in room n
  char coordinates[4][kSetItemNameSize];  // bitmap kinds 4 to 7
  char turnLights[4][kSetItemNameSize];   // bitmap kinds 8 to 11
  char preferredPieces[kSetNameSize];
  SetPoint coordinateOffset[2];
  SetPoint turnLightOffset;
  std::uint8_t notRead3[128];
  std::uint32_t notRead4[3];
};
static_assert(sizeof(tag_BOARD) == kStoredBoardSetSize, "the stored board record");
static_assert(offsetof(tag_BOARD, rooms) == 344 && offsetof(tag_BOARD, preferredPieces) == 1372);

struct tag_PIECE_SET {
  char name[kSetNameSize];
  char mainItem[kSetItemNameSize];  // 2D: the piece bitmap; 3D and user sets: the description file
  char preview[kSetItemNameSize];
  std::uint32_t userSet;            // note: before the flags, unlike the board record
  std::uint32_t flags;
  std::uint32_t cellWidth;          // 0: 64
  std::uint32_t cellHeight;         // 0: 100
  std::uint32_t handCursor;
  std::uint32_t pictureKind;        // 1: seventeen views of every piece
  char preferredBoard[kSetNameSize];
  char soundSet[kSetNameSize];
  std::uint32_t rooms;
  std::uint32_t notRead[2];
};
static_assert(sizeof(tag_PIECE_SET) == kStoredPieceSetSize, "the stored piece set record");

inline constexpr int kSetSoundCount = 8;
inline constexpr std::size_t kSetSoundNameSize = 16;

// White move, black move, check, checkmate, capture, castling, promotion, draw.
struct tag_SOUNDSET {
  char name[kSetNameSize];
  char sounds[kSetSoundCount][kSetSoundNameSize];
};
static_assert(sizeof(tag_SOUNDSET) == kStoredChessSetNameSize, "the stored sound set record");

using _BOARD = tag_BOARD;
using _PIECE_SET = tag_PIECE_SET;

// Bitmap kinds of loadBoardBitmap and loadPieceSetBitmap.
namespace setbitmap {
inline constexpr int kPieces = 0;
inline constexpr int kPiecesPreview = 1;
inline constexpr int kBoard = 2;
inline constexpr int kBoardPreview = 3;
inline constexpr int kFirstCoordinates = 4;
inline constexpr int kFirstTurnLight = 8;
inline constexpr int kLastTurnLight = 11;
}  // namespace setbitmap

// The loaded tables (null before initLoadSets and after freeSets).
extern _CHESS_SET_HEADER* g_pSetHeader;

// Loads every table; 0 when the chess-set archive is not ready or its
// tables are damaged (then no sets exist), else 1.
int initLoadSets();
// Frees the tables; 0 when none were loaded.
int freeSets();

int boardSetCount();
int pieceSetCount();
int soundSetCount();
// Copies of a record; 0 for an index outside the table.
int getBoardData(tag_BOARD* out, int index);
int getPieceSetData(tag_PIECE_SET* out, int index);
int getSoundSetData(tag_SOUNDSET* out, int index);
// The first set of the name (compared without case) and exactly this class
// word, or -1; always -1 for the 3D class while there is no 3D device.
int getBoardIndex(const char* name, long classWord);
int getPieceIndex(const char* name, long classWord);
// The set a board or piece set prefers, of the same class word, or -1.
int getPreferredPieceSet(int boardIndex);
int getPreferredBoard(int pieceIndex);

// Bitmaps as packed DIBs in the machine's order: a loose file in the sets'
// folder of the user base wins over the archive item. False and a null
// bitmap when missing. Free with unloadBoardBitmap / unloadPieceSetBitmap.
bool loadBoardBitmap(const tag_BOARD* board, BITMAPINFOHEADER** bitmap, int which);
bool loadPieceSetBitmap(const tag_PIECE_SET* pieces, BITMAPINFOHEADER** bitmap, int which);
BITMAPINFOHEADER* loadBoardBitmap(const char* name, const char* folder);
BITMAPINFOHEADER* loadPieceSetBitmap(const char* name, const char* folder);
void unloadBoardBitmap(BITMAPINFOHEADER* bitmap);
void unloadPieceSetBitmap(BITMAPINFOHEADER* bitmap);

// The piece set's sound set copied out and its eight sounds written as the
// event sound files; 0 when no sound set has the piece set's sound set name.
int loadPieceSetSoundSet(const tag_PIECE_SET* pieces, tag_SOUNDSET* out);
// Deletes the eight event sound files again.
int unloadPieceSetSoundSet();

// The rooms mask of a "rooms" value: the bits of the room names it holds
// anywhere (without case); null or naming no room: every bit.
std::uint32_t parse_Rooms(const char* text);
// The order of the sorted tables: names by byte, each after its tag.
int boardSort(const void* a, const void* b);
int pieceSort(const void* a, const void* b);
