// The shell's settings: the first-run registry, the defaults file, the
// version stamp, the command line built from the registry, versions and
// languages.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CCommandLine.h"
#include "CQuorvinGame.h"
#include "ProgramRunner.h"
#include "VersResource.h"
#include "alert_capture.h"
#include "shell_test_support.h"
#include "window_test_support.h"

namespace {

// Drives the start-up steps of CQuorvinGame one at a time and checks what they leave in the
// registry, the command line and the open language file. The registry is the state the steps
// share: a test stores values through Wyndle, calls a step, then reads the values or the game's
// answers back. Order matters, because a step sees only what was stored before it. Tests work on
// the fixture's own data folder unless they call UseBuiltDataFolder, and steps that show an alert
// run inside TextsOfTheAlertOf, which hands back the alert's texts.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SettingsTest : public wstest::WindowSystemTest {
 protected:
  std::filesystem::path RegistryFile() const { return fixture_.Preferences() / "Preferences Data"; }
  // The game's data folder as the build lays it out.
  static void UseBuiltDataFolder() {
    // Makes the game find the built defaults and language files instead of those a test writes
    // with WriteData.
    CMacFilePath::SetCurrentDir(shelltest::ShellFixture::HfsPath(QUORVIN_SHELL_DATA), false);
  }
  // The result is a copy, so it outlives the temporary CString it is read from.
  std::string GameString(const char* name) const {
    return Wyndle::GetRegistryString(HKEY_CURRENT_USER, shelltest::kGameKey, name).GetUTF8();
  }

  shelltest::ShellFixture fixture_;
};

TEST_F(SettingsTest, TheFirstRunRegistryIsTheGoldenFileAndWellFormed) {
  UseBuiltDataFolder();
  CQuorvinGame game;
  ASSERT_EQ(game.StartInitialiseSelf(), 0);
  ASSERT_EQ(game.InitialisePreferences(), 0);
  ASSERT_EQ(game.InitialiseMouse(), 0);
  // The comparison reads the file, so the values set by the three steps above have to be written
  // out first.
  ASSERT_EQ(RegFlushKey(HKEY_CURRENT_USER), 0);
  const std::string written = ReadFile(RegistryFile());
  EXPECT_EQ(written, ReadFile(std::filesystem::path(QUORVIN_SHELL_FIXTURES) / "first_run_registry.xml")) << written;
  std::string output;
  int status = -1;
  // xmllint with --noout only parses the file and tells by its exit status whether it is well
  // formed. The status starts at -1, so a value that was never filled in cannot pass for success.
  ASSERT_TRUE(processhost::RunAndCapture({"/usr/bin/xmllint", "--noout", RegistryFile().string()}, output, &status));
  EXPECT_EQ(status, 0) << output;
  // No version has been stamped in a first-run registry, which counts as a change.
  EXPECT_TRUE(game.GetVersionChanged());
}

TEST_F(SettingsTest, DefaultsAreMergedWithoutOverwritingTheUsersValues) {
  fixture_.WriteData("Mac/Mac Defaults",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<registry>\n"
                     "<key name=\"HKEY_CURRENT_USER\"><key name=\"Software\"><key name=\"Brevane\"><key name=\"Quorvin\">"
                     "<key name=\"Setup\"><value name=\"Language\" type=\"integer\">1</value>"
                     "<value name=\"GameCommandLine\" type=\"string\">-nocpucheck</value>"
                     "<key name=\"Extra\"><value name=\"Deep\" type=\"integer\">7</value></key></key>"
                     "</key></key></key></key>\n</registry>\n");
  // Stored before the merge and different from the file's 1. A value of 0 still counts as set, so
  // it must survive, while GameCommandLine and the nested Extra key, which the user lacks, are
  // taken from the file.
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, shelltest::kGameKey, "Language", 0);
  CQuorvinGame game;
  ASSERT_EQ(game.InitialisePreferences(), 0);
  EXPECT_EQ(Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, shelltest::kGameKey, "Language"), 0u);
  EXPECT_EQ(GameString("GameCommandLine"), "-nocpucheck");
  EXPECT_EQ(Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, "Software\\Brevane\\Quorvin\\Setup\\Extra", "Deep"), 7u);
  // The shipped file is left as it was.
  EXPECT_TRUE(std::filesystem::exists(fixture_.Data() / "Mac/Mac Defaults"));
}

