// OBEComment: the book editor's comment store. Records in the book file's
// new layout, appended to one block, with a table that finds each move's
// opening code, variation name and first move comment (and counts its
// further comment records). Deleted records stay in the block, marked (key
// 0xFFFFFFFF, type 127, first text byte 0), until a book is rebuilt.
//
// Every operation takes the move index of the caller's numbering (a node's
// comment key) and addresses the record key move index + 1.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "opening_book.h"

class OBEComment {
 public:
  // Takes a copy of the book's comment records (up to a record with key 0,
  // where every reader stops) and indexes them for the book's move count.
  // 0, also for a null book, which changes nothing.
  int initializeCommentEditor(const OpeningBook* book);
  // Grows the table to cover keys 1 to moveCount and registers every record;
  // the number of records registered, or -1 when a record's key lies beyond
  // the table (registration stops there).
  int indexMoveComments(int moveCount);
  // Resizes the block by change bytes (0: no change); the new size.
  int growComments(int change);

  int getCommentCount() const { return addedCount_; }
  // The bytes a rebuilt book needs: the block less its deleted records.
  int getCommentSize() const { return static_cast<int>(block_.size()) - deletedBytes_; }
  std::span<const std::uint8_t> block() const { return block_; }

  // The move's text of that type ("" when none); move comments stored as
  // several records come back joined. 0, or -1 without a block or for a move
  // beyond the table.
  int getMoveComment(int move, int type, std::string& text) const;
  // Copies one whole record into record (room for kBookCommentRecordLimit
  // bytes) and its size into *size: the move's code or name record, or its
  // n-th comment record (from 0). -1 when there is none; else 0 for code and
  // name, and for comments the number of the move's comment records after it.
  int getMoveBookComment(int move, int n, int type, std::uint8_t* record, int* size) const;
  // Appends the text as records (a move comment longer than 255 characters
  // as several records in text order; a name or code is cut to 255) and
  // returns the first one's offset; -1 for a negative move or another type.
  int addMoveComment(int move, std::string_view text, int type);
  // Marks the move's record of that type deleted (for move comments, all of
  // them); 0, or -1 without a block or for a move beyond the table.
  int deleteMoveComment(int move, int type);
  int deleteAllMoveComments(int move);
  // Replaces the move's text of that type (an empty text only deletes); an
  // opening code loses its carriage returns and line feeds. -1 for a null text.
  int setMoveComment(int move, int type, const char* text);

 private:
  struct Entry {
    std::int32_t code = -1;
    std::int32_t name = -1;
    std::int32_t comment = -1;
    std::int32_t furtherComments = 0;
  };

  int entryCount() const { return entries_.empty() ? 0 : static_cast<int>(entries_.size()) - 1; }
  bool coversMove(int move) const { return move >= 0 && move + 1 <= entryCount(); }
  void growTable(int keys);
  void registerRecord(std::uint32_t key, std::uint8_t type, std::size_t offset);
  void markDeleted(std::size_t offset);
  // Marks every live record of the key whose type is type (0: any).
  void markAllOf(std::uint32_t key, std::uint8_t type);
  // Offset of the n-th comment record of the move from the first one on.
  std::int32_t nthCommentOffset(int move, int n) const;

  std::vector<Entry> entries_;
  std::vector<std::uint8_t> block_;
  int liveCount_ = 0;
  int deletedBytes_ = 0;
  int addedCount_ = 0;
};
