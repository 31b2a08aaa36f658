// CoreFoundation URLs, for places in the file system only.
//
// A URL here is a file URL: an absolute POSIX path and whether it names a
// folder. Paths in the three path styles convert to and from it:
// - POSIX: "/" separators; a path not beginning with "/" is relative to the
//   process's working folder.
// - HFS: ":" separators, the first component a volume name; the boot volume
//   "Macintosh HD" is "/", any other volume V is "/media/V"; a "/" inside a
//   name is a ":" in the POSIX name and back; an empty component between
//   two others is the parent folder; a path beginning with ":" is relative
//   to the working folder.
// - Windows: "\" separators, turned into "/" ("C:\x" is "/C:/x").
// "." and ".." components are resolved as the path is made. A URL made
// relative to a base is resolved against it at once.
#pragma once

#include "CFBase.h"
#include "CFString.h"

using CFURLRef = const struct __CFURL*;

enum CFURLPathStyle : CFIndex {
  kCFURLPOSIXPathStyle = 0,
  kCFURLHFSPathStyle = 1,
  kCFURLWindowsPathStyle = 2,
};

// Null for an empty or null path.
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef filePath, CFURLPathStyle pathStyle,
                                       Boolean isDirectory);
// A POSIX or Windows path that is not absolute is taken relative to the
// base's folder (the base itself when it names a folder, else its parent);
// an HFS path is relative when it begins with ":". Null base: as
// CFURLCreateWithFileSystemPath.
CFURLRef CFURLCreateWithFileSystemPathRelativeToBase(CFAllocatorRef allocator, CFStringRef filePath,
                                                     CFURLPathStyle pathStyle, Boolean isDirectory,
                                                     CFURLRef baseURL);
// A new reference to the URL (every URL here is absolute already).
CFURLRef CFURLCopyAbsoluteURL(CFURLRef url);
// The path in the style, without a trailing separator except for a root
// ("/", "Macintosh HD:", "V:" for another volume, "\").
CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle pathStyle);
// The last component as a POSIX name; "/" for the root.
CFStringRef CFURLCopyLastPathComponent(CFURLRef url);
// The URL of the folder that holds the item; the root for the root.
CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef allocator, CFURLRef url);
// The URL of the item of that POSIX name inside the URL's folder.
CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef allocator, CFURLRef url, CFStringRef component,
                                               Boolean isDirectory);
Boolean CFURLHasDirectoryPath(CFURLRef url);
// The POSIX path in UTF-8 with a NUL, in at most maxBufLen bytes; false
// when it does not fit.
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer,
                                         CFIndex maxBufLen);
