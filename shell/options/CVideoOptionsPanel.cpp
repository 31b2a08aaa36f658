/*
 * Lets the user pick a screen mode, antialiasing and gamma, with mCurrentOptions as the working
 * copy. A change in a control goes into that copy, then the menus are rebuilt from the display's
 * mode list and the copy is drawn to a mode they offer. SaveSettings hands the copy to the display
 * manager. Gamma works differently: a slider move changes the display at once, using the transfer
 * formula read from it earlier, while saving only makes the choice last. The parts given to the
 * constructor decide which controls are visible.
 */
#include "CVideoOptionsPanel.h"

#include <algorithm>
#include <cmath>

#include "Appearance.h"
#include "CDisplayManager.h"
#include "CGDirectDisplay.h"
#include "CKeyboardUtilities.h"
#include "CMacGame.h"
#include "CPopupButton.h"
#include "CSimpleControls.h"
#include "CSlider.h"
#include "CTextUtilities.h"
#include "ShellSettings.h"
#include "ViewLayout.h"
#include "WinRegistry.h"

namespace {

constexpr short kOptionTexts = 1008;
constexpr short kTitleItem = 3;
constexpr short kGroupItem = 4;
constexpr short kResolutionLabelItem = 5;
constexpr short kColoursLabelItem = 6;
constexpr short kRefreshLabelItem = 7;
constexpr short kFsaaLabelItem = 8;
constexpr short kFirstFsaaItem = 9;
constexpr short kGammaBoxItem = 77;
constexpr short kBrightLabelItem = 78;
constexpr short kDarkLabelItem = 79;
constexpr short kMargin = 20;
constexpr short kLabelExtra = 24;
constexpr short kPopupHeight = 20;
constexpr short kGroupPopupStep = 32;
constexpr short kGroupExtraWidth = 38;
constexpr short kGroupExtraHeight = 72;
constexpr short kSliderGap = 30;
constexpr short kSliderWidth = 300;
constexpr short kSliderHeight = 24;
constexpr short kLabelWidth = 80;
constexpr short kLabelHeight = 16;
constexpr UInt16 kSliderTicks = 20;
constexpr float kLowestGamma = 0.3f;
constexpr float kHighestGamma = 4.3f;
constexpr float kGammaStep = 0.0004f;
// Starting distance for the nearest-rate search, far beyond real refresh rates, so that the first
// mode looked at always beats it.
constexpr float kFarAway = 100000.0f;
constexpr unsigned long kFallbackWidth = 640, kFallbackHeight = 480, kFallbackDepth = 16;

CString Localised(short item) { return CTextUtilities::GetLocalisedIndString(kOptionTexts, item); }

short Width(const CRect& rect) { return static_cast<short>(rect.right - rect.left); }
short Height(const CRect& rect) { return static_cast<short>(rect.bottom - rect.top); }

// A text that cannot be measured counts as 0 wide; a pop-up's label column is then just the extra
// 24.
short TextWidth(const CString& text) {
  Point size{0, 0};
  CFStringRef string = text.GetCFString();
  if (string == nullptr || GetThemeTextDimensions(string, kThemeApplicationFont, 0, false, &size, nullptr) != noErr) {
    return 0;
  }
  return size.h;
}

std::string GameKey() {
  CMacGame* game = CMacGame::GetMacGame();
  return game != nullptr ? game->GetPropertyText(ShellCode("regk")).GetNarrow() : std::string();
}

// Refresh rates are kept in 16.16 fixed point: 60 becomes 3932160, and 59.94 is rounded to
// 3928228.
Fixed ToFixed(float value) { return static_cast<Fixed>(std::lround(value * 65536.0f)); }
float FromFixed(Fixed value) { return static_cast<float>(value) / 65536.0f; }

CPopupButton* MakePopup(OpaqueWindowPtr* window, const CString& title, short titleWidth) {
  return new CPopupButton(window, CRect(0, 0, 240, kPopupHeight), title, CPopupButton::kOwnMenu, 1, titleWidth, 0, 0);
}

void Place(CControl* control, short left, short top) {
  control->SetLayoutOptions(shell::kBindLeft | shell::kBindTop, shell::kBindLeft | shell::kBindTop, left, top, 0, 0);
}

void Resize(CControl* control, short width, short height) {
  CRect bounds = control->GetControlBounds();
  bounds.ResizeTo(width, height);
  control->SetControlBounds(bounds);
}

// Asked afresh each time, because the screen in use can change while the panel exists;
// ChangedVisibility compares it with mDisplay.
CDisplayRef ScreenDevice() { return CDisplayManager::GetScreenDevice(); }

}  // namespace

