// The cost of the message API: a post taken and dispatched beside a look
// at an empty queue, and a sent message beside a direct call of the
// procedure.
#include <benchmark/benchmark.h>

#include "CHWindow.h"
#include "WinClasses.h"
#include "WinMessages.h"

namespace {

LRESULT CALLBACK CountingProcedure(HWND, UINT, WPARAM wParam, LPARAM) { return static_cast<LRESULT>(wParam) + 1; }

// A child window of a root, with the counting procedure.
class BenchWindow {
 public:
  BenchWindow() {
    WNDCLASSA record{};
    record.lpfnWndProc = CountingProcedure;
    record.lpszClassName = "MessagesBench";
    RegisterClassA(&record);
    CHWindowClass* windowClass = CHWindowClass::FindClass(nullptr, CWinResourceID("MessagesBench"));
    const Rect content{100, 100, 300, 300};
    WindowRef carbonWindow = nullptr;
    CreateNewWindow(kDocumentWindowClass, 0, &content, &carbonWindow);
    mRoot = new CHWindow(carbonWindow, windowClass, false);
    mRoot->SetValue(GWL_WNDPROC, reinterpret_cast<LONG_PTR>(windowClass->GetWindowProcedure()->GetValue()), false);
  }
  ~BenchWindow() {
    mRoot->Release();
    UnregisterClassA("MessagesBench", nullptr);
  }
  HWND Handle() const { return mRoot->GetHWND(); }

 private:
  CHWindow* mRoot;
};

void BM_PeekEmptyQueue(benchmark::State& state) {
  MSG msg{};
  for (auto _ : state) benchmark::DoNotOptimize(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}
BENCHMARK(BM_PeekEmptyQueue);

void BM_PostPeekDispatch(benchmark::State& state) {
  const BenchWindow window;
  MSG msg{};
  for (auto _ : state) {
    PostMessageA(window.Handle(), WM_USER, 1, 0);
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    benchmark::DoNotOptimize(DispatchMessageA(&msg));
  }
}
BENCHMARK(BM_PostPeekDispatch);

void BM_DirectCall(benchmark::State& state) {
  const BenchWindow window;
  WNDPROC procedure = CountingProcedure;
  benchmark::DoNotOptimize(procedure);
  for (auto _ : state) benchmark::DoNotOptimize(procedure(window.Handle(), WM_USER, 1, 0));
}
BENCHMARK(BM_DirectCall);

void BM_SendMessage(benchmark::State& state) {
  const BenchWindow window;
  for (auto _ : state) benchmark::DoNotOptimize(SendMessageA(window.Handle(), WM_USER, 1, 0));
}
BENCHMARK(BM_SendMessage);

}  // namespace

BENCHMARK_MAIN();
