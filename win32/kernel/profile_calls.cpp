// The profile (ini file) calls and the cache of ini-file objects.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "CMacFilePath.h"
#include "WinKernel.h"
#include "WinProfile.h"

namespace {

constexpr OSType kUnknownCreator = 0x3F3F3F3F;  // '????'
constexpr OSType kTextFileType = 0x54455854;    // 'TEXT'

// The open ini files by their translated HFS path (compared with case).
// Made on first use and never destroyed: every change has been written by
// the time the process ends.
std::map<CString, std::unique_ptr<CWinIniFile>>& IniFiles() {
  static auto* files = new std::map<CString, std::unique_ptr<CWinIniFile>>;
  return *files;
}

// Copies at most size - 1 bytes of the text and a NUL; the bytes copied.
DWORD CopyCut(const char* text, char* buffer, DWORD size) {
  if (size == 0) return 0;
  const std::size_t copied = strnlen(text, size - 1);
  std::memcpy(buffer, text, copied);
  buffer[copied] = '\0';
  return static_cast<DWORD>(copied);
}

DWORD WriteList(const CStringList& names, char* buffer, DWORD size) {
  if (size == 0) return 0;
  DWORD position = 0;
  for (const CString& name : names) {
    if (size - position <= 1) break;
    const std::string bytes = name.GetNarrow();
    const DWORD room = size - position - 1;
    if (bytes.size() > room) {
      std::memcpy(buffer + position, bytes.data(), room);
      buffer[size - 1] = '\0';
      return size - 1;
    }
    std::memcpy(buffer + position, bytes.data(), bytes.size());
    position += static_cast<DWORD>(bytes.size());
    buffer[position++] = '\0';
  }
  if (position < size) {
    buffer[position] = '\0';
    return position;
  }
  return size - 1;
}

}  // namespace

CWinIniFile* Wyndle::LocateIniFile(const char* path) {
  if (path == nullptr) return nullptr;
  const CMacFilePath macPath(CString(path), CMacFilePath::kConvertPath);
  auto& files = IniFiles();
  const auto cached = files.find(macPath.GetPath());
  if (cached != files.end()) return cached->second.get();
  CFile file = macPath.GetFile();
  if (!file.Exists()) file.CreateNewFile(kUnknownCreator, kTextFileType, kDataFork, 0);
  if (!file.FileExists()) return nullptr;
  auto made = std::make_unique<CWinIniFile>(file, true);
  return files.emplace(macPath.GetPath(), std::move(made)).first->second.get();
}

void Wyndle::FlushIniFiles() { IniFiles().clear(); }

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName) {
  if (buffer == nullptr || size == 0) return 0;
  const char* fallback = defaultValue != nullptr ? defaultValue : "";
  const DWORD defaultLength = CopyCut(fallback, buffer, size);
  CWinIniFile* file = Wyndle::LocateIniFile(fileName);
  if (file == nullptr) return defaultLength;
  if (section == nullptr) return WriteList(file->GetSections(), buffer, size);
  if (key == nullptr) return WriteList(file->GetKeys(CString(section)), buffer, size);
  CString value = file->GetString(CString(section), CString(key));
  if (value.IsEmpty()) value = CString(fallback);
  value.GetNarrowInBuffer(buffer, size);
  return static_cast<DWORD>(value.GetLength());
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  CWinIniFile* file = Wyndle::LocateIniFile(fileName);
  if (file == nullptr || section == nullptr || key == nullptr || !file->HasKey(CString(section), CString(key))) {
    return static_cast<UINT>(defaultValue);
  }
  return static_cast<UINT>(file->GetSInt32Value(CString(section), CString(key)));
}

DWORD GetPrivateProfileSectionNamesA(LPSTR buffer, DWORD size, LPCSTR fileName) {
  if (buffer == nullptr || size == 0) return 0;
  buffer[0] = '\0';
  CWinIniFile* file = Wyndle::LocateIniFile(fileName);
  return file != nullptr ? WriteList(file->GetSections(), buffer, size) : 0;
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  CWinIniFile* file = Wyndle::LocateIniFile(fileName);
  if (file == nullptr) return FALSE;
  if (section != nullptr && key == nullptr) {
    file->RemoveSection(CString(section), true);
  } else if (section != nullptr) {
    file->SetString(CString(section), CString(key), CString(value != nullptr ? value : ""), true);
  }
  // The changes were written as they were made; a write that failed left
  // them marked, and this reports it, with its status as the last error
  // (as the file calls do).
  const OSStatus flushed = file->Flush(true);
  if (flushed == noErr) return TRUE;
  SetLastError(static_cast<DWORD>(flushed));
  return FALSE;
}
