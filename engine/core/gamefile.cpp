// FEN and EPD positions, EPD files and JGN game files.
#include "gamefile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RegularFiles.h"

namespace {

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Splits the next blank-separated field off the text in place.
char* NextField(char*& cursor) {
  while (IsBlank(*cursor)) ++cursor;
  // Null tells the caller that no field is left, which is how missing fields are noticed.
  if (*cursor == '\0') return nullptr;
  char* field = cursor;
  while (*cursor != '\0' && !IsBlank(*cursor)) ++cursor;
  // Steps over the new terminator so that the next call starts behind it. At the end of the text
  // the cursor stays on the final zero, and further calls return null.
  if (*cursor != '\0') *cursor++ = '\0';
  return field;
}

// Zeroes the members laid out before pos and leaves pos and whatever follows it, so the member
// order of cccgame decides what is cleared.
void ClearGameTexts(cccgame* game) { std::memset(game, 0, offsetof(cccgame, pos)); }

// The 64 board characters of a FEN placement field.
void PlacementToText(const char* field, char* board) {
  int squares = 0;
  // Letters and digit runs both pass through here, so the bound is checked before every write and
  // the board never takes a 65th character.
  auto put = [&](char c) {
    if (squares == 64) OutError("EpdSpos: to many squares");
    board[squares++] = c;
  };
  for (const char* c = field; *c != '\0'; ++c) {
    // Slashes only separate; what counts is the total of 64 squares. "4P3" becomes "....P...".
    if (*c == '/') continue;
    if (*c >= '1' && *c <= '8') {
      for (int n = *c - '0'; n > 0; --n) put('.');
    } else if (std::strchr("PNBRQKpnbrqk", *c) != nullptr) {
      put(*c);
    } else {
      OutError("EpdSpos: bad character 0x%02X", static_cast<unsigned char>(*c));
    }
  }
  if (squares < 64) OutError("EpdSpos: to few squares");
}

// Fills exactly four marks in the order long, short for White, then long, short for Black, and
// adds no terminator. "Kq" gives ".Sl.".
void CastlingToText(const char* field, char* castles) {
  std::memcpy(castles, "....", 4);
  if (std::strcmp(field, "-") == 0) return;
  for (const char* c = field; *c != '\0'; ++c) {
    switch (*c) {
      case 'Q': castles[0] = 'L'; break;
      case 'K': castles[1] = 'S'; break;
      case 'q': castles[2] = 'l'; break;
      case 'k': castles[3] = 's'; break;
      default: OutError("EpdSpos: bad castle");
    }
  }
}

void EnPassantToText(const char* field, char* board) {
  if (std::strcmp(field, "-") == 0) return;
  if (std::strlen(field) != 2 || field[0] < 'a' || field[0] > 'h' || (field[1] != '6' && field[1] != '3'))
    OutError("EpdSpos: bad ep");
  // For "e3" the row is 5 and the index 5 * 8 + 4 = 44; for "e6" it is 2 * 8 + 4 = 20.
  const int row = field[1] == '6' ? 2 : 5;  // rows of the text run from rank 8 down
  char& square = board[row * 8 + (field[0] - 'a')];
  if (square == '.') square = 'e';  // an occupied square cannot be the en-passant square
}

// A file opened by the EPD and JGN readers: its bytes, read whole, with a
// stream over them; the name it was opened under and the selector that
// followed it.
struct OpenedFile {
  std::vector<std::uint8_t> contents;  // declared before the stream, which reads it
  FilePtr file{nullptr, std::fclose};
  std::string name;
  // Stays "1", the first line or game, when the spec names only a file.
  std::string selector{"1"};
};

// Reads a regular file of at most kGameFileLimit bytes whole. The open does
// not block (a FIFO would wait for a writer), and anything but a regular
// file (a FIFO, a device, a folder) is refused: its reading might never end.
bool TryOpen(const std::string& name, OpenedFile* opened) {
  if (readRegularFile(name.c_str(), kGameFileLimit, opened->contents) != RegularFileOpen::kOpened) return false;
  opened->contents.reserve(1);  // an empty file still needs a buffer for its stream
  opened->file.reset(fmemopen(opened->contents.data(), opened->contents.size(), "rb"));
  // Keeps the candidate that really opened, with any folder or extension added, because the
  // readers put it into the game's name.
  if (opened->file) opened->name = name;
  return opened->file != nullptr;
}

// Tries the name, the name with the extension, and both below the engine's
// positions folder.
bool OpenNamed(const std::string& name, const char* extension, OpenedFile* opened) {
  static const std::string kPositionsFolder = "\\MONTREL\\00POS\\";
  for (const std::string& candidate :
       {name, name + extension, kPositionsFolder + name, kPositionsFolder + name + extension}) {
    // The first candidate that opens wins, so an exact name goes before the same name with the
    // extension.
    if (TryOpen(candidate, opened)) return true;
  }
  return false;
}

// "file" or "file/selector". Paths here contain "/" themselves, so the whole
// text is tried as a file name first, then the text before its last "/".
OpenedFile OpenSpec(const char* spec, const char* extension, const char* reader) {
  // Returning this by value is sound for the stream: a moved vector hands over the same buffer, so
  // the address given to fmemopen stays valid.
  OpenedFile result;
  const std::string text = spec;
  bool opened = OpenNamed(text, extension, &result);
  const std::size_t slash = text.rfind('/');
  if (!opened && slash != std::string::npos) {
    // For "games/a/3" with no such file, the selector becomes "3" and "games/a" is tried next.
    result.selector = text.substr(slash + 1);
    opened = OpenNamed(text.substr(0, slash), extension, &result);
  }
  if (!opened) OutError("%s: '%s' open failed", reader, text.c_str());
  return result;
}

// Reads the line with the given number (from 1), cut at its line feed.
bool ReadLine(std::FILE* file, long number, char* line, std::size_t size, const char* selector) {
  long current = 1;
  std::size_t length = 0;
  for (int c; (c = std::getc(file)) != EOF;) {
    if (c == '\n') {
      if (current == number) break;
      ++current;
      continue;
    }
    // Characters of other lines are dropped here, so only the wanted line has to fit the buffer.
    if (current != number) continue;
    // One byte is kept for the terminator: a buffer of 256 takes 255 characters.
    if (length + 1 >= size) OutError("CccEpdRead: line [%s] too long", selector);
    line[length++] = static_cast<char>(c);
  }
  line[length] = '\0';
  return current == number && (length > 0 || !std::feof(file));
}

// The text must already be terminated. The format takes the one value; what does not fit is cut,
// and a full buffer is left alone.
void AppendText(char* text, std::size_t size, const char* format, const char* value) {
  const std::size_t used = std::strlen(text);
  if (used + 1 < size) std::snprintf(text + used, size - used, format, value);
}

}  // namespace

