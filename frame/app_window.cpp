/*
 * Registers, creates and runs the program's top-level window and sorts the messages that reach it.
 * appWndProc offers a message to the database room while that room is current, then answers
 * control colours, then hands the rest to the small On... functions or the toolkit's default
 * procedure. The class must be registered before createAppWindow, which fills hWndApp and
 * hCWStartupMenu for the menu and display functions. setRoomSpecificMenu and showStartupMenu keep
 * the room handler and the replaced flag in step with the menu shown. An accepted close runs from
 * OnClose through DestroyWindow to OnDestroy, which posts the quit message.
 */
#include "app_window.h"

#include <string>

#include "CMacGame.h"
#include "CWindowManager.h"
#include "FrameEntries.h"
#include "WinClasses.h"
#include "WinFixedAnswers.h"
#include "WinGDIObjects.h"
#include "WinResources.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "chess_board.h"
#include "child_windows.h"
#include "cmenu.h"
#include "cwframe.h"
#include "data_slots.h"
#include "environment.h"
#include "event_sounds.h"
#include "gui_setup.h"
#include "main_loop.h"
#include "menu_bar.h"
#include "message_boxes.h"
#include "rooms.h"
#include "sound.h"
#include "startup_standins.h"
#include "user_profiles.h"
#include "menu_commands.h"
#include "win32_helpers.h"
#include "win_main.h"
#include "window_manager.h"

// Asked before the general handler on WM_COMMAND; null sends commands straight to the general
// handling.
RoomMenuHandler pfnRoomMenuHandler = nullptr;
HCWMENU hCWStartupMenu = nullptr;

namespace {
// Set while a room's menu has the start-up menu's place in the frame.
bool bStartupMenuReplaced = false;
}  // namespace

// A second WM_CLOSE that arrives while OnClose is still at work is dropped because of this flag.
int sbWaitingForExitResponces = 0;
int gShutdown = 0;

