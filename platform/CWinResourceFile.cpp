/*
 * Lists the resources of a 32-bit Windows module by mapping the file and walking its resource tree
 * in memory. LoadFile starts a chain: LoadHeaders checks the signatures and the section table,
 * FindResources locates the tree, and ProcessDirectory and ProcessEntry recurse until AddResource
 * records a leaf. Records are converted to the host's byte order in place, so a record has to be
 * bounds-checked through At first and converted only once. A failure anywhere in the chain unloads
 * everything, so a module is listed whole or not at all.
 */
#include "CWinResourceFile.h"

#include <cstring>
#include <iterator>

namespace {

constexpr unsigned char kDosSignature[2] = {'M', 'Z'};
constexpr unsigned char kNTSignature[4] = {'P', 'E', 0, 0};
// A resource tree has three levels (type, name, language); deeper ones are
// allowed up to this level and take no ID.
constexpr unsigned long kIDLevels = 3;
constexpr unsigned long kDeepestLevel = 8;
// The offset of a resource whose address no section holds: its data
// address is null.
constexpr uint32_t kNoResourceOffset = 0xFFFFFFFF;

// The bytes of a name string of that many units, its length included.
uint64_t NameStringSize(uint64_t length) { return sizeof(uint16_t) * (1 + length); }

}  // namespace

CWinResourceFile::CWinResourceFile() : mMap(true) {}

CWinResourceFile::~CWinResourceFile() { UnloadFile(); }

// Also the first step of LoadFile and its way out on failure. Addresses from GetResourceData lead
// into the mapping, so they must not be kept past this call.
void CWinResourceFile::UnloadFile() {
  mMap.Close();
  mBase = nullptr;
  mMappedSize = 0;
  mResources.clear();
  mDirectoryExtents.clear();
  mConvertedRecords.clear();
}

OSStatus CWinResourceFile::LoadFile(CFile const& file) {
  UnloadFile();
  OSStatus status = mMap.Open(file, CFileMap::kMapPrivateCopy);
  if (status == noErr) {
    const long long size = CFile(file).GetForkSize(kDataFork);
    // LoadHeaders converts a whole DOS header without a bounds check of its own, so a shorter file
    // has to be turned away here.
    if (size < static_cast<long long>(sizeof(IMAGE_DOS_HEADER))) {
      status = kNotAModuleErr;
    } else {
      mBase = static_cast<unsigned char*>(mMap.Map(0, static_cast<unsigned long>(size), CFileMap::kMapPrivateCopy));
      mMappedSize = static_cast<uint64_t>(size);
      status = mBase == nullptr ? OSStatus{memFullErr} : LoadHeaders();
    }
  }
  // Both sets serve only the tree walk; the resources found stay in mResources.
  mDirectoryExtents.clear();
  mConvertedRecords.clear();
  // A walk that fails halfway has already added resources; unloading drops them too.
  if (status != noErr) UnloadFile();
  return status;
}

