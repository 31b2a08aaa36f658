// Our PGN read by Debian's pgn-extract: seeded random games with
// variations and awkward comments, some from set-up positions, appended to
// one file. pgn-extract must read every game without a diagnostic, and the
// main line it writes in UCI form must be ours move for move.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "game_text_test_support.h"
#include "pgn_export.h"
#include "random_pgn_games.h"

namespace {

constexpr char kPgnExtract[] = "/usr/games/pgn-extract";

const char* const kStarts[] = {
    "",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "rnbqkbnr/pp1p1ppp/8/2pPp3/8/8/PPP1PPPP/RNBQKBNR w KQkq c6 0 3",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 b - - 0 17",
};

// The main lines of every game in pgn-extract's UCI output.
std::vector<std::vector<std::string>> mainLinesOf(const std::string& output) {
  std::vector<std::vector<std::string>> games;
  std::vector<std::string> moves;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '[') continue;
    std::istringstream words(line);
    for (std::string word; words >> word;) {
      if (word == "*" || word == "1-0" || word == "0-1" || word == "1/2-1/2") {
        games.push_back(moves);
        moves.clear();
      } else {
        // This pgn-extract writes promotion letters in upper case.
        for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        moves.push_back(word);
      }
    }
  }
  return games;
}

class PGNExtractReadsOurPGN : public gametest::ServicesTest {};

TEST_F(PGNExtractReadsOurPGN, RandomGamesWithVariationsAndComments) {
  ASSERT_TRUE(std::filesystem::exists(kPgnExtract)) << "pgn-extract is missing (Debian package pgn-extract)";
  gametest::ScratchFolder folder;
  const std::string gamePath = folder.gameFolder() + "\\games.pgn";
  randompgn::Random random(77);
  std::vector<std::vector<std::string>> ours;
  for (int i = 0; i < 120; ++i) {
    tag_GAME* game = gametext::gameFromFen(kStarts[i % std::size(kStarts)]);
    randompgn::makeRandomGame(game, random, 90);
    int count = 0;
    CHESSMOVE* line = gameMoveListArrayCreate(game, &count);
    ours.emplace_back();
    for (int j = 0; j < count; ++j) ours.back().push_back(randompgn::uciText(line[j]));
    gameMoveListArrayDestroy(&line);
    ASSERT_EQ(ExportPGNToFile(gamePath.c_str(), game, 1, 0), kPGNExportDone);
    gameDestroy(game);
  }
  const std::filesystem::path log = folder.path() / "log.txt";
  const std::string command = std::string(kPgnExtract) + " -s -Wuci -V -C -N -l '" + log.string() + "' '" +
                              (folder.path() / "games.pgn").string() + "'";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  EXPECT_EQ(::pclose(pipe), 0);

  std::ifstream in(log);
  const std::string diagnostics((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(diagnostics, "");
  const std::vector<std::vector<std::string>> theirs = mainLinesOf(output);
  ASSERT_EQ(theirs.size(), ours.size());
  for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(theirs[i], ours[i]) << "game " << i + 1;
}

}  // namespace
