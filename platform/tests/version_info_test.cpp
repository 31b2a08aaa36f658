/*
 * Builds small resource files in a temporary folder, opens them and checks what CVersionInfo reads
 * from their 'vers' resources. A test calls Open first, because the version objects are given just
 * a resource ID and find the data through the open resource file. TearDown closes that file and
 * deletes the folder.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "CVersionInfo.h"
#include "resource_file_builder.h"

namespace {

using rmtest::FourCC;

class VersionInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so the path has to be in a writable
    // string.
    folder_ = (std::filesystem::temp_directory_path() / "vers-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder_.data()), nullptr);
  }
  void TearDown() override {
    // The number stays at -1 when a test stopped before opening anything, and then there is
    // nothing to close.
    if (file_ > 0) CloseResFile(file_);
    std::filesystem::remove_all(folder_);
  }
  void Open(const std::vector<rmtest::Resource>& resources) {
    rmtest::WriteFile(folder_ + "/app.rsrc", rmtest::BuildResourceFile(resources));
    file_ = HostOpenResourceFile((folder_ + "/app.rsrc").c_str());
    ASSERT_GT(file_, 0);
  }
  std::string folder_;
  ResFileRefNum file_ = -1;
};

TEST_F(VersionInfoTest, FieldsOfTheResource) {
  Open({{FourCC("vers"), 1, "", {0x10, 0x39, 0x60, 0x02, 0x00, 0x03, 0}},
        {FourCC("vers"), 2, "", {0x02, 0x51, 0x20, 0x00, 0x01, 0x02}}});
  // ID 0 gives the values of resource 1 here. The byte 0x39 holds two fields, minor 3 and bug fix
  // 9, while the major byte stays raw: 0x10 is not turned into ten. The region is big-endian, so
  // 0x00 0x03 is 3.
  const CVersionInfo first(0);
  EXPECT_EQ(first.GetMajor(), 0x10);
  EXPECT_EQ(first.GetMinor(), 3);
  EXPECT_EQ(first.GetBugFix(), 9);
  EXPECT_EQ(first.GetStage(), 0x60);
  EXPECT_EQ(std::string(first.GetStageName().GetUTF8()), "Beta");
  EXPECT_EQ(first.GetPreRelease(), 2);
  EXPECT_EQ(first.GetRegion(), 3);
  const CVersionInfo second(2);
  EXPECT_EQ(second.GetMajor(), 2);
  EXPECT_EQ(std::string(second.GetStageName().GetUTF8()), "Development");
  EXPECT_EQ(second.GetRegion(), 0x0102);
}

TEST_F(VersionInfoTest, UnknownStageIsARelease) {
  Open({{FourCC("vers"), 1, "", {1, 0, 0x55, 0, 0, 0}}});
  EXPECT_EQ(std::string(CVersionInfo(1).GetStageName().GetUTF8()), "Release");
}

TEST_F(VersionInfoTest, MissingOrShortResourceLeavesTheFieldsAtZero) {
  // Three bytes do not reach the region, and nothing is taken from them: the major version stays 0
  // although its byte is 1.
  Open({{FourCC("vers"), 1, "", {1, 2, 3}}});
  const CVersionInfo shortOne(1);
  EXPECT_EQ(shortOne.GetMajor(), 0);
  EXPECT_TRUE(shortOne.GetStageName().IsEmpty());
  const CVersionInfo missing(5);
  EXPECT_EQ(missing.GetRegion(), 0);
}

}  // namespace
