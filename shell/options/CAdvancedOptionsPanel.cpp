/*
 * Edits the game's stored command line, its language and the chosen controller, above the settings
 * handled by the base class. LoadSettings reads the registry into members, keeps a second copy of
 * what it read, and shows the language and controller rows only when there is something to choose.
 * CopyToControls and CopyFromControls carry the command line between members and controls.
 * SaveSettings collects the controls, applies and removes the one-shot arguments, writes the rest,
 * and compares with the loaded copies to tell the caller whether a relaunch is needed.
 */
#include "CAdvancedOptionsPanel.h"

#include <cstring>

#include "CCommandLine.h"
#include "CEditText.h"
#include "CFileUtilities.h"
#include "CMacFilePath.h"
#include "CMacGame.h"
#include "CPopupButton.h"
#include "CSimpleControls.h"
#include "CTextUtilities.h"
#include "OneShotArguments.h"
#include "ShellSettings.h"
#include "ViewLayout.h"
#include "WinRegistry.h"

namespace {

constexpr short kOptionTexts = 1008;
constexpr short kLabelTexts = 1004;
constexpr short kTitleItem = 56;
constexpr short kUseCommandLineItem = 55;
constexpr short kLanguageLabelItem = 80;
constexpr short kControllerLabelItem = 83;
constexpr short kNoControllerItem = 84;
constexpr int kExtraHeaderHeight = 94;
constexpr short kMargin = 20;
constexpr short kFieldGap = 12;
constexpr short kApplicationThemeFont = 5;
// Used for one-shot data and for the controller's GUID, both stored as raw bytes.
constexpr DWORD kRawDataType = 3;
// SaveController deletes this whole key when no controller is picked, so no unrelated value should
// be kept under it.
constexpr const char* kSelectedControllerKey = "Software\\Vexilon\\DirectInput\\SelectedController";
constexpr const char* kSelectedControllerValue = "SelectedController";

CString Localised(short list, short item) { return CTextUtilities::GetLocalisedIndString(list, item); }

short Width(const CRect& rect) { return static_cast<short>(rect.right - rect.left); }

// The cast drops any fraction of a pixel.
short TextWidth(const CString& text) {
  CGSize size{};
  CTextUtilities::GetThemeTextDimensions(text, size, kApplicationThemeFont, false);
  return static_cast<short>(size.width);
}

void SetToBestSize(CControl* control) {
  CRect best = control->GetBestControlBounds();
  // A best size without width is no usable answer, so the control keeps the bounds it has.
  if (Width(best) > 0) control->SetControlBounds(best);
}

// Empty without a game object; callers pass the result on without a check of their own.
CString GameKey() {
  CMacGame* game = CMacGame::GetMacGame();
  return game != nullptr ? game->GetPropertyText(ShellCode("regk")) : CString();
}

CStringList Arguments(const CString& text) {
  CStringList arguments;
  for (const CString& part : CTextUtilities::SplitString(text, CString(" "))) {
    // Two spaces in a row yield an empty part between them, which would otherwise count as an
    // argument.
    if (part.IsNotEmpty()) arguments.push_back(part);
  }
  return arguments;
}

// A command line that is switched off is treated as empty, so ticking or clearing the box compares
// like adding or removing its arguments.
CCommandLine CommandLineOf(const CString& text, bool used) {
  CCommandLine commandLine;
  if (used) commandLine.AddMultipleArguments(text);
  return commandLine;
}

long WriteOneShotSetting(const OneShotSetting& setting) {
  const char* key = setting.key.GetNarrow();
  const char* name = setting.name.GetNarrow();
  switch (setting.type) {
    case OneShotType::kInteger:
      return Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, key, name, static_cast<DWORD>(setting.integer));
    case OneShotType::kDouble: return Wyndle::SetRegistryDouble(HKEY_CURRENT_USER, key, name, setting.number);
    case OneShotType::kString: return Wyndle::SetRegistryString(HKEY_CURRENT_USER, key, name, setting.text);
    case OneShotType::kData:
      return Wyndle::SetRegistryData(HKEY_CURRENT_USER, key, name, setting.data.data(),
                                     static_cast<DWORD>(setting.data.size()), kRawDataType);
    case OneShotType::kNone: break;
  }
  // Reached for kNone, with nothing written.
  return ERROR_INVALID_PARAMETER;
}

}  // namespace

