#include "board_window_standins.h"

namespace {

int gPromotionAnswer = 5;
int gPromotionCalls = 0;

}  // namespace

int DoPromotionDlg(HINSTANCE, HWND) {
  ++gPromotionCalls;
  return gPromotionAnswer;
}

void standinPromotionAnswer(int kind) { gPromotionAnswer = kind; }
int standinPromotionCalls() { return gPromotionCalls; }
bool practiceRoomInSetupMode() { return false; }
bool classInSetupMode() { return false; }
bool kidsInSetupMode() { return false; }
