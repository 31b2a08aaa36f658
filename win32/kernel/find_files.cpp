// Directory search: FindFirstFileA takes a snapshot of a folder's matching
// items, FindNextFileA hands them out one by one.
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CTextUtilities.h"
#include "FileHandle.h"

namespace {

// Serves directory searches from memory. FindFirstFileA splits the pattern into folder and leaf,
// has CollectEntries gather the matches, returns the first and keeps them all in a FindSearch
// whose address is the handle. FindNextFileA moves next along the entries, and FindClose frees the
// record. The set in LiveSearches decides which addresses count as handles, so a search must be
// entered when handed out and taken out before it is deleted. Changes to the folder after the
// first call do not show in a running search.
struct FindSearch {
  size_t next = 0;
  std::vector<WIN32_FIND_DATAA> entries;
};

// The searches handed out and not closed yet.
std::set<FindSearch*>& LiveSearches() {
  // A local static is built on first use, so the set is ready even for a call made while other
  // globals are still being constructed.
  static std::set<FindSearch*> searches;
  return searches;
}

FindSearch* SearchOf(HANDLE find) {
  auto* search = static_cast<FindSearch*>(find);
  // The pointer is only compared until the set knows it, so null, INVALID_HANDLE_VALUE or a handle
  // of another kind is never dereferenced.
  return LiveSearches().count(search) != 0 ? search : nullptr;
}

// Keep this in step with EntryOf: a catalog field read there needs its bit here.
constexpr FSCatalogInfoBitmap kEntryFields =
    Wyndle::kAttributeCatalogFields | kFSCatInfoFinderInfo | kFSCatInfoContentMod | kFSCatInfoDataSizes;

// The name in the path encoding, cut to MAX_PATH - 1 bytes at a character
// boundary.
void CopyName(const CString& name, CHAR (&buffer)[MAX_PATH]) {
  std::string bytes = name.GetUTF8();
  // A name of exactly MAX_PATH bytes is cut too, as the NUL needs a place. Bytes of the form
  // 10xxxxxx continue a UTF-8 character: if the first byte to be dropped is the third of its
  // character, end moves back two and the whole character goes.
  if (bytes.size() >= MAX_PATH) {
    size_t end = MAX_PATH - 1;
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) --end;
    bytes.resize(end);
  }
  std::memcpy(buffer, bytes.c_str(), bytes.size() + 1);
}

WIN32_FIND_DATAA EntryOf(const FSCatalogInfo& info, const CString& name) {
  WIN32_FIND_DATAA entry{};
  entry.dwFileAttributes = Wyndle::AttributesOfCatalogInfo(info);
  // The high part must be widened before the shift, since shifting an int by 32 is undefined. High
  // 1 and low 5 give 4294967301 seconds.
  const std::int64_t seconds =
      (static_cast<std::int64_t>(info.contentModDate.highSeconds) << 32) | info.contentModDate.lowSeconds;
  Wyndle::MacSecondsToFileTime(seconds, entry.ftLastWriteTime);
  // Only the modification date is fetched, so it stands for all three times.
  entry.ftCreationTime = entry.ftLastAccessTime = entry.ftLastWriteTime;
  // A file of 5368709120 bytes gives high 1 and low 1073741824.
  entry.nFileSizeHigh = static_cast<DWORD>(info.dataLogicalSize >> 32);
  entry.nFileSizeLow = static_cast<DWORD>(info.dataLogicalSize);
  CopyName(name, entry.cFileName);
  // Type and creator exist only in a FileInfo; in a folder's record the same bytes mean something
  // else, so both fields stay 0 there.
  if ((info.nodeFlags & kFSNodeIsDirectoryMask) == 0) {
    FileInfo finder{};
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    entry.macFileType = finder.fileType;
    entry.macFileCreator = finder.fileCreator;
  }
  entry.macFinderFlags = Wyndle::FinderFlagsOf(info);
  return entry;
}

bool Matches(const CString& leaf, const CString& name) {
  // On Windows *.* also finds names without a dot, such as README, which the pattern taken
  // literally would miss.
  return leaf == CString("*.*") || CTextUtilities::MatchPattern(leaf, name, false);
}

// The folder's matching items in catalog order: 0 or the error.
OSStatus CollectEntries(const CFile& folder, const CString& leaf, std::vector<WIN32_FIND_DATAA>& entries) {
  if (!folder.DirectoryExists()) return fnfErr;
  FSRef ref;
  folder.GetFSRef(ref);
  FSIterator iterator = nullptr;
  OSStatus result = FSOpenIterator(&ref, kFSIterateFlat, &iterator);
  while (result == noErr) {
    ItemCount count = 0;
    FSCatalogInfo info{};
    HFSUniStr255 name{};
    // One item is asked for each turn, and any status but noErr ends the loop. The normal way out
    // is errFSNoMoreItems, which the return turns into success; count tells whether this turn
    // brought an item.
    result = FSGetCatalogInfoBulk(iterator, 1, &count, nullptr, kEntryFields, &info, nullptr, nullptr, &name);
    // The last item comes with the end of the listing.
    if ((result == noErr || result == errFSNoMoreItems) && count == 1 && Matches(leaf, CString(name))) {
      entries.push_back(EntryOf(info, CString(name)));
    }
  }
  if (iterator != nullptr) FSCloseIterator(iterator);
  return result == errFSNoMoreItems ? OSStatus{noErr} : result;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  if (pattern == nullptr || *pattern == '\0' || data == nullptr) {
    SetLastError(static_cast<DWORD>(bdNamErr));
    return INVALID_HANDLE_VALUE;
  }
  const std::string path = CMacFilePath(CString(pattern), CMacFilePath::kLibraryDefault).GetPath().GetUTF8();
  // The last colon parts folder from leaf: Disk:Docs:*.txt gives Disk:Docs: and *.txt. Without a
  // colon the whole text is the leaf, sought in the current folder.
  const size_t colon = path.rfind(':');
  const CString leaf(colon == std::string::npos ? path.c_str() : path.c_str() + colon + 1, -1, kCFStringEncodingUTF8);
  const CString folderPath = colon == std::string::npos
                                 ? Wyndle::CurrentFolderPath()
                                 : CString(path.substr(0, colon + 1).c_str(), -1, kCFStringEncodingUTF8);
  auto search = std::make_unique<FindSearch>();
  const OSStatus result = CollectEntries(CFile(folderPath, kCFURLHFSPathStyle), leaf, search->entries);
  if (result != noErr || search->entries.empty()) {
    SetLastError(static_cast<DWORD>(result));
    return INVALID_HANDLE_VALUE;
  }
  *data = search->entries[0];
  search->next = 1;
  // Registered while the unique_ptr still owns the search, so it is freed if the insertion throws;
  // after release, FindClose has to free it.
  LiveSearches().insert(search.get());
  return search.release();
}

BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data) {
  FindSearch* search = SearchOf(find);
  // A search that has run out gives FALSE but stays registered until FindClose.
  if (search == nullptr || data == nullptr || search->next >= search->entries.size()) return FALSE;
  *data = search->entries[search->next++];
  return TRUE;
}

BOOL FindClose(HANDLE find) {
  FindSearch* search = SearchOf(find);
  if (search == nullptr) return FALSE;
  LiveSearches().erase(search);
  delete search;
  return TRUE;
}
