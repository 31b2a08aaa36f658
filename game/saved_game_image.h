// Inside the saved-game readers and writer: the bounded reader over a file
// image, the image writer, and the parts that the readers of several
// versions share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game_record.h"

namespace savedgame {

// Why a reader stopped.
enum class ReadError {
  kNone,
  kDamaged,   // the image ends early or holds what no saved game holds
  kNoMemory,  // a text or move could not be stored
};

// Reads an image front to back. A read that asks for more than remains
// fails, and so does every read after it (answering zeros): the caller
// checks failed() where it matters, and nothing is ever read past the end.
class ImageReader {
 public:
  ImageReader(const std::uint8_t* data, std::size_t size) : at_(data), end_(data + size) {}

  std::size_t remaining() const { return static_cast<std::size_t>(end_ - at_); }
  bool failed() const { return error_ != ReadError::kNone; }
  ReadError error() const { return error_; }
  void fail(ReadError error) {
    if (error_ == ReadError::kNone) error_ = error;
  }

  // The next `size` bytes, or null (failing) when fewer remain.
  const std::uint8_t* take(std::size_t size);
  void skip(std::size_t size) { take(size); }
  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();

  // A text entry: a u32 length n, then n bytes holding the text and its
  // NUL. An owned copy of the text up to its NUL (or of all n bytes when
  // they hold none); null for length 0 or an empty text.
  char* textEntry();
  // A NUL-terminated text of older versions, moved past with its NUL: an
  // owned copy of at most `limit` characters (the rest is skipped); null
  // for an empty text.
  char* terminatedText(std::size_t limit);

 private:
  char* copyText(const std::uint8_t* text, std::size_t length);

  const std::uint8_t* at_;
  const std::uint8_t* end_;
  ReadError error_ = ReadError::kNone;
};

// Writes an image front to back; without a buffer it only counts, so the
// same walk first sizes the image and then fills it.
class ImageWriter {
 public:
  explicit ImageWriter(std::uint8_t* buffer = nullptr) : buffer_(buffer) {}

  std::size_t size() const { return size_; }
  // The next `size` bytes to fill; null while counting.
  std::uint8_t* reserve(std::size_t size);
  void bytes(const void* data, std::size_t size);
  void u8(std::uint8_t value) { bytes(&value, 1); }
  void u32(std::uint32_t value);
  // A text entry; a null or empty text is stored as length 0.
  void textEntry(const char* text);

 private:
  std::uint8_t* buffer_;
  std::size_t size_ = 0;
};

// Links of a stored move record.
inline constexpr std::uint32_t kAlternativeFollows = 1;
inline constexpr std::uint32_t kContinuationFollows = 2;

// The forms of the stored move records.
enum class MoveRecordForm { kVersion7, kVersion8 };

// True when every square of the board holds nothing or a piece
// (0x10-0x15, 0x20-0x25), at least one holds a piece, and the king and
// en-passant cells name a square of the board or none.
bool isPlayableStartBoard(const Board88Type& board);

// Puts the start position on the board and reads the move records that
// follow the current move index: none when only the end mark remains. The
// records build the game's tree in their stored order; the game is left at
// its start position.
void readMoveTree(ImageReader& reader, tag_GAME& game, MoveRecordForm form);

// The bodies of versions 4 to 6, from the header's end; the stored current
// move index, or -1.
int readOldVersionGame(ImageReader& reader, tag_GAME& game, std::uint8_t version, const char* fileName);

}  // namespace savedgame
