/*
 * Keeps a game's board and side to move in step with the cursor of its move tree. Adding goes
 * through makeAndAdd, stepping through gameMoveForward and gameMoveBack, and switching between
 * alternatives through replaceCurrentMove; all of them change the board with makeOnBoard and
 * takeBackOnBoard. Taking a move back needs the undo fields that making it wrote, so a node has to
 * be made on the board before it can be taken back. Where the cursor moves without the board,
 * syncBoardWithTree replays the line from the start position. The array functions copy the main
 * line out under the tree's lock and merge one back in.
 */
#include "game_moves.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "chess_rules.h"
#include "game_board_sync.h"
#include "game_services.h"
#include "move_notation.h"
#include "move_tree.h"

namespace {

constexpr std::uint8_t kOtherSide = board88::kColourMask;

// The first call, without a buffer, asks only for the length; the second fills the vector. The
// line can run on past the current move, so callers must not take its size for the cursor's index.
std::vector<CHESSMOVE*> currentLine(_LLIST* list) {
  std::vector<CHESSMOVE*> line(static_cast<std::size_t>(MLgetCurrentLine(list, nullptr, 0)));
  MLgetCurrentLine(list, line.data(), static_cast<int>(line.size()));
  return line;
}

// Differs from currentLine when the cursor stands in a variation: the current move is then not in
// this line.
std::vector<CHESSMOVE*> mainLine(_LLIST* list) {
  std::vector<CHESSMOVE*> line(static_cast<std::size_t>(MLgetMainLine(list, nullptr, 0)));
  MLgetMainLine(list, line.data(), static_cast<int>(line.size()));
  return line;
}

void makeOnBoard(tag_GAME& game, CHESSMOVE& move) {
  eMakeMove(move, game.board);
  game.side ^= kOtherSide;
}

// The move must be the last one made on this board, since its undo fields describe exactly that
// change.
void takeBackOnBoard(tag_GAME& game, const CHESSMOVE& move) {
  eUnMakeMove(move, game.board);
  game.side ^= kOtherSide;
}

using TreeAdder = CHESSMOVE* (*)(_LLIST*, const CHESSMOVE*);

// Makes the caller's move on the board and adds it to the tree; puts the
// board back when the tree cannot take it.
CHESSMOVE* makeAndAdd(tag_GAME* game, CHESSMOVE* move, TreeAdder add) {
  if (game == nullptr || move == nullptr || game->moveList == nullptr) return nullptr;
  const Board88Type before = game->board;
  makeOnBoard(*game, *move);
  // The signature belongs to the position after the move, so it is taken between making the move
  // and handing it to the tree.
  move->repSignature = eRepeatSignature(game->board);
  CHESSMOVE* stored = add(game->moveList, move);
  if (stored == nullptr) {
    // The saved copy brings back the whole board at once; the side is kept outside it and needs
    // its own toggle.
    game->board = before;
    game->side ^= kOtherSide;
  }
  return stored;
}

// Takes the current move back, lets the tree choose another node of its ply
// and makes whatever is current afterwards; the tree's answer.
template <class Choose>
CHESSMOVE* replaceCurrentMove(tag_GAME* game, Choose choose) {
  if (game == nullptr) return nullptr;
  CHESSMOVE* current = MLget(game->moveList);
  if (current == nullptr) return nullptr;
  // The old move must leave the board before the tree chooses, because afterwards the cursor may
  // no longer point to it.
  takeBackOnBoard(*game, *current);
  CHESSMOVE* chosen = choose(game->moveList);
  // Asks the tree again instead of using chosen: when chosen is null the cursor's own move has to
  // go back on the board.
  makeOnBoard(*game, *MLget(game->moveList));
  return chosen;
}

// The position before move `index` (from 1) of the line, and its side to
// move, made from the start position on copies of the moves.
void positionBefore(const tag_GAME& game, const std::vector<CHESSMOVE*>& line, int index, Board88Type& board,
                    std::uint8_t& side) {
  board = game.startBoard;
  side = game.startSide;
  // Index 1 makes no move and gives the start position; index 3 makes line[0] and line[1].
  for (int i = 0; i + 1 < index; ++i) {
    // Making a move writes its undo fields, so a copy is made here and the tree's record keeps the
    // ones that belong to the game's board.
    CHESSMOVE step = *line[static_cast<std::size_t>(i)];
    eMakeMove(step, board);
    side ^= kOtherSide;
  }
}

// Stands directly before the records in the same block, so that an array can be freed from its
// pointer alone.
struct MoveArrayHeader {
  std::size_t count;
  std::size_t reserved;  // keeps the records 16-byte aligned
};

// Valid only for a pointer that gameMoveListArrayCreate returned; no other array has a header
// before it.
MoveArrayHeader* headerOf(CHESSMOVE* array) { return reinterpret_cast<MoveArrayHeader*>(array) - 1; }

}  // namespace

