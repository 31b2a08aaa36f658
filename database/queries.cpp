/*
 * Finds the games whose headers fit a query made of rows of fields. ParseQueryText and
 * CompactQueryRows prepare the query, and SearchGameHdrs picks the search by its kind. A header
 * search first matches the base's string files and players into lists of record numbers per row,
 * turns these into membership tables in HeaderConditions, and then reads the headers once in
 * order. Within one condition every active row must hold, while the row's fields for that
 * condition are alternatives; the conditions themselves must all hold. GetFromCode and
 * GetFromResult hand out the same kind of lists as a plain block.
 */
#include "queries.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "database_searches.h"
#include "db_services.h"
#include "search_support.h"

using namespace searchsupport;

bool isNumberField(int code) {
  switch (code) {
    case queryfield::kElo: case queryfield::kMoves: case queryfield::kRound: case queryfield::kDate:
    case queryfield::kGameNumber: case queryfield::kWhiteElo: case queryfield::kBlackElo: return true;
    default: return false;
  }
}

bool isResultField(int code) { return code == queryfield::kResult; }

// Strips the leading operator characters from the text in place and returns the operator they
// form; 0 means the field is unused. The numbering depends on the field: ">=2400" in a number
// field goes 6, then 4, and leaves "2400", while "!*abc" in a text field goes 4, then 6, and
// leaves "abc". Without an operator a number gets 1 and a text 3.
int ParseQueryText(int fieldCode, char* text, bool parse) {
  if (!parse) return text[0] ? 1 : 0;
  // The text of a result stays whole, sign included, because appendResults compares it with
  // complete strings such as "!1-0".
  if (isResultField(fieldCode)) return !text[0] ? 0 : text[0] == '!' ? 2 : 1;
  const bool number = isNumberField(fieldCode);
  int op = 0;
  std::size_t consumed = 0;
  // The terminator is tested first, since strchr would also find it in the operator list and the
  // loop would run past the end.
  for (; text[consumed] && std::strchr("!*= <>", text[consumed]); ++consumed) {
    switch (text[consumed]) {
      case '<': if (number) op = 3; break;
      case '>': if (number) op = 6; break;
      case '!': op = number ? 2 : 4; break;
      case '=':
        if (number) op = op == 6 ? 4 : op == 3 ? 5 : op == 2 ? 2 : 1;
        else op = op == 4 ? 2 : 1;
        break;
      case '*': if (!number) op = op == 4 ? 6 : 5; break;
      default: break;  // a blank is dropped
    }
  }
  // Source and target overlap, hence memmove; the extra byte carries the terminator along.
  std::memmove(text, text + consumed, std::strlen(text + consumed) + 1);
  if (op == 0 && text[0]) op = number ? 1 : 3;
  return op;
}

// Moves the rows in use to the front, keeping their order, and clears the rest, so that no copy of
// a moved row stays behind and counts twice.
void CompactQueryRows(DBQuery* query) {
  int kept = 0;
  for (int row = 0; row < kQueryRows; ++row) {
    const DBQueryField* fields = query->rows[row];
    if (fields[0].op == 0 && fields[1].op == 0 && fields[2].op == 0) continue;
    if (kept != row) std::memcpy(query->rows[kept], fields, sizeof query->rows[row]);
    ++kept;
  }
  for (int row = kept; row < kQueryRows; ++row) std::memset(query->rows[row], 0, sizeof query->rows[row]);
}

