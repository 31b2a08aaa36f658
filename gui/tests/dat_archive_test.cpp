// The data-archive reader over archives written at test time: finding items
// by name whatever their case, reading raw items and bitmap items, and
// refusing damaged archives (a wrong header, a truncated index, items past
// the end of the data file) with null. Packed items: the frame's tests.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "CMacFilePath.h"
#include "archive_decoders.h"
#include "dat_archive.h"
#include "dat_archive_test_support.h"
#include "dib.h"
#include "win32_files_test_support.h"

namespace {

using dattest::Bytes;
using dattest::Item;

// The bytes are the characters alone, with no terminating zero, so Text("one") makes an item of
// exactly 3 bytes.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The items keep the order of the names, but MakeArchive sorts its copy. A position that
// datFindItem returns is therefore the rank among the lower-cased names, not the place in this
// list. The bytes differ from item to item because they contain the name.
std::vector<Item> NamedItems(const std::vector<std::string>& names) {
  std::vector<Item> items;
  for (const std::string& name : names) items.push_back({name, Text("bytes of " + name)});
  return items;
}

// Lets a unique_ptr own an index. A unique_ptr skips its deleter for null, so a refused index can
// be held and compared like a good one.
struct IndexDeleter {
  void operator()(_DATFILE_HEADER* index) const { datUnloadFileIndex(index); }
};
using Index = std::unique_ptr<_DATFILE_HEADER, IndexDeleter>;

// The archive is a local, so its bytes are freed on return. Lookups through the returned index run
// after the source buffer is gone.
Index IndexOf(const std::vector<Item>& items) {
  const dattest::Archive archive = dattest::MakeArchive(items);
  return Index(datIndexFromBytes(archive.index.data(), archive.index.size()));
}

// A scratch folder that is the current folder of the game's paths.
class DatArchiveTest : public filetest::ScratchTest {
 protected:
  // The path settings are reached through static calls, so they are reset before and after each
  // test to keep one test's folder out of the next. When the assertion on the current folder
  // fails, the test body does not run.
  void SetUp() override {
    ScratchTest::SetUp();
    CMacFilePath::ResetTables();
    CMacFilePath::SetLibraryConvertsPaths(true);
    ASSERT_TRUE(CMacFilePath::SetCurrentDir(win32test::HfsPathOf(Path()), true));
  }
  void TearDown() override {
    CMacFilePath::ResetTables();
    ScratchTest::TearDown();
  }
  // The item's bytes read with the index loaded from the index path for
  // the call, as text; "(null)" when there are none.
  static std::string Load(const char* name, _DATFILE_ITEM* record = nullptr) {
    // datLoadItem gives null without a record to fill, so a local one stands in when the caller
    // does not want it.
    _DATFILE_ITEM own{};
    void* block = datLoadItem(".\\tools.idx", ".\\tools.dat", name, nullptr, record != nullptr ? record : &own);
    if (block == nullptr) return "(null)";
    const _DATFILE_ITEM& used = record != nullptr ? *record : own;
    // The block's length comes from the record, since stored text has no terminator. The text is
    // copied before the block is released.
    std::string text(static_cast<const char*>(block), used.storedSize);
    datUnloadItem(block);
    return text;
  }
};

TEST(DatIndexTest, IndexesOfOneToThreeItemsAndALargeOneFindEachItemAndNothingElse) {
  for (const std::vector<std::string>& names :
       {std::vector<std::string>{"alpha.bmp"}, {"alpha.bmp", "beta.bmp"}, {"alpha.bmp", "beta.bmp", "gamma.bmp"}}) {
    const Index index = IndexOf(NamedItems(names));
    ASSERT_NE(index, nullptr);
    // The names are already in sorted order, so each one's position in the list is also its
    // position in the index.
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(datFindItem(index.get(), names[i].c_str()), long(i));
    // The misses surround the stored names: "" and "aaa" sort before the first, "zzz" after the
    // last, "delta.bmp" between beta and gamma. "alpha" is only the start of a stored name and
    // "beta.bmpx" runs past one, so a prefix match would be caught.
    for (const char* other : {"", "aaa", "alpha", "beta.bmpx", "delta.bmp", "zzz"}) {
      EXPECT_EQ(datFindItem(index.get(), other), -1) << names.size() << " items, " << other;
    }
  }
  std::vector<std::string> many;
  // Counting from 1000 keeps every number at four digits, so text order equals numeric order and
  // item i lands at position i. The two misses below are the neighbours just outside 1000 to 1300.
  for (int i = 0; i < 301; ++i) many.push_back("frame" + std::to_string(1000 + i) + ".bmp");
  const Index large = IndexOf(NamedItems(many));
  for (int i = 0; i < 301; ++i) EXPECT_EQ(datFindItem(large.get(), many[i].c_str()), i);
  EXPECT_EQ(datFindItem(large.get(), "frame0999.bmp"), -1);
  EXPECT_EQ(datFindItem(large.get(), "frame1301.bmp"), -1);
}

TEST(DatIndexTest, NamesAreFoundWhateverTheirCase) {
  const Index index = IndexOf(NamedItems({"orb_mask.bmp", "Orb0.BMP", "orb1.bmp"}));
  EXPECT_EQ(datFindItem(index.get(), "ORB_MASK.BMP"), 2) << "'_' sorts after the digits";
  EXPECT_EQ(datFindItem(index.get(), "orb0.bmp"), 0);
  EXPECT_EQ(datFindItem(index.get(), "oRb1.BmP"), 1);
}

TEST(DatIndexTest, ANameOf64CharactersOrMoreIsNeverFound) {
  const std::string full(64, 'a');  // fills the stored name without a terminator
  // The 63-character name is a prefix of the full one and sorts first, so it is at position 0, the
  // full name at 1 and "b" at 2.
  const Index index = IndexOf(NamedItems({full, std::string(63, 'a'), "b"}));
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(datFindItem(index.get(), full.c_str()), -1);
  EXPECT_EQ(datFindItem(index.get(), (full + "a").c_str()), -1);
  EXPECT_EQ(datFindItem(index.get(), std::string(63, 'a').c_str()), 0);
}

TEST(DatIndexTest, ADamagedIndexGivesNull) {
  const dattest::Archive good = dattest::MakeArchive(NamedItems({"a", "b", "c"}));
  EXPECT_NE(Index(datIndexFromBytes(good.index.data(), good.index.size())), nullptr);
  // The size stays readable after the index is freed: the temporary above is already destroyed.
  // Three records give 32 + 240 = 272.
  EXPECT_EQ(dwIdxFileSize, 32u + 3 * 80);

  Bytes wrongHeaderSize = good.index;
  dattest::PutLittle32(wrongHeaderSize, 0, 40);
  EXPECT_EQ(Index(datIndexFromBytes(wrongHeaderSize.data(), wrongHeaderSize.size())), nullptr);

  const Bytes truncated(good.index.begin(), good.index.end() - 1);
  EXPECT_EQ(Index(datIndexFromBytes(truncated.data(), truncated.size())), nullptr);

  // Offset 20 holds the item count. Taken as signed 32-bit it is -1, and 32 - 80 = -48 is below
  // the real 272 bytes, so a signed size check would accept it.
  Bytes hugeCount = good.index;
  dattest::PutLittle32(hugeCount, 20, 0xFFFFFFFF);
  EXPECT_EQ(Index(datIndexFromBytes(hugeCount.data(), hugeCount.size())), nullptr);

  EXPECT_EQ(Index(datIndexFromBytes(good.index.data(), 31)), nullptr) << "no whole header";
  EXPECT_EQ(Index(datIndexFromBytes(nullptr, 0)), nullptr);

  // The count at offset 20 stays zero, so the header alone is the complete index.
  Bytes empty(32, 0);
  dattest::PutLittle32(empty, 0, 32);
  const Index none(datIndexFromBytes(empty.data(), empty.size()));
  ASSERT_NE(none, nullptr) << "an index of no items is an index";
  EXPECT_EQ(datFindItem(none.get(), "a"), -1);
}

TEST_F(DatArchiveTest, AnItemIsReadWithItsRecordFromTheIndexPathOrALoadedIndex) {
  dattest::WriteArchive(Path("tools"), {{"first.txt", Text("one")},
                                        {"second.txt", Text("second item"), "MP3 "},
                                        {"third.txt", Text("3")}});
  _DATFILE_ITEM record{};
  EXPECT_EQ(Load("SECOND.TXT", &record), "second item");
  EXPECT_STREQ(record.name, "second.txt");
  EXPECT_EQ(std::string(record.tag, 4), "MP3 ") << "stored unchanged";
  // In the data file this item starts at byte 3, right after "one", yet the record returned shows
  // 0.
  EXPECT_EQ(record.offset, 0u) << "the offset is not the caller's";
  EXPECT_EQ(record.storedSize, 11u);
  EXPECT_EQ(record.unpackedSize, 11u);
  EXPECT_EQ(Load("first.txt"), "one");
  EXPECT_EQ(Load("third.txt"), "3");
  EXPECT_EQ(Load("fourth.txt"), "(null)");

  const Index index(datLoadFileIndex(".\\tools.idx"));
  ASSERT_NE(index, nullptr);
  // With a loaded index the index path may be null. The index stays owned by the test, and the
  // block is released separately.
  void* block = datLoadItem(nullptr, ".\\tools.dat", "third.txt", index.get(), &record);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::memcmp(block, "3", 1), 0);
  datUnloadItem(block);
}

