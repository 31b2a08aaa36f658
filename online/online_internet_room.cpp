/*
 * Runs the online room: its entering and leaving, its session dialog, its menus and the messages
 * that reach it. Connection is a matter of two file-level variables: opening a session sets
 * gInitialised and creates the dialog, the login message destroys the dialog, and only then does
 * internetRoomIsConnectedOnline answer 1. Disconnecting creates the dialog again, which turns the
 * answer back to 0. Leaving, destroying and disconnecting each end the running game first, and the
 * latter two close the session only afterwards. Menu commands and event notices arrive through
 * tables and sinks that installInternetRoomEntries hands over.
 */
#include "online_internet_room.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "WinMessages.h"
#include "WinResources.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "app_window.h"
#include "child_windows.h"
#include "cursors.h"
#include "internet_room_entries.h"
#include "menu_commands.h"
#include "message_boxes.h"
#include "online_challenge_window.h"
#include "online_challenges.h"
#include "online_chat_window.h"
#include "online_client.h"
#include "online_events.h"
#include "online_game_board.h"
#include "online_games.h"
#include "online_protocol.h"
#include "online_received_challenge.h"
#include "online_room_board.h"
#include "online_room_service.h"
#include "online_session_dialog.h"
#include "online_user_list_window.h"
#include "online_user_texts.h"
#include "online_view_list.h"
#include "popup_menu.h"
#include "room_record.h"
#include "rooms.h"
#include "status_panes.h"
#include "win32_helpers.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

using namespace inetroom;

constexpr uint32_t kChangeState = 1;
constexpr int kWindowsSubmenuTitle = 2153;
constexpr UINT kResignQuestion = 120;
constexpr UINT kStatisticsReadFailed = 1414;
constexpr int kNavigationWindow = 6;
constexpr int kCapturedWindow = 7;
constexpr int kArrowCursor = 2;
constexpr int kWaitCursor = 0;

// Exists from the opening of a session until its login, and again after a disconnect, so a
// non-null handle means that nobody is logged in yet.
HWND gSessionDialog = nullptr;
bool gInitialised = false;

_ROOM* Room() { return roomGetRoom(roomid::kOnline); }
// A reference into the client's shared data, so writing through it changes the user's record for
// the online code too.
_USERDATA& Own() { return qvlGetData()->own; }
bool Playing() { return Own().playing != 0; }
bool Watching() { return Own().watching != 0; }
bool ThroughService() { return qvlGetData()->service != 0; }
bool InRoom() { return roomGetMode() == roomid::kOnline; }

void ShowSessionDialog() {
  if (gSessionDialog != nullptr) Wyndle::ShowWindow(gSessionDialog, SW_SHOW);
}

// An existing dialog is kept and the new parameter is then ignored.
void CreateSessionDialog(LPARAM parameter) {
  if (gSessionDialog == nullptr) gSessionDialog = CreateQvlSessionDlg(hInstApp, hWndApp, parameter);
}

// Clearing the handle matters as much as closing the window: with gInitialised still set, it makes
// the room count as connected.
void DestroySessionDialog() {
  DestroyQvlSessionDlg(gSessionDialog, 0);
  gSessionDialog = nullptr;
}

// The user's own game ends as his resignation (or ends for a viewer).
void EndOwnGame() {
  // Playing is tested first, so a player's game ends with the resignation of his own colour and
  // the abandoned status is used only for a viewer.
  if (Playing()) {
    inetroomEndNetGame(Own().playsWhite != 0 ? kQvlWhiteResigned : kQvlBlackResigned);
  } else if (Watching()) {
    inetroomEndNetGame(kQvlAbandoned);
  }
}

// Drops the stored question only and closes no box; AskToResign can then ask anew.
void ForgetResignQuestion() { Own().resignQuestion = nullptr; }

