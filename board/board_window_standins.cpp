#include "board_window_standins.h"

namespace {

int gPromotionAnswer = 5;
int gPromotionCalls = 0;
int gWholeSet[2] = {-2, -2};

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

int selectSetChangeWholeSet(_ROOM*, int boardSet, int pieceSet) {
  gWholeSet[0] = boardSet;
  gWholeSet[1] = pieceSet;
  return 1;
}

void standinLastWholeSet(int* boardSet, int* pieceSet) {
  if (boardSet != nullptr) *boardSet = gWholeSet[0];
  if (pieceSet != nullptr) *pieceSet = gWholeSet[1];
}
