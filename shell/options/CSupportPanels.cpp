/*
 * Builds three option tabs from numbered localised texts and connects their controls to settings
 * and actions. In the start-up and testing panels a setting passes from the registry to a field in
 * LoadSettings, from the field to its control in CopyToControls, back to the field in
 * CopyFromControls, and to the registry only in SaveSettings. The support panel stores nothing:
 * its buttons act as soon as CopyFromControls hears of them. Buttons in all three panels arrive by
 * that same route and are told apart by comparing the control pointer.
 */
#include "CSupportPanels.h"

#include <ctime>

#include "CInternetUtilities.h"
#include "CMacGame.h"
#include "CPopupButton.h"
#include "CProcessUtilities.h"
#include "CPushButton.h"
#include "CReportGenerator.h"
#include "CSimpleControls.h"
#include "CTextUtilities.h"
#include "ShellSettings.h"
#include "StSaveQD.h"
#include "VxnDirect3DConfig.h"
#include "ViewLayout.h"
#include "WinRegistry.h"

namespace {

constexpr short kOptionTexts = 1008;
constexpr short kAddressTexts = 1001;
constexpr short kWebFormats = 1009;
constexpr short kPlatformTexts = 1010;
constexpr short kApplicationThemeFont = 5;
constexpr short kMargin = 20;
constexpr unsigned long kYieldEverything = 0xF;
constexpr UInt32 kSecondsPerDay = 86400;
// Seconds from 1 January 1904 to 1 January 1970.
constexpr UInt32 kUnixEpochIn1904Seconds = 2082844800u;
constexpr const char* kShowStatsValue = "ShowPerformanceStats";
constexpr const char* kStatsCornerValue = "PerformanceStatsCorner";

CString Localised(short list, short item) { return CTextUtilities::GetLocalisedIndString(list, item); }
CString Option(short item) { return Localised(kOptionTexts, item); }

short Width(const CRect& rect) { return static_cast<short>(rect.right - rect.left); }

// The registry path is asked of the game object at each call; with no game object it is empty.
CString GameKey() {
  CMacGame* game = CMacGame::GetMacGame();
  return game != nullptr ? game->GetPropertyText(ShellCode("regk")) : CString();
}

CString ProductKey(unsigned long code) {
  CMacGame* game = CMacGame::GetMacGame();
  return game != nullptr ? game->GetPropertyText(code) : CString();
}

// The same placement is given for both layout arguments and the last margin is fixed at 0, so a
// control bound to the bottom edge has to call SetLayoutOptions itself.
void Bind(CControl* control, unsigned long placement, short left, short top, short right) {
  control->SetLayoutOptions(placement, placement, left, top, right, 0);
}

// A paragraph stretched across the panel at that top margin.
CStaticText* AddParagraph(COptionsPanel* panel, const CString& text, short width, short height, short top) {
  auto* paragraph = new CStaticText(panel->GetWindowRef(), CRect(0, 0, width, height), text, nullptr);
  panel->AddSubControl(paragraph);
  Bind(paragraph, shell::kStretchHorizontally | shell::kBindTop, kMargin, top, kMargin);
  return paragraph;
}

// The width is only a starting size, since the button is then fitted to its title. It has no
// parent yet: the caller must add it to the panel or to a pane.
CPushButton* MakeButton(OpaqueWindowPtr* window, const CString& title, short width) {
  auto* button = new CPushButton(window, CRect(0, 0, width, 20), title, nullptr, 0);
  shell::FitToBestSize(button, title, shell::kButtonExtra);
  return button;
}

// A user pane as wide as its buttons, centred at that top margin.
CUserPane* AddCentredGroup(COptionsPanel* panel, std::initializer_list<std::pair<CPushButton*, short>> buttons,
                           short top) {
  short width = 0;
  // The pane reaches to the right edge of its furthest button: buttons 150 wide at 0 and 100 wide
  // at 190 give a pane of 290.
  for (const auto& [button, left] : buttons) width = std::max<short>(width, static_cast<short>(left + Width(button->GetControlBounds())));
  auto* pane = new CUserPane(panel->GetWindowRef(), CRect(0, 0, width, 24), 2);
  panel->AddSubControl(pane);
  Bind(pane, shell::kCentreHorizontally | shell::kBindTop, 0, top, 0);
  // The buttons belong to the pane, so their left offsets count from its edge and centring the
  // pane moves them as one group.
  for (const auto& [button, left] : buttons) {
    pane->AddSubControl(button);
    Bind(button, shell::kBindLeft | shell::kBindTop, left, 0, 0);
  }
  return pane;
}

// The C library counts from 1970, while the stored time of the last check counts from 1904; both
// must be on one scale before they are subtracted.
UInt32 SecondsSince1904() { return static_cast<UInt32>(std::time(nullptr)) + kUnixEpochIn1904Seconds; }

}  // namespace

