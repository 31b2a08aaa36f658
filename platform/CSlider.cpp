/*
 * Turns the control's tracking event and its action callback into broadcasts, so that listeners
 * hear of a drag without handling control events.
 */
#include "CSlider.h"

#include "Controls.h"

CSlider::CSlider(OpaqueWindowPtr* window, const CRect& bounds, SInt32 value, SInt32 minimum, SInt32 maximum,
                 UInt16 orientation, UInt16 numTickMarks) {
  static const ControlActionUPP action = NewControlActionUPP(&LiveAction);
  ControlRef control = nullptr;
  CreateSliderControl(window, &bounds, value, minimum, maximum, orientation, numTickMarks, true, action, &control);
  SetControlRef(control);
  AddEvent(kEventClassControl, kEventControlTrack);
}

CSlider::CSlider(OpaqueHIObjectRef* object) : CControl(object) {
  AddEvent(kEventClassControl, kEventControlTrack);
  SetControlAction(GetControlRef(), NewControlActionUPP(&LiveAction));
}

OSStatus CSlider::DoEventControlTrack(CCarbonEvent& event) {
  BroadcastMessage(kSliderStartMessage, this);
  // The standard tracking runs inside this call, so the changes LiveAction reports during it fall
  // between the start and the completion message.
  const OSStatus status = CallNextHandler(event);
  BroadcastMessage(kSliderCompleteMessage, this);
  return status;
}

void CSlider::LiveAction(OpaqueControlRef* control, ControlPartCode) {
  if (GetControlAction(control) != &LiveAction) return;
  // The callback gets only the control; the cast gives null when its wrapper is no CSlider.
  if (auto* slider = dynamic_cast<CSlider*>(GetCControl(control))) {
    slider->BroadcastMessage(kSliderChangedMessage, slider);
  }
}
