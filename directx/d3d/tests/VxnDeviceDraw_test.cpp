// The draw calls on Mesa: frames of 64 x 64 read back from the driver, with
// probe values computed from the Direct3D formulas, and the same scenes
// drawn with plain OpenGL calls as an outside check of the mapping.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <cstring>
#include <vector>

#include "COpenGLBufferObject.h"
#include "VxnDirect3DBuffer8.h"
#include "device_state_support.h"
#include "golden_frames.h"

namespace Vexilon {
namespace {

constexpr DWORD kBlendSrcAlpha = 5, kBlendInvSrcAlpha = 6;
constexpr DWORD kFogLinear = 3;
constexpr DWORD kCullNone = 1;

// FVF 0x044 joins D3DFVF_XYZRHW (0x004) and D3DFVF_DIFFUSE (0x040). The fields must keep the order
// the format prescribes, without padding, because the draw calls receive the raw bytes and a
// stride.
struct ScreenVertex {  // 0x044
  float x, y, z, rhw;
  uint32_t colour;
};
static_assert(sizeof(ScreenVertex) == 20);

struct ColouredVertex {  // 0x042
  float x, y, z;
  uint32_t colour;
};

struct LitVertex {  // 0x012
  float x, y, z, nx, ny, nz;
};

// A quad of pre-transformed vertices over the pixels [left, right) x [top,
// bottom), as a triangle strip.
std::array<ScreenVertex, 4> ScreenQuad(float left, float top, float right, float bottom, uint32_t colour,
                                       float rhw = 1) {
  // Top-left, top-right, bottom-left, bottom-right: as a strip this makes two triangles sharing
  // the diagonal from top-right to bottom-left, the first wound clockwise on the screen. The
  // culling rows further down depend on this order.
  return {ScreenVertex{left, top, 0.5f, rhw, colour}, ScreenVertex{right, top, 0.5f, rhw, colour},
          ScreenVertex{left, bottom, 0.5f, rhw, colour}, ScreenVertex{right, bottom, 0.5f, rhw, colour}};
}

// A left-handed perspective projection of the vertical field of view.
D3DMATRIX PerspectiveFovLH(float fov, float aspect, float zNear, float zFar) {
  // Laid out for row vectors: m[2][3] copies z into w, and the third column maps zNear to depth 0
  // and zFar to 1. With planes 1 and 10, m[2][2] is 1.111 and m[3][2] is -1.111, so z = 1 gives 0
  // and z = 10 gives 10 / 10 = 1.
  const float yScale = 1 / std::tan(fov / 2), xScale = yScale / aspect;
  D3DMATRIX m{};
  m.m[0][0] = xScale;
  m.m[1][1] = yScale;
  m.m[2][2] = zFar / (zFar - zNear);
  m.m[2][3] = 1;
  m.m[3][2] = -zNear * zFar / (zFar - zNear);
  return m;
}

class DrawTest : public d3dtest::DeviceStateTest {
 protected:
  void TearDown() override {
    // The buffer-object switch is static, not part of the device, so it is put back here;
    // otherwise a test that changed it would alter the tests after it.
    COpenGLBufferManager::SetShoudlUseVBO(mUsedVBOs);
    DeviceStateTest::TearDown();
  }
  void ClearTo(uint32_t colour) {
    // A failed ASSERT leaves just this helper, not the calling test. The stencil buffer is not
    // cleared.
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0), D3D_OK);
  }
  // The back buffer's pixel (x, y), counted from the top, as 0xAARRGGBB.
  uint32_t Pixel(int x, int y) {
    uint32_t pixel = 0;
    // OpenGL counts rows from the bottom, so row y of a 64-row frame is 63 - y: the top row 0 is
    // read at 63. BGRA with the reversed packed type puts alpha in the word's highest byte on
    // either byte order.
    glReadPixels(x, 63 - y, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &pixel);
    return pixel;
  }
  static void ExpectColour(uint32_t pixel, int red, int green, int blue, int tolerance, const char* what) {
    // Alpha is left out of the comparison; the failure text carries the full pixel in hex.
    EXPECT_NEAR(double((pixel >> 16) & 0xFF), red, tolerance) << what << std::hex << " " << pixel;
    EXPECT_NEAR(double((pixel >> 8) & 0xFF), green, tolerance) << what << std::hex << " " << pixel;
    EXPECT_NEAR(double(pixel & 0xFF), blue, tolerance) << what << std::hex << " " << pixel;
  }
  // The whole frame, bottom row first.
  std::vector<uint32_t> Frame() {
    std::vector<uint32_t> pixels(64 * 64);
    glReadPixels(0, 0, 64, 64, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    return pixels;
  }
  void DrawScreenQuad(const std::array<ScreenVertex, 4>& quad) {
    ASSERT_EQ(mDevice->SetVertexShader(0x044), D3D_OK);
    // Two triangles of a strip use exactly the four vertices of the quad.
    ASSERT_EQ(mDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(ScreenVertex)), D3D_OK);
  }
  // A vertex buffer of the bytes with the format; stream 0 when asked.
  IDirect3DVertexBuffer8* MakeVertexBuffer(const void* bytes, UINT length, DWORD fvf, UINT stride) {
    // The buffer is filled through the concrete class's own lock and is bound to stream 0 before
    // it is returned. The caller owns the returned reference: the tests unbind the stream and then
    // release it.
    IDirect3DVertexBuffer8* buffer = nullptr;
    EXPECT_EQ(mDevice->CreateVertexBuffer(length, 0, fvf, D3DPOOL_MANAGED, &buffer), D3D_OK);
    auto* worker = static_cast<VxnDirect3DVertexBuffer8*>(buffer);
    std::memcpy(worker->LockBuffer(0, 0, 0), bytes, length);
    worker->UnlockBuffer();
    EXPECT_EQ(mDevice->SetStreamSource(0, buffer, stride), D3D_OK);
    return buffer;
  }
  IDirect3DIndexBuffer8* MakeIndexBuffer(const std::vector<uint16_t>& indices, UINT base) {
    IDirect3DIndexBuffer8* buffer = nullptr;
    // The length is in bytes, two per 16-bit index. The base is stored with the binding and added
    // to each index when a draw fetches its vertices.
    const auto length = static_cast<UINT>(indices.size() * 2);
    EXPECT_EQ(mDevice->CreateIndexBuffer(length, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &buffer), D3D_OK);
    auto* worker = static_cast<VxnDirect3DIndexBuffer8*>(buffer);
    std::memcpy(worker->LockBuffer(0, 0, 0), indices.data(), length);
    worker->UnlockBuffer();
    EXPECT_EQ(mDevice->SetIndices(buffer, base), D3D_OK);
    return buffer;
  }
  // A 2 x 2 checker of white (top-left, bottom-right) and red texels.
  IDirect3DTexture8* MakeCheckerTexture() {
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(mDevice->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 2; ++y) {
      // Pitch counts bytes, so the row address is computed on a byte pointer before the cast to
      // texels.
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
      for (int x = 0; x < 2; ++x) row[x] = (x + y) % 2 == 0 ? 0xFFFFFFFFu : 0xFFFF0000u;
    }
    texture->UnlockRect(0);
    return texture;
  }
  void UseBufferObjects(bool use) {
    // Remembers the present setting for TearDown. Call it once in a test: a second call would save
    // the value set by the first. The tests call it before they make the device and its buffers.
    mUsedVBOs = COpenGLBufferManager::ShouldUseVBO();
    COpenGLBufferManager::SetShoudlUseVBO(use);
  }

