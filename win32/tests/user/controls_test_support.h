// The system control tests' fixture: a shown root window whose procedure
// records every WM_COMMAND, WM_NOTIFY, scroll and WM_DRAWITEM it hears,
// controls made in it by class name, and its pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "CHWindow.h"
#include "WinControls.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WindowSystem.h"

namespace win32test {

// One notification the parent heard: the message, its wParam and, for
// WM_NOTIFY, the code.
struct Heard {
  UINT message;
  WPARAM wParam;
  UINT code = 0;
  bool operator==(const Heard&) const = default;
};

inline void PrintTo(const Heard& heard, std::ostream* out) {
  *out << "message 0x" << std::hex << heard.message << " wParam 0x" << heard.wParam << " code 0x" << heard.code;
}

inline std::vector<Heard> gHeard;
// What a scenario's parent does beyond recording.
inline std::function<void(UINT message, WPARAM wParam, LPARAM lParam)> gParentReacts;

inline LRESULT CALLBACK ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_DRAWITEM: gHeard.push_back({message, wParam}); break;
    case WM_NOTIFY: gHeard.push_back({message, wParam, reinterpret_cast<const NMHDR*>(lParam)->code}); break;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
  if (gParentReacts) gParentReacts(message, wParam, lParam);
  return 0;
}

constexpr LPARAM Point(int x, int y) {
  return static_cast<LPARAM>((static_cast<DWORD>(x) & 0xFFFF) | (static_cast<DWORD>(y & 0xFFFF) << 16));
}

class ControlsTest : public testing::Test {
 protected:
  void SetUp() override {
    InitCommonControls();
    WNDCLASSA record{};
    record.lpfnWndProc = ParentProcedure;
    record.lpszClassName = "ControlsParent";
    ASSERT_NE(RegisterClassA(&record), 0);
    parent_ = CreateWindowExA(0, "ControlsParent", "parent", WS_OVERLAPPED, 50, 100, 300, 300, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override {
    gParentReacts = nullptr;
    if (IsWindow(parent_)) DestroyWindow(parent_);
    UnregisterClassA("ControlsParent", nullptr);
    gHeard.clear();
  }

  HWND Make(LPCSTR className, DWORD style, int x, int y, int width, int height, int id, LPCSTR text = "") {
    return CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent_,
                           reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
  }

  // Shows the parent and lets the window system draw what is pending.
  void ShowParent() {
    Wyndle::ShowWindow(parent_, SW_SHOW);
    wshost::UpdateNow();
  }
  // Paints what is pending in the parent's tree at once.
  void PaintNow() {
    RedrawWindow(parent_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    wshost::UpdateNow();
  }
  // The parent's content as the window system shows it now.
  struct Snapshot {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    int left = 0;  // where the content starts in the pixels
    int top = 0;
    // The colour (0xRRGGBB) at (x, y) of the content.
    std::uint32_t At(int x, int y) const {
      const int column = x + left, row = y + top;
      if (column < 0 || row < 0 || column >= width || row >= height) return 0xDEAD;
      return pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(column)] &
             0xFFFFFF;
    }
  };
  Snapshot Pixels() const {
    const WindowRef window = Wyndle::GetWindowRef(parent_);
    Snapshot snapshot;
    snapshot.pixels = wshost::WindowPixels(window, &snapshot.width, &snapshot.height);
    Rect structure{}, content{};
    GetWindowBounds(window, kWindowStructureRgn, &structure);
    GetWindowBounds(window, kWindowContentRgn, &content);
    snapshot.left = content.left - structure.left;
    snapshot.top = content.top - structure.top;
    return snapshot;
  }
  std::uint32_t Pixel(int x, int y) const { return Pixels().At(x, y); }

  HWND parent_ = nullptr;
};

}  // namespace win32test
