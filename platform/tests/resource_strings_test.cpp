// Strings of the application's resources by list and index, and single
// 'STR ' resources for index 0 or less.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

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

}  // namespace
