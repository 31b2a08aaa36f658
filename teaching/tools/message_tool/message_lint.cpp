/*
 * Reads the two tables the checks rely on and runs the checks over source entries that are already
 * parsed. A formats table becomes a MessageFormats and a clip list a set of names;
 * lintMessageSource then walks the entries in order and hands each one to the brace,
 * control-character, placeholder, voice-clip and repeat checks. These append to one shared list,
 * so a finding in one check does not keep the others from running. The repeat check alone carries
 * state from entry to entry: a map holding pointers into the entry vector, which must not change
 * during the run.
 */
#include "message_lint.h"

#include <algorithm>
#include <sstream>
#include <tuple>

namespace {

// The same limits as in the message source, so the table can name any message and row that a
// source line can.
constexpr unsigned kHighestId = 0xFFFE;
constexpr unsigned kHighestSelector = 0xFF;
// No item is the start of another, so at most one matches at a given place and their order does
// not matter.
constexpr std::string_view kPlaceholders[] = {"%02d", "%s", "%d", "%i", "%u"};

bool isPlaceholder(std::string_view text) {
  return std::find(std::begin(kPlaceholders), std::end(kPlaceholders), text) != std::end(kPlaceholders);
}

// "%d", "%i" and "%u" all print a number as it is.
bool samePlaceholder(std::string_view a, std::string_view b) {
  auto kind = [](std::string_view p) { return p == "%i" || p == "%u" ? std::string_view("%d") : p; };
  return kind(a) == kind(b);
}

struct Placeholders {
  // Views into the searched phrase, valid only as long as its text is.
  std::vector<std::string_view> found;  // in order
  int lone = 0;                         // "%" signs that start none ("%%" is a percent sign)
};

// Scans left to right: "%d of 5%% %x" gives found = {"%d"} and lone = 1, because "%%" is skipped
// as a pair and "%x" is not in the table. A "%" at the very end also counts as lone.
Placeholders placeholdersIn(std::string_view phrase) {
  Placeholders placeholders;
  for (std::size_t i = 0; i < phrase.size(); ++i) {
    if (phrase[i] != '%') continue;
    if (phrase.substr(i, 2) == "%%") {
      // Steps over the second "%", which would otherwise be read as the start of a placeholder in
      // a text such as "%%d".
      ++i;
      continue;
    }
    const auto known = std::find_if(std::begin(kPlaceholders), std::end(kPlaceholders),
                                    [&](std::string_view p) { return phrase.substr(i, p.size()) == p; });
    if (known == std::end(kPlaceholders)) {
      ++placeholders.lone;
      continue;
    }
    placeholders.found.push_back(phrase.substr(i, known->size()));
    // One less than the length, as the loop's own ++i moves past the last character.
    i += known->size() - 1;
  }
  return placeholders;
}

// What is wrong with the phrase's braces, or "".
std::string braceProblem(std::string_view phrase) {
  // A flag is enough in place of a depth count, because a second "{" before the "}" is already a
  // problem.
  bool open = false;
  for (const char c : phrase) {
    if (c == '{') {
      if (open) return "a '{' opens a command inside another";
      open = true;
    } else if (c == '}') {
      if (!open) return "a '}' closes no command";
      open = false;
    }
  }
  return open ? "a '{' is never closed" : "";
}

// The first character below a space (or DEL) typed into the text, or -1.
int typedControl(std::string_view written) {
  for (const char c : written) {
    // Where char is signed, the bytes of non-ASCII letters are negative and would pass for control
    // characters without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return byte;
  }
  return -1;
}

std::string controlProblem(int byte) {
  std::string text = "the text holds the control character " + std::to_string(byte);
  if (byte == '\t') text += " (write \\t)";
  return text;
}

// Every wording by key, and the line that first gave it.
using SeenWordings = std::map<std::tuple<unsigned, unsigned, unsigned, std::string>, const SourceEntry*>;

// Flags a line that gives a wording an earlier line gave the same key.
void checkRepeats(const SourceEntry& entry, SeenWordings& seen, std::vector<SourceError>& findings) {
  // Keeps the first clash, so a line covering many keys yields one finding. The entry cannot clash
  // with itself, since a selector list with a value listed twice is refused when parsed.
  const SourceEntry* repeated = nullptr;
  for (const std::uint8_t selector1 : entry.selector1)
    for (const std::uint8_t selector2 : entry.selector2) {
      // try_emplace leaves an existing value alone, so a third copy of a wording is still reported
      // against the line that gave it first.
      const auto [found, added] = seen.try_emplace({entry.id, selector1, selector2, entry.phrase}, &entry);
      if (!added && !repeated) repeated = found->second;
    }
  if (repeated)
    findings.push_back({entry.where, "repeats a wording of " + repeated->where.file + ":" +
                                         std::to_string(repeated->where.line) + " for the same key"});
}

// "message 52", or "message 187 row 5" when the row has a line of its own.
std::string messageName(const MessageFormats& formats, unsigned id, unsigned selector1) {
  std::string name = "message " + std::to_string(id);
  // Rows that fall back on the message's line get the same name, which lets checkPlaceholders
  // merge their identical problems.
  if (formats.byRow.count({id, selector1})) name += " row " + std::to_string(selector1);
  return name;
}

// The problem of the placeholders under one selector-1 value, or "".
std::string placeholderProblem(const Placeholders& used, const MessageFormats& formats, unsigned id,
                               unsigned selector1) {
  const std::vector<std::string>* filled = formats.placeholders(id, selector1);
  const std::size_t given = filled ? filled->size() : 0;
  // Fewer placeholders than given are accepted. For a message that is not a format, given is 0, so
  // a single "%d" is reported. Returning here also keeps the index k below within *filled, and a
  // null filled is never dereferenced because found is then empty.
  if (used.found.size() > given)
    return "the text holds " + std::to_string(used.found.size()) + " placeholder(s); " +
           messageName(formats, id, selector1) + " is given " + std::to_string(given);
  for (std::size_t k = 0; k < used.found.size(); ++k)
    if (!samePlaceholder(used.found[k], (*filled)[k]))
      return "placeholder " + std::to_string(k + 1) + " is " + std::string(used.found[k]) + " where " +
             messageName(formats, id, selector1) + " is given " + (*filled)[k];
  // A text that is not a format may hold a bare "%", so this applies only when the table has a
  // line for the message or row.
  if (filled && used.lone) return "a '%' starts no placeholder (write %% for a percent sign)";
  return "";
}

void checkPlaceholders(const SourceEntry& entry, const MessageFormats& formats, std::vector<SourceError>& findings) {
  const Placeholders used = placeholdersIn(entry.phrase);
  std::vector<std::string> problems;
  for (const std::uint8_t selector1 : entry.selector1) {
    const std::string problem = placeholderProblem(used, formats, entry.id, selector1);
    // With selector 1 listed as 0-9 and one line for the whole message, the ten rows give the same
    // problem text, which is reported once.
    if (!problem.empty() && std::find(problems.begin(), problems.end(), problem) == problems.end())
      problems.push_back(problem);
  }
  for (const std::string& problem : problems) findings.push_back({entry.where, problem});
}

bool isVoiceItem(std::string_view command) {
  // Either case of the letter counts: "W:name" and "z:name" are voice items, "H:e4" is not.
  return command.size() >= 2 && command[1] == ':' && std::string_view("WwZz").find(command[0]) != std::string_view::npos;
}

// The player's own pause, "Delay" and a number.
bool isVoiceDelay(std::string_view name) {
  constexpr std::string_view kDelay = "Delay";
  if (name.substr(0, kDelay.size()) != kDelay) return false;
  name.remove_prefix(kDelay.size());
  // Accepts "Delay250" and "Delay 250"; "Delay" alone has nothing left after the prefix and is
  // looked up as an ordinary clip name.
  return !name.empty() && name.find_first_not_of(" 0123456789") == std::string_view::npos;
}

// Voice items whose clip is not on the list. The name runs to the closing
// brace or to a colon.
void checkVoiceClips(const SourceEntry& entry, const VoiceClips& clips, std::vector<SourceError>& findings) {
  std::string_view phrase = entry.phrase;
  // The search resumes just after the "{", not after the "}", so a voice item opened inside
  // another command is still checked.
  for (std::size_t open = phrase.find('{'); open != std::string_view::npos; open = phrase.find('{', open + 1)) {
    const std::size_t close = phrase.find('}', open);
    // No later "{" can be closed either; braceProblem reports the missing brace.
    if (close == std::string_view::npos) return;
    const std::string_view command = phrase.substr(open + 1, close - open - 1);
    if (!isVoiceItem(command)) continue;
    std::string_view name = command.substr(2);
    // "W:name:x" leaves "name"; without a second colon, find gives npos and the whole rest is the
    // name.
    name = name.substr(0, name.find(':'));
    if (!clips.count(name) && !isVoiceDelay(name))
      findings.push_back({entry.where, "the voice clip \"" + std::string(name) + "\" is not on the clip list"});
  }
}

// A formats key: "ID" or "ID:SEL1".
bool parseFormatsKey(const std::string& key, std::vector<unsigned>& ids, std::vector<unsigned>& rows,
                     bool& byRow, std::string& error) {
  const std::size_t colon = key.find(':');
  // "187:5-6" gives ids {187}, rows {5, 6} and byRow true; "160-163" gives four ids, no rows and
  // byRow false.
  byRow = colon != std::string::npos;
  if (!parseNumberList(key.substr(0, colon), kHighestId, ids, error)) return false;
  return !byRow || parseNumberList(key.substr(colon + 1), kHighestSelector, rows, error);
}

}  // namespace

