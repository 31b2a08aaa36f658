// The lines of a PGN file as the book maker reads them, game by game from the
// offsets of the file's game-start index: lines of any length up to a limit,
// ended by LF, CR, or either pair of them (as the index counts them, so that
// old Mac files read like any other), each with its number in the file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "RegularFiles.h"

class PGNFileLines {
 public:
  // Longest line read; no game needs more, and a line past it is not held.
  static constexpr std::size_t kLineLimit = std::size_t{1} << 20;

  PGNFileLines() = default;
  PGNFileLines(const PGNFileLines&) = delete;
  PGNFileLines& operator=(const PGNFileLines&) = delete;
  ~PGNFileLines();

  // Opens a regular file for reading. The open does not wait: a FIFO would
  // wait for a writer, and neither it nor a device or a folder is read.
  RegularFileOpen open(const std::string& path);
  // Goes to a line start given as a byte offset; false when the file cannot
  // be read there.
  bool seek(long long offset);
  // The next line without its end; false at the end of the file, when the
  // file cannot be read, or when the line is longer than kLineLimit (nothing
  // more is read of it then: lineTooLong() says so).
  bool readLine(std::string& line);
  bool lineTooLong() const { return lineTooLong_; }
  bool readFailed() const { return readFailed_; }
  // The number (the first line is 1) of the line that starts at the last
  // offset sought.
  long long lineAtSeek() const { return lineAtSeek_; }

 private:
  // Takes the second character of a CR LF or LF CR pair after first.
  void takePairedLineEnd(int first);
  // Reads on to offset (a line start), counting lines; false when the file
  // ends or fails first.
  bool readOnTo(long long offset);
  // The number of the line starting at offset (a line start).
  bool lineNumberAt(long long offset, long long& line);

  std::FILE* file_ = nullptr;
  long long position_ = 0;    // offset of the next byte read
  long long lineNumber_ = 1;  // number of the line starting at or containing position_
  long long lastLineStart_ = -1;
  long long lastLineNumber_ = 0;
  long long seekOffset_ = -1;
  long long lineAtSeek_ = 0;
  bool lineTooLong_ = false;
  bool readFailed_ = false;
};