CAdvancedOptionsPanel::CAdvancedOptionsPanel(OpaqueWindowPtr* window, const CRect& bounds, int headerHeight,
                                             bool hideSeparators, bool singleColumn)
    : CRegistryOptionsPanel(window, bounds, Localised(kOptionTexts, kTitleItem), headerHeight + kExtraHeaderHeight,
                            hideSeparators, singleColumn) {
  const CString boxTitle = Localised(kOptionTexts, kUseCommandLineItem);
  mUseCommandLineCheckBox = new CCheckBox(window, CRect(0, 0, 200, 20), boxTitle, true, true);
  AddSubControl(mUseCommandLineCheckBox);
  shell::FitToBestSize(mUseCommandLineCheckBox, boxTitle, shell::kCheckBoxExtra);
  mUseCommandLineCheckBox->SetLayoutOptions(shell::kBindLeft | shell::kBindTop, shell::kBindLeft | shell::kBindTop,
                                            kMargin, kMargin, 0, 0);
  // The field stands 12 pixels beside the box and its title (the box's
  // best size here ends with its title), never over the title.
  const CRect boxBounds = mUseCommandLineCheckBox->GetControlBounds();
  // With a box 150 wide this is 20 + 150 + 12 = 182. It has to be set before MakeRowLabel is
  // called, because the labels are placed against it.
  mFieldLeft = static_cast<short>(kMargin + Width(boxBounds) + kFieldGap);
  mCommandLineField = new CEditText(window, CRect(0, 0, 200, 22), CString(), 0, 0, nullptr, 1);
  AddSubControl(mCommandLineField);
  SetToBestSize(mCommandLineField);
  mCommandLineField->SetLayoutOptions(shell::kStretchHorizontally | shell::kBindTop,
                                      shell::kStretchHorizontally | shell::kBindTop, mFieldLeft, kMargin, kMargin, 0);

  // Both rows are merely created here, with empty menus; LoadSettings fills them and decides
  // whether they are shown.
  mLanguageLabel = MakeRowLabel(kLanguageLabelItem, 52);
  mLanguagePopup = new CPopupButton(window, CRect(0, 0, 240, 20), CString(), CPopupButton::kOwnMenu, 1, 0, 0, 0);
  AddSubControl(mLanguagePopup);
  mControllerLabel = MakeRowLabel(kControllerLabelItem, 84);
  mControllerPopup = new CPopupButton(window, CRect(0, 0, 240, 20), CString(), CPopupButton::kOwnMenu, 1, 0, 0, 0);
  AddSubControl(mControllerPopup);
}

CStaticText* CAdvancedOptionsPanel::MakeRowLabel(short item, short top) {
  const CString text = Localised(kLabelTexts, item);
  // Puts the label's end 6 pixels before the field: with the field at 182 and a text 60 wide, left
  // is 116.
  const short left = static_cast<short>(mFieldLeft - TextWidth(text) - 6);
  auto* label = new CStaticText(GetWindowRef(), CRect(left, top, mFieldLeft, static_cast<short>(top + 20)), text, nullptr);
  AddSubControl(label);
  SetToBestSize(label);
  return label;
}

void CAdvancedOptionsPanel::PlaceRow(CStaticText* label, CPopupButton* popup, short labelTop, short popupTop) {
  label->SetVisible(true);
  popup->SetVisible(true);
  // Measures the control itself, whose best size may differ from the text width MakeRowLabel
  // started from, so the 6 pixel gap holds for the final label.
  const short labelWidth = Width(label->GetControlBounds());
  label->SetLayoutOptions(shell::kBindLeft | shell::kBindTop, shell::kBindLeft | shell::kBindTop,
                          mFieldLeft - labelWidth - 6, labelTop, 0, 0);
  SetToBestSize(popup);
  popup->SetLayoutOptions(shell::kBindLeft | shell::kBindTop, shell::kBindLeft | shell::kBindTop, mFieldLeft, popupTop,
                          0, 0);
}

