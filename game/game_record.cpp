/*
 * Builds, changes and frees the game record, which owns its move tree, its game-level texts and a
 * personality for each of its three seats. gameCreate fills a new record in a fixed order:
 * information and moves, then the start board, then the current board, then the players. Players
 * go in through gamePlayerChange, which gamePlayersSwitch uses too, so a seat's personality is
 * freed and reloaded in one place. gameDestroy and a failed gameCreate share releaseGame.
 */
#include "game_record.h"

#include <cstring>
#include <utility>

#include "chess_rules.h"
#include "game_board_sync.h"
#include "game_flow.h"
#include "game_services.h"
#include "move_tree.h"
#include "personality.h"

namespace {

// Engine book slots of the players' opening books.
constexpr int kWhiteBookSlot = 2;
// The third seat has no slot, and gamePlayerChange loads no book for it.
constexpr int kBlackBookSlot = 1;

tag_PLAYER* seatOf(tag_GAME& game, std::int32_t role) {
  switch (role) {
    case kRoleWhite: return &game.white;
    case kRoleBlack: return &game.black;
    case kRoleThird: return &game.third;
    default: return nullptr;
  }
}

// Loads by the name already in the seat, so that name must be set first. When the load fails, the
// default name is written over it before the second try, so the seat's name matches the
// personality asked for.
void loadComputerPersonality(tag_PLAYER& seat) {
  if (loadPersonality(seat.name, &seat.personality)) return;
  std::memset(seat.name, 0, sizeof seat.name);
  std::strcpy(seat.name, kDefaultPersonalityName);
  loadPersonality(seat.name, &seat.personality);
}

// The record itself goes last, since the tree, the personalities and the texts are reached through
// it. No engine is closed here; gameDestroy sees to that beforehand.
void releaseGame(tag_GAME* game) {
  MLdestroyList(game->moveList);
  for (tag_PLAYER* seat : {&game->white, &game->black, &game->third}) {
    freePersonality(seat->personality);
    seat->personality = nullptr;
  }
  gameInfoAnnotationFree(game);
  gameRelease(game);
}

}  // namespace

tag_GAME* gameCreate(std::uint32_t flags, const GAME_INFO* info, const tag_PLAYER* white, const tag_PLAYER* black,
                     const tag_PLAYER* third, const Board88Type* startBoard, _LLIST* moves, std::uint8_t startSide,
                     std::uint32_t firstMoveNumber, std::int32_t result) {
  auto* game = static_cast<tag_GAME*>(gameAllocate(sizeof(tag_GAME)));
  if (game == nullptr) return nullptr;
  GameServices& services = gameServices();
  services.newGuid(game->id);
  game->flags = flags;
  game->notation = static_cast<std::uint32_t>(services.notation());
  game->startSide = game->side = startSide;
  game->firstMoveNumber = firstMoveNumber;
  // The comma expression runs gameInfoInit and yields true, so infoReady is false only after a
  // failed copy.
  const bool infoReady = info != nullptr ? gameInfoCopy(&game->info, info) : (gameInfoInit(game), true);
  game->moveList = moves != nullptr ? MLcreateMoveListCopy(moves) : MLcreateList();
  // No player has been installed yet, so releaseGame is enough here without gameDeActivate.
  if (!infoReady || game->moveList == nullptr) {
    releaseGame(game);
    return nullptr;
  }
  if (startBoard != nullptr) game->startBoard = *startBoard;
  else eSetupInitialBoard(game->startBoard);
  // Runs after the move list and the start board are both set, because the current position
  // depends on the two.
  syncBoardWithTree(*game);
  if (white != nullptr) gamePlayerChange(game, white, kRoleWhite);
  if (black != nullptr) gamePlayerChange(game, black, kRoleBlack);
  if (third != nullptr) gamePlayerChange(game, third, kRoleThird);
  game->result = result;
  return game;
}

