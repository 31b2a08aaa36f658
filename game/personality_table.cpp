// The readable sources of the shipped personalities.
#include "personality_table.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "game_text.h"
#include "personality.h"
#include "personality_editor.h"

// The position of a name is the index of its word in record.params, so reordering the names would
// send table columns to other parameters. The last two words get no column.
const char* const kPersonalityParamNames[kPersonalityParamCount] = {
    "avd",      "sop",        "rnd",      "bookDepth",  "md",       "sel",        "cfd",      "balance",
    "mycc",     "opcc",       "mymob",    "opmob",      "myks",     "opks",       "mypp",     "oppp",
    "mypw",     "oppw",       "myQueen",  "opQueen",    "myRook",   "opRook",     "myBishop", "opBishop",
    "myKnight", "opKnight",   "myPawn",   "opPawn",     "unused28", "unused29",
};

namespace {

// The longest personality name: the editor's name box takes 30 characters.
constexpr std::size_t kLongestPersonalityName = 30;
// Table-size codes with a size (getPersonalityTranspositionTableSize).
constexpr int kLargestTableSizeCode = 13;
constexpr int kLowestRating = 0;
constexpr int kHighestRating = 3000;
// The seven lowest bits; readNumbers asks for 1 to 127, so at least one group is set.
constexpr std::uint32_t kEveryAgeGroup = 127;

// A table: its column names and its rows, each with its line number.
struct Table {
  std::string what;  // "personalities" or "texts", for the messages
  // Maps a column's name to the position of its cell in each row, which is what lets the columns
  // stand in any order.
  std::map<std::string, std::size_t> columns;
  struct Row {
    int line;
    std::vector<std::string> cells;
  };
  std::vector<Row> rows;
};

// Keeps empty cells: "a", two tabs and "b" give three cells, a tab at the end adds an empty one,
// and an empty text gives one empty cell. Column counts therefore stay exact.
std::vector<std::string> splitTabs(std::string_view text) {
  std::vector<std::string> cells;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\t', start);
    cells.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return cells;
    start = end + 1;
  }
}

// The header row: every expected column once, no other.
bool readHeader(const std::vector<std::string>& cells, int line, const std::vector<std::string>& expected,
                Table& table, std::string& error) {
  const std::string where = table.what + " line " + std::to_string(line);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // The emplace does two jobs: it records the column's position, and it fails when the name is
    // there already. With the loop below, a header that passes has exactly the expected columns,
    // so complete() can compare against columns.size().
    if (std::find(expected.begin(), expected.end(), cells[i]) == expected.end() ||
        !table.columns.emplace(cells[i], i).second) {
      error = where + ": column \"" + cells[i] + "\" is unknown or given twice";
      return false;
    }
  }
  for (const std::string& name : expected) {
    if (table.columns.count(name) == 0) {
      error = where + ": the column \"" + name + "\" is missing";
      return false;
    }
  }
  return true;
}

bool readTable(std::string_view text, const std::string& what, const std::vector<std::string>& expected, Table& table,
               std::string& error) {
  table.what = what;
  bool haveHeader = false;
  int line = 0;
  // A text that ends in a line feed yields one last empty row, which is skipped; without that line
  // feed, end is the text's size and the next start lies beyond it, which ends the loop.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view row = text.substr(start, end - start);
    start = end + 1;
    // Counted before blank and comment rows are skipped, so that messages give the line as a text
    // editor shows it.
    ++line;
    if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
    if (row.empty() || row.front() == '#') continue;
    std::vector<std::string> cells = splitTabs(row);
    // The first row that is neither blank nor a comment is taken as the header, and every later
    // one as data. Cell counts of data rows are not checked here but by RowReader::complete().
    if (haveHeader) table.rows.push_back({line, std::move(cells)});
    else if (!readHeader(cells, line, expected, table, error)) return false;
    haveHeader = true;
  }
  if (!haveHeader) error = what + ": no row names the columns";
  return haveHeader;
}

// Eleven fixed columns and the 28 parameter words make 39.
std::vector<std::string> numberColumns() {
  std::vector<std::string> names{"name", "type", "rating", "sex", "ages", "book", "picture",
                                 "ponder", "tableSize", "endgameTables", "benchmark"};
  for (int word = 0; word < kPersonalityMeaningfulParams; ++word) names.emplace_back(kPersonalityParamNames[word]);
  return names;
}

// Reads the cells of one row; every fault names the row.
class RowReader {
 public:
  RowReader(const Table& table, const Table::Row& row, std::string& error) : table_(table), row_(row), error_(error) {}

