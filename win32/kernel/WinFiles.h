// The Win32 file calls: file handles, directory search, the file-system
// calls and the standard-library wrappers that take Windows paths.
//
// Windows paths go through the platform library's path translation
// (CMacFilePath): the file calls in the library's default mode, OpenFile
// and _tempnam always translated. The last error of the file calls holds
// Mac OS status codes (-43 not found, -39 end of file, ...) and the Win32
// code ERROR_NEGATIVE_SEEK.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "MacTypes.h"
#include "WinKernel.h"
#include "WinTypes.h"

constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
constexpr DWORD MAX_PATH = 260;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// Access, dispositions and flags of CreateFileA.
constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_FLAG_NO_BUFFERING = 0x20000000;
constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000;
constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000;
constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000;

// Bases of SetFilePointer.
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;

// File attributes.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

struct OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;

// The published find record, followed by the Mac type, creator and Finder
// flags of the item.
struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
  std::uint32_t macFileType;
  std::uint32_t macFileCreator;
  std::uint16_t macFinderFlags;
};
static_assert(offsetof(WIN32_FIND_DATAA, cFileName) == 44);
static_assert(offsetof(WIN32_FIND_DATAA, macFileType) == 320);
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;

// File handles.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                   DWORD flags, HANDLE templateFile);
// TRUE with 0 bytes at the end of the file.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD bytesRead, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD bytesWritten, LPOVERLAPPED overlapped);
// A position past the end is kept: the next write fills the gap with
// zeros. The high distance is neither read nor written.
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method);

// Directory search: a snapshot of the folder's matching items.
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
BOOL FindClose(HANDLE find);

// File-system calls.
BOOL CopyFileA(LPCSTR source, LPCSTR target, BOOL failIfExists);
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security);
BOOL RemoveDirectoryA(LPCSTR path);
BOOL DeleteFileA(LPCSTR path);
DWORD GetFileAttributesA(LPCSTR path);
BOOL SetFileAttributesA(LPCSTR path, DWORD attributes);
BOOL SetCurrentDirectoryA(LPCSTR path);
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);

using HFILE = int;
constexpr HFILE HFILE_ERROR = -1;
constexpr UINT OF_EXIST = 0x4000;
struct OFSTRUCT;
// Only OF_EXIST is offered: 1 when the file exists, else HFILE_ERROR.
HFILE OpenFile(LPCSTR path, OFSTRUCT* data, UINT style);

// Drives are not offered: 0, nothing written.
BOOL GetVolumeInformationA(LPCSTR root, LPSTR name, DWORD nameSize, LPDWORD serial, LPDWORD maxComponent,
                           LPDWORD flags, LPSTR fileSystem, DWORD fileSystemSize);
UINT GetDriveTypeA(LPCSTR root);
DWORD GetLogicalDrives();

class CFile;

namespace Wyndle {

// The registry's file settings ("NumOpenFiles", "UseFileBuffering"), read
// on the first CreateFileA.
extern bool gInitialisedSettings;
extern bool gCanUseFileBuffering;

// The game's GetFileSize: the low 32 bits of the length; the high size is
// not written.
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);

// Mac type and creator of the files the emulation creates: the defaults,
// which the callback (when installed) may change for each file.
using TypeCreatorCallback = void (*)(const CFile& file, OSType& type, OSType& creator);
extern OSType gDefaultFileType;
extern OSType gDefaultFileCreator;
extern TypeCreatorCallback gDefaultFileTypeCreatorCallback;
void SetDefaultTypeCreator(OSType type, OSType creator);
void SetCallbackTypeCreator(TypeCreatorCallback callback);
// The type and creator a new file gets.
void GetNewFileTypeCreator(const CFile& file, OSType& type, OSType& creator);

// Writes the pending bytes of a file handle's buffer back before
// CloseHandle drops it: 0 or the error of the write.
OSStatus FlushFileHandle(HANDLE file);

// Standard-library calls on Windows paths: with translate the path is
// translated (library default mode) and its POSIX path used.
FILE* wyndle_fopen(const char* path, const char* mode, bool translate);
int wyndle_rename(const char* oldPath, const char* newPath, bool translate);
int wyndle_access(const char* path, int mode, bool translate);
int wyndle_unlink(const char* path, bool translate);
int wyndle_remove(const char* path, bool translate);
int wyndle_chdir(const char* path, bool translate);
int wyndle_stat(const char* path, struct stat* buffer, bool translate);
// A name that does not exist yet in the (translated) folder, built from
// prefix + "_tmp", as a full HFS path in a static buffer that the next call
// overwrites; null when the folder does not exist.
char* _tempnam(const char* folder, const char* prefix);

}  // namespace Wyndle
