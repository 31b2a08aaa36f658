// Vertex shaders on Mesa: handles, constants, an ARB program drawing a
// triangle from declared streams, a program the driver rejects, and a
// declaration drawn through the fixed-function pipeline.
#include <cstring>
#include <vector>

#include "COpenGLBufferObject.h"
#include "VxnDirect3DBuffer8.h"
#include "device_state_support.h"

namespace Vexilon {
namespace {

// Runs vertex shaders through the device and judges them by the pixels they leave. SetTriangle
// fills and binds a vertex and an index buffer, a test creates and selects a shader over
// kPositionAndColour, and after ClearToBlack and a draw Pixel reads the result. The vertex layout,
// the declaration and the stream stride must agree: 12 bytes of position and 4 of colour make 16.
// ShaderStreamTest runs its draws once without and once with GL buffer objects, a shared setting
// that ShaderTest saves and restores.
struct ColouredVertex {
  float x, y, z;
  uint32_t colour;
};

// The elements follow the order of the vertex's members. Registers 0 and 5 are the ones the
// program text reads as vertex.attrib[0] and vertex.attrib[5].
const DWORD kPositionAndColour[] = {DeclarationStream(0), DeclarationRegister(0, D3DVSDT_FLOAT3),
                                    DeclarationRegister(5, D3DVSDT_D3DCOLOR), kDeclarationEnd};

// Positions are clip coordinates; the colour is scaled by constant 4.
constexpr char kColouringProgram[] =
    "!!ARBvp1.0\n"
    "#!pellory:2\n"
    "PARAM scale = program.local[4];\n"
    "MOV result.position, vertex.attrib[0];\n"
    "MUL result.color, vertex.attrib[5].%swz, scale;\n"
    "END\n";

class ShaderTest : public d3dtest::DeviceStateTest {
 protected:
  void SetUp() override {
    DeviceStateTest::SetUp();
    mUsedVBOs = COpenGLBufferManager::ShouldUseVBO();
  }
  // Tests that never call SetTriangle leave both pointers null, hence the checks. The buffer
  // setting is static and would carry over into later tests if it were not put back.
  void TearDown() override {
    if (mVertices != nullptr) mVertices->Release();
    if (mIndices != nullptr) mIndices->Release();
    COpenGLBufferManager::SetShoudlUseVBO(mUsedVBOs);
    DeviceStateTest::TearDown();
  }
  // A triangle over the whole left half, with stream 0 and indices set.
  void SetTriangle(uint32_t colour) {
    // Wound counter-clockwise on the screen.
    mDevice->SetRenderState(D3DRS_CULLMODE, 1);
    // The third corner lies far above the view, so the slanting edge crosses mid-height at x =
    // -0.25 and the top at x = -0.5. Column 8 at mid-height is inside the triangle, column 56
    // outside.
    const ColouredVertex vertices[] = {{-1, -1, 0.5f, colour}, {0, -1, 0.5f, colour}, {-1, 3, 0.5f, colour}};
    ASSERT_EQ(mDevice->CreateVertexBuffer(sizeof vertices, 0, 0, D3DPOOL_MANAGED, &mVertices), D3D_OK);
    // The implementation class is used because its LockBuffer returns the memory directly; the
    // data has to be copied in before UnlockBuffer.
    auto* vertexWorker = static_cast<VxnDirect3DVertexBuffer8*>(mVertices);
    std::memcpy(vertexWorker->LockBuffer(0, 0, 0), vertices, sizeof vertices);
    vertexWorker->UnlockBuffer();
    ASSERT_EQ(mDevice->SetStreamSource(0, mVertices, sizeof(ColouredVertex)), D3D_OK);
    const uint16_t indices[] = {0, 1, 2};
    ASSERT_EQ(mDevice->CreateIndexBuffer(sizeof indices, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &mIndices), D3D_OK);
    auto* indexWorker = static_cast<VxnDirect3DIndexBuffer8*>(mIndices);
    std::memcpy(indexWorker->LockBuffer(0, 0, 0), indices, sizeof indices);
    indexWorker->UnlockBuffer();
    ASSERT_EQ(mDevice->SetIndices(mIndices, 0), D3D_OK);
  }
  // GL counts rows from the bottom, so y is flipped for a target 64 rows high: row 32 becomes 31.
  // The BGRA format with the reversed packed type yields 0xAARRGGBB, which compares directly with
  // Direct3D colours.
  uint32_t Pixel(int x, int y) {
    uint32_t pixel = 0;
    glReadPixels(x, 63 - y, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &pixel);
    return pixel;
  }
  // Depth is cleared to the far value 1.0, so the triangle at 0.5 lies in front of it.
  void ClearToBlack() {
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
  }

