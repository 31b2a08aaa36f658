/*
 * Opens and closes the console and file streams to match a set of output bits. Every change goes
 * through SetLogOutputs, which the destructor calls with 0 to close both; it already holds the
 * lock then, so the lock must be re-entrant.
 */
#include "CDebugLog.h"

#include <string>

#include "CFile.h"
#include "CFileUtilities.h"
#include "CProcessUtilities.h"
#include "Folders.h"

namespace {

// The system console of this platform is the standard error of the
// process, which the desktop session collects in its journal.
constexpr const char* kConsolePath = "/dev/stderr";
// The longest log-file path, its terminating NUL included.
constexpr std::size_t kMaxLogPathBytes = 2048;

// Takes the pointer by reference to null it, since null is what marks an output as closed.
void Close(std::FILE*& stream) {
  if (stream != nullptr) std::fclose(stream);
  stream = nullptr;
}

}  // namespace

CDebugLog& CDebugLog::GetDebugLog() {
  static CDebugLog log(0);
  return log;
}

CDebugLog::CDebugLog(unsigned long outputs) : mAppName(GetAppName()) { SetLogOutputs(outputs); }

CDebugLog::~CDebugLog() {
  StMutexLock lock(mMutex);
  SetLogOutputs(0);
}

void CDebugLog::SetLogOutputs(unsigned long outputs) {
  StMutexLock lock(mMutex);
  if ((outputs & kLogToConsole) == 0) Close(mConsole);
  if ((outputs & kLogToFile) == 0) Close(mLogFile);
  if ((outputs & kLogToConsole) != 0 && mConsole == nullptr) mConsole = std::fopen(kConsolePath, "at");
  // A file that failed to open is tried again on the next call. Going from 3 to 1 and back to 3
  // reopens it, emptied and in the folder kind set by then.
  if ((outputs & kLogToFile) != 0 && mLogFile == nullptr) FileInitialise();
  mOutputs = outputs;
}

CString CDebugLog::GetAppName() {
  ProcessInfoRec info;
  if (CProcessUtilities::GetProcessInfo(info) != noErr) return CString("");
  return CString(info.processName, kCFStringEncodingMacRoman);
}

void CDebugLog::FileInitialise() {
  CString name;
  name.Format(CFSTR("/%@ log.txt"), mAppName.GetCFString());
  const CFile folder = mLogFolderKind == kApplicationFolderKind
                           ? CFileUtilities::GetApplicationFile().GetParent()
                           : CFileUtilities::FindFolder(kUserDomain, mLogFolderKind, true, CString());
  if (!folder.DirectoryExists()) return;
  const std::string path = std::string(folder.GetFullPath(kCFURLPOSIXPathStyle).GetUTF8()) + name.GetUTF8();
  // The size leaves out the NUL, so 2047 bytes is the longest path accepted.
  if (path.size() >= kMaxLogPathBytes) return;
  mLogFile = std::fopen(path.c_str(), "wt");
}
