/*
 * Builds the modal options window and takes it from its first layout to stored settings.
 * Initialise has to run before panels are added or DoDialog is called, because it makes the tab
 * control both use. Each added panel is loaded at once and remembered for saving. DoDialog runs a
 * modal event loop that a command ends through Cancel or DoDialogOKed; both set mResult before
 * they quit the loop, and DoDialog returns it. The OK path saves the panels, then the dialog's own
 * values, and relaunches the program if a panel asked for it.
 */
#include "CGameOptionsDialog.h"

#include "CAboutPanel.h"
#include "CAdvancedOptionsPanel.h"
#include "CSupportPanels.h"
#include "CDebugOptionsPanel.h"
#include "CExtrasOptionsPanel.h"
#include "CVideoOptionsPanel.h"
#include "CiLifeExtras.h"
#include "CMacGame.h"
#include "COptionsPanel.h"
#include "CProcessUtilities.h"
#include "CPushButton.h"
#include "CRootControl.h"
#include "CSimpleControls.h"
#include "CTabsControl.h"
#include "CTextUtilities.h"
#include "ShellSettings.h"
#include "ViewLayout.h"
#include "WinRegistry.h"

namespace {

constexpr short kOptionTexts = 1008;
constexpr short kPickerTitleItem = 1;
constexpr short kPickerLabelItem = 2;
constexpr short kStartupBoxItem = 14;
constexpr short kHintItem = 15;
constexpr short kTitleItem = 25;
constexpr short kOKItem = 26;
constexpr short kCancelItem = 31;
constexpr unsigned long kErrorRelaunch = 32;
constexpr unsigned long kRelaunchDelaySeconds = 3;
// The buttons carry these command IDs, and DoEventCommandProcess tells OK from Cancel by them.
constexpr UInt32 kCommandOK = ShellCode("ok  ");
constexpr UInt32 kCommandCancel = ShellCode("not!");
constexpr short kMargin = 20;
constexpr short kPanelTopMargin = 32;
constexpr short kPanelBottomMargin = 8;
constexpr short kTabsBottomMargin = 96;
constexpr short kButtonsBottomMargin = 24;
constexpr short kStartupBoxBottomMargin = 60;
constexpr short kHintRightExtra = 140;

CString Localised(short item) { return CTextUtilities::GetLocalisedIndString(kOptionTexts, item); }

short Width(const CRect& rect) { return static_cast<short>(rect.right - rect.left); }

std::string GameKey() {
  CMacGame* game = CMacGame::GetMacGame();
  return game != nullptr ? game->GetPropertyText(ShellCode("regk")).GetNarrow() : std::string();
}

}  // namespace

CGameOptionsDialog::CGameOptionsDialog()
    : CMacWindow(kMovableModalWindowClass,
                 kWindowResizableAttribute | kWindowLiveResizeAttribute | kWindowStandardHandlerAttribute,
                 CRect(0, 0, kWindowWidth, kWindowHeight), 0) {
  const CGSize minimum{kWindowWidth, kWindowHeight};
  // The starting size is also the smallest one; the null argument sets no upper limit.
  SetResizeLimits(&minimum, nullptr);
  AddEvent(kEventClassKeyboard, kEventRawKeyDown);
  AddEvent(kEventClassControl, kEventControlHit);
}

// Drops the pointers without deleting the panels, which belong to the window like the other views.
CGameOptionsDialog::~CGameOptionsDialog() { mPanels.clear(); }

