// OpeningBook: load, save and access of one book file in memory.
#include "opening_book.h"

#include <new>

namespace {

// Holds one book in memory as move words, an index of next alternatives and a comment block. load
// reads a file's bytes and hands them to loadImage, which checks the layout, copies the words,
// derives the alternatives from them and brings the comments into the new record layout; a failed
// step leaves the book empty. createNew makes a blank book for setMove to fill. save writes words
// and comments but not the alternatives, which a later load derives again.
OpeningBookAccessDeniedNotice accessDeniedNotice = nullptr;

// Records of a new-layout block up to its end, a key of 0 or a deleted mark.
int countComments(std::span<const std::uint8_t> block) {
  if (block.size() < 4) return 0;
  int count = 0;
  BookCommentView record{};
  for (std::size_t offset = 0; viewBookComment(block, offset, record); offset += record.size()) {
    if (record.key == 0 || record.key == kDeletedBookCommentKey) break;
    ++count;
  }
  return count;
}

// The old records (16-bit keys) rewritten in the new layout, up to the block
// end or a key of 0.
std::vector<std::uint8_t> widenOldComments(std::span<const std::uint8_t> image, const BookFileLayout& layout) {
  std::vector<std::uint8_t> block;
  const std::size_t end = layout.commentStart + layout.commentSize;
  std::size_t offset = layout.commentStart;
  // No bounds are tested here because readBookFileLayout has already walked the same records and
  // refused any that run past the block.
  while (offset < end) {
    const std::uint16_t key = loadLittle16(&image[offset]);
    if (key == 0) break;
    const std::uint8_t length = image[offset + 2];
    const std::uint8_t type = image[offset + 3];
    const std::string_view text(reinterpret_cast<const char*>(&image[offset + kOldBookCommentHeaderSize]), length);
    // Kept as an offset, not a pointer, since resize may move the block.
    const std::size_t at = block.size();
    block.resize(at + kBookCommentHeaderSize + length);
    writeBookComment(block.data() + at, key, type, text);
    offset += kOldBookCommentHeaderSize + length;
  }
  return block;
}

// Folds the detailed errors into the few load results; lastLoadError() still gives the exact one.
int loadResultFor(BookFileError error) {
  switch (error) {
    case BookFileError::kNone: return kBookLoaded;
    case BookFileError::kCannotOpen:
    case BookFileError::kCannotRead: return kBookCannotOpen;
    case BookFileError::kBadMagic: return kBookBadMagic;
    case BookFileError::kNoMemory: return kBookNoMemoryForMoves;
    default: return kBookDamaged;
  }
}

}  // namespace

void setOpeningBookAccessDeniedNotice(OpeningBookAccessDeniedNotice notice) { accessDeniedNotice = notice; }

// Leaves readOnly_ and loadError_ alone, so a load keeps the book's read-only state.
void OpeningBook::clear() {
  moves_.clear();
  alternatives_.clear();
  comments_.clear();
  commentCount_ = 0;
  oldVersion_ = false;
}

int OpeningBook::createNew(int moveCount, int commentSize, int commentCount) {
  // Returns before clear, so a bad count leaves the present book as it was.
  if (moveCount < 1) return -1;
  clear();
  try {
    moves_.assign(static_cast<std::size_t>(moveCount), 0);
    if (commentSize > 0) comments_.assign(static_cast<std::size_t>(commentSize), 0);
  } catch (const std::bad_alloc&) {
    clear();
    return kBookNoMemoryForMoves;
  }
  // Taken from the caller as given; the zero-filled block holds no records to count.
  commentCount_ = commentCount;
  readOnly_ = false;
  return 0;
}

bool OpeningBook::setReadOnly(bool readOnly) {
  const bool previous = readOnly_;
  readOnly_ = readOnly;
  return previous;
}

BOOKMOVE OpeningBook::getMove(int index) const {
  if (index < 0 || index >= getMoveCount()) return OBK_NO_MOVE;
  return moves_[static_cast<std::size_t>(index)];
}

