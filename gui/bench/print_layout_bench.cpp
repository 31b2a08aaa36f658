// The print job builder laying out the job text of an annotated game of N
// moves (title, tab stops, one tabbed line per move with a comment of a
// few words after it) on the tests' recording Letter page, every page of
// it.
#include <benchmark/benchmark.h>

#include <string>

#include "recording_print_device.h"
#include "sbu_print.h"

namespace {

std::string AnnotatedGameText(int moves) {
  std::string text = ".j c\n.f Quorvin 14 b\nQuorvin Game Record\n.n 2\n.j l\n.f 11 n\n.t 5 15 10\n";
  for (int move = 1; move <= moves; ++move) {
    text += std::to_string(move) + ".\tNf3\tNc6\n.n l\n";
    text += "A quiet developing move that keeps the balance in the centre\n.n l\n";
  }
  return text;
}

void BM_PrintLayout(benchmark::State& state) {
  const std::string text = AnnotatedGameText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CSBUPrint builder([](const char*) {});
    builder.SetQVMoveList(text.c_str(), true);
    printtest::RecordingPrintDevice device;
    device.keepTexts = false;
    benchmark::DoNotOptimize(printtest::PrintAllPages(builder, device));
  }
}
BENCHMARK(BM_PrintLayout)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
