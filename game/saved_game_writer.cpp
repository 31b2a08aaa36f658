// Writing saved games in version 9: the image is sized, made in memory and
// then written whole.
#include <cstring>
#include <mutex>
#include <vector>

#include "game_files.h"
#include "game_moves.h"
#include "game_records.h"
#include "game_services.h"
#include "move_tree.h"
#include "saved_game.h"
#include "saved_game_image.h"

namespace {

using savedgame::ImageWriter;

constexpr std::size_t kInfoTextBytes = offsetof(GAME_INFO, annotations);

void writeInfoBlock(ImageWriter& out, const GAME_INFO& info) {
  out.bytes(&info, kInfoTextBytes);
  // The annotation slots hold nothing in a file: the texts follow the block.
  if (std::uint8_t* slots = out.reserve(kStoredGameInfoSize - kInfoTextBytes))
    std::memset(slots, 0, kStoredGameInfoSize - kInfoTextBytes);
  for (const char* text : info.annotations) out.textEntry(text);
}

void writePlayer(ImageWriter& out, const tag_PLAYER& player) {
  if (std::uint8_t* stored = out.reserve(kStoredPlayerSize)) storePlayer(player, stored);
}

void writeMove(ImageWriter& out, const _MNODE& node) {
  if (std::uint8_t* stored = out.reserve(kStoredChessMoveSize)) storeChessMove(*node.move, stored);
  for (const char* text : node.move->annotations) out.textEntry(text);
  std::uint32_t links = 0;
  if (node.nextAlt != nullptr) links |= savedgame::kAlternativeFollows;
  if (node.firstChild != nullptr) links |= savedgame::kContinuationFollows;
  out.u32(links);
}

// The move records in pre-order: a move, its alternative's subtree, its
// continuation's subtree. The cursor of the tree does not move.
void writeMoveTree(ImageWriter& out, const _LLIST& tree) {
  std::vector<const _MNODE*> pending;
  if (tree.root.firstChild != nullptr) pending.push_back(tree.root.firstChild);
  while (!pending.empty()) {
    const _MNODE* node = pending.back();
    pending.pop_back();
    writeMove(out, *node);
    // The alternative's subtree comes first, so it goes on top.
    if (node->firstChild != nullptr) pending.push_back(node->firstChild);
    if (node->nextAlt != nullptr) pending.push_back(node->nextAlt);
  }
}

void writeGame(ImageWriter& out, tag_GAME& game) {
  writeInfoBlock(out, game.info);
  out.u8(kSavedGameVersion);
  out.u32(game.flags);
  writePlayer(out, game.white);
  writePlayer(out, game.black);
  out.u32(static_cast<std::uint32_t>(game.result));
  out.u8(game.startSide);
  out.bytes(game.startBoard.cell, sizeof game.startBoard.cell);
  out.u32(static_cast<std::uint32_t>(gameMoveCurrentIndex(&game)));
  if (gameMoveCount(&game) != 0) writeMoveTree(out, *game.moveList);
  out.u32(kSavedGameEndMark);
}

int writeToOpenFile(std::FILE* file, const std::uint8_t* image, std::size_t size) {
  const bool written = std::fwrite(image, 1, size, file) == size && std::fflush(file) == 0;
  return written ? 0 : kSavedGameWriteFailed;
}

int writeToNamedFile(const char* name, const std::uint8_t* image, std::size_t size) {
  switch (gameWriteFileWholeChecked(name, image, size)) {
    case GameFileWrite::kWritten: return 0;
    case GameFileWrite::kNotCreated: return kSavedGameCannotCreate;
    default: return kSavedGameWriteFailed;
  }
}

}  // namespace

int xSaveGame(const char* name, std::FILE* file, tag_GAME* game) {
  if (game == nullptr || game->moveList == nullptr || (file == nullptr && name == nullptr)) return -1;
  // The tree stays as it is between sizing the image and filling it.
  std::unique_lock<std::recursive_mutex> hold(game->moveList->lock);
  ImageWriter sizing;
  writeGame(sizing, *game);
  auto* image = static_cast<std::uint8_t*>(gameAllocate(sizing.size()));
  if (image == nullptr) return kSavedGameWriteFailed;
  ImageWriter filling(image);
  writeGame(filling, *game);
  hold.unlock();
  const int result = file != nullptr ? writeToOpenFile(file, image, filling.size())
                                     : writeToNamedFile(name, image, filling.size());
  gameRelease(image);
  return result;
}
