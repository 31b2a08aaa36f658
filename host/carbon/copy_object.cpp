// Copying files and folders.
#include <dirent.h>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "FSCopyObject.h"
#include "file_nodes.h"
#include "file_paths.h"

namespace {

// Copies a file, symbolic link or folder tree into another folder. FSCopyObject turns the
// references into paths and checks the destination, then CopyItem chooses by kind of item, and
// CopyFolder calls it again for each entry. The helpers pass errno values upwards, and the first
// failure ends the copy. FSCopyObject then removes the partial copy, unless the name was taken,
// and translates the error.
constexpr const char* kFinderInfoAttribute = "user.mac.finderinfo";

void CopyFinderInfo(const std::string& from, const std::string& to) {
  char bytes[16];
  // Only an attribute of exactly 16 bytes is carried over; a missing or longer one is skipped
  // without an error.
  if (lgetxattr(from.c_str(), kFinderInfoAttribute, bytes, sizeof bytes) == sizeof bytes) {
    lsetxattr(to.c_str(), kFinderInfoAttribute, bytes, sizeof bytes, 0);  // kept only where the file system can
  }
}

// Each returns 0, or the errno of the failure.
int CopyData(int from, int to) {
  std::vector<char> buffer(1 << 16);
  while (true) {
    const ssize_t read = ::read(from, buffer.data(), buffer.size());
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) return errno;
    if (read == 0) return 0;
    // A write may accept fewer bytes than asked, so the rest is offered again from `done`.
    for (ssize_t done = 0; done < read;) {
      const ssize_t written = write(to, buffer.data() + done, static_cast<size_t>(read - done));
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) return errno;
      done += written;
    }
  }
}

int CopyFile(const std::string& from, const std::string& to, const struct stat& status) {
  const int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return errno;
  // O_EXCL makes an existing item fail with EEXIST, which FSCopyObject relies on to leave it in
  // place.
  const int copy = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, status.st_mode & 07777);
  if (copy < 0) {
    // Saved first, since close may change errno.
    const int error = errno;
    close(source);
    return error;
  }
  int error = CopyData(source, copy);
  // Set after the data, because writing would change the modification time again.
  const struct timespec times[2] = {status.st_atim, status.st_mtim};
  if (error == 0 && futimens(copy, times) != 0) error = errno;
  // Closing can report a write error that came late; an earlier error takes precedence.
  if (close(copy) != 0 && error == 0) error = errno;
  close(source);
  return error;
}

int CopyItem(const std::string& from, const std::string& to, ItemCount levelsLeft);

int CopyFolder(const std::string& from, const std::string& to, const struct stat& status, ItemCount levelsLeft) {
  // Open to the owner while it is filled, since the source may be read-only; its real mode is set
  // after the entries are in.
  if (mkdir(to.c_str(), 0700) != 0) return errno;
  int error = 0;
  // A limit of 1 makes the folder without its entries, while 0 means no limit and is handed down
  // as 0. With 2, the entries are copied and their subfolders stay empty.
  if (levelsLeft != 1) {
    DIR* directory = opendir(from.c_str());
    if (directory == nullptr) return errno;
    // The names are gathered and the directory closed before going deeper, so a deep tree does not
    // hold one open directory per level.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(directory)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(directory);
    const ItemCount deeper = levelsLeft == 0 ? 0 : levelsLeft - 1;
    for (const std::string& name : names) {
      error = CopyItem(cfhost::JoinPath(from, name), cfhost::JoinPath(to, name), deeper);
      if (error != 0) break;
    }
  }
  if (error == 0 && chmod(to.c_str(), status.st_mode & 07777) != 0) error = errno;
  return error;
}

int CopyItem(const std::string& from, const std::string& to, ItemCount levelsLeft) {
  struct stat status {};
  // Does not follow links, so a link is copied as a link and not as what it points to.
  if (lstat(from.c_str(), &status) != 0) return errno;
  int error = 0;
  if (S_ISLNK(status.st_mode)) {
    std::string target(4096, '\0');
    const ssize_t length = readlink(from.c_str(), target.data(), target.size() - 1);
    if (length < 0) return errno;
    target.resize(static_cast<size_t>(length));
    error = symlink(target.c_str(), to.c_str()) == 0 ? 0 : errno;
  } else if (S_ISDIR(status.st_mode)) {
    error = CopyFolder(from, to, status, levelsLeft);
  } else if (S_ISREG(status.st_mode)) {
    error = CopyFile(from, to, status);
  } else {
    error = EPERM;  // devices, pipes and sockets are not copied
  }
  if (error == 0) CopyFinderInfo(from, to);
  return error;
}

// Links are removed without touching their targets. Errors are ignored, so what cannot be removed
// stays.
void RemoveTree(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return;
  if (!S_ISDIR(status.st_mode)) {
    unlink(path.c_str());
    return;
  }
  if (DIR* directory = opendir(path.c_str())) {
    std::vector<std::string> names;
    while (const dirent* entry = readdir(directory)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(directory);
    for (const std::string& name : names) RemoveTree(cfhost::JoinPath(path, name));
  }
  rmdir(path.c_str());
}

}  // namespace

OSErr FSCopyObject(const FSRef* source, const FSRef* destDir, ItemCount maxLevels, FSCatalogInfoBitmap,
                   DupeAction dupeAction, const HFSUniStr255* newName, Boolean wantFSSpec, Boolean wantName,
                   CopyObjectFilterProcPtr filterProcPtr, void*, FSRef* newObjectRef, FSSpec* newObjectSpec) {
  if (dupeAction != kDupeActionStandard || wantFSSpec || wantName || filterProcPtr != nullptr ||
      newObjectSpec != nullptr) {
    return paramErr;
  }
  std::string from;
  std::string folder;
  struct stat status {};
  OSErr error = fmhost::ExistingPathOfRef(source, from, status);
  // Reuses `status`, which from here on describes the destination folder and no longer the source.
  if (error == noErr) error = fmhost::ExistingPathOfRef(destDir, folder, status);
  if (error != noErr) return error;
  if (!S_ISDIR(status.st_mode)) return dirNFErr;
  std::string name = cfhost::LastComponent(from);
  if (newName != nullptr && !fmhost::PosixNameOfHFSName(newName->unicode, newName->length, name)) return bdNamErr;
  const std::string to = cfhost::JoinPath(folder, name);
  // Refuses a copy onto or into itself: "/a/b" into "/a/b" would be "/a/b/b" and never stop
  // growing. The added slash keeps "/a/bc" allowed.
  if (to == from || to.compare(0, from.size() + 1, from + "/") == 0) return paramErr;
  // A link counts as taking the name even when its target is gone.
  if (lstat(to.c_str(), &status) == 0) return dupFNErr;
  const int failure = CopyItem(from, to, maxLevels);
  if (failure != 0) {
    // EEXIST comes only from the copy's own name, taken meanwhile by
    // someone else: that item is not ours to remove.
    if (failure != EEXIST) RemoveTree(to);
    return fmhost::ErrorOfErrno(failure);
  }
  if (newObjectRef != nullptr) fmhost::MakeRef(to, newObjectRef);
  return noErr;
}