OSStatus CGameOptionsDialog::Initialise() {
  OpaqueWindowPtr* window = GetWindowRef();
  CRootControl* root = GetRootControl();
  SetTitle(Localised(kTitleItem));

  mTabs = new CTabsControl(window, CRect(0, 0, 640, 450), 0, 0, 0, nullptr);
  root->AddSubControl(mTabs);
  // The tabs follow the window's size and leave 96 at the bottom for the band of buttons. In a
  // content area of 680 by 480 they are 640 wide and 480 - 20 - 96 = 364 high.
  mTabs->SetLayoutOptions(shell::kStretchHorizontally | shell::kStretchVertically,
                          shell::kStretchHorizontally | shell::kStretchVertically, kMargin, kMargin, kMargin,
                          kTabsBottomMargin);

  mOKButton = new CPushButton(window, CRect(0, 0, 80, 20), Localised(kOKItem), nullptr, 0);
  root->AddSubControl(mOKButton);
  shell::FitToBestSize(mOKButton, Localised(kOKItem), shell::kButtonExtra);
  mOKButton->SetCommandID(kCommandOK);
  mOKButton->SetDefault(true);
  mOKButton->SetLayoutOptions(shell::kBindRight | shell::kBindBottom, shell::kBindRight | shell::kBindBottom, 0, 0,
                              kMargin, kButtonsBottomMargin);
  // Taken after the fit, since the translated label decides the width, and both the Cancel button
  // and the hint are placed by it.
  const short okWidth = Width(mOKButton->GetControlBounds());

  mCancelButton = new CPushButton(window, CRect(0, 0, 80, 20), Localised(kCancelItem), nullptr, 0);
  root->AddSubControl(mCancelButton);
  shell::FitToBestSize(mCancelButton, Localised(kCancelItem), shell::kButtonExtra);
  mCancelButton->SetCommandID(kCommandCancel);
  mCancelButton->SetCancel(true);
  // Places Cancel to the left of OK with a gap of 20: for an OK button 80 wide the right margin is
  // 20 + 80 + 20 = 120.
  mCancelButton->SetLayoutOptions(shell::kBindRight | shell::kBindBottom, shell::kBindRight | shell::kBindBottom, 0,
                                  0, kMargin + okWidth + kMargin, kButtonsBottomMargin);

  mHintText = new CStaticText(window, CRect(0, 0, 360, 32), Localised(kHintItem), nullptr);
  root->AddSubControl(mHintText);
  // Keeps the hint clear of both buttons. With OK 80 wide the right margin is 80 + 140 = 220; a
  // Cancel button of the same width reaches to 200, which leaves 20 between them.
  mHintText->SetLayoutOptions(shell::kStretchHorizontally | shell::kBindBottom,
                              shell::kStretchHorizontally | shell::kBindBottom, kMargin, 0, okWidth + kHintRightExtra,
                              kButtonsBottomMargin);

  mStartupCheckBox = new CCheckBox(window, CRect(0, 0, 240, 20), Localised(kStartupBoxItem), false, true);
  root->AddSubControl(mStartupCheckBox);
  shell::FitToBestSize(mStartupCheckBox, Localised(kStartupBoxItem), shell::kCheckBoxExtra);
  mStartupCheckBox->SetLayoutOptions(shell::kBindLeft | shell::kBindBottom, shell::kBindLeft | shell::kBindBottom,
                                     kMargin, 0, 0, kStartupBoxBottomMargin);

  const std::string key = GameKey();
  // The box starts ticked until the dialog has been confirmed once. Only then has DoDialogOKed
  // written both flags, and the stored choice counts.
  mShowAtStartup = true;
  if (Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, key.c_str(), shell::kRegValueGameOptionsDialogShown)) {
    mShowAtStartup = Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, key.c_str(), shell::kRegValueGameOptionsDialogShouldShow);
  }
  mStartupCheckBox->SetCurrentValue(mShowAtStartup ? 1 : 0);
  ShowHintFor(mShowAtStartup);
  return Reposition(nullptr, kWindowAlertPositionOnMainScreen);
}

CRect CGameOptionsDialog::NewPanelBounds() const {
  CRect bounds = mTabs->GetControlBounds();
  bounds.Inset(kMargin, kMargin);
  return bounds;
}

void CGameOptionsDialog::AddOptionsPanel(COptionsPanel* panel) {
  // The panel's own text becomes the title of its tab.
  mTabs->AddTab(panel->GetTextValue(), panel, 0);
  panel->SetLayoutOptions(shell::kStretchHorizontally | shell::kStretchVertically,
                          shell::kStretchHorizontally | shell::kStretchVertically, kMargin, kPanelTopMargin, kMargin,
                          kPanelBottomMargin);
  // This order is also the order in which OK saves the panels.
  mPanels.push_back(panel);
  // Load before copy: CopyToControls shows the fields that LoadSettings fills.
  panel->LoadSettings();
  panel->CopyToControls();
}

void CGameOptionsDialog::AddAboutPanel() { AddOptionsPanel(new CAboutPanel(GetWindowRef(), NewPanelBounds())); }

