// Reading games back: header fields, stepping, conversion into the game
// model and the buffer copy.
#include <cstring>

#include "game_files.h"
#include "game_info.h"
#include "game_test_support.h"
#include "move_tree.h"

using dbtest::gameFromPgn;

namespace {
// Runs on an open, empty base. The helpers read the current game's header and start from marker
// values, so a call that reports success without writing anything still shows.
class GameReadingTest : public dbtest::OpenBase {
 protected:
  std::string field(int number) {
    char text[600] = "untouched";
    EXPECT_EQ(GetHeaderInfo(number, text, sizeof text), 0) << number;
    return text;
  }
  int number(int field) {
    int value = -7;
    EXPECT_EQ(GetHeaderInfoInt(field, &value), 0) << field;
    return value;
  }
};

// Leaves out Black's title and country, the opening code and the month and day, so that the tests
// also see how missing values read. The game has three plies.
const char* kPlayers =
    "[Event \"Club\"]\n[Site \"Lyon\"]\n[Date \"1990.??.??\"]\n[Round \"3\"]\n[White \"Anne\"]\n[Black \"Bruno\"]\n"
    "[WhiteElo \"2500\"]\n[BlackElo \"2310\"]\n[WhiteTitle \"GM\"]\n[WhiteCountry \"FRA\"]\n[Annotator \"Claire\"]\n"
    "[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 1-0\n";
}  // namespace

// Field 20 as text counts full moves, rounded up, while as a number it counts plies: three plies
// show as "2" and 3.
TEST_F(GameReadingTest, MoveCountFieldAndSteppingByPlies) {
  const struct {
    const char* moves;
    const char* shown;
    int plies;
  } cases[] = {{"", "0", 0}, {"1. e4", "1", 1}, {"1. e4 e5", "1", 2}, {"1. e4 e5 2. Nf3", "2", 3}};
  for (const auto& c : cases) store(std::string("[Result \"*\"]\n\n") + c.moves + " *\n");
  for (long n = 1; n <= 4; ++n) {
    // Stored games are numbered from 1, the cases from 0.
    const auto& c = cases[n - 1];
    ASSERT_EQ(ReadGame(n), 1);
    EXPECT_EQ(field(20), c.shown) << c.moves;
    EXPECT_EQ(number(20), c.plies) << c.moves;
    EXPECT_EQ(GotoMoveDB(0), 0) << "already at the start";
    EXPECT_EQ(GotoMoveDB(c.plies + 1), 0) << "beyond the game";
  }
  // ReadGameHeader counts from 0 and ReadGame from 1, so both calls mean the same game. The header
  // is copied because the next read fills the same engine buffer.
  ReadGameHeader(0);
  const sGameHeader first = *dbEngine().gameHeader;
  ReadGame(1);
  EXPECT_EQ(std::memcmp(&first, dbEngine().gameHeader, sizeof first), 0);
}

// A field with no stored value still succeeds and reads as an empty string.
TEST_F(GameReadingTest, HeaderFieldsAndPlayersWithDetails) {
  store(kPlayers);
  ASSERT_EQ(ReadGame(1), 1);
  EXPECT_EQ(field(1), "Club");
  EXPECT_EQ(field(2), "Lyon");
  EXPECT_EQ(field(3), "3");
  EXPECT_EQ(field(4), "Claire");
  EXPECT_EQ(field(9), "2500");
  EXPECT_EQ(number(9), 2500);
  EXPECT_EQ(field(13), "");
  EXPECT_EQ(field(15), "C40");  // from the key tree: the game named none
  EXPECT_EQ(field(16), "1-0");
  EXPECT_EQ(number(16), 1);
  EXPECT_EQ(field(17), "1990");
  EXPECT_EQ(field(19), "1");
  EXPECT_EQ(field(100), "Anne - Bruno");
  // Details come as country, rating, title. A missing country leaves its space behind, hence the
  // two spaces before 2310, while a missing title takes its comma with it.
  EXPECT_EQ(field(101), "Anne ( FRA, 2500, GM ) - Bruno (  2310 )");
  EXPECT_EQ(field(102), "Anne ( FRA, 2500, GM )");
  EXPECT_EQ(field(103), "Bruno (  2310 )");
  // Room for seven characters and the terminator. Cutting the text to fit still counts as success.
  char text[8] = "x";
  // An unknown field number returns 1 and empties the text. Likewise, asking for a text field as a
  // number returns 1 and sets the value to 0.
  EXPECT_EQ(GetHeaderInfo(55, text, sizeof text), 1);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(GetHeaderInfo(100, text, sizeof text), 0);
  EXPECT_STREQ(text, "Anne - ") << "cut to the buffer";
  int value = 3;
  EXPECT_EQ(GetHeaderInfoInt(1, &value), 1);
  EXPECT_EQ(value, 0);
}

