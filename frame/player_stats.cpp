/*
 * Shows one player's profile in a two-page tab window, either modal for a named user or as the
 * modeless tool window that starts with the current user. Each window owns a StatsWindow, found in
 * gWindows by its handle; a page climbs from its own handle to the window's to reach the same
 * data. The public functions mostly send private messages to the modeless window, which copies
 * what they point to and has both pages refill. An edited description goes the other way, from the
 * edit control into the window's copy and the current user's profile.
 */
#include "player_stats.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "WinControls.h"
#include "WinDialogs.h"
#include "WinKernel.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "MacWindows.h"
#include "app_window.h"
#include "dialog_utilities.h"
#include "environment.h"
#include "menu_commands.h"
#include "user_profiles.h"
#include "win32_helpers.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

constexpr UINT TCM_INSERTITEMA = 0x1307, TCM_GETCURSEL = 0x130B, TCM_SETCURSEL = 0x130C, TCM_ADJUSTRECT = 0x1328;
constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
constexpr UINT TCIF_TEXT = 0x1;
// Passed by pointer to the tab control, so the fields, their order and their sizes must stay those
// of the common controls' own structure.
struct TCITEMA {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
constexpr UINT kWindowClassQuery = 0x380;
constexpr INT_PTR kMovableModal = 4, kFloating = 5;
// A window that is not movable-modal has no close button row.
constexpr int kNoCloseRowHeight = 35;
constexpr WPARAM kCloseCommand = 0xF060, kCloseCommandAlt = 0xF160;

// The window's messages.
constexpr UINT kStatisticsCommand = 40038;
// kShowProfile reaches the window with a profile pointer or 0 in lParam, and is then passed to
// both pages without one. kStoreLiveGames carries the user name in wParam and the block in lParam,
// kRemoveLiveGame the identifier in lParam. They are sent, not posted, so the pointers need to
// live only for the call.
constexpr UINT kShowProfile = 0x1101, kStoreLiveGames = 0x1102, kRemoveLiveGame = 0x1103;
// Resources.
constexpr int kDialog = 108, kInfoPage = 213, kRatedPage = 217, kOpponentsDialog = 218;
constexpr int kTab = 2201, kOpponentsButton = 2202, kDescription = 585, kTable = 586;
constexpr int kOpponentName = 2198, kOpponentRating = 2199, kOpponentList = 2200;
constexpr UINT kTitle = 1049, kInfoTitle = 1050, kRatedTitle = 1051;
constexpr UINT kHeader = 1039, kWins = 1040, kLosses = 1041, kDraws = 1042, kRatings = 1043, kBest = 1044,
               kDates = 1045;
// In dialog units; the count of 3 that RatedGamesProc passes with them must match.
constexpr int kTabStops[] = {85, 200, 337};
constexpr int kDescriptionLimit = 511;
// Below this many rated games the opponents dialog shows the number of games beside the rating.
constexpr int kProvisionalUntil = 21;
// A live game's identifier: 16 bytes (a GUID, zero bytes included) at byte 48.
constexpr std::size_t kGameIdAt = 48;

// The profile and the live games are copies, so the structs handed in need not outlive the call.
// The modal flag decides how the window closes and whether it is registered as a tool window.
struct StatsWindow {
  _USER_PROFILE profile{};
  bool modal = false;
  HWND pages[2] = {};
  int currentPage = 0;
  PlayerLiveGames live{};
  int selectedLive = -1;
};
// Owns the data of each open window from OnInitDialog to WM_DESTROY. The objects do not move when
// entries are added or removed, so a reference holds until its own window is destroyed.
std::map<HWND, std::unique_ptr<StatsWindow>> gWindows;
HWND gModeless = nullptr;
HWND gModal = nullptr;
HWND gOpponents = nullptr;
// Set just before the modal dialog is made, so that the class query, which comes before the window
// has data, can be answered for it.
bool gMakingModal = false;

// Null before OnInitDialog has stored the data, after WM_DESTROY and for a null handle.
StatsWindow* DataOf(HWND dialog) {
  const auto found = gWindows.find(dialog);
  return found != gWindows.end() ? found->second.get() : nullptr;
}
// A page's window: the page sits in the tab control inside the window.
HWND WindowOfPage(HWND page) { return GetParent(GetParent(page)); }

// Places up to six integers into a resource format. Missing numbers become 0 and surplus ones are
// dropped: the ratings line gives three numbers, and three zeros follow them. The resource must
// not ask for more than six values or for another type than int, which snprintf cannot check.
std::string Formatted(UINT id, const std::vector<int>& numbers) {
  char text[kStringResourceBufferSize];
  int n[6] = {};
  for (std::size_t i = 0; i < numbers.size() && i < 6; ++i) n[i] = numbers[i];
  std::snprintf(text, sizeof text, getStringResource(id), n[0], n[1], n[2], n[3], n[4], n[5]);
  return text;
}

// Takes at most eight characters, so a date that fills them without a terminating zero is still
// read correctly.
std::string DateOf(const TimeClassRecord& record) { return std::string(record.bestDate, strnlen(record.bestDate, 8)); }

// The rated-games table: header, wins, losses and draws (white / black per
// class), ratings, best ratings and the dates of the best.
std::string RatedTable(const _USER_PROFILE& profile) {
  const TimeClassRecord* c = profile.classes;
  // White then black for class 0, 1 and 2; the format strings depend on this order. Counts of 5/3,
  // 2/2 and 0/1 give {5, 3, 2, 2, 0, 1}.
  const auto counters = [c](int white, int black) {
    return std::vector<int>{c[0].counters[white], c[0].counters[black], c[1].counters[white],
                            c[1].counters[black], c[2].counters[white], c[2].counters[black]};
  };
  char dates[kStringResourceBufferSize];
  std::snprintf(dates, sizeof dates, getStringResource(kDates), DateOf(c[0]).c_str(), DateOf(c[1]).c_str(),
                DateOf(c[2]).c_str());
  const std::string lines[] = {
      getStringResource(kHeader),
      Formatted(kWins, counters(classcount::kWinsAsWhite, classcount::kWinsAsBlack)),
      Formatted(kLosses, counters(classcount::kLossesAsWhite, classcount::kLossesAsBlack)),
      Formatted(kDraws, counters(classcount::kDrawsAsWhite, classcount::kDrawsAsBlack)),
      Formatted(kRatings, {c[0].rating, c[1].rating, c[2].rating}),
      Formatted(kBest, {c[0].bestRating, c[1].bestRating, c[2].bestRating}),
      dates};
  std::string table;
  // An edit control needs the pair to break a line; a bare newline would not do.
  for (const std::string& line : lines) table += line + "\r\n";
  return table;
}

// False when nobody is logged in, even for a profile with an empty name, so a blank window stays
// read-only.
bool IsLoggedInUser(const _USER_PROFILE& profile) {
  const char* user = envGetCurrentUserName();
  return user != nullptr && user[0] != '\0' && std::strncmp(user, profile.name, sizeof profile.name) == 0;
}

void Retitle(HWND dialog, const StatsWindow& data) {
  char title[kStringResourceBufferSize];
  std::snprintf(title, sizeof title, getStringResource(kTitle), data.profile.name);
  SetWindowTextA(dialog, title);
}

// ---- Pages ----

void FillInfoPage(HWND page, const StatsWindow& data) {
  // The bound covers a description that fills its field without a terminating zero.
  const std::string text(data.profile.description, strnlen(data.profile.description, sizeof data.profile.description));
  SetDlgItemTextA(page, kDescription, text.c_str());
  // Set at each refill, because the modeless window can change from the current user to another
  // player and back.
  SendDlgItemMessageA(page, kDescription, EM_SETREADONLY, IsLoggedInUser(data.profile) ? FALSE : TRUE, 0);
}

INT_PTR CALLBACK PlayerInfoProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
  StatsWindow* data = DataOf(WindowOfPage(page));
  switch (message) {
    case WM_INITDIALOG:
      SendDlgItemMessageA(page, kDescription, EM_LIMITTEXT, kDescriptionLimit, 0);
      return TRUE;
    case kShowProfile:
      if (data != nullptr) FillInfoPage(page, *data);
      return TRUE;
    case WM_COMMAND: {
      if (LOWORD(wParam) != kDescription || HIWORD(wParam) != EN_UPDATE || data == nullptr) return FALSE;
      // Without this test another player's text could be written into the current user's profile
      // below.
      if (!IsLoggedInUser(data->profile)) return TRUE;
      // Zero-filled, so copying the full size leaves nothing of a longer earlier text behind the
      // new one.
      char text[sizeof data->profile.description] = {};
      GetDlgItemTextA(page, kDescription, text, sizeof text);
      std::memcpy(data->profile.description, text, sizeof text);
      // The window holds only a copy; without this the edit would be lost when the current user's
      // profile is shown again.
      if (_USER_PROFILE* user = envGetCurrentUser()) std::memcpy(user->description, text, sizeof text);
      return TRUE;
    }
    default: return FALSE;
  }
}

