// game_tool convert: a saved game of an older version written again in
// version 9 and as PGN (read back by pgn-extract), and the failures the
// tool prints.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "game_files.h"
#include "game_moves.h"
#include "game_record.h"
#include "fifo_test_support.h"
#include "game_tool_test_support.h"
#include "saved_game.h"

namespace {

using gametooltest::quoted;
using gametooltest::runTool;

// A version-5 saved game: Ann against Ben, 1.e4 e5.
std::vector<std::uint8_t> version5Game() {
  // The header ends at offset 302 and 14 body bytes follow, 316 in all. Bytes not set below stay
  // zero, which also ends each name with a NUL.
  constexpr std::size_t kHeaderSize = 302;
  const std::string white = "Ann", black = "Ben", result = "1-0";
  std::vector<std::uint8_t> bytes(kHeaderSize + 14, 0);
  bytes[32] = 26;
  bytes[33] = 5;
  std::copy(white.begin(), white.end(), bytes.begin() + 34);
  std::copy(black.begin(), black.end(), bytes.begin() + 67);
  // The three characters take offsets 300 to 302, and 302 is already the first body byte: the body
  // copy below has to come after this one, so that the comment byte ends as 0.
  std::copy(result.begin(), result.end(), bytes.begin() + 300);
  // No comment, the standard start, two moves, the current move the second.
  const std::uint8_t body[] = {0, 255, 2, 0, 2, 0,
                               // e2-e4: to file 4 row 4, from file 4 row 6, no promotion (7)
                               0x24, 0x7D, 0, 0,
                               // e7-e5: to file 4 row 3, from file 4 row 1
                               0x1C, 0x73, 0, 0};
  // Six bytes come before the moves and each move takes four. The first two bytes of a move, low
  // byte first, pack to-square, from-square (six bits each, row * 8 + file) and promotion: 0x7D24
  // gives 36 (row 4, file 4), 52 (row 6, file 4) and 7.
  static_assert(sizeof body == 14);
  std::copy(std::begin(body), std::end(body), bytes.begin() + kHeaderSize);
  return bytes;
}

// Gives each test a folder of its own, in which it writes input files, runs the tool through
// convert() and reads back what the tool left. Tests name files without a folder; path() turns
// such a name into the full path.
class GameToolConvert : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("quorvin-convert-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  // remove_all deletes a symbolic link itself and does not follow it, so the device links of a
  // test go and their targets stay.
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string path(const std::string& name) const { return (folder_ / name).string(); }
  void write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream(folder_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<std::uint8_t> bytesOf(const std::string& name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  gametooltest::ToolRun convert(const std::string& in, const std::string& out) const {
    return runTool("convert " + quoted(path(in)) + " " + quoted(path(out)), true);
  }

  std::filesystem::path folder_;
};

TEST_F(GameToolConvert, AnOlderSavedGameIsWrittenInVersion9) {
  write("old.qvg", version5Game());
  const auto run = convert("old.qvg", "new.QVG");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");
  const std::vector<std::uint8_t> written = bytesOf("new.QVG");
  ASSERT_GT(written.size(), 34u);
  EXPECT_EQ(written[33], 9);

  tag_GAME* game = gameCreate(0x100, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x10, 1, 0);
  const std::string name = gameFolderForHostFolder(folder_.string()) + "\\new.QVG";
  ASSERT_EQ(LoadGameFile(name.c_str(), game), 1);
  EXPECT_STREQ(game->white.name, "Ann");
  EXPECT_STREQ(game->black.name, "Ben");
  // The saved bytes hold no title; the expected one is the input's file name without its
  // extension.
  EXPECT_STREQ(game->info.title, "old");
  EXPECT_EQ(game->result, kResultWhiteWon);
  EXPECT_EQ(gameMoveCount(game), 2);
  EXPECT_EQ(gameMoveCurrentIndex(game), 2);
  gameDestroy(game);
}

TEST_F(GameToolConvert, FailuresArePrintedAsMessageAndFile) {
  std::vector<std::uint8_t> damaged = version5Game();
  // Keeps the whole header and two of the 14 body bytes, so the file ends before the move count.
  damaged.resize(304);  // the body cut short
  write("damaged.QVG", damaged);
  write("short.QVG", {1, 2, 3});
  write("good.QVG", version5Game());
  std::filesystem::create_directory(path("folder.QVG"));
  // Opening a FIFO to read normally waits for a writer, and none comes here, so a tool that did so
  // would hang rather than fail.
  ASSERT_EQ(mkfifo(path("fifo.QVG").c_str(), 0600), 0);
  write("huge.QVG", version5Game());
  // Only the size is wrong here: the first bytes are still the good game. The constant is at least
  // 64 bits wide, since 2 << 30 (2 GiB) does not fit a 32-bit int.
  std::filesystem::resize_file(path("huge.QVG"), std::uintmax_t{2} << 30);  // sparse
  const struct {
    const char* name;
    std::string in;
    std::string out;
    std::string printed;
  } cases[] = {
      {"missing", "missing.QVG", "out.QVG", "game_tool: cannot open " + path("missing.QVG") + "\n"},
      {"too short", "short.QVG", "out.QVG", "Too short for a saved game: " + path("short.QVG") + ".\n"},
      {"damaged", "damaged.QVG", "out.QVG",
       "Not a saved game of a known version, or damaged: \"" + path("damaged.QVG") + "\".\n"},
      {"no folder for the output", "good.QVG", "none/out.QVG",
       "Cannot create the file " + path("none/out.QVG") + ".\n"},
      {"a folder", "folder.QVG", "out.QVG",
       "game_tool: cannot open " + path("folder.QVG") + " (it is not a regular file)\n"},
      {"a FIFO", "fifo.QVG", "out.QVG", "game_tool: cannot open " + path("fifo.QVG") + " (it is not a regular file)\n"},
      {"larger than any saved game", "huge.QVG", "out.QVG",
       "Not a saved game of a known version, or damaged: " + path("huge.QVG") + ".\n"},
  };
  for (const auto& failure : cases) {
    SCOPED_TRACE(failure.name);
    const auto run = convert(failure.in, failure.out);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, failure.printed);
  }
  EXPECT_FALSE(std::filesystem::exists(path("out.QVG")));
}

// A saved game or a PGN file written where a FIFO or a device (through a
// link) stands fails, and leaves it as it was.
TEST_F(GameToolConvert, AnOutputThatIsNoRegularFileIsNeverReplaced) {
  write("good.QVG", version5Game());
  ASSERT_EQ(mkfifo(path("fifo.QVG").c_str(), 0600), 0);
  ASSERT_TRUE(fifotest::MakeDeviceLink(path("device.QVG")));
  ASSERT_TRUE(fifotest::MakeDeviceLink(path("device.pgn")));
  // Counts the folder's entries, so that a temporary file left behind by a failed run shows even
  // though its name is not known.
  const auto entries = [this] { return std::distance(std::filesystem::directory_iterator(folder_), {}); };
  const auto before = entries();
  for (const char* out : {"fifo.QVG", "device.QVG", "device.pgn"}) {
    const auto run = convert("good.QVG", out);
    EXPECT_EQ(run.status, 1) << out;
    EXPECT_NE(run.output, "") << out;
  }
  EXPECT_EQ(std::filesystem::status(path("fifo.QVG")).type(), std::filesystem::file_type::fifo);
  for (const char* device : {"device.QVG", "device.pgn"}) {
    // is_symlink looks at the link itself and status() at what it leads to: together they show
    // that the link was not replaced by a file and still ends at a character device.
    EXPECT_TRUE(std::filesystem::is_symlink(path(device)));
    EXPECT_EQ(std::filesystem::status(path(device)).type(), std::filesystem::file_type::character);
  }
  EXPECT_EQ(entries(), before);
}

TEST_F(GameToolConvert, FormatsWithoutAReaderOrWriterAreUsageErrors) {
  write("game.QVG", version5Game());
  // No game.doc exists, yet the status is 2 and not the 1 of a missing file: the extension has to
  // be judged before the input is opened.
  EXPECT_EQ(convert("game.doc", "out.QVG").status, 2);
  EXPECT_EQ(convert("game.QVG", "out.doc").status, 2);
  EXPECT_EQ(runTool("convert " + quoted(path("game.QVG"))).status, 2);
}

TEST_F(GameToolConvert, ASavedGameBecomesPGNThatPgnExtractReads) {
  write("game.QVG", version5Game());
  const auto run = convert("game.QVG", "game.PGN");
  // With a known input format, status 2 leaves the PGN output as the unknown one, which depends on
  // the build, so the test is skipped instead of failed.
  if (run.status == 2) GTEST_SKIP() << "this build of the tool has no PGN writer: " << run.output;
  ASSERT_EQ(run.status, 0) << run.output;
  // pgn-extract writes the game again in its own form when it can read it.
  const std::string command = "/usr/games/pgn-extract --quiet -Wsan " + quoted(path("game.PGN")) + " 2>&1";
  std::string checked;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) checked.append(buffer, got);
    ::pclose(pipe);
  }
  EXPECT_NE(checked.find("[White \"Ann\"]"), std::string::npos) << checked;
  EXPECT_NE(checked.find("[Black \"Ben\"]"), std::string::npos) << checked;
  EXPECT_NE(checked.find("1. e4 e5 1-0"), std::string::npos) << checked;
}

}  // namespace

