#include "pgn_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "chess_rules.h"
#include "game_clock.h"
#include "game_files.h"
#include "game_notation.h"
#include "game_status.h"
#include "move_notation.h"
#include "move_tree.h"
#include "RegularFiles.h"
#include "pgn_game_index.h"

namespace {

using namespace board88;

constexpr std::size_t kLineWidth = 72;

// A text field of a fixed-size record, which need not hold a NUL.
template <std::size_t N>
std::string fieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// Collects the move text into lines of at most 72 characters: each word
// goes with the blanks before it, and a word that would make the line
// longer starts the next line without them. A word longer than a line
// stands alone.
class LineWrapper {
 public:
  explicit LineWrapper(const PGNOutput& output) : output_(output) {}

  void write(std::string_view text) {
    for (char c : text) {
      if (c == ' ' && wordStarted_) commitPiece();
      wordStarted_ = wordStarted_ || c != ' ';
      piece_ += c;
    }
  }

  // Ends the line and hands it out.
  void endLine() {
    commitPiece();
    emit(line_ + "\n");
    line_.clear();
  }

  // Hands out a whole line that does not wrap (tags, empty lines).
  void emit(const std::string& text) {
    if (ok_) ok_ = output_(text);
  }

  bool ok() const { return ok_; }

 private:
  void commitPiece() {
    if (!line_.empty() && line_.size() + piece_.size() > kLineWidth) {
      emit(line_ + "\n");
      // A "%" in the first column would make readers skip the line.
      const std::size_t word = std::min(piece_.find_first_not_of(' '), piece_.size());
      line_ = piece_.substr(word > 0 && word < piece_.size() && piece_[word] == '%' ? word - 1 : word);
    } else {
      line_ += piece_;
    }
    piece_.clear();
    wordStarted_ = false;
  }

  const PGNOutput& output_;
  std::string line_;
  std::string piece_;
  bool wordStarted_ = false;
  bool ok_ = true;
};

// A comment's text: braces would end or open a comment early, and a
// wrapped line that began with a bracket could read as a tag line that
// starts a new game; all become parentheses. Line ends and other control
// bytes become blanks. Empty when nothing but blanks is left.
std::string commentText(const char* text) {
  std::string comment;
  for (const char* c = text; *c != '\0'; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    if (*c == '{' || *c == '[') comment += '(';
    else if (*c == '}' || *c == ']') comment += ')';
    else comment += byte < 0x20 || byte == 0x7F ? ' ' : *c;
  }
  return comment.find_first_not_of(' ') == std::string::npos ? std::string() : comment;
}

const char* annotationOf(char* const (&annotations)[kMoveAnnotationCount], int annotation) {
  if (annotation < 0 || annotation >= kMoveAnnotationCount) return nullptr;
  return annotations[annotation];
}

// Reads three whole numbers separated by `separator` from the start of the
// text (blanks before each number allowed, anything after the third).
bool readThreeNumbers(const std::string& text, char separator, long numbers[3]) {
  const char* at = text.c_str();
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && *at++ != separator) return false;
    char* end = nullptr;
    numbers[i] = std::strtol(at, &end, 10);
    if (end == at) return false;
    at = end;
  }
  return true;
}

// "year.month.day" of a stored month-day-year (or month.day.year) date;
// other texts unchanged; today for an empty one.
std::string dateValue(const std::string& stored) {
  long numbers[3] = {};
  const bool read = readThreeNumbers(stored, '-', numbers) || readThreeNumbers(stored, '.', numbers);
  const long month = numbers[0], day = numbers[1], year = numbers[2];
  if (read && year >= 1000 && year <= 2200 && month >= 1 && month <= 12 && day >= 1 && day <= 31)
    return std::to_string(year) + "." + std::to_string(month) + "." + std::to_string(day);
  if (!stored.empty()) return stored;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return std::to_string(local.tm_year + 1900) + "." + std::to_string(local.tm_mon + 1) + "." +
         std::to_string(local.tm_mday);
}

