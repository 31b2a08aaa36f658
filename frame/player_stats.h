// The player statistics window: one player's description (editable only
// for the logged-in user) and his rated games by time class, with the list
// of his rated opponents. Modeless as tool window 15 for the current user,
// or modal for one named user. It also keeps the player's stored online
// games for the online room's commands.
#pragma once

#include <cstddef>
#include <cstdint>

#include "WinTypes.h"
#include "user_profile.h"

// The stored online games of a player: a count and ten slots of 124 bytes,
// each with the game's identifier at byte 48 and the players' names at
// bytes 76 and 92.
inline constexpr int kLiveGameSlots = 10;
inline constexpr std::size_t kLiveGameIdSize = 16;
struct PlayerLiveGames {
  std::int32_t count;
  std::uint8_t slots[kLiveGameSlots][124];
};
static_assert(sizeof(PlayerLiveGames) == 1244, "the online room hands over 1,244 bytes");

// With a name: that user's profile shown modally over the parent (1 when
// there is no such user); without: the modeless window made and registered
// (hidden). 0, or the system's error when the window cannot be made.
int PlayerStatsDlgCreate(HWND parent, HINSTANCE instance, const char* userName);
int PlayerStatsDlgDestroy();
// Selects the tab header (-1: none) and shows or hides the modeless window.
void PlayerStatsDlgShow(int show, int tab);
// The modeless window shows the profile (the opponents button enabled).
void PlayerStatsDlgUpdate(const _USER_PROFILE* profile);
// The modeless window shows another user's profile, without the opponents
// button (an online user's opponents are not known here).
void PlayerStatsDlgShowOtherUser(const _USER_PROFILE& profile);
void PlayerStatsDlgUpdateLiveGames(const PlayerLiveGames* games, const char* userName);
// Clears the slot of the live game with that 16-byte identifier.
void PlayerStatsDlgDeleteLiveGame(const std::uint8_t* gameId);

// For tests: the window shown now (modal or modeless), its pages (0 info,
// 1 rated games), the opponents list when open, the stored live games.
HWND playerStatsWindow();
HWND playerStatsPage(int index);
HWND playerStatsOpponentsDialog();
const PlayerLiveGames* playerStatsLiveGames();
