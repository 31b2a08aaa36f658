// The standard-library file calls of the game on Windows paths.
#include <unistd.h>

#include <cstring>
#include <string>

#include "CFileUtilities.h"
#include "FileHandle.h"

namespace {

// The POSIX path the game's path names: translated in the library's
// default mode, or as given.
std::string PosixPathOf(const char* path, bool translate) {
  // std::string may not be built from a null pointer, so a null path becomes an empty one, and the
  // POSIX call that receives it fails in the ordinary way.
  if (path == nullptr) return std::string();
  if (!translate) return path;
  // The result is copied into the returned std::string within this statement, before the temporary
  // path objects that produced the UTF-8 text are destroyed.
  return Wyndle::FileOfWindowsPath(path, CMacFilePath::kLibraryDefault).GetFullPath(kCFURLPOSIXPathStyle).GetUTF8();
}

// The encoding named here has to match the UTF-8 that PosixPathOf produces; otherwise a name with
// non-ASCII characters would lead to a different file.
CFile FileOfPosixPath(const std::string& path) {
  return CFile(CString(path.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
}

}  // namespace

namespace Wyndle {

// The type and creator are set only after the open has succeeded, because with "w" or "a" the file
// may not exist until then. A mode such as "wb" or "a+" qualifies, while "r+" does not. Append
// mode also sets them on a file that was already there.
FILE* wyndle_fopen(const char* path, const char* mode, bool translate) {
  const std::string posix = PosixPathOf(path, translate);
  FILE* file = std::fopen(posix.c_str(), mode);
  if (file != nullptr && (std::strchr(mode, 'w') != nullptr || std::strchr(mode, 'a') != nullptr)) {
    const CFile created = FileOfPosixPath(posix);
    OSType type = 0;
    OSType creator = 0;
    GetNewFileTypeCreator(created, type, creator);
    created.SetFileCreatorAndType(creator, type);
  }
  return file;
}

int wyndle_rename(const char* oldPath, const char* newPath, bool translate) {
  // Both temporary strings live until the full expression ends, so the two pointers stay valid
  // throughout the rename.
  return std::rename(PosixPathOf(oldPath, translate).c_str(), PosixPathOf(newPath, translate).c_str());
}

int wyndle_access(const char* path, int mode, bool translate) { return access(PosixPathOf(path, translate).c_str(), mode); }

int wyndle_unlink(const char* path, bool translate) { return unlink(PosixPathOf(path, translate).c_str()); }

int wyndle_remove(const char* path, bool translate) { return wyndle_unlink(path, translate); }

// Two notions of the current folder are kept in step: the process's own, set by chdir, and the one
// CMacFilePath holds. The second moves only after the first has succeeded, so a failed call leaves
// both where they were.
int wyndle_chdir(const char* path, bool translate) {
  const std::string posix = PosixPathOf(path, translate);
  const int result = chdir(posix.c_str());
  const CFile folder = FileOfPosixPath(posix);
  if (result == 0 && folder.DirectoryExists()) CMacFilePath::SetCurrentDir(folder.GetFullPath(kCFURLHFSPathStyle), true);
  return result;
}

// The return value is that of stat alone; a failed catalog read merely leaves the mode as stat
// gave it. For example, a catalog mode of 0060 turns an st_mode of 0460 into 0660.
int wyndle_stat(const char* path, struct stat* buffer, bool translate) {
  const std::string posix = PosixPathOf(path, translate);
  const int result = stat(posix.c_str(), buffer);
  FSCatalogInfo info{};
  if (result == 0 && ReadCatalogInfo(FileOfPosixPath(posix), kFSCatInfoPermissions, info) == noErr) {
    // What the group may do, the owner may do too.
    if ((info.permissions.mode & S_IRGRP) != 0) buffer->st_mode |= S_IRUSR;
    if ((info.permissions.mode & S_IWGRP) != 0) buffer->st_mode |= S_IWUSR;
  }
  return result;
}

// The returned text belongs to the static string: the caller must not free it, and the next call
// overwrites it. A folder that does not exist gives null.
char* _tempnam(const char* folder, const char* prefix) {
  static std::string name;
  const CFile place = FileOfWindowsPath(folder, CMacFilePath::kConvertPath);
  if (!place.DirectoryExists()) return nullptr;
  // The prefix "sav" gives the base name "sav_tmp"; a null prefix gives "_tmp".
  const CString base = CString(prefix != nullptr ? prefix : "") + CString("_tmp");
  const CFile unique = CFileUtilities::GenerateUniqueName(place, base, false, false);
  const CString fullPath = unique.GetFullPath(kCFURLHFSPathStyle);
  const char* path = fullPath.GetNarrow();
  // The copy into the static string is what lets the path outlive fullPath, which is destroyed on
  // return.
  name = path != nullptr ? path : "";
  return name.data();
}

}  // namespace Wyndle
