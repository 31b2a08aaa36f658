// Saved games of version 9: games of every shape saved and loaded back,
// the stored bytes of a small game against a hand-checked image, and what
// the writer does when the file cannot be made or written.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <sstream>

#include "chess_rules.h"
#include "game_records.h"
#include "saved_game_test_support.h"

namespace {

using savedgametest::alternative;
using savedgametest::annotate;
using savedgametest::play;
using savedgametest::SavedGameTest;
using savedgametest::StoredBytes;

// One parameter of the suite below. The test runs build on a game that describe has already
// filled; build adds moves and texts and leaves current the move that the file should record. A
// name beginning with "SetUp" also makes the test start from setUpPosition.
struct GameShape {
  const char* name;
  std::function<void(tag_GAME*)> build;
};

// googletest finds this function through the type's namespace and prints the shape's name in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const GameShape& shape, std::ostream* out) { *out << shape.name; }

class SavedGameShapes : public SavedGameTest, public ::testing::WithParamInterface<GameShape> {};

// A set-up position with Black to move at move 20: kings, a rook each and
// a few pawns.
Board88Type setUpPosition() {
  // squareOf gives 16 * row + column, with row 0 at the eighth rank: g8 is 6 and d1 is 16 * 7 + 3
  // = 115. A piece byte is 0x20 for Black or 0x10 for White plus the kind, here 0 for a king, 2
  // for a rook and 5 for a pawn.
  Board88Type board;
  eInitializeBoard(board);
  board[savedgametest::squareOf("g8")] = 0x20;
  board[savedgametest::squareOf("a8")] = 0x22;
  board[savedgametest::squareOf("f7")] = 0x25;
  board[savedgametest::squareOf("g7")] = 0x25;
  board[savedgametest::squareOf("g1")] = 0x10;
  board[savedgametest::squareOf("d1")] = 0x12;
  board[savedgametest::squareOf("f2")] = 0x15;
  board[savedgametest::squareOf("h2")] = 0x15;
  eCharacterizeBoard(board);
  return board;
}

// Players, clocks and information texts that every shape carries.
void describe(tag_GAME* game) {
  setGameInfoTitle(game, "Club final");
  setGameInfoPlace(game, "Leiden");
  setGameInfoDate(game, "3-14-2021");
  setGameInfoPlayerELO(game, kInfoWhite, "2210");
  // The players get different values, so names or clocks exchanged between White and Black would
  // fail in expectSamePlayer.
  std::strcpy(game->white.name, "Ann Example");
  game->white.userData = 77;
  game->white.clockType = 5;
  game->white.clockTime = 300000;
  game->white.clockMoves = 2000;
  game->white.hideName = 1;
  std::strcpy(game->black.name, "Quorvin");
  game->black.type = kPlayerComputer;
  game->black.blindfold = 1;
  game->black.clockTime2 = 60000;
  std::strcpy(game->black.lastPost.pv, "e7e5 g1f3");
  game->black.lastPost.score = -35;
  game->black.lastStat.nodes = 123456;
  // Raw board indexes: 100 = 16 * 6 + 4 is e2 and 68 = 16 * 4 + 4 is e4.
  game->black.hintMove.from = 100;
  game->black.hintMove.to = 68;
  game->black.preparedSource = kPreparedFromBook;
  game->result = kResultDraw;
}

// The file keeps the current move as its index along the main line.
void toMainLineMove(tag_GAME* game, int index) {
  // A variation may be current here, as it is after alternative(). Going to index 0, before the
  // first move, makes the second call start from the root instead of from inside that variation.
  gameMoveSetByIndex(game, 0);
  gameMoveSetByIndex(game, index);
}

const GameShape kShapes[] = {
    {"WithoutMoves", [](tag_GAME*) {}},
    {"VariationsOnTheFirstMoveAndDeeper",
     [](tag_GAME* game) {
       play(game, {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"});
       gameMoveSetByIndex(game, 1);
       // alternative() takes back one ply first, so d2d4 is played from the initial position and
       // stands beside e2e4; the moves played next continue from d2d4.
       alternative(game, "d2d4");
       play(game, {"d7d5", "c2c4"});
       gameMoveSetByIndex(game, 1);
       alternative(game, "c2c4");  // a third move at the first ply, after d4
       play(game, {"e7e5"});
       alternative(game, "c7c5");
       gameMoveSetByIndex(game, 0);
       play(game, {"e2e4", "e7e5", "g1f3"});
       // f2f4 stands beside g1f3 at the third ply, and d7d5 below stands beside its reply e5f4.
       // This variation thus holds one of its own, and treeText nests the parentheses.
       alternative(game, "f2f4");
       play(game, {"e5f4"});
       alternative(game, "d7d5");
       toMainLineMove(game, 3);
     }},
    {"AllFiveAnnotationKinds",
     [](tag_GAME* game) {
       setGameInfoAnnotation(game, "A game comment");
       game->info.annotations[4] = gameCopyText("Advice before the first move");
       game->info.annotations[2] = gameCopyText("");  // empty: stored as none
       play(game, {"e2e4"});
       for (int i = 0; i < kMoveAnnotationCount; ++i)
         annotate(game, i, ("text " + std::to_string(i) + " of e4").c_str());
       play(game, {"c7c5"});
       annotate(game, 3, "{hidden}");
       alternative(game, "e7e5");
       annotate(game, 0, "the classical reply");
       toMainLineMove(game, 2);
     }},
    {"SetUpPositionBlackToMoveAtMoveTwenty",
     [](tag_GAME* game) {
       play(game, {"g8h8", "d1d8", "a8d8"});
       // Indexes count plies from the set-up position, not move numbers: index 1 is Black's g8h8
       // at move 20, so the alternative a8a2 is again a move by Black.
       gameMoveSetByIndex(game, 1);
       alternative(game, "a8a2");
       toMainLineMove(game, 2);
     }},
    {"CurrentMoveInTheMiddleOfTheMainLine",
     [](tag_GAME* game) {
       play(game, {"d2d4", "g8f6", "c2c4", "e7e6", "b1c3", "f8b4", "d1c2"});
       // Four of the seven plies are on the board, so the loaded game must show White to move
       // after e7e6 and still keep the three later moves.
       gameMoveSetByIndex(game, 4);
     }},
};

TEST_P(SavedGameShapes, LoadsBackAsSavedAndSavesTheSameBytes) {
  const bool setUp = std::string(GetParam().name).starts_with("SetUp");
  const Board88Type board = setUpPosition();
  tag_GAME* game = setUp ? newGame(0x20, &board, 20) : newGame();
  ASSERT_NE(game, nullptr);
  describe(game);
  GetParam().build(game);
  // A failed ASSERT inside play, alternative or annotate returns from that helper alone, so the
  // test has to stop itself before it saves a half-built game.
  if (HasFatalFailure()) return;

  const std::vector<std::uint8_t> saved = save(game);
  tag_GAME* loaded = load(saved);
  ASSERT_NE(loaded, nullptr);
  savedgametest::expectSameGame(*game, *loaded);
  EXPECT_EQ(loaded->info.version, 9);
  // Slot 2 is unset or empty in every shape and must come back as null. expectSameGame cannot tell
  // the two apart, because textOrNull gives "null" for both.
  EXPECT_EQ(loaded->info.annotations[2], nullptr);
  // Comparing the bytes also catches differences in stored data that expectSameGame does not look
  // at.
  EXPECT_EQ(save(loaded, "again.QVG"), saved) << "saving the loaded game gives other bytes";
}

INSTANTIATE_TEST_SUITE_P(Shapes, SavedGameShapes, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SavedGameTest, AGameWithoutMovesIsTheFixedPartTheIndexAndTheEndMark) {
  tag_GAME* game = newGame();
  const std::vector<std::uint8_t> saved = save(game);
  // The 5 * 4 bytes are the lengths of the five game texts, each 0 here. The sum is 10102, so the
  // whole file has 10106 bytes.
  const std::size_t fixedPart = 788 + 5 * 4 + 9294;
  ASSERT_EQ(saved.size(), fixedPart + 4);
  // Both numbers are little-endian: the current move's index 0 closes the fixed part, and the end
  // mark 4 follows it directly.
  EXPECT_EQ(std::vector<std::uint8_t>(saved.end() - 8, saved.end()), (std::vector<std::uint8_t>{0, 0, 0, 0, 4, 0, 0, 0}));
}

TEST_F(SavedGameTest, AFirstMoveFromE8IsNotTakenForTheEndMark) {
  // Black to move, the king on e8 moves first: the first stored byte after
  // the index is the square e8, 4, as the end mark's first byte is.
  Board88Type board;
  eInitializeBoard(board);
  board[savedgametest::squareOf("e8")] = 0x20;
  board[savedgametest::squareOf("e1")] = 0x10;
  board[savedgametest::squareOf("a2")] = 0x15;
  eCharacterizeBoard(board);
  tag_GAME* game = newGame(0x20, &board);
  play(game, {"e8d7", "a2a4"});
  const std::vector<std::uint8_t> saved = save(game);
  // Offset 10102 is where the first move starts. This makes sure that the ambiguous byte is really
  // there before the loader is put to the test.
  ASSERT_EQ(saved[788 + 20 + 9294], 4);
  tag_GAME* loaded = load(saved);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(gameMoveCount(loaded), 2);
  savedgametest::expectSameGame(*game, *loaded);
}

// The golden image: "offset: bytes" lines (decimal offset, hexadecimal
// bytes), "#" comments, the size on a "size:" line; all other bytes 0.
std::vector<std::uint8_t> goldenImage(const std::string& path) {
  // A file that cannot be opened yields no lines and so an empty image, which the caller has to
  // check for.
  std::ifstream in(path);
  std::vector<std::uint8_t> image;
  std::string line;
  while (std::getline(in, line)) {
    // Without a "#", find gives npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    std::string head;
    if (!(fields >> head)) continue;
    if (head == "size:") {
      std::size_t size = 0;
      fields >> size;
      // The "size:" line must come before the byte lines, because at() throws for an offset beyond
      // the current size.
      image.resize(size);
      continue;
    }
    std::size_t offset = std::stoul(head);
    // stoul stops at the colon, so "16: 0a ff" sets byte 16 to 10 and byte 17 to 255.
    for (std::string byte; fields >> byte;) image.at(offset++) = static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16));
  }
  return image;
}

TEST_F(SavedGameTest, ASmallGameIsStoredByteForByteAsTheGoldenImage) {
  tag_GAME* game = newGame();
  gameInfoInit(game);
  setGameInfoTitle(game, "Golden");
  setGameInfoDate(game, "1-2-2024");
  setGameInfoAnnotation(game, "Game");
  std::strcpy(game->white.name, "Ann");
  game->white.role = kRoleWhite;
  game->white.clockType = 5;
  game->white.clockTime = 300000;
  game->white.clockMoves = 2000;
  std::strcpy(game->black.name, "Quorvin");
  game->black.type = kPlayerComputer;
  play(game, {"e2e4", "e7e5"});
  gameMoveGetByIndex(game, 1)->moveTime = 1500;
  // The four bytes of each signature differ, so a wrong byte order shows in the comparison.
  gameMoveGetByIndex(game, 1)->repSignature = 0x11223344;
  gameMoveGetByIndex(game, 2)->repSignature = 0x55667788;
  gameMoveSetByIndex(game, 1);
  annotate(game, 0, "Good");
  const std::vector<std::uint8_t> expected = goldenImage(std::string(GAME_TEST_DATA) + "/small_game.qvg.txt");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(save(game), expected);
}

TEST_F(SavedGameTest, WritingIntoAnOpenFileLeavesItOpenAtTheGamesEnd) {
  tag_GAME* game = newGame();
  play(game, {"e2e4", "c7c5"});
  std::FILE* file = std::fopen(pathOf("tournament").c_str(), "w+b");
  ASSERT_NE(file, nullptr);
  std::fputs("HEAD", file);
  ASSERT_EQ(xSaveGame(nullptr, file, game), 0);
  const long end = std::ftell(file);
  std::fputs("TAIL", file);
  std::fclose(file);

  const std::vector<std::uint8_t> bytes = fileBytes("tournament");
  ASSERT_EQ(static_cast<long>(bytes.size()), end + 4);
  tag_GAME* loaded = newGame();
  // The game lies between the four bytes of "HEAD" and the four of "TAIL"; the loader gets just
  // that part, end - 4 bytes long.
  EXPECT_EQ(xLoadV9Game(loaded, bytes.data() + 4, static_cast<std::size_t>(end - 4)), 2);
  EXPECT_EQ(gameMoveCount(loaded), 2);
}

TEST_F(SavedGameTest, AFileThatCannotBeMadeGives303) {
  tag_GAME* game = newGame();
  EXPECT_EQ(xSaveGame(gameName("missing folder\\game.QVG").c_str(), nullptr, game), kSavedGameCannotCreate);
}

TEST_F(SavedGameTest, NoMemoryForTheImageGives305) {
  tag_GAME* game = newGame();
  play(game, {"e2e4"});
  writeBytes("game.QVG", {1, 2, 3});
  // The image needs more than 10102 bytes and cannot be allocated, while smaller blocks still can.
  // The limit comes after play, so that building the game is not affected.
  services.failAllocationsOfAtLeast(9000);
  EXPECT_EQ(xSaveGame(gameName("game.QVG").c_str(), nullptr, game), kSavedGameWriteFailed);
  services.allowAllocations();
  EXPECT_EQ(fileBytes("game.QVG"), (std::vector<std::uint8_t>{1, 2, 3}));
}

// Files may grow to at most `limit` bytes while it lives; a larger write
// fails (with no signal).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // By default SIGXFSZ ends the process. It is ignored before the limit drops, and the
    // destructor undoes both in reverse order.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Starting from a copy keeps the hard limit, so the destructor may raise the soft one again
    // without privileges.
    rlimit lowered = saved_;
    lowered.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = nullptr;
};