// Milliseconds as seconds, with the decimals a fraction needs ("30", "0.5").
std::string secondsText(std::uint32_t milliseconds) {
  std::string text = std::to_string(milliseconds / 1000);
  if (milliseconds % 1000 == 0) return text;
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%03u", milliseconds % 1000);
  text += fraction;
  while (text.back() == '0') text.pop_back();
  return text;
}

// The time control of White's clock; times are milliseconds. A clock that
// was never set (no time, and no increment) is unknown ("?").
std::string timeControlValue(const tag_PLAYER& white) {
  using namespace clockkind;
  const bool noTime = white.clockTime == 0 && (white.clockType != kIncrement || white.clockMoves == 0);
  if (white.clockType < kNoLimit && noTime) return "?";
  const std::string seconds = secondsText(white.clockTime);
  switch (white.clockType) {
    case kMovesInTime: case kMovesInTimeAlt: return std::to_string(white.clockMoves) + "/" + seconds;
    case kWholeGame: case kWholeGameAlt: return seconds;
    case kIncrement: return seconds + "+" + secondsText(white.clockMoves);
    case kHourglass: return "*" + seconds;
    case kNoLimit: return "-";
    default: return "?";
  }
}

std::string resultToken(std::int32_t result) {
  char token[kPGNResultSize];
  return GameResultToPGNResult(result, token);
}

// Moves of short algebraic notation as PGN readers take them: no mark
// after an en-passant capture, "#" for mate.
PunctuationType pgnPunctuation() {
  PunctuationType punctuation = DefaultPunctuation[kShortAlgebraic];
  punctuation.enPassant = 0;
  return punctuation;
}

class PGNWriter {
 public:
  PGNWriter(const PGNOutput& output, tag_GAME& game, int annotation, bool variations)
      : wrap_(output), game_(game), annotation_(annotation), variations_(variations),
        firstNumber_(static_cast<int>(std::max<std::uint32_t>(game.firstMoveNumber, 1))),
        blackFirst_(game.startSide == kBlack ? 1 : 0), punctuation_(pgnPunctuation()) {}

  bool write() {
    writeTags();
    wrap_.emit("\n");
    writeComment(annotationOf(game_.info.annotations, annotation_));
    if (game_.moveList != nullptr) {
      std::lock_guard<std::recursive_mutex> hold(game_.moveList->lock);
      writeLine(game_.moveList->root.firstChild, game_.startBoard, 0);
    }
    wrap_.write(resultToken(game_.result));
    wrap_.endLine();
    wrap_.emit("\n");
    return wrap_.ok();
  }

 private:
  void tag(const char* name, const std::string& value) {
    wrap_.emit(std::string("[") + name + " \"" + PGNTagValueText(value) + "\"]\n");
  }
  void optionalTag(const char* name, const std::string& value) {
    if (!value.empty()) tag(name, value);
  }

  void writeTags() {
    const GAME_INFO& info = game_.info;
    tag("Event", fieldText(info.event));
    tag("Site", fieldText(info.site));
    tag("Date", dateValue(fieldText(info.date)));
    tag("Round", fieldText(info.round));
    tag("White", fieldText(game_.white.name));
    tag("Black", fieldText(game_.black.name));
    tag("TimeControl", timeControlValue(game_.white));
    tag("Result", resultToken(game_.result));
    optionalTag("Annotator", fieldText(info.annotator));
    optionalTag("ECO", fieldText(info.eco));
    optionalTag("WhiteELO", fieldText(info.whiteElo));
    optionalTag("BlackELO", fieldText(info.blackElo));
    optionalTag("WhiteTitle", fieldText(info.whiteTitle));
    optionalTag("BlackTitle", fieldText(info.blackTitle));
    optionalTag("WhiteCountry", fieldText(info.whiteCountry));
    optionalTag("BlackCountry", fieldText(info.blackCountry));
    if (!gameStatusDefaultStartPosition(&game_)) {
      tag("Setup", "1");
      char fen[kForsytheTextSize];
      BoardToForsythe(&game_.startBoard, game_.startSide, firstNumber_, fen, sizeof fen, 1);
      tag("FEN", fen);
    }
  }

