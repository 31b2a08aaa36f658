// The overlay the 3D board draws over its scene, on a real device: the
// picture lands in the back buffer where the board's rectangle puts it,
// and the caller's view and projection come back; with no picture the
// device is left as it was. The device answers no Get of its transforms,
// so a device that also writes down what it is told stands in.
#include <cstring>

#include "CQuorvinGame.h"
#include "FrameEntries.h"
#include "device_state_support.h"

namespace {

using namespace Vexilon;

// Both colours carry full alpha because Pixel forces the alpha byte to FF before a comparison.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

// A real device that also keeps the last view and projection it was given
// and counts the calls that change its state.
class RecordingDevice : public VxnDirect3DDevice8 {
 public:
  // Each override counts the call and then forwards it, so the real device still draws. A null
  // matrix or another transform type is counted and forwarded but not kept.
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) override {
    ++calls;
    if (matrix != nullptr && type == D3DTS_VIEW) view = *matrix;
    if (matrix != nullptr && type == D3DTS_PROJECTION) projection = *matrix;
    return VxnDirect3DDevice8::SetTransform(type, matrix);
  }
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override {
    ++calls;
    return VxnDirect3DDevice8::SetTexture(stage, texture);
  }
  HRESULT SetVertexShader(DWORD handle) override {
    ++calls;
    return VxnDirect3DDevice8::SetVertexShader(handle);
  }
  // Counted as well, so a draw that sets no state beforehand still shows up in the call count.
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT primitiveCount,
                                 const void* indices, D3DFORMAT indexFormat, const void* vertices,
                                 UINT stride) override {
    ++calls;
    return VxnDirect3DDevice8::DrawIndexedPrimitiveUP(type, minIndex, vertexCount, primitiveCount, indices,
                                                      indexFormat, vertices, stride);
  }

  D3DMATRIX view{}, projection{};
  int calls = 0;
};

class BoardOverlayTest : public d3dtest::DeviceStateTest {
 protected:
  // Makes the device on a 64 by 64 window, the size that Pixel and the tests' rectangles rely on.
  // The context is made current so that glReadPixels reads this device's back buffer. The result
  // is returned as a RecordingDevice so that tests can reach its records.
  RecordingDevice& MakeRecordingDevice() {
    auto* made = new RecordingDevice;
    mDevice = made;
    mDevice->AddRef();
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    // EXPECT rather than ASSERT, since ASSERT returns without a value and this function must
    // return a reference.
    EXPECT_EQ(mDevice->InitializeDevice(0, D3DDEVTYPE_HAL, mWindows.New(64, 64), 0, &parameters, false), D3D_OK);
    COpenGLUtilities::SetCurrentContext(mDevice->GetContext());
    device = made->GetInterface();
    return *made;
  }
  void TearDown() override {
    // The overlay is static state that outlives the test, so it is cleared before the texture it
    // names is released.
    CQuorvinGame::SetOverlayTextureRect(nullptr, tagRECT{});
    device = nullptr;
    if (texture_ != nullptr) texture_->Release();
    DeviceStateTest::TearDown();
  }
  // The back buffer's pixel (x, y), counted from the top, as 0xAARRGGBB.
  static uint32_t Pixel(int x, int y) {
    uint32_t pixel = 0;
    // OpenGL counts rows from the bottom, so y = 0 reads row 63 and y = 24 reads row 39.
    glReadPixels(x, 63 - y, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &pixel);
    return pixel | 0xFF000000u;
  }
  // Call it once per test: texture_ holds a single texture, and TearDown releases that one.
  IDirect3DTexture8* SolidTexture(uint32_t colour) {
    EXPECT_EQ(mDevice->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture_->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 2; ++y) {
      // Pitch is in bytes and may exceed the 8 bytes of two pixels, so the step is taken on a byte
      // pointer before the cast.
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
      row[0] = row[1] = colour;
    }
    texture_->UnlockRect(0);
    return texture_;
  }
  // Sixteen different elements, so a swapped or transposed matrix is noticed: Matrix(1) holds 1 to
  // 16, Matrix(100) holds 100 to 115.
  static D3DMATRIX Matrix(float base) {
    D3DMATRIX m{};
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 4; ++column) m.m[row][column] = base + static_cast<float>(row * 4 + column);
    }
    return m;
  }
  // Compares bit for bit, which suits matrices that must come back as exact copies, not recomputed
  // ones.
  static bool Same(const D3DMATRIX& a, const D3DMATRIX& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

  IDirect3DTexture8* texture_ = nullptr;
};

