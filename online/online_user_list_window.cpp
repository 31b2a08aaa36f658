/*
 * Keeps three list views, of players, games and challenges, in step with the online user list.
 * Change messages reach qvlulDlg_WndProc with a kind and a user record, and OnUserListChange turns
 * them into rows added, removed or replaced. A row carries a heap record with copies of the values
 * it is found and sorted by; the window's Block owns it until the row or the window goes. Right
 * clicks store the row's nicks in the Block for the menu command that follows. The row helpers
 * work through gWindow, so it and its Block must exist before the pages are made.
 */
#include "online_user_list_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "CWindowManager.h"
#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinDialogs.h"
#include "WinGDIObjects.h"
#include "WinMessages.h"
#include "WinServices.h"
#include "WinText.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "dialog_utilities.h"
#include "environment.h"
#include "event_sounds.h"
#include "gui_setup.h"
#include "list_view.h"
#include "online_events.h"
#include "online_games.h"
#include "online_lists.h"
#include "online_player_menu.h"
#include "online_room_service.h"
#include "online_user_texts.h"
#include "online_users.h"
#include "tab_control.h"
#include "window_manager.h"

namespace {

using namespace userlistdlg;

constexpr UINT kWindowKindQuery = 0x382;
constexpr INT_PTR kFloatingWindow = 5;
constexpr WPARAM kSizeRestored = 0, kSizeMaximized = 2;
constexpr int kColumnWidth = 100;
// The value of the list view's drop-highlight state, which is why qvlulDlg_Rows can search for
// marked rows with LVNI_DROPHILITED.
constexpr UINT kMarked = 8;  // the row's mark: drawn grey
constexpr UINT kTabTexts[3] = {1228, 585, 1229};
constexpr UINT kCountTexts[3] = {1225, 1226, 1227};
// The column order here is a contract: the texts given to InsertRow and the case numbers in the
// three sort functions follow it, so a column moved here has to move there too.
constexpr std::initializer_list<UINT> kHeaders[3] = {
    {581, 1214, 116, 117, 118}, {10105, 1215, 10106, 1216, 1217, 2204}, {581, 1300, 1217, 2204, 145, 1218, 1219}};
constexpr UINT kWhiteText = 10105, kBlackText = 10106;
constexpr UINT kEverybodyText = 1221, kUpToText = 1222, kFromText = 1223, kBuddyArrivedText = 1224;
// As the upper end of a challenge's range this means no upper limit.
constexpr uint32_t kAnyRating = 9999;
constexpr int kBuddySound = 13;
constexpr int kBuddyNoticeSeconds = 120;
constexpr uint32_t kGameStarted = 0x10, kGameEnded = 0x20, kViewersChanged = 0x40, kChallengePosted = 0x80;
constexpr uint32_t kChallengeWithdrawn = 0x100, kChallengeChanged = 0x200, kStoppedWatching = 0x1000;

using Compare = int(CALLBACK*)(LPARAM, LPARAM, LPARAM);
// Indexed by page, like kLists, kCounts and kHeaders.
constexpr Compare kCompares[3] = {&qvlulDlg_PListSort, &qvlulDlg_GListSort, &qvlulDlg_CListSort};

// The window's block: its pages, the page shown, and the nicks of the row
// a context menu was opened on (on the games page white's and black's).
struct Block {
  HWND pages[3] = {};
  // The list views hold these pointers as plain item data and do not free them, so the set is what
  // lets OnDestroy find the records of rows still shown.
  std::unordered_set<void*> rows;  // every row record of the pages, freed with the window
  int shown = 0;
  std::string nick;
  std::string secondNick;
};

Block* BlockOf(HWND window) { return reinterpret_cast<Block*>(GetWindowLongA(window, GWL_USERDATA)); }
// The row helpers take a page number and no window; they find the lists through this. It is set
// first thing in OnInitDialog and cleared in OnDestroy.
HWND gWindow = nullptr;
HINSTANCE gInstance = nullptr;  // the pages' templates come from the window's module

PageBlock* PageBlockOf(HWND page) { return reinterpret_cast<PageBlock*>(GetWindowLongA(page, GWL_USERDATA)); }

// Turns a comparison round for a descending page. Without a block the order is ascending.
int Signed(int result, const PageBlock* block) { return block != nullptr && block->ascending == 0 ? -result : result; }
// Compares instead of subtracting, so that values far apart cannot overflow into the wrong sign.
int Numbers(int64_t a, int64_t b) { return a < b ? -1 : a > b ? 1 : 0; }

// The string of that id must take one int, as the value is passed through the variable arguments.
// The result is cut at 255 characters.
std::string Formatted(UINT id, long value) {
  char text[256];
  std::snprintf(text, sizeof text, qvlString(id), static_cast<int>(value));
  return text;
}

const RatingRecord& RatingIn(_USERDATA* user, uint32_t flags, uint32_t first, uint32_t second) {
  // Static because a reference to it is returned. A user without a rating for the game's type thus
  // counts as rating 0 with 0 games.
  static const RatingRecord kNone{};
  const RatingRecord* record = qvludGetUserRatingRecForGameType(user, flags, first, second);
  return record != nullptr ? *record : kNone;
}

std::string RatingText(const _USERDATA& user, const RatingRecord& record) {
  return qvludGetRatingString(user.info.member == 0 ? 1 : 0, record.rating, record.games);
}

// With 1400 and 1800 the text is "1400-1800"; 1400 and 9999 gives the from text with 1400, 0 and
// 1600 the up-to text with 1600, and 0 and 9999 the text for everybody.
std::string RangeText(uint32_t lowest, uint32_t highest) {
  if (lowest > 0) {
    if (highest == kAnyRating) return Formatted(kFromText, lowest);
    return std::to_string(lowest) + "-" + std::to_string(highest);
  }
  return highest != kAnyRating ? Formatted(kUpToText, highest) : qvlString(kEverybodyText);
}

// ---- The list views' rows ----------------------------------------------------

HWND List(int page) {
  // Null without a window or page. Messages sent to a null list return 0, so RowCount then gives 0
  // and the loops over rows do nothing.
  Block* block = gWindow != nullptr ? BlockOf(gWindow) : nullptr;
  return block != nullptr && block->pages[page] != nullptr ? GetDlgItem(block->pages[page], kLists[page]) : nullptr;
}

int RowCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

// The item starts zeroed, so a row that cannot be read gives 0.
LPARAM RowData(HWND list, int row) {
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  return item.lParam;
}

void ShowCount(int page) {
  SetDlgItemTextA(gWindow, kCounts[page], Formatted(kCountTexts[page], RowCount(List(page))).c_str());
}

// Inserts the row at the index with its texts and mark.
void InsertRow(int page, int index, LPARAM data, const std::vector<std::string>& texts, bool marked) {
  // The index must come from the page's present rows (SortedIndex or RowCount). From here on the
  // record belongs to the window's block, and the caller must not free it.
  const HWND list = List(page);
  std::string first = texts[0];
  LVITEMA item{};
  item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
  item.iItem = index;
  item.pszText = first.data();
  item.lParam = data;
  item.state = marked ? kMarked : 0;
  item.stateMask = kMarked;
  // Entered before the row exists, so the record is freed with the window whatever the insertion
  // returns.
  BlockOf(gWindow)->rows.insert(reinterpret_cast<void*>(data));
  // The list view answers with the index the row really got; the other columns and the mark are
  // set on that one.
  const int at = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  for (std::size_t c = 1; c < texts.size(); ++c) {
    std::string text = texts[c];
    LVITEMA sub{};
    sub.iSubItem = static_cast<int>(c);
    sub.pszText = text.data();
    SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&sub));
  }
  if (marked) {
    LVITEMA state{};
    state.state = kMarked;
    state.stateMask = kMarked;
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&state));
  }
  ShowCount(page);
}

