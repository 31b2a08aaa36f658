// PGN import speed: every game of the self-play file repeated twenty times
// (4,800 games), prepared through the game index and read into games; and
// pgn-extract reading the same file, when it is installed, for comparison.
// Both report games per second of wall-clock time ("games/s") and of
// processor time ("games/cpu-s": this process's own, pgn-extract's as a
// child process's), since pgn-extract also pays for starting a process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game_record.h"
#include "pgn_import.h"

namespace {

double cpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void reportRates(benchmark::State& state, long long games, double cpu) {
  state.counters["games/s"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
  state.counters["games/cpu-s"] = cpu > 0 ? static_cast<double>(games) / cpu : 0.0;
}

const std::string& repeatedFile() {
  static const std::string path = [] {
    std::ifstream in(std::string(QUORVIN_IMPORT_FIXTURES) + "/selfplay.pgn", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string file = (std::filesystem::temp_directory_path() / "quorvin-pgn-import-bench.pgn").string();
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < 20; ++i) out << text.str();
    return file;
  }();
  return path;
}

void ImportEveryGame(benchmark::State& state) {
  long long games = 0;
  const double cpuBefore = cpuSeconds(RUSAGE_SELF);
  for (auto _ : state) {
    int count = 0;
    if (PrepMultiplePGNFileForImportAllAtOnce(repeatedFile().c_str(), &count) != 0) state.SkipWithError("prepare");
    for (int n = 0; n < count; ++n) {
      tag_GAME* game = gameCreate(0x100, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x10, 1, 0);
      if (ImportPGNFromPreppedFile(game, n) != 0) state.SkipWithError("import");
      gameDestroy(game);
    }
    DoneWithPreppedPGNFile();
    games += count;
  }
  reportRates(state, games, cpuSeconds(RUSAGE_SELF) - cpuBefore);
}
BENCHMARK(ImportEveryGame)->Unit(benchmark::kMillisecond)->UseRealTime();

void PgnExtractReadsEveryGame(benchmark::State& state) {
  if (!std::filesystem::exists("/usr/games/pgn-extract")) {
    state.SkipWithError("pgn-extract is not installed");
    return;
  }
  const std::string command = "/usr/games/pgn-extract -s -o /dev/null " + repeatedFile() + " 2>/dev/null";
  long long games = 0;
  const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("pgn-extract failed");
    games += 4800;
  }
  reportRates(state, games, cpuSeconds(RUSAGE_CHILDREN) - cpuBefore);
}
BENCHMARK(PgnExtractReadsEveryGame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
