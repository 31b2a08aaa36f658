// The user list window: the internet room's resizable modeless tool window
// (managed id 18) with three pages on a tab control — the players, the
// games in progress and the posted challenges — each a sortable list view
// that follows the user list's notices, with a count of each under the
// tabs. It tells the user when a buddy logs in, and its rows' context
// menus reach the players' commands. Closing only hides it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "online_records.h"
#include "WinTypes.h"

namespace userlistdlg {
inline constexpr int kTemplate = 150;
inline constexpr int kPageTemplates[3] = {151, 152, 153};
inline constexpr int kLists[3] = {4010, 4012, 4014};
inline constexpr int kCounts[3] = {4011, 4013, 4015};
inline constexpr int kTab = 4030;
inline constexpr int kHidden = 4004;
inline constexpr int kManagedId = 18;
inline constexpr UINT kMenuItem = 40055;
enum Page { kPlayersPage = 0, kGamesPage = 1, kChallengesPage = 2 };
}  // namespace userlistdlg

// The rows of the pages (item data of their list views).
struct PlayerRow {
  char nick[32];
  uint32_t notMember;
  int32_t state;
  int32_t ratings[3];
};
struct GameRow {
  char white[32];
  char black[32];
  int32_t blackRating;
  int32_t whiteRating;
  uint32_t flags;
  uint32_t firstTime;
  GuidBytes game;
};
struct ChallengeRow {
  char nick[32];
  uint32_t rating;
  uint32_t flags;
  uint32_t firstTime;
  uint32_t colour;
  uint32_t minimum;
  uint32_t rated;
};
static_assert(sizeof(PlayerRow) == 52 && sizeof(GameRow) == 96 && sizeof(ChallengeRow) == 56);

// A page's sort order.
struct PageBlock {
  int column = 0;
  int ascending = 1;
};

HWND qvlulDlg_Create(HWND parent, HINSTANCE instance);
void qvlulDlg_Destroy(HWND window);
INT_PTR CALLBACK qvlulDlg_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int CALLBACK qvlulDlg_PListSort(LPARAM a, LPARAM b, LPARAM page);
int CALLBACK qvlulDlg_GListSort(LPARAM a, LPARAM b, LPARAM page);
int CALLBACK qvlulDlg_CListSort(LPARAM a, LPARAM b, LPARAM page);

// What a page shows (for tests): each row's texts, and whether it is
// marked (drawn grey).
struct ShownRow {
  std::vector<std::string> texts;
  bool marked = false;
};
std::vector<ShownRow> qvlulDlg_Rows(HWND window, int page);
// The page's list view and its sort block.
HWND qvlulDlg_List(HWND window, int page);
const PageBlock* qvlulDlg_Sort(HWND window, int page);
// Sorts the page by the column, as a click on its header does.
void qvlulDlg_SortBy(HWND window, int page, int column);
// The context menu's items of a page's row (as a right click builds it).
std::vector<struct PlayerMenuItem> qvlulDlg_MenuItems(HWND window, int page, int row);
