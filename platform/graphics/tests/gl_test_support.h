// What the OpenGL tests share: the CoreGraphics display module on one made-up
// display (two on request), and a canvas: an offscreen world with a window
// over it and a context drawing into the window.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "AGL.h"
#include "CDMModuleCG.h"
#include "CDisplayManager.h"
#include "COpenGLContext.h"
#include "COpenGLUtilities.h"
#include "Displays.h"

namespace gltest {

// Tests that need OpenGL skip only on a machine that has none; CI has
// Mesa and must never skip them.
#define QUORVIN_REQUIRE_OPENGL()                                                     \
  do {                                                                               \
    if (!COpenGLUtilities::IsOpenGLAvailable(1, 0)) {                                \
      if (std::getenv("CI") != nullptr) FAIL() << "OpenGL is missing in CI";         \
      GTEST_SKIP() << "this machine has no OpenGL (no driver that EGL can load)";    \
    }                                                                                \
  } while (false)

class OpenGLTest : public ::testing::Test {
 protected:
  void SetUp() override { UseDisplays(1); }
  void TearDown() override {
    aglhost::SimulateNoOpenGL(false);
    COpenGLUtilities::SetCurrentContext(nullptr);
    CDisplayManager::RemoveDMModule(kCDMModuleTypeCoreGraphics);
    displayhost::SetDisplays({displayhost::Display{1, CGRect{{0, 0}, {1024, 768}}}});
  }

  // One or two displays side by side, the first the screen device.
  static void UseDisplays(int count) {
    std::vector<displayhost::Display> displays{displayhost::Display{1, CGRect{{0, 0}, {1024, 768}}}};
    if (count > 1) displays.push_back(displayhost::Display{2, CGRect{{1024, 0}, {800, 600}}});
    displayhost::SetDisplays(displays);
    CDisplayManager::AddDMModule(kCDMModuleTypeCoreGraphics, new CDMModuleCG);
    CDisplayManager::SetScreenDevice(CDisplayRef(GetMainDevice()));
  }
  static CDisplayRef Display(int index) {
    GDHandle device = GetMainDevice();
    for (int skip = 0; skip < index && device != nullptr; ++skip) device = GetNextDevice(device);
    return CDisplayRef(device);
  }
};

// Contexts that tests make are destroyed as the library destroys them, so
// that a current one is current no longer.
struct ContextDestroyer {
  void operator()(COpenGLContext* context) const { COpenGLUtilities::DestroyContext(context); }
};
using ContextPointer = std::unique_ptr<COpenGLContext, ContextDestroyer>;

// An offscreen world of 32-bit pixels with a window over its port.
class Canvas {
 public:
  Canvas(short width, short height) {
    const Rect bounds{0, 0, height, width};
    EXPECT_EQ(NewGWorld(&mWorld, 32, &bounds, nullptr, nullptr, 0), noErr);
    mWindow.port = mWorld;
  }
  ~Canvas() { DisposeGWorld(mWorld); }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  WindowRef Window() { return &mWindow; }
  CGrafPtr Port() const { return mWorld; }
  std::uint32_t Pixel(int x, int y) const {
    PixMapHandle pixMap = GetGWorldPixMap(mWorld);
    const auto* row = static_cast<const std::uint8_t*>(GetPixBaseAddr(pixMap)) + y * GetPixRowBytes(pixMap);
    return reinterpret_cast<const std::uint32_t*>(row)[x];
  }
  // A double-buffered context with depth and stencil drawing into the
  // window, made current.
  ContextPointer NewContext(std::uint32_t flags = kOpenGLContextDoubleBuffered | kOpenGLContextAccelerated) {
    ContextPointer context(new COpenGLContext);
    context->SetContextWindow(Window());
    EXPECT_NE(context->CreateAGLContext(8, 8, 8, 8, 24, 8, 0, flags, nullptr, true), nullptr);
    return context;
  }

 private:
  GWorldPtr mWorld = nullptr;
  OpaqueWindowPtr mWindow;
};

}  // namespace gltest
