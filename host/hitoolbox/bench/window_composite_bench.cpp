// The cost of compositing the whole screen: 20 overlapping windows with
// title bars, some of them translucent, at 1280 x 800 under the menu bar.
#include <benchmark/benchmark.h>

#include <vector>

#include "Displays.h"
#include "MacWindows.h"
#include "MenuBar.h"
#include "WindowSystem.h"

namespace {

// Times the compositing of one fixed scene: a 1280 x 800 display, the menu bar and twenty
// staggered document windows. Setup draws the windows' contents once beforehand, so the timed loop
// holds the compositing alone.
constexpr int kWindowCount = 20;

std::vector<WindowRef> OpenOverlappingWindows() {
  std::vector<WindowRef> windows;
  for (int i = 0; i < kWindowCount; ++i) {
    // Each window sits 30 pixels right of and 15 below the last. Window 19 has offset 570, so its
    // content spans 580 to 1180 across and 325 to 725 down, still on the screen.
    const auto offset = static_cast<std::int16_t>(30 * i);
    const Rect content{static_cast<std::int16_t>(40 + offset / 2), static_cast<std::int16_t>(10 + offset),
                       static_cast<std::int16_t>(440 + offset / 2), static_cast<std::int16_t>(610 + offset)};
    WindowRef window = nullptr;
    if (CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &window) != noErr) break;
    if (i % 5 == 0) SetWindowAlpha(window, 0.75f);
    ShowWindow(window);
    windows.push_back(window);
  }
  return windows;
}

void BM_CompositeTwentyWindows(benchmark::State& state) {
  displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 800)}});
  ShowMenuBar();
  const std::vector<WindowRef> windows = OpenOverlappingWindows();
  if (windows.size() != kWindowCount) {
    state.SkipWithError("windows could not be made");
    return;
  }
  wshost::UpdateNow();  // draw every window's backing store once
  for (auto _ : state) {
    wshost::CompositeWholeScreen();
    // Using a pixel of the result keeps the optimiser from dropping the work.
    benchmark::DoNotOptimize(wshost::ScreenPixels()[0]);
  }
  // An item is one pixel, so the rate reads as pixels per second.
  state.SetItemsProcessed(state.iterations() * 1280 * 800);
  for (WindowRef window : windows) ReleaseWindow(window);
  HideMenuBar();
}
BENCHMARK(BM_CompositeTwentyWindows)->Unit(benchmark::kMillisecond);

}  // namespace
