// QuickDraw offscreen states: whether a pixel map's pixels are locked, and
// the port-bits locks. Pixels here never move or get purged, so a lock only
// records the state that callers ask about; a pixel map is the one of a
// live port (GetGWorldPixMap, GetPortPixMap).
#pragma once

#include "QuickDraw.h"

using GWorldFlags = uint32_t;

enum : GWorldFlags {
  pixelsPurgeable = 1u << 6,
  pixelsLocked = 1u << 7,
};

// True when the pixels are there to draw (false for a pixel map of no live
// port or one without pixels); the pixels are then locked.
bool LockPixels(PixMapHandle pixMap);
void UnlockPixels(PixMapHandle pixMap);
// pixelsLocked while locked; 0 for a pixel map of no live port.
GWorldFlags GetPixelsState(PixMapHandle pixMap);
void SetPixelsState(PixMapHandle pixMap, GWorldFlags state);
// The port's pixels stay where they are while it is locked; paramErr for a
// port that is not live.
OSErr LockPortBits(CGrafPtr port);
OSErr UnlockPortBits(CGrafPtr port);
