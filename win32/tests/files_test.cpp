// File handles, directory search, the file-system calls and the
// standard-library wrappers, on Windows paths in a scratch folder; what
// they leave on disk is checked with POSIX calls.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "CMacFilePath.h"
#include "Win32.h"
#include "win32_files_test_support.h"

namespace {

using win32test::HfsPathOf;

constexpr OSType kBinaType = 0x42494E41;  // 'BINA'
// Mac OS result codes come back through GetLastError as unsigned numbers: -43 reads as 0xFFFFFFD5
// and -48 as 0xFFFFFFD0.
constexpr DWORD kFnfErr = static_cast<DWORD>(-43);
constexpr DWORD kDupFNErr = static_cast<DWORD>(-48);

class FilesTest : public filetest::ScratchTest {
 protected:
  // The path tables, the file settings and the last error outlive a single test, so each test sets
  // them afresh. Making the scratch folder the current directory is what lets the tests use bare
  // names such as "f.bin"; it needs the base SetUp to have run first.
  void SetUp() override {
    ScratchTest::SetUp();
    CMacFilePath::ResetTables();
    CMacFilePath::SetLibraryConvertsPaths(true);
    ASSERT_TRUE(CMacFilePath::SetCurrentDir(HfsPathOf(Path()), true));
    Wyndle::gInitialisedSettings = true;
    Wyndle::gCanUseFileBuffering = false;
    // With this default and no callback, a file newly made by a test gets the type kBinaType and
    // creator 0.
    Wyndle::SetDefaultTypeCreator(kBinaType, 0);
    Wyndle::SetCallbackTypeCreator(nullptr);
    SetLastError(0);
  }
  void TearDown() override {
    CMacFilePath::ResetTables();
    ScratchTest::TearDown();
  }

  // Test bytes that can be computed again for comparison. 131 is odd, so each run of 256 bytes
  // holds every value once, and i / 256 shifts the next run by one: byte 0 is 0 and byte 256 is 1.
  // A block read from the wrong place therefore shows. The pattern repeats after 65536 bytes.
  static std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 256) & 0xFF);
    return bytes;
  }
  // Reads from the current position until a read gives nothing. A failed read ends the loop in the
  // same way, so the caller has to compare the bytes to notice it.
  static std::string ReadAll(HANDLE file, DWORD chunk) {
    std::string bytes;
    std::vector<char> buffer(chunk);
    DWORD read = 0;
    while (ReadFile(file, buffer.data(), chunk, &read, nullptr) && read > 0) bytes.append(buffer.data(), read);
    return bytes;
  }
  OSType TypeOnDisk(const std::string& relative) const { return At(relative).GetFileType(); }
};

// Runs the ten cases once with read-write and once with write-only access. Where creation is
// refused or the file is only opened, "old" must survive; contentAfter is null just where the file
// was missing and the disposition does not create one.
TEST_F(FilesTest, CreateFileFollowsEachDispositionForPresentAndMissingFiles) {
  struct Case {
    const char* name;
    DWORD disposition;
    bool present;
    bool opens;
    DWORD lastError;
    const char* contentAfter;  // null: no file
  };
  const Case cases[] = {
      {"create new, present", CREATE_NEW, true, false, kDupFNErr, "old"},
      {"create new, missing", CREATE_NEW, false, true, 0, ""},
      {"create always, present", CREATE_ALWAYS, true, true, 0, ""},
      {"create always, missing", CREATE_ALWAYS, false, true, 0, ""},
      {"open existing, present", OPEN_EXISTING, true, true, 0, "old"},
      {"open existing, missing", OPEN_EXISTING, false, false, kFnfErr, nullptr},
      {"open always, present", OPEN_ALWAYS, true, true, 0, "old"},
      {"open always, missing", OPEN_ALWAYS, false, true, 0, ""},
      {"truncate existing, present", TRUNCATE_EXISTING, true, true, 0, ""},
      {"truncate existing, missing", TRUNCATE_EXISTING, false, false, kFnfErr, nullptr},
  };
  for (const DWORD access : {GENERIC_READ | GENERIC_WRITE, GENERIC_WRITE}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (access & GENERIC_READ ? ", read-write" : ", write"));
      // Removes what the case before left, so that present alone decides whether the file exists.
      // Failing on a missing file does no harm here.
      unlink(Path("f.bin").c_str());
      if (c.present) Write("f.bin", "old");
      // A leftover value that no case expects: the zeros in the table prove that a successful call
      // clears the last error.
      SetLastError(12345);
      HANDLE file = CreateFileA("f.bin", access, 0, nullptr, c.disposition, 0, nullptr);
      EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens);
      EXPECT_EQ(GetLastError(), c.lastError);
      if (file != INVALID_HANDLE_VALUE) {
        EXPECT_TRUE(CloseHandle(file));
      }
      EXPECT_EQ(ExistsOnDisk("f.bin"), c.contentAfter != nullptr);
      if (c.contentAfter != nullptr) {
        EXPECT_EQ(Read("f.bin"), c.contentAfter);
      }
      // The default type is checked only where the call made the file itself; for files that were
      // there before, the table says nothing about the type.
      if (c.opens && !c.present) {
        EXPECT_EQ(TypeOnDisk("f.bin"), kBinaType);
      }
    }
  }
}

