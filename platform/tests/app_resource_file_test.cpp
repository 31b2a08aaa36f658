// Resource files opened by path, and the application's own one.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "CFileUtilities.h"
#include "CSystemUtilities.h"
#include "file_test_support.h"
#include "resource_file_builder.h"

namespace {

using filetest::U;
using rmtest::FourCC;

const std::vector<std::uint8_t> kStrings = {0, 1, 2, 'h', 'i'};

class OpenResFileTest : public filetest::ScratchTest {
 protected:
  // Closes the test's files before the base class cleans up, so that no file of one test stays on
  // the resource chain for the next.
  void TearDown() override {
    for (ResFileRefNum file : opened_) CloseResFile(file);
    ScratchTest::TearDown();
  }
  ResFileRefNum Open(const CString& path) {
    const ResFileRefNum file = CSystemUtilities::OpenResFile(path);
    // Only real reference numbers are noted; the -1 of a failed open must not reach CloseResFile.
    if (file > 0) opened_.push_back(file);
    return file;
  }
  CString HfsPath(const std::string& relative) const { return At(relative).GetFullPath(kCFURLHFSPathStyle); }

 private:
  std::vector<ResFileRefNum> opened_;
};

TEST_F(OpenResFileTest, AFullPathOpensTheFileOnTopOfTheChain) {
  rmtest::WriteFile(Path("Mac Strings"), rmtest::BuildResourceFile({{FourCC("STR#"), 1007, "", kStrings}}));
  const ResFileRefNum file = Open(HfsPath("Mac Strings"));
  ASSERT_GT(file, 0);
  EXPECT_EQ(CurResFile(), file);
  // Get1Resource looks in the current file alone, so a hit proves that the resource came from the
  // file just opened.
  EXPECT_NE(Get1Resource(FourCC("STR#"), 1007), nullptr);
}

TEST_F(OpenResFileTest, APathFromColonStartsInTheApplicationsFolder) {
  // The process id keeps test programs running at the same time from sharing a file in this common
  // folder.
  const std::string name = "strings-" + std::to_string(getpid()) + ".rsrc";
  const std::filesystem::path beside =
      std::filesystem::path(CFileUtilities::GetApplicationFile().GetParent().GetFullPath(kCFURLPOSIXPathStyle).GetUTF8()) /
      name;
  rmtest::WriteFile(beside, rmtest::BuildResourceFile({{FourCC("STR#"), 1012, "", kStrings}}));
  const ResFileRefNum file = Open(U((":" + name).c_str()));
  // Removed before the assertion, which would leave the test early on failure. The open file can
  // still be read without its name.
  std::filesystem::remove(beside);
  ASSERT_GT(file, 0);
  EXPECT_NE(Get1Resource(FourCC("STR#"), 1012), nullptr);
}

// Covers a file that is there but holds no resources, a missing file, and a missing folder on the
// way to it.
TEST_F(OpenResFileTest, NoFileOrNoResourceFileGivesMinusOne) {
  Write("plain text", "not a resource file");
  EXPECT_EQ(Open(HfsPath("plain text")), -1);
  EXPECT_EQ(Open(HfsPath("missing")), -1);
  EXPECT_EQ(Open(HfsPath("no folder/missing")), -1);
}

// The main bundle of the test program is its own folder: the resource file
// named after it lies beside it.
TEST(AppResFileTest, TheBundlesFileIsOpenedOnceAndKept) {
  const std::filesystem::path program = CFileUtilities::GetApplicationFile().GetFullPath(kCFURLPOSIXPathStyle).GetUTF8();
  const std::filesystem::path resources = program.string() + ".rsrc";
  rmtest::WriteFile(resources, rmtest::BuildResourceFile({{FourCC("vers"), 1, "", {1, 0, 0x80, 0, 0, 0}}}));
  const ResFileRefNum file = CSystemUtilities::GetAppResFile();
  std::filesystem::remove(resources);
  ASSERT_GT(file, 0);
  EXPECT_EQ(CSystemUtilities::mAppResFile, file);
  // The file on disk is gone by now, so the same number can only come from the one kept by the
  // first call.
  EXPECT_EQ(CSystemUtilities::GetAppResFile(), file);
  EXPECT_NE(Get1Resource(FourCC("vers"), 1), nullptr);
}

}  // namespace
