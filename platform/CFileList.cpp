/*
 * Lists a folder, and with recursion its subfolders, into one flat list of CFile objects. Each
 * level runs its own File Manager iterator, resolves aliases and appends what the filter keeps,
 * while a stack of directory IDs is shared by all levels.
 */
#include "CFileList.h"

#include <algorithm>
#include <vector>

#include "CFileUtilities.h"

namespace {

constexpr ItemCount kBatchSize = 113;

// Appends the folder's items; `descent` holds the folders being listed
// above this one, so that an alias to one of them is not entered again
// (which would never end).
void AddContents(CFileList& list, CFile const& folder, bool recursive, CFileList::Filter filter, void* userData,
                 std::vector<unsigned long>& descent) {
  if (!folder.DirectoryExists()) return;
  FSRef folderRef;
  folder.GetFSRef(folderRef);
  FSIterator iterator = nullptr;
  if (FSOpenIterator(&folderRef, kFSIterateFlat, &iterator) != noErr) return;
  // Pushed only once the iterator is open, so the early returns above leave the stack balanced.
  descent.push_back(folder.GetDirectoryID());
  std::vector<FSCatalogInfo> infos(kBatchSize);
  std::vector<FSRef> refs(kBatchSize);
  OSErr status = noErr;
  while (status == noErr) {
    ItemCount count = 0;
    status = FSGetCatalogInfoBulk(iterator, kBatchSize, &count, nullptr, kFSCatInfoNodeFlags, infos.data(),
                                  refs.data(), nullptr, nullptr);
    // Runs before the status is tested again, since the final batch can arrive together with the
    // end-of-items error: 250 items may come as 113, 113 and 24.
    for (ItemCount i = 0; i < count; ++i) {
      CFile item(refs[i], nullptr);
      const bool alias = CFileUtilities::ResolveAlias(item);
      // The fetched flags describe the alias file itself, so a resolved target has to be asked
      // instead.
      const bool isFolder = alias ? item.DirectoryExists() : (infos[i].nodeFlags & kFSNodeIsDirectoryMask) != 0;
      // If A holds B and B holds an alias to A, the stack is A, B at the alias: A is appended but
      // not entered.
      const bool entered = isFolder && std::find(descent.begin(), descent.end(), item.GetDirectoryID()) != descent.end();
      if (recursive && isFolder && !entered) AddContents(list, item, true, filter, userData, descent);
      if (filter == nullptr || filter(item, userData)) list.push_back(item);
    }
  }
  descent.pop_back();
  FSCloseIterator(iterator);
}

}  // namespace

CFileList::CFileList() = default;

CFileList::CFileList(CFile const& folder, bool recursive, Filter filter, void* userData) {
  AddDirContents(folder, recursive, filter, userData);
}

CFileList::~CFileList() = default;

void CFileList::AddFile(CFile const& file) { push_back(file); }

void CFileList::AddDirContents(CFile const& folder, bool recursive, Filter filter, void* userData) {
  std::vector<unsigned long> descent;
  AddContents(*this, folder, recursive, filter, userData, descent);
}