  // The fixture owns one reference to each buffer from SetTriangle until TearDown.
  IDirect3DVertexBuffer8* mVertices = nullptr;
  IDirect3DIndexBuffer8* mIndices = nullptr;
  bool mUsedVBOs = false;
};

// The draws, with streams in memory buffers and in GL buffers.
class ShaderStreamTest : public ShaderTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The base SetUp must run first, because it saves the old setting. In the other order the
  // parameter itself would be saved and later restored.
  void SetUp() override {
    ShaderTest::SetUp();
    COpenGLBufferManager::SetShoudlUseVBO(GetParam());
  }
};

TEST_F(ShaderTest, HandlesAreOddAndNeverReused) {
  auto& device = MakeDevice();
  DWORD first = 0, second = 0, third = 0;
  ASSERT_EQ(device.CreateVertexShader(kPositionAndColour, nullptr, &first, 0), D3D_OK);
  ASSERT_EQ(device.CreateVertexShader(kPositionAndColour, nullptr, &second, 0), D3D_OK);
  // Handles go up in steps of two and stay odd, which keeps them apart from vertex format codes
  // such as 0x042, whose lowest bit is clear.
  EXPECT_EQ(first, 3u);
  EXPECT_EQ(second, 5u);
  ASSERT_EQ(device.DeleteVertexShader(first), D3D_OK);
  EXPECT_EQ(device.DeleteVertexShader(first), D3DERR_INVALIDCALL);
  // The deleted handle 3 is not given out again; the next shader gets 7.
  ASSERT_EQ(device.CreateVertexShader(kPositionAndColour, nullptr, &third, 0), D3D_OK);
  EXPECT_EQ(third, 7u);
  const D3DVertexShader* shader = device.FindVertexShader(third);
  ASSERT_NE(shader, nullptr);
  // Both values are derived from the declaration: three floats and a packed colour make 16 bytes,
  // and XYZ (0x002) with DIFFUSE (0x040) makes 0x042.
  EXPECT_EQ(shader->streamStrides[0], 16u);
  EXPECT_EQ(shader->fvf, 0x042u);
  EXPECT_EQ(device.CreateVertexShader(kPositionAndColour, nullptr, nullptr, 0), D3DERR_INVALIDCALL);
}

TEST_F(ShaderTest, ConstantsEndAtRegister95) {
  auto& device = MakeDevice();
  const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The count is in registers of four floats, so two registers use all eight values.
  EXPECT_EQ(device.SetVertexShaderConstant(0, values, 2), D3D_OK);
  EXPECT_EQ(device.SetVertexShaderConstant(95, values, 1), D3D_OK);
  EXPECT_EQ(device.SetVertexShaderConstant(96, values, 1), D3DERR_INVALIDCALL);
  // The range starts inside but would cover 94 to 96, one register too far. It must be refused
  // before the values are read, since the array holds only two registers' worth.
  EXPECT_EQ(device.SetVertexShaderConstant(94, values, 3), D3DERR_INVALIDCALL);
  EXPECT_EQ(device.SetVertexShaderConstant(0, values, 0xFFFFFFFF), D3DERR_INVALIDCALL);
  EXPECT_EQ(device.SetVertexShaderConstant(0, nullptr, 1), D3DERR_INVALIDCALL);
}

TEST_P(ShaderStreamTest, AProgramColoursATriangleWithTheSwizzledColour) {
  auto& device = MakeDevice();
  if (!device.GetExtensions().vertexProgram) GTEST_SKIP() << "no ARB vertex programs";
  SetTriangle(0xFFFF0000);
  DWORD handle = 0;
  // The function argument carries ARB program text instead of shader tokens, hence the cast.
  ASSERT_EQ(device.CreateVertexShader(kPositionAndColour, reinterpret_cast<const DWORD*>(kColouringProgram), &handle,
                                      0),
            D3D_OK);
  const D3DVertexShader* shader = device.FindVertexShader(handle);
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(shader->outputs, uint32_t{kVSSecondaryColour});
  // The stored text has %swz replaced by zyxw. A packed Direct3D colour lies in memory as blue,
  // green, red, alpha, so swapping x and z puts red first for GL.
  EXPECT_NE(shader->programText->find("attrib[5].zyxw"), std::string::npos);
  const float half[4] = {0.5f, 0.5f, 0.5f, 1};
  ASSERT_EQ(device.SetVertexShaderConstant(4, half, 1), D3D_OK);
  ASSERT_EQ(device.SetVertexShader(handle), D3D_OK);
  ClearToBlack();
  ASSERT_EQ(device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1), D3D_OK);
  EXPECT_TRUE(shader->loaded);
  // Full red scaled by 0.5 is 127.5, so about 128 is expected in bits 16 to 23; the tolerance of 2
  // allows for rounding.
  const uint32_t pixel = Pixel(8, 32);
  EXPECT_NEAR(double((pixel >> 16) & 0xFF), 128, 2) << std::hex << pixel;
  EXPECT_NEAR(double((pixel >> 8) & 0xFF), 0, 2) << std::hex << pixel;
  EXPECT_NEAR(double(pixel & 0xFF), 0, 2) << std::hex << pixel;
  EXPECT_EQ(Pixel(56, 32), 0xFF000000u);
  // The draw must switch program mode off again, or later fixed-function drawing would still run
  // the program.
  EXPECT_FALSE(Enabled(GL_VERTEX_PROGRAM_ARB));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  // The device lets go of the shader and buffers before TearDown releases the fixture's own
  // references.
  device.SetVertexShader(0);
  device.SetStreamSource(0, nullptr, 0);
  device.SetIndices(nullptr, 0);
}

