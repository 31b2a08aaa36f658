// A fixture for tests of controls: one active document window whose
// content starts at (100, 100) on the screen, with clicks and keys at
// points of its content.
#pragma once

#include "window_test_support.h"

namespace wstest {

class ControlWindowTest : public WindowSystemTest {
 protected:
  void SetUp() override {
    WindowSystemTest::SetUp();
    window_ = NewWindow(kDocumentWindowClass, Rect{100, 100, 500, 700});
    SelectWindow(window_);
    DispatchAll();
  }

  // The global point of a point of the content.
  static float X(int x) { return 100.0f + static_cast<float>(x); }
  static float Y(int y) { return 100.0f + static_cast<float>(y); }
  static void ClickAt(int x, int y) {
    Click(X(x), Y(y));
    DispatchAll();
  }
  // A key pressed and released (a Mac key code), not yet dispatched.
  static void Key(std::uint16_t code) {
    carbonhost::TranslateKeyInput({carbonhost::KeyAction::kDown, code});
    carbonhost::TranslateKeyInput({carbonhost::KeyAction::kUp, code});
  }
  // A pixel of the window's content (a document window's content starts
  // below its 22-pixel title bar, inside a 1-pixel border).
  std::uint32_t ContentPixel(int x, int y) const {
    int width = 0, height = 0;
    const std::vector<std::uint32_t> pixels = wshost::WindowPixels(window_, &width, &height);
    return pixels[static_cast<size_t>((y + 22) * width + x + 1)];
  }

  WindowRef window_ = nullptr;
};

}  // namespace wstest
