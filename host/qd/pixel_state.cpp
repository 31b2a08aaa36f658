// Pixel locks and port-bits locks.
#include "QDOffscreen.h"
#include "qd_port.h"

bool LockPixels(PixMapHandle pixMap) {
  OpaqueGrafPtr* port = qd::PortOfPixMap(pixMap);
  if (port == nullptr || port->pixMap.baseAddr == nullptr) return false;
  // The lock is a flag and not a count: after two calls, a single UnlockPixels releases it.
  port->pixelsState |= pixelsLocked;
  return true;
}

void UnlockPixels(PixMapHandle pixMap) {
  if (OpaqueGrafPtr* port = qd::PortOfPixMap(pixMap)) port->pixelsState &= ~pixelsLocked;
}

GWorldFlags GetPixelsState(PixMapHandle pixMap) {
  const OpaqueGrafPtr* port = qd::PortOfPixMap(pixMap);
  return port != nullptr ? port->pixelsState : 0;
}

void SetPixelsState(PixMapHandle pixMap, GWorldFlags state) {
  // Replaces both flags at once, so this can also lock or unlock; other bits are dropped.
  if (OpaqueGrafPtr* port = qd::PortOfPixMap(pixMap)) port->pixelsState = state & (pixelsLocked | pixelsPurgeable);
}

OSErr LockPortBits(CGrafPtr port) {
  if (!IsValidPort(port)) return paramErr;
  // Unlike the pixel lock, these locks nest and need one unlock each.
  ++port->portBitsLocks;
  return noErr;
}

OSErr UnlockPortBits(CGrafPtr port) {
  if (!IsValidPort(port)) return paramErr;
  // A surplus unlock stops at 0, where the unsigned count would otherwise wrap, and still reports
  // success.
  if (port->portBitsLocks > 0) --port->portBitsLocks;
  return noErr;
}
