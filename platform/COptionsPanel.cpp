/*
 * Hands a hit control's wrapper and current value to CopyFromControls, then reports the event
 * unhandled so that it travels on.
 */
#include "COptionsPanel.h"

COptionsPanel::COptionsPanel(OpaqueWindowPtr* window, const CRect& bounds, const CString& title)
    : CUserPane(window, bounds, 2), mTitle(title) {}

OSStatus COptionsPanel::DoEventControlHit(CCarbonEvent& event) {
  if (CControl* control = GetCControl(event.GetControlRef())) {
    CopyFromControls(control, static_cast<UInt32>(control->GetCurrentValue()));
  }
  return eventNotHandledErr;
}