// The state is stored in every case, but sent only with a transport and a non-zero user id, so it
// may be set before the session is up.
void SetOwnState(uint32_t state) {
  Own().info.state = state;
  if (qvlGetData()->transport != nullptr && Own().id != 0) qvlmpSendUserDataChange(kChangeState, true);
}

void DestroyToolWindows() {
  for (int id : {kChatWindow, kUserListWindow, kChallengeWindow}) {
    if (HWND window = mwGetWindow(id)) DestroyWindow(window);
  }
  syncWindowMenuChecks();
}

// Each window is made only when it is missing, so a second call adds no duplicates.
void CreateToolWindows() {
  if (mwGetWindow(kChatWindow) == nullptr) qvlChatDlg_Create(hWndApp, hInstApp);
  if (mwGetWindow(kUserListWindow) == nullptr) qvlulDlg_Create(hWndApp, hInstApp);
  if (mwGetWindow(kChallengeWindow) == nullptr) qvlcdCreate(hWndApp, hInstApp);
  syncWindowMenuChecks();
}

// Runs when the room is entered with its initialised field at 0. Opening the session here creates
// the dialog, so the connection test that follows in selectInternetRoomOnline fails and the dialog
// is shown.
void InitRoom(_ROOM* room) {
  room->menuHandler = &InternetRoomMenuHandler;
  room->destroyHandler = &destroyInternetRoom;
  room->contextMenuHandler = &inetRoom_ContextMenuHandler;
  room->menu = loadRoomMenu(kMenu);
  room->accelerators = LoadAcceleratorsA(hInstApp, MAKEINTRESOURCEA(kAccelerators));
  room->shortcutTile = kShortcutTile;
  roomBoardSetUp(room, kWallpaper);
  inetroomOpenSession(0);
  room->initialised = 1;
}

void ShowStatistics(_ROOM*) {
  if (mwGetVisibility(kStatisticsWindow) != 0) {
    mwWindowInfo(kMwShow, kStatisticsWindow, kMwShowHide);
    clearMenuItemCheck(hWndApp, 40038);
    return;
  }
  // The figures are refreshed on the way to showing the window; the hiding branch returns before
  // this.
  qvlRoom().ShowOwnStatistics();
  mwWindowInfo(kMwShow, kStatisticsWindow, kMwShowShow);
  setMenuItemCheck(hWndApp, 40038);
}

// Visibility is read after the toggle, so the check mark follows what the window really did rather
// than what was asked.
void ToggleWindow(int id, UINT item) {
  mwWindowInfo(kMwShow, id, kMwShowToggle);
  if (mwGetVisibility(id) != 0) {
    setMenuItemCheck(hWndApp, item);
  } else {
    clearMenuItemCheck(hWndApp, item);
  }
}

// The box is modeless and play goes on behind it, so the stored question is what keeps a second
// one from opening. The answer arrives later in inetRoom_ResignMyGame.
void AskToResign() {
  if (!Playing() || Own().resignQuestion != nullptr) return;
  Own().resignQuestion = QVOModelessMessageBox(
      qvlString(kResignQuestion), MB_YESNO, [](int answer, void*) { inetRoom_ResignMyGame(answer); }, nullptr);
}

void DisconnectCommand() {
  curSetCursor(hWndApp, kWaitCursor);
  // Without force the user is asked during a game; 0 means he chose to stay, and the interface is
  // left as it was.
  if (internetRoomDisconnectOnline(0) != 0) {
    internetRoomDisableInterface();
    ShowSessionDialog();
  }
  curSetCursor(hWndApp, kArrowCursor);
}

// The login completed on the screen: the dialog goes, the tool windows
// come (once).
void CompleteLogin() {
  // A login message that comes when no dialog exists skips this block, so the tool windows are not
  // set up again. The menu item, focus and status pane below are still updated.
  if (gSessionDialog != nullptr) {
    DestroySessionDialog();
    internetRoomEnableInterface();
    hideChildWindows(0);
    CreateToolWindows();
  }
  if (!ThroughService()) enableMenuItem(hWndApp, kDisconnect, TRUE);
  if (HWND focus = mwGetWindow(kFocusWindow)) SetFocus(focus);
  statClearPane(0);
}