void CAdvancedOptionsPanel::LoadSettings() {
  CRegistryOptionsPanel::LoadSettings();
  const CString key = GameKey();
  mUseCommandLine = Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, key.GetNarrow(), shell::kRegValueGameUseCommandLine);
  mCommandLine = Wyndle::GetRegistryString(HKEY_CURRENT_USER, key.GetNarrow(), shell::kRegValueGameCommandLine);
  // The loaded pair stays as read while the user edits the other; CommandLineChangesNeedRelaunch
  // compares the two.
  mLoadedUseCommandLine = mUseCommandLine;
  mLoadedCommandLine = mCommandLine;
  LoadLanguageRow();
  LoadControllerRow();
}

void CAdvancedOptionsPanel::LoadLanguageRow() {
  mLanguageRowShown = false;
  mLanguageCodes.clear();
  mLanguagePopup->DeleteAllMenuItems();
  CMacGame* game = CMacGame::GetMacGame();
  const CString pattern = game != nullptr ? game->GetPropertyText(ShellCode("mspt")) : CString();
  CStringList installed;
  // This test also guards the game pointer: without a game the pattern is empty and holds no %s,
  // so the loop is not entered and the list of installed languages stays empty.
  if (pattern.Contains(CString("%s"), false)) {
    for (const CString& name : game->GetPossibleLanguageNames()) {
      CString path = pattern;
      path.Replace(CString("%s"), name);
      // The existence check below takes an HFS path, so the pattern's path is converted first.
      // Resolving an alias makes the check look at the file it leads to.
      CString hfsPath = CMacFilePath(path, CMacFilePath::kConvertPath).TranslatePath(path);
      CFileUtilities::ResolveAliasPath(hfsPath);
      if (CFile(hfsPath, kCFURLHFSPathStyle).FileExists()) installed.push_back(name);
    }
  }
  // One language leaves nothing to choose. Beyond this return the game pointer is known to be set,
  // as names are gathered only with a game.
  if (installed.size() < 2) {
    mLanguageLabel->SetVisible(false);
    mLanguagePopup->SetVisible(false);
    return;
  }
  for (const CString& name : installed) {
    const int code = game->GetLanguageCodeForName(name);
    // A name without a code gets neither a code nor a menu item, which keeps mLanguageCodes and
    // the menu in step.
    if (code == -1) continue;
    mLanguageCodes.push_back(code);
    // The code is already appended, so size minus one is the number of items before this one: the
    // third language goes in after item 2.
    mLanguagePopup->InsertItem(game->GetLocalLanguageNameForCode(code), static_cast<UInt16>(mLanguageCodes.size() - 1), 0, 0);
  }
  mLanguageRowShown = true;
  PlaceRow(mLanguageLabel, mLanguagePopup, 52, 50);
  const int current = game->GetLanguageCode().GetSInt32Value();
  // Menu items count from 1 and the vector from 0. The first item stays selected when the current
  // language is not among those installed.
  mLanguageItem = 1;
  for (std::size_t i = 0; i < mLanguageCodes.size(); ++i) {
    if (mLanguageCodes[i] == current) {
      mLanguageItem = static_cast<SInt32>(i + 1);
      break;
    }
  }
  mLoadedLanguageItem = mLanguageItem;
  mLanguagePopup->SetCurrentValue(mLanguageItem);
}

