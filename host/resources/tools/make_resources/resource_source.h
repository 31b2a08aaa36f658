// The readable source of a resource file, as the resource compiler reads it.
//
// The source is UTF-8 text. "#" starts a comment that runs to the end of
// the line. Each resource is
//
//   resource 'TYPE' ID ["name"] { items }
//
// with ID from -32768 to 32767. The items lay out the resource's bytes in
// order, numbers big-endian:
//
//   byte N, word N, long N   8, 16 and 32 bits; N decimal or 0x hex, may be
//                            negative, must fit the width
//   type 'ABCD'              four characters as 32 bits
//   pstring "text"           a Pascal string: length byte, then the text
//   text "text"              the text's bytes alone
//   strings "a" "b" ...      a 16-bit count, then each as a Pascal string
//                            (the layout of a string list)
//   hex "0A 1b FF"           bytes in hex, spaces ignored
//
// Texts (names and four-character codes too) are converted to Mac Roman.
// In quotes, \" \\ \n \r \t stand for themselves and \xHH for the byte HH.
#pragma once

#include <string>
#include <vector>

#include "resource_writer.h"

namespace rmtool {

struct ParseResult {
  std::vector<rmhost::NewResource> resources;
  std::string error;  // "line N: what"; empty on success
};

// The resources of the source, in order; an error for the first fault
// (a type and id given twice is one).
ParseResult ParseResourceSource(const std::string& source);

}  // namespace rmtool
