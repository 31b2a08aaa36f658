/*
 * Runs the room window and the records of the rooms, of which one is shown at a time. initRoomData
 * must build the records, and createRoomWindow the window, before selectRoom can switch: it asks
 * the old room to leave, enters the new one, then brings menus, layout, board and wallpaper into
 * line. The shown room's id and the wallpaper the window paints itself live in the window's extra
 * words, while pAppEnv holds the records and the current room. roomWndProc feeds timers, resizing,
 * keys and other rooms' messages into the same functions.
 */
#include "rooms.h"

#include <array>

#include "AGL.h"
#include "CMacGame.h"
#include "WinClasses.h"
#include "WinGDIObjects.h"
#include "WinRegions.h"
#include "WinDeviceContexts.h"
#include "WinWindowCalls.h"
#include "app_window.h"
#include "chess_board.h"
#include "cursors.h"
#include "WinWindows.h"
#include "dib.h"
#include "dib_display.h"
#include "environment.h"
#include "game_and_player_records.h"
#include "game_list.h"
#include "game_room.h"
#include "game_time.h"
#include "game_memory.h"
#include "layout_files.h"
#include "lobby.h"
#include "main_loop.h"
#include "room_move_queue.h"
#include "room_standins.h"
#include "set_selection_dialog.h"
#include "room_wallpaper.h"
#include "menu_commands.h"
#include "intro_movies.h"
#include "navigation_bar.h"
#include "shortcut_dialog.h"
#include "status_panes.h"
#include "room_timer.h"
#include "settings.h"
#include "startup_standins.h"
#include "win32_helpers.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

// The room window's extra words (32-bit words; word 3 holds a pointer, so
// the extra data reaches past 16 bytes on 64-bit machines).
constexpr int kShownRoomWord = 1;
constexpr int kWallpaperWord = 3;
// Word 3 starts at byte 12; an 8-byte pointer there ends at byte 20, inside these 24.
constexpr int kRoomWindowExtraBytes = 24;
constexpr int kRoomWindowChildId = 1;
constexpr std::uint32_t kFreshTopColour = 0x00FFFFFF;
constexpr std::uint32_t kFreshBottomColour = 0;
constexpr unsigned kAllBoardSettings = 0xFFFFFF;
constexpr unsigned kThreeDSetClass = 0x20;
// Drag piece values below this mean that a piece is in hand.
constexpr std::uint8_t kNoPiece = 255;

// Managed windows of the frame beyond those the window manager names.
constexpr int kMwDatabaseMain = 3;
constexpr WORD kSystemArrowCursor = 32512;
// The system-key character message, which the window layer does not name.
constexpr UINT kSysCharMessage = 0x0106;

struct RoomFunctions {
  int (*enter)(_ROOM*);
  int (*leave)(_ROOM*);
};
// Indexed by room id, so the rows must keep the order of the roomid values. A row left out would
// compile and leave null functions for selectRoom to call.
constexpr std::array<RoomFunctions, kRoomCount> kRoomFunctions = {{
    {selectLobby, unselectLobby},
    {practiceRoomSelect, practiceRoomUnselect},
    {kidsRoomSelect, kidsRoomUnselect},
    {classRoomSelect, classRoomUnselect},
    {selectLibraryRoom, unselectLibraryRoom},
    {selectDatabaseRoom, unselectDatabaseRoom},
    {tournRoomSelect, tournRoomUnselect},
    {selectInternetRoom, unselectInternetRoom},
}};

HWND hWndRoom = nullptr;

// Guards the indexing of the record array and the function table, and lets selectRoom skip the
// leave call while no room is shown.
bool IsRoom(int id) { return id >= 0 && id < kRoomCount; }

// In these rooms the window draws the wallpaper in EraseBackground; in the others the image goes
// to the room's board, if it has one.
bool PaintsItsOwnWallpaper(int id) { return id == roomid::kLobby || id == roomid::kDatabase; }

