// The live-game list: every game open at the moment (at most ten), each
// with the room that shows it, and the current game. Rooms find their game
// by room, other parts by the game's identifier. The list keeps the games
// without owning them, except that clearGameList destroys every listed
// game. All functions may be called from the main thread and its
// cooperative worker threads.
#pragma once

#include <cstdint>

#include "game_record.h"

inline constexpr int kGameListCapacity = 10;

struct GameList;

// The program's one list, made when first needed; createGameList makes sure
// it exists and returns it.
GameList* createGameList();
// Destroys the list given (its entries, not their games).
void destroyGameList(GameList* list);

// Lists the game under the room; a game whose identifier is null gets a new
// one first. The first game listed becomes current. 1 when listed; 0 when
// the list is full (or the game is null): the caller must not go on with a
// game that is not listed, since nothing could find it.
int addGameToGameList(tag_GAME* game, std::uint32_t room);
// Unlists the first entry whose game has the game's identifier; when the
// current game has that identifier, the first remaining game becomes
// current (none when the list is empty).
void removeGameFromGameList(const tag_GAME* game);
// Unlists and destroys every listed game; afterwards there is no current
// game.
void clearGameList();

tag_GAME* getGameInRoom(std::uint32_t room);
tag_GAME* getGameFromID(const GUID* id);
tag_GAME* getCurrentGame();
// Makes the game current (it need not be listed) and returns the previous
// current game; a null game changes nothing and returns null.
tag_GAME* setCurrentGame(tag_GAME* game);
