// The File Manager over POSIX files: references by path, names, forks,
// listings and exchanges.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Files.h"
#include "fifo_test_support.h"

namespace {

// Gives each test an empty temporary folder of its own, known both as a path in root_ and as a
// reference in folder_. Tests can so act through one and check through the other.
class FileManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "fm-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters, so it needs a string that can be
    // changed.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // Resolves symbolic links on the way, so root_ names the real folder.
    root_ = std::filesystem::canonical(pattern).string();
    CFStringRef path = CFStringCreateWithCString(root_.c_str(), kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, true);
    ASSERT_TRUE(CFURLGetFSRef(url, &folder_));
    // Both objects come from Create functions and are owned here. The reference has been filled in
    // by now and does not need them.
    CFRelease(url);
    CFRelease(path);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // The length counts UTF-16 units without the closing zero, as the call takes a counted name.
  OSErr Child(const char16_t* name, FSRef* ref) {
    return FSMakeFSRefUnicode(&folder_, std::char_traits<char16_t>::length(name),
                              reinterpret_cast<const UniChar*>(name), 0, ref);
  }
  OSErr Create(const char16_t* name, FSRef* ref) {
    return FSCreateFileUnicode(&folder_, std::char_traits<char16_t>::length(name),
                               reinterpret_cast<const UniChar*>(name), kFSCatInfoNone, nullptr, ref, nullptr);
  }

  std::string root_;
  FSRef folder_;
};

TEST_F(FileManagerTest, NamesThatAreNotNames) {
  FSRef ref;
  // A POSIX path would take ".." and "." for the parent and the folder itself. As names of
  // children they are refused, with an error different from that of a name that is only missing.
  EXPECT_EQ(Child(u"..", &ref), bdNamErr);
  EXPECT_EQ(Child(u".", &ref), bdNamErr);
  EXPECT_EQ(Child(u"", &ref), bdNamErr);
  EXPECT_EQ(Child(u"missing", &ref), fnfErr);
  FSRef zero{};
  EXPECT_EQ(FSGetCatalogInfo(&zero, kFSCatInfoNone, nullptr, nullptr, nullptr, nullptr), errFSBadFSRef);
}

TEST_F(FileManagerTest, ReferencesFollowPathsAndCompareEqual) {
  FSRef created;
  FSRef found;
  ASSERT_EQ(Create(u"f", &created), noErr);
  // The reference is optional, so the null is accepted and the failure comes from the name already
  // being taken.
  EXPECT_EQ(Create(u"f", nullptr), dupFNErr);
  ASSERT_EQ(Child(u"f", &found), noErr);
  EXPECT_EQ(FSCompareFSRefs(&created, &found), noErr);
  EXPECT_EQ(FSCompareFSRefs(&created, &folder_), errFSRefsDifferent);
  FSRef parent;
  FSCatalogInfo info{};
  ASSERT_EQ(FSGetCatalogInfo(&created, kFSCatInfoNodeFlags | kFSCatInfoParentDirID, &info, nullptr, nullptr, &parent),
            noErr);
  EXPECT_EQ(FSCompareFSRefs(&parent, &folder_), noErr);
  EXPECT_EQ(info.nodeFlags & kFSNodeIsDirectoryMask, 0);
  FSCatalogInfo folderInfo{};
  FSGetCatalogInfo(&folder_, kFSCatInfoNodeID, &folderInfo, nullptr, nullptr, nullptr);
  // The two IDs come from separate calls, one on the file and one on the folder, and must agree.
  EXPECT_EQ(info.parentDirID, folderInfo.nodeID);
}

TEST_F(FileManagerTest, ForksReadAndWriteAtTheirMarks) {
  FSRef file;
  ASSERT_EQ(Create(u"data", &file), noErr);
  FSIORefNum fork = 0;
  // An empty fork name asks for the data fork.
  ASSERT_EQ(FSOpenFork(&file, 0, nullptr, fsRdWrPerm, &fork), noErr);
  ByteCount done = 0;
  EXPECT_EQ(FSWriteFork(fork, fsFromStart, 0, 5, "hello", &done), noErr);
  char buffer[8] = {};
  // Eight bytes are asked for from offset 1, but only four are left. The call reports the end of
  // the file and still delivers "ello" with a count of 4, so the count matters even on this error.
  EXPECT_EQ(FSReadFork(fork, fsFromStart, 1, 8, buffer, &done), eofErr);
  EXPECT_EQ(std::string(buffer, done), "ello");
  EXPECT_EQ(FSSetForkPosition(fork, fsFromStart, -1), posErr);
  // A mark past the end is refused and does not make the file longer.
  EXPECT_EQ(FSSetForkPosition(fork, fsFromLEOF, 3), eofErr);
  SInt64 position = 0;
  FSGetForkPosition(fork, &position);
  // The read stopped at the end of the five bytes, and the two refused moves left the mark there.
  EXPECT_EQ(position, 5);
  EXPECT_EQ(FSCloseFork(fork), noErr);
  EXPECT_EQ(FSCloseFork(fork), rfNumErr);
  EXPECT_EQ(FSOpenFork(&folder_, 0, nullptr, fsRdPerm, &fork), notAFileErr);
}

