// Sort indexes: the rank arrays and header words an index build writes, and
// every column's sort against a sort of the same texts written here.
#include <algorithm>
#include <cstring>

#include "game_reading.h"
#include "search_test_support.h"
#include "sort_indexes.h"

namespace {
using dbtest::gameOfPlies;

// Builds the sort indexes of an eight-game base and compares the sorted orders with what the
// engine shows for the games. IndexCreateUpdate writes ranks behind the base's header and
// IndexSort orders game numbers by them, so a sort needs a build first and another one after a
// game is stored. Further tests disturb that state with a stopped build, values without a rank and
// a shortened rank block.
int keepGoing(int, int, long) { return 1; }
// The user value carries the address of a counter as a long. The third call returns 0, which asks
// the build to stop.
int stopAtThird(int, int, long calls) { return ++*reinterpret_cast<int*>(calls) < 3; }

// Case-insensitive order of ASCII letters, the other bytes as they are.
int foldedCompare(const std::string& a, const std::string& b) {
  const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  for (std::size_t i = 0;; ++i) {
    // The end of a text counts as 0, so a prefix comes before the longer text: "Tal" against
    // "tale" gives 0 - 101. Texts that end together compare equal.
    const int x = i < a.size() ? fold(a[i]) : 0, y = i < b.size() ? fold(b[i]) : 0;
    if (x != y || !x) return x - y;
  }
}

class SortIndexTest : public dbtest::OpenBase {
 protected:
  void SetUp() override {
    OpenBase::SetUp();
    const char* names[] = {"karpov", "Anand", "KARPOV", "Tal", "Karpov", "anand", "Kasparov", "Zukertort"};
    const char* elos[] = {"2200", "999", "", "2700", "2200", "1500", "2850", ""};
    const char* rounds[] = {"10", "9", "2", "1.1", "10", "3", "", "2"};
    const char* events[] = {"Wijk", "linares", "Linares", "Dortmund", "", "Zurich", "wijk", "Amsterdam"};
    const char* results[] = {"1-0", "0-1", "1/2-1/2", "*", "1-0", "0-1", "*", "1/2-1/2"};
    // Site and date run against the base order, from "Site H" and 1990 down to "Site A" and 1983,
    // so an unsorted list cannot pass for a sorted one. Lengths grow from 4 to 25 plies.
    for (int i = 0; i < 8; ++i) {
      const std::string pgn = std::string("[Event \"") + events[i] + "\"]\n[Site \"Site " + char('H' - i) +
                              "\"]\n[Date \"19" + std::to_string(90 - i) + ".01.01\"]\n[Round \"" + rounds[i] +
                              "\"]\n[White \"" + names[i] + "\"]\n[Black \"" + names[7 - i] + "\"]\n[WhiteElo \"" +
                              elos[i] + "\"]\n[WhiteCountry \"" + (i % 2 ? "fra" : "GER") + "\"]\n[WhiteTitle \"" +
                              (i % 3 ? "GM" : "im") + "\"]\n[Annotator \"" + names[(i + 3) % 8] +
                              "\"]\n[Result \"" + results[i] + "\"]\n\n" + gameOfPlies(4 + i * 3) + results[i] + "\n";
      store(pgn);
    }
    ASSERT_EQ(DeleteGame(3), markgame::kDone);
    games = static_cast<int>(baseHeader().gameCount);
  }
  std::vector<int> sorted(int column, int ascending, int* result = nullptr) {
    std::vector<int> source(games), target(games);
    for (int i = 0; i < games; ++i) source[i] = games - i;  // not in base order
    const int status = IndexSort(base.c_str(), source.data(), target.data(), games, column, ascending);
    if (result) *result = status;
    EXPECT_TRUE(result || status == indexsort::kSorted) << "column " << column;
    return target;
  }
  // What the game list shows in the column, read back through the header fields.
  static std::string shown(int column, int game) {
    // GetHeaderInfo describes the game read last, so the read has to come first.
    ReadGame(game);
    static const std::map<int, int> kFieldOfColumn = {{100, 5}, {102, 5}, {103, 6}};
    const auto at = kFieldOfColumn.find(column);
    char text[600] = {};
    GetHeaderInfo(at == kFieldOfColumn.end() ? column : at->second, text, sizeof text);
    // This column is worked out from the flags; a deleted game shows D whatever its 0x10 bit says.
    // Ascending order is space, C, D.
    if (column == 21) {
      const std::uint32_t flags = dbEngine().gameHeader->flags;
      return flags & kGameDeletedFlag ? "D" : flags & 0x10 ? "C" : " ";
    }
    return text;
  }
  int games = 0;
};

TEST_F(SortIndexTest, BuildingWritesThirteenRankArraysAndTheFlags) {
  ASSERT_EQ(IndexCreateUpdate(base.c_str(), 0, 0, 0, keepGoing, 0), 0);
  const sDBHeader header = baseHeader();
  EXPECT_EQ(header.gameCount, 8u);
  EXPECT_EQ(header.storedSinceIndex, 0u);
  EXPECT_EQ(header.indexesBuilt, 1u);
  // One rank per record: file size divided by record size. The first two arrays both cover .dbj,
  // and the last has a fixed 3 entries.
  const std::size_t expectedCounts[kRankArrays] = {
      fileSize(".dbj") / 48, fileSize(".dbj") / 48, fileSize(".dbc") / 64,  fileSize(".dbo") / 64,
      fileSize(".dbt") / 64, fileSize(".dbl") / 128, fileSize(".dbr") / 12, fileSize(".dbf") / 8,
      fileSize(".dbd") / 20, fileSize(".dbn") / 256, fileSize(".dba") / 256, fileSize(".dbe") / 5, 3};
  const std::vector<unsigned char> bytes = dbtest::fileBytes(base);
  // The arrays follow the header without gaps, in the order of rankCounts, so the offset must end
  // exactly at the file's size.
  std::size_t offset = sizeof(sDBHeader);
  for (int i = 0; i < kRankArrays; ++i) {
    EXPECT_EQ(header.rankCounts[i], expectedCounts[i]) << "array " << i;
    std::vector<std::uint32_t> ranks(header.rankCounts[i]);
    ASSERT_LE(offset + ranks.size() * 4, bytes.size());
    std::memcpy(ranks.data(), bytes.data() + offset, ranks.size() * 4);
    offset += ranks.size() * 4;
    // Sorted ranks must read 0, 1, 2 and so on: 2, 0, 1 passes, while 0, 0, 2 shows a duplicate
    // and a gap.
    std::sort(ranks.begin(), ranks.end());
    for (std::size_t r = 0; r < ranks.size(); ++r) EXPECT_EQ(ranks[r], r) << "array " << i << " is a permutation";
  }
  EXPECT_EQ(offset, bytes.size());
}

TEST_F(SortIndexTest, EveryColumnSortsLikeItsTextsOrNumbers) {
  ASSERT_EQ(IndexCreateUpdate(base.c_str(), 0, 0, 0, keepGoing, 0), 0);
  const int textColumns[] = {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 17, 18, 21, 100, 102, 103};
  for (int column : textColumns)
    for (int ascending : {1, 0}) {
      const std::vector<int> order = sorted(column, ascending);
      for (int i = 1; i < games; ++i) {
        // Comparing neighbours is enough to prove the whole order, and games with equal texts may
        // stand either way round.
        const int step = foldedCompare(shown(column, order[i - 1]), shown(column, order[i]));
        EXPECT_TRUE(ascending ? step <= 0 : step >= 0)
            << "column " << column << (ascending ? " up" : " down") << " at " << i << ": "
            << shown(column, order[i - 1]) << " / " << shown(column, order[i]);
      }
    }
  for (int column : {3, 19, 20})
    for (int ascending : {1, 0}) {
      const std::vector<int> order = sorted(column, ascending);
      // Rounds by rank: smaller first when ascending; game number and moves: larger first.
      const bool smallerFirst = column == 3 ? ascending : !ascending;
      for (int i = 1; i < games; ++i) {
        // atol reads round "1.1" as 1 and an empty round as 0, so the check covers whole numbers
        // and no finer order.
        const long a = std::atol(shown(column, order[i - 1]).c_str()), b = std::atol(shown(column, order[i]).c_str());
        EXPECT_TRUE(smallerFirst ? a <= b : a >= b) << "column " << column << " at " << i;
      }
    }
  EXPECT_EQ(sorted(19, 1).front(), 8) << "the highest game number first";
}

TEST_F(SortIndexTest, EloAsTextAndNamesDifferingInCaseAreNeighbours) {
  ASSERT_EQ(IndexCreateUpdate(base.c_str(), 0, 0, 0, keepGoing, 0), 0);
  const std::vector<int> byElo = sorted(9, 1);
  const auto place = [&](const std::vector<int>& order, int game) {
    return std::find(order.begin(), order.end(), game) - order.begin();
  };
  EXPECT_LT(place(byElo, 1), place(byElo, 2)) << "\"999\" sorts after \"2200\"";
  const std::vector<int> byWhite = sorted(5, 1);
  // Games 1, 3 and 5 differ in White's name by case alone. Three places that span 2 are
  // consecutive, in whichever order.
  std::vector<long> karpovPlaces = {place(byWhite, 1), place(byWhite, 3), place(byWhite, 5)};
  std::sort(karpovPlaces.begin(), karpovPlaces.end());
  EXPECT_EQ(karpovPlaces.back() - karpovPlaces.front(), 2);
  EXPECT_NE(sorted(5, 0), byWhite);
}

TEST_F(SortIndexTest, NotIndexedAndChangedAreReported) {
  int result = 0;
  sorted(5, 1, &result);
  EXPECT_EQ(result, indexsort::kNotIndexed);
  ASSERT_EQ(IndexCreateUpdate(base.c_str(), 0, 0, 0, keepGoing, 0), 0);
  sorted(19, 1, &result);
  EXPECT_EQ(result, indexsort::kSorted) << "the first sort by game number";
  // This game comes after the build, so the index is stale for the whole base, and even the sort
  // by game number is refused.
  store("[White \"New\"]\n[Result \"*\"]\n\n1. e4 *\n");
  for (int column : {5, 19}) {
    sorted(column, 1, &result);
    EXPECT_EQ(result, indexsort::kOutOfDate);
  }
  // Column 13 has no order, but the state of the index is tested first; the column's own status
  // shows once the index is rebuilt.
  sorted(13, 1, &result);
  EXPECT_EQ(result, indexsort::kOutOfDate);
  ASSERT_EQ(IndexCreateUpdate(base.c_str(), 0, 0, 0, keepGoing, 0), 0);
  ++games;
  sorted(13, 1, &result);
  EXPECT_EQ(result, indexsort::kNoBase) << "a column without an order";
}

TEST_F(SortIndexTest, AProgressStopWritesNothing) {
  const std::vector<unsigned char> before = dbtest::fileBytes(base);
  int calls = 0;
  EXPECT_EQ(IndexCreateUpdate(base.c_str(), 0, 0, 0, stopAtThird, reinterpret_cast<long>(&calls)), 1);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(dbtest::fileBytes(base), before);
}

TEST_F(SortIndexTest, ValuesBeyondTheirRankArraySortLast) {
  ASSERT_EQ(IndexCreateUpdate(base.c_str(), 0, 0, 0, keepGoing, 0), 0);
  sGameHeader header;
  std::FILE* headers = dbEngine().HGame;
  std::fseek(headers, 4 * sizeof header, SEEK_SET);
  CByteSwap::fread(&header, sizeof header, 1, headers, sGameHeader_ByteSwapFunc);
  // Game 5 now points at records that have no rank. It must come last in both directions, so a
  // missing rank cannot simply count as a very large one, which a descending sort would put first.
  header.event = 99999;
  header.white = 0x7fffffff;
  // The read moved the position past this header, and a stream needs a new seek between reading
  // and writing.
  std::fseek(headers, 4 * sizeof header, SEEK_SET);
  CByteSwap::fwrite(&header, sizeof header, 1, headers, sGameHeader_ByteSwapFunc);
  std::fflush(headers);
  for (int column : {1, 5, 7})
    for (int ascending : {1, 0}) EXPECT_EQ(sorted(column, ascending).back(), 5) << "column " << column;
}

TEST_F(SortIndexTest, ABlockShorterThanItsCountsIsNoIndex) {
  ASSERT_EQ(IndexCreateUpdate(base.c_str(), 0, 0, 0, keepGoing, 0), 0);
  std::vector<unsigned char> bytes = dbtest::fileBytes(base);
  closeBase();
  // Eight bytes are two ranks, taken from the three of the last array. Column 21 loses its index,
  // while the arrays for columns 1 and 5 are still whole and keep sorting.
  bytes.resize(bytes.size() - 8);
  dbtest::writeBytes(base, bytes);
  ASSERT_TRUE(openBase());
  int result = 0;
  for (int column : {1, 5, 21}) {
    sorted(column, 1, &result);
    EXPECT_EQ(result, column == 21 ? indexsort::kNotIndexed : indexsort::kSorted) << column;
  }
}
}  // namespace
