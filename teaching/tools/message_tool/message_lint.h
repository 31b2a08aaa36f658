// Checks of message sources that compiling does not make: mistakes that
// compile but read wrongly.
//   - unbalanced braces: a brace command ("{H:e4}") opened and not closed,
//     closed and not opened, or opened inside another;
//   - control characters typed into a text (escapes are the way to write
//     them);
//   - a wording repeated for the same key;
//   - placeholders ("%s", "%d", "%i", "%u", "%02d") that the callers of the
//     message do not fill: more of them than the formats table gives, one of
//     another kind than the table gives in its place, or a "%" that starts
//     no placeholder in a message used as a format (write "%%");
//   - voice items ("{W:name}", "{Z:name}") whose name is not on the list of
//     voice clips, when a list is given (the player's own "{W:Delay250}"
//     needs none).
//
// The formats table is a text file, one message or range a line, with the
// placeholders its callers fill, in order; "ID:SEL1" lines give the
// placeholders of some selector-1 values (rows) of a message, in place of
// its line. A message not listed takes none, and its texts are not formats:
//
//   # message   placeholders
//   52 %s
//   160-163 %d %d
//   187:5-6 %d %02d %d %02d
//
// The clip list is a text file of voice clip names, one a line; "#" starts a
// comment line.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "message_source.h"

// The placeholders the callers fill, by message and by row.
struct MessageFormats {
  std::map<unsigned, std::vector<std::string>> byMessage;
  std::map<std::pair<unsigned, unsigned>, std::vector<std::string>> byRow;  // (message, selector 1)

  // The placeholders of a message under selector 1, or null when the
  // message is not a format.
  const std::vector<std::string>* placeholders(unsigned id, unsigned selector1) const;
  bool operator==(const MessageFormats&) const = default;
};

using VoiceClips = std::set<std::string, std::less<>>;

// Reads a formats table into `formats`; problems go to `errors`.
void parseMessageFormats(std::string_view text, const std::string& fileName, MessageFormats& formats,
                         std::vector<SourceError>& errors);
// Reads a clip list into `clips`.
void parseVoiceClips(std::string_view text, VoiceClips& clips);

// The findings on the entries, by line; without a formats table the
// placeholders go unchecked, without a clip list the voice items.
std::vector<SourceError> lintMessageSource(const std::vector<SourceEntry>& entries, const MessageFormats* formats,
                                           const VoiceClips* clips = nullptr);
