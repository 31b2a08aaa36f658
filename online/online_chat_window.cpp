/*
 * Runs the chat dialog: it fills the list boxes, lays out the controls and passes their input to
 * the chat state. Rows are added without text; DrawItem finds a row's content by using its index
 * in the state's players, lines or channels, so the callbacks of WindowView must keep rows and
 * state in step. OnInitDialog sets the window and its block, registers with the window manager,
 * places the controls and only then attaches the view and fills the lists. OnDestroy detaches the
 * view first and drops the block last, and messages that need the block are ignored while it is
 * null.
 */
#include "online_chat_window.h"

#include <algorithm>
#include <cstdio>

#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinDialogs.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinMessages.h"
#include "WinText.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "CWindowManager.h"
#include "main_loop.h"
#include "online_challenges.h"
#include "online_chat.h"
#include "online_chat_filter.h"
#include "online_events.h"
#include "online_player_menu.h"
#include "online_room_service.h"
#include "online_users.h"
#include "window_manager.h"

namespace {

using namespace chatdlg;

constexpr UINT kWindowKindQuery = 0x382;
constexpr INT_PTR kFloatingWindow = 5;
constexpr WPARAM kSizeRestored = 0;
// Colour words of the window system: 0x00RRGGBB, a top byte of 2 for a
// palette-relative colour.
constexpr COLORREF kSelectedBack = 0x00FFD5B5;
constexpr COLORREF kSelectedText = 0x02010101;
constexpr COLORREF kIgnoredText = 0x02727678;
constexpr COLORREF kAllPlayersText = 0x00BE1E1E;
constexpr COLORREF kPrivateText = 0x00E6325A;
constexpr COLORREF kAnnouncementText = 0x020000FF;
constexpr COLORREF kWhite = 0x00FFFFFF;
constexpr COLORREF kBlack = 0x00000000;
constexpr int kTextIndent = 3;

// The window's block: the nick of the last context menu, the message
// box's procedure before it was subclassed, the layout margin.
struct Block {
  // Set by qvlChatDlg_MenuItemsAt and read by OnCommand, since a menu command brings only its id.
  // A click on no player empties it, so an earlier nick is not kept.
  std::string menuNick;
  int margin = 0;
  bool sendFlag = false;  // flipped by a right click on the send button
};

// Set at the start of OnInitDialog, because Item and everything built on it look controls up
// through this handle; null again after OnDestroy. There is one such handle, so the code serves
// one chat window at a time.
HWND gWindow = nullptr;
Block* gBlock = nullptr;
// The message box's own procedure, kept while any box is subclassed (it
// still gets its last messages after the window's block is gone).
WNDPROC gOldEditProc = nullptr;

HWND Item(int id) { return GetDlgItem(gWindow, id); }

// GetWindowRect answers in screen coordinates, so both corners are converted to the client
// coordinates that Place and the layout work in. A missing control gives an empty rectangle, which
// the layout then treats as zero width and height.
RECT ChildRect(HWND window, int id) {
  RECT rect{};
  const HWND child = GetDlgItem(window, id);
  if (child == nullptr) return rect;
  GetWindowRect(child, &rect);
  POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  ScreenToClient(window, &corners[0]);
  ScreenToClient(window, &corners[1]);
  return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }
RECT At(LONG left, LONG top, LONG width, LONG height) { return {left, top, left + width, top + height}; }

// Derives the spacing from the label's height, so it grows with the dialog font: a label 14 high
// gives (14 + 2) / 4 = 4. Without the label the margin is 4 as well.
int Margin(HWND window) {
  const HWND label = GetDlgItem(window, kMessageLabel);
  return label != nullptr ? static_cast<int>((Height(ChildRect(window, kMessageLabel)) + 2) / 4) : 4;
}

void Place(int id, const RECT& r) {
  SetWindowPos(Item(id), nullptr, r.left, r.top, Width(r), Height(r), SWP_NOZORDER | SWP_NOACTIVATE);
}

// Updates the status text and the send button together, as both depend on the chat state. Does
// nothing without a window, since the state may report a change at a time when none exists.
void RefreshStatus() {
  if (gWindow == nullptr) return;
  SetDlgItemTextA(gWindow, kStatus, qvlChatStatusText().c_str());
  EnableWindow(Item(kSend), qvlChatCanSend() ? TRUE : FALSE);
}

// The list's text width of a text, in its font.
int TextWidth(HWND list, const std::string& text) {
  // The list's own font must be selected before measuring, or the width would be that of the DC's
  // default font and lines would wrap at the wrong place. The previous font goes back before the
  // DC is released.
  const HDC dc = GetDC(list);
  const auto font = reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0));
  const HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  if (previous != nullptr) SelectObject(dc, previous);
  ReleaseDC(list, dc);
  return size.cx;
}

