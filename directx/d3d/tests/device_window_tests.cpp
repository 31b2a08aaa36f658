// The Direct3D device on windows of the Win32 emulation: made through the
// root's CreateDevice, its presented frames seen in the window system's
// screenshots, and a window closed under a live device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CHWindow.h"
#include "CHWindowClass.h"
#include "VxnDirect3D8.h"
#include "WinClasses.h"
#include "WinMessages.h"
#include "WinWindows.h"
#include "WindowSystem.h"
#include "device_test_support.h"
#include "png_reader.h"

namespace Vexilon {
namespace {

using d3dtest::WindowedParameters;

constexpr char kClassName[] = "Direct3DWindowTest";

// WM_NCCREATE has to be answered with TRUE, or Win32 gives up creating the window. Every other
// message gets 0, with no default handling.
LRESULT CALLBACK Procedure(HWND, UINT message, WPARAM, LPARAM) { return message == WM_NCCREATE ? TRUE : 0; }

// Adds a window class, a Direct3D root and the windows and devices made from them to the device
// fixture. Devices made by the root are kept in a list of their own, apart from those of the base
// class, so each is released once.
class DeviceWindowTest : public d3dtest::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    WNDCLASSA record{};
    record.lpfnWndProc = Procedure;
    record.lpszClassName = kClassName;
    ASSERT_NE(RegisterClassA(&record), 0);
    mRoot = Direct3DCreate8(kD3DSDKVersion);
    ASSERT_NE(mRoot, nullptr);
  }
  // The order matters: devices go before the windows they draw on, and the root goes after its
  // devices so that its count can reach 0. The class is unregistered once its windows are gone, as
  // Win32 refuses while one exists.
  void TearDown() override {
    for (IDirect3DDevice8* device : mGameDevices) EXPECT_EQ(device->Release(), 0u);
    for (CHWindow* window : mWin32Windows) window->Release();
    // TearDown also runs when an assertion stopped SetUp, so the root may still be null.
    if (mRoot != nullptr) {
      EXPECT_EQ(mRoot->Release(), 0u);
    }
    UnregisterClassA(kClassName, nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(mShots, ignored);
    DeviceTest::TearDown();
  }
  // A shown top-level window of the test's class at (x, y).
  CHWindow* NewWin32Window(int x, int y, int outerWidth, int outerHeight) {
    CHWindow* window = CHWindow::Create(nullptr, nullptr, CWinResourceID(kClassName), nullptr,
                                        WS_OVERLAPPED | WS_VISIBLE, 0, x, y, outerWidth, outerHeight, CString("Direct3D"),
                                        nullptr, 0, false);
    EXPECT_NE(window, nullptr);
    if (window == nullptr) return nullptr;
    // The list holds the reference that TearDown releases. A test that closes a window itself must
    // take it out first.
    mWin32Windows.push_back(window);
    // The window system paints the new window's content now, as its event
    // loop would before the game's first frame (a later paint would cover
    // the frame: presented frames go into the window's own pixels).
    int width = 0, height = 0;
    // Called for its painting; the size it reports is not used.
    wshost::WindowPixels(window->GetWindowRef(), &width, &height);
    return window;
  }
  // A device made by the root on the window, with the game's reference.
  VxnDirect3DDevice8* NewDeviceOn(CHWindow* window, D3DPRESENT_PARAMETERS& parameters) {
    IDirect3DDevice8* device = nullptr;
    EXPECT_EQ(mRoot->CreateDevice(0, D3DDEVTYPE_HAL, window->GetHWND(), 0, &parameters, &device), D3D_OK);
    if (device == nullptr) return nullptr;
    // Recorded at once, so the device is released even if a later assertion ends the test.
    mGameDevices.push_back(device);
    // The tests need methods of the class that they cannot reach through the interface pointer,
    // such as GetWindow.
    return static_cast<VxnDirect3DDevice8*>(device);
  }
  static Rect Bounds(WindowRef window, WindowRegionCode region) {
    Rect bounds{};
    GetWindowBounds(window, region, &bounds);
    return bounds;
  }
  // The window's screenshot: the colour (0xRRGGBB) of the content's pixel
  // (x, y).
  uint32_t ScreenshotColour(WindowRef window, int x, int y) {
    // The folder is made at the first screenshot and reused. Each later one overwrites the same
    // file, so a picture has to be read before the next is taken.
    if (mShots.empty()) {
      std::string pattern = (std::filesystem::temp_directory_path() / "d3d-shots-XXXXXX").string();
      EXPECT_NE(mkdtemp(pattern.data()), nullptr);
      mShots = pattern;
    }
    const std::string path = (mShots / "window.png").string();
    EXPECT_EQ(wshost::SaveWindowPng(window, path), 0);
    const ReadPng png = ReadPngFile(path);
    EXPECT_TRUE(png.ok);
    if (!png.ok) return 0;
    // The picture covers the whole window with its frame, so content coordinates are shifted by
    // the frame's size. If the content began 20 rows below the structure's top, y = 5 would be
    // read from row 25.
    const Rect structure = Bounds(window, kWindowStructureRgn);
    const Rect content = Bounds(window, kWindowContentRgn);
    const size_t row = static_cast<size_t>(content.top - structure.top + y);
    const size_t column = static_cast<size_t>(content.left - structure.left + x);
    // Works for pictures with or without alpha: 800 by 600 pixels in 1,440,000 bytes give 3
    // channels, and in 1,920,000 bytes 4.
    const size_t channels = png.bytes.size() / (static_cast<size_t>(png.width) * png.height);
    const size_t at = (row * png.width + column) * channels;
    // Outside the picture the answer is black, which no test here expects, so a wrong position
    // fails the comparison.
    if (at + 2 >= png.bytes.size()) return 0;
    return static_cast<uint32_t>(png.bytes[at]) << 16 | static_cast<uint32_t>(png.bytes[at + 1]) << 8 |
           png.bytes[at + 2];
  }

  IDirect3D8* mRoot = nullptr;
  std::vector<IDirect3DDevice8*> mGameDevices;
  std::vector<CHWindow*> mWin32Windows;
  std::filesystem::path mShots;
};

TEST_F(DeviceWindowTest, ADeviceOnAWin32WindowShowsItsClearedFramesInTheScreenshot) {
  QUORVIN_REQUIRE_OPENGL();
  CHWindow* window = NewWin32Window(40, 60, 800, 600);
  ASSERT_NE(window, nullptr);
  const Rect content = Bounds(window->GetWindowRef(), kWindowContentRgn);
  D3DPRESENT_PARAMETERS parameters = WindowedParameters(640, 480);
  VxnDirect3DDevice8* device = NewDeviceOn(window, parameters);
  ASSERT_NE(device, nullptr);
  // CreateDevice writes the size it chose back into the parameters. For a windowed device that is
  // the window's content, not the 640 by 480 asked for.
  EXPECT_EQ(parameters.BackBufferWidth, UINT(content.right - content.left));
  EXPECT_EQ(parameters.BackBufferHeight, UINT(content.bottom - content.top));
  EXPECT_NE(parameters.BackBufferWidth, 640u);
  EXPECT_EQ(device->GetWindow(), window->GetWindowRef());

  ASSERT_EQ(device->BeginScene(), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF3366CC, 1.0f, 0), D3D_OK);
  // The small red square at the top left reveals a flipped picture: with GL's bottom-left origin
  // left uncorrected, it would land at the bottom and (5, 5) would be blue.
  const D3DRECT corner{0, 0, 10, 10};
  ASSERT_EQ(device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(ScreenshotColour(window->GetWindowRef(), 5, 5), 0xFF0000u);
  EXPECT_EQ(ScreenshotColour(window->GetWindowRef(), 400, 300), 0x3366CCu);
}

TEST_F(DeviceWindowTest, DevicesOnTwoWin32WindowsShowTheirOwnFrames) {
  QUORVIN_REQUIRE_OPENGL();
  CHWindow* first = NewWin32Window(20, 40, 200, 150);
  CHWindow* second = NewWin32Window(300, 40, 160, 120);
  ASSERT_TRUE(first != nullptr && second != nullptr);
  D3DPRESENT_PARAMETERS firstParameters = WindowedParameters(64, 64);
  D3DPRESENT_PARAMETERS secondParameters = WindowedParameters(64, 64, false);
  VxnDirect3DDevice8* firstDevice = NewDeviceOn(first, firstParameters);
  VxnDirect3DDevice8* secondDevice = NewDeviceOn(second, secondParameters);
  ASSERT_TRUE(firstDevice != nullptr && secondDevice != nullptr);
  // Both devices are cleared before either is presented, and they are presented in the opposite
  // order. A device that drew into or presented the other's context would show the wrong colour.
  EXPECT_EQ(firstDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
  EXPECT_EQ(secondDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
  EXPECT_EQ(secondDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(firstDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(ScreenshotColour(first->GetWindowRef(), 50, 50), 0x00FF00u);
  EXPECT_EQ(ScreenshotColour(second->GetWindowRef(), 50, 50), 0x0000FFu);
}

TEST_F(DeviceWindowTest, AWindowClosedUnderALiveDeviceMakesPresentFail) {
  QUORVIN_REQUIRE_OPENGL();
  CHWindow* window = NewWin32Window(40, 60, 320, 240);
  ASSERT_NE(window, nullptr);
  D3DPRESENT_PARAMETERS parameters = WindowedParameters(320, 240);
  VxnDirect3DDevice8* device = NewDeviceOn(window, parameters);
  ASSERT_NE(device, nullptr);
  // Read while the window exists, to compare with the answer after it has closed.
  const uint32_t width = device->GetDeviceWidth();
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // Taken off the list first, or TearDown would release the window a second time.
  mWin32Windows.clear();
  window->Release();  // destroys the window and its window-system window
  EXPECT_EQ(device->BeginScene(), D3D_OK);
  EXPECT_EQ(device->GetDeviceWidth(), width);  // keeps the size it had
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233, 1.0f, 0), D3D_OK);
  EXPECT_EQ(device->EndScene(), D3D_OK);
  // Scene calls and clears still succeed without the window, and presenting is what fails. The
  // second call shows that the failure repeats; the device is still released normally in TearDown.
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace Vexilon