// No constructor runs here and three fields are set. FreeRecord and roomInitBoard test others,
// such as the board, for null, so they rely on memAlloc_rel handing out a zeroed block.
_ROOM* NewRecord(int id) {
  auto* room = static_cast<_ROOM*>(memAlloc_rel(sizeof(_ROOM), 0));
  if (room == nullptr) return nullptr;
  room->id = id;
  room->gradientTop = kFreshTopColour;
  room->gradientBottom = kFreshBottomColour;
  return room;
}

// Frees a record after its destroy handler: its board and its images.
void FreeRecord(_ROOM* room, int isCurrent) {
  // The handler runs first, while the board and images it may use still exist. The record itself
  // goes last, through the counterpart of the allocator that made it.
  if (room->destroyHandler != nullptr) room->destroyHandler(room, isCurrent);
  delete room->board;
  dibDelete(room->wallpaper);
  dibDelete(room->boardWallpaper);
  memFree_rel(room);
}

BITMAPINFOHEADER* WindowWallpaper() {
  return hWndRoom != nullptr ? reinterpret_cast<BITMAPINFOHEADER*>(getWindowLong(hWndRoom, kWallpaperWord)) : nullptr;
}

void SetWindowWallpaper(BITMAPINFOHEADER* image) {
  if (hWndRoom != nullptr) setWindowLong(hWndRoom, kWallpaperWord, reinterpret_cast<LONG_PTR>(image));
}

RECT ManagedRect(int id) {
  // Starts at zeros, so a rectangle the window manager does not fill in reads as empty, which the
  // callers test for.
  RECT rect{};
  mwWindowInfo(kMwGetRectToo, id, reinterpret_cast<LONG_PTR>(&rect));
  return rect;
}

// The room window's place when the layout gives none: the application's
// client area right of the navigation bar, above the status bar.
RECT DefaultRoomRect() {
  // For a client area of 1024 x 768, a bar 100 wide and a status bar 20 high, the room gets left
  // 100, right 1024, top 0, bottom 748.
  RECT rect{};
  GetClientRect(hWndApp, &rect);
  if (HWND navigation = mwGetWindow(kMwNavigation); navigation != nullptr) {
    RECT bar{};
    GetWindowRect(navigation, &bar);
    rect.left += bar.right - bar.left;
  }
  rect.bottom -= roomStatusBarHeight();
  return rect;
}

// Step 10 of the switch: the room's board follows its game.
void SetBoardUpFromGame(_ROOM* room, HWND window) {
  tag_GAME* game = getGameInRoom(static_cast<std::uint32_t>(room->id));
  if (game == nullptr || room->board == nullptr) return;
  // A changed set means loading the whole set from the current layout and rebuilding the
  // wallpaper. initRoomWallpaper comes before roomApplyWallpaper because the latter builds its
  // image from the record. Otherwise the sounds are enough.
  if (room->setChanged != 0) {
    selectSetChangeWholeSetFromLayout(room, envGetCurrentLayoutFileName());
    InvalidateRect(window, nullptr, FALSE);
    initRoomWallpaper(nullptr, room);
    roomApplyWallpaper(room, 0);
    room->setChanged = 0;
  } else {
    room->board->LoadSoundSet();
  }
  // Done in both cases, after any set change, so the squares show the game's position with the
  // pieces now loaded.
  room->board->SetupBoard(game->board.cell);
}

// Step 14: managed id 4 is the database frame in the database room, else
// the room's board window (shown, except in the lobby).
void AssignBoardWindow(_ROOM* room) {
  if (room->id == roomid::kDatabase) {
    mwWindowInfo(kMwReplace, kMwBoard, reinterpret_cast<LONG_PTR>(databaseFrameWindow()));
    return;
  }
  // Without a board, managed id 4 keeps the window it had. roomWndProc sends keys and the mouse
  // wheel to whatever is registered there.
  if (room->board == nullptr) return;
  mwWindowInfo(kMwReplace, kMwBoard, reinterpret_cast<LONG_PTR>(room->board->GetBoardWindow()));
  if (room->id != roomid::kLobby) room->board->Show();
}

