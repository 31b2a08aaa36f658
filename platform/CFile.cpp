#include "CFile.h"

#include <cstring>

#include "CFileUtilities.h"

namespace {

constexpr OSType kUnknownCode = 0x3F3F3F3F;  // '????'
constexpr TextEncoding kUnicodeHint = 0x100;
constexpr UInt16 kMostNameUnits = 255;

// The name as a File Manager name; false when it is too long to be one (it
// would be cut and name another item).
bool NameRecordOf(CString const& name, HFSUniStr255& record) {
  if (name.GetLength() > kMostNameUnits) return false;
  return CTextUtilities::CopyStringToHFSUniStr255(name, record);
}

CString EmptyString() { return CString(""); }

}  // namespace

// Construction and assignment.

CFile::CFile() { std::memset(&mFSRef, 0, sizeof mFSRef); }

CFile::CFile(CFile const& other) : CFile() {
  other.ResolvePendingName();
  if (other.IsReferenceValid()) {
    mFSRef = other.mFSRef;
    mPendingName = other.mPendingName;
  }
}

CFile::CFile(FSRef const& ref, CString const* pendingName) : CFile() { SetFSRef(ref, pendingName); }

CFile::CFile(CString const& path, CFURLPathStyle style) : CFile() { SetFullPath(path, style); }

CFile::CFile(FSSpec const& spec) : CFile() { SetFSSpec(spec); }

CFile& CFile::operator=(CFile const& other) {
  if (this == &other) return *this;
  SetAsUnspecified();
  other.ResolvePendingName();
  if (other.IsReferenceValid()) {
    mFSRef = other.mFSRef;
    mPendingName = other.mPendingName;
  }
  return *this;
}

CFile::~CFile() { SetAsUnspecified(); }

void CFile::SetAsUnspecified() {
  CloseForks();
  std::memset(&mFSRef, 0, sizeof mFSRef);
  mPendingName = CString();
}

void CFile::SetFSRef(FSRef const& ref, CString const* pendingName) {
  CloseForks();
  mFSRef = ref;
  mPendingName = pendingName != nullptr ? *pendingName : CString();
}

OSStatus CFile::SetCFURL(CFURLRef url, bool release) {
  SetAsUnspecified();
  OSStatus result = fnfErr;
  if (url != nullptr) {
    FSRef ref;
    if (CFURLGetFSRef(url, &ref)) {
      mFSRef = ref;
      result = noErr;
    } else {
      CFURLRef folder = CFURLCreateCopyDeletingLastPathComponent(kCFAllocatorDefault, url);
      if (folder != nullptr && CFURLGetFSRef(folder, &ref)) {
        mFSRef = ref;
        // A ":" of a POSIX name is a "/" of the File Manager's name.
        mPendingName = CString(CFURLCopyLastPathComponent(url), true);
        mPendingName.ReplaceAll(CString(":"), CString("/"));
        result = noErr;
      }
      if (folder != nullptr) CFRelease(folder);
    }
    if (release) CFRelease(url);
  }
  if (result != noErr) SetAsUnspecified();
  return result;
}

OSStatus CFile::SetFullPath(CString const& path, CFURLPathStyle style) {
  const CString separator = CFileUtilities::PathSeparatorForPathStyle(style);
  const bool isDirectory = path.GetLength() > 0 && path.Right(1) == separator;
  const bool relative = (style == kCFURLHFSPathStyle && path.Find(separator) == 0) ||
                        (style == kCFURLPOSIXPathStyle && path.Left(1) != separator);
  CString fullPath = path;
  if (relative) {
    fullPath = CFileUtilities::GetApplicationFile().GetParent().GetFullPath(style);
    CFileUtilities::StripTrailingSeparator(fullPath, style);
    if (style == kCFURLPOSIXPathStyle) fullPath += separator;
    fullPath += path;
  }
  CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, fullPath.GetCFString(), style, isDirectory);
  if (url == nullptr) {
    SetAsUnspecified();
    return fnfErr;
  }
  return SetCFURL(url, true);
}

OSStatus CFile::SetFSSpec(FSSpec const& spec) {
  SetAsUnspecified();
  FSRef ref;
  OSStatus result = FSpMakeFSRef(&spec, &ref);
  if (result == fnfErr) {
    FSSpec folder = spec;
    folder.name[0] = 0;
    result = FSpMakeFSRef(&folder, &ref);
    if (result == noErr) mPendingName = CString(spec.name, CTextUtilities::GetDefaultTextEncoding());
  }
  if (result == noErr) {
    mFSRef = ref;
  } else {
    SetAsUnspecified();
  }
  return result;
}