// Deleting only marks the game, so its names and moves must still load, and field 21 reports the
// mark.
TEST_F(GameReadingTest, ADeletedGameStillReadsWhole) {
  store(kPlayers);
  ASSERT_EQ(DeleteGame(1), markgame::kDone);
  ASSERT_EQ(ReadGame(1), 1);
  EXPECT_EQ(field(21), "D");
  EXPECT_EQ(number(21), 1);
  EXPECT_EQ(field(5), "Anne");
  EXPECT_EQ(dbEngine().gameBuffer->plyCount, 3);
}

TEST_F(GameReadingTest, SteppingOnEqualsSteppingFromTheStart) {
  // En passant at ply 5 (exd6), White castles at ply 7.
  store("[Result \"*\"]\n\n1. e4 Nf6 2. e5 d5 3. exd6 e6 4. Nf3 Be7 5. Bd3 O-O 6. O-O a6 *\n");
  ASSERT_EQ(ReadGame(1), 1);
  // Tries every stop up to ply 10 with every target from there to the end at ply 12. When both are
  // equal, the second call has nothing to step over.
  for (int from = 0; from <= 10; ++from) {
    for (int to = from; to <= 12; ++to) {
      // Reading the game again returns to the starting position, so each path begins from ply 0.
      ReadGame(1);
      GotoMoveDB(from);
      GotoMoveDB(to);
      sPosition stepped, direct;
      GetCurrentPos(&stepped);
      ReadGame(1);
      GotoMoveDB(to);
      GetCurrentPos(&direct);
      EXPECT_EQ(std::memcmp(stepped.squares, direct.squares, 64), 0) << from << " to " << to;
    }
  }
  ReadGame(1);
  // Returns the move about to be played, e2 (12) to e4 (28), and advances the current ply by one.
  EXPECT_EQ(GetNextMove(), makeMove(12, 28));
  EXPECT_EQ(dbEngine().currentMove, 1);
}

TEST_F(GameReadingTest, ConversionIntoTheGameModel) {
  store(kPlayers);
  // Begins with Black to move at move 20, so the side and the board must come from the stored
  // start position and not from the standard one.
  store("[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 20\"]\n[Result \"1/2-1/2\"]\n\n20... Kd7 21. e4 1/2-1/2\n");
  ReadGame(1);
  dbtest::Game game = dbtest::newGame();
  ASSERT_EQ(ConvertDBGameToGame(game.get()), 1);
  EXPECT_EQ(game->result, kResultWhiteWon);
  EXPECT_STREQ(game->white.name, "Anne");
  EXPECT_EQ(game->white.role, kRoleWhite);
  EXPECT_EQ(game->black.role, kRoleBlack);
  EXPECT_EQ(game->white.clockType, 7u);
  EXPECT_STREQ(getGameInfoEvent(game.get()), "Club");
  ASSERT_EQ(MLgetCount(game->moveList), 3);
  // List indices start at 1, and the model writes the knight as C where the PGN text had N.
  EXPECT_STREQ(MLgetByIndex(game->moveList, 3)->notation, "Cf3");

  ReadGame(2);
  game = dbtest::newGame();
  ASSERT_EQ(ConvertDBGameToGame(game.get()), 1);
  EXPECT_EQ(game->side, board88::kBlack);
  EXPECT_EQ(game->result, kResultDraw);
  // The model's board stays at the starting position although two moves are in the list.
  Board88Type expected;
  ConvertPosToBoard(expected, *dbEngine().gameBuffer->startPosition);
  EXPECT_EQ(std::memcmp(&game->board, &expected, sizeof expected), 0);
  EXPECT_EQ(MLgetCount(game->moveList), 2);

  // Changes the loaded buffer only, without another read. A draw spelled with digits must convert
  // as well as the half signs of kResultTexts.
  std::strcpy(dbEngine().gameBuffer->resultText, "1/2-1/2");
  game = dbtest::newGame();
  ConvertDBGameToGame(game.get());
  EXPECT_EQ(game->result, kResultDraw);
}