// The session ended behind the user's back: as when the host leaves.
void SessionEndedForcibly(UINT text) {
  // Zero stands for no message, as with the fatal send error, where the session ends without a
  // box.
  if (text != 0) qvlShowModalBox(text, qvlString(text), MB_OK);
  curSetCursor(hWndApp, kWaitCursor);
  // Forced, so no question is asked and the result is 1 even when the room was not connected.
  if (internetRoomDisconnectOnline(1) != 0) {
    QVOModelessMessageBoxDestroy();
    // The user may be in another room by now. That room's interface must stay usable, so the
    // dialog is not shown here; selectInternetRoomOnline shows it when he comes back.
    if (InRoom()) {
      internetRoomDisableInterface();
      ShowSessionDialog();
    } else {
      hideChildWindows(1);
      syncWindowMenuChecks();
    }
  }
  curSetCursor(hWndApp, kArrowCursor);
}

// What the client reports that concerns the room; every box and question
// goes on to the game's boxes.
struct RoomEvents : OnlineEventSink {
  void HostLeft() override { MacHandleHostDisconnected(1); }
  void SessionLost() override { SessionEndedForcibly(kHostLeftText); }
  void FatalError() override {}
};
RoomEvents gRoomEvents;

// The room's menus and check marks on the application window.
struct RoomWindows : OnlineRoomService {
  // Item 40018 is only ever switched off here. Starting a game does not enable it, because
  // EnableTakeback decides that separately.
  void SetMenus(Menus menus) override {
    const bool playing = menus == kPlaying;
    for (UINT id : {40023u, 40024u, 40025u}) enableMenuItem(hWndApp, id, playing ? TRUE : FALSE);
    enableMenuItem(hWndApp, 40048, menus != kPlaying ? TRUE : FALSE);
    if (!playing) enableMenuItem(hWndApp, 40018, FALSE);
  }
  void EnableTakeback(bool on) override { enableMenuItem(hWndApp, 40018, on ? TRUE : FALSE); }
  void TurnBoard() override { mwNotifyWindows(0x810D, 0, 0, 1); }
  void CheckMenuItem(UINT item, bool checked) override {
    if (checked) {
      setMenuItemCheck(hWndApp, item);
    } else {
      clearMenuItemCheck(hWndApp, item);
    }
  }
};
RoomWindows gRoomWindows;

// The entries are matched by position, so their order must follow the fields of
// InternetRoomEntries.
const InternetRoomEntries kEntries = {&selectInternetRoomOnline, &unselectInternetRoomOnline,
                                      &internetRoomReceiveMsgOnline, &internetRoomDisconnectOnline,
                                      &internetRoomIsConnectedOnline, &qvlsdLaunchServiceClient};

// ---- Context menu

struct ItemText {
  int command;
  UINT string;
  int checkWindow;  // -1: none
};
// A command without a row here is silently left out of the context menu, so a new item in
// inetRoomContextMenuItems needs a row too.
constexpr ItemText kItemTexts[] = {
    {40, 2100, -1},    {40088, 2141, kNavigationWindow}, {40037, 2146, kCapturedWindow}, {40054, 2149, kChatWindow},
    {40055, 2168, kUserListWindow}, {40178, 2173, -1}, {40165, 2139, -1}, {40166, 2140, -1}, {40047, 2170, -1},
    {40013, 2120, -1}, {40048, 2169, -1}, {40087, 2121, -1}, {40030, 2175, -1}, {11, 2135, -1},
    {40163, 2160, -1}, {40009, 2161, -1}, {40024, 2124, -1}, {40025, 2123, -1},
};

const ItemText* TextOf(int command) {
  for (const ItemText& item : kItemTexts)
    if (item.command == command) return &item;
  return nullptr;
}