// A named pipe has no data fork: opening it fails at once instead of
// waiting for a writer.
TEST_F(FileManagerTest, APipeIsNoFileAndIsRefusedWithoutWaiting) {
  ASSERT_TRUE(fifotest::MakeFifo(root_ + "/pipe"));
  FSRef pipe;
  ASSERT_EQ(Child(u"pipe", &pipe), noErr);
  // Made before the first open. A call that waits for a writer is freed after the deadline, and
  // the check at the end then fails the test instead of letting it hang.
  fifotest::StuckReaderGuard guard(root_ + "/pipe");
  for (SInt8 permission : {fsRdPerm, fsCurPerm, fsRdWrPerm}) {
    FSIORefNum fork = 0;
    EXPECT_EQ(FSOpenFork(&pipe, 0, nullptr, permission, &fork), notAFileErr) << int(permission);
    // A refused open leaves the reference number as it was.
    EXPECT_EQ(fork, 0);
  }
  EXPECT_FALSE(guard.WasStuck());
}

TEST_F(FileManagerTest, ListingsExchangesAndRenames) {
  FSRef a;
  FSRef b;
  // Made in the reverse of the order expected from the listing, where 'A' must come first.
  ASSERT_EQ(Create(u"b", &b), noErr);
  ASSERT_EQ(Create(u"A", &a), noErr);
  // The stream is a temporary, so the text is written out and the file closed by the end of this
  // statement.
  std::ofstream(root_ + "/A") << "first";
  FSIterator iterator = nullptr;
  ASSERT_EQ(FSOpenIterator(&folder_, kFSIterateFlat, &iterator), noErr);
  HFSUniStr255 names[4];
  ItemCount count = 0;
  // There is room for four and only two exist, so the end is reported together with the last
  // items. A caller has to use the count before it acts on the error.
  EXPECT_EQ(FSGetCatalogInfoBulk(iterator, 4, &count, nullptr, kFSCatInfoNone, nullptr, nullptr, nullptr, names),
            errFSNoMoreItems);
  ASSERT_EQ(count, 2U);
  EXPECT_EQ(names[0].unicode[0], u'A');
  FSCloseIterator(iterator);
  // Swaps the contents while both names stay, so "first" is now found under b. The reference a
  // still stands for the file named A, as the renames below show.
  ASSERT_EQ(FSExchangeObjects(&a, &b), noErr);
  std::ifstream in(root_ + "/b");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "first");
  const UniChar name[] = {u'b'};
  EXPECT_EQ(FSRenameUnicode(&a, 1, name, 0, nullptr), dupFNErr);
  // The plain rename refused the name because it was taken. This one puts the file in the place of
  // b, and A is gone afterwards.
  EXPECT_EQ(HostFSRenameUnicodeReplacing(&a, 1, name, 0, nullptr), noErr);
  EXPECT_FALSE(std::filesystem::exists(root_ + "/A"));
}

// A rename that replaces takes the place of a regular file only: a pipe, a
// device (through a link) or a folder under the name stays, and so does the
// file that was to replace it.
TEST_F(FileManagerTest, AReplacingRenameLeavesWhatIsNoRegularFile) {
  ASSERT_TRUE(fifotest::MakeFifo(root_ + "/pipe"));
  ASSERT_TRUE(fifotest::MakeDeviceLink(root_ + "/device"));
  std::filesystem::create_directory(root_ + "/folder");
  FSRef written;
  ASSERT_EQ(Create(u"written", &written), noErr);
  // Three kinds of thing that are not regular files, and the same error for each. The name stays
  // taken and the source must still exist for the next round.
  for (const char16_t* name : {u"pipe", u"device", u"folder"}) {
    EXPECT_EQ(HostFSRenameUnicodeReplacing(&written, std::char_traits<char16_t>::length(name),
                                           reinterpret_cast<const UniChar*>(name), 0, nullptr),
              notAFileErr);
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(root_ + "/written"));
  EXPECT_EQ(std::filesystem::status(root_ + "/pipe").type(), std::filesystem::file_type::fifo);
  EXPECT_TRUE(std::filesystem::is_symlink(root_ + "/device"));
  // status follows the link and sees the device behind it, while is_symlink looks at the link
  // itself. Together they show that neither was replaced.
  EXPECT_EQ(std::filesystem::status(root_ + "/device").type(), std::filesystem::file_type::character);
  EXPECT_TRUE(std::filesystem::is_directory(root_ + "/folder"));
}

}  // namespace
