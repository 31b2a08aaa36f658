/*
 * Runs one modeless dialog whose contents are a second dialog, swapped whenever another room's
 * tiles are set. shortcutDlgCreate allocates the state record and passes it through WM_INITDIALOG
 * into the user long, where StateOf finds it until Destroyed frees it. shortcutDlgSetContents
 * replaces tiles, picture and handler together. The tile dialog keeps no state of its own:
 * shortcutDlgSubProc reads the record through gDialog. Place and registration go through the
 * window manager under kMwShortcuts.
 */
#include "shortcut_dialog.h"

#include <cstdint>

#include "CWindowManager.h"
#include "WinDeviceContexts.h"
#include "WinDialogs.h"
#include "WinGDIObjects.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "bmp_button.h"
#include "cgui.h"
#include "control_backgrounds.h"
#include "data_slots.h"
#include "dib.h"
#include "game_memory.h"
#include "menu_commands.h"
#include "rooms.h"
#include "win32_helpers.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

// The dialog's state record, owned by the dialog (its user long).
struct ShortcutState {
  // Holds -1 until the first contents are set.
  std::int32_t room;
  HWND tiles;
  BITMAPINFOHEADER* tilePicture;  // owned by the record
  // Copied from the room's record with each change of contents; when null, tile clicks do nothing.
  int (*handler)(HWND window, int command);
};

constexpr LRESULT kFloatingWindow = 5;
constexpr UINT kSysChar = 0x0106;
constexpr COLORREF kDialogBackground = 0x00ECECEC;
constexpr LONG kMinimumTrackSize = 100;

HWND gDialog = nullptr;
HINSTANCE gModule = nullptr;

// Null before WM_INITDIALOG has stored the record and after Destroyed has cleared it, so callers
// test the result.
ShortcutState* StateOf(HWND dialog) {
  return dialog != nullptr ? reinterpret_cast<ShortcutState*>(GetWindowLongA(dialog, GWL_USERDATA)) : nullptr;
}

void FreePicture(ShortcutState* state) {
  dibDelete(state->tilePicture);
  state->tilePicture = nullptr;
}

// A copy of the library's picture with its colours made palette indices.
BITMAPINFOHEADER* LoadTilePicture(const char* name) {
  if (name == nullptr || *name == '\0') return nullptr;
  BITMAPINFOHEADER* resource = loadDIBResource(hInst256Res, name);
  if (resource == nullptr) return nullptr;
  // The colours are changed in place, so the work is done on a copy that the state record can
  // later delete.
  BITMAPINFOHEADER* picture = dibDuplicate(resource);
  dibColorsToIndices(picture);
  return picture;
}

// The dialog at the layout's place, sized to the tile dialog plus its
// frame. The frame is measured on the dialog itself (window less client),
// which holds whichever frame draws it.
void SizeToTiles(HWND dialog, HWND tiles) {
  RECT inner{};
  GetWindowRect(tiles, &inner);
  RECT window{}, client{};
  GetWindowRect(dialog, &window);
  GetClientRect(dialog, &client);
  // A client rectangle starts at 0, so client.right is its width. With tiles 200 wide, a window
  // 120 wide and a client 112 wide, the frame takes 8 and the result is 208.
  const RECT outer{0, 0, (inner.right - inner.left) + (window.right - window.left) - client.right,
                   (inner.bottom - inner.top) + (window.bottom - window.top) - client.bottom};
  RECT place{};
  mwWindowInfo(kMwGetRect, kMwShortcuts, reinterpret_cast<LONG_PTR>(&place));
  // An empty rectangle means the manager gave no usable place; the dialog then stays where it is.
  if (IsRectEmpty(&place)) GetWindowRect(dialog, &place);
  // Left, top, width and height, as SetWindowPos takes them. Only the corner comes from the
  // layout; its old size is dropped.
  int stored[4] = {static_cast<int>(place.left), static_cast<int>(place.top),
                   static_cast<int>(outer.right - outer.left), static_cast<int>(outer.bottom - outer.top)};
  mwWindowInfo(kMwSetRect, kMwShortcuts, reinterpret_cast<LONG_PTR>(stored));
  SetWindowPos(dialog, nullptr, stored[0], stored[1], stored[2], stored[3], SWP_NOZORDER | SWP_NOACTIVATE);
}

void FillBackground(HWND window, HDC dc) {
  // On a palette display the palette must be selected and realized before anything is drawn, or
  // the colours are matched against the wrong entries.
  SelectPalette(dc, hPalApp, FALSE);
  RealizePalette(dc);
  RECT client{};
  GetClientRect(window, &client);
  HBRUSH brush = CreateSolidBrush(kDialogBackground);
  Wyndle::FillRect(dc, &client, brush);
  DeleteObject(brush);
}

// Closing keeps the window and its record alive, so the tiles are still there at the next showing.
// The menu mark is toggled, not set, so this must run just once per close.
void CloseBox(HWND dialog) {
  if (mwGetWindow(kMwShortcuts) == dialog) mwWindowInfo(kMwShow, kMwShortcuts, kMwShowHide);
  toggleMenuItemCheck(hWndApp, kShortcutMenuCommand);
}

void Destroyed(HWND dialog) {
  ShortcutState* state = StateOf(dialog);
  if (state != nullptr) {
    // The tiles go first, while the record and the picture they paint from still exist.
    if (state->tiles != nullptr) DestroyWindow(state->tiles);
    FreePicture(state);
    memFree_rel(state);
    // Messages that reach the window after WM_DESTROY then find no record instead of a freed one.
    SetWindowLongA(dialog, GWL_USERDATA, 0);
  }
  // Both comparisons keep a late destruction from dropping the entry of another window.
  if (mwGetWindow(kMwShortcuts) == dialog) mwWindowInfo(kMwUnregister, kMwShortcuts, 0);
  if (gDialog == dialog) gDialog = nullptr;
}

}  // namespace

