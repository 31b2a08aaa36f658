// One live-resize step of a 1280 x 1024 skinned sizing frame (the layout,
// the window's caption and border images tiled anew, the non-client paint)
// beside the same step of a plain window of the window layer.
#include <benchmark/benchmark.h>

#include <vector>

#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "cwframe.h"
#include "dib.h"

namespace {

constexpr int kWidth = 1280, kHeight = 1024;

LRESULT CALLBACK FrameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return cwDefWindowProc(window, message, wParam, lParam);
}

// A frame style of plain pieces: 4-pixel edges, a 20-pixel caption, 8 x 8
// corners, 16 x 14 buttons.
class BenchStyle {
 public:
  BenchStyle() {
    tag_CWINSTDATA* defaults = cwInit();
    for (tag_CWPAINTDATA& style : defaults->styles) Fill(style);
    cwSetDefaults(nullptr, defaults);
  }
  ~BenchStyle() {
    cwFree();
    for (BITMAPINFOHEADER* image : images_) dibDelete(image);
  }
  BenchStyle(const BenchStyle&) = delete;
  BenchStyle& operator=(const BenchStyle&) = delete;

 private:
  BITMAPINFOHEADER* Image(int width, int height, std::uint32_t colour) {
    BITMAPINFOHEADER* image = dibCreateWithColors(width, height, 24);
    dibFillWithColor(image, colour);
    images_.push_back(image);
    return image;
  }
  void Fill(tag_CWPAINTDATA& style) {
    style.defined = 1;
    style.loaded = 1;
    for (int state = 0; state < 2; ++state) {
      for (auto& pair : style.buttons) pair[state] = Image(16, 14, 0x406080);
      for (auto& pair : style.corners) pair[state] = Image(8, 8, 0x204060);
      for (int piece = 0; piece < 3; ++piece) {
        style.edges[0][state][piece] = Image(piece == 1 ? 8 : 4, 20, 0x6080A0);
        style.edges[1][state][piece] = Image(4, piece == 1 ? 8 : 4, 0x305070);
        style.edges[2][state][piece] = Image(4, piece == 1 ? 8 : 4, 0x305070);
        style.edges[3][state][piece] = Image(piece == 1 ? 8 : 4, 4, 0x305070);
        style.edges[4][state][piece] = Image(piece == 1 ? 8 : 4, 4, 0x305070);
      }
    }
    style.background = Image(8, 8, 0xE0E0E0);
  }
  std::vector<BITMAPINFOHEADER*> images_;
};

HWND MakeHost() {
  static const bool registered = [] {
    WNDCLASSA record{};
    record.lpfnWndProc = DefWindowProcA;
    record.lpszClassName = "FrameBenchPlain";
    if (RegisterClassA(&record) == 0) return false;
    record.lpfnWndProc = FrameProcedure;
    record.lpszClassName = "FrameBenchFrame";
    return RegisterClassA(&record) != 0;
  }();
  if (!registered) return nullptr;
  return CreateWindowExA(0, "FrameBenchPlain", "", WS_VISIBLE, 0, 0, kWidth + 40, kHeight + 40, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

// The window is sized one pixel narrower or wider each step and its frame
// painted.
void ResizeSteps(benchmark::State& state, const char* className, DWORD style) {
  BenchStyle frameStyle;
  const HWND host = MakeHost();
  const HWND window = CreateWindowExA(0, className, "Resized", WS_CHILD | WS_VISIBLE | style, 0, 0, kWidth, kHeight,
                                      host, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (host == nullptr || window == nullptr) {
    state.SkipWithError("no window");
    return;
  }
  int step = 0;
  for (auto _ : state) {
    Wyndle::MoveWindow(window, 0, 0, kWidth - (step++ & 1), kHeight, FALSE);
    SendMessageA(window, WM_NCPAINT, 1, 0);
  }
  DestroyWindow(window);
  DestroyWindow(host);
}

void BM_FrameResizeStep(benchmark::State& state) {
  ResizeSteps(state, "FrameBenchFrame", static_cast<DWORD>(kCwWsOverlappedWindow));
}
BENCHMARK(BM_FrameResizeStep);

void BM_PlainResizeStep(benchmark::State& state) {
  ResizeSteps(state, "FrameBenchPlain", static_cast<DWORD>(kCwWsOverlappedWindow));
}
BENCHMARK(BM_PlainResizeStep);

}  // namespace

BENCHMARK_MAIN();
