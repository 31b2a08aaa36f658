// The process-wide log sink: the system console and a log file named after
// the application; and the hex dump text it shares with the data dump.
#pragma once

#include <cstdio>

#include "CMutex.h"
#include "CString.h"
#include "MacTypes.h"

class CDebugLog {
 public:
  // The outputs, ORed together.
  enum : unsigned long {
    kLogToConsole = 1,
    kLogToFile = 2,
  };
  // The log folder kind that stands for the folder holding the application
  // bundle; any other kind is a Folder Manager folder of the user.
  static constexpr OSType kApplicationFolderKind = 0x6E787441;  // 'nxtA'

  // The one log of the process, made with no outputs on first use.
  static CDebugLog& GetDebugLog();

  explicit CDebugLog(unsigned long outputs);
  virtual ~CDebugLog();
  CDebugLog(const CDebugLog&) = delete;
  CDebugLog& operator=(const CDebugLog&) = delete;

  // Closes the outputs that are off in the set and opens those that are on
  // and not open yet: the console, and the log file (see FileInitialise).
  // An output that cannot be opened stays closed; the set is kept all the
  // same.
  void SetLogOutputs(unsigned long outputs);
  unsigned long GetLogOutputs() const { return mOutputs; }
  // Where the log file opens next (initially the application's folder).
  void SetLogFolderKind(OSType kind) { mLogFolderKind = kind; }

  // The process's name, as the Process Manager tells it.
  static CString GetAppName();

  // One line per 16 bytes: unless bare, the marker and a space (when the
  // marker is not 0) and the offset in eight hex digits; the bytes in hex
  // columns (grouped by four, the last line padded); unless bare, the bytes
  // that are printable ASCII as themselves and the others as "."; a line
  // feed. An empty block gives an empty text.
  static CString GetHexDump(unsigned long length, const void* data, char marker, bool bare);
  static CString GetHexLine(const unsigned char* data, unsigned long offset, char marker, unsigned long count,
                            unsigned long padding, bool bare);

 private:
  // Opens "<process name> log.txt" in the log folder (made when missing)
  // for writing, emptied.
  void FileInitialise();

  unsigned long mOutputs = 0;
  CString mAppName;
  CMutex mMutex{kMutexTypePOSIX, true};
  std::FILE* mConsole = nullptr;
  std::FILE* mLogFile = nullptr;
  OSType mLogFolderKind = kApplicationFolderKind;
};
