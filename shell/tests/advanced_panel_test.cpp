// The advanced options panel: the one-shot "-setreg_" arguments of the
// stored command line, the relaunch rule of start-up switches, the
// language row and the controller row.
#include <filesystem>
#include <fstream>

#include "CAdvancedOptionsPanel.h"
#include "CEditText.h"
#include "CPopupButton.h"
#include "CQuorvinGame.h"
#include "CSimpleControls.h"
#include "OneShotArguments.h"
#include "VirtualControllers.h"
#include "WinRegistry.h"
#include "WindowSystem.h"
#include "shell_test_support.h"
#include "window_test_support.h"

namespace {

using shelltest::kGameKey;

// The path that the arguments below shorten to "d3d".
constexpr const char* kD3DKey = "Software\\Vexilon\\Direct3D\\Config";
constexpr const char* kControllerKey = "Software\\Vexilon\\DirectInput\\SelectedController";

// Gives each test its own shell fixture, game object and window. Members are constructed in the
// order of declaration, so the fixture exists before the game and outlives it.
class AdvancedPanelTest : public wstest::WindowSystemTest {
 protected:
  void SetUp() override {
    wstest::WindowSystemTest::SetUp();
    window_ = NewWindow(kDocumentWindowClass, Rect{100, 100, 500, 700});
  }
  // Loads the settings and then fills the controls from them. Each call makes a new panel that
  // reads the registry again, so a second call shows what an earlier SaveSettings stored.
  CAdvancedOptionsPanel* MakePanel() {
    auto* panel = new CAdvancedOptionsPanel(window_, CRect(0, 0, 400, 600), 0, false, false);
    panel->LoadSettings();
    panel->CopyToControls();
    return panel;
  }
  // The user's edits: the box's state and the field's text.
  static void Edit(CAdvancedOptionsPanel* panel, bool use, const char* text) {
    panel->GetUseCommandLineCheckBox()->SetCurrentValue(use ? 1 : 0);
    panel->GetCommandLineField()->SetTextValue(CString(text));
    // Both controls are set before the panel is told, so this one call lets it take over the box
    // and the text together.
    panel->CopyFromControls(panel->GetUseCommandLineCheckBox(), use ? 1 : 0);
  }
  static CString StoredCommandLine() {
    return Wyndle::GetRegistryString(HKEY_CURRENT_USER, kGameKey, "GameCommandLine");
  }

  shelltest::ShellFixture fixture_;
  CQuorvinGame game_;
  WindowRef window_ = nullptr;
};

// What one argument writes under a key and name, as raw registry bytes;
// an empty expectation means nothing is written.
struct OneShotCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores, as GoogleTest demands.
  const char* name;
  const char* argument;
  const char* key;
  const char* valueName;
  std::vector<std::uint8_t> bytes;
};

std::vector<std::uint8_t> BytesOf(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  return std::vector<std::uint8_t>(bytes, bytes + size);
}

// In the byte order of the machine, as the registry call hands the value back: on a little-endian
// one, 12 is 0C 00 00 00.
std::vector<std::uint8_t> DWordBytes(DWORD value) { return BytesOf(&value, sizeof value); }
std::vector<std::uint8_t> DoubleBytes(double value) { return BytesOf(&value, sizeof value); }

class OneShotArgumentTest : public AdvancedPanelTest, public testing::WithParamInterface<OneShotCase> {};

TEST_P(OneShotArgumentTest, WritesWhatTheArgumentAsksOrNothing) {
  const OneShotCase& test = GetParam();
  CAdvancedOptionsPanel* panel = MakePanel();
  // The neighbours show that the argument is cut out with one of its spaces: "-first X -last" must
  // be stored as "-first -last", with no double space. That holds for malformed arguments too,
  // although they write nothing.
  Edit(panel, true, (std::string("-first ") + test.argument + " -last").c_str());
  panel->SaveSettings();
  EXPECT_STREQ(StoredCommandLine().GetUTF8(), "-first -last");
  std::uint8_t buffer[64] = {};
  // Goes in as the room in the buffer and comes back as the length of the data, which the
  // comparison below relies on.
  DWORD size = sizeof buffer;
  const bool written = Wyndle::GetRegistryData(HKEY_CURRENT_USER, test.key, test.valueName, buffer, size);
  if (test.bytes.empty()) {
    EXPECT_FALSE(written);
  } else {
    ASSERT_TRUE(written);
    EXPECT_EQ(BytesOf(buffer, size), test.bytes);
  }
}

