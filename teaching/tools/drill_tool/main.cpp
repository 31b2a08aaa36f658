// drill_tool: drill, exercise and memory-drill positions from a seed, and
// the best-times rule.
//
//   drill_tool build --kind K --piece P --count N --seed S [--check]
//     Builds N drill positions of kind K (0 to 7) with piece choice P (1
//     queen, 2 rook, 3 bishop, 4 knight, 5 any) from the seed S, stepping
//     the builder as the drill's worker does, and prints one line a
//     position: the FEN (White to move), a tab, the solution in
//     coordinates. A build that gives up prints "given up" on the error
//     stream. With --check each position is judged with the chess library
//     and every fault is printed.
//   drill_tool exercise --kind K --count N --seed S [--tables FOLDER]
//     Prints N endgame exercise positions of kind K (0 to 8), one FEN a
//     line, the endgame tables read from FOLDER when given (a folder that
//     holds no table for a kind that reads them is an error).
//   drill_tool record FILE KIND CHOICE NAME SECONDS
//     Applies a finished drill to the best-times file and prints "best"
//     when it became the best time, else "kept".
//   drill_tool memory --level L --seed S --pgn FILE [--blindfold]
//     Prints the FEN of the position to remember of the position drill (or
//     the blindfold drill) of level L (1 to 3), games from the PGN FILE.
// Exit status: 0 done (and sound), 1 a build gave up, a check failed or a
// file could not be used, 2 bad arguments.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "drill_builder.h"
#include "drill_checks.h"
#include "drill_records.h"
#include "egtb_probe.h"
#include "endgame_exercises.h"
#include "forsythe_writer.h"
#include "game_files.h"
#include "memory_drills.h"

