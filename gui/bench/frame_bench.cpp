// One live-resize step of a 1280 x 1024 skinned sizing frame (the layout,
// the window's caption and border images tiled anew, the non-client paint)
// beside the same step of a plain window, which sizes and paints its frame
// as a plain window's default procedure does (a sizing border and a
// caption with three buttons, in flat colours), and of a
// bare window, which has no frame at all.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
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

// The plain frame's measures: a 4-pixel sizing border, a 20-pixel caption
// under it, 16 x 14 caption buttons.
constexpr int kBorder = 4, kCaption = 20, kButtonWidth = 16, kButtonHeight = 14;

// The non-client painting of a plain window: the caption band and the
// three other borders filled and the close, maximise and minimise buttons
// drawn. No title is written, as the skinned frame measured beside it has
// none.
void PaintPlainFrame(HWND window) {
  static const HBRUSH caption = CreateSolidBrush(0xA08060), border = CreateSolidBrush(0xC0C0C0),
                      button = CreateSolidBrush(0xE0E0E0);
  RECT frame{};
  GetWindowRect(window, &frame);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top, top = kBorder + kCaption;
  const HDC dc = GetWindowDC(window);
  if (dc == nullptr) return;
  const RECT bands[] = {{0, 0, width, top},
                        {0, top, kBorder, height - kBorder},
                        {width - kBorder, top, width, height - kBorder},
                        {0, height - kBorder, width, height}};
  for (const RECT& band : bands) Wyndle::FillRect(dc, &band, &band == bands ? caption : border);
  for (int place = 1; place <= 3; ++place) {
    const int right = width - kBorder - 2 - (place - 1) * (kButtonWidth + 2);
    const RECT face{right - kButtonWidth, kBorder + 3, right, kBorder + 3 + kButtonHeight};
    Wyndle::FillRect(dc, &face, button);
  }
  ReleaseDC(window, dc);
}

LRESULT CALLBACK PlainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCALCSIZE) {
    auto* client = reinterpret_cast<RECT*>(lParam);
    *client = RECT{client->left + kBorder, client->top + kBorder + kCaption, client->right - kBorder,
                   client->bottom - kBorder};
    return 0;
  }
  if (message == WM_NCPAINT) {
    PaintPlainFrame(window);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeHost() {
  static const bool registered = [] {
    WNDCLASSA record{};
    record.lpfnWndProc = DefWindowProcA;
    record.lpszClassName = "FrameBenchBare";
    if (RegisterClassA(&record) == 0) return false;
    record.lpfnWndProc = PlainProcedure;
    record.lpszClassName = "FrameBenchPlain";
    if (RegisterClassA(&record) == 0) return false;
    record.lpfnWndProc = FrameProcedure;
    record.lpszClassName = "FrameBenchFrame";
    return RegisterClassA(&record) != 0;
  }();
  if (!registered) return nullptr;
  return CreateWindowExA(0, "FrameBenchBare", "", WS_VISIBLE, 0, 0, kWidth + 40, kHeight + 40, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

// What one step does.
enum class Step { kResizeAndPaint, kResizeOnly, kPaintOnly };

// The window is sized one pixel narrower or wider each step and its frame
// painted (or only one of the two).
void ResizeSteps(benchmark::State& state, const char* className, DWORD style, Step what = Step::kResizeAndPaint) {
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
    if (what != Step::kPaintOnly) Wyndle::MoveWindow(window, 0, 0, kWidth - (step++ & 1), kHeight, FALSE);
    if (what != Step::kResizeOnly) SendMessageA(window, WM_NCPAINT, 1, 0);
  }
  DestroyWindow(window);
  DestroyWindow(host);
}

void BM_FrameResizeStep(benchmark::State& state) {
  ResizeSteps(state, "FrameBenchFrame", static_cast<DWORD>(kCwWsOverlappedWindow));
}
BENCHMARK(BM_FrameResizeStep);

// The two halves of the frame's step: the move with its layout and images
// tiled anew, and the painting of the frame.
void BM_FrameResizeOnly(benchmark::State& state) {
  ResizeSteps(state, "FrameBenchFrame", static_cast<DWORD>(kCwWsOverlappedWindow), Step::kResizeOnly);
}
BENCHMARK(BM_FrameResizeOnly);

void BM_FramePaintOnly(benchmark::State& state) {
  ResizeSteps(state, "FrameBenchFrame", static_cast<DWORD>(kCwWsOverlappedWindow), Step::kPaintOnly);
}
BENCHMARK(BM_FramePaintOnly);

// The least any painting of the frame costs: its pixels (the top 24 rows,
// 4-pixel sides and the bottom 8 rows) copied as 32-bit words into a
// buffer of the host window's size, as the window's backing store holds
// them.
void BM_FramePixelsCopied(benchmark::State& state) {
  constexpr int kStoreWidth = kWidth + 40, kStoreHeight = kHeight + 40, kTop = 24, kBottom = 8, kSide = 4;
  std::vector<std::uint32_t> store(static_cast<std::size_t>(kStoreWidth) * kStoreHeight);
  const std::vector<std::uint32_t> frame(static_cast<std::size_t>(kWidth) * kTop, 0xFF6080A0u);
  const auto copy = [&](int y, int x, int count) {
    std::memcpy(&store[static_cast<std::size_t>(y) * kStoreWidth + x], frame.data(), count * sizeof(std::uint32_t));
  };
  for (auto _ : state) {
    for (int y = 0; y < kTop; ++y) copy(y, 0, kWidth);
    for (int y = kTop; y < kHeight - kBottom; ++y) {
      copy(y, 0, kSide);
      copy(y, kWidth - kSide, kSide);
    }
    for (int y = kHeight - kBottom; y < kHeight; ++y) copy(y, 0, kWidth);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FramePixelsCopied);

void BM_PlainResizeStep(benchmark::State& state) {
  ResizeSteps(state, "FrameBenchPlain", static_cast<DWORD>(kCwWsOverlappedWindow));
}
BENCHMARK(BM_PlainResizeStep);

// The least a resize step costs: a window without a frame, whose default
// procedure paints nothing outside its client area.
void BM_BareResizeStep(benchmark::State& state) {
  ResizeSteps(state, "FrameBenchBare", static_cast<DWORD>(kCwWsOverlappedWindow));
}
BENCHMARK(BM_BareResizeStep);

}  // namespace

BENCHMARK_MAIN();
