// board_tool run as a shell user runs it: the display commands of moves
// from the initial position and from a FEN, and the answers to words it
// cannot take.
#include <gtest/gtest.h>

#include <string>

#include "command_test_support.h"

namespace {

using testcommand::quoted;
using testcommand::runCommand;

// Each move prints the commands that show it, a tab, then the commands that take it back in
// reverse. For the pawn that takes on d8 and becomes a knight, the way back puts a white pawn on
// d8, slides it to e7 and drops the black rook on d8 again.
TEST(BoardToolTest, CommandsPrintEachMovesTextsOrSayWhatIsWrong) {
  // Status 1 means a position or move was refused, 2 that the command line itself was wrong. Moves
  // before a refused one are still printed.
  struct Case {
    std::string arguments;
    int status;
    std::string output;
  } cases[] = {
      {"commands e2e4 e7e5 g1f3", 0, "Se2e4\tSe4e2\nSe7e5\tSe5e7\nKg1g3f3\tKf3g3g1\n"},
      {"commands --fen " + quoted("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1") + " e8c8 e1g1", 0,
       "Se8c8Sa8d8\tSd8a8Sc8e8\nSe1g1Sh1f1\tSf1h1Sg1e1\n"},
      {"commands --fen " + quoted("3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1") + " e7d8n", 0, "Se7d8DWNd8\tDWPd8Sd8e7DBRd8\n"},
      {"commands --data . e2e4 e2e4", 1, "Se2e4\tSe4e2\nboard_tool commands: move 2 \"e2e4\" is not legal there\n"},
      {"commands --fen " + quoted("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1") + " e2e4", 1, "does not read"},
      {"commands", 2, "board_tool commands: no moves given\n"},
      {"commands --depth 3 e2e4", 2, "board_tool commands: unknown option --depth\n"},
      {"commands e2e4 --fen", 2, "board_tool commands: --fen needs a value\n"},
      {"draw", 2, "usage: board_tool"},
  };
  for (const Case& c : cases) {
    const auto result = runCommand(std::string(QUORVIN_BOARD_TOOL) + " " + c.arguments);
    EXPECT_EQ(result.status, c.status) << c.arguments << "\n" << result.output;
    // A failing case without a final newline is searched for as a fragment, so its expected text
    // must not be empty: back() needs a character.
    if (c.status == 0 || c.output.back() == '\n')
      EXPECT_EQ(result.output, c.output) << c.arguments;
    else
      EXPECT_NE(result.output.find(c.output), std::string::npos) << c.arguments << "\n" << result.output;
  }
}

}  // namespace
