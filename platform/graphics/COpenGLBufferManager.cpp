/*
 * Creates vertex and index buffers, as OpenGL buffer objects where they are in use and as plain
 * ones otherwise, and hands out entries from three pools. A pool is split into lists by entry
 * size, plus a last list for larger sizes. Each list grows to a ring size and then reuses its
 * oldest entry without an owner, which moves to the back. Callers claim an entry by setting its
 * owner; until then it counts as free.
 */
#include <new>

#include "COpenGLBufferObject.h"
#include "COpenGLUtilities.h"

namespace {

// The entry sizes of lists 0 … 9 (there is no 8 K class).
constexpr std::uint32_t kSizeClasses[] = {256, 512, 1024, 2048, 4096, 16384, 32768, 65536, 131072, 262144};

}  // namespace

void COpenGLBufferManager::InitShoudlUseVBO() {
  if (mInitialized) return;
  mShouldUseVBO = COpenGLUtilities::HaveExtension(CString("GL_ARB_vertex_buffer_object"));
  mInitialized = true;
}

void COpenGLBufferManager::SetShoudlUseVBO(bool use) {
  // Running the detection first marks it as done, so that a later call cannot overwrite the choice
  // made here.
  InitShoudlUseVBO();
  mShouldUseVBO = use;
}

COpenGLBufferObject* COpenGLBufferManager::NewVertexBuffer(unsigned long) {
  InitShoudlUseVBO();
  // The caller owns the new buffer; null means there was no memory for it.
  if (mShouldUseVBO) return new (std::nothrow) COpenGLVBO;
  return new (std::nothrow) COpenGLBufferObject;
}

COpenGLBufferObject* COpenGLBufferManager::NewIndexBuffer(unsigned long) {
  InitShoudlUseVBO();
  if (mShouldUseVBO) return new (std::nothrow) COpenGLIBO;
  return new (std::nothrow) COpenGLBufferObject;
}

COpenGLBufferObject* COpenGLBufferManager::GetSequentialIndexBuffer(unsigned long first, unsigned long count) {
  // The indices run from 0, not from first, so that the wanted range lies inside: first 4 and
  // count 6 make 10 indices. At two bytes each, 20 bytes are mapped below.
  const unsigned long total = first + count;
  COpenGLBufferObject* buffer = NewIndexBuffer(total);
  if (buffer == nullptr) return nullptr;
  buffer->SetBufferSizeInitSequential(0, total);
  buffer->Map(GL_READ_ONLY_ARB, 0, 2 * total);
  buffer->Unmap();
  return buffer;
}

int COpenGLBufferManager::SizeClassList(unsigned long size) {
  // A size equal to a class still fits it: 256 goes to list 0 and 257 to list 1. 5000 is over 4096
  // and goes to list 5, of 16384 bytes. Sizes over 262144 end in the last list.
  int list = 0;
  while (list < kPoolLists - 1 && size > kSizeClasses[list]) ++list;
  return list;
}

unsigned long COpenGLBufferManager::SizeClassEntrySize(unsigned long size) {
  const int list = SizeClassList(size);
  // The last list has no fixed class, so its entries have exactly the size asked for.
  return list < kPoolLists - 1 ? kSizeClasses[list] : size;
}

GLBufferInfo* COpenGLBufferManager::GetGLVertexBufferInfoForSize(unsigned long size) {
  return EntryForSize(mGLVertexBufferInfoList, kVertexRingSize, size);
}

GLBufferInfo* COpenGLBufferManager::GetGLIndexBufferInfoForSize(unsigned long size) {
  return EntryForSize(mGLIndexBufferInfoList, kIndexRingSize, size);
}

GLBufferInfo* COpenGLBufferManager::GetGLSequentialIndexBufferInfoForSize(unsigned long size) {
  return EntryForSize(mGLSequentialIndexBufferInfoList, kSequentialIndexRingSize, size);
}

GLBufferInfo* COpenGLBufferManager::EntryForSize(Pool& pool, unsigned long ringSize, unsigned long size) {
  // Entries keep their size in 32 bits, so a larger request is refused rather than cut short.
  if (size == 0 || size > UINT32_MAX) return nullptr;
  const int listIndex = SizeClassList(size);
  auto& list = pool[listIndex];
  if (listIndex == kPoolLists - 1) return LargeEntryForSize(list, ringSize, size);
  // Below the ring size a new entry is made even if a free one exists. When all entries have
  // owners the list grows past the ring size.
  if (list.size() >= ringSize) {
    // The oldest entry that no buffer object names any more.
    for (auto entry = list.begin(); entry != list.end(); ++entry) {
      if ((*entry)->owner != nullptr) continue;
      // Splicing moves the node itself, so pointers to the entry stay valid and the front of the
      // list stays the one handed out longest ago.
      list.splice(list.end(), list, entry);
      return list.back().get();
    }
  }
  auto* created = new (std::nothrow) GLBufferInfo{0, kSizeClasses[listIndex], nullptr, false};
  if (created == nullptr) return nullptr;
  list.emplace_back(created);
  return created;
}

GLBufferInfo* COpenGLBufferManager::LargeEntryForSize(std::list<std::unique_ptr<GLBufferInfo>>& list,
                                                      unsigned long ringSize, unsigned long size) {
  if (list.size() >= ringSize) {
    auto reusable = list.end();
    for (auto entry = list.begin(); entry != list.end(); ++entry) {
      if ((*entry)->owner != nullptr) continue;
      // A free entry of the same size wins over an older one of another size, because it can be
      // used without changing its size.
      if ((*entry)->size == size) {
        reusable = entry;
        break;
      }
      // Without an entry of the size, the oldest free one is given the new
      // size, so that the list stays at the ring size.
      if (reusable == list.end()) reusable = entry;
    }
    if (reusable != list.end()) {
      GLBufferInfo& entry = **reusable;
      if (entry.size != size) {
        entry.size = static_cast<std::uint32_t>(size);
        // Marks that the size no longer is the one the entry had before; an entry of matching size
        // does not get the mark here.
        entry.storageStale = true;
      }
      list.splice(list.end(), list, reusable);
      return &entry;
    }
  }
  auto* created = new (std::nothrow) GLBufferInfo{0, static_cast<std::uint32_t>(size), nullptr, false};
  if (created == nullptr) return nullptr;
  list.emplace_back(created);
  return created;
}

void COpenGLBufferManager::ForgetPools() {
  for (Pool* pool : {&mGLVertexBufferInfoList, &mGLIndexBufferInfoList, &mGLSequentialIndexBufferInfoList}) {
    // Entries are destroyed even if they have owners, so pointers handed out earlier must not be
    // used after this.
    for (auto& list : *pool) list.clear();
  }
}
