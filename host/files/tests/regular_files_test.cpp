// Opening files for reading without waiting, within a bound, and replacing
// whole files in one step: FIFOs, devices (through a link in a scratch
// folder) and folders are refused at once and left as they are.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "RegularFiles.h"
#include "fifo_test_support.h"

namespace {

namespace fs = std::filesystem;

// Tests how regular files are opened, read, streamed and replaced, and that other kinds of path
// are refused. The fixture gives each test a fresh scratch folder holding a file of known text, a
// FIFO, a link to a device and a folder, and removes it afterwards. The parameterised test puts
// one path through the read-only ways in, plus a read-and-write stream, and expects the same
// answer from each. The other tests cover size bounds, streams that write, and saves, checking
// both the result code and what is left on disk.
class RegularFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "regular-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // mkdtemp has by now replaced the X characters in place, so pattern holds the real folder
    // name.
    folder_ = pattern;
    Write("file", "contents");
    ASSERT_TRUE(fifotest::MakeFifo(Path("fifo")));
    ASSERT_TRUE(fifotest::MakeDeviceLink(Path("device")));
    fs::create_directory(folder_ / "folder");
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Path(const char* name) const { return (folder_ / name).string(); }
  // The temporary stream closes at the end of the statement, so the text can be read back as soon
  // as this returns.
  void Write(const char* name, const std::string& text) const { std::ofstream(folder_ / name) << text; }
  std::string Read(const char* name) const {
    std::ifstream in(folder_ / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The folder's entries, so that a test sees no temporary file left.
  int EntryCount() const { return static_cast<int>(std::distance(fs::directory_iterator(folder_), {})); }

  fs::path folder_;
};

struct OpenCase {
  // Becomes the last part of the test's name, so it must be unique and free of spaces and
  // punctuation.
  const char* name;
  const char* path;  // in the scratch folder
  RegularFileOpen expected;
};

class OpeningFiles : public RegularFilesTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpeningFiles, OnlyARegularFileIsOpenedAndNothingWaits) {
  const std::string path = Path(GetParam().path);
  // Made before the first open and asked at the end, so that it spans every open in between.
  fifotest::StuckReaderGuard guard(path);
  int descriptor = -1;
  EXPECT_EQ(openRegularFileForReading(path.c_str(), descriptor), GetParam().expected);
  // A descriptor must come back exactly when the file was opened; a refusal must leave it
  // negative.
  EXPECT_EQ(descriptor >= 0, GetParam().expected == RegularFileOpen::kOpened);
  if (descriptor >= 0) close(descriptor);
  RegularFileOpen streamResult = RegularFileOpen::kOpened;
  // "rb+" also asks for writing, yet must neither change the reason for a refusal nor create the
  // missing file.
  for (const char* mode : {"rb", "rb+"}) {
    std::FILE* stream = openRegularFileStream(path.c_str(), mode, kNoSizeLimit, &streamResult);
    EXPECT_EQ(streamResult, GetParam().expected) << mode;
    if (stream != nullptr) std::fclose(stream);
  }
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(readRegularFile(path.c_str(), kNoSizeLimit, bytes), GetParam().expected);
  EXPECT_FALSE(guard.WasStuck());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OpeningFiles,
    ::testing::Values(OpenCase{"RegularFile", "file", RegularFileOpen::kOpened},
                      OpenCase{"Missing", "missing", RegularFileOpen::kCannotOpen},
                      OpenCase{"Fifo", "fifo", RegularFileOpen::kNotARegularFile},
                      OpenCase{"LinkToADevice", "device", RegularFileOpen::kNotARegularFile},
                      OpenCase{"Folder", "folder", RegularFileOpen::kNotARegularFile}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return info.param.name; });

TEST_F(RegularFilesTest, AFileBeyondTheBoundIsRefusedBeforeItIsRead) {
  // 2 GB that take no disk: refused from its length alone.
  ASSERT_EQ(truncate(Path("file").c_str(), off_t{2} << 30), 0);
  std::vector<std::uint8_t> bytes;
  // The bound is 64 << 20 = 67,108,864 bytes, far below the file's 2,147,483,648.
  EXPECT_EQ(readRegularFile(Path("file").c_str(), 64 << 20, bytes), RegularFileOpen::kTooLarge);
  EXPECT_TRUE(bytes.empty());
  int descriptor = -1;
  EXPECT_EQ(openRegularFileForReading(Path("file").c_str(), descriptor, 64 << 20), RegularFileOpen::kTooLarge);
  EXPECT_EQ(descriptor, -1);
  EXPECT_EQ(openRegularFileStream(Path("file").c_str(), "rb", 64 << 20), nullptr);
}

TEST_F(RegularFilesTest, AWholeFileIsReadAndAStreamWritesOnlyARegularFile) {
  std::vector<std::uint8_t> bytes;
  // "contents" is 8 bytes long, so a file exactly as long as the bound is still read.
  ASSERT_EQ(readRegularFile(Path("file").c_str(), 8, bytes), RegularFileOpen::kOpened);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "contents");
  std::FILE* stream = openRegularFileStream(Path("file").c_str(), "wb");
  ASSERT_NE(stream, nullptr);
  std::fputs("new", stream);
  std::fclose(stream);
  // "wb" has to empty the file first: writing 3 bytes over the old 8 would leave "newtents".
  EXPECT_EQ(Read("file"), "new");
  stream = openRegularFileStream(Path("made").c_str(), "ab");
  ASSERT_NE(stream, nullptr);
  std::fclose(stream);
  EXPECT_TRUE(fs::is_regular_file(folder_ / "made"));
  RegularFileOpen result = RegularFileOpen::kOpened;
  // A plain open of a FIFO for writing waits for a reader, and there is none here.
  for (const char* name : {"fifo", "device", "folder"}) {
    EXPECT_EQ(openRegularFileStream(Path(name).c_str(), "wb", kNoSizeLimit, &result), nullptr) << name;
    EXPECT_EQ(result, RegularFileOpen::kNotARegularFile) << name;
  }
  EXPECT_EQ(fs::status(folder_ / "fifo").type(), fs::file_type::fifo);
}

