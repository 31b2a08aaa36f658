// The profile (ini file) calls on files named by Windows paths, checked
// against Python's configparser as an independent reader.
#include <sys/stat.h>
#include <utime.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "CFile.h"
#include "CMacFilePath.h"
#include "WinKernel.h"
#include "WinProfile.h"
#include "WinRegistry.h"
#include "fifo_test_support.h"
#include "pe_test_support.h"
#include "win32_files_test_support.h"

namespace win32test {
namespace {

// Every section, key and value of the file as configparser reads it, one
// "section|key|value" line each.
std::string ReadByConfigParser(const std::string& path) {
  // The options keep the reader from changing what it reads: without interpolation a percent sign
  // stays plain text, strict=False lets repeated sections and keys pass, and optionxform = str
  // keeps the case of the keys, which configparser would otherwise lower.
  const char* script =
      "import configparser, sys\n"
      "parser = configparser.ConfigParser(interpolation=None, strict=False)\n"
      "parser.optionxform = str\n"
      "parser.read(sys.argv[1], encoding='mac_roman')\n"
      "for section in parser.sections():\n"
      "    for key, value in parser.items(section, raw=True):\n"
      "        print(section + '|' + key + '|' + value)\n";
  // Debian's own interpreter when it is there: it starts quickest.
  const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  std::string output;
  // The expectation does not stop the test, so a failed run also shows up as a mismatch in the
  // caller's comparison.
  EXPECT_EQ(petest::Run({python, "-c", script, path}, &output), 0) << "python3 could not read " << path;
  return output;
}

class ProfileTest : public filetest::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    CMacFilePath::ResetTables();
    ASSERT_TRUE(CMacFilePath::SetCurrentDir(HfsPathOf(Path()), true));
  }
  void TearDown() override {
    // Ini files stay cached between calls and several tests use the same file names, so the cache
    // is flushed before the next test. This happens while the path tables still hold this test's
    // current directory.
    Wyndle::FlushIniFiles();
    CMacFilePath::ResetTables();
    ScratchTest::TearDown();
  }

  // The string read into a buffer of `size` bytes (of 24 with a sentinel
  // after), and the result.
  std::pair<DWORD, std::string> ReadString(const char* section, const char* key, const char* fallback, DWORD size,
                                     const char* file = "game.ini") const {
    // The buffer is always 24 bytes, whatever size the call is told, so size must not exceed 24.
    // Every '#' left shows a byte that the call did not touch.
    std::string buffer(24, '#');
    const DWORD result = GetPrivateProfileStringA(section, key, fallback, buffer.data(), size, file);
    return {result, buffer};
  }
};

// Builds the expected 24 bytes from those that should be written. The text may be at most 24 bytes
// long, or the unsigned subtraction wraps round.
std::string Padded(const std::string& written) { return written + std::string(24 - written.size(), '#'); }

