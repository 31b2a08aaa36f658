// The book editor's comment store.
#include "book_editor_comments.h"

#include <cstring>

namespace {

// Holds only while the name is the lowest and the code the highest of the three live types; the
// deleted type 127 must stay outside this range.
bool isLiveType(std::uint8_t type) { return type >= OBK_COMMENT_NAME && type <= OBK_COMMENT_CODE; }

// The block up to its first record with key 0 or its first damaged record.
std::size_t recordsEnd(std::span<const std::uint8_t> block) {
  std::size_t offset = 0;
  BookCommentView record{};
  while (viewBookComment(block, offset, record) && record.key != 0) offset += record.size();
  return offset;
}

}  // namespace

// Rebuilds all state from the book, so edits not yet written to a book are lost.
int OBEComment::initializeCommentEditor(const OpeningBook* book) {
  if (!book) return 0;
  entries_.assign(1, Entry{});
  book->duplicateComments(block_);
  // Cutting the tail matters for later appends: a record added behind a key 0 or damaged record
  // would be out of reach of the walks that start at offset 0.
  block_.resize(recordsEnd(block_));
  liveCount_ = 0;
  deletedBytes_ = 0;
  addedCount_ = 0;
  indexMoveComments(book->getMoveCount());
  return 0;
}

// Slot 0 stays unused so that a key is its own index, hence one entry more than keys. The table
// never shrinks.
void OBEComment::growTable(int keys) {
  if (keys > entryCount()) entries_.resize(static_cast<std::size_t>(keys) + 1);
}

// The key must already be covered by the table. Of several code or name records the last one wins,
// while for move comments the first keeps its offset and the rest are only counted: three records
// give furtherComments 2.
void OBEComment::registerRecord(std::uint32_t key, std::uint8_t type, std::size_t offset) {
  Entry& entry = entries_[key];
  const auto at = static_cast<std::int32_t>(offset);
  if (type == OBK_COMMENT_TEXT) {
    if (entry.comment < 0)
      entry.comment = at;
    else
      ++entry.furtherComments;
  } else if (type == OBK_COMMENT_CODE) {
    entry.code = at;
  } else if (type == OBK_COMMENT_NAME) {
    entry.name = at;
  }
}

// Expects a table without registrations, since a second run would count each first move comment as
// a further one.
int OBEComment::indexMoveComments(int moveCount) {
  growTable(moveCount);
  int walked = 0;
  BookCommentView record{};
  for (std::size_t offset = 0; viewBookComment(block_, offset, record); offset += record.size()) {
    if (record.key > static_cast<std::uint32_t>(entryCount())) return -1;
    if (record.key != 0 && isLiveType(record.type)) {
      registerRecord(record.key, record.type, offset);
      ++liveCount_;
    }
    ++walked;
  }
  return walked;
}

int OBEComment::growComments(int change) {
  const long size = static_cast<long>(block_.size()) + change;
  if (size <= 0)
    block_.clear();
  else
    block_.resize(static_cast<std::size_t>(size));
  return static_cast<int>(block_.size());
}

// Counts matches by walking on from the first comment record, because records of other moves may
// lie in between.
std::int32_t OBEComment::nthCommentOffset(int move, int n) const {
  const std::int32_t first = entries_[static_cast<std::size_t>(move) + 1].comment;
  if (first < 0) return -1;
  const std::uint32_t key = static_cast<std::uint32_t>(move) + 1;
  int seen = 0;
  BookCommentView record{};
  for (std::size_t offset = static_cast<std::size_t>(first); viewBookComment(block_, offset, record);
       offset += record.size()) {
    // seen advances only when key and type both match, as && stops earlier otherwise.
    if (record.key == key && record.type == OBK_COMMENT_TEXT && seen++ == n) return static_cast<std::int32_t>(offset);
  }
  return -1;
}

int OBEComment::getMoveComment(int move, int type, std::string& text) const {
  text.clear();
  if (block_.empty() || !coversMove(move)) return -1;
  const Entry& entry = entries_[static_cast<std::size_t>(move) + 1];
  BookCommentView record{};
  if (type == OBK_COMMENT_TEXT) {
    const std::uint32_t key = static_cast<std::uint32_t>(move) + 1;
    if (entry.comment < 0) return 0;
    for (std::size_t offset = static_cast<std::size_t>(entry.comment); viewBookComment(block_, offset, record);
         offset += record.size())
      if (record.key == key && record.type == OBK_COMMENT_TEXT) text += record.text;
    return 0;
  }
  // An unknown type ends up with offset -1, which leaves the text empty and still returns 0.
  const std::int32_t offset = type == OBK_COMMENT_CODE ? entry.code : type == OBK_COMMENT_NAME ? entry.name : -1;
  if (offset >= 0 && viewBookComment(block_, static_cast<std::size_t>(offset), record)) text = record.text;
  return 0;
}