// Builds the menu recursively with one shared position. In the off-board list the submenu starts
// at index 3: the position moves to 4, the inner call returns with it at 8, on the end mark, and
// the outer loop steps on to 9.
std::vector<PopupEntry> Entries(const std::vector<int>& items, std::size_t& at, bool submenu) {
  std::vector<PopupEntry> entries;
  for (; at < items.size(); ++at) {
    const int id = items[at];
    if (id == kSubmenuEnd && submenu) return entries;
    if (id == kSeparator) {
      // An entry with default values stands for the separator line.
      entries.push_back(PopupEntry{});
    } else if (id == kSubmenuStart) {
      ++at;
      PopupEntry inner{};
      inner.text = getStringResource(kWindowsSubmenuTitle);
      inner.submenu = Entries(items, at, true);
      entries.push_back(inner);
    } else if (const ItemText* text = TextOf(id)) {
      PopupEntry entry{};
      entry.command = id;
      // "Watch instead" names a game; the room's item is plain.
      entry.text = id == 40048 ? qvlString(1230) : getStringResource(text->string);
      // The test for -1 comes first, so visibility is asked only for items that belong to a
      // window.
      entry.checked = text->checkWindow >= 0 && mwGetVisibility(text->checkWindow) != 0;
      entries.push_back(entry);
    }
  }
  return entries;
}

}  // namespace

// ---- Entries

int selectInternetRoomOnline(_ROOM* room) {
  // A null room counts as success and changes nothing.
  if (room == nullptr) return 1;
  if (room->initialised == 0) InitRoom(room);
  setRoomSpecificMenu(room->menu, room->menuHandler);
  roomBoardEnter(room);
  if (!internetRoomIsConnectedOnline()) {
    hideChildWindows(1);
    internetRoomDisableInterface();
    ShowSessionDialog();
    return 1;
  }
  // Disconnecting by menu is offered only when the session does not run through the service;
  // CompleteLogin keeps to the same rule.
  enableMenuItem(hWndApp, kDisconnect, ThroughService() ? FALSE : TRUE);
  inetroomShowHostName();
  // Undoes the away state that unselectInternetRoomOnline announced when the user left the room.
  SetOwnState(inetroom_GetDefState());
  return 1;
}

// Returns 0 when the user refuses to leave his game, otherwise 1. Without a connection the dialog
// is merely hidden, so it can be shown again on return, and the interface is enabled for the next
// room.
int unselectInternetRoomOnline(_ROOM* room) {
  if (!internetRoomIsConnectedOnline()) {
    if (gSessionDialog != nullptr) Wyndle::ShowWindow(gSessionDialog, SW_HIDE);
    hideChildWindows(0);
    internetRoomEnableInterface();
    return 1;
  }
  // The question comes before any change, so a refusal leaves game, board and challenges
  // untouched.
  if (Playing() && qvlAskYesNo(kLeaveDuringGame, qvlString(kLeaveDuringGame)) != IDYES) return 0;
  roomBoardHide(room);
  ForgetResignQuestion();
  EndOwnGame();
  // An absent user can answer no challenge, so a shown one is declined and his posted one
  // withdrawn before he is announced as away.
  if (qvlscdShown().has_value()) qvlscdDecline();
  qvlcdRemovePostedChallenge();
  SetOwnState(kUserAway);
  return 1;
}

int destroyInternetRoom(_ROOM* room, int keepMenu) {
  roomBoardSwallowEvents(room, false);
  ForgetResignQuestion();
  EndOwnGame();
  qvlClose();
  DestroySessionDialog();
  boardReplaceRoomGame(nullptr);
  gInitialised = false;
  // With keepMenu non-zero the menu is left alone; otherwise the field is cleared so that the
  // destroyed menu is not used again.
  if (room != nullptr && keepMenu == 0 && room->menu != nullptr) {
    destroyRoomMenu(room->menu);
    room->menu = nullptr;
  }
  return 1;
}

