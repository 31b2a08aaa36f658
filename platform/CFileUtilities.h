// Operations around CFile: whole files, copying, lines of text, unique
// names, path strings in the three styles, the application's bundle and the
// well-known folders, aliases, the Trash, writability, and the files of
// dialog replies and Apple events.
#pragma once

#include <cstdio>

#include "AEDataModel.h"
#include "CFBundle.h"
#include "CFile.h"
#include "CMemBuffer.h"
#include "CString.h"
#include "Navigation.h"

// How FindExecutable looks for a bundle's program.
enum ExecutableType {
  kExecutableClassic = 0,          // in "MacOSClassic", by file type 'APPL'
  kExecutableMacOSByType = 1,      // in "MacOS", by file type 'APPL'
  kExecutableMacOSByName = 2,      // in "MacOS", by the "CFBundleExecutable" name
};

class CFileUtilities {
 public:
  // Whole files.
  // The status of a file larger than its reader takes (the Mac's
  // fileBoundsErr).
  static constexpr OSStatus kFileTooLargeErr = -1309;
  static constexpr unsigned long long kNoSizeLimit = ~0ULL;
  // 0 and an untouched buffer for an empty or missing file; -54 for one
  // that cannot be opened (also a named pipe or a socket, which is refused
  // at once instead of waiting for a writer); kFileTooLargeErr for one
  // larger than sizeLimit, refused before anything is read; else the read
  // status.
  static OSStatus ReadData(CFile& file, CMemBuffer& buffer, unsigned long long sizeLimit = kNoSizeLimit);
  // Empty when the read fails.
  static CString ReadText(CFile& file, unsigned long encoding, unsigned long long sizeLimit = kNoSizeLimit);
  // Replaces the file's contents (a missing file is made, type and creator
  // '????'). The bytes go to a new file in the same folder, which then takes
  // the old file's place in one step, so a failure leaves the old contents;
  // every write error is reported. A file that is not a regular one (a
  // device, a named pipe, a socket; a folder gives -43) is never replaced:
  // -1302, and nothing is renamed. A file whose data fork this object holds
  // open is rewritten in place through that fork.
  static OSStatus WriteData(CFile& file, CMemBuffer const& buffer);
  // The text's bytes in the encoding, then type 'TEXT' and creator 0; -108
  // when there are no bytes to write (an empty text).
  static OSStatus WriteText(CFile& file, CString const& text, unsigned long encoding);
  // Copies a file or folder to the destination (whose folder must exist)
  // under the destination's name; 0 when the copy exists.
  static OSStatus CopyTo(CFile const& source, CFile const& destination);
  static FILE* OpenStdioFile(CFile& file, char const* mode);
  // One line of at most size - 1 characters and a NUL; CR, LF, CR LF and
  // LF CR each end a line and are stored as one "\n". A line longer than
  // the buffer comes in pieces, none lost. Null at the end of the file.
  static char* ReadLine(char* buffer, int size, FILE* file);
  // The soft and hard limit of open files; 0, or -50 when refused.
  static OSStatus SetNumMaxOpenFiles(unsigned long count);

  // Names and paths.
  static CFile GenerateUniqueName(CFile const& folder, CString const& name, bool keepExtension, bool alwaysNumber);
  // ":" for HFS, a backslash for Windows, "/" for every other style.
  static CString PathSeparatorForPathStyle(CFURLPathStyle style);
  static void StripTrailingSeparator(CString& path, CFURLPathStyle style);
  static void AddTrailingSeparator(CString& path, CFURLPathStyle style);
  static CString GetFileNameFromPath(CString const& path, CFURLPathStyle style);
  static void SetPathExtension(CString& path, CString const& extension, CFURLPathStyle style);
  static OSStatus CreateNewDirectoryFromPath(CFile const& base, CString const& path, CFile& result, bool* existed,
                                             CFURLPathStyle style);

  // The application, bundles and well-known folders.
  // Kept from first use to the end of the program.
  static CFile& GetApplicationFile();
  static CFile GetFileInAppFolder(CString const& name);
  static CFile GetBundleResourcesFolder(CFBundleRef bundle);
  static CFile GetApplicationResourcesFolder();
  static CFile GetBundleResource(CFBundleRef bundle, CString const& name, CString const& type,
                                 CString const& subfolder);
  static CFile GetBundleResource(CString const& name, CString const& type, CString const& subfolder);
  static CString GetBundleInfoPListKeyValue(CFBundleRef bundle, CString const& key);
  static CFile FindFolder(short volume, OSType folderType, bool create, CString const& subfolder);
  static CFile GetDesktopFolder(short volume);
  static CFile GetTrashFolder(short volume);
  static OSStatus GetIndVolume(short index, CString& name, short& volume);
  static CFile FindExecutable(CFile const& bundle, ExecutableType type);

  // Aliases, the Trash, checks.
  static bool ResolveAlias(CFile& file);
  static bool ResolveAliasPath(CString& hfsPath);
  static OSStatus MoveFileToTrash(CFile& file);
  static bool AreAllFilesWritable(CFile const& file);

  // Dialog replies and Apple events.
  static OSStatus GetNavReplyFile(NavReplyRecord const& reply, CFile& file);
  // An 'fsrf' descriptor names its item directly (any name); others are
  // coerced to a file specification.
  static OSStatus GetAEDescFile(AEDesc const* desc, CFile& file);
  static OSStatus GetAEDescFromFile(CFile const& file, AEDesc* desc);
};
