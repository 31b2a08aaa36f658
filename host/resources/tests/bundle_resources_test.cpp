// The resource file of a bundle, found by the bundle's executable name.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "BundleResources.h"
#include "resource_file_builder.h"

namespace rmtest {
namespace {

namespace fs = std::filesystem;

// A temporary folder with an empty Game.app bundle, to which each test adds an Info.plist and
// resource files as it needs. Call Bundle() once in a test, since TearDown releases just the last
// one.
class BundleResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = (fs::temp_directory_path() / "bundle-XXXXXX").string();
    // mkdtemp replaces the X's in place, so folder_ then holds the real path.
    ASSERT_NE(mkdtemp(folder_.data()), nullptr);
    fs::create_directories(folder_ + "/Game.app/Contents/Resources");
  }
  void TearDown() override {
    if (bundle_ != nullptr) CFRelease(bundle_);
    fs::remove_all(folder_);
  }
  void WriteInfoList(const std::string& executable) {
    // The temporary stream closes at the end of the statement, so the list is on disk before
    // Bundle() opens the folder.
    std::ofstream(folder_ + "/Game.app/Contents/Info.plist")
        << "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>" << executable
        << "</string></dict></plist>\n";
  }
  CFBundleRef Bundle() {
    CFStringRef path = CFStringCreateWithCString((folder_ + "/Game.app").c_str(), kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
    bundle_ = CFBundleCreate(nullptr, url);
    CFRelease(url);
    CFRelease(path);
    return bundle_;
  }
  std::string Resources() const { return folder_ + "/Game.app/Contents/Resources/"; }

  std::string folder_;
  CFBundleRef bundle_ = nullptr;
};

TEST_F(BundleResourcesTest, TheFileNamedAfterTheExecutableOpensAndBecomesCurrent) {
  WriteInfoList("Game Engine");
  WriteFile(Resources() + "Game Engine.rsrc", rmtest::BuildResourceFile({{FourCC("vers"), 1, "", {1, 2, 3}}}));
  const ResFileRefNum file = CFBundleOpenBundleResourceMap(Bundle());
  ASSERT_GT(file, 0) << ResError();
  EXPECT_EQ(CurResFile(), file);
  EXPECT_NE(Get1Resource(FourCC("vers"), 1), nullptr);
  // The chain outlives the test, so a file left open would stay current for the next.
  CloseResFile(file);
}

TEST_F(BundleResourcesTest, WithoutItsFileNothingOpens) {
  WriteInfoList("Game");
  WriteFile(Resources() + "Other.rsrc", rmtest::BuildResourceFile({{FourCC("vers"), 1, "", {1}}}));
  // Compared with the file current before, whatever that is: a failed open must not change it.
  const ResFileRefNum before = CurResFile();
  EXPECT_EQ(CFBundleOpenBundleResourceMap(Bundle()), -1);
  EXPECT_EQ(ResError(), resFNotFound);
  EXPECT_EQ(CurResFile(), before);
}

TEST_F(BundleResourcesTest, ABundleWithoutAnExecutableNameHasNoResourceFile) {
  // An empty name with the extension added would find this file; the empty name has to stop the
  // search first.
  WriteFile(Resources() + ".rsrc", rmtest::BuildResourceFile({{FourCC("vers"), 1, "", {1}}}));
  EXPECT_EQ(CFBundleOpenBundleResourceMap(Bundle()), -1);
  EXPECT_EQ(ResError(), resFNotFound);
  EXPECT_EQ(CFBundleOpenBundleResourceMap(nullptr), -1);
}

TEST_F(BundleResourcesTest, AFileThatIsNotAResourceFileIsRefused) {
  WriteInfoList("Game");
  // Its 19 bytes are enough for a header, but the offsets read from the text lie far outside, so
  // Read refuses it.
  std::ofstream(Resources() + "Game.rsrc") << "not a resource file";
  EXPECT_EQ(CFBundleOpenBundleResourceMap(Bundle()), -1);
  EXPECT_EQ(ResError(), mapReadErr);
}

}  // namespace
}  // namespace rmtest
