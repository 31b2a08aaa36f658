// Facts about the system, run-time look-up of functions in system
// frameworks, and running other programs.
#pragma once

#include "CFString.h"
#include "Resources.h"
#include "CString.h"
#include "SystemFrameworks.h"

class CSystemUtilities {
 public:
  // The system version in Gestalt's digits (0x1039 for 10.3.9), kept after
  // the first successful read; 0 when it cannot be read.
  static unsigned long GetSystemVersion();
  static bool IsRunningOnX();
  static bool IsRunningInClassic();
  // Whether the process list shows the Classic environment running.
  static bool IsClassicRunning();
  static bool HasAquaAppearance();
  // The QuickTime version in its upper 16 bits' digits (0x0720 for 7.2);
  // 0 when unknown.
  static unsigned long GetQuickTimeVersion();
  static bool HasQuickTime5();
  static unsigned long GetCPUSpeed();  // megahertz; 0 when unknown
  static unsigned long GetPhysicalMemory();  // bytes; 0 when unknown
  // "%x.%x.%x" of the version's major byte and two digits, "%x.%x" when the
  // last digit is 0.
  static CString GetVersionAsString(unsigned long version);
  static void* GetOSCallback(void* callback) { return callback; }

  // The system framework of that bundle name, loaded (it stays loaded);
  // -4960 when there is none, the bundle then null.
  static OSStatus LoadFrameworkBundle(CFStringRef name, CFBundleRef* bundle);
  // Null when the framework or the function is missing.
  static void* GetFrameworkFunction(const CString& framework, const CString& function);
  // As GetFrameworkFunction, on Mac OS X outside Classic, for framework
  // names that hold ".framework" after their first character.
  static void* GetLibraryFunction(const CString& framework, const CString& function);

  // Runs a program and returns what it wrote to its standard output (empty
  // when it wrote nothing or could not run). The command is split at spaces
  // into the program's name and its arguments: no shell reads it, so
  // quotes, pipes and redirections have no meaning. A command whose last
  // word is "&" starts the program in the background and gives an empty
  // text.
  static CString BsdSystemOutput(const CString& command);
  // The same for a program and its arguments given one by one, which reach
  // the program exactly as they are.
  static CString BsdSystemOutput(const CStringList& arguments);

  // The application's own resource file, opened on the first call from the
  // main bundle (see CFBundleOpenBundleResourceMap) and kept open; -1 when
  // it has none.
  static ResFileRefNum GetAppResFile();
  // Opens the resource file at the HFS path (a path that starts with ":"
  // is taken from the application's folder) read-only, on top of the
  // resource chain; -1 when the path names no place or the file is not a
  // resource file.
  static ResFileRefNum OpenResFile(const CString& path);

  static unsigned long mSystemVersion;
  static ResFileRefNum mAppResFile;
};
