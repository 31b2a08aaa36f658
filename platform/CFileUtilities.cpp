#include "CFileUtilities.h"

#include <cstring>

#include "CFileList.h"
#include "FSCopyObject.h"
#include "Folders.h"
#include "Processes.h"
#include "RegularFiles.h"

namespace {

constexpr OSType kUnknownCode = 0x3F3F3F3F;  // '????'
constexpr OSType kTextType = 0x54455854;     // 'TEXT'
constexpr OSType kApplicationType = 0x4150504C;  // 'APPL'
constexpr unsigned long kMostClassicNameLength = 31;

CString EmptyString() { return CString(""); }

bool EndsWith(CString const& text, CString const& end) {
  return text.GetLength() >= end.GetLength() && text.Right(end.GetLength()) == end;
}

// Writes the whole buffer from the start of the open data fork and ends the
// fork there; a short write is an error.
OSStatus WriteWholeFork(CFile& file, CMemBuffer const& buffer) {
  long long count = buffer.GetBufferSize();
  const void* bytes = count > 0 ? buffer.GetBufferData() : "";
  const OSStatus result = file.WriteData(bytes, &count, 0, fsFromStart, true);
  if (result != noErr) return result;
  return count == static_cast<long long>(buffer.GetBufferSize()) ? OSStatus{noErr} : OSStatus{ioErr};
}

// Gives `to` the Finder information and access mode of `from`, when it
// exists.
void TakeAttributes(CFile const& from, CFile& to) {
  FileInfo info;
  if (from.GetFileInfo(info) == noErr) to.SetFileInfo(info);
  FSRef fromRef;
  FSRef toRef;
  std::memset(&fromRef, 0, sizeof fromRef);
  std::memset(&toRef, 0, sizeof toRef);
  from.GetFSRef(fromRef);
  to.GetFSRef(toRef);
  FSCatalogInfo catalog;
  if (from.Exists() && FSGetCatalogInfo(&fromRef, kFSCatInfoPermissions, &catalog, nullptr, nullptr, nullptr) == noErr) {
    FSSetCatalogInfo(&toRef, kFSCatInfoPermissions, &catalog);
  }
}

// Writes the bytes to a new file beside `file` and puts it in the file's
// place in one step.
OSStatus ReplaceFileContents(CFile& file, CMemBuffer const& buffer) {
  const CString name = file.GetFileName();
  CFile folder = file.GetParent();
  CFile temporary = CFileUtilities::GenerateUniqueName(folder, CString(".") + name + CString(".new"), false, true);
  OSStatus result = temporary.CreateNewFile(kUnknownCode, kUnknownCode, kDataFork, -1);
  if (result != noErr) return result;
  TakeAttributes(file, temporary);
  if (temporary.OpenFork(kDataFork, fsRdWrPerm, false) == -1) {
    result = permErr;
  } else {
    result = WriteWholeFork(temporary, buffer);
    const OSStatus closed = temporary.CloseFork(kDataFork);
    if (result == noErr) result = closed;
  }
  if (result == noErr) result = temporary.Rename(name, true);
  if (result != noErr) temporary.Delete(false);
  return result;
}

}  // namespace

// Whole files.

OSStatus CFileUtilities::ReadData(CFile& file, CMemBuffer& buffer, unsigned long long sizeLimit) {
  if (!file.FileExists()) return noErr;
  StOpenDataFile open(file, fsRdPerm);
  if (!file.IsForkOpen(kDataFork)) return permErr;
  const long long size = file.GetForkSize(kDataFork);
  if (size <= 0) return noErr;
  if (static_cast<unsigned long long>(size) > sizeLimit) return kFileTooLargeErr;
  if (!buffer.GrowBufferToSize(static_cast<unsigned long>(size), false)) return memFullErr;
  long long count = size;
  return file.ReadData(buffer.GetBufferData(), &count, 0, fsFromStart);
}

CString CFileUtilities::ReadText(CFile& file, unsigned long encoding, unsigned long long sizeLimit) {
  CMemBuffer buffer;
  if (ReadData(file, buffer, sizeLimit) != noErr) return EmptyString();
  if (buffer.GetBufferSize() == 0) return EmptyString();
  return CString(static_cast<const char*>(buffer.GetBufferData()), static_cast<long>(buffer.GetBufferSize()), encoding);
}

