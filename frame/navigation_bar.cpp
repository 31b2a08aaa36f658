/*
 * A column of radio-style picture buttons turns a click into a change of room. The window manager
 * holds the bar's handle and rectangle, and the window's extra words hold its picture and a
 * pending room, so the functions here keep no variables of their own. A click reaches
 * navigationWndProc as WM_COMMAND, becomes a room through the button table and goes to
 * navSelectRoom, which switches at once or leaves the room for a timer while a voice is still
 * speaking. The class must be registered before the bar is created, and creation records the
 * rectangle that navWndShow later needs.
 */
#include "navigation_bar.h"

#include <array>

#include "CWindowManager.h"
#include "WinClasses.h"
#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinGDIObjects.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "bmp_button.h"
#include "cgui.h"
#include "control_backgrounds.h"
#include "cursors.h"
#include "cwframe.h"
#include "data_slots.h"
#include "dib.h"
#include "rooms.h"
#include "startup_standins.h"
#include "win32_helpers.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

constexpr int kNavigationChildId = 2;
// Extra words: 1 the background picture, 2 the room waiting to be selected
// (3 words of 64 bits, the picture being a pointer).
constexpr int kPictureWord = 1;
constexpr int kWaitingRoomWord = 2;
constexpr int kNavigationExtraBytes = 24;
constexpr WORD kSystemArrowCursor = 32512;
constexpr UINT kSysCharMessage = 0x0106;
// A game whose voiced instruction must end before another room is shown.
constexpr std::uint32_t kWaitsForVoiceFlag = 0x1000;
// The database room's main window.
constexpr int kMwDatabaseMain = 3;
// Serves as both the maximized size and the largest tracking size. The bar's fixed width of 72
// lies between these 100 pixels and the minimum of 70.
constexpr POINT kMaximumSize = {100, 1400};
constexpr POINT kMinimumTrackSize = {70, 450};

// One button: its control id, the room it selects, the string id of its caption, and its vertical
// place in pixels. Left edge and width are the same for all of them.
struct RoomButton {
  int id;
  int room;
  UINT caption;
  int top;
  int height;
};
// Rows run from top to bottom, not in id order. The ids must stay within kNavFirstButton to
// kNavLastButton, since navCheckRoomButton clears old checks only inside that range.
constexpr std::array<RoomButton, 8> kRoomButtons = {{
    {21595, roomid::kLobby, 1150, 0, 61},
    {21565, roomid::kGame, 1151, 62, 52},
    {21555, roomid::kClassroom, 1153, 118, 57},
    {21580, roomid::kTournament, 1156, 176, 62},
    {21570, roomid::kLibrary, 1154, 239, 61},
    {21550, roomid::kKids, 1152, 301, 61},
    {21560, roomid::kDatabase, 1155, 363, 55},
    {21575, roomid::kOnline, 1157, 419, 63},
}};

// Null before Create has registered the window and after Destroy has unregistered it, so callers
// test the result.
HWND Bar() { return mwGetWindow(kMwNavigation); }

BITMAPINFOHEADER* Picture(HWND window) { return reinterpret_cast<BITMAPINFOHEADER*>(getWindowLong(window, kPictureWord)); }

// The rectangle starts zeroed, so a query that fills in nothing reads as empty, which both callers
// take as "no place stored".
RECT StoredRect() {
  RECT rect{};
  mwWindowInfo(kMwGetRect, kMwNavigation, reinterpret_cast<LONG_PTR>(&rect));
  return rect;
}

// Reading gives edges but storing takes left, top, width and height: {10, 20, 82, 620} is passed
// on as 10, 20, 72, 600.
void StoreRect(const RECT& rect) {
  int place[4] = {static_cast<int>(rect.left), static_cast<int>(rect.top), static_cast<int>(rect.right - rect.left),
                  static_cast<int>(rect.bottom - rect.top)};
  mwWindowInfo(kMwSetRect, kMwNavigation, reinterpret_cast<LONG_PTR>(place));
}

int BarHeight(int clientHeight) { return clientHeight - static_cast<int>(roomStatusBarHeight()); }

