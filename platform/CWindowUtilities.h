// Window operations without an object: the borderless window definition of
// the Win32 emulation's windows, fades, frame widths, windows by class and
// the screen area a window's content may use.
#pragma once

#include <vector>

#include "CGGeometry.h"
#include "MacWindows.h"

class CWindowUtilities {
 public:
  static const WindowDefSpec* GetBorderlessWDEFSpec() { return &mBorderlessWDEFSpec; }
  // Structure, content and opaque regions are the port's bounds; every
  // click is in the content.
  static long BorderlessWDEF(short variant, OpaqueWindowPtr* window, short message, long parameter);
  // Moves the window's transparency from one value to the other in twenty
  // steps over the time, blocking meanwhile.
  static void FadeWindow(OpaqueWindowPtr* window, double seconds, float fromAlpha, float toAlpha);
  // The frame widths: content minus structure edges (bottom and right the
  // other way round), all positive for a framed window.
  static Rect GetStructureContentGap(OpaqueWindowPtr* window);
  // Front to back.
  static std::vector<OpaqueWindowPtr*> GetWindowsOfClass(unsigned long windowClass, bool visibleOnly);
  // Where the window's content may lie: its screen's available area, less
  // floating windows along the left and right edges, inset by 3.
  static CGRect GetAvailableWindowBounds(OpaqueWindowPtr* window);

  static const WindowDefSpec mBorderlessWDEFSpec;
};
