// The tag section of a PGN game and the list title of a game.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "game_services.h"
#include "game_status.h"
#include "move_text_reading.h"
#include "pgn_import_internal.h"
#include "time_control.h"

namespace {

using pgnimport::recordError;

// The array size is deduced from the field, so the limit follows its declaration. A value of N
// bytes or more is cut to N - 1 bytes, counted as bytes and not characters.
template <std::size_t N>
void copyCut(char (&field)[N], const std::string& value) {
  const std::size_t length = std::min(value.size(), N - 1);
  std::memcpy(field, value.data(), length);
  // At least one byte is left here, so the field ends in NUL; clearing the whole tail also removes
  // what a longer earlier value left behind.
  std::memset(field + length, 0, N - length);
}

// A tag line's name and value: the name from after "[" to the first
// blank, the value between the first and the last double quote, with
// backslash escapes undone.
void splitTag(const std::string& line, std::string& name, std::string& value) {
  // The search starts past the "["; without a blank the name runs to the end of the line.
  const std::size_t blank = line.find_first_of(" \t", 1);
  name = line.substr(1, (blank == std::string::npos ? line.size() : blank) - 1);
  const std::size_t first = line.find('"');
  const std::size_t last = line.rfind('"');
  value.clear();
  for (std::size_t i = first + 1; i < last; ++i) {
    // An escape takes the character after it as it stands, so \" gives a plain quote. A backslash
    // directly before the closing quote has nothing to escape and is kept.
    if (line[i] == '\\' && i + 1 < last) ++i;
    value.push_back(line[i]);
  }
}

// Seconds written with up to three decimals ("30", "0.5") as milliseconds;
// text goes past them. False when no digit is there.
bool readSeconds(const char*& text, std::uint32_t& milliseconds) {
  // The cast matters because isdigit is undefined for negative char values, which bytes above 127
  // can be.
  const auto digit = [&text] { return std::isdigit(static_cast<unsigned char>(*text)) != 0; };
  if (!digit()) return false;
  std::uint64_t seconds = 0;
  // Clamping at every digit keeps the 64-bit product from overflowing, however long the digit
  // string is.
  for (; digit(); ++text)
    seconds = std::min<std::uint64_t>(seconds * 10 + static_cast<unsigned>(*text - '0'), UINT32_MAX);
  std::uint64_t value = seconds * 1000;
  if (*text == '.') {
    ++text;
    // The scale runs 100, 10, 1, then 0: "0.5" adds 500, and digits past the third are consumed
    // but add nothing.
    for (int scale = 100; digit(); ++text, scale /= 10) value += static_cast<unsigned>(*text - '0') * scale;
  }
  milliseconds = static_cast<std::uint32_t>(std::min<std::uint64_t>(value, UINT32_MAX));
  return true;
}

// "BASE+INCREMENT" kind 5, "MOVES/SECONDS" kind 1, "*SECONDS" kind 6,
// "SECONDS" kind 4, "?" (unknown, as the writer gives a clock never set)
// as if there were no tag, anything else kind 7 (no limit) with time 0.
void readTimeControl(tag_GAME* game, const std::string& value) {
  if (value == "?") return;
  // These defaults stand when nothing reads, as with "-" or a "*" without digits; readSeconds
  // writes its result only on success.
  std::uint32_t kind = 7, time = 0, moves = 0, first = 0;
  const char* text = value.c_str();
  if (*text == '*') {
    ++text;
    if (readSeconds(text, time)) kind = 6;
  } else if (readSeconds(text, first)) {
    // rest may point past the terminator, but it is read only after *text proved to be "+" or "/".
    // "300+5" gives time 300000 and moves 5000, so for kind 5 the moves field carries the
    // increment in milliseconds. "40/7200" gives moves 40 and time 7200000; a fractional move
    // count falls through to kind 4. Text after the part read is ignored.
    const char* rest = text + 1;
    if (*text == '+' && readSeconds(rest, moves)) kind = 5, time = first;
    else if (*text == '/' && first % 1000 == 0 && readSeconds(rest, time)) kind = 1, moves = first / 1000;
    else kind = 4, time = first;
  }
  for (tag_PLAYER* player : {&game->white, &game->black}) {
    player->clockType = kind;
    player->clockTime = time;
    player->clockMoves = moves;
  }
}

// Side and move number are read into locals and stored only on success, while the board is read
// straight into the game's start board.
int readFen(tag_GAME* game, const std::string& value) {
  std::uint8_t side = game->startSide;
  int moveNumber = 1;
  const int error = eForsytheToBoard(value.c_str(), game->startBoard, side, moveNumber);
  if (error != kForsytheOk) return error;
  game->startSide = side;
  // The field is unsigned, so a move number of zero or less becomes 1.
  game->firstMoveNumber = static_cast<std::uint32_t>(moveNumber > 0 ? moveNumber : 1);
  // ProcessHeader copied the earlier start position before the tags were read, so the current
  // position has to be set again.
  game->board = game->startBoard;
  game->side = side;
  return 0;
}

// A store function cannot report an error; tags whose value can be refused are handled in readTag
// instead.
struct TextTag {
  const char* name;
  void (*store)(tag_GAME* game, const std::string& value);
};

// PlyCount has an empty store so that it is dropped; without an entry it would end up in the
// pending comment.
const TextTag kTextTags[] = {
    {"Event", [](tag_GAME* g, const std::string& v) { copyCut(g->info.event, v); }},
    {"Site", [](tag_GAME* g, const std::string& v) { copyCut(g->info.site, v); }},
    {"Date", [](tag_GAME* g, const std::string& v) { copyCut(g->info.date, v); }},
    {"Round", [](tag_GAME* g, const std::string& v) { copyCut(g->info.round, v); }},
    {"White", [](tag_GAME* g, const std::string& v) { copyCut(g->white.name, v); }},
    {"Black", [](tag_GAME* g, const std::string& v) { copyCut(g->black.name, v); }},
    {"ECO", [](tag_GAME* g, const std::string& v) { copyCut(g->info.eco, v); }},
    {"Annotator", [](tag_GAME* g, const std::string& v) { copyCut(g->info.annotator, v); }},
    {"WhiteElo", [](tag_GAME* g, const std::string& v) { copyCut(g->info.whiteElo, v); }},
    {"BlackElo", [](tag_GAME* g, const std::string& v) { copyCut(g->info.blackElo, v); }},
    {"WhiteTitle", [](tag_GAME* g, const std::string& v) { copyCut(g->info.whiteTitle, v); }},
    {"BlackTitle", [](tag_GAME* g, const std::string& v) { copyCut(g->info.blackTitle, v); }},
    {"WhiteCountry", [](tag_GAME* g, const std::string& v) { copyCut(g->info.whiteCountry, v); }},
    {"BlackCountry", [](tag_GAME* g, const std::string& v) { copyCut(g->info.blackCountry, v); }},
    {"TimeControl", readTimeControl},
    {"PlyCount", [](tag_GAME*, const std::string&) {}},
};

bool isTag(const std::string& name, const char* tag) { return strcasecmp(name.c_str(), tag) == 0; }

// Reads one tag into the game: 0 or an error code.
int readTag(tag_GAME* game, const std::string& line) {
  std::string name, value;
  splitTag(line, name, value);
  for (const TextTag& tag : kTextTags) {
    if (!isTag(name, tag.name)) continue;
    tag.store(game, value);
    return 0;
  }
  if (isTag(name, "FEN")) return readFen(game, value);
  // SetUp is only checked, not stored: the FEN tag alone changes the start position.
  if (isTag(name, "SetUp")) return value == "0" || value == "1" ? 0 : kPGNErrorSetUp;
  if (isTag(name, "Result")) {
    const int result = StrToResult(value.c_str());
    if (result == kPGNErrorResult) return kPGNErrorResult;
    game->result = result;
    return 0;
  }
  // A tag without a field of its own is kept as comment text, for instance Opening "Ruy Lopez".
  return pgnimport::addToComment(name + " \"" + value + "\"") ? 0 : kPGNErrorCommentTooLong;
}

// The fields the tags fill start empty, so that a game reused for the next
// game's tags keeps nothing of the previous one.
void clearTags(tag_GAME* game) {
  GAME_INFO& info = game->info;
  for (char* field : {info.event, info.site, info.date, info.round, info.eco, info.annotator, info.whiteElo,
                      info.blackElo, info.whiteTitle, info.blackTitle, info.whiteCountry, info.blackCountry,
                      game->white.name, game->black.name})
    field[0] = '\0';
}

bool unknown(const char* text) { return !*text || std::strcmp(text, "?") == 0; }

// value decides whether the piece is wanted, piece is the text added. One that does not fit is
// left out whole, and a shorter later one may still go in. Two characters are reserved for the
// comma even when none is added, so the title stays within 78 characters.
void addTitlePiece(std::string& title, const char* value, const std::string& piece, bool comma) {
  if (unknown(value) || title.size() + piece.size() + 2 > kPGNTitleSize - 2) return;
  if (comma && !title.empty()) title += ", ";
  title += piece;
}

}  // namespace

