// game_tool personality: a new file with the editor's defaults, and every
// field of a file shown with its corrected rating.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game_tool_test_support.h"
#include "personality.h"

namespace {

using gametooltest::quoted;
using gametooltest::runTool;

// Each test works in a folder of its own, named by test and process, so that tests running side by
// side do not meet; it is removed afterwards even when an ASSERT ends the test early.
class GameToolPersonality : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("quorvin-game-tool-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::vector<std::uint8_t> bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path folder_;
};

TEST_F(GameToolPersonality, NewWritesTheEditorsDefaults) {
  const auto made = runTool("personality new " + quoted("Tobin - 6 ans") + " " + quoted(folder_.string()));
  ASSERT_EQ(made.status, 0);
  const std::filesystem::path file = folder_ / "Tobin - 6 ans.QVP";
  EXPECT_EQ(made.output, file.string() + "\n");
  const std::vector<std::uint8_t> bytes = bytesOf(file);
  // readPersonalityRecord gets only a pointer and no length, so the size has to be right before it
  // runs.
  ASSERT_EQ(bytes.size(), kPersonalityFileSize);
  tag_PERSONALITY written;
  readPersonalityRecord(bytes.data(), written);
  tag_PERSONALITY expected;
  initNewPersonality(expected);
  EXPECT_EQ(std::memcmp(&written, &expected, sizeof written), 0);
  // The comparison above holds for any defaults that the tool and initNewPersonality share; these
  // three values pin some of them.
  EXPECT_EQ(written.type, kPersonalityUserMade);
  EXPECT_EQ(written.params[kPersonalitySearchDepth], 20);
  EXPECT_STREQ(written.bookName, "QVXK.OBK");
}

TEST_F(GameToolPersonality, ShowPrintsEveryFieldAndTheCorrectedRating) {
  tag_PERSONALITY record;
  initNewPersonality(record);
  record.rating = 2000;
  record.benchmark = 100;
  record.params[kPersonalitySearchDepth] = 99;
  // The line feed has to come out as a backslash and an n: printed raw it would split the field
  // over two lines and make the line count below 51 instead of 50.
  std::strcpy(record.biography, "two\nlines");
  std::uint8_t bytes[kPersonalityFileSize];
  writePersonalityRecord(record, bytes);
  // Both files get the same bytes, so a difference in the corrected rating comes from the file
  // name alone.
  for (const char* name : {"Strong.QVP", "Tobin - 8 ans.QVP"})
    std::ofstream(folder_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);

  // The machine's benchmark, 200, is twice the record's 100, and the rating of 2000 is expected to
  // be raised by 40.
  const auto shown = runTool("personality show " + quoted((folder_ / "Strong.QVP").string()) + " --benchmark 200");
  ASSERT_EQ(shown.status, 0);
  for (const char* line : {"version 9\n", "type 132\n", "rating 2000\n", "md 99\n", "cfd 0\n", "myQueen 90\n",
                           "bookName QVXK.OBK\n", "biography two\\nlines\n", "correctedRating 2040\n",
                           "transpositionTableBytes 524288\n"})
    EXPECT_NE(shown.output.find(line), std::string::npos) << line;
  EXPECT_EQ(std::count(shown.output.begin(), shown.output.end(), '\n'), 9 + 30 + 9 + 2);

  // The same benchmark leaves the rating at 2000 under this name; the run after it shows that
  // without --benchmark nothing is corrected either.
  const auto child = runTool("personality show " + quoted((folder_ / "Tobin - 8 ans.QVP").string()) + " --benchmark 200");
  EXPECT_NE(child.output.find("correctedRating 2000\n"), std::string::npos);
  const auto unknownMachine = runTool("personality show " + quoted((folder_ / "Strong.QVP").string()));
  EXPECT_NE(unknownMachine.output.find("correctedRating 2000\n"), std::string::npos);
}

TEST_F(GameToolPersonality, BadFilesAndArgumentsFail) {
  // One byte below the full size is already refused.
  std::ofstream(folder_ / "Short.QVP", std::ios::binary) << std::string(kPersonalityFileSize - 1, '\0');
  // Status 1 stands for a file that cannot be read, 2 for wrong arguments.
  const struct {
    const char* name;
    std::string arguments;
    int status;
  } cases[] = {
      {"short file", "personality show " + quoted((folder_ / "Short.QVP").string()), 1},
      {"missing file", "personality show " + quoted((folder_ / "None.QVP").string()), 1},
      {"bad benchmark", "personality show x --benchmark fast", 2},
      {"unknown subcommand", "bogus", 2},
  };
  for (const auto& test : cases) EXPECT_EQ(runTool(test.arguments).status, test.status) << test.name;
}

}  // namespace
