// Prints the legal moves of a position in short notation and the
// end-of-game status, for a position given as FEN or for a JGN game file.
//
//   quorvin-position [FEN]            (no argument: the initial position)
//   quorvin-position --jgn FILE[/GAME]
#include <cstdio>
#include <cstring>

#include "ccc.h"
#include "gamefile.h"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: quorvin-position [FEN]\n"
               "       quorvin-position --jgn FILE[/GAME]\n");
}

bool LoadGame(int argc, char** argv, cccgame* game) {
  CccNewGame(game);
  if (argc == 1) return true;
  if (std::strcmp(argv[1], "--jgn") == 0 && argc == 3) {
    CccJgnRead(argv[2], game);
    game->cur = game->total;  // show the position after the last move
    return true;
  }
  if (argc == 2 && argv[1][0] != '-') {
    CccFenToPos(argv[1], &game->start);
    return true;
  }
  return false;
}

void Report(const cccgame& game) {
  cccpos pos = game.start;
  for (int i = 0; i < game.cur; ++i) CccMove(&pos, game.moves[i], nullptr);
  if (game.total > 0) std::printf("%s, %d moves played\n", game.name, game.cur);
  CccPrintPos(&pos, std::printf);

  CccMoveCode moves[kCccMoveListSize];
  const int count = CccGenLegal(&pos, moves);
  std::printf("%s to move, %d legal moves:", pos.side ? "White" : "Black", count);
  for (int i = 0; i < count; ++i) std::printf("%s %s", i % 12 == 0 ? "\n " : "", CccSMoveShort(moves[i], &pos));
  std::printf("\n");

  int sign = 0;
  const char* end = CccEndOfGame(&game, &sign);
  if (end == nullptr) {
    std::printf("The game goes on.\n");
  } else {
    std::printf("%s {%s}\n", sign > 0 ? "1-0" : sign < 0 ? "0-1" : "1/2-1/2", end);
  }
}

}  // namespace

int main(int argc, char** argv) {
  StOutErrorHandler errors_return_here(OutErrorThrowHandler);
  try {
    cccgame game;
    if (!LoadGame(argc, argv, &game)) {
      Usage();
      return 2;
    }
    Report(game);
  } catch (const CccFailure& failure) {
    std::fprintf(stderr, "error: %s\n", failure.what());
    return 1;
  }
  return 0;
}