CVideoOptionsPanel::CVideoOptionsPanel(OpaqueWindowPtr* window, const CRect& bounds, unsigned long parts,
                                       unsigned long requiredVRAM, bool doubleColour,
                                       ResolutionValidator validateResolution, DepthValidator validateDepth)
    : COptionsPanel(window, bounds, Localised(kTitleItem)),
      mDisplay(ScreenDevice()),
      mParts(parts),
      mRequiredVRAM(requiredVRAM),
      mDoubleColour(doubleColour),
      mValidateResolution(validateResolution),
      mValidateDepth(validateDepth) {
  // Every control is made whatever the parts say, and the unwanted ones are hidden, so the other
  // methods need no null checks.
  MakeControls(window);
  if (Shows(kPartGamma)) mGammaSlider->AddListener(this);
  // Visibility has to be settled before CopyToControls below, because its layout step gives room
  // only to visible controls.
  mGroupBox->SetVisible(Shows(kPartResolution));
  mFsaaPopup->SetVisible(Shows(kPartFsaa));
  for (CControl* control : {static_cast<CControl*>(mGammaCheckBox), static_cast<CControl*>(mGammaSlider),
                            static_cast<CControl*>(mBrightLabel), static_cast<CControl*>(mDarkLabel)}) {
    control->SetVisible(Shows(kPartGamma));
  }
  CDisplayManager::GetOptions(mCurrentOptions);
  CopyToControls();
  if (CMacGame* game = CMacGame::GetMacGame(); game != nullptr) game->SaveDisplayGammaTable();
  if (!gotDisplayGammaValues) {
    if (!ReadDisplayGamma()) {
      // With no transfer formula to start from, gamma cannot be adjusted, so the check box, the
      // slider and its labels are turned off.
      mGammaCheckBox->SetEnabled(false);
      SetGammaControlsEnabled(false);
    }
    gotDisplayGammaValues = true;
  }
  // The red channel's gamma stands for all three channels until LoadSettings finds a saved value.
  mCurrentGamma = redGamma;
  mGammaSlider->SetCurrentValue(SliderValueForGamma(mCurrentGamma));
}

// The panel listens to its slider, so it leaves the listener list while it is still whole and no
// message can reach it during the base class's destruction.
CVideoOptionsPanel::~CVideoOptionsPanel() { RemoveFromBroadcasters(); }