INT_PTR CALLBACK RatedOpponentsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      gOpponents = dialog;
      const auto* profile = reinterpret_cast<const _USER_PROFILE*>(lParam);
      SetDlgItemTextA(dialog, kOpponentName, profile->name);
      // A rating of 1480 after 12 games reads 1480/12, after 21 or more just 1480.
      const std::string rating = profile->ratedGames < kProvisionalUntil
                                     ? std::to_string(profile->rating) + "/" + std::to_string(profile->ratedGames)
                                     : std::to_string(profile->rating);
      SetDlgItemTextA(dialog, kOpponentRating, rating.c_str());
      for (const RatedOpponentRecord& record : profile->opponents) {
        char line[128];
        // The precision stops at 32 characters, so the name needs no terminator if it fills them.
        // With three 32-bit counts the line is at most 73 characters long.
        std::snprintf(line, sizeof line, "%.32s (+%d -%d =%d)", record.name, record.wins, record.losses, record.draws);
        SendDlgItemMessageA(dialog, kOpponentList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
      }
      centerWindowInParent(dialog, GetParent(dialog));
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) return FALSE;
      EndDialog(dialog, 0);
      return TRUE;
    case kWindowClassQuery: return kMovableModal;
    case WM_DESTROY: gOpponents = nullptr; return FALSE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK RatedGamesProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
  StatsWindow* data = DataOf(WindowOfPage(page));
  switch (message) {
    case WM_INITDIALOG:
      SendDlgItemMessageA(page, kTable, EM_SETTABSTOPS, 3, reinterpret_cast<LPARAM>(kTabStops));
      return TRUE;
    case kShowProfile:
      if (data != nullptr) SetDlgItemTextA(page, kTable, RatedTable(data->profile).c_str());
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) != kOpponentsButton || data == nullptr) return FALSE;
      qvDialogBoxParam(hInstApp, MAKEINTRESOURCEA(kOpponentsDialog), WindowOfPage(page), &RatedOpponentsProc,
                       reinterpret_cast<LPARAM>(&data->profile), 0);
      return TRUE;
    default: return FALSE;
  }
}

