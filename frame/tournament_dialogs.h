// The tournament's two modal windows: the game list (the pairings not
// played yet, drawn in the chess font; play the chosen game, let the
// computers play theirs one after another, or close) and the announcement
// of the next game, which starts it when its five-second count runs out.
#pragma once

#include <string>

#include "WinTypes.h"

// Control ids of the game list and of the announcement.
namespace tournlist {
inline constexpr int kAutomaticPlay = 501;
inline constexpr int kClose = 502;
inline constexpr int kGames = 503;
inline constexpr int kPlay = 573;
}  // namespace tournlist
namespace tournannounce {
inline constexpr int kPairing = 519;
inline constexpr int kCount = 520;
inline constexpr int kCancel = 521;
// The timer of the count: one tick a second.
inline constexpr UINT_PTR kTimer = 4353;
inline constexpr UINT kTickMilliseconds = 1000;
}  // namespace tournannounce

INT_PTR CALLBACK TournListDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK TournAnnounceGameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the game list ("TournList") over the tournament room's tournament:
// 1 when a game was chosen (GameOffset at its slot) or automatic play was
// asked for, 0 when the list was closed.
int tournRunGameListDialog();
// Runs the announcement ("ANNOUNCE") of White against Black: 1 when the
// count ran out (start the game), 0 when cancelled.
int tournRunAnnouncementDialog(const std::string& white, const std::string& black, bool resume);
