/*
 * Shows text stores in modeless dialogs, with an edit control filling the window and a context
 * menu for pausing, clearing, logging, the font and typed commands. The window's user data points
 * to the store, and the store points back to the MonitorWindow with the handles. New text travels
 * from the store through PostRefresh to dbgWndProc, where OnAddString copies the whole text into
 * the edit control. The store's recursive lock guards this state against writing threads.
 * OnInitDialog builds the links and OnDestroy takes them apart, while gMonitorFont is shared by
 * the windows.
 */
#include "engine_monitor_window.h"

#include <algorithm>
#include <new>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CWindowManager.h"
#include "WinClasses.h"
#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinDialogs.h"
#include "WinFixedAnswers.h"
#include "WinFonts.h"
#include "WinGDIObjects.h"
#include "WinMessages.h"
#include "WinProfile.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "cmenu.h"
#include "dialog_utilities.h"
#include "environment.h"
#include "menu_commands.h"
#include "win32_helpers.h"
#include "win_main.h"
#include "window_manager.h"
#include "worker_threads.h"

namespace {

constexpr UINT kWhiteTitle = 10138;
constexpr UINT kBlackTitle = 10139;
constexpr UINT kHelpText = 2100;
constexpr UINT kSendCommandText = 10150;  // 10150-10156: the context menu's items, in command order
constexpr UINT kLogOpenedText = 10157;
constexpr UINT kLogClosedText = 10158;
constexpr int kHelpCommand = 40;
constexpr LRESULT kFloatingWindow = 5;
constexpr LRESULT kMovableModal = 4;
constexpr UINT kEndMonitor = 0x402;
constexpr WPARAM kDefaultCommand = 0xF160;  // SC_DEFAULT
constexpr std::size_t kCommandSize = 4096;
constexpr int kScrollToEnd = 32000;
constexpr POINT kMinimumSize{330, 100};
constexpr POINT kMaximumSize{1600, 1280};
constexpr DWORD kFontChoiceFlags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
constexpr char kSection[] = "debug";
constexpr char kLogHeader[] = "---------------------------\n--- %s: %s\n---------------------------\n";

// The font every monitor window starts with (empty face: the edit
// control's own), read from the ini by the first window.
LOGFONTA gMonitorFont{};

struct MonitorWindow {
  HWND dialog;
  HWND edit;
  HFONT font;
  WNDPROC editProcedure;
};

// Null until OnInitDialog has stored the pointer and again after OnDestroy has cleared it, so
// messages outside that span find no data and are passed over.
tag_DBGWINDATA* DataOf(HWND window) {
  return window != nullptr ? reinterpret_cast<tag_DBGWINDATA*>(GetWindowLongA(window, GWL_USERDATA)) : nullptr;
}

// The window's own handles beside the text store (the store's window word).
MonitorWindow* WindowOf(tag_DBGWINDATA* data) {
  return data != nullptr ? static_cast<MonitorWindow*>(data->window) : nullptr;
}

UINT MenuCommandOf(int id) {
  if (id == kMonitorWhiteId) return 40065;
  if (id == kMonitorBlackId) return 40066;
  return 40067;
}

std::string LogKey(int id) { return "dbgwnd_logfile_" + std::to_string(id); }

void SaveSetting(const char* key, const char* value) {
  WritePrivateProfileStringA(kSection, key, value, envGetQuorvinProfile());
}

// The store's refresh hook: whichever thread wrote, the window refreshes
// its edit control from its own message handling.
void PostRefresh(void* window, std::size_t removedBytes, std::size_t removedLines) {
  // Posting does not wait for the window, so a writer that holds the store's lock cannot block
  // against OnAddString, which takes the same lock.
  const auto* monitor = static_cast<const MonitorWindow*>(window);
  PostMessageA(monitor->dialog, kMonitorRefresh, removedBytes, static_cast<LPARAM>(removedLines));
}

HFONT CreateMonitorFont() {
  if (gMonitorFont.lfFaceName[0] == '\0') return nullptr;
  return CreateFontIndirectA(&gMonitorFont);
}

void SetEditFont(MonitorWindow& monitor, HFONT font, BOOL redraw) {
  // Takes over the font. The edit control gets the new one before the old one is deleted, since it
  // must not draw with a deleted font. Null, which CreateMonitorFont gives for an empty face name,
  // keeps the present font.
  if (font == nullptr) return;
  SendMessageA(monitor.edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
  if (monitor.font != nullptr) DeleteObject(monitor.font);
  monitor.font = font;
}

void ReadSharedFont() {
  if (gMonitorFont.lfFaceName[0] != '\0') return;
  const char* ini = envGetQuorvinProfile();
  gMonitorFont.lfHeight = static_cast<LONG>(GetPrivateProfileIntA(kSection, "dbgwnd_fontsize", 0, ini));
  GetPrivateProfileStringA(kSection, "dbgwnd_fontname", "", gMonitorFont.lfFaceName, sizeof gMonitorFont.lfFaceName,
                           ini);
}

// The managed id the window is registered under (ids 1-30), 0 when none.
int ManagedIdOf(HWND window) {
  for (int id = 1; id <= 30; ++id) {
    if (mwGetWindow(id) == window) return id;
  }
  return 0;
}

void HideByCloseBox(HWND window) {
  const int id = ManagedIdOf(window);
  // A window without a managed id (the book editor's) hides as such.
  if (id == 0) {
    dbgwinHide(window, 0);
    return;
  }
  mwWindowInfo(kMwShow, id, kMwShowHide);
  clearMenuItemCheck(hWndApp, MenuCommandOf(id));
}

// Copies the text store into the edit control, keeping the view and the
// selection on the same text after old lines were dropped.
void OnAddString(HWND window, std::size_t removedBytes, std::size_t removedLines) {
  tag_DBGWINDATA* data = DataOf(window);
  MonitorWindow* monitor = WindowOf(data);
  if (monitor == nullptr || monitor->edit == nullptr) return;
  std::lock_guard<std::recursive_mutex> lock(data->lock);
  const LONG style = GetWindowLongA(monitor->edit, GWL_STYLE);
  // Without the visible style the control draws nothing while its text, scroll position and
  // selection are replaced one after another; the saved style comes back before the single
  // repaint.
  SetWindowLongA(monitor->edit, GWL_STYLE, style & ~static_cast<LONG>(WS_VISIBLE));
  SCROLLINFO scroll{};
  scroll.cbSize = sizeof scroll;
  scroll.fMask = SIF_ALL;
  GetScrollInfo(monitor->edit, SB_VERT, &scroll);
  // A view at the very end follows new text, any other stays on its lines. With nMax 99 and nPage
  // 20 the last top line is 80: at 80 the view scrolls to the end, at 40 with 5 lines removed it
  // goes to 35.
  const int lastTop = scroll.nMax - std::max<int>(static_cast<int>(scroll.nPage) - 1, 0);
  const int firstLine = scroll.nPos == lastTop ? kScrollToEnd : scroll.nPos - static_cast<int>(removedLines);
  DWORD start = 0, end = 0;
  SendMessageA(monitor->edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // Positions inside the dropped text fall to 0. With 200 bytes removed, a selection from 150 to
  // 500 becomes 0 to 300.
  const auto shifted = [&](DWORD at) {
    return static_cast<LPARAM>(at > removedBytes ? at - removedBytes : 0);
  };
  SendMessageA(monitor->edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(data->text));
  // EM_LINESCROLL moves relative to the current line, so it works as an absolute position only
  // because WM_SETTEXT has just put the view at the top.
  SendMessageA(monitor->edit, EM_LINESCROLL, 0, firstLine);
  SendMessageA(monitor->edit, EM_SETSEL, static_cast<WPARAM>(shifted(start)), shifted(end));
  SetWindowLongA(monitor->edit, GWL_STYLE, style);
  InvalidateRect(monitor->edit, nullptr, FALSE);
  UpdateWindow(monitor->edit);
}

void ChooseLogFile(HWND window) {
  char path[kDbgLogPathSize] = {};
  // The title is cut short to leave room for the four characters of .txt and the terminating zero.
  GetWindowTextA(window, path, static_cast<int>(sizeof path) - 5);
  std::strcat(path, ".txt");
  OPENFILENAMEA record{};
  initCommFileStruct(&record, window);
  record.lpstrFilter = "*.*\0*.*\0";
  record.lpstrFile = path;
  record.nMaxFile = sizeof path;
  record.lpstrInitialDir = "C:\\";
  if (GetSaveFileNameA(&record) == FALSE) return;
  dbgwinSetLogFile(window, path);
}

void CloseLog(tag_DBGWINDATA* data) {
  std::lock_guard<std::recursive_mutex> lock(data->lock);
  if (data->logFile == nullptr) return;
  // The closing header must go out while the file is still open. The empty setting afterwards
  // keeps OnInitDialog from opening the log again at the next start.
  dbgwinODS(data, kLogHeader, getStringResource(kLogClosedText), TimeGetLocal());
  dbgwinCloseLog(data);
  SaveSetting(LogKey(data->windowId).c_str(), "");
}

void ChooseFont(HWND window, MonitorWindow& monitor) {
  HDC edit = GetDC(monitor.edit);
  HDC memory = CreateCompatibleDC(edit);
  tagCHOOSEFONTA choice{};
  choice.lStructSize = sizeof choice;
  choice.hwndOwner = window;
  choice.hDC = memory;
  choice.lpLogFont = &gMonitorFont;
  choice.Flags = kFontChoiceFlags;
  const BOOL chosen = ChooseFontA(&choice);
  DeleteDC(memory);
  ReleaseDC(monitor.edit, edit);
  if (chosen != FALSE) dbgwinApplyFont(window, gMonitorFont.lfFaceName, gMonitorFont.lfHeight);
}

void SendTypedCommand(HWND window, tag_DBGWINDATA* data) {
  std::lock_guard<std::recursive_mutex> lock(data->lock);
  // The dialog writes into this buffer through the pointer passed as its parameter, so the buffer
  // has to outlive the call. The final 0 leaves the chess clocks running while the user types.
  std::vector<char> command(kCommandSize + 1, '\0');
  if (qvDialogBoxParam(hInstApp, MAKEINTRESOURCEA(kMonitorCommandTemplate), window, &dbgwinCommandDlgProc,
                       reinterpret_cast<LPARAM>(command.data()), 0) != 0)
    dbgwinSendCommand(data, command.data());
}

void OnCommand(HWND window, int command) {
  tag_DBGWINDATA* data = DataOf(window);
  MonitorWindow* monitor = WindowOf(data);
  if (command == IDCANCEL) {
    EndDialog(window, 0);
    return;
  }
  if (monitor == nullptr) return;
  switch (command) {
    case kMonitorSendCommand: SendTypedCommand(window, data); break;
    case kMonitorClear:
      dbgwinClear(data);
      SetWindowTextA(monitor->edit, "");
      SendMessageA(monitor->edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
      break;
    case kMonitorPause: dbgwinSetPaused(data, true); break;
    case kMonitorResume: dbgwinSetPaused(data, false); break;
    case kMonitorLogToFile: ChooseLogFile(window); break;
    case kMonitorCloseLog: CloseLog(data); break;
    case kMonitorFont: ChooseFont(window, *monitor); break;
    default: break;
  }
}

void OnContextMenu(HWND window, LPARAM point) {
  POINT at{static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
  ClientToScreen(window, &at);
  const RECT place{at.x, at.y, at.x + 1, at.y + 1};
  HCWMENU menu = cmCreatePopupMenu();
  if (menu == nullptr) return;
  for (int command : dbgwinContextMenuCommands(window)) {
    if (command == 0) {
      cmAppendMenu(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    // Commands other than help find their text by distance: the command two after
    // kMonitorSendCommand gets string 10152. A new command must keep both runs in step.
    const UINT text = command == kHelpCommand ? kHelpText : kSendCommandText + (command - kMonitorSendCommand);
    cmAppendMenu(menu, MF_ENABLED, static_cast<UINT_PTR>(command), getStringResource(text));
  }
  LONG chosen = 0;
  cmTrackPopupMenu(menu, &place, window, kPopupContextMenu, &chosen);
  cmDestroyMenu(menu);
}

LRESULT CALLBACK dbgEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND dialog = GetParent(edit);
  // The click is passed to the dialog as a child's notification and kept from the edit control, so
  // the dialog opens its own menu. The edit starts at 0,0 in the dialog, which lets its click
  // point stand for one in the dialog.
  if (message == WM_RBUTTONDOWN) {
    SendMessageA(dialog, WM_PARENTNOTIFY, WM_RBUTTONDOWN, lParam);
    return 0;
  }
  tag_DBGWINDATA* data = DataOf(dialog);
  WNDPROC procedure = nullptr;
  if (data != nullptr) {
    std::lock_guard<std::recursive_mutex> lock(data->lock);
    if (const MonitorWindow* monitor = WindowOf(data)) procedure = monitor->editProcedure;
  }
  return procedure != nullptr ? CallWindowProcA(procedure, edit, message, wParam, lParam) : 0;
}

void OnInitDialog(HWND window, LPARAM id) {
  const int windowId = id > 0 ? static_cast<int>(id) : 0;
  tag_DBGWINDATA* data = dbgwinDataCreate(windowId);
  auto* monitor = new (std::nothrow) MonitorWindow{};
  // When either allocation fails the window stays, but without a store, so later messages find
  // nothing to work on.
  if (data == nullptr || monitor == nullptr) {
    dbgwinDataDestroy(data);
    delete monitor;
    return;
  }
  // The links are set from the window inwards: dbgEditProc finds the store through the dialog and
  // the monitor through the store, so both must exist before the edit control is redirected to it.
  // The monitor's dialog handle is set before the hook, because PostRefresh reads it.
  SetWindowLongA(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(data));
  {
    std::lock_guard<std::recursive_mutex> lock(data->lock);
    monitor->dialog = window;
    dbgwinSetRefresh(data, &PostRefresh, monitor);
    monitor->edit = GetDlgItem(window, kMonitorEdit);
    monitor->editProcedure =
        reinterpret_cast<WNDPROC>(SetWindowLongA(monitor->edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&dbgEditProc)));
    RECT client{};
    GetClientRect(window, &client);
    Wyndle::MoveWindow(monitor->edit, 0, 0, client.right, client.bottom, FALSE);
    SendMessageA(monitor->edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    ReadSharedFont();
    SetEditFont(*monitor, CreateMonitorFont(), FALSE);
    char path[kDbgLogPathSize] = {};
    GetPrivateProfileStringA(kSection, LogKey(windowId).c_str(), "", path, sizeof path, envGetQuorvinProfile());
    if (path[0] != '\0') dbgwinSetLogFile(window, path);
  }
  if (windowId != 0) {
    // Registration comes last, when the window is complete, and the window then starts hidden. One
    // with id 0 is neither registered nor hidden here.
    mwWindowInfo(kMwRegister, windowId, reinterpret_cast<LONG_PTR>(window));
    mwWindowInfo(kMwShow, windowId, kMwShowHide);
  }
}

void OnDestroy(HWND window) {
  tag_DBGWINDATA* data = DataOf(window);
  if (data == nullptr) return;
  MonitorWindow* monitor = WindowOf(data);
  {
    std::lock_guard<std::recursive_mutex> lock(data->lock);
    // The id is given up only if it still names this window, so another window registered under
    // the same id stays known.
    if (data->windowId != 0 && mwGetWindow(data->windowId) == window)
      mwWindowInfo(kMwUnregister, data->windowId, 0);
    // Clearing the hook before the monitor is freed keeps the store from calling PostRefresh with
    // a dead pointer.
    dbgwinSetRefresh(data, nullptr, nullptr);
    if (monitor != nullptr) {
      SetWindowTextA(monitor->edit, "");
      // The edit control gets its own procedure back before it is destroyed, and the font is
      // deleted only after the control that used it has gone.
      SetWindowLongA(monitor->edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(monitor->editProcedure));
      DestroyWindow(monitor->edit);
      if (monitor->font != nullptr) DeleteObject(monitor->font);
    }
  }
  // The lock lives in the store, so its scope had to end before the store is destroyed.
  SetWindowLongA(window, GWL_USERDATA, 0);
  dbgwinDataDestroy(data);
  delete monitor;
}

}  // namespace

int dbgwinCreateMonitorWindows() {
  for (int id : {kMonitorWhiteId, kMonitorBlackId}) {
    HWND window = dbgwinCreate(nullptr, id);
    if (window != nullptr)
      SetWindowTextA(window, GetStringResource(hInstApp, id == kMonitorWhiteId ? kWhiteTitle : kBlackTitle));
  }
  return 1;
}

int dbgwinDestroyMonitorWindows() {
  for (int id : {kMonitorWhiteId, kMonitorBlackId}) {
    if (HWND window = mwGetWindow(id)) DestroyWindow(window);
  }
  return 1;
}

void gameEngineMonitor(int player) {
  // Player 0 is the black monitor here, whereas dbgwinOfSeat gives seat 0 the white one.
  const int id = kMonitorBlackId + player;
  HWND window = mwGetWindow(id);
  if (window == nullptr) return;
  if (mwGetVisibility(id) != 0)
    dbgwinHide(window, id);
  else
    dbgwinShow(window, id);
}

HWND dbgwinCreate(void*, int id) {
  // The id travels as the dialog's parameter to OnInitDialog, which has run by the time the call
  // returns; the first argument is not used.
  return CreateDialogParamA(hInstApp, MAKEINTRESOURCEA(kMonitorTemplate), hWndApp, &dbgWndProc, id);
}

void dbgwinDestroy(HWND window) {
  if (window != nullptr) DestroyWindow(window);
}

void dbgwinShow(HWND window, int id) {
  // An id of 0 marks a window outside the window manager, with no menu item to tick.
  if (id == 0) {
    Wyndle::ShowWindow(window, SW_SHOW);
    return;
  }
  mwWindowInfo(kMwShow, id, kMwShowShow);
  setMenuItemCheck(hWndApp, MenuCommandOf(id));
}

void dbgwinHide(HWND window, int id) {
  if (id == 0) {
    Wyndle::ShowWindow(window, SW_HIDE);
    return;
  }
  mwWindowInfo(kMwShow, id, kMwShowHide);
  clearMenuItemCheck(hWndApp, MenuCommandOf(id));
}

void dbgwinSetBrain(HWND window, WB_ENGINE* engine) { dbgwinSetBrain(dbgwinData(window), engine); }

void dbgwinODS(HWND window, const char* format, ...) {
  tag_DBGWINDATA* data = dbgwinData(window);
  // Text for a hidden window is dropped before any formatting.
  if (data == nullptr || format == nullptr || !Wyndle::IsWindowVisible(window)) return;
  char text[kDbgFormatSize];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  // The finished text is passed as an argument, since percent signs in it would otherwise be read
  // as format codes.
  dbgwinODS(data, "%s", text);
}

void dbgwinSetLogFile(HWND window, const char* path) {
  // Without a path the user is asked. ChooseLogFile calls back with a real path, so this branch is
  // not taken a second time.
  if (path == nullptr) {
    ChooseLogFile(window);
    return;
  }
  tag_DBGWINDATA* data = dbgwinData(window);
  if (data == nullptr) return;
  std::lock_guard<std::recursive_mutex> lock(data->lock);
  if (!dbgwinSetLogFile(data, path)) return;
  SaveSetting(LogKey(data->windowId).c_str(), path);
  dbgwinODS(data, kLogHeader, getStringResource(kLogOpenedText), TimeGetLocal());
}

tag_DBGWINDATA* dbgwinData(HWND window) { return IsWindow(window) ? DataOf(window) : nullptr; }

HWND dbgwinOfSeat(int seat) {
  if (seat == 0) return mwGetWindow(kMonitorWhiteId);
  if (seat == 1) return mwGetWindow(kMonitorBlackId);
  return nullptr;
}

void dbgwinApplyFont(HWND window, const char* face, int height) {
  MonitorWindow* monitor = WindowOf(dbgwinData(window));
  if (monitor == nullptr || face == nullptr) return;
  std::snprintf(gMonitorFont.lfFaceName, sizeof gMonitorFont.lfFaceName, "%s", face);
  gMonitorFont.lfHeight = height;
  // Only this window changes at once; windows created later start from the shared font. The ini
  // keeps just face and height, so a chosen weight or style lasts until the program ends.
  SetEditFont(*monitor, CreateMonitorFont(), TRUE);
  SaveSetting("dbgwnd_fontname", gMonitorFont.lfFaceName);
  SaveSetting("dbgwnd_fontsize", std::to_string(height).c_str());
}

std::vector<int> dbgwinContextMenuCommands(HWND window) {
  tag_DBGWINDATA* data = dbgwinData(window);
  // A 0 stands for a separator. A running monitor with an engine and no log gets seven entries:
  // help, separator, clear, font, send, pause and log to file.
  std::vector<int> commands{kHelpCommand, 0, kMonitorClear, kMonitorFont};
  if (data == nullptr) return commands;
  std::lock_guard<std::recursive_mutex> lock(data->lock);
  if (data->engine != nullptr) commands.push_back(kMonitorSendCommand);
  commands.push_back(data->paused != 0 ? kMonitorResume : kMonitorPause);
  commands.push_back(data->logFile != nullptr ? kMonitorCloseLog : kMonitorLogToFile);
  return commands;
}

INT_PTR CALLBACK dbgWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(window, lParam); return TRUE;
    case WM_DESTROY: OnDestroy(window); return 0;
    case WM_SIZE:
      if (MonitorWindow* monitor = WindowOf(DataOf(window)))
        Wyndle::MoveWindow(monitor->edit, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_SHOWWINDOW:
      if (wParam != 0) OnAddString(window, 0, 0);
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = kMinimumSize;
      info->ptMaxTrackSize = kMaximumSize;
      return 0;
    }
    case WM_WINDOWPOSCHANGED:
      if (const tag_DBGWINDATA* data = DataOf(window); data != nullptr && data->windowId != 0)
        mwWindowInfo(kMwStorePosition, data->windowId, lParam);
      return 0;
    case WM_CONTEXTMENU:
    case WM_RBUTTONDOWN: OnContextMenu(window, lParam); return 0;
    case WM_PARENTNOTIFY:
      if (LOWORD(wParam) == WM_RBUTTONDOWN) OnContextMenu(window, lParam);
      return 0;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command itself, so they are masked off first.
      // Closing merely hides the window and keeps its text and log; TRUE stops the default
      // handling.
      if ((wParam & 0xFFF0) != SC_CLOSE && (wParam & 0xFFF0) != kDefaultCommand) return 0;
      HideByCloseBox(window);
      return TRUE;
    case WM_COMMAND: OnCommand(window, LOWORD(wParam)); return 0;
    case kMonitorRefresh: OnAddString(window, wParam, LOWORD(lParam)); return 0;
    case kEndMonitor: EndDialog(window, 1); return 0;
    case kWindowClassQuery: return kFloatingWindow;
    default: return 0;
  }
}

INT_PTR CALLBACK dbgwinCommandDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The pointer has to survive from WM_INITDIALOG to WM_COMMAND, and being static it serves one
  // open dialog at a time.
  static char* command = nullptr;
  switch (message) {
    case WM_INITDIALOG:
      command = reinterpret_cast<char*>(lParam);
      SendDlgItemMessageA(window, kMonitorCommandEdit, EM_LIMITTEXT, kCommandSize, 0);
      centerWindowInParent(window, hWndApp);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(window, 0);
      } else if (LOWORD(wParam) == kMonitorCommandSend && command != nullptr) {
        GetDlgItemTextA(window, kMonitorCommandEdit, command, static_cast<int>(kCommandSize));
        // An empty line ends the dialog with 0, like cancelling, so SendTypedCommand sends
        // nothing.
        EndDialog(window, command[0] != '\0' ? 1 : 0);
      }
      return TRUE;
    // A movable modal window: it stands above the floating monitor that
    // opens it, where the user clicks and types into it.
    case kWindowClassQuery: return kMovableModal;
    default: return FALSE;
  }
}
