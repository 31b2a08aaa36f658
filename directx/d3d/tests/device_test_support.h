// The device tests' fixture: devices set up on windows of the window
// system, released and disposed of after each case, and the back buffer's
// pixels read back.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "COpenGLUtilities.h"
#include "VxnDirect3DDevice8.h"
#include "d3d_test_support.h"
#include "gl_test_support.h"

namespace d3dtest {

inline Vexilon::D3DPRESENT_PARAMETERS WindowedParameters(UINT width, UINT height, bool depth = true) {
  Vexilon::D3DPRESENT_PARAMETERS parameters{};
  parameters.BackBufferWidth = width;
  parameters.BackBufferHeight = height;
  parameters.BackBufferFormat = Vexilon::D3DFMT_X8R8G8B8;
  parameters.Windowed = TRUE;
  parameters.EnableAutoDepthStencil = depth;
  parameters.AutoDepthStencilFormat = Vexilon::D3DFMT_D24S8;
  return parameters;
}

class DeviceTest : public gltest::OpenGLTest {
 protected:
  void TearDown() override {
    for (Vexilon::VxnDirect3DDevice8* device : mDevices) EXPECT_EQ(device->Release(), 0u);
    mWindows.DisposeAll();
    OpenGLTest::TearDown();
  }
  WindowRef NewWindow(short width, short height) { return mWindows.New(width, height); }
  // A device with the case's reference, released after the case.
  Vexilon::VxnDirect3DDevice8* NewDevice() {
    auto* device = new Vexilon::VxnDirect3DDevice8;
    device->AddRef();
    mDevices.push_back(device);
    return device;
  }
  // The back buffer's pixel (x, y) counted from the top.
  static uint32_t Pixel(Vexilon::VxnDirect3DDevice8& device, int x, int y) {
    COpenGLUtilities::SetCurrentContext(device.GetContext());
    uint32_t pixel = 0;
    glReadPixels(x, static_cast<GLint>(device.GetDeviceHeight()) - 1 - y, 1, 1, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, &pixel);
    return pixel;
  }

  TestRegistry mRegistry;
  std::vector<Vexilon::VxnDirect3DDevice8*> mDevices;
  TestWindows mWindows;
};

}  // namespace d3dtest
