// game_tool engine with the engine program: the records it prints and the
// monitor log it keeps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ProgramRunner.h"
#include "engine_link_test_support.h"

namespace {

// Each test runs the tool to its end through Run, then judges the captured output and the exit
// status. The log lies directly in the folder of ports_ and not in its msgports subfolder, so the
// port file count in the base TearDown does not include it.
class GameToolEngineTest : public EngineLinkTest {
 protected:
  int Run(const std::vector<std::string>& arguments, std::string& output) {
    std::vector<std::string> command{GAME_TOOL_PATH, "engine"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // Starts at -1, which no test expects, so a run that never sets the status cannot pass for one
    // of the expected 0, 1 or 2.
    int status = -1;
    EXPECT_TRUE(processhost::RunAndCapture(command, output, &status));
    return status;
  }
  std::string LogPath() const { return ports_.path() + "/monitor.log"; }
};

TEST_F(GameToolEngineTest, PrintsRecordsAndKeepsTheMonitorLog) {
  std::string output;
  const int status = Run({"--engine", QUORVIN_MT_PATH, "--seconds", "1", "--fen",
                          "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", "--log", LogPath()},
                         output);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("\nthinking ply="), std::string::npos) << output;
  const std::size_t move = output.rfind("move ");
  // Must hold before the next check, which searches from this position. The first newline after
  // the last "move " has to be the final character: in an output of 100 characters it sits at
  // index 99.
  ASSERT_NE(move, std::string::npos) << output;
  EXPECT_EQ(output.find('\n', move), output.size() - 1) << "the move is the last line";
  // Opened as bytes because the checks below look for the log's \r\n line ends.
  std::ifstream file(LogPath(), std::ios::binary);
  std::stringstream log;
  log << file.rdbuf();
  const std::string text = log.str();
  EXPECT_NE(text.find("--- Log opened: "), std::string::npos) << text;
  EXPECT_NE(text.find("<- xboard\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("<- setboard r1bqkbnr/"), std::string::npos) << text;
  EXPECT_NE(text.find("-> move "), std::string::npos) << text;
  EXPECT_NE(text.find("<- quit\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("--- Log closed: "), std::string::npos) << text;
}

TEST_F(GameToolEngineTest, RefusesBadArgumentsAndReportsAnEngineThatFails) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int status;
  };
  // Status 2 stands for arguments the tool refuses, status 1 for good arguments with an engine
  // that cannot start or reports a fatal error.
  const Case cases[] = {
      {"unknown option", {"--colour", "white"}, 2},
      {"option without value", {"--seconds"}, 2},
      {"seconds not a number", {"--seconds", "soon"}, 2},
      {"not a position", {"--fen", "this is no position"}, 2},
      {"no engine program", {"--engine", "/nonexistent/Quorvin_MT"}, 1},
      {"engine reports a fatal error", {"--engine", FakeEngine("fatal")}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string output;
    EXPECT_EQ(Run(c.arguments, output), c.status);
    EXPECT_EQ(output.find("move "), std::string::npos);
  }
}

}  // namespace