OSStatus CWinResourceFile::LoadHeaders() {
  CByteSwap::ApplyTemplate(mBase, IMAGE_DOS_HEADER_ByteSwapFunc, 1, 0);
  auto* dosHeader = reinterpret_cast<IMAGE_DOS_HEADER*>(mBase);
  if (std::memcmp(dosHeader->e_magic, kDosSignature, sizeof(kDosSignature)) != 0) return kNotAModuleErr;

  // The DOS header gives the offset of the NT headers, and that value comes from the file, so it
  // is checked before anything there is converted.
  unsigned char* const ntAddress = At(dosHeader->e_lfanew, sizeof(IMAGE_NT_HEADERS));
  if (ntAddress == nullptr) return kNotAModuleErr;
  CByteSwap::ApplyTemplate(ntAddress, IMAGE_NT_HEADERS32_ByteSwapFunc, 1, 0);
  auto* ntHeaders = reinterpret_cast<IMAGE_NT_HEADERS*>(ntAddress);
  if (std::memcmp(ntHeaders->Signature, kNTSignature, sizeof(kNTSignature)) != 0) return kNotAModuleErr;
  // The 64-bit optional header is laid out differently, so the data directory read in
  // FindResources would be found at the wrong place.
  if (ntHeaders->OptionalHeader.Magic == kImageOptionalHeader64Magic) return kModule64Err;

  // The section table follows the optional header, whose size the file states itself. The sum is
  // made in 64 bits so that a large e_lfanew cannot wrap round to a small offset.
  const uint64_t sectionsOffset =
      uint64_t{dosHeader->e_lfanew} + kImageSectionTableOffset + ntHeaders->FileHeader.SizeOfOptionalHeader;
  const uint16_t sectionCount = ntHeaders->FileHeader.NumberOfSections;
  unsigned char* const sections = At(sectionsOffset, uint64_t{sectionCount} * sizeof(IMAGE_SECTION_HEADER));
  if (sections == nullptr) return kNotAModuleErr;
  // FileOffsetOfAddress reads these headers, so they must be converted before FindResources runs.
  CByteSwap::ApplyTemplate(sections, IMAGE_SECTION_HEADER_ByteSwapFunc, sectionCount, 0);
  return FindResources(dosHeader, ntHeaders);
}

OSStatus CWinResourceFile::FindResources(IMAGE_DOS_HEADER*, IMAGE_NT_HEADERS* ntHeaders) {
  const uint32_t address = ntHeaders->OptionalHeader.DataDirectory[kImageDirectoryEntryResource].VirtualAddress;
  uint64_t offset = 0;
  if (address == 0 || !FileOffsetOfAddress(ntHeaders, address, offset)) return kNotAModuleErr;
  // A length of 0 tests only that the tree starts within the file; ConvertDirectory checks the
  // extent of each directory.
  unsigned char* const resourceBase = At(offset, 0);
  if (resourceBase == nullptr) return kNotAModuleErr;
  CWinResourceID type, id, language;
  return ProcessDirectory(ntHeaders, resourceBase, offset, 1, type, id, language);
}

OSStatus CWinResourceFile::ProcessDirectory(IMAGE_NT_HEADERS* ntHeaders, unsigned char* resourceBase, uint64_t offset,
                                            unsigned long level, CWinResourceID& type, CWinResourceID& id,
                                            CWinResourceID& language) {
  // Bounds the recursion even when the nested directories do not overlap.
  if (level > kDeepestLevel) return kNotAModuleErr;
  IMAGE_RESOURCE_DIRECTORY* const directory = ConvertDirectory(offset);
  if (directory == nullptr) return kNotAModuleErr;
  // The entries follow the header directly, and ConvertDirectory has already checked that all of
  // them lie in the file.
  auto* entry = reinterpret_cast<IMAGE_RESOURCE_DIRECTORY_ENTRY*>(directory + 1);
  const unsigned long count = directory->NumberOfNamedEntries + directory->NumberOfIdEntries;
  OSStatus status = noErr;
  for (unsigned long i = 0; i < count && status == noErr; ++i, ++entry) {
    status = ProcessEntry(ntHeaders, resourceBase, entry, level, type, id, language);
  }
  return status;
}

OSStatus CWinResourceFile::ProcessEntry(IMAGE_NT_HEADERS* ntHeaders, unsigned char* resourceBase,
                                        IMAGE_RESOURCE_DIRECTORY_ENTRY* entry, unsigned long level,
                                        CWinResourceID& type, CWinResourceID& id, CWinResourceID& language) {
  if (level <= kIDLevels) {
    // The level picks the ID to fill: 1 the type, 2 the name, 3 the language. The three are shared
    // down the recursion by reference, so a leaf sees the values set by the entries above it.
    CWinResourceID* const ids[kIDLevels] = {&type, &id, &language};
    const OSStatus status = ConvertDirID(resourceBase, entry, *ids[level - 1]);
    if (status != noErr) return status;
  }
  // The high bit tells a subdirectory from a leaf, and the other bits are an offset from the start
  // of the tree: 0x80000030 is a directory at 0x30, while 0x00000030 is a data entry there.
  const uint64_t target = OffsetOf(resourceBase) + (entry->OffsetToData & ~kImageResourceHighBit);
  if ((entry->OffsetToData & kImageResourceHighBit) == 0) return AddResource(ntHeaders, target, type, id, language);
  return ProcessDirectory(ntHeaders, resourceBase, target, level + 1, type, id, language);
}

