// Building an opening book from 10,000 games. The games are made up here,
// deterministically: the first plies follow a fixed preference among the
// legal moves (so that openings are shared as in real collections), the rest
// are random legal moves, 40 to 120 plies a game, written as PGN in English
// short algebraic notation with the program's own notation writer.
//
// Run each benchmark in a process of its own to read its peak memory:
//   book_maker_bench --benchmark_filter=BuildBook/10000
//   book_maker_bench --benchmark_filter=BuildBook/20000
// The 20,000-game file holds every game twice: the tree is the same, the PGN
// text twice as large.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "book_maker.h"
#include "chess_rules.h"
#include "move_notation.h"
#include "nla_globals.h"
#include "opening_book.h"

namespace {

constexpr int kPreferredPlies = 12;

// A fixed preference of the moves of a position: by a hash of the move.
std::uint32_t preference(const CHESSMOVE& move) {
  std::uint32_t hash = (move.from * 131u + move.to) * 2654435761u;
  return hash ^ (hash >> 15);
}

std::string randomGameText(std::mt19937& random, int round) {
  Board88Type board;
  eSetupInitialBoard(board);
  std::uint8_t side = board88::kWhite;
  const int length = std::uniform_int_distribution<int>(40, 120)(random);
  std::geometric_distribution<int> popular(0.45);
  std::string moves;
  for (int ply = 0; ply < length; ++ply) {
    CHESSMOVE list[kMoveListCapacity];
    std::uint16_t count = 0;
    eGenerateOnlyLegalMoves(board, list, count, side);
    if (count == 0) break;
    int choice = 0;
    if (ply < kPreferredPlies) {
      std::sort(list, list + count, [](const CHESSMOVE& a, const CHESSMOVE& b) { return preference(a) < preference(b); });
      choice = std::min<int>(popular(random), count - 1);
    } else {
      choice = std::uniform_int_distribution<int>(0, count - 1)(random);
    }
    char text[kMoveTextSize];
    eNotateMove(board, list[choice], side, kShortAlgebraic, text);
    if (side == board88::kWhite) moves += std::to_string(ply / 2 + 1) + ". ";
    moves += text;
    moves += ply % 16 == 15 ? "\n" : " ";
    eMakeMove(list[choice], board);
    side ^= board88::kColourMask;
  }
  static const char* const kResults[] = {"1-0", "0-1", "1/2-1/2", "*"};
  const char* result = kResults[random() % 4];
  return "[Event \"Benchmark\"]\n[Site \"Here\"]\n[Date \"2024.01.01\"]\n[Round \"" + std::to_string(round) +
         "\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"" + result + "\"]\n\n" + moves + " " + result + "\n\n";
}

std::vector<std::string> madeFiles;

// The PGN file of the given number of games (10,000 distinct ones, repeated).
const std::string& gamesFile(int games) {
  static std::string paths[2];
  std::string& path = paths[games > 10000];
  if (!path.empty()) return path;
  eInitializeNLAGlobals();
  eSetNotationLanguage(kEnglish);
  path = (std::filesystem::temp_directory_path() /
          ("quorvin-book-bench-" + std::to_string(games) + "-" + std::to_string(::getpid()) + ".pgn"))
             .string();
  std::FILE* file = std::fopen(path.c_str(), "w");
  for (int copy = 0; copy * 10000 < games; ++copy) {
    std::mt19937 random(24);
    for (int g = 1; g <= 10000; ++g) {
      const std::string text = randomGameText(random, g);
      std::fwrite(text.data(), 1, text.size(), file);
    }
  }
  std::fclose(file);
  madeFiles.push_back(path);
  return path;
}

double peakMemoryMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

void BuildBook(benchmark::State& state) {
  const int games = static_cast<int>(state.range(0));
  const std::string& pgn = gamesFile(games);
  const std::string out = pgn + ".obk";
  const std::string pgnArgument = "PGN=" + pgn;
  const std::string outArgument = "OUTBOOK=" + out;
  const std::string depth = "DEPTH=" + std::to_string(state.range(1));
  const char* argv[] = {"bench", "COMMAND=IMPORT", pgnArgument.c_str(), outArgument.c_str(), "COLOR=Both",
                        depth.c_str()};
  const double memoryBefore = peakMemoryMB();
  int result = 0;
  for (auto _ : state) {
    std::string errorText;
    result = makebookProcess(6, argv, errorText, nullptr, nullptr);
  }
  if (result != kBookMakerDone) state.SkipWithError("the book maker failed");
  OpeningBook book;
  book.load(out.c_str());
  state.counters["book_moves"] = book.getMoveCount();
  state.counters["pgn_MB"] = static_cast<double>(std::filesystem::file_size(pgn)) / (1024 * 1024);
  state.counters["peak_rss_MB"] = peakMemoryMB();
  state.counters["rss_before_MB"] = memoryBefore;
  state.counters["games_per_s"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsIterationInvariantRate);
  std::remove(out.c_str());
}

BENCHMARK(BuildBook)
    ->ArgNames({"games", "depth"})
    ->Args({10000, 0})
    ->Args({10000, 30})
    ->Args({20000, 0})
    ->Unit(benchmark::kSecond)
    ->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  for (const std::string& path : madeFiles) std::remove(path.c_str());
  benchmark::Shutdown();
  return 0;
}
