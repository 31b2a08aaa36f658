// The PGN reader on the forms Debian's pgn-extract writes of the same
// seeded random games (long and short ones, some from set-up positions,
// with variations and awkward comments): lines of any length, coordinate
// moves without piece letters and with castling as the king's step, move
// text without move numbers, games without tags, and untagged games after
// tagged ones. Each file, read through the game index, must give the games
// and main lines that pgn-extract itself reads from it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game_test_support.h"
#include "game_text_test_support.h"
#include "pgn_export.h"
#include "pgn_import.h"
#include "random_pgn_games.h"

namespace {

constexpr char kPgnExtract[] = "/usr/games/pgn-extract";
constexpr int kGames = 60;

const char* const kStarts[] = {
    "",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
};

using MainLines = std::vector<std::vector<std::string>>;

std::string run(const std::string& command) {
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string output;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  ::pclose(pipe);
  return output;
}

// The main lines of pgn-extract's UCI output, one a game.
MainLines mainLinesOf(const std::string& output) {
  MainLines games;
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
        for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        moves.push_back(word);
      }
    }
  }
  return games;
}

// The main lines as pgn-extract reads the file.
MainLines theirMainLines(const std::filesystem::path& file) {
  return mainLinesOf(run(std::string(kPgnExtract) + " -s -Wuci -V -C -N '" + file.string() + "' 2>/dev/null"));
}

// The main lines as our reader reads the file through its game index.
MainLines ourMainLines(const std::string& gameName, std::string& errors) {
  MainLines games;
  int count = 0;
  const int prepared = PrepMultiplePGNFileForImportAllAtOnce(gameName.c_str(), &count);
  if (prepared != 0) errors += "prepared with error " + std::to_string(prepared) + "\n";
  for (int n = 0; n < count; ++n) {
    tag_GAME* game = gametext::gameFromFen("");
    const int error = ImportPGNFromPreppedFile(game, n);
    if (error != 0)
      errors += "game " + std::to_string(n + 1) + ": " + std::to_string(error) + " " + PGNLastErrorText() + "\n";
    games.emplace_back();
    while (const CHESSMOVE* move = gameMoveForward(game)) games.back().push_back(randompgn::uciText(*move));
    gameDestroy(game);
  }
  DoneWithPreppedPGNFile();
  return games;
}

struct Form {
  const char* name;
  const char* options;  // pgn-extract's options for the file; null: our own games, every other one untagged
  int games;            // how many the file holds
};

// Games without tags are only those from the initial position: a set-up
// position needs its FEN tag.
const Form kForms[] = {
    {"lines of any length", "-w 5000 -V -C -N", kGames},
    {"coordinates without piece letters", "-Wlalg", kGames},
    {"move text without numbers", "-Wuci", kGames},
    {"games without tags", "--notags --nosetuptags", kGames / static_cast<int>(std::size(kStarts))},
    {"untagged games after tagged ones", nullptr, kGames},
};

class PGNImportForms : public gametest::ServicesTest {
 protected:
  // Our games, written by our writer; every other one without its tags
  // in the second file.
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(kPgnExtract)) << "pgn-extract is missing (Debian package pgn-extract)";
    randompgn::Random random(41);
    std::ofstream ours(folder_.path() / "ours.pgn", std::ios::binary);
    std::ofstream mixed(folder_.path() / "mixed.pgn", std::ios::binary);
    for (int i = 0; i < kGames; ++i) {
      tag_GAME* game = gametext::gameFromFen(kStarts[i % std::size(kStarts)]);
      randompgn::makeRandomGame(game, random, i % 3 == 0 ? 320 : 60);
      std::string text;
      ASSERT_EQ(ExportPGNToString(text, game, 0, 1), kPGNExportDone);
      gameDestroy(game);
      ours << text;
      const bool setUp = text.find("[FEN ") != std::string::npos;
      mixed << (i % 2 == 1 && !setUp ? text.substr(text.find("\n\n") + 2) : text);
    }
  }
  gametest::ScratchFolder folder_;
};

TEST_F(PGNImportForms, EveryFormReadsAsPgnExtractReadsIt) {
  for (const Form& form : kForms) {
    const std::filesystem::path file = folder_.path() / (form.options ? "form.pgn" : "mixed.pgn");
    if (form.options)
      run(std::string(kPgnExtract) + " -s " + form.options + " -o '" + file.string() + "' '" +
          (folder_.path() / "ours.pgn").string() + "' 2>/dev/null");
    const MainLines theirs = theirMainLines(file);
    ASSERT_EQ(theirs.size(), static_cast<std::size_t>(form.games)) << form.name;
    std::string errors;
    const MainLines ours = ourMainLines(folder_.gameFolder() + "\\" + file.filename().string(), errors);
    EXPECT_EQ(errors, "") << form.name;
    ASSERT_EQ(ours.size(), theirs.size()) << form.name;
    for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(ours[i], theirs[i]) << form.name << ", game " << i + 1;
  }
}

}  // namespace
