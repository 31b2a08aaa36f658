// The editable copies in the preferences folder and the write right on
// the data folders: what is copied, when, and that a copy is never left
// half-written under its final name; rights are added for the owner only.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "CMacFilePath.h"
#include "CQuorvinGame.h"
#include "alert_capture.h"
#include "shell_test_support.h"
#include "window_test_support.h"

namespace {

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class DataFilesTest : public wstest::WindowSystemTest {
 protected:
  // The game's maps installed, as the toolbox step installs them.
  void SetUp() override {
    WindowSystemTest::SetUp();
    CMacGame::FileMap files, folders;
    if (game_.GetFileMappings(files)) CMacFilePath::SetFileMappings(files);
    if (game_.GetDirectoryMappings(folders)) CMacFilePath::SetDirectoryMappings(folders);
  }
  std::filesystem::path Copy(const std::string& relative) const { return fixture_.Preferences() / relative; }
  // The ':'-form path the game's Windows-style name reaches.
  static std::string Translated(const char* windowsPath) {
    const CString path(windowsPath);
    return CMacFilePath(path, CMacFilePath::kConvertPath).TranslatePath(path).GetUTF8();
  }

  shelltest::ShellFixture fixture_;
  CQuorvinGame game_;
};

TEST_F(DataFilesTest, TheIniIsCopiedOnceAndTheGameOpensTheCopy) {
  fixture_.WriteData("fr_qv.ini", "[language]\nNLA=ENGMESS\n");
  EXPECT_EQ(game_.CopyRequiredDataFilesToPrefs(), 0);
  EXPECT_EQ(Read(Copy("Utilisateurs/fr_qv.ini")), "[language]\nNLA=ENGMESS\n");
  EXPECT_FALSE(std::filesystem::exists(Copy("Utilisateurs/fr_qv.ini.partial")));
  // The game's name of the file now maps to the copy's name.
  EXPECT_TRUE(Translated("fr_qv.ini").ends_with(":Utilisateurs:fr_qv.ini")) << Translated("fr_qv.ini");

  // The user's edits survive the next start.
  std::ofstream(Copy("Utilisateurs/fr_qv.ini")) << "[language]\nNLA=MINE\n";
  fixture_.WriteData("fr_qv.ini", "[language]\nNLA=SHIPPED\n");
  game_.CopyRequiredDataFilesToPrefs();
  EXPECT_EQ(Read(Copy("Utilisateurs/fr_qv.ini")), "[language]\nNLA=MINE\n");
}

TEST_F(DataFilesTest, AnInterruptedCopyIsRedoneAtTheNextStart) {
  fixture_.WriteData("fr_qv.ini", "[language]\nNLA=ENGMESS\n");
  std::filesystem::create_directories(Copy("Utilisateurs"));
  std::ofstream(Copy("Utilisateurs/fr_qv.ini.partial")) << "[lang";  // a copy cut short
  game_.CopyRequiredDataFilesToPrefs();
  EXPECT_EQ(Read(Copy("Utilisateurs/fr_qv.ini")), "[language]\nNLA=ENGMESS\n");
  EXPECT_FALSE(std::filesystem::exists(Copy("Utilisateurs/fr_qv.ini.partial")));
}

TEST_F(DataFilesTest, AMissingShippedFileIsNeitherCopiedNorMapped) {
  EXPECT_EQ(game_.CopyRequiredDataFilesToPrefs(), 0);
  EXPECT_FALSE(std::filesystem::exists(Copy("Utilisateurs/fr_qv.ini")));
  EXPECT_FALSE(Translated("fr_qv.ini").ends_with(":Utilisateurs:fr_qv.ini"));
}

TEST_F(DataFilesTest, AReadOnlyDatabaseFolderGetsTheOwnersWriteRightOnly) {
  fixture_.WriteData("Quorvin/Base de données/QVXKDBase.dbg", "games");
  const std::filesystem::path folder = fixture_.Data() / "Quorvin" / "Base de données";
  const std::filesystem::path file = folder / "QVXKDBase.dbg";
  chmod(file.c_str(), 0444);
  chmod(folder.c_str(), 0555);
  if (access(file.c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights that ignore the file modes";
  std::vector<std::string> texts = shelltest::TextsOfTheAlertOf([&] { EXPECT_EQ(game_.ChangePermissionsOfDataFiles(), 0); });
  ASSERT_FALSE(texts.empty());  // the user was asked first
  struct stat status {};
  ASSERT_EQ(stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);  // the group and others keep their rights
  ASSERT_EQ(stat(folder.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0755u);
  // Writable now: no question the next time.
  alerttest::AlertScript none({[](WindowRef) { ADD_FAILURE() << "an alert was shown"; }});
  EXPECT_EQ(game_.ChangePermissionsOfDataFiles(), 0);
}

TEST_F(DataFilesTest, NoPermissionsCheckSkipsTheStep) {
  fixture_.WriteData("Quorvin/Base de données/QVXKDBase.dbg", "games");
  const std::filesystem::path folder = fixture_.Data() / "Quorvin" / "Base de données";
  chmod(folder.c_str(), 0555);
  shelltest::ShellFixture::SetCommandLine("-nopermischeck");
  game_.InitialiseCommandLine();
  alerttest::AlertScript none({[](WindowRef) { ADD_FAILURE() << "an alert was shown"; }});
  EXPECT_EQ(game_.ChangePermissionsOfDataFiles(), 0);
  chmod(folder.c_str(), 0755);
}

}  // namespace
