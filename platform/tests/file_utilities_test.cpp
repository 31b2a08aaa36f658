// File utilities: whole files, lines, names, paths, folders, aliases, the
// Trash, copying, listings, bundles and dialog or Apple event files.
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <vector>

#include "CFileList.h"
#include "CFileUtilities.h"
#include "Folders.h"
#include "file_test_support.h"

using filetest::EnvironmentScope;
using filetest::PosixPath;
using filetest::U;

namespace {

// Checks CFileUtilities and CFileList by comparing what they return with plain reads of the disk.
// Line reading and path strings need no folder and run as plain tests; the rest share a
// scratch-folder fixture with helpers that turn listings and text into comparable values. Folder
// lookups follow environment variables, so those tests first point the variables into the scratch
// folder for the length of a scope. Trash tests also make the Trash's "files" folder beforehand,
// because without it a move reports noErr and leaves the file where it was.
constexpr OSType kTextType = 0x54455854;       // 'TEXT'
constexpr OSType kApplicationType = 0x4150504C;  // 'APPL'

class FileUtilitiesTest : public filetest::ScratchTest {
 protected:
  // Cuts the scratch folder and its slash off each path, so listed items must lie inside that
  // folder or be the folder itself, which gives an empty string. Folders keep their closing slash,
  // which tells them from files in the expected lists.
  std::vector<std::string> Names(CFileList const& list) const {
    std::vector<std::string> names;
    for (const CFile& file : list) names.push_back(PosixPath(file).substr(root_.size() + 1));
    return names;
  }
  CMemBuffer Bytes(const std::string& text) const {
    CMemBuffer buffer;
    buffer.AddToBuffer(text.size(), text.data());
    return buffer;
  }
};

// The lines ReadLine gives for the bytes with a buffer of `size`.
std::vector<std::string> LinesOf(const std::string& bytes, int size) {
  // The stream reads straight from the string's memory, so the string must outlive it. Read mode
  // means nothing is written through the cast pointer.
  FILE* file = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r");
  std::vector<std::string> lines;
  std::vector<char> buffer(static_cast<size_t>(size));
  while (CFileUtilities::ReadLine(buffer.data(), size, file) != nullptr) lines.emplace_back(buffer.data());
  std::fclose(file);
  return lines;
}

TEST(ReadLineTest, EveryLineEndBecomesOneNewLine) {
  // A carriage return and a line feed in either order count as one line end, and so does either
  // alone. The last line has no end in the input and gets none in the result.
  EXPECT_EQ(LinesOf("a\r\nb\n\rc\rd", 100), (std::vector<std::string>{"a\n", "b\n", "c\n", "d"}));
  // Two equal characters are two line ends, so empty lines survive.
  EXPECT_EQ(LinesOf("\n\nx\n", 100), (std::vector<std::string>{"\n", "\n", "x\n"}));
  EXPECT_TRUE(LinesOf("", 100).empty());
}

TEST(ReadLineTest, LongLinesComeInPiecesWithNothingLost) {
  // A size of 4 leaves room for three characters and the closing zero, so the line comes as "abc"
  // and "def", and its end follows as a piece of its own.
  EXPECT_EQ(LinesOf("abcdef\n", 4), (std::vector<std::string>{"abc", "def", "\n"}));
  EXPECT_EQ(LinesOf("abc\nde", 4), (std::vector<std::string>{"abc", "\n", "de"}));
  char buffer[4];
  // With no room even for the closing zero, the answer is nullptr.
  EXPECT_EQ(CFileUtilities::ReadLine(buffer, 0, stdin), nullptr);
}

TEST_F(FileUtilitiesTest, ReadingWholeFiles) {
  // The byte E9 is an accented e in Latin 1 but not valid UTF-8 by itself. ReadData must pass it
  // on unchanged, and ReadText must convert it to C3 A9.
  Write("text", "caf\xE9");
  CFile file = At("text");
  CMemBuffer buffer;
  ASSERT_EQ(CFileUtilities::ReadData(file, buffer), noErr);
  EXPECT_EQ(std::string(static_cast<char*>(buffer.GetBufferData()), buffer.GetBufferSize()), "caf\xE9");
  EXPECT_EQ(CFileUtilities::ReadText(file, kCFStringEncodingISOLatin1), U("caf\xC3\xA9"));
  EXPECT_FALSE(file.IsForkOpen(kDataFork));
  CFile missing = At("missing");
  CMemBuffer untouched;
  // A missing file is not an error: the call gives noErr, adds no bytes and creates nothing. The
  // result code alone cannot tell a missing file from an empty one.
  EXPECT_EQ(CFileUtilities::ReadData(missing, untouched), noErr);
  EXPECT_EQ(untouched.GetBufferSize(), 0UL);
  EXPECT_FALSE(ExistsOnDisk("missing"));
}

TEST_F(FileUtilitiesTest, WholeFileWritesReplaceTheFileInOneStepAndKeepItsAttributes) {
  Write("prefs", "old contents");
  // A mode that differs from the usual default for new files shows that it was carried over and
  // did not come about by chance.
  chmod(Path("prefs").c_str(), 0640);
  struct stat before {};
  stat(Path("prefs").c_str(), &before);
  CFile file = At("prefs");
  const bool attributes = KeepsAttributes();
  if (attributes) file.SetFileCreatorAndType(0x51564F52, 0x70726566);
  ASSERT_EQ(CFileUtilities::WriteData(file, Bytes("new")), noErr);
  EXPECT_EQ(Read("prefs"), "new");
  struct stat after {};
  stat(Path("prefs").c_str(), &after);
  // A different inode number proves that a new file took the old one's place. The mode and Finder
  // information therefore have to be copied to it, which the next checks confirm.
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0640U);
  if (attributes) {
    EXPECT_EQ(file.GetFileType(), 0x70726566U);
  }
  // One entry in the folder means that no temporary file was left beside the result.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_), std::filesystem::directory_iterator()), 1);
  CFile fresh = At("fresh");
  ASSERT_EQ(CFileUtilities::WriteData(fresh, Bytes("made")), noErr);
  EXPECT_EQ(Read("fresh"), "made");
}

