// The game-start index of PGN files: tag lines, game starts with their byte
// offsets and line numbers over every kind of line end, sidecar indexes and
// the errors.
#include "pgn_game_index.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>


namespace {

class PgnGameIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("quorvin-pgn-index-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    DoneWithPreppedPGNFile();
    std::filesystem::remove_all(folder_);
  }

  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = (folder_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Prepares the file and gives every game's offset.
  std::vector<long long> offsetsOf(const std::string& path) {
    int count = -1;
    EXPECT_EQ(PrepMultiplePGNFileForImportAllAtOnce(path.c_str(), &count), 0);
    std::vector<long long> offsets;
    for (int n = 1; n <= count; ++n) offsets.push_back(GetPGNGameFileposFromHeader(n));
    return offsets;
  }

  std::filesystem::path folder_;
};

const std::string kTwoGames =
    "[Event \"A\"]\n[White \"x\"]\n\n1. e4 e5 1-0\n\n\n[Event \"B\"]\n[Site \"y\"]\n\n1. d4 *\n";

TEST_F(PgnGameIndexTest, TagLines) {
  const struct {
    const char* text;
    bool tag;
  } cases[] = {
      {"[Event \"A\"]", true},    {"  [Event \"A\"]\r", true}, {"[Ev \"\"]", true},   {"[E \"A\"]", true},
      {"[Event \"A\" ]", false},  {"[Event A]", false},         {"[\"A\"]", false},   {"[Ev\"x\"]", true},
      {"[Ev\"]", false},          {"Event \"A\"]", false},      {"[\"\"]xx\"]", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(TextIsHeader(c.text), c.tag) << c.text;
}

TEST_F(PgnGameIndexTest, SidecarIndexNames) {
  EXPECT_EQ(PGNSidecarIndexPath("/data/games.pgn"), "/data/games.IDX");
  EXPECT_EQ(PGNSidecarIndexPath("/data/my.games/Games"), "/data/my.games/Games.idx");
  EXPECT_EQ(PGNSidecarIndexPath("a.b.pgn"), "a.b.IDX");
}

TEST_F(PgnGameIndexTest, GamesStartAtTheirFirstTagLines) {
  const std::string path = write("two.pgn", kTwoGames);
  const std::vector<long long> offsets = offsetsOf(path);
  ASSERT_EQ(offsets.size(), 2u);
  EXPECT_EQ(offsets[0], 0);
  EXPECT_EQ(offsets[1], static_cast<long long>(kTwoGames.find("[Event \"B\"]")));
  EXPECT_EQ(GetPGNGameFileposFromHeader(0), -1);
  EXPECT_EQ(GetPGNGameFileposFromHeader(3), -1);
}

TEST_F(PgnGameIndexTest, EveryKindOfLineEnd) {
  for (const std::string end : {"\r\n", "\r", "\n\r"}) {
    std::string text = kTwoGames;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + end.size()))
      text.replace(at, 1, end);
    const std::vector<long long> offsets = offsetsOf(write("ends.pgn", text));
    ASSERT_EQ(offsets.size(), 2u);
    EXPECT_EQ(offsets[1], static_cast<long long>(text.find("[Event \"B\"]")));
  }
}

// Games written without tags start at their move text; a game's move text
// ends at its result token (not one inside a comment), or at a tag line.
TEST_F(PgnGameIndexTest, GamesWithoutTagsStartAtTheirMoveText) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> starts;  // the text each game starts with
  } cases[] = {
      {"move text alone", "1. e4 e5\n% [Event \"x\"]\n", {"1. e4"}},
      {"blank and escape lines only", "\n% 1. e4\n  \n", {}},
      {"two untagged games", "1. e4 e5 *\n\n1. d4 d5 1-0\n", {"1. e4", "1. d4"}},
      {"untagged after tagged", "[Event \"A\"]\n\n1. e4 { 1-0 } e5\n1/2-1/2\n\ne4 e5 *\n", {"[Event", "e4 e5"}},
      {"comment over lines with a result in it", "1. e4 {a\n* 0-1\n} e5 *\n{pre} 1. c4 *\n", {"1. e4", "{pre}"}},
      {"result after a line comment", "1. e4 ; 1-0\ne5 0-1\nd4\n", {"1. e4", "d4"}},
      {"tag line ends a game without result", "1. e4\n[Event \"B\"]\n\n1. d4 *\n", {"1. e4", "[Event"}},
  };
  for (const auto& c : cases) {
    const std::vector<long long> offsets = offsetsOf(write("plain.pgn", c.text));
    ASSERT_EQ(offsets.size(), c.starts.size()) << c.name;
    for (std::size_t i = 0; i < offsets.size(); ++i)
      EXPECT_EQ(c.text.substr(static_cast<std::size_t>(offsets[i]), c.starts[i].size()), c.starts[i]) << c.name;
  }
}