TEST_F(ProfileTest, StringsAndListsStayWithinTheirBuffers) {
  Write("game.ini", "[Alpha]\nlong=abcdefghijklmnopqrst\nempty=\nx=1\n[Beta]\ny=2\n");
  struct Case {
    const char* name;
    const char* section;
    const char* key;
    const char* fallback;
    DWORD size;
    DWORD result;
    std::string buffer;
  };
  using namespace std::string_literals;
  // The s suffix keeps the NULs inside the expected text. Lists and values count differently when
  // cut. A list returns size - 1: the full section list takes 12 bytes and returns 11, while a
  // buffer of 10 gets "Alpha", NUL, "Bet", NUL and returns 9. A value returns its whole length:
  // "long" has 20 characters, so a buffer of 10 gets nine and a NUL, yet the result is 20. With
  // size 0 nothing is written and the result is 0.
  const Case cases[] = {
      {"sections, one cut", nullptr, nullptr, "d", 10, 9, Padded("Alpha\0Bet\0"s)},
      {"sections, all", nullptr, nullptr, "d", 20, 11, Padded("Alpha\0Beta\0\0"s)},
      {"sections, exactly filled", nullptr, nullptr, "d", 11, 10, Padded("Alpha\0Beta\0"s)},
      {"sections, two bytes", nullptr, nullptr, "d", 2, 1, Padded("A\0"s)},
      {"sections, one byte", nullptr, nullptr, "d", 1, 0, Padded("\0"s)},
      {"sections, no room", nullptr, nullptr, "d", 0, 0, Padded("")},
      {"keys", "alpha", nullptr, "d", 20, 13, Padded("long\0empty\0x\0\0"s)},
      {"keys of no section", "Gamma", nullptr, "d", 20, 0, Padded("\0\0"s)},  // the default's NUL stays
      {"long value cut", "Alpha", "long", nullptr, 10, 20, Padded("abcdefghi\0"s)},
      {"empty value gives the default", "Alpha", "empty", "dflt", 20, 4, Padded("dflt\0"s)},
      {"missing key gives the default", "Alpha", "none", "dflt", 20, 4, Padded("dflt\0"s)},
      {"missing key without default", "Alpha", "none", nullptr, 20, 0, Padded("\0"s)},
      {"value in one byte", "Beta", "y", nullptr, 1, 1, Padded("\0"s)},
      {"value with no room", "Beta", "y", nullptr, 0, 0, Padded("")},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const auto [result, buffer] = ReadString(test.section, test.key, test.fallback, test.size);
    EXPECT_EQ(result, test.result);
    EXPECT_EQ(buffer, test.buffer);
  }
  std::string names(24, '#');
  // The call for section names must agree with the string call given a null section, as in the
  // first case above.
  EXPECT_EQ(GetPrivateProfileSectionNamesA(names.data(), 10, "game.ini"), 9u);
  EXPECT_EQ(names, Padded("Alpha\0Bet\0"s));
}

TEST_F(ProfileTest, ADefaultIsCutToTheBufferWhenTheFileCannotBeHad) {
  // Here the result is the number of characters copied, not the full length as for a value that
  // was found. Size 5 gives "defa", a NUL and 4; size 1 gives only the NUL and 0.
  for (DWORD size : {0u, 1u, 2u, 5u}) {
    SCOPED_TRACE(size);
    const auto [result, buffer] = ReadString("s", "k", "defaultvalue", size, "no folder\\game.ini");
    EXPECT_EQ(result, size > 0 ? size - 1 : 0);
    EXPECT_EQ(buffer, Padded(size > 0 ? std::string("defaultvalue").substr(0, size - 1) + '\0' : ""));
  }
  EXPECT_EQ(GetPrivateProfileIntA("s", "k", 17, "no folder\\game.ini"), 17u);
  EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "v", "no folder\\game.ini"));
  // A folder under the ini file's name is treated like a path that cannot be reached: the default
  // "d" comes back with length 1.
  MakeFolder("folder.ini");
  EXPECT_EQ(ReadString("s", "k", "d", 8, "folder.ini").first, 1u);
  EXPECT_EQ(Wyndle::LocateIniFile("folder.ini"), nullptr);
  EXPECT_EQ(Wyndle::LocateIniFile(nullptr), nullptr);
}

TEST_F(ProfileTest, AFileOfGarbageReadsAsWhatLinesItHas) {
  // The text holds a NUL of its own, so its length is taken from the array; the 1 subtracted is
  // the terminator the compiler adds.
  const char junk[] = "\xFF\xFE[\0=\n]]]\n=\n[ok]\nk=v\n[\xE9\n\x01\x02=\x03";
  Write("junk.ini", std::string(junk, sizeof junk - 1));
  char buffer[8];
  // Which names come out of the garbage is left open; only the limit is checked, 8 bytes less the
  // terminator.
  EXPECT_LE(GetPrivateProfileSectionNamesA(buffer, sizeof buffer, "junk.ini"), 7u);
  EXPECT_EQ(GetPrivateProfileStringA("none", "k", "dflt", buffer, sizeof buffer, "junk.ini"), 4u);
  EXPECT_STREQ(buffer, "dflt");
  // The call returns an unsigned number, so a negative default has to be cast back before it is
  // compared.
  EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("none", "k", -3, "junk.ini")), -3);
}