TEST_F(BoardOverlayTest, ThePictureLandsInTheBoardsRectangleAndTheCallersMatricesComeBack) {
  QUORVIN_REQUIRE_OPENGL();
  RecordingDevice& recorder = MakeRecordingDevice();
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0), D3D_OK);
  const D3DMATRIX view = Matrix(1), projection = Matrix(100);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  CQuorvinGame::SetBoardDisplayRect(tagRECT{0, 0, 64, 64});
  // The board fills the back buffer, so these are pixel positions: columns 16 to 47 and rows 8 to
  // 39 turn blue. The rectangle is off centre vertically, so an upside-down placement would fail.
  CQuorvinGame::SetOverlayTextureRect(SolidTexture(kBlue), tagRECT{16, 8, 48, 40});
  EXPECT_EQ(CQuorvinGame::GetBoardDisplayRect().right, 64);

  ASSERT_EQ(device->BeginScene(), D3D_OK);
  CQuorvinGame::DrawBoardOverlay(&view, &projection);
  ASSERT_EQ(device->EndScene(), D3D_OK);

  // The centre, then points one pixel inside the top left and bottom right corners.
  EXPECT_EQ(Pixel(32, 24), kBlue);
  EXPECT_EQ(Pixel(17, 9), kBlue);
  EXPECT_EQ(Pixel(46, 38), kBlue);
  // One point beyond each side: left, above, right and below.
  EXPECT_EQ(Pixel(8, 24), kBlack);
  EXPECT_EQ(Pixel(32, 4), kBlack);
  EXPECT_EQ(Pixel(52, 24), kBlack);
  EXPECT_EQ(Pixel(32, 44), kBlack);
  // The recorder keeps the last matrices set, so anything the overlay set for its own drawing must
  // have been replaced by now.
  EXPECT_TRUE(Same(recorder.view, view));
  EXPECT_TRUE(Same(recorder.projection, projection));
}

TEST_F(BoardOverlayTest, WithoutAPictureTheDeviceIsLeftAsItWas) {
  QUORVIN_REQUIRE_OPENGL();
  RecordingDevice& recorder = MakeRecordingDevice();
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0), D3D_OK);
  // The third matrix differs from what the device holds, so setting the arguments of
  // DrawBoardOverlay without drawing would be noticed.
  const D3DMATRIX view = Matrix(1), projection = Matrix(100), other = Matrix(-50);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  CQuorvinGame::SetBoardDisplayRect(tagRECT{0, 0, 64, 64});
  // The rectangle is not empty, so the null picture alone must stop the drawing.
  CQuorvinGame::SetOverlayTextureRect(nullptr, tagRECT{0, 0, 64, 64});
  // Taken after the setup, whose own SetTransform calls are already counted.
  const int callsBefore = recorder.calls;

  ASSERT_EQ(device->BeginScene(), D3D_OK);
  CQuorvinGame::DrawBoardOverlay(&other, &other);
  ASSERT_EQ(device->EndScene(), D3D_OK);

  EXPECT_EQ(Pixel(32, 32), kBlack);
  EXPECT_EQ(recorder.calls, callsBefore);
  EXPECT_TRUE(Same(recorder.view, view));
  EXPECT_TRUE(Same(recorder.projection, projection));
}

}  // namespace
