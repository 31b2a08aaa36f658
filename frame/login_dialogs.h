// The login dialog (template 105: the users, the lobby's puzzle board, log
// in, new user, delete, statistics, show the answer, quit or close), the
// create-user dialog (109) and the rating advice dialog (287), each a
// modal dialog of the main module.
#pragma once

#include "WinTypes.h"

namespace logindlg {
inline constexpr int kTemplate = 105;
inline constexpr int kUsers = 1009;
inline constexpr int kLogIn = 1014;
inline constexpr int kNewUser = 1003;
inline constexpr int kDelete = 1008;
inline constexpr int kStatistics = 1016;
inline constexpr int kShowAnswer = 1015;
inline constexpr int kQuit = 1639;
inline constexpr int kClose = 1002;
inline constexpr int kPuzzleText = 2205;
// Where the puzzle board stands in the dialog, in pixels.
inline constexpr int kBoardX = 20;
inline constexpr int kBoardY = 30;
}  // namespace logindlg

namespace createdlg {
inline constexpr int kTemplate = 109;
inline constexpr int kName = 1015;
inline constexpr int kText = 1001;
inline constexpr int kRating = 2199;
inline constexpr int kLogInAtOnce = 1000;
inline constexpr int kCreate = 1010;
inline constexpr int kAdvice = 5242;
}  // namespace createdlg

namespace advicedlg {
inline constexpr int kTemplate = 287;
inline constexpr int kAgeGroups = 480;
inline constexpr int kRating = 2199;
inline constexpr int kBeginner = 20205;  // level 1: base - 300
inline constexpr int kNone = 20210;      // level 0: the base
inline constexpr int kSome = 20215;      // level 2: base - 100
inline constexpr int kClub = 20220;      // level 3: the base
inline constexpr int kOwnRating = 20225; // level 4: the typed rating
}  // namespace advicedlg

// The open login and create-user dialogs, null when none.
extern HWND g_hLoginWnd;
extern HWND g_hCreateWnd;

// Runs the login dialog: 1 after a login, 1639 when the player quits, 1002
// when closed.
int loginDialog(HWND owner);
INT_PTR CALLBACK loginProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK createUserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ratingAdviceProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Log in, delete and statistics work only with names in the list.
void EnableLobbyButtons(HWND dialog);

// The rating advice's result for an age group (0-4), the checked radio
// button and the typed rating: rating + level x 0x10000 + age x 0x1000000.
int ratingAdviceResult(int ageGroup, int radio, int typedRating);
// The welcome string after creation for the advice's level and age group.
unsigned welcomeString(int level, int ageGroup, int rating);
