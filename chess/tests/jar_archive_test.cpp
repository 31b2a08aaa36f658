/*
 * Writes small archives of known bytes into a temporary folder, reads them back, and damages their
 * files to pin down the reader's answers. An archive is an index, .JIX, with a 76-byte header and
 * a 4-byte entry per block, plus volumes .J00, .J01 and so on that hold the coded blocks of 32768
 * bytes. Data goes in through JarWopen, JarWrite and JarClose and comes out through JarRopen,
 * JarSeek and JarGetc; the damage tests change the files between that close and the open. Failures
 * give a return code and a text from JarErrorText, which takes no archive and so is checked before
 * a later failure replaces it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "book_test_support.h"
#include "jar_archive.h"
#include "jar_test_blocks.h"

namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so the default name TEST can be used again
// without one test meeting another's files.
class JarArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X in place, so the pattern has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/jar_archive_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Base(const char* name = "TEST") const { return folder_ + "/" + name; }

  // Writes bytes as an archive and returns its base name.
  std::string Write(const std::vector<uint8_t>& bytes, int blocksPerVolume, int flags = 0,
                    const char* name = "TEST") {
    const std::string base = Base(name);
    jarfile* jar = JarWopen(base.c_str(), JarCreator{"quorvin test", 301, 7, 0x40000001}, blocksPerVolume, flags);
    // EXPECT and not ASSERT, which returns without a value and so cannot stand in a function that
    // returns a string. The base name comes back even after a failure.
    EXPECT_NE(jar, nullptr) << JarErrorText();
    if (!jar) return base;
    EXPECT_EQ(JarWrite(jar, bytes.data(), bytes.size()), 0) << JarErrorText();
    EXPECT_EQ(JarClose(jar), 0) << JarErrorText();
    return base;
  }

  // Every byte of an archive read from position 0 to its end.
  static std::vector<uint8_t> ReadAll(jarfile* jar) {
    std::vector<uint8_t> bytes;
    // JarGetc gives -1 both at the end and on a failure. So c must be an int to keep byte 0xFF
    // apart from -1, and a failed read shows as a vector that is too short.
    for (int c; (c = JarGetc(jar)) >= 0;) bytes.push_back(static_cast<uint8_t>(c));
    return bytes;
  }

  static void Patch(const std::string& file, long offset, const std::vector<uint8_t>& bytes) {
    // Opening with in and out keeps the present contents, whereas out alone would empty the file
    // before the patch.
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    stream.seekp(offset);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The word is stored high byte first: 0x4A415235 becomes the bytes JAR5, the reverse of the 5RAJ
  // that a good header starts with.
  static std::vector<uint8_t> Word(uint32_t value) {
    std::vector<uint8_t> bytes(4);
    JarStore32(bytes.data(), value);
    return bytes;
  }

  std::string folder_;
};

std::vector<uint8_t> Counting(size_t size) {
  std::vector<uint8_t> bytes(size);
  // i * 7 alone repeats every 251 bytes; i / 1000 shifts the pattern as it goes on. The same
  // offset one block later differs by 245 or 246 modulo 251, so a read from the neighbouring block
  // is noticed. A byte depends on its index and not on size, so a short Counting gives the
  // expected start of a longer one.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + i / 1000) % 251);
  return bytes;
}

TEST_F(JarArchiveTest, OneShortBlockReadsBackAndEndsAtItsSize) {
  const auto bytes = Counting(100);
  jarfile* jar = JarRopen(Write(bytes, 4).c_str());
  ASSERT_NE(jar, nullptr) << JarErrorText();
  EXPECT_EQ(ReadAll(jar), bytes);
  EXPECT_EQ(JarSeek(jar, 37), 0);
  EXPECT_EQ(JarGetc(jar), bytes[37]);
  // The position just behind the last byte is a legal target where JarGetc reports the end.
  // Positions are doubles, so 100.5 already counts as outside. A refused seek does not spoil the
  // archive for the next one.
  EXPECT_EQ(JarSeek(jar, 100), 0);
  EXPECT_EQ(JarGetc(jar), -1);
  EXPECT_EQ(JarSeek(jar, 100.5), 3);
  EXPECT_STREQ(JarErrorText(), "JarSeek: outside filesize");
  EXPECT_EQ(JarSeek(jar, -1), 3);
  EXPECT_EQ(JarSeek(jar, 99), 0);
  EXPECT_EQ(JarGetc(jar), bytes[99]);
  EXPECT_EQ(JarClose(jar), 0);
}

TEST_F(JarArchiveTest, CreatorRecordAndHeaderAsWritten) {
  // 70000 bytes need three blocks: two full ones make 65536 and the third holds 4464. The index is
  // then 76 + 3 * 4 = 88 bytes long.
  const std::string base = Write(Counting(70000), 2);
  jarfile* jar = JarRopen(base.c_str());
  ASSERT_NE(jar, nullptr);
  const char* text = nullptr;
  int32_t a = 0, b = 0, c = 0;
  ASSERT_EQ(JarGetCreator(jar, &text, &a, &b, &c), 0);
  EXPECT_STREQ(text, "quorvin test");
  EXPECT_EQ(a, 301);
  EXPECT_EQ(b, 7);
  EXPECT_EQ(c, 0x40000001);
  // The magic as the bytes 5RAJ, three blocks, 70000 - 65536 bytes in the last.
  EXPECT_EQ(std::memcmp(jar->header, "5RAJ", 4), 0);
  EXPECT_EQ(JarLoad32(jar->header + kJarFieldBlockCount), 3u);
  EXPECT_EQ(JarLoad32(jar->header + kJarFieldLastBlockBytes), 70000u - 65536u);
  EXPECT_EQ(JarLoad32(jar->header + kJarFieldIndexOffset), 76u);
  EXPECT_EQ(fs::file_size(base + ".JIX"), 76u + 3 * 4);
  EXPECT_EQ(JarClose(jar), 0);
}

TEST_F(JarArchiveTest, SeveralVolumesReadSequentiallyAndBySeeking) {
  const auto bytes = Counting(4 * kJarBlockSize + 1234);  // five blocks
  // With two blocks per volume, blocks 0 and 1 go to .J00, 2 and 3 to .J01, and 4 alone to .J02.
  const std::string base = Write(bytes, 2, kJacRowsByColumn);
  for (const char* volume : {".J00", ".J01", ".J02"}) EXPECT_TRUE(fs::exists(base + volume)) << volume;
  EXPECT_FALSE(fs::exists(base + ".J03"));
  jarfile* jar = JarRopen(base.c_str());
  ASSERT_NE(jar, nullptr);
  EXPECT_EQ(ReadAll(jar), bytes);
  // Seeking to block 4 first and then back to block 1 makes the reader return from volume 2 to
  // volume 0.
  const double inBlockFour = 4.0 * kJarBlockSize + 10, inBlockOne = kJarBlockSize + 5;
  ASSERT_EQ(JarSeek(jar, inBlockFour), 0);
  EXPECT_EQ(JarGetc(jar), bytes[4 * kJarBlockSize + 10]);
  ASSERT_EQ(JarSeek(jar, inBlockOne), 0);
  EXPECT_EQ(JarGetc(jar), bytes[kJarBlockSize + 5]);
  ASSERT_EQ(JarSeek(jar, 2.0 * kJarBlockSize - 1), 0);  // the last byte of block 1, then block 2 from volume 1
  EXPECT_EQ(JarGetc(jar), bytes[2 * kJarBlockSize - 1]);
  EXPECT_EQ(JarGetc(jar), bytes[2 * kJarBlockSize]);
  EXPECT_EQ(JarClose(jar), 0);
}

TEST_F(JarArchiveTest, VolumeNamesAreUpperCaseHex) {
  // One block per volume gives volumes 0 to 10, and the number 10 is written as 0A.
  const std::string base = Write(Counting(11 * kJarBlockSize), 1, kJacRuns);
  EXPECT_TRUE(fs::exists(base + ".J0A"));
  jarfile* jar = JarRopen(base.c_str());
  ASSERT_NE(jar, nullptr);
  ASSERT_EQ(JarSeek(jar, 10.0 * kJarBlockSize + 3), 0);
  EXPECT_EQ(JarGetc(jar), Counting(11 * kJarBlockSize)[10 * kJarBlockSize + 3]);
  EXPECT_EQ(JarClose(jar), 0);
}

TEST_F(JarArchiveTest, FullLastBlockEndsAtItsSizeAndEmptyArchiveHasNoByte) {
  // The size is an exact multiple of the block size, so the last block counts as full, with 32768
  // bytes, and not as an empty block behind it.
  jarfile* jar = JarRopen(Write(Counting(2 * kJarBlockSize), 1).c_str());
  ASSERT_NE(jar, nullptr);
  EXPECT_EQ(JarSeek(jar, 2.0 * kJarBlockSize), 0);
  EXPECT_EQ(JarGetc(jar), -1);
  EXPECT_EQ(JarSeek(jar, 3), 0);
  EXPECT_EQ(JarGetc(jar), Counting(4)[3]);
  EXPECT_EQ(JarClose(jar), 0);

  // An archive without data still opens, and position 0 is then both its start and its end.
  jarfile* empty = JarRopen(Write({}, 1, 0, "EMPTY").c_str());
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(JarGetc(empty), -1);
  EXPECT_EQ(JarSeek(empty, 0), 0);
  EXPECT_EQ(JarGetc(empty), -1);
  EXPECT_EQ(JarClose(empty), 0);
}

TEST_F(JarArchiveTest, ChangedBlockDataFailsItsChecksum) {
  auto bytes = Counting(3 * kJarBlockSize);
  const Block random = RandomBlock(3);
  // Random bytes do not shrink, so block 1 is kept behind a method byte and byte n of the block
  // lies at n + 1 of the coded data. That makes it possible to hit one chosen byte from outside.
  std::copy(random.begin(), random.end(), bytes.begin() + kJarBlockSize);  // block 1 is stored as it is
  // The checksum samples 12 bytes every 2,000 and the last 13: change a sampled one.
  const std::string base = Write(bytes, 8);
  uint8_t entry[4];
  std::FILE* index = std::fopen((base + ".JIX").c_str(), "rb");
  // The entry of block 1 follows the header and the entry of block 0, and holds the block's offset
  // in its volume.
  std::fseek(index, 76 + 4, SEEK_SET);
  ASSERT_EQ(std::fread(entry, 1, 4, index), 4u);
  std::fclose(index);
  // Eight bytes precede the coded data and one method byte precedes the block. Byte 2001 lies in
  // the sampled range 2000 to 2011, so flipping one bit changes the sum; an unsampled byte could
  // be altered unnoticed.
  Patch(base + ".J00", static_cast<long>(JarLoad32(entry)) + 8 + 1 + 2001, {static_cast<uint8_t>(random[2001] ^ 0x40)});

  jarfile* jar = JarRopen(base.c_str());
  ASSERT_NE(jar, nullptr);
  EXPECT_EQ(JarSeek(jar, 0), 0);
  EXPECT_EQ(JarSeek(jar, kJarBlockSize + 1.0), 10);
  EXPECT_STREQ(JarErrorText(), "FillFill: bad CRC at block 1");
  EXPECT_EQ(JarGetc(jar), -1);  // the archive stands at its end after the failure
  EXPECT_EQ(JarSeek(jar, 2.0 * kJarBlockSize), 0);
  EXPECT_EQ(JarGetc(jar), bytes[2 * kJarBlockSize]);
  // Reading sequentially into the damaged block fails the same way.
  EXPECT_EQ(JarSeek(jar, kJarBlockSize - 1.0), 0);
  EXPECT_EQ(JarGetc(jar), bytes[kJarBlockSize - 1]);
  EXPECT_EQ(JarGetc(jar), -1);
  EXPECT_STREQ(JarErrorText(), "FillFill: bad CRC at block 1");
  EXPECT_EQ(JarClose(jar), 0);
}

// One damaged header: the word written at an offset of the index, and the text JarRopen must
// leave.
struct HeaderFault {
  const char* name;
  int offset;
  uint32_t value;
  const char* error;
};

TEST_F(JarArchiveTest, BadHeadersAreRefused) {
  // Most rows sit just beyond a limit. Versions 500 and 502 are both refused, so the check is more
  // than a minimum. The last block may hold 1 to 32768 bytes, hence 0 and 32769. Counts are read
  // as signed, so 0xFFFFFFFF and 0x80000000 are negative.
  const HeaderFault faults[] = {
      {"magic_little_endian", kJarFieldMagic, 0x4A415235, "Valid: invalid JILE *"},
      {"version_500", kJarFieldVersion, 500, "JarRopen: incompatible version"},
      {"version_502", kJarFieldVersion, 502, "JarRopen: incompatible version"},
      {"index_offset_75", kJarFieldIndexOffset, 75, "JarRopen: foffindex bugged"},
      {"no_volumes", kJarFieldBlocksPerVolume, 0, "JarRopen: bad blocks per volume"},
      {"negative_volumes", kJarFieldBlocksPerVolume, 0xFFFFFFFF, "JarRopen: bad blocks per volume"},
      {"negative_block_count", kJarFieldBlockCount, 0x80000000, "JarRopen: bad block count"},
      {"empty_last_block", kJarFieldLastBlockBytes, 0, "JarRopen: bad last block size"},
      {"oversized_last_block", kJarFieldLastBlockBytes, kJarBlockSize + 1, "JarRopen: bad last block size"},
      {"unterminated_creator", kJarFieldCreatorText + 28, 0x41414141, "JarRopen: creator text unterminated"},
  };
  for (const HeaderFault& fault : faults) {
    SCOPED_TRACE(fault.name);
    // A fresh archive per row keeps the faults from adding up; otherwise the bad magic of the
    // first row would hide the later ones.
    const std::string base = Write(Counting(1000), 1);
    // The word at 28 is not enough, because the short creator text ends in a zero well before it.
    // Filling the 28 bytes in front leaves 32 bytes without a zero.
    if (fault.offset == kJarFieldCreatorText + 28) {
      Patch(base + ".JIX", kJarFieldCreatorText, std::vector<uint8_t>(28, 'A'));
    }
    Patch(base + ".JIX", fault.offset, Word(fault.value));
    EXPECT_EQ(JarRopen(base.c_str()), nullptr);
    EXPECT_STREQ(JarErrorText(), fault.error);
  }
}

TEST_F(JarArchiveTest, ShortOrMissingFilesAreReported) {
  EXPECT_EQ(JarRopen(Base("MISSING").c_str()), nullptr);
  EXPECT_EQ(std::string(JarErrorText()), "JasOpen: (" + Base("MISSING") + ".JIX, rb) failed");
  EXPECT_FALSE(JarExist(Base("MISSING").c_str()));

  const std::string base = Write(Counting(1000), 1);
  EXPECT_TRUE(JarExist(base.c_str()));
  fs::resize_file(base + ".JIX", 50);
  EXPECT_EQ(JarRopen(base.c_str()), nullptr);
  EXPECT_STREQ(JarErrorText(), "JasRead: wanted 76 actual 50");

  // JarRopen succeeds without the volume, since a volume is needed first when a block is loaded;
  // the seek then reports 5.
  const std::string other = Write(Counting(1000), 1, 0, "NOVOLUME");
  fs::remove(other + ".J00");
  jarfile* jar = JarRopen(other.c_str());
  ASSERT_NE(jar, nullptr);
  EXPECT_EQ(JarSeek(jar, 5), 5);
  EXPECT_EQ(JarGetc(jar), -1);
  EXPECT_EQ(JarClose(jar), 0);
}

// An index or a volume that is a FIFO (or a device, through a link) is no
// archive part: refused at once instead of waiting for a writer for ever.
TEST_F(JarArchiveTest, PipesAndDevicesAreNoArchiveParts) {
  const std::string pipe = Base("PIPE") + ".JIX";
  makeFifo(pipe);
  // A link to /dev/zero would deliver zero bytes without end, so it must be turned away by its
  // file type and not by its contents.
  fs::create_symlink("/dev/zero", Base("ZERO") + ".JIX");
  EXPECT_TRUE(returnsWithoutAWriter(pipe, [&] {
    EXPECT_FALSE(JarExist(Base("PIPE").c_str()));
    EXPECT_EQ(JarRopen(Base("PIPE").c_str()), nullptr);
  }));
  EXPECT_FALSE(JarExist(Base("ZERO").c_str()));
  EXPECT_EQ(JarRopen(Base("ZERO").c_str()), nullptr);
  // Here the index is good and the volume is the pipe. The archive opens, and the seek gives the
  // same 5 as for a missing volume.
  const std::string base = Write(Counting(1000), 1);
  fs::remove(base + ".J00");
  makeFifo(base + ".J00");
  jarfile* jar = JarRopen(base.c_str());
  ASSERT_NE(jar, nullptr);
  EXPECT_TRUE(returnsWithoutAWriter(base + ".J00", [&] {
    EXPECT_EQ(JarSeek(jar, 5), 5);
    EXPECT_EQ(JarGetc(jar), -1);
  }));
  EXPECT_EQ(JarClose(jar), 0);
}

TEST_F(JarArchiveTest, CodedLengthBeyondTheBufferIsRefused) {
  const std::string base = Write(Counting(1000), 1);
  // Block 0 starts its volume, and its coded length is the word at byte 4. The limit is 32769, a
  // method byte and a whole block, so 32770 is the first length refused.
  Patch(base + ".J00", 4, Word(kJarCodedMax + 1));
  jarfile* jar = JarRopen(base.c_str());
  ASSERT_NE(jar, nullptr);
  EXPECT_EQ(JarSeek(jar, 0), 10);
  EXPECT_STREQ(JarErrorText(), "FillFill: bad coded length 32770 at block 0");
  EXPECT_EQ(JarClose(jar), 0);
}

TEST_F(JarArchiveTest, IndexShorterThanTheBlockCountFailsTheSeek) {
  const std::string base = Write(Counting(3 * kJarBlockSize), 4);
  // The header still claims three blocks, but just the entry of block 0 remains. The entry of
  // block 2 would start at 76 + 8 = 84, behind the end at 80, so nothing can be read. Block 0
  // stays usable.
  fs::resize_file(base + ".JIX", 76 + 4);
  jarfile* jar = JarRopen(base.c_str());
  ASSERT_NE(jar, nullptr);
  EXPECT_EQ(JarSeek(jar, 2.0 * kJarBlockSize), 8);
  EXPECT_STREQ(JarErrorText(), "JasRead: wanted 4 actual 0");
  EXPECT_EQ(JarSeek(jar, 1), 0);
  EXPECT_EQ(JarGetc(jar), Counting(2)[1]);
  EXPECT_EQ(JarClose(jar), 0);
}

TEST_F(JarArchiveTest, NamesLongerThan255AreRefused) {
  const std::string longName(300, 'x');
  EXPECT_EQ(JarRopen(longName.c_str()), nullptr);
  EXPECT_STREQ(JarErrorText(), "JarRopen: name too long");
  EXPECT_EQ(JarWopen(longName.c_str(), JarCreator{"", 0, 0, 0}, 1, 0), nullptr);
  EXPECT_FALSE(JarExist(longName.c_str()));
}

TEST_F(JarArchiveTest, ReadCallsRefuseWriteArchivesAndNonArchives) {
  jarfile* writing = JarWopen(Base().c_str(), JarCreator{"", 0, 0, 0}, 1, 0);
  ASSERT_NE(writing, nullptr);
  // Code 2 means a genuine archive opened for writing, while the zeroed jarfile below gets 1.
  EXPECT_EQ(JarSeek(writing, 0), 2);
  EXPECT_STREQ(JarErrorText(), "JarSeek: write-file");
  EXPECT_EQ(JarGetc(writing), -1);
  EXPECT_STREQ(JarErrorText(), "Valid: invalid JILE *");
  // Flush with nothing to write returns 0 and yet sets a text, so the text alone does not prove a
  // failure.
  EXPECT_EQ(Flush(writing), 0);
  EXPECT_STREQ(JarErrorText(), "Flush: no data");
  EXPECT_EQ(JarClose(writing), 0);

  // This object lives on the stack, so JarClose has to refuse it before releasing any memory.
  jarfile bogus{};
  EXPECT_EQ(JarSeek(&bogus, 0), 1);
  EXPECT_EQ(JarClose(&bogus), 1);
  const char* text;
  int32_t a, b, c;
  EXPECT_EQ(JarGetCreator(&bogus, &text, &a, &b, &c), 1);
}

TEST_F(JarArchiveTest, FreeChecksBothGuards) {
  EXPECT_EQ(JarFree(nullptr), 1);
  EXPECT_STREQ(JarErrorText(), "JarFree: null pointer");

  jarfile* jar = JarRopen(Write(Counting(10), 1).c_str());
  ASSERT_NE(jar, nullptr);
  // Four guard bytes lie directly before the jarfile and four directly behind it. JarFree returns
  // 2 or 3 without releasing the memory, which is why the test can restore the bytes and go on
  // using the archive.
  uint8_t* user = reinterpret_cast<uint8_t*>(jar);
  uint8_t saved[4];
  std::memcpy(saved, user - 4, 4);
  std::memset(user - 4, 0, 4);
  EXPECT_EQ(JarFree(jar), 2);
  EXPECT_STREQ(JarErrorText(), "JarFree: lo sentinel violated");
  std::memcpy(user - 4, saved, 4);

  std::memcpy(saved, user + sizeof(jarfile), 4);
  std::memset(user + sizeof(jarfile), 0, 4);
  EXPECT_EQ(JarFree(jar), 3);
  EXPECT_STREQ(JarErrorText(), "JarFree: hi sentinel violated");
  std::memcpy(user + sizeof(jarfile), saved, 4);
  EXPECT_EQ(JarClose(jar), 0);
}

TEST(JarChecksum, SumsWordsEvery2000BytesAndTheShiftedTail) {
  std::vector<uint8_t> data(4100, 0);
  data[0] = 1;      // word at 0: 0x01000000
  data[2011] = 2;   // word at 2008 (= 2000 + 8): 0x00000002
  data[4099] = 3;   // the last byte
  data[4098] = 1;   // shifted by 1
  data[4087] = 1;   // shifted by 12
  // Words are summed high byte first, and the last 13 bytes are added shifted by their distance
  // from the end: 3, then 1 << 1 = 2, then 1 << 12 = 4096.
  EXPECT_EQ(JarBlockChecksum(data.data(), 4100), 0x01000000u + 2u + 3u + 2u + 4096u);
  EXPECT_EQ(JarBlockChecksum(data.data(), 0), 0u);
  const uint8_t one[] = {9};
  EXPECT_EQ(JarBlockChecksum(one, 1), 9u);
  // Too short for a 12-byte sample, so just the shifted tail counts: 1 + 2 + 4.
  const uint8_t three[] = {1, 1, 1};
  EXPECT_EQ(JarBlockChecksum(three, 3), 1u + 2u + 4u);
}

}  // namespace