int StrToResult(const char* text) {
  if (!text) return kPGNErrorResult;
  if (!std::strcmp(text, "1-0")) return kResultWhiteWon;
  if (!std::strcmp(text, "0-1")) return kResultBlackWon;
  for (const char* draw : {"1/2-1/2", "0.5-0.5", "1/2"})
    if (!std::strcmp(text, draw)) return kResultDraw;
  // An empty result counts as no result, while a null pointer is an error.
  if (!*text || !std::strcmp(text, "*")) return kResultNone;
  return kPGNErrorResult;
}

int ProcessHeader(const PGNGetLine& getLine, tag_GAME* game, std::string& line) {
  if (!game) return kPGNErrorNotPrepared;
  // The resets come before any tag is read, since FEN, Result and unknown tags write to these same
  // fields and to the pending comment.
  game->board = game->startBoard;
  game->side = game->startSide;
  game->result = kResultNone;
  game->firstMoveNumber = 1;
  game->notation = 0;
  clearTags(game);
  pgnimport::pendingComment.clear();
  pgnimport::gameText = 0;
  pgnimport::LineReader lines(getLine);
  bool anyTag = false;
  for (;;) {
    const int read = lines.next(line);
    if (read != 0) return read;
    // An emptied "%" line is skipped before the first tag; after one it is tested like any blank
    // line.
    if (lines.escaped()) line.clear();
    if (line.empty() && !anyTag) continue;  // blank lines before the tags
    if (!TextIsHeader(line.c_str())) return 0;
    anyTag = true;
    const int error = readTag(game, line);
    if (error != 0) {
      recordError(line, 1);
      return error;
    }
  }
}

void pgnimport::buildPGNListTitle(tag_GAME* game, char* title) {
  const GAME_INFO& info = game->info;
  std::string text;
  addTitlePiece(text, info.date, std::string(info.date) + " - ", false);
  addTitlePiece(text, game->white.name, game->white.name, false);
  addTitlePiece(text, game->black.name, " " + gameServices().stringResource(394) + " " + game->black.name, false);
  addTitlePiece(text, info.event, info.event, true);
  if (std::strcmp(info.round, "-") != 0)
    addTitlePiece(text, info.round, gameServices().stringResource(10112) + " " + info.round, true);
  addTitlePiece(text, info.site, info.site, true);
  if (text.empty()) text = "Imported Game";
  for (char& c : text) {
    if (std::strchr("/:?\\", c)) c = '-';
    else if (c == '[') c = '(';
    else if (c == ']') c = ')';
  }
  // Repeating the search removes several blanks before a comma one at a time, as after a name that
  // ends in blanks.
  for (std::size_t at; (at = text.find(" ,")) != std::string::npos;) text.erase(at, 1);
  std::snprintf(title, kPGNTitleSize, "%s", text.c_str());
}
