// The Process Manager: the running application's own process.
#pragma once

#include "Files.h"

struct ProcessSerialNumber {
  UInt32 highLongOfPSN;
  UInt32 lowLongOfPSN;
};

enum : UInt32 { kCurrentProcess = 2 };

OSErr GetCurrentProcess(ProcessSerialNumber* process);
// The application's bundle folder (see CFBundle.h) when the process runs a
// bundle's program; otherwise the program file itself. Only the current
// process is known: procNotFound for any other.
enum : OSStatus { procNotFound = -600 };
OSStatus GetProcessBundleLocation(const ProcessSerialNumber* process, FSRef* location);

// Sets both the soft and the hard limit of the files the process may hold
// open; paramErr when the system refuses.
OSErr HostSetOpenFileLimit(UInt32 count);