TEST_F(RegularFilesTest, ASaveReplacesARegularFileKeepingItsMode) {
  ASSERT_EQ(chmod(Path("file").c_str(), 0640), 0);
  const int before = EntryCount();
  ASSERT_EQ(saveFileAtomically(Path("file").c_str(), "saved", 5), FileSave::kSaved);
  EXPECT_EQ(Read("file"), "saved");
  // The mode was set explicitly above, so this does not depend on the umask.
  EXPECT_EQ(fs::status(folder_ / "file").permissions(), fs::perms(0640));
  ASSERT_EQ(saveFileAtomically(Path("new").c_str(), "", 0), FileSave::kSaved);
  EXPECT_EQ(Read("new"), "");
  // Read also gives "" for a missing file, so it is this count that shows "new" was created, and
  // that nothing else was left behind.
  EXPECT_EQ(EntryCount(), before + 1);
}

TEST_F(RegularFilesTest, ASaveOverAnythingButARegularFileIsRefusedAndRenamesNothing) {
  const int before = EntryCount();
  for (const char* name : {"fifo", "device", "folder"}) {
    EXPECT_EQ(saveFileAtomically(Path(name).c_str(), "x", 1), FileSave::kNotARegularFile) << name;
    // Written afresh each round, because the round ends by removing it.
    Write("written", "x");
    EXPECT_EQ(replaceRegularFile(Path("written").c_str(), Path(name).c_str()), FileSave::kNotARegularFile) << name;
    fs::remove(folder_ / "written");
  }
  EXPECT_EQ(fs::status(folder_ / "fifo").type(), fs::file_type::fifo);
  // is_symlink looks at the link itself while status follows it, so the two checks cover both the
  // link and its target.
  EXPECT_TRUE(fs::is_symlink(folder_ / "device"));
  EXPECT_EQ(fs::status(folder_ / "device").type(), fs::file_type::character);
  EXPECT_TRUE(fs::is_directory(folder_ / "folder"));
  EXPECT_EQ(EntryCount(), before);
}

}  // namespace
