// Reading the lines of a PGN file with their numbers.
#include "pgn_file_lines.h"

#include <unistd.h>

namespace {

// Reads a file byte by byte and keeps an offset and a line number in step with every byte taken.
// The file is opened first; a seek then goes to a line start, and lines are read on from there. A
// two-character line end counts once. The starts of the last line read and of the last seek are
// remembered with their numbers, so returning to either needs no counting.
bool isLineEnd(int c) { return c == '\n' || c == '\r'; }

}  // namespace

PGNFileLines::~PGNFileLines() {
  if (file_) std::fclose(file_);
}

RegularFileOpen PGNFileLines::open(const std::string& path) {
  int descriptor = -1;
  const RegularFileOpen opened = openRegularFileForReading(path.c_str(), descriptor);
  if (opened != RegularFileOpen::kOpened) return opened;
  // From here on the stream owns the descriptor and the destructor's fclose closes it; only when
  // fdopen fails must it be closed by hand.
  file_ = ::fdopen(descriptor, "r");
  if (!file_) {
    ::close(descriptor);
    return RegularFileOpen::kCannotOpen;
  }
  return RegularFileOpen::kOpened;
}

void PGNFileLines::takePairedLineEnd(int first) {
  const int next = std::getc(file_);
  // Only two different characters pair up: CR LF is one line end, but LF LF is two, so blank lines
  // keep their numbers.
  if (next == (first == '\n' ? '\r' : '\n')) ++position_;
  else if (next != EOF) std::ungetc(next, file_);
}

bool PGNFileLines::readLine(std::string& line) {
  line.clear();
  if (!file_ || lineTooLong_) return false;
  lastLineStart_ = position_;
  lastLineNumber_ = lineNumber_;
  int c = std::getc(file_);
  if (c == EOF) {
    readFailed_ = std::ferror(file_) != 0;
    return false;
  }
  for (; c != EOF; c = std::getc(file_)) {
    if (isLineEnd(c)) {
      ++position_;
      takePairedLineEnd(c);
      ++lineNumber_;
      return true;
    }
    if (line.size() == kLineLimit) {
      // The character goes back unread and uncounted, so position_ stays right; lineTooLong_ then
      // blocks readLine until the next seek.
      std::ungetc(c, file_);
      lineTooLong_ = true;
      return false;
    }
    ++position_;
    line += static_cast<char>(c);
  }
  readFailed_ = std::ferror(file_) != 0;
  return !readFailed_;  // the last line, without a line end
}

bool PGNFileLines::readOnTo(long long offset) {
  while (position_ < offset) {
    const int c = std::getc(file_);
    if (c == EOF) return false;
    ++position_;
    if (isLineEnd(c)) {
      takePairedLineEnd(c);
      ++lineNumber_;
    }
  }
  // An offset between CR and LF is no line start: the pair is taken whole, position_ passes offset
  // and the result is false.
  return position_ == offset;
}

bool PGNFileLines::lineNumberAt(long long offset, long long& line) {
  if (offset == lastLineStart_) {
    line = lastLineNumber_;
    return true;
  }
  if (offset == seekOffset_) {
    line = lineAtSeek_;
    return true;
  }
  if (offset < position_) {
    // Counted again from the start: the book maker never goes back further
    // than the line it read last or the game it read last.
    if (::fseeko(file_, 0, SEEK_SET) != 0) return false;
    position_ = 0;
    lineNumber_ = 1;
  }
  if (!readOnTo(offset)) return false;
  line = lineNumber_;
  return true;
}

bool PGNFileLines::seek(long long offset) {
  lineTooLong_ = false;
  readFailed_ = false;
  if (!file_ || offset < 0) return false;
  long long line = 0;
  // The file is positioned even when the line number was remembered, since the stream may stand
  // elsewhere.
  if (!lineNumberAt(offset, line) || ::fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) {
    readFailed_ = true;
    return false;
  }
  position_ = offset;
  lineNumber_ = line;
  seekOffset_ = offset;
  lineAtSeek_ = line;
  return true;
}