  // True when a comment was written.
  bool writeComment(const char* text) {
    if (text == nullptr) return false;
    const std::string comment = commentText(text);
    if (comment.empty()) return false;
    wrap_.write("{" + comment + "} ");
    return true;
  }

  // The move's text for the position before it; false when the move is
  // not legal there, which ends its line.
  bool moveText(const Board88Type& board, const CHESSMOVE& move, std::uint8_t side, char* text) const {
    CHESSMOVE legal[kMoveListCapacity];
    std::uint16_t count = 0;
    eGenerateOnlyLegalMoves(board, legal, count, side);
    const int index = eFindMoveInList(move, legal, count);
    if (index >= count) return false;
    eNotateSingleMove(board, legal, count, index, kShortAlgebraic, punctuation_, text);
    return true;
  }

  // Writes the line that starts with node, from the position board reached
  // after `ply` plies of the game; the alternatives to each of its moves
  // follow that move in parentheses.
  void writeLine(const _MNODE* node, Board88Type board, int ply) {
    bool numberBlack = true;  // the first move of a line carries its number
    for (; node != nullptr && node->move != nullptr; node = node->firstChild, ++ply) {
      const bool white = (ply + blackFirst_) % 2 == 0;
      char text[kMoveTextSize];
      if (!moveText(board, *node->move, white ? kWhite : kBlack, text)) return;
      const int number = firstNumber_ + (ply + blackFirst_) / 2;
      if (white) wrap_.write(std::to_string(number) + "." + text + " ");
      else if (numberBlack) wrap_.write(std::to_string(number) + "..." + text + " ");
      else wrap_.write(std::string(text) + " ");
      numberBlack = writeComment(annotationOf(node->move->annotations, annotation_));
      if (variations_ && node->parent->firstChild == node && node->nextAlt != nullptr) {
        for (const _MNODE* alternative = node->nextAlt; alternative != nullptr; alternative = alternative->nextAlt) {
          if (!moveText(board, *alternative->move, white ? kWhite : kBlack, text)) continue;  // no empty variation
          wrap_.write("( ");
          writeLine(alternative, board, ply);
          wrap_.write(") ");
        }
        numberBlack = true;
      }
      CHESSMOVE made = *node->move;
      eMakeMove(made, board);
    }
  }

  LineWrapper wrap_;
  tag_GAME& game_;
  int annotation_;
  bool variations_;
  int firstNumber_;
  int blackFirst_;
  PunctuationType punctuation_;
};

// The last byte of an open file, or -1 for an empty file or a failed read.
int lastByte(int fd, off_t length) {
  unsigned char byte = 0;
  if (length <= 0 || ::pread(fd, &byte, 1, length - 1) != 1) return -1;
  return byte;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool fileExists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Adds the record of a game appended at offset, starting on line `line`, to
// the game-start index kept beside the file. An index that cannot take it
// would name the wrong games and is removed; it is built again from the
// file when needed.
void indexAppendedGame(const std::string& sidecar, long long offset, long long line) {
  bool indexed = offset <= 0xFFFFFFFFLL && line <= 0xFFFFFFFFLL;
  if (indexed) {
    std::uint8_t record[kPGNIndexRecordSize];
    storePGNIndexRecord({static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(line)}, record);
    const int fd = ::open(sidecar.c_str(), O_WRONLY | O_APPEND);
    indexed = fd >= 0 &&
              writeAll(fd, std::string_view(reinterpret_cast<const char*>(record), sizeof record));
    if (fd >= 0 && ::close(fd) != 0) indexed = false;
  }
  if (!indexed) std::remove(sidecar.c_str());
}

// Appends the text at the end of the file (made when missing), after a
// line feed when the file's last line has none. On a failed write the file
// is cut back to its old length.
int appendToFile(const std::string& path, const std::string& text) {
  // Only a regular file is appended to: a FIFO or a device is refused at once.
  int fd = -1;
  if (openRegularFile(path.c_str(), O_RDWR | O_CREAT | O_APPEND, kNoSizeLimit, fd) != RegularFileOpen::kOpened)
    return kPGNExportCannotOpen;
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    ::close(fd);
    return kPGNExportNotWritten;
  }
  const off_t oldLength = status.st_size;
  const int last = lastByte(fd, oldLength);
  const std::string separator = oldLength > 0 && last != '\n' && last != '\r' ? "\n" : "";
  const std::string sidecar = PGNSidecarIndexPath(path);
  const bool indexed = fileExists(sidecar);
  const long long linesBefore = indexed ? CountPGNIndexLines(path.c_str()) : 0;
  const bool written = writeAll(fd, separator) && writeAll(fd, text);
  // The old length back; nothing more can be done when that fails too.
  if (!written && ::ftruncate(fd, oldLength) != 0) {}
  const bool closed = ::close(fd) == 0;
  if (written && !closed && ::truncate(path.c_str(), oldLength) != 0) {}
  if (!written || !closed) return kPGNExportNotWritten;
  if (indexed) {
    if (linesBefore < 0) std::remove(sidecar.c_str());
    else indexAppendedGame(sidecar, oldLength + static_cast<off_t>(separator.size()), linesBefore + 1);
  }
  return kPGNExportDone;
}

}  // namespace