namespace {

constexpr UINT kClassStyle = 0x23;  // own device context, redraw on both resizes
constexpr int kWindowExtraBytes = 12;
constexpr WORD kIconResource = 101;
constexpr WORD kSystemArrow = 32512;
constexpr UINT kTitleString = 1;
constexpr int kTitleSize = 1024;
constexpr UINT kQuitQuestion = 10147;
constexpr UINT kMenuBarResource = 27;
constexpr UINT kSystemMenuResource = 16;
constexpr DWORD kWindowStyle = 0x020F0001;  // clip children, system menu, sizing, min and max boxes, frame data
constexpr UINT kCloseCommand = 40011;
constexpr int kShowNormal = 5;
// SWP_NOZORDER is left out on purpose of effect: the null insert-after handle then means HWND_TOP,
// so SetWindowPos raises the window without moving or sizing it.
constexpr UINT kNoSizeNoMoveShow = SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW;
constexpr int kWindowCloseSound = 14;
constexpr int kDatabaseRoom = 5;
constexpr int kMinimumWidth = 320;
constexpr int kMinimumHeight = 280;
constexpr int kSafeWidth = 800;
constexpr int kSafeHeight = 600;
constexpr int kSmallSafeHeight = 557;
// Both limits must hold for a screen to count as small: 800 x 600 does, 1024 x 768 does not.
constexpr int kSmallScreenWidth = 1023;
constexpr int kSmallScreenHeight = 767;
constexpr int kClosingGame = -1;
constexpr WPARAM kClickActivation = 2;
// The frame's flags are followed by this word in the creation record.
constexpr std::uintptr_t kFrameRecordMark = 0xF0F0F0F0;

// Messages the Win32 headers here do not name.
constexpr UINT kQueryEndSession = 0x0011;
constexpr UINT kDisplayChange = 0x007E;
constexpr UINT kDeviceChange = 0x0219;
// The seven WM_CTLCOLOR messages lie side by side, from the message box's to the static control's,
// so one range test catches them.
constexpr UINT kFirstControlColour = 0x0132;
constexpr UINT kLastControlColour = 0x0138;
constexpr WPARAM kScreenSave = 0xF140;

// The game's own messages.
constexpr UINT kRetakeSound = 0x810E;
constexpr UINT kActivation = 0x8110;
constexpr UINT kDisplayChanged = 0x8113;
constexpr UINT kRoomRectRequest = 0x830F;
constexpr UINT kFrameEvent = 0x8503;
constexpr WPARAM kFrameClosed = 2;
constexpr WPARAM kLastQuietFrameEvent = 9;

// The room window's rectangle is asked with operation 3.
constexpr int kRoomRectOperation = kMwGetRectToo;

// The safe rectangle when the stored one is missing or does not fit.
RECT PlaceOnScreen() {
  // The rectangle starts as zeros, so a query that fills in nothing counts as empty and leads to
  // the safe one.
  RECT rect{};
  mwWindowInfo(kMwGetRect, kMwApplication, reinterpret_cast<LONG_PTR>(&rect));
  const bool empty = rect.right <= rect.left || rect.bottom <= rect.top;
  if (empty || rect.right - rect.left > mwScreenWidth() || rect.bottom - rect.top > mwScreenHeight()) {
    mwSetSafe(1);
    const bool smallScreen = mwScreenWidth() <= kSmallScreenWidth && mwScreenHeight() <= kSmallScreenHeight;
    // An 800 x 600 screen gets a window 557 high; a 1024 x 768 screen gets the full 600.
    rect = RECT{0, 0, kSafeWidth, smallScreen ? kSmallSafeHeight : kSafeHeight};
  }
  return rect;
}

// Takes the sound device back; on refusal asks again through the queue.
void RetakeSound(HWND window) {
  // Posting instead of looping lets other messages run between attempts; appWndProc brings
  // kRetakeSound back here until the device is granted.
  if (soundReacquireControl() == 0) PostMessageA(window, kRetakeSound, 0, 0);
}

LRESULT OnActivateApp(HWND window, WPARAM active) {
  if (active == 0) {
    // A running instruction is finished before the sound device is released, and the application
    // is marked inactive last.
    if (_IVA* instruction = getCurrentIVA()) forceFinishIVA(instruction);
    soundReleaseControl();
    envSetAppActive(0);
  } else {
    envSetAppActive(1);
    RetakeSound(window);
    SetWindowPos(window, nullptr, 0, 0, 0, 0, kNoSizeNoMoveShow);
  }
  // Both directions are passed on, with the activation value telling the other windows which one
  // it is.
  mwNotifyWindows(kActivation, active, 0, 0);
  return 0;
}

LRESULT OnMinMaxInfo(LPARAM lParam) {
  auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
  if (info == nullptr) return 0;
  // Sizing by the user stops at 320 x 280 and at the size of the screen.
  info->ptMinTrackSize = POINT{kMinimumWidth, kMinimumHeight};
  info->ptMaxTrackSize = POINT{mwScreenWidth(), mwScreenHeight()};
  return 0;
}

LRESULT OnPositionChanged(HWND window, LPARAM lParam) {
  const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
  if (position == nullptr) return 0;
  // The two flags say what did not change. With both set, only the order or visibility changed and
  // the layout need not hear of it; the status panes are fitted to the client width in either
  // case.
  if ((position->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) mwAppPosChange(position);
  RECT client{};
  GetClientRect(window, &client);
  statSetPaneSizes(window, static_cast<int>(client.right - client.left));
  return 0;
}

LRESULT OnDisplayChange(HWND window) {
  Wyndle::SetCursor(nullptr);
  // In Win32 CloseWindow only minimises a window and OpenIcon restores it. A mode that fails the
  // check therefore leaves the program alive but minimised, and a later display change that passes
  // brings it back.
  if (initCheck16BitVideo() != 0) {
    OpenIcon(window);
    Hide16BitVideoMessage();
    mwSetNewScreenRes();
    mwNotifyWindows(kDisplayChanged, 0, 0, 0);
  } else {
    CloseWindow(window);
    Show16BitVideoMessage(window);
  }
  return 0;
}

LRESULT ToBoardWindow(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND board = mwGetWindow(kMwBoard);
  // The board's own answer is returned; without a board window the input is swallowed with 0.
  return board != nullptr ? SendMessageA(board, message, wParam, lParam) : 0;
}

LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) {
  // A non-zero answer from the room ends the matter, so a room can override even the close
  // command.
  if (pfnRoomMenuHandler != nullptr && pfnRoomMenuHandler(window, wParam, lParam) != 0) return 0;
  if (LOWORD(wParam) == kCloseCommand) {
    // The zero lParam makes OnClose ask the user first.
    SendMessageA(window, WM_CLOSE, 0, 0);
  } else {
    genericMenuHandler(window, wParam, lParam);
  }
  return 0;
}

LRESULT OnSysCommand(HWND window, WPARAM wParam, LPARAM lParam) {
  // Windows uses the low four bits of a system command internally, so they are masked off before
  // comparing.
  switch (wParam & 0xFFF0) {
    case SC_CLOSE: PostMessageA(window, WM_CLOSE, 0, 0); return 0;
    // Answering here keeps the request from the default procedure, which would start the screen
    // saver.
    case kScreenSave: return 1;
    default: return cwDefWindowProc(window, WM_SYSCOMMAND, wParam, lParam);
  }
}

LRESULT OnControlColour(WPARAM dc) {
  HDC context = reinterpret_cast<HDC>(dc);
  // The palette has to be selected before it is realised; FALSE lets it act as a foreground
  // palette when the window is in front.
  SelectPalette(context, hPalApp, FALSE);
  RealizePalette(context);
  return 0;
}

LRESULT OnExitMenuLoop(HWND window, WPARAM wParam, LPARAM lParam) {
  if (ChessBoard* board = envGetCurrentBoard()) board->UpdateBoard();
  // Undoes the switch-off made at WM_ENTERMENULOOP. The focus then returns to the frame, whose
  // procedure forwards keys to the board.
  enableAccelerators(1);
  SetFocus(window);
  return cwDefWindowProc(window, WM_EXITMENULOOP, wParam, lParam);
}

LRESULT OnFrameNotification(WPARAM kind) {
  if (kind == kFrameClosed) {
    if (envGetSound_UseWindowClose() == 0) return 0;
    eventSound(kWindowCloseSound);
    return 1;
  }
  // Kind 2 was settled above; other kinds up to 9 give 0 and those from 10 up give 1.
  return kind > kLastQuietFrameEvent ? 1 : 0;
}

LRESULT OnRoomRectRequest(LPARAM lParam) {
  if (lParam == 0) return 0;
  mwWindowInfo(kRoomRectOperation, kMwRoom, lParam);
  // The rectangle's address doubles as the non-zero answer that it was asked for.
  return lParam;
}

// Asks (unless the game itself asked, lParam non-zero), then stops the
// game and destroys the window, whose WM_DESTROY ends the pump.
LRESULT OnClose(HWND window, LPARAM lParam) {
  // Runs before the guard, so even a repeated close request stops the instruction.
  stopIVAImmediately();
  if (sbWaitingForExitResponces != 0) return 0;
  sbWaitingForExitResponces = 1;
  if (lParam == 0) {
    const std::string question = getStringResource(kQuitQuestion);
    if (QVMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
      // A refusal must clear the guard, or later close requests would be ignored.
      sbWaitingForExitResponces = 0;
      return 0;
    }
  }
  // Set before the teardown, so code called from here on can already see that the program is
  // ending. The game and the room connection are ended while the window still exists.
  gShutdown = 1;
  envDeactivateCurrentGame();
  setGameExecution(kClosingGame);
  internetRoomDisconnect(1);
  // DestroyWindow sends WM_DESTROY directly, so OnDestroy has finished before the guard is
  // cleared.
  DestroyWindow(window);
  sbWaitingForExitResponces = 0;
  return 0;
}

LRESULT OnDestroy(HWND window) {
  logoutUser(window);
  // The frame destroys the menu it shows; the start-up menu is destroyed here
  // when a room's menu took its place.
  // (The frame's record cannot be asked for while the window is being
  // destroyed: whether a room's menu replaced it is kept instead.)
  if (hCWStartupMenu != nullptr && bStartupMenuReplaced) cmDestroyMenu(hCWStartupMenu);
  bStartupMenuReplaced = false;
  hCWStartupMenu = nullptr;
  // hWndApp is assigned only once creation has returned, so it is compared before the game window
  // and the handle are cleared.
  if (window == hWndApp) {
    CMacGame::SetGameWindow(nullptr, false);
    hWndApp = nullptr;
  }
  PostQuitMessage(0);
  return 0;
}

}  // namespace