BOOL CAdvancedOptionsPanel::EnumDevicesCallback(const Vexilon::DIDEVICEINSTANCEA* instance, void* panel) {
  // Enumeration covers all device classes, and this keeps the joysticks.
  if (instance->guidProduct == Vexilon::GUID_Joystick) {
    // Bounded by the array, so a name that fills it without a closing zero is still read within
    // it.
    const std::size_t length = strnlen(instance->tszProductName, sizeof instance->tszProductName);
    // The map is keyed by product name, so a later device of the same name replaces the earlier
    // one.
    static_cast<CAdvancedOptionsPanel*>(panel)->mControllers[CString(instance->tszProductName, static_cast<long>(length))] =
        instance->guidInstance;
  }
  // A nonzero answer asks DirectInput to go on to the next device.
  return 1;
}

bool CAdvancedOptionsPanel::FindControllers() {
  mControllers.clear();
  Vexilon::IDirectInput8A* input = nullptr;
  if (DirectInput8Create(nullptr, 0x800, Vexilon::IID_IDirectInput8A, reinterpret_cast<void**>(&input), nullptr) != 0 ||
      input == nullptr) {
    return false;
  }
  const HRESULT enumerated =
      input->EnumDevices(Vexilon::DI8DEVCLASS_ALL, &EnumDevicesCallback, this, Vexilon::DIEDFL_INCLUDEHIDDEN);
  // The map holds its own copies of the GUIDs, so the interface can be released before the result
  // is judged.
  input->Release();
  return enumerated == 0 && !mControllers.empty();
}

void CAdvancedOptionsPanel::LoadControllerRow() {
  mControllerRowShown = false;
  mControllerPopup->DeleteAllMenuItems();
  CMacGame* game = CMacGame::GetMacGame();
  // The tests run from left to right, so devices are looked for only when the game's property
  // allows the row.
  if (game == nullptr || game->GetPropertyNumber(ShellCode("ctlm")) == 0 || !FindControllers()) {
    mControllerLabel->SetVisible(false);
    mControllerPopup->SetVisible(false);
    return;
  }
  mControllerPopup->InsertItem(Localised(kLabelTexts, kNoControllerItem), 0, 0, 0);
  // Item 1 is the entry for no controller, so the controllers begin at item 2. Both loops walk the
  // same map, whose fixed order makes the item numbers agree.
  UInt16 count = 1;
  for (const auto& [name, guid] : mControllers) mControllerPopup->InsertItem(name, count++, 0, 0);
  GUID stored{};
  DWORD size = sizeof stored;
  SInt32 selected = 1;
  // Without a stored GUID, or when it matches no connected device, item 1 stays selected.
  if (Wyndle::GetRegistryData(HKEY_CURRENT_USER, kSelectedControllerKey, kSelectedControllerValue, &stored, size)) {
    SInt32 item = 2;
    for (const auto& [name, guid] : mControllers) {
      if (std::memcmp(&guid, &stored, sizeof guid) == 0) selected = item;
      ++item;
    }
  }
  mControllerPopup->SetCurrentValue(selected);
  mControllerRowShown = true;
  PlaceRow(mControllerLabel, mControllerPopup, 84, 82);
}

void CAdvancedOptionsPanel::CopyToControls() {
  mUseCommandLineCheckBox->SetCurrentValue(mUseCommandLine ? 1 : 0);
  mCommandLineField->SetEnabled(mUseCommandLine);
  mCommandLineField->SetTextValue(mCommandLine);
}

// Which control changed does not matter, as the command line's controls are all read again; that
// is why SaveSettings can call this with null. The controller is not copied here but read from its
// menu by SaveController.
void CAdvancedOptionsPanel::CopyFromControls(CControl*, UInt32) {
  mUseCommandLine = mUseCommandLineCheckBox->GetCurrentValue() != 0;
  mCommandLineField->SetEnabled(mUseCommandLine);
  mCommandLine = mCommandLineField->GetTextValue();
  if (mLanguageRowShown) mLanguageItem = mLanguagePopup->GetCurrentValue();
}

