/*
 * Runs the command-line drill tool as a separate process and judges it by its exit status, its
 * standard output and, for records, the file it leaves. Each test passes an argument string to one
 * helper that gathers the lines and the status, then reads positions back through the library's
 * own FEN reader. Throughout, status 0 goes with a finished command, 1 with accepted arguments
 * that led to no output, and 2 with refused arguments. Runs repeated with one seed must print the
 * same lines.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "drill_builder.h"
#include "drill_checks.h"
#include "drill_records.h"
#include "game_status.h"
#include "move_text_reading.h"

namespace {

// A status of -1 means that no exit status was obtained; no real one can equal it, since those run
// from 0 to 255.
struct ToolRun {
  int status = -1;
  std::vector<std::string> lines;
};

// The tool run with the arguments, in the working folder given or the test's.
ToolRun runDrillTool(const std::string& arguments, const std::string& folder = "") {
  ToolRun run;
  // A shell reads this string: the quotes keep paths with spaces whole, and && stops the tool from
  // running when the folder can't be entered. Error text is dropped, so tests see only the status
  // and standard output.
  const std::string command =
      (folder.empty() ? "" : "cd '" + folder + "' && ") + "'" + DRILL_TOOL + "' " + arguments + " 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[512];
  // fgets takes at most 511 characters here, so a longer line would arrive as several entries.
  while (std::fgets(buffer, sizeof buffer, pipe)) {
    std::string line = buffer;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    run.lines.push_back(line);
  }
  // pclose waits for the process to end and returns a wait status, which must be unpacked before
  // an exit with 2 reads as 2.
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
    // Two squares such as e2e4 make four characters, with nothing after them: a tab at index 40
    // needs a line of 45.
    EXPECT_EQ(line.size() - tab - 1, 4u) << line;
  }
  // This run leaves out --check, so the option must not change what is printed.
  EXPECT_EQ(runDrillTool("build --kind 3 --piece 5 --count 4 --seed 8").lines, run.lines) << "a seed repeats its positions";
}

TEST(DrillTool, BadArgumentsAndGivenUpBuildsAreReported) {
  // Each string breaks one rule: nothing given, options missing, a kind, piece, count or seed out
  // of range, or a --colour added to an otherwise complete call.
  for (const char* arguments : {"", "build", "build --kind 8 --piece 1 --count 1 --seed 1",
                                "build --kind 3 --piece 0 --count 1 --seed 1", "build --kind 3 --piece 1 --count 0 --seed 1",
                                "build --kind 3 --piece 1 --count 1", "build --kind 3 --piece 1 --count 1 --seed -4",
                                "build --kind 3 --piece 1 --count 1 --seed 1 --colour 2"})
    EXPECT_EQ(runDrillTool(arguments).status, 2) << arguments;
  // These arguments are in range, but the build yields nothing, so the status is 1 rather than 2.
  const ToolRun knightPin = runDrillTool("build --kind 7 --piece 4 --count 2 --seed 1");
  EXPECT_EQ(knightPin.status, 1);
  EXPECT_TRUE(knightPin.lines.empty());
}

// One FEN a line, White to move, legal, repeated by its seed.
TEST(DrillTool, ExercisePositions) {
  const std::string arguments = std::string("exercise --kind 4 --count 5 --seed 3 --tables '") + EXERCISE_TABLES + "'";
  const ToolRun run = runDrillTool(arguments);
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.lines.size(), 5u);
  for (const std::string& fen : run.lines) {
    Board88Type board{};
    std::uint8_t side = 0;
    int moveNumber = 0;
    ASSERT_EQ(eForsytheToBoard(fen.c_str(), board, side, moveNumber), 0) << fen;
    EXPECT_EQ(side, board88::kWhite);
    EXPECT_EQ(gameStatusBoardIllegal(&board), 0u) << fen;
  }
  EXPECT_EQ(runDrillTool(arguments).lines, run.lines);
  for (const char* bad : {"exercise --kind 9 --count 1 --seed 1", "exercise --kind 1 --count 1"})
    EXPECT_EQ(runDrillTool(bad).status, 2) << bad;
}

// The tables folder as a shell user gives it, with or without its final
// "/"; a folder without the kind's tables, or no folder at all, is an error.
TEST(DrillTool, ExerciseTablesFolderWithoutItsSlashAndWithoutTables) {
  std::string folder = EXERCISE_TABLES;
  // Guards the pop_back below, which would otherwise cut a letter off the folder's name.
  ASSERT_EQ(folder.back(), '/');
  const std::string common = "exercise --kind 4 --count 3 --seed 5 --tables '";
  const ToolRun withSlash = runDrillTool(common + folder + "'");
  ASSERT_EQ(withSlash.status, 0);
  folder.pop_back();
  EXPECT_EQ(runDrillTool(common + folder + "'").lines, withSlash.lines);
  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto empty = std::filesystem::temp_directory_path() / ("quorvin-no-tables-" + std::to_string(::getpid()));
  std::filesystem::create_directory(empty);
  const ToolRun none = runDrillTool(common + empty.string() + "'");
  EXPECT_EQ(none.status, 1);
  EXPECT_TRUE(none.lines.empty());
  EXPECT_EQ(runDrillTool(common + (empty / "missing").string() + "'").status, 1);
  std::filesystem::remove(empty);
}

// The steps share one file and depend on their order. Ann's 90 seconds open entry 2 3, Bob's equal
// 90 and slower 120 leave it alone, and his 89 replaces it. Cy's 300 is a best because 2 4 is an
// entry of its own.
TEST(DrillTool, RecordAppliesTheEndOfDrillRule) {
  const auto path = std::filesystem::temp_directory_path() / ("quorvin-tool-" + std::to_string(::getpid()) + ".rec");
  // A file left by an earlier run with the same process id would turn the first "best" into
  // "kept".
  std::filesystem::remove(path);
  const std::string file = "'" + path.string() + "' ";
  const struct {
    const char* arguments;
    const char* answer;
  } steps[] = {{"2 3 Ann 90", "best"}, {"2 3 Bob 90", "kept"}, {"2 3 Bob 120", "kept"},
               {"2 3 Bob 89", "best"}, {"2 4 Cy 300", "best"}};
  for (const auto& step : steps) {
    const ToolRun run = runDrillTool("record " + file + step.arguments);
    EXPECT_EQ(run.status, 0) << step.arguments;
    EXPECT_EQ(run.lines, std::vector<std::string>{step.answer}) << step.arguments;
  }
  EXPECT_EQ(std::filesystem::file_size(path), 1440u);
  DrillRecords records;
  std::string error;
  ASSERT_TRUE(loadDrillRecords(path.string(), records, error));
  EXPECT_EQ(records.entry(2, 3)->name, "Bob");
  EXPECT_EQ(records.entry(2, 3)->seconds, 89u);
  // In turn: no seconds, a first number too high, a second number too low, and seconds that are
  // not a number.
  for (const char* bad : {"2 3 Ann", "8 1 Ann 5", "2 0 Ann 5", "2 3 Ann x"})
    EXPECT_EQ(runDrillTool("record " + file + bad).status, 2) << bad;
  std::filesystem::remove(path);
}

TEST(DrillTool, MemoryPositions) {
  const std::string games = std::string(TEACHING_FIXTURES) + "/classic_games.pgn";
  for (const char* level : {"1", "2", "3"}) {
    const std::string arguments = std::string("memory --level ") + level + " --seed 7 --pgn '" + games + "'";
    const ToolRun run = runDrillTool(arguments);
    ASSERT_EQ(run.status, 0) << arguments;
    ASSERT_EQ(run.lines.size(), 1u);
    Board88Type board{};
    std::uint8_t side = 0;
    int moveNumber = 0;
    EXPECT_EQ(eForsytheToBoard(run.lines[0].c_str(), board, side, moveNumber), 0) << run.lines[0];
    EXPECT_EQ(runDrillTool(arguments).lines, run.lines);
    // Run from inside the fixtures folder, the bare file name must lead to the same game file and
    // so to the same position.
    const std::string relative = std::string("memory --level ") + level + " --seed 7 --pgn classic_games.pgn";
    EXPECT_EQ(runDrillTool(relative, TEACHING_FIXTURES).lines, run.lines) << "a path relative to the working folder";
  }
  // A file that can't be opened gives 1, while a level outside 1 to 3 gives 2.
  EXPECT_EQ(runDrillTool("memory --level 3 --seed 1 --pgn /nonexistent/classic.pgn").status, 1);
  EXPECT_EQ(runDrillTool("memory --level 4 --seed 1 --pgn x.pgn").status, 2);
}

}  // namespace