void CVideoOptionsPanel::MakeControls(OpaqueWindowPtr* window) {
  // The three pop-ups in the group share one label width so that their menus line up: labels 70,
  // 50 and 90 wide give 114.
  const short groupLabelWidth =
      static_cast<short>(std::max({TextWidth(Localised(kResolutionLabelItem)), TextWidth(Localised(kColoursLabelItem)),
                                   TextWidth(Localised(kRefreshLabelItem))}) +
                         kLabelExtra);
  mGroupBox = new CGroupBox(window, CRect(0, 0, 300, 160), Localised(kGroupItem), 1, true, true);
  AddSubControl(mGroupBox);
  mResolutionPopup = MakePopup(window, Localised(kResolutionLabelItem), groupLabelWidth);
  mColoursPopup = MakePopup(window, Localised(kColoursLabelItem), groupLabelWidth);
  mRefreshPopup = MakePopup(window, Localised(kRefreshLabelItem), groupLabelWidth);
  // The pop-ups stand at 32, 64 and 96 inside the group box. LayOut later moves the box and sets
  // their width, but leaves these offsets alone.
  short top = kGroupPopupStep;
  for (CPopupButton* popup : {mResolutionPopup, mColoursPopup, mRefreshPopup}) {
    mGroupBox->AddSubControl(popup);
    Place(popup, kMargin, top);
    top = static_cast<short>(top + kGroupPopupStep);
  }
  mFsaaPopup = MakePopup(window, Localised(kFsaaLabelItem), static_cast<short>(TextWidth(Localised(kFsaaLabelItem)) +
                                                                              kLabelExtra));
  AddSubControl(mFsaaPopup);
  mGammaCheckBox = new CCheckBox(window, CRect(0, 0, 240, 20), Localised(kGammaBoxItem), false, true);
  AddSubControl(mGammaCheckBox);
  shell::FitToBestSize(mGammaCheckBox, Localised(kGammaBoxItem), shell::kCheckBoxExtra);
  mGammaSlider = new CSlider(window, CRect(0, 0, kSliderWidth, kSliderHeight), 0, 0, kGammaSliderSize, 0, kSliderTicks);
  AddSubControl(mGammaSlider);
  mBrightLabel = new CStaticText(window, CRect(0, 0, kLabelWidth, kLabelHeight), Localised(kBrightLabelItem), nullptr);
  mDarkLabel = new CStaticText(window, CRect(0, 0, kLabelWidth, kLabelHeight), Localised(kDarkLabelItem), nullptr);
  AddSubControl(mBrightLabel);
  AddSubControl(mDarkLabel);
}

// ---------------------------------------------------------------------------
// Settings

void CVideoOptionsPanel::LoadSettings() {
  // The mode comes from the display manager; only the gamma settings below are read from the
  // registry.
  CDisplayManager::GetOptions(mCurrentOptions);
  mLoadedOptions = mCurrentOptions;
  if (!Shows(kPartGamma)) return;
  const std::string key = GameKey();
  mEnableGammaAdjust = Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, key.c_str(), shell::kRegValueScreenEnableGammaAdjust);
  double gamma = 0;
  DWORD size = sizeof gamma;
  // Gamma is stored as the raw bytes of a double. The call updates size, and data of any other
  // length is ignored, which leaves the gamma already held.
  if (Wyndle::GetRegistryData(HKEY_CURRENT_USER, key.c_str(), shell::kRegValueScreenGamma, &gamma, size) != 0 &&
      size == sizeof gamma) {
    mCurrentGamma = static_cast<float>(gamma);
    mGammaSlider->SetCurrentValue(SliderValueForGamma(mCurrentGamma));
    // Called by hand to put the loaded gamma on the display. It reads the slider back, so the
    // gamma may shift to the nearest slider step below or above: neighbouring steps give 0.9724
    // and 1.0056, with no exact 1.0 between them.
    DoMessage(kSliderChangedMessage, nullptr);
  }
}

bool CVideoOptionsPanel::SaveSettings() {
  CDisplayManager::SetOptions(mCurrentOptions);
  // Reads the options back after setting them, so what gets saved is what the display manager now
  // holds and not merely what was asked for.
  CDisplayManager::GetOptions(mLoadedOptions);
  CMacGame* game = CMacGame::GetMacGame();
  if (game != nullptr) game->SaveDisplayOptions(mLoadedOptions);
  if (Shows(kPartGamma)) {
    if (game != nullptr) game->SetGameGamma(mCurrentGamma);
    Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, GameKey().c_str(), shell::kRegValueScreenEnableGammaAdjust,
                            mEnableGammaAdjust);
  }
  return false;
}

