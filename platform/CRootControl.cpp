/*
 * Attaches to the window's root control and, without compositing, registers for the draw event so
 * that it can erase the background itself.
 */
#include "CRootControl.h"

#include "MacWindows.h"
#include "StSaveQD.h"

CRootControl::CRootControl(OpaqueWindowPtr* window) {
  WindowAttributes attributes = 0;
  GetWindowAttributes(window, &attributes);
  mCompositing = (attributes & kWindowCompositingAttribute) != 0;
  ControlRef root = nullptr;
  // An error here means that the window has no root control yet, so one is made.
  if (GetRootControl(window, &root) != noErr) CreateRootControl(window, &root);
  if (root != nullptr) SetControlRef(root);
  SetWindowRef(window);
  SetLayoutOptions(0, 27, CRect());
  if (!mCompositing) AddEvent(kEventClassControl, kEventControlDraw);
}

CRect CRootControl::GetControlBounds() const {
  // Window bounds come in screen coordinates; only the size survives the move.
  Rect content{};
  GetWindowBounds(mWindow, kWindowContentRgn, &content);
  CRect bounds(content);
  bounds.OffsetTo(0, 0);
  return bounds;
}

void CRootControl::SetControlBounds(const CRect& bounds) { InvalWindowRect(mWindow, &bounds); }

OSStatus CRootControl::DoEventControlDraw(CCarbonEvent&) {
  if (mCompositing) return eventNotHandledErr;
  StSaveQDPort savePort(mWindow);
  const CRect bounds = GetControlBounds();
  EraseRect(&bounds);
  return noErr;
}
