// The fixtures of the suites whose cases are spread over several sources
// (the window cases, and those over a real game, whose records may not meet
// the toolkit's headers): one class each, shared by every source.
#pragma once

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "WinServices.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "message_boxes.h"
#include "on_screen_frame.h"
#include "window_manager.h"

namespace frametest {

// The answers the boxes of a case gave, oldest first.
inline std::vector<int>& Answers() {
  static std::vector<int> answers;
  return answers;
}
// A box's callback: notes the answer, and counts the call in the int the
// context points to, if any.
inline void RecordAnswer(int result, void* context) {
  Answers().push_back(result);
  if (context != nullptr) *static_cast<int*>(context) += 1;
}

inline std::string TextOf(HWND window) {
  char text[16384] = {};
  return std::string(text, static_cast<std::size_t>(GetWindowTextA(window, text, sizeof text)));
}

// The program's 8-bit texts are Windows Latin 1; the sources are UTF-8.
inline std::string Latin1(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c == 0xC3 && i + 1 < utf8.size()) {
      out.push_back(static_cast<char>(static_cast<unsigned char>(utf8[++i]) + 0x40));
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

inline RECT WorkArea() {
  RECT area{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

// The modal game box shown now (the active window of the box class that is
// not the modeless box), or null.
inline HWND ModalBox() {
  const HWND box = GetActiveWindow();
  char name[32] = {};
  if (box == nullptr || GetClassNameA(box, name, sizeof name) == 0) return nullptr;
  return std::strcmp(name, "QVOMSGBOX") == 0 && box != hModelessWnd ? box : nullptr;
}

// The application window with a registered navigation bar, which the
// interface switch disables while a modal box or dialog is up.
class InterfaceFrame : public OnScreenFrame {
 protected:
  void SetUp() override {
    OnScreenFrame::SetUp();
    mwInitWindowManagement();
    navigation_ = CreateWindowExA(0, "cguiDialogClass", "", WS_CHILD, 0, 0, 10, 10, appWindow_, nullptr, nullptr, nullptr);
    mwWindowInfo(kMwRegister, kMwNavigation, reinterpret_cast<LONG_PTR>(navigation_));
  }
  void TearDown() override {
    mwInitWindowManagement();
    OnScreenFrame::TearDown();
  }
  // Whether the interface is switched off now.
  static bool InterfaceFrozen() { return IsWindowEnabled(mwGetWindow(kMwNavigation)) == FALSE; }
  HWND navigation_ = nullptr;
};

}  // namespace frametest

class GameMessageBoxTest : public frametest::InterfaceFrame {
 protected:
  void SetUp() override {
    InterfaceFrame::SetUp();
    frametest::Answers().clear();
  }
  void TearDown() override {
    msgboxSetOnlineAutoplayQuery(nullptr);
    InterfaceFrame::TearDown();
  }
  HWND Modeless(const std::string& text, UINT flags, int seconds = kMsgBoxNoTimeout) {
    const HWND box =
        QVOModelessMessageBoxTimeout(frametest::Latin1(text).c_str(), flags, &frametest::RecordAnswer, nullptr, seconds);
    EXPECT_NE(box, nullptr);
    PumpFor(std::chrono::milliseconds(50));
    return box;
  }
  static bool Shown(HWND box, int id) { return Wyndle::IsWindowVisible(GetDlgItem(box, id)) != FALSE; }
};

class DialogUtilitiesTest : public frametest::InterfaceFrame {
 protected:
  HWND Child(const char* className, HWND parent, int id, RECT place, DWORD style = 0) {
    const HWND window = CreateWindowExA(0, className, "", WS_CHILD | WS_VISIBLE | style, place.left, place.top,
                                        place.right - place.left, place.bottom - place.top, parent,
                                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    EXPECT_NE(window, nullptr);
    return window;
  }
  static LONG LeftIn(HWND parent, int id) {
    RECT rect = ScreenRect(GetDlgItem(parent, id));
    POINT corner{rect.left, rect.top};
    ScreenToClient(parent, &corner);
    return corner.x;
  }
};
