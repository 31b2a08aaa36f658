// The draw paths' vertex knowledge, without GL: formats, counts, the
// processor-side preparation of vertices and indices, and shader
// declarations and program text.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "VxnDrawFormats.h"
#include "VxnVertexShader.h"

namespace Vexilon {
namespace {

// Two sources for one number: the size stored in the table and the size counted from the format's
// bits. 0x142, for example, is position 12, colour 4 and one pair of coordinates 8, together 24
// bytes.
TEST(VertexFormatTest, SizesOfTheTableAgreeWithTheFormatBits) {
  for (DWORD fvf : {0x002u, 0x012u, 0x042u, 0x044u, 0x102u, 0x104u, 0x112u, 0x142u, 0x144u, 0x152u, 0x1C4u, 0x212u,
                    0x242u, 0x244u, 0x252u, 0x2C4u, 0x312u, 0x342u, 0x352u, 0x412u}) {
    const VxnVertexLayout* layout = FindVertexLayout(fvf);
    // ASSERT, because the layout is read through next.
    ASSERT_NE(layout, nullptr) << std::hex << fvf;
    EXPECT_EQ(layout->size, CalcVertexSize(fvf)) << std::hex << fvf;
  }
  // Specular colour without a diffuse one has no row in the table, and the answer is null.
  EXPECT_EQ(FindVertexLayout(0x082), nullptr);
  // Blend weights, point size; no position at all.
  EXPECT_EQ(CalcVertexSize(0x00C), 28u);
  // Position 12 and point size 4.
  EXPECT_EQ(CalcVertexSize(0x022), 16u);
  // Coordinates without a position count as no vertex at all. PrepareDrawVertices refuses the same
  // format further down.
  EXPECT_EQ(CalcVertexSize(0x100), 0u);
}

// Lists multiply, by 1, 2 or 3; a line strip needs one vertex more than it has lines, and triangle
// strips and fans need two more than they have triangles. Types outside 1 to 6 give 0. Three times
// 0xFFFFFFFF needs 34 bits and would come out as 0xFFFFFFFD in 32, so the count is kept in 64.
TEST(VertexFormatTest, CountsOfPrimitivesDoNotWrap) {
  struct Case {
    D3DPRIMITIVETYPE type;
    uint64_t primitives, vertices;
  };
  for (const Case& c : {Case{D3DPT_POINTLIST, 5, 5}, Case{D3DPT_LINELIST, 5, 10}, Case{D3DPT_LINESTRIP, 5, 6},
                        Case{D3DPT_TRIANGLELIST, 5, 15}, Case{D3DPT_TRIANGLESTRIP, 5, 7},
                        Case{D3DPT_TRIANGLEFAN, 5, 7}, Case{7, 5, 0}, Case{0, 5, 0},
                        Case{D3DPT_TRIANGLELIST, 0xFFFFFFFFu, 3 * uint64_t{0xFFFFFFFFu}}})
    EXPECT_EQ(VertexCountForPrimitives(c.type, c.primitives), c.vertices) << c.type;
}

// What can be drawn depends on path, primitive and format together: 0x042 is taken for points but
// not for line strips, and 0x412 is taken from an index buffer but not from memory.
TEST(VertexFormatTest, PathsTakeTheirFormatsAndNameTheOnesTheyCannotDraw) {
  EXPECT_TRUE(DrawPathAccepts(VxnDrawPath::kNonIndexed, D3DPT_POINTLIST, 0x042));
  EXPECT_FALSE(DrawPathAccepts(VxnDrawPath::kNonIndexed, D3DPT_LINESTRIP, 0x042));
  EXPECT_TRUE(DrawPathAccepts(VxnDrawPath::kIndexedFromBuffer, D3DPT_TRIANGLELIST, 0x412));
  EXPECT_FALSE(DrawPathAccepts(VxnDrawPath::kIndexedFromMemory, D3DPT_TRIANGLELIST, 0x412));
  EXPECT_FALSE(DrawPathAccepts(VxnDrawPath::kNonIndexed, 9, 0x042));
  EXPECT_STREQ(UnimplementedDrawMessage(VxnDrawPath::kIndexedFromBuffer, D3DPT_TRIANGLEFAN),
               "VxnDirect3DDevice8::DrawIndexedVBTriFan not implemented");
  EXPECT_STREQ(UnimplementedDrawMessage(VxnDrawPath::kIndexedFromMemory, D3DPT_POINTLIST),
               "VxnDirect3DDevice8::DrawIndexedPointList not implemented");
  // Null means there is no message for this pair, so a caller has to test the pointer before
  // printing it.
  EXPECT_EQ(UnimplementedDrawMessage(VxnDrawPath::kNonIndexed, D3DPT_LINESTRIP), nullptr);
  EXPECT_EQ(UnimplementedDrawMessage(VxnDrawPath::kIndexedFromBuffer, 0), nullptr);
}

TEST(VertexConversionTest, ReciprocalWBecomesAHomogeneousPosition) {
  // Two vertices of 0x044 (x, y, z, rhw, colour); the second is not used.
  float vertices[10] = {10, 20, 0.5f, 0.5f, 0, 10, 20, 0.5f, 0.25f, 0};
  const bool used[] = {true, false};
  // Multiplies by w = 1 / rhw: for rhw 0.5 that is 2, so 10, 20, 0.5 become 20, 40, 1 and the
  // fourth value becomes w itself. The last argument is the stride in bytes, here five floats. The
  // second vertex is marked unused and keeps its 0.25.
  ConvertWToInverseW(2, used, vertices, 20);
  EXPECT_FLOAT_EQ(vertices[0], 20);
  EXPECT_FLOAT_EQ(vertices[1], 40);
  EXPECT_FLOAT_EQ(vertices[2], 1);
  EXPECT_FLOAT_EQ(vertices[3], 2);
  EXPECT_FLOAT_EQ(vertices[8], 0.25f);
  float negative[4] = {1, 2, 3, -1};
  // Null in place of the marks means that every vertex is converted. A negative rhw does not turn
  // the position round: x stays 1 and w becomes 1.
  ConvertWToInverseW(1, nullptr, negative, 16);
  EXPECT_FLOAT_EQ(negative[0], 1);
  EXPECT_FLOAT_EQ(negative[3], 1);
}

// In memory a little-endian 0xAARRGGBB word has alpha as its last byte, and the RGBA order ends
// with alpha too, so one test serves both. The half-transparent second colour counts only when the
// marks do not exclude it.
TEST(VertexConversionTest, TranslucencyIsTheFourthByteOfEveryStoredOrder) {
  const uint32_t colours[] = {0xFFFF0000u, 0x80FFFFFFu};
  const bool onlyFirst[] = {true, false};
  EXPECT_TRUE(AnyTranslucentColour(2, nullptr, colours, 4));
  EXPECT_FALSE(AnyTranslucentColour(2, onlyFirst, colours, 4));
  EXPECT_EQ(ColourArraySize(kVxnColourRGBA), 4);
  // GL takes GL_BGRA in place of a component count to read colours stored in Direct3D's order.
  EXPECT_EQ(ColourArraySize(kVxnColourNativeARGB), GL_BGRA);
}

// x holds the vertex's number, so reading x through a prepared index tells which of the caller's
// vertices would be drawn, however PrepareDrawVertices copied or renumbered them.
class PrepareDrawTest : public ::testing::Test {
 protected:
  // Vertices of 0x002 whose x is the vertex number.
  std::vector<float> MakeVertices(unsigned count) {
    std::vector<float> vertices(count * 3, 0.0f);
    for (unsigned i = 0; i < count; ++i) vertices[i * 3] = float(i);
    return vertices;
  }
  static float XOf(const VxnDrawVertices& draw, uint16_t index) {
    float x = 0;
    // Uses the draw's own stride, which the preparation may have filled in, and copies the bytes
    // so that alignment does not matter.
    std::memcpy(&x, static_cast<uint8_t*>(draw.vertices) + size_t{index} * draw.stride, sizeof x);
    return x;
  }
  // Handed to each preparation. As a member it outlives the draws that can point into it.
  CMemBuffer mScratch{0, 16};
};

TEST_F(PrepareDrawTest, MadeIndicesNameTheDrawsVerticesWithOrWithoutACopy) {
  for (const bool preserve : {true, false}) {
    std::vector<float> vertices = MakeVertices(10);
    // A stride of 0 asks for the format's own size, 12 bytes for 0x002. The draw covers 3 vertices
    // from number 4 on and brings no indices, so they are made.
    VxnDrawVertices draw{0, nullptr, 3, 4, vertices.data(), 3, nullptr};
    ASSERT_TRUE(PrepareDrawVertices(draw, 0x002, 0, preserve, true, mScratch, nullptr));
    EXPECT_EQ(draw.stride, 12u);
    EXPECT_EQ(draw.startVertex, 0u);
    // Vertex 4 is 4 * 3 = 12 floats in. Without preserve the pointer just moves there; with it the
    // vertices are copied elsewhere. Either way the start is folded into the pointer and
    // startVertex becomes 0.
    EXPECT_EQ(draw.vertices != vertices.data() + 12, preserve);
    for (uint16_t i = 0; i < 3; ++i) EXPECT_EQ(XOf(draw, draw.indices[i]), 4 + i) << preserve;
  }
}

// Indices count from the base, the prepared vertices from the draw's first one: 2 + 8 - 10 = 0 and
// 4 + 8 - 10 = 2. Vertex 11 lies between them unused, and 13 and 14 are not needed at all.
TEST_F(PrepareDrawTest, CallerIndicesAreRebasedAndTheirUsedVerticesMarked) {
  std::vector<float> vertices = MakeVertices(20);
  const uint16_t indices[] = {2, 4, 2};
  // Vertices 10 … 14 with base 8: the indices name vertices 10 and 12.
  VxnDrawVertices draw{12, nullptr, 5, 10, vertices.data(), 3, indices};
  VxnVertexUsage usage;
  ASSERT_TRUE(PrepareDrawVertices(draw, 0x002, 8, true, true, mScratch, &usage));
  // The repeated index 2 counts once.
  EXPECT_EQ(usage.used, 2u);
  EXPECT_EQ(usage.total, 5u);
  // The copy stops after the last vertex used.
  EXPECT_EQ(draw.vertexCount, 3u);
  ASSERT_NE(draw.used, nullptr);
  EXPECT_TRUE(draw.used[0]);
  EXPECT_FALSE(draw.used[1]);
  EXPECT_EQ(XOf(draw, draw.indices[0]), 10);
  EXPECT_EQ(XOf(draw, draw.indices[1]), 12);
  EXPECT_EQ(indices[0], 2);  // the caller's indices stay
}

TEST_F(PrepareDrawTest, DrawsThatWouldReadOutsideAreRefused) {
  std::vector<float> vertices = MakeVertices(8);
  // With 5 vertices, 0 to 4 are valid and 5 is the first one outside.
  const uint16_t outside[] = {0, 1, 5};
  struct Case {
    const char* name;
    VxnDrawVertices draw;
    DWORD fvf;
    unsigned long base;
    bool monitor;
  };
  // The bounds must hold with the usage monitor off as well. With a first vertex of 2 and base 0,
  // index 0 names a vertex before the draw. Made indices have 16 bits and cannot number 70000
  // vertices.
  const Case cases[] = {
      {"index past the vertex count", {12, nullptr, 5, 0, vertices.data(), 3, outside}, 0x002, 0, true},
      {"the same without the usage monitor", {12, nullptr, 5, 0, vertices.data(), 3, outside}, 0x002, 0, false},
      {"index before the first vertex", {12, nullptr, 5, 2, vertices.data(), 3, outside}, 0x002, 0, false},
      {"stride shorter than the format", {8, nullptr, 3, 0, vertices.data(), 3, nullptr}, 0x002, 0, true},
      {"no vertex size", {0, nullptr, 3, 0, vertices.data(), 3, nullptr}, 0x100, 0, true},
      {"no vertices", {12, nullptr, 3, 0, nullptr, 3, nullptr}, 0x002, 0, true},
      {"more made indices than 16 bits hold", {12, nullptr, 70000, 0, vertices.data(), 70000, nullptr}, 0x002, 0,
       true},
  };
  for (const Case& c : cases) {
    // A copy, because the preparation changes the draw it is given.
    VxnDrawVertices draw = c.draw;
    EXPECT_FALSE(PrepareDrawVertices(draw, c.fvf, c.base, true, c.monitor, mScratch, nullptr)) << c.name;
  }
}

// Stream 0 has a colour of 4 bytes and a position of 12, stream 1 two pairs of 8, so both strides
// are 16. Position, diffuse colour and two coordinate sets make up the format 0x242.
TEST(ShaderDeclarationTest, StreamsGiveStridesRegisterTablesAndTheFVF) {
  const DWORD declaration[] = {DeclarationStream(0), DeclarationRegister(5, D3DVSDT_D3DCOLOR),
                               DeclarationRegister(0, D3DVSDT_FLOAT3),
                               DeclarationStream(1),
                               DeclarationRegister(7, D3DVSDT_FLOAT2),
                               DeclarationRegister(8, D3DVSDT_FLOAT2),
                               DeclarationStream(9),
                               DeclarationRegister(3, D3DVSDT_FLOAT3),
                               kDeclarationEnd};
  D3DVertexShader shader;
  // The limit of 64 tokens is more than the array holds; the end token has to stop the reading.
  ASSERT_TRUE(ReadShaderDeclaration(declaration, 64, 16, shader));
  EXPECT_EQ(shader.streamStrides[0], 16u);
  EXPECT_EQ(shader.streamStrides[1], 16u);
  // Stream 9 does not exist: its register is ignored.
  EXPECT_EQ(shader.fvf, 0x242u);
  // One entry for each of the 16 registers, used or not, so the table can be indexed by register
  // number.
  ASSERT_EQ(shader.streamRegisters[0].size(), 16u);
  EXPECT_EQ(shader.streamRegisters[0][0].size, 12u);
  EXPECT_EQ(shader.streamRegisters[0][5].type, D3DVSDT_D3DCOLOR);
  // Register 3 was declared only for the ignored stream, so its entry stays empty.
  EXPECT_EQ(shader.streamRegisters[0][3].size, 0u);
  EXPECT_TRUE(shader.streamRegisters[2].empty());
  // The stored declaration is the caller's whole list, with the ignored stream and the end token.
  EXPECT_EQ(shader.declaration.size(), std::size(declaration));
}

TEST(ShaderDeclarationTest, AStreamWithoutEndTokenIsRefused) {
  const DWORD declaration[] = {DeclarationStream(0), DeclarationRegister(0, D3DVSDT_FLOAT3)};
  D3DVertexShader shader;
  // The limit is exactly the two tokens present, so reading stops there and reports the missing
  // end.
  EXPECT_FALSE(ReadShaderDeclaration(declaration, std::size(declaration), 16, shader));
}

// Each character right after the colon names an output, 2 the secondary colour and f the fog
// coordinate; with a space in between, none is found. The first %swz becomes zyxw and a second one
// stays as it is.
TEST(ShaderProgramTextTest, TheTagNamesOutputsAndThePlaceholderIsFilledOnce) {
  struct Case {
    const char* text;
    uint32_t outputs;
    const char* after;
  };
  const Case cases[] = {
      {"#!pellory:2f\nMOV result.color, c.%swz; %swz", kVSSecondaryColour | kVSFogCoordinate,
       "#!pellory:2f\nMOV result.color, c.zyxw; %swz"},
      {"#!pellory: 2f", 0, "#!pellory: 2f"},
      {"#!pellory:f", kVSFogCoordinate, "#!pellory:f"},
      {"no tag", 0, "no tag"},
  };
  for (const Case& c : cases) {
    // The parser edits the text in place, so it gets a copy.
    std::string text = c.text;
    EXPECT_EQ(ParseVertexProgramForOutputs(text), c.outputs) << c.text;
    EXPECT_EQ(text, c.after);
  }
}

}  // namespace
}  // namespace Vexilon