HWND shortcutDlgCreate(HWND owner, HINSTANCE module) {
  auto* state = static_cast<ShortcutState*>(memAlloc_rel(sizeof(ShortcutState), kGameMemoryFlags));
  if (state == nullptr) return nullptr;
  // Room 0 would otherwise match the zeroed field, and its first contents would be skipped as
  // already shown.
  state->room = -1;
  gModule = module;
  // gDialog is assigned only when this call returns, so the dialog procedure works from its own
  // window argument during creation.
  gDialog = CreateDialogParamA(module, MAKEINTRESOURCEA(kShortcutDialogTemplate), owner, &shortcutDlgProc,
                               reinterpret_cast<LPARAM>(state));
  // Without a window there is no WM_DESTROY to free the record.
  if (gDialog == nullptr) memFree_rel(state);
  return gDialog;
}

int shortcutDlgDestroy() {
  if (gDialog != nullptr && IsWindow(gDialog)) DestroyWindow(gDialog);
  gDialog = nullptr;
  return 1;
}

HWND shortcutDlgTiles() {
  const ShortcutState* state = StateOf(gDialog);
  return state != nullptr ? state->tiles : nullptr;
}

void shortcutDlgSetContents(int room, unsigned int tileTemplate, const char* tilePicture) {
  ShortcutState* state = StateOf(gDialog);
  if (state == nullptr || tileTemplate == 0 || state->room == room) return;
  // The old tiles paint from the picture, so they are destroyed before it is freed.
  if (state->tiles != nullptr) DestroyWindow(state->tiles);
  state->tiles = nullptr;
  FreePicture(state);
  state->tilePicture = LoadTilePicture(tilePicture);
  const _ROOM* record = roomGetRoom(room);
  state->handler = record != nullptr ? record->shortcutHandler : nullptr;
  state->room = room;
  // Picture and handler are already in place here, because the new tile dialog can ask for them
  // through gDialog while it is being created.
  state->tiles = CreateDialogParamA(gModule, MAKEINTRESOURCEA(tileTemplate), gDialog, &shortcutDlgSubProc, 0);
  if (state->tiles == nullptr) return;
  SizeToTiles(gDialog, state->tiles);
  RECT inner{};
  GetWindowRect(state->tiles, &inner);
  // Moves the tiles to the client area's corner, which SizeToTiles has just made large enough for
  // them.
  SetWindowPos(state->tiles, nullptr, 0, 0, inner.right - inner.left, inner.bottom - inner.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(gDialog, nullptr, TRUE);
}

INT_PTR CALLBACK shortcutDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      mwWindowInfo(kMwRegister, kMwShortcuts, reinterpret_cast<LONG_PTR>(window));
      SetWindowLongA(window, GWL_USERDATA, lParam);
      return 1;
    case WM_DESTROY: Destroyed(window); return 1;
    case WM_ENABLE:
      // Enabling is passed on by hand so that the tiles follow the state of the dialog around
      // them.
      if (const ShortcutState* state = StateOf(window); state != nullptr && state->tiles != nullptr)
        EnableWindow(state->tiles, static_cast<BOOL>(wParam));
      return 1;
    case WM_ERASEBKGND: FillBackground(window, reinterpret_cast<HDC>(wParam)); return 1;
    case WM_GETMINMAXINFO:
      reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{kMinimumTrackSize, kMinimumTrackSize};
      return 1;
    case WM_WINDOWPOSCHANGED: mwWindowInfo(kMwStorePosition, kMwShortcuts, lParam); return 1;
    // Typed characters go on to the application window, so the keyboard keeps working there while
    // this dialog has the focus.
    case WM_CHAR: PostMessageA(hWndApp, message, wParam, lParam); return 1;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of the command itself, so they are masked off: 0xF062 still
      // counts as SC_CLOSE, 0xF060. Returning 0 leaves other commands to the default handling.
      if ((wParam & 0xFFF0) != SC_CLOSE) return 0;
      CloseBox(window);
      return 1;
    case kWindowClassQuery: return kFloatingWindow;
    case kBtnBackgroundRequest: {
      const ShortcutState* state = StateOf(window);
      return state != nullptr ? paintControlBackground(state->tilePicture, lParam) : 0;
    }
    default: return 0;
  }
}

INT_PTR CALLBACK shortcutDlgSubProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const ShortcutState* state = StateOf(gDialog);
  const BITMAPINFOHEADER* picture = state != nullptr ? state->tilePicture : nullptr;
  switch (message) {
    case WM_INITDIALOG: return 1;
    case WM_ERASEBKGND: {
      // Without a picture the default erase paints the background.
      if (picture == nullptr) return 0;
      const HDC dc = reinterpret_cast<HDC>(wParam);
      SelectPalette(dc, hPalApp, FALSE);
      RealizePalette(dc);
      RECT client{};
      GetClientRect(window, &client);
      guiTileDCRect(dc, const_cast<BITMAPINFOHEADER*>(picture), &client);
      return 1;
    }
    case WM_COMMAND:
      // The low word is the control's id and the high word its notification code: 0x00010065
      // reaches the handler as 101. The code is not looked at.
      if (state != nullptr && state->handler != nullptr && IsWindowEnabled(gDialog))
        state->handler(window, static_cast<int>(LOWORD(wParam)));
      return 1;
    case kBtnBackgroundRequest: return paintControlBackground(picture, lParam);
    default: return 0;
  }
}
