// Reading and writing the bytes of ".OBK" book files.
#include "opening_book_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "RegularFiles.h"

namespace {

// Turns the bytes of a book file into a checked layout, and words and comments back into bytes.
// readBookFileLayout tells the two formats apart by their first four bytes, works out where words
// and comments lie and then has the comment records walked before it reports success.
// viewBookComment and writeBookComment handle single records of the newer format only. Saving goes
// through encodeOpeningBook, which writes that newer format, and replaces the file in one step.
constexpr char kNewMagic[4] = {'B', 'O', 'O', '!'};
constexpr char kOldMagic[4] = {'U', 'G', 'W', 'S'};

// Checks the records from the block start up to its end or a key of 0.
BookFileError checkCommentRecords(std::span<const std::uint8_t> image, const BookFileLayout& layout) {
  const std::size_t end = layout.commentStart + layout.commentSize;
  std::size_t offset = layout.commentStart;
  while (offset < end) {
    // The key and length may be read only once a whole header is known to fit. The subtraction
    // cannot wrap because offset is below end.
    if (end - offset < layout.recordHeaderSize()) return BookFileError::kRecordPastEnd;
    const std::uint32_t key =
        layout.keyWidth == 2 ? loadLittle16(&image[offset]) : loadLittle32(&image[offset]);
    // Bytes after a zero key are not checked, so code walking the records has to stop there as
    // well.
    if (key == 0) break;
    const std::size_t length = image[offset + layout.keyWidth];
    const std::size_t size = layout.recordHeaderSize() + length;
    if (end - offset < size) return BookFileError::kRecordPastEnd;
    offset += size;
  }
  return BookFileError::kNone;
}

// A read-only file system counts as denied access, like missing permissions.
bool isAccessDenied(int error) { return error == EACCES || error == EPERM || error == EROFS; }

}  // namespace

const char* describeBookFileError(BookFileError error) {
  switch (error) {
    case BookFileError::kNone: return "no error";
    case BookFileError::kCannotOpen: return "the book file cannot be opened";
    case BookFileError::kNotARegularFile: return "the book path names no ordinary file (a folder, a FIFO or a device)";
    case BookFileError::kTooLarge: return "the book file is larger than any opening book (128 MB)";
    case BookFileError::kCannotRead: return "the book file cannot be read";
    case BookFileError::kBadMagic: return "not an opening book (the file starts with neither \"BOO!\" nor \"UGWS\")";
    case BookFileError::kTruncatedHeader: return "the book's header is cut short";
    case BookFileError::kMovesPastEnd: return "the book's move count runs past the end of the file";
    case BookFileError::kCommentsPastEnd: return "the book's comment block runs past the end of the file";
    case BookFileError::kRecordPastEnd: return "a comment record of the book runs past the end of its block";
    case BookFileError::kTooManyPending: return "the book's lines keep too many alternatives open at once";
    case BookFileError::kNoMemory: return "not enough memory for the book";
  }
  return "unknown book error";
}

BookFileError readBookFileLayout(std::span<const std::uint8_t> image, BookFileLayout& layout) {
  layout = BookFileLayout{};
  if (image.size() < 4) return BookFileError::kBadMagic;
  if (std::memcmp(image.data(), kNewMagic, 4) == 0) {
    layout.oldFormat = false;
    layout.headerSize = kBookHeaderSize;
    layout.keyWidth = 4;
  } else if (std::memcmp(image.data(), kOldMagic, 4) == 0) {
    layout.oldFormat = true;
    layout.headerSize = kOldBookHeaderSize;
    layout.keyWidth = 2;
  } else {
    return BookFileError::kBadMagic;
  }
  if (image.size() < layout.headerSize) return BookFileError::kTruncatedHeader;
  // 64 bits keep the sums exact: a move count of 4294967295 needs 8589934590 bytes, which would
  // wrap in 32 bits and could then pass the size tests.
  std::uint64_t moveCount = 0;
  std::uint64_t commentSize = 0;
  if (layout.oldFormat) {
    moveCount = loadLittle16(&image[4]);
    commentSize = loadLittle16(&image[6]);
  } else {
    moveCount = loadLittle32(&image[4]);
    commentSize = loadLittle32(&image[8]);
  }
  const std::uint64_t commentStart = layout.headerSize + 2 * moveCount;
  // Must come before the subtraction below, which would wrap if the words ran past the end of the
  // image.
  if (commentStart > image.size()) return BookFileError::kMovesPastEnd;
  // A stored size of 0 means that the comments take up the rest of the file, which may be nothing
  // at all.
  if (commentSize == 0) commentSize = image.size() - commentStart;
  if (commentStart + commentSize > image.size()) return BookFileError::kCommentsPastEnd;
  layout.moveCount = static_cast<std::uint32_t>(moveCount);
  layout.commentStart = static_cast<std::size_t>(commentStart);
  layout.commentSize = static_cast<std::size_t>(commentSize);
  return checkCommentRecords(image, layout);
}

