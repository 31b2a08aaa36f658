// The lobby room: a full-window modeless dialog over the room window, its
// background picture chosen by the room window's size, with a button per
// room, one to change the player and one to quit. The login dialog opens
// over it while nobody is logged in.
#include <cstdlib>
#include <cstring>

#include "CGameRanger.h"
#include "CMacGame.h"
#include "WinDeviceContexts.h"
#include "WinDialogs.h"
#include "WinGDIObjects.h"
#include "WinMessages.h"
#include "WinResources.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "app_window.h"
#include "control_backgrounds.h"
#include "data_slots.h"
#include "dib.h"
#include "dib_display.h"
#include "environment.h"
#include "game_flow.h"
#include "game_list.h"
#include "lobby.h"
#include "login_dialogs.h"
#include "main_loop.h"
#include "navigation_bar.h"
#include "room_record.h"
#include "room_wallpaper.h"
#include "rooms.h"
#include "win32_helpers.h"
#include "win_main.h"
#include "window_manager.h"

// Set by createLobbyDialog and cleared when that dialog is destroyed. While it is set, selectLobby
// opens no second dialog.
HWND hWndLobby = nullptr;

namespace {

constexpr UINT kOpenLoginMessage = 0x8104;
constexpr UINT kControlBackground = 0x8605;
constexpr UINT kLobbyMenu = 26;
constexpr UINT kLobbyAccelerators = 43;
constexpr const char* kLobbyWallpaper = "Carreau de m\xE9tal.bmp";

// The background of the lobby dialog, its colours as palette indices.
BITMAPINFOHEADER* gLobbyBackground = nullptr;

// A dialog template family: its background and its commands.
struct LobbyFamily {
  int templateId;
  const char* background;
};
// The order is fixed: the 0, 1 or 2 from lobbyFamilyForSize is used as an index into this table.
constexpr LobbyFamily kFamilies[] = {
    {lobbydlg::kTinyTemplate, "LOBBY_BACKGROUND_TINY"},
    {lobbydlg::kSmallTemplate, "LOBBY_BACKGROUND_SMALL"},
    {lobbydlg::kLargeTemplate, "LOBBY_BACKGROUND_LARGE"},
};

// A room command of any family: its room, or -1.
struct RoomCommand {
  int ids[3];
  int room;
};
// An id from any of the three columns leads to the same room, whichever template is showing:
// 21475, 21510 and 21810 all open roomid::kGame.
constexpr RoomCommand kRoomCommands[] = {
    {{21475, 21510, 21810}, roomid::kGame},     {{21485, 21520, 21820}, roomid::kKids},
    {{21470, 21515, 21815}, roomid::kClassroom}, {{21490, 21535, 21835}, roomid::kLibrary},
    {{21495, 21530, 21830}, roomid::kDatabase}, {{21480, 21525, 21825}, roomid::kTournament},
    {{21500, 21545, 21845}, roomid::kOnline},
};
constexpr int kLogInCommands[] = {21630, 21640, 21840};
constexpr int kQuitCommands[] = {21635, 21645, 21850};

bool OneOf(const int (&ids)[3], int id) { return ids[0] == id || ids[1] == id || ids[2] == id; }

bool LoggedIn() { return envGetCurrentUserName()[0] != '\0'; }

const LobbyFamily& FamilyOf(int width, int height) { return kFamilies[lobbyFamilyForSize(width, height)]; }

BITMAPINFOHEADER* LoadBackground(const char* name) {
  BITMAPINFOHEADER* resource = loadDIBResource(hInst256Res, name);
  if (resource == nullptr) return nullptr;
  // Works on a copy, because the colours are rewritten in place and the resource belongs to its
  // module. The caller owns the copy; null means the dialog goes without a picture.
  BITMAPINFOHEADER* picture = dibDuplicate(resource);
  if (picture != nullptr) dibColorsToIndices(picture);
  return picture;
}

void RoomCommandSelected(HWND dialog, int room) {
  if (!LoggedIn()) return;
  // Destroying the dialog clears hWndLobby through WM_DESTROY, so leaving the lobby afterwards
  // finds no dialog to destroy. Without a logged-in user the command is ignored.
  DestroyWindow(dialog);
  selectRoom(room);
}

void Command(HWND dialog, int id) {
  for (const RoomCommand& command : kRoomCommands) {
    if (OneOf(command.ids, id)) return RoomCommandSelected(dialog, command.room);
  }
  if (OneOf(kLogInCommands, id)) {
    // Posted rather than called, so that the button's command is finished before the login dialog
    // starts to run.
    PostMessageA(dialog, kOpenLoginMessage, 0, 0);
  } else if (OneOf(kQuitCommands, id)) {
    PostMessageA(hWndApp, WM_CLOSE, 0, 0);
  }
}

void OpenLogin(HWND dialog) {
  const int answer = loginDialog(hWndApp);
  if (answer == logindlg::kQuit) {
    SendMessageA(hWndApp, WM_CLOSE, 0, 0);
    // SendMessageA returns only after the close request has been handled. If the lobby dialog
    // still exists and nobody is logged in, the program was not closed, and the login is asked for
    // again.
    if (!LoggedIn() && IsWindow(dialog)) PostMessageA(dialog, kOpenLoginMessage, 0, 0);
    return;
  }
  CGameRanger* matchmaking = CMacGame::GetGameRanger();
  // A player who is already host or client of a matchmaking game goes straight to the online room.
  if (matchmaking != nullptr && matchmaking->IsHostOrClient()) selectRoom(roomid::kOnline);
}

INT_PTR InitDialog(HWND dialog, LPARAM name) {
  if (gLobbyBackground != nullptr && gLobbyBackground->biWidth > 0) {
    // The height of a DIB is negative when its rows run from top to bottom, hence the absolute
    // value.
    SetWindowPos(dialog, nullptr, 0, 0, gLobbyBackground->biWidth, std::abs(gLobbyBackground->biHeight),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Keeps the background's name, a string literal that outlives the dialog, as the record of the
    // family shown. It is stored only when a picture was loaded, so its readers must expect null.
    SetWindowLongA(dialog, GWL_USERDATA, name);
  }
  centerWindowInParent(dialog, roomGetWindow());
  return TRUE;
}

void Paint(HWND dialog) {
  PAINTSTRUCT paint{};
  // BeginPaint and EndPaint run even without a picture: they clear the update region, and without
  // them Windows would keep sending WM_PAINT.
  const HDC dc = BeginPaint(dialog, &paint);
  if (gLobbyBackground != nullptr) {
    SelectPalette(dc, hPalApp, FALSE);
    RealizePalette(dc);
    dibDisplay(dc, 0, 0, gLobbyBackground->biWidth, std::abs(gLobbyBackground->biHeight), 0, 0, gLobbyBackground);
  }
  EndPaint(dialog, &paint);
}

RECT RoomClientRect() {
  RECT rect{};
  // Without a room window the rectangle stays empty, and a size of 0 x 0 selects the tiny family.
  if (HWND room = roomGetWindow()) GetClientRect(room, &rect);
  return rect;
}

}  // namespace

int lobbyFamilyForSize(int width, int height) {
  // One short side is enough to hold the family down: 1200 x 600 gives 0, 1200 x 700 gives 1, and
  // only from 1001 x 801 on is it 2.
  if (width <= lobbydlg::kTinyWidth || height <= lobbydlg::kTinyHeight) return 0;
  if (width <= lobbydlg::kSmallWidth || height <= lobbydlg::kSmallHeight) return 1;
  return 2;
}

int selectLobby(_ROOM* room) {
  if (room == nullptr || hWndLobby != nullptr) return 1;
  navWndHide();
  const RECT rect = RoomClientRect();
  // Menu, accelerators, board and wallpaper are set up on the first entry only; later entries
  // reuse them and make just the dialog anew.
  if (room->initialised == 0) {
    room->menuHandler = &lobbyMenuHandler;
    room->destroyHandler = &destroyLobby;
    room->menu = loadRoomMenu(kLobbyMenu);
    room->accelerators = LoadAcceleratorsA(hInstApp, MAKEINTRESOURCEA(kLobbyAccelerators));
    room->shortcutWord = 0;
    room->shortcutTile = "";
    setupLoginPuzzle(room);
    initRoomWallpaper(kLobbyWallpaper, room);
    room->initialised = 1;
  }
  if (tag_GAME* game = getGameInRoom(roomid::kLobby)) gameActivate(game);
  setRoomSpecificMenu(room->menu, room->menuHandler);
  createLobbyDialog(rect.right - rect.left, rect.bottom - rect.top);
  // The room window paints the lobby's wallpaper around the dialog.
  if (HWND window = roomGetWindow()) InvalidateRect(window, nullptr, TRUE);
  if (!LoggedIn()) {
    // Posted to the dialog created above, so the login opens only after this function has returned
    // and the room is in place.
    if (hWndLobby != nullptr) PostMessageA(hWndLobby, kOpenLoginMessage, 0, 0);
  } else if (CMacGame* game = CMacGame::GetMacGame()) {
    // Logged in without the login dialog (a start that logs in by
    // itself): nothing holds the Quit command back.
    game->SetCanQuit(true);
  }
  return 1;
}

// Leaving the lobby by any road (its buttons, the rooms menu, a key) takes
// its dialog away, so that the dialog never covers the next room.
int unselectLobby(_ROOM*) {
  if (tag_GAME* game = getGameInRoom(roomid::kLobby)) gameDeActivate(game);
  if (hWndLobby != nullptr) DestroyWindow(hWndLobby);
  return 1;
}

int destroyLobby(_ROOM* room, int isCurrent) {
  if (room == nullptr) return 0;
  if (hWndLobby != nullptr) DestroyWindow(hWndLobby);
  // Stops a save job that may still be running after the puzzle game itself is gone.
  endLoginPuzzleThreads();
  room->data = nullptr;
  // When the lobby is the current room, its menu is neither destroyed nor forgotten here.
  if (isCurrent == 0 && room->menu != nullptr) {
    destroyRoomMenu(room->menu);
    room->menu = nullptr;
  }
  return 1;
}

int lobbyMenuHandler(HWND, WPARAM, LPARAM) { return 0; }

HWND createLobbyDialog(int width, int height) {
  const LobbyFamily& family = FamilyOf(width, height);
  dibDelete(gLobbyBackground);
  // Loaded before the dialog is created, because WM_INITDIALOG arrives inside CreateDialogParamA
  // and takes the dialog's size from this picture.
  gLobbyBackground = LoadBackground(family.background);
  HWND dialog = CreateDialogParamA(hInstApp, MAKEINTRESOURCEA(family.templateId), roomGetWindow(), &lobbyDlgProc,
                                   reinterpret_cast<LPARAM>(family.background));
  if (dialog == nullptr) {
    dibDelete(gLobbyBackground);
    gLobbyBackground = nullptr;
    return nullptr;
  }
  setMainDlg(dialog);
  hWndLobby = dialog;
  Wyndle::ShowWindow(dialog, SW_SHOW);
  return dialog;
}

int lobbyHandleResize(WINDOWPOS*) {
  if (hWndLobby == nullptr) return 0;
  const RECT rect = RoomClientRect();
  const LobbyFamily& wanted = FamilyOf(rect.right - rect.left, rect.bottom - rect.top);
  const auto* shown = reinterpret_cast<const char*>(GetWindowLongA(hWndLobby, GWL_USERDATA));
  // While the login dialog runs over the lobby (nobody logged in) the
  // dialog is only centred: it is rebuilt once a user is in.
  if (!LoggedIn() || (shown != nullptr && std::strcmp(shown, wanted.background) == 0)) {
    centerWindowInParent(hWndLobby, roomGetWindow());
    InvalidateRect(roomGetWindow(), nullptr, TRUE);
    return 0;
  }
  HWND room = roomGetWindow();
  // Holds back drawing while one dialog is replaced by the other, so that the bare room does not
  // show in between. Passing null below releases the lock.
  LockWindowUpdate(room);
  DestroyWindow(hWndLobby);
  createLobbyDialog(rect.right - rect.left, rect.bottom - rect.top);
  LockWindowUpdate(nullptr);
  InvalidateRect(room, nullptr, TRUE);
  return 1;
}

int lobbyShownFamily() {
  if (hWndLobby == nullptr) return -1;
  // Answers from the name recorded in the dialog, not from the room's present size, as the two can
  // differ while a resize has only centred it.
  const auto* shown = reinterpret_cast<const char*>(GetWindowLongA(hWndLobby, GWL_USERDATA));
  for (int k = 0; k < 3; ++k)
    if (shown != nullptr && std::strcmp(shown, kFamilies[k].background) == 0) return k;
  return -1;
}

INT_PTR CALLBACK lobbyDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return InitDialog(dialog, lParam);
    case WM_PAINT: Paint(dialog); return TRUE;
    // Reports the background as erased, since Paint draws the picture over the whole dialog and
    // erasing first would flicker.
    case WM_ERASEBKGND: return TRUE;
    case WM_COMMAND: Command(dialog, LOWORD(wParam)); return TRUE;
    case kOpenLoginMessage: OpenLogin(dialog); return TRUE;
    case kControlBackground: return paintControlBackground(gLobbyBackground, lParam);
    case WM_DESTROY:
      clearMainDlg();
      // Compared first, so that a dialog other than the recorded one does not clear the handle as
      // it goes.
      if (hWndLobby == dialog) hWndLobby = nullptr;
      dibDelete(gLobbyBackground);
      gLobbyBackground = nullptr;
      return FALSE;
    default: return FALSE;
  }
}