namespace {
// A query text, terminated even when it fills its width.
std::string fieldText(const DBQueryField& field) { return std::string(field.text, strnlen(field.text, kQueryTextSize)); }

// The per-row lists of record numbers that a matcher builds.
struct RowLists {
  // An empty list and {-1} differ: the first means the row sets no condition, the second that it
  // sets one which nothing met.
  std::vector<int> rows[kQueryRows];
};

// The matching rule shared by the string files and the players: for each
// record and row, the row's first taking-part field that matches appends
// the record; a taking-part field that fails while the row has no list
// makes its list {-1}, which the first real match replaces.
template <typename TakesPart, typename Matches>
RowLists matchRecords(const DBQuery& query, std::size_t recordCount, TakesPart takesPart, Matches matches) {
  // With records 0 to 3 and a match at 2 only, the list becomes {-1} at record 0, is replaced by
  // {2} and stays so. Lists come out in ascending order.
  RowLists lists;
  for (std::size_t record = 0; record < recordCount; ++record) {
    for (int row = 0; row < kQueryRows; ++row) {
      std::vector<int>& list = lists.rows[row];
      for (const DBQueryField& field : query.rows[row]) {
        if (!takesPart(field)) continue;
        if (matches(field, record)) {
          if (list.size() == 1 && list[0] == -1) list.clear();
          list.push_back(static_cast<int>(record));
          // Leaving at the first match keeps a record from entering the row's list twice.
          break;
        }
        if (list.empty()) list.push_back(-1);
      }
    }
  }
  return lists;
}

// A value of 0 is compared as -1. NumberCondition does not use this and compares 0 as it is.
long queryNumber(const DBQueryField& field) {
  const long value = leadingNumber(fieldText(field).c_str());
  return value == 0 ? -1 : value;
}

bool recordMatches(const DBQueryField& field, const std::string& stored, bool numeric) {
  if (numeric) return numberMatches(field.op, leadingNumber(stored.c_str()), queryNumber(field));
  return textMatches(field.op, stored.c_str(), fieldText(field).c_str());
}

RowLists stringFileLists(const DBQuery& query, int fieldCode, const char* extension, std::size_t recordSize,
                         bool numeric) {
  const auto takesPart = [&](const DBQueryField& field) { return field.code == fieldCode && field.op != 0; };
  bool any = false;
  for (const auto& row : query.rows)
    for (const DBQueryField& field : row) any = any || takesPart(field);
  // No field asks for this file, so it is not read; the empty lists leave the condition inactive.
  if (!any) return {};
  const TextRecords records(extension, recordSize);
  return matchRecords(query, records.count(), takesPart, [&](const DBQueryField& field, std::size_t record) {
    return recordMatches(field, records.text(record), numeric);
  });
}

// The codes are those a header's result holds, 0 to 3, and a negated text lists the other three.
// The whole text must agree; an unknown one adds -1, which makes the row active without a result
// to match.
void appendResults(std::vector<int>& list, const std::string& text) {
  static const struct {
    const char* text;
    std::vector<int> codes;
  } kResults[] = {{"1/2", {0}},          {"1-0", {1}},          {"0-1", {2}},         {"=", {3}},
                  {"!1/2", {1, 2, 3}},   {"!1-0", {0, 2, 3}},   {"!0-1", {0, 1, 3}}};
  for (const auto& entry : kResults)
    if (text == entry.text) {
      list.insert(list.end(), entry.codes.begin(), entry.codes.end());
      return;
    }
  list.push_back(-1);
}

RowLists resultLists(const DBQuery& query) {
  RowLists lists;
  for (int row = 0; row < kQueryRows; ++row) {
    for (const DBQueryField& field : query.rows[row]) {
      if (!isResultField(field.code) || field.op == 0) continue;
      const std::string text = fieldText(field);
      // This text lifts the result condition from the row, including what earlier fields of the
      // row have added.
      if (text == "!=") {
        lists.rows[row].clear();
        break;
      }
      appendResults(lists.rows[row], text);
    }
  }
  return lists;
}

// The lists in one block of the database's allocator.
int* toBlock(const RowLists& lists, int** list, int counts[kQueryRows]) {
  std::size_t total = 0;
  for (int row = 0; row < kQueryRows; ++row) {
    counts[row] = static_cast<int>(lists.rows[row].size());
    total += lists.rows[row].size();
  }
  *list = nullptr;
  if (total == 0) return nullptr;
  *list = static_cast<int*>(dbServices().allocate(total * sizeof(int)));
  // The counts are cleared too, so they never describe a block that does not exist; to the caller
  // this looks like an empty result.
  if (!*list) {
    std::fill(counts, counts + kQueryRows, 0);
    return nullptr;
  }
  int* at = *list;
  for (const std::vector<int>& row : lists.rows) at = std::copy(row.begin(), row.end(), at);
  return *list;
}
}  // namespace

int* GetFromCode(const DBQuery* query, int** list, int counts[kQueryRows], int fieldCode, const char* extension,
                 int recordSize, int numeric) {
  // Tested before the cast, which would turn a negative size into a huge one.
  if (recordSize <= 0) return toBlock({}, list, counts);
  return toBlock(stringFileLists(*query, fieldCode, extension, static_cast<std::size_t>(recordSize), numeric != 0),
                 list, counts);
}

int* GetFromResult(const DBQuery* query, int** list, int counts[kQueryRows]) {
  return toBlock(resultLists(*query), list, counts);
}