TEST_P(ShaderStreamTest, AProgramTheDriverRejectsDrawsNothingAndIsTriedAgain) {
  auto& device = MakeDevice();
  if (!device.GetExtensions().vertexProgram) GTEST_SKIP() << "no ARB vertex programs";
  SetTriangle(0xFFFFFFFF);
  const char rejected[] = "!!ARBvp1.0\nNOT AN INSTRUCTION;\nEND\n";
  DWORD handle = 0;
  // Creation succeeds although the text is no valid program; the rejection shows only after a
  // draw.
  ASSERT_EQ(device.CreateVertexShader(kPositionAndColour, reinterpret_cast<const DWORD*>(rejected), &handle, 0),
            D3D_OK);
  ASSERT_EQ(device.SetVertexShader(handle), D3D_OK);
  ClearToBlack();
  // Both draws return D3D_OK, yet the shader stays unloaded and the target black. A failed load is
  // thus no error to the caller.
  for (int attempt = 0; attempt < 2; ++attempt) {
    ASSERT_EQ(device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1), D3D_OK);
    EXPECT_FALSE(device.FindVertexShader(handle)->loaded);
    const auto* message = reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
    EXPECT_NE(message, nullptr);
    EXPECT_NE(std::string(message != nullptr ? message : ""), "");
    EXPECT_EQ(Pixel(8, 32), 0xFF000000u);
  }
  device.SetVertexShader(0);
  device.SetStreamSource(0, nullptr, 0);
  device.SetIndices(nullptr, 0);
}

TEST_P(ShaderStreamTest, ADeclarationWithoutProgramDrawsThroughTheFixedPipeline) {
  auto& device = MakeDevice();
  SetTriangle(0xFF00FF00);
  // With lighting on, the fixed pipeline would compute a lit colour instead of passing on the
  // vertex colour.
  device.SetRenderState(D3DRS_LIGHTING, FALSE);
  DWORD handle = 0;
  ASSERT_EQ(device.CreateVertexShader(kPositionAndColour, nullptr, &handle, 0), D3D_OK);
  ASSERT_EQ(device.SetVertexShader(handle), D3D_OK);
  ClearToBlack();
  ASSERT_EQ(device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1), D3D_OK);
  EXPECT_EQ(Pixel(8, 32), 0xFF00FF00u);
  EXPECT_EQ(Pixel(56, 32), 0xFF000000u);
  // An unknown handle draws nothing.
  ASSERT_EQ(device.SetVertexShader(handle + 2), D3D_OK);
  // The green triangle is still in the target and has to be wiped before the next check. The
  // handle two above the last one has not been given out yet.
  ClearToBlack();
  ASSERT_EQ(device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1), D3D_OK);
  EXPECT_EQ(Pixel(8, 32), 0xFF000000u);
  device.SetVertexShader(0);
  device.SetStreamSource(0, nullptr, 0);
  device.SetIndices(nullptr, 0);
}

TEST_F(ShaderTest, TheFogFinaliserWaitsWhileAProgramIsCurrent) {
  auto& device = MakeDevice();
  DWORD handle = 0;
  ASSERT_EQ(device.CreateVertexShader(kPositionAndColour, reinterpret_cast<const DWORD*>(kColouringProgram), &handle,
                                      0),
            D3D_OK);
  device.SetVertexShader(handle);
  device.SetRenderState(D3DRS_FOGENABLE, TRUE);
  device.SetRenderState(D3DRS_FOGTABLEMODE, 3);
  // Fog is switched off after the render states are set, so whatever GL_FOG shows next is the work
  // of GLFinaliseFogState alone.
  glDisable(GL_FOG);
  device.GLFinaliseFogState();
  EXPECT_FALSE(Enabled(GL_FOG));
  // A plain vertex format replaces the program, and the same finaliser call now turns fog on from
  // the states set earlier.
  device.SetVertexShader(0x042);
  device.GLFinaliseFogState();
  EXPECT_TRUE(Enabled(GL_FOG));
}

INSTANTIATE_TEST_SUITE_P(MemoryAndGLBuffers, ShaderStreamTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // These names replace the default numbering in the test names, so a
                           // failure shows which kind of buffer was in use.
                           return info.param ? "GLBuffers" : "Memory";
                         });

}  // namespace
}  // namespace Vexilon
