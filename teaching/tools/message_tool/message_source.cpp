/*
 * Turns message source text into entries, one for each valid line of the form ID SEL1 SEL2 = TEXT.
 * parseMessageSource cuts the text into lines and skips blank and comment lines; parseLine then
 * splits a line at its "=", and the key and the phrase are parsed separately into one entry. A
 * line that fails adds an error with its position instead of an entry, and parsing goes on with
 * the next. The number-list parser also serves the keys of the formats table.
 */
#include "message_source.h"

#include <algorithm>

#include "text_source.h"
#include "windows1252.h"

namespace {

// The compiled unit stores the highest number + 1 in 16 bits, and 65534 + 1 still fits.
constexpr unsigned kHighestId = 0xFFFE;
constexpr unsigned kHighestSelector = 0xFF;
// Leaves room for the zero byte that follows a phrase in the string pool.
constexpr std::size_t kLongestPhrase = kMessageTextSize - 1;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";

bool parseNumber(std::string_view text, unsigned most, unsigned& value) {
  // Nine digits reach at most 999,999,999, which fits 32 bits, so the sum below cannot overflow
  // before it is compared with most. Signs and blanks are refused; leading zeros are not.
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value <= most;
}

std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> found;
  while (true) {
    const std::size_t start = text.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) return found;
    text.remove_prefix(start);
    // When no blank follows, find_first_of gives npos and the word runs to the end of the text.
    const std::size_t end = std::min(text.find_first_of(kBlanks), text.size());
    found.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
}

// The text with its escapes resolved, or an error message.
bool resolveEscapes(std::string_view written, std::string& text, std::string& error) {
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (written[i] != '\\') {
      text += written[i];
      continue;
    }
    // '\0' stands for "nothing follows the backslash". That is unambiguous because parsePhrase
    // refuses texts with a real NUL before calling this.
    const char escaped = i + 1 < written.size() ? written[++i] : '\0';
    switch (escaped) {
      case 'n': text += '\n'; break;
      case 'r': text += '\r'; break;
      case 't': text += '\t'; break;
      case '\\': text += '\\'; break;
      case '\0': error = "a lone \\ ends the text (write \\\\ for a backslash)"; return false;
      default:
        error = std::string("unknown escape \\") + escaped + " (write \\\\ for a backslash)";
        return false;
    }
  }
  return true;
}

bool parseSelectors(std::string_view text, const char* what, std::vector<std::uint8_t>& selectors,
                    std::string& error) {
  std::vector<unsigned> values;
  if (!parseNumberList(text, kHighestSelector, values, error)) {
    error = std::string(what) + ": " + error;
    return false;
  }
  // Narrowing to a byte loses nothing, as the list was limited to 255.
  selectors.assign(values.begin(), values.end());
  return true;
}

bool parseKey(std::string_view key, SourceEntry& entry, std::string& error) {
  const std::vector<std::string_view> fields = words(key);
  // Blanks separate the fields, so a list must be written without them: "52 0 1,3" has three
  // fields, "52 0 1, 3" has four and is refused.
  if (fields.size() != 3) {
    error = "expected ID SEL1 SEL2 = TEXT";
    return false;
  }
  unsigned id = 0;
  if (!parseNumber(fields[0], kHighestId, id)) {
    error = "the message number must be a number from 0 to 65534";
    return false;
  }
  entry.id = static_cast<std::uint16_t>(id);
  return parseSelectors(fields[1], "selector 1", entry.selector1, error) &&
         parseSelectors(fields[2], "selector 2", entry.selector2, error);
}

