// Operations on views without a wrapper of their own: finding or making a
// view's wrapper, layouts, a view's window, delayed redraws and point
// conversion.
#pragma once

#include "CGGeometry.h"
#include "CRect.h"
#include "HIView.h"

class CHIView;

class CHIViewUtilities {
 public:
  // The view's wrapper; with create, one is made when it has none (from the
  // class registry, else a plain CHIView). Null for a null view.
  static CHIView* GetCHIView(OpaqueControlRef* view, bool create);
  // The bounds placed in the area: placement & 7 horizontally (1 left, 2
  // right, 3 both edges, 4 centred), & 0x38 vertically (8 top, 16 bottom,
  // 24 both, 32 centred).
  static CRect CalculateLayout(const CRect& bounds, unsigned long placement, const CRect& area);
  static OpaqueWindowPtr* GetViewWindow(OpaqueControlRef* view);
  // Redraws the view after `delay` seconds, then every `interval` (once when
  // 0); the status of installing the timer.
  static OSStatus SetNeedsDisplayIn(OpaqueControlRef* view, double delay, double interval);
  // From the window's content (port) coordinates to the view's.
  static OSStatus ContentToView(OpaqueControlRef* view, CGPoint& point);
};
