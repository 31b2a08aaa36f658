/*
 * Holds the window procedures behind the tournament's two modal dialogs and the functions that
 * open them. Both dialogs answer through EndDialog, where 1 means that a game is to be played, and
 * the tournRun functions turn other values into 0. The game list works directly on the room's
 * tournament: its rows come from tournListSlots and the chosen row goes back through
 * tournChooseListItem. The announcement keeps its countdown in one object for the whole file, made
 * on WM_INITDIALOG, advanced by WM_TIMER and dropped on WM_DESTROY.
 */
#include "tournament_dialogs.h"

#include <cstring>
#include <memory>
#include <vector>

#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinDialogs.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinMessages.h"
#include "WinText.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "cmenu.h"
#include "dialog_utilities.h"
#include "gui_setup.h"
#include "tournament_loop.h"
#include "tournament_room.h"
#include "win32_helpers.h"
#include "win_main.h"

namespace {

// Both window procedures return this when they are sent kWindowClassQuery.
constexpr INT_PTR kMovableModal = 4;
// The help command the context menu offers, and its text.
constexpr UINT kHelpCommand = 40;
constexpr UINT kHelpText = 2100;
// A drawing request for the focus rectangle alone.
constexpr UINT kFocusOnly = 4;
// Colours of a game in the list (colour words hold red in bits 16-23): the
// chosen one on a pale apricot, with the palette's near-black text; the
// others black on white.
constexpr COLORREF kChosenBackground = 0x00FFD5B5;  // red 255, green 213, blue 181
// The high byte 2 makes the colour palette-relative: on a palette device GDI takes the nearest
// entry of the logical palette, elsewhere it is plain RGB.
constexpr COLORREF kChosenText = 0x02010101;        // PALETTERGB(1, 1, 1)
constexpr COLORREF kWhite = 0x00FFFFFF;
constexpr COLORREF kBlack = 0;
constexpr int kTextIndent = 4;

// ---- The game list ----

_TOURNAMENT& current() { return tournamentRoom().tournament(); }

void ShowHelpMenu(HWND dialog, LPARAM lParam) {
  HCWMENU menu = cmCreatePopupMenu();
  if (menu == nullptr) return;
  cmAppendMenu(menu, MF_ENABLED, kHelpCommand, getStringResource(kHelpText));
  // The casts through short keep the sign of screen coordinates. On a monitor left of the primary
  // one, x may arrive as 0xFFF6, which must become -10 and not 65526.
  const int x = static_cast<short>(LOWORD(lParam));
  const int y = static_cast<short>(HIWORD(lParam));
  const RECT at{x, y, x, y};
  LONG chosen = 0;
  cmTrackPopupMenu(menu, &at, hWndApp != nullptr ? hWndApp : dialog, kPopupContextMenu, &chosen);
  cmDestroyMenu(menu);
}

void PassHelpOn() {
  if (hWndApp != nullptr) SendMessageA(hWndApp, WM_COMMAND, kHelpCommand, 0);
}

// Fills the list and selects its first row. GetNextGame, called for the state of the automatic
// play button, also moves GameOffset, and a game picked later overwrites that.
void OnInitGameList(HWND dialog) {
  const HWND list = GetDlgItem(dialog, tournlist::kGames);
  if (hChessFont != nullptr) {
    SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(hChessFont), FALSE);
    SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(hChessFont), FALSE);
  }
  // Automatic play only while a game between two computers is left.
  EnableWindow(GetDlgItem(dialog, tournlist::kAutomaticPlay), GetNextGame() == 1);
  const _TOURNAMENT& t = current();
  // Rows go in by ascending slot, so row k is element k of tournListSlots. tournChooseListItem
  // relies on this match, which a sorting list box would break.
  for (int slot : tournListSlots(t))
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.pLabels[slot]));
  SendMessageA(list, LB_SETCURSEL, 0, 0);
  centerWindowInParent(dialog, GetParent(dialog));
}

// The chosen game is played: false (the list stays) when nothing is chosen.
bool PlayChosenGame(HWND dialog) {
  // Without a selection this is LB_ERR, -1, which tournChooseListItem refuses as a negative row.
  // On success it has set GameOffset and cleared bAutoPlay before the dialog ends.
  const LRESULT chosen = SendDlgItemMessageA(dialog, tournlist::kGames, LB_GETCURSEL, 0, 0);
  if (!tournChooseListItem(current(), static_cast<int>(chosen))) return false;
  EndDialog(dialog, 1);
  return true;
}

void DrawGame(const DRAWITEMSTRUCT& item) {
  // An empty list box sends the item number -1, seen as negative after the cast. A change of focus
  // alone needs no drawing, as no focus rectangle is shown.
  if (item.itemAction == kFocusOnly || static_cast<int>(item.itemID) < 0) return;
  const bool chosen = (item.itemState & ODS_SELECTED) != 0;
  const HDC dc = item.hDC;
  const HBRUSH brush = CreateSolidBrush(chosen ? kChosenBackground : kWhite);
  Wyndle::FillRect(dc, &item.rcItem, brush);
  DeleteObject(brush);
  // The length leaves out the NUL, hence the extra byte in the buffer. An error (negative) or an
  // empty label leaves the row with its background alone.
  const LRESULT length = SendMessageA(item.hwndItem, LB_GETTEXTLEN, item.itemID, 0);
  if (length <= 0) return;
  std::vector<char> label(static_cast<std::size_t>(length) + 1);
  SendMessageA(item.hwndItem, LB_GETTEXT, item.itemID, reinterpret_cast<LPARAM>(label.data()));
  const HGDIOBJ oldFont = hChessFont != nullptr ? SelectObject(dc, hChessFont) : nullptr;
  // Without this the text would paint its own background colour over the row just filled.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, chosen ? kChosenText : kBlack);
  // Both tab stops at half the list's width: White's name on the left,
  // "vs Black" from the middle on.
  RECT client{};
  GetClientRect(item.hwndItem, &client);
  const int half = (client.right - client.left) / 2;
  const int stops[2] = {half, half};
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  // Centres the text vertically: a row 20 high with a font 16 high starts the text 2 below the top
  // of the row.
  const int y = item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - metrics.tmHeight) / 2;
  // The tab stops are measured from the row's left edge, the last argument, so the indent of
  // White's name does not shift Black's column.
  TabbedTextOutA(dc, item.rcItem.left + kTextIndent, y, label.data(), static_cast<int>(std::strlen(label.data())), 2,
                 stops, item.rcItem.left);
  // The device context belongs to the list box, so its former font goes back in.
  if (oldFont != nullptr) SelectObject(dc, oldFont);
}

