// The editable copies in the preferences folder and the write right on
// the data folders: what is copied, when, and that a copy is never left
// half-written under its final name; rights are added for the owner only.
#include <sys/stat.h>
#include <sys/wait.h>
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

// What the permission step did to a read-only database folder.
struct PermissionOutcome {
  int result = -1;
  bool askedFirst = false;
  unsigned fileMode = 0;
  unsigned folderMode = 0;
  bool askedAgain = true;
};

// The user no one else is: file modes bind it, as they bind every user
// but the super-user.
constexpr uid_t kUnprivilegedUser = 65534;

class PermissionStepTest : public DataFilesTest {
 protected:
  PermissionOutcome RunTwice(const std::filesystem::path& file, const std::filesystem::path& folder) {
    PermissionOutcome outcome;
    const std::vector<std::string> texts =
        shelltest::TextsOfTheAlertOf([&] { outcome.result = game_.ChangePermissionsOfDataFiles(); });
    outcome.askedFirst = !texts.empty();
    struct stat status {};
    if (stat(file.c_str(), &status) == 0) outcome.fileMode = status.st_mode & 0777;
    if (stat(folder.c_str(), &status) == 0) outcome.folderMode = status.st_mode & 0777;
    alerttest::AlertScript none({[&](WindowRef) {
      outcome.askedAgain = true;
      alerttest::PressKey(alerttest::kKeyReturn);
    }});
    outcome.askedAgain = false;
    game_.ChangePermissionsOfDataFiles();
    return outcome;
  }
  // The super-user ignores file modes: the step then runs in a child
  // process that has become an ordinary user owning the data folder.
  PermissionOutcome RunTwiceAsAnOrdinaryUser(const std::filesystem::path& file, const std::filesystem::path& folder) {
    if (geteuid() != 0) return RunTwice(file, folder);
    chmod(fixture_.Root().c_str(), 0711);
    for (const auto& item : std::filesystem::recursive_directory_iterator(fixture_.Data())) {
      lchown(item.path().c_str(), kUnprivilegedUser, kUnprivilegedUser);
    }
    lchown(fixture_.Data().c_str(), kUnprivilegedUser, kUnprivilegedUser);
    int channel[2];
    if (pipe(channel) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
      close(channel[0]);
      PermissionOutcome outcome;
      if (setresgid(kUnprivilegedUser, kUnprivilegedUser, kUnprivilegedUser) == 0 &&
          setresuid(kUnprivilegedUser, kUnprivilegedUser, kUnprivilegedUser) == 0 && access(file.c_str(), W_OK) != 0) {
        outcome = RunTwice(file, folder);
      }
      [[maybe_unused]] const ssize_t written = write(channel[1], &outcome, sizeof outcome);
      _exit(0);
    }
    close(channel[1]);
    PermissionOutcome outcome;
    if (child < 0 || read(channel[0], &outcome, sizeof outcome) != sizeof outcome) outcome = {};
    close(channel[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return outcome;
  }
};

TEST_F(PermissionStepTest, AReadOnlyDatabaseFolderGetsTheOwnersWriteRightOnly) {
  fixture_.WriteData("Quorvin/Base de données/QVXKDBase.dbg", "games");
  const std::filesystem::path folder = fixture_.Data() / "Quorvin" / "Base de données";
  const std::filesystem::path file = folder / "QVXKDBase.dbg";
  chmod(file.c_str(), 0444);
  chmod(folder.c_str(), 0555);
  if (geteuid() != 0 && access(file.c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights that ignore file modes";
  const PermissionOutcome outcome = RunTwiceAsAnOrdinaryUser(file, folder);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_TRUE(outcome.askedFirst);     // the user was asked first
  EXPECT_EQ(outcome.fileMode, 0644u);  // the group and others keep their rights
  EXPECT_EQ(outcome.folderMode, 0755u);
  EXPECT_FALSE(outcome.askedAgain);  // writable now: no question the next time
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
