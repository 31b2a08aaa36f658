// Typing 1,000 characters at the end of a multi-line edit field of 200
// lines beside the same in one of 20 lines: a keystroke lays out again
// only the line it changes, so its cost must not grow with the text before
// it.
#include <benchmark/benchmark.h>

#include <string>

#include "WinControls.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"

namespace {

LRESULT CALLBACK QuietProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return message == WM_COMMAND ? 0 : DefWindowProcW(window, message, wParam, lParam);
}

void BM_TypeAtTheEnd(benchmark::State& state) {
  InitCommonControls();
  WNDCLASSA record{};
  record.lpfnWndProc = QuietProcedure;
  record.lpszClassName = "EditBench";
  RegisterClassA(&record);
  const HWND parent = CreateWindowExA(0, "EditBench", "", 0, 0, 40, 400, 300, nullptr, nullptr, nullptr, nullptr);
  std::string text;
  for (int64_t line = 0; line < state.range(0); ++line) text += "a line of some words " + std::to_string(line) + "\r\n";
  for (auto _ : state) {
    state.PauseTiming();
    const HWND edit = CreateWindowExA(0, "edit", text.c_str(), WS_CHILD | ES_MULTILINE, 0, 0, 380, 280, parent, nullptr,
                                      nullptr, nullptr);
    SendMessageW(edit, EM_SETSEL, text.size(), static_cast<LPARAM>(text.size()));
    state.ResumeTiming();
    for (int i = 0; i < 1000; ++i) SendMessageW(edit, WM_CHAR, i % 7 == 6 ? ' ' : 'a' + i % 26, 0);
    state.PauseTiming();
    DestroyWindow(edit);
    state.ResumeTiming();
  }
  DestroyWindow(parent);
  UnregisterClassA("EditBench", nullptr);
}
BENCHMARK(BM_TypeAtTheEnd)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
