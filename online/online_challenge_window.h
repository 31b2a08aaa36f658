// The challenge window: the internet room's modeless tool window (managed
// id 19) in which the user composes a challenge and sends it to one player
// or posts it for everybody. Its controls show the challenge exchange's
// state and act on it; closing only hides it.
#pragma once

#include "WinTypes.h"

namespace challengedlg {
inline constexpr int kTemplate = 155;
inline constexpr int kManagedId = 19;
inline constexpr int kPostMode = 3051;
inline constexpr int kLowestLabel = 3052;
inline constexpr int kLowest = 3053;
inline constexpr int kHighestLabel = 3054;
inline constexpr int kHighest = 3055;
inline constexpr int kAutoPost = 3056;
inline constexpr int kAcceptOther = 3057;
inline constexpr int kPlayerMode = 3058;
inline constexpr int kPlayerLabel = 3059;
inline constexpr int kPlayers = 3060;
inline constexpr int kWinLabel = 3062;
inline constexpr int kWin = 3063;
inline constexpr int kLoss = 3064;
inline constexpr int kDraw = 3065;
inline constexpr int kColour = 3067;
inline constexpr int kRated = 3068;
inline constexpr int kFlagFall = 3069;
inline constexpr int kTakebacks = 3070;
inline constexpr int kViewers = 3071;
inline constexpr int kFirstLabel = 3072;
inline constexpr int kFirst = 3073;
inline constexpr int kSecondLabel = 3074;
inline constexpr int kSecond = 3075;
inline constexpr int kMinutesPerGame = 3076;
inline constexpr int kMovesInMinutes = 3077;
inline constexpr int kFischer = 3078;
inline constexpr int kNoTimeLimit = 3080;
inline constexpr int kIgnoreAll = 3081;
inline constexpr int kSend = 3082;
inline constexpr int kWithdraw = 3083;
inline constexpr int kClose = 3084;
inline constexpr int kLossLabel = 3086;
inline constexpr int kDrawLabel = 3087;
inline constexpr int kPreviewLabel = 3088;
// The online menu item checked while the window shows.
inline constexpr UINT kMenuItem = 40047;
}  // namespace challengedlg

// Creates the window (hidden unless the layout shows it); null on failure.
HWND qvlcdCreate(HWND parent, HINSTANCE instance);
void qvlcdDestroy(HWND window);
void qvlcdShow(HWND window, bool show);
// The ignore-all and accept-other options (1 or 0); 0 when a pointer is
// null, else 1.
int qvlcdGetIgnoringChallenges(HWND window, int* ignoreAll, int* acceptOther);
INT_PTR CALLBACK qvlcdDlg_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