TEST_F(FilesTest, TheCallbackChoosesTypeAndCreatorOfNewFiles) {
  // The callback gets type and creator by reference with the defaults already in them. It leaves
  // the type of b.bin alone, which is why that file still ends up as kBinaType, while both files
  // get the creator set here.
  Wyndle::SetCallbackTypeCreator([](const CFile& file, OSType& type, OSType& creator) {
    if (file.GetExtension() == CString("txt")) type = 0x54455854;  // 'TEXT'
    creator = 0x51525631;
  });
  for (const char* name : {"a.txt", "b.bin"}) CloseHandle(CreateFileA(name, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr));
  EXPECT_EQ(TypeOnDisk("a.txt"), 0x54455854u);
  EXPECT_EQ(TypeOnDisk("b.bin"), kBinaType);
  EXPECT_EQ(At("b.bin").GetFileCreator(), 0x51525631u);
}

TEST_F(FilesTest, BadNamesAndFoldersGiveNoHandleAndALastError) {
  MakeFolder("dir");
  Write("locked.bin", "keep");
  // Takes away write permission, so the three read-only cases are refused. The truncating one asks
  // for GENERIC_READ only, and must fail all the same because emptying a file changes it.
  chmod(Path("locked.bin").c_str(), 0444);
  struct Case {
    const char* name;
    std::string path;
    DWORD access;
    DWORD disposition;
  };
  const Case cases[] = {
      {"empty name", "", GENERIC_READ, OPEN_EXISTING},
      {"overlong name", std::string(300, 'x'), GENERIC_WRITE, CREATE_ALWAYS},
      {"folder as a file", "dir", GENERIC_READ, OPEN_EXISTING},
      {"folder replaced by a file", "dir", GENERIC_WRITE, CREATE_ALWAYS},
      {"read-only file for writing", "locked.bin", GENERIC_WRITE, OPEN_EXISTING},
      {"read-only file replaced", "locked.bin", GENERIC_WRITE, CREATE_ALWAYS},
      {"read-only file truncated", "locked.bin", GENERIC_READ, TRUNCATE_EXISTING},
      {"missing folder", "nowhere\\f.bin", GENERIC_WRITE, CREATE_ALWAYS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared before each call, so a nonzero value afterwards was set by that call.
    SetLastError(0);
    EXPECT_EQ(CreateFileA(c.path.c_str(), c.access, 0, nullptr, c.disposition, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_NE(GetLastError(), 0u);
  }
  // The refused calls must not have done half their work: the locked file keeps its bytes and the
  // folder is still a folder.
  EXPECT_EQ(Read("locked.bin"), "keep");
  EXPECT_TRUE(std::filesystem::is_directory(Path("dir")));
  // The same folder was refused as a file above; FILE_FLAG_BACKUP_SEMANTICS is what makes a handle
  // to it possible.
  HANDLE folder = CreateFileA("dir", GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  EXPECT_NE(folder, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(folder));
}

// Every case runs direct and through the buffer.
class FileDataTest : public FilesTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The parameter goes in after the base SetUp, which turns buffering off; the other way round
  // both runs would be direct.
  void SetUp() override {
    FilesTest::SetUp();
    Wyndle::gCanUseFileBuffering = GetParam();
  }
  HANDLE Open(const char* name, DWORD disposition) {
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition, 0, nullptr);
  }
};

// Writes 200000 bytes in steps of 777, which makes 257 full writes and a last one of 311. The
// uneven step lets writes begin at shifting offsets within any power-of-two block.
TEST_P(FileDataTest, WrittenBytesReadBackTheSame) {
  const std::string bytes = Pattern(200000);
  HANDLE file = Open("data.bin", CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  for (size_t at = 0; at < bytes.size(); at += 777) {
    const DWORD count = static_cast<DWORD>(std::min<size_t>(777, bytes.size() - at));
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, bytes.data() + at, count, &written, nullptr));
    ASSERT_EQ(written, count);
  }
  // Asked while the file is still open, so in the buffered run the size has to count bytes that
  // may not be on disk yet. The comparison after CloseHandle then shows that closing brought them
  // there.
  EXPECT_EQ(Wyndle::GetFileSize(file, nullptr), bytes.size());
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_EQ(Read("data.bin"), bytes);

  file = Open("data.bin", OPEN_EXISTING);
  EXPECT_EQ(ReadAll(file, 16), bytes);
  // At the end: TRUE with nothing read.
  char byte = 0;
  // Starts at 99 so that the zero below is seen to be written by the call.
  DWORD read = 99;
  EXPECT_TRUE(ReadFile(file, &byte, 1, &read, nullptr));
  EXPECT_EQ(read, 0u);
  // The position is at the end of the file, but the offset in the OVERLAPPED decides where this
  // read starts: 40 bytes from 150000. The braces leave its high half at zero.
  OVERLAPPED at{};
  at.Offset = 150000;
  char some[40];
  EXPECT_TRUE(ReadFile(file, some, sizeof some, &read, &at));
  EXPECT_EQ(std::string(some, read), bytes.substr(150000, 40));
  CloseHandle(file);
}

TEST_P(FileDataTest, ShortReadAtTheEndGivesWhatIsLeft) {
  Write("short.bin", Pattern(100));
  HANDLE file = Open("short.bin", OPEN_EXISTING);
  char buffer[100];
  DWORD read = 0;
  // From 60 only 40 of the 100 bytes remain. The read asks for 100 and still counts as a success,
  // with the last error left at the zero from SetUp.
  EXPECT_EQ(SetFilePointer(file, 60, nullptr, FILE_BEGIN), 60u);
  EXPECT_TRUE(ReadFile(file, buffer, 100, &read, nullptr));
  EXPECT_EQ(read, 40u);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(std::string(buffer, 40), Pattern(100).substr(60));
  CloseHandle(file);
}

TEST_P(FileDataTest, SetFilePointerMovesFromEachBase) {
  Write("seek.bin", Pattern(100));
  HANDLE file = Open("seek.bin", OPEN_EXISTING);
  struct Case {
    const char* name;
    LONG distance;
    DWORD method;
    DWORD result;
    DWORD lastError;
  };
  // Each case starts where the one before ended, so the order matters: 30, then 30 + 5 = 35, then
  // 35 - 35 = 0, then 100 - 10 = 90. The last two would both land on -1 and must be refused. The
  // last error is not reset in between, so the successes stand before the failures.
  const Case cases[] = {
      {"from the start", 30, FILE_BEGIN, 30, 0},
      {"from the current position", 5, FILE_CURRENT, 35, 0},
      {"back from the current position", -35, FILE_CURRENT, 0, 0},
      {"back from the end", -10, FILE_END, 90, 0},
      {"before the start", -1, FILE_BEGIN, INVALID_SET_FILE_POINTER, ERROR_NEGATIVE_SEEK},
      {"before the start from the end", -101, FILE_END, INVALID_SET_FILE_POINTER, ERROR_NEGATIVE_SEEK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SetFilePointer(file, c.distance, nullptr, c.method), c.result);
    EXPECT_EQ(GetLastError(), c.lastError);
  }
  // A failed seek left the position where it was.
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 90u);
  CloseHandle(file);
}