// ---- The window ----

bool IsMovableModal(WindowRef window) {
  WindowClass kind = 0;
  return window != nullptr && GetWindowClass(window, &kind) == noErr && kind == kMovableModal;
}
bool FrontIsMovableModal() { return IsMovableModal(FrontNonFloatingWindow()); }

// The page becomes a child of the tab control, the nesting WindowOfPage relies on. Its header must
// get the same index as its place in StatsWindow::pages, since ShowPage uses the one for the
// other.
HWND psdCreateTab(HWND dialog, int index, int page, int tabControl, UINT title, DLGPROC procedure) {
  const HWND tab = GetDlgItem(dialog, tabControl);
  const HWND made = CreateDialogParamA(hInstApp, MAKEINTRESOURCEA(page), tab, procedure, 0);
  char caption[kStringResourceBufferSize];
  std::snprintf(caption, sizeof caption, "%s", getStringResource(title));
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = caption;
  SendMessageA(tab, TCM_INSERTITEMA, index, reinterpret_cast<LPARAM>(&item));
  return made;
}

void ShowProfile(HWND dialog, StatsWindow& data) {
  Retitle(dialog, data);
  for (HWND page : data.pages) SendMessageA(page, kShowProfile, 0, 0);
  InvalidateRect(dialog, nullptr, TRUE);
}

