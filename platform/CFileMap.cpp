/*
 * Gives callers memory addresses for parts of a file, through mmap when it is wanted and
 * available, otherwise from a copy of the data held in mCopy. Open sets the file and, when
 * mapping, the descriptor. Map records a region under the address it returns, and Unmap and Close
 * use that record to undo it. The looked-up system functions are shared by all objects.
 */
#include "CFileMap.h"

#include "CFileUtilities.h"
#include "BSDFunctions.h"
#include "CSystemUtilities.h"

namespace {

// Mappings start at a multiple of this, which every page size divides.
constexpr unsigned long long kMapAlignment = 65536;
constexpr int kReadOnly = 0;
constexpr int kReadWrite = 2;
// Opens without waiting: a named pipe is then refused when it is mapped,
// instead of hanging the open until a writer comes.
constexpr int kNonBlocking = 4;
constexpr int kProtectRead = 1;
constexpr int kProtectReadWrite = 3;
void* const kMapFailed = reinterpret_cast<void*>(-1);

BSDOpenFunction gOpen = nullptr;
BSDCloseFunction gClose = nullptr;
BSDMmapFunction gMmap = nullptr;
BSDMunmapFunction gMunmap = nullptr;
BSDMsyncFunction gMsync = nullptr;

template <class Function>
void LookUp(Function& function, const char* name) {
  function = reinterpret_cast<Function>(CSystemUtilities::GetFrameworkFunction(CString("System.framework"), CString(name)));
}

}  // namespace

void CFileMap::InitialiseBSD() {
  LookUp(gOpen, "open");
  LookUp(gClose, "close");
  LookUp(gMmap, "mmap");
  LookUp(gMunmap, "munmap");
  LookUp(gMsync, "msync");
  // Set even when a lookup failed, so the search is not repeated; a single missing function puts
  // every object on the copy path.
  smInitialised = true;
  smAvailable = gOpen != nullptr && gClose != nullptr && gMmap != nullptr && gMunmap != nullptr && gMsync != nullptr;
}

CFileMap::CFileMap(bool wantMapping) {
  if (!smInitialised) InitialiseBSD();
  mMapping = wantMapping && smAvailable;
}

CFileMap::~CFileMap() { Close(); }

OSStatus CFileMap::Open(CFile const& file, MapUsage usage) {
  if (!file.FileExists()) return fnfErr;
  // A named pipe holds no bytes to map, and its data fork does not open.
  CFile probe(file);
  if (probe.OpenFork(kDataFork, fsRdPerm, false) == -1) return permErr;
  probe.CloseFork(kDataFork);
  // Comes after the checks, so a file they refuse leaves the previous one open with its regions.
  Close();
  mFile = file;
  mUsage = usage;
  return mMapping ? BSD_Open() : OSStatus{noErr};
}

OSStatus CFileMap::BSD_Open() {
  const CString path = mFile.GetFullPath(kCFURLPOSIXPathStyle);
  if (path.IsEmpty()) return fnfErr;
  // Only kMapReadWrite asks for a writable descriptor: its flags are 2 | 4 = 6, those of any other
  // usage 0 | 4 = 4.
  mDescriptor = gOpen(path.GetUTF8(), (mUsage == kMapReadWrite ? kReadWrite : kReadOnly) | kNonBlocking, 0);
  return mDescriptor < 0 ? OSStatus{permErr} : OSStatus{noErr};
}

void* CFileMap::Map(unsigned long long offset, unsigned long size, MapUsage usage) {
  const long long fileSize = mFile.GetForkSize(kDataFork);
  // Size 0 means the whole file, which the check below accepts only at offset 0. That check
  // subtracts the offset instead of adding the size to it, so a large sum cannot wrap round.
  if (size == 0) size = static_cast<unsigned long>(fileSize);
  // A region must lie inside the file: bytes beyond its end are not there
  // to read.
  if (size == 0 || offset > static_cast<unsigned long long>(fileSize) ||
      size > static_cast<unsigned long long>(fileSize) - offset) {
    return nullptr;
  }
  void* address = nullptr;
  Region region{size, usage, nullptr, 0};
  if (mMapping) {
    // mmap needs an aligned start, so the mapping begins earlier and the address is moved forward:
    // offset 70000 with size 100 maps 4564 bytes from 65536 and returns base + 4464.
    const unsigned long long start = offset - offset % kMapAlignment;
    region.mappedLength = static_cast<size_t>(size + (offset - start));
    const int protection = usage == kMapReadOnly ? kProtectRead : kProtectReadWrite;
    const int flags = usage == kMapReadOnly ? 0 : usage == kMapReadWrite ? 1 : 2;
    region.base = gMmap(nullptr, region.mappedLength, protection, flags, mDescriptor, static_cast<int64_t>(start));
    if (region.base == kMapFailed) return nullptr;
    address = static_cast<char*>(region.base) + (offset - start);
  } else {
    // The first region reads the file into the copy, and later ones share it until the last region
    // is removed.
    if (mCopy.GetBufferSize() == 0) CFileUtilities::ReadData(mFile, mCopy);
    if (mCopy.GetBufferSize() == 0 || offset + size > mCopy.GetBufferSize()) return nullptr;
    address = mCopy.GetBufferData(static_cast<UInt32>(offset));
  }
  mRegions[address] = region;
  return address;
}

void CFileMap::Unmap(void* address) {
  const auto found = mRegions.find(address);
  if (found != mRegions.end()) RemoveRegion(found);
}

void CFileMap::RemoveRegion(std::map<void*, Region>::iterator region) {
  if (mMapping) {
    // Uses the base and mapped length, since the caller's address may lie inside the mapping. The
    // flush has to come first, while the pages are still mapped.
    if (region->second.usage == kMapReadWrite) gMsync(region->second.base, region->second.mappedLength, 0);
    gMunmap(region->second.base, region->second.mappedLength);
  } else if (mRegions.size() == 1) {
    mCopy.SetBufferSize(0, false);
  }
  mRegions.erase(region);
}

void CFileMap::Close() {
  while (!mRegions.empty()) RemoveRegion(mRegions.begin());
  // A copy can exist without a region, when Map read it and then refused the range.
  if (!mMapping) mCopy.SetBufferSize(0, false);
  if (mMapping && mDescriptor >= 0) gClose(mDescriptor);
  mDescriptor = -1;
}
