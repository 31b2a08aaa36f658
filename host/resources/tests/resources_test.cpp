/*
 * Tests the resource chain through its public calls, and the reader directly on damaged bytes. The
 * chain tests build files with the writer, save them in a temporary folder and open them, so
 * writer, reader and chain run together. The chain is shared by the whole process: Open notes each
 * file it opens and TearDown closes them, so that one test's files are not searched in the next.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "resource_file_builder.h"
#include "resource_map.h"

namespace rmtest {
namespace {

// A block has no terminator, so its size gives the length. Null becomes a text of its own, and a
// failed lookup shows up as a mismatch.
std::string Text(Handle handle) { return handle == nullptr ? "<none>" : std::string(*handle, GetHandleSize(handle)); }

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = (std::filesystem::temp_directory_path() / "rsrc-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder_.data()), nullptr);
  }
  void TearDown() override {
    for (ResFileRefNum file : opened_) CloseResFile(file);
    std::filesystem::remove_all(folder_);
  }
  ResFileRefNum Open(const std::string& name, const std::vector<Resource>& resources) {
    const std::string path = folder_ + "/" + name;
    WriteFile(path, rmtest::BuildResourceFile(resources));
    const ResFileRefNum file = HostOpenResourceFile(path.c_str());
    EXPECT_GT(file, 0) << ResError();
    opened_.push_back(file);
    return file;
  }
  std::string folder_;
  std::vector<ResFileRefNum> opened_;
};

const ResType kSTR = FourCC("STR ");
const ResType kVers = FourCC("vers");

TEST_F(ResourcesTest, NewestFileIsSearchedFirstAndGet1LooksOnlyThere) {
  const ResFileRefNum below =
      Open("below", {{kSTR, 128, "", Bytes("below 128")}, {kSTR, 129, "", Bytes("below 129")}});
  const ResFileRefNum top = Open("top", {{kSTR, 128, "", Bytes("top 128")}});
  EXPECT_EQ(CurResFile(), top);
  EXPECT_EQ(Text(GetResource(kSTR, 128)), "top 128");
  EXPECT_EQ(Text(GetResource(kSTR, 129)), "below 129");
  EXPECT_EQ(Get1Resource(kSTR, 129), nullptr);
  EXPECT_EQ(ResError(), resNotFound);
  UseResFile(below);
  EXPECT_EQ(Text(GetResource(kSTR, 128)), "below 128");  // the file above is not searched
  UseResFile(top);
  // One in the top file and two below; id 128 counts in both.
  EXPECT_EQ(CountResources(kSTR), 3);
  EXPECT_EQ(Count1Resources(kSTR), 1);
  // The top file has the first, so the second is the first entry below.
  EXPECT_EQ(Text(GetIndResource(kSTR, 2)), "below 128");
  EXPECT_EQ(GetIndResource(kSTR, 4), nullptr);
  EXPECT_EQ(Text(Get1IndResource(kSTR, 1)), "top 128");
  CloseResFile(top);
  // Already closed, so TearDown must not be given it again.
  opened_.pop_back();
  EXPECT_EQ(CurResFile(), below);
}

TEST_F(ResourcesTest, LoadedResourceKeepsItsHandleUntilReleased) {
  Open("file", {{kVers, 1, "", {1, 0x23, 0x60, 4, 0, 7}}, {kSTR, -4000, "Greeting", Bytes("hello")}});
  Handle first = GetResource(kSTR, -4000);
  EXPECT_EQ(GetResource(kSTR, -4000), first);
  ResID id = 0;
  ResType type = 0;
  unsigned char name[256];
  GetResInfo(first, &id, &type, name);
  EXPECT_EQ(id, -4000);
  EXPECT_EQ(type, kSTR);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Greeting");
  ReleaseResource(first);
  EXPECT_EQ(ResError(), 0);
  // The release dropped the block, so this loads the bytes again.
  EXPECT_EQ(Text(GetResource(kSTR, -4000)), "hello");
  EXPECT_EQ(GetHandleSize(GetResource(kVers, 1)), 6);
}

TEST_F(ResourcesTest, NamedResourcesAreFoundByTheirExactName) {
  const ResFileRefNum below = Open("below", {{kSTR, 128, "Registry Path", Bytes("below")}});
  Open("top", {{kSTR, 129, "Other", Bytes("top")}, {kVers, 1, "Registry Path", {1}}});
  // The length bytes count the text alone: 0x0D is 13 for "Registry Path", 0x08 is 8 for
  // "Registry".
  const unsigned char name[] = "\x0DRegistry Path";
  const unsigned char lowerCase[] = "\x0Dregistry path";
  const unsigned char prefix[] = "\x08Registry";
  EXPECT_EQ(Text(GetNamedResource(kSTR, name)), "below");  // the type must match too
  // The top file is current, and its resource of that name has another type.
  EXPECT_EQ(Get1NamedResource(kSTR, name), nullptr);
  EXPECT_EQ(ResError(), resNotFound);
  EXPECT_EQ(GetNamedResource(kSTR, lowerCase), nullptr);
  EXPECT_EQ(GetNamedResource(kSTR, prefix), nullptr);
  EXPECT_EQ(GetNamedResource(kSTR, nullptr), nullptr);
  UseResFile(below);
  EXPECT_EQ(Text(Get1NamedResource(kSTR, name)), "below");
}

TEST_F(ResourcesTest, FilesThatCannotBeOpened) {
  EXPECT_EQ(HostOpenResourceFile((folder_ + "/missing").c_str()), -1);
  EXPECT_EQ(ResError(), fnfErr);
  // 26 bytes, so it gets past the header size and is refused for its offsets.
  WriteFile(folder_ + "/text", Bytes("not a resource file at all"));
  EXPECT_EQ(HostOpenResourceFile((folder_ + "/text").c_str()), -1);
  EXPECT_EQ(ResError(), mapReadErr);
  UseResFile(999);
  EXPECT_EQ(ResError(), resFNotFound);
}

// Every cut of a good file, and every one-byte change of its map, is
// either refused or read without reading outside the bytes (the
// sanitizer build checks the second).
TEST(ResourceMapTest, DamagedFilesAreRefusedOrReadSafely) {
  const std::vector<std::uint8_t> good =
      rmtest::BuildResourceFile({{kSTR, 1, "one", Bytes("first")}, {kVers, 2, "", Bytes("12345678")}});
  ASSERT_TRUE(rmhost::ResourceMap::Read(good));
  for (std::size_t length = 0; length < good.size(); ++length) {
    // The writer puts the map last and the header gives its length, so a cut of even one byte
    // leaves the map running past the end.
    EXPECT_FALSE(rmhost::ResourceMap::Read(std::vector<std::uint8_t>(good.begin(), good.begin() + length))) << length;
  }
  for (std::size_t at = 0; at < good.size(); ++at) {
    std::vector<std::uint8_t> damaged = good;
    // Turns over all eight bits. A change in the text or the padding can still give a well-formed
    // file, so nothing is expected of the result except that its entries can be read.
    damaged[at] ^= 0xFF;
    if (auto map = rmhost::ResourceMap::Read(damaged)) {
      for (const auto& entry : map->Entries()) map->Data(entry);
    }
  }
}

}  // namespace
}  // namespace rmtest
