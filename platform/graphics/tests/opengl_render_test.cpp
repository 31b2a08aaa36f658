/*
 * Draws one textured quad through COpenGLRender and reads pixels back, once from memory buffers
 * with fixed-function lighting and once from buffer objects with a vertex program. The fixture
 * makes the context and clears it to black; a test then sets the two static switches before
 * MakeQuad, because the kind of buffer is decided when it is created. MakeTexture leaves its
 * texture bound for Draw. Each check pairs a pixel inside the quad with the expected colour, and
 * the drawing tests also check one outside it that must stay black.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "COpenGLRender.h"
#include "COpenGLTexture.h"
#include "gl_test_support.h"

namespace gltest {
namespace {

// One vertex: position, normal, ARGB colour bytes, one texture-coordinate set.
struct QuadVertex {
  // The layout is 36 bytes without padding: position at 0, normal at 12, colour at 24 and texture
  // coordinates at 28. MakeQuad passes these offsets and the struct size to the buffer, so fields
  // can be reordered here without changing it.
  float position[3];
  float normal[3];
  std::uint8_t argb[4];
  float uv[2];
};

constexpr int kSize = 32;
constexpr std::uint8_t kTexel[4] = {200, 100, 50, 255};

// A quad over the left half of a 32 x 32 canvas, textured with one colour,
// drawn through the buffers of the switch's kind.
class OpenGLRenderTest : public OpenGLTest {
 protected:
  void SetUp() override {
    OpenGLTest::SetUp();
    if (!COpenGLUtilities::IsOpenGLAvailable(1, 0)) return;
    mCanvas = std::make_unique<Canvas>(kSize, kSize);
    mContext = mCanvas->NewContext();
    COpenGLVertexProgram::LoadBuiltInPLVPs();
    glViewport(0, 0, kSize, kSize);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // GL objects are released while the context still exists, and the context before its canvas. The
  // vertex-program switch is static, so it is turned off for later tests.
  void TearDown() override {
    mTexture.reset();
    mVertices.reset();
    mIndices.reset();
    COpenGLBufferManager::ForgetPools();
    COpenGLVertexProgram::SetShoudlUsePLVP(false);
    mContext.reset();
    mCanvas.reset();
    OpenGLTest::TearDown();
  }

  void MakeTexture() {
    // Static, so the pointer handed to the texture stays valid after this method returns.
    static std::uint8_t pixels[2 * 2 * 4];
    // All four texels are equal, so neither filtering nor the exact coordinates can change the
    // sampled colour.
    for (int i = 0; i < 4; ++i) std::memcpy(pixels + 4 * i, kTexel, 4);
    mTexture = std::make_unique<COpenGLTexture>();
    mTexture->SetTextureSourceInfo(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    mTexture->SetTextureLevels(1);
    mTexture->SetTextureFaces(1);
    mTexture->SetTextureBaseDimensions(2, 2);
    mTexture->SetTextureWrapModes(GL_REPEAT, GL_REPEAT);
    mTexture->BindTexture();
    mTexture->SubmitTextureFaceLevelData(0, 0, 0, 0, 2, 2, 2, pixels);
  }

  void MakeQuad(const float normal[3], const std::uint8_t argb[4]) {
    // No matrix is set, so these are clip coordinates: x from -1 to 0 covers columns 0 to 15 of
    // 32. Column 8 is therefore inside the quad and column 24 outside.
    const float corners[4][2] = {{-1, -1}, {0, -1}, {0, 1}, {-1, 1}};
    QuadVertex vertices[4];
    for (int i = 0; i < 4; ++i) {
      vertices[i] = QuadVertex{{corners[i][0], corners[i][1], 0}, {normal[0], normal[1], normal[2]},
                               {argb[0], argb[1], argb[2], argb[3]}, {0.25f, 0.25f}};
    }
    mVertices.reset(COpenGLBufferManager::NewVertexBuffer(sizeof vertices));
    mVertices->SetBufferSize(sizeof vertices, false, false);
    void* mapped = mVertices->Map(GL_WRITE_ONLY_ARB, 0, 0);
    ASSERT_NE(mapped, nullptr);
    std::memcpy(mapped, vertices, sizeof vertices);
    ASSERT_TRUE(mVertices->Unmap());
    mVertices->SetStride(sizeof(QuadVertex));
    mVertices->SetNumberOfVertexCoords(3);
    mVertices->SetVertexCoordOffset(offsetof(QuadVertex, position));
    mVertices->SetHasNormals(true);
    mVertices->SetNormalsOffset(offsetof(QuadVertex, normal));
    mVertices->SetHasPrimaryColor(true);
    mVertices->SetPrimaryColorOffset(offsetof(QuadVertex, argb));
    mVertices->SetNumberOfTextureCoordSets(1);
    mVertices->SetTextureCoordOffset(0, offsetof(QuadVertex, uv));
    mVertices->SetTextureCoordNumber(0, 2);

    // Two triangles that share the diagonal from corner 0 to corner 2.
    const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    mIndices.reset(COpenGLBufferManager::NewIndexBuffer(sizeof indices));
    mIndices->SetBufferSize(sizeof indices, false, false);
    mapped = mIndices->Map(GL_WRITE_ONLY_ARB, 0, 0);
    ASSERT_NE(mapped, nullptr);
    std::memcpy(mapped, indices, sizeof indices);
    ASSERT_TRUE(mIndices->Unmap());
    // The count is given explicitly because the buffer's size may not tell it: a pooled buffer
    // rounds these 12 bytes up to 256, room for 128 indices.
    mIndices->SetNumIndices(6);
  }

  void Draw() {
    COpenGLRender render;
    render.AddVertexBuffer(mVertices.get());
    // A null index buffer is ignored; the real one added next is still drawn.
    render.AddIndexBuffer(nullptr);
    render.AddIndexBuffer(mIndices.get());
    render.SetVertexBufferPrimitiveType(GL_TRIANGLES);
    render.Render();
  }

  // Lighting with only a half-strength white light along +z.
  static void LightFromTheViewer() {
    // With the scene and light ambient at zero, a face turned away from the light receives nothing
    // and comes out black.
    const float off[4] = {0, 0, 0, 1};
    const float half[4] = {0.5f, 0.5f, 0.5f, 1};
    // A fourth component of 0 makes this a direction and not a position, so the light has the same
    // angle at each corner.
    const float direction[4] = {0, 0, 1, 0};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, off);
    glLightfv(GL_LIGHT0, GL_AMBIENT, off);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, half);
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
  }

  static std::vector<int> Pixel(int x, int y) {
    // Rows count from the bottom in glReadPixels. Alpha is read but left out of the result.
    std::uint8_t rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
  }

  std::unique_ptr<Canvas> mCanvas;
  ContextPointer mContext;
  std::unique_ptr<COpenGLTexture> mTexture;
  std::unique_ptr<COpenGLBufferObject> mVertices;
  std::unique_ptr<COpenGLBufferObject> mIndices;
};

// Within rounding of the software rasteriser.
::testing::AssertionResult NearColor(const std::vector<int>& actual, const std::vector<int>& expected) {
  // Each channel may differ by up to 2, so 78 to 82 passes for an expected 80.
  for (std::size_t i = 0; i < 3; ++i) {
    if (std::abs(actual[i] - expected[i]) > 2) {
      return ::testing::AssertionFailure() << "pixel " << actual[0] << "," << actual[1] << "," << actual[2]
                                           << " expected " << expected[0] << "," << expected[1] << "," << expected[2];
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(OpenGLRenderTest, ATexturedLitQuadFromMemoryBuffersWithoutVertexPrograms) {
  QUORVIN_REQUIRE_OPENGL();
  COpenGLBufferManager::SetShoudlUseVBO(false);
  COpenGLVertexProgram::SetShoudlUsePLVP(false);
  const struct {
    const char* what;
    float normal[3];
    std::vector<int> lit;
  } cases[] = {
      {"facing the light", {0, 0, 1}, {80, 40, 20}},  // half light on the 0.8 default material
      {"facing away", {0, 0, -1}, {0, 0, 0}},
  };
  const std::uint8_t white[4] = {255, 255, 255, 255};
  MakeTexture();
  LightFromTheViewer();
  // Half light on a 0.8 material gives 0.4, which turns the texel 200, 100, 50 into 80, 40, 20.
  // The canvas is not cleared between cases, so black in the second one shows that the new quad
  // was drawn over the first.
  for (const auto& test : cases) {
    MakeQuad(test.normal, white);
    Draw();
    EXPECT_TRUE(NearColor(Pixel(8, 16), test.lit)) << test.what;
    EXPECT_TRUE(NearColor(Pixel(24, 16), std::vector<int>{0, 0, 0})) << test.what;
  }
  // Starts at -1, so a 0 shows that the query really wrote its answer.
  GLint program = -1;
  glGetProgramivARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &program);
  EXPECT_EQ(program, 0);
  // Rendering must leave the client arrays and the vertex program switched off, or they would
  // affect later drawing.
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
}

TEST_F(OpenGLRenderTest, ATexturedQuadFromBufferObjectsThroughItsVertexProgram) {
  QUORVIN_REQUIRE_OPENGL();
  COpenGLBufferManager::SetShoudlUseVBO(true);
  COpenGLVertexProgram::SetShoudlUsePLVP(true);
  MakeTexture();
  const float normal[3] = {0, 0, 1};
  // Bytes A, R, G, B: yellow. Read as RGBA the quad would come out white.
  const std::uint8_t yellow[4] = {255, 255, 255, 0};
  MakeQuad(normal, yellow);
  ASSERT_TRUE(mVertices->IsVBO());
  Draw();
  // Lighting is off, so the texel is multiplied by the vertex colour: 200, 100, 50 times yellow
  // loses its blue. A wrong byte order would leave the 50 in place.
  EXPECT_TRUE(NearColor(Pixel(8, 16), std::vector<int>{200, 100, 0}));
  EXPECT_TRUE(NearColor(Pixel(24, 16), std::vector<int>{0, 0, 0}));
  ASSERT_NE(mVertices->VertexProgramForBuffer(), nullptr);
  EXPECT_TRUE(mVertices->VertexProgramForBuffer()->IsCompiled());
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
  EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The quad is white and the canvas black, so a single drawn triangle covering the pixel would
// show.
TEST_F(OpenGLRenderTest, NothingIsDrawnWithoutAnIndexBuffer) {
  QUORVIN_REQUIRE_OPENGL();
  COpenGLBufferManager::SetShoudlUseVBO(false);
  const float normal[3] = {0, 0, 1};
  const std::uint8_t white[4] = {255, 255, 255, 255};
  MakeQuad(normal, white);
  COpenGLRender render;
  render.AddVertexBuffer(mVertices.get());
  render.Render();
  EXPECT_TRUE(NearColor(Pixel(8, 16), std::vector<int>{0, 0, 0}));
}

}  // namespace
}  // namespace gltest