// The fields of an argument follow each other without spaces, since a space would end the
// argument. The cases come in pairs that mark a border: 1.5 writes nothing without a type but
// eight bytes as "double", and "A1b2" writes A1 B2 while the odd-length "A1b" writes nothing. The
// value -7 is stored as the DWORD 0xFFFFFFF9.
INSTANTIATE_TEST_SUITE_P(
    Arguments, OneShotArgumentTest,
    testing::Values(
        OneShotCase{"D3DShorthandWritesADWord", "-setreg_key=\"d3d\"name=\"ForceWireframe\"value=\"1\"", kD3DKey,
                    "ForceWireframe", DWordBytes(1)},
        OneShotCase{"FieldsInAnyOrderAndAnyCase", "-SetReg_VALUE=\"-7\"Name=\"Level\"key=\"ddraw\"",
                    "Software\\Vexilon\\DirectDraw\\Config", "Level", DWordBytes(static_cast<DWORD>(-7))},
        OneShotCase{"NoKeyMeansTheGameKey", "-setreg_name=\"Count\"value=\"12\"", kGameKey, "Count", DWordBytes(12)},
        OneShotCase{"AnyOtherKeyIsAPath", "-setreg_key=\"Software\\Test\"name=\"N\"value=\"3\"", "Software\\Test", "N",
                    DWordBytes(3)},
        OneShotCase{"UntypedFractionWritesNothing", "-setreg_key=\"d3d\"name=\"Bias\"value=\"1.5\"", kD3DKey, "Bias", {}},
        OneShotCase{"TypedDoubleWritesEightBytes", "-setreg_key=\"d3d\"name=\"Bias\"value=\"1.5\"type=\"double\"",
                    kD3DKey, "Bias", DoubleBytes(1.5)},
        OneShotCase{"HexIntegerWhenTheDecimalReadsZero",
                    "-setreg_key=\"d3d\"name=\"Mask\"value=\"0x1F\"type=\"integer\"", kD3DKey, "Mask", DWordBytes(0x1F)},
        OneShotCase{"FourHexDigitsWriteTwoBytes", "-setreg_key=\"d3d\"name=\"Raw\"value=\"A1b2\"type=\"data\"", kD3DKey,
                    "Raw", {0xA1, 0xB2}},
        OneShotCase{"ThreeHexDigitsWriteNothing", "-setreg_key=\"d3d\"name=\"Raw\"value=\"A1b\"type=\"data\"", kD3DKey,
                    "Raw", {}},
        OneShotCase{"NonHexDataWritesNothing", "-setreg_key=\"d3d\"name=\"Raw\"value=\"zz\"type=\"data\"", kD3DKey, "Raw",
                    {}},
        OneShotCase{"CapitalTypeNameIsNoType", "-setreg_key=\"d3d\"name=\"N\"value=\"5\"type=\"Integer\"", kD3DKey, "N",
                    {}},
        OneShotCase{"StringType", "-setreg_key=\"d3d\"name=\"S\"value=\"abc\"type=\"string\"", kD3DKey, "S",
                    {'a', 'b', 'c', 0}},
        OneShotCase{"NoNameWritesNothing", "-setreg_key=\"d3d\"value=\"1\"", kD3DKey, "", {}},
        OneShotCase{"UnclosedValueRunsToTheEnd", "-setreg_key=\"d3d\"name=\"Open\"value=\"42", kD3DKey, "Open",
                    DWordBytes(42)}),
    [](const testing::TestParamInfo<OneShotCase>& info) { return std::string(info.param.name); });

// The flag decides whether the line is acted on at all. With it off, the text must be stored
// exactly as typed, so that the one-shot argument is still there if the user turns the flag on
// later.
TEST_F(AdvancedPanelTest, WithTheUseFlagOffOneShotArgumentsAreNeitherAppliedNorRemoved) {
  CAdvancedOptionsPanel* panel = MakePanel();
  const char* text = "-a -setreg_key=\"d3d\"name=\"ForceWireframe\"value=\"1\" -b";
  Edit(panel, false, text);
  panel->SaveSettings();
  EXPECT_STREQ(StoredCommandLine().GetUTF8(), text);
  EXPECT_FALSE(Wyndle::HaveRegistryValue(HKEY_CURRENT_USER, kD3DKey, "ForceWireframe"));
  EXPECT_FALSE(Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, kGameKey, "GameUseCommandLine"));
}