// The index before the first row that sorts after the new one.
int SortedIndex(int page, LPARAM data) {
  // Rows equal to the new one stay before it. The comparison already includes the page's
  // direction, so one test serves both: with ratings 1800, 1600, 1500 shown descending, a new 1600
  // gets index 2, before the 1500.
  const HWND list = List(page);
  const PageBlock* block = PageBlockOf(BlockOf(gWindow)->pages[page]);
  const int count = RowCount(list);
  for (int row = 0; row < count; ++row) {
    if (kCompares[page](RowData(list, row), data, reinterpret_cast<LPARAM>(block)) > 0) return row;
  }
  return count;
}

void DeleteRow(int page, int row) {
  const HWND list = List(page);
  // Read before the row is deleted, since afterwards the same index means the next row.
  void* data = reinterpret_cast<void*>(RowData(list, row));
  SendMessageA(list, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
  // Taken out of the set before it is freed; otherwise OnDestroy would free it a second time.
  BlockOf(gWindow)->rows.erase(data);
  ::operator delete(data);
  ShowCount(page);
}

// The first row whose record the test picks, or -1.
template <typename Row, typename Test>
int FindRow(int page, Test test) {
  // Row must be the record type of that page, since the item data is cast without a check.
  const HWND list = List(page);
  const int count = RowCount(list);
  for (int row = 0; row < count; ++row) {
    if (test(*reinterpret_cast<const Row*>(RowData(list, row)))) return row;
  }
  return -1;
}

// Plain storage of the row's size, matched by the plain operator delete in DeleteRow and
// OnDestroy. Those know the record just as void* and run no destructor, so a row type must not
// hold members that need one, such as std::string.
template <typename Row>
Row* NewRow() {
  return static_cast<Row*>(::operator new(sizeof(Row)));
}

void AddPlayerRow(_USERDATA& user) {
  auto* row = NewRow<PlayerRow>();
  *row = {};
  // The nick is copied, so the row does not depend on the user's record staying alive. It is also
  // the key by which RemovePlayerRow finds the row again.
  std::snprintf(row->nick, sizeof row->nick, "%s", user.info.nick.data());
  row->notMember = user.info.member == 0 ? 1 : 0;
  row->state = static_cast<int32_t>(user.info.state);
  std::vector<std::string> texts{row->nick, qvludGetUserStateString(user.info.state)};
  // The number goes into the record for sorting and the text into the column: ratings[0] to
  // ratings[2] are columns 2 to 4.
  for (std::size_t c = 0; c < 3; ++c) {
    row->ratings[c] = static_cast<int32_t>(user.info.ratings[c].rating);
    texts.push_back(qvludGetRatingString(row->notMember, user.info.ratings[c].rating, user.info.ratings[c].games));
  }
  const LPARAM data = reinterpret_cast<LPARAM>(row);
  // Ignored users are drawn grey.
  InsertRow(kPlayersPage, SortedIndex(kPlayersPage, data), data, texts, (user.flags & kQvlUserIgnored) != 0);
}

bool RemovePlayerRow(const _USERDATA& user) {
  const int row = FindRow<PlayerRow>(kPlayersPage, [&](const PlayerRow& r) { return SameText(user.info.nick, r.nick); });
  if (row >= 0) DeleteRow(kPlayersPage, row);
  return row >= 0;
}

void RefreshPlayerRow(_USERDATA& user) {
  // Replaced rather than edited in place, because a changed state or rating may move the row to
  // another position in the sort order. A user who had no row gets one.
  RemovePlayerRow(user);
  AddPlayerRow(user);
}

void AddGameRow(_USERDATA& user) {
  const _GAMESTATE& game = user.info.game;
  // An all-zero id means that the user is in no game.
  if (game.game == GuidBytes{}) return;
  // Both players' records carry the same game, so it is offered twice when the list is filled; the
  // id lets it in once.
  if (FindRow<GameRow>(kGamesPage, [&](const GameRow& r) { return r.game == game.game; }) >= 0) return;
  _USERDATA* white = qvlulGetUserRecFromNick(game.white.data());
  _USERDATA* black = qvlulGetUserRecFromNick(game.black.data());
  // The ratings come from both players' own records. If one of them is not listed yet there is no
  // row, and his arrival tries again through UserArrived.
  if (white == nullptr || black == nullptr) return;
  auto* row = NewRow<GameRow>();
  *row = {};
  std::snprintf(row->white, sizeof row->white, "%s", game.white.data());
  std::snprintf(row->black, sizeof row->black, "%s", game.black.data());
  const RatingRecord& whiteRating = RatingIn(white, game.flags, game.firstTime, game.secondTime);
  const RatingRecord& blackRating = RatingIn(black, game.flags, game.firstTime, game.secondTime);
  row->whiteRating = static_cast<int32_t>(whiteRating.rating);
  row->blackRating = static_cast<int32_t>(blackRating.rating);
  row->flags = game.flags;
  row->firstTime = game.firstTime;
  row->game = game.game;
  const std::string kind = (game.flags & kGameRated) != 0 ? "R-" : "U-";
  const std::vector<std::string> texts{
      row->white, RatingText(*white, whiteRating), row->black, RatingText(*black, blackRating),
      kind + qvludGetGameClassString(qvludGetGameClass(game.flags, game.firstTime, game.secondTime)),
      qvludGetGameTimeString(game.flags, game.firstTime, game.secondTime)};
  const LPARAM data = reinterpret_cast<LPARAM>(row);
  // Grey marks a game that does not admit viewers. When that flag changes, the row is removed and
  // added again to renew the mark.
  InsertRow(kGamesPage, SortedIndex(kGamesPage, data), data, texts, (game.flags & kGameViewersAllowed) == 0);
}

bool RemoveGameRow(const _USERDATA& user) {
  // The user's record must still hold the game's id at this point, as the row is found by nothing
  // else. The answer tells the caller whether there was a row to put back.
  const GuidBytes& game = user.info.game.game;
  if (game == GuidBytes{}) return false;
  const int row = FindRow<GameRow>(kGamesPage, [&](const GameRow& r) { return r.game == game; });
  if (row >= 0) DeleteRow(kGamesPage, row);
  return row >= 0;
}

std::string ColourText(uint32_t colour) {
  if (colour == 1) return qvlString(kWhiteText);
  if (colour == 0) return qvlString(kBlackText);
  return "????";
}

void AddChallengeRow(_USERDATA& user) {
  const _CHALLSTATE& challenge = user.info.challenge;
  // No challenge is posted. There is no test for a row already present, so a change has to go
  // through RemoveChallengeRow first.
  if (challenge.game == GuidBytes{}) return;
  auto* row = NewRow<ChallengeRow>();
  *row = {};
  std::snprintf(row->nick, sizeof row->nick, "%s", user.info.nick.data());
  const RatingRecord& rating = RatingIn(&user, challenge.flags, challenge.firstTime, challenge.secondTime);
  row->rating = rating.rating;
  row->flags = challenge.flags;
  row->firstTime = challenge.firstTime;
  row->colour = challenge.colour;
  row->minimum = challenge.lowestRating;
  // Keeps the flag's own bit, not 0 or 1; that is enough for the text below and for sorting, where
  // the rows hold either 0 or this one value.
  row->rated = challenge.flags & kGameRated;
  const std::vector<std::string> texts{
      row->nick,
      RatingText(user, rating),
      qvludGetGameClassString(qvludGetGameClass(challenge.flags, challenge.firstTime, challenge.secondTime)),
      qvludGetGameTimeString(challenge.flags, challenge.firstTime, challenge.secondTime),
      row->rated != 0 ? "R" : "U",
      ColourText(challenge.colour),
      RangeText(challenge.lowestRating, challenge.highestRating)};
  // New challenges go to the end whatever the sort order; they fall into place when the page is
  // next sorted. A challenge whose rating range fails qvlRatingInRange is drawn grey.
  InsertRow(kChallengesPage, RowCount(List(kChallengesPage)), reinterpret_cast<LPARAM>(row), texts,
            !qvlRatingInRange(challenge));
}

bool RemoveChallengeRow(const _USERDATA& user) {
  const int row = FindRow<ChallengeRow>(kChallengesPage, [&](const ChallengeRow& r) { return SameText(user.info.nick, r.nick); });
  if (row >= 0) DeleteRow(kChallengesPage, row);
  return row >= 0;
}

// A user arrives: his rows; a buddy is announced.
void UserArrived(_USERDATA& user) {
  AddPlayerRow(user);
  AddGameRow(user);
  AddChallengeRow(user);
  const char* nick = user.info.nick.data();
  // The user himself and people who are not his buddies get their rows without a notice.
  if (user.id == qvlGetData()->own.id || qvlblFind(qvlGetData()->buddyList, nick) == 0) return;
  // This setting governs the sound alone; the box below appears either way.
  if (envGetSound_BuddySound() != 0) {
    qvlEvents().Sound(kBuddySound);
    eventSound(kBuddySound);
  }
  char text[512];
  std::snprintf(text, sizeof text, qvlString(kBuddyArrivedText), nick);
  qvlShowModelessBox(kBuddyArrivedText, text, kBuddyNoticeSeconds);
}

// A user leaves: his rows; the game row only when he plays in it.
void UserLeft(const _USERDATA& user) {
  RemovePlayerRow(user);
  // A record can also name a game the user merely watches. That game goes on when he leaves, so
  // its row stays.
  if (SameText(user.info.nick, user.info.game.white.data()) || SameText(user.info.nick, user.info.game.black.data())) {
    RemoveGameRow(user);
  }
  RemoveChallengeRow(user);
}

void OnUserListChange(uint32_t kind, _USERDATA& user) {
  switch (kind) {
    // Changes that touch just the player's own row.
    case 1: case 2: case 4: case 8: case 0x400: case kQvlUserIgnoreToggled: return RefreshPlayerRow(user);
    case kGameStarted:
      AddGameRow(user);
      return RefreshPlayerRow(user);
    case kGameEnded:
      RemoveGameRow(user);
      return RefreshPlayerRow(user);
    case kStoppedWatching:
      // The game row is rebuilt with its present flags, but put back only if it was there, so this
      // event does not introduce a game that was not listed.
      if (RemoveGameRow(user)) AddGameRow(user);
      return RefreshPlayerRow(user);
    case kViewersChanged:
      if (RemoveGameRow(user)) AddGameRow(user);
      return;
    case kChallengePosted: return AddChallengeRow(user);
    case kChallengeChanged:
      // As with games, a challenge without a row is not added by a change. One with a row moves to
      // the end.
      if (RemoveChallengeRow(user)) AddChallengeRow(user);
      return;
    case kChallengeWithdrawn: RemoveChallengeRow(user); return;
    case kQvlUserAdded: return UserArrived(user);
    case kQvlUserRemoving: return UserLeft(user);
    default: return;
  }
}

// ---- Pages ---------------------------------------------------------------------

void AlignAll(HWND list, int page) {
  const int columns = static_cast<int>(kHeaders[page].size());
  // One entry more than there are columns: it stays zero while the real ones get 1 in their first
  // word. GetColumnsInfo is given no count, unlike AlignColumns.
  std::vector<ListColumnRecord> table(static_cast<std::size_t>(columns) + 1);
  for (int i = 0; i < columns; ++i) table[static_cast<std::size_t>(i)].words[0] = 1;
  GetColumnsInfo(list, table.data());
  AlignColumns(list, table.data(), columns);
}

BOOL OnPageInit(HWND page, int index) {
  // The page number becomes the page's control id. Sorting, sizing and the menu later get it back
  // with GetDlgCtrlID to pick the right list, headers and comparison.
  SetWindowLongA(page, GWL_ID, index);
  const HWND list = GetDlgItem(page, kLists[index]);
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_HEADERDRAGDROP, LVS_EX_HEADERDRAGDROP);
  int column = 0;
  for (UINT header : kHeaders[index]) {
    std::string text = qvlString(header);
    LVCOLUMNA record{};
    record.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    record.cx = kColumnWidth;
    record.pszText = text.data();
    record.iSubItem = column;
    SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(column++), reinterpret_cast<LPARAM>(&record));
  }
  AlignAll(list, index);
  // The page owns this block; OnPageDestroy deletes it.
  SetWindowLongA(page, GWL_USERDATA, reinterpret_cast<LONG_PTR>(new PageBlock));
  return TRUE;
}