// Board events and the application interface are switched together; internetRoomEnableInterface
// must undo both.
void internetRoomDisableInterface() {
  roomBoardSwallowEvents(Room(), true);
  enableAppInterface(0);
}

void internetRoomEnableInterface() {
  roomBoardSwallowEvents(Room(), false);
  enableAppInterface(1);
}

void internetRoomReceiveMsgOnline(WPARAM wParam, LPARAM lParam) {
  auto* block = reinterpret_cast<MPG_HDR*>(lParam);
  if (block == nullptr) {
    // The client's notice of a fatal send error: the session is over.
    if (wParam == kQvlFatalErrorNotice) SessionEndedForcibly(0);
    return;
  }
  // The login message is acted on here and then still takes the normal path below.
  if (block->kind == kMpgLoggedIn) CompleteLogin();
  // Without a transport nobody will process the block, so it is released here instead of being
  // passed on.
  if (qvlGetData()->transport == nullptr) {
    qvlReleaseData(block);
    return;
  }
  qvlRecvMsg(wParam, block);
}

// After opening, the dialog exists and the answer is 0; after login it is gone and the answer is
// 1; after a disconnect it exists again and the answer is 0.
int internetRoomIsConnectedOnline() { return gInitialised && gSessionDialog == nullptr ? 1 : 0; }

// Returns 0 only when the user, asked during his game, keeps it. A non-zero force skips the
// question, and a room that is not connected gives 1 at once.
int internetRoomDisconnectOnline(int force) {
  if (internetRoomIsConnectedOnline()) {
    if (Playing() && force == 0 &&
        qvlAskYesNo(kDisconnectDuringGame, qvlString(kDisconnectDuringGame)) != IDYES) {
      return 0;
    }
    ForgetResignQuestion();
    EndOwnGame();
    qvlClose();
    hideChildWindows(1);
    // From here on the room counts as not connected, so a further call falls straight through to
    // the return.
    CreateSessionDialog(1);
    enableMenuItem(hWndApp, kDisconnect, FALSE);
    DestroyToolWindows();
  }
  return 1;
}

// The pointers handed over stay in use, which is why the table and both sinks are objects of
// static lifetime.
void installInternetRoomEntries() {
  installInternetRoom(&kEntries);
  qvlSetEventSink(&gRoomEvents);
  qvlSetRoomService(&gRoomWindows);
}

void inetroomRcvError(const char* text, bool fatal) {
  // The text is shown before anything is closed; an error that is not fatal ends there and the
  // session goes on.
  qvlShowModalBox(0, text, MB_OK);
  if (!fatal) return;
  internetRoomDisconnectOnline(1);
  internetRoomDisableInterface();
}

void MacHandleHostDisconnected(uint32_t id) {
  // User 1 is the host. Another user's departure is ignored, and so is the notice on the host's
  // own copy.
  if (id != 1 || Own().id == 1) return;
  SessionEndedForcibly(kHostLeftText);
}

void inetroomShowHostName() {
  // An empty address leaves the pane's present text standing.
  if (qvlGetData()->hostAddress[0] != '\0') statSetPaneText(2, qvlGetData()->hostAddress);
}

HWND internetRoomSessionDialog() { return gSessionDialog; }

void inetroomOpenSession(LPARAM parameter) {
  gInitialised = true;
  CreateSessionDialog(parameter);
}