TEST_F(FileUtilitiesTest, WholeFileWritesThroughAnAliasReplaceTheTarget) {
  Write("real", "old");
  ASSERT_EQ(symlink("real", Path("alias").c_str()), 0);
  CFile alias = At("alias");
  // The alias has to be followed before the replacement. Renaming the new file over the link
  // itself would destroy the link and leave "real" with its old contents.
  ASSERT_EQ(CFileUtilities::WriteData(alias, Bytes("new")), noErr);
  EXPECT_EQ(Read("real"), "new");
  EXPECT_TRUE(At("alias").IsAlias());
}

TEST_F(FileUtilitiesTest, WriteErrorsAreReportedAndLoseNothing) {
  // Nothing can be made in /proc, not even by the superuser.
  CFile readOnly(U("/proc/version"), kCFURLPOSIXPathStyle);
  const std::string before = [] {
    std::ifstream in("/proc/version");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  EXPECT_NE(CFileUtilities::WriteData(readOnly, CMemBuffer(4)), noErr);
  std::ifstream in("/proc/version");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), before);
  // A file whose fork is open is written in place: a full device says so.
  CFile full(U("/dev/full"), kCFURLPOSIXPathStyle);
  // /dev/full fails writes with ENOSPC, which has to arrive as dskFulErr and not be lost on the
  // way.
  ASSERT_NE(full.OpenFork(kDataFork, fsRdWrPerm, false), -1);
  EXPECT_EQ(CFileUtilities::WriteData(full, Bytes("x")), dskFulErr);
}

TEST_F(FileUtilitiesTest, WritingText) {
  CFile file = At("note");
  // Empty text is refused with memFullErr before a file is made, so WriteText cannot be used to
  // create or empty a file.
  EXPECT_EQ(CFileUtilities::WriteText(file, U(""), kCFStringEncodingUTF8), memFullErr);
  EXPECT_FALSE(ExistsOnDisk("note"));
  // Mac Roman holds the accented e in the single byte 8E, where the UTF-8 source uses two.
  ASSERT_EQ(CFileUtilities::WriteText(file, U("caf\xC3\xA9"), kCFStringEncodingMacRoman), noErr);
  EXPECT_EQ(Read("note"), "caf\x8E");
  if (KeepsAttributes()) {
    EXPECT_EQ(file.GetFileType(), kTextType);
    EXPECT_EQ(file.GetFileCreator(), 0U);
  }
}

TEST_F(FileUtilitiesTest, UniqueNames) {
  Write("report.txt", "");
  Write("report 1.txt", "");
  const CFile folder = Folder();
  // The first flag puts the number before the extension: "report.txt" and "report 1.txt" are
  // taken, so 2 is the first free number. Without the flag the number goes at the very end.
  EXPECT_EQ(CFileUtilities::GenerateUniqueName(folder, U("report.txt"), true, false).GetFileName(), U("report 2.txt"));
  EXPECT_EQ(CFileUtilities::GenerateUniqueName(folder, U("report.txt"), false, false).GetFileName(),
            U("report.txt 1"));
  EXPECT_EQ(CFileUtilities::GenerateUniqueName(folder, U("free"), false, false).GetFileName(), U("free"));
  // The last flag asks for a number even when the plain name is free.
  EXPECT_EQ(CFileUtilities::GenerateUniqueName(folder, U("free"), false, true).GetFileName(), U("free 1"));
  EXPECT_FALSE(CFileUtilities::GenerateUniqueName(At("missing"), U("x"), false, false).IsSpecified());
}