int registerAppWindow() {
  WNDCLASSA windowClass{};
  windowClass.style = kClassStyle;
  windowClass.lpfnWndProc = &appWndProc;
  windowClass.cbWndExtra = kWindowExtraBytes;
  windowClass.hInstance = hInstApp;
  windowClass.hIcon = LoadIconA(hInstApp, MAKEINTRESOURCEA(kIconResource));
  windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(kSystemArrow));
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = kAppWindowClass;
  return RegisterClassA(&windowClass) != 0 ? 1 : 0;
}

int unregisterAppWindow() { return UnregisterClassA(kAppWindowClass, hInstApp) ? 1 : 0; }

HWND createAppWindow() {
  tag_CWCREATEDATA record{};
  record.flags = kCwCreateStatusBar | kCwCreateMenuBar;
  // Without the GUI resource module the frame keeps the toolkit's style:
  // the main frame's images would have nowhere to load from.
  if (hCGUIRes != nullptr) {
    SetMainFrameDibs(&record.style);
    record.style.module = hCGUIRes;
  }
  record.menus = tag_CWMENUDATA{kMenuBarResource, kSystemMenuResource, hInstApp};
  record.userParam = reinterpret_cast<LPVOID>(kFrameRecordMark);
  const RECT place = PlaceOnScreen();
  char title[kTitleSize];
  LoadStringA(hInstApp, kTitleString, title, sizeof title);
  // WM_CREATE arrives during this call, before hWndApp has its new value; appWndProc therefore
  // registers the handle it was passed.
  hWndApp = cwCreateWindowEx(0, kAppWindowClass, title, kWindowStyle, static_cast<int>(place.left),
                             static_cast<int>(place.top), static_cast<int>(place.right - place.left),
                             static_cast<int>(place.bottom - place.top), nullptr, nullptr, hInstApp, &record);
  if (hWndApp == nullptr) return nullptr;
  RECT client{};
  GetClientRect(hWndApp, &client);
  statSetPaneSizes(hWndApp, static_cast<int>(client.right - client.left));
  // Kept so that showStartupMenu can put this menu back after a room's menu, and so that OnDestroy
  // can free it.
  hCWStartupMenu = cmGetMenu(hWndApp);
  // The menu bar is the desktop's: menu 27 joins the application's own menu.
  if (hCWStartupMenu != nullptr) cmBuildNativeMenuBar(hCWStartupMenu, hWndApp, FALSE);
  cwSetAppMainWindow(hInstApp, hWndApp);
  CMacGame::SetGameWindow(Wyndle::GetWindowRef(hWndApp), false);
  return hWndApp;
}

