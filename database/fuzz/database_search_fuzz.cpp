// A query run against a base of any content: the input's first bytes are
// the query record (its texts put through the form's operator syntax),
// the rest the eighteen files of the base. Every kind is run: the header,
// key and position searches into a result mask, the database-moves tally
// with a request of its own.
#include <cstring>

#include "coach_moves.h"
#include "database_fuzz_support.h"
#include "database_searches.h"
#include "search_results.h"

namespace {
DBQuery queryFrom(const std::uint8_t*& data, std::size_t& size) {
  DBQuery query{};
  const std::size_t taken = std::min(size, sizeof query);
  std::memcpy(&query, data, taken);
  data += taken, size -= taken;
  if (query.kind & 0x100)
    for (auto& row : query.rows)
      for (DBQueryField& field : row) {
        char text[kQueryTextSize + 1] = {};
        std::memcpy(text, field.text, kQueryTextSize);
        field.op = ParseQueryText(field.code, text);
        std::memcpy(field.text, text, kQueryTextSize);
      }
  return query;
}

bool openBase(const std::string& base) { return OpenGamefile(base.c_str()) && OpenDatabaseDB(base.c_str()); }

void closeBase() {
  FreeGameBuffer();
  CloseDatabaseDB();
  if (dbEngine().HFile) CloseGamefile(dbEngine().HFile);
}

long storedGameCount() {
  sDBHeader header{};
  std::fseek(dbEngine().HFile, 0, SEEK_SET);
  CByteSwap::fread(&header, sizeof header, 1, dbEngine().HFile, sDBHeader_ByteSwapFunc);
  return static_cast<long>(header.gameCount);
}

void tallyMoves(DBQuery query, long games) {
  tag_DATABASEMOVE records[6] = {};
  tag_sSearchResult mask;
  ClearSearchMask(&mask, games);
  mask.coachRequest = new CoachRequest{dbEngine().HFile, true, records, 1, 6, 7, {}, false};
  query.kind = querykind::kDatabaseMoves;
  SearchGameHdrs(&query, SearchMovesCallBack, reinterpret_cast<long>(&mask));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DBQuery query = queryFrom(data, size);
  const std::string base = fuzzFolder() + "/Search.dbg";
  splitIntoBase(base, data, size);
  if (openBase(base)) {
    const long games = storedGameCount();
    for (std::int32_t kind : {querykind::kHeader, querykind::kKey, querykind::kPosition, query.kind}) {
      query.kind = kind;
      tag_sSearchResult mask;
      ClearSearchMask(&mask, games);
      if (kind != querykind::kDatabaseMoves) SearchGamesNow(&mask, &query);
      for (long item = 0; item < NumSearchItems(&mask) && item < 4; ++item) ItemToGameNr(&mask, item);
      ClearSearchMask(&mask, 0);
    }
    tallyMoves(query, games);
  }
  closeBase();
  return 0;
}
