// The ".OBK" opening-book file: move words in tree pre-order and comment
// records, little-endian. This header holds the one reader of the layout
// (checked against the file's end before anything is used) and the one
// writer, shared by the book, the book reader, the editor and the book maker.
//
// New version: "BOO!", move count N (32-bit), comment block size C (32-bit,
// 0: the rest of the file), N move words, C bytes of records
// {32-bit key = move index + 1, length, type, text}.
// Old version (read only): "UGWS", 16-bit N and C, records with 16-bit keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One move of the book (16 bits): from square in bits 0-5, to square in bits
// 8-13 (a1 = 0 ... h8 = 63), the link bits below and the weight class 0-3 in
// bits 14-15.
using BOOKMOVE = std::uint16_t;

inline constexpr BOOKMOVE OBK_FROM_SQUARE = 0x003F;
inline constexpr BOOKMOVE OBK_LAST_ALTERNATIVE = 0x0040;  // no further alternative at this level
inline constexpr BOOKMOVE OBK_NO_CONTINUATION = 0x0080;   // no reply in the book (a leaf)
inline constexpr BOOKMOVE OBK_TO_SQUARE = 0x3F00;
inline constexpr BOOKMOVE OBK_SQUARES = OBK_FROM_SQUARE | OBK_TO_SQUARE;
inline constexpr BOOKMOVE OBK_WEIGHT_CLASS = 0xC000;
inline constexpr BOOKMOVE OBK_NO_MOVE = 0xFFFF;  // what an index past the book reads

// Comment types.
inline constexpr std::uint8_t OBK_COMMENT_DELETED = 127;  // editor store only, never in a file
inline constexpr std::uint8_t OBK_COMMENT_NAME = 128;     // name of the variation this move begins
inline constexpr std::uint8_t OBK_COMMENT_TEXT = 129;     // comment on the move
inline constexpr std::uint8_t OBK_COMMENT_CODE = 130;     // short opening code

inline constexpr std::size_t kBookHeaderSize = 12;
inline constexpr std::size_t kOldBookHeaderSize = 8;
inline constexpr std::size_t kBookCommentHeaderSize = 6;
inline constexpr std::size_t kOldBookCommentHeaderSize = 4;
inline constexpr std::size_t kBookCommentTextLimit = 255;
inline constexpr std::size_t kBookCommentRecordLimit = kBookCommentHeaderSize + kBookCommentTextLimit;
// Largest comment block size the header stores; larger blocks store 0.
inline constexpr std::uint32_t kBookCommentSizeFieldLimit = 65535;
// The key of a record marked deleted in the editor's store.
inline constexpr std::uint32_t kDeletedBookCommentKey = 0xFFFFFFFF;
// Moves whose next alternative is still to come, at most, while the
// alternative index is derived; deeper books do not load.
inline constexpr int kBookPendingLimit = 128;

// Little-endian fields, read and written byte by byte.
inline std::uint16_t loadLittle16(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}
inline std::uint32_t loadLittle32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
         (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}
inline void storeLittle16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}
inline void storeLittle32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Fields of a move word.
constexpr int bookFromSquare(BOOKMOVE word) { return word & OBK_FROM_SQUARE; }
constexpr int bookToSquare(BOOKMOVE word) { return (word & OBK_TO_SQUARE) >> 8; }
constexpr int bookWeightClass(BOOKMOVE word) { return word >> 14; }
// The relative weight of a class: 0, 1, 2 and 4.
constexpr int bookClassWeight(int weightClass) { return weightClass == 3 ? 4 : weightClass; }
constexpr BOOKMOVE withBookWeightClass(BOOKMOVE word, int weightClass) {
  return static_cast<BOOKMOVE>((word & ~OBK_WEIGHT_CLASS) | ((weightClass & 3) << 14));
}
// Book squares (a1 = 0) and 0x88 cells (a8 = 0).
constexpr int bookSquareToCell(int square) { return 16 * (7 - square / 8) + square % 8; }
constexpr int cellToBookSquare(int cell) { return 8 * (7 - (cell >> 4)) + (cell & 7); }
constexpr BOOKMOVE makeBookMove(int fromCell, int toCell, BOOKMOVE linkBits, int weightClass) {
  return static_cast<BOOKMOVE>(cellToBookSquare(fromCell) | (cellToBookSquare(toCell) << 8) | linkBits |
                               ((weightClass & 3) << 14));
}