namespace {

struct Options {
  int kind = -1;
  int piece = -1;
  long count = -1;
  int level = -1;
  unsigned long seed = 0;
  bool seedGiven = false;
  bool check = false;
  bool blindfold = false;
  std::string tables;
  std::string pgn;
};

int usage() {
  std::fprintf(stderr,
               "usage: drill_tool build --kind K --piece P --count N --seed S [--check]\n"
               "       drill_tool exercise --kind K --count N --seed S [--tables FOLDER]\n"
               "       drill_tool record FILE KIND CHOICE NAME SECONDS\n"
               "       drill_tool memory --level L --seed S --pgn FILE [--blindfold]\n"
               "  build: K 0 to 7, P 1 to 5 (5 any piece); exercise: K 0 to 8; L 1 to 3;\n"
               "  N 1 to 100000, S 0 to 4294967295\n");
  return 2;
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

// The options after the command word; kindLimit is the highest kind.
bool parse(int argc, char** argv, int kindLimit, Options* options) {
  for (int i = 2; i < argc; ++i) {
    const char* name = argv[i];
    if (std::strcmp(name, "--check") == 0) {
      options->check = true;
      continue;
    }
    if (std::strcmp(name, "--blindfold") == 0) {
      options->blindfold = true;
      continue;
    }
    const char* text = i + 1 < argc ? argv[++i] : nullptr;
    unsigned long value = 0;
    if (std::strcmp(name, "--kind") == 0 && readNumber(text, 0, kindLimit, &value)) {
      options->kind = static_cast<int>(value);
    } else if (std::strcmp(name, "--piece") == 0 && readNumber(text, 1, drill::kAnyPiece, &value)) {
      options->piece = static_cast<int>(value);
    } else if (std::strcmp(name, "--count") == 0 && readNumber(text, 1, 100000, &value)) {
      options->count = static_cast<long>(value);
    } else if (std::strcmp(name, "--level") == 0 && readNumber(text, 1, memorydrill::kLevels, &value)) {
      options->level = static_cast<int>(value);
    } else if (std::strcmp(name, "--seed") == 0 && readNumber(text, 0, 0xFFFFFFFFul, &value)) {
      options->seed = value;
      options->seedGiven = true;
    } else if (std::strcmp(name, "--tables") == 0 && text) {
      options->tables = text;
    } else if (std::strcmp(name, "--pgn") == 0 && text) {
      options->pgn = text;
    } else {
      return false;
    }
  }
  return options->seedGiven;
}

int buildDrills(const Options& options) {
  std::mt19937 generator(static_cast<std::uint32_t>(options.seed));
  DrillBuilder builder(drillRandomFrom(generator));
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

// Hands the tables folder to the prober, which takes it as a prefix of the
// tables' names: a folder given without its final "/" gets one. False, said
// on the error stream, when it is no folder.
bool useTablesFolder(std::string folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    std::fprintf(stderr, "drill_tool: the tables folder %s is not a folder\n", folder.c_str());
    return false;
  }
  if (folder.back() != '/') folder += '/';
  if (!EgioSetPath(folder.c_str())) {
    std::fprintf(stderr, "drill_tool: the tables folder %s is refused: %s\n", folder.c_str(), EgioErrorText());
    return false;
  }
  return true;
}

// Whether the tables of the position's material were found.
bool tablesFoundFor(const Board88Type& board) {
  cccpos position;
  return EgioImportTablePosition(eBoardToForsythe(board, board88::kWhite, 1).c_str(), &position);
}

int buildExercises(const Options& options) {
  if (!options.tables.empty() && !useTablesFolder(options.tables)) return 1;
  std::mt19937 generator(static_cast<std::uint32_t>(options.seed));
  const DrillRandom random = drillRandomFrom(generator);
  for (long i = 0; i < options.count; ++i) {
    Board88Type board{};
    std::string error;
    if (!buildExercisePosition(options.kind, random, board, error)) {
      std::fprintf(stderr, "drill_tool: %s\n", error.c_str());
      return 1;
    }
    // Positions built without the tables they were to be checked against
    // would be printed as if they had been.
    if (i == 0 && !options.tables.empty() && exerciseReadsTables(options.kind) && !tablesFoundFor(board)) {
      std::fprintf(stderr, "drill_tool: %s holds no endgame table for exercise kind %d\n", options.tables.c_str(),
                   options.kind);
      return 1;
    }
    std::printf("%s\n", eBoardToForsythe(board, board88::kWhite, 1).c_str());
  }
  return 0;
}

int recordResult(int argc, char** argv) {
  unsigned long kind = 0, choice = 0, seconds = 0;
  if (argc != 7 || !readNumber(argv[3], 0, drill::kKindCount - 1, &kind) ||
      !readNumber(argv[4], 1, drill::kAnyPiece, &choice) || !readNumber(argv[6], 1, 0xFFFFFFFFul, &seconds))
    return usage();
  DrillRecords records;
  std::string error;
  if (!loadDrillRecords(argv[2], records, error)) {
    std::fprintf(stderr, "drill_tool: %s\n", error.c_str());
    return 1;
  }
  const bool best =
      records.applyResult(static_cast<int>(kind), static_cast<int>(choice), argv[5], static_cast<std::uint32_t>(seconds));
  if (best && !saveDrillRecords(argv[2], records, error)) {
    std::fprintf(stderr, "drill_tool: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", best ? "best" : "kept");
  return 0;
}

int memoryPosition(const Options& options) {
  std::mt19937 generator(static_cast<std::uint32_t>(options.seed));
  const DrillRandom random = drillRandomFrom(generator);
  MemoryPosition position;
  std::string error;
  // The games file as the program names files, from the working folder.
  const std::string pgn = gameNameOfHostPath(options.pgn);
  const bool found = options.blindfold ? blindfoldMemoryDrill(options.level, pgn, random, position, error)
                                       : positionMemoryDrill(options.level, pgn, random, position, error);
  if (!found) {
    if (error.rfind(pgn, 0) == 0) error.replace(0, pgn.size(), options.pgn);  // named as it was given
    std::fprintf(stderr, "drill_tool: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", eBoardToForsythe(position.board, position.side, 1).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  if (command == "record") return recordResult(argc, argv);
  Options options;
  if (command == "build") {
    if (!parse(argc, argv, drill::kKindCount - 1, &options) || options.kind < 0 || options.piece < 0 ||
        options.count < 0)
      return usage();
    return buildDrills(options);
  }
  if (command == "exercise") {
    if (!parse(argc, argv, exercise::kKindCount - 1, &options) || options.kind < 0 || options.count < 0)
      return usage();
    return buildExercises(options);
  }
  if (command == "memory") {
    if (!parse(argc, argv, 0, &options) || options.level < 0 || options.pgn.empty()) return usage();
    return memoryPosition(options);
  }
  return usage();
}
