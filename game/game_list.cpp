/*
 * Keeps one process-wide table of open games with their rooms, plus a pointer to the current game.
 * The functions that look up or change games reach the table through theList, which creates it on
 * first use, and then take its lock. Creation has a mutex of its own, released before the list's
 * lock is taken. Entries are compared by the identifier inside the game, so a listed game has to
 * stay allocated until it is unlisted.
 */
#include "game_list.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "game_services.h"

namespace {

struct GameListEntry {
  tag_GAME* game;  // matched by the identifier it holds
  std::uint32_t room;
};

// Given to a game when no new identifier can be made.
constexpr std::uint8_t kFallbackIdByte = 0xF1;

}  // namespace

struct GameList {
  GameList() { entries.reserve(kGameListCapacity); }

  std::vector<GameListEntry> entries;  // in the order they were listed
  tag_GAME* current = nullptr;
  std::recursive_mutex lock;
};

namespace {

GameList* programList = nullptr;
std::mutex programListCreation;

GameList& theList() { return *createGameList(); }

}  // namespace

GameList* createGameList() {
  std::lock_guard<std::mutex> hold(programListCreation);
  if (programList == nullptr) programList = new GameList;
  return programList;
}

void destroyGameList(GameList* list) {
  if (list == nullptr) return;
  {
    // Forgetting the pointer first lets the next createGameList build a new list instead of
    // returning the deleted one.
    std::lock_guard<std::mutex> hold(programListCreation);
    if (list == programList) programList = nullptr;
  }
  delete list;
}

int addGameToGameList(tag_GAME* game, std::uint32_t room) {
  if (game == nullptr) return 0;
  GameList& list = theList();
  std::lock_guard<std::recursive_mutex> hold(list.lock);
  if (list.entries.size() >= kGameListCapacity) return 0;
  // A game that already has an identifier keeps it. The fallback bytes are not null either, so
  // such a game can still be looked up.
  if (guidIsNull(game->id) && !gameServices().newGuid(game->id))
    std::memset(&game->id, kFallbackIdByte, sizeof game->id);
  list.entries.push_back(GameListEntry{game, room});
  if (list.current == nullptr) list.current = game;
  return 1;
}

void removeGameFromGameList(const tag_GAME* game) {
  if (game == nullptr) return;
  GameList& list = theList();
  std::lock_guard<std::recursive_mutex> hold(list.lock);
  const GUID id = game->id;
  const auto found = std::find_if(list.entries.begin(), list.entries.end(),
                                  [&id](const GameListEntry& entry) { return guidsMatch(entry.game->id, id); });
  if (found != list.entries.end()) list.entries.erase(found);
  // Tested apart from the entry search, because setCurrentGame may have made a game current that
  // is not listed.
  if (list.current != nullptr && guidsMatch(list.current->id, id))
    list.current = list.entries.empty() ? nullptr : list.entries.front().game;
}

void clearGameList() {
  GameList& list = theList();
  for (;;) {
    tag_GAME* game = nullptr;
    {
      std::lock_guard<std::recursive_mutex> hold(list.lock);
      if (list.entries.empty()) break;
      // Only the pointer is fetched under this lock. Unlisting comes before destruction because
      // removeGameFromGameList reads the game's identifier, and gameDestroy runs with the lock
      // released.
      game = list.entries.front().game;
    }
    removeGameFromGameList(game);
    gameDestroy(game);
  }
  std::lock_guard<std::recursive_mutex> hold(list.lock);
  // A current game that was never listed survives the loop, so it is dropped here.
  list.current = nullptr;
}

tag_GAME* getGameInRoom(std::uint32_t room) {
  GameList& list = theList();
  std::lock_guard<std::recursive_mutex> hold(list.lock);
  for (const GameListEntry& entry : list.entries)
    if (entry.room == room) return entry.game;
  return nullptr;
}

tag_GAME* getGameFromID(const GUID* id) {
  if (id == nullptr) return nullptr;
  GameList& list = theList();
  std::lock_guard<std::recursive_mutex> hold(list.lock);
  for (const GameListEntry& entry : list.entries)
    if (guidsMatch(entry.game->id, *id)) return entry.game;
  return nullptr;
}

tag_GAME* getCurrentGame() {
  GameList& list = theList();
  std::lock_guard<std::recursive_mutex> hold(list.lock);
  return list.current;
}

tag_GAME* setCurrentGame(tag_GAME* game) {
  if (game == nullptr) return nullptr;
  GameList& list = theList();
  std::lock_guard<std::recursive_mutex> hold(list.lock);
  tag_GAME* previous = list.current;
  list.current = game;
  return previous;
}
