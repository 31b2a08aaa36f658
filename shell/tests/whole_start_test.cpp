// The game's whole start over the data folder the build lays out, up to
// the modules the game needs, which the build does not make.
#include "CMacFilePath.h"
#include "CQuorvinGame.h"
#include "alert_capture.h"
#include "shell_test_support.h"
#include "window_test_support.h"

namespace {

class WholeStartTest : public wstest::WindowSystemTest {
 protected:
  shelltest::ShellFixture fixture_;
};

TEST_F(WholeStartTest, TheStartReachesTheGamesModulesAndNamesTheFirstMissingOne) {
  CQuorvinGame game;
  int result = -1;
  testing::internal::CaptureStderr();
  const std::vector<std::string> texts = shelltest::TextsOfTheAlertOf([&] { result = game.Run(); });
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, 0);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], "Le fichier « ChessSnd.dll » est introuvable.");
  EXPECT_EQ(game.GetMissingModule(), CString("ChessSnd.dll"));

  // The data folder is the current folder and the maps are installed.
  const CString data = shelltest::ShellFixture::HfsPath(std::filesystem::canonical(QUORVIN_SHELL_DATA));
  EXPECT_EQ(CMacFilePath::GetCurrentDir() + CString(":"), data);
  const std::string preferences = shelltest::ShellFixture::HfsPath(fixture_.Preferences()).GetUTF8();
  const CString path("Quorvin\\Utilisateurs\\Ada\\profil.ini");
  EXPECT_EQ(std::string(CMacFilePath(path, CMacFilePath::kConvertPath).TranslatePath(path).GetUTF8()),
            preferences + "Utilisateurs:Ada:profil.ini");
  // The defaults file was merged and the registry holds the first-run values.
  EXPECT_EQ(Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, shelltest::kGameKey, "Language"), 1u);
  EXPECT_TRUE(Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, shelltest::kGameKey, "PauseOnSuspend"));
  EXPECT_EQ(game.GetRegionResFile(), -1);  // closed by the terminate steps
}

}  // namespace
