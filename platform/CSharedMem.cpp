/*
 * Counts the owners of one heap block in a separate record: copying adds a share, Deallocate drops
 * one, and the last drop frees both block and record.
 */
#include "CSharedMem.h"

#include <cstdlib>
#include <new>

CSharedMem::CSharedMem(unsigned long size) {
  if (size != 0) Allocate(size);
}

CSharedMem::CSharedMem(const CSharedMem& other) { *this = other; }

CSharedMem::~CSharedMem() { Deallocate(); }

CSharedMem& CSharedMem::operator=(const CSharedMem& other) {
  // Without this test, the last owner would free the block before sharing it.
  if (&other == this) return *this;
  Deallocate();
  if (other.mShare != nullptr) {
    mShare = other.mShare;
    mSize = other.mSize;
    ++mShare->shareCount;
  }
  return *this;
}

void CSharedMem::Allocate(unsigned long size) {
  Deallocate();
  // malloc(0) may return null, which would look like a failure.
  void* data = std::malloc(size != 0 ? size : 1);
  auto* share = new (std::nothrow) ShareRecord{1, data};
  if (data == nullptr || share == nullptr) {
    std::free(data);
    delete share;
    return;
  }
  mShare = share;
  mSize = static_cast<std::uint32_t>(size);
}

void CSharedMem::Deallocate() {
  if (mShare == nullptr) return;
  if (--mShare->shareCount < 1) {
    std::free(mShare->data);
    delete mShare;
  }
  mShare = nullptr;
  mSize = 0;
}

void* CSharedMem::GetBufferData() const { return mShare != nullptr ? mShare->data : nullptr; }
