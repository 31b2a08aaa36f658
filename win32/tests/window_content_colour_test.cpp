// The content colour a new root takes from the emulation's settings (this
// program has the registry that the window tests lack).
#include <gtest/gtest.h>

#include "CHWindow.h"
#include "WinClasses.h"
#include "WinMessages.h"
#include "WinRegistry.h"
#include "WinWindows.h"

namespace {

// Creation goes on only if WM_NCCREATE is answered with TRUE; for WM_CREATE, zero is the answer
// that lets it continue.
LRESULT CALLBACK AcceptingProcedure(HWND, UINT message, WPARAM, LPARAM) { return message == WM_NCCREATE ? TRUE : 0; }

class WindowContentColourTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA record{};
    record.lpfnWndProc = AcceptingProcedure;
    record.lpszClassName = "ContentColourTest";
    ASSERT_NE(RegisterClassA(&record), 0);
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, Wyndle::kConfigKey, &config_), ERROR_SUCCESS);
  }
  // The value is removed so that windows made by later tests get the default colour again.
  void TearDown() override {
    RegDeleteValueA(config_, Wyndle::kConfigInitialWindowBackgroundColor);
    RegCloseKey(config_);
    UnregisterClassA("ContentColourTest", nullptr);
  }
  // Makes a root window, reads its content colour and releases it. The setting must be in place
  // before the call.
  static RGBColor ContentColourOfNewRoot() {
    CHWindow* window = CHWindow::Create(nullptr, nullptr, CWinResourceID("ContentColourTest"), nullptr, WS_CAPTION, 0,
                                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CString("root"),
                                        nullptr, 0, false);
    // A colour that neither expectation uses, so a window that could not be made fails the
    // comparison.
    RGBColor colour{1, 2, 3};
    if (window == nullptr) return colour;
    EXPECT_EQ(GetWindowContentColor(window->GetWindowRef(), &colour), noErr);
    window->Release();
    return colour;
  }

  HKEY config_ = nullptr;
};

TEST_F(WindowContentColourTest, EachByteOfTheSettingIsWidenedAndWhiteIsTheDefault) {
  // Removes a value left from before, so the first check really sees the default.
  RegDeleteValueA(config_, Wyndle::kConfigInitialWindowBackgroundColor);
  EXPECT_EQ(ContentColourOfNewRoot(), (RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
  // Red is 0x33, green 0x66 and blue 0x99. Each byte is repeated to fill 16 bits, so 0x33 becomes
  // 0x3333 and 0xFF would become 0xFFFF.
  const DWORD configured = 0x00336699;
  ASSERT_EQ(RegSetValueExA(config_, Wyndle::kConfigInitialWindowBackgroundColor, 0, REG_DWORD,
                           reinterpret_cast<const BYTE*>(&configured), sizeof configured),
            ERROR_SUCCESS);
  EXPECT_EQ(ContentColourOfNewRoot(), (RGBColor{0x3333, 0x6666, 0x9999}));
}

}  // namespace
