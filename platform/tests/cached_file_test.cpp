// The cached file's read cache and write buffer, and file maps.
#include <cstring>
#include <vector>

#include "CCachedFile.h"
#include "CFileMap.h"
#include "file_test_support.h"

namespace {

// Exercises buffered file access and file mapping against real scratch files. Open writes a
// counting pattern, so a byte's value tells its offset, and hands the open fork's reference number
// to a CCachedFile. Several tests then change or read the file by name, behind the cache's back,
// to tell what is held in memory from what has reached the disk. The map tests reuse the same
// pattern but open the file again by path through CFileMap.
class CachedFileTest : public filetest::ScratchTest {
 protected:
  // A file of `size` bytes counting 0, 1, 2, ... (mod 256), its data fork
  // open with the permission.
  short Open(size_t size, short permission = fsRdWrPerm) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i);
    Write("data", bytes);
    file_ = At("data");
    return file_.OpenFork(kDataFork, permission, false);
  }
  CFile file_;
};

TEST_F(CachedFileTest, SmallReadsFillACacheOfTheFilesLength) {
  CCachedFile cached(Open(100));
  unsigned char buffer[10];
  unsigned long actual = 0;
  ASSERT_EQ(cached.ReadData(buffer, 10, actual), noErr);
  EXPECT_EQ(actual, 10UL);
  Write("data", std::string(100, 'z'));  // the cache serves what it holds
  ASSERT_EQ(cached.ReadData(buffer, 10, actual), noErr);
  // The second read starts at offset 10, whose byte is 10. Had it gone to the rewritten file, it
  // would be 'z', which is 122.
  EXPECT_EQ(buffer[0], 10);
  long position = 0;
  cached.GetPosition(position);
  EXPECT_EQ(position, 20);
}

TEST_F(CachedFileTest, ReadsOfTheWholeFileGoStraightToIt) {
  CCachedFile cached(Open(100));
  std::vector<unsigned char> buffer(150);
  unsigned long actual = 0;
  // A request past the end still delivers what there is: 100 of the 150 bytes arrive together with
  // eofErr, so callers must look at the count as well as the error.
  EXPECT_EQ(cached.ReadData(buffer.data(), 150, actual), eofErr);
  EXPECT_EQ(actual, 100UL);
  EXPECT_EQ(buffer[99], 99);
}

TEST_F(CachedFileTest, RefillsKeepTheCachesSize) {
  CCachedFile cached(Open(300));
  unsigned char buffer[10];
  unsigned long actual = 0;
  // With fsFromLEOF the offset counts back from the end: 300 - 100 puts the position at 200.
  ASSERT_EQ(cached.SetPosition(fsFromLEOF, 100), noErr);
  ASSERT_EQ(cached.ReadData(buffer, 10, actual), noErr);  // caches bytes 200..299
  ASSERT_EQ(cached.SetPosition(fsFromStart, 0), noErr);
  ASSERT_EQ(cached.ReadData(buffer, 10, actual), noErr);  // refills 100 bytes at 0
  Write("data", std::string(300, 'z'));
  ASSERT_EQ(cached.SetPosition(fsFromStart, 90), noErr);
  ASSERT_EQ(cached.ReadData(buffer, 10, actual), noErr);
  EXPECT_EQ(buffer[9], 99);  // still the cache
  ASSERT_EQ(cached.ReadData(buffer, 1, actual), noErr);
  EXPECT_EQ(buffer[0], 'z');  // byte 100 was not cached
}

TEST_F(CachedFileTest, WritesAreSeenByLaterReads) {
  CCachedFile cached(Open(100));
  unsigned char buffer[10];
  unsigned long actual = 0;
  ASSERT_EQ(cached.ReadData(buffer, 10, actual), noErr);
  ASSERT_EQ(cached.SetPosition(fsFromStart, 5), noErr);
  ASSERT_EQ(cached.WriteData("ABC", 3, actual), noErr);
  ASSERT_EQ(cached.SetPosition(fsFromStart, 0), noErr);
  ASSERT_EQ(cached.ReadData(buffer, 10, actual), noErr);
  EXPECT_EQ(std::memcmp(buffer + 5, "ABC", 3), 0);
  // The read above has already written the buffered bytes back, so the file itself shows them
  // while the cached file is still open.
  EXPECT_EQ(Read("data").substr(5, 3), "ABC");
}

TEST_F(CachedFileTest, WritesAreBufferedUpToSixtyFourKilobytes) {
  CCachedFile cached(Open(0));
  const std::vector<char> first(40000, 'a');
  const std::vector<char> second(30000, 'b');
  unsigned long actual = 0;
  ASSERT_EQ(cached.WriteData(first.data(), first.size(), actual), noErr);
  EXPECT_EQ(Read("data").size(), 0U);
  // 40000 + 30000 exceeds 65536, so the first block is written out to make room and the second one
  // stays in the buffer.
  ASSERT_EQ(cached.WriteData(second.data(), second.size(), actual), noErr);
  EXPECT_EQ(Read("data").size(), 40000U);
  long length = 0;
  // Asking for the length writes pending bytes back first, so all 70000 bytes are in the file from
  // here on. The next block is larger than the buffer and is not held, which gives 140000.
  ASSERT_EQ(cached.GetLength(length), noErr);
  EXPECT_EQ(length, 70000);
  const std::vector<char> large(70000, 'c');
  ASSERT_EQ(cached.WriteData(large.data(), large.size(), actual), noErr);
  EXPECT_EQ(actual, 70000UL);
  EXPECT_EQ(Read("data").size(), 140000U);
}