int displayApp(int) {
  mwWindowInfo(kMwShow, kMwApplication, kShowNormal);
  mwWindowInfo(kMwShow, kMwRoom, kShowNormal);
  // The two show requests above are made even when there is no window; only the raising depends on
  // hWndApp.
  if (hWndApp == nullptr) return 0;
  BringWindowToTop(hWndApp);
  SetWindowPos(hWndApp, nullptr, 0, 0, 0, 0, kNoSizeNoMoveShow);
  return 1;
}

HWND findAppWindow() {
  const std::string title = getStringResource(kTitleString);
  // Class and title must both match, and the title comes from the same string that createAppWindow
  // uses.
  return FindWindowA(kAppWindowClass, title.c_str());
}

int enableAppInterface(int on) {
  int result = cwEnableMenu(hWndApp, on != 0 ? TRUE : FALSE);
  enableAccelerators(on);
  result = enableChildWindows(on);
  // EnableWindow tells whether the bar was disabled before, so this result is no sign of success.
  // Without a navigation bar the child windows' answer stands.
  if (HWND navigation = mwGetWindow(kMwNavigation)) result = EnableWindow(navigation, on != 0 ? TRUE : FALSE);
  return result;
}

int setRoomSpecificMenu(HCWMENU menu, RoomMenuHandler handler) {
  if (handler == nullptr) return 0;
  cmSetMenu(hWndApp, menu);
  // Passing the start-up menu itself leaves the flag clear: the frame then still shows that menu
  // and destroys it, and OnDestroy must not do so again.
  bStartupMenuReplaced = menu != hCWStartupMenu;
  pfnRoomMenuHandler = handler;
  return 1;
}

