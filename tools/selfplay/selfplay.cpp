// Plays the engine program against itself: two engine processes, each
// driven through its message ports as the application drives it, one with
// White and one with Black. Prints the moves as they are played and the
// result.
//
//   quorvin-selfplay [--engine PATH] [--level "MOVES BASE INC"] [--plies N] [--fen FEN]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine_host.h"
#include "engine_player.h"
#include "xboard_game.h"

namespace {

struct Options {
  std::string engine = QUORVIN_MT_PATH;
  std::string level = "0 0:1 0";
  int plies = 60;
  std::string fen;
};

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 == argc) return false;
    const char* value = argv[++i];
    if (flag == "--engine") {
      options->engine = value;
    } else if (flag == "--level") {
      options->level = value;
    } else if (flag == "--plies") {
      options->plies = std::atoi(value);
    } else if (flag == "--fen") {
      options->fen = value;
    } else {
      return false;
    }
  }
  return options->plies > 0;
}

void PrintMove(int ply, const std::string& san, const std::string&) {
  if (ply % 2 == 1) {
    std::printf("%3d. %-8s", (ply + 1) / 2, san.c_str());
  } else {
    std::printf("%s\n", san.c_str());
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr, "usage: %s [--engine PATH] [--level \"MOVES BASE INC\"] [--plies N] [--fen FEN]\n", argv[0]);
    return 2;
  }
  const std::string prefix = "QVXKPort_" + std::to_string(getpid());
  EngineHost white_host(prefix + "_w");
  EngineHost black_host(prefix + "_b");
  if (!white_host.Start(options.engine) || !black_host.Start(options.engine)) {
    std::fprintf(stderr, "cannot start the engine %s\n", options.engine.c_str());
    return 1;
  }
  std::printf("Quorvin_MT against itself, level %s\n", options.level.c_str());
  EnginePlayer white(white_host);
  EnginePlayer black(black_host);
  GameOptions game;
  game.fen = options.fen;
  game.setup = {"level " + options.level};
  game.max_plies = options.plies;
  const GameReport report = PlayGame(white, black, game, PrintMove);
  if (report.moves.size() % 2 == 1) std::printf("\n");
  if (!report.error.empty()) {
    std::printf("stopped: %s\n", report.error.c_str());
    return 1;
  }
  if (report.result.empty()) {
    std::printf("unfinished after %zu half-moves\n", report.moves.size());
  } else {
    std::printf("%s\n", report.result.c_str());
  }
  for (EngineHost* host : {&white_host, &black_host}) {
    host->SendLine("quit");
    host->SendControl("MacQVXK_Quit");
  }
  return 0;
}
