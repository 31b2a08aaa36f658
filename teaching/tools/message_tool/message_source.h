// The readable source of a message unit: UTF-8 text, one cell a line.
//
//   # a comment line
//   ID SEL1 SEL2 = TEXT
//
// ID is the message number (0 to 65534); SEL1 and SEL2 are selector values
// (0 to 255), each a number, a range ("0-119") or a list of both ("1,3-5"):
// the line gives the same text to every combination. The text starts after
// the "=" and the one space that follows it and runs to the end of the line;
// "\n", "\r", "\t" and "\\" stand for a line feed, a carriage return, a tab
// and a backslash. The same key written again adds another wording, one of
// which is chosen at random. An empty text makes a cell without a phrase.
// Texts are stored in Windows-1252 and hold at most 1,023 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SourceLocation {
  std::string file;
  int line = 0;
};

struct SourceError {
  SourceLocation where;
  std::string message;
};

// "file:line: message".
std::string describeError(const SourceError& error);

// One line of a source.
struct SourceEntry {
  SourceLocation where;
  std::uint16_t id = 0;
  std::vector<std::uint8_t> selector1;  // each value once, as written
  std::vector<std::uint8_t> selector2;
  std::string phrase;   // Windows-1252, escapes resolved
  std::string written;  // the text as the line has it
};

struct MessageSource {
  std::vector<SourceEntry> entries;
  std::vector<SourceError> errors;
};

// Reads one source file's text into `source`, its lines after those there.
void parseMessageSource(std::string_view text, const std::string& fileName, MessageSource& source);

// Selector lists and number fields, shared with the formats table: a list of
// numbers and ranges ("1,3-5") each from 0 to `most`, or an error message.
bool parseNumberList(std::string_view text, unsigned most, std::vector<unsigned>& values, std::string& error);
