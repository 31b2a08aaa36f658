// drill_tool build --kind K --piece P --count N --seed S [--check]
//
// Builds N drill positions of kind K (0 to 7) with piece choice P (1 queen,
// 2 rook, 3 bishop, 4 knight, 5 any) from the seed S, stepping the builder
// as the drill window's thread does, and prints one line a position: the
// FEN (White to move), a tab, the solution in coordinates. A build that
// gives up prints "given up" on the error stream. With --check each
// position is judged with the chess library and every fault is printed.
// Exit status: 0 all built (and sound), 1 a build gave up or a check
// failed, 2 bad arguments.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "drill_builder.h"
#include "drill_checks.h"

namespace {

struct Options {
  int kind = -1;
  int piece = -1;
  long count = -1;
  unsigned long seed = 0;
  bool seedGiven = false;
  bool check = false;
};

void usage() {
  std::fprintf(stderr,
               "usage: drill_tool build --kind K --piece P --count N --seed S [--check]\n"
               "  K 0 to 7, P 1 to 5 (5 any piece), N 1 to 100000, S 0 to 4294967295\n");
}

// A whole decimal number in [low, high].
bool readNumber(const char* text, unsigned long low, unsigned long high, unsigned long* value) {
  if (text == nullptr || *text < '0' || *text > '9') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long number = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0' || number < low || number > high) return false;
  *value = static_cast<unsigned long>(number);
  return true;
}

bool parse(int argc, char** argv, Options* options) {
  if (argc < 2 || std::strcmp(argv[1], "build") != 0) return false;
  for (int i = 2; i < argc; ++i) {
    const char* name = argv[i];
    if (std::strcmp(name, "--check") == 0) {
      options->check = true;
      continue;
    }
    const char* text = i + 1 < argc ? argv[++i] : nullptr;
    unsigned long value = 0;
    if (std::strcmp(name, "--kind") == 0 && readNumber(text, 0, drill::kKindCount - 1, &value)) {
      options->kind = static_cast<int>(value);
    } else if (std::strcmp(name, "--piece") == 0 && readNumber(text, 1, drill::kAnyPiece, &value)) {
      options->piece = static_cast<int>(value);
    } else if (std::strcmp(name, "--count") == 0 && readNumber(text, 1, 100000, &value)) {
      options->count = static_cast<long>(value);
    } else if (std::strcmp(name, "--seed") == 0 && readNumber(text, 0, 0xFFFFFFFFul, &value)) {
      options->seed = value;
      options->seedGiven = true;
    } else {
      return false;
    }
  }
  return options->kind >= 0 && options->piece >= 0 && options->count > 0 && options->seedGiven;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, &options)) {
    usage();
    return 2;
  }
  std::mt19937 generator(static_cast<std::uint32_t>(options.seed));
  DrillBuilder builder([&generator](int n) { return n < 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(generator); });
  bool allSound = true;
  for (long i = 0; i < options.count; ++i) {
    Board88Type board{};
    int result = builder.step(0, options.kind, board88::kWhite, options.piece, board);
    while (result == drill::kStepDone) result = builder.step(1, options.kind, board88::kWhite, options.piece, board);
    if (result != drill::kComplete) {
      std::fprintf(stderr, "given up\n");
      allSound = false;
      continue;
    }
    std::printf("%s\t%s\n", drillPositionFen(board).c_str(), drillSolutionText(board).c_str());
    if (!options.check) continue;
    for (const std::string& fault : drillPositionFaults(board, options.kind, builder.drillPiece())) {
      std::printf("  fault: %s\n", fault.c_str());
      allSound = false;
    }
  }
  return allSound ? 0 : 1;
}
