// Windows path translation, on tables of Windows paths and their HFS
// results.
#include "CMacFilePath.h"
#include "file_test_support.h"

using filetest::U;

namespace {

// `name` labels a failure. The members are bare pointers, so the strings behind them must live
// until the check is done.
struct TranslationCase {
  const char* name;
  const char* windowsPath;
  const char* expected;
};

// The mapping tables, prefix lists and current folder are static in CMacFilePath, so they are
// cleared before and after each test. Expected results build on the current folder "Macintosh
// HD:Game", which no test creates.
class MacFilePathTest : public filetest::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    CMacFilePath::ResetTables();
    CMacFilePath::SetCurrentDir(U("Macintosh HD:Game"), true);
  }
  void TearDown() override {
    CMacFilePath::ResetTables();
    ScratchTest::TearDown();
  }

  static void ExpectTranslations(std::initializer_list<TranslationCase> cases) {
    for (const TranslationCase& test : cases) {
      SCOPED_TRACE(test.name);
      // The path object is a temporary, but it lives to the end of this comparison, so the
      // returned text can still be read.
      EXPECT_STREQ(CMacFilePath(U(test.windowsPath), CMacFilePath::kConvertPath).GetMacPath(), test.expected);
    }
  }
};

TEST_F(MacFilePathTest, WithoutConversionThePathStays) {
  EXPECT_EQ(CMacFilePath(U("Data\\x.dat"), CMacFilePath::kDontConvertPath).GetPath(), U("Data\\x.dat"));
  // kLibraryDefault leaves the choice to a library-wide switch, which is off after ResetTables.
  // The same call converts once the switch is turned on below.
  EXPECT_EQ(CMacFilePath(U("Data\\x.dat"), CMacFilePath::kLibraryDefault).GetPath(), U("Data\\x.dat"));
  CMacFilePath::SetLibraryConvertsPaths(true);
  EXPECT_EQ(CMacFilePath(U("Data\\x.dat"), CMacFilePath::kLibraryDefault).GetPath(), U("Macintosh HD:Game:Data:x.dat"));
  // Empty stays empty even with conversion; the current folder is not put in front.
  EXPECT_EQ(CMacFilePath(U(""), CMacFilePath::kConvertPath).GetPath(), U(""));
}

TEST_F(MacFilePathTest, PathsWithoutAbsolutePrefixes) {
  // With no prefixes listed, a path is absolute if its first component is a mounted volume. One
  // with colons and no slash or backslash passes unchanged as a Mac path. Others go under the
  // current folder: "..\x" becomes "Macintosh HD:Game:..:x", and the parent step removes Game to
  // leave "Macintosh HD:x".
  ExpectTranslations({
      {"volumes folder", "\\Volumes\\Disk\\Games\\x.dat", "Disk:Games:x.dat"},
      {"mounted volume", "Macintosh HD\\x", "Macintosh HD:x"},
      {"mounted volume ignoring case", "macintosh hd/x", "macintosh hd:x"},
      {"unknown first component", "Other\\x", "Macintosh HD:Game:Other:x"},
      {"leading colon", ":Data\\x", "Macintosh HD:Game:Data:x"},
      {"mac path", "HD:Folder:x", "HD:Folder:x"},
      {"relative mac path", ":Data:x", ":Data:x"},
      {"drive letter", "C:\\Games\\x", "Macintosh HD:Game:C:Games:x"},
      {"plain name", "x.dat", "Macintosh HD:Game:x.dat"},
      {"parent inside", "Data\\Sets\\..\\x.dat", "Macintosh HD:Game:Data:x.dat"},
      {"parent of the current folder", "..\\x", "Macintosh HD:x"},
      {"never above the volume", "..\\..\\..\\x", "Macintosh HD:x"},
      {"trailing parent", "Data\\Sets\\..", "Macintosh HD:Game:Data"},
      {"a dot after a separator goes with it", "dir\\.x", "Macintosh HD:Game:dirx"},
      {"a final dot stays", "Data\\.", "Macintosh HD:Game:Data:."},
      {"current folder components", "dir\\.\\x", "Macintosh HD:Game:dir:x"},
      {"dots inside a name", "a\\..b\\c", "Macintosh HD:Game:a:..b:c"},
      {"trailing separator", "Data\\", "Macintosh HD:Game:Data:"},
  });
}

