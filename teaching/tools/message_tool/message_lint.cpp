#include "message_lint.h"

#include <sstream>
#include <tuple>

namespace {

constexpr unsigned kHighestId = 0xFFFE;

bool isPlaceholder(std::string_view text) { return text == "%s" || text == "%d" || text == "%i" || text == "%u"; }

// The placeholders of a phrase; "%%" is a percent sign.
unsigned countPlaceholders(std::string_view phrase) {
  unsigned count = 0;
  for (std::size_t i = 0; i + 1 < phrase.size(); ++i) {
    if (phrase[i] != '%') continue;
    if (isPlaceholder(phrase.substr(i, 2))) ++count;
    ++i;
  }
  return count;
}

// What is wrong with the phrase's braces, or "".
std::string braceProblem(std::string_view phrase) {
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
  const SourceEntry* repeated = nullptr;
  for (const std::uint8_t selector1 : entry.selector1)
    for (const std::uint8_t selector2 : entry.selector2) {
      const auto [found, added] = seen.try_emplace({entry.id, selector1, selector2, entry.phrase}, &entry);
      if (!added && !repeated) repeated = found->second;
    }
  if (repeated)
    findings.push_back({entry.where, "repeats a wording of " + repeated->where.file + ":" +
                                         std::to_string(repeated->where.line) + " for the same key"});
}

void checkPlaceholders(const SourceEntry& entry, const MessageFormats& formats, std::vector<SourceError>& findings) {
  const unsigned used = countPlaceholders(entry.phrase);
  const auto listed = formats.find(entry.id);
  const unsigned filled = listed == formats.end() ? 0 : listed->second;
  if (used > filled)
    findings.push_back({entry.where, "the text holds " + std::to_string(used) + " placeholder(s); message " +
                                         std::to_string(entry.id) + " is given " + std::to_string(filled)});
}

}  // namespace

void parseMessageFormats(std::string_view text, const std::string& fileName, MessageFormats& formats,
                         std::vector<SourceError>& errors) {
  std::istringstream lines{std::string(text)};
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    std::istringstream words(line);
    std::string ids;
    if (!(words >> ids) || ids[0] == '#') continue;
    std::vector<unsigned> values;
    std::string error;
    unsigned placeholders = 0;
    for (std::string word; error.empty() && words >> word; ++placeholders)
      if (!isPlaceholder(word)) error = "\"" + word + "\" is not a placeholder (%s, %d, %i or %u)";
    if (error.empty()) parseNumberList(ids, kHighestId, values, error);
    if (!error.empty()) {
      errors.push_back({{fileName, number}, error});
      continue;
    }
    for (const unsigned id : values) formats[id] = placeholders;
  }
}

std::vector<SourceError> lintMessageSource(const std::vector<SourceEntry>& entries, const MessageFormats* formats) {
  std::vector<SourceError> findings;
  SeenWordings seen;
  for (const SourceEntry& entry : entries) {
    if (const std::string problem = braceProblem(entry.phrase); !problem.empty())
      findings.push_back({entry.where, problem});
    if (const int control = typedControl(entry.written); control >= 0)
      findings.push_back({entry.where, controlProblem(control)});
    if (formats) checkPlaceholders(entry, *formats, findings);
    checkRepeats(entry, seen, findings);
  }
  return findings;
}
