// The importer's heading table and the steps built on it: headings taken out
// of comment text, the start of a new game, result words and made-up titles.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "game_importer.h"
#include "nla_globals.h"

namespace {

// The values index the matches array in ProcessHeading, so kHeadingFieldCount must stay last. A
// new field needs a buffer in fieldText or, like kResultField, a branch of its own in storeValue.
enum HeadingField : int {
  kWhiteField,
  kBlackField,
  kSiteField,
  kEventField,
  kDateField,
  kScoringField,
  kTitleField,
  kResultField,
  kRoundField,
  kHeadingFieldCount,
};

// A heading has room for 14 characters and the zero byte; "punktwertung:" takes 13. One that ends
// in a double quote makes the value run to the closing quote instead of the end of the line.
struct SearchHeadingEntry {
  char heading[15];
  int field;
  bool newGame;     // the heading starts a new game
  bool newGamePGN;  // ... when asked in PGN mode
};

// Searched in this order (a later row of a field replaces an earlier match);
// ended by an empty row. "wei\xDF:" is "weiß:" with the Latin-1 byte of ß.
const SearchHeadingEntry SearchHeading[] = {
    {"white:", kWhiteField, true, false},
    {"black:", kBlackField, false, false},
    {"location:", kSiteField, false, false},
    {"where:", kSiteField, false, false},
    {"place:", kSiteField, false, false},
    {"venue:", kSiteField, false, false},
    {"site:", kSiteField, false, false},
    {"event:", kEventField, false, false},
    {"what:", kEventField, false, false},
    {"occasion:", kEventField, false, false},
    {"date:", kDateField, false, false},
    {"year:", kDateField, false, false},
    {"time:", kDateField, false, false},
    {"when:", kDateField, false, false},
    {"title:", kTitleField, true, false},
    {"scoring:", kScoringField, true, false},
    {"result:", kResultField, false, false},
    {"round:", kRoundField, false, false},
    {"wei\xDF:", kWhiteField, true, false},
    {"schwarz:", kBlackField, false, false},
    {"ort:", kSiteField, false, false},
    {"jahr:", kDateField, false, false},
    {"punktwertung:", kScoringField, true, false},
    {"partie:", kTitleField, true, false},
    {"blancs:", kWhiteField, true, false},
    {"noirs:", kBlackField, false, false},
    {"lieu:", kSiteField, false, false},
    {"score:", kScoringField, true, false},
    {"titre:", kTitleField, true, false},
    {"blancs :", kWhiteField, true, false},
    {"noirs :", kBlackField, false, false},
    {"lieu :", kSiteField, false, false},
    {"score :", kScoringField, true, false},
    {"titre :", kTitleField, true, false},
    {"event \"", kEventField, true, true},
    {"site \"", kSiteField, true, true},
    {"date \"", kDateField, true, true},
    {"white \"", kWhiteField, true, true},
    {"black \"", kBlackField, false, false},
    {"result \"", kResultField, false, false},
    {"round \"", kRoundField, false, false},
    {"title \"", kTitleField, true, true},
    {"", 0, false, false},
};
// The loops over the table carry no count and stop at the empty row, so a heading placed after
// that row would not be searched.
static_assert(sizeof SearchHeading / sizeof SearchHeading[0] == 43, "42 headings and the end row");

constexpr std::size_t kTitleLimit = 78;  // longest built title

// Folds only A to Z, whatever the locale, so the Latin-1 byte in "wei\xDF:" matches nothing but
// itself.
unsigned char lowerCase(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c; }
bool isAlphanumeric(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A zero byte does not end the comparison, so both sides must have length readable bytes; the
// callers check the lengths first.
bool equalIgnoringCase(const char* a, const char* b, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i)
    if (lowerCase(static_cast<unsigned char>(a[i])) != lowerCase(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool sameWordIgnoringCase(const char* text, const char* word) {
  const std::size_t length = std::strlen(word);
  return std::strlen(text) == length && equalIgnoringCase(text, word, length);
}

// The first place of heading in text at the start or after a character that
// is neither a letter nor a digit; npos when none.
std::size_t findCountingMatch(const char* text, std::size_t length, const char* heading) {
  const std::size_t headingLength = std::strlen(heading);
  // Adding to at, rather than subtracting from length, keeps the unsigned arithmetic right when
  // the heading is longer than the text.
  for (std::size_t at = 0; at + headingLength <= length; ++at) {
    if (!equalIgnoringCase(text + at, heading, headingLength)) continue;
    // In "Support: x, Ort: Bonn" the "ort:" at 4 follows a letter and is passed over; the one at
    // 12 follows a blank and is returned.
    if (at == 0 || !isAlphanumeric(static_cast<unsigned char>(text[at - 1]))) return at;
  }
  return std::string_view::npos;
}

struct FieldText {
  char* text;
  std::size_t size;
};

// The result has no text buffer and falls to the null default, so storeValue must deal with it
// before it calls here.
FieldText fieldText(ImportHeaderType& header, int field) {
  switch (field) {
    case kWhiteField: return {header.white, sizeof header.white};
    case kBlackField: return {header.black, sizeof header.black};
    case kSiteField: return {header.site, sizeof header.site};
    case kEventField: return {header.event, sizeof header.event};
    case kDateField: return {header.date, sizeof header.date};
    case kScoringField: return {header.scoring, sizeof header.scoring};
    case kTitleField: return {header.title, sizeof header.title};
    case kRoundField: return {header.round, sizeof header.round};
    default: return {nullptr, 0};
  }
}

// Where a field's heading and value lie in the text.
struct HeadingMatch {
  std::size_t at = std::string_view::npos;
  std::size_t headingLength = 0;
  bool quoted = false;  // the heading ends in a double quote
  std::size_t valueStart = 0;
  std::size_t valueEnd = 0;
  std::size_t spanEnd = 0;  // end of what is removed (a closing quote included)
  bool found() const { return at != std::string_view::npos; }
};

// Reads the places of the other matches, so ProcessHeading must have searched the whole table
// first. For [White "Ann"] the heading is at 1 with length 7, the value runs from 8 to 11, and
// spanEnd is 12.
void placeValue(const char* text, std::size_t length, HeadingMatch& match, const HeadingMatch* matches) {
  match.valueStart = match.at + match.headingLength;
  const char stop = match.quoted ? '"' : '\n';
  const char* end = static_cast<const char*>(std::memchr(text + match.valueStart, stop, length - match.valueStart));
  match.valueEnd = end ? static_cast<std::size_t>(end - text) : length;
  // A value also ends where the heading of another field begins: "White: Ann Black: Bob" on one
  // line gives "Ann " and "Bob", and storeValue trims the blank.
  for (int other = 0; other < kHeadingFieldCount; ++other) {
    const HeadingMatch& next = matches[other];
    if (&next != &match && next.found() && next.at >= match.valueStart && next.at < match.valueEnd)
      match.valueEnd = next.at;
  }
  match.spanEnd = match.valueEnd;
  // The closing quote goes with the heading. The newline after an unquoted value stays in the
  // text, which keeps the remaining lines apart.
  if (match.quoted && match.valueEnd < length && text[match.valueEnd] == '"') ++match.spanEnd;
}

void storeValue(const char* text, const HeadingMatch& match, int field, ImportHeaderType& header) {
  std::size_t first = match.valueStart;
  std::size_t last = match.valueEnd;
  while (first < last && isBlank(text[first])) ++first;
  while (last > first && isBlank(text[last - 1])) --last;
  // The length is not tested here, so the text given to ProcessHeading must be shorter than
  // kImportCommentSize.
  char value[kImportCommentSize];
  const std::size_t length = last - first;
  std::memcpy(value, text + first, length);
  value[length] = '\0';
  // Must return before the buffer code below, where a slot size of 0 minus 1 would wrap around.
  // The -1 says that no move is known, so "resigns" as a heading value gives no result.
  if (field == kResultField) {
    header.result = static_cast<std::int16_t>(CalcGameResult(value, -1));
    return;
  }
  const FieldText slot = fieldText(header, field);
  // Too long a value is cut to fit the field; an empty one overwrites what the field held.
  const std::size_t kept = std::min(length, slot.size - 1);
  std::memcpy(slot.text, value, kept);
  slot.text[kept] = '\0';
}

// Appends a piece made of parts to the title (see MaybeAddToTitle).
void addPieceToTitle(char* title, bool comma, std::initializer_list<const char*> parts) {
  // Joined first, so that the length test of MaybeAddToTitle takes or refuses the piece as a whole
  // and a separator never stands without its value.
  std::string piece;
  for (const char* part : parts) piece += part;
  MaybeAddToTitle(title, piece.c_str(), comma);
}

bool isUnknown(const char* text) { return !*text || std::strcmp(text, "?") == 0; }

}  // namespace

// Works in three passes: find a heading for each field, copy the values to the header, then cut
// the headings and values out of text in place. Fields without a heading keep their header value.
void ProcessHeading(char* text, ImportHeaderType& header) {
  const std::size_t length = std::strlen(text);
  HeadingMatch matches[kHeadingFieldCount];
  for (const SearchHeadingEntry* row = SearchHeading; row->heading[0]; ++row) {
    const std::size_t at = findCountingMatch(text, length, row->heading);
    if (at == std::string_view::npos) continue;
    // The last matching row wins, wherever it stands in the text: "date: 1999" followed by a line
    // "year: 2000" stores 2000, and the "date:" line stays in the text.
    HeadingMatch& match = matches[row->field];
    match.at = at;
    match.headingLength = std::strlen(row->heading);
    match.quoted = row->heading[match.headingLength - 1] == '"';
  }
  for (int field = 0; field < kHeadingFieldCount; ++field) {
    if (!matches[field].found()) continue;
    placeValue(text, length, matches[field], matches);
    storeValue(text, matches[field], field, header);
  }
  // Remove the headings with their values.
  std::vector<bool> removed(length, false);
  for (const HeadingMatch& match : matches)
    if (match.found()) std::fill(removed.begin() + match.at, removed.begin() + match.spanEnd, true);
  // Compacting in place works because kept never passes i, and the values were already copied.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < length; ++i)
    if (!removed[i]) text[kept++] = text[i];
  text[kept] = '\0';
}

// Two signs start a game: a heading marked for the mode near the start of the line or, outside a
// comment, White's first move number.
bool NewGameFound(const char* line, int state, bool pgn) {
  const std::size_t length = std::strlen(line);
  for (const SearchHeadingEntry* row = SearchHeading; row->heading[0]; ++row) {
    if (!(pgn ? row->newGamePGN : row->newGame)) continue;
    const std::size_t headingLength = std::strlen(row->heading);
    // The heading may begin at offset 0, 1 or 2, which leaves room for an opening bracket as in
    // [Event "...
    for (std::size_t at = 0; at < 3 && at + headingLength <= length; ++at)
      if (equalIgnoringCase(line + at, row->heading, headingLength)) return true;
  }
  if (state == kInComment) return false;
  const char* c = line;
  while (*c == ' ' || *c == '\t') ++c;
  // Refuses "10." and "1-0", whose second character is neither a dot nor a blank.
  if (c[0] != '1' || (c[1] != '.' && c[1] != ' ')) return false;
  if (std::strncmp(c, "1...", 4) == 0) return false;
  const char* after = c + 2;
  while (*after == ' ' || *after == '\t') ++after;
  // "1. e4" passes; "1. ..." does not, since there the line goes on with Black's move.
  return std::strncmp(after, "...", 3) != 0;
}

// Scores count anywhere in the text, while the words must be the whole text apart from case. A
// negative moveIndex means that the last mover is unknown.
int CalcGameResult(const char* text, int moveIndex) {
  if (std::strstr(text, "1-0")) return kImportWhiteWon;
  if (std::strstr(text, "0-1")) return kImportBlackWon;
  if (std::strstr(text, "1/2-1/2") || std::strstr(text, "0.5-0.5")) return kImportDrawn;
  if (sameWordIgnoringCase(text, "resigns") || sameWordIgnoringCase(text, "resign") ||
      sameWordIgnoringCase(text, "resigned")) {
    // The side who did not make the last move resigned.
    if (moveIndex < 0) return kImportNoResult;
    // Index 0 is White's first move, so after an even index it is Black who resigned.
    return moveIndex % 2 == 0 ? kImportWhiteWon : kImportBlackWon;
  }
  if (sameWordIgnoringCase(text, "draw") || sameWordIgnoringCase(text, "drawn")) return kImportDrawn;
  return kImportNoResult;
}

// Leaves the title unchanged when the text is null, empty or "?", or would not fit; a shorter text
// added later may still fit.
void MaybeAddToTitle(char* title, const char* text, bool comma) {
  if (!text || isUnknown(text)) return;
  const std::size_t length = std::strlen(title);
  // Two characters are reserved for ", " even when no comma is asked for: a title of 40 takes a
  // text of 36 but not of 37. The title buffer therefore needs kTitleLimit + 1 bytes.
  if (length + std::strlen(text) + 2 > kTitleLimit) return;
  if (comma && length > 0) std::strcat(title, ", ");
  std::strcat(title, text);
}

// Discards the old title and builds a new one from the other fields, most important first, because
// parts that no longer fit are dropped. Date "1972" and White "Ann" begin "1972 - Ann".
void BuildCustomTitle(ImportHeaderType& header) {
  char* title = header.title;
  title[0] = '\0';
  if (!isUnknown(header.date)) addPieceToTitle(title, false, {header.date, " - "});
  MaybeAddToTitle(title, header.white, false);
  if (!isUnknown(header.black)) addPieceToTitle(title, false, {" ", VersusStr, " ", header.black});
  MaybeAddToTitle(title, header.event, true);
  if (!isUnknown(header.round) && std::strcmp(header.round, "-") != 0)
    addPieceToTitle(title, true, {RoundStr, " ", header.round});
  MaybeAddToTitle(title, header.site, true);
  if (!title[0]) std::snprintf(title, sizeof header.title, "%s", ImportedGameStr);
  // Replaces one character by one, so the length holds; a date 2001/05/04 reads 2001-05-04 in the
  // title while header.date keeps its slashes.
  for (char* c = title; *c; ++c) {
    if (*c == '/' || *c == ':' || *c == '?' || *c == '\\') *c = '-';
    else if (*c == '[') *c = '(';
    else if (*c == ']') *c = ')';
  }
}
