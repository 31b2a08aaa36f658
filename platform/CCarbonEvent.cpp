/*
 * Wraps one Carbon event in an object that owns a counted reference to it, and reads, fills, posts
 * or sends that event. Most accessors pair a parameter name with the type code and C++ type that
 * belong together and leave the transfer to Read or Write. Unicode strings and text ranges vary in
 * length, so their getters call GetEventParameter themselves and size a buffer from its answer.
 * Copies share the same event, so a parameter set through one is seen through the others.
 */
#include "CCarbonEvent.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <new>

#include "CGraphicsUtilities.h"

// Takes a reference of its own; the caller keeps its reference and still has to release it.
CCarbonEvent::CCarbonEvent(OpaqueEventRef* event) : mEvent(RetainEvent(event)) {}

CCarbonEvent::CCarbonEvent(const CCarbonEvent& other) : mEvent(RetainEvent(other.mEvent)) {}

CCarbonEvent::CCarbonEvent(unsigned long eventClass, unsigned long eventKind) {
  // CreateEvent hands over a reference that belongs to the caller, so unlike the other
  // constructors this one does not retain. The event is stamped with the current time, and mEvent
  // is null when creation fails.
  if (CreateEvent(nullptr, static_cast<std::uint32_t>(eventClass), static_cast<std::uint32_t>(eventKind),
                  GetCurrentEventTime(), kEventAttributeNone, &mEvent) != noErr) {
    mEvent = nullptr;
  }
}

CCarbonEvent& CCarbonEvent::operator=(const CCarbonEvent& other) {
  if (this != &other) {
    EventRef previous = mEvent;
    // Retaining before releasing means that the count never dips when both objects already share
    // one event.
    mEvent = RetainEvent(other.mEvent);
    ReleaseEvent(previous);
  }
  return *this;
}

CCarbonEvent::~CCarbonEvent() { ReleaseEvent(mEvent); }

double CCarbonEvent::GetTime() const { return GetEventTime(mEvent); }
unsigned long CCarbonEvent::GetClass() const { return GetEventClass(mEvent); }
unsigned long CCarbonEvent::GetKind() const { return GetEventKind(mEvent); }

OSStatus CCarbonEvent::PostToQueue(OpaqueEventQueueRef* queue, short priority) {
  return PostEventToQueue(queue, mEvent, priority);
}

// Sending is synchronous: the target's handlers run before this returns, and the status is the
// outcome of their handling. PostToQueue only places the event in a queue for later.
OSStatus CCarbonEvent::SendToTarget(OpaqueEventTargetRef* target) { return SendEventToEventTarget(mEvent, target); }

OSStatus CCarbonEvent::SendToControl(OpaqueControlRef* control) { return SendToTarget(GetControlEventTarget(control)); }

OSStatus CCarbonEvent::SendToApp() { return SendToTarget(GetApplicationEventTarget()); }

// Sends nothing. The target is stored in the event as the place for a posted event to go, so it
// has to be set before PostToQueue.
OSStatus CCarbonEvent::SetEventTarget(OpaqueEventTargetRef* target) {
  return Write(kEventParamPostTarget, typeEventTargetRef, target);
}

OSStatus CCarbonEvent::SetControlRef(OpaqueControlRef* control) {
  Write(kEventParamDirectObject, typeControlRef, control);
  return noErr;
}

OSStatus CCarbonEvent::GetParameter(unsigned long name, unsigned long type, unsigned long size, void* out) const {
  // Clearing first leaves zeros behind a value that is shorter than size.
  if (out != nullptr) std::memset(out, 0, size);
  const OSStatus status = GetEventParameter(mEvent, static_cast<EventParamName>(name),
                                            static_cast<EventParamType>(type), nullptr, size, nullptr, out);
  // Clearing again discards anything a failed call may have written, so a caller that ignores the
  // status finds zeros and not a partial value.
  if (status != noErr && out != nullptr) std::memset(out, 0, size);
  return status;
}

OSStatus CCarbonEvent::SetParameter(unsigned long name, unsigned long type, unsigned long size, const void* data) {
  return SetEventParameter(mEvent, static_cast<EventParamName>(name), static_cast<EventParamType>(type), size, data);
}