// The range test also catches the -1 that TCM_GETCURSEL gives when no header is selected. The old
// page is hidden before currentPage changes, as that is the only record of which one was showing.
void ShowPage(StatsWindow& data, int index) {
  if (index < 0 || index > 1) return;
  Wyndle::ShowWindow(data.pages[data.currentPage], SW_HIDE);
  data.currentPage = index;
  SetWindowPos(data.pages[index], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  Wyndle::ShowWindow(data.pages[index], SW_SHOW);
}

void OnInitDialog(HWND dialog, const _USER_PROFILE* profile) {
  // Cleared as soon as the dialog exists, not only when the modal loop ends; otherwise later class
  // queries during the loop would still be answered movable-modal on its account.
  gMakingModal = false;
  auto data = std::make_unique<StatsWindow>();
  if (profile != nullptr) {
    data->profile = *profile;
    data->modal = true;
    gModal = dialog;
  } else {
    gModeless = dialog;
    mwWindowInfo(kMwRegister, toolwindow::kMwPlayerStats, reinterpret_cast<LONG_PTR>(dialog));
    // Without a current user the profile stays zeroed and the window opens blank.
    if (const _USER_PROFILE* user = envGetCurrentUser()) data->profile = *user;
  }
  StatsWindow& window = *data;
  // Stored before ShowProfile, because the pages find their data through gWindows. The reference
  // taken above stays valid, as the move passes on ownership and not the object.
  gWindows[dialog] = std::move(data);
  window.pages[0] = psdCreateTab(dialog, 0, kInfoPage, kTab, kInfoTitle, &PlayerInfoProc);
  window.pages[1] = psdCreateTab(dialog, 1, kRatedPage, kTab, kRatedTitle, &RatedGamesProc);
  const HWND tab = GetDlgItem(dialog, kTab);
  RECT display{};
  GetClientRect(tab, &display);
  // With FALSE the message turns the control's whole area into the part its headers and borders
  // leave for a page.
  SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  for (HWND page : window.pages) {
    SetWindowPos(page, nullptr, display.left, display.top, display.right - display.left, display.bottom - display.top,
                 SWP_NOZORDER);
    Wyndle::ShowWindow(page, SW_HIDE);
  }
  // TCM_SETCURSEL sends no TCN_SELCHANGE, so the first page has to be shown by hand.
  SendMessageA(tab, TCM_SETCURSEL, 0, 0);
  window.currentPage = 0;
  Wyndle::ShowWindow(window.pages[0], SW_SHOW);
  ShowProfile(dialog, window);
  // The unused close row comes off the height: a frame 400 pixels high becomes 365. Centring
  // follows, so that it works with the final size.
  if (!IsMovableModal(Wyndle::GetWindowRef(dialog))) {
    RECT frame{};
    GetWindowRect(dialog, &frame);
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top - kNoCloseRowHeight,
                 SWP_NOMOVE | SWP_NOZORDER);
  }
  centerWindowInParent(dialog, GetParent(dialog));
}