// The rows' records belong to the window (freed with it); the page frees
// its sort block.
void OnPageDestroy(HWND page) {
  delete PageBlockOf(page);
  SetWindowLongA(page, GWL_USERDATA, 0);
}

void SortPage(HWND page, int column) {
  const int index = GetDlgCtrlID(page);
  PageBlock* block = PageBlockOf(page);
  if (block == nullptr || column < 0) return;
  // A second click on the same column reverses the order. Another column takes over the direction
  // in force: after a descending sort by nick, a click on a rating column sorts descending as
  // well.
  if (block->column == column) block->ascending = block->ascending != 0 ? 0 : 1;
  block->column = column;
  SendMessageA(GetDlgItem(page, kLists[index]), LVM_SORTITEMS, reinterpret_cast<WPARAM>(block),
               reinterpret_cast<LPARAM>(kCompares[index]));
}

void OpenMenu(HWND page, const NMITEMACTIVATE& click) {
  // A click below the last row has item -1 and opens no menu.
  if (click.iItem < 0 || gWindow == nullptr) return;
  const int index = GetDlgCtrlID(page);
  POINT at = click.ptAction;
  // The click's point is relative to the list, the menu needs screen coordinates.
  ClientToScreen(click.hdr.hwndFrom, &at);
  // Building the items also stores the row's nicks in the window's block, where OnCommand looks
  // them up once an item is picked.
  qvlShowPlayerMenu(gWindow, at, qvlulDlg_MenuItems(gWindow, index, click.iItem));
}