TEST_F(ProfileTest, IntegersInTheirForms) {
  Write("game.ini", "[n]\nminus=-7\nhex=0x10\nbare=ff\nmixed=12abc\nupper=0X1F\nempty=\nword=queen\n");
  struct Case {
    const char* key;
    int expected;
  };
  // Digits are read up to the first character that does not fit. "12abc" gives 12, but "ff", which
  // starts with a hex letter, is read as hexadecimal and gives 255. A key that is present but
  // empty or not a number gives 0; only a missing key gives the default 99. The strings differ
  // here, since there an empty value gives the default.
  for (const Case& test : {Case{"minus", -7}, Case{"hex", 16}, Case{"bare", 255}, Case{"mixed", 12}, Case{"upper", 31},
                           Case{"empty", 0}, Case{"word", 0}, Case{"missing", 99}}) {
    SCOPED_TRACE(test.key);
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("N", test.key, 99, "game.ini")), test.expected);
  }
}

TEST_F(ProfileTest, ReadingAMissingFileLeavesAnEmptyTextFile) {
  // The result 1 is the length of the default "0". The read itself creates the file, which the
  // next lines check.
  EXPECT_EQ(ReadString("settings", "Disable3D", "0", 8, "fresh.ini").first, 1u);
  ASSERT_TRUE(ExistsOnDisk("fresh.ini"));
  EXPECT_EQ(std::filesystem::file_size(Path("fresh.ini")), 0u);
  // The file type can be checked only where the scratch folder keeps such attributes.
  if (KeepsAttributes()) {
    EXPECT_EQ(At("fresh.ini").GetFileType(), 0x54455854u);  // 'TEXT'
  }
}

TEST_F(ProfileTest, WrittenFilesReadBackByConfigParser) {
  // Disable3D is written twice. The file must show the later value, 0, once and still in the first
  // place, so a rewrite changes the line instead of adding one.
  EXPECT_TRUE(WritePrivateProfileStringA("settings", "Disable3D", "1", "fr_qv.ini"));
  EXPECT_TRUE(WritePrivateProfileStringA("settings", "LastUser", "Zo\x8E", "fr_qv.ini"));  // Mac Roman é
  EXPECT_TRUE(WritePrivateProfileStringA("debug", "dbgwnd_logfile", "C:\\log\\engine.txt", "fr_qv.ini"));
  EXPECT_TRUE(WritePrivateProfileStringA("settings", "Disable3D", "0", "fr_qv.ini"));
  // The file is read straight from disk with no flush in between, so the writes must already have
  // reached it. The single byte 8E comes out of the reader as the two UTF-8 bytes C3 A9.
  EXPECT_EQ(ReadByConfigParser(Path("fr_qv.ini")),
            "settings|Disable3D|0\nsettings|LastUser|Zo\xC3\xA9\ndebug|dbgwnd_logfile|C:\\log\\engine.txt\n");
  // A null key removes the whole section, whereas the null value given with a key further down
  // removes only that key.
  EXPECT_TRUE(WritePrivateProfileStringA("debug", nullptr, nullptr, "fr_qv.ini"));
  EXPECT_EQ(ReadByConfigParser(Path("fr_qv.ini")), "settings|Disable3D|0\nsettings|LastUser|Zo\xC3\xA9\n")
      << "removing a section writes the file at once";
  EXPECT_TRUE(WritePrivateProfileStringA("settings", "LastUser", nullptr, "fr_qv.ini"));
  EXPECT_EQ(ReadByConfigParser(Path("fr_qv.ini")), "settings|Disable3D|0\n") << "an empty value is not written";
  char value[8];
  EXPECT_EQ(GetPrivateProfileStringA("settings", "LastUser", "none", value, sizeof value, "fr_qv.ini"), 4u);
  // With no section, key or value there is nothing to change, and the call still reports success.
  EXPECT_TRUE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, "fr_qv.ini"));
}

