// Copies into frame buffers and the transfers between a back buffer's
// memory and its frame buffer, on Mesa's software renderer.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <tuple>
#include <vector>

#include "COpenGLUtilities.h"
#include "DXTCodec.h"
#include "MacWindows.h"
#include "VxnDirect3DSurface8.h"
#include "d3d_test_support.h"
#include "gl_test_support.h"

namespace Vexilon {
namespace {

class FrameBufferCopyTest : public gltest::OpenGLTest {
 protected:
  // A back-buffer surface drawing into a window of that content size
  // through a context of its own (which the surface then owns).
  struct BackBuffer {
    WindowRef window = nullptr;
    VxnDirect3DSurface surface;
    BackBuffer(uint32_t width, uint32_t height, short windowWidth, short windowHeight,
               VxnSurfaceFormat format = kVxnFormatA8R8G8B8) {
      const Rect content{40, 40, short(40 + windowHeight), short(40 + windowWidth)};
      EXPECT_EQ(CreateNewWindow(kPlainWindowClass, 0, &content, &window), noErr);
      EXPECT_TRUE(surface.InitImageSurface(width, height, 0, format, true));
      auto* context = new COpenGLContext;
      context->SetContextWindow(window);
      EXPECT_NE(context->CreateAGLContext(8, 8, 8, 8, 24, 8, 0, kOpenGLContextDoubleBuffered, nullptr, true), nullptr);
      surface.SetWindow(window);
      surface.SetContext(context);
    }
    ~BackBuffer() {
      COpenGLUtilities::SetCurrentContext(nullptr);
      DisposeWindow(window);
    }
    // Clears the frame buffer to blue, then paints single rows (GL rows,
    // counted from the bottom) in red and green.
    void Paint(int width, int height, std::initializer_list<std::tuple<int, float, float>> rows) {
      COpenGLUtilities::SetCurrentContext(surface.GetContext());
      glViewport(0, 0, width, height);
      glClearColor(0, 0, 1, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      glEnable(GL_SCISSOR_TEST);
      for (const auto& [row, red, green] : rows) {
        glScissor(0, row, width, 1);
        glClearColor(red, green, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
      }
      glDisable(GL_SCISSOR_TEST);
      COpenGLUtilities::SetCurrentContext(nullptr);
    }
    // Pixel (x, y) of the frame buffer counted from the window's top.
    uint32_t FramePixel(int x, int y, int windowHeight) {
      COpenGLUtilities::SetCurrentContext(surface.GetContext());
      uint32_t pixel = 0;
      glReadPixels(x, windowHeight - 1 - y, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &pixel);
      return pixel;
    }
  };

  // An image surface whose pixel (x, y) is 0xFF000000 | x << 12 | y: every
  // pixel tells where it came from.
  static void FillWithPositions(VxnDirect3DSurface& surface) {
    for (uint32_t y = 0; y < surface.GetHeight(); ++y) {
      auto* row = static_cast<uint32_t*>(surface.GetBufferData(size_t{y} * surface.GetBytesPerRow()));
      for (uint32_t x = 0; x < surface.GetWidth(); ++x) row[x] = 0xFF000000u | (x << 12) | y;
    }
  }

  // The GL state a copy must leave as it found it.
  struct GLState {
    COpenGLContext* context;
    GLint viewport[4];
    GLboolean texture2D, rectangle;
    bool operator==(const GLState& other) const {
      return context == other.context && std::memcmp(viewport, other.viewport, sizeof viewport) == 0 &&
             texture2D == other.texture2D && rectangle == other.rectangle;
    }
    static GLState Read() {
      GLState state{COpenGLUtilities::GetCurrentContext(), {}, 0, 0};
      glGetIntegerv(GL_VIEWPORT, state.viewport);
      glActiveTexture(GL_TEXTURE0);
      state.texture2D = glIsEnabled(GL_TEXTURE_2D);
      state.rectangle = glIsEnabled(GL_TEXTURE_RECTANGLE_EXT);
      return state;
    }
  };
};

TEST_F(FrameBufferCopyTest, ImageSourceIsDrawnIntoTheBackBufferThroughAPowerOfTwoTexture) {
  QUORVIN_REQUIRE_OPENGL();
  const bool allowed = COpenGLUtilities::SetAllowRectangleTextures(false);
  BackBuffer target(320, 240, 320, 240);
  VxnDirect3DSurface source;
  ASSERT_TRUE(source.InitImageSurface(300, 200, 0, kVxnFormatA8R8G8B8, false));
  FillWithPositions(source);
  // The caller works in a context of its own, with a viewport and a
  // texture enable the copy must give back.
  gltest::Canvas canvas(64, 64);
  gltest::ContextPointer caller = canvas.NewContext();
  glViewport(3, 4, 50, 60);
  glEnable(GL_TEXTURE_2D);
  const GLState before = GLState::Read();

  const CGRect destination = CGRectMake(10, 20, 300, 200);
  ASSERT_TRUE(target.surface.CopySurfaceFromSurface(&source, nullptr, &destination, kIFCopy));
  EXPECT_TRUE(GLState::Read() == before);
  EXPECT_FALSE(source.Touched());  // uploaded
  EXPECT_TRUE(target.surface.Touched());

  for (const auto& [x, y] : {std::pair{0, 0}, {150, 100}, {299, 199}, {17, 181}}) {
    SCOPED_TRACE(testing::Message() << "source pixel " << x << "," << y);
    EXPECT_EQ(target.FramePixel(10 + x, 20 + y, 240), 0xFF000000u | (uint32_t(x) << 12) | uint32_t(y));
  }
  EXPECT_EQ(target.FramePixel(5, 5, 240) & 0x00FFFFFFu, 0u);  // outside the destination rectangle
  COpenGLUtilities::SetCurrentContext(caller.get());
  COpenGLUtilities::SetAllowRectangleTextures(allowed);
}

TEST_F(FrameBufferCopyTest, SourceRectangleAndRectangleTexture) {
  QUORVIN_REQUIRE_OPENGL();
  const bool allowed = COpenGLUtilities::SetAllowRectangleTextures(true);
  BackBuffer target(64, 64, 64, 64);
  VxnDirect3DSurface source;
  ASSERT_TRUE(source.InitImageSurface(100, 50, 0, kVxnFormatA8R8G8B8, false));
  FillWithPositions(source);
  const CGRect from = CGRectMake(30, 10, 32, 16);
  const CGRect to = CGRectMake(0, 0, 32, 16);
  ASSERT_TRUE(target.surface.CopySurfaceFromSurface(&source, &from, &to, kIFCopy));
  EXPECT_EQ(target.FramePixel(0, 0, 64), 0xFF000000u | (30u << 12) | 10u);
  EXPECT_EQ(target.FramePixel(31, 15, 64), 0xFF000000u | (61u << 12) | 25u);
  COpenGLUtilities::SetAllowRectangleTextures(allowed);
}

TEST_F(FrameBufferCopyTest, ReadBackTakesTheWindowsTopRowsTopRowFirst) {
  QUORVIN_REQUIRE_OPENGL();
  BackBuffer back(640, 480, 640, 700);
  // A red row at the window's top, a green one at y = 479 from the top (GL
  // row 220); GL row 219 (y = 480) lies outside the surface.
  back.Paint(640, 700, {{699, 1.0f, 0.0f}, {220, 0.0f, 1.0f}, {219, 1.0f, 1.0f}});

  const auto* memory = static_cast<const uint32_t*>(back.surface.GetBackBufferData());
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(memory[0], 0xFFFF0000u);
  EXPECT_EQ(memory[479 * 640 + 5], 0xFF00FF00u);
  EXPECT_EQ(memory[240 * 640 + 5], 0xFF0000FFu);
  EXPECT_EQ(COpenGLUtilities::GetCurrentContext(), nullptr);
  // A lock reads the frame buffer too.
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(back.surface.LockRect(&locked, nullptr, 0), D3D_OK);
  EXPECT_EQ(static_cast<const uint32_t*>(locked.pBits)[0], 0xFFFF0000u);
  EXPECT_EQ(VxnDirect3DSurface().GetBackBufferData(), nullptr);  // not a back buffer
}

TEST_F(FrameBufferCopyTest, ThreeBytePixelsAreReadBackIntoRowsWithoutPadding) {
  QUORVIN_REQUIRE_OPENGL();
  // 5 pixels of 3 bytes: rows of 15 bytes, which GL would pad to 16 at its
  // default alignment and so write past the memory.
  BackBuffer back(5, 3, 5, 3, kVxnFormatR8G8B8);
  back.Paint(5, 3, {{2, 1.0f, 0.0f}});
  const auto* memory = static_cast<const uint8_t*>(back.surface.GetBackBufferData());
  ASSERT_NE(memory, nullptr);
  ASSERT_EQ(back.surface.GetBufferSize(), 45u);
  // GL_RGB bytes: the top row red, the last pixel of the last row blue.
  EXPECT_EQ((std::vector<uint8_t>(memory, memory + 3)), (std::vector<uint8_t>{0xFF, 0, 0}));
  EXPECT_EQ((std::vector<uint8_t>(memory + 42, memory + 45)), (std::vector<uint8_t>{0, 0, 0xFF}));
}

TEST_F(FrameBufferCopyTest, WriteBackDrawsTheMemoryAndClearsTheTouch) {
  QUORVIN_REQUIRE_OPENGL();
  BackBuffer back(64, 32, 64, 32);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(back.surface.LockRect(&locked, nullptr, 0), D3D_OK);
  for (uint32_t y = 0; y < 32; ++y)
    for (uint32_t x = 0; x < 64; ++x)
      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
          0xFF000000u | (x << 12) | y;
  ASSERT_TRUE(back.surface.Touched());
  back.surface.UpdateBackBufferData();
  EXPECT_FALSE(back.surface.Touched());
  for (const auto& [x, y] : {std::pair{0, 0}, {63, 31}, {20, 7}})
    EXPECT_EQ(back.FramePixel(x, y, 32), 0xFF000000u | (uint32_t(x) << 12) | uint32_t(y)) << x << "," << y;
}

TEST_F(FrameBufferCopyTest, BackBufferToBackBufferKeepsRowsUpright) {
  QUORVIN_REQUIRE_OPENGL();
  BackBuffer from(32, 32, 32, 32);
  BackBuffer to(32, 32, 32, 32);
  from.Paint(32, 32, {{31, 1.0f, 0.0f}});  // the top row red
  ASSERT_TRUE(to.surface.CopySurfaceFromSurface(&from.surface, nullptr, nullptr, kIFCopy));
  EXPECT_EQ(to.FramePixel(5, 0, 32), 0xFFFF0000u);
  EXPECT_EQ(to.FramePixel(5, 20, 32), 0xFF0000FFu);
}

TEST_F(FrameBufferCopyTest, RefusalsAndCopiesWithoutAContext) {
  QUORVIN_REQUIRE_OPENGL();
  VxnDirect3DSurface image, detached, contextless;
  ASSERT_TRUE(image.InitImageSurface(8, 8, 0, kVxnFormatA8R8G8B8, false));
  ASSERT_TRUE(detached.InitImageSurface(8, 8, 0, kVxnFormatA8R8G8B8, true));
  ASSERT_TRUE(contextless.InitImageSurface(8, 8, 0, kVxnFormatA8R8G8B8, true));
  // Into a back buffer without a context: nothing drawn, reported done.
  EXPECT_TRUE(detached.CopySurfaceFromSurface(&image, nullptr, nullptr, kIFCopy));
  BackBuffer target(8, 8, 8, 8);
  // From a back buffer without a context: refused.
  EXPECT_FALSE(target.surface.CopySurfaceFromSurface(&contextless, nullptr, nullptr, kIFCopy));
  const CGRect outside = CGRectMake(4, 4, 8, 8);
  EXPECT_FALSE(target.surface.CopySurfaceFromSurface(&image, nullptr, &outside, kIFCopy));
}

TEST_F(FrameBufferCopyTest, DXTSourceIsDrawnFromItsBlocks) {
  QUORVIN_REQUIRE_OPENGL();
  BackBuffer target(16, 16, 16, 16);
  VxnDirect3DSurface source;
  ASSERT_TRUE(source.InitImageSurface(8, 8, 0, kVxnFormatDXT1, false));
  const std::vector<uint32_t> picture(64, 0xFFF80000);  // exactly representable red
  source.CompressImage(picture.data(), 32, kVxnFormatA8R8G8B8, 8, 8);
  const CGRect to = CGRectMake(4, 4, 8, 8);
  gltest::Canvas canvas(8, 8);
  gltest::ContextPointer caller = canvas.NewContext();
  const GLState before = GLState::Read();
  ASSERT_TRUE(target.surface.CopySurfaceFromSurface(&source, nullptr, &to, kIFCopy));
  EXPECT_TRUE(GLState::Read() == before);
  EXPECT_EQ(target.FramePixel(4, 4, 16), 0xFFFF0000u);
  EXPECT_EQ(target.FramePixel(11, 11, 16), 0xFFFF0000u);
  EXPECT_EQ(target.FramePixel(12, 12, 16) & 0x00FFFFFFu, 0u);
  COpenGLUtilities::SetCurrentContext(caller.get());
}

TEST_F(FrameBufferCopyTest, FailedCopiesRestoreTheCallersState) {
  QUORVIN_REQUIRE_OPENGL();
  BackBuffer target(8, 8, 8, 8);
  VxnDirect3DSurface contextless;
  ASSERT_TRUE(contextless.InitImageSurface(8, 8, 0, kVxnFormatA8R8G8B8, true));
  gltest::Canvas canvas(8, 8);
  gltest::ContextPointer caller = canvas.NewContext();
  glViewport(1, 2, 3, 4);
  glEnable(GL_TEXTURE_RECTANGLE_EXT);
  const GLState before = GLState::Read();
  EXPECT_FALSE(target.surface.CopySurfaceFromSurface(&contextless, nullptr, nullptr, kIFCopy));
  EXPECT_TRUE(GLState::Read() == before);
  COpenGLUtilities::SetCurrentContext(caller.get());
}

TEST_F(FrameBufferCopyTest, ABackBufferGoingAwayTellsItsDevice) {
  QUORVIN_REQUIRE_OPENGL();
  auto* device = new VxnDirect3DDevice8;
  device->AddRef();
  const D3DSURFACE_DESC description{D3DFMT_A8R8G8B8, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, 0, 0, 0, 8, 8};
  auto* surface = new VxnDirect3DSurface8(device, description);
  surface->AddRef();
  gltest::Canvas canvas(8, 8);
  COpenGLContext* context = canvas.NewContext().release();
  surface->SetContext(context);
  device->SetContext(context);
  surface->Release();
  EXPECT_EQ(device->GetContext(), nullptr);
  EXPECT_EQ(device->Release(), 0u);
}

TEST_F(FrameBufferCopyTest, ClientStorageIsTheSettingsChoice) {
  QUORVIN_REQUIRE_OPENGL();
  const d3dtest::TestRegistry registry;
  registry.SetConfigFlag("EnableTextureClientStorage", true);
  const bool allowed = COpenGLUtilities::SetAllowRectangleTextures(true);
  EXPECT_TRUE(VxnDirect3DSurface::UseClientStorage());
  // On a renderer without Apple's client storage the copy still draws,
  // and the source's memory stays usable after GL has finished with it.
  BackBuffer target(10, 10, 10, 10);
  VxnDirect3DSurface source;
  ASSERT_TRUE(source.InitImageSurface(10, 10, 0, kVxnFormatA8R8G8B8, false));
  FillWithPositions(source);
  ASSERT_TRUE(target.surface.CopySurfaceFromSurface(&source, nullptr, nullptr, kIFCopy));
  EXPECT_EQ(target.FramePixel(9, 9, 10), 0xFF000000u | (9u << 12) | 9u);
  ASSERT_NE(source.GetBufferData(0), nullptr);
  COpenGLUtilities::SetAllowRectangleTextures(allowed);
}

}  // namespace
}  // namespace Vexilon