void syncBoardWithTree(tag_GAME& game) {
  game.board = game.startBoard;
  game.side = game.startSide;
  const std::vector<CHESSMOVE*> line = currentLine(game.moveList);
  // Only the moves up to the cursor are made, not the rest of the line; the minimum keeps the loop
  // inside the vector.
  const int index = std::min<int>(MLgetCurMoveIndex(game.moveList), static_cast<int>(line.size()));
  for (int i = 0; i < index; ++i) makeOnBoard(game, *line[static_cast<std::size_t>(i)]);
}

CHESSMOVE* gameMoveAdd(tag_GAME* game, CHESSMOVE* move) { return makeAndAdd(game, move, MLadd); }

int gameMoveAddAppended(tag_GAME* game, CHESSMOVE* move) { return makeAndAdd(game, move, MLaddAppended) != nullptr; }

int gameMoveAddAlternate(tag_GAME* game, CHESSMOVE* move) { return makeAndAdd(game, move, MLaddAlt) != nullptr; }

CHESSMOVE* gameMoveForward(tag_GAME* game) {
  if (game == nullptr) return nullptr;
  CHESSMOVE* next = MLgetNext(game->moveList);
  if (next == nullptr) return nullptr;
  makeOnBoard(*game, *next);
  MLsetNext(game->moveList);
  return next;
}

CHESSMOVE* gameMoveBack(tag_GAME* game) {
  if (game == nullptr) return nullptr;
  CHESSMOVE* current = MLget(game->moveList);
  if (current == nullptr) return nullptr;
  takeBackOnBoard(*game, *current);
  MLsetPrev(game->moveList);
  return current;
}

bool gameMoveNth(tag_GAME* game, int index) {
  if (game == nullptr || game->moveList == nullptr || index < 0) return false;
  // Without this check the forward loop below would never end: at the end of the line
  // gameMoveForward returns null and the index stays where it is.
  if (index > MLgetCurrentLine(game->moveList, nullptr, 0)) return false;
  while (MLgetCurMoveIndex(game->moveList) > index) gameMoveBack(game);
  while (MLgetCurMoveIndex(game->moveList) < index) gameMoveForward(game);
  return true;
}

CHESSMOVE* gameMoveSetByIndex(tag_GAME* game, int index) {
  // Index 0 succeeds and puts the board at the start, yet the answer is null there too, as no move
  // leads to that node.
  return gameMoveNth(game, index) ? MLget(game->moveList) : nullptr;
}

int gameMoveNextAlternate(tag_GAME* game) { return gameMoveNextAltSet(game) != nullptr; }

CHESSMOVE* gameMoveNextAltSet(tag_GAME* game) { return replaceCurrentMove(game, MLsetNextAlt); }

int gameMoveIthAlternate(tag_GAME* game, int i) { return gameMoveIthAltSet(game, i) != nullptr; }

CHESSMOVE* gameMoveIthAltSet(tag_GAME* game, int i) {
  return replaceCurrentMove(game, [i](_LLIST* list) { return MLsetIthAlt(list, i); });
}

CHESSMOVE* gameMoveIthAlt(tag_GAME* game, int i) { return game != nullptr ? MLgetIthAlt(game->moveList, i) : nullptr; }

int gameMoveAltCount(tag_GAME* game) { return game != nullptr ? MLgetAltCount(game->moveList) : -1; }

int gameMoveCurrentIndex(tag_GAME* game) { return game != nullptr ? MLgetCurMoveIndex(game->moveList) : -1; }

int gameMoveCount(tag_GAME* game) { return game != nullptr ? MLgetCount(game->moveList) : -1; }

CHESSMOVE* gameMoveGetLast(tag_GAME* game) { return game != nullptr ? MLget(game->moveList) : nullptr; }

CHESSMOVE* gameMoveNext(tag_GAME* game) { return game != nullptr ? MLgetNext(game->moveList) : nullptr; }

CHESSMOVE* gameMoveGetByIndex(tag_GAME* game, int index) {
  return game != nullptr ? MLgetByIndex(game->moveList, index) : nullptr;
}

bool gameMoveDeleteAll(tag_GAME* game) {
  if (game == nullptr) return false;
  // The new list is made before the old one is destroyed, so a failure leaves the game as it was.
  _LLIST* empty = MLcreateList();
  if (empty == nullptr) return false;
  MLdestroyList(game->moveList);
  game->moveList = empty;
  game->board = game->startBoard;
  return true;
}

