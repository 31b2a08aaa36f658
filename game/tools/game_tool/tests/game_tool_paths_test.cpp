// Paths as a shell user gives them: relative to the working folder, also
// for folders of personalities; a personality that is not there is an
// error, not a game played by another one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "game_tool_test_support.h"

using gametooltest::runTool;

namespace {

class GameToolPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("quorvin_game_tool_paths_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "sub");
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

struct RelativeRun {
  const char* arguments;
  int status;
  const char* printed;  // a text the output holds
  const char* made;     // a file the run leaves, relative to the folder; empty for none
};

// Run in order, each after the ones before it.
const RelativeRun kRuns[] = {
    {"personality new Anna sub", 0, "sub/Anna.QVP", "sub/Anna.QVP"},
    {"personality show sub/Anna.QVP", 0, "banner", ""},
    {"play --engine missing-engine --personalities sub --white Anna --black Nobody", 1,
     "no personality Nobody in sub", ""},
};

TEST_F(GameToolPaths, RelativePathsStartFromTheWorkingFolder) {
  for (const RelativeRun& run : kRuns) {
    const gametooltest::ToolRun ran = runTool(run.arguments, true, folder_.string());
    const std::string& output = ran.output;
    EXPECT_EQ(ran.status, run.status) << run.arguments << "\n" << output;
    EXPECT_NE(output.find(run.printed), std::string::npos) << run.arguments << "\n" << output;
    EXPECT_EQ(output.find("no personality Anna"), std::string::npos) << output;
    if (*run.made) {
      EXPECT_TRUE(std::filesystem::exists(folder_ / run.made)) << run.arguments;
    }
  }
}

}  // namespace
