// Making a top-level dialog of 40 controls from a DIALOGEX template that
// windres wrote (aim: under 5 ms), destroyed outside the timing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "WinControls.h"
#include "WinDialogs.h"
#include "WinWindowCalls.h"
#include "pe_test_support.h"

namespace {

INT_PTR CALLBACK QuietDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// The 40-item template of the dialog tests' fixture module, built into a
// scratch folder; empty when the tools fail.
std::vector<std::uint32_t> FortyItemTemplate() {
  std::string folder = (std::filesystem::temp_directory_path() / "dialogs-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return {};
  const std::string module = petest::BuildModule("dialogs", folder);
  std::string bytes;
  if (!module.empty()) petest::Run({"wrestool", "-x", "--raw", "--type=5", "--name=600", module}, &bytes);
  std::filesystem::remove_all(folder);
  std::vector<std::uint32_t> words((bytes.size() + 3) / 4);
  if (!bytes.empty()) std::memcpy(words.data(), bytes.data(), bytes.size());
  return words;
}

void BM_CreateFortyItemDialog(benchmark::State& state) {
  InitCommonControls();
  const std::vector<std::uint32_t> dialogTemplate = FortyItemTemplate();
  if (dialogTemplate.empty()) {
    state.SkipWithError("windres or wrestool failed");
    return;
  }
  for (auto _ : state) {
    const HWND dialog = CreateDialogIndirectParamA(nullptr, dialogTemplate.data(), nullptr, QuietDialog, 0);
    if (dialog == nullptr) {
      state.SkipWithError("no dialog was made");
      return;
    }
    state.PauseTiming();
    DestroyWindow(dialog);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CreateFortyItemDialog)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
