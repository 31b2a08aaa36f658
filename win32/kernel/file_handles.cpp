// Win32 file handles: CreateFileA, ReadFile, WriteFile, SetFilePointer,
// GetFileSize, and the Mac type and creator of the files the emulation
// creates.
#include <algorithm>
#include <array>

#include "CFileUtilities.h"
#include "FileHandle.h"
#include "WinRegistry.h"

OSType Wyndle::gDefaultFileType = 0x42494E41;  // 'BINA'
OSType Wyndle::gDefaultFileCreator = 0;
// Called for each new file after the two defaults above are filled in; null means the defaults
// stand.
Wyndle::TypeCreatorCallback Wyndle::gDefaultFileTypeCreatorCallback = nullptr;

namespace Wyndle {

// The registry's file settings, read on the first CreateFileA.
bool gInitialisedSettings = false;
// Stays false until ReadFileSettingsOnce has run; CreateFileA consults it for each handle it
// makes.
bool gCanUseFileBuffering = false;

// Takes ownership of the file. The cache works on the open data fork, so a folder's handle, which
// has no fork open, gets none even when buffering is asked for.
FileHandle::FileHandle(std::unique_ptr<CFile> file, bool buffered) : CHObject(kHandleFile, CString("")), mFile(std::move(file)) {
  if (buffered && mFile->IsForkOpen(kDataFork)) mCache = std::make_unique<CCachedFile>(mFile->GetForkRefNum(kDataFork));
}

FileHandle::~FileHandle() {
  // The cache must go before the fork is closed, since it was built on that fork's reference
  // number.
  mCache.reset();
  if (mFile->IsForkOpen(kDataFork)) mFile->CloseFork(kDataFork);
}

OSStatus FileHandle::Read(void* buffer, unsigned long count, unsigned long& actual) {
  actual = 0;
  // Past the end there is nothing to read, and the file's real mark sits at its end, not at the
  // position the caller sees.
  if (mPositionBeyondEnd) return count == 0 ? OSStatus{noErr} : OSStatus{eofErr};
  if (mCache) return mCache->ReadData(buffer, count, actual);
  // In and out: the bytes wanted go in, the bytes moved come back. A negative result is reported
  // as 0.
  long long done = count;
  const OSStatus result = mFile->ReadData(buffer, &done, 0, fsAtMark);
  actual = static_cast<unsigned long>(std::max(done, 0LL));
  return result;
}

OSStatus FileHandle::Write(const void* buffer, unsigned long count, unsigned long& actual) {
  actual = 0;
  // Writing is what makes a position past the end real: the gap is zero-filled first, and nothing
  // of the caller's data is written if that fails.
  const OSStatus filled = FillGap();
  if (filled != noErr) return filled;
  if (mCache) return mCache->WriteData(buffer, count, actual);
  long long done = count;
  const OSStatus result = mFile->WriteData(buffer, &done, 0, fsAtMark, false);
  actual = static_cast<unsigned long>(std::max(done, 0LL));
  return result;
}

// Writes zeros from the end of the file up to the remembered position. With a length of 100 and a
// target of 70,100, the 70,000 missing bytes go out as 65,536 and then 4,464, which leaves the
// mark at 70,100 for the caller's data.
OSStatus FileHandle::FillGap() {
  if (!mPositionBeyondEnd) return noErr;
  const long long target = *mPositionBeyondEnd;
  long long length = 0;
  OSStatus result = GetLength(length);
  if (result == noErr) result = MoveWithinFile(length);
  static constexpr std::array<char, 65536> kZeros{};
  while (result == noErr && length < target) {
    const unsigned long chunk = static_cast<unsigned long>(std::min<long long>(target - length, kZeros.size()));
    unsigned long written = 0;
    if (mCache) {
      result = mCache->WriteData(kZeros.data(), chunk, written);
    } else {
      long long done = chunk;
      result = mFile->WriteData(kZeros.data(), &done, 0, fsAtMark, false);
      written = static_cast<unsigned long>(std::max(done, 0LL));
    }
    length += written;
  }
  // After an error the target is kept, so the next write measures the length again and resumes
  // filling from there.
  if (result == noErr) mPositionBeyondEnd.reset();
  return result;
}

OSStatus FileHandle::GetLength(long long& length) {
  if (mCache) {
    long cached = 0;
    const OSStatus result = mCache->GetLength(cached);
    length = cached;
    return result;
  }
  length = mFile->GetForkSize(kDataFork);
  // A negative size means the fork could not be measured; it becomes an error here, so callers
  // need only test the status.
  return length < 0 ? OSStatus{fnfErr} : OSStatus{noErr};
}

OSStatus FileHandle::GetPosition(long long& position) {
  // The position the caller asked for, not the real mark, which MoveTo left at the end of the
  // file.
  if (mPositionBeyondEnd) {
    position = *mPositionBeyondEnd;
    return noErr;
  }
  if (mCache) {
    long cached = 0;
    const OSStatus result = mCache->GetPosition(cached);
    position = cached;
    return result;
  }
  position = mFile->GetForkPosition(kDataFork);
  return position < 0 ? OSStatus{fnfErr} : OSStatus{noErr};
}

// A position past the end does not grow the file. With a length of 100, MoveTo(150) puts the real
// mark at 100 and remembers 150: reads then report the end of the file, and the next write first
// adds 50 zeros. Exactly 100 is an ordinary move. Negative positions are not refused here;
// SetFilePointer does that before calling.
OSStatus FileHandle::MoveTo(long long position) {
  long long length = 0;
  const OSStatus result = GetLength(length);
  if (result != noErr) return result;
  if (position <= length) {
    mPositionBeyondEnd.reset();
    return MoveWithinFile(position);
  }
  const OSStatus atEnd = MoveWithinFile(length);
  // Set only once the mark is at the end, so a failed move does not record a new target.
  if (atEnd == noErr) mPositionBeyondEnd = position;
  return atEnd;
}

OSStatus FileHandle::MoveWithinFile(long long position) {
  if (mCache) return mCache->SetPosition(fsFromStart, static_cast<long>(position));
  return mFile->SetForkPosition(kDataFork, position, fsFromStart);
}

OSStatus FileHandle::Flush() { return mCache ? mCache->Flush() : OSStatus{noErr}; }

OSStatus FlushFileHandle(HANDLE file) {
  auto* handle = static_cast<FileHandle*>(CHObject::FromHandle(file, kHandleFile));
  return handle != nullptr ? handle->Flush() : OSStatus{noErr};
}

void SetDefaultTypeCreator(OSType type, OSType creator) {
  gDefaultFileType = type;
  gDefaultFileCreator = creator;
}

void SetCallbackTypeCreator(TypeCreatorCallback callback) { gDefaultFileTypeCreatorCallback = callback; }

void GetNewFileTypeCreator(const CFile& file, OSType& type, OSType& creator) {
  type = gDefaultFileType;
  creator = gDefaultFileCreator;
  // Runs after the defaults are stored, so whatever it leaves alone keeps them.
  if (gDefaultFileTypeCreatorCallback != nullptr) gDefaultFileTypeCreatorCallback(file, type, creator);
}

DWORD GetFileSize(HANDLE file, LPDWORD) {
  auto* handle = static_cast<FileHandle*>(CHObject::FromHandle(file, kHandleFile));
  if (handle == nullptr) return INVALID_FILE_SIZE;
  long long length = 0;
  const OSStatus result = handle->GetLength(length);
  if (result != noErr) {
    SetLastError(static_cast<DWORD>(result));
    return INVALID_FILE_SIZE;
  }
  // Only the low 32 bits are returned; the argument for the high half is not written.
  return static_cast<DWORD>(length);
}

}  // namespace Wyndle

