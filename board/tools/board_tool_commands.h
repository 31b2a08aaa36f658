// board_tool commands [--fen FEN] UCI...: the move display commands of each
// move of a game, played from the position FEN (the initial position
// without it), one line a move: the forward text, a tab, the take-back
// text.
#pragma once

#include <string>
#include <vector>

// The lines the subcommand prints for the moves (coordinate form, "e2e4",
// "e7e8q") from the position; false, with the reason in error, for a FEN
// that does not read or a move that is not legal where it is played.
bool MoveDisplayLines(const std::string& fen, const std::vector<std::string>& moves, std::vector<std::string>& lines,
                      std::string& error);

int RunCommandsSubcommand(int argc, char** argv);