// Fills a second buffer from the loaded game. The start position is compared by content because
// each buffer points to a block of its own.
TEST_F(GameReadingTest, ABufferCopyHoldsTheWholeGame) {
  store(kPlayers);
  ReadGame(1);
  dbtest::OwnGameBuffer copy;
  ASSERT_EQ(ConvertGameToPgn(&copy.game), 1);
  EXPECT_STREQ(copy.game.whiteName, "Anne");
  EXPECT_EQ(copy.game.plyCount, 3);
  EXPECT_EQ(copy.game.moves[2], dbEngine().gameBuffer->moves[2]);
  EXPECT_EQ(std::memcmp(copy.game.startPosition, dbEngine().gameBuffer->startPosition, sizeof(sPosition)), 0);
}

// The calls report this differently: GetHeaderInfo returns 1, but GetHeaderInfoInt returns 0, its
// success value, and leaves the number alone. A caller cannot rely on that 0 to know that the
// value was set.
TEST_F(GameReadingTest, WithoutAGameBufferNothingIsDone) {
  closeBase();
  char text[8] = "keep";
  int value = 5;
  sPosition position;
  EXPECT_EQ(ReadGame(1), 0);
  EXPECT_EQ(GetHeaderInfo(1, text, sizeof text), 1);
  EXPECT_STREQ(text, "keep");
  EXPECT_EQ(GetHeaderInfoInt(9, &value), 0);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(GotoMoveDB(1), 0);
  EXPECT_EQ(GetNextMove(), 0);
  EXPECT_EQ(GetCurrentPos(&position), 0);
}

namespace {
// Hands out games 1 and 2, then 0 to end the export. The counter's address travels in a long,
// which must therefore be as wide as a pointer. The counter stays at 3 afterwards.
long nextOfTwo(long user) {
  long& next = *reinterpret_cast<long*>(user);
  return next <= 2 ? next++ : 0;
}
}  // namespace

TEST_F(GameReadingTest, ExportWritesEveryGameAndReportsAWriterError) {
  store(kPlayers);
  store("[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 20\"]\n[Result \"1/2-1/2\"]\n\n20... Kd7 21. e4 1/2-1/2\n");
  long next = 1;
  ASSERT_EQ(
      ExportGamesDB(gameNameOfHostPath(folder / "out.pgn").c_str(), nextOfTwo, 0, reinterpret_cast<long>(&next)), 0);
  std::ifstream in(folder / "out.pgn");
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("[White \"Anne\"]"), std::string::npos) << text;
  EXPECT_NE(text.find("[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - -"), std::string::npos) << text;
  EXPECT_NE(text.find("1.e4 e5 2.Nf3 1-0"), std::string::npos) << text;
  // Without this reset the callback would return 0 at once and there would be no game to write.
  next = 1;
  // The folder in this path does not exist, so the output file cannot be created.
  const std::string missing = gameNameOfHostPath(folder / "missing" / "out.pgn");
  EXPECT_NE(ExportGamesDB(missing.c_str(), nextOfTwo, 0, reinterpret_cast<long>(&next)), 0);
}
