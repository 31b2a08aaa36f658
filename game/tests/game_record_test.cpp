// Games and their players: creation with given or default parts, computer
// players with their personalities and books, switching colours, and
// destruction freeing everything the game owns.
#include "game_record.h"

#include <gtest/gtest.h>

#include <cstring>

#include "chess_rules.h"
#include "game_moves.h"
#include "game_test_support.h"
#include "move_tree.h"
#include "personality.h"

namespace {

// Checks how game records are made, changed and freed. Computer players are loaded by name, so a
// test writes the personality files, and any books they mention, before it calls gameCreate. Seats
// are then altered through gamePlayerChange or gamePlayersSwitch, and gameDestroy ends each game.
// Several tests finish by comparing the live block count with zero, which catches anything a game
// owned and did not give back.
tag_PLAYER playerNamed(const char* name, std::int32_t type) {
  tag_PLAYER player{};
  std::strcpy(player.name, name);
  player.type = type;
  return player;
}

class GameRecord : public gametest::DataFolderTest {
 protected:
  void writePersonality(const char* name, std::int32_t rating, const char* book = "") {
    tag_PERSONALITY record;
    // Gives all other fields their defaults before the rating and book are set.
    initNewPersonality(record);
    record.rating = rating;
    std::strcpy(record.bookName, book);
    // The qualifier is required: this method hides the inherited one of the same name.
    DataFolderTest::writePersonality(name, record);
  }
};

TEST_F(GameRecord, NewGameDefaults) {
  services.notationKind = 4;
  // The last four arguments are the side to move, the first move number and the result, preceded
  // by the move tree; 7 must turn up as the result.
  tag_GAME* game = gameCreate(0x100, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x10, 1, 7);
  ASSERT_NE(game, nullptr);
  EXPECT_FALSE(guidIsNull(game->id));
  EXPECT_EQ(game->flags, 0x100u);
  EXPECT_EQ(game->notation, 4u);
  EXPECT_EQ(game->result, 7);
  EXPECT_EQ(game->info.eofMark, 26);
  EXPECT_EQ(game->info.version, 9);
  Board88Type initial;
  eSetupInitialBoard(initial);
  EXPECT_EQ(std::memcmp(&game->board, &initial, sizeof initial), 0);
  EXPECT_EQ(std::memcmp(&game->startBoard, &initial, sizeof initial), 0);
  EXPECT_EQ(game->side, 0x10);
  EXPECT_EQ(gameMoveCount(game), 0);

  tag_GAME* other = gameCreate(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x10, 1, 0);
  EXPECT_FALSE(guidsMatch(game->id, other->id));
  gameDestroy(other);
  gameDestroy(game);
  EXPECT_EQ(services.liveBlocks(), 0u);
}

TEST_F(GameRecord, GivenStartPositionAndInformation) {
  Board88Type board;
  eInitializeBoard(board);
  // The high digit of a square is the row counted from rank 8 and the low digit the file: 0x74 is
  // row 7, file 4, so e1. In a piece, 0x10 marks White and 0x20 Black; adding 5 makes a pawn.
  board[0x74] = 0x10;  // white king e1
  board[0x04] = 0x20;  // black king e8
  board[0x14] = 0x15;  // white pawn e7
  eCharacterizeBoard(board);
  tag_GAME source{};
  gameInfoInit(&source);
  setGameInfoEvent(&source, "Club");
  setGameInfoAnnotation(&source, "a study");
  tag_GAME* game = gameCreate(0, &source.info, nullptr, nullptr, nullptr, &board, nullptr, 0x20, 40, 0);
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(std::memcmp(&game->board, &board, sizeof board), 0);
  EXPECT_EQ(game->side, 0x20);
  EXPECT_EQ(game->firstMoveNumber, 40u);
  EXPECT_STREQ(getGameInfoEvent(game), "Club");
  EXPECT_STREQ(getGameInfoAnnotation(game), "a study");
  // The pointers must differ: the source's text is freed separately below, and the game frees its
  // own.
  EXPECT_NE(game->info.annotations[0], source.info.annotations[0]);
  gameInfoAnnotationFree(&source);
  gameDestroy(game);
}

TEST_F(GameRecord, ComputerPlayersLoadTheirPersonalityOrQuorvin) {
  writePersonality("Quorvin", 1500);
  writePersonality("Karpova", 2300);
  const tag_PLAYER white = playerNamed("Karpova", kPlayerComputer);
  // No personality of this name is written, so the seat takes over Quorvin's name as well as the
  // rating of 1500.
  const tag_PLAYER black = playerNamed("Nobody Here", kPlayerComputer);
  const tag_PLAYER third = playerNamed("Quorvin", kPlayerComputer);
  tag_GAME* game = gameCreate(0, nullptr, &white, &black, &third, nullptr, nullptr, 0x10, 1, 0);
  ASSERT_NE(game, nullptr);
  ASSERT_NE(game->white.personality, nullptr);
  EXPECT_EQ(game->white.personality->rating, 2300);
  EXPECT_EQ(game->white.role, kRoleWhite);
  EXPECT_STREQ(game->black.name, "Quorvin");
  ASSERT_NE(game->black.personality, nullptr);
  EXPECT_EQ(game->black.personality->rating, 1500);
  EXPECT_EQ(game->third.role, kRoleThird);
  EXPECT_NE(game->third.personality, nullptr);
  EXPECT_TRUE(gameEngineIsMontrel(&game->white));
  EXPECT_FALSE(gamePlayerHumanOnMove(game));

  const tag_PLAYER human = playerNamed("Ann", kPlayerHuman);
  // Seating a human must also release the computer player's personality, which the block count at
  // the end confirms.
  gamePlayerChange(game, &human, kRoleWhite);
  EXPECT_EQ(game->white.personality, nullptr);
  EXPECT_TRUE(gamePlayerHumanOnMove(game));
  EXPECT_FALSE(gameEngineIsMontrel(&game->white));
  gamePlayerChange(game, &human, 5);  // no such seat
  gameDestroy(game);
  EXPECT_EQ(services.liveBlocks(), 0u);  // the third seat's personality too
}

TEST_F(GameRecord, WhitesBookGoesToSlot2AndBlacksToSlot1) {
  makeBook("White.obk", "1. e4 e5 2. Nf3");
  makeBook("Black.obk", "1. d4");
  writePersonality("Opener", 2000, "White.obk");
  writePersonality("Closer", 2000, "Black.obk");
  const tag_PLAYER white = playerNamed("Opener", kPlayerComputer);
  const tag_PLAYER black = playerNamed("Closer", kPlayerComputer);
  tag_GAME* game = gameCreate(0, nullptr, &white, &black, nullptr, nullptr, nullptr, 0x10, 1, 0);
  // The books differ in length so that the slots can be told apart: e4, e5 and Nf3 make three
  // moves, d4 makes one.
  EXPECT_EQ(movesInSlot(2), 3);
  EXPECT_EQ(movesInSlot(1), 1);
  unloadPlayerBooks();
  gameDestroy(game);
}

TEST_F(GameRecord, SwitchingPlayersSwapsNamesKindsAndInformationPairs) {
  writePersonality("Karpova", 2300);
  tag_PLAYER white = playerNamed("Ann", kPlayerHuman);
  white.clockTime = 300000;
  white.blindfold = 1;
  const tag_PLAYER black = playerNamed("Karpova", kPlayerComputer);
  tag_GAME* game = gameCreate(0, nullptr, &white, &black, nullptr, nullptr, nullptr, 0x10, 1, 0);
  // In these calls 1 stands for White and 0 for Black.
  setGameInfoPlayerELO(game, 1, "1800");
  setGameInfoPlayerELO(game, 0, "2300");
  // Only Black gets a title, so the switch must also leave Black's empty afterwards; copying one
  // way would not pass.
  setGameInfoPlayerTitle(game, 0, "WGM");
  setGameInfoPlayerCountry(game, 1, "France");
  gamePlayersSwitch(game);
  EXPECT_STREQ(game->white.name, "Karpova");
  EXPECT_EQ(game->white.type, kPlayerComputer);
  ASSERT_NE(game->white.personality, nullptr);
  EXPECT_EQ(game->white.clockTime, 300000u);  // clock and flags stay with the colour
  EXPECT_EQ(gamePlayerBlindfolded(game, 1), 1u);
  EXPECT_STREQ(game->black.name, "Ann");
  EXPECT_EQ(game->black.type, kPlayerHuman);
  EXPECT_EQ(game->black.personality, nullptr);
  EXPECT_STREQ(getGameInfoPlayerELO(game, 1), "2300");
  EXPECT_STREQ(getGameInfoPlayerELO(game, 0), "1800");
  EXPECT_STREQ(getGameInfoPlayerTitle(game, 1), "WGM");
  EXPECT_STREQ(getGameInfoPlayerTitle(game, 0), "");
  EXPECT_STREQ(getGameInfoPlayerCountry(game, 0), "France");
  gameDestroy(game);
}

TEST_F(GameRecord, NoGameWithoutMemory) {
  // At 1 the record itself cannot be had. At 2 the tree fails and the record already made must be
  // given back. At 3 both requests have succeeded before the limit, so a game may exist.
  for (long failing = 1; failing <= 3; ++failing) {
    services.failAllocationsFrom(failing);  // the record, the tree
    tag_GAME* game = gameCreate(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x10, 1, 0);
    services.allowAllocations();
    if (game != nullptr) {
      EXPECT_EQ(failing, 3);
      gameDestroy(game);
    }
    EXPECT_EQ(services.liveBlocks(), 0u);
  }
}

TEST(GameBoards, CopyAndInitialPosition) {
  Board88Type board{}, copy{};
  EXPECT_TRUE(gameBoardInit(&board));
  EXPECT_EQ(board[0x74], 0x10);  // white king on e1
  EXPECT_TRUE(gameBoardCopy(&copy, &board));
  EXPECT_EQ(std::memcmp(&copy, &board, sizeof board), 0);
  // A null board on either call is answered with false.
  EXPECT_FALSE(gameBoardCopy(nullptr, &board));
  EXPECT_FALSE(gameBoardInit(nullptr));
}

}  // namespace