OSStatus CWinResourceFile::AddResource(IMAGE_NT_HEADERS* ntHeaders, uint64_t dataEntryOffset,
                                       CWinResourceID const& type, CWinResourceID const& id,
                                       CWinResourceID const& language) {
  auto* const dataEntry = reinterpret_cast<IMAGE_RESOURCE_DATA_ENTRY*>(At(dataEntryOffset, sizeof(IMAGE_RESOURCE_DATA_ENTRY)));
  if (dataEntry == nullptr) return kNotAModuleErr;
  // Several entries may lead to the same data entry; swapping its bytes a second time would undo
  // the conversion.
  if (FirstVisit(dataEntryOffset)) CByteSwap::ApplyTemplate(dataEntry, IMAGE_RESOURCE_DATA_ENTRY_ByteSwapFunc, 1, 0);
  uint64_t offset = kNoResourceOffset;
  // Unlike the offsets within the tree, this is an address in the loaded image, so it has to be
  // translated through the sections. If no section holds it, the resource is still listed, with
  // kNoResourceOffset.
  if (FileOffsetOfAddress(ntHeaders, dataEntry->OffsetToData, offset)) {
    // Bytes that a section claims must be in the file.
    if (At(offset, dataEntry->Size) == nullptr || offset >= kNoResourceOffset) return kNotAModuleErr;
  }
  CWinResourceInfo& info = mResources.emplace_back();
  info.SetType(type);
  info.SetID(id);
  info.SetLanguage(language);
  info.SetOffset(static_cast<uint32_t>(offset));
  info.SetSize(dataEntry->Size);
  return noErr;
}

OSStatus CWinResourceFile::ConvertDirID(unsigned char* resourceBase, IMAGE_RESOURCE_DIRECTORY_ENTRY* entry,
                                        CWinResourceID& id) {
  // With the high bit clear the field is itself the numeric ID; otherwise the rest is the offset,
  // from the start of the tree, of a counted string.
  if ((entry->Name & kImageResourceHighBit) == 0) {
    id.SetID(static_cast<unsigned long>(entry->Name));
    return noErr;
  }
  const uint64_t offset = OffsetOf(resourceBase) + (entry->Name & ~kImageResourceHighBit);
  unsigned char* const name = At(offset, sizeof(uint16_t));
  if (name == nullptr) return kNotAModuleErr;
  if (FirstVisit(offset)) {
    // The length is still in file order here, and the whole string must be in the file before the
    // template runs over it.
    if (At(offset, NameStringSize(CByteSwap::LoadLittle16(name))) == nullptr) return kNotAModuleErr;
    CByteSwap::ApplyTemplate(name, IMAGE_RESOURCE_DIR_STRING_U_ByteSwapFunc, 1, 0);
  }
  uint16_t length = 0;
  std::memcpy(&length, name, sizeof(length));
  // Checked again: a record converted over the same bytes may have changed
  // the length.
  if (At(offset, NameStringSize(length)) == nullptr) return kNotAModuleErr;
  // The units may lie at an odd address: copied out before they are read.
  std::vector<unsigned short> units(length);
  if (length > 0) std::memcpy(units.data(), name + sizeof(uint16_t), sizeof(uint16_t) * length);
  id.SetID(CString(units.data(), static_cast<long>(length)));
  return noErr;
}

