// One frame of an 800x600 Direct3D device (Clear of colour and depth, then
// Present) beside the same frame drawn straight through a GL context on a
// window of the same size (glClear, then the buffer swap). Run under
// xvfb-run: both open windows and OpenGL contexts.
#include <benchmark/benchmark.h>

#include "AGL.h"
#include "CDMModuleCG.h"
#include "CDisplayManager.h"
#include "COpenGLContext.h"
#include "COpenGLUtilities.h"
#include "MacWindows.h"
#include "VxnDirect3DDevice8.h"
#include "bench_device.h"

namespace {

using namespace Vexilon;

// A fixed number of frames, so that timing the whole process compares the
// two as well.
constexpr benchmark::IterationCount kFrames = 1500;

constexpr short kWidth = 800;
constexpr short kHeight = 600;

// The screen device and a window of the frame's size.
class Screen {
 public:
  Screen() {
    CDisplayManager::AddDMModule(kCDMModuleTypeCoreGraphics, new CDMModuleCG);
    CDisplayManager::SetScreenDevice(CDisplayRef(GetMainDevice()));
    const Rect content{40, 40, 40 + kHeight, 40 + kWidth};
    CreateNewWindow(kPlainWindowClass, 0, &content, &mWindow);
  }
  ~Screen() {
    if (mWindow != nullptr) DisposeWindow(mWindow);
    CDisplayManager::RemoveDMModule(kCDMModuleTypeCoreGraphics);
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  WindowRef Window() const { return mWindow; }

 private:
  WindowRef mWindow = nullptr;
};

// Alternating colours, so no frame repeats the last.
D3DCOLOR FrameColour(int64_t frame) { return (frame & 1) != 0 ? 0xFF3366CC : 0xFFCC6633; }

void BM_DeviceClearAndPresent(benchmark::State& state) {
  BenchDevice bench(kWidth, kHeight);
  if (!bench.Ready()) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  VxnDirect3DDevice8& device = bench.Device();
  int64_t frame = 0;
  for (auto _ : state) {
    device.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, FrameColour(++frame), 1.0f, 0);
    device.Present(nullptr, nullptr, nullptr, nullptr);
  }
}
BENCHMARK(BM_DeviceClearAndPresent)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

void BM_ContextClearAndSwap(benchmark::State& state) {
  Screen screen;
  auto* context = new COpenGLContext(CDisplayManager::GetScreenDevice());
  context->SetContextWindow(screen.Window());
  if (context->CreateAGLContext(8, 8, 8, 8, 24, 8, 0, kOpenGLContextDoubleBuffered | kOpenGLContextAccelerated,
                                nullptr, true) == nullptr) {
    state.SkipWithError("no OpenGL context");
  } else {
    int64_t frame = 0;
    for (auto _ : state) {
      const D3DCOLOR colour = FrameColour(++frame);
      glClearColor(static_cast<float>((colour >> 16) & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                   static_cast<float>(colour & 0xFF) / 255.0f, 1.0f);
      glClearDepth(1.0);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      aglSwapBuffers(context->GetAGLContext());
    }
  }
  COpenGLUtilities::DestroyContext(context);
}
BENCHMARK(BM_ContextClearAndSwap)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
