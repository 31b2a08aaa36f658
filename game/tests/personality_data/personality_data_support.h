// What the tests of the shipped personalities share: their sources (the
// tables in the repository), the folders the build filled, and the
// personality list read from the built folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game_files.h"
#include "game_text.h"
#include "personality_list.h"
#include "personality_table.h"
#include "players_test_support.h"

namespace personalitydata {

inline std::string textOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream read;
  read << in.rdbuf();
  return read.str();
}

inline const std::filesystem::path& sources() {
  static const std::filesystem::path folder(PERSONALITY_SOURCES);
  return folder;
}
inline const std::filesystem::path& builtFolder() {
  static const std::filesystem::path folder(PERSONALITIES_FOLDER);
  return folder;
}
inline const std::filesystem::path& booksFolder() {
  static const std::filesystem::path folder(OPENING_BOOKS_FOLDER);
  return folder;
}

// The rows of the shipped tables (the French texts).
inline std::vector<PersonalityTableRow> shippedRows() {
  std::vector<PersonalityTableRow> rows;
  std::string error;
  EXPECT_TRUE(readPersonalityTables(textOf(sources() / "personalities.tsv"), textOf(sources() / "texts.fr.tsv"),
                                    rows, error))
      << error;
  return rows;
}

// The host file of a personality of that name (game text).
inline std::filesystem::path builtFile(const std::string& gameName) {
  return builtFolder() / (utf8OfGameText(gameName) + ".QVP");
}

// The books of books.tsv with the plies each keeps.
inline std::map<std::string, int> bookDepths() {
  std::map<std::string, int> depths;
  std::istringstream rows(textOf(std::filesystem::path(BOOK_SOURCES) / "books.tsv"));
  for (std::string row; std::getline(rows, row);) {
    if (row.empty() || row[0] == '#' || row.rfind("book\t", 0) == 0) continue;
    std::istringstream cells(row);
    std::string book, select, depth;
    std::getline(cells, book, '\t');
    std::getline(cells, select, '\t');
    std::getline(cells, depth, '\t');
    depths[book] = std::stoi(depth);
  }
  return depths;
}

// The names (UTF-8) of the built personalities, in name order.
inline std::vector<std::string> builtNames() {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(builtFolder()))
    if (item.path().extension() == ".QVP") names.push_back(item.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What "game_tool play" printed of a game between two built personalities.
struct PlayedGame {
  int status = -1;
  std::string output;
  std::vector<std::string> moves;  // coordinates
  std::string sources;             // one letter a move
  int result = 0;
  std::string token;               // "1-0", "0-1", "1/2-1/2"
};

inline std::string lineAfter(const std::string& output, const std::string& head) {
  const std::size_t at = output.find("\n" + head);
  if (at == std::string::npos) return {};
  const std::size_t start = at + 1 + head.size();
  return output.substr(start, output.find('\n', start) - start);
}

// Plays a game at the clock ("KIND TIME MOVES") with the engine's moves
// handed on as they arrive, written to the PGN file.
inline PlayedGame playGame(const std::string& white, const std::string& black, const std::string& clock,
                           const std::filesystem::path& pgn) {
  const playerstest::CommandResult run = playerstest::runCommand(
      std::string(GAME_TOOL_PATH) + " play --fast --engine " + playerstest::quoted(QUORVIN_MT_PATH) +
      " --personalities " + playerstest::quoted(builtFolder().string()) + " --books " +
      playerstest::quoted(booksFolder().string()) + " --white " + playerstest::quoted(white) + " --black " +
      playerstest::quoted(black) + " --clock " + playerstest::quoted(clock) + " --pgn " +
      playerstest::quoted(pgn.string()));
  PlayedGame game;
  game.status = run.status;
  game.output = "\n" + run.output;
  std::istringstream moves(lineAfter(game.output, "moves "));
  for (std::string move; moves >> move;) game.moves.push_back(move);
  game.sources = lineAfter(game.output, "sources ");
  std::istringstream result(lineAfter(game.output, "result "));
  result >> game.result >> game.token;
  return game;
}

// Game and player services over the built folders.
class ShippedPersonalitiesTest : public playerstest::PlayersTest {
 protected:
  void SetUp() override {
    PlayersTest::SetUp();
    games.personalities = gameFolderForHostFolder(builtFolder().string());
    games.openingBooks = gameFolderForHostFolder(booksFolder().string());
    personalityFilters() = defaultPersonalityFilters();
  }
};

}  // namespace personalitydata