  // Read when the fixture is constructed, so TearDown restores the right value even in tests that
  // never call UseBufferObjects.
  bool mUsedVBOs = COpenGLBufferManager::ShouldUseVBO();
};

TEST_F(DrawTest, AlphaBlendingOverWhiteMatchesPlainGL) {
  MakeDevice();
  ClearTo(0xFFFFFFFF);
  mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  mDevice->SetRenderState(D3DRS_SRCBLEND, kBlendSrcAlpha);
  mDevice->SetRenderState(D3DRS_DESTBLEND, kBlendInvSrcAlpha);
  mDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
  DrawScreenQuad(ScreenQuad(0, 0, 32, 64, 0x80FF0000));
  // Alpha 0x80 is 128 of 255. Red is 255 x 128/255 + 255 x 127/255 = 255, while green and blue
  // keep the white's share, 255 x 127/255 = 127.
  ExpectColour(Pixel(16, 32), 255, 127, 127, 2, "blended");
  ExpectColour(Pixel(48, 32), 255, 255, 255, 0, "clear colour");
  d3dtest::ExpectFrameMatchesGolden(Frame(), 64, 64, "alpha_blending");
  // The same quad with plain GL on the other half.
  glMatrixMode(GL_PROJECTION);
  // With both matrices at identity, the rectangle from (0, -1) to (1, 1) covers the right half,
  // which still shows the white clear colour. The blend state set through the device has to stay
  // in force for this comparison.
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_CULL_FACE);
  glColor4ub(255, 0, 0, 128);
  glRectf(0, -1, 1, 1);
  // The left half came from the device and the right half from plain GL, both over white, so one
  // frame holds the two results.
  const uint32_t direct = Pixel(16, 32), plain = Pixel(48, 32);
  for (int shift : {0, 8, 16}) EXPECT_NEAR(double((direct >> shift) & 0xFF), double((plain >> shift) & 0xFF), 2);
}

TEST_F(DrawTest, TheCallersVerticesStayAsTheyWere) {
  MakeDevice();
  ClearTo(0xFF000000);
  mDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
  // A reciprocal W of 0.5 is drawn at the same place, and twice alike.
  const std::array<ScreenVertex, 4> quad = ScreenQuad(0, 0, 64, 64, 0xFF00FF00, 0.5f);
  const std::array<ScreenVertex, 4> before = quad;
  // A draw that converted the vertices in place would hand changed positions to the second round;
  // the memcmp afterwards also finds a change too small to move a pixel.
  for (int draw = 0; draw < 2; ++draw) {
    DrawScreenQuad(quad);
    ExpectColour(Pixel(5, 60), 0, 255, 0, 0, "green, not swapped");
  }
  EXPECT_EQ(std::memcmp(quad.data(), before.data(), sizeof quad), 0);
}

TEST_F(DrawTest, AnIndexOutsideTheVerticesSkipsTheDraw) {
  MakeDevice();
  ClearTo(0xFF000000);
  mDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
  struct TexturedScreenVertex {  // 0x144
    ScreenVertex vertex;
    float u, v;
  };
  std::array<TexturedScreenVertex, 4> quad{};
  const std::array<ScreenVertex, 4> corners = ScreenQuad(0, 0, 64, 64, 0xFFFFFFFF);
  for (size_t i = 0; i < 4; ++i) quad[i].vertex = corners[i];
  mDevice->SetVertexShader(0x144);
  // The draws name four vertices, 0 to 3. Index 4 in the second list is the first one past them,
  // and it appears in the second triangle, so checking the first triangle alone would miss it.
  const uint16_t inside[] = {0, 1, 2, 1, 3, 2}, outside[] = {0, 1, 2, 1, 4, 2};
  // With the usage monitor on and, after a frame, off.
  for (int frame = 0; frame < 2; ++frame) {
    // The call still returns D3D_OK; that nothing was drawn shows in the pixel, which keeps the
    // black of the clear.
    EXPECT_EQ(mDevice->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, outside, D3DFMT_INDEX16, quad.data(),
                                              sizeof(TexturedScreenVertex)),
              D3D_OK);
    EXPECT_EQ(Pixel(32, 32), 0xFF000000u);
    VxnDirect3DDevice::FinishFrame();
  }
  // The valid list is drawn last, over a frame the skipped draws left black, which proves that the
  // same state and vertices do paint when the indices fit.
  EXPECT_EQ(mDevice->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, inside, D3DFMT_INDEX16, quad.data(),
                                            sizeof(TexturedScreenVertex)),
            D3D_OK);
  EXPECT_EQ(mDevice->GetLastAlertMessage(), "");
  EXPECT_EQ(Pixel(32, 32), 0xFFFFFFFFu);
}

