// The subcommands of game_tool, each in a source file of its own.
#pragma once

struct GameToolCommand {
  const char* name;
  const char* usage;  // the arguments after the name
  // Runs with the arguments after the name; the exit status.
  int (*run)(int argc, char** argv);
};

int RunEngineCommand(int argc, char** argv);

inline constexpr GameToolCommand kGameToolCommands[] = {
    {"engine", "--engine PATH [--fen FEN] [--seconds S] [--log FILE]", RunEngineCommand},
};
