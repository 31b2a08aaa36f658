/*
 * Splits a script into brace groups and reads the numbers and times they carry. A caller finds an
 * opening brace with ivaNextGroup, hands its position to ivaReadGroup and goes on from the
 * position that returns. The functions keep no state between calls, so a script can be walked in
 * steps or from any brace.
 */
#include "iva_script.h"

#include <cctype>
#include <charconv>

#include "iva.h"

namespace {

constexpr std::uint32_t kLongestDelay = 60000;

bool IsVoiceLetter(char c) { return c == 'W' || c == 'w' || c == 'Z' || c == 'z'; }

// The position of the brace that closes the group whose text starts at
// `at` (nested groups counted); the text's size when it is never closed.
std::size_t ClosingBrace(std::string_view script, std::size_t at) {
  int depth = 0;
  for (std::size_t i = at; i < script.size(); ++i) {
    if (script[i] == '{') {
      ++depth;
    } else if (script[i] == '}') {
      // For "a{b}c}" the brace at 3 closes the inner group and the one at 5 is returned.
      if (depth == 0) return i;
      --depth;
    }
  }
  return script.size();
}

// The whole text must be a number that fits: "12a" and "4294967296" both fail. The value counts
// only when the result is true.
bool ReadNumber(std::string_view digits, std::uint32_t& value) {
  if (digits.empty() || !std::isdigit(static_cast<unsigned char>(digits.front()))) return false;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return error == std::errc() && end == digits.data() + digits.size();
}

}  // namespace

std::size_t ivaNextGroup(std::string_view script, std::size_t at) {
  const std::size_t found = script.find('{', at);
  return found == std::string_view::npos ? script.size() : found;
}

std::size_t ivaReadGroup(std::string_view script, std::size_t at, IvaGroup& group) {
  group = IvaGroup{};
  if (at >= script.size() || script[at] != '{') return script.size();
  const std::size_t start = at + 1;
  const std::size_t close = ClosingBrace(script, start);
  const std::size_t after = close < script.size() ? close + 1 : close;
  const std::string_view body = script.substr(start, close - start);
  if (body.empty()) return after;
  if (IsVoiceLetter(body.front())) {
    if (body.size() < 2 || body[1] != ':') {
      group.kind = IvaGroup::kMalformedVoice;
      return after;
    }
    std::string_view name = body.substr(2);
    // The name ends at a further colon or brace, so "W:intro:2" gives "intro".
    name = name.substr(0, name.find_first_of(":{}"));
    group.kind = IvaGroup::kVoice;
    group.text.assign(name.substr(0, kIvaLongestName));
    return after;
  }
  group.kind = IvaGroup::kCommand;
  group.text.assign(body.substr(0, kIvaLongestCommand));
  return after;
}

bool ivaWaitOf(std::string_view command, std::uint32_t& milliseconds) {
  if (command.size() < 3 || (command[0] != 'D' && command[0] != 'd') || command[1] != ':') return false;
  return ReadNumber(command.substr(2), milliseconds);
}

bool ivaDelayOf(std::string_view name, std::uint32_t& milliseconds) {
  constexpr std::string_view kDelay = "delay";
  if (name.size() <= kDelay.size()) return false;
  for (std::size_t i = 0; i < kDelay.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(name[i])) != kDelay[i]) return false;
  }
  std::uint32_t value = 0;
  if (!ReadNumber(name.substr(kDelay.size()), value)) return false;
  // "Delay1500" gives 1500 and "delay90000" gives 60000.
  milliseconds = value < kLongestDelay ? value : kLongestDelay;
  return true;
}

std::uint32_t ivaDurationOf(std::uint32_t bytes, std::uint32_t rate) {
  if (rate == 0) return 0;
  const std::uint32_t perSecond = 2 * rate;
  // Up to 4,294,967 bytes the product fits in 32 bits. Above that the division comes first and
  // whole seconds remain: 5,000,000 bytes at 22050 give 113000.
  return bytes <= 4294967u ? bytes * 1000u / perSecond : (bytes / perSecond) * 1000u;
}