INT_PTR OnPageNotify(HWND page, const NMHDR& header, LPARAM lParam) {
  if (header.code == LVN_COLUMNCLICK) SortPage(page, reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
  if (header.code == NM_RCLICK) OpenMenu(page, *reinterpret_cast<const NMITEMACTIVATE*>(lParam));
  if (header.code == HDN_ENDDRAG) AlignAll(GetDlgItem(page, kLists[GetDlgCtrlID(page)]), GetDlgCtrlID(page));
  return 0;
}

INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return OnPageInit(page, static_cast<int>(lParam));
    case WM_SIZE:
      if (wParam == kSizeRestored || wParam == kSizeMaximized) {
        const HWND list = GetDlgItem(page, kLists[GetDlgCtrlID(page)]);
        // The list fills its page. LayOut sizes the page, and the message that causes brings the
        // list along.
        SetWindowPos(list, nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam), SWP_NOZORDER | SWP_NOACTIVATE);
        AlignAll(list, GetDlgCtrlID(page));
      }
      return FALSE;
    case WM_NOTIFY: return OnPageNotify(page, *reinterpret_cast<const NMHDR*>(lParam), lParam);
    case WM_DESTROY:
      OnPageDestroy(page);
      return FALSE;
    default: return FALSE;
  }
}

