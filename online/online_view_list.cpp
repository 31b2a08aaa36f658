/*
 * Fills and runs one modal list dialog whose mode decides its rows, columns, title and buttons. At
 * WM_INITDIALOG the rows are gathered once into a block that hangs on the window's user data until
 * WM_DESTROY, so the list does not follow later changes. A click remembers the item; the action
 * button or an activation finds the row behind it, hands it to vldAct and ends the dialog. vldRows
 * and vldAct need no window themselves.
 */
#include "online_view_list.h"

#include <algorithm>
#include <memory>

#include "WinControls.h"
#include "WinDialogs.h"
#include "WinMessages.h"
#include "WinServices.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "dialog_utilities.h"
#include "list_view.h"
#include "online_events.h"
#include "online_games.h"
#include "online_lists.h"
#include "online_protocol.h"
#include "online_user_texts.h"
#include "online_users.h"

namespace {

using namespace viewlistdlg;

constexpr INT_PTR kMovableModal = 4;
constexpr int kColumnWidth = 100;
constexpr std::size_t kNickChars = 16;
constexpr UINT kNickHeader = 581;
constexpr UINT kCloseText = 63;
constexpr UINT kGameHeaders[] = {10105, 1215, 10106, 1216, 1217, 2204};

struct ModeTexts {
  UINT title;
  UINT action;  // 0: no action
};
// Indexed by Mode, so the order must match the enum: kMyViewers, 4, has the title 1243 and no
// action.
constexpr ModeTexts kModes[kModeCount] = {{1230, 1231}, {1232, 1231}, {1233, 8},    {1237, 1238}, {1243, 0},
                                          {1235, 1236}, {1239, 1240}, {1241, 0},    {1242, 0}};

// The dialog's block: its mode, its rows and the row clicked (-1 none).
struct Block {
  int mode = 0;
  std::vector<ViewListRow> rows;
  int selected = -1;
};

QVLDATA* Data() { return qvlGetData(); }

// The user must not be null. Returning a std::string copies the text out of the static buffer,
// which lets GameRow hold the ratings of both players at once.
std::string RatingText(_USERDATA* user, const _GAMESTATE& game) {
  const RatingRecord* rating = qvludGetUserRatingRecForGameType(user, game.flags, game.firstTime, game.secondTime);
  return qvludGetRatingString(user->info.member == 0 ? 1 : 0, rating->rating, rating->games);
}

ViewListRow GameRow(const _GAMESTATE& game, _USERDATA* white, _USERDATA* black) {
  ViewListRow row;
  row.game = game;
  const std::string kind = (game.flags & kGameRated) != 0 ? "R-" : "U-";
  // The texts stand in the order of kGameHeaders, and the first one, the white player's nick, is
  // also the key the rows are sorted by.
  row.texts = {game.white.data(),
               RatingText(white, game),
               game.black.data(),
               RatingText(black, game),
               kind + qvludGetGameClassString(qvludGetGameClass(game.flags, game.firstTime, game.secondTime)),
               qvludGetGameTimeString(game.flags, game.firstTime, game.secondTime)};
  return row;
}

// Games in progress, each once, not the user's own.
void AddGames(std::vector<ViewListRow>& rows, const std::vector<_USERDATA*>& users) {
  const GuidBytes& mine = Data()->own.info.game.game;
  for (_USERDATA* user : users) {
    const _GAMESTATE& game = user->info.game;
    if (user->info.state != kUserPlaying || game.game == GuidBytes{} || (game.game == mine && mine != GuidBytes{})) continue;
    // Both players carry the same game in their entries, so the second one met is dropped here.
    if (std::any_of(rows.begin(), rows.end(), [&](const ViewListRow& row) { return row.game.game == game.game; })) continue;
    const bool white = user->info.nick == game.white;
    _USERDATA* other = qvlulGetUserRecFromNick((white ? game.black : game.white).data());
    // A row needs the ratings of both sides, so a game whose other player is not in the user list
    // is left out.
    if (other == nullptr) continue;
    rows.push_back(white ? GameRow(game, user, other) : GameRow(game, other, user));
  }
}

// Decides for the modes that filter the users in the session. Games and the modes that read the
// ignore or buddy list are gathered in vldRows and answer false here.
bool Listed(const _USERDATA& user, int mode) {
  const QVLDATA* data = Data();
  switch (mode) {
    case kMemberStatistics: return user.info.member != 0;
    case kIgnorePlayer: return (user.flags & kQvlUserIgnored) == 0;
    case kMyViewers:
      // Without the test for an empty id, a user with no game of his own would match watchers
      // whose game id is empty too.
      return user.info.state == kUserWatching && data->own.info.game.game != GuidBytes{} &&
             user.info.game.game == data->own.info.game.game;
    case kAddBuddy: return qvlblFind(data->buddyList, user.info.nick.data()) == 0;
    case kBuddiesOnline: return qvlblFind(data->buddyList, user.info.nick.data()) != 0;
    default: return false;
  }
}

int CollectNick(const char* nick, void* context) {
  static_cast<std::vector<ViewListRow>*>(context)->push_back(ViewListRow{{nick}, {}});
  return 1;
}

// The users in the session without the user himself, in list order; empty when there is no user
// list.
std::vector<_USERDATA*> OtherUsers() {
  std::vector<_USERDATA*> users;
  if (const OnlineUserList* list = Data()->users) {
    for (_USERDATA* user : list->Entries()) {
      if (user->id != Data()->own.id) users.push_back(user);
    }
  }
  return users;
}

// Rows in the list's order: by their first text, rows of equal text in
// the order they came.
void Order(std::vector<ViewListRow>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const ViewListRow& a, const ViewListRow& b) {
    return lstrcmpA(a.texts[0].c_str(), b.texts[0].c_str()) < 0;
  });
}