// Tells the chat state how wide a line may be. A client rectangle starts at 0, so its right edge
// is the width. LayOut calls this after placing the message list, so the width read is the new
// one.
void SetWrapWidth() {
  RECT client{};
  GetClientRect(Item(kMessages), &client);
  qvlChatState().wrapWidth = client.right;
}

// Mirrors changes of the chat state into the list boxes. The indexes are positions in the state's
// own vectors and are used directly as row numbers, so an insertion or removal that is not
// reported here would make later rows draw the wrong entry.
class WindowView : public ChatView {
 public:
  void PlayerInserted(std::size_t index) override {
    SendMessageA(Item(kPlayers), LB_INSERTSTRING, index, 0);
    // A new row starts unselected, so a selection held in the state is put back on it. FillLists
    // relies on this when it rebuilds the list for a window created anew.
    if (qvlChatState().players[index].selected) SendMessageA(Item(kPlayers), LB_SETSEL, TRUE, static_cast<LPARAM>(index));
  }
  void PlayerRemoved(std::size_t index) override { SendMessageA(Item(kPlayers), LB_DELETESTRING, index, 0); }
  void PlayerChanged(std::size_t /*index*/) override { InvalidateRect(Item(kPlayers), nullptr, FALSE); }
  void ChannelsChanged() override { InvalidateRect(Item(kChannels), nullptr, FALSE); }
  void LineAdded() override { SendMessageA(Item(kMessages), LB_ADDSTRING, 0, 0); }
  void LinesTrimmed(std::size_t count) override {
    const HWND list = Item(kMessages);
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    // The oldest line is row 0, and deleting it moves the others up, so the same row number is
    // deleted each time. Redrawing is off meanwhile to avoid a repaint per row, which is why the
    // whole list is invalidated afterwards.
    for (std::size_t i = 0; i < count; ++i) SendMessageA(list, LB_DELETESTRING, 0, 0);
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
  }
  void SelectLine(std::size_t index) override { SendMessageA(Item(kMessages), LB_SETCURSEL, index, 0); }
  void StatusChanged() override { RefreshStatus(); }
};
WindowView gView;

void FillItem(const DRAWITEMSTRUCT& item, bool selected) {
  const HBRUSH back = CreateSolidBrush(selected ? kSelectedBack : kWhite);
  Wyndle::FillRect(item.hDC, &item.rcItem, back);
  DeleteObject(back);
}

void DrawText(const DRAWITEMSTRUCT& item, const std::string& text, COLORREF colour) {
  RECT rect = item.rcItem;
  rect.left += kTextIndent;
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, colour);
  DrawTextA(item.hDC, text.c_str(), static_cast<int>(text.size()), &rect, DT_SINGLELINE | DT_VCENTER);
}

// Selection wins over the ignored grey, and that over the colour of the all-players entry, which
// is the one with id 0.
COLORREF PlayerColour(const ChatPlayer& player, bool selected) {
  if (selected) return kSelectedText;
  if (player.ignored) return kIgnoredText;
  return player.id == 0 ? kAllPlayersText : kBlack;
}

