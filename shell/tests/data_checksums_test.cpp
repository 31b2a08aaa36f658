// The report's file checksums against Python's zlib (its published
// Adler-32 turned into the variant whose sums both start at 0), and the
// folder listing of a fixture tree against its golden text.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "DataChecksums.h"
#include "fifo_test_support.h"
#include "shell_test_support.h"

namespace {

using shelltest::ShellFixture;

// Brackets a test with the report's checksum buffer.
class ChecksumReporting {
 public:
  ChecksumReporting() { StartChecksumReporting(); }
  ~ChecksumReporting() { FinishChecksumReporting(); }
  ChecksumReporting(const ChecksumReporting&) = delete;
  ChecksumReporting& operator=(const ChecksumReporting&) = delete;
};

std::uint32_t SumOfPath(const std::filesystem::path& path) {
  std::uint32_t sum = 0xDEADBEEF;
  EXPECT_EQ(ChecksumAdler32ForPath(path, &sum), noErr) << path;
  return sum;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Python's zlib.adler32 of each file, with a' = (a - 1) mod 65521 and
// b' = (b - n) mod 65521; one run of Python for all of them.
std::vector<std::uint32_t> OracleSums(const std::vector<std::filesystem::path>& paths) {
  std::string command =
      "python3 -c \"import sys, zlib\n"
      "for name in sys.argv[1:]:\n"
      "    d = open(name, 'rb').read()\n"
      "    s = zlib.adler32(d)\n"
      "    print(((((s >> 16) - len(d)) % 65521) << 16) | (((s & 0xFFFF) - 1) % 65521))\"";
  for (const auto& path : paths) command += " '" + path.string() + "'";
  std::vector<std::uint32_t> sums;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return sums;
  unsigned long value = 0;
  while (std::fscanf(pipe, "%lu", &value) == 1) sums.push_back(static_cast<std::uint32_t>(value));
  pclose(pipe);
  return sums;
}

std::string ReadGolden(const std::string& name) {
  std::ifstream in(std::string(QUORVIN_SHELL_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct KnownSum {
  const char* name;
  std::string bytes;
  const char* text;
};

class KnownSumTest : public testing::TestWithParam<KnownSum> {};

TEST_P(KnownSumTest, ListsTheVariantWhoseSumsStartAtZero) {
  ShellFixture fixture;
  ChecksumReporting reporting;
  const std::filesystem::path path = fixture.Root() / "file";
  WriteFile(path, GetParam().bytes);
  EXPECT_STREQ(ChecksumText(SumOfPath(path)).GetUTF8(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Files, KnownSumTest,
    testing::Values(KnownSum{"Empty", "", "00000000"},
                    // The published Adler-32 of these bytes is 024D0127.
                    KnownSum{"Abc", "abc", "024A0126"},
                    KnownSum{"OneByte", "\xFF", "00FF00FF"}),
    [](const testing::TestParamInfo<KnownSum>& info) { return std::string(info.param.name); });

TEST(DataChecksumsTest, RandomFilesOfRandomSizesMatchPythonsZlib) {
  ShellFixture fixture;
  ChecksumReporting reporting;
  std::mt19937 random(75);
  // Sizes around the reduction run and the read block, and a few at random.
  std::vector<std::size_t> sizes = {1, 5551, 5552, 5553, kChecksumBufferSize - 1, kChecksumBufferSize,
                                    kChecksumBufferSize + 1, 3 * kChecksumBufferSize + 17};
  for (int i = 0; i < 8; ++i) sizes.push_back(std::uniform_int_distribution<std::size_t>(0, 400000)(random));
  std::vector<std::filesystem::path> paths;
  std::vector<std::uint32_t> ours;
  for (std::size_t size : sizes) {
    std::string bytes(size, '\0');
    // All 0xFF bytes drive both sums hardest; the rest are random.
    const bool allHigh = size % 2 == 1;
    for (char& byte : bytes) byte = static_cast<char>(allHigh ? 0xFF : random() & 0xFF);
    const std::filesystem::path path = fixture.Root() / ("random" + std::to_string(size));
    WriteFile(path, bytes);
    paths.push_back(path);
    ours.push_back(SumOfPath(path));
  }
  EXPECT_EQ(ours, OracleSums(paths));
}

TEST(DataChecksumsTest, BytesInPiecesSumAsInOnePiece) {
  std::string bytes(20000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  ReportChecksum whole;
  whole.Update(data, bytes.size());
  ReportChecksum pieces;
  for (std::size_t at = 0; at < bytes.size(); at += 333) pieces.Update(data + at, std::min<std::size_t>(333, bytes.size() - at));
  EXPECT_EQ(pieces.Value(), whole.Value());
}

TEST(DataChecksumsTest, FilesThatCannotBeSummedFailInsteadOfListingAsEmpty) {
  ShellFixture fixture;
  const std::filesystem::path file = fixture.Root() / "file";
  WriteFile(file, "abc");
  std::uint32_t sum = 1;
  // Without the report's buffer.
  EXPECT_EQ(ChecksumAdler32ForPath(file, &sum), memFullErr);
  EXPECT_EQ(sum, 0u);
  ChecksumReporting reporting;
  EXPECT_EQ(ChecksumAdler32ForPath(fixture.Root() / "missing", &sum), fnfErr);
  EXPECT_NE(ChecksumAdler32ForPath(fixture.Root(), &sum), noErr);  // a folder has no data to read
  EXPECT_EQ(CheckSumForFile(CFile(ShellFixture::HfsPath(fixture.Root() / "missing"), kCFURLHFSPathStyle)), 0u);
  EXPECT_EQ(CheckSumForFile(CFile(ShellFixture::HfsPath(file), kCFURLHFSPathStyle)), 0x024A0126u);
  FSSpec spec{};
  ASSERT_EQ(CFile(ShellFixture::HfsPath(file), kCFURLHFSPathStyle).GetFSSpec(spec), noErr);
  unsigned long specSum = 0;
  EXPECT_EQ(ChecksumAdler32ForFSSpec(&spec, &specSum), noErr);
  EXPECT_EQ(specSum, 0x024A0126u);
  EXPECT_EQ(ChecksumAdler32ForFSSpec(nullptr, &specSum), paramErr);
}

// A FIFO would wait for a writer and /dev/zero (through a link) never end:
// both are refused at once, and the walk goes on past them.
TEST(DataChecksumsTest, PipesAndDevicesAreRefusedAtOnce) {
  ShellFixture fixture;
  ChecksumReporting reporting;
  const std::filesystem::path pipe = fixture.Root() / "pipe";
  ASSERT_TRUE(fifotest::MakeFifo(pipe.string()));
  std::filesystem::create_symlink("/dev/zero", fixture.Root() / "zero");
  fifotest::StuckReaderGuard guard(pipe.string());
  std::uint32_t sum = 1;
  EXPECT_EQ(ChecksumAdler32ForPath(pipe, &sum), notAFileErr);
  EXPECT_EQ(ChecksumAdler32ForPath(fixture.Root() / "zero", &sum), notAFileErr);
  EXPECT_EQ(sum, 0u);
  EXPECT_FALSE(guard.WasStuck());
}

TEST(DataChecksumsTest, ListingOfAFixtureTreeEqualsItsGoldenText) {
  ShellFixture fixture;
  ChecksumReporting reporting;
  const std::filesystem::path top = fixture.Root() / "tree";
  // Made in an order other than the names' so that sorting shows.
  WriteFile(top / "b.txt", "abc");
  WriteFile(top / "Zeta" / "Two" / "Three" / "deep.dat", "deep");
  WriteFile(top / "Zeta" / "Two" / "two.dat", "");
  WriteFile(top / "Zeta" / "z.dat", "zz");
  WriteFile(top / "Alpha" / "a.dat", "Alpha");
  std::filesystem::create_directories(top / "Empty");
  WriteFile(top / "a.txt", "");
  // A link back to the top would loop if links were followed; a link whose
  // target is missing cannot be summed.
  std::filesystem::create_directory_symlink(top, top / "Zeta" / "loop");
  std::filesystem::create_symlink(top / "nowhere", top / "dangling");
  const CString listing = ListDirectoryChecksums(CFile(ShellFixture::HfsPath(top), kCFURLHFSPathStyle), 0, 0);
  EXPECT_EQ(std::string(listing.GetUTF8()), ReadGolden("checksum_listing.txt"));
  FSSpec spec{};
  ASSERT_EQ(CFile(ShellFixture::HfsPath(top), kCFURLHFSPathStyle).GetFSSpec(spec), noErr);
  EXPECT_EQ(std::string(ListDirectoryChecksums(spec, 0, 0).GetUTF8()), ReadGolden("checksum_listing.txt"));
}

TEST(DataChecksumsTest, AFileOverTwoGibibytesIsReadWhole) {
  ShellFixture fixture;
  ChecksumReporting reporting;
  // Zeros leave both sums at 0, so a sparse run of them followed by "abc"
  // sums as "abc" alone: only a read of every byte past 2 GiB gets there.
  const std::filesystem::path path = fixture.Root() / "large";
  const std::uintmax_t zeros = (std::uintmax_t{1} << 31) + 4096;
  { std::ofstream(path, std::ios::binary); }
  std::filesystem::resize_file(path, zeros);
  std::ofstream(path, std::ios::binary | std::ios::in | std::ios::ate) << "abc";
  ASSERT_EQ(std::filesystem::file_size(path), zeros + 3);
  EXPECT_EQ(SumOfPath(path), 0x024A0126u);
}

}  // namespace
