// The sort index of a base of any content: the input is split into the
// eighteen files of a base, whose index block (as stored, and as built
// anew) is read by sorts of every column.
#include "database_fuzz_support.h"
#include "sort_indexes.h"

namespace {
int keepGoing(int, int, long) { return 1; }

void sortEveryColumn(const std::string& base) {
  constexpr int kGames = 40;
  int source[kGames], target[kGames];
  for (int i = 0; i < kGames; ++i) source[i] = kGames - 4 - i;  // some outside the base
  for (int column : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 100, 102, 103})
    IndexSort(base.c_str(), source, target, kGames, column, column % 2);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string base = fuzzFolder() + "/Index.dbg";
  splitIntoBase(base, data, size);
  if (OpenGamefile(base.c_str())) {
    sortEveryColumn(base);
    IndexCreateUpdate(base.c_str(), 0, 0, 0, keepGoing, 0);
    sortEveryColumn(base);
    CloseGamefile(dbEngine().HFile);
  }
  return 0;
}
