// Scrolling a 640 x 480 window by 16 rows beside moving the same rows of
// 32-bit pixels with memmove: the cost of the window's own bookkeeping on
// top of the pixels that must move.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "CHWindow.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kRows = 16;

LRESULT CALLBACK QuietProcedure(HWND, UINT message, WPARAM, LPARAM) { return message == WM_NCCREATE ? 1 : 0; }

void BM_ScrollWindowEx(benchmark::State& state) {
  WNDCLASSA record{};
  record.lpfnWndProc = QuietProcedure;
  record.lpszClassName = "ScrollBench";
  RegisterClassA(&record);
  const HWND window = CreateWindowExA(0, "ScrollBench", "", WS_VISIBLE, 0, 40, kWidth, kHeight, nullptr, nullptr,
                                      nullptr, nullptr);
  int direction = -kRows;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ScrollWindowEx(window, 0, direction, nullptr, nullptr, nullptr, nullptr, 0));
    direction = -direction;
  }
  DestroyWindow(window);
  UnregisterClassA("ScrollBench", nullptr);
}
BENCHMARK(BM_ScrollWindowEx);

void BM_MemmoveRows(benchmark::State& state) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight, 0xFF336699u);
  const std::size_t moved = static_cast<std::size_t>(kWidth) * (kHeight - kRows);
  for (auto _ : state) {
    std::memmove(pixels.data(), pixels.data() + static_cast<std::size_t>(kWidth) * kRows, moved * sizeof pixels[0]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemmoveRows);

}  // namespace