const std::vector<std::string>* MessageFormats::placeholders(unsigned id, unsigned selector1) const {
  // A row's own line replaces the message's line entirely. One without placeholders returns a
  // pointer to an empty list, which still marks a format, unlike null.
  if (const auto row = byRow.find({id, selector1}); row != byRow.end()) return &row->second;
  if (const auto message = byMessage.find(id); message != byMessage.end()) return &message->second;
  return nullptr;
}

// Adds to what formats already holds, and a later line for the same message or row replaces the
// earlier one. A line with an error is reported and changes nothing.
void parseMessageFormats(std::string_view text, const std::string& fileName, MessageFormats& formats,
                         std::vector<SourceError>& errors) {
  std::istringstream lines{std::string(text)};
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    std::istringstream words(line);
    std::string key;
    // A "#" starts a comment only as the first word; after a key it is refused as a placeholder.
    if (!(words >> key) || key[0] == '#') continue;
    std::vector<std::string> placeholders;
    std::string error;
    // The refused word is still pushed before the loop ends, which is harmless because the line is
    // then dropped.
    for (std::string word; error.empty() && words >> word; placeholders.push_back(word))
      if (!isPlaceholder(word)) error = "\"" + word + "\" is not a placeholder (%s, %d, %i, %u or %02d)";
    std::vector<unsigned> ids;
    std::vector<unsigned> rows;
    bool byRow = false;
    if (error.empty()) parseFormatsKey(key, ids, rows, byRow, error);
    if (!error.empty()) {
      errors.push_back({{fileName, number}, error});
      continue;
    }
    for (const unsigned id : ids) {
      if (!byRow) formats.byMessage[id] = placeholders;
      // Runs only for "ID:SEL1" keys, as rows is otherwise empty. Several ids and rows combine, so
      // "10-11:5-6" sets four entries.
      for (const unsigned row : rows) formats.byRow[{id, row}] = placeholders;
    }
  }
}

void parseVoiceClips(std::string_view text, VoiceClips& clips) {
  std::istringstream lines{std::string(text)};
  std::string name;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    // Takes the first word of the line and ignores the rest; a blank line yields no word and is
    // skipped.
    if (words >> name && name[0] != '#') clips.insert(name);
  }
}

std::vector<SourceError> lintMessageSource(const std::vector<SourceEntry>& entries, const MessageFormats* formats,
                                           const VoiceClips* clips) {
  std::vector<SourceError> findings;
  SeenWordings seen;
  for (const SourceEntry& entry : entries) {
    if (const std::string problem = braceProblem(entry.phrase); !problem.empty())
      findings.push_back({entry.where, problem});
    // Looks at the text as written, because in the phrase an escaped "\n" has already become a
    // real line feed and would be flagged.
    if (const int control = typedControl(entry.written); control >= 0)
      findings.push_back({entry.where, controlProblem(control)});
    if (formats) checkPlaceholders(entry, *formats, findings);
    if (clips) checkVoiceClips(entry, *clips, findings);
    checkRepeats(entry, seen, findings);
  }
  return findings;
}