char* gameMoveNotationString(tag_GAME* game, int index, int notation, char* buffer) {
  if (game == nullptr || buffer == nullptr || index < 1) return nullptr;
  const std::vector<CHESSMOVE*> line = currentLine(game->moveList);
  if (index > static_cast<int>(line.size())) return nullptr;
  CHESSMOVE& move = *line[static_cast<std::size_t>(index - 1)];
  // A move has room for one cached text, so only the game's own notation is kept there;
  // gameChangeNotation empties the texts when that notation changes.
  const bool cached = notation == static_cast<int>(game->notation);
  if (cached && move.notation[0] != '\0') {
    std::strcpy(buffer, move.notation);
    return buffer;
  }
  Board88Type board;
  std::uint8_t side = 0;
  // A move is notated from the position before it, which is rebuilt on a local board so that the
  // game's board and cursor stay put.
  positionBefore(*game, line, index, board, side);
  eNotateMove(board, move, side, notation, buffer);
  if (cached) {
    std::strncpy(move.notation, buffer, kMoveNotationSize - 1);
    // strncpy writes no terminator when the text fills the space.
    move.notation[kMoveNotationSize - 1] = '\0';
  }
  return buffer;
}

const char* gameMoveAdviceGet(tag_GAME* game) {
  if (game == nullptr) return nullptr;
  constexpr int kAdvice = 4;
  const CHESSMOVE* current = MLget(game->moveList);
  return current != nullptr ? current->annotations[kAdvice] : game->info.annotations[kAdvice];
}

int gameMoveListArrayCopy(tag_GAME* game, CHESSMOVE* array, int capacity, int* count, int* currentIndex) {
  if (game == nullptr || array == nullptr || game->moveList == nullptr) return 0;
  std::lock_guard<std::recursive_mutex> hold(game->moveList->lock);
  const std::vector<CHESSMOVE*> line = mainLine(game->moveList);
  // Set before the capacity check, so a caller whose array is too small learns the size it needs:
  // 80 moves with a capacity of 60 give count 80 and answer 0.
  if (count != nullptr) *count = static_cast<int>(line.size());
  if (currentIndex != nullptr) *currentIndex = MLgetCurMoveIndex(game->moveList);
  if (static_cast<int>(line.size()) > capacity) return 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    array[i] = *line[i];
    // The assignment copied pointers to texts that still belong to the tree; the caller must
    // neither use nor free them.
    std::fill(std::begin(array[i].annotations), std::end(array[i].annotations), nullptr);
  }
  return 1;
}

CHESSMOVE* gameMoveListArrayCreate(tag_GAME* game, int* count) {
  if (game == nullptr || game->moveList == nullptr) return nullptr;
  std::lock_guard<std::recursive_mutex> hold(game->moveList->lock);
  const std::vector<CHESSMOVE*> line = mainLine(game->moveList);
  auto* header =
      static_cast<MoveArrayHeader*>(gameAllocate(sizeof(MoveArrayHeader) + line.size() * sizeof(CHESSMOVE)));
  if (header == nullptr) return nullptr;
  auto* array = reinterpret_cast<CHESSMOVE*>(header + 1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (!MVcopyMoveInto(array[i], *line[i])) {
      gameMoveListArrayDestroy(&array);
      return nullptr;
    }
    // Counts a record only once it is complete. If the third copy fails, the count is 2 and
    // gameMoveListArrayDestroy frees the annotations of just those two.
    header->count = i + 1;
  }
  if (count != nullptr) *count = static_cast<int>(line.size());
  return array;
}

void gameMoveListArrayDestroy(CHESSMOVE** array) {
  if (array == nullptr || *array == nullptr) return;
  MoveArrayHeader* header = headerOf(*array);
  for (std::size_t i = 0; i < header->count; ++i) MVfreeAnnotations((*array)[i]);
  // The allocated block begins at the header, not at the array the caller holds.
  gameRelease(header);
  *array = nullptr;
}

bool gameMoveAddFromArray(tag_GAME* game, const CHESSMOVE* moves, int count) {
  if (game == nullptr || moves == nullptr || game->moveList == nullptr) return false;
  const int index = MLgetCurMoveIndex(game->moveList);
  const bool merged = MLsetFromHistoryArray(game->moveList, moves, count) != 0;
  // A cursor at 40 goes to 30 when the main line now has 30 moves. Cursor and board are put right
  // even when the merge failed part of the way.
  MLsetByIndex(game->moveList, std::min(index, MLgetCount(game->moveList)));
  syncBoardWithTree(*game);
  return merged;
}