TEST_F(DatArchiveTest, RefusedArgumentsAndMissingFilesGiveNull) {
  dattest::WriteArchive(Path("tools"), {{"a.txt", Text("a")}});
  _DATFILE_ITEM record{};
  // Each call here departs from a working one, so the null can be traced to what was changed.
  EXPECT_EQ(datLoadItem(nullptr, ".\\tools.dat", "a.txt", nullptr, &record), nullptr) << "no index at all";
  EXPECT_EQ(datLoadItem("", ".\\tools.dat", "a.txt", nullptr, &record), nullptr);
  EXPECT_EQ(datLoadItem(".\\tools.idx", "", "a.txt", nullptr, &record), nullptr);
  EXPECT_EQ(datLoadItem(".\\tools.idx", nullptr, "a.txt", nullptr, &record), nullptr);
  EXPECT_EQ(datLoadItem(".\\tools.idx", ".\\tools.dat", nullptr, nullptr, &record), nullptr);
  EXPECT_EQ(datLoadItem(".\\tools.idx", ".\\tools.dat", "a.txt", nullptr, nullptr), nullptr);
  EXPECT_EQ(datLoadItem(".\\other.idx", ".\\tools.dat", "a.txt", nullptr, &record), nullptr);
  EXPECT_EQ(datLoadItem(".\\tools.idx", ".\\other.dat", "a.txt", nullptr, &record), nullptr);
  EXPECT_EQ(datLoadFileIndex(nullptr), nullptr);
  EXPECT_EQ(datLoadFileIndex(""), nullptr);
  EXPECT_EQ(datLoadFileIndex(".\\other.idx"), nullptr);
  // There is no result to compare; the check is that unloading null returns normally.
  datUnloadItem(nullptr);
  datUnloadFileIndex(nullptr);
}

