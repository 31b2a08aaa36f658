// A named debug channel: formatted lines and hex dumps written into a text
// file, only when that file exists (or when a dump folder is set, in which
// the file is made). Every operation holds the channel's re-entrant lock,
// so that two threads may dump into one channel: each line is written
// whole and flushed.
#pragma once

#include <cstdio>

#include "CFile.h"
#include "CMutex.h"
#include "CString.h"

class CDataDump {
 public:
  // No dump folder; then the dump file of that name, unless it is empty.
  explicit CDataDump(const CString& fileName);
  virtual ~CDataDump();
  CDataDump(const CDataDump&) = delete;
  CDataDump& operator=(const CDataDump&) = delete;

  // Stops the dump. An empty name dumps next to the application again;
  // any other dumps into the folder of that name in the application's
  // folder, which must exist (else no file opens at all).
  void SetDumpFolder(const CString& folder);
  // Stops the dump and opens the file of that name for writing, emptied:
  // in the dump folder, made when missing; else in the application's
  // folder, only when it exists there. When it cannot be opened, the
  // names with 1 to 9 appended are tried in turn.
  void SetDumpFile(const CString& name);
  bool IsActive() const;
  // When active: the printf-style text, a line feed, flushed.
  void DumpString(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // When active: the hex dump of the bytes (CDebugLog::GetHexDump), then an
  // empty line.
  void DumpHex(unsigned long length, const void* data, char marker);
  void StopDump();

 private:
  // The dump file of that name; unspecified when there is none to open.
  CFile DumpFileNamed(const CString& name) const;
  void Open(const CFile& file);

  mutable CMutex mMutex{kMutexTypePOSIX, true};
  bool mUseFolder = false;
  CFile mDumpFolder;
  std::FILE* mStream = nullptr;
};
