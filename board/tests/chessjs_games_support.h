// chess.js's seeded random games for the board's program tests: the
// typed-games script run with node in a work folder of the chess.js
// installation, and the FEN fields the tests compare.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "command_test_support.h"

namespace chessjsgames {

// What `node typed_games.mjs ARGUMENTS` prints, run in the work folder
// `work` of the chess.js installation; empty (with a failure) when it
// cannot run.
inline std::string GamesText(const std::string& work, const std::string& arguments) {
  using testcommand::quoted;
  using testcommand::runCommand;
  const auto folder = runCommand("bash " + quoted(std::string(CHESSJS_SOURCES) + "/chessjs_work.sh") + " " +
                                 quoted(CHESSJS_FOLDER) + " " + work);
  EXPECT_EQ(folder.status, 0) << folder.output;
  if (folder.status != 0) return {};
  const std::string path = folder.output.substr(0, folder.output.find_last_not_of('\n') + 1);
  const auto games = runCommand("cd " + quoted(path) + " && cp " + quoted(TYPED_GAMES_SCRIPT) + " " +
                                quoted(SPECIAL_MOVES_SCRIPT) + " . && node typed_games.mjs " + arguments);
  EXPECT_EQ(games.status, 0) << games.output;
  return games.status == 0 ? games.output : std::string();
}

// The placement, side and castling fields of a FEN text.
inline std::string FirstFields(const std::string& fen) {
  std::istringstream fields(fen);
  std::string placement, side, castling;
  fields >> placement >> side >> castling;
  return placement + " " + side + " " + castling;
}

// A game of chess.js's moves by squares ("game FEN" then "move FROM TO
// PROMOTION FLAGS FEN" lines of the typed-games script's "squares" form).
struct DraggedMove {
  std::string from, to, promotion, flags, fen;
};

struct DraggedGame {
  std::string start;
  std::vector<DraggedMove> moves;
};

inline std::vector<DraggedGame> DraggedGames(const std::string& work, const std::string& arguments) {
  std::vector<DraggedGame> read;
  std::istringstream lines(GamesText(work, arguments));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("game ", 0) == 0) {
      read.push_back(DraggedGame{line.substr(5), {}});
    } else if (line.rfind("move ", 0) == 0 && !read.empty()) {
      std::istringstream fields(line.substr(5));
      DraggedMove move;
      fields >> move.from >> move.to >> move.promotion >> move.flags;
      std::getline(fields >> std::ws, move.fen);
      read.back().moves.push_back(move);
    }
  }
  return read;
}

// The board's square of a name such as "e2": rank 8 is row 0.
inline unsigned char SquareOf(const std::string& name) {
  return static_cast<unsigned char>((8 - (name[1] - '0')) << 4 | (name[0] - 'a'));
}

// The promotion dialog's answer for chess.js's piece letter.
inline int PromotionKind(const std::string& piece) {
  switch (piece.empty() ? '-' : piece[0]) {
    case 'q': return 1;
    case 'r': return 2;
    case 'b': return 3;
    case 'n': return 4;
    default: return 5;
  }
}

}  // namespace chessjsgames
