/*
 * Holds one game in a file-level pointer that starting fills and ending releases, so the two calls
 * pair up, and the dialog run, which dereferences the pointer to copy the record, belongs between
 * them.
 */
#include "menu_bench_game.h"

#include <cstdio>

#include "game_details.h"
#include "game_list.h"
#include "game_record.h"

namespace {

tag_GAME* gGame = nullptr;

}  // namespace

void framebench::StartCurrentGame() {
  tag_PLAYER white{}, black{};
  std::snprintf(white.name, sizeof white.name, "Alice");
  std::snprintf(black.name, sizeof black.name, "Ariane");
  black.type = 1;
  white.role = 1;
  gGame = gameCreate(0x100, nullptr, &white, &black, nullptr, nullptr, nullptr, 0x10, 1, 0);
  addGameToGameList(gGame, 1);
  setCurrentGame(gGame);
}

void framebench::EndCurrentGame() {
  removeGameFromGameList(gGame);
  gameDestroy(gGame);
  clearGameList();
  gGame = nullptr;
}

int framebench::RunGameDetailsOnACopy() {
  tag_GAME copy = *gGame;
  return gameDetails(&copy);
}
