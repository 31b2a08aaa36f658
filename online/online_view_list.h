// The view-list dialog: one modal list for nine chores of the internet
// room's menu: pick a game in progress to watch, a member for his
// statistics, a player to ignore or to make a buddy, an ignored player or
// a buddy to let go; or just look at my game's viewers, my buddies or the
// buddies online. The action button does the chore for the selected row.
#pragma once

#include <string>
#include <vector>

#include "WinTypes.h"
#include "online_records.h"

namespace viewlistdlg {
inline constexpr const char* kTemplate = "IDD_VIEWLIST";
inline constexpr int kList = 4061;
inline constexpr int kAction = 4062;
inline constexpr int kCancel = 2;
inline constexpr int kClose = 4063;
inline constexpr int kModeCount = 9;
enum Mode : int {
  kWatchGame = 0,
  kMemberStatistics = 1,
  kIgnorePlayer = 2,
  kIgnoredPlayers = 3,
  kMyViewers = 4,
  kAddBuddy = 5,
  kRemoveBuddy = 6,
  kMyBuddies = 7,
  kBuddiesOnline = 8,
};
}  // namespace viewlistdlg

// One row of the list: its texts, and for a game its game state.
struct ViewListRow {
  std::vector<std::string> texts;
  _GAMESTATE game{};
};
// The rows of a mode, in the list's order, from the user list and the two
// lists as they are now.
std::vector<ViewListRow> vldRows(int mode);
// The mode's title and action button texts (string ids; 0: no action).
UINT vldTitle(int mode);
UINT vldActionText(int mode);
// Does the mode's chore for the row: true when the dialog then ends with 1.
bool vldAct(int mode, const ViewListRow& row);

// Runs the dialog: 1 after an action, 0 after cancel or close.
int vldDoDlg(HWND parent, HINSTANCE instance, int mode);
INT_PTR CALLBACK vldDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
