// The game-start index of a PGN file.
#include "pgn_game_index.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "game_files.h"
#include "RegularFiles.h"
#include "stored_numbers.h"

namespace {

struct GameStart {
  long long offset;
  std::uint32_t line;
};

// The prepared file: the PGN text, its index and the builder's position.
struct PreparedPGNFile {
  std::FILE* pgn = nullptr;
  std::vector<GameStart> starts;
  long long size = 0;
  bool building = false;
  PGNGameStarts gameStarts;
  long long position = 0;        // byte offset of the next line
  std::uint32_t lineNumber = 0;  // number of the line last read
};

PreparedPGNFile prepared;

bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A line that starts a tag section: a tag line kept whole.
bool isTagLine(const std::string& line) {
  return line.size() <= kPGNGameTextLimit && !line.empty() && line[0] != '%' && TextIsHeader(line.c_str());
}

// A line of move text: anything but a blank or "%" line (a game written
// without tags may open with a comment).
bool startsMoveText(const std::string& line) {
  return line.find_first_not_of(" \t") != std::string::npos && line[0] != '%';
}

bool isResultToken(const std::string& token) {
  for (const char* result : {"1-0", "0-1", "1/2-1/2", "1/2", "*"})
    if (token == result) return true;
  return false;
}

// The file behind the game's name of it; the name itself when it is a
// path of this machine the translation does not know.
std::string hostPathOf(const char* name) {
  std::string host = gameHostPath(name);
  return host.empty() ? std::string(name) : host;
}

// Opens a regular file for reading without waiting on a pipe or device
// that has no writer.
std::FILE* openRegularFile(const std::string& path, long long& size) {
  int fd = -1;
  if (openRegularFileForReading(path.c_str(), fd) != RegularFileOpen::kOpened) return nullptr;
  struct stat status {};
  std::FILE* file = ::fstat(fd, &status) == 0 ? ::fdopen(fd, "rb") : nullptr;
  if (!file) {
    ::close(fd);
    return nullptr;
  }
  size = status.st_size;
  return file;
}

int indexOneLine(PreparedPGNFile& file) {
  PGNTextLines lines(file.pgn, file.position);
  std::string line;
  const long long start = file.position;
  if (!lines.next(line)) {
    file.building = false;
    return kPGNPrepareComplete;
  }
  file.position = lines.position();
  ++file.lineNumber;
  if (file.gameStarts.startsGame(line)) file.starts.push_back({start, file.lineNumber});
  return kPGNPrepareContinue;
}

bool readSidecar(std::FILE* index, std::vector<GameStart>& starts) {
  std::uint8_t bytes[kPGNIndexRecordSize];
  while (std::fread(bytes, 1, sizeof bytes, index) == sizeof bytes) {
    const PGNIndexType record = loadPGNIndexRecord(bytes);
    starts.push_back({record.offset, record.line});
  }
  return !std::ferror(index);
}

// Every game start of the file, as building the index finds them.
std::vector<GameStart> allGameStarts(std::FILE* pgn) {
  std::vector<GameStart> starts;
  if (::fseeko(pgn, 0, SEEK_SET) != 0) return starts;
  PGNTextLines lines(pgn, 0);
  PGNGameStarts gameStarts;
  std::string line;
  std::uint32_t number = 0;
  for (long long start = 0; lines.next(line); start = lines.position()) {
    ++number;
    if (gameStarts.startsGame(line)) starts.push_back({start, number});
  }
  return starts;
}

// A sidecar belongs to the file when it holds exactly the game starts of
// the file, offsets and line numbers.
bool sidecarMatches(const PreparedPGNFile& file, const std::vector<GameStart>& starts) {
  const std::vector<GameStart> built = allGameStarts(file.pgn);
  return std::equal(built.begin(), built.end(), starts.begin(), starts.end(), [](const auto& a, const auto& b) {
    return a.offset == b.offset && a.line == b.line;
  });
}

bool fileExists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Opens name and reads its sidecar index, or starts building one.
int startPreparing(const char* name, int* count) {
  DoneWithPreppedPGNFile();
  if (!name || !*name) return kPGNErrorCannotOpen;
  const std::string path = hostPathOf(name);
  prepared.pgn = openRegularFile(path, prepared.size);
  if (!prepared.pgn) return kPGNErrorCannotOpen;
  const std::string sidecar = PGNSidecarIndexPath(path);
  if (fileExists(sidecar)) {
    std::FILE* index = std::fopen(sidecar.c_str(), "rb");
    if (!index) return kPGNErrorCannotOpenSidecar;
    std::vector<GameStart> starts;
    const bool read = readSidecar(index, starts);
    std::fclose(index);
    if (!read) return kPGNErrorCannotOpenSidecar;
    if (sidecarMatches(prepared, starts)) {
      prepared.starts = std::move(starts);
      *count = static_cast<int>(prepared.starts.size());
      return kPGNPrepareComplete;
    }
  }
  // Built from the start of the file.
  if (::fseeko(prepared.pgn, 0, SEEK_SET) != 0) return kPGNErrorSeek;
  prepared.building = true;
  *count = 0;
  return kPGNPrepareContinue;
}

}  // namespace