char* EpdSpos(char* text, cccpos* pos) {
  // 64 squares, the side to move, four castling marks and the terminator.
  char position[64 + 5 + 1];
  char* cursor = text;
  const char* field = NextField(cursor);
  if (!field) OutError("EpdSpos: missing pos");
  PlacementToText(field, position);
  if (!(field = NextField(cursor))) OutError("EpdSpos: missing stm");
  // Only the first letter is looked at, and anything but w or W means Black.
  position[64] = (field[0] == 'w' || field[0] == 'W') ? 'w' : 'b';
  if (!(field = NextField(cursor))) OutError("EpdSpos: missing castle");
  CastlingToText(field, position + 65);
  if (!(field = NextField(cursor))) OutError("EpdSpos: missing ep");
  // Runs after the placement, because it writes its mark into the finished board text.
  EnPassantToText(field, position);
  position[69] = '\0';
  CccJtextPos(position, pos);
  // Points into the caller's text; CccEpdRead goes on from here with the record's commands.
  return cursor;
}

void CccFenToPos(const char* fen, cccpos* pos) {
  // EpdSpos writes terminators into its text, so it gets a copy and the caller's string stays
  // whole.
  char copy[548];
  std::strncpy(copy, fen, sizeof copy - 1);
  // strncpy adds no terminator when the source fills the space.
  copy[sizeof copy - 1] = '\0';
  EpdSpos(copy, pos);
}