TEST(OneShotValueTest, TheValueFieldRunsToTheNextQuote) {
  EXPECT_STREQ(GetOneShotValue(CString("-setreg_value=\"12\"x")).GetUTF8(), "12");
  // Shows two rules at once: the field name may be in any letter case, and a missing closing quote
  // lets the value run to the end.
  EXPECT_STREQ(GetOneShotValue(CString("-setreg_VALUE=\"12")).GetUTF8(), "12");
  EXPECT_TRUE(GetOneShotValue(CString("-setreg_name=\"x\"")).IsEmpty());
  // Complete fields are not enough; without the "-setreg_" prefix there is no result, even with a
  // default key given.
  EXPECT_FALSE(ParseOneShotArgument(CString("-other_name=\"x\"value=\"1\""), CString("K")).has_value());
}

// The flag and the command line before and after the user's edit, and whether that edit must ask
// for a relaunch.
struct RelaunchCase {
  const char* name;
  bool usedBefore;
  const char* before;
  bool usedAfter;
  const char* after;
  bool relaunch;
};

class RelaunchTest : public AdvancedPanelTest, public testing::WithParamInterface<RelaunchCase> {};

TEST_P(RelaunchTest, OnlyAStartupSwitchThatComesOrGoesAsksForARelaunch) {
  const RelaunchCase& test = GetParam();
  // The old state must be in the registry before MakePanel, because LoadSettings reads it there.
  Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, kGameKey, "GameUseCommandLine", test.usedBefore);
  Wyndle::SetRegistryString(HKEY_CURRENT_USER, kGameKey, "GameCommandLine", CString(test.before));
  CAdvancedOptionsPanel* panel = MakePanel();
  Edit(panel, test.usedAfter, test.after);
  // Asked before SaveSettings, while the registry still holds the old line. The save must then
  // return the same answer.
  EXPECT_EQ(panel->CommandLineChangesNeedRelaunch(), test.relaunch);
  EXPECT_EQ(panel->SaveSettings(), test.relaunch);
}

// What counts is whether the switch is in effect, meaning present in the line with the flag on.
// With the same text before and after, "-showtestpanel" still comes or goes when the flag changes.
// The name must match in letter case, so "-ShowTestPanel" changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Changes, RelaunchTest,
    testing::Values(RelaunchCase{"AddingTheTestPanelSwitch", true, "-a", true, "-a -showtestpanel", true},
                    RelaunchCase{"AddingAnotherSwitch", true, "-a", true, "-a -b", false},
                    RelaunchCase{"TurningTheFlagOnWithTheSwitch", false, "-showtestpanel", true, "-showtestpanel", true},
                    RelaunchCase{"TurningTheFlagOffWithTheSwitch", true, "-showtestpanel", false, "-showtestpanel", true},
                    RelaunchCase{"TheSwitchInAnotherCaseIsNoSwitch", true, "-a", true, "-ShowTestPanel", false},
                    RelaunchCase{"NothingChanged", true, "-showtestpanel", true, "-showtestpanel", false}),
    [](const testing::TestParamInfo<RelaunchCase>& info) { return std::string(info.param.name); });