namespace {

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(GameToolConvert, PositionTextsBetweenFenAndAsciiBoards) {
  const std::string fen = "4k3/8/8/8/8/8/4P3/4K3 b - - 0 31";
  std::ofstream(path("in.FEN"), std::ios::binary) << fen << "\n";
  ASSERT_EQ(convert("in.FEN", "board.TXT").status, 0);
  // Eight squares of four characters and the line end make 34. The board starts with rank 8 from
  // the a-file, so the king of e8 is the fifth square.
  EXPECT_EQ(readText(path("board.TXT")).substr(0, 34), "--  --  --  --  BK  --  --  --  \r\n");
  ASSERT_EQ(convert("board.TXT", "out.FEN").status, 0);
  EXPECT_EQ(readText(path("out.FEN")), "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");  // a board names no side or number
  ASSERT_EQ(convert("in.FEN", "again.FEN").status, 0);
  EXPECT_EQ(readText(path("again.FEN")), fen);
}

TEST_F(GameToolConvert, PGNGamesAreRead) {
  std::ofstream(path("one.PGN"), std::ios::binary) << "[Event \"x\"]\n[White \"Ann\"]\n\n1. e4 e5 2. Nf3 *\n";
  ASSERT_EQ(convert("one.PGN", "one.QVG").status, 0);
  // The king on e1 cannot reach e3. The refused move stands on the third line, after "1. e4 e5 2.
  // ", which is 12 characters, so it starts at character 13.
  std::ofstream(path("bad.PGN"), std::ios::binary) << "[Event \"x\"]\n\n1. e4 e5 2. Ke3 *\n";
  const auto run = convert("bad.PGN", "bad.QVG");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("Line #:3 Char #: 13"), std::string::npos) << run.output;
}