void CccEpdRead(const char* spec, cccgame* game) {
  OpenedFile opened = OpenSpec(spec, ".EPD", "CccEpdRead");
  const char* selector = opened.selector.c_str();
  char line[256];
  // A selector without leading digits converts to 0, which matches no line, since lines count from
  // 1.
  if (!ReadLine(opened.file.get(), std::atol(selector), line, sizeof line, selector))
    OutError("CccEpdRead: line [%s] not found", selector);

  // Done only once the line has been found, so a spec that cannot be opened leaves the game as it
  // was.
  ClearGameTexts(game);
  std::snprintf(game->name, sizeof game->name, "%s / %s", opened.name.c_str(), selector);
  char* cursor = EpdSpos(line, &game->start);
  // Each command takes one blank-separated word and keeps it as written: "bm e4;" gives the remark
  // "bm e4;".
  while (const char* command = NextField(cursor)) {
    if (std::strcmp(command, "bm") == 0) {
      const char* move = NextField(cursor);
      if (!move) OutError("EpdExtra: missing bm");
      std::snprintf(game->remark, sizeof game->remark, "bm %s", move);
    } else if (std::strcmp(command, "id") == 0) {
      const char* id = NextField(cursor);
      if (!id) OutError("EpdExtra: missing id");
      AppendText(game->name, sizeof game->name, " (%s)", id);
    } else {
      OutError("EpdExtra: bad command [%s]", command);
    }
  }
}

// ---------------------------------------------------------------------------
// JGN items.

int JgnItemRead(std::FILE* stream, char* buffer) {
  int c;
  do {
    // Everything below 33, blanks and control characters alike, separates items.
    if ((c = std::getc(stream)) == EOF) return kJgnEof;
  } while (c < 33);

  if (c == '(') {
    // Counts nesting, so "(a (b) c)" is one comment. Its text is dropped and the buffer stays
    // untouched.
    for (int depth = 1; depth > 0;) {
      if ((c = std::getc(stream)) == EOF) OutError("JgnItemRead: (...) open");
      depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    }
    return kJgnComment;
  }
  int length = 0;
  if (c == '[') {
    while ((c = std::getc(stream)) != ']') {
      if (c == EOF) OutError("JgnItemRead: [...] open");
      // An item holds at most 79 characters, which leaves room for the terminator.
      if (length == kJgnItemSize - 1) OutError("JgnItemRead: [...] too long");
      buffer[length++] = static_cast<char>(c);
    }
    buffer[length] = '\0';
    return kJgnBracket;
  }
  buffer[length++] = static_cast<char>(c);
  // Only a character below 33 or the end of the file closes a word; a bracket or parenthesis
  // inside it is kept as part of the word.
  while ((c = std::getc(stream)) != EOF && c >= 33) {
    if (length == kJgnItemSize - 1) OutError("JgnItemRead: word too long");
    buffer[length++] = static_cast<char>(c);
  }
  buffer[length] = '\0';
  return kJgnWord;
}

int JgnChar(std::FILE* stream, const char* set) {
  for (;;) {
    const int c = std::getc(stream);
    if (c == EOF) OutError("JgnChar: unexpected EOF");
    // strchr also finds the terminator of the set, so a zero byte has to be ruled out first.
    // Characters outside the set are skipped, which lets callers ignore layout.
    if (c != 0 && std::strchr(set, c) != nullptr) return c;
  }
}

