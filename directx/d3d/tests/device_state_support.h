// What the device-state tests share: one device on a window with a
// D24S8 depth surface, its context current, and readers of GL state that
// ask the driver (never the device's caches).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <type_traits>
#include <vector>

#include "COpenGLUtilities.h"
#include "VxnDirect3DDevice8.h"
#include "d3d_test_support.h"
#include "gl_test_support.h"

namespace d3dtest {

class DeviceStateTest : public gltest::OpenGLTest {
 protected:
  void TearDown() override {
    if (mDevice != nullptr) {
      EXPECT_EQ(mDevice->Release(), 0u);
    }
    mWindows.DisposeAll();
    OpenGLTest::TearDown();
  }

  // Settings of the layer are set before this.
  Vexilon::VxnDirect3DDevice8& MakeDevice(short width = 64, short height = 64) {
    mDevice = new Vexilon::VxnDirect3DDevice8;
    mDevice->AddRef();
    Vexilon::D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferFormat = Vexilon::D3DFMT_X8R8G8B8;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = Vexilon::D3DFMT_D24S8;
    EXPECT_EQ(mDevice->InitializeDevice(0, Vexilon::D3DDEVTYPE_HAL, mWindows.New(width, height), 0, &parameters, false),
              Vexilon::D3D_OK);
    COpenGLUtilities::SetCurrentContext(mDevice->GetContext());
    return *mDevice;
  }

  static bool Enabled(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }
  static GLint Integer(GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
  }
  template <size_t N = 4>
  static std::array<float, N> Floats(GLenum name) {
    std::array<float, 16> values{};
    glGetFloatv(name, values.data());
    std::array<float, N> result{};
    std::copy_n(values.begin(), N, result.begin());
    return result;
  }
  // A value of a texture unit's environment; the device's active unit is
  // made active again afterwards.
  template <typename Value = GLint>
  Value UnitEnvironment(unsigned unit, GLenum name, GLenum target = GL_TEXTURE_ENV) {
    glActiveTextureARB(GL_TEXTURE0_ARB + unit);
    Value value = -1;
    if constexpr (std::is_same_v<Value, GLfloat>)
      glGetTexEnvfv(target, name, &value);
    else
      glGetTexEnviv(target, name, &value);
    glActiveTextureARB(GL_TEXTURE0_ARB + mDevice->GetActiveTextureUnit());
    return value;
  }

  TestRegistry mRegistry;
  TestWindows mWindows;
  Vexilon::VxnDirect3DDevice8* mDevice = nullptr;
};

}  // namespace d3dtest