void CVideoOptionsPanel::CopyToControls() {
  // The group counts as off only when both resolution and depth follow the desktop; one of its own
  // is enough to open the pop-ups.
  if (!mCurrentOptions.useDesktopResolution || !mCurrentOptions.useDesktopDepth) {
    mGroupBox->SetCurrentValue(1);
    SetGroupPopupsEnabled(true);
  } else {
    // While the desktop's mode is followed, its size and depth replace the ones in the working
    // copy, so the disabled pop-ups show the real mode.
    TakeDesktopMode();
    mGroupBox->SetCurrentValue(0);
    SetGroupPopupsEnabled(false);
  }
  mGammaCheckBox->SetCurrentValue(mEnableGammaAdjust ? 1 : 0);
  if (mEnableGammaAdjust) {
    ChangedVisibility();
  } else {
    // With adjustment off, the display goes back to the system's colour settings instead of
    // keeping the last slider gamma.
    CGDisplayRestoreColorSyncSettings();
  }
  SetGammaControlsEnabled(mEnableGammaAdjust);
  // Comes last because the menus are built from the size and depth settled above.
  UpdatePopups();
}

void CVideoOptionsPanel::CopyFromControls(CControl* control, UInt32 value) {
  const auto item = static_cast<std::size_t>(value);
  // Menu items count from 1 and the lists from 0, so item 3 is list[2]. Item 0, or one past the
  // end, gives null and the choice is dropped. This relies on each list being filled in step with
  // its menu.
  auto entry = [item](const std::vector<ResInfo>& list) -> const ResInfo* {
    return item >= 1 && item <= list.size() ? &list[item - 1] : nullptr;
  };
  if (control == mResolutionPopup) {
    if (const ResInfo* mode = entry(mResolutions)) {
      mCurrentOptions.width = mode->width;
      mCurrentOptions.height = mode->height;
    }
  } else if (control == mColoursPopup) {
    if (const ResInfo* mode = entry(mColours)) mCurrentOptions.depth = mode->depth;
  } else if (control == mRefreshPopup) {
    if (const ResInfo* mode = entry(mRefreshRates)) mCurrentOptions.refreshRate = ToFixed(mode->refreshRate);
  } else if (control == mGroupBox) {
    if (value == 0) {
      mCurrentOptions.useDesktopResolution = mCurrentOptions.useDesktopDepth = 1;
      TakeDesktopMode();
    } else {
      // Leaving the desktop mode keeps its size and depth as the starting point for the user's own
      // choice.
      mCurrentOptions.useDesktopResolution = mCurrentOptions.useDesktopDepth = 0;
    }
    SetGroupPopupsEnabled(value == 1);
  } else if (control == mFsaaPopup && value >= 1) {
    // Items 1, 2 and 3 stand for 0, 2 and 4 samples.
    mCurrentOptions.fsaa = 2 * value - 2;
  }
  // Runs for a change in any control, so the check box needs no branch above. The menus are
  // rebuilt for the same reason: one choice can alter what the others may offer.
  FollowGammaCheckBox();
  UpdatePopups();
}

void CVideoOptionsPanel::TakeDesktopMode() {
  ResInfo desktop;
  // If the desktop's mode cannot be read, the working copy stays as it was. The refresh rate is
  // not taken over either; UpdateRefreshPopup picks one for the new size.
  if (CDisplayManager::GetCurrentResolution(desktop) != noErr) return;
  mCurrentOptions.width = desktop.width;
  mCurrentOptions.height = desktop.height;
  mCurrentOptions.depth = desktop.depth;
}

void CVideoOptionsPanel::SetGroupPopupsEnabled(bool enabled) {
  for (CPopupButton* popup : {mResolutionPopup, mColoursPopup, mRefreshPopup}) popup->SetEnabled(enabled);
}

void CVideoOptionsPanel::FollowGammaCheckBox() {
  mEnableGammaAdjust = mGammaCheckBox->GetCurrentValue() != 0;
  if (mEnableGammaAdjust) {
    ChangedVisibility();
  } else {
    CGDisplayRestoreColorSyncSettings();
  }
  SetGammaControlsEnabled(mEnableGammaAdjust);
}