TEST_F(DrawTest, BadArgumentsAreRefusedOrSkipped) {
  MakeDevice();
  mDevice->SetVertexShader(0x044);
  const std::array<ScreenVertex, 4> quad = ScreenQuad(0, 0, 64, 64, 0xFFFFFFFF);
  const uint16_t indices[] = {0, 1, 2};
  // No vertex or index buffer is bound yet, so both draws from buffers must fail. The two calls
  // after them pass a null vertex pointer and a null index pointer.
  EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(mDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, nullptr, 20), D3DERR_INVALIDCALL);
  EXPECT_EQ(mDevice->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, nullptr, D3DFMT_INDEX16, quad.data(), 20),
            D3DERR_INVALIDCALL);
  ClearTo(0xFF000000);
  // From here on the calls return D3D_OK and draw nothing, starting with a count of zero; the
  // pixel check after them covers the whole group.
  EXPECT_EQ(mDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 0, quad.data(), 20), D3D_OK);
  // Three vertices per triangle times 0xFFFFFFFF does not fit 32 bits: the product would wrap to
  // 0xFFFFFFFD. The indexed call below repeats the same count.
  EXPECT_EQ(mDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 0xFFFFFFFF, quad.data(), 20), D3D_OK);
  // A stride of 8 is shorter than the 20 bytes of a 0x044 vertex.
  EXPECT_EQ(mDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), 8), D3D_OK);
  EXPECT_EQ(mDevice->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 0xFFFFFFFF, indices, D3DFMT_INDEX16,
                                            quad.data(), 20),
            D3D_OK);
  EXPECT_EQ(Pixel(32, 32), 0xFF000000u);
  // A vertex buffer too short for the draw is refused.
  const std::array<ScreenVertex, 3> three{quad[0], quad[1], quad[2]};
  IDirect3DVertexBuffer8* buffer = MakeVertexBuffer(three.data(), sizeof three, 0x044, sizeof(ScreenVertex));
  // One triangle from vertex 1 needs vertices 1 to 3, that is 80 bytes, while the buffer holds
  // three vertices in 60.
  EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(mDevice->SetStreamSource(0, nullptr, 0), D3D_OK);
  buffer->Release();
}

// Every format of the table on every path and primitive type: drawn, or
// reported as the path's missing case or an unsupported vertex type.
TEST_F(DrawTest, EachPathDrawsItsFormatsAndReportsTheOthers) {
  // Vertex data stays in client memory here; drawing from GL buffers is exercised by
  // IndexedBufferDrawTest.
  UseBufferObjects(false);
  MakeDevice();
  mDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
  mDevice->SetRenderState(D3DRS_CULLMODE, kCullNone);
  // Room for 12 vertices of up to 64 bytes. The largest format, 0x412, takes 12 bytes of position,
  // 12 of normal and 32 for four coordinate pairs, 56 in all.
  std::vector<uint8_t> vertices(64 * 12, 0);
  const uint16_t indices[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  IDirect3DIndexBuffer8* indexBuffer = MakeIndexBuffer(std::vector<uint16_t>(indices, indices + 12), 0);
  const DWORD formats[] = {0x002, 0x012, 0x042, 0x044, 0x102, 0x104, 0x112, 0x142, 0x144, 0x152,
                           0x1C4, 0x212, 0x242, 0x244, 0x252, 0x2C4, 0x312, 0x342, 0x352, 0x412};
  for (const DWORD fvf : formats) {
    const auto stride = static_cast<UINT>(CalcVertexSize(fvf));
    IDirect3DVertexBuffer8* buffer = MakeVertexBuffer(vertices.data(), 12 * stride, fvf, stride);
    mDevice->SetVertexShader(fvf);
    // Two primitives need at most six vertices, as a triangle list, so the 12 vertices and 12
    // indices suffice for the six types.
    for (D3DPRIMITIVETYPE type = D3DPT_POINTLIST; type <= D3DPT_TRIANGLEFAN; ++type) {
      struct Call {
        const char* name;
        VxnDrawPath path;
        std::function<HRESULT()> draw;
      };
      // The lambdas capture type, stride and the buffers by reference; they are called within this
      // same iteration, while those values still hold.
      const Call calls[] = {
          {"DrawPrimitiveUP", VxnDrawPath::kNonIndexed,
           [&] { return mDevice->DrawPrimitiveUP(type, 2, vertices.data(), stride); }},
          {"DrawPrimitive", VxnDrawPath::kNonIndexed, [&] { return mDevice->DrawPrimitive(type, 0, 2); }},
          {"DrawIndexedPrimitiveUP", VxnDrawPath::kIndexedFromMemory,
           [&] {
             return mDevice->DrawIndexedPrimitiveUP(type, 0, 12, 2, indices, D3DFMT_INDEX16, vertices.data(),
                                                    stride);
           }},
          {"DrawIndexedPrimitive", VxnDrawPath::kIndexedFromBuffer,
           [&] { return mDevice->DrawIndexedPrimitive(type, 0, 12, 0, 2); }},
      };
      for (const Call& call : calls) {
        // Reset before the call, so a message found afterwards comes from this draw and not from
        // an earlier one.
        mDevice->SetAlertMessage(nullptr);
        EXPECT_EQ(call.draw(), D3D_OK) << call.name;
        // Three outcomes, in order of precedence: an accepted combination leaves no message;
        // otherwise a primitive type the path does not implement reports the path's own text; what
        // remains is blamed on the vertex format. The return code is D3D_OK in the three cases, so
        // the message alone tells them apart.
        const char* missing = UnimplementedDrawMessage(call.path, type);
        const std::string expected = DrawPathAccepts(call.path, type, fvf) ? ""
                                     : missing != nullptr                  ? missing
                                                                           : kUnsupportedVertexTypeMessage;
        EXPECT_EQ(mDevice->GetLastAlertMessage(), expected) << call.name << " type " << type << std::hex << " fvf "
                                                            << fvf;
      }
    }
    // Checked once per format, so an error names the format that caused it instead of surfacing in
    // a later one.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << std::hex << fvf;
    mDevice->SetStreamSource(0, nullptr, 0);
    buffer->Release();
  }
  // The memory draws worked on this array directly; it started as zeros, so a single other byte
  // means a draw wrote into the caller's vertices.
  EXPECT_EQ(std::count(vertices.begin(), vertices.end(), 0), long(vertices.size()));
  mDevice->SetIndices(nullptr, 0);
  indexBuffer->Release();
}

// Indexed draws from buffers read from startIndex on, each index counted
// from the buffer's base vertex index, in memory and in GL buffers alike.
class IndexedBufferDrawTest : public DrawTest, public ::testing::WithParamInterface<bool> {};

TEST_P(IndexedBufferDrawTest, StartIndexAndBaseVertexChooseTheGeometry) {
  UseBufferObjects(GetParam());
  MakeDevice();
  ClearTo(0xFF000000);
  mDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
  mDevice->SetRenderState(D3DRS_CULLMODE, kCullNone);
  // Two vertices of padding, a left quad in red and a right quad in blue.
  std::vector<ColouredVertex> vertices{{9, 9, 9, 0}, {9, 9, 9, 0}};
  // The left quad spans x from -1 to 0 and becomes vertices 2 to 5; the right one spans 0 to 1 and
  // becomes 6 to 9. No transform is set, so these are clip-space positions.
  for (const auto& [left, colour] : {std::pair{-1.0f, 0xFFFF0000u}, std::pair{0.0f, 0xFF0000FFu}}) {
    for (const auto& [x, y] : {std::pair{0.0f, -1.0f}, {1.0f, -1.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}})
      vertices.push_back({left + x, y, 0.5f, colour});
  }
  IDirect3DVertexBuffer8* buffer = MakeVertexBuffer(vertices.data(), UINT(vertices.size() * sizeof(ColouredVertex)),
                                                    0x042, sizeof(ColouredVertex));
  // Two triangle lists: 0-based quad indices of the left and the right quad.
  IDirect3DIndexBuffer8* indices = MakeIndexBuffer({0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6}, 2);
  mDevice->SetVertexShader(0x042);
  // Starting at entry 6, the draw reads indices 4 to 7; the base of 2 turns them into vertices 6
  // to 9, the right quad. Without the base it would reach into the left quad's vertices.
  ASSERT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 4, 6, 2), D3D_OK);
  ExpectColour(Pixel(48, 32), 0, 0, 255, 0, "the right quad, from index 6");
  EXPECT_EQ(Pixel(16, 32), 0xFF000000u);
  // An index below minIndex is outside the vertices named: skipped.
  ASSERT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 4, 0, 2), D3D_OK);
  EXPECT_EQ(Pixel(16, 32), 0xFF000000u);
  // The same entries with the range 0 to 3, now drawn: what stopped the draw above was the range
  // and not the geometry.
  ASSERT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
  ExpectColour(Pixel(16, 32), 255, 0, 0, 0, "the left quad");
  // Past the end of the index buffer.
  EXPECT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 9, 2), D3DERR_INVALIDCALL);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  mDevice->SetStreamSource(0, nullptr, 0);
  mDevice->SetIndices(nullptr, 0);
  buffer->Release();
  indices->Release();
}

