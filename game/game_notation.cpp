/*
 * Writes positions as FEN text, works out the move number that goes with them and switches the
 * notation of a game's move texts. Piece letters depend on a notation language shared by the whole
 * program, which EnglishPieceLetters changes for a scope and then puts back.
 */
#include "game_notation.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "forsythe_writer.h"
#include "move_notation.h"
#include "move_tree.h"

char* BoardToForsythe(const Board88Type* board, std::uint8_t side, int moveNumber, char* text, std::size_t capacity,
                      int english) {
  if (board == nullptr || text == nullptr || capacity == 0) return nullptr;
  const std::string fen = eBoardToForsythe(*board, side, moveNumber, english ? ForsytheSymbols : ePieceLabel);
  // One byte is kept for the NUL, so a capacity of 1 gives an empty text.
  const std::size_t size = std::min(fen.size(), capacity - 1);
  std::memcpy(text, fen.data(), size);
  text[size] = '\0';
  return text;
}

EnglishPieceLetters::EnglishPieceLetters(bool english) : previous_(eGetNotationLanguage()) {
  if (english) eSetNotationLanguage(kEnglish);
}

// Runs even when english was false, so a language set during the object's lifetime is undone as
// well.
EnglishPieceLetters::~EnglishPieceLetters() { eSetNotationLanguage(previous_); }

int gameForsytheMoveNumber(tag_GAME* game) {
  if (game == nullptr) return 0;
  const int made = std::max(0, MLgetCurMoveIndex(game->moveList));
  // Black moves first, third ... when the game starts with Black to move.
  const int blackMoves = game->startSide == board88::kBlack ? (made + 1) / 2 : made / 2;
  // From move 1, three moves made give 2 when White began and 3 when Black began. A first number
  // of 0 counts as 1.
  return static_cast<int>(std::max<std::uint32_t>(game->firstMoveNumber, 1)) + blackMoves;
}

int gameChangeNotation(tag_GAME* game, int notation) {
  if (game == nullptr) return -1;
  if (game->moveList != nullptr) {
    std::lock_guard<std::recursive_mutex> hold(game->moveList->lock);
    // An explicit stack reaches variations too, without recursing as deep as the game is long.
    std::vector<_MNODE*> pending = {game->moveList->root.firstChild};
    while (!pending.empty()) {
      _MNODE* node = pending.back();
      pending.pop_back();
      if (node == nullptr) continue;
      if (node->move != nullptr) node->move->notation[0] = '\0';
      pending.push_back(node->nextAlt);
      pending.push_back(node->firstChild);
    }
  }
  game->notation = static_cast<std::uint32_t>(notation);
  return 0;
}