void CVideoOptionsPanel::SetGammaControlsEnabled(bool enabled) {
  for (CControl* control : {static_cast<CControl*>(mGammaSlider), static_cast<CControl*>(mBrightLabel),
                            static_cast<CControl*>(mDarkLabel)}) {
    control->SetEnabled(enabled);
  }
}

// ---------------------------------------------------------------------------
// Pop-ups

bool CVideoOptionsPanel::FitsInVRAM(unsigned long width, unsigned long height, unsigned long depth,
                                    unsigned long samples) const {
  // Bits needed per pixel. At depth 32 without samples this is 32 + 32 + 0 = 64, or 96 with double
  // colour; 4 samples without double colour give 128 + 32 + 128 = 288.
  const unsigned long bits =
      (samples != 0 ? 32 * samples : 32) + (mDoubleColour ? 2 * depth : depth) + depth * samples;
  return CDisplayManager::CheckVRAM(static_cast<short>(width), static_cast<short>(height),
                                    static_cast<short>(static_cast<std::uint16_t>(bits)), mRequiredVRAM);
}

// The order matters. The sample count enters the memory checks of the next two menus, the colour
// menu settles the depth that the resolution menu filters by, and the refresh menu needs the final
// size. Layout comes last because it depends on the captions and on which pop-ups are still
// visible.
void CVideoOptionsPanel::UpdatePopups() {
  UpdateFsaaPopup();
  UpdateColoursPopup();
  UpdateResolutionPopup();
  UpdateRefreshPopup();
  LayOut();
}

void CVideoOptionsPanel::LayOut() {
  // Each pop-up is fitted again first, since the last layout forced them all to one width;
  // otherwise they could not become narrower when their captions do.
  for (CPopupButton* popup : {mResolutionPopup, mColoursPopup, mRefreshPopup}) {
    shell::FitToBestSize(popup, popup->GetTextValue(), shell::kButtonExtra);
  }
  short popupWidth = std::max(Width(mResolutionPopup->GetControlBounds()), Width(mColoursPopup->GetControlBounds()));
  // An empty refresh pop-up has no say in the common width.
  if (mRefreshPopup->GetMaximumValue() > 0) popupWidth = std::max(popupWidth, Width(mRefreshPopup->GetControlBounds()));
  for (CPopupButton* popup : {mResolutionPopup, mColoursPopup, mRefreshPopup}) Resize(popup, popupWidth, kPopupHeight);

  // Each visible part moves the next one down, and a hidden part takes no room. With all parts
  // shown the group is 132 high, so antialiasing starts at 172 and the gamma check box at 212;
  // without the group, antialiasing starts at 20.
  short top = kMargin;
  if (mGroupBox->IsVisible()) {
    Resize(mGroupBox, static_cast<short>(popupWidth + kGroupExtraWidth),
           static_cast<short>(3 * kPopupHeight + kGroupExtraHeight));
    Place(mGroupBox, kMargin, top);
    top = static_cast<short>(top + Height(mGroupBox->GetControlBounds()) + kMargin);
  }
  if (mFsaaPopup->IsVisible()) {
    Place(mFsaaPopup, kMargin, top);
    top = static_cast<short>(top + kPopupHeight + kMargin);
  }
  if (mGammaCheckBox->IsVisible()) {
    Place(mGammaCheckBox, kMargin, top);
    top = static_cast<short>(top + Height(mGammaCheckBox->GetControlBounds()) + kSliderGap);
    Place(mGammaSlider, kMargin, top);
    const short labelsTop = static_cast<short>(top + kSliderHeight);
    Place(mBrightLabel, kMargin, labelsTop);
    // Lines the label's right edge up with the slider's: it starts at 240 and both end at 320.
    Place(mDarkLabel, static_cast<short>(kMargin + kSliderWidth - kLabelWidth), labelsTop);
  }
  SetNeedsDisplay(nullptr, true, false);
}

