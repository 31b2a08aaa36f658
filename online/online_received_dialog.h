// The received-challenge dialog: another user's challenge on the screen
// (managed id 30) with the offered game, the challenger's rating and the
// rating change it may bring; the user accepts, declines or asks for the
// challenger's statistics. It shows what the received side of the
// exchange keeps; installed, it opens for every challenge shown.
#pragma once

#include "WinTypes.h"

namespace rcvchalldlg {
inline constexpr const char* kTemplate = "IDD_RCVCHALLENGE";
inline constexpr int kManagedId = 30;
inline constexpr int kAccept = 3000;
inline constexpr int kDecline = 3001;
inline constexpr int kStatistics = 3002;
inline constexpr int kNick = 3003;
inline constexpr int kRating = 3004;
inline constexpr int kTimeControl = 3005;
inline constexpr int kFirstValue = 3006;
inline constexpr int kSecondValue = 3007;
inline constexpr int kClass = 3010;
inline constexpr int kRatedArea = 3011;
inline constexpr int kColour = 3012;
inline constexpr int kFlagFall = 3013;
inline constexpr int kTakebacks = 3014;
inline constexpr int kResumption = 3015;
inline constexpr int kRatedResumptionFirst = 3016;
inline constexpr int kRatedResumptionLast = 3019;
inline constexpr int kWin = 3020;
inline constexpr int kLoss = 3021;
inline constexpr int kDraw = 3022;
inline constexpr int kWinLabel = 3023;
inline constexpr int kDrawLabel = 3025;
}  // namespace rcvchalldlg

// From now on received challenges show in the dialog (false: headless).
void qvlscdUseDialog(bool use);
// The dialog on the screen, or null.
HWND qvlscdDialog();
// Whether scripted test play is on (the "autoplay" key of the profile's
// [debug] section): the dialog then answers by itself once it shows.
bool internetRoomAutoPlayOn();
INT_PTR CALLBACK qvlscDlg_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