// The start-up panel.

CStartupOptionsPanel::CStartupOptionsPanel(OpaqueWindowPtr* window, const CRect& bounds)
    : COptionsPanel(window, bounds, Option(12)) {
  const StSaveQDPort savedPort;  // making the controls leaves the caller's port current
  mExplanationText1 = AddParagraph(this, Option(40), bounds.right, 40, 20);
  mExplanationText2 = AddParagraph(this, Option(41), bounds.right, 40, 64);
  mExplanationText3 = AddParagraph(this, Option(42), bounds.right, 40, 108);
  mAutoCheckBox = new CCheckBox(window, CRect(0, 0, 260, 20), Option(13), true, true);
  AddSubControl(mAutoCheckBox);
  shell::FitToBestSize(mAutoCheckBox, Option(13), shell::kCheckBoxExtra);
  Bind(mAutoCheckBox, shell::kBindLeft | shell::kBindTop, 40, 160, 0);
  mWebButton = MakeButton(window, Option(28), 120);
  mButtonPane = AddCentredGroup(this, {{mWebButton, 0}}, 200);
  mLastCheckedText = new CStaticText(window, CRect(0, 0, bounds.right, 20), CString(""), nullptr);
  AddSubControl(mLastCheckedText);
  // Hangs 12 above the bottom edge, so it stays there when the panel's height changes.
  mLastCheckedText->SetLayoutOptions(shell::kBindLeft | shell::kBindBottom, shell::kBindLeft | shell::kBindBottom,
                                     kMargin, 0, 0, 12);
  // The text control was made empty, so this has to follow its creation.
  UpdateLastUpdatedText();
}

void CStartupOptionsPanel::LoadSettings() {
  mAutoCheck = Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, GameKey().GetNarrow(), shell::kRegValueSoftwareUpdatedCanCheck);
}

bool CStartupOptionsPanel::SaveSettings() {
  const CString key = GameKey();
  // The asked flag becomes true at each save, whatever the check box says; only the second flag
  // carries the user's choice.
  Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, key.GetNarrow(), shell::kRegValueSoftwareUpdatedAskedUser, true);
  Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, key.GetNarrow(), shell::kRegValueSoftwareUpdatedCanCheck, mAutoCheck);
  return false;
}

void CStartupOptionsPanel::CopyToControls() {
  if (mAutoCheckBox != nullptr) mAutoCheckBox->SetCurrentValue(mAutoCheck ? 1 : 0);
}

// A click on the check box changes only the field until the settings are saved, while the web
// button opens its page at once.
void CStartupOptionsPanel::CopyFromControls(CControl* control, UInt32 value) {
  if (control == mAutoCheckBox) mAutoCheck = value != 0;
  if (control == mWebButton) CInternetUtilities::LaunchURL(Localised(kAddressTexts, 4));
}

CString CStartupOptionsPanel::LastCheckedText(UInt32 now, UInt32 lastChecked) {
  if (lastChecked == 0) return Option(58);
  // A time in the future counts as today rather than as thousands of days.
  const UInt32 days = now >= lastChecked ? (now - lastChecked) / kSecondsPerDay : 0;
  CString text;
  // The localised text is itself the format string and receives one int, so each translation must
  // keep exactly one matching placeholder.
  text.Format(Option(57).GetNarrow(), static_cast<int>(days));
  return text;
}

void CStartupOptionsPanel::UpdateLastUpdatedText() {
  const DWORD last =
      Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, GameKey().GetNarrow(), shell::kRegValueSoftwareUpdatedLastChecked);
  mLastCheckedText->SetTextValue(LastCheckedText(SecondsSince1904(), last));
}