void CVideoOptionsPanel::UpdateColoursPopup() {
  mColoursPopup->DeleteAllMenuItems();
  mColours.clear();
  const unsigned long count = CDisplayManager::GetResolutionCount();
  for (unsigned long index = 0; index < count; ++index) {
    ResInfo mode;
    if (!CDisplayManager::GetResolution(index, mode)) continue;
    if (mode.width != mCurrentOptions.width || mode.height != mCurrentOptions.height) continue;
    // Looks only at the last depth accepted, so it removes duplicates only when modes of equal
    // depth follow one another: 16, 16, 32 becomes 16, 32.
    if (!mColours.empty() && mode.depth == mColours.back().depth) continue;
    if (!FitsInVRAM(mode.width, mode.height, mode.depth, mCurrentOptions.fsaa)) continue;
    if (mValidateDepth != nullptr && !mValidateDepth(mode.depth)) continue;
    mColours.push_back(mode);
    mColoursPopup->InsertItem(CDisplayManager::GetScreenResCaption(0, 0, mode.depth, 0),
                              static_cast<UInt16>(mColours.size() - 1), 0, 0);
  }
  // Searches from the end for a depth not above the wanted one, and writes it back. With 16 and 32
  // listed and 24 wanted, 32 is passed over and 16 is taken. If none qualifies, nothing is
  // selected and the depth stays.
  for (std::size_t item = mColours.size(); item >= 1; --item) {
    if (mColours[item - 1].depth <= mCurrentOptions.depth) {
      mColoursPopup->SetCurrentValue(static_cast<SInt32>(item));
      mCurrentOptions.depth = mColours[item - 1].depth;
      return;
    }
  }
}

void CVideoOptionsPanel::UpdateResolutionPopup() {
  mResolutionPopup->DeleteAllMenuItems();
  mResolutions.clear();
  const unsigned long count = CDisplayManager::GetResolutionCount();
  for (unsigned long index = 0; index < count; ++index) {
    ResInfo mode;
    // Only modes of the depth that the colour menu has just settled are offered.
    if (!CDisplayManager::GetResolution(index, mode) || mode.depth != mCurrentOptions.depth) continue;
    if (!mResolutions.empty() && mode.width == mResolutions.back().width &&
        mode.height == mResolutions.back().height) {
      continue;
    }
    if (!FitsInVRAM(mode.width, mode.height, mCurrentOptions.depth, mCurrentOptions.fsaa)) continue;
    if (mValidateResolution != nullptr && !mValidateResolution(mode.width, mode.height)) continue;
    mResolutions.push_back(mode);
    mResolutionPopup->InsertItem(CDisplayManager::GetScreenResCaption(mode.width, mode.height, 0, 0),
                                 static_cast<UInt16>(mResolutions.size() - 1), 0, 0);
  }
  std::size_t selected = 0;
  for (std::size_t item = mResolutions.size(); item >= 1 && selected == 0; --item) {
    const ResInfo& mode = mResolutions[item - 1];
    // Both sides must fit. With 640 by 480, 800 by 600 and 1024 by 768 listed and 1000 by 700
    // wanted, the search from the end stops at 800 by 600.
    if (mode.width <= mCurrentOptions.width && mode.height <= mCurrentOptions.height) selected = item;
  }
  if (selected == 0) {
    // With no mode left after the filters, one basic mode is put in, so the list always has an
    // entry to select. If there are modes but all are too large, the first one is taken instead.
    if (mResolutions.empty()) {
      ResInfo fallback;
      fallback.width = kFallbackWidth;
      fallback.height = kFallbackHeight;
      fallback.depth = kFallbackDepth;
      fallback.safe = true;
      mResolutions.push_back(fallback);
      mResolutionPopup->InsertItem(CDisplayManager::GetScreenResCaption(kFallbackWidth, kFallbackHeight, 0, 0), 0, 0, 0);
    }
    selected = 1;
  }
  mResolutionPopup->SetCurrentValue(static_cast<SInt32>(selected));
  mCurrentOptions.width = mResolutions[selected - 1].width;
  mCurrentOptions.height = mResolutions[selected - 1].height;
}