// Fills alternatives[0 .. count-1] with each move's next alternative (-1:
// none): a move without OBK_LAST_ALTERNATIVE waits on a stack, and a leaf
// closes the deepest waiting move, whose next alternative is the move after
// the leaf. False when more than kBookPendingLimit moves wait at once.
template <class WordAt>
bool deriveBookAlternatives(std::size_t count, WordAt wordAt, std::int32_t* alternatives) {
  std::int32_t pending[kBookPendingLimit];
  int depth = 0;
  for (std::size_t i = 0; i < count; ++i) {
    alternatives[i] = -1;
    const BOOKMOVE word = wordAt(i);
    if (!(word & OBK_LAST_ALTERNATIVE)) {
      if (depth == kBookPendingLimit) return false;
      pending[depth++] = static_cast<std::int32_t>(i);
    }
    if ((word & OBK_NO_CONTINUATION) && depth > 0) alternatives[pending[--depth]] = static_cast<std::int32_t>(i + 1);
  }
  return true;
}

// Why a book file was refused.
enum class BookFileError {
  kNone,
  kCannotOpen,
  kNotARegularFile,  // a folder, a FIFO, a device: nothing a book is read from
  kTooLarge,         // beyond kBookFileLimit: refused before it is read
  kCannotRead,
  kBadMagic,
  kTruncatedHeader,
  kMovesPastEnd,
  kCommentsPastEnd,
  kRecordPastEnd,
  kTooManyPending,
  kNoMemory,
};
const char* describeBookFileError(BookFileError error);

// Where the parts of a checked book image lie.
struct BookFileLayout {
  bool oldFormat = false;
  std::uint32_t moveCount = 0;
  std::size_t headerSize = 0;
  std::size_t commentStart = 0;  // file offset of the comment block
  std::size_t commentSize = 0;
  std::size_t keyWidth = 4;      // 2 in the old version
  std::size_t recordHeaderSize() const { return keyWidth + 2; }
};

// Checks a whole file image: magic, header counts against the file size, and
// every comment record up to the block end or to a record with key 0 (which
// ends the list for every reader) lying inside the block.
BookFileError readBookFileLayout(std::span<const std::uint8_t> image, BookFileLayout& layout);

// A comment record at a position of a block in the new layout.
struct BookCommentView {
  std::uint32_t key;
  std::uint8_t type;
  std::string_view text;
  std::size_t size() const { return kBookCommentHeaderSize + text.size(); }
};
// The record at offset, or false when its header or text would pass the end.
bool viewBookComment(std::span<const std::uint8_t> block, std::size_t offset, BookCommentView& record);
// Writes one record (text cut to 255 bytes) at out, which has room for
// kBookCommentHeaderSize + the text; returns its size.
std::size_t writeBookComment(std::uint8_t* out, std::uint32_t key, std::uint8_t type, std::string_view text);
// Appends the text of move index moveIndex as records in the new layout: a
// move comment longer than 255 characters as consecutive records of 255 in
// text order, a name or code cut to 255 characters; an empty text adds
// nothing.
void appendBookComment(std::vector<std::uint8_t>& block, std::uint32_t moveIndex, std::uint8_t type,
                       std::string_view text);

// The bytes of a book in the new version: header (C stored only while it is
// at most 65,535), the move words, the comment block as given.
std::vector<std::uint8_t> encodeOpeningBook(std::span<const BOOKMOVE> moves, std::span<const std::uint8_t> comments);

// Why a save failed.
enum class BookSaveError { kNone, kNoPath, kAccessDenied, kCannotWrite, kNotARegularFile };

// Writes a book file safely: the bytes go to a new temporary file beside the
// target, which is flushed and then renamed over it, so a failed save leaves
// any old file as it was. An existing file's permissions are kept. A target
// that is no regular file (a folder, a FIFO, a device) is left alone.
BookSaveError writeOpeningBookFile(const char* path, std::span<const BOOKMOVE> moves,
                                   std::span<const std::uint8_t> comments);

// The largest book file read: 64 million moves, far more than the books of
// any collection of games; a larger file is refused before it is read.
inline constexpr std::uint64_t kBookFileLimit = std::uint64_t{128} << 20;

// Reads a whole file; false (with the reason) when it cannot be opened or read.
bool readWholeBookFile(const char* path, std::vector<std::uint8_t>& bytes, BookFileError& error);