TEST_F(ProfileTest, AnOutsideChangeIsSeenAfterTheCacheIsFlushed) {
  Write("game.ini", "[a]\nk=old\n");
  // This first read brings the file into the cache. Four bytes are compared so that the terminator
  // is checked too.
  EXPECT_EQ(ReadString("a", "k", "", 8).second.substr(0, 4), std::string("old\0", 4));
  struct stat before {};
  ASSERT_EQ(stat(Path("game.ini").c_str(), &before), 0);
  Write("game.ini", "[a]\nk=new\n");
  // The same date as before, so that only a fresh read can see the change.
  const utimbuf times{before.st_atime, before.st_mtime};
  ASSERT_EQ(utime(Path("game.ini").c_str(), &times), 0);
  // The file on disk already says "new", but the cached text is still used.
  EXPECT_EQ(ReadString("a", "k", "", 8).second.substr(0, 4), std::string("old\0", 4));
  // Flushing a registry key also drops the cached ini files, so the next read goes to the disk.
  EXPECT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  EXPECT_EQ(ReadString("a", "k", "", 8).second.substr(0, 4), std::string("new\0", 4));
}

// A write that cannot reach the file (here a folder with something in it
// has taken the file's place) is reported.
TEST_F(ProfileTest, AWriteThatFailsIsReported) {
  Write("game.ini", "[a]\nk=1\n");
  // The file is located while it still exists, so that what fails below is the writing and not the
  // opening.
  ASSERT_NE(Wyndle::LocateIniFile("game.ini"), nullptr);
  std::filesystem::remove(Path("game.ini"));
  // The folder is given contents because an empty one could simply be replaced by a rename.
  MakeFolder("game.ini/inside");
  EXPECT_FALSE(WritePrivateProfileStringA("a", "k", "5", "game.ini"));
  EXPECT_TRUE(ExistsOnDisk("game.ini/inside"));
}

// An ini path that names a device (through a link here) or a named pipe is
// never replaced by a write: the write fails with the status as the last
// error, and the link, the device and the pipe stay as they were.
TEST_F(ProfileTest, AWriteOverADeviceOrAPipeFailsAndReplacesNothing) {
  ASSERT_TRUE(fifotest::MakeDeviceLink(Path("device.ini")));
  ASSERT_TRUE(fifotest::MakeFifo(Path("pipe.ini")));
  // Counts the entries of the scratch folder, so that a temporary file left behind by a failed
  // write would be noticed.
  const auto entries = [this] { return std::distance(std::filesystem::directory_iterator(Path()), {}); };
  const auto before = entries();
  // Opening a pipe can block until its other end is opened. The guard is in place before the
  // calls, and WasStuck tells afterwards whether one of them hung on the pipe.
  fifotest::StuckReaderGuard guard(Path("pipe.ini"));
  for (const char* file : {"device.ini", "pipe.ini"}) {
    // Cleared before each call, so that an error left by an earlier one cannot satisfy the check
    // below.
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringA("Game", "New", "5", file)) << file;
    EXPECT_NE(GetLastError(), 0u) << file;
  }
  EXPECT_FALSE(guard.WasStuck());
  // is_symlink looks at the link itself while status follows it, so the two lines together show
  // that both the link and the device behind it are still there.
  EXPECT_TRUE(std::filesystem::is_symlink(Path("device.ini")));
  EXPECT_EQ(std::filesystem::status(Path("device.ini")).type(), std::filesystem::file_type::character);
  EXPECT_EQ(std::filesystem::status(Path("pipe.ini")).type(), std::filesystem::file_type::fifo);
  EXPECT_EQ(entries(), before);
}

}  // namespace
}  // namespace win32test
