// Every shipped personality plays a whole game with White against
// "Quorvin" through the game's own flow and the program's engine, at a
// Fischer clock of 5 s + 0.1 s: the game ends with a result, the
// personality's first moves come from its own book (the game marks book
// moves with ply 100001), and pgn-extract reads the written game back with
// the same moves.
#include <algorithm>
#include <cctype>

#include "book_reader.h"
#include "opening_lines.h"
#include "personality.h"
#include "personality_data_support.h"

namespace {

using personalitydata::builtFile;
using personalitydata::PlayedGame;

class PersonalityGamesTest : public personalitydata::ShippedPersonalitiesTest,
                             public ::testing::WithParamInterface<std::string> {};

// The legal moves of the coordinates from the initial position; stops at
// the first that is not.
std::vector<CHESSMOVE> movesOf(const std::vector<std::string>& coordinates, std::size_t count) {
  std::vector<CHESSMOVE> moves;
  Board88Type board;
  eSetupInitialBoard(board);
  std::uint8_t side = board88::kWhite;
  for (std::size_t i = 0; i < count && i < coordinates.size(); ++i) {
    CHESSMOVE move;
    if (!findCoordinateMove(board, side, coordinates[i], move)) break;
    eMakeMove(move, board);
    moves.push_back(move);
    side ^= board88::kColourMask;
  }
  return moves;
}

TEST_P(PersonalityGamesTest, PlaysAWholeGameAgainstQuorvinFromItsOwnBook) {
  const std::string name = GetParam();
  tag_PERSONALITY* record = nullptr;
  ASSERT_EQ(loadPersonality(gameTextOf(name).c_str(), &record), 1) << name;
  const std::filesystem::path pgn = user.path() / "game.pgn";
  const PlayedGame game = personalitydata::playGame(name, kDefaultPersonalityName, "5 5000 100", pgn);
  ASSERT_EQ(game.status, 0) << game.output;
  EXPECT_GT(game.result, 0) << game.output;
  EXPECT_TRUE(game.token == "1-0" || game.token == "0-1" || game.token == "1/2-1/2") << game.output;
  ASSERT_EQ(game.sources.size(), game.moves.size()) << game.output;

  // The first move, and every white move while the game follows the book,
  // came from the personality's own book.
  ASSERT_FALSE(game.sources.empty());
  EXPECT_EQ(game.sources[0], 'b') << game.output;
  ASSERT_EQ(loadPersonalityBook(record, 1), 1);
  eSetActiveBookNumber(1);
  for (std::size_t ply = 0; ply < game.sources.size() && game.sources[ply] == 'b'; ply += 2) {
    const std::vector<CHESSMOVE> line = movesOf(game.moves, ply + 1);
    ASSERT_EQ(line.size(), ply + 1);
    EXPECT_EQ(eIsSequenceInBook(line.data(), static_cast<int>(line.size()), nullptr, nullptr, nullptr), 1)
        << "ply " << ply + 1 << " is in " << record->bookName;
  }
  eUnloadBookData();
  eSetActiveBookNumber(0);
  freePersonality(record);

  // Debian's PGN reader reads the game back with the same moves.
  const playerstest::CommandResult read =
      playerstest::runCommand("/usr/games/pgn-extract -s -Wuci " + playerstest::quoted(pgn.string()));
  ASSERT_EQ(read.status, 0) << read.output;
  std::string played, readBack;
  for (const std::string& move : game.moves) played += (played.empty() ? "" : " ") + move;
  std::istringstream words(read.output.substr(read.output.find("\n\n")));
  for (std::string word; words >> word;) readBack += (readBack.empty() ? "" : " ") + word;
  // pgn-extract writes the promotion piece in capitals.
  std::transform(readBack.begin(), readBack.end(), readBack.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  EXPECT_EQ(readBack, played + " " + game.token) << read.output;
}

std::vector<std::string> opponentsOfQuorvin() {
  std::vector<std::string> names = personalitydata::builtNames();
  std::erase(names, std::string(kDefaultPersonalityName));
  return names;
}

// A test name of letters, digits and underscores.
std::string caseName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name;
  for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Shipped, PersonalityGamesTest, ::testing::ValuesIn(opponentsOfQuorvin()), caseName);

}  // namespace