// The support panel.

CSupportOptionsPanel::CSupportOptionsPanel(OpaqueWindowPtr* window, const CRect& bounds)
    : COptionsPanel(window, bounds, Option(32)) {
  const StSaveQDPort savedPort;  // making the controls leaves the caller's port current
  const short width = static_cast<short>(Width(bounds) - 40);
  mIntroText = AddParagraph(this, Option(34), width, 52, 20);
  mWebSupportButton = MakeButton(window, Option(35), 120);
  AddSubControl(mWebSupportButton);
  Bind(mWebSupportButton, shell::kCentreHorizontally | shell::kBindTop, kMargin, 80, kMargin);
  mReportText = AddParagraph(this, Option(33), width, 40, 108);
  mMailText = AddParagraph(this, Option(36), width, 52, 156);
  CString address;
  address.Format(Option(43).GetNarrow(), SupportAddress().GetNarrow());
  mAddressText = AddParagraph(this, address, width, 40, 216);
  mReportButton = MakeButton(window, Option(37), 160);
  mMailButton = MakeButton(window, Option(39), 120);
  // Measured after the report button was fitted to its title, so a longer translation pushes the
  // mail button along instead of running under it: a width of 160 puts it at 200.
  const short mailLeft = static_cast<short>(Width(mReportButton->GetControlBounds()) + 40);
  mButtonPane = AddCentredGroup(this, {{mReportButton, 0}, {mMailButton, mailLeft}}, 260);
  mStatusText = AddParagraph(this, Option(38), width, 52, 292);
  mBusyArrows = new CChasingArrows(window, CRect(0, 0, 20, 20));
  AddSubControl(mBusyArrows);
  Bind(mBusyArrows, shell::kBindLeft | shell::kBindTop, 0, 288, 0);
  mBusyArrows->SetVisible(false);
}

// Both the address shown in the panel and the mailto link come from here, so the two agree.
CString CSupportOptionsPanel::SupportAddress() {
  CString address;
  address.Format(Localised(kWebFormats, 5).GetNarrow(), ProductKey(ShellCode("fnfe")).GetNarrow());
  return address;
}

// A subclass can put its own generator here; MakeReport needs nothing from it but the result of
// GenerateReport.
std::unique_ptr<CReportGenerator> CSupportOptionsPanel::MakeReportGenerator() {
  return std::make_unique<CReportGenerator>();
}

void CSupportOptionsPanel::MakeReport() {
  // The button stays off for the whole report, so no second one starts
  // while the report's yields keep the dialog responsive.
  mReportButton->SetEnabled(false);
  mStatusText->SetTextValue(Option(63));
  mBusyArrows->SetVisible(true);
  // The new text and the arrows are set before this yield, which gives them a chance to be drawn
  // before the long work begins.
  CProcessUtilities::Yield(kYieldEverything);
  std::unique_ptr<CReportGenerator> generator = MakeReportGenerator();
  const bool saved = generator->GenerateReport();
  mReportButton->SetEnabled(true);
  // Success and failure differ only in this text; the button comes back and the arrows go away in
  // both cases.
  mStatusText->SetTextValue(Option(saved ? 44 : 64));
  mBusyArrows->SetVisible(false);
}

void CSupportOptionsPanel::CopyFromControls(CControl* control, UInt32) {
  if (control == mWebSupportButton) {
    CString address;
    // The format takes the product's text first and the platform's second, so a changed format
    // must keep that order.
    address.Format(Localised(kWebFormats, 1).GetNarrow(), ProductKey(ShellCode("fnfu")).GetNarrow(),
                   Localised(kPlatformTexts, 1).GetNarrow());
    CInternetUtilities::LaunchURL(address);
  } else if (control == mReportButton) {
    MakeReport();
  } else if (control == mMailButton) {
    // The dialog's answer is not looked at: the mail link is opened after it in any case, and also
    // when there is no game object to show it.
    if (CMacGame* game = CMacGame::GetMacGame()) game->DoErrorDialog(23, CString(""), CString(""));
    CInternetUtilities::LaunchURL(CString("mailto:") + SupportAddress());
  }
}

// The testing panel.