void CVideoOptionsPanel::UpdateRefreshPopup() {
  const float wanted = FromFixed(mCurrentOptions.refreshRate);
  mRefreshPopup->DeleteAllMenuItems();
  mRefreshRates.clear();
  std::vector<ResInfo> modes;
  const unsigned long count = CDisplayManager::GetResolutionCount();
  for (unsigned long index = 0; index < count; ++index) {
    ResInfo mode;
    // Modes of every depth count here, because only the size decides which rates are listed.
    if (CDisplayManager::GetResolution(index, mode) && mode.width == mCurrentOptions.width &&
        mode.height == mCurrentOptions.height) {
      modes.push_back(mode);
    }
  }
  // Sorting brings equal rates together, which the duplicate check below needs since it compares a
  // caption only with the one before it.
  std::stable_sort(modes.begin(), modes.end(), &ResInfoRefreshCompare);
  CString previous;
  float bestDistance = kFarAway;
  std::size_t selected = 0;
  for (const ResInfo& mode : modes) {
    const CString caption =
        CDisplayManager::GetScreenResCaption(0, 0, 0, CDisplayManager::PackRefreshRate(mode.refreshRate, 0));
    // Modes are merged by what the user would read, not by the exact rate.
    if (!mRefreshRates.empty() && caption == previous) continue;
    previous = caption;
    mRefreshRates.push_back(mode);
    mRefreshPopup->InsertItem(caption, static_cast<UInt16>(mRefreshRates.size() - 1), 0, 0);
    const float distance = std::fabs(mode.refreshRate - wanted);
    // Keeps the nearest rate: with 60, 75 and 85 listed and 72 wanted, the distances 12, 3 and 13
    // select 75. On a tie the later entry wins.
    if (distance <= bestDistance) {
      bestDistance = distance;
      selected = mRefreshRates.size();
    }
  }
  if (selected != 0) {
    mRefreshPopup->SetCurrentValue(static_cast<SInt32>(selected));
    mCurrentOptions.refreshRate = ToFixed(mRefreshRates[selected - 1].refreshRate);
  }
  // With no mode of this size the pop-up is hidden and the stored rate is left unchanged.
  mRefreshPopup->SetVisible(selected != 0);
}

void CVideoOptionsPanel::UpdateFsaaPopup() {
  // The sample count is left alone here, and it still enters the memory checks of the other menus.
  if (!Shows(kPartFsaa)) return;
  if (!CDisplayManager::CanDoFSAA(kFSAAModeAny)) {
    mFsaaPopup->SetVisible(false);
    // Cleared so that the other menus' memory checks do not count samples the display cannot do.
    mCurrentOptions.fsaa = 0;
    return;
  }
  mFsaaPopup->DeleteAllMenuItems();
  mFsaaPopup->SetVisible(true);
  SInt32 selected = 0;
  const SInt32 wantedItem = static_cast<SInt32>(mCurrentOptions.fsaa / 2 + 1);
  for (SInt32 item = 1; item <= 3; ++item) {
    const unsigned long samples = 2 * static_cast<unsigned long>(item) - 2;
    // The first item, no antialiasing, is always offered, so an item is always selected and the
    // sample count below cannot go under 0. Without the resolution part the other two are offered
    // without a memory check.
    const bool offered = item == 1 || !Shows(kPartResolution) ||
                         FitsInVRAM(mCurrentOptions.width, mCurrentOptions.height, mCurrentOptions.depth, samples);
    if (!offered) continue;
    mFsaaPopup->InsertItem(Localised(static_cast<short>(kFirstFsaaItem + item - 1)),
                           static_cast<UInt16>(mFsaaPopup->GetMaximumValue()), 0, 0);
    // Ends on the highest offered item not above the wanted one: if 4 samples are wanted but only
    // 2 fit, item 2 is chosen. Item numbers serve as menu positions here and in CopyFromControls,
    // so refused items must come at the end.
    if (item <= wantedItem) selected = item;
  }
  mFsaaPopup->SetCurrentValue(selected);
  mCurrentOptions.fsaa = 2 * static_cast<std::uint32_t>(selected) - 2;
}

