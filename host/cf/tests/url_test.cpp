// File URLs: paths in the three styles to and from POSIX paths.
#include <gtest/gtest.h>

#include <string>

#include "CFURL.h"
#include "file_paths.h"

namespace {

// Returns the URL's path in the given style as a std::string, and releases the copied CFString so
// that a caller has nothing to free.
std::string PathOf(CFURLRef url, CFURLPathStyle style) {
  CFStringRef path = CFURLCopyFileSystemPath(url, style);
  // Zero-filled, with the last byte kept out of the size given below, so the text always ends in a
  // terminator.
  char buffer[512] = {};
  CFStringGetBytes(path, CFRangeMake(0, CFStringGetLength(path)), kCFStringEncodingUTF8, 0, false,
                   reinterpret_cast<UInt8*>(buffer), sizeof buffer - 1, nullptr);
  CFRelease(path);
  return buffer;
}

TEST(FileURLTest, PathsInEveryStyle) {
  // Each row gives a path in its own style, then the same place in POSIX and HFS form. Colon and
  // slash trade places between the two, so the HFS name "a/b" is "a:b" in POSIX; an empty HFS
  // component goes up one folder, so "a::b" drops "a".
  const struct {
    const char* name;
    const char* path;
    CFURLPathStyle style;
    const char* posix;
    const char* hfs;
  } cases[] = {
      {"boot volume root", "Macintosh HD:", kCFURLHFSPathStyle, "/", "Macintosh HD:"},
      {"boot volume file", "Macintosh HD:a:b", kCFURLHFSPathStyle, "/a/b", "Macintosh HD:a:b"},
      {"other volume", "Disk:x", kCFURLHFSPathStyle, "/media/Disk/x", "Disk:x"},
      {"slash in a name", "Macintosh HD:a/b", kCFURLHFSPathStyle, "/a:b", "Macintosh HD:a/b"},
      {"parent by empty component", "Macintosh HD:a::b", kCFURLHFSPathStyle, "/b", "Macintosh HD:b"},
      {"posix dots", "/a/./b/../c//", kCFURLPOSIXPathStyle, "/a/c", "Macintosh HD:a:c"},
      {"never above the root", "/../x", kCFURLPOSIXPathStyle, "/x", "Macintosh HD:x"},
      {"windows", "\\a\\b", kCFURLWindowsPathStyle, "/a/b", "Macintosh HD:a:b"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    CFStringRef text = CFStringCreateWithCString(test.path, kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, test.style, false);
    // Stops the test here, since the reads below need a URL.
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(PathOf(url, kCFURLPOSIXPathStyle), test.posix);
    EXPECT_EQ(PathOf(url, kCFURLHFSPathStyle), test.hfs);
    CFRelease(url);
    CFRelease(text);
  }
  EXPECT_EQ(CFURLCreateWithFileSystemPath(kCFAllocatorDefault, CFSTR(""), kCFURLPOSIXPathStyle, false), nullptr);
  EXPECT_EQ(cfhost::PosixPathToWindows("/C:/x"), "C:\\x");
}

TEST(FileURLTest, RelativePathsAndComponents) {
  // Marked as a directory so that "c/d" lands inside it; as a file, its parent "/a" would be the
  // base and the result "/a/c/d".
  CFURLRef base = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, CFSTR("/a/b"), kCFURLPOSIXPathStyle, true);
  CFURLRef child = CFURLCreateWithFileSystemPathRelativeToBase(kCFAllocatorDefault, CFSTR("c/d"),
                                                               kCFURLPOSIXPathStyle, false, base);
  EXPECT_EQ(PathOf(child, kCFURLPOSIXPathStyle), "/a/b/c/d");
  CFURLRef parent = CFURLCreateCopyDeletingLastPathComponent(kCFAllocatorDefault, child);
  EXPECT_EQ(PathOf(parent, kCFURLPOSIXPathStyle), "/a/b/c");
  EXPECT_TRUE(CFURLHasDirectoryPath(parent));
  CFStringRef last = CFURLCopyLastPathComponent(child);
  EXPECT_EQ(CFStringCompare(last, CFSTR("d"), 0), kCFCompareEqualTo);
  UInt8 small[4];
  // "/a/b/c/d" needs 8 bytes and a terminator, so 4 bytes are refused rather than filled with a
  // cut path.
  EXPECT_FALSE(CFURLGetFileSystemRepresentation(child, true, small, sizeof small));
  for (CFTypeRef object : {static_cast<CFTypeRef>(base), static_cast<CFTypeRef>(child), static_cast<CFTypeRef>(parent),
                           static_cast<CFTypeRef>(last)}) {
    CFRelease(object);
  }
}

}  // namespace
