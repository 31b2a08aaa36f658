// Shared pieces of the search tests: queries written as tables of form
// texts, games of a given length, and the game numbers a search finds.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "game_test_support.h"
#include "queries.h"
#include "search_results.h"

namespace dbtest {

// One form field: its code and the text typed into it.
struct FormField {
  int code;
  std::string text;
};
// Rows of up to three fields; the texts go through the form's operator syntax.
inline DBQuery headerQuery(const std::vector<std::vector<FormField>>& rows, bool includeDeleted = false) {
  DBQuery query{};
  query.kind = querykind::kHeader;
  query.includeDeleted = includeDeleted ? 1 : 0;
  for (std::size_t row = 0; row < rows.size(); ++row)
    for (std::size_t column = 0; column < rows[row].size(); ++column) {
      DBQueryField& field = query.rows[row][column];
      field.code = rows[row][column].code;
      std::snprintf(field.text, sizeof field.text, "%s", rows[row][column].text.c_str());
      field.op = ParseQueryText(field.code, field.text);
    }
  CompactQueryRows(&query);
  return query;
}

// Move text of a game of exactly `plies` plies (at most 100), without a
// repeated position: the start of a long self-play game.
inline std::string gameOfPlies(int plies) {
  static const std::vector<std::string> moves = [] {
    for (const std::vector<std::string>& tokens : gameTokens(QUORVIN_IMPORT_FIXTURES "/selfplay.pgn")) {
      std::vector<std::string> sans;
      for (const std::string& token : tokens)
        if (token.find('.') == std::string::npos && token != "*" && token != "1-0" && token != "0-1" &&
            token != "1/2-1/2")
          sans.push_back(token);
      if (sans.size() >= 100) return sans;
    }
    return std::vector<std::string>{};
  }();
  std::string text;
  for (int ply = 0; ply < plies && ply < static_cast<int>(moves.size()); ++ply) {
    text += moves[ply] + ' ';
  }
  return text;
}

// The game numbers the query finds in the open base, in base order.
inline std::vector<long> foundGames(const DBQuery& query) {
  tag_sSearchResult mask;
  sDBHeader header{};
  std::fseek(dbEngine().HFile, 0, SEEK_SET);
  CByteSwap::fread(&header, sizeof header, 1, dbEngine().HFile, sDBHeader_ByteSwapFunc);
  ClearSearchMask(&mask, header.gameCount);
  EXPECT_TRUE(SearchGamesNow(&mask, &query));
  std::vector<long> games;
  for (long item = 0; item < NumSearchItems(&mask); ++item) games.push_back(ItemToGameNr(&mask, item));
  ClearSearchMask(&mask, 0);
  return games;
}

// Every call a search makes to its callback.
struct CallbackCall {
  unsigned int match;
  long game, examined;
  bool operator==(const CallbackCall&) const = default;
};
inline std::vector<CallbackCall>& recordedCalls() {
  static std::vector<CallbackCall> calls;
  return calls;
}
inline int recordCall(unsigned int match, long game, long examined, long) {
  recordedCalls().push_back({match, game, examined});
  return 1;
}

}  // namespace dbtest
