/*
 * Maps the side byte to a seat; any value other than white's gives black.
 */
#include "game_and_player_records.h"

tag_PLAYER* gamePlayerOnMove(tag_GAME* game) {
  if (!game) return nullptr;
  return game->side == board88::kWhite ? &game->white : &game->black;
}

const tag_PLAYER* gamePlayerOnMove(const tag_GAME* game) {
  return gamePlayerOnMove(const_cast<tag_GAME*>(game));
}