TEST_P(FileDataTest, AWriteBeyondTheEndFillsTheGapWithZeros) {
  Write("gap.bin", "abc");
  HANDLE file = Open("gap.bin", OPEN_EXISTING);
  // Moving past the end succeeds but does not lengthen the file: the position is 500, the size
  // stays 3, and a read there gives TRUE with no bytes. Only the write extends it, to 3 + 497
  // zeros + 3 = 503 bytes.
  EXPECT_EQ(SetFilePointer(file, 500, nullptr, FILE_BEGIN), 500u);
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 500u);
  EXPECT_EQ(Wyndle::GetFileSize(file, nullptr), 3u);
  DWORD read = 7;
  char byte = 0;
  EXPECT_TRUE(ReadFile(file, &byte, 1, &read, nullptr));
  EXPECT_EQ(read, 0u);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(file, "xyz", 3, &written, nullptr));
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_EQ(Read("gap.bin"), "abc" + std::string(497, '\0') + "xyz");
}

// A child process whose files may not grow beyond 1000 bytes: the write
// or the close that meets the limit answers FALSE, and the bytes written
// before the limit stay.
TEST_P(FileDataTest, AFailingWriteIsReported) {
  Write("limit.bin", "");
  // The limit is set in a child because a lowered hard limit cannot be raised again by an ordinary
  // process and would hold for all later tests.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal would kill the child at the limit; ignored, the write fails with an
    // error that the file calls can report.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    HANDLE file = Open("limit.bin", OPEN_EXISTING);
    const std::string bytes = Pattern(5000);
    DWORD written = 0;
    const BOOL wrote = WriteFile(file, bytes.data(), 5000, &written, nullptr);
    // Saved at once, since CloseHandle may set the last error again.
    const DWORD writeError = GetLastError();
    const BOOL closed = CloseHandle(file);
    const DWORD closeError = GetLastError();
    // A direct write has to fail by itself, while a buffered one may accept all 5000 bytes and
    // meet the limit only on closing. Either counts as long as the failing call also sets a last
    // error.
    const bool reported = (!wrote && writeError != 0) || (wrote && !closed && closeError != 0);
    // _exit leaves without running TearDown on the folder shared with the parent and without
    // flushing output buffers copied by fork a second time.
    _exit(reported ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Catches a child that was killed by a signal, for which WEXITSTATUS would have no meaning.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was reported as success";
  EXPECT_EQ(Read("limit.bin").size() <= 1000, true);
}

INSTANTIATE_TEST_SUITE_P(DirectAndBuffered, FileDataTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Buffered" : "Direct"; });

class FindTest : public FilesTest {
 protected:
  // Collects the names in a set, so these checks do not depend on the order of the entries. An
  // invalid find handle gives an empty set, and lastError tells the reasons for it apart.
  std::set<std::string> Names(const char* pattern, DWORD* lastError = nullptr) {
    std::set<std::string> names;
    WIN32_FIND_DATAA data{};
    SetLastError(999);
    HANDLE find = FindFirstFileA(pattern, &data);
    // Read straight after FindFirstFileA, before the later find calls can change it. The 999 set
    // beforehand shows whether the call wrote it.
    if (lastError != nullptr) *lastError = GetLastError();
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      names.insert(data.cFileName);
    } while (FindNextFileA(find, &data));
    EXPECT_TRUE(FindClose(find));
    return names;
  }
};

TEST_F(FindTest, PatternsListMatchingFilesAndFolders) {
  MakeFolder("games/sub");
  Write("games/a.txt", "1");
  Write("games/.txt", "2");
  Write("games/B.TXT", "3");
  Write("games/c.dat", "4");
  // "*.*" also takes "sub", which has no dot, and the entries "." and ".." are not listed.
  EXPECT_EQ(Names("games\\*.*"), (std::set<std::string>{".txt", "B.TXT", "a.txt", "c.dat", "sub"}));
  // The extension matches without regard to case, but ".txt" is left out because nothing stands
  // before its dot.
  EXPECT_EQ(Names("games\\*.txt"), (std::set<std::string>{"B.TXT", "a.txt"}));
  EXPECT_EQ(Names("games\\c.dat"), (std::set<std::string>{"c.dat"}));
  DWORD lastError = 1;
  // No match in an existing folder is not an error and leaves 0, whereas the missing folder below
  // gives a nonzero code.
  EXPECT_TRUE(Names("games\\*.none", &lastError).empty());
  EXPECT_EQ(lastError, 0u);
  EXPECT_TRUE(Names("missing\\*.*", &lastError).empty());
  EXPECT_NE(lastError, 0u);
}

TEST_F(FindTest, EntriesCarryAttributesSizesTimesAndFinderInformation) {
  MakeFolder("d/sub");
  Write("d/game.sav", std::string(1234, 'x'));
  CFile saved = At("d/game.sav");
  // Filled from the file first, so that only the three fields changed below differ when it is
  // written back.
  FileInfo info{};
  ASSERT_EQ(saved.GetFileInfo(info), noErr);
  info.fileType = 0x53415645;
  info.fileCreator = 0x51525631;
  info.finderFlags = 0x0100;
  // Not every file system keeps Finder information, so it is set and compared only where it is
  // kept; sizes and times are checked everywhere.
  const bool keepsFinderInfo = KeepsAttributes();
  if (keepsFinderInfo) {
    ASSERT_EQ(saved.SetFileInfo(info), noErr);
  }
  // The first entry is the access time and the second the modification time. They differ so that a
  // mix-up would show in ftLastWriteTime.
  const timeval times[2] = {{1000000000, 0}, {1300000000, 0}};
  ASSERT_EQ(utimes(Path("d/game.sav").c_str(), times), 0);

  WIN32_FIND_DATAA data{};
  HANDLE find = FindFirstFileA("d\\*.*", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(data.cFileName, "game.sav");
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(data.nFileSizeLow, 1234u);
  // FILETIME counts steps of 100 nanoseconds from 1601: 11644473600 seconds lead up to 1970, and
  // each second has 10000000 steps. The 64-bit result is compared in two halves.
  const std::uint64_t expected = (1300000000ULL + 11644473600ULL) * 10000000ULL;
  EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, static_cast<DWORD>(expected));
  EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, static_cast<DWORD>(expected >> 32));
  if (keepsFinderInfo) {
    EXPECT_EQ(data.macFileType, 0x53415645u);
    EXPECT_EQ(data.macFileCreator, 0x51525631u);
    EXPECT_EQ(data.macFinderFlags, 0x0100u);
  }
  // The snapshot still holds an item removed meanwhile.
  std::filesystem::remove(Path("d/sub"));
  ASSERT_TRUE(FindNextFileA(find, &data));
  EXPECT_STREQ(data.cFileName, "sub");
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(FindNextFileA(find, &data));
  EXPECT_TRUE(FindClose(find));
  // The first FindClose ended the search, so the same handle is refused the second time.
  EXPECT_FALSE(FindClose(find));
  EXPECT_FALSE(FindNextFileA(INVALID_HANDLE_VALUE, &data));
}

