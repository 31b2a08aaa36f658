// The walk over an IVA script, one brace group at a time, without side
// effects: each group is a voice item ("W" or "Z" and a colon, then a
// name), a malformed voice item, or a command (the group's text, nested
// groups kept whole). Text outside braces is skipped. A group that is
// never closed runs to the end of the text; names longer than 1,023 and
// commands longer than 8,191 characters are cut, and nothing is read past
// the end of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct IvaGroup {
  enum Kind { kNone, kVoice, kMalformedVoice, kCommand };
  Kind kind = kNone;
  std::string text;  // the voice's name or the command's text
};

// The position of the next opening brace at or after `at`; the text's size
// when there is none.
std::size_t ivaNextGroup(std::string_view script, std::size_t at);
// Reads the group whose opening brace is at `at`; the position after its
// closing brace (or the text's size). An empty group is kNone.
std::size_t ivaReadGroup(std::string_view script, std::size_t at, IvaGroup& group);
// The wait of a "D:" command ("d:" too) in milliseconds; false for any other
// text or a number that does not fit.
bool ivaWaitOf(std::string_view command, std::uint32_t& milliseconds);
// The milliseconds of silence a "DelayN" voice name asks for; false for any
// other name. Waits are held to a minute.
bool ivaDelayOf(std::string_view name, std::uint32_t& milliseconds);
// A voice item's duration in milliseconds: `bytes` of 16-bit samples at
// `rate` samples a second, in unsigned 32-bit arithmetic.
std::uint32_t ivaDurationOf(std::uint32_t bytes, std::uint32_t rate);
