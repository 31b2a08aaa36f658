/*
 * Builds a page of check boxes from a table whose rows tie a label text to one registry value. The
 * constructor finds the registry key for each row, making it when it is missing, and hands key and
 * value name to the base class. Saving runs the base first and then reads one value back, so the
 * running process follows what was stored.
 */
#include "CDebugOptionsPanel.h"

#include <string>

#include "CMacGame.h"
#include "CTextUtilities.h"
#include "PAssert.h"
#include "ShellSettings.h"
#include "WinRegistry.h"

namespace {

constexpr short kOptionTexts = 1008;
constexpr short kDebugTexts = 1011;
constexpr short kTitleItem = 23;
constexpr short kFullScreenItem = 24;

// Empty when there is no game object; KeyOf creates no key for an empty path.
std::string GameKey() {
  CMacGame* game = CMacGame::GetMacGame();
  return game != nullptr ? game->GetPropertyText(ShellCode("regk")).GetNarrow() : std::string();
}

// The key of the path below HKEY_CURRENT_USER, made when missing so that
// the boxes bound to it can be saved.
CRegistryKey* KeyOf(const std::string& path) {
  CRegistryKey* key = Wyndle::GetRegistryKey(HKEY_CURRENT_USER, path.c_str());
  if (key != nullptr || path.empty()) return key;
  HKEY made = nullptr;
  if (RegCreateKeyA(HKEY_CURRENT_USER, path.c_str(), &made) != 0) return nullptr;
  // A second lookup, since RegCreateKeyA gives a raw handle and the boxes need the CRegistryKey
  // object.
  return Wyndle::GetRegistryKey(HKEY_CURRENT_USER, path.c_str());
}

// One check box: string list and item of its label, and the registry value behind it.
struct DebugBox {
  short list;
  short item;
  bool gameKey;  // else the DirectX layer's display key
  const char* value;
};

// Boxes are added in table order. Only the first label comes from list 1008.
constexpr DebugBox kBoxes[] = {
    {kOptionTexts, kFullScreenItem, true, shell::kRegValueFullScreen},
    {kDebugTexts, 1, false, shell::kDDrawBlankAllScreens},
    {kDebugTexts, 2, false, shell::kDDrawFadeOnFullScreen},
    {kDebugTexts, 3, true, shell::kRegValueRestoreResOnSuspend},
    {kDebugTexts, 4, true, shell::kRegValueRestoreMouseOnSuspend},
    {kDebugTexts, 5, true, shell::kRegValueShowAssertAlerts},
    {kDebugTexts, 6, true, shell::kRegValuePauseOnSuspend},
    {kDebugTexts, 7, true, shell::kRegValuePauseTimersOnSuspend},
    {kDebugTexts, 8, true, shell::kRegValuePauseSoundOnSuspend},
    {kDebugTexts, 9, true, shell::kRegValuePauseMoviesOnSuspend},
};

}  // namespace

CDebugOptionsPanel::CDebugOptionsPanel(OpaqueWindowPtr* window, const CRect& bounds)
    : CRegistryOptionsPanel(window, bounds, CTextUtilities::GetLocalisedIndString(kOptionTexts, kTitleItem), 0, false,
                            false) {
  const std::string gameKey = GameKey();
  for (const DebugBox& box : kBoxes) {
    CRegistryKey* key = KeyOf(box.gameKey ? gameKey : std::string(shell::kDirectDrawConfigKey));
    AddCheckBox(CTextUtilities::GetLocalisedIndString(box.list, box.item), key, box.value, true, true, false);
  }
}

bool CDebugOptionsPanel::SaveSettings() {
  // The base must save first, or the read below would still see the old value.
  const bool restart = CRegistryOptionsPanel::SaveSettings();
  PAssert::SetShowAssertAlerts(
      Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, GameKey().c_str(), shell::kRegValueShowAssertAlerts));
  return restart;
}