bool viewBookComment(std::span<const std::uint8_t> block, std::size_t offset, BookCommentView& record) {
  // The offset is compared first so that the subtraction cannot wrap. On false the record is left
  // unchanged, which is how walkers notice the end of the block.
  if (offset > block.size() || block.size() - offset < kBookCommentHeaderSize) return false;
  const std::uint8_t* at = block.data() + offset;
  const std::size_t length = at[4];
  if (block.size() - offset - kBookCommentHeaderSize < length) return false;
  record.key = loadLittle32(at);
  record.type = at[5];
  // The text is a view into the block, valid only while the block's bytes stay in place.
  record.text = std::string_view(reinterpret_cast<const char*>(at + kBookCommentHeaderSize), length);
  return true;
}

std::size_t writeBookComment(std::uint8_t* out, std::uint32_t key, std::uint8_t type, std::string_view text) {
  // The length has a single byte in the record, so longer text is cut. The caller must have room
  // for the header and the cut text.
  const std::size_t length = std::min(text.size(), kBookCommentTextLimit);
  storeLittle32(out, key);
  out[4] = static_cast<std::uint8_t>(length);
  out[5] = type;
  std::memcpy(out + kBookCommentHeaderSize, text.data(), length);
  return kBookCommentHeaderSize + length;
}

void appendBookComment(std::vector<std::uint8_t>& block, std::uint32_t moveIndex, std::uint8_t type,
                       std::string_view text) {
  // Shifted by one because a key of 0 marks the end of the records; move 0 gets key 1.
  const std::uint32_t key = moveIndex + 1;
  // Only plain text is spread over several records; other types are cut to one. A plain text ten
  // characters over the limit gives two records with the same key, the second holding ten
  // characters. Empty text adds none.
  if (type != OBK_COMMENT_TEXT) text = text.substr(0, kBookCommentTextLimit);
  while (!text.empty()) {
    const std::string_view part = text.substr(0, kBookCommentTextLimit);
    const std::size_t at = block.size();
    block.resize(at + kBookCommentHeaderSize + part.size());
    writeBookComment(block.data() + at, key, type, part);
    text.remove_prefix(part.size());
  }
}

std::vector<std::uint8_t> encodeOpeningBook(std::span<const BOOKMOVE> moves,
                                            std::span<const std::uint8_t> comments) {
  std::vector<std::uint8_t> bytes(kBookHeaderSize + 2 * moves.size() + comments.size());
  std::memcpy(bytes.data(), kNewMagic, 4);
  storeLittle32(&bytes[4], static_cast<std::uint32_t>(moves.size()));
  // A block too large for the field is stored with size 0. The reader takes that as "up to the end
  // of the file", which is right because the comments come last.
  const std::uint32_t sizeField =
      comments.size() <= kBookCommentSizeFieldLimit ? static_cast<std::uint32_t>(comments.size()) : 0;
  storeLittle32(&bytes[8], sizeField);
  std::uint8_t* at = bytes.data() + kBookHeaderSize;
  for (const BOOKMOVE word : moves) {
    storeLittle16(at, word);
    at += 2;
  }
  // An empty span may have a null pointer, which memcpy must not be given even for zero bytes.
  if (!comments.empty()) std::memcpy(at, comments.data(), comments.size());
  return bytes;
}

BookSaveError writeOpeningBookFile(const char* path, std::span<const BOOKMOVE> moves,
                                   std::span<const std::uint8_t> comments) {
  if (!path || !*path) return BookSaveError::kNoPath;
  const std::vector<std::uint8_t> bytes = encodeOpeningBook(moves, comments);
  switch (saveFileAtomically(path, bytes.data(), bytes.size())) {
    case FileSave::kSaved: return BookSaveError::kNone;
    case FileSave::kNotARegularFile: return BookSaveError::kNotARegularFile;
    case FileSave::kFailed: break;
  }
  // Relies on errno as the failed save left it, so no other call belongs between the two.
  return isAccessDenied(errno) ? BookSaveError::kAccessDenied : BookSaveError::kCannotWrite;
}

bool readWholeBookFile(const char* path, std::vector<std::uint8_t>& bytes, BookFileError& error) {
  switch (readRegularFile(path, kBookFileLimit, bytes)) {
    case RegularFileOpen::kOpened: error = BookFileError::kNone; return true;
    case RegularFileOpen::kNotARegularFile: error = BookFileError::kNotARegularFile; return false;
    case RegularFileOpen::kTooLarge: error = BookFileError::kTooLarge; return false;
    case RegularFileOpen::kCannotRead: error = BookFileError::kCannotRead; return false;
    // Leaves the switch for the shared ending, which also serves as the answer for a value not
    // listed.
    case RegularFileOpen::kCannotOpen: break;
  }
  error = BookFileError::kCannotOpen;
  return false;
}
