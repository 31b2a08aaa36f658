// The Win32 profile (ini file) calls over a cache of the platform
// library's ini-file objects, one per file.
//
// Files are named by Windows paths. A file that does not exist is made,
// empty, when it is first used, reads included. Every change is written to
// the file at once; a file changed by another program is read again when
// its date has changed, and every file is read again after FlushIniFiles.
// Lists (section or key names) are written as strings each with its NUL
// while more than one byte is left, a string that does not fit cut so that
// it and its NUL fill the buffer, then one more NUL when there is room;
// their result is the bytes before the last NUL.
#pragma once

#include "CWinIniFile.h"
#include "WinTypes.h"

// Null section: the list of section names; null key: the list of the
// section's key names. Otherwise the key's value, or the default when it is
// missing or empty, cut to size - 1 bytes and a NUL; the value's whole
// length. When the file cannot be had: the default, cut likewise, and its
// length. Size 0 writes nothing.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName);
// The key's value as a decimal number (or, when that reads 0, as "0x" hex
// or bare hex); the default when the file cannot be had or the key is
// missing.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
// The list of section names; 0 and an empty string when the file cannot be
// had.
DWORD GetPrivateProfileSectionNamesA(LPSTR buffer, DWORD size, LPCSTR fileName);
// Null section: writes the file; null key: removes the section; otherwise
// sets the key (a null value stores an empty one). FALSE when the file
// cannot be had or written.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

namespace Wyndle {

// The cached object of the file at the Windows path, made (and the file
// created, empty, with type 'TEXT') on first use; null when the file can be
// neither found nor made.
CWinIniFile* LocateIniFile(const char* path);
// Closes every cached file (each writes what it has not yet written), so
// that the next use reads each again.
void FlushIniFiles();

}  // namespace Wyndle