void CGameOptionsDialog::AddStartupOptionsPanel() {
  AddOptionsPanel(new CStartupOptionsPanel(GetWindowRef(), NewPanelBounds()));
}

void CGameOptionsDialog::AddSupportOptionsPanel() {
  AddOptionsPanel(new CSupportOptionsPanel(GetWindowRef(), NewPanelBounds()));
}

void CGameOptionsDialog::AddAdvancedOptionsPanel() {
  CMacGame* game = CMacGame::GetMacGame();
  // The game object may return its own kind of advanced panel; without a game object the plain
  // panel is used.
  CAdvancedOptionsPanel* panel = game != nullptr ? game->CreateAdvancedOptionsPanel(GetWindowRef(), NewPanelBounds())
                                                 : new CAdvancedOptionsPanel(GetWindowRef(), NewPanelBounds(), 0, false, false);
  // Extra settings go in before AddOptionsPanel, because that call loads the panel and shows its
  // values. The testing panel follows the same order.
  if (game != nullptr) game->AddSettingsToAdvancedPanel(panel);
  AddOptionsPanel(panel);
}

void CGameOptionsDialog::AddTestingOptionsPanel() {
  auto* panel = new CTestingOptionsPanel(GetWindowRef(), NewPanelBounds());
  if (CMacGame* game = CMacGame::GetMacGame()) game->AddSettingsToTestingPanel(panel);
  AddOptionsPanel(panel);
}

void CGameOptionsDialog::AddDisplayPickerPanel(CDisplayPicker::Validator validator, void* userData) {
  AddOptionsPanel(new CDisplayPicker(GetWindowRef(), NewPanelBounds(), Localised(kPickerTitleItem),
                                     Localised(kPickerLabelItem), validator, userData));
}

void CGameOptionsDialog::AddVideoOptionsPanel(unsigned long parts, unsigned long requiredVRAM, bool doubleColour,
                                              bool (*validateResolution)(unsigned long, unsigned long),
                                              bool (*validateDepth)(unsigned long)) {
  AddOptionsPanel(new CVideoOptionsPanel(GetWindowRef(), NewPanelBounds(), parts, requiredVRAM, doubleColour,
                                         validateResolution, validateDepth));
}

void CGameOptionsDialog::AddDebugOptionsPanel() {
  AddOptionsPanel(new CDebugOptionsPanel(GetWindowRef(), NewPanelBounds()));
}

void CGameOptionsDialog::AddExtrasOptionsPanel() {
  // Either application is enough. iTunes is asked only when iChat is not running, and the answer
  // holds for this call: starting one of them later does not add the tab.
  const bool reachable = CiLifeExtras::IsiChatRunning(nullptr) ||
                         CiLifeExtras::GetCurrentiTunesState(nullptr) != kiTunesNotRunning;
  if (reachable) AddOptionsPanel(new CExtrasOptionsPanel(GetWindowRef(), NewPanelBounds()));
}

namespace {

// While the dialog runs, the application's quit command (the Quit menu
// item, or the program told to end, as by SIGTERM) ends it as Cancel does:
// nothing else could take the command before the game has a window.
class StQuitCancelsDialog {
 public:
  // The handler receives the dialog as a plain pointer, so this object must not outlive the
  // dialog. DoDialog ensures that by keeping it in a local scope.
  explicit StQuitCancelsDialog(CGameOptionsDialog& dialog) {
    const EventTypeSpec command{kEventClassCommand, kEventCommandProcess};
    InstallEventHandler(GetApplicationEventTarget(), NewEventHandlerUPP(&OnCommand), 1, &command, &dialog, &mHandler);
  }
  ~StQuitCancelsDialog() {
    // The handler reference stays null if the installation failed, and there is then nothing to
    // remove.
    if (mHandler != nullptr) RemoveEventHandler(mHandler);
  }
  // A copy would hold the same handler reference and remove it a second time.
  StQuitCancelsDialog(const StQuitCancelsDialog&) = delete;
  StQuitCancelsDialog& operator=(const StQuitCancelsDialog&) = delete;