TEST_F(FileUtilitiesTest, UniqueNamesStayWithinThirtyOneCharacters) {
  // 29 characters, a space and one digit make exactly 31, so the numbers 1 to 9 fit without
  // shortening the base, and all of them are taken here.
  const std::string base(29, 'n');
  for (int n = 1; n <= 9; ++n) Write(base + " " + std::to_string(n), "");
  // The number 10 needs three characters with its space. 29 and 3 would make 32, so the base loses
  // one character and the name is 28 and 3, again 31.
  const CFile unique = CFileUtilities::GenerateUniqueName(Folder(), U(base.c_str()), false, true);
  EXPECT_EQ(unique.GetFileName(), U((std::string(28, 'n') + " 10").c_str()));
}

// One row of the table: an input path and the result expected from each of three separate calls.
// The results do not build on one another.
struct PathCase {
  const char* name;
  CFURLPathStyle style;
  const char* path;
  const char* stripped;
  const char* added;
  const char* leaf;
};

TEST(PathStringTest, SeparatorsAndLeaves) {
  // Only one closing separator is ever removed, so "a::" becomes "a:", and none is added where one
  // is present. The leaf also looks past a single closing separator: "a:b:" gives "b", but "a::"
  // gives an empty name.
  const PathCase cases[] = {
      {"hfs folder", kCFURLHFSPathStyle, "a:b:", "a:b", "a:b:", "b"},
      {"hfs two separators", kCFURLHFSPathStyle, "a::", "a:", "a::", ""},
      {"posix file", kCFURLPOSIXPathStyle, "/x/y", "/x/y", "/x/y/", "y"},
      {"windows", kCFURLWindowsPathStyle, "C:\\d\\e", "C:\\d\\e", "C:\\d\\e\\", "e"},
      {"empty", kCFURLHFSPathStyle, "", "", ":", ""},
      {"no separator", kCFURLPOSIXPathStyle, "name", "name", "name/", "name"},
  };
  for (const PathCase& test : cases) {
    SCOPED_TRACE(test.name);
    CString stripped = U(test.path);
    CFileUtilities::StripTrailingSeparator(stripped, test.style);
    EXPECT_EQ(stripped, U(test.stripped));
    // Both functions change their argument in place, so this one starts from the original path
    // again and not from the stripped one.
    CString added = U(test.path);
    CFileUtilities::AddTrailingSeparator(added, test.style);
    EXPECT_EQ(added, U(test.added));
    EXPECT_EQ(CFileUtilities::GetFileNameFromPath(U(test.path), test.style), U(test.leaf));
  }
}

TEST(PathStringTest, Extensions) {
  // The extension may be given with or without its dot. Everything from the first dot of the name
  // is replaced, so "b.c.d" becomes "b.e" and not "b.c.e".
  for (const char* extension : {"e", ".e"}) {
    CString path = U("a:b.c.d");
    CFileUtilities::SetPathExtension(path, U(extension), kCFURLHFSPathStyle);
    EXPECT_EQ(path, U("a:b.e"));
  }
  // The dot in the folder name "a.x" must stay: only the part after the last separator is
  // searched. An empty extension removes the dot as well.
  CString path = U("a.x:b.c.d");
  CFileUtilities::SetPathExtension(path, U(""), kCFURLHFSPathStyle);
  EXPECT_EQ(path, U("a.x:b"));
}

TEST_F(FileUtilitiesTest, FolderPathsAreMadeOnePartAtATime) {
  CFile result;
  // Starts as true so that the false expected below can only have been written by the call.
  bool existed = true;
  // The leading and closing colons add no empty parts, so exactly a, b and c are made, each inside
  // the one before.
  ASSERT_EQ(CFileUtilities::CreateNewDirectoryFromPath(Folder(), U(":a:b:c:"), result, &existed, kCFURLHFSPathStyle),
            noErr);
  EXPECT_FALSE(existed);
  EXPECT_TRUE(result.DirectoryExists());
  EXPECT_EQ(PosixPath(result), Path("a/b/c/"));
  ASSERT_EQ(CFileUtilities::CreateNewDirectoryFromPath(Folder(), U("a/b"), result, &existed, kCFURLPOSIXPathStyle),
            noErr);
  EXPECT_TRUE(existed);
  // An empty path names the starting folder itself, and a caller that does not need the flag may
  // pass nullptr for it.
  EXPECT_EQ(CFileUtilities::CreateNewDirectoryFromPath(Folder(), U(""), result, nullptr, kCFURLHFSPathStyle), noErr);
  EXPECT_TRUE(result.IsSameFile(Folder()));
  // A part named ".." is refused, so the path cannot lead out of the starting folder.
  EXPECT_NE(CFileUtilities::CreateNewDirectoryFromPath(Folder(), U(":..:x"), result, nullptr, kCFURLHFSPathStyle),
            noErr);
}

