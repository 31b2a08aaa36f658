// The game model's status texts reach the application window as the
// skinned frame's pane-text message once the frame's services are
// installed. (The game's records and the window layer's menus name the
// GUID type apart, so this stays apart from the status bar's own tests.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_services.h"
#include "WinClasses.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "environment.h"
#include "frame_services.h"
#include "frame_test_support.h"
#include "text_source.h"
#include "win_main.h"

namespace {

constexpr UINT kPaneTextMessage = 0x8504;
constexpr const char* kClass = "StatusRouteTestApp";

// The pane texts the stand-in application window was sent: "pane:text".
std::vector<std::string> gTexts;

LRESULT CALLBACK AppProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kPaneTextMessage) {
    const char* text = reinterpret_cast<const char*>(lParam);
    gTexts.push_back(std::to_string(wParam) + ":" + (text != nullptr ? text : "(null)"));
    return 1;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

class StatusPaneRouteTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &AppProc;
    windowClass.lpszClassName = kClass;
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    hWndApp = CreateWindowExA(0, kClass, "", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hWndApp, nullptr);
    installFrameServices();
    gTexts.clear();
  }
  void TearDown() override {
    DestroyWindow(hWndApp);
    hWndApp = nullptr;
    UnregisterClassA(kClass, nullptr);
    setGameServices(nullptr);
    eInstallStringResourceService(nullptr);
  }
};

TEST_F(StatusPaneRouteTest, TheGamesPaneTextsAndClearsReachTheApplicationWindow) {
  gameServices().setStatusPaneText(1, "Les blancs abandonnent");
  gameServices().clearStatusPane(1);
  gameServices().setStatusPaneText(0, "");
  const std::vector<std::string> expected = {"1:Les blancs abandonnent", "1:(null)", "0:"};
  EXPECT_EQ(gTexts, expected);
}

}  // namespace
