// A slider that broadcasts the start of a drag ("slst"), each step of it
// ("slch") and its end ("slco"), each with the slider as parameter.
#pragma once

#include "CControl.h"
#include "CMsgBroadcaster.h"

constexpr unsigned long kSliderStartMessage = 0x736C7374;    // "slst"
constexpr unsigned long kSliderChangedMessage = 0x736C6368;  // "slch"
constexpr unsigned long kSliderCompleteMessage = 0x736C636F;  // "slco"

class CSlider : public CControl, public CMsgBroadcaster {
 public:
  CSlider(OpaqueWindowPtr* window, const CRect& bounds, SInt32 value, SInt32 minimum, SInt32 maximum,
          UInt16 orientation, UInt16 numTickMarks);
  explicit CSlider(OpaqueHIObjectRef* object);

  // "slst", the standard tracking, "slco"; the tracking's status.
  OSStatus DoEventControlTrack(CCarbonEvent& event) override;

 private:
  static void LiveAction(OpaqueControlRef* control, ControlPartCode part);
};