TEST_P(IndexedBufferDrawTest, DrawPrimitiveStartsAtItsVertex) {
  UseBufferObjects(GetParam());
  MakeDevice();
  ClearTo(0xFF000000);
  mDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
  mDevice->SetRenderState(D3DRS_CULLMODE, kCullNone);
  std::vector<ColouredVertex> vertices{{9, 9, 9, 0}};
  for (const auto& [x, y] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}})
    vertices.push_back({x, y, 0.5f, 0xFF00FF00u});
  IDirect3DVertexBuffer8* buffer = MakeVertexBuffer(vertices.data(), UINT(vertices.size() * sizeof(ColouredVertex)),
                                                    0x042, sizeof(ColouredVertex));
  mDevice->SetVertexShader(0x042);
  // Vertex 0 is padding far outside the view; a strip of two triangles from vertex 1 takes
  // vertices 1 to 4, the last in the buffer.
  ASSERT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), D3D_OK);
  ExpectColour(Pixel(32, 32), 0, 255, 0, 0, "green everywhere");
  ExpectColour(Pixel(2, 2), 0, 255, 0, 0, "green everywhere");
  mDevice->SetStreamSource(0, nullptr, 0);
  buffer->Release();
}

// Runs both tests above twice, with buffer objects off and on; the parameter becomes a readable
// suffix in the test name.
INSTANTIATE_TEST_SUITE_P(MemoryAndGLBuffers, IndexedBufferDrawTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "GLBuffers" : "Memory";
                         });

struct TexturedLitVertex {  // 0x112
  float x, y, z, nx, ny, nz, u, v;
};

// The 24 vertices and 36 indices of a cube of side 2 about the origin.
void MakeCube(std::vector<TexturedLitVertex>& vertices, std::vector<uint16_t>& indices) {
  // For an axis n, the next two axes in cyclic order span the face. Corners are not shared between
  // faces, because each face needs its own normal: 6 faces x 4 corners make 24 vertices.
  const float axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int axis = 0; axis < 3; ++axis) {
    for (const float sign : {-1.0f, 1.0f}) {
      const float* n = axes[axis];
      const float* u = axes[(axis + 1) % 3];
      const float* v = axes[(axis + 2) % 3];
      const auto first = static_cast<uint16_t>(vertices.size());
      for (const auto& [a, b] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}}) {
        vertices.push_back({sign * n[0] + a * u[0] + b * v[0], sign * n[1] + a * u[1] + b * v[1],
                            sign * n[2] + a * u[2] + b * v[2], sign * n[0], sign * n[1], sign * n[2],
                            (a + 1) / 2, (b + 1) / 2});
      }
      // The same corner order serves both signs, so the two opposite faces wind in opposite senses
      // when seen from outside. Draw the cube with culling off, as both users do.
      for (const uint16_t corner : {0, 1, 2, 1, 3, 2}) indices.push_back(uint16_t(first + corner));
    }
  }
}

// The cube of the test below in OpenGL 1.x calls alone, with its own
// texture of the same texels.
void DrawCubeWithPlainGL(const D3DMATRIX& projection, const D3DMATRIX& world,
                         const std::vector<TexturedLitVertex>& vertices, const std::vector<uint16_t>& indices) {
  // The frame follows draws made through the device, so states that could tint, fog, cull or hide
  // the cube are set explicitly instead of being assumed to have their defaults.
  glActiveTextureARB(GL_TEXTURE0_ARB);
  // 0.25 of 255 is 63.75, which is stored as 64 or 0x40: the same blue as the device's clear
  // colour 0xFF000040.
  glClearColor(0, 0, 0.25f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_FOG);
  glDisable(GL_COLOR_SUM_EXT);
  glDisable(GL_CULL_FACE);
  glDisable(GL_COLOR_MATERIAL);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glMatrixMode(GL_PROJECTION);
  // Direct3D's row-vector matrices stored by rows have the same memory layout as OpenGL's
  // column-vector matrices stored by columns, so no transpose is needed. The depth mapping
  // differs, as OpenGL expects z from -w to w, but the order of depths stays the same.
  glLoadMatrixf(&projection.m[0][0]);
  glMatrixMode(GL_MODELVIEW);
  // OpenGL transforms a light's position by the modelview matrix current at the glLightfv call.
  // Identity must therefore be loaded first and the world matrix after it, or the light would turn
  // with the cube.
  glLoadIdentity();
  const GLfloat towards[] = {0, 0, -1, 0}, white[] = {1, 1, 1, 1}, black[] = {0, 0, 0, 1};
  // A fourth component of 0 makes the light directional, and the vector points towards the light,
  // so it is the negative of the Direct3D direction (0, 0, 1).
  glLightfv(GL_LIGHT0, GL_POSITION, towards);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightfv(GL_LIGHT0, GL_AMBIENT, black);
  glLightfv(GL_LIGHT0, GL_SPECULAR, black);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHTING);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  const uint32_t texels[4] = {0xFFFFFFFF, 0xFFFF0000, 0xFFFF0000, 0xFFFFFFFF};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels);
  // Besides matching the point filter, this makes the texture usable: the default minifying filter
  // wants mipmaps, and just level 0 is supplied.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_TEXTURE_2D);
  glLoadMatrixf(&world.m[0][0]);
  glBegin(GL_TRIANGLES);
  for (const uint16_t index : indices) {
    const TexturedLitVertex& v = vertices[index];
    glNormal3f(v.nx, v.ny, v.nz);
    glTexCoord2f(v.u, v.v);
    glVertex3f(v.x, v.y, v.z);
  }
  glEnd();
  glDeleteTextures(1, &texture);
}

