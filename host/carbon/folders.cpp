// Well-known folders.
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

#include "Folders.h"
#include "file_nodes.h"
#include "file_paths.h"

namespace {

std::optional<std::string> AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::string(value);
}

std::string HomeFolder() {
  if (auto home = AbsoluteVariable("HOME")) return *home;
  const passwd* user = getpwuid(getuid());
  return user != nullptr && user->pw_dir != nullptr ? std::string(user->pw_dir) : std::string("/");
}

std::optional<std::string> FolderOfType(OSType folderType) {
  const auto inHome = [](const char* relative) { return cfhost::JoinPath(HomeFolder(), relative); };
  const auto dataHome = [&] { return AbsoluteVariable("XDG_DATA_HOME").value_or(inHome(".local/share")); };
  switch (folderType) {
    case kPreferencesFolderType:
      return AbsoluteVariable("XDG_CONFIG_HOME").value_or(inHome(".config"));
    case kApplicationSupportFolderType:
      return dataHome();
    case kTemporaryFolderType:
      return AbsoluteVariable("TMPDIR").value_or("/tmp");
    case kDesktopFolderType:
      return inHome("Desktop");
    case kDocumentsFolderType:
      return inHome("Documents");
    case kTrashFolderType:
      return cfhost::JoinPath(dataHome(), "Trash/files");
    default:
      return std::nullopt;
  }
}

// Makes the folder and its missing parents; false with errno on failure.
bool MakeFolders(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  if (path != "/" && !MakeFolders(cfhost::ParentPath(path))) return false;
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

OSErr FSFindFolder(SInt16, OSType folderType, Boolean createFolder, FSRef* foundRef) {
  const std::optional<std::string> folder = FolderOfType(folderType);
  if (!folder) return fnfErr;
  const std::string path = cfhost::NormalisePosixPath(*folder, "/");
  if (createFolder && !MakeFolders(path)) return fmhost::ErrorOfErrno(errno);
  // A folder reached through symbolic links is named by its real path, so
  // that it is a folder and not an alias.
  char real[PATH_MAX];
  struct stat status {};
  if (realpath(path.c_str(), real) == nullptr || stat(real, &status) != 0 || !S_ISDIR(status.st_mode)) return fnfErr;
  if (foundRef != nullptr) fmhost::MakeRef(real, foundRef);
  return noErr;
}