// Null until OnInitDialog has stored the block and again after WM_DESTROY, so handlers must check
// it.
Block* BlockOf(HWND dialog) { return reinterpret_cast<Block*>(GetWindowLongA(dialog, GWL_USERDATA)); }
HWND List(HWND dialog) { return GetDlgItem(dialog, kList); }

void AddColumns(HWND list, int mode) {
  std::vector<UINT> headers = mode == kWatchGame ? std::vector<UINT>(std::begin(kGameHeaders), std::end(kGameHeaders))
                                                 : std::vector<UINT>{kNickHeader};
  for (std::size_t i = 0; i < headers.size(); ++i) {
    // A copy, because pszText takes a writable pointer.
    std::string text = qvlString(headers[i]);
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.cx = kColumnWidth;
    column.pszText = text.data();
    column.iSubItem = static_cast<int>(i);
    SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
  }
}

void AlignAllColumns(HWND list, int columns) {
  // The table has one record more than there are columns; only the real columns get their first
  // word set to 1.
  std::vector<ListColumnRecord> table(static_cast<std::size_t>(columns) + 1);
  for (int i = 0; i < columns; ++i) table[static_cast<std::size_t>(i)].words[0] = 1;
  GetColumnsInfo(list, table.data());
  AlignColumns(list, table.data(), columns);
}

void AddRows(HWND list, const std::vector<ViewListRow>& rows) {
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::string first = rows[r].texts[0];
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = static_cast<int>(r);
    item.pszText = first.data();
    // The item carries its row's index, so OnAction finds the right row even where item and row
    // numbers differ.
    item.lParam = static_cast<LPARAM>(r);
    // The other texts go to the index the control answers, which need not be the one asked for.
    const int index = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    for (std::size_t c = 1; c < rows[r].texts.size(); ++c) {
      std::string text = rows[r].texts[c];
      LVITEMA sub{};
      sub.iSubItem = static_cast<int>(c);
      sub.pszText = text.data();
      SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&sub));
    }
  }
}

// Shows one of two layouts: action and cancel side by side, or close alone in the middle.
void SetButtons(HWND dialog, int mode) {
  const bool action = kModes[mode].action != 0;
  Wyndle::ShowWindow(GetDlgItem(dialog, kAction), action ? SW_SHOW : SW_HIDE);
  Wyndle::ShowWindow(GetDlgItem(dialog, kCancel), action ? SW_SHOW : SW_HIDE);
  Wyndle::ShowWindow(GetDlgItem(dialog, kClose), action ? SW_HIDE : SW_SHOW);
  if (action) {
    SetDlgItemTextA(dialog, kAction, qvlString(kModes[mode].action));
    CenterTwoButtons(dialog, kAction, kCancel);
    return;
  }
  // Of the modes without an action, kMyViewers keeps the caption the template gives its close
  // button.
  if (mode == kMyBuddies || mode == kBuddiesOnline) SetDlgItemTextA(dialog, kClose, qvlString(kCloseText));
  CenterItemHorizontally(dialog, kClose);
}

BOOL OnInitDialog(HWND dialog, int mode) {
  // Ends before a block exists and before the mode is used as an index into kModes. WM_DESTROY
  // then deletes a null pointer, which does nothing.
  if (mode < 0 || mode >= kModeCount) {
    EndDialog(dialog, 0);
    return FALSE;
  }
  auto block = std::make_unique<Block>();
  block->mode = mode;
  block->rows = vldRows(mode);
  const HWND list = List(dialog);
  // Lets the user drag columns into another order; OnNotify realigns them when a drag ends.
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_HEADERDRAGDROP, LVS_EX_HEADERDRAGDROP);
  AddColumns(list, mode);
  AlignAllColumns(list, mode == kWatchGame ? 6 : 1);
  SetWindowTextA(dialog, qvlString(kModes[mode].title));
  SetButtons(dialog, mode);
  AddRows(list, block->rows);
  // From here the window owns the block. It is stored last, so notices the list sends while it is
  // being filled find none and are ignored.
  SetWindowLongA(dialog, GWL_USERDATA, reinterpret_cast<LONG_PTR>(block.release()));
  return TRUE;
}