const char* JgnCanonMove(const char* word, int white_to_move) {
  static char text[12];
  // Text after "$" is passed on as canonical, up to 8 characters; MatchesCanon then decides
  // whether it fits a legal move.
  if (word[0] == '$') {
    std::snprintf(text, sizeof text, "%.8s", word + 1);
    return text;
  }
  // Tested before "0-0", which is a prefix of it.
  if (std::strncmp(word, "0-0-0", 5) == 0) return white_to_move ? "e1c1" : "e8c8";
  if (std::strncmp(word, "0-0", 3) == 0) return white_to_move ? "e1g1" : "e8g8";
  const char* p = word;
  // The piece letter is optional and dropped: "Ng1-f3" becomes "g1f3".
  if (*p != '\0' && std::strchr("PNBRQKXX", *p) != nullptr) ++p;
  auto is_file = [](char c) { return c >= 'a' && c <= 'h'; };
  auto is_rank = [](char c) { return c >= '1' && c <= '8'; };
  // These tests go from left to right and stop at the first mismatch, so a short word is never
  // read beyond its terminator.
  if (!is_file(p[0]) || !is_rank(p[1])) return nullptr;
  if (p[2] != 'x' && p[2] != '-' && p[2] != '%') return nullptr;
  if (!is_file(p[3]) || !is_rank(p[4])) return nullptr;
  // The zero test is needed because strchr would match the terminator. "e7-e8Q" becomes "e7e8=q",
  // while the sign in "e2-e4+" is ignored.
  const char* promotion = p[5] == '\0' ? nullptr : std::strchr("QRBN", p[5]);
  if (promotion)
    std::snprintf(text, sizeof text, "%c%c%c%c=%c", p[0], p[1], p[3], p[4], *promotion - 'A' + 'a');
  else
    std::snprintf(text, sizeof text, "%c%c%c%c", p[0], p[1], p[3], p[4]);
  return text;
}

// Writes the layout that ReadPosj takes in: 64 cells from rank 8 down, then the side to move and
// four castling marks.
void JgnWritePosj(const cccpos* pos, std::FILE* stream) {
  static const char kLetters[] = "PpNnBbRrQqKkXxXx";
  std::fputs("\n[posj]", stream);
  for (int rank = 7; rank >= 0; --rank) {
    std::fputs("\n", stream);
    for (int file = 1; file <= 8; ++file) {
      const int square = CccSquare(file, rank);
      const uint8_t code = CccAt(pos, square);
      // The low four bits of the code index the letters, where each upper-case letter is followed
      // by its lower-case twin. The en-passant mark shows only on an empty square.
      const char cell = code == kEmpty ? (square == pos->eps ? 'e' : '.') : kLetters[code & 0x0F];
      std::fprintf(stream, " %c", cell);
    }
  }
  std::fprintf(stream, "   %c%c%c%c%c", pos->side ? 'w' : 'b', pos->castle[0] ? 'L' : '.', pos->castle[1] ? 'S' : '.',
               pos->castle[2] ? 'l' : '.', pos->castle[3] ? 's' : '.');
}

// ---------------------------------------------------------------------------
// JGN games.