// The database room's window beside the bar (bar width > 0) or over the
// whole client area (0).
void PlaceDatabaseWindow(int barWidth) {
  HWND database = mwGetWindow(kMwDatabaseMain);
  if (database == nullptr || roomGetMode() != roomid::kDatabase) return;
  RECT client{};
  GetClientRect(hWndApp, &client);
  // With a client area 800 wide, a bar of 72 puts the database window at 72 with a width of 728; a
  // bar width of 0 gives it all 800.
  const int left = static_cast<int>(client.left) + barWidth;
  SetWindowPos(database, nullptr, left, client.top, client.right - left, BarHeight(client.bottom - client.top),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// The picture's colours become palette indices in a copy the bar owns.
BITMAPINFOHEADER* LoadBackground() {
  // The colour table is rewritten in place, so the work is done on a duplicate, which Destroy can
  // also delete. Without the resource the bar simply has no picture.
  BITMAPINFOHEADER* resource = loadDIBResource(hInst256Res, "NAVBAR");
  if (resource == nullptr) return nullptr;
  BITMAPINFOHEADER* picture = dibDuplicate(resource);
  dibColorsToIndices(picture);
  return picture;
}

void CreateButtons(HWND window) {
  const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongA(window, GWL_HINSTANCE));
  for (const RoomButton& entry : kRoomButtons) {
    const HWND button = CreateWindowExA(WS_EX_TRANSPARENT, "CGUIBMPButton", getStringResource(entry.caption),
                                        WS_CHILD | WS_VISIBLE | BS_BITMAP | BS_RADIOBUTTON, 0, entry.top,
                                        kNavigationWidth, entry.height, window,
                                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(entry.id)), instance, nullptr);
    // The ids lie five apart while a bitmap button reads six pictures from
    // its id: the sixth (checked and disabled) would be the next button's
    // normal picture. A checked disabled button shows its disabled one.
    if (BUTTONRECORD* record = button != nullptr ? btnRecord(button) : nullptr) {
      // For example, the button 21550 would read pictures 21550 to 21555, and 21555 is the
      // classroom button.
      record->images[kBtnImageCheckedDisabled] = nullptr;
    }
  }
}

// Runs on each tick. While the voice goes on it returns with the timer still running, so the next
// tick asks again. The timer is stopped before the switch so that no further tick can repeat it.
void SelectWaitingRoom(HWND window) {
  if (getCurrentIVA() != nullptr) return;
  KillTimer(window, kNavVoiceTimer);
  selectRoom(static_cast<int>(getWindowLong(window, kWaitingRoomWord)));
}

// Draws nothing itself: BeginPaint has the background erased, which paints the picture, and the
// buttons are windows of their own. The BeginPaint and EndPaint pair is still needed, or Windows
// would keep sending WM_PAINT.
void Paint(HWND window) {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(window, &paint);
  SelectPalette(dc, hPalApp, FALSE);
  RealizePalette(dc);
  EndPaint(window, &paint);
}

LRESULT EraseBackground(HWND window, HDC dc) {
  BITMAPINFOHEADER* picture = Picture(window);
  if (picture == nullptr) return DefWindowProcA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  // The picture's colours are indices into the application palette, so the palette must be in the
  // device context before tiling.
  SelectPalette(dc, hPalApp, FALSE);
  RealizePalette(dc);
  RECT client{};
  GetClientRect(window, &client);
  guiTileDCRect(dc, picture, &client);
  return 1;
}

void LimitSize(MINMAXINFO* limits) {
  limits->ptMaxSize = kMaximumSize;
  limits->ptMinTrackSize = kMinimumTrackSize;
  limits->ptMaxTrackSize = kMaximumSize;
}

// The application window's client area changed: the bar keeps its place
// and takes the height above the status bar.
LRESULT ApplicationResized(HWND window, WPARAM wParam, const RECT* client) {
  if (client == nullptr) return static_cast<LRESULT>(wParam);
  const int height = BarHeight(client->bottom - client->top);
  SetWindowPos(window, nullptr, 0, 0, kNavigationWidth, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // navWndShow sizes the bar from this record; without the update the next show would bring back
  // the old height.
  StoreRect({0, 0, kNavigationWidth, height});
  return static_cast<LRESULT>(wParam);
}

LRESULT Create(HWND window) {
  mwWindowInfo(kMwRegister, kMwNavigation, reinterpret_cast<LONG_PTR>(window));
  setWindowLong(window, kPictureWord, reinterpret_cast<LONG_PTR>(LoadBackground()));
  CreateButtons(window);
  return 0;
}

void Destroy(HWND window) {
  KillTimer(window, kNavVoiceTimer);
  dibDelete(Picture(window));
  // Child windows go after their parent's WM_DESTROY and may still ask for a background; the
  // cleared word keeps them from the deleted picture.
  setWindowLong(window, kPictureWord, 0);
  // Unregisters only while the manager still names this window, so the end of an old bar can't
  // drop a newer one.
  if (mwGetWindow(kMwNavigation) == window) mwWindowInfo(kMwUnregister, kMwNavigation, 0);
}

}  // namespace

// A miss is -1 because the WM_COMMAND branch accepts any result from 0 up as a room.
int navRoomOfButton(int buttonId) {
  for (const RoomButton& entry : kRoomButtons) {
    if (entry.id == buttonId) return entry.room;
  }
  return -1;
}

int navButtonOfRoom(int room) {
  for (const RoomButton& entry : kRoomButtons) {
    if (entry.room == room) return entry.id;
  }
  return 0;
}

int registerNavigationWindow() {
  WNDCLASSA windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = &navigationWndProc;
  // The extra bytes must cover both words, since Create writes the picture word while the window
  // is still being made.
  windowClass.cbWndExtra = kNavigationExtraBytes;
  windowClass.hInstance = hInstApp;
  windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(kSystemArrowCursor));
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  windowClass.lpszClassName = kNavigationClass;
  return RegisterClassA(&windowClass) != 0 ? 1 : 0;
}

