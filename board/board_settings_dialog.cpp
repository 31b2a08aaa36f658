/*
 * Edits a settings block through a modal dialog whose tab control carries three child dialogs as
 * pages. Two tables tie control ids to words of the block, and both SetControls and ReadControls
 * walk them, so loading and storing stay in step. OnInitDialog records the block, creates the
 * pages and then fills them; OK reads the controls back, saves and closes. The window handles live
 * in gDialog for one run, while gCurTab outlives it.
 */
#include "board_settings_dialog.h"

#include <cstdint>
#include <cstdio>

#include "Display3D.h"
#include "WinControls.h"
#include "WinDialogs.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "ccdefaults.h"
#include "cgui.h"
#include "dialog_utilities.h"
#include "settings.h"
#include "tab_control.h"
#include "win32_helpers.h"
#include "win_main.h"

namespace {

constexpr int kDialog = 139;
constexpr int kTab = 5296;
constexpr INT_PTR kMovableModal = 4;
constexpr int kPageCount = 3;

// The pages in tab order: template and tab caption.
struct Page {
  int resource;
  UINT caption;
};
// The order is binding: the tab control's selected index is used directly as an index into the
// pages, and the three constants below name the same positions.
constexpr Page kPages[kPageCount] = {{10126, 2176}, {10125, 2177}, {10127, 2178}};
constexpr int kAppearancePage = 0, kFunctionPage = 1, k3DPage = 2;

// A check box and the settings word it edits (0 or 1).
struct CheckBox {
  int page, id;
  std::int32_t _BOARD_SETTINGS::*word;
};
// A new row is enough to have a check box both loaded and stored, provided the page is the one
// whose template holds the control.
constexpr CheckBox kCheckBoxes[] = {
    {kAppearancePage, 510, &_BOARD_SETTINGS::turnLights},
    {kFunctionPage, 511, &_BOARD_SETTINGS::quickEntry},
    {kFunctionPage, 512, &_BOARD_SETTINGS::twoClickMoves},
    {kFunctionPage, 504, &_BOARD_SETTINGS::announceCheck},
    {kFunctionPage, 505, &_BOARD_SETTINGS::announceOpenings},
    {kFunctionPage, 506, &_BOARD_SETTINGS::timestampAnnotation},
    {k3DPage, 513, &_BOARD_SETTINGS::piecesFaceUser3D},
    {k3DPage, 515, &_BOARD_SETTINGS::piecesCanReflect3D},
    {k3DPage, 516, &_BOARD_SETTINGS::bumpMapping3D},
};
// Three radio buttons with consecutive ids giving 0, 1 and 2.
struct RadioGroup {
  int page, first;
  std::int32_t _BOARD_SETTINGS::*word;
};
// A group takes three ids: 5297 covers 5297 to 5299, so kShadowLevel1 and kShadowLevel2 are its
// second and third buttons.
constexpr RadioGroup kRadioGroups[] = {
    {kAppearancePage, 517, &_BOARD_SETTINGS::highlightMoves},
    {kAppearancePage, 302, &_BOARD_SETTINGS::boardCoordinates},
    {kFunctionPage, 507, &_BOARD_SETTINGS::slidingPieces},
    {k3DPage, 5297, &_BOARD_SETTINGS::shadowType3D},
};
// The 3D controls that need the device's abilities.
constexpr int kReflections = 515, kBumpMapping = 516, kShadowLevel1 = 5298, kShadowLevel2 = 5299;

struct Dialog {
  HWND window = nullptr;
  HWND pages[kPageCount]{};
  _BOARD_SETTINGS* settings = nullptr;
};
// One shared instance, so the dialog can run once at a time.
Dialog gDialog;
// The page shown; kept from one opening to the next.
int gCurTab = 0;

// A page wears the tab control's page background, which its check boxes
// and radio buttons take behind their labels.
BOOL PaintPageBackground(HWND page, HDC dc) {
  // FALSE leaves the erasing to the dialog's default handling; it is the answer when there is no
  // background to tile.
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  if (defaults == nullptr || ccHoldsImageId(defaults->tab.background)) return FALSE;
  RECT client{};
  GetClientRect(page, &client);
  guiTileDCRect(dc, defaults->tab.background, &client);
  return TRUE;
}

// The pages take no action on their controls; the state of these is read when OK is pressed in the
// outer dialog.
INT_PTR CALLBACK settingsPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_ERASEBKGND: return PaintPageBackground(page, reinterpret_cast<HDC>(wParam));
    default: return FALSE;
  }
}

// The device's abilities: reflections need stencil shadows, bump mapping
// its own support, each shadow level its stencil depth.
struct Abilities {
  bool reflections, bumpMapping;
  int shadowLevels;
};
Abilities DeviceAbilities() {
  const std::int32_t* caps = Display3D::GetCaps();
  return {caps[Display3D::kCapsStencilShadows] != 0, caps[Display3D::kCapsBumpSupported] != 0,
          caps[Display3D::kCapsShadowLevels]};
}