namespace {
// One list condition: each active row must hold the game's value.
class ListCondition {
 public:
  ListCondition() = default;
  explicit ListCondition(const RowLists& lists) {
    for (int row = 0; row < kQueryRows; ++row) {
      mActive[row] = !lists.rows[row].empty();
      for (int record : lists.rows[row]) {
        // The -1 mark sets no bit but has already made the row active, so such a row refuses every
        // value.
        if (record < 0) continue;
        if (static_cast<std::size_t>(record) >= mMembers[row].size()) mMembers[row].resize(record + 1);
        mMembers[row][record] = true;
      }
      mInUse = mInUse || mActive[row];
    }
  }
  bool inUse() const { return mInUse; }
  bool rowHolds(int row, std::uint32_t value) const {
    // The table reaches only to the highest matching record, so a greater value is no match and
    // must not be used as an index.
    return !mActive[row] || (value < mMembers[row].size() && mMembers[row][value]);
  }
  bool holds(std::uint32_t value) const {
    for (int row = 0; row < kQueryRows; ++row)
      if (!rowHolds(row, value)) return false;
    return true;
  }

 private:
  bool mInUse = false;
  bool mActive[kQueryRows] = {};
  std::vector<bool> mMembers[kQueryRows];
};

bool isPlayerField(int code) { return (code >= 1 && code <= 4) || (code >= 15 && code <= 22); }

// The player condition: per row, the matching player records and the
// colour they must have played (0 either, 1 White, 2 Black).
struct PlayerCondition {
  ListCondition players;
  int colour[kQueryRows] = {};

  bool holds(const sGameHeader& header) const {
    for (int row = 0; row < kQueryRows; ++row) {
      const bool white = players.rowHolds(row, header.white), black = players.rowHolds(row, header.black);
      // A row without a player condition passes, because rowHolds is then true for both players.
      // Otherwise the row's colour decides whose record has to match; with 0 one of the two is
      // enough.
      if (colour[row] == 1 ? !white : colour[row] == 2 ? !black : !(white || black)) return false;
    }
    return true;
  }
};

int colourOf(int code) {
  // From 15 on the codes alternate, odd for White and even for Black; 1 to 4 leave the colour
  // open.
  if (code >= 15) return code % 2 == 1 ? 1 : 2;
  return 0;
}

PlayerCondition playerCondition(const DBQuery& query) {
  PlayerCondition condition;
  bool any = false;
  for (int row = 0; row < kQueryRows; ++row)
    for (const DBQueryField& field : query.rows[row])
      if (isPlayerField(field.code) && field.op != 0) {
        // The colour belongs to the row, not to the field: the first field that names one sets it
        // for all player fields of the row.
        if (!any || condition.colour[row] == 0) condition.colour[row] = colourOf(field.code);
        any = true;
      }
  if (!any) return condition;
  const std::vector<unsigned char> bytes = readWholeFile(".dbj");
  // The division drops an incomplete record at the end of the file. The bytes are copied into real
  // records before the byte order is converted in place.
  std::vector<sPlayerInfo> players(bytes.size() / sizeof(sPlayerInfo));
  if (!players.empty()) {
    std::memcpy(players.data(), bytes.data(), players.size() * sizeof(sPlayerInfo));
    CByteSwap::ApplyTemplate(players.data(), sPlayerInfo_ByteSwapFunc, static_cast<long>(players.size()), 0);
  }
  // A player holds only record numbers for title and country; the texts to compare are in these
  // two files.
  const TextRecords titles(".dbo", kTitleSize), countries(".dbc", kCountrySize);
  const auto takesPart = [](const DBQueryField& field) { return isPlayerField(field.code) && field.op != 0; };
  const auto matches = [&](const DBQueryField& field, std::size_t record) {
    const sPlayerInfo& player = players[record];
    switch (field.code) {
      case 1: case 15: case 16:
        return recordMatches(field, std::string(player.name, strnlen(player.name, sizeof player.name)), false);
      case 2: case 17: case 18: return recordMatches(field, countries.text(player.country), false);
      case 4: case 21: case 22: return recordMatches(field, titles.text(player.title), false);
      // The remaining codes 3, 19 and 20 are the rating, stored as text but compared as a number.
      default: return recordMatches(field, std::string(player.elo, strnlen(player.elo, sizeof player.elo)), true);
    }
  };
  // A player's index here is the record number that the headers keep for White and Black.
  condition.players = ListCondition(matchRecords(query, players.size(), takesPart, matches));
  return condition;
}

// Game number or number of moves: each row passes when it has no field in
// use or any of its fields holds.
struct NumberCondition {
  // Reads the query's numbers once, so the loop over the games only compares them.
  struct Test {
    int op;
    long value;
  };
  std::vector<Test> rows[kQueryRows];
  bool inUse = false;