// A Carbon Boolean is one byte, and any value other than zero counts as true.
bool CCarbonEvent::GetParameterBool(unsigned long name) const { return Read<std::uint8_t>(name, typeBoolean) != 0; }

// The parameter is 32 bits wide whatever the width of long, so it is read as exactly four bytes
// and then widened.
unsigned long CCarbonEvent::GetParameterUInt32(unsigned long name) const {
  return Read<std::uint32_t>(name, typeUInt32);
}

long CCarbonEvent::GetParameterSInt32(unsigned long name) const { return Read<std::int32_t>(name, typeSInt32); }

void* CCarbonEvent::GetParameterPointer(unsigned long name) const { return Read<void*>(name, typeUInt32); }

Rect CCarbonEvent::GetParameterQDRect(unsigned long name) const { return Read<Rect>(name, typeQDRectangle); }

CGPoint CCarbonEvent::GetParameterHIPoint(unsigned long name) const { return Read<CGPoint>(name, typeHIPoint); }

CGPoint CCarbonEvent::GetMouseLocation(Point* qd) const {
  const CGPoint location = GetParameterHIPoint(kEventParamMouseLocation);
  // The result is the location in floating-point coordinates. A caller that also wants a QuickDraw
  // point passes qd; null skips the conversion.
  if (qd != nullptr) CGraphicsUtilities::ConvertPoint(location, *qd);
  return location;
}

CGPoint CCarbonEvent::GetMouseDelta() const { return GetParameterHIPoint(kEventParamMouseDelta); }

CGSize CCarbonEvent::GetScrollViewSize() const { return Read<CGSize>(kEventParamViewSize, typeHISize); }

CGSize CCarbonEvent::GetScrollImageSize() const { return Read<CGSize>(kEventParamImageSize, typeHISize); }

unsigned long CCarbonEvent::GetMouseClickCount() const { return GetParameterUInt32(kEventParamClickCount); }

unsigned long CCarbonEvent::GetKeyModifiers() const { return GetParameterUInt32(kEventParamKeyModifiers); }

// This is the virtual key code, which stands for a key on the keyboard and not for the character
// typed; GetKeyChar gives the character.
unsigned long CCarbonEvent::GetKeyCode() const { return GetParameterUInt32(kEventParamKeyCode); }

long CCarbonEvent::GetMouseWheelDelta() const { return GetParameterSInt32(kEventParamMouseWheelDelta); }

unsigned short CCarbonEvent::GetMouseButton() const {
  return Read<EventMouseButton>(kEventParamMouseButton, typeMouseButton);
}

signed char CCarbonEvent::GetKeyChar(CharCaps caps) const {
  // Read as unsigned because tolower and toupper accept only 0 to 255 or EOF. A Mac character code
  // such as 0x8E reaches them as 142, and turns into -114 only in the signed result. How codes
  // above 127 change case depends on the C locale.
  const auto typed = Read<unsigned char>(kEventParamKeyMacCharCodes, typeChar);
  switch (caps) {
    case kCharCapsLower:
      return static_cast<signed char>(std::tolower(typed));
    case kCharCapsUpper:
      return static_cast<signed char>(std::toupper(typed));
    default:
      return static_cast<signed char>(typed);
  }
}

CGContextRef CCarbonEvent::GetCGContext() const {
  return Read<CGContextRef>(kEventParamCGContextRef, typeCGContextRef);
}

// Windows, controls and commands are all read from the direct object parameter, and only the type
// code tells them apart. Which of these three getters has something to return depends on the kind
// of event.
WindowRef CCarbonEvent::GetWindowRef() const { return Read<WindowRef>(kEventParamDirectObject, typeWindowRef); }

ControlRef CCarbonEvent::GetControlRef() const { return Read<ControlRef>(kEventParamDirectObject, typeControlRef); }

HICommandExtended CCarbonEvent::GetHICommand() const {
  return Read<HICommandExtended>(kEventParamDirectObject, typeHICommand);
}