TEST_F(MacFilePathTest, PathsOfAnyLength) {
  std::string longPath;
  for (int i = 0; i < 2000; ++i) longPath += "folder\\";
  longPath += "x";
  const CMacFilePath path(U(longPath.c_str()), CMacFilePath::kConvertPath);
  // Each backslash becomes one colon, so the lengths simply add: 18 for the prefix and 2000 x 7 +
  // 1 for the path, 14019 in all.
  EXPECT_EQ(path.GetPath().GetLength(), std::string("Macintosh HD:Game:").size() + longPath.size());
  EXPECT_EQ(path.GetPath().Right(8), U("folder:x"));
}

// Once a prefix is listed, the list decides and a mounted volume's name no longer makes a path
// absolute, so "Macintosh HD\x" lands under the current folder.
TEST_F(MacFilePathTest, AbsolutePrefixesDecideWhatIsAbsolute) {
  CMacFilePath::AddAbsolutePath(U("Macintosh HD:Game"));
  CMacFilePath::AddAbsolutePath(U("Macintosh HD:Game:"));
  ExpectTranslations({
      {"listed prefix", "Macintosh HD:Game:Data\\x", "Macintosh HD:Game:Data:x"},
      {"listed prefix ignoring case", "macintosh hd:game\\x", "macintosh hd:game:x"},
      {"mac parent path is relative", "::x", "Macintosh HD:x"},
      {"unlisted volume is relative", "Macintosh HD\\x", "Macintosh HD:Game:Macintosh HD:x"},
      {"prefix as a whole component", "Macintosh HD:Gamer\\x", "Macintosh HD:Game:Macintosh HD:Gamer:x"},
  });
  const std::vector<CString> list{U("Macintosh HD:Game:")};
  // The result is the length of the match without the closing colon, 17 and not 18. 0 means no
  // match, as with Gamer, which shares the letters but not the whole component.
  EXPECT_EQ(CMacFilePath::FindPathInList(U("Macintosh HD:Game:x"), list), 17);
  EXPECT_EQ(CMacFilePath::FindPathInList(U("Macintosh HD:Gamer"), list), 0);
}

TEST_F(MacFilePathTest, ShieldedFoldersAreAbsolute) {
  CMacFilePath::AddShieldedFolder(U("Macintosh HD:Data"));
  ExpectTranslations({
      {"shielded prefix", "Macintosh HD:Data\\x\\y", "Macintosh HD:Data:x:y"},
      {"shielded mac path", "Macintosh HD:Data:x", "Macintosh HD:Data:x"},
  });
}

TEST_F(MacFilePathTest, LongLeavesAndEveryLeafWhenAskedGoThroughTheFileMap) {
  // With the four characters of ".dat" the leaves are 31 and 32 units long, one on each side of
  // the limit. Only the longer one goes through the map, though both have an entry.
  const std::string leaf31(27, 'a');
  const std::string leaf32(28, 'b');
  CMacFilePath::FileNameMap map;
  map[U((leaf31 + ".dat").c_str())] = U("short31.dat");
  map[U((leaf32 + ".dat").c_str())] = U("short32.dat");
  map[U("Sound.WAV")] = U("Sounds:sound.wav");
  CMacFilePath::SetFileMappings(map);
  // Names compare without regard to case, so this meets the existing "Sound.WAV" entry, and that
  // entry wins.
  CMacFilePath::AppendToCurrentFileMappings(U("sound.wav"), U("ignored"));
  // The strings joined here are temporaries that last until the call returns, so their pointers
  // hold while the cases run.
  ExpectTranslations({
      {"31 units", (leaf31 + ".dat").c_str(), ("Macintosh HD:Game:" + leaf31 + ".dat").c_str()},
      {"32 units", (leaf32 + ".DAT").c_str(), "Macintosh HD:Game:short32.dat"},
      {"short leaf", "sound.wav", "Macintosh HD:Game:sound.wav"},
  });
  CMacFilePath::SetMapAllFilenames(true);
  // A replacement may contain a colon; it then adds a folder level in place of the leaf.
  ExpectTranslations({{"every leaf", "Data\\SOUND.wav", "Macintosh HD:Game:Data:Sounds:sound.wav"}});
  EXPECT_EQ(CMacFilePath::MapFileName(U("unmapped")), U("unmapped"));
}

