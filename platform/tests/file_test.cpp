// The file reference: its three states, paths, forks, Finder information,
// creation, deletion and renaming.
#include <sys/xattr.h>

#include "CFileUtilities.h"
#include "file_test_support.h"

using filetest::PosixPath;
using filetest::U;

namespace {

// Drives CFile against real items: a test sets up the disk with the scratch helpers, acts through
// a CFile, then checks the object's answers and often the disk as well. The states that recur are
// unspecified, pending (a name in an existing folder, with nothing there yet) and existing. An
// object moves between the last two as its item is created, deleted or renamed, so the order of
// steps inside a test matters. The scratch folder is new for each test, which is why names such as
// "data" can be reused.
constexpr OSType kUnknown = 0x3F3F3F3F;
constexpr OSType kCreator = 0x51564F52;  // 'QVOR'
constexpr OSType kType = 0x54455854;     // 'TEXT'

class FileTest : public filetest::ScratchTest {};

TEST_F(FileTest, PendingItemIsFoundOnceSomethingElseCreatesIt) {
  const CFile file = At("later.txt");
  EXPECT_TRUE(file.IsSpecified());
  EXPECT_FALSE(file.Exists());
  EXPECT_EQ(file.GetFileName(), U("later.txt"));
  EXPECT_EQ(PosixPath(file), Path("later.txt"));
  // The file is made without telling the object, so the checks below pass only if existence is
  // looked up on each call and not remembered from construction.
  Write("later.txt", "now");
  EXPECT_TRUE(file.Exists());
  EXPECT_TRUE(file.FileExists());
  EXPECT_FALSE(file.DirectoryExists());
}

TEST_F(FileTest, ItemInAMissingFolderIsUnspecified) {
  // A pending item needs an existing parent folder. With "missing" absent the object keeps
  // nothing, and its name and path come back empty instead of echoing the text passed in.
  const CFile file = At("missing/item");
  EXPECT_FALSE(file.IsSpecified());
  EXPECT_EQ(file.GetFileName(), U(""));
  EXPECT_EQ(file.GetFullPath(kCFURLPOSIXPathStyle), U(""));
}

TEST_F(FileTest, RelativePathsStartInTheApplicationsFolderWithOneSeparator) {
  CString folder = CFileUtilities::GetApplicationFile().GetParent().GetFullPath(kCFURLPOSIXPathStyle);
  ASSERT_TRUE(folder.IsNotEmpty());
  // No slash is added here because the path of an existing folder already ends in one.
  const std::string expected = std::string(folder.GetUTF8()) + "no-such-item";
  EXPECT_EQ(PosixPath(CFile(U("no-such-item"), kCFURLPOSIXPathStyle)), expected);
  // The leading colon marks a partial HFS path, which has to lead to the same item as the bare
  // POSIX name.
  EXPECT_EQ(PosixPath(CFile(U(":no-such-item"), kCFURLHFSPathStyle)), expected);
}

TEST_F(FileTest, FullPathsInEveryStyle) {
  MakeFolder("sub");
  const CFile folder = At("sub");
  EXPECT_EQ(PosixPath(folder), Path("sub/"));
  const CString hfs = folder.GetFullPath(kCFURLHFSPathStyle);
  std::string expectedHFS = "Macintosh HD";
  // The root path is absolute, so its first slash becomes the colon after the volume name:
  // /tmp/x/sub gives Macintosh HD:tmp:x:sub, and the folder's closing colon is added in the
  // comparison.
  for (char c : Path("sub")) expectedHFS += c == '/' ? ':' : c;
  EXPECT_EQ(std::string(hfs.GetUTF8()), expectedHFS + ":");
  EXPECT_TRUE(CFile(hfs, kCFURLHFSPathStyle).DirectoryExists());
}

TEST_F(FileTest, ChildrenAndParents) {
  Write("file", "x");
  const CFile pending = At("pending");
  // Neither a pending item nor a plain file can hold children, so the result is unspecified, not
  // pending.
  EXPECT_FALSE(pending.GetChild(U("x")).IsSpecified());
  EXPECT_FALSE(At("file").GetChild(U("x")).IsSpecified());
  EXPECT_TRUE(pending.GetParent().IsSameFile(Folder()));
  EXPECT_TRUE(At("file").GetParent().IsSameFile(Folder()));
  EXPECT_TRUE(Folder().GetChild(U("file")).FileExists());
  // GetChild takes a single name, not a path, so ".." cannot be used to climb out of the folder.
  EXPECT_FALSE(Folder().GetChild(U("..")).IsSpecified());
}

TEST_F(FileTest, NamesWithSlashesAreColonsOnDisk) {
  // A slash is an ordinary character in these names but a separator on disk, so it is stored as a
  // colon and turned back when the name is read.
  CFile file = Folder().GetChild(U("a/b"));
  ASSERT_EQ(file.CreateNewFile(kCreator, kType, kDataFork, -1), noErr);
  EXPECT_TRUE(ExistsOnDisk("a:b"));
  EXPECT_EQ(file.GetFileName(), U("a/b"));
}

TEST_F(FileTest, DeletedFileBecomesPendingAndCanBeMadeAgain) {
  Write("doomed", "x");
  CFile file = At("doomed");
  ASSERT_EQ(file.Delete(false), noErr);
  EXPECT_FALSE(ExistsOnDisk("doomed"));
  EXPECT_TRUE(file.IsSpecified());
  EXPECT_FALSE(file.Exists());
  // The object kept its folder and name through the deletion, so it can create the file again
  // without being rebuilt.
  EXPECT_EQ(file.CreateNewFile(kCreator, kType, kDataFork, -1), noErr);
  EXPECT_TRUE(ExistsOnDisk("doomed"));
  EXPECT_EQ(At("missing").Delete(false), fnfErr);
}

TEST_F(FileTest, DeletingAFolder) {
  MakeFolder("full/inner");
  Write("full/inner/f", "x");
  CFile folder = At("full");
  // Without the flag a folder with contents is refused as a whole; nothing inside may be gone
  // after the failure.
  EXPECT_NE(folder.Delete(false), noErr);
  EXPECT_TRUE(ExistsOnDisk("full/inner/f"));
  EXPECT_EQ(folder.Delete(true), noErr);
  EXPECT_FALSE(ExistsOnDisk("full"));
}

TEST_F(FileTest, EmptyingAFolderDeletesAliasesNotWhatTheyPointTo) {
  MakeFolder("keep");
  Write("keep/precious", "x");
  MakeFolder("doomed");
  // The link's target is relative to the folder holding the link, so it reaches the scratch
  // folder's "keep". A recursive delete that followed it would remove "precious".
  ASSERT_EQ(symlink("../keep", Path("doomed/link").c_str()), 0);
  EXPECT_EQ(At("doomed").Delete(true), noErr);
  EXPECT_FALSE(ExistsOnDisk("doomed"));
  EXPECT_EQ(Read("keep/precious"), "x");
}

TEST_F(FileTest, CreatingFolders) {
  MakeFolder("there");
  Write("file", "");
  CFile folder = At("there");
  EXPECT_EQ(folder.CreateNewDirectory(), dupFNErr);
  CFile file = At("file");
  // A file in the way gives fnfErr, unlike the dupFNErr for a folder that is already there.
  EXPECT_EQ(file.CreateNewDirectory(), fnfErr);
  CFile fresh = At("fresh");
  EXPECT_EQ(fresh.CreateNewDirectory(), noErr);
  EXPECT_TRUE(fresh.DirectoryExists());
  // A second object for the same path must give the same ID, since the ID belongs to the folder
  // and not to the object.
  EXPECT_EQ(fresh.GetDirectoryID(), At("fresh").GetDirectoryID());
  EXPECT_NE(fresh.GetDirectoryID(), 0UL);
}

TEST_F(FileTest, ForksOpenOnceAndCopiesStartClosed) {
  Write("data", "0123456789");
  CFile file = At("data");
  const short refNum = file.OpenFork(kDataFork, fsRdPerm, false);
  ASSERT_NE(refNum, -1);
  // The second open fails without disturbing the first, whose reference number stays in force.
  EXPECT_EQ(file.OpenFork(kDataFork, fsRdPerm, false), -1);
  EXPECT_EQ(file.GetForkRefNum(kDataFork), refNum);
  // An open fork belongs to the object that opened it. Neither copying nor assigning carries it
  // over, so only the original has something to close.
  const CFile copy(file);
  CFile assigned;
  assigned = file;
  EXPECT_FALSE(copy.IsForkOpen(kDataFork));
  EXPECT_FALSE(assigned.IsForkOpen(kDataFork));
  EXPECT_TRUE(file.IsForkOpen(kDataFork));
  EXPECT_TRUE(copy.IsSameFile(file));
  EXPECT_EQ(file.CloseFork(kDataFork), noErr);
  EXPECT_EQ(file.CloseFork(kDataFork), fnfErr);
}

TEST_F(FileTest, PositionsOfClosedAndInvalidForks) {
  Write("data", "x");
  CFile file = At("data");
  EXPECT_EQ(file.GetForkPosition(kDataFork), -1);
  // The file exists, yet a fork that is not open still answers fnfErr.
  EXPECT_EQ(file.SetForkPosition(kDataFork, 0, fsFromStart), fnfErr);
  // 7 names no fork: queries answer as they do for a closed one, while creation reports paramErr.
  EXPECT_FALSE(file.IsForkOpen(7));
  EXPECT_EQ(file.GetForkRefNum(7), -1);
  EXPECT_EQ(file.OpenFork(7, fsRdPerm, false), -1);
  EXPECT_EQ(file.CreateNewFile(kCreator, kType, 7, -1), paramErr);
}

TEST_F(FileTest, ReadingWritingAndAppending) {
  CFile file = At("data");
  ASSERT_NE(file.OpenFork(kDataFork, fsRdWrPerm, true), -1);
  long long count = 6;
  EXPECT_EQ(file.WriteData("abcdef", &count, 0, fsFromStart, false), noErr);
  count = 2;
  // The last argument ends the file after the written bytes: "XY" at offset 1 of "abcdef" leaves
  // "aXY", not "aXYdef".
  EXPECT_EQ(file.WriteData("XY", &count, 1, fsFromStart, true), noErr);
  EXPECT_EQ(Read("data"), "aXY");
  count = 3;
  EXPECT_EQ(file.AppendData("123", &count), noErr);
  EXPECT_EQ(file.GetForkSize(kDataFork), 6);
  char buffer[16] = {};
  // The count goes in as the room available and comes out as the bytes read. Asking for 16 of 6
  // gives eofErr, but the 6 bytes are still delivered.
  count = 16;
  EXPECT_EQ(file.ReadData(buffer, &count, 0, fsFromStart), eofErr);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(std::string(buffer, 6), "aXY123");
  EXPECT_EQ(file.SetForkSize(kDataFork, 2, fsFromStart), noErr);
  file.CloseFork(kDataFork);
  EXPECT_EQ(Read("data"), "aX");
  // The size can be asked of a closed fork, and asking must not leave it open.
  EXPECT_EQ(file.GetForkSize(kDataFork), 2);
  EXPECT_FALSE(file.IsForkOpen(kDataFork));
}

TEST_F(FileTest, OpeningWithCreateMakesMissingFilesAndOpensEmptyOnes) {
  CFile missing = At("new");
  EXPECT_NE(missing.OpenFork(kDataFork, fsRdWrPerm, true), -1);
  EXPECT_TRUE(ExistsOnDisk("new"));
  Write("empty", "");
  CFile empty = At("empty");
  EXPECT_NE(empty.OpenFork(kDataFork, fsRdWrPerm, true), -1);
  EXPECT_EQ(At("absent").OpenFork(kDataFork, fsRdPerm, false), -1);
}

TEST_F(FileTest, ResourceForksAreEmptyAndReadOnly) {
  CFile file = At("res");
  EXPECT_EQ(file.CreateNewFile(kCreator, kType, kResourceFork, -1), noErr);
  EXPECT_TRUE(file.FileExists());
  EXPECT_EQ(file.CreateNewFile(kCreator, kType, kResourceFork, -1), noErr);
  EXPECT_EQ(file.GetForkSize(kResourceFork), 0);
  EXPECT_NE(file.OpenFork(kResourceFork, fsRdPerm, false), -1);
  // A second object is needed here: "file" already has this fork open, so it would refuse for that
  // reason alone.
  CFile other = At("res");
  EXPECT_EQ(other.OpenFork(kResourceFork, fsRdWrPerm, false), -1);
}

TEST_F(FileTest, FinderInformationIsKeptBigEndianInAnAttribute) {
  if (!KeepsAttributes()) GTEST_SKIP() << "no extended attributes here";
  Write("doc", "");
  const CFile file = At("doc");
  EXPECT_EQ(file.GetFileType(), kUnknown);
  EXPECT_EQ(file.GetFileCreator(), kUnknown);
  EXPECT_EQ(file.SetFileCreatorAndType(kCreator, kType), noErr);
  EXPECT_EQ(file.GetFileType(), kType);
  EXPECT_EQ(file.GetFileCreator(), kCreator);
  unsigned char bytes[16] = {};
  ASSERT_EQ(getxattr(Path("doc").c_str(), "user.mac.finderinfo", bytes, sizeof bytes), 16);
  // Type comes before creator, each with its highest byte first, so 0x54455854 and 0x51564F52 read
  // as "TEXTQVOR" on any host.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 8), "TEXTQVOR");
  FileInfo info;
  ASSERT_EQ(file.GetFileInfo(info), noErr);
  info.finderFlags = kIsInvisible;
  EXPECT_EQ(file.SetFileInfo(info), noErr);
  EXPECT_FALSE(file.IsVisible());
  EXPECT_TRUE(At("pending").IsVisible());
  EXPECT_EQ(At("pending").SetFileCreatorAndType(kCreator, kType), fnfErr);
}

TEST_F(FileTest, RenamingWithReplaceNeverLosesTheTargetWhenItFails) {
  Write("target", "kept");
  MakeFolder("folder");
  CFile folder = At("folder");
  // A folder cannot take the place of a file. Deleting the target before trying would lose "kept",
  // so the old item may go only once the rename succeeds.
  EXPECT_NE(folder.Rename(U("target"), true), noErr);
  EXPECT_EQ(Read("target"), "kept");
  Write("source", "new");
  CFile source = At("source");
  EXPECT_EQ(source.Rename(U("target"), false), dupFNErr);
  EXPECT_EQ(source.Rename(U("target"), true), noErr);
  EXPECT_EQ(Read("target"), "new");
  EXPECT_EQ(source.GetFileName(), U("target"));
  EXPECT_FALSE(ExistsOnDisk("source"));
}

TEST_F(FileTest, RenamingAPendingItemOnlyChangesItsName) {
  CFile pending = At("one");
  EXPECT_EQ(pending.Rename(U("two"), false), noErr);
  EXPECT_EQ(pending.GetFileName(), U("two"));
  EXPECT_FALSE(ExistsOnDisk("one"));
}

TEST_F(FileTest, SpecificationsOfExistingAndPendingItems) {
  Write("there", "x");
  FSSpec spec;
  ASSERT_EQ(At("there").GetFSSpec(spec), noErr);
  EXPECT_TRUE(CFile(spec).IsSameFile(At("there")));
  // A specification holds a folder ID and a name, which is enough to describe an item that does
  // not exist yet.
  ASSERT_EQ(At("later").GetFSSpec(spec), noErr);
  const SInt32 folderID = spec.parID;  // a packed field: read, not referred to
  EXPECT_EQ(folderID, static_cast<SInt32>(Folder().GetDirectoryID()));
  const CFile pending(spec);
  EXPECT_TRUE(pending.IsSpecified());
  EXPECT_FALSE(pending.Exists());
  EXPECT_EQ(pending.GetFileName(), U("later"));
  // The name field holds at most 63 bytes, so 100 are refused rather than cut short.
  EXPECT_EQ(At(std::string(100, 'n')).GetFSSpec(spec), bdNamErr);
}

TEST_F(FileTest, QueriesOfAnExistingFile) {
  Write("a.tar.gz", "x");
  const CFile file = At("a.tar.gz");
  EXPECT_EQ(file.GetExtension(), U("gz"));
  EXPECT_EQ(At("plain").GetExtension(), U(""));
  EXPECT_TRUE(file.GetModificationDate().IsValid());
  EXPECT_EQ(file.GetVolRefNum(), Folder().GetVolRefNum());
  EXPECT_EQ(CFile().GetVolRefNum(), -1);
  EXPECT_EQ(At("pending").GetDirectoryID(), 0UL);
  ASSERT_EQ(symlink("a.tar.gz", Path("alias").c_str()), 0);
  EXPECT_TRUE(At("alias").IsAlias());
  EXPECT_FALSE(file.IsAlias());
}

TEST_F(FileTest, TheScopeGuardOpensOnlyWhatWasClosed) {
  CFile file = At("guarded");
  {
    // The item is still pending: a guard that may write creates the file, while the read-only
    // guard at the end of this test does not.
    StOpenDataFile open(file, fsRdWrPerm);
    EXPECT_TRUE(file.IsForkOpen(kDataFork));
  }
  EXPECT_TRUE(ExistsOnDisk("guarded"));
  EXPECT_FALSE(file.IsForkOpen(kDataFork));
  // Opened before the guard, this fork is not the guard's to close, so it must still be open after
  // the inner scope.
  file.OpenFork(kDataFork, fsRdPerm, false);
  { StOpenDataFile open(file, fsRdPerm); }
  EXPECT_TRUE(file.IsForkOpen(kDataFork));
  CFile missing = At("not-made");
  { StOpenDataFile open(missing, fsRdPerm); }
  EXPECT_FALSE(ExistsOnDisk("not-made"));
}

}  // namespace