TEST_F(FileUtilitiesTest, WellKnownFoldersFollowTheXDGVariables) {
  EnvironmentScope config("XDG_CONFIG_HOME", Path("config"));
  EnvironmentScope home("HOME", Path("home"));
  // The config folder does not exist yet. Without the create flag the result is unspecified, and
  // nothing is made.
  EXPECT_FALSE(CFileUtilities::FindFolder(kOnSystemDisk, kPreferencesFolderType, false, U("")).IsSpecified());
  // The create flag makes the config folder but not the item named inside it. That one comes back
  // pending, without a closing slash, for the caller to create.
  const CFile prefs = CFileUtilities::FindFolder(kOnSystemDisk, kPreferencesFolderType, true, U("Quorvin"));
  EXPECT_EQ(PosixPath(prefs), Path("config/Quorvin"));
  EXPECT_FALSE(prefs.Exists());
  // A relative value is ignored and the lookup falls back to .config under HOME. This scope ends
  // before the earlier one for the same variable, so the original value is restored last.
  EnvironmentScope relative("XDG_CONFIG_HOME", "not/absolute");
  EXPECT_EQ(PosixPath(CFileUtilities::FindFolder(kUserDomain, kPreferencesFolderType, true, U(""))),
            Path("home/.config/"));
  EXPECT_FALSE(CFileUtilities::GetDesktopFolder(kOnSystemDisk).IsSpecified());
}

TEST_F(FileUtilitiesTest, MovingToTheTrash) {
  EnvironmentScope data("XDG_DATA_HOME", Path("data"));
  Write("old.txt", "bye");
  CFile file = At("old.txt");
  // There is no Trash folder yet, so the file stays put although the result is noErr. A caller
  // cannot conclude from the code alone that the file has moved.
  EXPECT_EQ(CFileUtilities::MoveFileToTrash(file), noErr);
  EXPECT_EQ(Read("old.txt"), "bye");
  MakeFolder("data/Trash/files");
  // The name is already taken in the Trash. The newcomer gets the number, and the earlier item
  // keeps both its name and its contents.
  Write("data/Trash/files/old.txt", "earlier");
  EXPECT_EQ(CFileUtilities::MoveFileToTrash(file), noErr);
  EXPECT_FALSE(ExistsOnDisk("old.txt"));
  EXPECT_EQ(Read("data/Trash/files/old.txt 1"), "bye");
  EXPECT_EQ(Read("data/Trash/files/old.txt"), "earlier");
}