int ExportPGNWithCallback(const PGNOutput& output, tag_GAME* game, int annotation, int variations) {
  if (game == nullptr) return kPGNExportNoGame;
  const EnglishPieceLetters english;
  PGNWriter writer(output, *game, annotation, variations != 0);
  return writer.write() ? kPGNExportDone : kPGNExportNotWritten;
}

int ExportPGNToString(std::string& text, tag_GAME* game, int annotation, int variations) {
  return ExportPGNWithCallback(
      [&text](std::string_view piece) {
        text.append(piece);
        return true;
      },
      game, annotation, variations);
}

int ExportPGNToFile(const char* name, tag_GAME* game, int append, int annotation) {
  if (game == nullptr) return kPGNExportNoGame;
  if (name == nullptr) return kPGNExportCannotOpen;
  const std::string path = gameHostPath(name);
  if (path.empty()) return kPGNExportCannotOpen;
  std::string text;
  const int made = ExportPGNToString(text, game, annotation, 1);
  if (made != kPGNExportDone) return made;
  if (append) return appendToFile(path, text);
  if (!gameWriteFileWhole(name, reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))
    return kPGNExportNotWritten;
  // The index of the games the file held before no longer fits it.
  std::remove(PGNSidecarIndexPath(path).c_str());
  return kPGNExportDone;
}

int ExportPGNToBuffer(char* buffer, std::size_t capacity, tag_GAME* game, int annotation) {
  if (game == nullptr) return kPGNExportNoGame;
  if (buffer == nullptr || capacity == 0) return kPGNExportNotWritten;
  std::size_t used = 0;
  buffer[0] = '\0';
  return ExportPGNWithCallback(
      [&](std::string_view piece) {
        if (piece.size() >= capacity - used) return false;
        std::memcpy(buffer + used, piece.data(), piece.size());
        used += piece.size();
        buffer[used] = '\0';
        return true;
      },
      game, annotation, 0);
}

std::size_t CalculateSizeOfPGNExportBuffer(tag_GAME* game, int annotation) {
  std::size_t size = 0;
  ExportPGNWithCallback(
      [&size](std::string_view piece) {
        size += piece.size();
        return true;
      },
      game, annotation, 0);
  return size;
}

std::string PGNTagValueText(const std::string& text) {
  std::string value;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') value += '\\';
    value += byte < 0x20 || byte == 0x7F ? ' ' : c;
  }
  return value;
}

char* GameResultToPGNResult(std::int32_t result, char* text) {
  const char* token = "*";
  if (result == gamestatus::kWhiteMated || result == gamestatus::kWhiteLost || result == gamestatus::kWhiteTimeOut)
    token = "0-1";
  else if (result == gamestatus::kBlackMated || result == gamestatus::kBlackLost ||
           result == gamestatus::kBlackTimeOut)
    token = "1-0";
  else if (gamestatus::isDraw(result))
    token = "1/2-1/2";
  std::strcpy(text, token);
  return text;
}
