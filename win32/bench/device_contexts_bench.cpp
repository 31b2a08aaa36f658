// The cost of taking and releasing a window's DC: a WS_CLIPSIBLINGS child
// among overlapping siblings (its visible region cut by each) beside a
// lone child.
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

}  // namespace
