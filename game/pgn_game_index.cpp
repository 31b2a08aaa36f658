// The game-start index of a PGN file.
#include "pgn_game_index.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "stored_numbers.h"

namespace {

// The prepared file: the PGN text, its index and the builder's position.
struct PreparedPGNFile {
  std::FILE* pgn = nullptr;
  std::FILE* index = nullptr;
  bool inTagSection = false;
  long long position = 0;      // byte offset of the next line
  std::uint32_t lineNumber = 0;  // number of the line last read
  int count = 0;
};

PreparedPGNFile prepared;

bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads one line as the platform's line reader does: a CR, an LF, or either
// pair of them ends it; at most kPGNIndexLineLimit characters, the rest of a
// longer line coming as a further line. False at the end of the file when
// nothing was read.
bool readIndexLine(PreparedPGNFile& file, char* line) {
  int length = 0;
  int c = std::getc(file.pgn);
  if (c == EOF) return false;
  while (c != EOF) {
    ++file.position;
    if (c == '\n' || c == '\r') {
      const int next = std::getc(file.pgn);
      if (next == (c == '\n' ? '\r' : '\n')) ++file.position;
      else if (next != EOF) std::ungetc(next, file.pgn);
      break;
    }
    line[length++] = static_cast<char>(c);
    if (length == kPGNIndexLineLimit) break;
    c = std::getc(file.pgn);
  }
  line[length] = '\0';
  return true;
}

bool writeIndexRecord(std::FILE* index, const PGNIndexType& record) {
  std::uint8_t bytes[kPGNIndexRecordSize];
  storePGNIndexRecord(record, bytes);
  // A lookup may have moved the position since the last record.
  if (std::fseek(index, 0, SEEK_END) != 0) return false;
  return std::fwrite(bytes, 1, sizeof bytes, index) == sizeof bytes;
}

// Reads one line into the index: a tag line outside a tag section starts a
// game; any other line (blank and "%" lines too) ends a tag section.
int indexOneLine(PreparedPGNFile& file) {
  char line[kPGNIndexLineLimit + 1];
  const long long start = file.position;
  if (!readIndexLine(file, line)) {
    if (std::fflush(file.index) != 0) return kPGNErrorCannotCreateIndex;
    return kPGNPrepareComplete;
  }
  ++file.lineNumber;
  const bool tagLine = line[0] != '%' && TextIsHeader(line);
  if (tagLine && !file.inTagSection) {
    if (start > 0xFFFFFFFFLL) return kPGNErrorSeek;  // beyond what a record holds
    if (!writeIndexRecord(file.index, {static_cast<std::uint32_t>(start), file.lineNumber}))
      return kPGNErrorCannotCreateIndex;
    ++file.count;
  }
  file.inTagSection = tagLine;
  return kPGNPrepareContinue;
}

bool fileExists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

long long fileLength(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  return std::ftell(file);
}

// Opens name and its sidecar or temporary index.
int startPreparing(const char* name, int* count) {
  DoneWithPreppedPGNFile();
  if (!name || !*name) return kPGNErrorCannotOpen;
  prepared.pgn = std::fopen(name, "r");
  if (!prepared.pgn) return kPGNErrorCannotOpen;
  const std::string sidecar = PGNSidecarIndexPath(name);
  if (fileExists(sidecar)) {
    prepared.index = std::fopen(sidecar.c_str(), "rb");
    if (!prepared.index) return kPGNErrorCannotOpenSidecar;
    const long long length = fileLength(prepared.index);
    if (length < 0) return kPGNErrorSeek;
    prepared.count = static_cast<int>(length / static_cast<long long>(kPGNIndexRecordSize));
    *count = prepared.count;
    return kPGNPrepareComplete;
  }
  // An anonymous temporary file: unique, and gone when it is closed.
  prepared.index = std::tmpfile();
  if (!prepared.index) return kPGNErrorCannotCreateIndex;
  *count = 0;
  return kPGNPrepareContinue;
}

}  // namespace

void storePGNIndexRecord(const PGNIndexType& record, std::uint8_t* out) {
  storeLittle32(out, record.offset);
  storeLittle32(out + 4, record.line);
}

PGNIndexType loadPGNIndexRecord(const std::uint8_t* in) {
  return PGNIndexType{loadLittle32(in), loadLittle32(in + 4)};
}

bool TextIsHeader(const char* text) {
  if (!text) return false;
  while (isTrimmed(*text)) ++text;
  std::size_t length = std::strlen(text);
  while (length > 0 && isTrimmed(text[length - 1])) --length;
  if (length < 7 || text[0] != '[' || text[length - 1] != ']' || text[length - 2] != '"') return false;
  const char* firstQuote = static_cast<const char*>(std::memchr(text, '"', length));
  return firstQuote - text >= 3 && firstQuote < text + length - 2;
}

std::string PGNSidecarIndexPath(const std::string& pgnPath) {
  const std::size_t leaf = pgnPath.find_last_of('/');
  const std::size_t dot = pgnPath.find_last_of('.');
  if (dot == std::string::npos || (leaf != std::string::npos && dot < leaf)) return pgnPath + ".idx";
  return pgnPath.substr(0, dot + 1) + "IDX";
}

int PrepMultiplePGNFileForImportLineAtATime(const char* name, int* count, int continuing) {
  int ignored = 0;
  if (!count) count = &ignored;
  if (!continuing) return startPreparing(name, count);
  if (!prepared.pgn || !prepared.index) return kPGNErrorNotPrepared;
  const int result = indexOneLine(prepared);
  *count = prepared.count;
  return result;
}

int PrepMultiplePGNFileForImportAllAtOnce(const char* name, int* count) {
  int result = PrepMultiplePGNFileForImportLineAtATime(name, count, 0);
  while (result == kPGNPrepareContinue) result = PrepMultiplePGNFileForImportLineAtATime(name, count, 1);
  return result == kPGNPrepareComplete ? 0 : result;
}

long long GetPGNGameFileposFromHeader(int n) {
  if (!prepared.index || n < 1 || n > prepared.count) return -1;
  const long long at = static_cast<long long>(n - 1) * static_cast<long long>(kPGNIndexRecordSize);
  if (std::fseek(prepared.index, static_cast<long>(at), SEEK_SET) != 0) return -1;
  std::uint8_t bytes[kPGNIndexRecordSize];
  if (std::fread(bytes, 1, sizeof bytes, prepared.index) != sizeof bytes) return -1;
  return loadPGNIndexRecord(bytes).offset;
}

void DoneWithPreppedPGNFile() {
  if (prepared.pgn) std::fclose(prepared.pgn);
  if (prepared.index) std::fclose(prepared.index);
  prepared = PreparedPGNFile{};
}

long long CountPGNIndexLines(const char* name) {
  PreparedPGNFile file;
  file.pgn = name ? std::fopen(name, "r") : nullptr;
  if (!file.pgn) return -1;
  char line[kPGNIndexLineLimit + 1];
  long long lines = 0;
  while (readIndexLine(file, line)) ++lines;
  std::fclose(file.pgn);
  return lines;
}
