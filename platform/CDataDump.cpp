#include "CDataDump.h"

#include <cstdarg>
#include <string>

#include "CDebugLog.h"
#include "CFileUtilities.h"
#include "CProcessUtilities.h"

namespace {

constexpr OSType kUnknownType = 0x3F3F3F3F;  // '????'
constexpr int kLastAlternative = 9;

}  // namespace

CDataDump::CDataDump(const CString& fileName) {
  SetDumpFolder(CString(""));
  if (fileName.IsNotEmpty()) SetDumpFile(fileName);
}

CDataDump::~CDataDump() { StopDump(); }

void CDataDump::SetDumpFolder(const CString& folder) {
  StMutexLock lock(mMutex);
  StopDump();
  mUseFolder = folder.IsNotEmpty();
  mDumpFolder.SetAsUnspecified();
  if (!mUseFolder) return;
  const CFile found = CFileUtilities::GetFileInAppFolder(folder);
  if (found.DirectoryExists()) mDumpFolder = found;
}

void CDataDump::SetDumpFile(const CString& name) {
  StMutexLock lock(mMutex);
  StopDump();
  const CFile file = DumpFileNamed(name);
  if (file.Exists()) Open(file);
}

CFile CDataDump::DumpFileNamed(const CString& name) const {
  if (!mUseFolder) return CFileUtilities::GetFileInAppFolder(name);
  if (!mDumpFolder.IsSpecified()) return CFile();
  CFile file = mDumpFolder.GetChild(name);
  if (!file.Exists()) file.CreateNewFile(CProcessUtilities::GetProcessCreatorCode(), kUnknownType, kDataFork, -1);
  return file;
}

// The alternatives are the file's POSIX path with a digit appended, so that
// they lie next to it.
void CDataDump::Open(const CFile& file) {
  CString fullPath = file.GetFullPath(kCFURLPOSIXPathStyle);
  CFileUtilities::StripTrailingSeparator(fullPath, kCFURLPOSIXPathStyle);
  const std::string path = fullPath.GetUTF8();
  mStream = std::fopen(path.c_str(), "wt");
  for (int digit = 1; mStream == nullptr && digit <= kLastAlternative; ++digit) {
    mStream = std::fopen((path + std::to_string(digit)).c_str(), "wt");
  }
}

bool CDataDump::IsActive() const {
  StMutexLock lock(mMutex);
  return mStream != nullptr;
}

void CDataDump::DumpString(const char* format, ...) {
  StMutexLock lock(mMutex);
  if (mStream == nullptr) return;
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(mStream, format, arguments);
  va_end(arguments);
  std::fputc('\n', mStream);
  std::fflush(mStream);
}

// The dump goes in as an argument, never as the format: its text column
// may hold "%".
void CDataDump::DumpHex(unsigned long length, const void* data, char marker) {
  StMutexLock lock(mMutex);
  if (mStream == nullptr) return;
  DumpString("%s", CDebugLog::GetHexDump(length, data, marker, false).GetUTF8());
}

void CDataDump::StopDump() {
  StMutexLock lock(mMutex);
  if (mStream != nullptr) std::fclose(mStream);
  mStream = nullptr;
}
