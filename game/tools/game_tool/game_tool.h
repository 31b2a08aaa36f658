// The game model's development tool: "game_tool SUBCOMMAND ARGUMENTS...".
// Each subcommand lives in a file of its own and registers itself with one
// static GameToolRegistration.
#pragma once

struct GameToolCommand {
  const char* name;
  // The argument synopsis shown in the tool's usage, one or more lines.
  const char* usage;
  // Runs with the arguments after the subcommand's name; the exit status.
  int (*run)(int argc, char** argv);
};

class GameToolRegistration {
 public:
  explicit GameToolRegistration(const GameToolCommand& command);
};
