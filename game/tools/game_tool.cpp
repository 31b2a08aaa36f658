// game_tool: the game model from the command line.
#include <cstdio>
#include <cstring>

#include "game_tool_commands.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage:\n");
  for (const GameToolCommand& command : kGameToolCommands) {
    std::fprintf(stderr, "  game_tool %s %s\n", command.name, command.usage);
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  for (const GameToolCommand& command : kGameToolCommands) {
    // The subcommand gets only what follows its name: for "game_tool x a b", argc is 4, so run
    // receives 2 and a pointer to "a".
    if (std::strcmp(argv[1], command.name) == 0) return command.run(argc - 2, argv + 2);
  }
  return Usage();
}