TEST_F(AdvancedPanelTest, TheControllerRowIsHiddenInThisGameAndOKDeletesTheStoredChoice) {
  const GUID stored{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  // Type 3 is REG_BINARY, the raw form in which the 16 bytes of the GUID are kept.
  Wyndle::SetRegistryData(HKEY_CURRENT_USER, kControllerKey, "SelectedController", &stored, sizeof stored, 3);
  CAdvancedOptionsPanel* panel = MakePanel();
  EXPECT_FALSE(panel->IsControllerRowShown());
  EXPECT_FALSE(panel->GetControllerPopup()->IsVisible());
  panel->SaveSettings();
  // The whole key must be gone, not just the value in it, even though the user could not see the
  // row.
  EXPECT_EQ(Wyndle::GetRegistryKey(HKEY_CURRENT_USER, kControllerKey), nullptr);
}

TEST_F(AdvancedPanelTest, TheLanguageRowListsTwoInstalledLanguagesAndIsHiddenWithOne) {
  fixture_.WriteData("Mac/Language/French/Mac Strings", "strings");
  // One installed language leaves nothing to choose, so the row stays hidden.
  EXPECT_FALSE(MakePanel()->IsLanguageRowShown());

  // Written between two panels, because the new language is expected to show in a panel made
  // afterwards.
  fixture_.WriteData("Mac/Language/English/Mac Strings", "strings");
  CAdvancedOptionsPanel* panel = MakePanel();
  ASSERT_TRUE(panel->IsLanguageRowShown());
  EXPECT_TRUE(panel->GetLanguagePopup()->IsVisible());
  EXPECT_EQ(panel->GetLanguagePopup()->GetMaximumValue(), 2);
  // French, the default language, is the second installed name.
  EXPECT_EQ(panel->GetLanguagePopup()->GetCurrentValue(), 2);
  // Popup entries count from 1, so this picks English, which is stored below as language number 0.
  panel->GetLanguagePopup()->SetCurrentValue(1);
  panel->CopyFromControls(panel->GetLanguagePopup(), 1);
  // True asks for a relaunch, as in the command line tests; here the language change alone causes
  // it.
  EXPECT_TRUE(panel->SaveSettings());
  EXPECT_EQ(Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, kGameKey, "Language"), 0u);

  // With 7 stored the popup must fall back to its first entry, not to French, which it showed
  // while nothing was stored.
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, kGameKey, "Language", 7);
  EXPECT_EQ(MakePanel()->GetLanguagePopup()->GetCurrentValue(), 1);
}

// The game of an application that offers the controller choice.
class ControllerGame : public CQuorvinGame {
 public:
  // Answers 1 for the one property that offers the choice and leaves the other codes to the real
  // game.
  long GetPropertyNumber(unsigned long code) override {
    return code == ShellCode("ctlm") ? 1 : CQuorvinGame::GetPropertyNumber(code);
  }
};

// Repeats the set-up of AdvancedPanelTest, because that class holds a plain CQuorvinGame as a
// member and this one needs ControllerGame in its place.
class ControllerRowTest : public wstest::WindowSystemTest {
 protected:
  void SetUp() override {
    wstest::WindowSystemTest::SetUp();
    window_ = NewWindow(kDocumentWindowClass, Rect{100, 100, 500, 700});
  }
  CAdvancedOptionsPanel* MakePanel() {
    auto* panel = new CAdvancedOptionsPanel(window_, CRect(0, 0, 400, 600), 0, false, false);
    panel->LoadSettings();
    panel->CopyToControls();
    return panel;
  }

  shelltest::ShellFixture fixture_;
  ControllerGame game_;
  hidhost::ControllerSession session_;
  WindowRef window_ = nullptr;
};

TEST_F(ControllerRowTest, AnAttachedJoystickIsListedAndTheChoiceIsStored) {
  ASSERT_TRUE(session_.IsRunning());
  // The game offers the choice, yet the row stays hidden: it needs an attached controller as well.
  EXPECT_FALSE(MakePanel()->IsControllerRowShown());  // no controller yet

  hidhost::VirtualController stick({0x046D, 0xC215, 3, 12, 1, false, "Test Stick"});
  ASSERT_TRUE(stick.IsPlugged());
  // Made after the stick is plugged in; the panel above was filled without it.
  CAdvancedOptionsPanel* panel = MakePanel();
  ASSERT_TRUE(panel->IsControllerRowShown());
  CPopupButton* popup = panel->GetControllerPopup();
  EXPECT_TRUE(popup->IsVisible());
  // One attached controller gives two entries, and entry 1 is current as long as no choice has
  // been stored.
  EXPECT_EQ(popup->GetMaximumValue(), 2);
  EXPECT_EQ(popup->GetCurrentValue(), 1);
  popup->SetCurrentValue(2);
  // No CopyFromControls comes first, unlike in the language test, so the save itself must pick up
  // the popup's value.
  panel->SaveSettings();
  std::uint8_t stored[32] = {};
  DWORD size = sizeof stored;
  ASSERT_TRUE(Wyndle::GetRegistryData(HKEY_CURRENT_USER, kControllerKey, "SelectedController", stored, size));
  // The size of a GUID. The buffer has room for 32 bytes, so data that is too long would show up
  // here.
  EXPECT_EQ(size, 16u);
  // A new panel must find the attached stick from the stored bytes and select its entry again.
  EXPECT_EQ(MakePanel()->GetControllerPopup()->GetCurrentValue(), 2);
}

}  // namespace