// Step 18: a drawable left on the current OpenGL context is detached unless
// the room shows a 3D board.
void DetachLeftoverDrawable(const _ROOM* room) {
  const AGLContext context = aglGetCurrentContext();
  if (context == nullptr || aglGetDrawable(context) == nullptr) return;
  if (room != nullptr && room->board != nullptr && room->board->IsThreeD()) return;
  aglSetDrawable(context, nullptr);
}

// Returning 1 tells Windows the background is done, so rooms with a board are not painted over
// with the class's black brush. The application palette must be in place before dibDisplay, as an
// 8-bit wallpaper holds palette indices.
LRESULT EraseBackground(HDC dc) {
  BITMAPINFOHEADER* image = WindowWallpaper();
  if (!PaintsItsOwnWallpaper(roomGetMode()) || image == nullptr) return 1;
  if (image->biWidth == 0 || image->biHeight == 0) return 0;
  SelectPalette(dc, hPalApp, FALSE);
  RealizePalette(dc);
  dibDisplay(dc, 0, 0, image->biWidth, image->biHeight, 0, 0, image);
  return 1;
}

void WindowPositionChanged(HWND window, LPARAM position) {
  // The window manager hears of the new place before roomApplyWallpaper asks it for the room's
  // rectangle.
  mwWindowInfo(kMwStorePosition, kMwRoom, position);
  if (IsIconic(window)) return;
  // selectRoom makes the room current and applies its layout before the enter function runs, so a
  // move can arrive for a room that is not set up yet; the flag keeps it out.
  if (_ROOM* room = envGetCurrentRoom(); room != nullptr && room->initialised != 0) roomApplyWallpaper(room, 0);
  if (roomGetMode() == roomid::kLobby) lobbyHandleResize(reinterpret_cast<WINDOWPOS*>(position));
  if (roomGetMode() == roomid::kDatabase) databaseHandleResize();
}

