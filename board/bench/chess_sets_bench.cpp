// The chess sets' speeds: the tables loaded with 100 user sets beside the
// built ones (goal: under 50 ms), the largest piece bitmap (under 2 ms), and
// a value of a 1,000-key description by tConfigData and by
// GetPrivateProfileStringA.
#include <benchmark/benchmark.h>

#include <string>

#include "WinProfile.h"
#include "chess_set_files.h"
#include "chess_sets.h"
#include "set_test_support.h"

namespace {

// Keys run from key0 to key999 in order, so the key999 both lookups ask for stands on the last
// line, behind 999 others.
std::string ThousandKeys() {
  std::string text = "[Board]\n";
  for (int i = 0; i < 1000; ++i) text += "key" + std::to_string(i) + " = value " + std::to_string(i) + "\n";
  return text;
}

void BM_InitLoadSets(benchmark::State& state) {
  settest::SetFolder folder;
  folder.LinkBuiltArchive();
  // Fifty boards and fifty piece sets make the 100 user sets. Board n and pieces n prefer one
  // another, as #b7.ini and #p7.ini do.
  for (int i = 0; i < 50; ++i) {
    const std::string n = std::to_string(i);
    folder.Write("QVSets/Boards/#b" + n + ".ini",
                 "[Board]\nname=Board " + n + "\nclass=2D\nsize=large\nrooms=game\npreferred_pieces=#p" + n + ".ini\n");
    folder.Write("QVSets/Pieces/#p" + n + ".ini",
                 "[Pieces]\nname=Pieces " + n + "\nclass=2D\nsize=large\npreferred_board=#b" + n + ".ini\n");
  }
  folder.Open();
  // Both calls stand in the loop, so the figure covers freeing the tables as well as loading them.
  for (auto _ : state) {
    benchmark::DoNotOptimize(initLoadSets());
    freeSets();
  }
}
BENCHMARK(BM_InitLoadSets)->Unit(benchmark::kMillisecond);

void BM_LoadPieceSetBitmap(benchmark::State& state) {
  settest::SetFolder folder;
  folder.LinkBuiltArchive();
  folder.Open();
  initLoadSets();
  tag_PIECE_SET pieces{}, largest{};
  // The walk ends at the first index getPieceSetData refuses. The comparison is strict, so the
  // first of several equally large cells is kept.
  for (int i = 0; getPieceSetData(&pieces, i); ++i)
    if (pieces.cellWidth * pieces.cellHeight > largest.cellWidth * largest.cellHeight) largest = pieces;
  for (auto _ : state) {
    BITMAPINFOHEADER* bitmap = nullptr;
    benchmark::DoNotOptimize(loadPieceSetBitmap(&largest, &bitmap, setbitmap::kPieces));
    unloadPieceSetBitmap(bitmap);
  }
}
BENCHMARK(BM_LoadPieceSetBitmap)->Unit(benchmark::kMicrosecond);

void BM_ConfigGetString(benchmark::State& state) {
  const std::string text = ThousandKeys();
  for (auto _ : state) {
    // The text is copied and the config built anew in each pass, so the figure holds that work
    // plus one lookup.
    tConfigData config(new tRawData(std::vector<unsigned char>(text.begin(), text.end())));
    benchmark::DoNotOptimize(config.GetString("Board", "key999", nullptr));
  }
}
BENCHMARK(BM_ConfigGetString);

void BM_GetPrivateProfileString(benchmark::State& state) {
  settest::SetFolder folder;
  folder.Write("keys.ini", ThousandKeys());
  folder.Open();
  char value[64];
  // The path starts with ".\" because Windows seeks a bare profile name in its own folder.
  for (auto _ : state)
    benchmark::DoNotOptimize(GetPrivateProfileStringA("Board", "key999", "", value, sizeof value, ".\\keys.ini"));
}
BENCHMARK(BM_GetPrivateProfileString);

}  // namespace

BENCHMARK_MAIN();