HCWMENU loadRoomMenu(UINT id) { return cmLoadMenu(hInstApp, id); }

void destroyRoomMenu(HCWMENU menu) {
  if (menu != nullptr) cmDestroyMenu(menu);
}

int showStartupMenu() {
  if (hWndApp == nullptr || hCWStartupMenu == nullptr) return 0;
  cmSetMenu(hWndApp, hCWStartupMenu);
  bStartupMenuReplaced = false;
  // Without this the room that was left would go on receiving menu commands.
  pfnRoomMenuHandler = nullptr;
  return 1;
}

LRESULT CALLBACK appWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // In the database room a message it takes goes no further, whatever its kind, and is answered
  // with 0.
  if (roomGetMode() == kDatabaseRoom && DB_ForwardMessage(window, message, wParam, lParam) != 0) return 0;
  if (message >= kFirstControlColour && message <= kLastControlColour) return OnControlColour(wParam);
  switch (message) {
    case WM_CREATE: mwWindowInfo(kMwRegister, kMwApplication, reinterpret_cast<LONG_PTR>(window)); return 0;
    case WM_DESTROY: return OnDestroy(window);
    case WM_ACTIVATE:
      // Only activation by a mouse click tries for the sound device here; other activations rely
      // on WM_ACTIVATEAPP.
      if (LOWORD(wParam) == kClickActivation && soundReacquireControl() == 0) PostMessageA(window, kRetakeSound, 0, 0);
      return 0;
    case WM_CLOSE: return OnClose(window, lParam);
    // Logs the user out without a question; the 1 lets Windows go on ending the session.
    case kQueryEndSession: logoutUser(0); return 1;
    // The system's procedure fills the background with the class's black brush, bypassing the
    // toolkit's.
    case WM_ERASEBKGND: return DefWindowProcA(window, message, wParam, lParam);
    case WM_ACTIVATEAPP: return OnActivateApp(window, wParam);
    case WM_GETMINMAXINFO: return OnMinMaxInfo(lParam);
    case WM_WINDOWPOSCHANGED: return OnPositionChanged(window, lParam);
    case kDisplayChange: return OnDisplayChange(window);
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_MOUSEWHEEL: return ToBoardWindow(message, wParam, lParam);
    case WM_COMMAND: return OnCommand(window, wParam, lParam);
    case WM_SYSCOMMAND: return OnSysCommand(window, wParam, lParam);
    // Accelerators stay off while a menu is open; OnExitMenuLoop turns them on again.
    case WM_ENTERMENULOOP: enableAccelerators(0); return cwDefWindowProc(window, message, wParam, lParam);
    case WM_EXITMENULOOP: return OnExitMenuLoop(window, wParam, lParam);
    case kDeviceChange: return cdHandleCDChange(pCDDriveMap, wParam, lParam);
    case kRetakeSound: RetakeSound(window); return 0;
    case kRoomRectRequest: return OnRoomRectRequest(lParam);
    case kFrameEvent: return OnFrameNotification(wParam);
    default: return cwDefWindowProc(window, message, wParam, lParam);
  }
}
