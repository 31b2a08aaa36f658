/*
 * Builds the application's icon, a column of four text lines and a centred pair of web buttons
 * once, in the constructor, and then reacts to the buttons alone. The texts come from localised
 * string lists, and the name, credits and product key from the game object's properties. Both
 * buttons share one address builder and differ in the format item they pass to it. Layout runs in
 * a fixed order, since the width of the button group and the place of the second button depend on
 * sizes that are known after the buttons have been fitted.
 */
#include "CAboutPanel.h"

#include "CFileUtilities.h"
#include "CIconPane.h"
#include "CInternetUtilities.h"
#include "CMacGame.h"
#include "CPushButton.h"
#include "CSimpleControls.h"
#include "CTextUtilities.h"
#include "Icons.h"
#include "ViewLayout.h"

namespace {

constexpr short kOptionTexts = 1008;
constexpr short kVersionTexts = 1000;
constexpr short kLabelTexts = 1004;
constexpr short kWebFormats = 1009;
constexpr short kPlatformTexts = 1010;
// The item numbers from here to kProductButtonItem belong to the list kOptionTexts; the two format
// items after them belong to kWebFormats.
constexpr short kTitleItem = 59;
constexpr short kWebButtonItem = 60;
constexpr short kProductButtonItem = 62;
constexpr short kHelpFormatItem = 2;
constexpr short kProductFormatItem = 6;
constexpr short kIconSize = 128;
constexpr short kTextLeft = 188;
constexpr short kFirstTextTop = 28;
constexpr short kTextStep = 32;
constexpr short kButtonsTop = 188;
constexpr short kButtonGap = 40;
constexpr short kButtonsHeight = 24;

CString Localised(short list, short item) { return CTextUtilities::GetLocalisedIndString(list, item); }

short Width(const CRect& rect) { return static_cast<short>(rect.right - rect.left); }


}  // namespace

CAboutPanel::CAboutPanel(OpaqueWindowPtr* window, const CRect& bounds)
    : COptionsPanel(window, bounds, Localised(kOptionTexts, kTitleItem)) {
  IconRef icon = nullptr;
  FSSpec application{};
  // Either call may fail, and the short circuit skips the icon lookup when there is no file
  // specification. The pane is then made with a null icon and the panel still opens.
  if (CFileUtilities::GetApplicationFile().GetFSSpec(application) != noErr ||
      GetIconRefFromFile(&application, &icon, nullptr) != noErr) {
    icon = nullptr;
  }
  auto* iconPane = new CIconPane(window, CRect(0, 0, kIconSize, kIconSize), icon, 0, 0);
  // GetIconRefFromFile gives the caller a reference, which is given up here once the pane has been
  // constructed with it.
  if (icon != nullptr) ReleaseIconRef(icon);
  AddSubControl(iconPane);
  iconPane->SetLayoutOptions(shell::kBindLeft | shell::kBindTop, shell::kBindLeft | shell::kBindTop, 20, 20, 0, 0);

  CMacGame* game = CMacGame::GetMacGame();
  // Without a game object the name is empty and both credits fall back to item 0, so the panel can
  // be built all the same.
  const CString name = game != nullptr ? game->GetPropertyText(ShellCode("pnam")) : CString();
  const long firstCredit = game != nullptr ? game->GetPropertyNumber(ShellCode("pbby")) : 0;
  const long secondCredit = game != nullptr ? game->GetPropertyNumber(ShellCode("dvby")) : 0;
  CString version;
  // The localised text is itself the format, so a translation has to keep its placeholder for the
  // one string passed in.
  version.Format(Localised(kVersionTexts, 1).GetNarrow(), CMacGame::GetGameVersion().GetNarrow());
  const CString lines[] = {name + CString(" v") + version, Localised(kVersionTexts, 3),
                           Localised(kLabelTexts, static_cast<short>(firstCredit)),
                           Localised(kLabelTexts, static_cast<short>(secondCredit))};
  // The lines stand at 28, 60, 92 and 124, clear of the buttons at 188. A sixth line would also
  // start at 188.
  short top = kFirstTextTop;
  for (const CString& line : lines) {
    auto* text = new CStaticText(window, CRect(0, 0, 360, 20), line, nullptr);
    AddSubControl(text);
    // The size given above is provisional; the fitted one replaces it before the line is placed.
    shell::FitToBestSize(text, line, shell::kTextExtra);
    text->SetLayoutOptions(shell::kBindLeft | shell::kBindTop, shell::kBindLeft | shell::kBindTop, kTextLeft, top, 0,
                           0);
    top = static_cast<short>(top + kTextStep);
  }

  mProductButton = new CPushButton(window, CRect(0, 0, 80, 20), Localised(kOptionTexts, kProductButtonItem), nullptr, 0);
  mWebButton = new CPushButton(window, CRect(0, 0, 80, 20), Localised(kOptionTexts, kWebButtonItem), nullptr, 0);
  // Both buttons must be fitted before the widths are taken below, or the group would be measured
  // from the provisional 80 pixels.
  shell::FitToBestSize(mProductButton, Localised(kOptionTexts, kProductButtonItem), shell::kButtonExtra);
  shell::FitToBestSize(mWebButton, Localised(kOptionTexts, kWebButtonItem), shell::kButtonExtra);
  const short productWidth = Width(mProductButton->GetControlBounds());
  // With fitted widths of 100 and 120 the group is 100 + 40 + 120 = 260 wide, and the web button
  // starts at 140 inside it.
  const short groupWidth = static_cast<short>(productWidth + kButtonGap + Width(mWebButton->GetControlBounds()));
  auto* group = new CUserPane(window, CRect(0, 0, groupWidth, kButtonsHeight), 2);
  AddSubControl(group);
  group->SetLayoutOptions(shell::kCentreHorizontally | shell::kBindTop, shell::kCentreHorizontally | shell::kBindTop,
                          0, kButtonsTop, 0, 0);
  group->AddSubControl(mProductButton);
  group->AddSubControl(mWebButton);
  // The buttons follow their group when a larger dialog centres it anew.
  constexpr unsigned long kFollowGroup = shell::kBindLeft | shell::kBindTop;
  mProductButton->SetLayoutOptions(kFollowGroup, kFollowGroup, 0, 0, 0, 0);
  mWebButton->SetLayoutOptions(kFollowGroup, kFollowGroup, productWidth + kButtonGap, 0, 0, 0);
}

CString CAboutPanel::WebAddress(short formatItem) {
  CMacGame* game = CMacGame::GetMacGame();
  const CString key = game != nullptr ? game->GetPropertyText(ShellCode("fnfu")) : CString();
  CString address;
  // The product key fills the first placeholder and the platform's name the second, so each web
  // format must take them in that order.
  address.Format(Localised(kWebFormats, formatItem).GetNarrow(), key.GetNarrow(),
                 Localised(kPlatformTexts, 1).GetNarrow());
  return address;
}

// The buttons are told apart by pointer; a call for another control, or with null, does nothing.
void CAboutPanel::CopyFromControls(CControl* control, UInt32) {
  if (control == mWebButton) CInternetUtilities::LaunchURL(WebAddress(kHelpFormatItem));
  if (control == mProductButton) CInternetUtilities::LaunchURL(WebAddress(kProductFormatItem));
}