  // Must succeed before cell() is used, because cell() indexes the row without a bounds check and
  // a short row would be read past its end.
  bool complete() {
    if (row_.cells.size() == table_.columns.size()) return true;
    return fail(std::to_string(row_.cells.size()) + " columns, " + std::to_string(table_.columns.size()) +
                " expected");
  }
  const std::string& cell(const std::string& column) const { return row_.cells[table_.columns.at(column)]; }

  // The bounds must lie within 32 bits, since the result is narrowed after the check. On a fault
  // value stays unchanged.
  bool number(const std::string& column, long long lowest, long long highest, std::int32_t& value) {
    const std::string& text = cell(column);
    errno = 0;
    char* end = nullptr;
    const long long read = std::strtoll(text.c_str(), &end, 10);
    // An empty cell needs its own test, as strtoll then stops at the terminator just as after a
    // good number. "12x" stops at the x and is refused; a number too large for long long sets
    // errno, which is why it is cleared before.
    if (text.empty() || *end != '\0' || errno != 0 || read < lowest || read > highest) {
      return fail(column + " is \"" + text + "\", not a number from " + std::to_string(lowest) + " to " +
                  std::to_string(highest));
    }
    value = static_cast<std::int32_t>(read);
    return true;
  }

  // The cell in the game's 8-bit text, shorter than the field.
  template <std::size_t Size>
  bool text(const std::string& column, char (&field)[Size]) {
    std::string converted;
    if (!gameTextFromUtf8(cell(column), converted)) return fail(column + " has a character the game's text lacks");
    // Measured after the conversion, because a character outside ASCII takes several bytes in
    // UTF-8. A field of 30 bytes takes 29, which leaves room for the terminator copied below.
    if (converted.size() >= Size) {
      return fail(column + " has " + std::to_string(converted.size()) + " bytes; its field holds " +
                  std::to_string(Size - 1));
    }
    std::memcpy(field, converted.c_str(), converted.size() + 1);
    return true;
  }

  // The result is always false, so a caller can report and leave in one return statement.
  bool fail(const std::string& text) {
    // The name is looked up with care because complete() also reports through here, when the row
    // may be too short to have a name cell.
    const auto name = table_.columns.find("name");
    const std::string label = name != table_.columns.end() && name->second < row_.cells.size()
                                  ? " (" + row_.cells[name->second] + ")"
                                  : "";
    error_ = table_.what + " line " + std::to_string(row_.line) + label + ": " + text;
    return false;
  }

 private:
  const Table& table_;
  const Table::Row& row_;
  std::string& error_;
};

// Converts first, so the length limit counts the bytes of the game's text and not those of UTF-8.
bool readName(RowReader& reader, std::string& name) {
  if (!gameTextFromUtf8(reader.cell("name"), name)) return reader.fail("the name has a character the game's text lacks");
  if (name.size() > kLongestPersonalityName || !isValidPersonalityFileName(name))
    return reader.fail("a name has 1 to 30 characters and no \\ / : or .., and is no device name");
  return true;
}

bool readParams(RowReader& reader, tag_PERSONALITY& record) {
  for (int word = 0; word < kPersonalityMeaningfulParams; ++word) {
    // The limits come from the parameter's row in PModValues but the cell holds the raw value, so
    // both are multiplied by rawScale, where 0 counts as 1. A range of 0 to 10 with a scale of 100
    // would admit 0 to 1000. The product is formed in long long so that it cannot overflow an int.
    const PersonalityParamRange& range = PModValues[personalityParamRow(word)];
    const int scale = range.rawScale != 0 ? range.rawScale : 1;
    if (!reader.number(kPersonalityParamNames[word], static_cast<long long>(range.minimum) * scale,
                       static_cast<long long>(range.maximum) * scale, record.params[word])) {
      return false;
    }
  }
  return true;
}

bool readNumbers(RowReader& reader, tag_PERSONALITY& record) {
  // number() fills a signed word while ageGroups is unsigned, hence the detour through a local.
  std::int32_t ages = 0;
  if (!reader.number("type", kPersonalityGrandmaster, kPersonalityCharacter, record.type) ||
      !reader.number("rating", kLowestRating, kHighestRating, record.rating) ||
      !reader.number("sex", 0, 1, record.sex) || !reader.number("ages", 1, kEveryAgeGroup, ages) ||
      !reader.number("ponder", 0, 1, record.ponder) ||
      !reader.number("tableSize", 0, kLargestTableSizeCode, record.hashExponent) ||
      !reader.number("endgameTables", 0, 1, record.useEndgameTables) ||
      !reader.number("benchmark", 0, INT32_MAX, record.benchmark) || !readParams(reader, record)) {
    return false;
  }
  record.ageGroups = static_cast<std::uint32_t>(ages);
  // The range check above lets through the values between the two types, such as 150; this leaves
  // only 129 and 179.
  if (record.type != kPersonalityGrandmaster && record.type != kPersonalityCharacter)
    return reader.fail("the type of a shipped personality is 129 (grandmaster) or 179 (character)");
  return true;
}

