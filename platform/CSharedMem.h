// A heap block shared by several owners: copies share the block, which is
// freed with its last share.
#pragma once

#include <cstdint>

class CSharedMem {
 public:
  // Size 0 holds nothing; otherwise a new block of that many bytes (its
  // contents not set), or nothing when the memory cannot be had.
  explicit CSharedMem(unsigned long size = 0);
  CSharedMem(const CSharedMem& other);  // shares the other's block
  virtual ~CSharedMem();

  // Gives up the object's own share first, then shares the other's block;
  // assigning an object to itself changes nothing.
  CSharedMem& operator=(const CSharedMem& other);

  // Gives up the object's share, then gives it a new block of its own.
  void Allocate(unsigned long size);
  void Deallocate();
  void* GetBufferData() const;
  unsigned long GetBufferSize() const { return mSize; }

 private:
  struct ShareRecord {
    std::int32_t shareCount;
    void* data;
  };

  ShareRecord* mShare = nullptr;
  std::uint32_t mSize = 0;
};
