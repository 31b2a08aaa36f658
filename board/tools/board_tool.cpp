// board_tool: the board display from the command line. Each subcommand is
// one row of the table below and lives in a file of its own.
//   board_tool SUBCOMMAND [--data DIR] [OPTIONS] ...
// --data names the data folder (by default the build's Data folder).
#include <cstring>
#include <iostream>

#include "board_tool_commands.h"
#include "board_tool_render.h"

namespace {

struct BoardToolSubcommand {
  const char* name;
  int (*run)(int argc, char** argv);  // argv[0] is the subcommand's name
  const char* usage;
};

constexpr BoardToolSubcommand kSubcommands[] = {
    {"commands", RunCommandsSubcommand,
     "commands [--fen FEN] UCI...   the display commands of each move: forward text, a tab, take-back text"},
    {"pick", runPickSubcommand, "pick --board B --pieces P [--view SIZE,ANGLE,ROTATION] [--flip]   3D boards"},
    {"render", runRenderSubcommand,
     "render --board B --pieces P [--fen FEN] [--flip] [--view SIZE,ANGLE,ROTATION] [--set KEY=VALUE]... --png FILE"},
    {"squares", runSquaresSubcommand, "squares --board B [--flip]"},
};

int Usage() {
  std::cerr << "usage: board_tool SUBCOMMAND [--data DIR] ...\n";
  for (const BoardToolSubcommand& subcommand : kSubcommands) std::cerr << "  board_tool " << subcommand.usage << "\n";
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