TEST_F(DatArchiveTest, ItemsPastTheEndOfTheDataFileGiveNull) {
  // The reader tells the user of an item cut short; here nobody is told.
  setArchiveMessageHandler([](const char*, const char*) {});
  dattest::WriteArchive(Path("tools"), {{"a.txt", Text("first")}, {"b.txt", Text("second")}});
  Bytes index = dattest::MakeArchive({}).index;
  std::ifstream in(Path("tools.idx"), std::ios::binary);
  index.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // The position skips the header and the record of a.txt, then goes 68 bytes into the record of
  // b.txt, where its data offset is kept.
  dattest::PutLittle32(index, 32 + 80 + 68, 0xFFFFFFF0);  // b.txt far past the end
  dattest::WriteFile(Path("tools.idx"), index);
  // Three of the five bytes of "first" remain, so a.txt starts inside the file but ends beyond it.
  std::filesystem::resize_file(Path("tools.dat"), 3);  // a.txt cut short
  EXPECT_EQ(Load("a.txt"), "(null)");
  EXPECT_EQ(Load("b.txt"), "(null)");
  // The handler outlives the test unless it is replaced, so the silent one is removed here.
  setArchiveMessageHandler(nullptr);
}

TEST_F(DatArchiveTest, ABitmapItemBecomesAPackedDibWithItsPixelsInMemoryOrder) {
  const Bytes file = dattest::Bmp24(3, 2, [](int x, int y) { return 0x102030u + 0x010101u * (x + 3 * y); });
  // Without the 14-byte file header the bytes begin with the 40 of the DIB header instead of "BM",
  // so the item is not taken for a bitmap file.
  const Bytes bare(file.begin() + 14, file.end());  // a DIB stored without its file header
  dattest::WriteArchive(Path("tools"), {{"pic.bmp", file}, {"bare.dib", bare}, {"text.bmp", Text("not a bitmap")}});
  _DATFILE_ITEM record{};
  BITMAPINFOHEADER* dib = datLoadBitmap(".\\tools.idx", ".\\tools.dat", "pic.bmp", nullptr, &record);
  ASSERT_NE(dib, nullptr);
  EXPECT_STREQ(record.name, "pic.bmp");
  EXPECT_EQ(dib->biSize, 40u);
  EXPECT_EQ(dib->biWidth, 3);
  EXPECT_EQ(dib->biHeight, 2);
  EXPECT_EQ(dib->biBitCount, 24);
  // At x = 2, y = 0 the colour is 0x102030 + 2 * 0x010101 = 0x122232. The file stores it blue
  // first and its rows bottom-up, so this checks both the channel order and the row addressing.
  const std::uint8_t* topRight = dibGetPixelAddress(dib, 2, 0);
  EXPECT_EQ((std::vector<int>{topRight[0], topRight[1], topRight[2]}), (std::vector<int>{0x12, 0x22, 0x32}))
      << "red, green, blue";
  dibDelete(dib);
  // Items that do not begin as a bitmap file come back as they are stored.
  for (const auto& [name, stored] : {std::pair{"bare.dib", bare}, {"text.bmp", Text("not a bitmap")}}) {
    void* item = datLoadBitmap(".\\tools.idx", ".\\tools.dat", name, nullptr, &record);
    ASSERT_NE(item, nullptr) << name;
    EXPECT_STREQ(record.name, name);
    EXPECT_EQ(Bytes(static_cast<const std::uint8_t*>(item), static_cast<const std::uint8_t*>(item) + stored.size()),
              stored)
        << name;
    // An item returned as stored is released with datUnloadItem, while the converted bitmap above
    // goes to dibDelete.
    datUnloadItem(item);
  }
  EXPECT_EQ(datLoadBitmap(".\\tools.idx", ".\\tools.dat", "gone.bmp", nullptr, nullptr), nullptr);
}

}  // namespace