// Announcements and private lines keep their colour when selected. A shout changes to the private
// colour on the selected background, and other lines change to the general selected colour.
COLORREF LineColour(uint32_t colour, bool selected) {
  switch (colour) {
    case kChatLineAnnouncement: return kAnnouncementText;
    case kChatLinePrivate: return kPrivateText;
    case kChatLineShout: return selected ? kPrivateText : kAllPlayersText;
    default: return selected ? kSelectedText : kBlack;
  }
}

// Draws one row from the chat state. An empty list box asks for item -1, which becomes a huge
// index, fails the size checks and ends in the plain white fill; the same happens to a row whose
// entry is already gone.
void DrawItem(const DRAWITEMSTRUCT& item) {
  const ChatState& chat = qvlChatState();
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const std::size_t index = item.itemID;
  if (item.CtlID == static_cast<UINT>(kPlayers) && index < chat.players.size()) {
    const ChatPlayer& player = chat.players[index];
    // A player who is not visible keeps a row, so that row numbers still match the state, but it
    // is drawn blank and without the selection colour.
    FillItem(item, selected && player.visible);
    if (player.visible) DrawText(item, player.nick, PlayerColour(player, selected));
  } else if (item.CtlID == static_cast<UINT>(kMessages) && index < chat.lines.size()) {
    FillItem(item, selected);
    DrawText(item, chat.lines[index].text, LineColour(chat.lines[index].colour, selected));
  } else if (item.CtlID == static_cast<UINT>(kChannels) && index < chat.channels.size()) {
    FillItem(item, selected);
    char text[128];
    // The buffer bounds the result: a long channel name is cut to 127 characters with the count
    // lost, never written past the end.
    std::snprintf(text, sizeof text, "%s:%u", chat.channels[index].name.c_str(), chat.channels[index].players);
    DrawText(item, text, selected ? kSelectedText : kBlack);
  } else {
    FillItem(item, false);
  }
}

// The message box refuses pasting in announcement mode.
LRESULT CALLBACK MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  // Returning 0 without calling the old procedure swallows the paste. Other messages, and pastes
  // outside announcement mode, go on to the box's own procedure.
  if (message == WM_PASTE && qvlChatState().announcementMode) return 0;
  return CallWindowProcA(gOldEditProc, box, message, wParam, lParam);
}

// Rebuilds the three lists from the state, which can already hold players and lines when the
// window is created. Contents are reset first, and rows are added through the view's own callbacks
// so that selections are restored in the same way as for live changes.
void FillLists() {
  const ChatState& chat = qvlChatState();
  SendMessageA(Item(kChannels), LB_RESETCONTENT, 0, 0);
  for (std::size_t i = 0; i < chat.channels.size(); ++i) SendMessageA(Item(kChannels), LB_ADDSTRING, 0, 0);
  SendMessageA(Item(kChannels), LB_SETCURSEL, chat.channel, 0);
  SendMessageA(Item(kPlayers), LB_RESETCONTENT, 0, 0);
  for (std::size_t i = 0; i < chat.players.size(); ++i) gView.PlayerInserted(i);
  SendMessageA(Item(kMessages), LB_RESETCONTENT, 0, 0);
  for (std::size_t i = 0; i < chat.lines.size(); ++i) gView.LineAdded();
  if (chat.selectedLine >= 0) gView.SelectLine(static_cast<std::size_t>(chat.selectedLine));
}

// Computes the whole layout before moving a control, since qvlChatDlg_Layout reads the controls'
// current rectangles and would mix old and new positions otherwise.
void LayOut(HWND window, int width, int height) {
  const ChatLayout layout = qvlChatDlg_Layout(window, width, height);
  Place(kIgnoreShouts, layout.ignoreShouts);
  Place(kIgnoreChallenges, layout.ignoreChallenges);
  Place(kMessageBox, layout.box);
  Place(kMessageLabel, layout.label);
  Place(kPlayers, layout.players);
  // The channel list shares the top of the player list's area and keeps its present height, cut
  // off at the player list's bottom when that is shorter.
  Place(kChannels, RECT{layout.players.left, layout.players.top, layout.players.right,
                        std::min(layout.players.bottom, layout.players.top + Height(ChildRect(window, kChannels)))});
  Place(kStatus, layout.status);
  Place(kMessages, layout.messages);
  Place(kSend, layout.send);
  const RECT corner = ChildRect(window, kCorner);
  Place(kCorner, corner);
  if (mwGetWindow(kManagedId) == window) mwWindowInfo(kMwStorePosition, kManagedId, 0);
  SetWrapWidth();
}