// Returns 1 for a command that belongs to the room, even when the present state lets it do
// nothing, and 0 for an unknown one.
int InternetRoomMenuHandler(HWND, WPARAM command, LPARAM) {
  constexpr struct {
    int command;
    int mode;
  } kViewLists[] = {{40049, 1}, {40050, 4}, {40175, 2}, {40176, 3}, {40169, 5}, {40170, 6}, {40171, 7}, {40172, 8}};
  // The high word of a command message carries its source, so only the low word is compared.
  const int id = LOWORD(command);
  for (const auto& list : kViewLists) {
    if (list.command == id) {
      vldDoDlg(hWndApp, hInstApp, list.mode);
      return 1;
    }
  }
  switch (id) {
    case 40018:
      // The conditions are tested before the question, so the user is not asked about a takeback
      // that cannot be requested.
      if (Playing() && Own().takebackPossible != 0 && qvlAskYesNo(1411, qvlString(1411)) == IDYES) inetroomRequestTakeback();
      return 1;
    case 40023:
      if (Playing() && qvlAskYesNo(1412, qvlString(1412)) == IDYES) inetroomRequestAdjourn();
      return 1;
    case 40024:
      // A draw offer already marked in the user's data blocks another one.
      if (Playing() && Own().drawOffered == 0) inetroomOfferDraw();
      return 1;
    case 40025: AskToResign(); return 1;
    case 40032: return 1;
    case 40038:
    case 40046: ShowStatistics(Room()); return 1;
    case 40047: ToggleWindow(kChallengeWindow, 40047); return 1;
    case 40048:
      // One item serves both directions: a viewer stops watching, an idle user gets the list in
      // mode 0, and a player gets nothing.
      if (Watching()) {
        inetroomStopWatching();
      } else if (!Playing()) {
        vldDoDlg(hWndApp, hInstApp, 0);
      }
      return 1;
    case 40054: ToggleWindow(kChatWindow, 40054); return 1;
    case 40055: ToggleWindow(kUserListWindow, 40055); return 1;
    case 40159: inetroom_OnSaveGameOnline(); return 1;
    case kDisconnect: DisconnectCommand(); return 1;
    case 40173: qvlChatDlg_ToggleIgnoreShouts(mwGetWindow(kChatWindow)); return 1;
    case 40174: qvlcdToggleIgnoreChallenges(); return 1;
    default: return 0;
  }
}

// Chooses the items by what lies under the pointer. For a piece that is not remote, during the
// user's own game, the result is 40, separator, 40087, separator, 40024, 40025.
std::vector<int> inetRoomContextMenuItems(bool onBoard, bool onPiece, bool pieceIsRemote, bool playing, bool watching) {
  std::vector<int> items = {40, kSeparator};
  if (!onBoard) {
    items.insert(items.end(), {40178, kSubmenuStart, 40088, 40037, 40054, 40055, kSubmenuEnd, kSeparator, 40165,
                               40166, kSeparator, 40047, 40013});
    if (watching) items.push_back(40048);
  } else if (!onPiece) {
    items.insert(items.end(), {40087, 40030, kSeparator, 11, 40163, 40009});
    if (watching) items.insert(items.end(), {kSeparator, 40048});
  } else {
    items.push_back(40087);
    if (pieceIsRemote) {
      if (watching) items.insert(items.end(), {kSeparator, 40048});
    } else if (playing && !watching) {
      items.insert(items.end(), {kSeparator, 40024, 40025});
    }
  }
  return items;
}

int inetRoom_ContextMenuHandler(HWND window, WPARAM, LPARAM point) {
  _ROOM* room = Room();
  if (room == nullptr) return 0;
  // The cast keeps the sign: a low word of 0xFFF6 becomes -10 instead of 65526.
  const int x = static_cast<short>(LOWORD(point));
  const int y = static_cast<short>(HIWORD(point));
  const RoomBoardSpot spot = roomBoardSpotAt(room, x, y);
  const std::vector<int> items =
      inetRoomContextMenuItems(spot.onBoard, spot.onPiece, spot.pieceIsRemote, Playing(), Watching());
  std::size_t at = 0;
  RECT windowRect{};
  GetWindowRect(window, &windowRect);
  // The popup needs screen coordinates, so the window's corner is added: with its left edge at
  // 100, an x of 30 opens the menu at 130.
  showPopupMenu(Entries(items, at, false), POINT{windowRect.left + x, windowRect.top + y},
                hWndApp != nullptr ? hWndApp : window);
  return 1;
}
