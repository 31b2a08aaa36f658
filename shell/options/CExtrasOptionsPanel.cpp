/*
 * Shows two check boxes and a message pop-up among explanatory texts, and keeps their state in
 * three fields stored under the game's registry key. Loading fills the fields and CopyToControls
 * shows them; a control hit, and saving too, reads the controls back into the fields. The pop-up
 * lists the default message first and the custom iChat messages after it, and its enabled state
 * follows the iChat box.
 */
#include "CExtrasOptionsPanel.h"

#include <string>

#include "Appearance.h"
#include "CCarbonEvent.h"
#include "CMacGame.h"
#include "CPopupButton.h"
#include "CSimpleControls.h"
#include "CTextUtilities.h"
#include "CiLifeExtras.h"
#include "ShellSettings.h"
#include "ViewLayout.h"
#include "WinRegistry.h"

namespace {

constexpr short kOptionTexts = 1008;
constexpr short kTitleItem = 66;
constexpr short kiTunesBoxItem = 69;
constexpr short kiChatBoxItem = 72;
constexpr short kMessageTitleItem = 73;
constexpr short kDefaultMessageItem = 74;
constexpr short kMargin = 20;
constexpr short kExplanationHeight = 40;
constexpr short kBoxLeft = 40;
constexpr short kPopupLeft = 60;
constexpr short kTitleExtra = 24;

CString Localised(short item) { return CTextUtilities::GetLocalisedIndString(kOptionTexts, item); }

// Empty when there is no game object; the registry calls then get an empty path.
std::string GameKey() {
  CMacGame* game = CMacGame::GetMacGame();
  return game != nullptr ? game->GetPropertyText(ShellCode("regk")).GetNarrow() : std::string();
}

// Width of the text on one line. A missing string or a failed measurement counts as 0, which
// leaves the pop-up's title column just kTitleExtra, 24, wide.
short ApplicationFontWidth(const CString& text) {
  Point size{0, 0};
  CFStringRef string = text.GetCFString();
  if (string == nullptr || GetThemeTextDimensions(string, kThemeApplicationFont, 0, false, &size, nullptr) != noErr) {
    return 0;
  }
  return size.h;
}

}  // namespace

CExtrasOptionsPanel::CExtrasOptionsPanel(OpaqueWindowPtr* window, const CRect& bounds)
    : COptionsPanel(window, bounds, Localised(kTitleItem)), mAwayMessage(Localised(kDefaultMessageItem)) {
  AddExplanation(window, 67, 20);
  AddExplanation(window, 68, 64);
  // The rectangle is only a starting frame: the size is fitted to the translated label, and the
  // layout options set the place.
  miTunesCheckBox = new CCheckBox(window, CRect(0, 0, 260, 20), Localised(kiTunesBoxItem), true, true);
  AddSubControl(miTunesCheckBox);
  shell::FitToBestSize(miTunesCheckBox, Localised(kiTunesBoxItem), shell::kCheckBoxExtra);
  miTunesCheckBox->SetLayoutOptions(shell::kBindLeft | shell::kBindTop, shell::kBindLeft | shell::kBindTop, kBoxLeft,
                                    108, 0, 0);
  AddExplanation(window, 70, 162);
  AddExplanation(window, 71, 206);
  miChatCheckBox = new CCheckBox(window, CRect(0, 0, 260, 20), Localised(kiChatBoxItem), false, true);
  AddSubControl(miChatCheckBox);
  shell::FitToBestSize(miChatCheckBox, Localised(kiChatBoxItem), shell::kCheckBoxExtra);
  miChatCheckBox->SetLayoutOptions(shell::kBindLeft | shell::kBindTop, shell::kBindLeft | shell::kBindTop, kBoxLeft,
                                   250, 0, 0);

  const CString title = Localised(kMessageTitleItem);
  mMessagePopup = new CPopupButton(window, CRect(0, 0, 240, 20), title, CPopupButton::kOwnMenu, 1,
                                   static_cast<SInt16>(ApplicationFontWidth(title) + kTitleExtra), 0, 0);
  AddSubControl(mMessagePopup);
  // The default message has to be item 1, because CopyToControls counts the custom messages from
  // item 2.
  mMessagePopup->InsertItem(Localised(kDefaultMessageItem), 0, 0, 0);
  mCustomMessages = CiLifeExtras::GetiChatCustomAwayMessages();
  for (const CString& message : mCustomMessages) {
    // The maximum value serves as the number of the last item, so each message goes in behind it
    // and iChat's order is kept: with only the default present, the first message goes in after 1
    // and becomes item 2.
    mMessagePopup->InsertItem(message, static_cast<UInt16>(mMessagePopup->GetMaximumValue()), 0, 0);
  }
  mMessagePopup->SetCurrentValue(1);
  shell::FitToBestSize(mMessagePopup, mMessagePopup->GetTextValue(), shell::kButtonExtra);
  mMessagePopup->SetLayoutOptions(shell::kStretchHorizontally | shell::kBindTop,
                                  shell::kStretchHorizontally | shell::kBindTop, kPopupLeft, 284, kMargin, 0);
  // Matches the iChat box, which is created unticked.
  mMessagePopup->SetEnabled(false);
}