// Queries.

void CFile::ResolvePendingName() const {
  HFSUniStr255 name;
  if (mPendingName.IsEmpty() || !NameRecordOf(mPendingName, name)) return;
  FSRef found;
  if (FSMakeFSRefUnicode(&mFSRef, name.length, name.unicode, kUnicodeHint, &found) == noErr) {
    mFSRef = found;
    mPendingName = CString();
  }
}

bool CFile::IsReferenceValid() const {
  return FSGetCatalogInfo(&mFSRef, kFSCatInfoNone, nullptr, nullptr, nullptr, nullptr) == noErr;
}

OSStatus CFile::GetCatalogInfo(FSCatalogInfoBitmap which, FSCatalogInfo& info) const {
  if (!Exists()) return fnfErr;
  return FSGetCatalogInfo(&mFSRef, which, &info, nullptr, nullptr, nullptr);
}

bool CFile::IsSpecified() const {
  ResolvePendingName();
  return IsReferenceValid();
}

bool CFile::Exists() const {
  ResolvePendingName();
  return mPendingName.IsEmpty() && IsReferenceValid();
}

bool CFile::FileExists() const {
  FSCatalogInfo info;
  return GetCatalogInfo(kFSCatInfoNodeFlags, info) == noErr && !(info.nodeFlags & kFSNodeIsDirectoryMask);
}

bool CFile::DirectoryExists() const {
  FSCatalogInfo info;
  return GetCatalogInfo(kFSCatInfoNodeFlags, info) == noErr && (info.nodeFlags & kFSNodeIsDirectoryMask);
}

bool CFile::IsSameFile(CFile const& other) const {
  if (!IsSpecified() || !other.IsSpecified()) return false;
  return FSCompareFSRefs(&mFSRef, &other.mFSRef) == noErr && mPendingName.Compare(other.mPendingName) == 0;
}

void CFile::GetFSRef(FSRef& ref) const {
  if (IsSpecified()) ref = mFSRef;
}

CFURLRef CFile::GetCFURL(CFAllocatorRef allocator) const {
  if (!IsSpecified()) return nullptr;
  CFURLRef url = CFURLCreateFromFSRef(allocator, &mFSRef);
  if (url == nullptr || mPendingName.IsEmpty()) return url;
  CString posixName = mPendingName;
  posixName.ReplaceAll(CString("/"), CString(":"));
  const bool isDirectory = mPendingName.Right(1) == CString(":");
  CFURLRef relative = CFURLCreateWithFileSystemPathRelativeToBase(allocator, posixName.GetCFString(),
                                                                  kCFURLPOSIXPathStyle, isDirectory, url);
  CFURLRef absolute = relative != nullptr ? CFURLCopyAbsoluteURL(relative) : nullptr;
  if (relative != nullptr) CFRelease(relative);
  CFRelease(url);
  return absolute;
}

CFBundleRef CFile::GetCFBundle(CFAllocatorRef allocator) const {
  CFURLRef url = GetCFURL(allocator);
  if (url == nullptr) return nullptr;
  CFBundleRef bundle = CFBundleCreate(allocator, url);
  CFRelease(url);
  return bundle;
}

CString CFile::GetFullPath(CFURLPathStyle style) const {
  CFURLRef url = GetCFURL(kCFAllocatorDefault);
  if (url == nullptr) return EmptyString();
  CString path(CFURLCopyFileSystemPath(url, style), true);
  CFRelease(url);
  if (DirectoryExists()) CFileUtilities::AddTrailingSeparator(path, style);
  return path;
}

CString CFile::GetFileName() const {
  if (!IsSpecified()) return EmptyString();
  if (mPendingName.IsNotEmpty()) return mPendingName;
  HFSUniStr255 name;
  if (FSGetCatalogInfo(&mFSRef, kFSCatInfoNone, nullptr, &name, nullptr, nullptr) != noErr) return EmptyString();
  return CString(name);
}

CString CFile::GetExtension() const {
  const CString name = GetFileName();
  const int dot = name.ReverseFind(CString("."));
  return dot < 0 ? EmptyString() : name.Mid(static_cast<unsigned long>(dot) + 1);
}

