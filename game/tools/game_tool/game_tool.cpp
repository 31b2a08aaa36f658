/*
 * Collects the subcommands that static GameToolRegistration objects hand in before main runs, then
 * runs the one named by the first argument. The list is a function-local static, so it exists
 * whichever file's registrations are initialized first.
 */
#include "game_tool.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

std::vector<GameToolCommand>& commands() {
  static std::vector<GameToolCommand> registered;
  return registered;
}

int usage() {
  std::fprintf(stderr, "usage:\n");
  for (const GameToolCommand& command : commands()) std::fprintf(stderr, "%s", command.usage);
  return 2;
}

}  // namespace

GameToolRegistration::GameToolRegistration(const GameToolCommand& command) { commands().push_back(command); }

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  for (const GameToolCommand& command : commands())
    if (std::strcmp(command.name, argv[1]) == 0) return command.run(argc - 2, argv + 2);
  std::fprintf(stderr, "game_tool: no subcommand \"%s\"\n", argv[1]);
  return usage();
}