// ---------------------------------------------------------------------------
// Gamma

int CVideoOptionsPanel::SliderValueForGamma(float gamma) {
  // The inverse of GammaForSliderValue: the square root gives the distance from the slider's
  // maximum, cut to a whole step. A gamma at or below 0.3 gives distance 0, which is the maximum
  // itself.
  const double position = std::sqrt(std::max(0.0, (double{gamma} - kLowestGamma) * 10000.0 * kOneOverGammaRange));
  return kGammaSliderSize - std::clamp(static_cast<int>(position), 0, kGammaSliderSize);
}

float CVideoOptionsPanel::GammaForSliderValue(int value) {
  const float distance = static_cast<float>(kGammaSliderSize - value);
  // Gamma grows with the square of the distance from the slider's maximum, so steps are finer at
  // the low end: distances 10, 50 and 100 give 0.34, 1.3 and 4.3, the last being the upper limit.
  return std::clamp(distance * distance * kGammaStep + kLowestGamma, 0.0f, kHighestGamma);
}

bool CVideoOptionsPanel::ReadDisplayGamma() {
  const CGError result = CGGetDisplayTransferByFormula(ScreenDevice().GetDisplayID(), &redMin, &redMax, &redGamma,
                                                       &greenMin, &greenMax, &greenGamma, &blueMin, &blueMax,
                                                       &blueGamma);
  // A failed reading also switches adjustment off, so that no formula is sent to the display
  // without its real limits.
  if (result != kCGErrorSuccess) mEnableGammaAdjust = false;
  return result == kCGErrorSuccess;
}

void CVideoOptionsPanel::ChangedVisibility() {
  // A hidden panel leaves the display's gamma alone.
  if (!IsVisible()) return;
  if (ScreenDevice() != mDisplay) {
    // Must be updated before CopyToControls, which can call back into this method; with the old
    // display still stored, the two would call each other without end.
    mDisplay = ScreenDevice();
    CDisplayManager::GetOptions(mCurrentOptions);
    CopyToControls();
    // The system's settings are restored before the reading, so that what is read is the display's
    // own gamma and not one set by this panel.
    CGDisplayRestoreColorSyncSettings();
    ReadDisplayGamma();
    gotDisplayGammaValues = true;
    mCurrentGamma = redGamma;
  }
  if (Shows(kPartGamma) && mEnableGammaAdjust) {
    mGammaSlider->SetCurrentValue(SliderValueForGamma(mCurrentGamma));
    DoMessage(kSliderChangedMessage, nullptr);
  }
}

void CVideoOptionsPanel::DoMessage(unsigned long message, void*) {
  if (message != kSliderChangedMessage) return;
  float gamma = 0;
  // Holding the Option key returns to the gamma read from the display, and the slider is moved to
  // match.
  if (CKeyboardUtilities::IsOptionDown()) {
    gamma = redGamma;
    mGammaSlider->SetCurrentValue(SliderValueForGamma(gamma));
  } else {
    gamma = GammaForSliderValue(mGammaSlider->GetCurrentValue());
  }
  VideoOptionsSetDisplayGamma(gamma);
  // Kept even when adjustment is off and the display was not touched, so that saving still passes
  // on the slider's gamma.
  mCurrentGamma = gamma;
}

long CVideoOptionsPanel::VideoOptionsSetDisplayGamma(float gamma) {
  if (!mEnableGammaAdjust) return 0;
  if (!gotDisplayGammaValues) {
    if (!ReadDisplayGamma()) return 0;
    gotDisplayGammaValues = true;
  }
  // One gamma replaces those of all three channels, while each channel keeps the minimum and
  // maximum read from the display. The result is the system's error code; 0 is also returned above
  // when nothing was set.
  return CGSetDisplayTransferByFormula(ScreenDevice().GetDisplayID(), redMin, redMax, gamma, greenMin, greenMax, gamma,
                                       blueMin, blueMax, gamma);
}
