// chess.js's seeded random games for the board's program tests: the
// typed-games script run with node in a work folder of the chess.js
// installation, and the FEN fields the tests compare.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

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

}  // namespace chessjsgames