namespace {

// Splits a bracket item into words at characters below 33.
int SplitWords(char* item, char** words, int room) {
  // The words point into the item, which is cut in place and must outlive them.
  int count = 0;
  char* c = item;
  while (count < room) {
    while (*c != '\0' && static_cast<unsigned char>(*c) < 33) ++c;
    if (*c == '\0') break;
    words[count++] = c;
    while (static_cast<unsigned char>(*c) >= 33) ++c;
    if (*c != '\0') *c++ = '\0';
  }
  return count;
}

// Words are joined by single spaces, whatever separated them before. A count of 0 gives an empty
// text, and one too long is cut.
void JoinWords(char** words, int count, char* text, std::size_t size) {
  text[0] = '\0';
  for (int i = 0; i < count; ++i) AppendText(text, size, i == 0 ? "%s" : " %s", words[i]);
}

// The start position of a "posj" item: 64 board characters, then the side
// to move and the four castling marks.
void ReadPosj(std::FILE* stream, cccpos* pos) {
  char text[64 + 5 + 1];
  for (int i = 0; i < 64; ++i) {
    // JgnChar skips blanks and line feeds, so the 64 cells may be laid out freely.
    const int c = JgnChar(stream, "PpNnBbRrQqKkEe%.-");
    text[i] = c == '-' ? '.' : static_cast<char>(c);
  }
  const int side = JgnChar(stream, "WwBbLSls.-");
  text[64] = (side == 'W' || side == 'w') ? 'w' : 'b';
  for (int i = 65; i < 69; ++i) {
    const int c = JgnChar(stream, "WwBbLSls.-");
    // The marks count by their order, so an absent right still needs a placeholder character,
    // stored as ".".
    text[i] = std::strchr("LSls", c) != nullptr ? static_cast<char>(c) : '.';
  }
  text[69] = '\0';
  CccJtextPos(text, pos);
}

bool MatchesCanon(CccMoveCode move, const char* canon) {
  const char* from = CccSSquare(CccMoveFrom(move));
  char squares[5] = {from[0], from[1], 0, 0, 0};
  // The from square has been copied by now, so the two CccSSquare results need not exist at the
  // same time.
  std::memcpy(squares + 2, CccSSquare(CccMoveTo(move)), 2);
  const int promo = CccMovePromo(move);
  if (!promo) return std::strcmp(canon, squares) == 0;
  const char letter = " nbrqkxx"[promo];
  char with_equals[8], without[8];
  std::snprintf(with_equals, sizeof with_equals, "%s=%c", squares, letter);
  std::snprintf(without, sizeof without, "%s%c", squares, letter);
  // Index 4 of the letters is "q": bare "e7e8" picks the queen, while a knight needs "e7e8=n" or
  // "e7e8n".
  return std::strcmp(canon, with_equals) == 0 || std::strcmp(canon, without) == 0 ||
         (promo == 4 && std::strcmp(canon, squares) == 0);
}

void AppendJgnMove(cccgame* game, cccpos* working, const char* word) {
  const char* canon = JgnCanonMove(word, working->side);
  // Move numbers such as "001." and the "....." filler are no moves and are passed over.
  if (!canon) return;
  CccMoveCode list[kCccMoveListSize];
  CccGenLegal(working, list);
  for (const CccMoveCode* move = list; *move; ++move) {
    if (!MatchesCanon(*move, canon)) continue;
    // Checked before the write, so the move array cannot overflow.
    if (game->total == kCccGameMoves) OutError("CccJgnRead: more than %d moves", kCccGameMoves);
    game->moves[game->total++] = *move;
    game->cur = game->total;
    // The working position must advance with each move, since the next word is matched against its
    // legal moves.
    CccMove(working, *move, nullptr);
    return;
  }
  // Reached when the word has the form of a move but fits no legal one.
  OutError("JgnLegalMove: bad string [%s]", word);
}

// Skips to the selected game's "game" item and forms its label.
void FindGame(std::FILE* stream, const char* selector, char* label, std::size_t size) {
  // A name converts to 0, which the count never equals, so it can match only by the second word of
  // the item.
  const long number = std::atol(selector);
  char item[kJgnItemSize];
  for (int count = 0;;) {
    const int kind = JgnItemRead(stream, item);
    if (kind == kJgnEof) OutError("CccJgnRead: %s not found", selector);
    if (kind != kJgnBracket) continue;
    char* words[kJgnItemSize];
    const int n = SplitWords(item, words, kJgnItemSize);
    if (n == 0 || std::strcmp(words[0], "game") != 0) continue;
    ++count;
    std::snprintf(label, size, "%d (%.20s)", count, n > 1 ? words[1] : "NONAME");
    // The number or the name may match, whichever comes first. The stream is left just behind this
    // item, where CccJgnRead goes on.
    if (count == number || (n > 1 && std::strcmp(words[1], selector) == 0)) return;
  }
}

}  // namespace