TEST_F(SavedGameTest, AFailedWriteLeavesThePreviousFileAndGives305) {
  tag_GAME* game = newGame();
  play(game, {"e2e4"});
  const std::vector<std::uint8_t> previous = save(game);
  // Another move makes the new image differ from the previous one, so an overwritten file would be
  // noticed.
  play(game, {"e7e5"});
  {
    // 4096 is less than the fixed part of 10102 bytes, so the write fails partway. The block lifts
    // the limit again before the checks.
    FileSizeLimit limit(4096);
    EXPECT_EQ(xSaveGame(gameName("game.QVG").c_str(), nullptr, game), kSavedGameWriteFailed);
  }
  EXPECT_EQ(fileBytes("game.QVG"), previous);
  // Only game.QVG may be in the folder; a partly written file under another name would make the
  // count 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "a file left behind";
}

TEST_F(SavedGameTest, AFailedWriteIntoAnOpenFileGives305) {
  tag_GAME* game = newGame();
  std::FILE* file = std::fopen(pathOf("tournament").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  {
    FileSizeLimit limit(100);
    // Bytes held in the stdio buffer fail only when they are flushed, so the error has to surface
    // before xSaveGame returns, not at the fclose below.
    EXPECT_EQ(xSaveGame(nullptr, file, game), kSavedGameWriteFailed);
  }
  std::fclose(file);
}

}  // namespace