OSStatus CFile::GetFSSpec(FSSpec& spec) const {
  if (!IsSpecified()) return fnfErr;
  const OSStatus result = FSGetCatalogInfo(&mFSRef, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr);
  if (mPendingName.IsEmpty() || result != noErr) return result;
  FSCatalogInfo folder;
  const OSStatus folderResult = FSGetCatalogInfo(&mFSRef, kFSCatInfoNodeID, &folder, nullptr, nullptr, nullptr);
  if (folderResult != noErr) return folderResult;
  spec.parID = static_cast<SInt32>(folder.nodeID);
  // A name that the specification cannot hold would name another item.
  if (!CTextUtilities::CopyStringToStrFileName(mPendingName, spec.name, CTextUtilities::GetDefaultTextEncoding())) {
    return bdNamErr;
  }
  return noErr;
}

short CFile::GetVolRefNum() const {
  FSCatalogInfo info;
  if (!IsSpecified() || FSGetCatalogInfo(&mFSRef, kFSCatInfoVolume, &info, nullptr, nullptr, nullptr) != noErr) {
    return -1;
  }
  return info.volume;
}

unsigned long CFile::GetDirectoryID() const {
  FSCatalogInfo info;
  return GetCatalogInfo(kFSCatInfoNodeID, info) == noErr ? info.nodeID : 0;
}

CDateTime CFile::GetModificationDate() const {
  FSCatalogInfo info;
  return GetCatalogInfo(kFSCatInfoContentMod, info) == noErr ? CDateTime(info.contentModDate) : CDateTime();
}

OSStatus CFile::GetFileInfo(FileInfo& info) const {
  FSCatalogInfo catalog;
  const OSStatus result = GetCatalogInfo(kFSCatInfoFinderInfo, catalog);
  if (result == noErr) std::memcpy(&info, catalog.finderInfo, sizeof info);
  return result;
}

OSStatus CFile::SetFileInfo(FileInfo const& info) const {
  if (!Exists()) return fnfErr;
  FSCatalogInfo catalog;
  std::memcpy(catalog.finderInfo, &info, sizeof info);
  return FSSetCatalogInfo(&mFSRef, kFSCatInfoFinderInfo, &catalog);
}

OSStatus CFile::SetFileCreatorAndType(OSType creator, OSType type) const {
  FileInfo info;
  OSStatus result = GetFileInfo(info);
  if (result != noErr) return result;
  info.fileCreator = creator;
  info.fileType = type;
  return SetFileInfo(info);
}

OSType CFile::GetFileType() const {
  FileInfo info;
  return GetFileInfo(info) == noErr ? info.fileType : kUnknownCode;
}

OSType CFile::GetFileCreator() const {
  FileInfo info;
  return GetFileInfo(info) == noErr ? info.fileCreator : kUnknownCode;
}

bool CFile::IsVisible() const {
  FileInfo info;
  return GetFileInfo(info) != noErr || !(info.finderFlags & kIsInvisible);
}

bool CFile::IsAlias() const {
  Boolean alias = false;
  Boolean folder = false;
  return Exists() && FSIsAliasFile(&mFSRef, &alias, &folder) == noErr && alias;
}

CFile CFile::GetParent() const {
  if (!IsSpecified()) return CFile();
  if (mPendingName.IsNotEmpty()) return CFile(mFSRef, nullptr);
  FSRef parent;
  if (FSGetCatalogInfo(&mFSRef, kFSCatInfoNone, nullptr, nullptr, nullptr, &parent) != noErr) return CFile();
  return CFile(parent, nullptr);
}

CFile CFile::GetChild(CString const& name) const {
  HFSUniStr255 record;
  if (!DirectoryExists() || !NameRecordOf(name, record)) return CFile();
  FSRef child;
  const OSErr result = FSMakeFSRefUnicode(&mFSRef, record.length, record.unicode, kUnicodeHint, &child);
  if (result == noErr) return CFile(child, nullptr);
  if (result == fnfErr) return CFile(mFSRef, &name);
  return CFile();
}

// Forks.

short& CFile::ForkRefNum(FileForkType fork) { return fork == kResourceFork ? mResourceForkRefNum : mDataForkRefNum; }

void CFile::CloseForks() {
  CloseFork(kDataFork);
  CloseFork(kResourceFork);
}

bool CFile::IsForkOpen(FileForkType fork) const { return GetForkRefNum(fork) != -1; }

short CFile::GetForkRefNum(FileForkType fork) const {
  if (fork == kDataFork) return mDataForkRefNum;
  if (fork == kResourceFork) return mResourceForkRefNum;
  return -1;
}