OSStatus CFileUtilities::WriteData(CFile& file, CMemBuffer const& buffer) {
  if (file.IsForkOpen(kDataFork)) return WriteWholeFork(file, buffer);
  CFile target = file;
  ResolveAlias(target);
  if (!target.IsSpecified() || target.DirectoryExists()) return fnfErr;
  // A device or a pipe is never replaced: refused before anything is made
  // beside it.
  if (target.Exists() && !mayReplaceWithFile(target.GetFullPath(kCFURLPOSIXPathStyle).GetUTF8())) return notAFileErr;
  return ReplaceFileContents(target, buffer);
}

OSStatus CFileUtilities::WriteText(CFile& file, CString const& text, unsigned long encoding) {
  const unsigned long size = text.GetSizeForEncoding(encoding);
  CMemBuffer buffer;
  if (size == 0 || !buffer.SetBufferSize(size, false)) return memFullErr;
  std::memcpy(buffer.GetBufferData(), text.GetNarrow(encoding), size);
  const OSStatus result = WriteData(file, buffer);
  if (result != noErr) return result;
  return file.SetFileCreatorAndType(0, kTextType);
}

OSStatus CFileUtilities::CopyTo(CFile const& source, CFile const& destination) {
  FSRef sourceRef;
  FSRef folderRef;
  std::memset(&sourceRef, 0, sizeof sourceRef);
  std::memset(&folderRef, 0, sizeof folderRef);
  source.GetFSRef(sourceRef);
  destination.GetParent().GetFSRef(folderRef);
  HFSUniStr255 name;
  CTextUtilities::CopyStringToHFSUniStr255(destination.GetFileName(), name);
  return FSCopyObject(&sourceRef, &folderRef, 0, 0, kDupeActionStandard, &name, false, false, nullptr, nullptr,
                      nullptr, nullptr);
}

FILE* CFileUtilities::OpenStdioFile(CFile& file, char const* mode) {
  const CString path = file.GetFullPath(kCFURLPOSIXPathStyle);
  if (path.IsEmpty() || mode == nullptr) return nullptr;
  return std::fopen(path.GetUTF8(), mode);
}

char* CFileUtilities::ReadLine(char* buffer, int size, FILE* file) {
  if (size < 1 || buffer == nullptr || file == nullptr) return nullptr;
  if (size == 1) {
    // No room for a character: one is taken so that the reader moves on.
    if (std::getc(file) == EOF) return nullptr;
    buffer[0] = '\0';
    return buffer;
  }
  int stored = 0;
  while (stored < size - 1) {
    const int c = std::getc(file);
    if (c == EOF) break;
    if (c == '\r' || c == '\n') {
      const int next = std::getc(file);
      if (next != EOF && next != (c == '\r' ? '\n' : '\r')) std::ungetc(next, file);
      buffer[stored++] = '\n';
      break;
    }
    buffer[stored++] = static_cast<char>(c);
  }
  if (stored == 0) return nullptr;
  buffer[stored] = '\0';
  return buffer;
}

OSStatus CFileUtilities::SetNumMaxOpenFiles(unsigned long count) {
  return HostSetOpenFileLimit(static_cast<UInt32>(count));
}

// Names and paths.

CFile CFileUtilities::GenerateUniqueName(CFile const& folder, CString const& name, bool keepExtension,
                                         bool alwaysNumber) {
  if (!folder.DirectoryExists()) return CFile();
  CFile child = folder.GetChild(name);
  if (!alwaysNumber && child.IsSpecified() && !child.Exists()) return child;
  CString base = name;
  CString extension = EmptyString();
  const int dot = keepExtension ? name.ReverseFind(CString(".")) : -1;
  if (dot >= 0) {
    base = name.Left(static_cast<unsigned long>(dot));
    extension = name.Mid(static_cast<unsigned long>(dot));
  }
  for (long n = 1;; ++n) {
    CString suffix;
    suffix.Format(" %li", n);
    const unsigned long length = base.GetLength() + suffix.GetLength() + extension.GetLength();
    if (length > kMostClassicNameLength) {
      const unsigned long excess = length - kMostClassicNameLength;
      if (base.GetLength() > excess) {
        base.TrimRightCount(excess);
      } else {
        extension.TrimRightCount(excess);
      }
    }
    child = folder.GetChild(base + suffix + extension);
    if (!child.IsSpecified()) return child;
    if (!child.Exists()) return child;
  }
}

