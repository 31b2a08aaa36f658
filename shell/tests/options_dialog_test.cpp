// The options dialog of the start: its first-run state, the hint that
// follows the start-up box, what OK and Cancel store, the last tab; and
// the registry-bound panels: their two-column layout and when a saved
// change asks for a relaunch.
#include <cstdlib>

#include "CGameOptionsDialog.h"
#include "CQuorvinGame.h"
#include "CRegistryCheckBox.h"
#include "CRegistryOptionsPanel.h"
#include "CSimpleControls.h"
#include "CTabsControl.h"
#include "HostInput.h"
#include "WinRegistry.h"
#include "WindowSystem.h"
#include "golden_picture.h"
#include "shell_test_support.h"
#include "window_test_support.h"

namespace {

using shelltest::kGameKey;

// Shared base of the dialog tests. Its helpers stand in for the user: QueueCommand leaves a
// button's command waiting for DoDialog, while SetStartupBox takes effect before it returns.
class OptionsDialogTest : public wstest::WindowSystemTest {
 protected:
  // Queues a command for the dialog, as its OK or Cancel button sends it.
  static void QueueCommand(CGameOptionsDialog& dialog, UInt32 command) {
    CCarbonEvent event(kEventClassCommand, kEventCommandProcess);
    // The braces zero the fields of the record that are not set here, so no stray values travel
    // with the command.
    HICommandExtended record{};
    record.commandID = command;
    event.SetParameter(kEventParamDirectObject, typeHICommand, sizeof record, &record);
    event.SetEventTarget(GetWindowEventTarget(dialog.GetWindowRef()));
    // Posted, not sent: the command waits in the main queue until DoDialog runs its events. It
    // must therefore be queued before DoDialog is called, as the call returns only once something
    // ends the dialog.
    event.PostToQueue(GetMainEventQueue(), kEventPriorityStandard);
  }
  // The start-up box clicked to the state.
  static void SetStartupBox(CGameOptionsDialog& dialog, bool on) {
    CCheckBox* box = dialog.GetStartupCheckBox();
    // The value is set before the hit goes out, so a handler that reads the box on the hit finds
    // the new state.
    box->SetCurrentValue(on ? 1 : 0);
    CCarbonEvent hit(kEventClassControl, kEventControlHit);
    ControlRef control = box->GetControlRef();
    hit.SetParameter(kEventParamDirectObject, typeControlRef, sizeof control, &control);
    // Sent straight to the window's target without passing through the queue, so a test can check
    // the hint right after this call.
    hit.SendToTarget(GetWindowEventTarget(dialog.GetWindowRef()));
  }
  static bool Flag(const char* name) { return Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, kGameKey, name); }

  // Declared before game_, so it is constructed first and destroyed last; the fixture is there for
  // the game's whole life.
  shelltest::ShellFixture fixture_;
  CQuorvinGame game_;
};

TEST_F(OptionsDialogTest, OnTheFirstRunTheStartupBoxIsOnAndTheHintHidden) {
  CGameOptionsDialog dialog;
  dialog.Initialise();
  dialog.AddAboutPanel();
  EXPECT_EQ(dialog.GetStartupCheckBox()->GetCurrentValue(), 1);
  EXPECT_FALSE(dialog.GetHintText()->IsVisible());
  SetStartupBox(dialog, false);
  EXPECT_TRUE(dialog.GetHintText()->IsVisible());
  SetStartupBox(dialog, true);
  EXPECT_FALSE(dialog.GetHintText()->IsVisible());
  // The content region leaves out the title bar and frame, so the constants are compared with the
  // inner size alone.
  const CRect bounds = dialog.GetWindowBounds(kWindowContentRgn);
  EXPECT_EQ(bounds.right - bounds.left, CGameOptionsDialog::kWindowWidth);
  EXPECT_EQ(bounds.bottom - bounds.top, CGameOptionsDialog::kWindowHeight);
}

TEST_F(OptionsDialogTest, TheFirstRunDialogLooksAsDrawnBefore) {
  // The test owns this dialog and deletes it on both ways out. The pixels are already in a vector
  // by then, so the comparison can follow the delete.
  CGameOptionsDialog* dialog = game_.CreateStartupDialog();
  // Tabs count from 1. Selecting the first one explicitly keeps the picture independent of any
  // stored tab.
  dialog->GetTabs()->SelectTab(1);
  dialog->SetVisible(true);
  int width = 0, height = 0;
  const std::vector<std::uint32_t> pixels = wshost::WindowPixels(dialog->GetWindowRef(), &width, &height);
  const std::string goldenPath = std::string(QUORVIN_SHELL_FIXTURES) + "/options_dialog_first_run.png";
  // With QUORVIN_GOLDEN_OUT naming a folder, the picture is written there
  // for a changed dialog's new golden file instead of being compared.
  if (const char* out = std::getenv("QUORVIN_GOLDEN_OUT")) {
    EXPECT_EQ(wshost::SaveWindowPng(dialog->GetWindowRef(), std::string(out) + "/options_dialog_first_run.png"), 0);
    delete dialog;
    return;
  }
  delete dialog;
  EXPECT_TRUE(shelltest::MatchesGoldenPng(pixels, width, height, goldenPath));
}