TEST_F(DrawTest, ALitTexturedCubeShowsTexelTimesTheCosineOfEachFace) {
  MakeDevice();
  ClearTo(0xFF000040);
  const D3DMATRIX projection = PerspectiveFovLH(float(M_PI / 2), 1, 1, 10);
  mDevice->SetTransform(D3DTS_PROJECTION, &projection);
  // Turned 45 degrees about Y, at z = 4.
  const float c = std::cos(float(M_PI / 4)), s = std::sin(float(M_PI / 4));
  // Rows hold the images of the axes and the last row the translation. The normals of the two
  // visible faces end up 45 degrees away from the light.
  const D3DMATRIX world{{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 4, 1}}};
  mDevice->SetTransform(D3DTS_WORLD, &world);
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = {0, 0, 1};
  mDevice->SetLight(0, &light);
  mDevice->LightEnable(0, TRUE);
  D3DMATERIAL8 material{};
  material.Diffuse = {1, 1, 1, 1};
  mDevice->SetMaterial(&material);
  mDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
  mDevice->SetRenderState(D3DRS_ZENABLE, TRUE);
  mDevice->SetRenderState(D3DRS_CULLMODE, kCullNone);
  // A 2 x 2 checker of white and red texels, point-filtered.
  IDirect3DTexture8* texture = MakeCheckerTexture();
  mDevice->SetTexture(0, texture);
  mDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
  mDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  std::vector<TexturedLitVertex> vertices;
  std::vector<uint16_t> indices;
  MakeCube(vertices, indices);
  IDirect3DVertexBuffer8* buffer = MakeVertexBuffer(vertices.data(), UINT(vertices.size() * sizeof vertices[0]),
                                                    0x112, sizeof vertices[0]);
  IDirect3DIndexBuffer8* indexBuffer = MakeIndexBuffer(indices, 0);
  mDevice->SetVertexShader(0x112);
  // 24 vertices are named and 12 triangles read the 36 indices.
  ASSERT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 24, 0, 12), D3D_OK);
  EXPECT_EQ(mDevice->GetLastAlertMessage(), "");
  // Either face, either texel: red is 255 x cos 45, green that or 0.
  // The cube spans about pixels 21 to 43 across.
  for (const int x : {25, 29, 35, 39}) {
    for (const int y : {27, 32, 37}) {
      const uint32_t pixel = Pixel(x, y);
      EXPECT_NEAR(double((pixel >> 16) & 0xFF), 180, 2) << x << "," << y;
      const double green = (pixel >> 8) & 0xFF;
      // The texel is white or red. Red is therefore lit to 255 x 0.707 = 180 everywhere, green is
      // 180 or 0, and blue has to equal green.
      EXPECT_TRUE(std::abs(green - 180) <= 2 || green <= 2) << x << "," << y << std::hex << " " << pixel;
      EXPECT_EQ(pixel & 0xFF, (pixel >> 8) & 0xFF) << x << "," << y;
    }
  }
  EXPECT_EQ(Pixel(1, 1), 0xFF000040u);
  EXPECT_EQ(Pixel(62, 62), 0xFF000040u);
  // Saved before the plain GL drawing below clears and overwrites the same frame.
  const std::vector<uint32_t> direct = Frame();
  d3dtest::ExpectFrameMatchesGolden(direct, 64, 64, "lit_textured_cube");
  DrawCubeWithPlainGL(projection, world, vertices, indices);
  const std::vector<uint32_t> plain = Frame();
  // Edges may differ by rasterisation; at most 1 % of the pixels.
  int differing = 0;
  for (size_t i = 0; i < direct.size(); ++i) {
    for (int shift : {0, 8, 16})
      if (std::abs(int((direct[i] >> shift) & 0xFF) - int((plain[i] >> shift) & 0xFF)) > 2) {
        ++differing;
        // A pixel counts once, however many of its channels differ.
        break;
      }
  }
  // One per cent of 4096 pixels is 40.96, rounded up.
  EXPECT_LE(differing, 41);
  // Unbind before releasing, so that the device is not left with bindings to objects the test has
  // given up.
  mDevice->SetTexture(0, nullptr);
  mDevice->SetStreamSource(0, nullptr, 0);
  mDevice->SetIndices(nullptr, 0);
  buffer->Release();
  indexBuffer->Release();
  texture->Release();
}

