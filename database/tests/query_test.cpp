// Queries: the form's operator syntax, the result and string-file matchers,
// and header searches over a small base.
#include <cstring>

#include "search_test_support.h"

namespace {
using dbtest::FormField;
using dbtest::foundGames;
using dbtest::headerQuery;
namespace qf = queryfield;

// Follows a header query from the typed text to the games it finds. ParseQueryText splits a text
// into an operator number and the rest, CompactQueryRows closes gaps between rows, and
// GetFromResult and GetFromCode turn a row's fields into result codes or string-file records. The
// fixture stores five games, deletes the last and compares whole searches with lists written by
// hand. Rows combine as AND, fields within a row as OR.
struct ParseCase {
  const char* name;
  int code;
  const char* typed;
  // The meaning depends on the field: for numbers 3 is "less" and 4 "greater or equal", for texts
  // 3 is "starts with" and 4 its negation. In both, an even operator negates the odd one before
  // it; 0 marks an unused field.
  int op;
  const char* rest;
};

TEST(QueryTextTest, PrefixesGiveTheirOperators) {
  const ParseCase cases[] = {
      {"number less", qf::kWhiteElo, "<2200", 3, "2200"},
      {"number less or equal", qf::kWhiteElo, "<=2200", 5, "2200"},
      {"number greater", qf::kMoves, ">40", 6, "40"},
      {"number greater or equal", qf::kMoves, ">=40", 4, "40"},
      {"number equal sign", qf::kRound, "=5", 1, "5"},
      {"number not", qf::kRound, "!5", 2, "5"},
      {"number not equal", qf::kRound, "!=5", 2, "5"},
      {"number plain", qf::kGameNumber, "5", 1, "5"},
      {"number blank dropped", qf::kGameNumber, "< 12", 3, "12"},
      {"text plain starts", qf::kEvent, "Lin", 3, "Lin"},
      {"text equal", qf::kEvent, "=Lin", 1, "Lin"},
      {"text contains", qf::kEvent, "*in", 5, "in"},
      {"text not starts", qf::kEvent, "!Lin", 4, "Lin"},
      {"text not equal", qf::kEvent, "!=Lin", 2, "Lin"},
      {"text not contains", qf::kEvent, "!*in", 6, "in"},
      {"text empty", qf::kEvent, "", 0, ""},
      {"text only operators", qf::kEvent, "=", 1, ""},
      {"result kept whole", qf::kResult, "!1-0", 2, "!1-0"},
      {"result plain", qf::kResult, "1-0", 1, "1-0"},
      {"result empty", qf::kResult, "", 0, ""},
  };
  for (const ParseCase& c : cases) {
    // ParseQueryText strips the operator inside the buffer it is given, so the literal needs a
    // writable copy; "<=2200" becomes "2200" there.
    char text[kQueryTextSize];
    std::snprintf(text, sizeof text, "%s", c.typed);
    EXPECT_EQ(ParseQueryText(c.code, text), c.op) << c.name;
    EXPECT_STREQ(text, c.rest) << c.name;
  }
  char text[kQueryTextSize] = "=x";
  EXPECT_EQ(ParseQueryText(qf::kEvent, text, false), 1);
  EXPECT_STREQ(text, "=x");
}

TEST(QueryTextTest, UnusedRowsMoveUp) {
  DBQuery query{};
  // Rows 0 and 2 stay empty, so row 1 moves to 0 and row 3 to 1. A field keeps its column, here 2
  // and 0.
  query.rows[1][2] = {qf::kEvent, 3, "a"};
  query.rows[3][0] = {qf::kSite, 5, "b"};
  CompactQueryRows(&query);
  EXPECT_EQ(query.rows[0][2].code, qf::kEvent);
  EXPECT_EQ(query.rows[1][0].code, qf::kSite);
  for (int row = 2; row < kQueryRows; ++row)
    for (const DBQueryField& field : query.rows[row]) EXPECT_EQ(field.op, 0);
}

// Splits a matcher's flat list: counts[row] entries belong to a row, and the next row starts right
// after them. Counts beginning 0, 2, 1 over 5, 8, -1 give {}, {5, 8}, {-1}.
std::vector<std::vector<int>> rowLists(const int* list, const int counts[kQueryRows]) {
  std::vector<std::vector<int>> rows;
  for (int row = 0; row < kQueryRows; ++row) {
    rows.emplace_back(list, list + counts[row]);
    list += counts[row];
  }
  return rows;
}

TEST(QueryTextTest, ResultMatcherReadsItsForms) {
  struct Case {
    const char* name;
    std::vector<const char*> texts;  // one row
    // The codes are 0 draw, 1 white won, 2 black won, 3 no result; a negated text lists the other
    // three. An empty list puts no condition on the row, while -1 equals no game's result, so an
    // unknown text finds nothing.
    std::vector<int> codes;
  } cases[] = {
      {"draw", {"1/2"}, {0}},
      {"white", {"1-0"}, {1}},
      {"black", {"0-1"}, {2}},
      {"no result", {"="}, {3}},
      {"not a draw", {"!1/2"}, {1, 2, 3}},
      {"not white", {"!1-0"}, {0, 2, 3}},
      {"not black", {"!0-1"}, {0, 1, 3}},
      {"any", {"!="}, {}},
      {"any ends the row", {"1-0", "!=", "0-1"}, {}},
      {"unknown", {"2-0"}, {-1}},
      {"alternatives", {"1-0", "0-1"}, {1, 2}},
  };
  for (const Case& c : cases) {
    DBQuery query{};
    for (std::size_t i = 0; i < c.texts.size(); ++i) {
      query.rows[2][i].code = qf::kResult;
      // The operator is 1 even for "!1-0", because the matcher takes the negation from the text
      // itself.
      query.rows[2][i].op = 1;
      std::snprintf(query.rows[2][i].text, kQueryTextSize, "%s", c.texts[i]);
    }
    int* list = nullptr;
    int counts[kQueryRows];
    GetFromResult(&query, &list, counts);
    // The list may stay null when no row has entries; counts then serves as a valid pointer from
    // which nothing is read.
    EXPECT_EQ(rowLists(list ? list : counts, counts)[2], c.codes) << c.name;
    EXPECT_EQ(counts[0], 0) << c.name;
    dbServices().release(list);
  }
}

class HeaderSearchTest : public dbtest::OpenBase {
 protected:
  // The games are chosen so that similar conditions part them: 80, 79 and 82 plies lie at, just
  // below and above 40 moves, and Karpov comes in two spellings and both colours. Expected game
  // numbers follow the order of these calls.
  void SetUp() override {
    OpenBase::SetUp();
    addGame({{"White", "Karpov"}, {"Black", "kasparov"}, {"Event", "Linares"}, {"Site", "Spain"}, {"Round", "3"},
             {"Date", "1992.03.01"}, {"Result", "1-0"}, {"WhiteElo", "2700"}, {"ECO", "B12"}, {"Annotator", "Ann"}},
            80);
    addGame({{"White", "KARPOV"}, {"Black", "Anand"}, {"Event", "Wijk"}, {"Result", "1/2-1/2"},
             {"WhiteElo", "2750"}, {"BlackElo", "999"}},
            79);
    addGame({{"White", "Anand"}, {"Black", "Karpov"}, {"Event", "Dortmund"}, {"Result", "0-1"},
             {"WhiteTitle", "GM"}, {"WhiteCountry", "IND"}},
            82);
    addGame({{"White", "Tal"}, {"Black", "Petrosian"}, {"Event", "Linares"}, {"Result", "*"}}, 10);
    addGame({{"White", "Karpov"}, {"Black", "Tal"}, {"Event", "Moscow"}, {"Result", "1-0"}}, 12);
    // Deletion marks the game but leaves it as number 5, so a query that includes deleted games
    // can still find it.
    ASSERT_EQ(DeleteGame(5), markgame::kDone);
  }
  // The move text ends with the value of the Result tag, or "*" without one, so that the two
  // agree.
  void addGame(const std::vector<std::pair<const char*, const char*>>& tags, int plies) {
    std::string pgn;
    const char* result = "*";
    for (const auto& [name, value] : tags) {
      pgn += std::string("[") + name + " \"" + value + "\"]\n";
      if (std::strcmp(name, "Result") == 0) result = value;
    }
    store(pgn + "\n" + dbtest::gameOfPlies(plies) + result + "\n");
  }
};

TEST_F(HeaderSearchTest, FieldsOperatorsAndRows) {
  struct Case {
    const char* name;
    std::vector<std::vector<FormField>> rows;
    std::vector<long> games;
    bool includeDeleted = false;
  } cases[] = {
      {"contains is case-sensitive", {{{qf::kWhiteName, "*arp"}}}, {1}},
      {"equal ignores case", {{{qf::kWhiteName, "=karpov"}}}, {1, 2}},
      {"plain starts with, any case", {{{qf::kWhiteName, "kar"}}}, {1, 2}},
      {"not starts with", {{{qf::kWhiteName, "!kar"}}}, {3, 4}},
      {"not contains", {{{qf::kWhiteName, "!*arp"}}}, {2, 3, 4}},
      {"not equal", {{{qf::kWhiteName, "!=karpov"}}}, {3, 4}},
      {"either colour", {{{qf::kPlayer, "karpov"}}}, {1, 2, 3}},
      {"black only", {{{qf::kBlackName, "karp"}}}, {3}},
      {"rows must all hold", {{{qf::kWhiteName, "karpov"}}, {{qf::kResult, "1-0"}}}, {1}},
      {"a column's values are alternatives",
       {{{qf::kEvent, "=Linares"}, {qf::kEvent, "=Wijk"}, {qf::kEvent, "=Nowhere"}}},
       {1, 2, 4}},
      {"not white wins", {{{qf::kResult, "!1-0"}}}, {2, 3, 4}},
      {"any result", {{{qf::kResult, "!="}}}, {1, 2, 3, 4}},
      {"no result only", {{{qf::kResult, "="}}}, {4}},
      {"unknown result text", {{{qf::kResult, "2-0"}}}, {}},
      {"Elo below, an empty Elo reads 0", {{{qf::kWhiteElo, "<2200"}}}, {3, 4}},
      {"Elo of either player", {{{qf::kElo, "<1000"}}}, {1, 2, 3, 4}},
      {"Elo 0 is taken as -1", {{{qf::kWhiteElo, "0"}}}, {}},
      {"black Elo equal", {{{qf::kBlackElo, "999"}}}, {2}},
      {"moves are twice in plies", {{{qf::kMoves, "40"}}}, {1}},
      {"more moves", {{{qf::kMoves, ">40"}}}, {3}},
      {"game number below", {{{qf::kGameNumber, "<3"}}}, {1, 2}},
      {"game number at least", {{{qf::kGameNumber, ">=3"}}}, {3, 4}},
      {"round by number", {{{qf::kRound, "3"}}}, {1}},
      {"date by its leading number", {{{qf::kDate, "1992"}}}, {1}},
      {"site contains", {{{qf::kSite, "*pai"}}}, {1}},
      {"key code", {{{qf::kKeyCode, "=B12"}}}, {1}},
      {"annotator", {{{qf::kAnnotator, "=ann"}}}, {1}},
      {"title", {{{qf::kWhiteTitle, "=GM"}}}, {3}},
      {"country", {{{qf::kWhiteCountry, "IND"}}}, {3}},
      {"nothing matches a row", {{{qf::kEvent, "=Nowhere"}}}, {}},
      {"deleted games included", {{{qf::kWhiteName, "karpov"}}}, {1, 2, 5}, true},
      {"no field in use", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(foundGames(headerQuery(c.rows, c.includeDeleted)), c.games) << c.name;
}

TEST_F(HeaderSearchTest, DeletedGamesAreNeitherTestedNorCountedAndTheEndIsReported) {
  DBQuery query = headerQuery({{{qf::kWhiteName, "karpov"}}});
  dbtest::recordedCalls().clear();
  EXPECT_EQ(SearchGameHdrs(&query, dbtest::recordCall, 0), 1);
  // Game 5 also has Karpov as White, but being deleted it is reported with match 0. Its call still
  // comes, which lets the callback see the search reach the end of the base.
  const std::vector<dbtest::CallbackCall> expected = {{1, 1, 1}, {1, 2, 2}, {0, 3, 3}, {0, 4, 4}, {0, 5, 5}};
  EXPECT_EQ(dbtest::recordedCalls(), expected);
}

TEST_F(HeaderSearchTest, StringFileMatcherListsRecordsPerRow) {
  DBQuery query = headerQuery({{{qf::kWhiteName, "x"}}, {{qf::kEvent, "=Wijk"}, {qf::kEvent, "=Linares"}},
                               {{qf::kEvent, "=Nowhere"}}});
  int* list = nullptr;
  int counts[kQueryRows];
  // Collects the event records that fit the kEvent fields of each row. Row 0 has only a White
  // field and yields no entries, meaning no condition; row 2 names an event that is not stored and
  // yields -1, which rules out every game.
  GetFromCode(&query, &list, counts, qf::kEvent, ".dbt", kEventSize, 0);
  ASSERT_NE(list, nullptr);
  const auto rows = rowLists(list, counts);
  EXPECT_TRUE(rows[0].empty());
  // Linares is one record, although games 1 and 4 both name it.
  EXPECT_EQ(rows[1].size(), 2u);  // Linares and Wijk
  EXPECT_EQ(rows[2], std::vector<int>{-1});
  dbServices().release(list);
}

TEST_F(HeaderSearchTest, AFullWidthTextIsReadToItsWidthOnly) {
  // Built by hand, because the snprintf in headerQuery would end the text with a NUL. Matching has
  // to stop at the field's width instead of running into the memory behind it.
  DBQuery query{};
  query.kind = querykind::kHeader;
  for (DBQueryField& field : query.rows[0]) {
    field.code = qf::kEvent;
    field.op = 5;
    std::memset(field.text, 'L', sizeof field.text);  // no NUL
  }
  query.rows[1][0] = {qf::kWhiteName, 6, {}};
  std::memset(query.rows[1][0].text, 'Z', sizeof query.rows[1][0].text);
  EXPECT_TRUE(foundGames(query).empty());
}

TEST_F(HeaderSearchTest, UnknownKindsReturnWithoutACallback) {
  DBQuery query{};
  query.kind = 3;
  dbtest::recordedCalls().clear();
  // The return value is the same 1 as after a finished search, so the empty record of calls is
  // what tells the two apart.
  EXPECT_EQ(SearchGameHdrs(&query, dbtest::recordCall, 0), 1);
  EXPECT_TRUE(dbtest::recordedCalls().empty());
}
}  // namespace
