// board_tool: the board display from the command line.
#include <cstring>
#include <iostream>

#include "board_tool_render.h"

namespace {

struct BoardToolSubcommand {
  const char* name;
  int (*run)(int argc, char** argv);
  const char* usage;
};

constexpr BoardToolSubcommand kSubcommands[] = {
    {"render", runRenderSubcommand,
     "render --board B --pieces P [--fen FEN] [--flip] [--set KEY=VALUE]... --png FILE [--data DIR]"},
    {"squares", runSquaresSubcommand, "squares --board B [--flip] [--data DIR]"},
};

int Usage() {
  for (const BoardToolSubcommand& subcommand : kSubcommands) std::cerr << "usage: board_tool " << subcommand.usage << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  for (const BoardToolSubcommand& subcommand : kSubcommands) {
    if (std::strcmp(argv[1], subcommand.name) == 0) return subcommand.run(argc - 1, argv + 1);
  }
  return Usage();
}
