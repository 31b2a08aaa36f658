// Strings of the application's resources by list and index, and single
// 'STR ' resources for index 0 or less.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "CSystemUtilities.h"
#include "CTextUtilities.h"
#include "resource_file_builder.h"

namespace {

using rmtest::FourCC;

class ResourceStringsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() / ("strings-" + std::to_string(getpid()) + ".rsrc");
    rmtest::WriteFile(path_.string(), rmtest::BuildResourceFile({
                                          {FourCC("STR#"), 300, "", {0, 2, 3, 'o', 'n', 'e', 3, 't', 'w', 'o'}},
                                          {FourCC("STR "), 300, "", {6, 's', 'i', 'n', 'g', 'l', 'e'}},
                                          {FourCC("STR "), 301, "", {10, 'c', 'u', 't'}},
                                      }));
    file_ = HostOpenResourceFile(path_.c_str());
    ASSERT_GT(file_, 0);
  }
  void TearDown() override {
    CloseResFile(file_);
    std::filesystem::remove(path_);
  }

  std::filesystem::path path_;
  ResFileRefNum file_ = -1;
};

TEST_F(ResourceStringsTest, IndexesAboveZeroReadTheListOthersTheSingleString) {
  struct Case {
    short id, index;
    const char* expected;
  };
  const Case cases[] = {
      {300, 2, "two"}, {300, 3, ""},  {300, 0, "single"}, {300, -4, "single"},
      {301, 0, ""},  // a length beyond the resource
      {302, 0, ""},  {302, 1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CTextUtilities::LoadStringFromStringList(c.id, c.index), CString(c.expected)) << c.id << "/" << c.index;
  }
}

// A string missing (or empty) in the current resource chain is looked for
// again in the application's own file, which need not be in that chain.
TEST(LocalisedStringTest, AnEmptyStringIsLookedForAgainInTheApplicationsFile) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::filesystem::path documentPath = folder / ("document-" + std::to_string(getpid()) + ".rsrc");
  const std::filesystem::path applicationPath = folder / ("application-" + std::to_string(getpid()) + ".rsrc");
  rmtest::WriteFile(documentPath.string(), rmtest::BuildResourceFile({{FourCC("STR#"), 400, "", {0, 2, 3, 'd', 'o', 'c', 0}}}));
  rmtest::WriteFile(applicationPath.string(),
                    rmtest::BuildResourceFile({{FourCC("STR#"), 400, "", {0, 2, 3, 'o', 'n', 'e', 3, 't', 'w', 'o'}},
                                               {FourCC("STR#"), 401, "", {0, 1, 4, 'o', 'n', 'l', 'y'}}}));
  const ResFileRefNum document = HostOpenResourceFile(documentPath.c_str());
  CSystemUtilities::GetAppResFile();  // settles what the bundle gives, then stands in for it
  const ResFileRefNum bundles = CSystemUtilities::mAppResFile;
  const ResFileRefNum application = HostOpenResourceFile(applicationPath.c_str());
  CSystemUtilities::mAppResFile = application;
  UseResFile(document);  // below the application's file: the chain from here does not reach it
  struct Case {
    short id, index;
    const char* expected;
  };
  const Case cases[] = {
      {400, 1, "doc"},  // the current chain's
      {400, 2, "two"},  // empty there
      {401, 1, "only"},  // no list there
      {400, 3, ""},     // nowhere
  };
  for (const Case& c : cases) {
    unsigned char str255[256] = {};
    CTextUtilities::GetLocalisedIndString(str255, c.id, c.index);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(str255 + 1), str255[0]), c.expected) << c.id << "/" << c.index;
    EXPECT_EQ(CTextUtilities::GetLocalisedIndString(c.id, c.index), CString(c.expected)) << c.id << "/" << c.index;
    EXPECT_EQ(CurResFile(), document);
  }
  CSystemUtilities::mAppResFile = bundles;
  CloseResFile(application);
  CloseResFile(document);
  std::filesystem::remove(documentPath);
  std::filesystem::remove(applicationPath);
}

}  // namespace
