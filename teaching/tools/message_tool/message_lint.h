// Checks of message sources that compiling does not make: mistakes that
// compile but read wrongly.
//   - unbalanced braces: a brace command ("{H:e4}") opened and not closed,
//     closed and not opened, or opened inside another;
//   - control characters typed into a text (escapes are the way to write
//     them);
//   - a wording repeated for the same key;
//   - more placeholders ("%s", "%d", "%i", "%u") than the callers of the
//     message fill, as the formats table says.
//
// The formats table is a text file, one message or range a line, with the
// placeholders its callers fill, in order; a message not listed takes none:
//
//   # message   placeholders
//   52 %s
//   160-163 %d %d
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "message_source.h"

// Placeholders filled, by message number.
using MessageFormats = std::map<unsigned, unsigned>;

// Reads a formats table into `formats`; problems go to `errors`.
void parseMessageFormats(std::string_view text, const std::string& fileName, MessageFormats& formats,
                         std::vector<SourceError>& errors);

// The findings on the entries, by line; without a formats table the
// placeholders go unchecked.
std::vector<SourceError> lintMessageSource(const std::vector<SourceEntry>& entries, const MessageFormats* formats);