CString CFileUtilities::PathSeparatorForPathStyle(CFURLPathStyle style) {
  if (style == kCFURLHFSPathStyle) return CString(":");
  if (style == kCFURLWindowsPathStyle) return CString("\\");
  return CString("/");
}

void CFileUtilities::StripTrailingSeparator(CString& path, CFURLPathStyle style) {
  if (EndsWith(path, PathSeparatorForPathStyle(style))) path.TrimRightCount(1);
}

void CFileUtilities::AddTrailingSeparator(CString& path, CFURLPathStyle style) {
  const CString separator = PathSeparatorForPathStyle(style);
  if (!EndsWith(path, separator) || path.IsEmpty()) path += separator;
}

CString CFileUtilities::GetFileNameFromPath(CString const& path, CFURLPathStyle style) {
  CString stripped = path;
  StripTrailingSeparator(stripped, style);
  const int separator = stripped.ReverseFind(PathSeparatorForPathStyle(style));
  return separator < 0 ? stripped : stripped.Mid(static_cast<unsigned long>(separator) + 1);
}

void CFileUtilities::SetPathExtension(CString& path, CString const& extension, CFURLPathStyle style) {
  const int separator = path.ReverseFind(PathSeparatorForPathStyle(style));
  const int dot = path.Find(CString("."), separator + 1);
  if (dot >= 0) path = path.Left(static_cast<unsigned long>(dot));
  if (extension.IsEmpty()) return;
  if (extension.Left(1) != CString(".")) path += CString(".");
  path += extension;
}

OSStatus CFileUtilities::CreateNewDirectoryFromPath(CFile const& base, CString const& path, CFile& result,
                                                    bool* existed, CFURLPathStyle style) {
  CString stripped = path;
  StripTrailingSeparator(stripped, style);
  if (stripped.IsEmpty()) {
    result = base;
    return noErr;
  }
  const CString last = GetFileNameFromPath(stripped, style);
  const CString parentPath = stripped.Left(stripped.GetLength() - last.GetLength());
  CFile parent;
  const OSStatus made = CreateNewDirectoryFromPath(base, parentPath, parent, nullptr, style);
  if (made != noErr) return made;
  result = parent.GetChild(last);
  const bool exists = result.Exists();
  if (existed != nullptr) *existed = exists;
  return exists ? noErr : result.CreateNewDirectory();
}

// The application, bundles and well-known folders.

CFile& CFileUtilities::GetApplicationFile() {
  static CFile application;
  if (!application.IsSpecified()) {
    ProcessSerialNumber process;
    FSRef location;
    if (GetCurrentProcess(&process) == noErr && GetProcessBundleLocation(&process, &location) == noErr) {
      application.SetFSRef(location, nullptr);
    }
  }
  return application;
}

CFile CFileUtilities::GetFileInAppFolder(CString const& name) { return GetApplicationFile().GetParent().GetChild(name); }

CFile CFileUtilities::GetBundleResourcesFolder(CFBundleRef bundle) {
  CFURLRef url = CFBundleCopyResourcesDirectoryURL(bundle != nullptr ? bundle : CFBundleGetMainBundle());
  CFile folder;
  if (url != nullptr) folder.SetCFURL(url, true);
  return folder;
}

CFile CFileUtilities::GetApplicationResourcesFolder() { return GetBundleResourcesFolder(nullptr); }

CFile CFileUtilities::GetBundleResource(CFBundleRef bundle, CString const& name, CString const& type,
                                        CString const& subfolder) {
  CFURLRef url = CFBundleCopyResourceURL(bundle != nullptr ? bundle : CFBundleGetMainBundle(), name.GetCFString(),
                                         type.IsEmpty() ? nullptr : type.GetCFString(),
                                         subfolder.IsEmpty() ? nullptr : subfolder.GetCFString());
  CFile resource;
  if (url != nullptr) resource.SetCFURL(url, true);
  return resource;
}

CFile CFileUtilities::GetBundleResource(CString const& name, CString const& type, CString const& subfolder) {
  return GetBundleResource(nullptr, name, type, subfolder);
}