TEST_F(OptionsDialogTest, OKWithTheBoxOffStoresTheFlagsAndTheTab) {
  CGameOptionsDialog dialog;
  dialog.Initialise();
  dialog.AddAboutPanel();
  SetStartupBox(dialog, false);
  QueueCommand(dialog, ShellCode("ok  "));
  EXPECT_TRUE(dialog.DoDialog());
  EXPECT_TRUE(Flag("GameOptionsDialogShown"));
  EXPECT_FALSE(Flag("GameOptionsDialogShouldShow"));
  EXPECT_EQ(Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, kGameKey, "GameOptionsDialogLastTab"), 1u);

  // The next dialog starts with the box as it was left, the hint showing.
  CGameOptionsDialog next;
  // Initialise alone brings back the stored state; neither the about panel nor a hit on the box is
  // needed for the hint to show.
  next.Initialise();
  EXPECT_EQ(next.GetStartupCheckBox()->GetCurrentValue(), 0);
  EXPECT_TRUE(next.GetHintText()->IsVisible());
}

TEST_F(OptionsDialogTest, CancelStoresNothing) {
  CGameOptionsDialog dialog;
  dialog.Initialise();
  dialog.AddAboutPanel();
  QueueCommand(dialog, ShellCode("not!"));
  EXPECT_FALSE(dialog.DoDialog());
  // Asks whether the value exists, not what it holds: a stored false would fail here too.
  EXPECT_FALSE(Wyndle::HaveRegistryValue(HKEY_CURRENT_USER, kGameKey, "GameOptionsDialogShown"));
}

// The program told to end (SIGTERM turns into the Quit command) while the
// dialog is up: the dialog ends as by Cancel and the game does not start.
TEST_F(OptionsDialogTest, AQuitRequestEndsTheDialogAsCancelDoes) {
  CGameOptionsDialog dialog;
  dialog.Initialise();
  dialog.AddAboutPanel();
  carbonhost::PostQuitCommand();
  EXPECT_FALSE(dialog.DoDialog());
  EXPECT_FALSE(Wyndle::HaveRegistryValue(HKEY_CURRENT_USER, kGameKey, "GameOptionsDialogShown"));
}

TEST_F(OptionsDialogTest, AStoredTabBeyondTheLastSelectsTheFirst) {
  // Must be stored before the dialog is set up, which is when a remembered tab can still affect
  // the selection.
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, kGameKey, "GameOptionsDialogLastTab", 7);
  CGameOptionsDialog dialog;
  dialog.Initialise();
  dialog.AddAboutPanel();
  // OK rather than Cancel, because only OK writes the tab back: the stored 7 has to become 1.
  QueueCommand(dialog, ShellCode("ok  "));
  dialog.DoDialog();
  EXPECT_EQ(dialog.GetTabs()->GetCurrentValue(), 1);
  EXPECT_EQ(Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, kGameKey, "GameOptionsDialogLastTab"), 1u);
}

// Adds what a registry panel needs to the dialog fixture: a window to stand in and an open key for
// its boxes to load from and save to.
class RegistryPanelTest : public OptionsDialogTest {
 protected:
  void SetUp() override {
    OptionsDialogTest::SetUp();
    // A Rect lists top, left, bottom, right, so this window is 600 wide and 400 high.
    WindowRef window = NewWindow(kDocumentWindowClass, Rect{100, 100, 500, 700});
    window_ = window;
    key_ = Wyndle::GetRegistryKey(HKEY_CURRENT_USER, kGameKey);
    // Looking a key up does not create it. Where it is still absent, storing a value makes it, and
    // the second lookup can then return it; no test reads the marker itself.
    if (key_ == nullptr) {
      Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, kGameKey, "Marker", true);
      key_ = Wyndle::GetRegistryKey(HKEY_CURRENT_USER, kGameKey);
    }
  }
  // A user's click on the box: its value flips and the box hears the hit.
  static void Click(CRegistryCheckBox* box) {
    box->SetCurrentValue(box->GetCurrentValue() != 0 ? 0 : 1);
    CCarbonEvent hit(kEventClassControl, kEventControlHit);
    // The box's handler is called directly, so the event needs no control parameter and no routing
    // through the window.
    box->DoEventControlHit(hit);
  }

  WindowRef window_ = nullptr;
  CRegistryKey* key_ = nullptr;
};

