// Direct3D vertex and index buffers: the vertex layout read from the
// flexible vertex format, locks over plain memory and over GL buffer
// objects (Mesa's software renderer), and the interface answers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "VxnDirect3DBuffer8.h"
#include "d3d_test_support.h"
#include "gl_test_support.h"

namespace Vexilon {
namespace {

// The size and the format are repeated here although the buffer's constructor also takes a size,
// so a test has to pass the same number to both.
D3DVERTEXBUFFER_DESC VertexDescription(DWORD fvf, UINT size, DWORD usage = 0) {
  return D3DVERTEXBUFFER_DESC{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage, 0, size, fvf};
}
// Index buffers in these tests hold 16-bit indexes, so a size of 32 bytes has room for 16 of them.
D3DINDEXBUFFER_DESC IndexDescription(UINT size) {
  return D3DINDEXBUFFER_DESC{D3DFMT_INDEX16, D3DRTYPE_INDEXBUFFER, 0, 0, size};
}

// A texture set of the layout: coordinates and byte offset.
struct TextureSet {
  // The offset is counted in bytes from the start of a vertex.
  unsigned long coords, offset;
};
struct LayoutCase {
  const char* name;
  DWORD fvf;
  // Three for a plain position, four when the reciprocal w comes with it, and zero if the format
  // has no position.
  unsigned long positionCoords;
  int normalOffset, diffuseOffset, specularOffset;  // -1: absent
  std::vector<TextureSet> sets;
};

class FVFLayout : public ::testing::TestWithParam<LayoutCase> {};

// Absence needs a value of its own because 0 is a real offset: in the NoPosition case the diffuse
// colour starts there.
int OffsetIfPresent(bool present, unsigned long offset) { return present ? static_cast<int>(offset) : -1; }

TEST_P(FVFLayout, OffsetsFollowTheFormat) {
  // With plain memory as storage the layout can be tested without a GL context. The switch is
  // global, so each test sets the mode it needs.
  COpenGLBufferManager::SetShoudlUseVBO(false);
  const LayoutCase& layout = GetParam();
  auto* buffer = new VxnDirect3DVertexBuffer8(nullptr, 256, VertexDescription(layout.fvf, 256));
  // A new buffer has a count of zero, so this first reference is what makes the closing Release
  // answer 0 and delete it.
  buffer->AddRef();
  COpenGLBufferObject& object = *buffer->GetBufferObject();
  EXPECT_EQ(object.GetNumberOfVertexCoords(), layout.positionCoords);
  EXPECT_EQ(object.GetVertexCoordOffset(), 0u);
  EXPECT_EQ(OffsetIfPresent(object.HasNormals(), object.GetNormalsOffset()), layout.normalOffset);
  EXPECT_EQ(OffsetIfPresent(object.HasPrimaryColor(), object.GetPrimaryColorOffset()), layout.diffuseOffset);
  EXPECT_EQ(OffsetIfPresent(object.HasSecondaryColor(), object.GetSecondaryColorOffset()), layout.specularOffset);
  // The ASSERT stops here on a wrong number of sets, before the loop indexes sets that may not
  // exist.
  ASSERT_EQ(object.GetNumberOfTextureCoordSets(), layout.sets.size());
  for (unsigned long set = 0; set < layout.sets.size(); ++set) {
    EXPECT_EQ(object.GetTextureCoordNumber(set), layout.sets[set].coords) << "set " << set;
    EXPECT_EQ(object.GetTextureCoordOffset(set, false), layout.sets[set].offset) << "set " << set;
  }
  EXPECT_EQ(buffer->GetStride(), 0u);  // set only when the buffer becomes a stream
  EXPECT_EQ(buffer->Release(), 0u);
}

// The components follow one another without gaps: position, normal, diffuse, specular, then the
// texture sets. In the second row the position takes 16 bytes, so diffuse is at 16, specular at
// 20, set 0 at 24 and, after its two floats, set 1 at 32. Two bits for each set, from bit 16 up,
// give its size: codes 0, 1, 2 and 3 mean 2, 3, 4 and 1 coordinates. In the fourth row set 0 thus
// takes 16 bytes from 12, and set 1 starts at 28.
INSTANTIATE_TEST_SUITE_P(
    Table, FVFLayout,
    ::testing::Values(
        LayoutCase{"XyzNormalTex1", 0x112, 3, 12, -1, -1, {{2, 24}}},
        LayoutCase{"XyzrhwDiffuseSpecularTex2WithThreeCoordSet1",
                   0x004 | 0x040 | 0x080 | 0x200 | (1u << 18),
                   4,
                   -1,
                   16,
                   20,
                   {{2, 24}, {3, 32}}},
        LayoutCase{"PointSizeTakesNoRoom", 0x002 | 0x020 | 0x040, 3, -1, 12, -1, {}},
        LayoutCase{"SizeCodesFourAndOne", 0x002 | 0x200 | (2u << 16) | (3u << 18), 3, -1, -1, -1, {{4, 12}, {1, 28}}},
        LayoutCase{"NoPosition", 0x040 | 0x100, 0, -1, 0, -1, {{2, 4}}},
        LayoutCase{"ZeroLeavesTheLayout", 0, 0, -1, -1, -1, {}},
        LayoutCase{"ReservedBitLeavesTheLayout", 0x113, 0, -1, -1, -1, {}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// Every interface answer that does not depend on the storage.
TEST(Direct3DBuffer8, InterfaceAnswers) {
  COpenGLBufferManager::SetShoudlUseVBO(false);
  VxnDirect3DDevice8* device = new VxnDirect3DDevice8;
  device->AddRef();
  const D3DVERTEXBUFFER_DESC vertexDescription = VertexDescription(0x142, 64, D3DUSAGE_DYNAMIC);
  auto* vertices = new VxnDirect3DVertexBuffer8(device, 64, vertexDescription);
  // GetInterface adds no reference, so the AddRef after it brings the count to 1.
  IDirect3DVertexBuffer8* vertexInterface = vertices->GetInterface();
  EXPECT_EQ(vertexInterface->AddRef(), 1u);
  auto* indices = new VxnDirect3DIndexBuffer8(device, 32, IndexDescription(32));
  IDirect3DIndexBuffer8* indexInterface = indices->GetInterface();
  indexInterface->AddRef();
  // Each buffer holds a reference to its device from construction on. AddRef is called for its
  // answer and undone at once.
  EXPECT_EQ(device->AddRef(), 4u);  // the caller's, both buffers', this one
  device->Release();

  EXPECT_EQ(vertexInterface->GetType(), D3DRTYPE_VERTEXBUFFER);
  EXPECT_EQ(indexInterface->GetType(), D3DRTYPE_INDEXBUFFER);
  D3DVERTEXBUFFER_DESC vertexAnswer{};
  EXPECT_EQ(vertexInterface->GetDesc(&vertexAnswer), D3D_OK);
  // The description must come back byte for byte, including the usage and the vertex format. Its
  // fields are 32 bits each, so no padding disturbs the comparison.
  EXPECT_EQ(std::memcmp(&vertexAnswer, &vertexDescription, sizeof vertexAnswer), 0);
  D3DINDEXBUFFER_DESC indexAnswer{};
  EXPECT_EQ(indexInterface->GetDesc(&indexAnswer), D3D_OK);
  EXPECT_EQ(indexAnswer.Format, D3DFMT_INDEX16);
  EXPECT_EQ(indexAnswer.Size, 32u);

  IDirect3DDevice8* answered = nullptr;
  EXPECT_EQ(indexInterface->GetDevice(&answered), D3D_OK);
  EXPECT_EQ(answered, device->GetInterface());
  // GetDevice hands out a reference that the caller has to release, after which three are left
  // again.
  EXPECT_EQ(answered->Release(), 3u);

  const GUID tag{};
  EXPECT_EQ(vertexInterface->SetPrivateData(tag, nullptr, 0, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(vertexInterface->FreePrivateData(tag), D3DERR_INVALIDCALL);
  // The priority calls return a DWORD and have no other way to fail, so the number of
  // D3DERR_INVALIDCALL comes back in place of a priority.
  EXPECT_EQ(vertexInterface->SetPriority(1), 0x8876086Cu);
  EXPECT_EQ(indexInterface->GetPriority(), 0x8876086Cu);
  // The pointer starts non-null so that the test can see it cleared. Unlike the root object, a
  // buffer sets the output to null when it refuses an interface.
  void* object = vertices;
  EXPECT_EQ(vertexInterface->QueryInterface(tag, &object), static_cast<HRESULT>(0x80000004));
  EXPECT_EQ(object, nullptr);

  // The buffers go first, since each gives its device reference back when it is deleted. The
  // caller's reference is then the last one.
  EXPECT_EQ(vertexInterface->Release(), 0u);
  EXPECT_EQ(indexInterface->Release(), 0u);
  EXPECT_EQ(device->Release(), 0u);  // the buffers gave their references back
}

TEST(Direct3DBuffer8, AVertexBufferWithoutADeviceAnswersNone) {
  COpenGLBufferManager::SetShoudlUseVBO(false);
  auto* buffer = new VxnDirect3DVertexBuffer8(nullptr, 16, VertexDescription(0x002, 16));
  buffer->AddRef();
  IDirect3DDevice8* device = nullptr;
  // A buffer may exist without a device. The call then fails and the output stays null, so a
  // caller must not release it unchecked.
  EXPECT_EQ(buffer->GetDevice(&device), D3DERR_INVALIDCALL);
  EXPECT_EQ(device, nullptr);
  buffer->Release();
}

// Locks behave alike whether the bytes live in memory or in GL buffer
// objects.
class BufferLockTest : public gltest::OpenGLTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The parameter picks the storage. Memory needs no context, so that run returns early; the other
  // makes a context first and only then turns GL buffers on, since a buffer object needs a current
  // context.
  void SetUp() override {
    OpenGLTest::SetUp();
    if (!UseGLBuffers()) {
      COpenGLBufferManager::SetShoudlUseVBO(false);
      return;
    }
    if (!COpenGLUtilities::IsOpenGLAvailable(1, 0)) return;
    mCanvas = std::make_unique<gltest::Canvas>(4, 4);
    mContext = mCanvas->NewContext();
    COpenGLBufferManager::SetShoudlUseVBO(true);
  }
  void TearDown() override {
    // The pools hold GL buffer names that belong to this context, so they are dropped while it
    // still exists. Turning the switch off afterwards puts later tests back on plain memory.
    COpenGLBufferManager::ForgetPools();
    COpenGLBufferManager::SetShoudlUseVBO(false);
    mContext.reset();
    mCanvas.reset();
    OpenGLTest::TearDown();
  }
  static bool UseGLBuffers() { return GetParam(); }
  // The GL access the buffer object's mapping was made with.
  static GLint MappedAccess(const VxnDirect3DBuffer& buffer, GLenum target) {
    // The cast holds only when GL buffers are in use, so the callers check that first. The query
    // must be made between Lock and Unlock, while the mapping exists, and it reads the buffer
    // bound to target, hence the binding before it.
    auto* pooled = static_cast<COpenGLPooledBuffer*>(buffer.GetBufferObject());
    GLint access = 0;
    COpenGLUtilities::glBindBufferARB(target, pooled->GetGLBufferName());
    glGetBufferParameteriv(target, GL_BUFFER_ACCESS, &access);
    return access;
  }

  std::unique_ptr<gltest::Canvas> mCanvas;
  gltest::ContextPointer mContext;
};

TEST_P(BufferLockTest, LockedBytesAreWrittenAndReadBack) {
  if (UseGLBuffers()) QUORVIN_REQUIRE_OPENGL();
  auto* buffer = new VxnDirect3DVertexBuffer8(nullptr, 1024, VertexDescription(0x002, 1024));
  buffer->AddRef();
  EXPECT_EQ(buffer->GetBufferObject()->IsVBO(), UseGLBuffers());
  BYTE* whole = nullptr;
  // Offset 0 with size 0 asks for the whole buffer.
  ASSERT_EQ(buffer->Lock(0, 0, &whole, D3DLOCK_DISCARD), D3D_OK);
  ASSERT_NE(whole, nullptr);
  for (int i = 0; i < 64; ++i) whole[i] = static_cast<BYTE>(i);
  ASSERT_EQ(buffer->Unlock(), D3D_OK);
  // A part at an offset starts at that byte of the same data.
  BYTE* part = nullptr;
  ASSERT_EQ(buffer->Lock(16, 8, &part, D3DLOCK_NOOVERWRITE), D3D_OK);
  part[0] = 0xAA;
  ASSERT_EQ(buffer->Unlock(), D3D_OK);
  EXPECT_GE(buffer->GetBufferObject()->GetBufferSize(), 1024u);  // a part does not shrink it
  // In memory the address stays the same after Unlock, so the two pointers can be compared and
  // read. A pointer into a GL mapping is no longer valid then. Byte 17 is still 17, because only
  // the first byte of the part was written.
  if (!UseGLBuffers()) {
    EXPECT_EQ(part, whole + 16);
    EXPECT_EQ(whole[16], 0xAA);
    EXPECT_EQ(whole[17], 17);
  }
  EXPECT_EQ(buffer->Release(), 0u);
}

// A buffer keeps its bytes from one lock to the next, as the game's
// read-backs and partial updates rely on; a discarding lock may lose them.
TEST_P(BufferLockTest, BytesLastUnlockedAreThereAtTheNextLock) {
  if (UseGLBuffers()) QUORVIN_REQUIRE_OPENGL();
  auto* buffer = new VxnDirect3DVertexBuffer8(nullptr, 64, VertexDescription(0x002, 64));
  buffer->AddRef();
  BYTE* data = nullptr;
  ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
  // Starting at 1 keeps zeros out of the data, so fresh zeroed storage cannot pass for kept bytes.
  for (int i = 0; i < 64; ++i) data[i] = static_cast<BYTE>(i + 1);
  ASSERT_EQ(buffer->Unlock(), D3D_OK);
  // A partial write keeps the rest.
  ASSERT_EQ(buffer->Lock(8, 4, &data, D3DLOCK_NOOVERWRITE), D3D_OK);
  std::memset(data, 0xEE, 4);
  ASSERT_EQ(buffer->Unlock(), D3D_OK);
  std::vector<BYTE> expected(64);
  for (int i = 0; i < 64; ++i) expected[i] = static_cast<BYTE>(i + 1);
  // The lock at offset 8 for 4 bytes covers bytes 8 to 11. Bytes 7 and 12 keep their 8 and 13,
  // which would expose a write at the wrong place.
  std::memset(expected.data() + 8, 0xEE, 4);
  // The second pass catches a read-only lock that returns the right bytes once but loses them on
  // Unlock.
  for (int reading = 0; reading < 2; ++reading) {  // reading changes nothing
    ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(std::vector<BYTE>(data, data + 64), expected) << "reading " << reading;
    if (UseGLBuffers()) {
      EXPECT_EQ(MappedAccess(*buffer, GL_ARRAY_BUFFER_ARB), GL_READ_ONLY_ARB);
    }
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
  }
  EXPECT_EQ(buffer->Release(), 0u);
}

TEST_P(BufferLockTest, ReadOnlyLocksMapForReadingAndOthersForWriting) {
  if (!UseGLBuffers()) GTEST_SKIP() << "plain memory has no access mode";
  QUORVIN_REQUIRE_OPENGL();
  auto* indices = new VxnDirect3DIndexBuffer8(nullptr, 32, IndexDescription(32));
  indices->AddRef();
  BYTE* data = nullptr;
  // The read-only flag decides the access, even together with the no-overwrite flag in the last
  // row. The other locks map for writing alone, so code that wants to read back must ask for
  // D3DLOCK_READONLY.
  for (const auto& [flags, access] : {std::pair<DWORD, GLint>{D3DLOCK_READONLY, GL_READ_ONLY_ARB},
                                      {0, GL_WRITE_ONLY_ARB},
                                      {D3DLOCK_DISCARD, GL_WRITE_ONLY_ARB},
                                      {D3DLOCK_NOOVERWRITE | D3DLOCK_READONLY, GL_READ_ONLY_ARB}}) {
    ASSERT_EQ(indices->Lock(0, 0, &data, flags), D3D_OK) << flags;
    EXPECT_EQ(MappedAccess(*indices, GL_ELEMENT_ARRAY_BUFFER_ARB), access) << flags;
    EXPECT_EQ(indices->Unlock(), D3D_OK);
  }
  // Unmapping what is not mapped fails.
  EXPECT_EQ(indices->Unlock(), D3DERR_INVALIDCALL);
  EXPECT_EQ(indices->Release(), 0u);
}

TEST_P(BufferLockTest, RangesOutsideTheBufferAreRefused) {
  if (UseGLBuffers()) QUORVIN_REQUIRE_OPENGL();
  auto* buffer = new VxnDirect3DIndexBuffer8(nullptr, 32, IndexDescription(32));
  buffer->AddRef();
  // The pointer starts non-null to show that a refused lock clears it.
  BYTE* data = reinterpret_cast<BYTE*>(buffer);
  // Offset 32 is the end of the 32 bytes and refused even with size 0, which elsewhere means the
  // rest of the buffer or all of it.
  EXPECT_EQ(buffer->Lock(32, 0, &data, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(data, nullptr);
  // 24 + 9 = 33 is one byte too many, while 24 + 8 = 32 below ends exactly at the limit and is
  // allowed. That lock also shows that refused ones leave the buffer usable.
  EXPECT_EQ(buffer->Lock(24, 9, &data, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(buffer->Lock(0, 0, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(buffer->Lock(24, 8, &data, 0), D3D_OK);
  EXPECT_NE(data, nullptr);
  EXPECT_EQ(buffer->Unlock(), D3D_OK);
  EXPECT_EQ(buffer->Release(), 0u);
}

// Bool runs each test twice, first with false for memory and then with true for GL buffer objects.
INSTANTIATE_TEST_SUITE_P(Storage, BufferLockTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "GLBufferObjects" : "Memory");
                         });

TEST(Direct3DBuffer8, NewVertexDataInMemoryReadsAsZeros) {
  // The zeros are expected of plain memory only, so the test is not part of the fixture that runs
  // with both kinds of storage.
  COpenGLBufferManager::SetShoudlUseVBO(false);
  auto* buffer = new VxnDirect3DVertexBuffer8(nullptr, 48, VertexDescription(0x002, 48));
  buffer->AddRef();
  BYTE* data = nullptr;
  ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(std::vector<BYTE>(data, data + 48), std::vector<BYTE>(48, 0));
  buffer->Unlock();
  buffer->Release();
}

}  // namespace
}  // namespace Vexilon