HWND createNavigationWindow() {
  RECT rect = StoredRect();
  if (IsRectEmpty(&rect) || mwGetSafe() != 0) {
    RECT client{};
    GetClientRect(hWndApp, &client);
    rect = {0, 0, kNavigationWidth, BarHeight(client.bottom - client.top)};
  }
  // The bar stands over the room window, which gives way to it (the room
  // window clips its siblings). The bar clips none: two siblings that both
  // did would each cut the other out, and neither would paint the strip.
  HWND window = cwCreateWindowEx(0, kNavigationClass, "Navigation", WS_CHILD, rect.left, rect.top,
                                 rect.right - rect.left, rect.bottom - rect.top, hWndApp,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kNavigationChildId)), hInstApp, nullptr);
  // WM_CREATE has run by now, so the bar is already registered. A failed creation leaves the
  // stored place as it was.
  if (window != nullptr) StoreRect(rect);
  return window;
}

int navWndShow() {
  HWND bar = Bar();
  const RECT rect = StoredRect();
  if (bar == nullptr || IsRectEmpty(&rect)) return 0;
  SetWindowPos(bar, HWND_TOP, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  mwWindowInfo(kMwShow, kMwNavigation, kMwShowShow);
  if (HWND board = mwGetWindow(kMwBoard)) InvalidateRect(board, nullptr, FALSE);
  PlaceDatabaseWindow(static_cast<int>(rect.right - rect.left));
  return 1;
}

// Works without a bar too: the layout is still marked hidden and the database window still
// widened.
int navWndHide() {
  if (HWND bar = Bar()) Wyndle::ShowWindow(bar, SW_HIDE);
  mwWindowInfo(kMwShow, kMwNavigation, kMwShowHide);
  PlaceDatabaseWindow(0);
  return 1;
}

int navCheckRoomButton(int room) {
  HWND bar = Bar();
  // The lobby has a button (21595) but is treated as having none, so choosing it clears the column
  // by checking 21596, one past the range. An unknown room does the same.
  const int id = room == roomid::kLobby ? 0 : navButtonOfRoom(room);
  if (bar == nullptr) return id != 0 ? id : -1;
  // Checking an id outside the range unchecks every button.
  CheckRadioButton(bar, kNavFirstButton, kNavLastButton, id != 0 ? id : kNavLastButton + 1);
  return id != 0 ? id : -1;
}

int navSelectRoom(int room) {
  HWND bar = Bar();
  curSetCursor(bar, kBusyCursor);
  _IVA* voice = getCurrentIVA();
  // Waiting needs the bar's extra word and timer, so without a bar the switch is immediate even
  // while a voice runs.
  if (voice != nullptr && roomCurrentGameHasFlag(kWaitsForVoiceFlag) && bar != nullptr) {
    const int shown = roomGetMode();
    forceFinishIVA(voice);
    setWindowLong(bar, kWaitingRoomWord, room);
    // A further choice while the voice still runs overwrites the waiting room and restarts this
    // same timer, so the last choice wins.
    SetTimer(bar, kNavVoiceTimer, kNavVoiceTimerMilliseconds, nullptr);
    curSetCursor(bar, kArrowCursor);
    return shown;
  }
  const int shown = selectRoom(room);
  curSetCursor(bar, kArrowCursor);
  return shown;
}

LRESULT CALLBACK navigationWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: return Create(window);
    case WM_DESTROY: Destroy(window); break;
    case WM_PAINT: Paint(window); return 0;
    case WM_ERASEBKGND: return EraseBackground(window, reinterpret_cast<HDC>(wParam));
    // Not passing this message to the default procedure means the bar gets no WM_SIZE or WM_MOVE.
    case WM_WINDOWPOSCHANGED: mwWindowInfo(kMwStorePosition, kMwNavigation, lParam); return 0;
    case WM_GETMINMAXINFO: LimitSize(reinterpret_cast<MINMAXINFO*>(lParam)); return 0;
    case WM_COMMAND:
      if (const int room = navRoomOfButton(LOWORD(wParam)); room >= 0) navSelectRoom(room);
      return 0;
    case WM_TIMER:
      if (wParam == kNavVoiceTimer) SelectWaitingRoom(window);
      return 0;
    // Keys that arrive while the bar has the focus are handed on to the application window.
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case kSysCharMessage: PostMessageA(hWndApp, message, wParam, lParam); return 0;
    case kAppResizedMessage: return ApplicationResized(window, wParam, reinterpret_cast<const RECT*>(lParam));
    case kBtnBackgroundRequest: return paintControlBackground(Picture(window), lParam);
    default:
      // The control colour messages are consecutive numbers, so one range test catches them all.
      // The palette is realized in the control's own device context before it draws.
      if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        SelectPalette(dc, hPalApp, FALSE);
        RealizePalette(dc);
        return 0;
      }
      break;
  }
  return cwDefWindowProc(window, message, wParam, lParam);
}