// ---- The window ----------------------------------------------------------------

SIZE LabelSize(HWND window, int id, bool padded) {
  char text[256] = "";
  GetDlgItemTextA(window, id, text, sizeof text);
  std::string measured = text;
  // The two spaces widen the measured size alone, not the label's text.
  if (padded && measured.size() < 250) measured += "  ";
  const HDC dc = GetDC(window);
  // Measured in the program's font when there is one. The former font is selected back before the
  // device context is released.
  const HGDIOBJ previous = hChessFont != nullptr ? SelectObject(dc, hChessFont) : nullptr;
  SIZE size{};
  GetTextExtentPoint32A(dc, measured.c_str(), static_cast<int>(measured.size()), &size);
  if (previous != nullptr) SelectObject(dc, previous);
  ReleaseDC(window, dc);
  return size;
}

void LayOut(HWND window, int width, int height) {
  const SIZE sizes[3] = {LabelSize(window, kCounts[0], false), LabelSize(window, kCounts[1], false),
                         LabelSize(window, kCounts[2], true)};
  // Spreads the labels between margins of 5. At width 400 with labels of 80, 80 and 90 the gap is
  // (400 - 250 - 10) / 2 = 70, so they start at 5, 155 and 305 and the last ends at 395. In a
  // narrow window the gap stays at 5 and the labels may run past the edge.
  const int gap = std::max<int>((width - sizes[0].cx - sizes[1].cx - sizes[2].cx - 10) / 2, 5);
  int x = 5;
  for (int i = 0; i < 3; ++i) {
    SetWindowPos(GetDlgItem(window, kCounts[i]), nullptr, x, height - 5 - sizes[i].cy, sizes[i].cx, sizes[i].cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    x += sizes[i].cx + gap;
  }
  const HWND tab = GetDlgItem(window, kTab);
  // Leaves 10 pixels above the labels: at height 300 with labels 16 high the tab ends at 269 and
  // they begin at 279.
  SetWindowPos(tab, nullptr, 5, 5, width - 15, height - 20 - sizes[0].cy, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT display{};
  GetClientRect(tab, &display);
  // Reduces the tab's client area to the part below its tabs. The pages are children of the tab
  // control, so the result serves as their position unchanged.
  SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  if (Block* block = BlockOf(window)) {
    for (HWND page : block->pages) {
      if (page != nullptr) {
        SetWindowPos(page, nullptr, display.left, display.top, display.right - display.left,
                     display.bottom - display.top, SWP_NOZORDER | SWP_NOACTIVATE);
      }
    }
  }
  // A window not registered under the id must not overwrite the stored position.
  if (mwGetWindow(kManagedId) == window) mwWindowInfo(kMwStorePosition, kManagedId, 0);
}

void ShowPage(HWND window, int index) {
  Block* block = BlockOf(window);
  for (int page = 0; page < 3; ++page) Wyndle::ShowWindow(block->pages[page], page == index ? SW_SHOW : SW_HIDE);
  block->shown = index;
  // Setting the selection by message sends no TCN_SELCHANGE, so this does not call itself again
  // when the user picks a tab.
  SendMessageA(GetDlgItem(window, kTab), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void CreatePages(HWND window) {
  Block* block = BlockOf(window);
  const HWND tab = GetDlgItem(window, kTab);
  for (int page = 0; page < 3; ++page) {
    // The page number travels as the init parameter to OnPageInit. The handle must be in the block
    // before ShowCount, which finds the list through it.
    block->pages[page] = CreateDialogParamA(gInstance, MAKEINTRESOURCEA(kPageTemplates[page]), tab, &PageProc, page);
    std::string caption = qvlString(kTabTexts[page]);
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    SendMessageA(tab, TCM_INSERTITEMA, static_cast<WPARAM>(page), reinterpret_cast<LPARAM>(&item));
    ShowCount(page);
  }
}

// Every user of the list, as if each had just arrived (a window opened
// after the login), without the buddy notices.
void ListPresentUsers() {
  const OnlineUserList* users = qvlGetData()->users;
  if (users == nullptr) return;
  for (_USERDATA* user : users->Entries()) {
    AddPlayerRow(*user);
    AddGameRow(*user);
    AddChallengeRow(*user);
  }
}

BOOL OnInitDialog(HWND window) {
  // The window and its block come first, since CreatePages and all row helpers reach the lists
  // through them. Registering precedes the questions about the stored rectangle and visibility.
  gWindow = window;
  SetWindowLongA(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(new Block));
  mwWindowInfo(kMwRegister, kManagedId, reinterpret_cast<LONG_PTR>(window));
  CreatePages(window);
  RECT rect{};
  mwWindowInfo(kMwGetRect, kManagedId, reinterpret_cast<LONG_PTR>(&rect));
  // An empty rectangle means no usable stored position; the template's size then stays.
  if (rect.left < rect.right && rect.bottom != rect.top) {
    SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT client{};
  GetClientRect(window, &client);
  // Called directly as well, since without a stored rectangle nothing above has resized the
  // window.
  LayOut(window, client.right, client.bottom);
  int visible = 0;
  mwWindowInfo(kMwGetVisibleFlag, kManagedId, reinterpret_cast<LONG_PTR>(&visible));
  Wyndle::ShowWindow(window, visible != 0 ? SW_SHOW : SW_HIDE);
  // The menu's check mark follows the window's visibility here and on closing.
  qvlRoom().CheckMenuItem(kMenuItem, visible != 0);
  ShowPage(window, 0);
  Wyndle::ShowWindow(GetDlgItem(window, kHidden), SW_HIDE);
  // Last, because the rows need finished pages.
  ListPresentUsers();
  return TRUE;
}

void OnDestroy(HWND window) {
  Block* block = BlockOf(window);
  if (block != nullptr) {
    // The pages go before the row records, because their lists still point to these. Destroying a
    // page also frees its sort block through OnPageDestroy.
    for (HWND& page : block->pages) {
      if (page != nullptr) DestroyWindow(page);
      page = nullptr;
    }
  }
  if (mwGetWindow(kManagedId) == window) mwWindowInfo(kMwUnregister, kManagedId, 0);
  if (block != nullptr) {
    for (void* row : block->rows) ::operator delete(row);
  }
  delete block;
  // A message that still arrives finds no block and is passed over.
  SetWindowLongA(window, GWL_USERDATA, 0);
  if (gWindow == window) gWindow = nullptr;
}

void OnCommand(HWND window, UINT id) {
  const Block* block = BlockOf(window);
  if (block == nullptr) return;
  using namespace playermenu;
  // On the games page the nick is white's and secondNick black's; these three commands mean black,
  // all others the first nick.
  const bool black = id == kBlackInformation || id == kAddBlackBuddy || id == kRemoveBlackBuddy;
  qvlRunPlayerCommand(id, (black ? block->secondNick : block->nick).c_str());
}

void OnMinMaxInfo(HWND window, MINMAXINFO* info) {
  const SIZE sizes[3] = {LabelSize(window, kCounts[0], false), LabelSize(window, kCounts[1], false),
                         LabelSize(window, kCounts[2], true)};
  // Room for the three labels with 35 pixels for margins and gaps. The larger of this and the
  // system's own minimum holds.
  info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, sizes[0].cx + sizes[1].cx + sizes[2].cx + 35);
  info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, 5 * sizes[0].cy);
}

}  // namespace

// Sorts the players page and also places new rows there. Without a block it goes by nick,
// ascending.
int CALLBACK qvlulDlg_PListSort(LPARAM a, LPARAM b, LPARAM page) {
  const auto& x = *reinterpret_cast<const PlayerRow*>(a);
  const auto& y = *reinterpret_cast<const PlayerRow*>(b);
  const auto* block = reinterpret_cast<const PageBlock*>(page);
  switch (block != nullptr ? block->column : 0) {
    case 0: return Signed(lstrcmpA(x.nick, y.nick), block);
    case 1: return Signed(Numbers(x.state, y.state), block);
    // Columns 2 to 4 map to ratings[0] to ratings[2]; column 3, for example, compares ratings[1].
    case 2: case 3: case 4: return Signed(Numbers(x.ratings[block->column - 2], y.ratings[block->column - 2]), block);
    default: return 0;
  }
}

int CALLBACK qvlulDlg_GListSort(LPARAM a, LPARAM b, LPARAM page) {
  const auto& x = *reinterpret_cast<const GameRow*>(a);
  const auto& y = *reinterpret_cast<const GameRow*>(b);
  const auto* block = reinterpret_cast<const PageBlock*>(page);
  switch (block != nullptr ? block->column : 0) {
    case 0: return Signed(lstrcmpA(x.white, y.white), block);
    case 1: return Signed(Numbers(x.whiteRating, y.whiteRating), block);
    case 2: return Signed(lstrcmpA(x.black, y.black), block);
    case 3: return Signed(Numbers(x.blackRating, y.blackRating), block);
    // The class column sorts by the raw flags, not by the text shown. They are compared as signed
    // numbers, so a value with the top bit set comes before 0.
    case 4: return Signed(Numbers(static_cast<int32_t>(x.flags), static_cast<int32_t>(y.flags)), block);
    case 5: return Signed(Numbers(static_cast<int32_t>(x.firstTime), static_cast<int32_t>(y.firstTime)), block);
    default: return 0;
  }
}

int CALLBACK qvlulDlg_CListSort(LPARAM a, LPARAM b, LPARAM page) {
  const auto& x = *reinterpret_cast<const ChallengeRow*>(a);
  const auto& y = *reinterpret_cast<const ChallengeRow*>(b);
  const auto* block = reinterpret_cast<const PageBlock*>(page);
  // Picks a field by member pointer, so the numeric columns share one signed comparison.
  const auto number = [&](uint32_t ChallengeRow::*field) {
    return Signed(Numbers(static_cast<int32_t>(x.*field), static_cast<int32_t>(y.*field)), block);
  };
  switch (block != nullptr ? block->column : 0) {
    case 0: return Signed(lstrcmpA(x.nick, y.nick), block);
    case 1: return number(&ChallengeRow::rating);
    case 2: return number(&ChallengeRow::flags);
    case 3: return number(&ChallengeRow::firstTime);
    case 4: return number(&ChallengeRow::rated);
    case 5: return number(&ChallengeRow::colour);
    case 6: return number(&ChallengeRow::minimum);
    default: return 0;
  }
}

HWND qvlulDlg_Create(HWND parent, HINSTANCE instance) {
  // Set before the dialog is created, since WM_INITDIALOG runs inside that call and creates the
  // pages from this module.
  gInstance = instance;
  return CreateDialogParamA(instance, MAKEINTRESOURCEA(kTemplate), parent, &qvlulDlg_WndProc, 0);
}

void qvlulDlg_Destroy(HWND window) {
  if (window != nullptr) DestroyWindow(window);
}

HWND qvlulDlg_List(HWND window, int page) {
  const Block* block = window != nullptr ? BlockOf(window) : nullptr;
  // The page number must be 0 to 2; it is not checked. A missing window or block gives null.
  return block != nullptr ? GetDlgItem(block->pages[page], kLists[page]) : nullptr;
}

const PageBlock* qvlulDlg_Sort(HWND window, int page) {
  const Block* block = window != nullptr ? BlockOf(window) : nullptr;
  // Points into the page's own data and is valid as long as the page exists.
  return block != nullptr ? PageBlockOf(block->pages[page]) : nullptr;
}

void qvlulDlg_SortBy(HWND window, int page, int column) {
  const Block* block = window != nullptr ? BlockOf(window) : nullptr;
  // The same path as a click on the header, so asking twice for one column reverses it.
  if (block != nullptr) SortPage(block->pages[page], column);
}

std::vector<ShownRow> qvlulDlg_Rows(HWND window, int page) {
  std::vector<ShownRow> rows;
  const HWND list = qvlulDlg_List(window, page);
  const int columns = static_cast<int>(kHeaders[page].size());
  for (int row = 0; row < RowCount(list); ++row) {
    ShownRow shown;
    for (int column = 0; column < columns; ++column) {
      char text[128] = "";
      LVITEMA item{};
      // The columns are read by subitem number, so the texts keep the order of kHeaders even after
      // the user has dragged headers. A text is cut at 127 characters.
      item.mask = LVIF_TEXT;
      item.iItem = row;
      item.iSubItem = column;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
      // The list view may point pszText at its own text instead of filling the buffer, so the
      // pointer is read back.
      shown.texts.push_back(item.pszText != nullptr ? item.pszText : "");
    }
    // The search starts after the given index, so from row - 1 the first marked row found is this
    // one exactly when it is marked. For row 0 the start is -1, the beginning of the list.
    shown.marked = SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(row - 1), LVNI_DROPHILITED) == row;
    rows.push_back(shown);
  }
  return rows;
}

std::vector<PlayerMenuItem> qvlulDlg_MenuItems(HWND window, int page, int row) {
  Block* block = window != nullptr ? BlockOf(window) : nullptr;
  const HWND list = qvlulDlg_List(window, page);
  // Leaves the stored nicks as they were.
  if (block == nullptr || row < 0 || row >= RowCount(list)) return {};
  const LPARAM data = RowData(list, row);
  if (page == kGamesPage) {
    const auto& game = *reinterpret_cast<const GameRow*>(data);
    block->nick = game.white;
    block->secondNick = game.black;
    return qvlGameMenuItems(game.white, game.black);
  }
  block->nick = page == kPlayersPage ? reinterpret_cast<const PlayerRow*>(data)->nick
                                     : reinterpret_cast<const ChallengeRow*>(data)->nick;
  // Clears black's nick left from an earlier menu on the games page.
  block->secondNick.clear();
  return page == kPlayersPage ? qvlPlayerMenuItems(block->nick.c_str(), true)
                              : qvlChallengeMenuItems(block->nick.c_str());
}

INT_PTR CALLBACK qvlulDlg_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return OnInitDialog(window);
    case kQvlUserListMessage:
      // Changes that arrive before the block exists are skipped; ListPresentUsers then reads those
      // users from the list itself.
      if (BlockOf(window) != nullptr && lParam != 0) {
        OnUserListChange(static_cast<uint32_t>(wParam), *reinterpret_cast<_USERDATA*>(lParam));
      }
      return TRUE;
    case WM_NOTIFY: {
      const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
      if (header.idFrom == static_cast<UINT_PTR>(kTab) && header.code == TCN_SELCHANGE) {
        ShowPage(window, static_cast<int>(SendMessageA(GetDlgItem(window, kTab), TCM_GETCURSEL, 0, 0)));
      }
      return FALSE;
    }
    case WM_SIZE:
      if (wParam == kSizeRestored) LayOut(window, LOWORD(lParam), HIWORD(lParam));
      return FALSE;
    case WM_GETMINMAXINFO:
      OnMinMaxInfo(window, reinterpret_cast<MINMAXINFO*>(lParam));
      return FALSE;
    case WM_COMMAND:
      OnCommand(window, LOWORD(wParam));
      return TRUE;
    case WM_CLOSE:
      // Closing hides the window without destroying it. Its block and rows live on, and changes
      // keep updating them while it is hidden.
      mwWindowInfo(kMwShow, kManagedId, kMwShowHide);
      qvlRoom().CheckMenuItem(kMenuItem, false);
      return TRUE;
    case WM_WINDOWPOSCHANGED:
      if (mwGetWindow(kManagedId) == window) mwWindowInfo(kMwStorePosition, kManagedId, lParam);
      // FALSE leaves the message to the default handling, which sends the WM_SIZE that LayOut
      // depends on.
      return FALSE;
    case WM_DESTROY:
      OnDestroy(window);
      return FALSE;
    case kWindowClassQuery: return kFloatingWindow;
    case kWindowKindQuery: return 1;
    default: return FALSE;
  }
}
