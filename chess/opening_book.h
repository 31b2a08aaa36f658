// OpeningBook: one ".OBK" book file in memory, as the book editor loads it
// and as every writer builds one: the move words in pre-order, each move's
// next alternative, and the comment block in the new record layout (keys
// little-endian, as in the file) whatever version was read.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "opening_book_file.h"

// Results of OpeningBook::load.
inline constexpr int kBookLoaded = 0;
inline constexpr int kBookCannotOpen = -1;
inline constexpr int kBookBadMagic = -2;
inline constexpr int kBookNoMemoryForMoves = -3;
inline constexpr int kBookNoMemoryForAlternatives = -4;
inline constexpr int kBookNoMemoryForComments = -5;
inline constexpr int kBookDamaged = -6;  // counts or records that do not fit the file

// Called when a save is refused for lack of access (the application shows its
// message there); none by default.
using OpeningBookAccessDeniedNotice = void (*)();
void setOpeningBookAccessDeniedNotice(OpeningBookAccessDeniedNotice notice);

class OpeningBook {
 public:
  OpeningBook() = default;

  // An empty writable book of moveCount zero words and a zero-filled comment
  // block of commentSize bytes; no alternative index. 0; -1 when the count is
  // below 1; -3 when memory runs out.
  int createNew(int moveCount, int commentSize, int commentCount);
  bool setReadOnly(bool readOnly);
  bool isReadOnly() const { return readOnly_; }
  bool isOldVersion() const { return oldVersion_; }

  int getMoveCount() const { return static_cast<int>(moves_.size()); }
  // OBK_NO_MOVE when the index is outside the book.
  BOOKMOVE getMove(int index) const;
  // The word, or -1 when the index is outside the book.
  int setMove(int index, BOOKMOVE word);
  // -1 for a leaf, else index + 1.
  static int getOffspringIndex(BOOKMOVE word, int index);
  // -1 when the move at index is the last alternative (also outside the book
  // or without an alternative index), else its next alternative.
  int getAlternateIndex(int index) const;

  std::span<const BOOKMOVE> moves() const { return moves_; }
  std::span<const std::uint8_t> commentBlock() const { return comments_; }
  int getCommentBlockSize() const { return static_cast<int>(comments_.size()); }
  int getCommentCount() const { return commentCount_; }
  // A copy of the comment block; returns the comment count.
  int duplicateComments(std::vector<std::uint8_t>& block) const;
  // The block from offset on; null beyond the block or without one.
  std::uint8_t* getCommentBlockOffset(int offset);
  // Shortens the comment block to size bytes (a builder that wrote fewer
  // bytes than it reserved); false when size is negative or larger.
  bool truncateCommentBlock(int size);

  // Reads a book file; 0 or one of the results above. A failed load leaves
  // the book empty; lastLoadError() says why.
  int load(const char* path);
  // The same from the bytes of a file.
  int loadImage(std::span<const std::uint8_t> image);
  BookFileError lastLoadError() const { return loadError_; }

  // Writes the book in the new version (see writeOpeningBookFile). 0; -1 when
  // there is no path, access is denied (the notice is called) or the file
  // cannot be written; the old file then stays as it was.
  int save(const char* path) const;

 private:
  void clear();

  std::vector<BOOKMOVE> moves_;
  std::vector<std::int32_t> alternatives_;
  std::vector<std::uint8_t> comments_;
  int commentCount_ = 0;
  bool readOnly_ = true;
  bool oldVersion_ = false;
  BookFileError loadError_ = BookFileError::kNone;
};