INT_PTR OnGameListCommand(HWND dialog, WPARAM wParam) {
  const int id = LOWORD(wParam);
  switch (id) {
    case tournlist::kPlay: PlayChosenGame(dialog); return TRUE;
    case tournlist::kGames:
      if (HIWORD(wParam) == LBN_DBLCLK) PlayChosenGame(dialog);
      return TRUE;
    case tournlist::kAutomaticPlay:
      // GameOffset already lies on the first game between two computers: GetNextGame put it there
      // in OnInitGameList, and TournPlay does not search again after the list closes.
      current().bAutoPlay = 1;
      EndDialog(dialog, 1);
      return TRUE;
    case tournlist::kClose:
    case IDCANCEL:
      current().bAutoPlay = 0;
      EndDialog(dialog, 0);
      return TRUE;
    case kHelpCommand: PassHelpOn(); return TRUE;
    default: return FALSE;
  }
}

// ---- The announcement ----

// The announcement of the dialog open now (one at a time).
std::unique_ptr<TournAnnouncement> gAnnouncement;

void ShowCount(HWND dialog) {
  SetDlgItemTextA(dialog, tournannounce::kCount, gAnnouncement->countText().c_str());
}

// Stops the count before the dialog ends, whether it ran out (1) or was cancelled (0).
void EndAnnouncement(HWND dialog, INT_PTR result) {
  KillTimer(dialog, tournannounce::kTimer);
  EndDialog(dialog, result);
}

// Carries the arguments to WM_INITDIALOG by pointer. It lives on the stack of
// tournRunAnnouncementDialog, which waits in the modal call, and the procedure builds its own
// TournAnnouncement from it.
struct AnnouncementRequest {
  std::string white;
  std::string black;
  bool resume;
};

}  // namespace

INT_PTR CALLBACK TournListDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: OnInitGameList(dialog); return TRUE;
    case WM_DRAWITEM:
      if (wParam != tournlist::kGames) return FALSE;
      DrawGame(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_COMMAND: return OnGameListCommand(dialog, wParam);
    case WM_CONTEXTMENU: ShowHelpMenu(dialog, lParam); return TRUE;
    case kWindowClassQuery: return kMovableModal;
    default: return FALSE;
  }
}

INT_PTR CALLBACK TournAnnounceGameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto& request = *reinterpret_cast<const AnnouncementRequest*>(lParam);
      gAnnouncement = std::make_unique<TournAnnouncement>(request.white, request.black, request.resume);
      SetDlgItemTextA(dialog, tournannounce::kPairing, gAnnouncement->pairingText().c_str());
      ShowCount(dialog);
      centerWindowInParent(dialog, GetParent(dialog));
      // Started last, so the full count stays on show for one whole interval before the first
      // tick.
      SetTimer(dialog, tournannounce::kTimer, tournannounce::kTickMilliseconds, nullptr);
      return TRUE;
    }
    case WM_TIMER:
      // KillTimer does not remove a WM_TIMER already in the queue, so a tick may find no
      // announcement left.
      if (wParam != tournannounce::kTimer || gAnnouncement == nullptr) return FALSE;
      if (gAnnouncement->tick()) EndAnnouncement(dialog, 1);
      else ShowCount(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case tournannounce::kCancel:
        case IDCANCEL: EndAnnouncement(dialog, 0); return TRUE;
        case kHelpCommand: PassHelpOn(); return TRUE;
        default: return FALSE;
      }
    case WM_CONTEXTMENU: ShowHelpMenu(dialog, lParam); return TRUE;
    case kWindowClassQuery: return kMovableModal;
    // Also covers a window destroyed without EndAnnouncement; killing a timer that is already gone
    // does no harm. FALSE leaves the rest to the default handling.
    case WM_DESTROY:
      KillTimer(dialog, tournannounce::kTimer);
      gAnnouncement.reset();
      return FALSE;
    default: return FALSE;
  }
}

// Anything but 1, such as an error code from the dialog call, counts as a closed list.
int tournRunGameListDialog() {
  return qvDialogBoxParam(hInstApp, "TournList", hWndApp, &TournListDlgProc, 0, 0) == 1 ? 1 : 0;
}

int tournRunAnnouncementDialog(const std::string& white, const std::string& black, bool resume) {
  AnnouncementRequest request{white, black, resume};
  return qvDialogBoxParam(hInstApp, "ANNOUNCE", hWndApp, &TournAnnounceGameDlgProc,
                          reinterpret_cast<LPARAM>(&request), 0) == 1
             ? 1
             : 0;
}

// TournListDlg and AnnounceGame reach the dialogs through these two methods of the room.
int TournamentRoomService::runGameList() { return tournRunGameListDialog(); }

int TournamentRoomService::announce(const std::string& white, const std::string& black, bool resume) {
  return tournRunAnnouncementDialog(white, black, resume);
}