// A long line is one line: no part of it can pass for a tag line (it is
// move text of a game without tags), and the lines after it keep their true
// numbers.
TEST_F(PgnGameIndexTest, LongLineIsOneLineAndNoTagLine) {
  const std::string text = std::string(5000, 'x') + "[Event \"A\"]\n1. e4\n\n[Event \"B\"]\n\n1. d4\n";
  const std::string path = write("long.pgn", text);
  EXPECT_EQ(offsetsOf(path), (std::vector<long long>{0, static_cast<long long>(text.find("[Event \"B\"]"))}));
  EXPECT_EQ(CountPGNIndexLines(path.c_str()), 6);
}

// A line longer than any game needs is held only up to the bound (a file
// of one huge line must not cost its size in memory); it still counts as
// one line and the next line starts where it should.
TEST_F(PgnGameIndexTest, AHugeLineIsHeldOnlyUpToTheBound) {
  const std::size_t huge = 3 * PGNTextLines::kHeldLineLimit;
  const std::string path = write("huge.pgn", std::string(huge, 'x') + "\r\n[Event \"B\"]\n");
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  PGNTextLines lines(file, 0);
  std::string line;
  ASSERT_TRUE(lines.next(line));
  EXPECT_EQ(line.size(), PGNTextLines::kHeldLineLimit);
  EXPECT_TRUE(lines.lineCut());
  EXPECT_EQ(lines.position(), static_cast<long long>(huge + 2));
  ASSERT_TRUE(lines.next(line));
  EXPECT_EQ(line, "[Event \"B\"]");
  EXPECT_FALSE(lines.lineCut());
  std::fclose(file);
}

TEST_F(PgnGameIndexTest, FifoIsRefusedWithoutWaiting) {
  const std::string path = (folder_ / "pipe.pgn").string();
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  int count = 0;
  EXPECT_EQ(PrepMultiplePGNFileForImportAllAtOnce(path.c_str(), &count), kPGNErrorCannotOpen);
}

TEST_F(PgnGameIndexTest, PreparedLineByLine) {
  const std::string path = write("steps.pgn", kTwoGames);
  int count = -1;
  EXPECT_EQ(PrepMultiplePGNFileForImportLineAtATime(path.c_str(), &count, 0), kPGNPrepareContinue);
  int steps = 0;
  int result = kPGNPrepareContinue;
  while ((result = PrepMultiplePGNFileForImportLineAtATime(path.c_str(), &count, 1)) == kPGNPrepareContinue) {
    ++steps;
    // A lookup between steps does not disturb the index being written.
    if (count > 0) {
      EXPECT_EQ(GetPGNGameFileposFromHeader(1), 0);
    }
  }
  EXPECT_EQ(result, kPGNPrepareComplete);
  EXPECT_EQ(steps, 10);  // one step a line
  EXPECT_EQ(count, 2);
  EXPECT_EQ(GetPGNGameFileposFromHeader(2), static_cast<long long>(kTwoGames.find("[Event \"B\"]")));
}

// The number of the line (lines ended by LF) at an offset.
std::uint32_t lineAt(const std::string& text, long long offset) {
  const auto end = text.begin() + std::min<long long>(offset, static_cast<long long>(text.size()));
  return 1 + static_cast<std::uint32_t>(std::count(text.begin(), end, '\n'));
}