// Hides the other pages and raises the chosen one above its siblings; a page that could not be
// created is passed over.
void ShowPage(int index) {
  for (int i = 0; i < kPageCount; ++i) {
    if (gDialog.pages[i] == nullptr) continue;
    Wyndle::ShowWindow(gDialog.pages[i], i == index ? SW_SHOW : SW_HIDE);
    if (i == index) SetWindowPos(gDialog.pages[i], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
}

void CreatePages(HWND dialog) {
  HWND tab = GetDlgItem(dialog, kTab);
  RECT area{};
  GetClientRect(tab, &area);
  // Turns the tab control's client area into the area below its tabs. The pages are children of
  // the tab control, so the result serves as their position without conversion.
  SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  InflateRect(&area, -4, -8);
  for (int index = 0; index < kPageCount; ++index) {
    gDialog.pages[index] =
        CreateDialogParamA(hInstApp, MAKEINTRESOURCEA(kPages[index].resource), tab, &settingsPageDlgProc, 0);
    // Kept hidden here; ShowPage reveals one page once all three exist.
    SetWindowPos(gDialog.pages[index], nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 SWP_NOZORDER | SWP_HIDEWINDOW);
    char caption[kStringResourceBufferSize];
    std::snprintf(caption, sizeof caption, "%s", getStringResource(kPages[index].caption));
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption;
    SendMessageA(tab, TCM_INSERTITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  }
  // Selecting a tab by message sends no TCN_SELCHANGE, so the page has to be shown explicitly.
  SendMessageA(tab, TCM_SETCURSEL, static_cast<WPARAM>(gCurTab), 0);
  ShowPage(gCurTab);
}

void SetControls(const _BOARD_SETTINGS& settings) {
  for (const CheckBox& box : kCheckBoxes)
    CheckDlgButton(gDialog.pages[box.page], box.id, settings.*box.word != 0 ? BST_CHECKED : BST_UNCHECKED);
  for (const RadioGroup& group : kRadioGroups) {
    // A stored value other than 1 or 2 selects the first button: 2 in the group at 517 checks 519,
    // while 7 checks 517.
    const int value = settings.*group.word;
    CheckRadioButton(gDialog.pages[group.page], group.first, group.first + 2,
                     group.first + (value == 1 || value == 2 ? value : 0));
  }
  const Abilities abilities = DeviceAbilities();
  HWND page3D = gDialog.pages[k3DPage];
  // Disabling a check box leaves its mark as loaded, which is why ReadControls clears the two
  // options itself.
  EnableWindow(GetDlgItem(page3D, kReflections), abilities.reflections ? TRUE : FALSE);
  EnableWindow(GetDlgItem(page3D, kBumpMapping), abilities.bumpMapping ? TRUE : FALSE);
  EnableWindow(GetDlgItem(page3D, kShadowLevel1), abilities.shadowLevels >= 1 ? TRUE : FALSE);
  EnableWindow(GetDlgItem(page3D, kShadowLevel2), abilities.shadowLevels >= 2 ? TRUE : FALSE);
}

bool Checked(int page, int id) { return IsDlgButtonChecked(gDialog.pages[page], id) == BST_CHECKED; }

// Reads the controls into the block; what the device cannot do stays off.
void ReadControls(_BOARD_SETTINGS& settings) {
  for (const CheckBox& box : kCheckBoxes) settings.*box.word = Checked(box.page, box.id) ? 1 : 0;
  // With neither the second nor the third button checked the word becomes 0, the first button's
  // value.
  for (const RadioGroup& group : kRadioGroups)
    settings.*group.word = Checked(group.page, group.first + 1) ? 1 : Checked(group.page, group.first + 2) ? 2 : 0;
  const Abilities abilities = DeviceAbilities();
  if (!abilities.reflections) settings.piecesCanReflect3D = 0;
  if (!abilities.bumpMapping) settings.bumpMapping3D = 0;
}

void OnInitDialog(HWND dialog, _BOARD_SETTINGS* settings) {
  // Ends the dialog before gDialog is filled; OnCommand dereferences the block without a test and
  // depends on it.
  if (settings == nullptr) {
    EndDialog(dialog, 0);
    return;
  }
  gDialog.window = dialog;
  gDialog.settings = settings;
  SetWindowLongA(dialog, GWL_USERDATA, reinterpret_cast<LONG_PTR>(settings));
  // The pages must exist before SetControls, which reaches the controls through their handles.
  CreatePages(dialog);
  SetControls(*settings);
  centerWindowInParent(dialog, GetParent(dialog));
}

INT_PTR OnCommand(HWND dialog, int id) {
  switch (id) {
    case IDOK:
      // The block changes here and nowhere earlier, so leaving by Cancel needs no undo. Reading
      // comes before saving because the save takes its values from the block.
      ReadControls(*gDialog.settings);
      settingsSaveBoardSettings(gDialog.settings, nullptr);
      EndDialog(dialog, 1);
      return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK boardSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog, reinterpret_cast<_BOARD_SETTINGS*>(lParam)); return TRUE;
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wParam));
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header != nullptr && header->idFrom == kTab && header->code == TCN_SELCHANGE) {
        // The tab control has already switched when this arrives, so the new index can be asked
        // for; storing it makes the next opening start on this page.
        gCurTab = static_cast<int>(SendDlgItemMessageA(dialog, kTab, TCM_GETCURSEL, 0, 0));
        ShowPage(gCurTab);
      }
      return TRUE;
    }
    case kWindowClassQuery: return kMovableModal;
    default: return FALSE;
  }
}

}  // namespace

INT_PTR boardSettingsDialog(HWND parent, _BOARD_SETTINGS* settings) {
  if (settings == nullptr) return 0;
  const INT_PTR answer =
      qvDialogBoxParam(hInstApp, MAKEINTRESOURCEA(kDialog), parent, &boardSettingsDlgProc,
                       reinterpret_cast<LPARAM>(settings), 0);
  // Clears the handles so that the accessors below return null again; gCurTab stands outside the
  // structure to survive this.
  gDialog = Dialog{};
  // Other results, such as a dialog that failed to open, count as Cancel.
  return answer == 1 ? 1 : 0;
}

HWND boardSettingsDialogWindow() { return gDialog.window; }
HWND boardSettingsPage(int index) { return index >= 0 && index < kPageCount ? gDialog.pages[index] : nullptr; }
int boardSettingsCurrentTab() { return gCurTab; }
