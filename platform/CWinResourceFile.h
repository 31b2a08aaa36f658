// A Windows PE module (a 32-bit DLL or program) read for its resources.
//
// The file is mapped privately; its headers and resource directory tree
// are converted to the machine's byte order in that copy (never in the
// file), and every resource is listed with its type, name, language, and
// the offset and size of its bytes. Callers find resources by type and name
// and convert the bytes where they lie, with templates of their own.
//
// Every offset in the module is checked against the mapped size: a file
// that is not a module, or whose headers, sections or directory tree reach
// past its end, loop, overlap each other or nest deeper than a resource
// tree does, gives -206 and leaves nothing loaded.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "CFile.h"
#include "CFileMap.h"
#include "CWinResourceID.h"
#include "CWinResourceInfo.h"
#include "WinPEHeaders.h"

class CWinResourceFile {
 public:
  enum : OSStatus {
    kNotAModuleErr = -206,  // not a PE module, no resource directory, or a corrupt one
    kModule64Err = -1858,   // a 64-bit (PE32+) module
  };

  CWinResourceFile();
  CWinResourceFile(CWinResourceFile const&) = delete;
  CWinResourceFile& operator=(CWinResourceFile const&) = delete;
  virtual ~CWinResourceFile();

  // Unloads, then loads the module: 0; the map's status when the file
  // cannot be opened (-43 missing, -54 not openable), -108 when it cannot be
  // mapped, -206, or -1858. After a failure nothing is loaded.
  OSStatus LoadFile(CFile const& file);
  void UnloadFile();

  // The first listed resource of that name and type (names compared
  // ignoring case, any language) is copied out; false, and the output
  // unchanged, when there is none.
  bool GetResourceInfo(CWinResourceID const& id, CWinResourceID const& type, CWinResourceInfo& out) const;
  // The address of the resource's bytes in the loaded copy; null when
  // nothing is loaded or the bytes do not lie inside the file (a resource
  // whose address no section holds).
  void* GetResourceData(CWinResourceInfo const& info) const;
  // Every resource, in the order of the directory tree.
  std::vector<CWinResourceInfo> const& GetResources() const { return mResources; }

 private:
  // Converts and checks the headers and the section table, then lists the
  // resources.
  OSStatus LoadHeaders();
  // Lists the resources from the converted headers.
  OSStatus FindResources(IMAGE_DOS_HEADER* dosHeader, IMAGE_NT_HEADERS* ntHeaders);
  // One directory entry at the level (1 type, 2 name, 3 language): a data
  // entry is listed, a subdirectory walked.
  OSStatus ProcessEntry(IMAGE_NT_HEADERS* ntHeaders, unsigned char* resourceBase, IMAGE_RESOURCE_DIRECTORY_ENTRY* entry,
                        unsigned long level, CWinResourceID& type, CWinResourceID& id, CWinResourceID& language);
  OSStatus ProcessDirectory(IMAGE_NT_HEADERS* ntHeaders, unsigned char* resourceBase, uint64_t offset,
                            unsigned long level, CWinResourceID& type, CWinResourceID& id, CWinResourceID& language);
  OSStatus AddResource(IMAGE_NT_HEADERS* ntHeaders, uint64_t dataEntryOffset, CWinResourceID const& type,
                       CWinResourceID const& id, CWinResourceID const& language);
  // The entry's ID: a number, or the name string it points to.
  OSStatus ConvertDirID(unsigned char* resourceBase, IMAGE_RESOURCE_DIRECTORY_ENTRY* entry, CWinResourceID& id);

  // The directory at the file offset, converted with its entries; null when
  // it does not lie inside the file or overlaps a directory already walked.
  IMAGE_RESOURCE_DIRECTORY* ConvertDirectory(uint64_t offset);
  // The address of `length` bytes at the file offset; null unless they lie
  // inside the mapped file.
  unsigned char* At(uint64_t offset, uint64_t length) const;
  uint64_t OffsetOf(void const* address) const;
  // True the first time a name string or data entry at the file offset is
  // reached: only then is it converted.
  bool FirstVisit(uint64_t offset);
  // The file offset of a relative virtual address: the first section whose
  // extent holds it. False when none does.
  bool FileOffsetOfAddress(IMAGE_NT_HEADERS* ntHeaders, uint32_t address, uint64_t& offset) const;

  CFileMap mMap;
  unsigned char* mBase = nullptr;
  uint64_t mMappedSize = 0;
  std::vector<CWinResourceInfo> mResources;
  // While the tree is walked: the extents (start, end) of the directories
  // walked, and the name strings and data entries already converted.
  std::map<uint64_t, uint64_t> mDirectoryExtents;
  std::set<uint64_t> mConvertedRecords;
};
