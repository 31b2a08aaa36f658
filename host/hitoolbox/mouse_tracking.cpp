// Mouse tracking: waiting for the next mouse event while a button is held.
#include "window_system_internal.h"

namespace {

// Waits for the next mouse up, drag or move and reports the mouse's place in a port's coordinates.
// The last global position is kept between calls: NoteMouseLocation and received events set it,
// and it is the answer when a wait ends without an event. Conversion to the port comes last, so
// the kept position stays global.
Point gLastMouse{0, 0};  // global, as the last mouse event left it

Point Rounded(HIPoint point) {
  // Rounds halves away from zero, where the cast alone would cut towards it: 10.5 becomes 11 and
  // -2.5 becomes -3. A Point takes its vertical value first.
  return Point{static_cast<int16_t>(point.y < 0 ? point.y - 0.5f : point.y + 0.5f),
               static_cast<int16_t>(point.x < 0 ? point.x - 0.5f : point.x + 0.5f)};
}

Point ToPort(CGrafPtr port, Point global) {
  if (port == nullptr || !IsValidPort(port)) return global;
  // GlobalToLocal works on the current port, so the port is switched for this one call and the
  // caller's is then put back.
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(port);
  GlobalToLocal(&global);
  SetPort(saved);
  return global;
}

MouseTrackingResult ResultOf(std::uint32_t kind) {
  switch (kind) {
    case kEventMouseUp: return kMouseTrackingMouseUp;
    case kEventMouseDragged: return kMouseTrackingMouseDragged;
    default: return kMouseTrackingMouseMoved;
  }
}

}  // namespace

namespace wshost {

void NoteMouseLocation(HIPoint global) { gLastMouse = Rounded(global); }

}  // namespace wshost

OSStatus TrackMouseLocationWithOptions(CGrafPtr port, std::uint32_t, EventTimeout timeout, Point* outPoint,
                                       std::uint32_t* outModifiers, MouseTrackingResult* outResult) {
  static const EventTypeSpec kMouseEvents[] = {
      {kEventClassMouse, kEventMouseUp}, {kEventClassMouse, kEventMouseDragged}, {kEventClassMouse, kEventMouseMoved}};
  EventRef event = nullptr;
  const OSStatus status = ReceiveNextEvent(3, kMouseEvents, timeout, true, &event);
  MouseTrackingResult result = kMouseTrackingTimedOut;
  // This value stands when no event comes or the event carries no modifiers.
  std::uint32_t modifiers = GetCurrentKeyModifiers();
  if (status == noErr) {
    HIPoint location{};
    if (GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof location, nullptr, &location) ==
        noErr) {
      gLastMouse = Rounded(location);
    }
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
    result = ResultOf(GetEventKind(event));
    // ReceiveNextEvent was told to take the event off the queue, so the reference is released
    // here.
    ReleaseEvent(event);
  } else if (status != eventLoopTimedOutErr) {
    result = kMouseTrackingUserCancelled;
  }
  if (outPoint != nullptr) *outPoint = ToPort(port, gLastMouse);
  if (outModifiers != nullptr) *outModifiers = modifiers;
  if (outResult != nullptr) *outResult = result;
  // A timeout is no error to the caller; outResult alone tells of it. Other failures keep their
  // status.
  return status == eventLoopTimedOutErr ? OSStatus{noErr} : status;
}

OSStatus TrackMouseLocation(CGrafPtr port, Point* outPoint, MouseTrackingResult* outResult) {
  return TrackMouseLocationWithOptions(port, 0, kEventDurationForever, outPoint, nullptr, outResult);
}