// The modal window ends its loop. The modeless one is only hidden and keeps its data, and the menu
// item's check mark has to change with it.
void Close(HWND dialog, StatsWindow& data) {
  if (data.modal) {
    EndDialog(dialog, 0);
    return;
  }
  mwWindowInfo(kMwShow, toolwindow::kMwPlayerStats, kMwShowHide);
  toggleMenuItemCheck(hWndApp, kStatisticsCommand);
}

void RemoveLiveGame(StatsWindow& data, const std::uint8_t* id) {
  if (id == nullptr) return;
  // The count arrives inside a caller's block, so it is capped to keep the loop within the ten
  // slots.
  const int count = std::min(data.live.count, kLiveGameSlots);
  for (int slot = 0; slot < count; ++slot) {
    if (std::memcmp(data.live.slots[slot] + kGameIdAt, id, kLiveGameIdSize) != 0) continue;
    std::memset(data.live.slots[slot], 0, sizeof data.live.slots[slot]);
    --data.live.count;
    return;
  }
}

INT_PTR CALLBACK playerStatsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    OnInitDialog(dialog, reinterpret_cast<const _USER_PROFILE*>(lParam));
    return TRUE;
  }
  // Asked while the window is being made, before it has data: the named
  // user's window is movable-modal, as is the current user's over a modal
  // window; otherwise it floats.
  if (message == kWindowClassQuery) return gMakingModal || FrontIsMovableModal() ? kMovableModal : kFloating;
  StatsWindow* data = DataOf(dialog);
  // Messages before WM_INITDIALOG or after WM_DESTROY find no data and are left to default
  // handling.
  if (data == nullptr) return FALSE;
  switch (message) {
    case kShowProfile:
      // A zero lParam shows the profile already held once more.
      if (lParam != 0) data->profile = *reinterpret_cast<const _USER_PROFILE*>(lParam);
      ShowProfile(dialog, *data);
      return TRUE;
    case kStoreLiveGames: {
      // Games of anyone but the player shown are dropped, so a late block for another name cannot
      // replace his.
      const auto* name = reinterpret_cast<const char*>(wParam);
      if (name != nullptr && lParam != 0 && std::strncmp(name, data->profile.name, sizeof data->profile.name) == 0)
        std::memcpy(&data->live, reinterpret_cast<const void*>(lParam), sizeof data->live);
      return TRUE;
    }
    case kRemoveLiveGame: RemoveLiveGame(*data, reinterpret_cast<const std::uint8_t*>(lParam)); return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header == nullptr || header->idFrom != kTab || header->code != TCN_SELCHANGE) return FALSE;
      ShowPage(*data, static_cast<int>(SendDlgItemMessageA(dialog, kTab, TCM_GETCURSEL, 0, 0)));
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) Close(dialog, *data);
      else return FALSE;
      return TRUE;
    case WM_SYSCOMMAND:
      // The system uses the low four bits for itself, so they are masked off: 0xF063 counts as
      // 0xF060.
      if ((wParam & 0xFFF0) != kCloseCommand && (wParam & 0xFFF0) != kCloseCommandAlt) return FALSE;
      Close(dialog, *data);
      return TRUE;
    case WM_CHAR: PostMessageA(hWndApp, message, wParam, lParam); return TRUE;
    case WM_WINDOWPOSCHANGED:
      if (!data->modal) mwWindowInfo(kMwStorePosition, toolwindow::kMwPlayerStats, lParam);
      // FALSE lets default handling go on, which is what produces WM_SIZE and WM_MOVE.
      return FALSE;
    case WM_DESTROY:
      if (!data->modal) mwWindowInfo(kMwUnregister, toolwindow::kMwPlayerStats, 0);
      if (dialog == gModeless) gModeless = nullptr;
      if (dialog == gModal) gModal = nullptr;
      // Frees the data, so the modal flag is read before this and nothing may use the pointer
      // after it.
      gWindows.erase(dialog);
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace

