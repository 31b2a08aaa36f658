// The records of a game database (a base): eighteen files sharing one path
// and differing in their extension, each an array of fixed-size
// little-endian records. A game is one header that refers by record index to
// its texts in the value files, by byte offset to its move codes and start
// position; three further files hold the opening key tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "CByteSwap.h"
#include "byte_swap_templates.h"

// Base header (".dbg", followed by the sort-index block).
struct sDBHeader {
  std::uint32_t gameCount;          // headers in ".dbh", deleted games included
  std::uint32_t rankCounts[13];     // entry counts of the sort-index rank arrays
  std::uint32_t storedSinceIndex;   // 1 when games were stored after the indexes were built
  std::uint32_t indexesBuilt;       // 1 when the indexes have been built
};
static_assert(sizeof(sDBHeader) == 64);

// Game header (".dbh"); every index and offset refers to another file.
struct sGameHeader {
  std::uint32_t event;             // ".dbt" record
  std::uint32_t site;              // ".dbl"
  std::uint32_t date;              // ".dbd"
  std::uint32_t round;             // ".dbr"
  std::uint32_t white;             // ".dbj"
  std::uint32_t black;             // ".dbj"
  std::uint32_t keyCode;           // ".dbe"
  std::uint32_t result;            // ".dbf": 0 draw, 1 "1-0", 2 "0-1", 3 "*"
  std::uint32_t key;               // deepest key-tree node of the opening, 0 none
  std::uint32_t keyDepth;          // plies played before that node's position
  std::uint32_t moveOffset;        // byte offset of the first move code in ".dbm"
  std::uint32_t plyCount;
  std::uint32_t annotator;         // ".dba"
  std::uint32_t remark;            // ".dbn"
  std::uint32_t gameNumber;        // 1-based
  std::uint32_t whiteToMove;       // 1 White starts, 0 Black
  std::uint32_t hasStartPosition;  // 1 when the game starts from a stored position
  std::uint32_t positionOffset;    // byte offset in ".dbp"
  std::uint32_t moveNumberOffset;
  std::uint32_t flags;             // bit 0 deleted, bit 4 shown as "C"
};
static_assert(sizeof(sGameHeader) == 80);
inline constexpr std::uint32_t kGameDeletedFlag = 0x01;

// Player (".dbj"): the same value only when every field agrees.
struct sPlayerInfo {
  char name[32];
  char elo[5];
  std::uint8_t padding[3];
  std::uint32_t title;    // ".dbo" record
  std::uint32_t country;  // ".dbc" record
};
static_assert(sizeof(sPlayerInfo) == 48);

// Piece codes of a stored position: Black 1 pawn to 6 king, White the same + 8.
namespace dbpiece {
inline constexpr std::uint8_t kEmpty = 0;
inline constexpr std::uint8_t kPawn = 1;
inline constexpr std::uint8_t kKnight = 2;
inline constexpr std::uint8_t kBishop = 3;
inline constexpr std::uint8_t kRook = 4;
inline constexpr std::uint8_t kQueen = 5;
inline constexpr std::uint8_t kKing = 6;
inline constexpr std::uint8_t kWhite = 8;
inline constexpr std::uint8_t kNoEnPassant = 64;
}  // namespace dbpiece

// Position (".dbp", ".dkp"): squares a1 = 0 ... h8 = 63.
struct sPosition {
  std::uint8_t squares[64];
  std::uint8_t whiteToMove;  // nonzero White
  std::uint8_t enPassant;    // target square, 64 none
  std::uint8_t whiteQueenSide;
  std::uint8_t whiteKingSide;
  std::uint8_t blackQueenSide;
  std::uint8_t blackKingSide;
};
static_assert(sizeof(sPosition) == 70);

// Move code (".dbm"): from bits 0-5, to bits 8-13, promotion 14-15 (0 queen,
// 1 rook, 2 bishop, 3 knight).
using sMove = std::uint16_t;
constexpr int moveFrom(sMove move) { return move & 63; }
constexpr int moveTo(sMove move) { return (move >> 8) & 63; }
constexpr int movePromotion(sMove move) { return move >> 14; }
constexpr sMove makeMove(int from, int to, int promotion = 0) {
  return static_cast<sMove>(from | to << 8 | promotion << 14);
}
inline constexpr int kMaxGamePlies = 512;

// Key move (".dkm", 3 bytes).
#pragma pack(push, 1)
struct COMPLETE_MOVE {
  std::uint16_t word;  // from 15-10, to 9-4, capture 3, piece 2-0 (pawn 0 ... king 5)
  std::uint8_t info;   // ordinary 7, disambiguation or special 5-4, check 3-1
};
#pragma pack(pop)
static_assert(sizeof(COMPLETE_MOVE) == 3);

