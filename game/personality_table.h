// The readable sources of the personalities the game ships: a table of
// their numbers and a table of their texts, both UTF-8 and tab-separated,
// each beginning with a row that names its columns; "#" starts a comment
// row.
//
// The numbers table has one row a personality with the columns
//   name type rating sex ages book picture <the 28 parameter words> ponder
//   tableSize endgameTables benchmark
// in any order, the parameter words by their names (kPersonalityParamNames,
// "md", "sel", "rnd", "cfd" stored raw, the piece values ...). The texts
// table has the columns name, tagline, biography and style; the style text
// holds exactly one "%d", which receives the rating where it is shown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "personality_record.h"

// The names of the thirty parameter words, as the development tool prints
// them.
extern const char* const kPersonalityParamNames[kPersonalityParamCount];

struct PersonalityTableRow {
  int line = 0;       // the row's line number in the numbers table
  std::string name;   // the file name without ".QVP", in the game's 8-bit text
  tag_PERSONALITY record;
};

// Makes the records of the two tables. False, with error naming the row
// ("personalities line 7 (Tobin - 6 ans): ..."), for: a column missing,
// unknown or given twice; a row with missing or extra columns; a number
// that is not one; a name that is empty, longer than 30 characters, holds a
// path character ("\", "/", ":", "..") or names a device, or that two rows
// share; a type other than grandmaster or character; a parameter outside
// the range of its row; a book name that is no plain file name; a text that
// is not in the game's 8-bit text or does not fit its field; a style text
// without exactly one "%d" or with another "%"; a personality without texts
// or texts without a personality.
bool readPersonalityTables(std::string_view numbers, std::string_view texts, std::vector<PersonalityTableRow>& rows,
                           std::string& error);

