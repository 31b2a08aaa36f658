// The Process Manager: the running application's own process.
#pragma once

#include "Files.h"

struct ProcessSerialNumber {
  UInt32 highLongOfPSN;
  UInt32 lowLongOfPSN;
};

enum : UInt32 { kNoProcess = 0, kCurrentProcess = 2 };

OSErr GetCurrentProcess(ProcessSerialNumber* process);
// The application's bundle folder (see CFBundle.h) when the process runs a
// bundle's program; otherwise the program file itself. Only the current
// process is known: procNotFound for any other.
enum : OSStatus { procNotFound = -600 };
OSStatus GetProcessBundleLocation(const ProcessSerialNumber* process, FSRef* location);

// What the Process Manager tells of a process. The caller points the name
// and the application's file at buffers of its own (either may be null).
struct ProcessInfoRec {
  UInt32 processInfoLength;   // the record's size, set by the caller
  StringPtr processName;      // a Pascal string of up to 255 bytes
  ProcessSerialNumber processNumber;
  OSType processType;
  OSType processSignature;
  FSSpec* processAppSpec;
};

// The current process's record: its name is the program file's name (in
// Mac Roman, "?" for what Mac Roman lacks), its type 'APPL', its signature
// the four characters of the main bundle's "CFBundleSignature" (see
// CFBundle.h), or '????' when the bundle names none or not four Mac Roman
// characters; its file is the one GetProcessBundleLocation gives.
// procNotFound for another process; paramErr for a null argument.
OSErr GetProcessInformation(const ProcessSerialNumber* process, ProcessInfoRec* info);

// The process list: the process after the given one ({0, kNoProcess}
// starts the list). The list holds this process alone (as {0,
// kCurrentProcess}): other programs of the machine are not applications
// of this host, so procNotFound follows it. paramErr for a null argument.
OSErr GetNextProcess(ProcessSerialNumber* process);

// Sets both the soft and the hard limit of the files the process may hold
// open; paramErr when the system refuses.
OSErr HostSetOpenFileLimit(UInt32 count);