void PlaceFromLayout(HWND window) {
  RECT rect{};
  mwWindowInfo(kMwGetRect, kManagedId, reinterpret_cast<LONG_PTR>(&rect));
  const POINT least = qvlChatDlg_MinimumSize(window);
  // An empty stored rectangle means there is no position to restore, so the window keeps the size
  // from its template. A stored size below the minimum is raised to it, while the stored corner is
  // kept.
  if (rect.right > rect.left && rect.bottom > rect.top) {
    SetWindowPos(window, nullptr, rect.left, rect.top, std::max<LONG>(Width(rect), least.x),
                 std::max<LONG>(Height(rect), least.y), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT client{};
  GetClientRect(window, &client);
  // Called even though resizing may already have led here through WM_SIZE: no such message comes
  // when the size stays the same, and the controls still need placing.
  LayOut(window, client.right, client.bottom);
  // Starts at 0, so the window stays hidden unless the window manager sets the flag. The menu
  // item's check mark is then set from the same value.
  int visible = 0;
  mwWindowInfo(kMwGetVisibleFlag, kManagedId, reinterpret_cast<LONG_PTR>(&visible));
  Wyndle::ShowWindow(window, visible != 0 ? SW_SHOW : SW_HIDE);
  qvlRoom().CheckMenuItem(kMenuItem, visible != 0);
}

BOOL OnInitDialog(HWND window) {
  gWindow = window;
  gBlock = new Block;
  // The margin must be stored before PlaceFromLayout, because the layout and the minimum size read
  // it from the block once the block exists.
  gBlock->margin = Margin(window);
  SetWindowLongA(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(gBlock));
  // Registration comes before PlaceFromLayout, which asks the window manager for the rectangle and
  // visibility under this managed id.
  mwWindowInfo(kMwRegister, kManagedId, reinterpret_cast<LONG_PTR>(window));
  Wyndle::ShowWindow(Item(kChannels), SW_HIDE);
  Wyndle::ShowWindow(Item(kHidden), SW_HIDE);
  PlaceFromLayout(window);
  CheckDlgButton(window, kIgnoreChallenges, BST_UNCHECKED);
  CheckDlgButton(window, kIgnoreShouts, BST_UNCHECKED);
  qvlChatState().ignoreShouts = false;
  SendMessageA(Item(kMessageBox), EM_LIMITTEXT, kMaxMessageChars, 0);
  const auto previous = reinterpret_cast<WNDPROC>(
      SetWindowLongA(Item(kMessageBox), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&MessageBoxProc)));
  // If the box already had this procedure, storing it as the old one would make MessageBoxProc
  // call itself without end.
  if (previous != &MessageBoxProc) gOldEditProc = previous;
  // Lets the chat state measure text in the message list's font without knowing the window. It
  // looks the list up at each call, so OnDestroy must take it away before the handle is cleared.
  qvlChatState().measure = [](const std::string& text) { return TextWidth(Item(kMessages), text); };
  qvlChatSetView(&gView);
  FillLists();
  RefreshStatus();
  LoadWordList();
  return TRUE;
}

// The view and the measuring function go first, so that no change of the chat state reaches
// controls that are being destroyed.
void OnDestroy(HWND window) {
  qvlChatSetView(nullptr);
  qvlChatState().measure = nullptr;
  // The main loop must not keep a destroyed window as its dialog.
  const HWND current = clearMainDlg();
  // The call above clears the main loop's dialog whichever it was, so a dialog other than this one
  // is put back.
  if (current != window && current != nullptr) setMainDlg(current);
  if (mwGetWindow(kManagedId) == window) mwWindowInfo(kMwUnregister, kManagedId, 0);
  delete gBlock;
  gBlock = nullptr;
  gWindow = nullptr;
}

void Hide(HWND /*window*/) {
  mwWindowInfo(kMwShow, kManagedId, kMwShowHide);
  qvlRoom().CheckMenuItem(kMenuItem, false);
}

void ReadPlayerSelection() {
  const std::size_t count = qvlChatState().players.size();
  for (std::size_t i = 0; i < count; ++i) {
    // LB_GETSEL gives a positive value for a selected row, 0 for an unselected one and -1 on an
    // error, so a missing row counts as unselected.
    qvlChatSetSelected(i, SendMessageA(Item(kPlayers), LB_GETSEL, i, 0) > 0);
  }
  RefreshStatus();
}

void OnSend() {
  char text[kMaxMessageChars + 1] = "";
  GetDlgItemTextA(gWindow, kMessageBox, text, static_cast<int>(kChatMaxSendChars + 1));
  // The box is emptied only when the send is accepted; after a refusal the text stays for the user
  // to change or send again.
  if (qvlChatDlg_OnChatBtnSend(text)) SetDlgItemTextA(gWindow, kMessageBox, "");
}

// A double click on a line selects its sender alone.
void SelectSender() {
  const LRESULT line = SendMessageA(Item(kMessages), LB_GETCURSEL, 0, 0);
  const ChatState& chat = qvlChatState();
  if (line < 0 || static_cast<std::size_t>(line) >= chat.lines.size()) return;
  const long player = qvlChatFindPlayer(chat.lines[static_cast<std::size_t>(line)].nick.c_str());
  // The sender of an old line may no longer be in the player list; the present selection is then
  // left alone.
  if (player < 0) return;
  qvlChatSelectOnly(static_cast<std::size_t>(player));
  // Index -1 clears the selection of all rows. List boxes send no LBN_SELCHANGE for changes made
  // by message, so the state was set directly above and the status is refreshed by hand below.
  SendMessageA(Item(kPlayers), LB_SETSEL, FALSE, -1);
  SendMessageA(Item(kPlayers), LB_SETSEL, TRUE, player);
  SendMessageA(Item(kPlayers), LB_SETTOPINDEX, static_cast<WPARAM>(player), 0);
  RefreshStatus();
}

void OnCommand(HWND window, int id, WORD code) {
  // Player menu commands are tried first, with the nick remembered from the last context menu.
  // Only an id that is not one of them is handled as a control of this window.
  if (qvlRunPlayerCommand(static_cast<UINT>(id), gBlock->menuNick.c_str())) return;
  switch (id) {
    case kIgnoreChallenges: return qvlcdToggleIgnoreChallenges();  // which checks the box
    case kIgnoreShouts: return qvlChatDlg_ToggleIgnoreShouts(window);
    case kSend: return OnSend();
    case kChannels:
      if (code == LBN_SELCHANGE) {
        qvlChatSelectChannel(static_cast<std::size_t>(SendMessageA(Item(kChannels), LB_GETCURSEL, 0, 0)));
      }
      return;
    case kPlayers:
      // The selection is read again when the list loses the focus, so the state agrees with the
      // rows before another control is used.
      if (code == LBN_SELCHANGE || code == LBN_KILLFOCUS) ReadPlayerSelection();
      return;
    case kMessages:
      if (code == LBN_SELCHANGE) qvlChatState().selectedLine = static_cast<long>(SendMessageA(Item(kMessages), LB_GETCURSEL, 0, 0));
      if (code == LBN_DBLCLK) SelectSender();
      return;
    case kCloseCommand: return Hide(window);
    default: return;
  }
}

// The nick under the pointer in the player list or the message list.
std::string NickAt(HWND list, POINT screen) {
  POINT client = screen;
  ScreenToClient(list, &client);
  const LRESULT hit = SendMessageA(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(client.x, client.y));
  // LB_ITEMFROMPOINT reports the nearest row in the low word even for a point outside the list's
  // client area; a nonzero high word marks that case.
  if (HIWORD(hit) != 0) return {};
  const std::size_t index = LOWORD(hit);
  const ChatState& chat = qvlChatState();
  if (list == Item(kPlayers) && index < chat.players.size()) {
    const ChatPlayer& player = chat.players[index];
    return player.visible && player.id != 0 ? player.nick : std::string();
  }
  if (list == Item(kMessages) && index < chat.lines.size()) return chat.lines[index].nick;
  return {};
}

void OnContextMenu(HWND window, HWND control, LPARAM lParam) {
  // The casts to short keep the sign: on a monitor left of the primary one x may be 0xFFF6, which
  // has to be read as -10 and not 65526.
  POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  if (control == Item(kSend)) {
    gBlock->sendFlag = !gBlock->sendFlag;
    return;
  }
  qvlShowPlayerMenu(window, at, qvlChatDlg_MenuItemsAt(window, control, at));
}

void OnMinMaxInfo(HWND window, MINMAXINFO* info) {
  const POINT least = qvlChatDlg_MinimumSize(window);
  // Raises the system's minimum where needed and never lowers it.
  info->ptMinTrackSize.x = std::max(info->ptMinTrackSize.x, least.x);
  info->ptMinTrackSize.y = std::max(info->ptMinTrackSize.y, least.y);
}

}  // namespace