// One probe pixel per row: each row sets states on a fresh device, draws
// pre-transformed quads over a black frame and reads one pixel.
TEST_F(DrawTest, RenderStatesReachThePixels) {
  constexpr DWORD kCullCW = 2, kCullCCW = 3, kCmpEqual = 3, kCmpGreaterEqual = 7, kFillWireframe = 2;
  struct Row {
    const char* name;
    std::function<void(VxnDirect3DDevice8&)> states;
    std::vector<std::array<ScreenVertex, 4>> quads;
    uint32_t expected;
  };
  const auto quad = [](uint32_t colour, float z = 0.5f) {
    // Covers the whole frame, so one probe suffices; z is used as the depth itself.
    std::array<ScreenVertex, 4> q = ScreenQuad(0, 0, 64, 64, colour);
    for (ScreenVertex& v : q) v.z = z;
    return q;
  };
  // The strip's triangles wound the other way round.
  const auto turned = [&](uint32_t colour) {
    std::array<ScreenVertex, 4> q = quad(colour);
    // Exchanging the middle vertices gives top-left, bottom-left, top-right: the same area, wound
    // counter-clockwise.
    std::swap(q[1], q[2]);
    return q;
  };
  const Row rows[] = {
      {"the nearer quad hides the farther", [](auto& d) { d.SetRenderState(D3DRS_ZENABLE, TRUE); },
       {quad(0xFF00FF00, 0.2f), quad(0xFFFF0000, 0.7f)}, 0xFF00FF00},
      {"no depth test: the last quad wins", [](auto& d) { d.SetRenderState(D3DRS_ZENABLE, FALSE); },
       {quad(0xFF00FF00, 0.2f), quad(0xFFFF0000, 0.7f)}, 0xFFFF0000},
      {"clockwise culled", [&](auto& d) { d.SetRenderState(D3DRS_CULLMODE, kCullCW); }, {quad(0xFFFFFFFF)},
       0xFF000000},
      {"counter-clockwise culled", [&](auto& d) { d.SetRenderState(D3DRS_CULLMODE, kCullCCW); },
       {turned(0xFFFFFFFF)}, 0xFF000000},
      {"counter-clockwise kept by clockwise culling", [&](auto& d) { d.SetRenderState(D3DRS_CULLMODE, kCullCW); },
       {turned(0xFFFFFFFF)}, 0xFFFFFFFF},
      {"alpha below the reference fails",
       [&](auto& d) {
         // The vertex alpha 0x7F is one below the reference and the next row's 0x80 equals it,
         // which pins the comparison to greater-or-equal.
         d.SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
         d.SetRenderState(D3DRS_ALPHAREF, 0x80);
         d.SetRenderState(D3DRS_ALPHAFUNC, kCmpGreaterEqual);
       },
       {quad(0x7FFFFFFF)}, 0xFF000000},
      {"alpha at the reference passes",
       [&](auto& d) {
         d.SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
         d.SetRenderState(D3DRS_ALPHAREF, 0x80);
         d.SetRenderState(D3DRS_ALPHAFUNC, kCmpGreaterEqual);
       },
       {quad(0x80FFFFFF)}, 0xFFFFFFFF},
      {"red only", [](auto& d) { d.SetRenderState(D3DRS_COLORWRITEENABLE, 1); }, {quad(0xFFFFFFFF)}, 0xFFFF0000},
      {"wireframe leaves the middle", [&](auto& d) { d.SetRenderState(D3DRS_FILLMODE, kFillWireframe); },
       {quad(0xFFFFFFFF)}, 0xFF000000},
      {"stencil passes",
       [&](auto& d) {
         d.SetRenderState(D3DRS_STENCILENABLE, TRUE);
         d.SetRenderState(D3DRS_STENCILFUNC, kCmpEqual);
         d.SetRenderState(D3DRS_STENCILREF, 0);
       },
       {quad(0xFFFFFFFF)}, 0xFFFFFFFF},
      {"stencil fails",
       [&](auto& d) {
         // The buffer is cleared to 0, so an equality test against 1 rejects the quad, where
         // reference 0 in the row above let it through.
         d.SetRenderState(D3DRS_STENCILENABLE, TRUE);
         d.SetRenderState(D3DRS_STENCILFUNC, kCmpEqual);
         d.SetRenderState(D3DRS_STENCILREF, 1);
       },
       {quad(0xFFFFFFFF)}, 0xFF000000},
      {"texture factor selected",
       [](auto& d) {
         // Stage 0 outputs the factor alone; the quad is white, so any influence of the vertex
         // colour would show.
         d.SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF808040);
         d.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
         d.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
       },
       {quad(0xFFFFFFFF)}, 0xFF808040},
      {"two stages modulating",
       [](auto& d) {
         // Stage 0 passes the vertex colour 0xFFFF80FF on and stage 1 multiplies it by 0x80 per
         // channel: 255 x 128/255 = 128, and 128 x 128/255 = 64, or 0x40, for green.
         d.SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF808080);
         d.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
         d.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
         d.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
         d.SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
         d.SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
       },
       {quad(0xFFFF80FF)}, 0xFF804080},
  };
  for (const Row& row : rows) {
    // A new device per row keeps one row's states from leaking into the next. The expected count
    // of 0 also proves that nothing still holds a reference to the old device. In the first round
    // there is no device yet.
    if (mDevice != nullptr) {
      EXPECT_EQ(mDevice->Release(), 0u);
      mDevice = nullptr;
    }
    MakeDevice();
    mDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    mDevice->SetRenderState(D3DRS_CULLMODE, kCullNone);
    row.states(*mDevice);
    // Sets depth to 1, so the first quad passes a depth test, and stencil to 0, which the two
    // stencil rows compare with.
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1, 0),
              D3D_OK);
    for (const auto& q : row.quads) DrawScreenQuad(q);
    // Off the quads' diagonal, which wireframe draws.
    const uint32_t pixel = Pixel(20, 20);
    ExpectColour(pixel, int((row.expected >> 16) & 0xFF), int((row.expected >> 8) & 0xFF), int(row.expected & 0xFF),
                 2, row.name);
  }
}

// Depths land where Direct3D puts them: z from 0 to w of the clip space,
// through the viewport's MinZ to MaxZ; pre-transformed z is the depth
// itself; what lies before the near plane is clipped. Each row clears the
// depth buffer to its value and draws one green quad over black.
TEST_F(DrawTest, DepthsLandWhereDirect3DPutsThem) {
  struct Row {
    const char* name;
    float clearZ;
    float minZ, maxZ;
    bool transformed;  // through the pipeline (identity matrices), else pre-transformed
    float z;
    bool drawn;
  };
  // In the upper half of the range, transformed z = 0.3 becomes 0.5 + 0.3 x 0.5 = 0.65, behind
  // 0.6, and z = 0.1 becomes 0.55, before it. The third row shows that pre-transformed z skips
  // this mapping: mapped, its 0.3 would be 0.65 and hidden behind 0.5.
  const Row rows[] = {
      {"pre-transformed before the cleared depth", 0.5f, 0, 1, false, 0.3f, true},
      {"pre-transformed behind it", 0.5f, 0, 1, false, 0.7f, false},
      {"pre-transformed ignores the viewport's range", 0.5f, 0.5f, 1, false, 0.3f, true},
      {"transformed before the cleared depth", 0.5f, 0, 1, true, 0.3f, true},
      {"transformed behind it", 0.5f, 0, 1, true, 0.7f, false},
      {"in the upper half of the range: behind", 0.6f, 0.5f, 1, true, 0.3f, false},
      {"in the upper half of the range: before", 0.6f, 0.5f, 1, true, 0.1f, true},
      {"before the near plane: clipped", 1, 0, 1, true, -0.1f, false},
      {"at the near plane: drawn", 1, 0, 1, true, 0, true},
  };
  // One device serves the whole table, because each row sets anew what it depends on: viewport,
  // cleared depth and vertices.
  MakeDevice();
  mDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
  mDevice->SetRenderState(D3DRS_CULLMODE, kCullNone);
  mDevice->SetRenderState(D3DRS_ZENABLE, TRUE);
  for (const Row& row : rows) {
    D3DVIEWPORT8 viewPort{0, 0, 64, 64, row.minZ, row.maxZ};
    mDevice->SetViewport(&viewPort);
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, row.clearZ, 0), D3D_OK);
    if (row.transformed) {
      // With identity matrices w is 1, so corners at ±1 fill the viewport and z is the share of
      // the depth range. At z = -0.1 the quad lies before the near plane and must vanish even with
      // the depth cleared to 1.
      const std::array<ColouredVertex, 4> quad{ColouredVertex{-1, 1, row.z, 0xFF00FF00},
                                               ColouredVertex{1, 1, row.z, 0xFF00FF00},
                                               ColouredVertex{-1, -1, row.z, 0xFF00FF00},
                                               ColouredVertex{1, -1, row.z, 0xFF00FF00}};
      ASSERT_EQ(mDevice->SetVertexShader(0x042), D3D_OK);
      ASSERT_EQ(mDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(ColouredVertex)), D3D_OK);
    } else {
      std::array<ScreenVertex, 4> quad = ScreenQuad(0, 0, 64, 64, 0xFF00FF00);
      for (ScreenVertex& v : quad) v.z = row.z;
      DrawScreenQuad(quad);
    }
    EXPECT_EQ(Pixel(20, 20), row.drawn ? 0xFF00FF00u : 0xFF000000u) << row.name;
  }
}