TEST_F(FilesTest, CopyFileKeepsOrReplacesTheTarget) {
  MakeFolder("dir");
  Write("src.bin", "new bytes");
  struct Case {
    const char* name;
    const char* source;
    const char* target;
    BOOL failIfExists;
    bool targetPresent;
    BOOL result;
    DWORD lastError;
    const char* targetAfter;
  };
  const Case cases[] = {
      {"new target", "src.bin", "t.bin", TRUE, false, TRUE, 0, "new bytes"},
      {"existing target kept", "src.bin", "t.bin", TRUE, true, FALSE, kDupFNErr, "old"},
      {"existing target replaced", "src.bin", "t.bin", FALSE, true, TRUE, 0, "new bytes"},
      {"missing source", "none.bin", "t.bin", FALSE, true, FALSE, kFnfErr, "old"},
      {"folder as source", "dir", "t.bin", FALSE, true, FALSE, static_cast<DWORD>(-1302), "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(Path("t.bin").c_str());
    if (c.targetPresent) Write("t.bin", "old");
    // A leftover value, so the zero expected on success proves that CopyFileA cleared it. Every
    // failing case must also leave the old target as it was.
    SetLastError(7);
    EXPECT_EQ(CopyFileA(c.source, c.target, c.failIfExists), c.result);
    EXPECT_EQ(GetLastError(), c.lastError);
    EXPECT_EQ(Read("t.bin"), c.targetAfter);
  }
  // Permission to replace covers files only; a folder in the target's place is kept.
  EXPECT_FALSE(CopyFileA("src.bin", "dir", FALSE));
  EXPECT_TRUE(std::filesystem::is_directory(Path("dir")));
  // No staging copies are left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path()), std::filesystem::directory_iterator()), 3);
}

TEST_F(FilesTest, FileSystemCallsReportThroughResultAndLastError) {
  Write("plain.bin", "x");
  MakeFolder("folder");
  EXPECT_EQ(GetFileAttributesA("plain.bin"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributesA("folder"), FILE_ATTRIBUTE_DIRECTORY);
  if (KeepsAttributes()) {
    EXPECT_TRUE(SetFileAttributesA("folder", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    // 0x13 is the folder bit 0x10 with hidden 0x02 and read-only 0x01: the folder bit comes back
    // although it was not passed in. Setting FILE_ATTRIBUTE_NORMAL then clears the other two.
    EXPECT_EQ(GetFileAttributesA("folder"), 0x13u);
    EXPECT_TRUE(SetFileAttributesA("folder", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesA("folder"), FILE_ATTRIBUTE_DIRECTORY);
  }
  EXPECT_EQ(GetFileAttributesA("missing"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), kFnfErr);

  EXPECT_FALSE(DeleteFileA("missing.bin"));
  EXPECT_EQ(GetLastError(), kFnfErr);
  EXPECT_FALSE(DeleteFileA("folder"));
  EXPECT_TRUE(DeleteFileA("plain.bin"));
  EXPECT_FALSE(ExistsOnDisk("plain.bin"));

  EXPECT_TRUE(CreateDirectoryA("made", nullptr));
  EXPECT_TRUE(std::filesystem::is_directory(Path("made")));
  EXPECT_FALSE(CreateDirectoryA("made", nullptr));
  EXPECT_FALSE(CreateDirectoryA("no\\parent", nullptr));
  EXPECT_TRUE(RemoveDirectoryA("made"));
  EXPECT_FALSE(RemoveDirectoryA("made"));
  EXPECT_FALSE(ExistsOnDisk("made"));

  Write("here.bin", "x");
  // OF_EXIST only asks whether the file is there and answers 1 for yes. Style 0 is refused even
  // for a file that exists.
  EXPECT_EQ(OpenFile("here.bin", nullptr, OF_EXIST), 1);
  EXPECT_EQ(OpenFile("gone.bin", nullptr, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(OpenFile("here.bin", nullptr, 0), HFILE_ERROR);
  EXPECT_EQ(GetDriveTypeA("C:\\"), 0u);
  EXPECT_EQ(GetLogicalDrives(), 0u);
}

TEST_F(FilesTest, CurrentDirectoryComesBackAsAWindowsPath) {
  MakeFolder("sub");
  ASSERT_TRUE(SetCurrentDirectoryA("sub"));
  // Builds the expected text from the colon-separated path: the closing colon is dropped and the
  // others become backslashes, so "Disk:a:sub:" would give "Disk\a\sub".
  const std::string expected = [&] {
    std::string path = HfsPathOf(Path("sub")).GetUTF8();
    if (!path.empty() && path.back() == ':') path.pop_back();
    for (char& c : path) c = c == ':' ? '\\' : c;
    return path;
  }();
  char small[4] = "###";
  // A buffer that is too small stays untouched and the answer is the size needed with the
  // terminator. On success, below, the answer is the length without it, so the two differ by one.
  EXPECT_EQ(GetCurrentDirectoryA(sizeof small, small), expected.size() + 1);
  EXPECT_STREQ(small, "###");
  std::vector<char> buffer(expected.size() + 1);
  EXPECT_EQ(GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data()), expected.size());
  EXPECT_EQ(std::string(buffer.data()), expected);
  // The path it gives names the same folder again.
  ASSERT_TRUE(SetCurrentDirectoryA(buffer.data()));
  Write("sub/in.bin", "x");
  EXPECT_EQ(GetFileAttributesA("in.bin"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_FALSE(SetCurrentDirectoryA("missing"));
  // Without path conversion there is no Windows path to give, so the answer is 0. The next SetUp
  // switches conversion on again.
  CMacFilePath::SetLibraryConvertsPaths(false);
  EXPECT_EQ(GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data()), 0u);
}

TEST_F(FilesTest, StandardLibraryWrappersUseTranslatedPaths) {
  MakeFolder("saves");
  FILE* file = Wyndle::wyndle_fopen("saves\\one.txt", "wb", true);
  ASSERT_NE(file, nullptr);
  std::fputs("hello", file);
  std::fclose(file);
  EXPECT_EQ(Read("saves/one.txt"), "hello");
  const bool keepsFinderInfo = KeepsAttributes();
  if (keepsFinderInfo) {
    EXPECT_EQ(TypeOnDisk("saves/one.txt"), kBinaType);
  }
  Write("saves/two.txt", "x");
  file = Wyndle::wyndle_fopen("saves\\two.txt", "rb", true);
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  // Opening an existing file for reading must not stamp the default type on it, unlike the "wb"
  // call above that made its file.
  if (keepsFinderInfo) {
    EXPECT_NE(TypeOnDisk("saves/two.txt"), kBinaType);
  }

  EXPECT_EQ(Wyndle::wyndle_access("saves\\one.txt", F_OK, true), 0);
  EXPECT_EQ(Wyndle::wyndle_rename("saves\\one.txt", "saves\\three.txt", true), 0);
  EXPECT_EQ(Read("saves/three.txt"), "hello");
  struct stat status {};
  EXPECT_EQ(Wyndle::wyndle_stat("saves\\three.txt", &status, true), 0);
  EXPECT_EQ(status.st_size, 5);
  EXPECT_EQ(Wyndle::wyndle_remove("saves\\three.txt", true), 0);
  EXPECT_FALSE(ExistsOnDisk("saves/three.txt"));
  EXPECT_EQ(Wyndle::wyndle_unlink("saves\\three.txt", true), -1);
  // With false as the last argument the path is used as it stands, here a POSIX path.
  EXPECT_EQ(Wyndle::wyndle_access(Path("saves/two.txt").c_str(), F_OK, false), 0);

  const char* first = Wyndle::_tempnam(HfsPathOf(Path("saves")).GetUTF8(), "game");
  ASSERT_NE(first, nullptr);
  // Copied so that the first name survives whatever the second call does with the storage behind
  // its result.
  const std::string firstName = first;
  EXPECT_NE(firstName.find("game_tmp"), std::string::npos) << firstName;
  // Puts a file under the first name, cut off after the last colon, so that the name is taken and
  // the second call has to find another.
  Write("saves/" + firstName.substr(firstName.rfind(':') + 1), "");
  const char* second = Wyndle::_tempnam(HfsPathOf(Path("saves")).GetUTF8(), "game");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(firstName, std::string(second));
  EXPECT_EQ(Wyndle::_tempnam("no\\such\\folder", "game"), nullptr);
}

}  // namespace