CString CCarbonEvent::GetParameterStringUnicode(unsigned long name) const {
  const auto eventName = static_cast<EventParamName>(name);
  UniChar local[512];  // 1,024 bytes
  unsigned long size = 0;
  // The first try uses the stack and also asks for the real size, which spares short strings a
  // heap allocation. A text of 600 units reports 1,200 bytes, more than the 1,024 available, and
  // is fetched again into a buffer of 600 units.
  OSStatus status = GetEventParameter(mEvent, eventName, typeUnicodeText, nullptr, sizeof local, &size, local);
  if (status == noErr && size <= sizeof local) return CString(local, static_cast<long>(size / sizeof(UniChar)));
  const unsigned long units = size / sizeof(UniChar);
  // The nothrow form turns a failed allocation into an empty string. If the first call failed and
  // left size at 0, the array has no elements but is not null, and the status of the second call
  // decides the result.
  std::unique_ptr<UniChar[]> buffer(new (std::nothrow) UniChar[units]);
  if (buffer == nullptr) return CString();
  status =
      GetEventParameter(mEvent, eventName, typeUnicodeText, nullptr, units * sizeof(UniChar), nullptr, buffer.get());
  return status == noErr ? CString(buffer.get(), static_cast<long>(units)) : CString();
}

CTextRangeArray CCarbonEvent::GetParameterTextRangeArray(unsigned long name) const {
  const auto eventName = static_cast<EventParamName>(name);
  unsigned long size = 0;
  // A TextRangeArray is a count followed by that many ranges, so sizeof cannot give its length.
  // This call passes no buffer and only asks for the size; an absent or empty parameter gives an
  // empty array.
  if (GetEventParameter(mEvent, eventName, typeTextRangeArray, nullptr, 0, &size, nullptr) != noErr || size == 0) {
    return CTextRangeArray();
  }
  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[size]);
  // The null test has to come first, because the second condition passes the buffer on to be
  // filled.
  if (buffer == nullptr ||
      GetEventParameter(mEvent, eventName, typeTextRangeArray, nullptr, size, nullptr, buffer.get()) != noErr) {
    return CTextRangeArray();
  }
  return CTextRangeArray(size, reinterpret_cast<const TextRangeArray*>(buffer.get()));
}

OSStatus CCarbonEvent::SetParameterBool(unsigned long name, bool value) {
  // Written as an explicit one-byte 0 or 1 to match the size of a Carbon Boolean, which
  // GetParameterBool reads back.
  return Write(name, typeBoolean, static_cast<std::uint8_t>(value ? 1 : 0));
}

// Only the low 32 bits are stored. Where long has 64 bits, 0x100000001 is written as 1.
OSStatus CCarbonEvent::SetParameterUInt32(unsigned long name, unsigned long value) {
  return Write(name, typeUInt32, static_cast<std::uint32_t>(value));
}

OSStatus CCarbonEvent::SetParameterPointer(unsigned long name, void* value) { return Write(name, typeUInt32, value); }

OSStatus CCarbonEvent::SetParameterQDRect(unsigned long name, const Rect& rect) {
  return Write(name, typeQDRectangle, rect);
}

OSStatus CCarbonEvent::SetParameterHIPoint(unsigned long name, const CGPoint& point) {
  return Write(name, typeHIPoint, point);
}

OSStatus CCarbonEvent::SetParameterHISize(unsigned long name, const CGSize& size) {
  return Write(name, typeHISize, size);
}

// A control part code is a 16-bit value, so the short is written as it is, without widening.
OSStatus CCarbonEvent::SetParameterControlPartCode(unsigned long name, short part) {
  return Write(name, typeControlPartCode, part);
}

OSStatus CCarbonEvent::SetParameterHICommand(unsigned long name, HICommandExtended command) {
  return Write(name, typeHICommand, command);
}

// Uses the same parameter name and type as GetMouseDelta, so a value set here is what that getter
// reads. The setters for modifiers and click count match their getters in the same way, and the
// names must change together.
OSStatus CCarbonEvent::SetMouseDelta(const CGPoint& delta) { return SetParameterHIPoint(kEventParamMouseDelta, delta); }

OSStatus CCarbonEvent::SetKeyModifiers(unsigned long modifiers) {
  return SetParameterUInt32(kEventParamKeyModifiers, modifiers);
}

OSStatus CCarbonEvent::SetMouseClickCount(unsigned long count) {
  return SetParameterUInt32(kEventParamClickCount, count);
}