bool CAdvancedOptionsPanel::SaveSettings() {
  CopyFromControls(nullptr, 0);
  // Must come before the command line is written, so that a one-shot argument is applied now and
  // does not stay in the stored text to be applied again.
  ApplyAndRemoveOneShotCommandLineOptions();
  const CString key = GameKey();
  Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, key.GetNarrow(), shell::kRegValueGameUseCommandLine, mUseCommandLine);
  Wyndle::SetRegistryString(HKEY_CURRENT_USER, key.GetNarrow(), shell::kRegValueGameCommandLine, mCommandLine);
  bool relaunch = CommandLineChangesNeedRelaunch();
  // Item 1 stands for the first code, hence the minus one below. The range check keeps out a menu
  // value that has no code.
  if (mLanguageRowShown && mLanguageItem >= 1 && static_cast<std::size_t>(mLanguageItem) <= mLanguageCodes.size()) {
    Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, key.GetNarrow(), shell::kRegValueLanguage,
                             static_cast<DWORD>(mLanguageCodes[static_cast<std::size_t>(mLanguageItem - 1)]));
    relaunch = relaunch || mLanguageItem != mLoadedLanguageItem;
  }
  SaveController();
  // Kept in its own variable so that the base class saves in any case; called to the right of the
  // || it would be skipped whenever relaunch was already true.
  const bool boxesAskRelaunch = CRegistryOptionsPanel::SaveSettings();
  return relaunch || boxesAskRelaunch;
}

void CAdvancedOptionsPanel::SaveController() {
  // Item 1 means no controller. Then, or with the row hidden, the stored choice is removed instead
  // of being overwritten.
  if (!mControllerRowShown || mControllerPopup->GetCurrentValue() <= 1) {
    RegDeleteKeyA(HKEY_CURRENT_USER, kSelectedControllerKey);
    return;
  }
  // The menu shows the map's keys unchanged, so the selected text leads back to the GUID.
  const GUID guid = mControllers[mControllerPopup->GetTextValue()];
  Wyndle::SetRegistryData(HKEY_CURRENT_USER, kSelectedControllerKey, kSelectedControllerValue, &guid, sizeof guid,
                          kRawDataType);
}

bool CAdvancedOptionsPanel::CommandLineChangesNeedRelaunch() const {
  // A shortcut for the common case of the same text in use before and after.
  if (mUseCommandLine && mLoadedUseCommandLine && mCommandLine == mLoadedCommandLine) return false;
  const CCommandLine before = CommandLineOf(mLoadedCommandLine, mLoadedUseCommandLine);
  const CCommandLine after = CommandLineOf(mCommandLine, mUseCommandLine);
  CMacGame* game = CMacGame::GetMacGame();
  if (game == nullptr) return false;
  for (const CString& argument : game->GetRelaunchCommandLineArgs()) {
    // What counts is whether an argument on the game's relaunch list has appeared or gone.
    // Clearing the box with such an argument in the text gives true before and false after, and so
    // asks for a relaunch; other arguments can change freely.
    if (before.HasArgument(argument) != after.HasArgument(argument)) return true;
  }
  return false;
}

void CAdvancedOptionsPanel::ApplyAndRemoveOneShotCommandLineOptions() {
  // With the box clear the one-shot arguments stay in the text, and are applied by a save made
  // with the box ticked.
  if (!mUseCommandLine) return;
  CStringList kept;
  for (const CString& argument : Arguments(mCommandLine)) {
    if (IsOneShotArgument(argument)) {
      // The argument is dropped from the text whether or not it could be parsed or written.
      ApplyOneShotCommandLineArg(argument);
    } else {
      kept.push_back(argument);
    }
  }
  // Runs of spaces between arguments shrink to one here, even when nothing was removed.
  mCommandLine = kept.Join(CString(" "));
  // Replaces a result that has no CFString behind it, so the registry write and the comparison in
  // SaveSettings get a real string.
  if (mCommandLine.GetCFString() == nullptr) mCommandLine = CString("");
}

void CAdvancedOptionsPanel::ApplyOneShotCommandLineArg(const CString& argument) {
  // An argument that cannot be parsed writes nothing, and the result of the write is not passed
  // on, so one failing setting does not stop the rest of the save.
  if (const auto setting = ParseOneShotArgument(argument, GameKey())) WriteOneShotSetting(*setting);
}
