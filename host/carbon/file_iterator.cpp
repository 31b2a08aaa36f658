// Folder listings in name order.
#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "file_nodes.h"
#include "file_paths.h"

// Lists a folder from a snapshot: opening reads all entry names at once and sorts them, and each
// bulk call hands out the next batch from where `next` stopped. Details are looked up only at that
// moment, so an entry deleted in between is passed over and a new one does not appear. The caller
// owns the iterator until FSCloseIterator frees it.
struct OpaqueFSIterator {
  std::string folder;
  std::vector<std::string> names;
  size_t next = 0;
};

namespace {

// Names in the order of the catalog: ignoring case first, then by bytes.
bool ListedBefore(const std::string& a, const std::string& b) {
  // The byte comparison settles names that differ only in case, so the order is definite: "a"
  // comes before "B", and "A" before "a".
  const int folded = strcasecmp(a.c_str(), b.c_str());
  return folded != 0 ? folded < 0 : a < b;
}

}  // namespace

OSErr FSOpenIterator(const FSRef* container, UInt32 iteratorFlags, FSIterator* iterator) {
  if (iterator == nullptr || iteratorFlags != kFSIterateFlat) return paramErr;
  *iterator = nullptr;
  std::string folder;
  struct stat status {};
  const OSErr error = fmhost::ExistingPathOfRef(container, folder, status);
  if (error != noErr) return error;
  if (!S_ISDIR(status.st_mode)) return dirNFErr;
  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr) return fmhost::ErrorOfErrno(errno);
  auto* opened = new (std::nothrow) OpaqueFSIterator{folder, {}, 0};
  if (opened == nullptr) {
    closedir(directory);
    return memFullErr;
  }
  while (const dirent* entry = readdir(directory)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") opened->names.push_back(name);
  }
  closedir(directory);
  std::sort(opened->names.begin(), opened->names.end(), ListedBefore);
  *iterator = opened;
  return noErr;
}

OSErr FSCloseIterator(FSIterator iterator) {
  if (iterator == nullptr) return paramErr;
  delete iterator;
  return noErr;
}

OSErr FSGetCatalogInfoBulk(FSIterator iterator, ItemCount maximumObjects, ItemCount* actualObjects,
                           Boolean* containerChanged, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfos,
                           FSRef* refs, FSSpec* specs, HFSUniStr255* names) {
  if (iterator == nullptr || actualObjects == nullptr) return paramErr;
  // Set to false without looking, as the folder is not compared with the snapshot.
  if (containerChanged != nullptr) *containerChanged = false;
  ItemCount count = 0;
  while (count < maximumObjects && iterator->next < iterator->names.size()) {
    // Advances before the lookup, so a vanished entry is skipped for good. It takes no output
    // slot: the arrays are filled by `count` and stay without gaps.
    const std::string& name = iterator->names[iterator->next++];
    const std::string path = cfhost::JoinPath(iterator->folder, name);
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) continue;  // gone since the listing began
    if (catalogInfos != nullptr) fmhost::FillCatalogInfo(path, status, whichInfo, &catalogInfos[count]);
    if (refs != nullptr) fmhost::MakeRef(path, &refs[count]);
    if (specs != nullptr) fmhost::FillSpec(path, &specs[count]);
    if (names != nullptr) fmhost::HFSNameOfPosixName(name, &names[count]);
    ++count;
  }
  *actualObjects = count;
  // The last items arrive together with errFSNoMoreItems, so callers must use `actualObjects`
  // before stopping. With five names and a maximum of three, the first call gives three and noErr,
  // the second two and errFSNoMoreItems.
  return iterator->next < iterator->names.size() ? noErr : errFSNoMoreItems;
}