 private:
  static OSStatus OnCommand(EventHandlerCallRef, EventRef event, void* dialog) {
    HICommandExtended command{};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) !=
            noErr ||
        command.commandID != kHICommandQuit) {
      // Other commands, and events whose command cannot be read, pass on to the next handler.
      return eventNotHandledErr;
    }
    static_cast<CGameOptionsDialog*>(dialog)->Cancel();
    // Marks the quit command as dealt with, so it goes no further: it ends the dialog, not the
    // application.
    return noErr;
  }
  EventHandlerRef mHandler = nullptr;
};

}  // namespace

bool CGameOptionsDialog::DoDialog() {
  // Stays false unless OK sets it, so a loop that ends in some other way counts as unconfirmed.
  mResult = false;
  // Opens on the tab that was in front when the dialog was last confirmed; Cancel does not store
  // the tab.
  mTabs->SelectTab(Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, GameKey().c_str(),
                                            shell::kRegValueGameOptionsDialogLastTab));
  SetVisible(true);
  {
    // Lives only for this block, so quit commands get their usual handling again as soon as the
    // loop returns.
    const StQuitCancelsDialog quitCancels(*this);
    RunModalEventLoop();
  }
  SetVisible(false);
  return mResult;
}

void CGameOptionsDialog::Cancel() {
  mResult = false;
  QuitModalEventLoop();
}

OSStatus CGameOptionsDialog::DoDialogOKed() {
  bool relaunch = false;
  // SaveSettings has to stand before the ||, or the first panel that asks for a relaunch would
  // keep the later ones from saving. With the answers false, true, false all three panels save and
  // relaunch ends up true.
  for (COptionsPanel* panel : mPanels) relaunch = panel->SaveSettings() || relaunch;
  mShowAtStartup = mStartupCheckBox->GetCurrentValue() != 0;
  const std::string key = GameKey();
  // Tells the next Initialise that a stored choice exists; without this flag it ignores the value
  // written below and ticks the box.
  Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, key.c_str(), shell::kRegValueGameOptionsDialogShown, true);
  Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, key.c_str(), shell::kRegValueGameOptionsDialogShouldShow, mShowAtStartup);
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, key.c_str(), shell::kRegValueGameOptionsDialogLastTab,
                           static_cast<DWORD>(mTabs->GetCurrentValue()));
  // Written out before any relaunch, since the new process reads its settings from the registry.
  RegFlushKey(HKEY_CURRENT_USER);
  // A due relaunch makes the dialog answer false although everything has been saved.
  mResult = !relaunch;
  if (relaunch) {
    // The message is asked for before the relaunch is started; without a game object the relaunch
    // goes ahead with no message.
    if (CMacGame* game = CMacGame::GetMacGame(); game != nullptr) game->DoErrorDialog(kErrorRelaunch, CString(), CString());
    CProcessUtilities::RelaunchSelf(kRelaunchDelaySeconds);
  }
  // Reached on the relaunch path too, so that DoDialog can return to its caller.
  QuitModalEventLoop();
  return noErr;
}

// The hint is visible only while the box is unticked.
void CGameOptionsDialog::ShowHintFor(bool showAtStartup) { mHintText->SetVisible(!showAtStartup); }

OSStatus CGameOptionsDialog::DoEventControlHit(CCarbonEvent& event) {
  ControlRef control = nullptr;
  event.GetParameter(kEventParamDirectObject, typeControlRef, sizeof control, &control);
  // The constructor registers for control hits before Initialise makes the box, so the pointer can
  // still be null here. Only the hint follows the click; the choice itself is stored on OK.
  if (mStartupCheckBox != nullptr && control == mStartupCheckBox->GetControlRef()) {
    ShowHintFor(mStartupCheckBox->GetCurrentValue() != 0);
  }
  return eventNotHandledErr;
}

// Receives the commands of the two buttons. A command other than these, or one that cannot be
// read, is left to other handlers.
OSStatus CGameOptionsDialog::DoEventCommandProcess(CCarbonEvent& event) {
  HICommandExtended command{};
  if (event.GetParameter(kEventParamDirectObject, typeHICommand, sizeof command, &command) != noErr) {
    return eventNotHandledErr;
  }
  if (command.commandID == kCommandCancel) {
    Cancel();
    return noErr;
  }
  if (command.commandID == kCommandOK) return DoDialogOKed();
  return eventNotHandledErr;
}
