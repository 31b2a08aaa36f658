// A notation window's measurements as its fonts and controls give them,
// for the layout's tests and benchmark: names 60 wide, ratings 40, clocks
// 90 by 30, time controls 70, marks 12, pictures 80 by 96, buttons 30 by
// 20, rows 16 high; thresholds computed.
#pragma once

#include <cstdio>

#include "notation_window.h"

namespace notationtest {

inline MLPCTRL Text(const char* text, int width, int height) {
  MLPCTRL control{};
  std::snprintf(control.text, sizeof control.text, "%s", text);
  control.width = width;
  control.height = height;
  return control;
}

inline tagMLDLGDATA Measured(bool clocksOn = true) {
  tagMLDLGDATA data{};
  for (MLPPLAYER* panel : {&data.white, &data.black}) {
    panel->name = Text("Joueur", 60, 16);
    panel->rating = Text("(1500)", 40, 16);
    panel->clock = Text("05:00", 90, 30);
    panel->timeControl = Text("5 min", 70, 16);
    panel->pictureWidth = 80;
    panel->pictureHeight = 96;
    panel->markWidth = panel->markHeight = 12;
  }
  data.clocksOff = clocksOn ? 0 : 1;
  data.buttonWidth = 30;
  data.buttonHeight = 20;
  data.itemHeight = 16;
  data.numberWidth = 30;
  data.moveWidth = data.initialMoveWidth = 40;
  mldComputeThresholds(data);
  return data;
}

}  // namespace notationtest