// Every game of the self-play file, read through the index, gives the
// coordinate moves pgn-extract wrote for it.
TEST_F(GameToolConvert, PgnImportWritesEveryGameInCoordinates) {
  const std::string fixtures = QUORVIN_IMPORT_FIXTURES;
  const auto run = runTool("pgn-import " + quoted(fixtures + "/selfplay.pgn") + " --uci " + quoted(path("out.uci")), true);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.rfind("games 240 plies ", 0), 0u) << run.output;
  std::istringstream reference(readText(fixtures + "/selfplay_uci.pgn"));
  std::vector<std::string> expected;
  for (std::string line; std::getline(reference, line);) {
    if (line.empty() || line[0] == '[') continue;
    std::istringstream words(line);
    std::string moves;
    for (std::string word; words >> word;) {
      const auto square = [&word](std::size_t at) {
        return word[at] >= 'a' && word[at] <= 'h' && word[at + 1] >= '1' && word[at + 1] <= '8';
      };
      // Move numbers and results are dropped: "12." and "1-0" by length, "100." by its first
      // character. The length is tested first, so square() never reads past the word.
      if ((word.size() != 4 && word.size() != 5) || !square(0) || !square(2)) continue;
      if (!moves.empty()) moves += ' ';
      // Setting bit 0x20 makes the promotion letter lower case: "e7e8Q" becomes "e7e8q".
      moves += word.size() == 5 ? word.substr(0, 4) + static_cast<char>(word[4] | 0x20) : word;
    }
    expected.push_back(moves);
  }
  std::istringstream written(readText(path("out.uci")));
  std::vector<std::string> lines;
  for (std::string line; std::getline(written, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 240u);
  // The reference holds one move line a game.
  ASSERT_EQ(expected.size(), 240u);
  EXPECT_EQ(lines, expected);
}

}  // namespace