// Stretches the room window to the client size, keeping its corner. In the database room with the
// bar visible, the database window is fitted beside it: client 1024 x 768, bar 100 and status bar
// 20 give it left 100, width 924, height 748.
void ApplicationResized(HWND window, const RECT* client) {
  if (client == nullptr) return;
  const int width = client->right - client->left;
  const int height = client->bottom - client->top;
  int place[4] = {0, 0, width, height};
  mwWindowInfo(kMwSetRect, kMwRoom, reinterpret_cast<LONG_PTR>(place));
  SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  HWND navigation = mwGetWindow(kMwNavigation);
  HWND database = mwGetWindow(kMwDatabaseMain);
  if (navigation == nullptr || database == nullptr || !mwGetVisibility(kMwNavigation) ||
      roomGetMode() != roomid::kDatabase) {
    return;
  }
  RECT bar{};
  GetWindowRect(navigation, &bar);
  const int left = client->left + (bar.right - bar.left);
  SetWindowPos(database, nullptr, left, client->top, client->right - left,
               height - static_cast<int>(roomStatusBarHeight()), SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT RoomTimer(HWND window, WPARAM id) {
  if (id == kRoomQueueTimer) {
    roomTimerTick(getGameTime());
  } else if (id == kKidsIntroTimer) {
    // This timer fires once: it is killed before the movie starts, so messages handled while the
    // movie plays cannot start it again.
    KillTimer(window, kKidsIntroTimer);
    moviePlayKidsIntro(hWndApp, 1);
  }
  return 0;
}

}  // namespace

// Gives 0 until the game object exists; the layout sums then use the full height.
long roomStatusBarHeight() {
  CMacGame* game = CMacGame::GetMacGame();
  return game != nullptr ? game->GetPropertyNumber(ShellCode("sbar")) : 0;
}

// With several bits in flag, one of them set is enough. No current game gives false.
bool roomCurrentGameHasFlag(std::uint32_t flag) {
  const tag_GAME* game = getCurrentGame();
  return game != nullptr && (game->flags & flag) != 0;
}

// Overwrites the slots without freeing them, so a second call needs destroyAllRoomData first. If
// an allocation fails, the records made so far stay in their slots for that function to free, and
// the current room is not set.
int initRoomData() {
  if (pAppEnv == nullptr) return 0;
  for (int id = 0; id < kRoomCount; ++id) {
    pAppEnv->rooms[id] = NewRecord(id);
    if (pAppEnv->rooms[id] == nullptr) return 0;
  }
  pAppEnv->currentRoom = pAppEnv->rooms[roomid::kLobby];
  return 1;
}

// Each slot is nulled once its record is gone, so a repeated call finds nothing to free. The
// destroy handler learns whether its room was the current one.
void destroyAllRoomData() {
  if (pAppEnv == nullptr) return;
  for (_ROOM*& room : pAppEnv->rooms) {
    if (room == nullptr) continue;
    FreeRecord(room, room == pAppEnv->currentRoom ? 1 : 0);
    room = nullptr;
  }
  pAppEnv->currentRoom = nullptr;
}

// The current room is refused, because its record is in use on screen. If no new record can be
// made the slot stays null, and selectRoom then refuses that room.
void resetRoomData(int id) {
  if (pAppEnv == nullptr || !IsRoom(id) || pAppEnv->rooms[id] == pAppEnv->currentRoom) return;
  if (_ROOM* old = pAppEnv->rooms[id]; old != nullptr) FreeRecord(old, 0);
  pAppEnv->rooms[id] = NewRecord(id);
}

// Loads a board's settings, sets, view and position from the user's stored choices. Each group is
// read into locals or the record first and then handed to the board.
void roomInitBoard(_ROOM* room) {
  if (room == nullptr) return;
  // A board the room already owns is set up again rather than dropped.
  if (room->board == nullptr) room->board = new ChessBoard(room->id);
  ChessBoard* board = room->board;
  board->SetCursor(0);
  char section[32] = "";
  settingsLoadBoardSettings(board->GetSettings(), settingsGetRoomName(section, room->id));
  board->SettingsChanged(kAllBoardSettings);
  layoutLoadChessSetProfile(nullptr, room->id, &room->boardSet, &room->pieceSet);
  board->LoadBoardSet(room->boardSet);
  board->LoadPieceSet(room->pieceSet);
  board->LoadSoundSet();
  int size = 0, angle = 0, rotation = 0;
  layoutLoadBoard3DProfile(nullptr, room->id, &size, &angle, &rotation);
  board->SetBoardSize(size);
  board->SetBoardAngle(angle);
  board->SetBoardRotation(rotation);
  POINT offset{};
  layoutLoadBoardOffsetProfile(nullptr, room->id, &offset);
  board->SetBoardPos(offset);
  // Repeated because size, angle, rotation and position were set after the first call.
  board->SettingsChanged(kAllBoardSettings);
  board->SetHandCursor(false);
  // The sets have just been loaded, so SetBoardUpFromGame need not load them again.
  room->setChanged = 0;
}

_ROOM* roomGetRoom(int id) { return pAppEnv != nullptr && IsRoom(id) ? pAppEnv->rooms[id] : nullptr; }

void* roomGetData(int id) {
  const _ROOM* room = roomGetRoom(id);
  return room != nullptr ? room->data : nullptr;
}

// Reads the window's word, not the current room. After initRoomData the lobby is already current
// while the word still says kNoRoom, which is why a first selectRoom of the lobby does not stop at
// its "already shown" test.
int roomGetMode() {
  if (hWndRoom == nullptr || !IsWindow(hWndRoom)) return kNoRoom;
  return static_cast<int>(getWindowLong(hWndRoom, kShownRoomWord));
}

int roomHandleContextMenuRequest(HWND window, unsigned keys, long point) {
  _ROOM* room = envGetCurrentRoom();
  if (room == nullptr) return 0;
  // While the board is being moved or a piece dragged, the request ends here and the room's menu
  // handler is not asked.
  if (room->board != nullptr) {
    if (room->board->BoardIsMoving()) return room->board->TrackingState();
    if (const int piece = room->board->GetDragPiece(); piece < kNoPiece) return piece;
  }
  if (room->contextMenuHandler == nullptr) return 0;
  return room->contextMenuHandler(window, keys, point);
}

bool registerRoomWindow() {
  WNDCLASSA windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = &roomWndProc;
  windowClass.cbWndExtra = kRoomWindowExtraBytes;
  windowClass.hInstance = hInstApp;
  windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(kSystemArrowCursor));
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = kRoomWindowClass;
  return RegisterClassA(&windowClass) != 0;
}