// A texture changed while it stays bound: the next draw shows its new
// texels, without a second SetTexture.
TEST_F(DrawTest, ATextureChangedWhileBoundIsDrawnWithItsNewTexels) {
  struct TexturedScreenVertex {  // 0x144
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
  };
  MakeDevice();
  mDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
  mDevice->SetRenderState(D3DRS_CULLMODE, kCullNone);
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(mDevice->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  const auto fill = [texture](uint32_t texel) {
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    *static_cast<uint32_t*>(locked.pBits) = texel;
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
  };
  const std::array<TexturedScreenVertex, 4> quad{TexturedScreenVertex{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                                 TexturedScreenVertex{64, 0, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                                                 TexturedScreenVertex{0, 64, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                                                 TexturedScreenVertex{64, 64, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
  fill(0xFFFF0000);
  mDevice->SetTexture(0, texture);
  ASSERT_EQ(mDevice->SetVertexShader(0x144), D3D_OK);
  // The first colour repeats what the texture already holds; green and blue are the actual
  // changes. The texture is bound once, before the loop, and must not be bound again here, or the
  // test would no longer prove anything.
  for (const uint32_t texel : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}) {
    fill(texel);
    ClearTo(0xFF000000);
    ASSERT_EQ(mDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof quad[0]), D3D_OK);
    // The vertices are white, so the texel is expected exactly, alpha included.
    EXPECT_EQ(Pixel(20, 20), texel);
  }
  mDevice->SetTexture(0, nullptr);
  texture->Release();
}

class DrawFogTest : public DrawTest, public ::testing::WithParamInterface<D3DRENDERSTATETYPE> {};

TEST_P(DrawFogTest, AQuadHalfwayIntoLinearFogIsHalfFogged) {
  MakeDevice();
  ClearTo(0xFF000000);
  const D3DMATRIX projection = PerspectiveFovLH(float(M_PI / 2), 1, 1, 20);
  mDevice->SetTransform(D3DTS_PROJECTION, &projection);
  mDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
  mDevice->SetRenderState(D3DRS_FOGENABLE, TRUE);
  mDevice->SetRenderState(D3DRS_FOGCOLOR, 0xFFFFFFFF);
  // The parameter is the render state itself, so the same scene runs once with table fog and once
  // with vertex fog.
  mDevice->SetRenderState(GetParam(), kFogLinear);
  const float start = 2, end = 8;
  // SetRenderState takes a DWORD; Direct3D expects a float's bit pattern in it. memcpy keeps the
  // bits, while a conversion would turn 2.0f into the integer 2.
  DWORD bits = 0;
  std::memcpy(&bits, &start, 4);
  mDevice->SetRenderState(D3DRS_FOGSTART, bits);
  std::memcpy(&bits, &end, 4);
  mDevice->SetRenderState(D3DRS_FOGEND, bits);
  // At z = 5 the 90 degree view shows x and y from -5 to 5, so ±9 covers the frame with the whole
  // quad at one depth.
  const ColouredVertex quad[] = {{-9, -9, 5, 0xFF000000}, {-9, 9, 5, 0xFF000000}, {9, -9, 5, 0xFF000000},
                                 {9, 9, 5, 0xFF000000}};
  mDevice->SetRenderState(D3DRS_CULLMODE, kCullNone);
  mDevice->SetVertexShader(0x042);
  ASSERT_EQ(mDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColouredVertex)), D3D_OK);
  // The fog factor is (8 - 5) / (8 - 2) = 0.5, so black is mixed with half of the white fog:
  // 127.5.
  ExpectColour(Pixel(32, 32), 128, 128, 128, 4, "half fogged");
  d3dtest::ExpectFrameMatchesGolden(Frame(), 64, 64,
                                    GetParam() == D3DRS_FOGTABLEMODE ? "fog_linear_table" : "fog_linear_vertex");
  // The same quad with plain GL fog.
  const uint32_t direct = Pixel(32, 32);
  // The device's pixel was read just above, so the frame can be cleared and reused for the plain
  // GL version.
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(&projection.m[0][0]);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const GLfloat white[] = {1, 1, 1, 1};
  glEnable(GL_FOG);
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glFogfv(GL_FOG_COLOR, white);
  glFogf(GL_FOG_START, start);
  glFogf(GL_FOG_END, end);
  glDisable(GL_CULL_FACE);
  glColor4f(0, 0, 0, 1);
  glBegin(GL_TRIANGLE_STRIP);
  // The vertices carry z = 5 here as well; no colour is taken from them, since black was set
  // before glBegin.
  for (const ColouredVertex& v : quad) glVertex3f(v.x, v.y, v.z);
  glEnd();
  const uint32_t plain = Pixel(32, 32);
  for (int shift : {0, 8, 16}) EXPECT_NEAR(double((direct >> shift) & 0xFF), double((plain >> shift) & 0xFF), 2);
}

INSTANTIATE_TEST_SUITE_P(TableAndVertex, DrawFogTest, ::testing::Values(D3DRS_FOGTABLEMODE, D3DRS_FOGVERTEXMODE),
                         [](const ::testing::TestParamInfo<D3DRENDERSTATETYPE>& info) {
                           return info.param == D3DRS_FOGTABLEMODE ? "Table" : "Vertex";
                         });

// Projected coordinates: a full-screen quad whose coordinates, divided as
// the flags say, run from 0 to 1 over a 2 x 2 checker; undivided they would
// run past 1 and show other texels.
struct ProjectedVertex {  // 0x144, with room for four coordinates
  // Format 0x144 by itself describes 28 bytes with two coordinates. The stride of 36 given to the
  // draw carries coords[2] and coords[3] along, and they hold the divisors for the cases with
  // three and four coordinates.
  float x, y, z, rhw;
  uint32_t colour;
  float coords[4];
};
static_assert(sizeof(ProjectedVertex) == 36);

struct ProjectedCase {
  const char* name;
  // Value for D3DTSS_TEXTURETRANSFORMFLAGS: a coordinate count, with D3DTTFF_PROJECTED where the
  // last of them is the divisor.
  DWORD flags;
  // The coordinates of the corner (u, v) in {0, 1}.
  std::function<std::array<float, 4>(float u, float v)> coords;
  // Expected colours at the four probes (top-left, top-right, bottom-left,
  // bottom-right): true for the white texel.
  std::array<bool, 4> white;
  // The texture matrix scales x and y by this before the division.
  float scale = 1;
  // With 0 the stage reads the vertex's first coordinate set; the camera-space case replaces it
  // with the position.
  DWORD coordIndex = 0;  // TEXCOORDINDEX
};

class ProjectedCoordsTest : public DrawTest, public ::testing::WithParamInterface<ProjectedCase> {};

TEST_P(ProjectedCoordsTest, CoordinatesAreDividedBeforeTheyAreDrawn) {
  const ProjectedCase& row = GetParam();
  MakeDevice();
  ClearTo(0xFF000000);
  mDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
  IDirect3DTexture8* texture = MakeCheckerTexture();
  mDevice->SetTexture(0, texture);
  mDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
  mDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  mDevice->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, row.flags);
  D3DMATRIX matrix = kIdentityMatrix;
  // x and y alone are scaled and the divisor is left as it is. With a scale of 0.5, (4u, 4v, 2)
  // becomes (2u, 2v, 2), which divides to (u, v); dividing first and scaling the divisor's result
  // differently would show other texels.
  matrix.m[0][0] = matrix.m[1][1] = row.scale;
  mDevice->SetTransform(D3DTS_TEXTURE0, &matrix);
  mDevice->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, row.coordIndex);
  std::array<ProjectedVertex, 4> quad{};
  const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    const auto [u, v] = corners[i];
    const std::array<float, 4> coords = row.coords(u, v);
    // The corner doubles as the screen position: 64 times (u, v) reaches the edges of the frame.
    quad[i] = ProjectedVertex{u * 64, v * 64, 0.5f, 1, 0xFFFFFFFF, {coords[0], coords[1], coords[2], coords[3]}};
  }
  // Kept to show that the division is not written back into the caller's vertices.
  const std::array<ProjectedVertex, 4> before = quad;
  ASSERT_EQ(mDevice->SetVertexShader(0x144), D3D_OK);
  ASSERT_EQ(mDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(ProjectedVertex)), D3D_OK);
  // The probes sample at pixel centres, 16.5/64 = 0.258 and 48.5/64 = 0.758, so divided
  // coordinates hit the first and the second texel. Doubled and undivided they become 0.516 and
  // 1.516, both in the second half of a repeat, which is why the last case expects white at the
  // four probes.
  const int probes[4][2] = {{16, 16}, {48, 16}, {16, 48}, {48, 48}};
  for (int i = 0; i < 4; ++i) {
    // Both texels have full red, so green and blue tell white from red.
    const int value = row.white[i] ? 255 : 0;
    ExpectColour(Pixel(probes[i][0], probes[i][1]), 255, value, value, 2, row.name);
  }
  EXPECT_EQ(std::memcmp(quad.data(), before.data(), sizeof quad), 0) << row.name;
  // The case name also selects the golden frame, so two cases must not share a name.
  d3dtest::ExpectFrameMatchesGolden(Frame(), 64, 64, std::string("projected_") + row.name);
  mDevice->SetTexture(0, nullptr);
  texture->Release();
}