TEST_F(SettingsTest, AnUnreadableDefaultsFileStopsTheStartAndAMissingOneDoesNot) {
  CQuorvinGame game;
  EXPECT_EQ(game.InitialisePreferences(), 0);  // no defaults file
  // Neither element is closed, so the file exists but cannot be parsed.
  fixture_.WriteData("Mac/Mac Defaults", "<registry><key name=\"x\">");
  EXPECT_NE(game.InitialisePreferences(), 0);
  EXPECT_TRUE(std::filesystem::exists(fixture_.Data() / "Mac/Mac Defaults"));  // not renamed aside
  EXPECT_NE(game.InitialisePreferences(), 0);  // and still stops the next start
}

TEST_F(SettingsTest, TheVersionStampIsWrittenOnlyWhenThePreferencesAreReEvaluated) {
  CQuorvinGame game;
  ASSERT_EQ(game.InitialisePreferences(), 0);
  EXPECT_TRUE(game.GetVersionChanged());
  // InitialisePreferences notices the change but does not record it, so a start that ends before
  // ReEvaluatePrefs would see the version as changed again next time.
  EXPECT_FALSE(Wyndle::HaveRegistryValue(HKEY_CURRENT_USER, shelltest::kGameKey, "GameVersion"));
  game.ReEvaluatePrefs();
  EXPECT_EQ(Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, shelltest::kGameKey, "GameVersion"), 0x01008000u);
  // A second game over the same registry plays the next start; it finds the stamp and reports no
  // change.
  CQuorvinGame next;
  ASSERT_EQ(next.InitialisePreferences(), 0);
  EXPECT_FALSE(next.GetVersionChanged());
}

TEST_F(SettingsTest, TheStoredCommandLineIsUsedOnlyWhileItsFlagIsSet) {
  CQuorvinGame game;
  Wyndle::SetRegistryString(HKEY_CURRENT_USER, shelltest::kGameKey, "GameCommandLine", CString("-grhost  -grport 70"));
  // A reference to the shared default command line, so it shows the effect of both calls below.
  CCommandLine& commandLine = CCommandLine::GetDefaultCommandLine();
  game.InitialiseCommandLine();
  // Without the flag the stored text is ignored and the count stays at 1, the entry before the
  // arguments that are read from index 1 below.
  EXPECT_EQ(commandLine.GetCount(), 1u);
  Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, shelltest::kGameKey, "GameUseCommandLine", true);
  game.InitialiseCommandLine();
  // The stored text has two spaces after -grhost and the result has one: the text is split into
  // arguments and joined again.
  EXPECT_EQ(commandLine.GetArguments(1, -1), CString("-grhost -grport 70"));
}

TEST_F(SettingsTest, AVersionTooOldShowsItsErrorWithTheNeededVersion) {
  CQuorvinGame game;
  // 0x1039 is 10.3.9, below the needed 0x1040, which the alert shows as 10.4. The return value is
  // checked inside the lambda because the helper returns the texts.
  const std::vector<std::string> texts =
      shelltest::TextsOfTheAlertOf([&] { EXPECT_FALSE(game.CheckVersion(0x1039, 0x1040, 3, true)); });
  EXPECT_EQ(texts, (std::vector<std::string>{"Quorvin nécessite une version plus récente de Mac OS X.",
                                             "Version requise : 10.4 ou ultérieure."}));
  // A needed version of 0 asks for nothing, and an equal version is enough.
  EXPECT_TRUE(game.CheckVersion(0x1039, 0, 3, true));
  EXPECT_TRUE(game.CheckVersion(0x1040, 0x1040, 3, true));
}