void unregisterRoomWindow() { UnregisterClassA(kRoomWindowClass, hInstApp); }

HWND createRoomWindow() {
  RECT rect = ManagedRect(kMwRoom);
  // The stored place is ignored when it is empty or when mwGetSafe() is nonzero.
  if (IsRectEmpty(&rect) || mwGetSafe() != 0) rect = DefaultRoomRect();
  HWND window = CreateWindowExA(0, kRoomWindowClass, "Room", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect.left,
                                rect.top, rect.right - rect.left, rect.bottom - rect.top, hWndApp,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kRoomWindowChildId)), hInstApp, nullptr);
  // Extra window bytes start at zero, and 0 is a valid room id, so "no room" must be written
  // explicitly. hWndRoom itself is set earlier, by WM_CREATE.
  if (window != nullptr) setWindowLong(window, kShownRoomWord, kNoRoom);
  return window;
}

HWND roomGetWindow() { return hWndRoom; }

// Returns the room shown afterwards: the new id on success, the old one when the switch is
// refused. The steps depend on each other, so their order should be kept.
int selectRoom(int id) {
  const int shown = roomGetMode();
  if (shown == id) return shown;
  _ROOM* room = roomGetRoom(id);
  if (room == nullptr || hWndRoom == nullptr) return shown;
  stopIVAImmediately();
  // A leave function that returns 0 cancels the switch here, before the current room, the window
  // word or the layout has changed.
  if (IsRoom(shown) && kRoomFunctions[shown].leave(roomGetRoom(shown)) == 0) return shown;
  // Record and word change before the enter function runs, so code it calls gets the new room from
  // roomGetMode and envGetCurrentRoom.
  pAppEnv->currentRoom = room;
  setWindowLong(hWndRoom, kShownRoomWord, id);
  statClear();
  statRefreshPaneSizes();
  gMacHideFloaters = 1;
  mwApplyRoomLayout(id);
  navCheckRoomButton(id);
  kRoomFunctions[id].enter(room);
  // Menu, handler and accelerators are read after the enter function, which may fill them in on
  // the room's first entry.
  setRoomSpecificMenu(room->menu, room->menuHandler);
  hAccelerator = room->accelerators;
  syncWindowMenuChecks();
  SetBoardUpFromGame(room, hWndRoom);
  // Zero means the room has no shortcuts; the low 16 bits are what the dialog receives.
  if (room->shortcutWord != 0) shortcutDlgSetContents(id, room->shortcutWord & 0xFFFF, room->shortcutTile);
  gMacHideFloaters = 0;
  // The second pass runs with gMacHideFloaters back at 0 and after the room has been set up. It
  // comes before roomApplyWallpaper, which sizes the board to the managed rectangle.
  mwApplyRoomLayout(id);
  roomApplyWallpaper(room, 0);
  AssignBoardWindow(room);
  curSetCursor(mwGetWindow(kMwNavigation), kArrowCursor);
  tag_GAME* game = getGameInRoom(static_cast<std::uint32_t>(id));
  mwNotifyWindows(kGameChangedToWindowsMessage, 0, reinterpret_cast<LPARAM>(game), 1);
  SetFocus(hWndApp);
  RedrawWindow(hWndApp, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  DetachLeftoverDrawable(envGetCurrentRoom());
  return id;
}

// Each image has one owner: the room window owns what it paints itself
// (word 3, replaced at every application) and a room owns the image made
// for its board (replaced at the room's next application). Sharing one
// image between the window word and the room record would free it under
// the room's board. With every image owned once, `keep` (the wallpaper
// command's "the room's image is already released") needs no special path.
int roomApplyWallpaper(_ROOM* room, int /*keep*/) {
  if (room == nullptr) return 0;
  RECT rect = ManagedRect(kMwRoom);
  // A layout that gives the room window no place (the lobby's names only
  // the application window): the window's own size.
  if (IsRectEmpty(&rect) && hWndRoom != nullptr) GetClientRect(hWndRoom, &rect);
  BITMAPINFOHEADER* image = makeRoomWallpaper(room, &rect);
  // An empty room rectangle ends here with the previous images still in place.
  if (image != nullptr && (image->biWidth == 0 || image->biHeight == 0)) {
    dibDelete(image);
    return 0;
  }
  // Freed and cleared at once, so the word never holds a released image. In a room with a board it
  // then stays null.
  dibDelete(WindowWallpaper());
  SetWindowWallpaper(nullptr);
  if (PaintsItsOwnWallpaper(roomGetMode()) || room->board == nullptr) {
    SetWindowWallpaper(image);
    return 1;
  }
  room->board->SizeBoardToRoom(&rect);
  const unsigned long colours[2] = {room->gradientTop, room->gradientBottom};
  room->board->SetWallpaper(reinterpret_cast<BITMAPINFO*>(image), room->wallpaperIsBitmap, room->wallpaperFile, colours);
  // The old image is released after SetWallpaper has given the board the new one; the other way
  // round, the board would still refer to freed memory.
  dibDelete(room->boardWallpaper);
  room->boardWallpaper = image;
  return 1;
}

LRESULT CALLBACK roomWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      hWndRoom = window;
      mwWindowInfo(kMwRegister, kMwRoom, reinterpret_cast<LONG_PTR>(window));
      SetTimer(window, kRoomQueueTimer, kRoomQueueTimerMilliseconds, nullptr);
      return 0;
    case WM_DESTROY:
      // Teardown goes through hWndRoom: WindowWallpaper reads the word by that handle, so the
      // image must be freed before the handle is cleared.
      roomMoveQueueFlush(nullptr);
      KillTimer(window, kRoomQueueTimer);
      dibDelete(WindowWallpaper());
      SetWindowWallpaper(nullptr);
      mwWindowInfo(kMwUnregister, kMwRoom, 0);
      if (hWndRoom == window) hWndRoom = nullptr;
      return 0;
    case WM_PAINT: {
      // Nothing is drawn here, but BeginPaint and EndPaint must run: they trigger the erasing and
      // mark the area valid. Without them Windows would keep sending WM_PAINT.
      PAINTSTRUCT paint{};
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND: return EraseBackground(reinterpret_cast<HDC>(wParam));
    case WM_WINDOWPOSCHANGED: WindowPositionChanged(window, lParam); return 0;
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_MOUSEWHEEL: {
      HWND board = mwGetWindow(kMwBoard);
      return board != nullptr ? SendMessageA(board, message, wParam, lParam) : 0;
    }
    case WM_SYSKEYDOWN:
    case kSysCharMessage: PostMessageA(hWndApp, message, wParam, lParam); return 0;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of a system command itself, so 0xF063 must still match
      // SC_CLOSE, 0xF060. Closing hides the room window instead of destroying it.
      if ((wParam & 0xFFF0) != SC_CLOSE) break;
      mwWindowInfo(kMwShow, kMwRoom, kMwShowHide);
      return 0;
    case WM_TIMER: return RoomTimer(window, wParam);
    case kAppResizedMessage: ApplicationResized(window, reinterpret_cast<const RECT*>(lParam)); return 0;
    case kMultiplayerBlockMessage: internetRoomReceiveMsg(wParam, lParam); return 0;
    case kTournamentScriptStepMessage:
      // A step that arrives after the user has left the tournament room is dropped.
      if (roomGetMode() == roomid::kTournament) tournamentScriptHandler();
      return 0;
    default:
      if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        SelectPalette(dc, hPalApp, FALSE);
        RealizePalette(dc);
        return 0;
      }
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
