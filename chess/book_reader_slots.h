// The reader's book slots, shared by its source files.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "book_reader.h"

namespace bookreader {

// One variation name of a book.
struct VariationEntry {
  std::int32_t moveIndex;      // the move that carries the name
  std::uint32_t recordOffset;  // file offset of the name record
  std::int32_t parent;         // entry of the nearest named ancestor, -1 none
  std::int32_t nameOrder;      // the entry at this position in alphabetical order
};

struct BookSlot {
  std::vector<std::uint8_t> image;
  std::vector<std::int32_t> alternatives;
  BookFileLayout layout;
  std::vector<VariationEntry> variations;
  bool namesReady = false;
  // (key, file offset) of every comment record, sorted; built on the first
  // comment search so that texts are found without walking the block.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> commentIndex;
  bool commentIndexReady = false;

  int moveCount() const { return static_cast<int>(alternatives.size()); }
  bool holds(int index) const { return index >= 0 && index < moveCount(); }
  BOOKMOVE word(int index) const {
    return holds(index) ? loadLittle16(&image[layout.headerSize + 2 * static_cast<std::size_t>(index)]) : OBK_NO_MOVE;
  }
  // The next alternative, -1 for the last one or outside the book.
  int alternative(int index) const {
    if (!holds(index) || (word(index) & OBK_LAST_ALTERNATIVE)) return -1;
    return alternatives[static_cast<std::size_t>(index)];
  }
  // The first reply, -1 for a leaf or outside the book.
  int reply(int index) const {
    if (!holds(index) || (word(index) & OBK_NO_CONTINUATION)) return -1;
    return index + 1;
  }
  std::size_t commentEnd() const { return layout.commentStart + layout.commentSize; }
};

BookSlot& activeSlot();

// The text of the record at a file offset without one final line feed.
std::string bookRecordText(const BookSlot& slot, std::size_t offset);

}  // namespace bookreader