HWND qvlChatDlg_Create(HWND parent, HINSTANCE instance) {
  return CreateDialogParamA(instance, kTemplate, parent, &qvlChatDlg_WndProc, 0);
}

void qvlChatDlg_Destroy(HWND window) {
  if (window != nullptr) DestroyWindow(window);
}

void qvlChatDlg_GetChatChan(HWND /*window*/, std::string* name, uint32_t* flag) {
  const ChatState& chat = qvlChatState();
  // A channel index past the end, as with an empty channel list, gives an empty name. Both outputs
  // are optional.
  if (name != nullptr) *name = chat.channel < chat.channels.size() ? chat.channels[chat.channel].name : "";
  if (flag != nullptr) *flag = 0;
}

void qvlChatDlg_SetIgnoreChallenges(HWND window, bool on) {
  if (window != nullptr) CheckDlgButton(window, kIgnoreChallenges, on ? BST_CHECKED : BST_UNCHECKED);
}

// The state is flipped first, and the check box and the menu item are both set from it, so they
// agree whether the command came from the box or from the menu. A null window skips the box only.
void qvlChatDlg_ToggleIgnoreShouts(HWND window) {
  ChatState& chat = qvlChatState();
  chat.ignoreShouts = !chat.ignoreShouts;
  if (window != nullptr) CheckDlgButton(window, kIgnoreShouts, chat.ignoreShouts ? BST_CHECKED : BST_UNCHECKED);
  qvlRoom().CheckMenuItem(kIgnoreShoutsMenuItem, chat.ignoreShouts);
}

