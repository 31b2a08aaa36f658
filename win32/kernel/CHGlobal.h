// A movable memory block of the Global* and Local* calls.
//
// The block's buffer starts with a 16-byte header, the address of the
// owning CHGlobal and the characters "glob", and the caller's bytes follow
// it, so they keep the buffer's 16-byte alignment. The HGLOBAL the calls
// hand out is the address of the caller's bytes, not the object's handle.
// Every call that takes a memory handle accepts that address (also as the
// pointer GlobalLock gives) and the object's own handle alike; the owner of
// an address is looked up in the table of live blocks, so a pointer that is
// no block's is recognised as such and never read.
#pragma once

#include "CHObject.h"
#include "CMemBuffer.h"

class CHGlobal : public CHObject {
 public:
  // An empty block (no caller's bytes) with the header written; without
  // memory for the header it has no data address until SetSize succeeds.
  explicit CHGlobal(std::uint32_t flags);
  ~CHGlobal() override;

  std::size_t GetSize() const;
  // Resizes to `size` caller's bytes, the bytes added zeroed with `zero`; the
  // data address may change. 0, or -108 (the block as it was) when the
  // memory cannot be had.
  OSStatus SetSize(std::size_t size, bool zero);
  std::uint32_t GetFlags() const { return mFlags; }
  std::uint32_t GetLockCount() const { return mLockCount; }
  // One more lock; the data address.
  void* Lock();
  // One lock less; the count never goes below 0.
  void Unlock();
  // The address of the caller's bytes: the HGLOBAL (null while the block
  // has no header).
  void* GetHandle() const;

  // The owner of a handle: null for null; the object when the argument is a
  // live block object's handle or the data address of a live block; null
  // for anything else.
  static CHGlobal* GetObjectA(const void* handleOrAddress);

 private:
  static constexpr std::size_t kHeaderSize = 16;

  void WriteHeader();
  bool HeaderIsIntact() const;
  void Register();
  void Unregister();

  std::uint32_t mFlags;
  CMemBuffer mBuffer;
  std::uint32_t mLockCount = 0;
};
