// Tests that drag whole games answer the promotion question themselves, with
// the kind the next move asks for, in place of the promotion dialog.
#pragma once

#include "board_window.h"

namespace promotionanswers {

inline int& NextAnswer() {
  static int answer = 5;
  return answer;
}

inline int AnswerPromotion(HINSTANCE, HWND) { return NextAnswer(); }

// The kind the next promotion takes (the dialog's answer: 1 queen, 2 rook,
// 3 bishop, 4 knight, 5 none asked).
inline void AnswerPromotionsWith(int kind) {
  NextAnswer() = kind;
  setPromotionChooser(&AnswerPromotion);
}

// The promotion dialog asks again.
inline void AskThroughTheDialog() { setPromotionChooser(nullptr); }

}  // namespace promotionanswers
