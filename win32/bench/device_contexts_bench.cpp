// The cost of taking and releasing a window's DC: a WS_CLIPSIBLINGS child
// among overlapping siblings (its visible region cut by each) beside a
// lone child, with the tree unchanged between two DCs, and with a window
// elsewhere moving between them (in a panel of the same root that is not
// the child's sibling's, or in another root), which changes nothing of the
// child's visible region.
#include <benchmark/benchmark.h>

#include <vector>

#include "CHWindow.h"
#include "WinDeviceContexts.h"

namespace {

class SiblingWindows {
 public:
  explicit SiblingWindows(int count) {
    const Rect content{100, 100, 500, 600};
    WindowRef carbonWindow = nullptr;
    CreateNewWindow(kDocumentWindowClass, 0, &content, &carbonWindow);
    WNDCLASSA record{};
    record.lpfnWndProc = DefaultProcedure;
    record.lpszClassName = "DeviceContextsBench";
    RegisterClassA(&record);
    CHWindowClass* windowClass = CHWindowClass::FindClass(nullptr, CWinResourceID("DeviceContextsBench"));
    mRoot = new CHWindow(carbonWindow, windowClass, false);
    mRoot->SetVisible(true);
    for (int i = 0; i < count; ++i) {
      auto* child = new CHWindow(mRoot, windowClass, false);
      const CGRect frame{{static_cast<CGFloat>(10 + 5 * i), static_cast<CGFloat>(10 + 3 * i)}, {200, 150}};
      child->SetInitialFrame(&frame, nullptr);
      child->SetValue(GWL_STYLE, WS_CHILD | WS_CLIPSIBLINGS, false);
      child->SetVisible(true);
      if (mMeasured == nullptr) mMeasured = child;
    }
  }
  ~SiblingWindows() {
    mRoot->Release();
    UnregisterClassA("DeviceContextsBench", nullptr);
  }
  HWND Measured() const { return mMeasured->GetHWND(); }
  CHWindow* Root() const { return mRoot; }
  CHWindowClass* WindowClass() const { return CHWindowClass::FindClass(nullptr, CWinResourceID("DeviceContextsBench")); }

 private:
  static LRESULT CALLBACK DefaultProcedure(HWND, UINT, WPARAM, LPARAM) { return 0; }

  CHWindow* mRoot = nullptr;
  CHWindow* mMeasured = nullptr;
};

void BM_GetReleaseDC(benchmark::State& state) {
  const SiblingWindows windows(static_cast<int>(state.range(0)));
  const HWND window = windows.Measured();
  for (auto _ : state) {
    const HDC dc = GetDC(window);
    benchmark::DoNotOptimize(dc);
    ReleaseDC(window, dc);
  }
}
BENCHMARK(BM_GetReleaseDC)->Arg(1)->Arg(50);

// Where the window that moves lies.
enum Elsewhere { kOtherPanel = 0, kOtherRoot = 1 };

void BM_GetReleaseDCAfterAChangeElsewhere(benchmark::State& state) {
  const SiblingWindows windows(50);
  CHWindow* parent = windows.Root();
  if (state.range(0) == kOtherRoot) {
    const Rect content{100, 700, 300, 900};
    WindowRef carbonWindow = nullptr;
    CreateNewWindow(kDocumentWindowClass, 0, &content, &carbonWindow);
    parent = new CHWindow(carbonWindow, windows.WindowClass(), false);
  } else {
    // A panel below the siblings, at the far side of the root.
    parent = new CHWindow(parent, windows.WindowClass(), false);
    const CGRect panel{{350, 300}, {100, 80}};
    parent->SetInitialFrame(&panel, nullptr);
    parent->SetVisible(true);
  }
  auto* moving = new CHWindow(parent, windows.WindowClass(), false);
  moving->SetVisible(true);
  const HWND window = windows.Measured();
  CGRect frame{{0, 0}, {20, 20}};
  for (auto _ : state) {
    frame.origin.x = frame.origin.x == 0 ? 10 : 0;
    moving->SetInitialFrame(&frame, nullptr);
    const HDC dc = GetDC(window);
    benchmark::DoNotOptimize(dc);
    ReleaseDC(window, dc);
  }
  if (state.range(0) == kOtherRoot) parent->Release();
}
BENCHMARK(BM_GetReleaseDCAfterAChangeElsewhere)->Arg(kOtherPanel)->Arg(kOtherRoot);

// The move alone, to be taken from the figures above.
void BM_MoveElsewhere(benchmark::State& state) {
  const SiblingWindows windows(1);
  auto* moving = new CHWindow(windows.Root(), windows.WindowClass(), false);
  moving->SetVisible(true);
  CGRect frame{{0, 0}, {20, 20}};
  for (auto _ : state) {
    frame.origin.x = frame.origin.x == 0 ? 10 : 0;
    moving->SetInitialFrame(&frame, nullptr);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MoveElsewhere);

}  // namespace