  NumberCondition(const DBQuery& query, int code) {
    for (int row = 0; row < kQueryRows; ++row)
      for (const DBQueryField& field : query.rows[row])
        if (field.code == code && field.op != 0) {
          rows[row].push_back({field.op, leadingNumber(fieldText(field).c_str())});
          inUse = true;
        }
  }
  // The scale brings the query to the stored unit: a query of 40 moves is compared as 40 * 2 = 80
  // with the ply count, while game numbers use 1.
  bool holds(long stored, long scale) const {
    for (const std::vector<Test>& tests : rows) {
      if (tests.empty()) continue;
      if (std::none_of(tests.begin(), tests.end(),
                       [&](const Test& test) { return numberMatches(test.op, stored, test.value * scale); }))
        return false;
    }
    return true;
  }
};

// Every condition of a header search, built once per search.
struct HeaderConditions {
  // Building these members does all the reading of string and player files; holds then works from
  // memory alone.
  PlayerCondition players;
  ListCondition keyCode, event, site, annotator, remark, result, round, date;
  NumberCondition gameNumber, moves;

  explicit HeaderConditions(const DBQuery& query)
      : players(playerCondition(query)),
        keyCode(stringFileLists(query, queryfield::kKeyCode, ".dbe", kKeyCodeSize, false)),
        event(stringFileLists(query, queryfield::kEvent, ".dbt", kEventSize, false)),
        site(stringFileLists(query, queryfield::kSite, ".dbl", kSiteSize, false)),
        annotator(stringFileLists(query, queryfield::kAnnotator, ".dba", kAnnotatorSize, false)),
        remark(stringFileLists(query, queryfield::kRemark, ".dbn", kRemarkSize, false)),
        result(resultLists(query)),
        round(stringFileLists(query, queryfield::kRound, ".dbr", kRoundSize, true)),
        date(stringFileLists(query, queryfield::kDate, ".dbd", kDateSize, true)),
        gameNumber(query, queryfield::kGameNumber),
        moves(query, queryfield::kMoves) {}

  // Conditions without a field in use accept every game, so a wholly empty query has to be
  // recognised here; the search then reports no match at all.
  bool anyInUse(const DBQuery& query) const {
    for (const auto& row : query.rows)
      for (const DBQueryField& field : row)
        if (field.op != 0) return true;
    return false;
  }
  bool holds(const sGameHeader& h) const {
    return players.holds(h) && keyCode.holds(h.keyCode) && event.holds(h.event) && site.holds(h.site) &&
           annotator.holds(h.annotator) && remark.holds(h.remark) && result.holds(h.result) &&
           round.holds(h.round) && date.holds(h.date) && gameNumber.holds(h.gameNumber, 1) &&
           moves.holds(h.plyCount, 2);
  }
};
}  // namespace

// Calls back for each examined game, match or not, so the caller can show progress. With game 2 of
// 3 deleted and left out, the calls carry game and running count 1, 1 and 3, 2, then the closing
// 3, 3. A callback that returns 0 ends the search with 0 and without the closing call.
int SearchGameHdrsData(DBQuery* query, SearchCallback callback, long context) {
  basefile::File headers = basefile::open(".dbh", "rb");
  const long count = gameCount(headers.get());
  const HeaderConditions conditions(*query);
  const bool anyInUse = conditions.anyInUse(*query);
  HeaderReader reader(headers.get());
  sGameHeader header;
  long examined = 0;
  // The header is read in the loop condition, so a deleted game is read as well and n stays in
  // step with the file.
  for (long n = 1; n <= count && reader.next(header); ++n) {
    if ((header.flags & kGameDeletedFlag) && !query->includeDeleted) continue;
    const bool match = anyInUse && conditions.holds(header);
    if (!callback(match ? 1 : 0, n, ++examined, context)) return 0;
  }
  // Reports the full count as done even if deleted games were left out or the headers ended early;
  // its answer is ignored.
  callback(0, count, count, context);
  return 1;
}

int SearchGameHdrs(DBQuery* query, SearchCallback callback, long context) {
  switch (query->kind) {
    case querykind::kKey: return SearchGameHdrsKeys(query, callback, context);
    case querykind::kHeader: return SearchGameHdrsData(query, callback, context);
    case querykind::kPosition: return SearchGameHdrsPosition(query, callback, context);
    case querykind::kDatabaseMoves: return SearchGameHdrsMoves(query, callback, context);
    // An unknown kind counts as finished, without a single callback.
    default: return 1;
  }
}
