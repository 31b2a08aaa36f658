// File URLs.
#include <cstring>
#include <new>

#include "cf_string.h"
#include "file_paths.h"
#include "url_object.h"
#include "utf.h"

namespace cfhost {

// Every URL made here passes through this normalisation, which is what lets the other functions
// take the stored path as absolute and free of dots.
CFURLRef NewFileURL(std::string_view path, std::string_view base, bool isDirectory) {
  return new (std::nothrow) __CFURL(NormalisePosixPath(path, base), isDirectory);
}

std::string StringToUtf8(CFStringRef string) { return Utf16ToUtf8(UnitsOf(string)); }

CFStringRef Utf8ToString(std::string_view text) {
  std::optional<std::u16string> units = Utf8ToUtf16(text);
  return units ? NewString(std::move(*units)) : nullptr;
}

}  // namespace cfhost

namespace {

// The path as a POSIX path (relative ones stay relative).
std::string PosixFormOf(CFStringRef filePath, CFURLPathStyle pathStyle) {
  // HFS and Windows paths are rewritten, so "Macintosh HD:a:b" becomes "/a/b"; any other style
  // value is taken as POSIX and left unchanged.
  const std::string text = cfhost::StringToUtf8(filePath);
  switch (pathStyle) {
    case kCFURLHFSPathStyle:
      return cfhost::HFSPathToPosix(text);
    case kCFURLWindowsPathStyle:
      return cfhost::WindowsPathToPosix(text);
    default:
      return text;
  }
}

// The folder that relative paths start from: a directory URL gives its own path, a file URL its
// parent, so "c" against the file "/a/b" becomes "/a/c".
std::string FolderOf(CFURLRef url) { return url->isDirectory ? url->path : cfhost::ParentPath(url->path); }

}  // namespace

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath, CFURLPathStyle pathStyle,
                                       Boolean isDirectory) {
  // With no base URL, a relative path is resolved against the working folder.
  return CFURLCreateWithFileSystemPathRelativeToBase(nullptr, filePath, pathStyle, isDirectory, nullptr);
}

CFURLRef CFURLCreateWithFileSystemPathRelativeToBase(CFAllocatorRef, CFStringRef filePath, CFURLPathStyle pathStyle,
                                                     Boolean isDirectory, CFURLRef baseURL) {
  // Checked first, because an empty path names nothing that could be resolved against the base.
  if (CFStringGetLength(filePath) == 0) return nullptr;
  const std::string base = baseURL != nullptr ? FolderOf(baseURL) : cfhost::WorkingFolder();
  return cfhost::NewFileURL(PosixFormOf(filePath, pathStyle), base, isDirectory);
}

// Stored paths are already absolute, so one more reference to the same object serves as the copy,
// and the caller releases it as usual.
CFURLRef CFURLCopyAbsoluteURL(CFURLRef url) { return static_cast<CFURLRef>(CFRetain(url)); }

// The URL keeps only the POSIX path; the other styles are worked out from it at each call. The
// caller owns the string, which is null if the path is not valid UTF-8.
CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle pathStyle) {
  if (url == nullptr) return nullptr;
  switch (pathStyle) {
    case kCFURLHFSPathStyle:
      return cfhost::Utf8ToString(cfhost::PosixPathToHFS(url->path));
    case kCFURLWindowsPathStyle:
      return cfhost::Utf8ToString(cfhost::PosixPathToWindows(url->path));
    default:
      return cfhost::Utf8ToString(url->path);
  }
}

CFStringRef CFURLCopyLastPathComponent(CFURLRef url) {
  return url != nullptr ? cfhost::Utf8ToString(cfhost::LastComponent(url->path)) : nullptr;
}

CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef, CFURLRef url) {
  // The parent of an absolute path is absolute, so the "/" base has no effect. The result is
  // always marked as a directory.
  return url != nullptr ? cfhost::NewFileURL(cfhost::ParentPath(url->path), "/", true) : nullptr;
}

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url, CFStringRef component,
                                               Boolean isDirectory) {
  if (url == nullptr || component == nullptr) return nullptr;
  // The joined path is normalised again, so dots in the component are resolved and not stored.
  return cfhost::NewFileURL(cfhost::JoinPath(url->path, cfhost::StringToUtf8(component)), "/", isDirectory);
}

Boolean CFURLHasDirectoryPath(CFURLRef url) { return url != nullptr && url->isDirectory; }

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen) {
  // The added 1 is the terminator: "/a/b" needs 5 bytes. When the room is short nothing is
  // written. The unnamed flag has no effect, the path being absolute already.
  if (url == nullptr || buffer == nullptr || maxBufLen <= 0 || url->path.size() + 1 > static_cast<size_t>(maxBufLen)) {
    return false;
  }
  std::memcpy(buffer, url->path.c_str(), url->path.size() + 1);
  return true;
}