// Sidecar records of the offsets with the lines of the text at them, the
// lines moved by the shifts given.
std::string sidecarOf(const std::string& text, const std::vector<long long>& offsets,
                      const std::vector<std::uint32_t>& shifts = {}) {
  std::string records(8 * offsets.size(), '\0');
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    const std::uint32_t shift = i < shifts.size() ? shifts[i] : 0;
    storePGNIndexRecord({static_cast<std::uint32_t>(offsets[i]), lineAt(text, offsets[i]) + shift},
                        reinterpret_cast<std::uint8_t*>(&records[8 * i]));
  }
  return records;
}

TEST_F(PgnGameIndexTest, MatchingSidecarIsUsed) {
  const long long second = static_cast<long long>(kTwoGames.find("[Event \"B\"]"));
  const std::string path = write("games.pgn", kTwoGames);
  write("games.IDX", sidecarOf(kTwoGames, {0, second}) + "torn");  // a torn record at the end counts for nothing
  EXPECT_EQ(offsetsOf(path), (std::vector<long long>{0, second}));
}

// A sidecar that does not belong to the file is not used: the index is
// built from the file instead.
TEST_F(PgnGameIndexTest, StaleSidecarIsReplacedByABuiltIndex) {
  const long long second = static_cast<long long>(kTwoGames.find("[Event \"B\"]"));
  const std::string third = "\n[Event \"C\"]\n\n1. c4 *\n";
  const struct {
    const char* name;
    std::string text;
    std::vector<long long> sidecar;
    std::vector<std::uint32_t> lineShifts;
  } cases[] = {
      {"game appended after the sidecar was made", kTwoGames + third, {0, second}, {}},
      {"offsets not increasing", kTwoGames, {second, 0}, {}},
      {"offset inside a line", kTwoGames, {0, second + 1}, {}},
      {"offset at a move line", kTwoGames, {0, static_cast<long long>(kTwoGames.find("1. d4"))}, {}},
      {"offset beyond the file", kTwoGames, {0, second, 0x01020304}, {}},
      {"empty sidecar of a file with games", kTwoGames, {}, {}},
      {"line number one short", kTwoGames, {0, second}, {0, 0xFFFFFFFFu}},
      {"line number at the top of the counter", kTwoGames, {0, second}, {0, 0x7FFFFFFFu - 7}},
  };
  for (const auto& c : cases) {
    const std::string path = write("stale.pgn", c.text);
    write("stale.IDX", sidecarOf(c.text, c.sidecar, c.lineShifts));
    std::vector<long long> expected = {0, second};
    if (c.text.size() > kTwoGames.size()) expected.push_back(static_cast<long long>(c.text.find("[Event \"C\"]")));
    EXPECT_EQ(offsetsOf(path), expected) << c.name;
  }
}

TEST_F(PgnGameIndexTest, RecordsAreLittleEndian) {
  std::uint8_t bytes[kPGNIndexRecordSize];
  storePGNIndexRecord({0x11223344, 0x55667788}, bytes);
  const std::uint8_t expected[kPGNIndexRecordSize] = {0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55};
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 8), std::vector<std::uint8_t>(expected, expected + 8));
  const PGNIndexType record = loadPGNIndexRecord(expected);
  EXPECT_EQ(record.offset, 0x11223344u);
  EXPECT_EQ(record.line, 0x55667788u);
}

TEST_F(PgnGameIndexTest, Errors) {
  int count = 0;
  EXPECT_EQ(PrepMultiplePGNFileForImportAllAtOnce((folder_ / "missing.pgn").c_str(), &count), kPGNErrorCannotOpen);
  EXPECT_EQ(PrepMultiplePGNFileForImportAllAtOnce("", &count), kPGNErrorCannotOpen);
  EXPECT_EQ(PrepMultiplePGNFileForImportLineAtATime("x", &count, 1), kPGNErrorNotPrepared);
  const std::string path = write("folder.pgn", kTwoGames);
  std::filesystem::create_directory(folder_ / "folder.IDX");
  EXPECT_EQ(GetPGNGameFileposFromHeader(1), -1);
  EXPECT_EQ(PrepMultiplePGNFileForImportAllAtOnce(path.c_str(), &count), 0);  // a folder is no sidecar
  EXPECT_EQ(count, 2);
}

}  // namespace
