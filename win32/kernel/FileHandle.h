// The object behind a Win32 file handle, and the helpers that the file
// calls share.
#pragma once

#include <memory>
#include <optional>

#include "CCachedFile.h"
#include "CFile.h"
#include "CHObject.h"
#include "CMacFilePath.h"
#include "Files.h"
#include "WinFiles.h"

namespace Wyndle {

// A file opened by CreateFileA: the file with its data fork open (not for
// a folder opened with FILE_FLAG_BACKUP_SEMANTICS), and, when buffering
// applies, a cached file in front of the fork.
//
// The position may lie beyond the end of the file, as SetFilePointer may
// put it: reads there find nothing, and the next write first fills the
// gap with zeros.
class FileHandle : public CHObject {
 public:
  FileHandle(std::unique_ptr<CFile> file, bool buffered);
  // Writes the buffer back, closes the fork, forgets the file.
  ~FileHandle() override;

  // The file layer's status; -39 when fewer bytes than asked were read.
  OSStatus Read(void* buffer, unsigned long count, unsigned long& actual);
  OSStatus Write(const void* buffer, unsigned long count, unsigned long& actual);
  OSStatus GetLength(long long& length);
  OSStatus GetPosition(long long& position);
  // Any position from 0 on; beyond the end it is remembered.
  OSStatus MoveTo(long long position);
  OSStatus Flush();

 private:
  OSStatus MoveWithinFile(long long position);
  // Zeros from the end of the file up to the remembered position.
  OSStatus FillGap();

  std::unique_ptr<CFile> mFile;
  std::unique_ptr<CCachedFile> mCache;
  std::optional<long long> mPositionBeyondEnd;
};

// The file a Windows path names, translated in the mode.
CFile FileOfWindowsPath(LPCSTR path, CMacFilePath::ConvertPathMode mode);
// The catalog fields of an existing item: fnfErr for a missing one.
OSStatus ReadCatalogInfo(const CFile& file, FSCatalogInfoBitmap which, FSCatalogInfo& info);
// The fields that GetFileAttributesA reads.
constexpr FSCatalogInfoBitmap kAttributeCatalogFields = kFSCatInfoNodeFlags | kFSCatInfoPermissions;
// Folder, read-only (no owner write permission), hidden (the Finder's
// invisible flag), else FILE_ATTRIBUTE_NORMAL. The catalog info holds
// kAttributeCatalogFields and the Finder information.
DWORD AttributesOfCatalogInfo(const FSCatalogInfo& info);
std::uint16_t FinderFlagsOf(const FSCatalogInfo& info);
// The current folder of the path library, or the application's folder
// when none is set, as an HFS path without the trailing separator.
CString CurrentFolderPath();

}  // namespace Wyndle