short CFile::OpenFork(FileForkType fork, short permission, bool create) {
  ResolvePendingName();
  const bool validFork = fork == kDataFork || fork == kResourceFork;
  if (create) {
    FSCatalogInfo info;
    const bool haveSize = validFork && GetCatalogInfo(kFSCatInfoDataSizes | kFSCatInfoRsrcSizes, info) == noErr;
    const UInt64 size = haveSize ? (fork == kDataFork ? info.dataLogicalSize : info.rsrcLogicalSize) : 0;
    if (size == 0) {
      // An existing file with an empty data fork is there to be opened.
      const OSStatus result = CreateNewFile(kUnknownCode, kUnknownCode, fork, -1);
      if (result != noErr && !(result == dupFNErr && FileExists())) return -1;
    }
  }
  if (!validFork || IsForkOpen(fork) || mPendingName.IsNotEmpty()) return -1;
  HFSUniStr255 forkName;
  if (fork == kDataFork) {
    FSGetDataForkName(&forkName);
  } else {
    FSGetResourceForkName(&forkName);
  }
  FSIORefNum refNum = -1;
  if (FSOpenFork(&mFSRef, forkName.length, forkName.unicode, static_cast<SInt8>(permission), &refNum) != noErr) {
    refNum = -1;
  }
  ForkRefNum(fork) = refNum;
  return refNum;
}

OSStatus CFile::CloseFork(FileForkType fork) {
  if (!IsForkOpen(fork)) return fnfErr;
  short& refNum = ForkRefNum(fork);
  // A flush that fails means the data may not be on the disk: reported.
  const OSErr flushed = FSFlushFork(refNum);
  const OSErr closed = FSCloseFork(refNum);
  refNum = -1;
  return closed != noErr ? closed : flushed;
}

long long CFile::GetForkSize(FileForkType fork) {
  const bool wasOpen = IsForkOpen(fork);
  if (!wasOpen && OpenFork(fork, fsRdPerm, false) == -1) return 0;
  SInt64 size = 0;
  if (FSGetForkSize(GetForkRefNum(fork), &size) != noErr) size = 0;
  if (!wasOpen) CloseFork(fork);
  return size;
}

OSStatus CFile::SetForkSize(FileForkType fork, long long size, unsigned short mode) {
  const bool wasOpen = IsForkOpen(fork);
  if (!wasOpen && OpenFork(fork, fsRdWrPerm, false) == -1) return noErr;
  const OSStatus result = FSSetForkSize(GetForkRefNum(fork), mode, size);
  if (!wasOpen) CloseFork(fork);
  return result;
}

long long CFile::GetForkPosition(FileForkType fork) const {
  SInt64 position = -1;
  if (!IsForkOpen(fork) || FSGetForkPosition(GetForkRefNum(fork), &position) != noErr) return -1;
  return position;
}

OSStatus CFile::SetForkPosition(FileForkType fork, long long offset, unsigned short mode) {
  if (!IsForkOpen(fork)) return fnfErr;
  return FSSetForkPosition(GetForkRefNum(fork), mode, offset);
}

OSStatus CFile::ReadData(void* buffer, long long* count, long long offset, unsigned short mode) const {
  const ByteCount requested = static_cast<UInt32>(*count);
  ByteCount actual = 0;
  const OSStatus result = FSReadFork(mDataForkRefNum, mode, offset, requested, buffer, &actual);
  *count = static_cast<long long>(actual);
  return result;
}

OSStatus CFile::WriteData(void const* buffer, long long* count, long long offset, unsigned short mode,
                          bool truncate) {
  ByteCount actual = 0;
  OSStatus result = FSWriteFork(mDataForkRefNum, mode, offset, static_cast<ByteCount>(*count), buffer, &actual);
  *count = static_cast<long long>(actual);
  if (result == noErr && truncate) result = FSSetForkSize(mDataForkRefNum, fsAtMark, 0);
  return result;
}

OSStatus CFile::AppendData(void const* buffer, long long* count) {
  SInt64 size = 0;
  const OSStatus sized = FSGetForkSize(mDataForkRefNum, &size);
  if (sized != noErr) return sized;
  ByteCount actual = 0;
  const OSStatus written = FSWriteFork(mDataForkRefNum, fsFromLEOF, 0, static_cast<ByteCount>(*count), buffer, &actual);
  if (written != noErr) return written;
  return FSSetForkSize(mDataForkRefNum, fsFromStart, size + static_cast<SInt64>(actual));
}

