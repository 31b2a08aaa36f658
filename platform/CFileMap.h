// Regions of a file in memory: mapped with the system's mmap, or, where the
// mapping functions are missing or not wanted, read whole into one copy
// that every region points into. Regions lie inside the file.
#pragma once

#include <cstddef>
#include <map>

#include "CFile.h"
#include "CMemBuffer.h"

class CFileMap {
 public:
  enum MapUsage {
    kMapReadOnly = 0,
    kMapReadWrite = 1,    // changes are written to the file
    kMapPrivateCopy = 2,  // writable, changes stay in memory
  };

  explicit CFileMap(bool wantMapping);
  virtual ~CFileMap();

  // -43 unless the file exists as a file; with mapping, -54 when it cannot
  // be opened.
  OSStatus Open(CFile const& file, MapUsage usage);
  // The region's address; size 0 is the whole file. Null when the region
  // does not lie inside the file, or cannot be mapped or read.
  void* Map(unsigned long long offset, unsigned long size, MapUsage usage);
  void Unmap(void* address);
  void Close();

  static void InitialiseBSD();

 private:
  struct Region {
    unsigned long length;
    MapUsage usage;
    void* base;  // the page-aligned start that was mapped
    size_t mappedLength;
  };

  OSStatus BSD_Open();
  void RemoveRegion(std::map<void*, Region>::iterator region);

  CFile mFile;
  MapUsage mUsage = kMapReadOnly;
  bool mMapping = false;
  std::map<void*, Region> mRegions;
  CMemBuffer mCopy;
  int mDescriptor = -1;

  static inline bool smInitialised = false;
  static inline bool smAvailable = false;
};
