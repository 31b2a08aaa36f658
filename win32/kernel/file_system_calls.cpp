// The Win32 file-system calls on Windows paths: copying, deleting,
// folders, attributes, the current folder, and the helpers the file calls
// share.
#include <cstring>
#include <string>

#include "CFileUtilities.h"
#include "FileHandle.h"

namespace Wyndle {

// Answers Win32 file calls by turning each path into a CFile and working on it through CFile's own
// methods or the Mac File Manager. Several calls end in Result, which stores the status as the
// last error and turns it into a BOOL. Attributes are read by ReadCatalogInfo, which fills a
// catalog record, and translated by AttributesOfCatalogInfo; SetFileAttributesA makes the reverse
// trip. Calls that need the current folder as text share CurrentFolderPath. A null or empty path
// becomes an empty CFile and is never converted.
CFile FileOfWindowsPath(LPCSTR path, CMacFilePath::ConvertPathMode mode) {
  if (path == nullptr || *path == '\0') return CFile();
  return CMacFilePath(CString(path), mode).GetFile();
}

// Existence is tested first, so the FSRef is taken only from an item that is there; a missing one
// gives fnfErr and leaves info as it was. The callers must name in which every field they go on to
// read.
OSStatus ReadCatalogInfo(const CFile& file, FSCatalogInfoBitmap which, FSCatalogInfo& info) {
  if (!file.Exists()) return fnfErr;
  FSRef ref;
  file.GetFSRef(ref);
  return FSGetCatalogInfo(&ref, which, &info, nullptr, nullptr, nullptr);
}

// finderInfo is raw bytes holding a FolderInfo or a FileInfo, and the node flags tell which, so
// both fields must have been requested. Copying into a typed local avoids reading through a
// pointer of the wrong type or alignment.
std::uint16_t FinderFlagsOf(const FSCatalogInfo& info) {
  if ((info.nodeFlags & kFSNodeIsDirectoryMask) != 0) {
    FolderInfo folder{};
    std::memcpy(&folder, info.finderInfo, sizeof folder);
    return folder.finderFlags;
  }
  FileInfo file{};
  std::memcpy(&file, info.finderInfo, sizeof file);
  return file.finderFlags;
}

// Read-only looks at the owner's write bit alone. A visible folder with mode 0555 gives DIRECTORY
// and READONLY together; a visible file with mode 0644 collects no bit and gives NORMAL, which is
// never combined with another.
DWORD AttributesOfCatalogInfo(const FSCatalogInfo& info) {
  DWORD attributes = 0;
  if ((info.nodeFlags & kFSNodeIsDirectoryMask) != 0) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if ((info.permissions.mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  if ((FinderFlagsOf(info) & kIsInvisible) != 0) attributes |= FILE_ATTRIBUTE_HIDDEN;
  return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}

CString CurrentFolderPath() {
  CString folder = CMacFilePath::GetCurrentDir();
  // Without a current folder the application's own folder stands in, asked for in the
  // colon-separated style that the next step strips.
  if (folder.IsEmpty()) folder = CFileUtilities::GetApplicationFile().GetParent().GetFullPath(kCFURLHFSPathStyle);
  CFileUtilities::StripTrailingSeparator(folder, kCFURLHFSPathStyle);
  return folder;
}

}  // namespace Wyndle

namespace {

BOOL Result(OSStatus status) {
  // Success stores 0 too, so an earlier error is cleared. The Mac status is kept as it is: fnfErr,
  // -43, reads back from GetLastError as 0xFFFFFFD5.
  SetLastError(static_cast<DWORD>(status));
  return status == noErr ? TRUE : FALSE;
}

CFile FileOf(LPCSTR path) { return Wyndle::FileOfWindowsPath(path, CMacFilePath::kLibraryDefault); }

// Copies the source next to the target under a new name, then puts the
// copy in the target's place in one step: the old target stays whole
// until the copy is complete.
OSStatus CopyOver(const CFile& source, const CFile& target) {
  // The staging file lies in the target's own folder, so the final rename never has to move data
  // between folders. For Report.txt the unique name is derived from .Report.txt.copy.
  CFile staging = CFileUtilities::GenerateUniqueName(target.GetParent(), CString(".") + target.GetFileName() + CString(".copy"),
                                                     false, true);
  OSStatus result = CFileUtilities::CopyTo(source, staging);
  if (result == noErr) result = staging.Rename(target.GetFileName(), true);
  // Either step may have failed with the staging file already made. Its removal leaves result
  // alone, so the caller sees the error that stopped the copy.
  if (result != noErr && staging.Exists()) staging.Delete(true);
  return result;
}

}  // namespace

BOOL CopyFileA(LPCSTR source, LPCSTR target, BOOL failIfExists) {
  const CFile from = FileOf(source);
  const CFile to = FileOf(target);
  // The order of the tests decides which error is reported: a missing source comes before anything
  // wrong with the target, and failIfExists counts only once neither side is a folder.
  if (!from.Exists()) return Result(fnfErr);
  if (from.DirectoryExists()) return Result(notAFileErr);
  if (!to.IsSpecified()) return Result(dirNFErr);
  if (to.DirectoryExists()) return Result(notAFileErr);
  if (to.Exists() && failIfExists) return Result(dupFNErr);
  return Result(CopyOver(from, to));
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) {
  CFile folder = FileOf(path);
  if (!folder.IsSpecified()) return Result(dirNFErr);
  if (folder.Exists()) return Result(dupFNErr);
  return Result(folder.CreateNewDirectory());
}

BOOL RemoveDirectoryA(LPCSTR path) {
  CFile folder = FileOf(path);
  // The delete runs only for an existing folder, and TRUE needs both that and a delete that ends
  // in noErr.
  return folder.DirectoryExists() && folder.Delete(false) == noErr ? TRUE : FALSE;
}

BOOL DeleteFileA(LPCSTR path) {
  CFile file = FileOf(path);
  if (!file.FileExists()) return Result(fnfErr);
  return Result(file.Delete(false));
}

DWORD GetFileAttributesA(LPCSTR path) {
  FSCatalogInfo info{};
  // The Finder info is added to the shared field set because the hidden bit comes from the Finder
  // flags.
  const OSStatus result = Wyndle::ReadCatalogInfo(FileOf(path), Wyndle::kAttributeCatalogFields | kFSCatInfoFinderInfo, info);
  if (result != noErr) {
    SetLastError(static_cast<DWORD>(result));
    return INVALID_FILE_ATTRIBUTES;
  }
  return Wyndle::AttributesOfCatalogInfo(info);
}

BOOL SetFileAttributesA(LPCSTR path, DWORD attributes) {
  const CFile file = FileOf(path);
  constexpr FSCatalogInfoBitmap kFields = kFSCatInfoNodeFlags | kFSCatInfoPermissions | kFSCatInfoFinderInfo;
  FSCatalogInfo info{};
  // The present values are read first because the later write replaces whole permission and Finder
  // records; changing single bits in this copy keeps the rest.
  OSStatus result = Wyndle::ReadCatalogInfo(file, kFields, info);
  if (result != noErr) return Result(result);
  // Read-only is the lack of every write permission.
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    // Mode 0666 becomes 0444 here. Taking read-only off again sets just the owner's bit and gives
    // 0644, so group and others do not regain their write permission.
    info.permissions.mode &= static_cast<UInt16>(~(S_IWUSR | S_IWGRP | S_IWOTH));
  } else {
    info.permissions.mode |= S_IWUSR;
  }
  const bool folder = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
  const size_t flagsOffset = folder ? offsetof(FolderInfo, finderFlags) : offsetof(FileInfo, finderFlags);
  std::uint16_t flags = Wyndle::FinderFlagsOf(info);
  flags = (attributes & FILE_ATTRIBUTE_HIDDEN) != 0 ? flags | kIsInvisible : flags & ~kIsInvisible;
  std::memcpy(info.finderInfo + flagsOffset, &flags, sizeof flags);
  FSRef ref;
  file.GetFSRef(ref);
  // The node flags were read only to tell a folder from a file, so they are left out of the write.
  result = FSSetCatalogInfo(&ref, kFSCatInfoPermissions | kFSCatInfoFinderInfo, &info);
  return Result(result);
}

BOOL SetCurrentDirectoryA(LPCSTR path) {
  if (path == nullptr || *path == '\0') return FALSE;
  return CMacFilePath::SetCurrentDir(CString(path), false) ? TRUE : FALSE;
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
  if (!CMacFilePath::GetLibraryConvertsPaths()) return 0;
  std::string path = Wyndle::CurrentFolderPath().GetUTF8();
  for (char& c : path) {
    // Disk:Folder becomes Disk\Folder; the volume name stays in front and no drive letter is made
    // up.
    if (c == ':') c = '\\';
  }
  if (path.empty()) return 0;
  // Too small: the size the caller needs, NUL included.
  if (buffer == nullptr || path.size() >= size) return static_cast<DWORD>(path.size() + 1);
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<DWORD>(path.size());
}

HFILE OpenFile(LPCSTR path, OFSTRUCT*, UINT style) {
  // Only the bare existence test is answered; OF_EXIST combined with another flag fails. The 1
  // returned below means yes and is no open file, so there is nothing to close.
  if (style != OF_EXIST) return HFILE_ERROR;
  return Wyndle::FileOfWindowsPath(path, CMacFilePath::kConvertPath).FileExists() ? 1 : HFILE_ERROR;
}

BOOL GetVolumeInformationA(LPCSTR, LPSTR, DWORD, LPDWORD, LPDWORD, LPDWORD, LPSTR, DWORD) { return FALSE; }

UINT GetDriveTypeA(LPCSTR) { return 0; }

DWORD GetLogicalDrives() { return 0; }
