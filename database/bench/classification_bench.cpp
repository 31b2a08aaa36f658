// Classifying a 100-ply game in the key tree: with the open base's cached
// key positions, and by reading and scanning the whole table every time.
// The cached form should be at least a hundred times faster.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "db_engine.h"
#include "db_services.h"
#include "key_tree.h"
#include "position_coding.h"

namespace {
// A base in a scratch folder, open, with a 100-ply game in the buffer:
// knights going out and back, so that most positions are not in the tree
// and every look-up of the scan runs to the end.
class OpenBase {
 public:
  OpenBase() {
    dbUseTemplateFile(QUORVIN_NEW_BASE_TEMPLATE);
    mFolder = std::filesystem::temp_directory_path() / ("quorvin_db_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(mFolder);
    const std::string base = (mFolder / "Bench.dbg").string();
    ExtractFilesFromGroup(QUORVIN_NEW_BASE_TEMPLATE, base.c_str(), nullptr, nullptr);
    OpenGamefile(base.c_str());
    OpenDatabaseDB(base.c_str());
    tag_PgnGame& game = *dbEngine().gameBuffer;
    *game.startPosition = standardStartPosition();
    const sMove cycle[4] = {makeMove(6, 21), makeMove(62, 45), makeMove(21, 6), makeMove(45, 62)};
    for (int ply = 0; ply < 100; ++ply) game.moves[ply] = cycle[ply % 4];
    game.plyCount = 100;
  }
  ~OpenBase() {
    FreeGameBuffer();
    CloseDatabaseDB();
    CloseGamefile(dbEngine().HFile);
    std::filesystem::remove_all(mFolder);
  }

 private:
  std::filesystem::path mFolder;
};

void classify(benchmark::State& state, bool cached) {
  OpenBase base;
  keyTreeSetCaching(cached);
  long keys[101];
  for (auto _ : state) benchmark::DoNotOptimize(MemClassifyMoves(keys, 100, dbEngine().gameBuffer, 0));
  keyTreeSetCaching(true);
}

void BM_ClassifyCached(benchmark::State& state) { classify(state, true); }
void BM_ClassifyScanned(benchmark::State& state) { classify(state, false); }
}  // namespace

BENCHMARK(BM_ClassifyCached);
BENCHMARK(BM_ClassifyScanned);
BENCHMARK_MAIN();
