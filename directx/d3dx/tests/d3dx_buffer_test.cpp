// The D3DX buffer through its interface: one zero-filled block, one
// reference count shared by the worker and the interface.
#include <gtest/gtest.h>

#include <cstring>

#include "VxnDirect3DXBuffer.h"

namespace {

using namespace Vexilon;

TEST(D3DXBufferTest, HandsOutAZeroFilledBlockOfItsSize) {
  auto* buffer = new VxnDirect3DXBuffer8(100);
  ID3DXBuffer* face = buffer->Interface();
  EXPECT_EQ(face->AddRef(), 1u);
  ASSERT_EQ(face->GetBufferSize(), 100u);
  auto* bytes = static_cast<unsigned char*>(face->GetBufferPointer());
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes, buffer->VxnDirect3DXBuffer::GetBufferPointer());
  for (int i = 0; i < 100; ++i) ASSERT_EQ(bytes[i], 0) << i;
  std::memset(bytes, 0x5A, 100);  // the whole block is writable
  EXPECT_EQ(buffer->VxnDirect3DXBuffer::AddRef(), 2u);
  EXPECT_EQ(face->Release(), 1u);
  void* object = bytes;
  EXPECT_EQ(face->QueryInterface(GUID_NULL, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(face->Release(), 0u);
}

TEST(D3DXBufferTest, AnEmptyBufferHasNoPointer) {
  auto* buffer = new VxnDirect3DXBuffer8(0);
  ID3DXBuffer* face = buffer->Interface();
  face->AddRef();
  EXPECT_EQ(face->GetBufferSize(), 0u);
  EXPECT_EQ(face->GetBufferPointer(), nullptr);
  EXPECT_EQ(face->Release(), 0u);
}

}  // namespace