// "Data:Sets" must be tried before "Data", or the shorter mapping would catch its paths. A mapping
// covers whole components, so Database is left alone.
TEST_F(MacFilePathTest, FolderMappingsLongestFirstAndWholeComponents) {
  CMacFilePath::FileNameMap folders;
  folders[U("Data")] = U("Macintosh HD:Maps:D:");
  folders[U("Data:Sets")] = U("Macintosh HD:Maps:S:");
  CMacFilePath::SetDirectoryMappings(folders);
  CMacFilePath::SetAppFolderMapping(U("C:Game:"), U("Macintosh HD:Game:"));
  // The closing colon is dropped when the mapping is stored.
  EXPECT_EQ(CMacFilePath::GetAppFolderMapsTo(), U("Macintosh HD:Game"));
  ExpectTranslations({
      {"longer mapping", "Data\\Sets\\x", "Macintosh HD:Maps:S:x"},
      {"shorter mapping", "Data\\y", "Macintosh HD:Maps:D:y"},
      {"mapping ignoring case", "DATA\\y", "Macintosh HD:Maps:D:y"},
      {"the folder itself", "Data", "Macintosh HD:Maps:D:"},
      {"not a longer name", "Database\\y", "Macintosh HD:Game:Database:y"},
      {"already mapped", "Macintosh HD:Maps:D:y", "Macintosh HD:Maps:D:y"},
      {"windows application folder", "C:Game:Data\\z", "Macintosh HD:Game:C:Game:Data:z"},
  });
  // MapDirectoryName rewrites its argument in place. The leading colon is ignored in the match and
  // does not appear in the result.
  CString text = U(":Data:Sets:q");
  EXPECT_TRUE(CMacFilePath::MapDirectoryName(text));
  EXPECT_EQ(text, U("Macintosh HD:Maps:S:q"));
  CString empty = U("");
  // An empty folder name stands for the application folder and counts as mapped.
  EXPECT_TRUE(CMacFilePath::MapDirectoryName(empty));
  EXPECT_EQ(empty, U("Macintosh HD:Game"));
  CString other = U("Elsewhere:x");
  EXPECT_FALSE(CMacFilePath::MapDirectoryName(other));
}

TEST_F(MacFilePathTest, NormalisingPaths) {
  // A doubled colon climbs one level, so "HD:a::b" gives "HD:b". A separator followed by a dot
  // vanishes with it, so "HD:a:.b:.:c" gives "HD:ab:c". With start 3, "HD::" stays whole, as its
  // first colon, at index 2, lies before the start.
  const struct {
    const char* path;
    long start;
    bool trailingColon;
    const char* expected;
  } cases[] = {
      {"HD:a\\b/c", 0, false, "HD:a:b:c"},
      {"HD:a::b", 0, false, "HD:b"},
      {"HD:a:.", 0, false, "HD:a:."},
      {"HD:a:.b:.:c", 0, false, "HD:ab:c"},
      {"HD::", 3, false, "HD::"},
      {"HD:a", 0, true, "HD:a:"},
      {"", 0, true, ":"},
      {":a:..", 0, false, ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.path);
    EXPECT_EQ(CMacFilePath::NormalisePath(U(test.path), test.start, test.trailingColon), U(test.expected));
  }
}

TEST_F(MacFilePathTest, TheCurrentFolderMustExist) {
  EXPECT_TRUE(CMacFilePath::SetCurrentDir(U("."), false));
  EXPECT_EQ(CMacFilePath::GetCurrentDir(), U("Macintosh HD:Game"));
  const CString folder = Folder().GetFullPath(kCFURLHFSPathStyle);
  // A refused change must leave the earlier folder in force, which the next line checks.
  EXPECT_FALSE(CMacFilePath::SetCurrentDir(folder + U("missing"), false));
  EXPECT_EQ(CMacFilePath::GetCurrentDir(), U("Macintosh HD:Game"));
  ASSERT_TRUE(CMacFilePath::SetCurrentDir(folder, false));
  // The scratch folder's path ends in a colon and the stored current folder does not, so one is
  // added to compare them.
  EXPECT_EQ(CMacFilePath::GetCurrentDir() + U(":"), folder);
  Write("Saved Game.sav", "x");
  // A bare name is resolved against the folder just set, so it must find the file written there,
  // with the space in its name kept.
  const CMacFilePath path(U("Saved Game.sav"), CMacFilePath::kConvertPath);
  EXPECT_TRUE(path.GetFile().FileExists());
  EXPECT_EQ(path.GetFilename(), U("Saved Game.sav"));
  FSSpec spec;
  EXPECT_EQ(path.GetFSSpec(&spec), noErr);
  EXPECT_FALSE(path.IsADirectory());
  EXPECT_EQ(CMacFilePath::GetPathEncoding(), static_cast<unsigned long>(kCFStringEncodingUTF8));
}

}  // namespace