bool PGNGameStarts::startsGame(const std::string& line) {
  if (isTagLine(line)) {
    // Also inside a comment left open: one game's fault ends with it.
    const bool starts = where_ != Where::kTags;
    where_ = Where::kTags;
    inComment_ = false;
    return starts;
  }
  if (where_ == Where::kTags) where_ = Where::kMoves;
  if (where_ == Where::kMoves) {
    if ((inComment_ || line.empty() || line[0] != '%') && endsGame(line)) where_ = Where::kBetweenGames;
    return false;
  }
  if (!startsMoveText(line)) return false;
  where_ = endsGame(line) ? Where::kBetweenGames : Where::kMoves;
  return true;
}

bool PGNGameStarts::endsGame(const std::string& line) {
  std::string token;
  for (std::size_t at = 0; at <= line.size(); ++at) {
    const char c = at < line.size() ? line[at] : ' ';
    if (inComment_) {
      inComment_ = c != '}';
      continue;
    }
    if (!std::strchr(" \t\r{};()", c)) {
      token.push_back(c);
      continue;
    }
    if (isResultToken(token)) return true;
    token.clear();
    if (c == ';') return false;  // the rest of the line is a comment
    if (c == '{') inComment_ = true;
  }
  return false;
}

bool PGNTextLines::next(std::string& line) {
  line.clear();
  lineCut_ = false;
  int c = getc_unlocked(file_);
  if (c == EOF) return false;
  while (c != EOF) {
    ++position_;
    if (c == '\n' || c == '\r') {
      const int next = getc_unlocked(file_);
      if (next == (c == '\n' ? '\r' : '\n')) ++position_;
      else if (next != EOF) std::ungetc(next, file_);
      break;
    }
    if (line.size() < kHeldLineLimit) line.push_back(static_cast<char>(c));
    else lineCut_ = true;
    c = getc_unlocked(file_);
  }
  return true;
}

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
  if (!prepared.pgn) return kPGNErrorNotPrepared;
  const int result = prepared.building ? indexOneLine(prepared) : kPGNPrepareComplete;
  *count = static_cast<int>(prepared.starts.size());
  return result;
}

int PrepMultiplePGNFileForImportAllAtOnce(const char* name, int* count) {
  int result = PrepMultiplePGNFileForImportLineAtATime(name, count, 0);
  while (result == kPGNPrepareContinue) result = PrepMultiplePGNFileForImportLineAtATime(name, count, 1);
  return result == kPGNPrepareComplete ? 0 : result;
}

long long GetPGNGameFileposFromHeader(int n) {
  if (!prepared.pgn || n < 1 || n > PreparedPGNGameCount()) return -1;
  return prepared.starts[static_cast<std::size_t>(n - 1)].offset;
}

std::FILE* SeekPreparedPGNGame(int n, std::uint32_t& line) {
  if (!prepared.pgn || prepared.building || n < 0 || n >= PreparedPGNGameCount()) return nullptr;
  const GameStart& start = prepared.starts[static_cast<std::size_t>(n)];
  if (::fseeko(prepared.pgn, start.offset, SEEK_SET) != 0) return nullptr;
  line = start.line;
  return prepared.pgn;
}

int PreparedPGNGameCount() { return static_cast<int>(prepared.starts.size()); }

void DoneWithPreppedPGNFile() {
  if (prepared.pgn) std::fclose(prepared.pgn);
  prepared = PreparedPGNFile{};
}

long long CountPGNIndexLines(const char* name) {
  long long size = 0;
  std::FILE* file = name ? openRegularFile(hostPathOf(name), size) : nullptr;
  if (!file) return -1;
  PGNTextLines lines(file, 0);
  std::string line;
  long long count = 0;
  while (lines.next(line)) ++count;
  std::fclose(file);
  return count;
}