void CccJgnRead(const char* spec, cccgame* game) {
  OpenedFile opened = OpenSpec(spec, ".JGN", "CccJgnRead");
  std::FILE* stream = opened.file.get();
  char label[40];
  FindGame(stream, opened.selector.c_str(), label, sizeof label);

  ClearGameTexts(game);
  std::snprintf(game->name, sizeof game->name, "%s / %s", opened.name.c_str(), label);
  CccStartPos(&game->start);
  // Moves are played on this copy, so game->start keeps the position before the first move.
  cccpos working = game->start;
  bool had_posj = false;
  char item[kJgnItemSize];
  for (bool next_game = false; !next_game;) {
    const int kind = JgnItemRead(stream, item);
    switch (kind) {
      case kJgnEof: next_game = true; break;
      case kJgnComment: break;
      case kJgnWord: AppendJgnMove(game, &working, item); break;
      case kJgnBracket: {
        // An item of at most 79 characters splits into 40 words at most, so this array always
        // suffices.
        char* words[kJgnItemSize];
        const int n = SplitWords(item, words, kJgnItemSize);
        if (n == 0) break;
        if (std::strcmp(words[0], "game") == 0) {
          next_game = true;
        } else if (std::strcmp(words[0], "annotator") == 0) {
          JoinWords(words + 1, n - 1, game->annotator, sizeof game->annotator);
        } else if (std::strcmp(words[0], "remark") == 0) {
          JoinWords(words + 1, n - 1, game->remark, sizeof game->remark);
        } else if (std::strcmp(words[0], "posj") == 0) {
          // The moves read so far were made from another position.
          if (game->total > 0) OutError("CccJgnRead: posj after moves");
          ReadPosj(stream, &game->start);
          // Later moves have to be checked from the new start position.
          working = game->start;
          had_posj = true;
        }
        break;
      }
      default: OutError("CccJgnRead: unknown item %d", kind);
    }
  }
  // A game with its own start position stands at its start; without one it stands after its last
  // move.
  if (had_posj) game->cur = 0;
}

namespace {

void WriteGame(const cccgame* game, std::FILE* stream) {
  std::fputs("[game JgnWrite-output]", stream);
  JgnWritePosj(&game->start, stream);
  cccpos pos = game->start;
  const int black_first = game->start.side ? 0 : 1;
  // Clamped to the bounds of the move array before the loop reads from it.
  const int total = game->total < 0 ? 0 : game->total > kCccGameMoves ? kCccGameMoves : game->total;
  // The parentheses make the reader skip this diagram as a comment, so its "[posj]" does not reset
  // the game.
  auto position_comment = [&] {
    std::fputs("\n(", stream);
    JgnWritePosj(&pos, stream);
    std::fputs("\n)", stream);
  };
  for (int i = 0; i < total; ++i) {
    if (i >= 1 && i == game->cur) position_comment();
    // With White first, i = 0 and 1 give number 1 and i = 2 gives 2. With Black first, i = 0 gives
    // 1 and i = 1 already 2.
    const int number = (i + black_first + 2) / 2;
    if (pos.side)
      std::fprintf(stream, "\n%03d.", number);
    else if (i == 0 || i == game->cur)
      std::fprintf(stream, "\n%03d.  .....  ", number);
    // The move is written before it is played, because its text is formed from the position it
    // starts from.
    std::fprintf(stream, " %s", CccSMoveLong(game->moves[i], &pos));
    CccMove(&pos, game->moves[i], nullptr);
  }
  // The loop marks the current position in front of a move, so one after the last move needs its
  // own step.
  if (total > 0 && game->cur == total) position_comment();
  std::fputs("\n\n", stream);
}

}  // namespace

int CccJgnWrite(const cccgame* game, const char* path) {
  // Written beside the target and renamed over it, so that a failed write
  // never leaves a truncated game file behind.
  std::string temporary = std::string(path) + ".XXXXXX";
  // mkstemp writes the final name into the string itself, which the later unlink and replace calls
  // use.
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return 0;
  std::FILE* stream = fdopen(fd, "wb");
  if (!stream) {
    // Without a stream the descriptor is still ours to close; afterwards fclose closes both.
    close(fd);
    unlink(temporary.c_str());
    return 0;
  }
  // mkstemp creates the file for its owner alone, so reading is opened to others here.
  fchmod(fd, 0644);
  try {
    WriteGame(game, stream);
  } catch (...) {
    std::fclose(stream);
    unlink(temporary.c_str());
    throw;
  }
  // The buffered bytes must reach the descriptor before fsync, and fsync needs it open, so fclose
  // comes last and runs even after a failure.
  const bool written = std::fflush(stream) == 0 && !std::ferror(stream) && fsync(fd) == 0;
  const bool closed = std::fclose(stream) == 0;
  // What is no regular file (a device, a FIFO) is never replaced.
  if (!written || !closed || replaceRegularFile(temporary.c_str(), path) != FileSave::kSaved) {
    unlink(temporary.c_str());
    return 0;
  }
  return 1;
}