CString CFileUtilities::GetBundleInfoPListKeyValue(CFBundleRef bundle, CString const& key) {
  CFTypeRef value =
      CFBundleGetValueForInfoDictionaryKey(bundle != nullptr ? bundle : CFBundleGetMainBundle(), key.GetCFString());
  return value != nullptr ? CString(static_cast<CFStringRef>(value), false) : EmptyString();
}

CFile CFileUtilities::FindFolder(short volume, OSType folderType, bool create, CString const& subfolder) {
  FSRef found;
  if (FSFindFolder(volume, folderType, create, &found) != noErr) return CFile();
  const CFile folder(found, nullptr);
  return subfolder.IsEmpty() ? folder : folder.GetChild(subfolder);
}

CFile CFileUtilities::GetDesktopFolder(short volume) { return FindFolder(volume, kDesktopFolderType, false, CString()); }

CFile CFileUtilities::GetTrashFolder(short volume) { return FindFolder(volume, kTrashFolderType, false, CString()); }

OSStatus CFileUtilities::GetIndVolume(short index, CString& name, short& volume) {
  HFSUniStr255 volumeName;
  FSVolumeRefNum found = 0;
  const OSStatus result = index > 0 ? FSGetVolumeInfo(kFSInvalidVolumeRefNum, static_cast<ItemCount>(index), &found,
                                                      kFSVolInfoNone, nullptr, &volumeName, nullptr)
                                    : OSStatus{nsvErr};
  if (result == noErr) {
    name = CString(volumeName);
    volume = found;
  }
  return result;
}

CFile CFileUtilities::FindExecutable(CFile const& bundle, ExecutableType type) {
  if (type != kExecutableClassic && type != kExecutableMacOSByType && type != kExecutableMacOSByName) return CFile();
  CString expected;
  if (type != kExecutableClassic) {
    CFBundleRef bundleRef = bundle.GetCFBundle(kCFAllocatorDefault);
    if (bundleRef != nullptr) {
      expected = GetBundleInfoPListKeyValue(bundleRef, CString("CFBundleExecutable"));
      CFRelease(bundleRef);
    }
  }
  const CString folderName(type == kExecutableClassic ? "MacOSClassic" : "MacOS");
  const CFileList programs(bundle.GetChild(CString("Contents")).GetChild(folderName), false, nullptr, nullptr);
  for (const CFile& program : programs) {
    const bool byName = type == kExecutableMacOSByName;
    if (byName ? expected.IsNotEmpty() && program.GetFileName() == expected : program.GetFileType() == kApplicationType) {
      return program;
    }
  }
  return CFile();
}

// Aliases, the Trash, checks.

bool CFileUtilities::ResolveAlias(CFile& file) {
  if (!file.Exists()) return false;
  FSRef ref;
  file.GetFSRef(ref);
  Boolean isFolder = false;
  Boolean wasAliased = false;
  if (FSResolveAliasFile(&ref, true, &isFolder, &wasAliased) != noErr || !wasAliased) return false;
  file.SetFSRef(ref, nullptr);
  return true;
}

bool CFileUtilities::ResolveAliasPath(CString& hfsPath) {
  CFile file(hfsPath, kCFURLHFSPathStyle);
  if (file.IsAlias()) {
    ResolveAlias(file);
    hfsPath = file.GetFullPath(kCFURLHFSPathStyle);
    return true;
  }
  if (file.Exists()) return false;
  const CString last = GetFileNameFromPath(hfsPath, kCFURLHFSPathStyle);
  if (last.IsEmpty()) return false;
  CString parentPath = hfsPath;
  StripTrailingSeparator(parentPath, kCFURLHFSPathStyle);
  parentPath = parentPath.Left(parentPath.GetLength() - last.GetLength());
  if (parentPath.IsEmpty() || !ResolveAliasPath(parentPath)) return false;
  CFile child = CFile(parentPath, kCFURLHFSPathStyle).GetChild(last);
  if (!child.Exists()) return false;
  if (child.IsAlias()) ResolveAlias(child);
  hfsPath = child.GetFullPath(kCFURLHFSPathStyle);
  return true;
}