std::vector<PlayerMenuItem> qvlChatDlg_MenuItemsAt(HWND window, HWND list, POINT screen) {
  if (window != gWindow || gBlock == nullptr) return {};
  if (list != Item(kPlayers) && list != Item(kMessages)) return {};
  gBlock->menuNick = NickAt(list, screen);
  if (gBlock->menuNick.empty()) return {};
  return qvlPlayerMenuItems(gBlock->menuNick.c_str(), false);
}

// Works upwards from the bottom edge and leftwards from the right one, mostly keeping the
// controls' present sizes. With height 300, margin 4, a check box 16 high, a message box 24 and a
// label 14, their tops are 280, 252 and 234, and both lists end at 230.
ChatLayout qvlChatDlg_Layout(HWND window, int width, int height) {
  const int m = gBlock != nullptr && gWindow == window ? gBlock->margin : Margin(window);
  ChatLayout l{};
  const RECT shouts = ChildRect(window, kIgnoreShouts);
  const RECT challenges = ChildRect(window, kIgnoreChallenges);
  l.ignoreShouts = At(shouts.left, height - m - Height(shouts), Width(shouts), Height(shouts));
  l.ignoreChallenges = At(challenges.left, height - m - Height(challenges), Width(challenges), Height(challenges));
  const RECT box = ChildRect(window, kMessageBox);
  l.box = At(box.left, l.ignoreChallenges.top - m - Height(box), Width(box), Height(box));
  const RECT label = ChildRect(window, kMessageLabel);
  l.label = At(label.left, l.box.top - m - Height(label), Width(label), Height(label));
  const RECT players = ChildRect(window, kPlayers);
  const RECT status = ChildRect(window, kStatus);
  // With width 400, margin 4 and a player list 100 wide, the list starts at 400 - 12 - 100 = 288
  // and the messages end at 288 - 12 = 276.
  const LONG playersLeft = width - 3 * m - Width(players);
  l.status = At(playersLeft - 3, m, Width(status), Height(status));
  l.players = RECT{playersLeft, l.status.bottom + m, playersLeft + Width(players), l.label.top - m};
  const RECT messages = ChildRect(window, kMessages);
  l.messages = RECT{messages.left, messages.top, playersLeft - 3 * m, l.label.top - m};
  const RECT send = ChildRect(window, kSend);
  l.send = At(playersLeft, l.box.top, Width(players), Height(send));
  // Set last, because the message list's right edge is known only now; until here the box had its
  // old width.
  l.box.right = l.messages.right;
  return l;
}

