// The display manager. So far only what the keyboard and mouse services
// ask of it: the display under a point.
#pragma once

#include "CDisplayRef.h"

class CDisplayManager {
 public:
  // The first active screen device whose rectangle holds the global point;
  // an empty reference when none does.
  static CDisplayRef GetDeviceForPoint(const Point& point);
};
