// Running the built tool and reading what it prints.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace gametooltest {

struct ToolRun {
  int status;          // the exit status
  std::string output;  // the standard output
};

inline std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Runs "game_tool ARGUMENTS" (arguments already quoted for the shell), in
// the working folder given, or the test's; the standard error stream is
// dropped, or with `withErrors` it follows the standard output.
inline ToolRun runTool(const std::string& arguments, bool withErrors = false, const std::string& folder = "") {
  const std::string command = (folder.empty() ? "" : "cd " + quoted(folder) + " && ") + "'" + GAME_TOOL + "' " +
                              arguments + (withErrors ? " 2>&1" : " 2>/dev/null");
  ToolRun run{-1, {}};
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, got);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace gametooltest
