// The game's path and data-file maps, and the path translation they make.
#include <filesystem>
#include <fstream>

#include "CFileUtilities.h"
#include "CMacFilePath.h"
#include "CQuorvinGame.h"
#include "shell_test_support.h"

namespace {

// Asks the game for its file, folder, editable-file and permission maps and checks their rows as
// UTF-8 text. The last test installs the file and folder maps in CMacFilePath and sends backslash
// paths through it, so it shows how the rows checked singly before combine into one translated
// path. The fixture supplies the data and preference folders that the expected paths are built
// from.
std::string Utf8(const CString& text) { return text.GetUTF8(); }

class MapsTest : public ::testing::Test {
 protected:
  shelltest::ShellFixture fixture_;
  CQuorvinGame game_;
};

TEST_F(MapsTest, TheFileMapRenamesLongLessonNamesAndRedirectsTheDrillFiles) {
  CMacGame::FileMap map;
  ASSERT_TRUE(game_.GetFileMappings(map));
  ASSERT_EQ(map.size(), 6u);
  EXPECT_EQ(Utf8(map[CString("drills.REC")]), "MacTempData:Drills.rec");  // keys ignore case
  EXPECT_EQ(Utf8(map[CString("Puzzle.drill")]), "MacTempData:Puzzle.drill");
  std::vector<std::pair<unsigned long, unsigned long>> lengths;
  for (const auto& [key, value] : map) {
    // The suffix has seven characters, hence Right(7). It leaves out the two drill rows, so four
    // of the six rows are measured.
    if (key.Right(7) != CString(".qvgame")) continue;
    lengths.emplace_back(key.GetLength(), value.GetLength());
  }
  // In case-insensitive key order: lessons 1, 12, 2, 9.
  EXPECT_EQ(lengths, (std::vector<std::pair<unsigned long, unsigned long>>{{68, 63}, {64, 61}, {67, 63}, {70, 62}}));
}

TEST_F(MapsTest, TheDirectoryMapMakesThePreferenceFoldersAndSendsAliasesByName) {
  // Items beside the application: a linked folder named "sounds", a linked
  // folder of another name, a plain folder and a link to the data folder.
  const std::filesystem::path beside = CFileUtilities::GetApplicationFile().GetParent().GetFullPath(kCFURLPOSIXPathStyle).GetUTF8();
  const std::string tag = std::to_string(getpid());
  const std::filesystem::path soundsTarget = fixture_.Root() / "sounds";
  const std::filesystem::path musicTarget = fixture_.Root() / ("Music" + tag);
  std::filesystem::create_directories(soundsTarget);
  std::filesystem::create_directories(musicTarget);
  // The links are named differently from their targets. The row looked up further down is "Music"
  // plus the number, which shows that the key comes from the target's name and not from the
  // link's.
  const std::filesystem::path soundsLink = beside / ("SoundsLink" + tag), musicLink = beside / ("MusicLink" + tag);
  std::filesystem::create_directory_symlink(soundsTarget, soundsLink);
  std::filesystem::create_directory_symlink(musicTarget, musicLink);
  CMacGame::FileMap map;
  const bool supplied = game_.GetDirectoryMappings(map);
  // The links go before the first ASSERT, which would leave the test early on failure and let them
  // stay beside the application.
  std::filesystem::remove(soundsLink);
  std::filesystem::remove(musicLink);
  ASSERT_TRUE(supplied);

  const std::string preferences = Utf8(shelltest::ShellFixture::HfsPath(fixture_.Preferences()));  // ends with ':'
  EXPECT_EQ(Utf8(map[CString("Quorvin:MacTempData")]), preferences + "Data:");
  EXPECT_EQ(Utf8(map[CString("Sounds")]), preferences + "Sounds:");  // not the linked "sounds"
  EXPECT_EQ(Utf8(map[CString("Utilisateurs")]), preferences + "Utilisateurs:");
  EXPECT_EQ(Utf8(map[CString("Quorvin:Utilisateurs")]), preferences + "Utilisateurs:");
  EXPECT_EQ(Utf8(map[CString("Quorvin:Personnalités", -1, kCFStringEncodingUTF8)]), preferences + "Personnalités:");
  EXPECT_EQ(Utf8(map[CString(("Music" + tag).c_str())]), Utf8(shelltest::ShellFixture::HfsPath(musicTarget)));
  for (const char* folder : {"Data", "Sounds", "Utilisateurs", "Personnalités"}) {
    EXPECT_TRUE(std::filesystem::is_directory(fixture_.Preferences() / folder)) << folder;  // named in UTF-8
  }
}

TEST_F(MapsTest, TheEditableMapHasTheIniFileAndOneRowPerShippedPersonality) {
  // The 156 personalities and the ini file give the 157 rows expected below; the text file in the
  // same folder must not add one.
  for (int n = 0; n < 156; ++n) fixture_.WriteData("Quorvin/Personnalités/Joueur " + std::to_string(n) + ".QVP", "p");
  fixture_.WriteData("Quorvin/Personnalités/Lisez-moi.txt", "not a personality");
  CMacGame::FileMap map;
  ASSERT_TRUE(game_.GetEditableDataFilesMap(map));
  EXPECT_EQ(map.size(), 157u);
  EXPECT_EQ(Utf8(map[CString("fr_qv.ini")]), "Utilisateurs:fr_qv.ini");
  EXPECT_EQ(Utf8(map[CString("Quorvin:Personnalités:Joueur 7.QVP", -1, kCFStringEncodingUTF8)]),
            "Personnalités:Joueur 7.QVP");
  CMacGame::FileMap permissions;
  ASSERT_TRUE(game_.GetChangePermissionsFilesMap(permissions));
  ASSERT_EQ(permissions.size(), 1u);
  EXPECT_EQ(Utf8(permissions.begin()->first), "Quorvin:Base de données");
  EXPECT_EQ(Utf8(permissions.begin()->second), "777");
}

TEST_F(MapsTest, InstalledMapsTranslateTheGamesPaths) {
  CMacGame::FileMap files, folders;
  // Both maps are installed through static calls, with no path object involved, and have to be in
  // place before the first translation.
  game_.GetFileMappings(files);
  game_.GetDirectoryMappings(folders);
  CMacFilePath::SetFileMappings(files);
  CMacFilePath::SetDirectoryMappings(folders);
  const std::string data = Utf8(CMacFilePath::GetCurrentDir());
  // The game's own folder is the data folder, as the toolbox step maps it.
  CMacFilePath::SetAppFolderMapping(shelltest::ShellFixture::HfsPath(fixture_.Root() / "Quorvin.app"), CString(data.c_str(), -1, kCFStringEncodingUTF8));
  const std::string preferences = Utf8(shelltest::ShellFixture::HfsPath(fixture_.Preferences()));
  // The same text goes in twice: once to build a converted path object and once as the path that
  // the object translates.
  auto translate = [](const char* path) {
    return Utf8(CMacFilePath(CString(path, -1, kCFStringEncodingUTF8), CMacFilePath::kConvertPath).TranslatePath(
        CString(path, -1, kCFStringEncodingUTF8)));
  };
  // Both maps act here. The folder Quorvin:MacTempData becomes the preferences' Data folder and
  // the file name becomes MacTempData:Drills.rec, so the joined result has MacTempData below Data.
  EXPECT_EQ(translate("Quorvin\\MacTempData\\DRILLS.rec"), preferences + "Data:MacTempData:Drills.rec");
  // Only the mapped front of the path is replaced; the subfolder Ada and the file name follow
  // unchanged.
  EXPECT_EQ(translate("Quorvin\\Utilisateurs\\Ada\\profil.ini"), preferences + "Utilisateurs:Ada:profil.ini");
  EXPECT_EQ(translate("Quorvin\\Personnalités\\Tal.QVP"), preferences + "Personnalités:Tal.QVP");
  EXPECT_EQ(translate("Quorvin\\Livres\\court.obk"), data + ":Quorvin:Livres:court.obk");  // not in a map
  // A long name not in the map passes through unchanged.
  const std::string longName(40, 'x');
  EXPECT_EQ(translate(("Quorvin\\" + longName + ".qvg").c_str()), data + ":Quorvin:" + longName + ".qvg");
}

}  // namespace