namespace {

using Wyndle::FileHandle;

FileHandle* FileHandleOf(HANDLE file) { return static_cast<FileHandle*>(CHObject::FromHandle(file, kHandleFile)); }

// The handle of a read or write, its count cleared and, with an OVERLAPPED,
// its position moved to the offset; null (the last error set when the move
// failed) when the transfer cannot start.
FileHandle* StartTransfer(HANDLE file, LPDWORD count, LPOVERLAPPED overlapped) {
  FileHandle* handle = FileHandleOf(file);
  if (handle == nullptr) return nullptr;
  if (count != nullptr) *count = 0;
  // The handle's own position is moved, and the transfer then advances it from there. Only the
  // Offset member is used.
  const OSStatus moved = overlapped != nullptr ? handle->MoveTo(overlapped->Offset) : OSStatus{noErr};
  if (moved != noErr) {
    SetLastError(static_cast<DWORD>(moved));
    return nullptr;
  }
  return handle;
}

HANDLE Fail(OSStatus error) {
  SetLastError(static_cast<DWORD>(error));
  return INVALID_HANDLE_VALUE;
}

void ReadFileSettingsOnce() {
  if (Wyndle::gInitialisedSettings) return;
  // Set before the reading, so the settings are read once per run; later changes to them have no
  // effect until the next start.
  Wyndle::gInitialisedSettings = true;
  const DWORD maxOpenFiles = Wyndle::GetConfigNumber(Wyndle::kConfigNumOpenFiles, 0);
  // 0, also the fallback passed for a missing setting, leaves the library's own limit alone.
  if (maxOpenFiles > 0) CFileUtilities::SetNumMaxOpenFiles(maxOpenFiles);
  Wyndle::gCanUseFileBuffering = Wyndle::GetConfigFlag(Wyndle::kConfigUseFileBuffering);
}

bool IsLocked(const CFile& file) {
  FSCatalogInfo info{};
  // When the catalogue information cannot be read, the file counts as not locked.
  return Wyndle::ReadCatalogInfo(file, Wyndle::kAttributeCatalogFields, info) == noErr &&
         (Wyndle::AttributesOfCatalogInfo(info) & FILE_ATTRIBUTE_READONLY) != 0;
}

short PermissionOf(DWORD access) {
  // Without GENERIC_WRITE the fork is opened for reading, even if no access was asked for at all.
  if ((access & GENERIC_WRITE) == 0) return fsRdPerm;
  return (access & GENERIC_READ) != 0 ? fsRdWrPerm : fsWrPerm;
}

// Why the data fork did not open.
OSStatus OpenFailure(const CFile& file) {
  // Folders are tested first, so that they get their own error rather than a permission error.
  if (file.DirectoryExists()) return notAFileErr;
  return file.FileExists() ? OSStatus{permErr} : OSStatus{fnfErr};
}

// The checks before anything changes on disk: 0 or the error.
OSStatus CheckDisposition(const CFile& file, DWORD access, DWORD disposition, bool folderAllowed) {
  // Relies on the five dispositions being consecutive numbers, CREATE_NEW (1) to TRUNCATE_EXISTING
  // (5).
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) return paramErr;
  if (!file.IsSpecified()) return fnfErr;
  const bool exists = file.Exists();
  if (disposition == CREATE_NEW && exists) return dupFNErr;
  if ((disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) && !exists) return fnfErr;
  if (file.DirectoryExists() && !folderAllowed) return notAFileErr;
  // A read-only file is never deleted or opened for writing.
  const bool writes = (access & GENERIC_WRITE) != 0 || disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
  // The disposition counts as well as the access: CREATE_ALWAYS with GENERIC_READ alone fails on a
  // locked file, while OPEN_EXISTING with GENERIC_READ passes.
  if (exists && writes && IsLocked(file)) return permErr;
  return noErr;
}