// Node statistics.
struct DB_INFO {
  std::uint32_t fixedCount;        // tree data, shown only
  std::uint32_t gamesThrough;      // stored games through this node
  std::uint32_t childCount;
  std::uint32_t gamesEndingHere;   // stored games whose deepest node this is
  std::uint32_t parent;            // 0 for the root's children
  std::uint32_t unused;
  std::uint32_t whiteWins;
  std::uint32_t draws;
  std::uint32_t blackWins;
  std::int32_t whiteElo;           // running average
  std::int32_t blackElo;
  std::uint32_t firstChild;
};
static_assert(sizeof(DB_INFO) == 48);

// A node as read into memory: the stored 34-byte texts widened to 256 bytes.
inline constexpr std::size_t kKeyTextSize = 34;
struct sDBInfo {
  std::uint32_t leadingWord;
  char keyCode[256];
  char text1[256];
  char text2[256];
  DB_INFO stats;
};
static_assert(sizeof(sDBInfo) == 820);

// Stored sizes and the built-in key tree.
inline constexpr std::size_t kKeyNodeSize = 154;
inline constexpr long kKeyNodeCount = 16743;
inline constexpr long kTemplateMovesOffset = kKeyNodeCount * kKeyNodeSize;                  // 2,578,422
inline constexpr long kTemplatePositionsOffset = kTemplateMovesOffset + kKeyNodeCount * 3;  // 2,628,651
inline constexpr long kTemplateSize = kTemplatePositionsOffset + kKeyNodeCount * 70;        // 3,800,661
static_assert(kTemplateSize == 3800661);

// Value records.
inline constexpr std::size_t kEventSize = 64;       // ".dbt"
inline constexpr std::size_t kSiteSize = 128;       // ".dbl"
inline constexpr std::size_t kDateSize = 20;        // ".dbd"
inline constexpr std::size_t kRoundSize = 12;       // ".dbr"
inline constexpr std::size_t kTitleSize = 64;       // ".dbo"
inline constexpr std::size_t kCountrySize = 64;     // ".dbc"
inline constexpr std::size_t kKeyCodeSize = 5;      // ".dbe"
inline constexpr std::size_t kResultSize = 8;       // ".dbf"
inline constexpr std::size_t kAnnotatorSize = 256;  // ".dba"
inline constexpr std::size_t kRemarkSize = 256;     // ".dbn"
// The result table of a new base, index 0 the draw (0xBD 0x2D 0xBD).
extern const char kResultTexts[4][kResultSize];

// The standard initial position.
sPosition standardStartPosition();

// One game in memory.
inline constexpr std::size_t kPgnTextSize = 256;
inline constexpr std::size_t kAnnotationEntries = 10001;
inline constexpr std::size_t kAnnotationTextSize = 50000;
struct tag_PgnGame {
  char event[kPgnTextSize];
  char site[kPgnTextSize];
  char date[kPgnTextSize];
  char round[kPgnTextSize];
  char whiteName[kPgnTextSize];
  char blackName[kPgnTextSize];
  char resultText[kPgnTextSize];
  char whiteTitle[kPgnTextSize];
  char blackTitle[kPgnTextSize];
  char whiteElo[kPgnTextSize];
  char blackElo[kPgnTextSize];
  char whiteCountry[kPgnTextSize];
  char blackCountry[kPgnTextSize];
  char unfed1[2][kPgnTextSize];
  char keyCode[kPgnTextSize];
  char annotator[kPgnTextSize];
  char unfed2[2][kPgnTextSize];
  char remark[kPgnTextSize];
  std::int32_t plyCount;
  std::uint32_t previewEntryCount;
  std::uint32_t moveNumberOffset;
  sPosition* startPosition;
  sMove* moves;                     // kMaxGamePlies codes
  std::uint16_t* annotationLinks;   // kAnnotationEntries
  std::uint32_t* annotationOffsets; // kAnnotationEntries
  char* annotationTexts;            // kAnnotationTextSize
  std::uint32_t resultCode;         // 1 White won, 2 Black won, 3 draw, 0 none
};

// Result codes of the game buffer and the ".dbf" index they map to.
std::uint32_t resultIndexToCode(std::uint32_t index);
std::uint32_t resultCodeToIndex(std::uint32_t code);

// Sets the extension of path in place: an existing extension (the text from
// the last '.' after the last separator) is replaced when replace is
// nonzero, else kept; a path without one gets the extension appended. Both
// '\' and '/' separate folders. The buffer must have room for the result.
void SetFileDB(char* path, const char* extension, int replace);

// Stores size bytes (count equal items of the template, or text without
// one) in a file open for reading and writing. With append set: writes at
// the end and returns the starting byte offset. Without: the
// de-duplicating append, returning the index of the equal record or of the
// one appended. -1 when the record is larger than 1,024 bytes or the file
// cannot be read or written.
long AppendSearchingFile(std::FILE* file, const void* record, int size, int count, ByteSwapTemplate itemTemplate,
                         bool append);