// The local time as a trash record writes it.
std::string LocalTimeNow() {
  const time_t now = time(nullptr);
  tm local {};
  localtime_r(&now, &local);
  char text[32];
  // Fixed-width fields from year down to second make text order the same as time order, so these
  // strings can be compared directly. The result is 19 characters long.
  strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// The label becomes part of the test's name, so it may hold only letters and digits. The other two
// are the raw file name and the form expected in the record's path.
struct TrashedName {
  const char* label;
  std::string name;
  std::string escaped;
};
// Googletest finds this by its name and parameters and prints the label in messages, instead of
// dumping the bytes of the structure.
void PrintTo(const TrashedName& name, std::ostream* out) { *out << name.label; }

// The fixture already derives from the test base class, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class TrashRecordTest : public FileUtilitiesTest, public testing::WithParamInterface<TrashedName> {};

TEST_P(TrashRecordTest, TheTrashKeepsWhereAFileCameFromAndWhen) {
  EnvironmentScope data("XDG_DATA_HOME", Path("data"));
  MakeFolder("data/Trash/files");
  MakeFolder("my docs");
  const std::string name = GetParam().name;
  Write("my docs/" + name, "bye");
  CFile file = At("my docs/" + name);
  // The times before and after the move bracket the date in the record, so no fixed clock is
  // needed. Equal values are allowed because the record counts whole seconds.
  const std::string before = LocalTimeNow();
  ASSERT_EQ(CFileUtilities::MoveFileToTrash(file), noErr);
  const std::string after = LocalTimeNow();
  EXPECT_EQ(Read("data/Trash/files/" + name), "bye");
  const std::string record = Read("data/Trash/info/" + name + ".trashinfo");
  // The space in the folder's name is escaped while the slashes between parts are not. The scratch
  // path goes in as it is, so it must hold no character that needs escaping.
  const std::string start = "[Trash Info]\nPath=" + root_ + "/my%20docs/" + GetParam().escaped + "\nDeletionDate=";
  ASSERT_EQ(record.substr(0, start.size()), start);
  const std::string date = record.substr(start.size());
  // 19 characters of date and time and the closing line end make 20, so nothing may follow the
  // date.
  ASSERT_EQ(date.size(), 20U) << date;
  EXPECT_EQ(date.back(), '\n');
  EXPECT_GE(date.substr(0, 19), before);
  EXPECT_LE(date.substr(0, 19), after);
}

// Escaping works on bytes, so the accented e becomes %C3%A9. The percent sign is escaped too,
// giving "100%25%20done"; otherwise reading the record back could take it for the start of an
// escape.
INSTANTIATE_TEST_SUITE_P(
    TrashedNames, TrashRecordTest,
    testing::Values(TrashedName{"Plain", "old.txt", "old.txt"},
                    TrashedName{"Spaces", "my old report.txt", "my%20old%20report.txt"},
                    TrashedName{"Percent", "100% done", "100%25%20done"},
                    TrashedName{"NonAscii", "caf\xC3\xA9 \xE2\x99\x9E", "caf%C3%A9%20%E2%99%9E"},
                    TrashedName{"Reserved", "a#b?c&d=e+f:g", "a%23b%3Fc%26d%3De%2Bf%3Ag"}),
    [](const testing::TestParamInfo<TrashedName>& info) { return info.param.label; });

TEST_F(FileUtilitiesTest, TrashedNamesAvoidTheNamesOfItemsAndRecordsAlreadyInTheTrash) {
  EnvironmentScope data("XDG_DATA_HOME", Path("data"));
  MakeFolder("data/Trash/files");
  MakeFolder("data/Trash/info");
  Write("data/Trash/files/a", "earlier a");
  Write("data/Trash/info/a.trashinfo", "[Trash Info]\nPath=/elsewhere/a\n");
  // A record whose item is gone still holds its name.
  Write("data/Trash/info/b.trashinfo", "[Trash Info]\nPath=/elsewhere/b\n");
  // Both names end up as " 1", "a" because its item and record are present and "b" because of the
  // record alone. Item and record must get the same number, since the shared name is what ties
  // them together.
  for (const char* name : {"a", "b"}) {
    Write(name, "new");
    CFile file = At(name);
    ASSERT_EQ(CFileUtilities::MoveFileToTrash(file), noErr) << name;
    EXPECT_FALSE(ExistsOnDisk(name));
    EXPECT_EQ(Read(std::string("data/Trash/files/") + name + " 1"), "new");
    EXPECT_NE(Read(std::string("data/Trash/info/") + name + " 1.trashinfo").find("Path=" + Path(name) + "\n"),
              std::string::npos);
  }
  EXPECT_EQ(Read("data/Trash/files/a"), "earlier a");
  EXPECT_EQ(Read("data/Trash/info/a.trashinfo"), "[Trash Info]\nPath=/elsewhere/a\n");
  EXPECT_EQ(Read("data/Trash/info/b.trashinfo"), "[Trash Info]\nPath=/elsewhere/b\n");
  // An item under the plain name would have been paired with the old record, which points to a
  // different place.
  EXPECT_FALSE(ExistsOnDisk("data/Trash/files/b"));
}

TEST_F(FileUtilitiesTest, AFolderGoesToTheTrashWithItsContentsAndARecord) {
  EnvironmentScope data("XDG_DATA_HOME", Path("data"));
  MakeFolder("data/Trash/files");
  MakeFolder("games/old");
  Write("games/old/one.pgn", "1. e4");
  CFile folder = At("games");
  // The folder moves as a whole and gets one record under its own name. The path in that record
  // has no closing slash, although CFile gives one for an existing folder.
  ASSERT_EQ(CFileUtilities::MoveFileToTrash(folder), noErr);
  EXPECT_FALSE(ExistsOnDisk("games"));
  EXPECT_EQ(Read("data/Trash/files/games/old/one.pgn"), "1. e4");
  EXPECT_NE(Read("data/Trash/info/games.trashinfo").find("Path=" + Path("games") + "\n"), std::string::npos);
}

TEST_F(FileUtilitiesTest, AFileThatCannotReachTheTrashStaysAndLeavesNoRecord) {
  EnvironmentScope data("XDG_DATA_HOME", Path("data"));
  MakeFolder("data/Trash/files");
  // A file on another file system than the Trash cannot be swapped into it.
  std::string other = "/dev/shm/trash-test-XXXXXX";
  struct stat shm {};
  struct stat here {};
  // mkdtemp stands last so that the extra folder is made only when the test goes ahead. Different
  // device numbers show that the two places are on separate file systems, which a plain rename
  // cannot cross.
  if (stat("/dev/shm", &shm) != 0 || stat(root_.c_str(), &here) != 0 || shm.st_dev == here.st_dev ||
      mkdtemp(other.data()) == nullptr) {
    GTEST_SKIP() << "no second file system in /dev/shm";
  }
  const std::string path = other + "/kept.txt";
  std::ofstream(path) << "precious";
  CFile file(CString(path.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
  // The move has to fail as a whole: the file keeps its contents, and neither a partial copy nor a
  // record appears in the Trash. A leftover record would go on holding the name.
  EXPECT_NE(CFileUtilities::MoveFileToTrash(file), noErr);
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "precious");
  EXPECT_FALSE(ExistsOnDisk("data/Trash/files/kept.txt"));
  EXPECT_FALSE(ExistsOnDisk("data/Trash/info/kept.txt.trashinfo"));
  // This folder lies outside the scratch folder, so the fixture's clean-up does not reach it.
  std::filesystem::remove_all(other);
}

// The desktop's own trash command, where it is installed, writes the same
// record for the same file.
TEST_F(FileUtilitiesTest, TrashRecordsMatchTheDesktopsOwn) {
  if (std::system("command -v gio >/dev/null 2>&1") != 0) GTEST_SKIP() << "no gio (libglib2.0-bin)";
  // Mixes characters that must be escaped with others where two writers could differ, such as
  // parentheses, a tilde and a plus. It holds no single quote, because the shell command below
  // wraps it in them.
  const std::string name = "caf\xC3\xA9 100% (final) ~a+b.txt";
  MakeFolder("ours/Trash/files");
  Write(name, "one");
  {
    EnvironmentScope data("XDG_DATA_HOME", Path("ours"));
    CFile file = At(name);
    ASSERT_EQ(CFileUtilities::MoveFileToTrash(file), noErr);
  }
  Write(name, "two");
  // The second Trash is separate, so the name is free in both and neither run adds a number. The
  // file was written again at the same path, so the two records should name the same origin.
  const std::string command = "XDG_DATA_HOME='" + Path("theirs") + "' gio trash '" + Path(name) + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // Takes only the path line, because the deletion dates of the two runs may differ. A record
  // without one gives an empty string.
  const auto pathLine = [](const std::string& record) {
    const size_t start = record.find("Path=");
    return start == std::string::npos ? std::string() : record.substr(start, record.find('\n', start) - start);
  };
  const std::string ours = pathLine(Read("ours/Trash/info/" + name + ".trashinfo"));
  // Without this check, two missing records would compare as equal.
  EXPECT_FALSE(ours.empty());
  EXPECT_EQ(ours, pathLine(Read("theirs/Trash/info/" + name + ".trashinfo")));
}

TEST_F(FileUtilitiesTest, ListingsComeInNameOrderWithFoldersAfterTheirContents) {
  Write("b", "");
  Write("A", "");
  MakeFolder("c/d");
  Write("c/d/e", "");
  EXPECT_EQ(Names(CFileList(Folder(), false, nullptr, nullptr)), (std::vector<std::string>{"A", "b", "c/"}));
  // Contents come before the folder that holds them: c/d/e, then c/d/, then c/. Working through
  // the list in order, a caller can delete each folder after its contents.
  EXPECT_EQ(Names(CFileList(Folder(), true, nullptr, nullptr)),
            (std::vector<std::string>{"A", "b", "c/d/e", "c/d/", "c/"}));
  // The filter decides what is listed, not where the listing goes: c and c/d are left out, yet the
  // file inside them is still found.
  const auto filesOnly = [](CFile const& item, void*) { return item.FileExists(); };
  EXPECT_EQ(Names(CFileList(Folder(), true, filesOnly, nullptr)), (std::vector<std::string>{"A", "b", "c/d/e"}));
  EXPECT_TRUE(CFileList(At("b"), true, nullptr, nullptr).empty());
  CFileList list;
  list.AddFile(At("b"));
  EXPECT_EQ(list.size(), 1U);
}

TEST_F(FileUtilitiesTest, ListingsShowAliasesAsTheirTargetsAndEndOnLoops) {
  MakeFolder("f");
  Write("target", "");
  ASSERT_EQ(symlink("../target", Path("f/alias").c_str()), 0);
  // The link leads back to the scratch folder, which contains "f" again. A listing that simply
  // followed it would go round without end.
  ASSERT_EQ(symlink("..", Path("f/loop").c_str()), 0);
  const std::vector<std::string> names = Names(CFileList(At("f"), true, nullptr, nullptr));
  // The alias appears under its target's path, "target", and not as "f/alias". The full list is
  // left open here, since the test is about reaching an end.
  EXPECT_NE(std::find(names.begin(), names.end(), "target"), names.end());
  EXPECT_FALSE(names.empty());
}

TEST_F(FileUtilitiesTest, CopyingFilesAndFolders) {
  MakeFolder("src/inner");
  Write("src/inner/f", "data");
  Write("single", "one");
  EXPECT_EQ(CFileUtilities::CopyTo(At("single"), At("copy")), noErr);
  EXPECT_EQ(Read("copy"), "one");
  // The second argument names the copy itself, not a folder to put it into.
  EXPECT_EQ(CFileUtilities::CopyTo(At("src"), At("dst")), noErr);
  EXPECT_EQ(Read("dst/inner/f"), "data");
  // "copy" exists from the first call, and an existing destination is refused, not overwritten.
  EXPECT_EQ(CFileUtilities::CopyTo(At("single"), At("copy")), dupFNErr);
  // The destination lies inside the source, so a copy that went ahead would meet its own output as
  // further source.
  EXPECT_NE(CFileUtilities::CopyTo(At("src"), At("src/inner/self")), noErr);
  EXPECT_NE(CFileUtilities::CopyTo(At("missing"), At("x")), noErr);
}

TEST_F(FileUtilitiesTest, Writability) {
  MakeFolder("tree/sub");
  Write("tree/sub/f", "");
  EXPECT_TRUE(CFileUtilities::AreAllFilesWritable(At("tree")));
  EXPECT_FALSE(CFileUtilities::AreAllFilesWritable(At("missing")));
  // Asking about a missing item must not create it as a side effect.
  EXPECT_FALSE(ExistsOnDisk("missing"));
}

TEST_F(FileUtilitiesTest, AliasesAlongAPath) {
  MakeFolder("real");
  Write("real/f", "");
  ASSERT_EQ(symlink("real", Path("link").c_str()), 0);
  CFile alias = At("link");
  // The object itself is changed to point to the target, and true means that something was
  // resolved. The second call finds an ordinary folder and returns false.
  EXPECT_TRUE(CFileUtilities::ResolveAlias(alias));
  EXPECT_EQ(PosixPath(alias), Path("real/"));
  EXPECT_FALSE(CFileUtilities::ResolveAlias(alias));
  CString hfs = At("link").GetFullPath(kCFURLHFSPathStyle);
  EXPECT_TRUE(CFileUtilities::ResolveAliasPath(hfs));
  EXPECT_EQ(hfs, At("real").GetFullPath(kCFURLHFSPathStyle));
  // Paths lead through symbolic links by themselves.
  CString through = At("link").GetFullPath(kCFURLHFSPathStyle) + U(":f");
  EXPECT_FALSE(CFileUtilities::ResolveAliasPath(through));
  EXPECT_TRUE(CFile(through, kCFURLHFSPathStyle).FileExists());
  CString missing = At("real").GetFullPath(kCFURLHFSPathStyle) + U("none:f");
  EXPECT_FALSE(CFileUtilities::ResolveAliasPath(missing));
}

TEST_F(FileUtilitiesTest, BundlesTheirResourcesAndPrograms) {
  MakeFolder("Game.app/Contents/MacOS");
  MakeFolder("Game.app/Contents/Resources/English.lproj");
  Write("Game.app/Contents/Info.plist",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
        "<key>CFBundleExecutable</key><string>Game</string>"
        "<key>PLRegistryPath</key><string>Quorvin:Registry.xml</string>"
        "<key>Number</key><integer>3</integer></dict></plist>");
  // Two programs are present so that searching by name and searching by type have to give
  // different answers.
  Write("Game.app/Contents/MacOS/Helper", "");
  Write("Game.app/Contents/MacOS/Game", "");
  Write("Game.app/Contents/Resources/sounds.dat", "");
  Write("Game.app/Contents/Resources/English.lproj/words.txt", "");
  const CFile bundleFolder = At("Game.app");
  // The caller owns the returned bundle, hence the release once the last lookup through it is
  // done.
  CFBundleRef bundle = bundleFolder.GetCFBundle(kCFAllocatorDefault);
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(PosixPath(CFileUtilities::GetBundleResourcesFolder(bundle)), Path("Game.app/Contents/Resources/"));
  EXPECT_TRUE(CFileUtilities::GetBundleResource(bundle, U("sounds"), U("dat"), U("")).FileExists());
  // The name may hold the extension itself, with the type left empty. This file exists only in
  // English.lproj, so the search has to reach the language folder too.
  EXPECT_TRUE(CFileUtilities::GetBundleResource(bundle, U("words.txt"), U(""), U("")).FileExists());
  EXPECT_FALSE(CFileUtilities::GetBundleResource(bundle, U("none"), U("dat"), U("")).IsSpecified());
  EXPECT_EQ(CFileUtilities::GetBundleInfoPListKeyValue(bundle, U("PLRegistryPath")), U("Quorvin:Registry.xml"));
  // The key is there but holds a number, and a value that is not a string comes back as empty
  // text.
  EXPECT_EQ(CFileUtilities::GetBundleInfoPListKeyValue(bundle, U("Number")), U(""));
  CFRelease(bundle);
  EXPECT_EQ(PosixPath(CFileUtilities::FindExecutable(bundleFolder, kExecutableMacOSByName)),
            Path("Game.app/Contents/MacOS/Game"));
  EXPECT_FALSE(CFileUtilities::FindExecutable(bundleFolder, kExecutableClassic).IsSpecified());
  if (KeepsAttributes()) {
    // Nothing else in the bundle is given the application type, so the search by type must pick
    // Helper even though Info.plist names Game.
    At("Game.app/Contents/MacOS/Helper").SetFileCreatorAndType(0, kApplicationType);
    EXPECT_EQ(PosixPath(CFileUtilities::FindExecutable(bundleFolder, kExecutableMacOSByType)),
              Path("Game.app/Contents/MacOS/Helper"));
  }
}

TEST_F(FileUtilitiesTest, TheApplicationAndTheBootVolume) {
  const CFile& application = CFileUtilities::GetApplicationFile();
  EXPECT_TRUE(application.FileExists());
  EXPECT_TRUE(CFileUtilities::GetFileInAppFolder(application.GetFileName()).IsSameFile(application));
  CString name;
  short volume = 0;
  // Volumes are counted from 1. The first has the name that starts HFS paths and the reference
  // number of the scratch folder, and an index past the last gives nsvErr.
  ASSERT_EQ(CFileUtilities::GetIndVolume(1, name, volume), noErr);
  EXPECT_EQ(name, U("Macintosh HD"));
  EXPECT_EQ(volume, Folder().GetVolRefNum());
  EXPECT_EQ(CFileUtilities::GetIndVolume(1000, name, volume), nsvErr);
}

TEST_F(FileUtilitiesTest, SaveDialogRepliesGiveTheFolderAndTheTypedName) {
  FSRef folder;
  Folder().GetFSRef(folder);
  NavReplyRecord reply{};
  reply.version = 1;
  reply.validRecord = true;
  const CString typedName = U("game.pgn");
  reply.saveFileName = typedName.GetCFString();
  ASSERT_EQ(AECreateList(nullptr, 0, false, &reply.selection), noErr);
  CFile file;
  // The reply is marked valid but its selection list is still empty, so there is no folder to put
  // the typed name into.
  EXPECT_EQ(CFileUtilities::GetNavReplyFile(reply, file), paramErr);
  // Index 0 appends to the list. The selection holds the folder, and the file name comes
  // separately from saveFileName, so the result is a pending item in that folder.
  AEPutPtr(&reply.selection, 0, typeFSRef, &folder, sizeof folder);
  ASSERT_EQ(CFileUtilities::GetNavReplyFile(reply, file), noErr);
  EXPECT_EQ(PosixPath(file), Path("game.pgn"));
  EXPECT_FALSE(file.Exists());
  // A reply that is not valid counts as cancelled, even with its selection and name still filled
  // in.
  reply.validRecord = false;
  EXPECT_EQ(CFileUtilities::GetNavReplyFile(reply, file), userCanceledErr);
  AEDisposeDesc(&reply.selection);
}

TEST_F(FileUtilitiesTest, AppleEventFileDescriptors) {
  AEDesc desc{typeNull, nullptr};
  EXPECT_EQ(CFileUtilities::GetAEDescFromFile(At("later"), nullptr), paramErr);
  ASSERT_EQ(CFileUtilities::GetAEDescFromFile(At("later"), &desc), noErr);
  // 70 bytes is the size of a file specification: 2 for the volume, 4 for the folder ID and 64 for
  // the name with its length byte. It can therefore carry an item that does not exist yet.
  EXPECT_EQ(AEGetDescDataSize(&desc), 70);
  CFile file;
  ASSERT_EQ(CFileUtilities::GetAEDescFile(&desc, file), noErr);
  EXPECT_EQ(PosixPath(file), Path("later"));
  AEDisposeDesc(&desc);
}

// A file reference keeps names that a file specification cannot hold:
// characters beyond Mac Roman, and more than 63 bytes.
TEST_F(FileUtilitiesTest, FileReferenceDescriptorsNameTheirItemWhateverItsName) {
  for (const std::string& name : {std::string("\xE2\x98\x83 snow.pgn"), std::string(100, 'n')}) {
    SCOPED_TRACE(name);
    // The file has to exist before its reference is taken, since a reference stands for an actual
    // item and not for a name.
    Write(name, "x");
    FSRef ref;
    At(name).GetFSRef(ref);
    AEDesc desc{typeNull, nullptr};
    ASSERT_EQ(AECreateDesc(typeFSRef, &ref, sizeof ref, &desc), noErr);
    CFile file;
    ASSERT_EQ(CFileUtilities::GetAEDescFile(&desc, file), noErr);
    EXPECT_EQ(PosixPath(file), Path(name));
    AEDisposeDesc(&desc);
  }
  FSRef gone;
  Write("gone", "x");
  At("gone").GetFSRef(gone);
  // Removing the file after taking the reference leaves one that is well formed but leads nowhere,
  // which must give errAECoercionFail and not a pending file.
  std::remove(Path("gone").c_str());
  AEDesc desc{typeNull, nullptr};
  AECreateDesc(typeFSRef, &gone, sizeof gone, &desc);
  CFile file;
  EXPECT_EQ(CFileUtilities::GetAEDescFile(&desc, file), errAECoercionFail);
  AEDisposeDesc(&desc);
}

TEST_F(FileUtilitiesTest, StdioFiles) {
  Write("lines", "one\r\ntwo");
  CFile file = At("lines");
  FILE* stream = CFileUtilities::OpenStdioFile(file, "r");
  ASSERT_NE(stream, nullptr);
  char line[16];
  // The stream gives the bytes as they are on disk, so it is ReadLine that turns the two-character
  // line end into one.
  EXPECT_STREQ(CFileUtilities::ReadLine(line, sizeof line, stream), "one\n");
  std::fclose(stream);
  // With no path to open, the result is nullptr, the same sign of failure that fopen gives.
  CFile unspecified;
  EXPECT_EQ(CFileUtilities::OpenStdioFile(unspecified, "r"), nullptr);
}

}  // namespace