int OBEComment::getMoveBookComment(int move, int n, int type, std::uint8_t* record, int* size) const {
  if (block_.empty() || !coversMove(move) || !record || !size) return -1;
  const Entry& entry = entries_[static_cast<std::size_t>(move) + 1];
  std::int32_t offset = -1;
  int result = 0;
  if (type == OBK_COMMENT_CODE) {
    offset = entry.code;
  } else if (type == OBK_COMMENT_NAME) {
    offset = entry.name;
  } else if (type == OBK_COMMENT_TEXT && n >= 0 && n <= entry.furtherComments) {
    offset = nthCommentOffset(move, n);
    // With three records, n = 0, 1, 2 returns 2, 1, 0, so a caller can go on until it gets 0.
    result = entry.furtherComments - n;
  }
  BookCommentView view{};
  if (offset < 0 || !viewBookComment(block_, static_cast<std::size_t>(offset), view)) return -1;
  std::memcpy(record, &block_[static_cast<std::size_t>(offset)], view.size());
  *size = static_cast<int>(view.size());
  return result;
}

// The text must not point into block_, which may be reallocated as it grows.
int OBEComment::addMoveComment(int move, std::string_view text, int type) {
  if (move < 0 || !isLiveType(static_cast<std::uint8_t>(type))) return -1;
  const auto key = static_cast<std::uint32_t>(move) + 1;
  const auto recordType = static_cast<std::uint8_t>(type);
  if (recordType != OBK_COMMENT_TEXT) text = text.substr(0, kBookCommentTextLimit);
  const int first = static_cast<int>(block_.size());
  if (static_cast<int>(key) > entryCount()) growTable(static_cast<int>(key) + 1);
  // Runs at least once, so an empty text still appends a record without text. A move comment of
  // 600 characters becomes records of 255, 255 and 90.
  do {
    const std::string_view part = text.substr(0, kBookCommentTextLimit);
    const std::size_t offset = block_.size();
    growComments(static_cast<int>(kBookCommentHeaderSize + part.size()));
    writeBookComment(&block_[offset], key, recordType, part);
    registerRecord(key, recordType, offset);
    ++liveCount_;
    ++addedCount_;
    text.remove_prefix(part.size());
  } while (!text.empty());
  return first;
}

// Marks in place and keeps the record's size, so walks still step over it and the offsets of other
// records stay valid. The type check keeps a second call from counting the bytes twice.
void OBEComment::markDeleted(std::size_t offset) {
  BookCommentView record{};
  if (!viewBookComment(block_, offset, record) || !isLiveType(record.type)) return;
  storeLittle32(&block_[offset], kDeletedBookCommentKey);
  block_[offset + 5] = OBK_COMMENT_DELETED;
  // A record without text has no such byte; writing it would hit the next record.
  if (!record.text.empty()) block_[offset + kBookCommentHeaderSize] = 0;
  deletedBytes_ += static_cast<int>(record.size());
  --liveCount_;
}

void OBEComment::markAllOf(std::uint32_t key, std::uint8_t type) {
  BookCommentView record{};
  for (std::size_t offset = 0; viewBookComment(block_, offset, record); offset += record.size())
    if (record.key == key && (type == 0 || record.type == type)) markDeleted(offset);
}

int OBEComment::deleteMoveComment(int move, int type) {
  if (block_.empty() || !coversMove(move)) return -1;
  Entry& entry = entries_[static_cast<std::size_t>(move) + 1];
  if (type == OBK_COMMENT_TEXT) {
    markAllOf(static_cast<std::uint32_t>(move) + 1, OBK_COMMENT_TEXT);
    entry.comment = -1;
    entry.furtherComments = 0;
  } else if (type == OBK_COMMENT_CODE || type == OBK_COMMENT_NAME) {
    std::int32_t& offset = type == OBK_COMMENT_CODE ? entry.code : entry.name;
    if (offset >= 0) markDeleted(static_cast<std::size_t>(offset));
    offset = -1;
  }
  return 0;
}

int OBEComment::deleteAllMoveComments(int move) {
  if (block_.empty() || !coversMove(move)) return -1;
  markAllOf(static_cast<std::uint32_t>(move) + 1, 0);
  // Clears the offsets too, as they now lead to marked records.
  entries_[static_cast<std::size_t>(move) + 1] = Entry{};
  return 0;
}

int OBEComment::setMoveComment(int move, int type, const char* text) {
  if (!text) return -1;
  std::string value(text);
  // A code made up of line breaks alone becomes empty here and therefore only deletes.
  if (type == OBK_COMMENT_CODE) std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
  // The result is ignored because a move without block or table entry has nothing to delete, and
  // adding grows both.
  deleteMoveComment(move, type);
  if (!value.empty()) addMoveComment(move, value, type);
  return 0;
}
