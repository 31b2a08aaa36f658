// The live-game list: at most ten games, identifiers given where missing,
// the current game after removals, and clearing that destroys the games.
#include "game_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "game_test_support.h"

namespace {

// Exercises the list of live games: adding up to its capacity, finding games by identifier and by
// room, and moving the current game on as entries go. The tests share one list, so each empties it
// before ending, either with clearGameList or by removing the games one by one. Removed or refused
// games must be destroyed by the test itself.
class GameListTest : public gametest::ServicesTest {
 protected:
  void TearDown() override { destroyGameList(createGameList()); }

  tag_GAME* newGame() { return gameCreate(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x10, 1, 0); }
};

TEST_F(GameListTest, TheEleventhGameIsRefused) {
  std::vector<tag_GAME*> games;
  for (int i = 0; i < kGameListCapacity; ++i) {
    games.push_back(newGame());
    // The second argument is the room, so games[4] is later found under room 4.
    EXPECT_EQ(addGameToGameList(games.back(), static_cast<std::uint32_t>(i)), 1);
  }
  tag_GAME* eleventh = newGame();
  EXPECT_EQ(addGameToGameList(eleventh, 99), 0);
  EXPECT_EQ(getGameFromID(&eleventh->id), nullptr);
  EXPECT_EQ(getGameInRoom(99), nullptr);
  EXPECT_EQ(getGameInRoom(4), games[4]);
  EXPECT_EQ(getGameFromID(&games[7]->id), games[7]);
  // A refused game still belongs to the caller, and clearGameList would not reach it.
  gameDestroy(eleventh);
  clearGameList();
}

TEST_F(GameListTest, NullIdentifiersGetFreshOnes) {
  tag_GAME* first = newGame();
  tag_GAME* second = newGame();
  // gameCreate already hands out an identifier, so it is blanked here to make the adding supply
  // one.
  first->id = GUID{};
  second->id = GUID{};
  addGameToGameList(first, 1);
  EXPECT_FALSE(guidIsNull(first->id));
  services.guidsWork = false;  // no identifier to be had: a marked one
  addGameToGameList(second, 2);
  for (std::uint8_t byte : reinterpret_cast<const std::uint8_t(&)[16]>(second->id)) EXPECT_EQ(byte, 0xF1);
  EXPECT_EQ(getGameFromID(&second->id), second);
  GUID none{};
  EXPECT_EQ(getGameFromID(&none), nullptr);
  EXPECT_EQ(getGameFromID(nullptr), nullptr);
  clearGameList();
}

TEST_F(GameListTest, CurrentGameAfterRemovals) {
  tag_GAME* a = newGame();
  tag_GAME* b = newGame();
  tag_GAME* c = newGame();
  tag_GAME* outsider = newGame();
  EXPECT_EQ(getCurrentGame(), nullptr);
  // All three share room 1, so the room lookup has to choose: it gives the earliest one still
  // listed.
  for (tag_GAME* game : {a, b, c}) addGameToGameList(game, 1);
  EXPECT_EQ(getCurrentGame(), a);  // the first listed
  EXPECT_EQ(setCurrentGame(b), a);
  EXPECT_EQ(setCurrentGame(nullptr), nullptr);
  EXPECT_EQ(getCurrentGame(), b);
  removeGameFromGameList(outsider);  // not listed: nothing changes
  EXPECT_EQ(getCurrentGame(), b);
  removeGameFromGameList(b);
  EXPECT_EQ(getCurrentGame(), a);  // the first remaining
  EXPECT_EQ(getGameInRoom(1), a);
  removeGameFromGameList(a);
  EXPECT_EQ(getCurrentGame(), c);
  removeGameFromGameList(c);
  EXPECT_EQ(getCurrentGame(), nullptr);
  EXPECT_EQ(getGameInRoom(1), nullptr);
  EXPECT_EQ(setCurrentGame(outsider), nullptr);  // need not be listed
  // Removal only unlists a game; the record lives on until destroyed here.
  for (tag_GAME* game : {a, b, c, outsider}) gameDestroy(game);
}

TEST_F(GameListTest, ClearingDestroysEveryGame) {
  for (int i = 0; i < 4; ++i) addGameToGameList(newGame(), 5);
  EXPECT_GT(services.liveBlocks(), 0u);
  clearGameList();
  EXPECT_EQ(services.liveBlocks(), 0u);
  EXPECT_EQ(getCurrentGame(), nullptr);
  EXPECT_EQ(getGameInRoom(5), nullptr);
  EXPECT_EQ(addGameToGameList(newGame(), 6), 1);  // the list is usable again
  clearGameList();
}

}  // namespace
