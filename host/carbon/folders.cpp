// Well-known folders.
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string_view>

#include "Folders.h"
#include "file_nodes.h"
#include "file_paths.h"

namespace {

// Turns Carbon folder types into folders of this machine and keeps the Trash's name records.
// FSFindFolder maps the type to a path through FolderOfType, creates the folder on request and
// returns a reference to its real path. Claiming a Trash name writes a record file whose exclusive
// creation reserves the name, and releasing the name deletes that record. Both find the Trash
// afresh through FindTrashFolders, which needs its files folder to exist already. Failed system
// calls reach the caller as errno passed through ErrorOfErrno, so errno has to survive any cleanup
// in between.
std::optional<std::string> AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::string(value);
}

// HOME wins over the user database, and "/" is the last resort, so callers get a path to build on
// even for a user without an entry.
std::string HomeFolder() {
  if (auto home = AbsoluteVariable("HOME")) return *home;
  const passwd* user = getpwuid(getuid());
  return user != nullptr && user->pw_dir != nullptr ? std::string(user->pw_dir) : std::string("/");
}

// An environment variable counts only when it holds an absolute path; an unset, empty or relative
// one falls back to the default below the home folder. With XDG_DATA_HOME unset and HOME=/home/u,
// the Trash is /home/u/.local/share/Trash/files.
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
  // Parents come first, by recursion that ends at an existing folder or at "/".
  if (path != "/" && !MakeFolders(cfhost::ParentPath(path))) return false;
  // EEXIST counts as success because another process may have made the folder since the stat
  // above.
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// The real path of an existing folder.
std::optional<std::string> RealFolder(const std::string& path) {
  char real[PATH_MAX];
  struct stat status {};
  // realpath resolves plain files as well, so the stat is what limits the result to folders.
  if (realpath(path.c_str(), real) == nullptr || stat(real, &status) != 0 || !S_ISDIR(status.st_mode)) {
    return std::nullopt;
  }
  return std::string(real);
}

// The Trash's two folders: the items and their records.
struct TrashFolders {
  std::string files;
  std::string info;
};

std::optional<TrashFolders> FindTrashFolders() {
  // The dereference needs no check: FolderOfType returns a path for the Trash type in every case.
  const auto files = RealFolder(cfhost::NormalisePosixPath(*FolderOfType(kTrashFolderType), "/"));
  if (!files) return std::nullopt;
  // The records folder is the sibling of the resolved files folder, so a files folder that is a
  // link to /x/files has its records in /x/info. It need not exist yet.
  return TrashFolders{*files, cfhost::JoinPath(cfhost::ParentPath(*files), "info")};
}

std::string RecordPath(const TrashFolders& trash, const std::string& name) {
  return cfhost::JoinPath(trash.info, name + ".trashinfo");
}

// A path as a URL writes it: every byte but the unreserved ASCII characters
// and the separators as %XX.
std::string EscapedPath(std::string_view path) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  constexpr std::string_view kUnescaped =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~/";
  std::string escaped;
  for (const char c : path) {
    if (kUnescaped.find(c) != std::string_view::npos) {
      escaped += c;
    } else {
      // char may be signed, and a byte above 0x7F would then give a negative table index. As an
      // unsigned byte, the first half of a UTF-8 é, 0xC3, becomes %C3.
      const auto byte = static_cast<unsigned char>(c);
      escaped += {'%', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
    }
  }
  return escaped;
}

// The escaping also keeps the record's lines intact: a line break in the path is written as %0A
// and cannot start a new entry. The date is local time, such as 2001-02-03T04:05:06, 19 characters
// that fit the buffer.
std::string TrashRecord(const std::string& originalPath) {
  const time_t now = time(nullptr);
  tm local {};
  localtime_r(&now, &local);
  char date[32];
  strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  return "[Trash Info]\nPath=" + EscapedPath(originalPath) + "\nDeletionDate=" + date + "\n";
}

// write may take only part of the bytes or be interrupted by a signal, so the loop goes on with
// what is left until nothing remains.
bool WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Creates the record only when no record of that name exists: EEXIST then.
bool CreateRecord(const std::string& path, const std::string& record) {
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (descriptor < 0) return false;
  const bool written = WriteAll(descriptor, record);
  // Saved before close, which can overwrite errno.
  const int writeError = errno;
  // A failed close counts as a failed write, since some file systems report write errors only
  // then.
  const bool closed = close(descriptor) == 0;
  if (written && closed) return true;
  const int failure = written ? errno : writeError;
  // A record that was not fully written is removed, so that it does not hold the name; errno is
  // then restored, as unlink may change it.
  unlink(path.c_str());
  errno = failure;
  return false;
}

}  // namespace

// On entry the name is the wanted one, and on success it is replaced by the one claimed. The item
// itself is not moved here.
OSErr HostFSClaimTrashName(const FSRef* item, HFSUniStr255* name) {
  if (name == nullptr) return paramErr;
  std::string itemPath;
  struct stat status {};
  if (const OSErr error = fmhost::ExistingPathOfRef(item, itemPath, status); error != noErr) return error;
  std::string wanted;
  if (!fmhost::PosixNameOfHFSName(name->unicode, name->length, wanted)) return bdNamErr;
  const std::optional<TrashFolders> trash = FindTrashFolders();
  if (!trash) return fnfErr;
  if (!MakeFolders(trash->info)) return fmhost::ErrorOfErrno(errno);
  // One record serves every candidate, since it holds the original path and not the name in the
  // Trash.
  const std::string record = TrashRecord(itemPath);
  for (unsigned long number = 0;; ++number) {
    // Tries "Notes", then "Notes 1", "Notes 2" and so on.
    const std::string candidate = number == 0 ? wanted : wanted + " " + std::to_string(number);
    struct stat taken {};
    // lstat, so that a link whose target is gone still counts as taking the name.
    if (lstat(cfhost::JoinPath(trash->files, candidate).c_str(), &taken) == 0) continue;
    if (CreateRecord(RecordPath(*trash, candidate), record)) {
      fmhost::HFSNameOfPosixName(candidate, name);
      return noErr;
    }
    // EEXIST means that another item's record holds the name, so the next number is tried; other
    // errors would not go away with a new name.
    if (errno != EEXIST) return fmhost::ErrorOfErrno(errno);
  }
}

OSErr HostFSReleaseTrashName(const HFSUniStr255* name) {
  std::string posixName;
  if (name == nullptr || !fmhost::PosixNameOfHFSName(name->unicode, name->length, posixName)) return bdNamErr;
  const std::optional<TrashFolders> trash = FindTrashFolders();
  if (!trash) return fnfErr;
  if (unlink(RecordPath(*trash, posixName).c_str()) != 0) return fmhost::ErrorOfErrno(errno);
  return noErr;
}

// The volume argument is ignored. A null foundRef is allowed and leaves only the check, and the
// creation if asked for.
OSErr FSFindFolder(SInt16, OSType folderType, Boolean createFolder, FSRef* foundRef) {
  const std::optional<std::string> folder = FolderOfType(folderType);
  if (!folder) return fnfErr;
  const std::string path = cfhost::NormalisePosixPath(*folder, "/");
  if (createFolder && !MakeFolders(path)) return fmhost::ErrorOfErrno(errno);
  // A folder reached through symbolic links is named by its real path, so
  // that it is a folder and not an alias.
  const std::optional<std::string> real = RealFolder(path);
  if (!real) return fnfErr;
  if (foundRef != nullptr) fmhost::MakeRef(*real, foundRef);
  return noErr;
}