void OnAction(HWND dialog) {
  Block* block = BlockOf(dialog);
  // Without a selection the button does nothing and the dialog stays open.
  if (block == nullptr || block->selected < 0) return;
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = block->selected;
  if (SendMessageA(List(dialog), LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) == 0) return;
  const std::size_t row = static_cast<std::size_t>(item.lParam);
  if (row >= block->rows.size()) return;
  // The chore runs before EndDialog, while the block that holds the row still exists.
  vldAct(block->mode, block->rows[row]);
  EndDialog(dialog, 1);
}

void OnNotify(HWND dialog, const NMHDR& header, LPARAM lParam) {
  Block* block = BlockOf(dialog);
  if (block == nullptr) return;
  // Tested before the control id, because this notice comes from the list's header control and not
  // from the list itself.
  if (header.code == HDN_ENDDRAG) {
    AlignAllColumns(List(dialog), block->mode == kWatchGame ? 6 : 1);
    return;
  }
  if (header.idFrom != static_cast<UINT_PTR>(kList)) return;
  if (header.code != NM_CLICK && header.code != LVN_ITEMACTIVATE) return;
  // The cast holds only for the two codes let through above, whose notices carry an
  // NMITEMACTIVATE.
  const int item = reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem;
  // A click beside the items reports -1, and the earlier selection is kept.
  if (item < 0) return;
  block->selected = item;
  if (header.code == LVN_ITEMACTIVATE) OnAction(dialog);
}

}  // namespace

// Picks the source by mode: the games, the ignore list, the buddy list or the filtered users. The
// two lists are read directly, so their rows include players who are not in the session. An
// unknown mode gives no rows.
std::vector<ViewListRow> vldRows(int mode) {
  std::vector<ViewListRow> rows;
  const QVLDATA* data = Data();
  if (mode == kWatchGame) {
    AddGames(rows, OtherUsers());
  } else if (mode == kIgnoredPlayers) {
    qvlilEnum(data->ignoreList, &CollectNick, &rows);
  } else if (mode == kRemoveBuddy || mode == kMyBuddies) {
    qvlblEnum(data->buddyList, &CollectNick, &rows);
  } else {
    for (const _USERDATA* user : OtherUsers()) {
      if (Listed(*user, mode)) rows.push_back(ViewListRow{{user->info.nick.data()}, {}});
    }
  }
  for (ViewListRow& row : rows) {
    // Cuts the first text to 15 characters, which leaves room for a terminating null in 16. The
    // chores use this text as the nick, except watching a game, which takes the uncut name from
    // the row's game state.
    if (row.texts[0].size() >= kNickChars) row.texts[0].resize(kNickChars - 1);
  }
  Order(rows);
  return rows;
}

UINT vldTitle(int mode) { return mode >= 0 && mode < kModeCount ? kModes[mode].title : 0; }

UINT vldActionText(int mode) { return mode >= 0 && mode < kModeCount ? kModes[mode].action : 0; }

bool vldAct(int mode, const ViewListRow& row) {
  const char* nick = row.texts.empty() ? "" : row.texts[0].c_str();
  switch (mode) {
    case kWatchGame: inetroom_OnViewGame(row.game.white.data()); break;
    case kMemberStatistics: qvlmpSendNetUserDataReq(nick); break;
    case kIgnorePlayer:
    // One toggle serves both modes: the first lists only players not marked as ignored, the second
    // only those on the ignore list. It also works for a nick that is not in the session, as the
    // ignore list changes even then.
    case kIgnoredPlayers: qvlulChangeUserIgnored(nick); break;
    case kAddBuddy: qvlblAdd(Data()->buddyList, nick); break;
    case kRemoveBuddy: qvlblDelete(Data()->buddyList, nick); break;
    default: break;
  }
  return true;
}

int vldDoDlg(HWND parent, HINSTANCE instance, int mode) {
  // An online game's clocks run on both copies: they are never paused here.
  return static_cast<int>(qvDialogBoxParam(instance, kTemplate, parent, &vldDlgProc, mode, 0));
}

INT_PTR CALLBACK vldDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // The mode that vldDoDlg passed in arrives as lParam.
    case WM_INITDIALOG: return OnInitDialog(window, static_cast<int>(lParam));
    case WM_COMMAND:
      if (LOWORD(wParam) == kAction) OnAction(window);
      if (LOWORD(wParam) == kCancel || LOWORD(wParam) == kClose) EndDialog(window, 0);
      return TRUE;
    case WM_NOTIFY:
      if (lParam != 0) OnNotify(window, *reinterpret_cast<const NMHDR*>(lParam), lParam);
      return TRUE;
    case WM_DRAWITEM: return TRUE;
    case WM_DESTROY:
      delete BlockOf(window);
      // Cleared so that messages arriving after the delete find no block.
      SetWindowLongA(window, GWL_USERDATA, 0);
      return FALSE;
    case kWindowClassQuery: return kMovableModal;
    default: return FALSE;
  }
}