OSStatus CreateWithDefaults(CFile& file) {
  OSType type = 0;
  OSType creator = 0;
  Wyndle::GetNewFileTypeCreator(file, type, creator);
  // The creator goes before the type here, the reverse of GetNewFileTypeCreator. Both are OSType,
  // so the compiler would not notice a swap.
  return file.CreateNewFile(creator, type, kDataFork, 0);
}

}  // namespace

// Checks first, then deletes or creates, then opens the data fork, so a refused request leaves the
// disk as it was. Share mode, security attributes and template are ignored. Each failure goes
// through Fail, which sets the last error and returns INVALID_HANDLE_VALUE.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD flags, HANDLE) {
  if (name == nullptr || *name == '\0') return Fail(bdNamErr);
  SetLastError(0);
  ReadFileSettingsOnce();
  auto file = std::make_unique<CFile>(Wyndle::FileOfWindowsPath(name, CMacFilePath::kLibraryDefault));
  // A folder gets a handle only when the caller passes the backup flag; otherwise CheckDisposition
  // refuses it.
  const bool folderHandle = (flags & FILE_FLAG_BACKUP_SEMANTICS) != 0 && file->DirectoryExists();
  OSStatus result = CheckDisposition(*file, access, disposition, folderHandle);
  if (result != noErr) return Fail(result);
  // The old file is deleted rather than emptied, so its replacement gets the type and creator of a
  // new file.
  if (disposition == CREATE_ALWAYS && file->FileExists()) {
    result = file->Delete(false);
    if (result != noErr) return Fail(result);
  }
  if (disposition == CREATE_NEW || disposition == CREATE_ALWAYS || (disposition == OPEN_ALWAYS && !file->Exists())) {
    result = CreateWithDefaults(*file);
    if (result != noErr) return Fail(result);
  }
  if (!folderHandle) {
    if (file->OpenFork(kDataFork, PermissionOf(access), false) < 0) return Fail(OpenFailure(*file));
    if (disposition == TRUNCATE_EXISTING) {
      result = file->SetForkSize(kDataFork, 0, fsFromStart);
      if (result != noErr) return Fail(result);
    }
  }
  const bool buffered = Wyndle::gCanUseFileBuffering && (flags & FILE_FLAG_NO_BUFFERING) == 0;
  // The handle now owns the file, so the object must stay alive as long as the handle is in use.
  return (new FileHandle(std::move(file), buffered))->GetHandle();
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD bytesRead, LPOVERLAPPED overlapped) {
  FileHandle* handle = StartTransfer(file, bytesRead, overlapped);
  if (handle == nullptr) return FALSE;
  unsigned long actual = 0;
  const OSStatus result = handle->Read(buffer, count, actual);
  if (bytesRead != nullptr) *bytesRead = static_cast<DWORD>(actual);
  // Reading at or up to the end of the file is a success.
  if (result == noErr || result == eofErr) {
    SetLastError(0);
    return TRUE;
  }
  SetLastError(static_cast<DWORD>(result));
  // Another error after some bytes arrived still counts as success, with the last error set: 300
  // of 500 bytes gives TRUE and a count of 300.
  return actual > 0 ? TRUE : FALSE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD bytesWritten, LPOVERLAPPED overlapped) {
  FileHandle* handle = StartTransfer(file, bytesWritten, overlapped);
  if (handle == nullptr) return FALSE;
  unsigned long actual = 0;
  const OSStatus result = handle->Write(buffer, count, actual);
  if (bytesWritten != nullptr) *bytesWritten = static_cast<DWORD>(actual);
  SetLastError(static_cast<DWORD>(result));
  // Stricter than ReadFile: a partly done write is FALSE, and only the count tells how much was
  // written.
  return result == noErr ? TRUE : FALSE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG, DWORD method) {
  FileHandle* handle = FileHandleOf(file);
  if (handle == nullptr) return INVALID_SET_FILE_POINTER;
  long long base = 0;
  OSStatus result = noErr;
  if (method == FILE_CURRENT) {
    result = handle->GetPosition(base);
  } else if (method == FILE_END) {
    result = handle->GetLength(base);
  } else if (method != FILE_BEGIN) {
    result = paramErr;
  }
  long long old = 0;
  // Kept so that a failed move can be undone below.
  if (result == noErr) result = handle->GetPosition(old);
  if (result != noErr) {
    SetLastError(static_cast<DWORD>(result));
    return INVALID_SET_FILE_POINTER;
  }
  // Added in 64 bits, so the sum cannot overflow. For a file of 100 bytes, FILE_END with -20 gives
  // 80, and FILE_BEGIN with -1 is refused before anything moves.
  const long long target = base + distance;
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  result = handle->MoveTo(target);
  // Becomes 0 on success, which lets a caller tell a valid position whose low 32 bits equal
  // INVALID_SET_FILE_POINTER from a failure.
  SetLastError(static_cast<DWORD>(result));
  if (result != noErr) {
    handle->MoveTo(old);
    return INVALID_SET_FILE_POINTER;
  }
  return static_cast<DWORD>(target);
}