IMAGE_RESOURCE_DIRECTORY* CWinResourceFile::ConvertDirectory(uint64_t offset) {
  unsigned char* const header = At(offset, sizeof(IMAGE_RESOURCE_DIRECTORY));
  if (header == nullptr) return nullptr;
  // The counts as the template will read them.
  const uint64_t entryCount = uint64_t{CByteSwap::LoadLittle16(header + offsetof(IMAGE_RESOURCE_DIRECTORY, NumberOfNamedEntries))} +
                              CByteSwap::LoadLittle16(header + offsetof(IMAGE_RESOURCE_DIRECTORY, NumberOfIdEntries));
  const uint64_t length = sizeof(IMAGE_RESOURCE_DIRECTORY) + entryCount * sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY);
  if (At(offset, length) == nullptr) return nullptr;
  // A directory that overlaps one already walked closes a loop or shares a
  // subtree: neither is in a sound module.
  const uint64_t end = offset + length;
  // The stored extents never overlap one another, so checking the nearest neighbour on each side
  // is enough. With 100 to 132 stored, a directory at 120 is refused because 132 is above 120,
  // while one at 132 is accepted.
  const auto next = mDirectoryExtents.lower_bound(offset);
  if (next != mDirectoryExtents.end() && next->first < end) return nullptr;
  if (next != mDirectoryExtents.begin() && std::prev(next)->second > offset) return nullptr;
  mDirectoryExtents.emplace(offset, end);
  CByteSwap::ApplyTemplate(header, IMAGE_RESOURCE_DIRECTORY_ByteSwapFunc, 1, 0);
  return reinterpret_cast<IMAGE_RESOURCE_DIRECTORY*>(header);
}

// True only the first time an offset is seen since the set was last cleared; the caller must then
// convert the record.
bool CWinResourceFile::FirstVisit(uint64_t offset) { return mConvertedRecords.insert(offset).second; }

bool CWinResourceFile::FileOffsetOfAddress(IMAGE_NT_HEADERS* ntHeaders, uint32_t address, uint64_t& offset) const {
  auto* section = reinterpret_cast<IMAGE_SECTION_HEADER*>(reinterpret_cast<unsigned char*>(ntHeaders) +
                                                           kImageSectionTableOffset +
                                                           ntHeaders->FileHeader.SizeOfOptionalHeader);
  for (unsigned i = 0; i < ntHeaders->FileHeader.NumberOfSections; ++i, ++section) {
    // A section that states no virtual size is measured by its raw size instead.
    const uint64_t extent = section->VirtualSize != 0 ? section->VirtualSize : section->SizeOfRawData;
    if (section->VirtualAddress <= address && address < section->VirtualAddress + extent) {
      // With a section at address 0x3000 whose data starts at 0x800 in the file, address 0x3010
      // becomes offset 0x810.
      offset = uint64_t{address} - section->VirtualAddress + section->PointerToRawData;
      return true;
    }
  }
  return false;
}

unsigned char* CWinResourceFile::At(uint64_t offset, uint64_t length) const {
  // The offset is tested first so that the subtraction cannot wrap. In a mapping of 100 bytes,
  // offset 90 with length 20 fails because only 10 remain, while offset 100 with length 0 passes.
  if (mBase == nullptr || offset > mMappedSize || length > mMappedSize - offset) return nullptr;
  return mBase + offset;
}

uint64_t CWinResourceFile::OffsetOf(void const* address) const {
  return static_cast<uint64_t>(static_cast<unsigned char const*>(address) - mBase);
}

// Takes the first match in tree order and ignores the language, so of several translations the one
// listed first is returned. When nothing matches, out is left as it was.
bool CWinResourceFile::GetResourceInfo(CWinResourceID const& id, CWinResourceID const& type,
                                       CWinResourceInfo& out) const {
  for (const CWinResourceInfo& info : mResources) {
    if (info.GetID() == id && info.GetType() == type) {
      out = info;
      return true;
    }
  }
  return false;
}

void* CWinResourceFile::GetResourceData(CWinResourceInfo const& info) const {
  return At(info.GetOffset(), info.GetSize());
}