bool parsePhrase(std::string_view written, SourceEntry& entry, std::string& error) {
  if (written.find('\0') != std::string_view::npos) {
    error = "a NUL character in the text";
    return false;
  }
  std::string resolved;
  if (!resolveEscapes(written, resolved, error)) return false;
  // Conversion comes before the length check, so the limit counts stored bytes: "é" takes two
  // bytes in UTF-8 but counts as one, and so does an escape such as "\n".
  std::optional<std::string> phrase = utf8ToWindows1252(resolved, &error);
  if (!phrase) return false;
  if (phrase->size() > kLongestPhrase) {
    error = "the text is " + std::to_string(phrase->size()) + " bytes long; at most " +
            std::to_string(kLongestPhrase) + " fit";
    return false;
  }
  entry.phrase = std::move(*phrase);
  // Kept with its escapes unresolved, so that the lint can tell a typed control character from an
  // escaped one.
  entry.written = std::string(written);
  return true;
}

void parseLine(std::string_view line, SourceEntry& entry, std::vector<SourceError>& errors,
               std::vector<SourceEntry>& entries) {
  std::string error;
  // The first "=" divides the line, so the text itself may hold more: "52 0 0 = a=b" gives "a=b".
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    error = "expected ID SEL1 SEL2 = TEXT";
  } else {
    std::string_view written = line.substr(equals + 1);
    // Drops a single space, so further leading spaces belong to the text, as do trailing ones.
    // Nothing after the "=" gives an empty phrase, which is valid.
    if (!written.empty() && written.front() == ' ') written.remove_prefix(1);
    if (parseKey(line.substr(0, equals), entry, error) && parsePhrase(written, entry, error)) {
      entries.push_back(std::move(entry));
      return;
    }
  }
  errors.push_back({entry.where, error});
}

}  // namespace

std::string describeError(const SourceError& error) {
  return error.where.file + ":" + std::to_string(error.where.line) + ": " + error.message;
}

// "1,3-5" gives 1, 3, 4, 5, in the order written. Success means at least one value, since an empty
// item is an error, as in "" or "1,". On failure values may hold the items before the bad one. The
// table below has most + 1 flags, so most must be below the largest unsigned value.
bool parseNumberList(std::string_view text, unsigned most, std::vector<unsigned>& values, std::string& error) {
  values.clear();
  std::vector<bool> listed(most + 1, false);
  while (true) {
    const std::size_t comma = std::min(text.find(','), text.size());
    const std::string_view item = text.substr(0, comma);
    const std::size_t dash = item.find('-');
    unsigned first = 0;
    unsigned last = 0;
    // Splitting at the first dash makes "1-2-3" fail, because "2-3" is not a number.
    const bool number = dash == std::string_view::npos
                            ? parseNumber(item, most, first)
                            : parseNumber(item.substr(0, dash), most, first) &&
                                  parseNumber(item.substr(dash + 1), most, last);
    if (!number) {
      error = "\"" + std::string(item) + "\" is not a number or range from 0 to " + std::to_string(most);
      return false;
    }
    if (dash == std::string_view::npos) last = first;
    if (first > last) {
      error = "the range \"" + std::string(item) + "\" runs backwards";
      return false;
    }
    for (unsigned value = first; value <= last; ++value) {
      if (listed[value]) {
        error = std::to_string(value) + " is listed twice";
        return false;
      }
      listed[value] = true;
      values.push_back(value);
    }
    if (comma == text.size()) return true;
    text.remove_prefix(comma + 1);
  }
}

// Appends to source without clearing it, so several texts can be gathered in one; fileName tells
// their entries apart.
void parseMessageSource(std::string_view text, const std::string& fileName, MessageSource& source) {
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    // The last line may lack a line feed; end + 1 would then pass the end of the text.
    text.remove_prefix(std::min(end + 1, text.size()));
    // Counted before blank and comment lines are skipped, so positions match the text as an editor
    // shows it.
    ++lineNumber;
    // Removes the rest of a CRLF line ending, which would otherwise become part of the phrase.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t first = line.find_first_not_of(kBlanks);
    if (first == std::string_view::npos || line[first] == '#') continue;
    SourceEntry entry;
    entry.where = {fileName, lineNumber};
    parseLine(line, entry, source.errors, source.entries);
  }
}
