// The window tests' fixture: a registered class whose procedure records
// every message it receives, a root on a window of the window system, and
// shown children made on request.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "CHWindow.h"
#include "WinMessages.h"

namespace win32test {

struct Received {
  HWND window;
  UINT message;
  WPARAM wParam;
  bool operator==(const Received&) const = default;
};

inline void PrintTo(const Received& received, std::ostream* out) {
  *out << "window " << received.window << " message 0x" << std::hex << received.message << " wParam "
       << received.wParam;
}

inline std::vector<Received> gReceived;
// What a scenario's procedure does beyond recording.
inline std::function<void(UINT message, LPARAM lParam)> gReact;

// What the recording procedure answers WM_CREATE (WM_NCCREATE: TRUE).
inline LRESULT gCreateAnswer = 0;

inline LRESULT CALLBACK RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  gReceived.push_back({window, message, wParam});
  if (gReact) gReact(message, lParam);
  if (message == WM_NCCREATE) return TRUE;
  return message == WM_CREATE ? gCreateAnswer : 0;
}

class WindowsTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA record{};
    record.lpfnWndProc = RecordingProcedure;
    record.lpszClassName = "WindowsTest";
    ASSERT_NE(RegisterClassA(&record), 0);
    windowClass_ = CHWindowClass::FindClass(nullptr, CWinResourceID("WindowsTest"));
    const Rect content{100, 50, 400, 450};  // top, left, bottom, right
    WindowRef carbonWindow = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &content, &carbonWindow), 0);
    root_ = new CHWindow(carbonWindow, windowClass_, false);
    GiveProcedure(root_);
  }
  void TearDown() override {
    gReact = nullptr;  // it may refer to the finished test's locals
    if (CHWindow::FromHandle(rootHandle()) != nullptr) root_->Release();
    UnregisterClassA("WindowsTest", nullptr);
    gReceived.clear();
    gCreateAnswer = 0;
  }

  HWND rootHandle() const { return root_->GetHWND(); }

  void GiveProcedure(CHWindow* window) {
    window->SetValue(GWL_WNDPROC, reinterpret_cast<LONG_PTR>(windowClass_->GetWindowProcedure()->GetValue()), false);
  }
  // A shown child at (x, y) of its parent's frame space.
  CHWindow* MakeChild(CHWindow* parent, CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
    auto* child = new CHWindow(parent, windowClass_, false);
    GiveProcedure(child);
    const CGRect frame{{x, y}, {width, height}};
    child->SetInitialFrame(&frame, nullptr);
    child->SetVisible(true);
    return child;
  }
  std::vector<CHWindow*> Children(const CHWindow* parent) const {
    std::vector<CHWindow*> children;
    for (std::size_t i = 0; i < parent->GetNumChildren(); ++i) children.push_back(parent->GetChildByIndex(i));
    return children;
  }

  CHWindowClass* windowClass_ = nullptr;
  CHWindow* root_ = nullptr;
};

}  // namespace win32test