// Texts are 40 high, so one placed at 20 ends at 60, 4 above the next at 64.
void CExtrasOptionsPanel::AddExplanation(OpaqueWindowPtr* window, short item, short top) {
  auto* text = new CStaticText(window, CRect(0, 0, 360, kExplanationHeight), Localised(item), nullptr);
  AddSubControl(text);
  text->SetLayoutOptions(shell::kStretchHorizontally | shell::kBindTop, shell::kStretchHorizontally | shell::kBindTop,
                         kMargin, top, kMargin, 0);
}

void CExtrasOptionsPanel::LoadSettings() {
  const std::string key = GameKey();
  // The result of the read is not tested, so the value set beforehand is what remains if the read
  // stores nothing.
  mPauseiTunes = true;
  Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, key.c_str(), shell::kRegValuePauseiTunes, mPauseiTunes);
  mSetiChatAway = false;
  Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, key.c_str(), shell::kRegValueSetiChatAway, mSetiChatAway);
  mAwayMessage = Wyndle::GetRegistryString(HKEY_CURRENT_USER, key.c_str(), shell::kRegValueSetiChatAwayMessage);
  // An empty message is replaced by the default text in the current language.
  if (mAwayMessage.IsEmpty()) mAwayMessage = Localised(kDefaultMessageItem);
}

void CExtrasOptionsPanel::CopyToControls() {
  miTunesCheckBox->SetCurrentValue(mPauseiTunes ? 1 : 0);
  miChatCheckBox->SetCurrentValue(mSetiChatAway ? 1 : 0);
  mMessagePopup->SetEnabled(mSetiChatAway);
  for (std::size_t index = 0; index < mCustomMessages.size(); ++index) {
    if (mCustomMessages[index].EqualNoCase(mAwayMessage)) {
      // Index 0 is item 2, since the default message is item 1. The comparison ignores case, and
      // without a match the selection stays as it was.
      mMessagePopup->SetCurrentValue(static_cast<SInt32>(index + 2));
      return;
    }
  }
}

// Both arguments are ignored and all three fields are read again whichever control changed, which
// is why SaveSettings can pass null and 0.
void CExtrasOptionsPanel::CopyFromControls(CControl*, UInt32) {
  mPauseiTunes = miTunesCheckBox->GetCurrentValue() != 0;
  mSetiChatAway = miChatCheckBox->GetCurrentValue() != 0;
  mAwayMessage = mMessagePopup->GetTextValue();
}

OSStatus CExtrasOptionsPanel::DoEventControlHit(CCarbonEvent& event) {
  ControlRef hit = nullptr;
  event.GetParameter(kEventParamDirectObject, typeControlRef, sizeof hit, &hit);
  if (hit != nullptr && hit == miChatCheckBox->GetControlRef()) {
    mMessagePopup->SetEnabled(miChatCheckBox->GetCurrentValue() != 0);
  }
  if (CControl* control = hit != nullptr ? CControl::GetCControl(hit) : nullptr; control != nullptr) {
    CopyFromControls(control, static_cast<UInt32>(control->GetCurrentValue()));
  }
  // Reported as not handled even after the fields are updated, so that the hit can go on to other
  // handlers.
  return shell::kEventNotHandled;
}

bool CExtrasOptionsPanel::SaveSettings() {
  // Reads the controls once more, so that the stored values match what is shown even if a change
  // raised no hit.
  CopyFromControls(nullptr, 0);
  const std::string key = GameKey();
  Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, key.c_str(), shell::kRegValuePauseiTunes, mPauseiTunes);
  Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, key.c_str(), shell::kRegValueSetiChatAway, mSetiChatAway);
  Wyndle::SetRegistryString(HKEY_CURRENT_USER, key.c_str(), shell::kRegValueSetiChatAwayMessage, mAwayMessage);
  // No setting of this tab asks for a relaunch.
  return false;
}