// The names double as test name suffixes, for which GoogleTest accepts letters, digits and
// underscores. In the camera-space case the vertex coordinates are all 9: used by mistake, they
// would give one constant texel instead of the checker.
INSTANTIATE_TEST_SUITE_P(
    Counts, ProjectedCoordsTest,
    ::testing::Values(
        // (2u, 2v, 2) / 2: the checker once over the quad.
        ProjectedCase{"ThreeDividedByTheThird", D3DTTFF_COUNT3 | D3DTTFF_PROJECTED,
                      [](float u, float v) { return std::array<float, 4>{2 * u, 2 * v, 2, 0}; },
                      {true, false, false, true}},
        // (4u, 4v, 2) halved by the matrix, then divided by 2.
        ProjectedCase{"TheTextureMatrixComesFirst", D3DTTFF_COUNT3 | D3DTTFF_PROJECTED,
                      [](float u, float v) { return std::array<float, 4>{4 * u, 4 * v, 2, 0}; },
                      {true, false, false, true}, 0.5f},
        // The position (64u, 64v, 0.5), scaled by 1/128 and divided by 0.5.
        ProjectedCase{"CameraSpacePosition", D3DTTFF_COUNT3 | D3DTTFF_PROJECTED,
                      [](float, float) { return std::array<float, 4>{9, 9, 9, 9}; },
                      {true, false, false, true}, 1.0f / 128, D3DTSS_TCI_CAMERASPACEPOSITION},
        // (4u, 4v, 0) / 4, the vertex's own fourth coordinate.
        ProjectedCase{"FourDividedByTheFourth", D3DTTFF_COUNT4 | D3DTTFF_PROJECTED,
                      [](float u, float v) { return std::array<float, 4>{4 * u, 4 * v, 0, 4}; },
                      {true, false, false, true}},
        // 2u / 2 is the only coordinate: every row samples the top texels.
        ProjectedCase{"TwoDividedByTheSecond", D3DTTFF_COUNT2 | D3DTTFF_PROJECTED,
                      [](float u, float) { return std::array<float, 4>{2 * u, 2, 0, 0}; },
                      {true, false, true, false}},
        // Undivided, (2u, 2v) shows the checker twice over: each probe
        // falls on a bottom-right texel.
        ProjectedCase{"NotProjected", D3DTTFF_COUNT2,
                      [](float u, float v) { return std::array<float, 4>{2 * u, 2 * v, 2, 0}; },
                      {true, true, true, true}}),
    [](const ::testing::TestParamInfo<ProjectedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Vexilon
