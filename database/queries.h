// A search of the open base is one query record: a header search over the
// fields of five rows of three values, a key-tree node, a position, or the
// database moves of a node for the coach. SearchGameHdrs runs it against
// every game in base order and reports each tested game to a callback.
#pragma once

#include <cstdint>

#include "db_records.h"

// Kinds of query.
namespace querykind {
inline constexpr std::int32_t kEmpty = 0;
inline constexpr std::int32_t kHeader = 1;
inline constexpr std::int32_t kKey = 2;
inline constexpr std::int32_t kPosition = 4;
inline constexpr std::int32_t kDatabaseMoves = 16;
}  // namespace querykind

inline constexpr int kQueryRows = 5;
inline constexpr int kQueryColumns = 3;
inline constexpr std::size_t kQueryTextSize = 64;

struct DBQueryField {
  std::int32_t code;      // what the field tests (field codes below)
  std::int32_t op;        // operator, 0 when the field is not in use
  char text[kQueryTextSize];  // NUL-terminated unless it fills its width
};

struct DBQuery {
  std::int32_t kind;
  std::int32_t includeDeleted;  // nonzero: deleted games are tested too
  std::int32_t keyNode;         // key and database-moves searches
  sPosition position;           // position search (squares and side byte)
  DBQueryField rows[kQueryRows][kQueryColumns];
};

// Field codes: 1-4 either player's name, country, Elo, title; 5 key code;
// 6 result; 7 number of moves; 8 event; 9 site; 10 round; 11 date; 12 game
// number; 13 annotator; 14 remark; 15/16 White's/Black's name, 17/18
// country, 19/20 Elo, 21/22 title.
namespace queryfield {
inline constexpr int kPlayer = 1, kCountry = 2, kElo = 3, kTitle = 4, kKeyCode = 5, kResult = 6, kMoves = 7,
                     kEvent = 8, kSite = 9, kRound = 10, kDate = 11, kGameNumber = 12, kAnnotator = 13,
                     kRemark = 14, kWhiteName = 15, kBlackName = 16, kWhiteCountry = 17, kBlackCountry = 18,
                     kWhiteElo = 19, kBlackElo = 20, kWhiteTitle = 21, kBlackTitle = 22;
}  // namespace queryfield
// Operators. Texts: 1 equal, 2 not equal, 3 starts with, 4 does not start
// with, 5 contains, 6 does not contain. Numbers (stored value on the left):
// 1 =, 2 !=, 3 <, 4 >=, 5 <=, 6 >. Results: any nonzero, meaning in the text.
bool isNumberField(int code);
bool isResultField(int code);
inline bool IsEmptyQuery(const DBQuery* query) { return query->kind == querykind::kEmpty; }

// Turns a typed form text into its operator: the leading characters from
// "!*= <>" are consumed and removed from text (which must be NUL-terminated),
// and the operator they name for the field's kind is returned; 0 for an
// empty text. With parsing off every non-empty text is operator 1, unchanged.
int ParseQueryText(int fieldCode, char* text, bool parse = true);
// Removes the rows none of whose fields is in use; the rows below move up.
void CompactQueryRows(DBQuery* query);

// The callback of every search: (match, game number from 1, games tested so
// far, context); 0 stops the search.
using SearchCallback = int (*)(unsigned int match, long gameNumber, long examined, long context);

// Runs the query by its kind; 1 when it ran to its end (or the kind is
// unknown, without a callback), 0 when the callback stopped it.
int SearchGameHdrs(DBQuery* query, SearchCallback callback, long context);
// The header search.
int SearchGameHdrsData(DBQuery* query, SearchCallback callback, long context);

// The matchers: one block (released with the database's allocator) of the
// five rows' lists of record numbers, row 0 first, with each row's length in
// counts; a row whose fields take part but match nothing holds -1. Null
// with all counts 0 when nothing takes part or a block cannot be had.
int* GetFromCode(const DBQuery* query, int** list, int counts[kQueryRows], int fieldCode, const char* extension,
                 int recordSize, int numeric);
int* GetFromResult(const DBQuery* query, int** list, int counts[kQueryRows]);