OSStatus CFileUtilities::MoveFileToTrash(CFile& file) {
  const CFile trash = GetTrashFolder(kOnSystemDisk);
  if (!trash.Exists()) return noErr;
  FSRef fileRef;
  std::memset(&fileRef, 0, sizeof fileRef);
  file.GetFSRef(fileRef);
  // The Trash's record of where the file came from claims the name first, so
  // that the desktop can put the file back.
  HFSUniStr255 trashName;
  CTextUtilities::CopyStringToHFSUniStr255(GenerateUniqueName(trash, file.GetFileName(), false, false).GetFileName(),
                                           trashName);
  if (const OSErr claimed = HostFSClaimTrashName(&fileRef, &trashName); claimed != noErr) return claimed;
  CFile placeholder = trash.GetChild(CString(trashName));
  FileInfo info;
  std::memset(&info, 0, sizeof info);
  file.GetFileInfo(info);
  placeholder.CreateNewFile(info.fileCreator, info.fileType, kDataFork, -1);
  placeholder.SetFileInfo(info);
  FSRef placeholderRef;
  std::memset(&placeholderRef, 0, sizeof placeholderRef);
  placeholder.GetFSRef(placeholderRef);
  const OSStatus exchanged = FSExchangeObjects(&fileRef, &placeholderRef);
  if (exchanged != noErr) {
    // Neither the empty placeholder nor its record is left behind in the
    // Trash.
    placeholder.Delete(false);
    HostFSReleaseTrashName(&trashName);
    return exchanged;
  }
  return file.Delete(false);
}

bool CFileUtilities::AreAllFilesWritable(CFile const& file) {
  if (!file.IsVisible()) return true;
  if (!file.Exists()) return false;
  if (file.DirectoryExists()) {
    const CFileList items(file, false, nullptr, nullptr);
    for (const CFile& item : items) {
      if (!AreAllFilesWritable(item)) return false;
    }
    return true;
  }
  CFile copy = file;
  StOpenDataFile open(copy, fsWrPerm);
  return copy.IsForkOpen(kDataFork);
}

// Dialog replies and Apple events.

OSStatus CFileUtilities::GetNavReplyFile(NavReplyRecord const& reply, CFile& file) {
  if (!reply.validRecord) return userCanceledErr;
  long count = 0;
  OSStatus result = AECountItems(&reply.selection, &count);
  if (result != noErr) return result;
  if (count != 1) return paramErr;
  FSRef ref;
  AEKeyword keyword = 0;
  DescType type = 0;
  long size = 0;
  result = AEGetNthPtr(&reply.selection, 1, typeFSRef, &keyword, &type, &ref, sizeof ref, &size);
  if (result != noErr) return result;
  const CString saveName(reply.version >= 1 ? reply.saveFileName : nullptr, false);
  file.SetFSRef(ref, saveName.IsEmpty() ? nullptr : &saveName);
  return noErr;
}

OSStatus CFileUtilities::GetAEDescFile(AEDesc const* desc, CFile& file) {
  // A file reference names its item whatever its name; going through a
  // file specification would lose names that Mac Roman cannot hold or
  // that are longer than a specification keeps.
  if (desc != nullptr && desc->descriptorType == typeFSRef && AEGetDescDataSize(desc) == sizeof(FSRef)) {
    FSRef ref;
    const OSStatus result = AEGetDescData(desc, &ref, sizeof ref);
    if (result != noErr) return result;
    FSCatalogInfo info;
    if (FSGetCatalogInfo(&ref, kFSCatInfoNone, &info, nullptr, nullptr, nullptr) != noErr) return errAECoercionFail;
    file.SetFSRef(ref, nullptr);
    return noErr;
  }
  AEDesc specDesc{typeNull, nullptr};
  OSStatus result = AECoerceDesc(desc, typeFSS, &specDesc);
  if (result != noErr) return result;
  FSSpec spec;
  std::memset(&spec, 0, sizeof spec);
  result = AEGetDescData(&specDesc, &spec, sizeof spec);
  AEDisposeDesc(&specDesc);
  return result != noErr ? result : file.SetFSSpec(spec);
}

OSStatus CFileUtilities::GetAEDescFromFile(CFile const& file, AEDesc* desc) {
  if (desc == nullptr) return paramErr;
  FSSpec spec;
  const OSStatus result = file.GetFSSpec(spec);
  if (result != noErr) return result;
  return AECreateDesc(typeFSS, &spec, sizeof spec, desc);
}
