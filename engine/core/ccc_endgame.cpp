// The end-of-game test of a game's current move.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ccc.h"

namespace {

bool SamePosition(const cccpos& a, const cccpos& b) {
  return std::memcmp(a.board, b.board, sizeof a.board) == 0 && a.side == b.side && a.eps == b.eps &&
         std::memcmp(a.castle, b.castle, sizeof a.castle) == 0;
}

bool IsPawn(uint8_t code) { return code == kWP || code == kZP; }

// Material for the "lack of wood" rule: 10 for a pawn, rook or queen, 1 for
// a knight or bishop; kings do not count.
int Wood(const cccpos& pos) {
  int wood = 0;
  for (int square = 1; square <= 78; ++square) {
    switch (CccKindOf(CccAt(&pos, square))) {
      case kKnight: case kBishop: ++wood; break;
      case kPawn: if (IsPawn(CccAt(&pos, square))) wood += 10; break;
      case kRook: case kQueen: wood += 10; break;
      default: break;
    }
  }
  return wood;
}

}  // namespace

const char* CccEndOfGame(const cccgame* game, int* sign) {
  static char text[48];
  if (sign) *sign = 0;

  // The positions before the last 100 half-moves are all a repetition can
  // reach back to: at 100 quiet half-moves the game is drawn first.
  constexpr int kHistory = 101;
  static cccpos history[kHistory];
  cccpos pos = game->start;
  const int played = std::clamp(game->cur, 0, kCccGameMoves);
  int quiet = 0;
  for (int i = 0; i < played; ++i) {
    history[i % kHistory] = pos;
    const CccMoveCode move = game->moves[i] & ~0xFFE000u;
    const bool resets = move != kMoveNull &&
                        (IsPawn(CccAt(&pos, CccMoveFrom(move))) || CccAt(&pos, CccMoveTo(move)) != kEmpty);
    CccMove(&pos, move, nullptr);
    quiet = resets ? 0 : quiet + 1;
  }

  CccMoveCode list[kCccMoveListSize];
  if (CccGenLegal(&pos, list) == 0) {
    if (CccCheckDir(&pos)) {
      if (sign) *sign = pos.side ? -1 : 1;
      return "Checkmate";
    }
    return "Stalemate";
  }
  if (quiet >= 100) {
    std::snprintf(text, sizeof text, "Draw %d moves", quiet / 2);
    return text;
  }
  int occurrences = 1;
  for (int back = 1; back <= quiet; ++back)
    if (SamePosition(history[(played - back) % kHistory], pos)) ++occurrences;
  if (occurrences >= 3) {
    std::snprintf(text, sizeof text, "Draw %d x position", occurrences);
    return text;
  }
  if (Wood(pos) < 2) return "Draw lack of wood";
  if (played == kCccGameMoves) return "Movelist full";
  return nullptr;
}
