// The shell's numbered error alerts over the application's own resources,
// and the self-test of both error tables at start.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "CQuorvinGame.h"
#include "alert_capture.h"
#include "golden_picture.h"
#include "shell_test_support.h"
#include "WindowSystem.h"
#include "window_test_support.h"

namespace {

// The game is built inside each test and not here, because the second test has to set the command
// line before it.
class ErrorDialogsTest : public wstest::WindowSystemTest {
 protected:
  shelltest::ShellFixture fixture_;
};

TEST_F(ErrorDialogsTest, NumbersPickTheShellsTableOrTheGamesAndFillTheirPlaceholders) {
  CQuorvinGame game;
  // The call blocks until its alert is answered, so the helper runs it, collects the texts and
  // returns them afterwards; the result of 1 is checked inside the action.
  std::vector<std::string> texts = shelltest::TextsOfTheAlertOf(
      [&] { EXPECT_EQ(game.DoErrorDialog(25, CString("Rapport Quorvin"), CString()), 1); });
  EXPECT_EQ(texts, (std::vector<std::string>{"Un rapport nommé « Rapport Quorvin » existe déjà.", "Voulez-vous le remplacer ?"}));
  texts = shelltest::TextsOfTheAlertOf([&] { EXPECT_EQ(game.DoErrorDialog(5, CString(), CString()), 1); });
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), "Le fichier de préférences est illisible.");
  // Numbers above 999 use the game's table, which this game does not have.
  alerttest::AlertScript none({[](WindowRef) { ADD_FAILURE() << "an alert was shown"; }});
  // Neither number has an entry: 1005 goes to the missing table, and 35 lies one past the 34
  // entries the next test counts. Both calls return 0, and an alert would fail the test through
  // the script.
  EXPECT_EQ(game.DoErrorDialog(1005, CString(), CString()), 0);
  EXPECT_EQ(game.DoErrorDialog(35, CString(), CString()), 0);
}

TEST_F(ErrorDialogsTest, TheTestSwitchShowsEveryAlertOnceAndEntrySevenAsDrawnBefore) {
  shelltest::ShellFixture::SetCommandLine("-testdialogs");
  CQuorvinGame game;
  game.InitialiseCommandLine();
  std::vector<std::string> firstTexts;
  std::vector<std::uint32_t> seventh;
  int width = 0, height = 0;
  std::vector<alerttest::AlertScript::Action> actions;
  for (int entry = 1; entry <= 34; ++entry) {
    // The entry number is captured by value, since each action runs long after the loop has moved
    // on. Texts and pixels are taken before Return closes the alert.
    actions.push_back([&, entry](WindowRef alert) {
      if (entry == 1) firstTexts = alerttest::StaticTexts(alert);
      if (entry == 7) seventh = wshost::WindowPixels(alert, &width, &height);
      // When this variable names a folder, the alert is also saved there as a picture.
      const char* out = std::getenv("QUORVIN_GOLDEN_OUT");
      if (entry == 7 && out != nullptr) {
        EXPECT_EQ(wshost::SaveWindowPng(alert, std::string(out) + "/alert_7.png"), 0);
      }
      alerttest::PressKey(alerttest::kKeyReturn);
    });
  }
  {
    alerttest::AlertScript script(actions);
    ASSERT_EQ(game.InitialiseRegion(), 0);
    // Fewer than 34 would mean that an entry was passed over.
    EXPECT_EQ(script.ActionsRun(), 34u);
  }
  ASSERT_FALSE(firstTexts.empty());
  EXPECT_EQ(firstTexts[0], "Le fichier « <<MAJOR 1>> » est introuvable.");

  EXPECT_TRUE(shelltest::MatchesGoldenPng(seventh, width, height, std::string(QUORVIN_SHELL_FIXTURES) + "/alert_7.png"));
}

}  // namespace
