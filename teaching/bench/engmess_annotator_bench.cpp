// Speed of the English unit in a real annotation: the first 20 games of the
// self-play fixture, with the book the book maker makes from them, analysed
// once by Debian's stockfish (depth 6, one thread, a fresh hash for each
// position) and then annotated with the built unit "ENGMESS" loaded. The
// second benchmark replays the lookups that the annotation made, alone:
// their time over the annotation's is the lookups' share of the run.
#include <benchmark/benchmark.h>

#include <iostream>

#include "auto_annotator.h"
#include "diagram_commands.h"
#include "engmess_test_support.h"

using namespace engmess;

namespace {

constexpr std::size_t kGameCount = 20;
constexpr int kDepth = 6;

// Every lookup of a run, in order.
class LookupRecorder : public MessageUnitService {
 public:
  void selectUnit(const char* name) override { SetMessageUnit(name); }
  void getMessage(unsigned id, int selector1, int selector2, char* out, std::size_t capacity) override {
    lookups.push_back({id, selector1, selector2});
    get_message(id, selector1, selector2, out, capacity);
  }
  std::vector<Cell> lookups;
};

struct Setting {
  UnitFolder files;
  SelfPlayBook book;
  std::vector<AnalysedGame> games;
  std::vector<Cell> lookups;
  bool ready = false;
};

void annotateAll(const std::vector<AnalysedGame>& games) {
  for (const AnalysedGame& analysed : games) {
    std::vector<AnalysisType> records = analysed.records;
    const Game& game = analysed.game;
    eAutoAnnotator(game.start.board, board88::kWhite, game.moves.data(), static_cast<std::uint16_t>(game.moves.size()),
                   0, records.data(), nullptr, kShortAlgebraic, kDepth, game.outcome, 1, 0, nullptr, nullptr);
    eDiagramResetState();
  }
}

// The games analysed, the unit loaded and the lookups of one annotation of
// every game recorded.
Setting& setting() {
  static Setting* shared = [] {
    auto* made = new Setting;
    teachingInstallServices(&made->files);
    const std::string program = FindStockfish();
    if (program.empty() || !made->book.made() || !LoadMessageUnit("ENGMESS")) return made;
    for (Game& game : selfPlayGames(kGameCount)) made->games.push_back({std::move(game), {}});
    if (!analyseAll(program, kDepth, made->games)) return made;
    LookupRecorder recorder;
    eInstallMessageUnitService(&recorder);
    annotateAll(made->games);
    made->lookups = std::move(recorder.lookups);
    // Loading again puts the unit's own service back.
    made->ready = LoadMessageUnit("ENGMESS") == 1;
    return made;
  }();
  return *shared;
}

void AnnotateTwentyGames(benchmark::State& state) {
  Setting& run = setting();
  if (!run.ready) return state.SkipWithError("no stockfish, book or unit");
  for (auto _ : state) annotateAll(run.games);
  state.counters["lookups"] = static_cast<double>(run.lookups.size());
}
BENCHMARK(AnnotateTwentyGames)->Unit(benchmark::kMillisecond);

void LookupsOfTwentyGames(benchmark::State& state) {
  Setting& run = setting();
  if (!run.ready) return state.SkipWithError("no stockfish, book or unit");
  char text[kMessageTextSize];
  for (auto _ : state)
    for (const auto& [id, selector1, selector2] : run.lookups) {
      eGetMessage(id, selector1, selector2, text, sizeof text);
      benchmark::DoNotOptimize(text);
    }
  state.counters["lookups"] = static_cast<double>(run.lookups.size());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * run.lookups.size()));
}
BENCHMARK(LookupsOfTwentyGames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