OSStatus CFile::CreateNewFile(OSType creator, OSType type, FileForkType fork, short script) {
  if (!IsSpecified()) return fnfErr;
  if (fork == kResourceFork) {
    FSSpec spec;
    OSStatus result = GetFSSpec(spec);
    if (result != noErr) return result;
    result = HostFSpCreateResFile(&spec, creator, type, script);
    if (result == noErr) SetFSSpec(spec);
    return result;
  }
  if (fork != kDataFork) return paramErr;
  if (mPendingName.IsEmpty()) return dupFNErr;
  HFSUniStr255 name;
  if (!NameRecordOf(mPendingName, name)) return bdNamErr;
  FSRef created;
  const OSStatus result =
      FSCreateFileUnicode(&mFSRef, name.length, name.unicode, kFSCatInfoNone, nullptr, &created, nullptr);
  if (result != noErr) return result;
  mFSRef = created;
  mPendingName = CString();
  SetFileCreatorAndType(creator, type);
  return noErr;
}

// Folders, deletion, renaming.

OSStatus CFile::CreateNewDirectory() {
  if (!IsSpecified()) return fnfErr;
  if (mPendingName.IsEmpty()) return DirectoryExists() ? dupFNErr : fnfErr;
  HFSUniStr255 name;
  if (!NameRecordOf(mPendingName, name)) return bdNamErr;
  FSRef created;
  const OSStatus result = FSCreateDirectoryUnicode(&mFSRef, name.length, name.unicode, kFSCatInfoNone, nullptr,
                                                   &created, nullptr, nullptr);
  if (result != noErr) return result;
  mFSRef = created;
  mPendingName = CString();
  return noErr;
}

OSStatus CFile::Delete(bool recursive) {
  OSStatus result = fnfErr;
  if (DirectoryExists() && recursive) {
    result = DeleteDirectoryContents();
    if (result != noErr) return result;
  }
  if (!Exists()) return result;
  const CFile parent = GetParent();
  const CString name = GetFileName();
  result = FSDeleteObject(&mFSRef);
  if (result != noErr) return result;
  FSRef folder;
  std::memset(&folder, 0, sizeof folder);
  parent.GetFSRef(folder);
  SetFSRef(folder, &name);
  return noErr;
}

OSStatus CFile::DeleteDirectoryContents() {
  if (!DirectoryExists()) return noErr;
  // The folder's own items, aliases as themselves: an alias is deleted,
  // never what it points to.
  FSIterator iterator = nullptr;
  if (FSOpenIterator(&mFSRef, kFSIterateFlat, &iterator) != noErr) return noErr;
  std::vector<CFile> items;
  OSErr listed = noErr;
  while (listed == noErr) {
    FSRef refs[64];
    ItemCount count = 0;
    listed = FSGetCatalogInfoBulk(iterator, 64, &count, nullptr, kFSCatInfoNone, nullptr, refs, nullptr, nullptr);
    for (ItemCount i = 0; i < count; ++i) items.emplace_back(refs[i], nullptr);
  }
  FSCloseIterator(iterator);
  OSStatus result = noErr;
  for (CFile& item : items) {
    if (item.DirectoryExists()) item.DeleteDirectoryContents();
    result = item.Delete(false);
  }
  return result;
}

OSStatus CFile::Rename(CString const& newName, bool replace) {
  ResolvePendingName();
  if (mPendingName.IsNotEmpty() && IsReferenceValid()) {
    if (replace) {
      CFile sibling = GetParent().GetChild(newName);
      if (sibling.Exists()) sibling.Delete(false);
    }
    mPendingName = newName;
    return noErr;
  }
  HFSUniStr255 name;
  if (!NameRecordOf(newName, name)) return bdNamErr;
  FSRef renamed;
  const OSStatus result =
      replace ? HostFSRenameUnicodeReplacing(&mFSRef, name.length, name.unicode, kUnicodeHint, &renamed)
              : FSRenameUnicode(&mFSRef, name.length, name.unicode, kUnicodeHint, &renamed);
  if (result == noErr) mFSRef = renamed;
  return result;
}

// The scope guard.

StOpenDataFile::StOpenDataFile(CFile& file, short permission) : mFile(&file) {
  if (!file.FileExists() && (permission & fsWrPerm)) file.CreateNewFile(kUnknownCode, kUnknownCode, kDataFork, -1);
  if (file.FileExists() && !file.IsForkOpen(kDataFork)) {
    mOpenedHere = file.OpenFork(kDataFork, permission, false) != -1;
  }
}

StOpenDataFile::~StOpenDataFile() {
  if (mOpenedHere) mFile->CloseFork(kDataFork);
}
