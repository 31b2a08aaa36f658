/*
 * Plays coordinate moves such as "e2e4" one after another on a board and turns each into the text
 * that shows it and the text that takes it back. The subcommand reads its arguments, hands the FEN
 * and the moves to the line builder and prints what comes back. Board and side to move carry over,
 * so a move is judged in the position its predecessors left.
 */
#include "board_tool_commands.h"

#include <iostream>

#include "board88.h"
#include "board_arrows.h"
#include "board_tool_options.h"
#include "chess_rules.h"
#include "move_text_reading.h"
#include "opening_lines.h"

namespace {

// The initial position is set first, so an empty FEN leaves it standing with White to move; the
// move number read from a FEN is dropped.
bool ReadPosition(const std::string& fen, Board88Type& board, std::uint8_t& side, std::string& error) {
  eSetupInitialBoard(board);
  side = board88::kWhite;
  if (fen.empty()) return true;
  int moveNumber = 1;
  if (eForsytheToBoard(fen.c_str(), board, side, moveNumber) == kForsytheOk) return true;
  error = "the position \"" + fen + "\" does not read";
  return false;
}

}  // namespace

bool MoveDisplayLines(const std::string& fen, const std::vector<std::string>& moves, std::vector<std::string>& lines,
                      std::string& error) {
  Board88Type board;
  std::uint8_t side = board88::kWhite;
  if (!ReadPosition(fen, board, side, error)) return false;
  for (std::size_t index = 0; index < moves.size(); ++index) {
    CHESSMOVE move{};
    if (!findCoordinateMove(board, side, moves[index], move)) {
      error = "move " + std::to_string(index + 1) + " \"" + moves[index] + "\" is not legal there";
      return false;
    }
    // The take-back text is built from the board as it is before the move
    // (after its take-back), the forward text from the board after it.
    char backward[kMoveDisplayTextSize] = {};
    char forward[kMoveDisplayTextSize] = {};
    const Board88Type before = board;
    // The captured piece is stored in the move before either text is built, since both calls get
    // the same move.
    move.capturedPiece = eMakeMove(move, board);
    BuildMoveDisplayCmd(&move, board.cell, side, false, forward);
    BuildMoveDisplayCmd(&move, before.cell, side, true, backward);
    lines.push_back(std::string(forward) + "\t" + backward);
    side = side == board88::kWhite ? board88::kBlack : board88::kWhite;
  }
  return true;
}

int RunCommandsSubcommand(int argc, char** argv) {
  BoardToolOptions options;
  std::string error;
  if (!ReadBoardToolOptions(argc, argv, {"--fen"}, options, error)) {
    std::cerr << "board_tool commands: " << error << "\n";
    return 2;
  }
  if (options.words.empty()) {
    std::cerr << "board_tool commands: no moves given\n";
    return 2;
  }
  std::vector<std::string> lines;
  const bool read = MoveDisplayLines(options.values["--fen"], options.words, lines, error);
  // The moves before a bad one still have their lines printed; the exit code is then 1.
  for (const std::string& line : lines) std::cout << line << "\n";
  if (read) return 0;
  std::cerr << "board_tool commands: " << error << "\n";
  return 1;
}