CTestingOptionsPanel::CTestingOptionsPanel(OpaqueWindowPtr* window, const CRect& bounds)
    : CRegistryOptionsPanel(window, bounds, Option(16), 108, false, false) {
  const short width = Width(bounds);
  mShowStatsCheckBox = new CCheckBox(window, CRect(0, 0, width, 28), Option(17), true, true);
  AddSubControl(mShowStatsCheckBox);
  shell::FitToBestSize(mShowStatsCheckBox, Option(17), shell::kCheckBoxExtra);
  Bind(mShowStatsCheckBox, shell::kBindLeft | shell::kBindTop, kMargin, kMargin, 0);
  CGSize titleSize{};
  // The title is measured in the theme font so that the pop-up's title column is as wide as the
  // translated text, plus 24.
  CTextUtilities::GetThemeTextDimensions(Option(18), titleSize, kApplicationThemeFont, false);
  mCornerPopup = new CPopupButton(window, CRect(0, 0, static_cast<short>(width - 40), 24), Option(18),
                                  CPopupButton::kOwnMenu, 0, static_cast<SInt16>(titleSize.width + 24), 0, 0);
  // Texts 19 to 22 become menu items 1 to 4; the second argument, 0 to 3, is the item each one is
  // put after.
  for (short item = 19; item <= 22; ++item) {
    mCornerPopup->InsertItem(Option(item), static_cast<UInt16>(item - 19), 0, 0);
  }
  AddSubControl(mCornerPopup);
  // Asked only after the items are in, so that the best size can reflect them; an empty answer
  // leaves the starting size in place.
  const CRect best = mCornerPopup->GetBestControlBounds();
  if (Width(best) > 0) mCornerPopup->SetControlBounds(best);
  const short boxRight = static_cast<short>(kMargin + Width(mShowStatsCheckBox->GetControlBounds()));
  Bind(mCornerPopup, shell::kBindLeft | shell::kBindTop, static_cast<short>(boxRight - 20), 19, 0);
  mTestDialogsButton = MakeButton(window, Option(29), 140);
  AddSubControl(mTestDialogsButton);
  Bind(mTestDialogsButton, shell::kCentreHorizontally | shell::kBindTop, kMargin, 52, kMargin);
}

// The two statistics values live under the Direct3D layer's own key, apart from the bound boxes
// that the base class loads.
void CTestingOptionsPanel::LoadSettings() {
  CRegistryOptionsPanel::LoadSettings();
  mShowStats = Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, Vexilon::kDirect3DConfigKey, kShowStatsValue);
  mStatsCorner = Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, Vexilon::kDirect3DConfigKey, kStatsCornerValue);
}

bool CTestingOptionsPanel::SaveSettings() {
  Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, Vexilon::kDirect3DConfigKey, kShowStatsValue, mShowStats);
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, Vexilon::kDirect3DConfigKey, kStatsCornerValue, mStatsCorner);
  // The statistics values never ask for a restart themselves; the answer comes from the bound
  // boxes alone.
  return CRegistryOptionsPanel::SaveSettings();
}

void CTestingOptionsPanel::CopyToControls() {
  mShowStatsCheckBox->SetCurrentValue(mShowStats ? 1 : 0);
  mCornerPopup->SetVisible(mShowStats);
  // The stored corner counts from 0 and the menu from 1, so corner 2 selects item 3. The item is
  // set even while the pop-up is hidden, so it is right once the statistics are turned on.
  mCornerPopup->SetCurrentValue(static_cast<SInt32>(mStatsCorner + 1));
}

void CTestingOptionsPanel::CopyFromControls(CControl* control, UInt32 value) {
  // Item 0 means no choice and is ignored; subtracting 1 from it would wrap the unsigned corner to
  // a huge value.
  if (control == mCornerPopup && value >= 1) {
    mStatsCorner = value - 1;
  } else if (control == mShowStatsCheckBox) {
    mShowStats = value != 0;
    mCornerPopup->SetVisible(mShowStats);
  } else if (control == mTestDialogsButton) {
    CMacGame* game = CMacGame::GetMacGame();
    // Only the answer 1 starts the run through the dialogs; any other answer leaves it at the
    // question.
    if (game != nullptr && game->DoErrorDialog(26, CString(""), CString("")) == 1) game->DoDialogTest();
  }
}
