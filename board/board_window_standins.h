// Stand-ins for what the board window calls in parts that are not built
// yet; each goes when its owner lands. Owners: the promotion dialog
// (DoPromotionDlg), the game room, classroom and kids room (their set-up
// modes).
#pragma once

#include "WinTypes.h"


// The promotion dialog: answers the kind a test chose with
// standinPromotionAnswer (5, no choice, by default) and counts the call.
int DoPromotionDlg(HINSTANCE module, HWND parent);
void standinPromotionAnswer(int kind);
int standinPromotionCalls();
// No room is in its set-up mode.
bool practiceRoomInSetupMode();
bool classInSetupMode();
bool kidsInSetupMode();
