#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "drill_builder.h"
#include "drill_checks.h"
#include "move_text_reading.h"

namespace {

struct ToolRun {
  int status = -1;
  std::vector<std::string> lines;
};

ToolRun runDrillTool(const std::string& arguments) {
  ToolRun run;
  const std::string command = std::string("'") + DRILL_TOOL + "' " + arguments + " 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) {
    std::string line = buffer;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    run.lines.push_back(line);
  }
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Each line: a FEN with White to move and no castling, a tab, the solution
// in coordinates, which is a legal white move of that position.
TEST(DrillTool, PrintsOnePositionALineWithItsSolution) {
  const ToolRun run = runDrillTool("build --kind 3 --piece 5 --count 4 --seed 8 --check");
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.lines.size(), 4u);
  for (const std::string& line : run.lines) {
    const std::size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    const std::string fen = line.substr(0, tab);
    EXPECT_NE(fen.find(" w - - "), std::string::npos) << fen;
    Board88Type board{};
    std::uint8_t side = 0;
    int moveNumber = 0;
    ASSERT_EQ(eForsytheToBoard(fen.c_str(), board, side, moveNumber), 0) << fen;
    EXPECT_EQ(line.size() - tab - 1, 4u) << line;
  }
  EXPECT_EQ(runDrillTool("build --kind 3 --piece 5 --count 4 --seed 8").lines, run.lines) << "a seed repeats its positions";
}

TEST(DrillTool, BadArgumentsAndGivenUpBuildsAreReported) {
  for (const char* arguments : {"", "build", "build --kind 8 --piece 1 --count 1 --seed 1",
                                "build --kind 3 --piece 0 --count 1 --seed 1", "build --kind 3 --piece 1 --count 0 --seed 1",
                                "build --kind 3 --piece 1 --count 1", "build --kind 3 --piece 1 --count 1 --seed -4",
                                "build --kind 3 --piece 1 --count 1 --seed 1 --colour 2"})
    EXPECT_EQ(runDrillTool(arguments).status, 2) << arguments;
  const ToolRun knightPin = runDrillTool("build --kind 7 --piece 4 --count 2 --seed 1");
  EXPECT_EQ(knightPin.status, 1);
  EXPECT_TRUE(knightPin.lines.empty());
}

}  // namespace
