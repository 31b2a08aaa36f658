// The context menus that the chat window and the user list window offer on
// a player, a game or a posted challenge, and the commands of their items:
// a player's statistics, a challenge, answering his posted challenge,
// watching his game, ignoring him, making him a buddy. A menu is built as
// a list of items (tested as such) and shown at the pointer; its command
// comes back to the window as WM_COMMAND.
#pragma once

#include <string>
#include <vector>

#include "online_client.h"

namespace playermenu {
inline constexpr UINT kTitle = 40;  // the inert first item
inline constexpr UINT kInformation = 30000;
inline constexpr UINT kChallenge = 30002;
inline constexpr UINT kIgnore = 30003;
inline constexpr UINT kAddBuddy = 30004;
inline constexpr UINT kRemoveBuddy = 30005;
inline constexpr UINT kAcceptPost = 30010;
inline constexpr UINT kWatch = 30012;
inline constexpr UINT kWhiteInformation = 30013;
inline constexpr UINT kBlackInformation = 30014;
// The games page's buddy items of black: each item acts on the player it
// names.
inline constexpr UINT kAddBlackBuddy = 30104;
inline constexpr UINT kRemoveBlackBuddy = 30105;
// The statistics window's item of the online menu.
inline constexpr UINT kStatisticsMenuItem = 40038;
}  // namespace playermenu

struct PlayerMenuItem {
  UINT id;
  std::string text;
  bool operator==(const PlayerMenuItem&) const = default;
};

// The items of a player's menu (without the title); `offerWatch` adds the
// watch item for a playing user (the user list's players page).
std::vector<PlayerMenuItem> qvlPlayerMenuItems(const char* nick, bool offerWatch);
// The games page's items for the game of white and black.
std::vector<PlayerMenuItem> qvlGameMenuItems(const char* white, const char* black);
// The challenges page's items for the poster's challenge.
std::vector<PlayerMenuItem> qvlChallengeMenuItems(const char* nick);
// Whether my rating in the challenge's class lies in its range.
bool qvlRatingInRange(const _CHALLSTATE& challenge);
// Shows the menu (the title, a separator, the items) at the screen point,
// owned by the window, unless there are no items.
void qvlShowPlayerMenu(HWND owner, POINT at, const std::vector<PlayerMenuItem>& items);
// Runs the command on the nick; false for a command not of these menus.
bool qvlRunPlayerCommand(UINT id, const char* nick);