int PlayerStatsDlgCreate(HWND parent, HINSTANCE instance, const char* userName) {
  if (userName != nullptr) {
    // Starts zeroed, so a name still empty after the lookup means there is no such user. A local
    // is enough, because OnInitDialog copies it.
    _USER_PROFILE profile{};
    getUserProfile(userName, &profile);
    if (profile.name[0] == '\0') return 1;
    gMakingModal = true;
    qvDialogBoxParam(instance, MAKEINTRESOURCEA(kDialog), parent, &playerStatsProc, reinterpret_cast<LPARAM>(&profile), 0);
    // Also covers a dialog that could not be made and so never reached OnInitDialog.
    gMakingModal = false;
    return 0;
  }
  // There is one modeless window at most; a further call leaves it as it is and reports success.
  if (gModeless != nullptr) return 0;
  const HWND made = CreateDialogParamA(instance, MAKEINTRESOURCEA(kDialog), parent, &playerStatsProc, 0);
  return made != nullptr ? 0 : static_cast<int>(GetLastError());
}

// WM_DESTROY clears gModeless, so a repeated call does nothing and still returns 1.
int PlayerStatsDlgDestroy() {
  if (gModeless != nullptr) DestroyWindow(gModeless);
  return 1;
}

void PlayerStatsDlgShow(int show, int tab) {
  if (gModeless == nullptr) return;
  if (tab != -1) SendDlgItemMessageA(gModeless, kTab, TCM_SETCURSEL, static_cast<WPARAM>(tab), 0);
  mwWindowInfo(kMwShow, toolwindow::kMwPlayerStats, show != 0 ? kMwShowShow : kMwShowHide);
}

void PlayerStatsDlgUpdate(const _USER_PROFILE* profile) {
  if (gModeless == nullptr || profile == nullptr) return;
  StatsWindow* data = DataOf(gModeless);
  // Takes back what PlayerStatsDlgShowOtherUser did to the button.
  if (data != nullptr) EnableWindow(GetDlgItem(data->pages[1], kOpponentsButton), TRUE);
  SendMessageA(gModeless, kShowProfile, 0, reinterpret_cast<LPARAM>(profile));
}

void PlayerStatsDlgShowOtherUser(const _USER_PROFILE& profile) {
  PlayerStatsDlgUpdate(&profile);
  // Has to follow the update, which enables the button. Without a modeless window the lookup gives
  // null and nothing happens.
  if (StatsWindow* data = DataOf(gModeless)) EnableWindow(GetDlgItem(data->pages[1], kOpponentsButton), FALSE);
}

// The whole block behind the pointer is read, so it must be a complete PlayerLiveGames. A null
// pointer for either argument changes nothing.
void PlayerStatsDlgUpdateLiveGames(const PlayerLiveGames* games, const char* userName) {
  if (gModeless != nullptr)
    SendMessageA(gModeless, kStoreLiveGames, reinterpret_cast<WPARAM>(userName), reinterpret_cast<LPARAM>(games));
}

void PlayerStatsDlgDeleteLiveGame(const std::uint8_t* gameId) {
  if (gModeless != nullptr) SendMessageA(gModeless, kRemoveLiveGame, 0, reinterpret_cast<LPARAM>(gameId));
}

// The modal window comes first, as both can be open at once.
HWND playerStatsWindow() { return gModal != nullptr ? gModal : gModeless; }
HWND playerStatsPage(int index) {
  StatsWindow* data = DataOf(playerStatsWindow());
  return data != nullptr && index >= 0 && index < 2 ? data->pages[index] : nullptr;
}
HWND playerStatsOpponentsDialog() { return gOpponents; }
const PlayerLiveGames* playerStatsLiveGames() {
  // Asks the modeless window even while a modal one is open, because live games are sent only
  // there. The pointer ends with that window.
  StatsWindow* data = DataOf(gModeless);
  return data != nullptr ? &data->live : nullptr;
}