void gameDestroy(tag_GAME* game) {
  if (game == nullptr) return;
  // Deactivation closes the engines of all three seats.
  gameDeActivate(game);
  releaseGame(game);
}

void gamePlayerChange(tag_GAME* game, const tag_PLAYER* player, std::int32_t role) {
  if (game == nullptr || player == nullptr) return;
  tag_PLAYER* seat = seatOf(*game, role);
  if (seat == nullptr) return;
  // The seat gets a personality of its own, loaded below for a computer player; the one in player
  // is not read. A human seat therefore ends with a null personality.
  freePersonality(seat->personality);
  seat->personality = nullptr;
  seat->type = player->type;
  seat->userData = player->userData;
  seat->clockType = player->clockType;
  seat->clockTime = player->clockTime;
  seat->clockMoves = player->clockMoves;
  seat->clockTime2 = player->clockTime2;
  seat->blindfold = player->blindfold;
  seat->hideName = player->hideName;
  seat->role = role;
  seat->preparedSource = 0;
  // An empty name leaves the seat's former name in place, and a computer seat then loads by that
  // one. A seat may be passed as its own new player; the test keeps memcpy from copying a block
  // onto itself.
  if (player->name[0] != '\0' && seat != player) std::memcpy(seat->name, player->name, sizeof seat->name);
  if (seat->type != kPlayerComputer) return;
  loadComputerPersonality(*seat);
  if (role != kRoleThird) loadPersonalityBook(seat->personality, role == kRoleWhite ? kWhiteBookSlot : kBlackBookSlot);
}

void gamePlayersSwitch(tag_GAME* game) {
  if (game == nullptr) return;
  // Each colour keeps its own seat's words and takes the other's name and kind.
  tag_PLAYER forWhite = game->white;
  // Both copies are completed before either seat changes, since the first gamePlayerChange
  // overwrites game->white. If White is a human with clockTime 300 and Black a computer with 600,
  // White becomes the computer with 300 and Black the human with 600. The personality pointers in
  // the copies are stale once the seats are refilled and must not be used.
  tag_PLAYER forBlack = game->black;
  std::memcpy(forWhite.name, game->black.name, sizeof forWhite.name);
  forWhite.type = game->black.type;
  std::memcpy(forBlack.name, game->white.name, sizeof forBlack.name);
  forBlack.type = game->white.type;
  // Going through gamePlayerChange reloads a computer player's personality and puts its book into
  // the slot of its new colour.
  gamePlayerChange(game, &forWhite, kRoleWhite);
  gamePlayerChange(game, &forBlack, kRoleBlack);
  GAME_INFO& info = game->info;
  std::swap(info.whiteElo, info.blackElo);
  std::swap(info.whiteTitle, info.blackTitle);
  std::swap(info.whiteCountry, info.blackCountry);
}

bool gamePlayerHumanOnMove(const tag_GAME* game) {
  // The side is checked before gamePlayerOnMove is asked, so a side that is neither colour answers
  // false.
  if (game == nullptr || (game->side != board88::kWhite && game->side != board88::kBlack)) return false;
  return gamePlayerOnMove(game)->type == kPlayerHuman;
}

std::uint32_t gamePlayerBlindfolded(const tag_GAME* game, int colourSelector) {
  if (game == nullptr) return 0;
  return colourSelector == 1 ? game->white.blindfold : game->black.blindfold;
}

bool gameEngineIsMontrel(const tag_PLAYER* player) {
  // A computer seat without a loaded personality answers false; the null test must come before its
  // type is read.
  return player != nullptr && player->type == kPlayerComputer && player->personality != nullptr &&
         player->personality->type != kPersonalityXboardEngine;
}

bool gameBoardCopy(Board88Type* destination, const Board88Type* source) {
  if (destination == nullptr || source == nullptr) return false;
  std::memcpy(destination, source, sizeof *destination);
  return true;
}

bool gameBoardInit(Board88Type* board) {
  if (board == nullptr) return false;
  eSetupInitialBoard(*board);
  return true;
}