TEST_F(SettingsTest, LanguagesComeFromTheirListsAndTheLanguageFileIsOpened) {
  CQuorvinGame game;
  EXPECT_EQ(game.GetLanguageName(), CString("System"));
  EXPECT_EQ(game.GetLanguageCode(), CString("1"));  // the default of list 1005
  // Until a language is stored the name is "System" and the code falls back to 1; a stored 0 is a
  // real choice, English, and not the same as no value.
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, shelltest::kGameKey, "Language", 0);
  EXPECT_EQ(game.GetLanguageCode(), CString("0"));
  EXPECT_EQ(game.GetLanguageName(), CString("English"));
  EXPECT_EQ(game.GetLanguageCodeForName(CString("French")), 1);
  EXPECT_EQ(game.GetLanguageCodeForName(CString("Klingon")), -1);
  EXPECT_STREQ(game.GetLocalLanguageNameForCode(1).GetUTF8(), "Français");
  const CStringList offered = game.GetPossibleLanguageNames();
  ASSERT_EQ(offered.size(), 10u);
  for (const CString& name : offered) EXPECT_FALSE(name.IsEmpty());
  EXPECT_EQ(offered[8], CString("Custom"));
  // "Custom" is at index 8 but has code 99, so a code must be looked up by name and not taken from
  // the position in the list.
  EXPECT_EQ(game.GetLanguageCodeForName(offered[8]), 99);

  UseBuiltDataFolder();
  // Language is still 0 from above, so this opens the English file.
  ASSERT_EQ(game.InitialiseRegion(), 0);
  ASSERT_NE(game.GetRegionResFile(), -1);
  EXPECT_EQ(CTextUtilities::GetLocalisedIndString(1008, 74), CString("Playing chess with Quorvin"));
  // While the language file is open its text is found first; once it is closed the same string
  // number gives the application's own French text.
  game.TerminateRegion();
  EXPECT_STREQ(CTextUtilities::GetLocalisedIndString(1008, 74).GetUTF8(), "Je joue aux échecs avec Quorvin");
}

TEST_F(SettingsTest, AMissingLanguageFileLeavesTheApplicationsOwnTexts) {
  CQuorvinGame game;
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, shelltest::kGameKey, "Language", 2);
  // The built data folder is not in use here, so there is no file for language 2. That is no
  // error: the step returns 0 and -1 marks that no file is open.
  ASSERT_EQ(game.InitialiseRegion(), 0);
  EXPECT_EQ(game.GetRegionResFile(), -1);
  EXPECT_EQ(CMacGame::GetGameVersion(), CString("1.0"));
}

}  // namespace

namespace {

// A game that asks for a processor faster than any.
class DemandingGame : public CQuorvinGame {
 public:
  // Only the processor speed is changed; the other properties come from the real game, so a failed
  // check can be laid to the processor.
  long GetPropertyNumber(unsigned long code) override {
    return code == ShellCode("cpum") ? 1000000 : CQuorvinGame::GetPropertyNumber(code);
  }
};

TEST_F(SettingsTest, TheSystemMeetsTheGamesNeedsAndTheProcessorCheckCanBeSwitchedOff) {
  CQuorvinGame game;
  EXPECT_EQ(game.CheckSystemRequirements(), 0);
  DemandingGame demanding;
  const std::vector<std::string> texts =
      shelltest::TextsOfTheAlertOf([&] { EXPECT_EQ(demanding.CheckSystemRequirements(), -27); });
  // Both texts must be there before the second is read; it names the demanded speed.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1], "Quorvin demande un processeur d'au moins 1000000 MHz.");
  shelltest::ShellFixture::SetCommandLine("-nocpucheck");
  // The check sees the option only after the command line has been read again. The demand itself
  // is unchanged, so the 0 comes from the switch.
  demanding.InitialiseCommandLine();
  EXPECT_EQ(demanding.CheckSystemRequirements(), 0);
}

}  // namespace