// Does not touch alternatives_, which goes on describing the words as they were loaded.
int OpeningBook::setMove(int index, BOOKMOVE word) {
  if (index < 0 || index >= getMoveCount()) return -1;
  moves_[static_cast<std::size_t>(index)] = word;
  return word;
}

int OpeningBook::getOffspringIndex(BOOKMOVE word, int index) {
  // Words lie in pre-order, so a move's first continuation is the word right after it.
  return (word & OBK_NO_CONTINUATION) ? -1 : index + 1;
}

int OpeningBook::getAlternateIndex(int index) const {
  if (getMove(index) & OBK_LAST_ALTERNATIVE) return -1;
  // Also catches indexes outside the book: a negative one becomes huge as size_t.
  if (static_cast<std::size_t>(index) >= alternatives_.size()) return -1;
  return alternatives_[static_cast<std::size_t>(index)];
}

int OpeningBook::duplicateComments(std::vector<std::uint8_t>& block) const {
  block = comments_;
  return commentCount_;
}

std::uint8_t* OpeningBook::getCommentBlockOffset(int offset) {
  // An offset equal to the size is accepted and gives the end of the block, which must not be
  // read. A later load or createNew makes the pointer invalid.
  if (comments_.empty() || offset < 0 || static_cast<std::size_t>(offset) > comments_.size()) return nullptr;
  return comments_.data() + offset;
}

bool OpeningBook::truncateCommentBlock(int size) {
  if (size < 0 || static_cast<std::size_t>(size) > comments_.size()) return false;
  comments_.resize(static_cast<std::size_t>(size));
  return true;
}

int OpeningBook::load(const char* path) {
  std::vector<std::uint8_t> image;
  // Cleared before reading, so an unreadable file empties the book too.
  clear();
  if (!readWholeBookFile(path, image, loadError_)) return kBookCannotOpen;
  return loadImage(image);
}

int OpeningBook::loadImage(std::span<const std::uint8_t> image) {
  clear();
  BookFileLayout layout;
  loadError_ = readBookFileLayout(image, layout);
  if (loadError_ != BookFileError::kNone) return loadResultFor(loadError_);
  const std::uint8_t* words = image.data() + layout.headerSize;
  try {
    moves_.resize(layout.moveCount);
    for (std::size_t i = 0; i < moves_.size(); ++i) moves_[i] = loadLittle16(words + 2 * i);
  } catch (const std::bad_alloc&) {
    clear();
    loadError_ = BookFileError::kNoMemory;
    return kBookNoMemoryForMoves;
  }
  // Each allocation has its own try block so that the result tells which part ran out of memory.
  try {
    alternatives_.resize(moves_.size());
  } catch (const std::bad_alloc&) {
    clear();
    loadError_ = BookFileError::kNoMemory;
    return kBookNoMemoryForAlternatives;
  }
  // Needs all the words in place, as the lambda reads them from moves_.
  if (!deriveBookAlternatives(moves_.size(), [this](std::size_t i) { return moves_[i]; }, alternatives_.data())) {
    clear();
    loadError_ = BookFileError::kTooManyPending;
    return kBookDamaged;
  }
  try {
    if (layout.oldFormat)
      comments_ = widenOldComments(image, layout);
    else
      comments_.assign(image.begin() + static_cast<std::ptrdiff_t>(layout.commentStart),
                       image.begin() + static_cast<std::ptrdiff_t>(layout.commentStart + layout.commentSize));
  } catch (const std::bad_alloc&) {
    clear();
    loadError_ = BookFileError::kNoMemory;
    return kBookNoMemoryForComments;
  }
  oldVersion_ = layout.oldFormat;
  commentCount_ = countComments(comments_);
  return kBookLoaded;
}

int OpeningBook::save(const char* path) const {
  const BookSaveError error = writeOpeningBookFile(path, moves_, comments_);
  if (error == BookSaveError::kAccessDenied && accessDeniedNotice) accessDeniedNotice();
  return error == BookSaveError::kNone ? 0 : -1;
}