bool readFiles(RowReader& reader, tag_PERSONALITY& record) {
  if (!reader.text("book", record.bookName) || !reader.text("picture", record.pictureName)) return false;
  if (!isPlainBookFileName(record.bookName)) return reader.fail("the book is no plain file name");
  // An empty cell passes text(), since zero bytes fit the field, so it has to be refused here.
  if (record.pictureName[0] == '\0') return reader.fail("the picture is missing");
  return true;
}

bool readTexts(RowReader& reader, tag_PERSONALITY& record) {
  if (!reader.text("tagline", record.tagline) || !reader.text("biography", record.biography) ||
      !reader.text("style", record.styleText)) {
    return false;
  }
  const char* mark = std::strstr(record.styleText, "%d");
  int percents = 0;
  for (const char* c = record.styleText; *c != '\0'; ++c) percents += *c == '%';
  // Both tests are needed: "100%" has one percent sign but no "%d", and "%d of 100%" has the mark
  // but two signs.
  if (mark == nullptr || percents != 1) return reader.fail("the style text holds one \"%d\" and no other \"%\"");
  return true;
}

// A shipped personality: what the editor starts from, as the game's files
// hold it, with the numbers of its row.
bool readPersonality(const Table& table, const Table::Row& row, PersonalityTableRow& made, std::string& error) {
  RowReader reader(table, row, error);
  made.line = row.line;
  // Has to come before the readers, whose values it would otherwise overwrite. Fields that neither
  // table has a column for keep what it sets.
  initNewPersonality(made.record);
  // The order matters: complete() guards the cell accesses of the readers after it, and the first
  // fault stops the chain so that its message is kept.
  return reader.complete() && readName(reader, made.name) && readNumbers(reader, made.record) &&
         readFiles(reader, made.record);
}

}  // namespace

// Indexes the texts by name, joins each row of the numbers table to its texts, and finally looks
// for texts that were not used. The rows follow the order of the numbers table. After a failure,
// rows may still hold the personalities made before the fault.
bool readPersonalityTables(std::string_view numbers, std::string_view texts, std::vector<PersonalityTableRow>& rows,
                           std::string& error) {
  rows.clear();
  Table numberTable;
  Table textTable;
  if (!readTable(numbers, "personalities", numberColumns(), numberTable, error) ||
      !readTable(texts, "texts", {"name", "tagline", "biography", "style"}, textTable, error)) {
    return false;
  }
  // Names are compared without regard to case, so "Quorvin" and "QUORVIN" are the same
  // personality. The values point into textTable.rows, which must not change while the map is in
  // use.
  std::map<std::string, const Table::Row*, decltype([](const std::string& a, const std::string& b) {
             return strcasecmp(a.c_str(), b.c_str()) < 0;
           })>
      textRows;
  for (const Table::Row& row : textTable.rows) {
    RowReader reader(textTable, row, error);
    if (!reader.complete()) return false;
    if (!textRows.emplace(reader.cell("name"), &row).second) return reader.fail("the personality has texts twice");
  }
  std::set<std::string> used;
  for (const Table::Row& row : numberTable.rows) {
    PersonalityTableRow made;
    if (!readPersonality(numberTable, row, made, error)) return false;
    RowReader reader(numberTable, row, error);
    const auto found = textRows.find(reader.cell("name"));
    if (found == textRows.end()) return reader.fail("the texts table has no row of this name");
    // Stores the spelling of the texts table, not that of this row. Two rows that differ only in
    // case thus collide here, and the case-sensitive lookup at the end finds each used name.
    if (!used.insert(found->first).second) return reader.fail("two rows have this name");
    // A reader of its own, so that a fault in a text names the line of the texts table.
    RowReader textReader(textTable, *found->second, error);
    if (!readTexts(textReader, made.record)) return false;
    rows.push_back(made);
  }
  // Goes through the map in name order, so the leftover reported is the first by name, not by
  // line.
  for (const auto& [name, row] : textRows) {
    if (used.count(name) == 0) return RowReader(textTable, *row, error).fail("no personality has this name");
  }
  return true;
}
