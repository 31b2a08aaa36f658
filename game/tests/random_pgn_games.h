// Seeded random games with variations and awkward comments, for comparing
// the PGN writer with outside readers: the same games on every machine.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "chess_move.h"
#include "chess_rules.h"
#include "game_moves.h"
#include "game_record.h"
#include "game_status.h"

namespace randompgn {

class Random {
 public:
  explicit Random(std::uint32_t seed) : engine_(seed) {}
  // 0 .. bound - 1 (the engine's own numbers, the same everywhere).
  int below(int bound) { return static_cast<int>(engine_() % static_cast<std::uint32_t>(bound)); }
  bool chance(int percent) { return below(100) < percent; }

 private:
  std::mt19937 engine_;
};

inline std::vector<CHESSMOVE> legalMovesOf(const tag_GAME& game) {
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(game.board, list, count, game.side);
  return std::vector<CHESSMOVE>(list, list + count);
}

// A comment made of words that readers find awkward: braces, quotes,
// backslashes, line ends, control bytes, "%" words and a long word.
inline std::string awkwardComment(Random& random) {
  static const char* const kWords[] = {"good",  "move",  "}",     "{",  "\"quoted\"", "back\\slash", "\r\n",
                                       "\x01",  "%50",   "(",     ")",  ";",          "$1",          "1-0",
                                       "tab\t", "*",     "e4",    "[x]"};
  std::string comment;
  const int words = 1 + random.below(12);
  for (int i = 0; i < words; ++i) {
    if (!comment.empty()) comment += ' ';
    comment += random.chance(3) ? std::string(90 + random.below(120), 'w') : kWords[random.below(std::size(kWords))];
  }
  return comment;
}

// Plays up to plies random legal moves, each commented now and then; false
// when the game ended first.
inline bool playRandomMoves(tag_GAME* game, Random& random, int plies) {
  for (int ply = 0; ply < plies; ++ply) {
    std::vector<CHESSMOVE> moves = legalMovesOf(*game);
    if (moves.empty()) return false;
    CHESSMOVE move = moves[static_cast<std::size_t>(random.below(static_cast<int>(moves.size())))];
    CHESSMOVE* stored = gameMoveAdd(game, &move);
    if (stored != nullptr && random.chance(10)) MVaddAnno(stored, awkwardComment(random).c_str(), 0);
  }
  return true;
}

// Adds an alternative line beside the main-line move after `index` plies:
// a different first move, then a few random moves, sometimes a further
// alternative inside it. The game then stands at its start.
inline void addVariation(tag_GAME* game, Random& random, int index, int depth = 0) {
  if (!gameMoveNth(game, index)) return;
  const CHESSMOVE* mainMove = gameMoveNext(game);
  std::vector<CHESSMOVE> moves = legalMovesOf(*game);
  std::vector<CHESSMOVE> others;
  for (const CHESSMOVE& move : moves)
    if (mainMove == nullptr || !MVcmpMoves(&move, mainMove)) others.push_back(move);
  if (!others.empty()) {
    CHESSMOVE first = others[static_cast<std::size_t>(random.below(static_cast<int>(others.size())))];
    if (gameMoveAddAppended(game, &first)) {
      if (random.chance(30)) MVaddAnno(gameMoveGetLast(game), awkwardComment(random).c_str(), 0);
      const int start = gameMoveCurrentIndex(game);
      playRandomMoves(game, random, random.below(6));
      if (depth == 0 && random.chance(30) && gameMoveCurrentIndex(game) > start) {
        // An alternative inside this line: walk back to it along the line.
        while (gameMoveCurrentIndex(game) > start) gameMoveBack(game);
        const CHESSMOVE* next = gameMoveNext(game);
        std::vector<CHESSMOVE> inner = legalMovesOf(*game);
        for (CHESSMOVE move : inner) {
          if (next != nullptr && MVcmpMoves(&move, next)) continue;
          if (gameMoveAddAppended(game, &move)) playRandomMoves(game, random, random.below(4));
          break;
        }
      }
    }
  }
  gameMoveNth(game, 0);
}

// A random game from the game's start position: up to maxPlies moves and a
// few variations; its result is the status at the end of its main line.
inline void makeRandomGame(tag_GAME* game, Random& random, int maxPlies) {
  playRandomMoves(game, random, 1 + random.below(maxPlies));
  game->result = gameStatus(game);
  const int length = gameMoveCount(game);
  const int variations = random.below(5);
  for (int i = 0; i < variations && length > 0; ++i) addVariation(game, random, random.below(length));
  if (random.chance(20)) game->info.annotations[0] = gameCopyText(awkwardComment(random).c_str());
}

// The move in the coordinate form UCI uses: e2e4, e7e8q, e1g1.
inline std::string uciText(const CHESSMOVE& move) {
  std::string text = {static_cast<char>('a' + (move.from & 7)), static_cast<char>('8' - (move.from >> 4)),
                      static_cast<char>('a' + (move.to & 7)), static_cast<char>('8' - (move.to >> 4))};
  if (move.flags & moveflags::kPromotion) text += "?qrbn"[move.flags & moveflags::kPromotionKindMask];
  return text;
}

}  // namespace randompgn