// The width leaves room for the challenge check box and the player list side by side plus nine
// margins: 120 + 100 + 9 * 4 = 256. The height starts with the distance from the frame's top to
// the message list, so it includes the caption.
POINT qvlChatDlg_MinimumSize(HWND window) {
  const int m = gBlock != nullptr && gWindow == window ? gBlock->margin : Margin(window);
  RECT frame{};
  GetWindowRect(window, &frame);
  RECT messages{};
  GetWindowRect(GetDlgItem(window, kMessages), &messages);
  const LONG width = Width(ChildRect(window, kIgnoreChallenges)) + Width(ChildRect(window, kPlayers)) + 9 * m;
  const LONG height = (messages.top - frame.top) + Height(ChildRect(window, kMessageLabel)) +
                      5 * Height(ChildRect(window, kMessageBox)) + 2 * Height(ChildRect(window, kIgnoreChallenges)) +
                      6 * m;
  return {width, height};
}

INT_PTR CALLBACK qvlChatDlg_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return OnInitDialog(window);
    case WM_CLOSE:
      Hide(window);
      return TRUE;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command itself, so they are masked off: 0xF063
      // still means SC_CLOSE. Other system commands go on to the default handling.
      if ((wParam & 0xFFF0) != SC_CLOSE) return FALSE;
      Hide(window);
      return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) setMainDlg(window);
      return FALSE;
    case WM_SIZE:
      // Size messages can arrive before WM_INITDIALOG has made the block. Minimising comes with
      // another code, so the controls are not squeezed into an empty client area.
      if (wParam == kSizeRestored && gBlock != nullptr) LayOut(window, LOWORD(lParam), HIWORD(lParam));
      return FALSE;
    case WM_GETMINMAXINFO:
      if (gBlock != nullptr) OnMinMaxInfo(window, reinterpret_cast<MINMAXINFO*>(lParam));
      return FALSE;
    case WM_WINDOWPOSCHANGED:
      if (mwGetWindow(kManagedId) == window) mwWindowInfo(kMwStorePosition, kManagedId, lParam);
      // FALSE leaves the message to the default handling, which is what sends WM_SIZE; reporting
      // it as handled would stop the layout from following the window.
      return FALSE;
    case WM_DRAWITEM:
      DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_CONTEXTMENU:
      OnContextMenu(window, reinterpret_cast<HWND>(wParam), lParam);
      return TRUE;
    case WM_COMMAND:
      if (gBlock != nullptr) OnCommand(window, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_DESTROY:
      OnDestroy(window);
      return FALSE;
    case kWindowClassQuery: return kFloatingWindow;
    case kWindowKindQuery: return 1;
    default: return FALSE;
  }
}
