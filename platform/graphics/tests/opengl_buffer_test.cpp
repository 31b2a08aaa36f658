/*
 * Checks how buffer sizes map to pool lists, how plain memory buffers compute offsets, and how
 * pooled GL buffers are reused from one fill to the next. The first three tests need no context;
 * the others run on a fixture that makes a canvas and a context, then turns the static VBO switch
 * on. Its helper creates buffers that the fixture owns, and Fill maps, writes and unmaps one,
 * returning the GL name that Map picked. Pool counts are read per size-class list, so the fixture
 * empties the pools after each test to let the next one count from zero.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "COpenGLBufferObject.h"
#include "gl_test_support.h"

namespace gltest {
namespace {

// Rows sit on both sides of a boundary: 256 stays in list 0, while 257 moves to list 1 with
// 512-byte entries. Above 4096 the entry size jumps to 16384, so 5000 takes 16384 bytes. Beyond
// 262144 there is no rounding, and list 10 keeps exact sizes.
TEST(OpenGLBufferSizeClassTest, SizesFallIntoTheElevenLists) {
  const struct {
    unsigned long size;
    int list;
    unsigned long entrySize;
  } cases[] = {
      {1, 0, 256},          {256, 0, 256},         {257, 1, 512},         {1024, 2, 1024},
      {4096, 4, 4096},      {4097, 5, 16384},      {5000, 5, 16384},      {16385, 6, 32768},
      {131073, 9, 262144},  {262144, 9, 262144},   {262145, 10, 262145},  {300000, 10, 300000},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(COpenGLBufferManager::SizeClassList(test.size), test.list) << test.size;
    EXPECT_EQ(COpenGLBufferManager::SizeClassEntrySize(test.size), test.entrySize) << test.size;
  }
}

// With stride 16 and base vertex 2 the base is 32 bytes, giving 32 + 4 = 36 for the vertices and
// 32 + 8 = 40 for texture set 1. Passing false leaves the base out and returns 8. Set 8 is not
// stored, so it reads 0, not 44. Base index 5 is 10 bytes, at two bytes an index.
TEST(OpenGLMemoryBufferTest, OffsetsCountFromTheBaseVertexAndUnknownSetsAreIgnored) {
  COpenGLBufferObject buffer;
  buffer.SetBufferSize(64, false, true);
  buffer.SetStride(16);
  buffer.SetBaseVertex(2);
  buffer.SetVertexCoordOffset(4);
  buffer.SetTextureCoordOffset(1, 8);
  buffer.SetTextureCoordOffset(8, 12);
  buffer.SetBaseVertexIndex(5);
  EXPECT_EQ(buffer.GetVertexCoordOffset(), 36u);
  EXPECT_EQ(buffer.GetTextureCoordOffset(1, true), 40u);
  EXPECT_EQ(buffer.GetTextureCoordOffset(1, false), 8u);
  EXPECT_EQ(buffer.GetTextureCoordOffset(8, true), 0u);
  EXPECT_EQ(buffer.GetBaseVertexIndexOffset(), 10u);
  EXPECT_EQ(buffer.Map(GL_WRITE_ONLY_ARB, 63, 0), buffer.GetBasePointer() + 63);
  // A map offset must be below the buffer size: 63 is the last that works for 64 bytes.
  EXPECT_EQ(buffer.Map(GL_WRITE_ONLY_ARB, 64, 0), nullptr);
  EXPECT_FALSE(buffer.IsVBO());
}

// Indices always start at 0, so asking for 4 from 3 gives the 7 values 0 to 6, which is 14 bytes.
// Memory buffers are not rounded up to a size class.
TEST(OpenGLMemoryBufferTest, ASequentialBufferHoldsExactlyTheIndicesAskedFor) {
  COpenGLBufferManager::SetShoudlUseVBO(false);
  std::unique_ptr<COpenGLBufferObject> buffer(COpenGLBufferManager::GetSequentialIndexBuffer(3, 4));
  ASSERT_NE(buffer, nullptr);
  ASSERT_EQ(buffer->GetBufferSize(), 14u);
  std::uint16_t indices[7];
  std::memcpy(indices, buffer->GetBasePointer(), sizeof indices);
  for (std::uint16_t i = 0; i < 7; ++i) EXPECT_EQ(indices[i], i);
}

class OpenGLBufferObjectTest : public OpenGLTest {
 protected:
  void SetUp() override {
    OpenGLTest::SetUp();
    if (!COpenGLUtilities::IsOpenGLAvailable(1, 0)) return;
    mCanvas = std::make_unique<Canvas>(4, 4);
    mContext = mCanvas->NewContext();
    COpenGLBufferManager::SetShoudlUseVBO(true);
  }
  // Undoes SetUp backwards: the buffers naming pooled GL buffers go first, then the pools, then
  // the context they belong to, and last the canvas.
  void TearDown() override {
    mBuffers.clear();
    COpenGLBufferManager::ForgetPools();
    mContext.reset();
    mCanvas.reset();
    OpenGLTest::TearDown();
  }
  // The fixture keeps ownership. The returned pointer survives growth of the vector, which moves
  // the owners and not the buffers, but dies with mBuffers.clear().
  COpenGLBufferObject* NewVertexBuffer(unsigned long size) {
    mBuffers.emplace_back(COpenGLBufferManager::NewVertexBuffer(size));
    mBuffers.back()->SetBufferSize(size, false, false);
    return mBuffers.back().get();
  }
  // Fills the whole buffer with the byte; returns the GL buffer it went to.
  static std::uint32_t Fill(COpenGLBufferObject& buffer, std::uint8_t byte, unsigned long size = 0) {
    void* mapped = buffer.Map(GL_WRITE_ONLY_ARB, 0, size);
    EXPECT_NE(mapped, nullptr);
    // The size is read after Map, which may have raised it to the size class: a request for 100
    // bytes fills 256.
    if (mapped != nullptr) std::memset(mapped, byte, buffer.GetBufferSize());
    EXPECT_TRUE(buffer.Unmap());
    // Valid only for buffers made while the VBO switch is on.
    return static_cast<COpenGLPooledBuffer&>(buffer).GetGLBufferName();
  }
  static std::vector<std::uint16_t> Indices(COpenGLBufferObject& buffer) {
    const auto* mapped = static_cast<const std::uint16_t*>(buffer.Map(GL_READ_ONLY_ARB, 0, 0));
    // Copied before Unmap, after which the mapped pointer may no longer be used.
    std::vector<std::uint16_t> indices(mapped, mapped + buffer.GetBufferSize() / 2);
    buffer.Unmap();
    return indices;
  }

  std::unique_ptr<Canvas> mCanvas;
  ContextPointer mContext;
  std::vector<std::unique_ptr<COpenGLBufferObject>> mBuffers;
};

TEST_F(OpenGLBufferObjectTest, RefillsOfOneBufferCycleThroughTheRingOfSixteen) {
  QUORVIN_REQUIRE_OPENGL();
  COpenGLBufferObject* buffer = NewVertexBuffer(100);
  ASSERT_TRUE(buffer->IsVBO());
  std::vector<std::uint32_t> names;
  // Writes 1 to 16, so a first byte of 1 later identifies the first fill's storage.
  for (int fill = 0; fill < 16; ++fill) names.push_back(Fill(*buffer, static_cast<std::uint8_t>(fill + 1)));
  EXPECT_EQ(COpenGLBufferManager::VertexPoolEntries(0), 16u);
  // The 17th fill takes the first fill's GL buffer again, with its contents
  // kept (its storage is not defined a second time).
  const auto* kept = static_cast<const std::uint8_t*>(buffer->Map(GL_READ_ONLY_ARB, 0, 0));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept[0], 1);
  buffer->Unmap();
  EXPECT_EQ(static_cast<COpenGLPooledBuffer*>(buffer)->GetGLBufferName(), names[0]);
  EXPECT_EQ(COpenGLBufferManager::VertexPoolEntries(0), 16u);
  for (std::size_t i = 1; i < names.size(); ++i) EXPECT_NE(names[i], names[i - 1]);
}

TEST_F(OpenGLBufferObjectTest, ARingNeverHandsOutAGLBufferThatALiveBufferStillNames) {
  QUORVIN_REQUIRE_OPENGL();
  std::vector<std::uint32_t> names;
  // Seventeen live buffers each hold one GL buffer, so the 17th fill cannot go back to the first
  // one and the list grows past sixteen.
  for (int i = 0; i < 17; ++i) names.push_back(Fill(*NewVertexBuffer(100), static_cast<std::uint8_t>(i)));
  const auto* first = static_cast<const std::uint8_t*>(mBuffers[0]->Map(GL_READ_ONLY_ARB, 0, 0));
  ASSERT_NE(first, nullptr);
  mBuffers[0]->Unmap();
  EXPECT_NE(names[16], names[0]);
  EXPECT_EQ(COpenGLBufferManager::VertexPoolEntries(0), 17u);
  // Once the buffers are gone their GL buffers are reused: the pool does not
  // grow past the most buffers that were alive at once.
  mBuffers.clear();
  for (int i = 0; i < 17; ++i) Fill(*NewVertexBuffer(100), 0);
  EXPECT_EQ(COpenGLBufferManager::VertexPoolEntries(0), 17u);
}

// List 10 has entries of differing sizes, so reuse depends on finding an equal size. The fills of
// 400000 and then 300000 bytes must both be served from the existing sixteen entries.
TEST_F(OpenGLBufferObjectTest, LargeFillsReuseAnEntryOfTheirSizeAndTheListStaysAtTheRingSize) {
  QUORVIN_REQUIRE_OPENGL();
  COpenGLBufferObject* buffer = NewVertexBuffer(300000);
  std::vector<std::uint32_t> names;
  for (int fill = 0; fill < 16; ++fill) names.push_back(Fill(*buffer, 1));
  EXPECT_EQ(COpenGLBufferManager::VertexPoolEntries(10), 16u);
  EXPECT_EQ(Fill(*buffer, 1), names[0]);
  // A size no entry has takes the oldest free entry over.
  Fill(*buffer, 2, 400000);
  EXPECT_EQ(buffer->GetBufferSize(), 400000u);
  EXPECT_EQ(COpenGLBufferManager::VertexPoolEntries(10), 16u);
  Fill(*buffer, 3, 300000);
  EXPECT_EQ(COpenGLBufferManager::VertexPoolEntries(10), 16u);
}

TEST_F(OpenGLBufferObjectTest, AFillTakesTheWholeSizeClass) {
  QUORVIN_REQUIRE_OPENGL();
  COpenGLBufferObject* buffer = NewVertexBuffer(5000);
  Fill(*buffer, 7);
  EXPECT_EQ(buffer->GetBufferSize(), 16384u);
  // Pooled storage belongs to GL, so there is no client-side base pointer.
  EXPECT_EQ(buffer->GetBasePointer(), nullptr);
}

TEST_F(OpenGLBufferObjectTest, MapWithoutASizeUsesTheStoredOneAndWithNeitherGivesNull) {
  QUORVIN_REQUIRE_OPENGL();
  std::unique_ptr<COpenGLBufferObject> empty(COpenGLBufferManager::NewVertexBuffer(0));
  EXPECT_EQ(empty->Map(GL_WRITE_ONLY_ARB, 0, 0), nullptr);
  EXPECT_FALSE(empty->Unmap());  // nothing mapped
  COpenGLBufferObject* sized = NewVertexBuffer(600);
  Fill(*sized, 1);
  // The stored 600 bytes are used for the map and rounded up to 1024.
  EXPECT_EQ(sized->GetBufferSize(), 1024u);
}

// 100 indices need 200 bytes, rounded to 256, which holds 128. For 30000 + 10000 the 80000 bytes
// round to 131072, which holds 65536 indices, ending at 65535, the largest 16-bit value.
TEST_F(OpenGLBufferObjectTest, SequentialIndexBuffersHoldTheirWholeSizeClass) {
  QUORVIN_REQUIRE_OPENGL();
  const struct {
    unsigned long first, count;
    std::size_t indices;
  } cases[] = {{0, 100, 128}, {30000, 10000, 65536}};
  for (const auto& test : cases) {
    std::unique_ptr<COpenGLBufferObject> buffer(COpenGLBufferManager::GetSequentialIndexBuffer(test.first, test.count));
    ASSERT_NE(buffer, nullptr);
    const std::vector<std::uint16_t> indices = Indices(*buffer);
    ASSERT_EQ(indices.size(), test.indices);
    for (std::size_t i = 0; i < indices.size(); ++i) ASSERT_EQ(indices[i], static_cast<std::uint16_t>(i)) << i;
    EXPECT_EQ(buffer->GetBaseVertexIndexOffset(), 0u);
  }
}

// The clearing covers the rounded size too: 40 bytes become 256, so 128 indices must be zero and
// not just the 20 asked for.
TEST_F(OpenGLBufferObjectTest, IndexBuffersAskedToClearStartZeroed) {
  QUORVIN_REQUIRE_OPENGL();
  std::unique_ptr<COpenGLBufferObject> buffer(COpenGLBufferManager::NewIndexBuffer(0));
  buffer->SetBufferSize(40, false, true);
  const std::vector<std::uint16_t> indices = Indices(*buffer);
  ASSERT_EQ(indices.size(), 128u);
  for (std::uint16_t index : indices) EXPECT_EQ(index, 0);
}

TEST_F(OpenGLBufferObjectTest, OnlyLayoutFlagsAndCountsRegenerateTheVertexProgram) {
  QUORVIN_REQUIRE_OPENGL();
  COpenGLVertexProgram::LoadBuiltInPLVPs();
  COpenGLVertexProgram::SetShoudlUsePLVP(true);
  COpenGLBufferObject* buffer = NewVertexBuffer(96);
  buffer->SetNumberOfVertexCoords(3);
  buffer->SetNumberOfTextureCoordSets(1);
  COpenGLVertexProgram* program = buffer->VertexProgramForBuffer();
  ASSERT_NE(program, nullptr);
  // Binding is what compiles the program, so IsCompiled can afterwards tell whether the text was
  // regenerated.
  program->Bind();
  ASSERT_TRUE(program->IsCompiled());
  buffer->SetPrimaryColorOffset(12);
  buffer->SetHasNormals(false);
  EXPECT_TRUE(buffer->VertexProgramForBuffer()->IsCompiled());
  buffer->SetHasPrimaryColor(true);
  EXPECT_FALSE(buffer->VertexProgramForBuffer()->IsCompiled());
  // The earlier pointer shows the new text, so regeneration changes the same program object.
  EXPECT_NE(std::string(program->GetSections().core.GetUTF8()).find("vertex.color"), std::string::npos);
  COpenGLVertexProgram::SetShoudlUsePLVP(false);
  EXPECT_EQ(buffer->VertexProgramForBuffer(), nullptr);
}

}  // namespace
}  // namespace gltest