TEST_F(RegistryPanelTest, RightColumnBoxesStand28ApartBesideTheSeparator) {
  auto* panel = new CRegistryOptionsPanel(window_, CRect(0, 0, 400, 300), CString("Essais"), 0, false, false);
  // The fifth argument puts the box in the left column (true) or the right one (false); the sixth
  // marks a box whose change needs a relaunch.
  CRegistryCheckBox* left = panel->AddCheckBox(CString("A"), key_, "A", true, true, false);
  CRegistryCheckBox* first = panel->AddCheckBox(CString("B"), key_, "B", true, false, false);
  CRegistryCheckBox* second = panel->AddCheckBox(CString("C"), key_, "C", true, false, false);
  EXPECT_EQ(panel->GetColumnWidth(), 180);
  EXPECT_EQ(left->GetControlBounds().left, 20);
  EXPECT_EQ(left->GetControlBounds().top, 20);
  // 240 in all, which is 220 to the right of the left column's boxes at 20.
  EXPECT_EQ(first->GetControlBounds().left, 180 + 60);
  EXPECT_EQ(second->GetControlBounds().top - first->GetControlBounds().top, 28);
  EXPECT_TRUE(panel->GetVerticalSeparator()->IsVisible());
  // A header height of 0 makes no horizontal separator at all, so callers must expect null here.
  EXPECT_EQ(panel->GetHorizontalSeparator(), nullptr);
  EXPECT_EQ(panel->GetCheckBoxForValueName(CString("B")), first);
  // The lookup by value name heeds case, and an unknown name gives null.
  EXPECT_EQ(panel->GetCheckBoxForValueName(CString("b")), nullptr);
}

TEST_F(RegistryPanelTest, AHeaderMovesTheColumnsDownAndHiddenSeparatorsStayHidden) {
  auto* panel = new CRegistryOptionsPanel(window_, CRect(0, 0, 400, 300), CString("Essais"), 30, true, false);
  CRegistryCheckBox* box = panel->AddCheckBox(CString("A"), key_, "A", true, false, false);
  // 70 in all: without a header the first box stands at 20, so a header of 30 lowers it by 50, not
  // by 30.
  EXPECT_EQ(box->GetControlBounds().top, 30 + 40);
  EXPECT_FALSE(panel->GetVerticalSeparator()->IsVisible());
  // An assertion, since the next line dereferences the pointer. A hidden separator still exists,
  // unlike the one of a panel without a header.
  ASSERT_NE(panel->GetHorizontalSeparator(), nullptr);
  EXPECT_FALSE(panel->GetHorizontalSeparator()->IsVisible());
}

TEST_F(RegistryPanelTest, OnlyAChangedRestartBoxAsksForARelaunch) {
  auto* panel = new CRegistryOptionsPanel(window_, CRect(0, 0, 400, 300), CString("Essais"), 0, false, true);
  CRegistryCheckBox* plain = panel->AddCheckBox(CString("A"), key_, "Plain", false, true, false);
  CRegistryCheckBox* restart = panel->AddCheckBox(CString("B"), key_, "Restart", false, true, true);
  // Loading sets the state that SaveSettings later compares with, so each round below starts with
  // it.
  panel->LoadSettings();
  Click(plain);
  EXPECT_FALSE(panel->SaveSettings());
  // The fallback 0 differs from the expected 1, so a value that was never written fails the check.
  EXPECT_EQ(key_->GetInteger(CString("Plain"), 0), 1);

  panel->LoadSettings();
  Click(restart);
  // The second click restores the loaded value. What counts is the difference from that value, not
  // the number of clicks, so no relaunch is asked for.
  Click(restart);
  EXPECT_FALSE(panel->SaveSettings());

  panel->LoadSettings();
  Click(restart);
  // Plain was stored as 1 in the first round, so this click turns it off and 0 is expected below.
  Click(plain);
  EXPECT_TRUE(panel->SaveSettings());
  EXPECT_EQ(key_->GetInteger(CString("Plain"), 1), 0);  // saved although a restart was reported first
  EXPECT_EQ(key_->GetInteger(CString("Restart"), 0), 1);
}

}  // namespace