TEST_F(CachedFileTest, WriteBackErrorsAreReportedAndTheBytesKept) {
  CCachedFile cached(Open(10, fsRdPerm));
  unsigned long actual = 0;
  // Succeeds on a read-only fork because the two bytes are just buffered. The error appears at the
  // first call that has to write them, and again at each later one since they remain pending.
  ASSERT_EQ(cached.WriteData("xy", 2, actual), noErr);
  unsigned char buffer[2];
  EXPECT_EQ(cached.ReadData(buffer, 2, actual), wrPermErr);
  EXPECT_EQ(cached.Flush(), wrPermErr);
  long length = 0;
  EXPECT_EQ(cached.GetLength(length), wrPermErr);
  EXPECT_EQ(Read("data").size(), 10U);
}

TEST_F(CachedFileTest, Positioning) {
  CCachedFile cached(Open(100));
  long position = 0;
  EXPECT_EQ(cached.SetPosition(fsFromLEOF, 10), noErr);
  cached.GetPosition(position);
  EXPECT_EQ(position, 90);
  // 100 - 200 lies before the start, so the position is set to 0. A position past the end, as in
  // the next step, also gives eofErr but is kept.
  EXPECT_EQ(cached.SetPosition(fsFromLEOF, 200), eofErr);
  cached.GetPosition(position);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(cached.SetPosition(fsFromStart, 150), eofErr);
  cached.GetPosition(position);
  EXPECT_EQ(position, 150);
  EXPECT_EQ(cached.SetPosition(7, 0), paramErr);
  cached.GetPosition(position);
  EXPECT_EQ(position, 150);
  // Moves from the 150 kept above to 100. That equals the length, and standing exactly at the end
  // is no error.
  EXPECT_EQ(cached.SetPosition(fsFromMark, -50), noErr);
  cached.GetPosition(position);
  EXPECT_EQ(position, 100);
}

TEST_F(CachedFileTest, DestructionWritesPendingBytesBack) {
  {
    CCachedFile cached(Open(0));
    unsigned long actual = 0;
    cached.WriteData("kept", 4, actual);
  }
  EXPECT_EQ(Read("data"), "kept");
}

class FileMapTest : public CachedFileTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FileMapTest, RegionsLieInsideTheFile) {
  Open(100);
  CFileMap map(GetParam());
  ASSERT_EQ(map.Open(At("data"), CFileMap::kMapReadOnly), noErr);
  // A length of 0 maps from the offset to the end of the file, here all 100 bytes.
  auto* whole = static_cast<unsigned char*>(map.Map(0, 0, CFileMap::kMapReadOnly));
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole[99], 99);
  auto* part = static_cast<unsigned char*>(map.Map(16, 10, CFileMap::kMapReadOnly));
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part[0], 16);
  // In copied mode regions are views into one block of memory. In mapped mode a region may get an
  // address of its own, so nothing is asserted there.
  if (!GetParam()) {
    EXPECT_EQ(part, whole + 16);
  }
  // 95 + 10 passes the end at 100. Such a region is refused outright, not shortened.
  EXPECT_EQ(map.Map(95, 10, CFileMap::kMapReadOnly), nullptr);
  EXPECT_EQ(map.Map(200, 1, CFileMap::kMapReadOnly), nullptr);
  map.Unmap(part);
  // Unmapping the same address twice must leave the map usable, as the next line checks.
  map.Unmap(part);
  EXPECT_EQ(static_cast<unsigned char*>(map.Map(0, 4, CFileMap::kMapReadOnly))[3], 3);
  map.Close();
  EXPECT_EQ(map.Open(At("missing"), CFileMap::kMapReadOnly), fnfErr);
}

TEST_P(FileMapTest, PrivateCopiesStayInMemory) {
  Open(100);
  CFileMap map(GetParam());
  ASSERT_EQ(map.Open(At("data"), CFileMap::kMapPrivateCopy), noErr);
  auto* bytes = static_cast<unsigned char*>(map.Map(0, 0, CFileMap::kMapPrivateCopy));
  ASSERT_NE(bytes, nullptr);
  bytes[0] = 'X';
  map.Close();
  EXPECT_EQ(Read("data")[0], '\0');
}

INSTANTIATE_TEST_SUITE_P(MappedAndCopied, FileMapTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Mapped" : "Copied"; });

TEST_F(CachedFileTest, SharedMappingsWriteToTheFile) {
  Open(70000);
  CFileMap map(true);
  ASSERT_EQ(map.Open(At("data"), CFileMap::kMapReadWrite), noErr);
  // 66000 is 464 bytes past 65536 and so on no page boundary. The map has to start lower and
  // return an adjusted pointer, and Unmap has to accept that pointer.
  auto* bytes = static_cast<unsigned char*>(map.Map(66000, 100, CFileMap::kMapReadWrite));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[0], static_cast<unsigned char>(66000 % 256));
  bytes[0] = 'W';
  map.Unmap(bytes);
  EXPECT_EQ(Read("data")[66000], 'W');
}

}  // namespace
