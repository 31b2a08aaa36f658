// One Carbon event, held with a reference of its own, and typed access to
// its parameters. Copies share the event.
//
// Getters answer a fixed value (zero, false, null, empty) when the
// parameter is missing or has another type; setters and sends return the
// Event Manager's status. An object that holds no event (also after a
// failed creation) reads every parameter as missing, and every setter and
// send fails with paramErr.
//
// Parameters that hold a pointer (post target, control, window, context,
// and SetParameterPointer's value) carry it at its full width, and a
// command travels as the whole HICommandExtended record.
#pragma once

#include <cstdint>

#include "CGGeometry.h"
#include "CString.h"
#include "CTextRangeArray.h"
#include "CarbonEvents.h"
#include "MacTypes.h"

// How GetKeyChar gives a letter back.
enum CharCaps : int { kCharCapsAsTyped = 0, kCharCapsLower = 1, kCharCapsUpper = 2 };

using CGContextRef = struct CGContext*;

class CCarbonEvent {
 public:
  CCarbonEvent() = default;
  // Holds the event (null stays null), with a reference of its own.
  CCarbonEvent(OpaqueEventRef* event);
  CCarbonEvent(const CCarbonEvent& other);
  // A new event of the class and kind, stamped now; holds none when it
  // cannot be made.
  CCarbonEvent(unsigned long eventClass, unsigned long eventKind);
  CCarbonEvent& operator=(const CCarbonEvent& other);
  virtual ~CCarbonEvent();

  EventRef GetEvent() const { return mEvent; }

  double GetTime() const;
  unsigned long GetClass() const;
  unsigned long GetKind() const;
  bool IsClass(unsigned long eventClass) const { return GetClass() == eventClass; }
  bool IsKind(unsigned long eventKind) const { return GetKind() == eventKind; }

  OSStatus PostToQueue(OpaqueEventQueueRef* queue, short priority);
  OSStatus SendToTarget(OpaqueEventTargetRef* target);
  OSStatus SendToControl(OpaqueControlRef* control);
  OSStatus SendToApp();
  // Names the target a posted event is delivered to.
  OSStatus SetEventTarget(OpaqueEventTargetRef* target);
  // Stores the control as the direct object; always 0.
  OSStatus SetControlRef(OpaqueControlRef* control);

  // Reads `size` bytes of the parameter into `out`; on any failure (and
  // past the end of a shorter parameter) `out` holds zero bytes.
  OSStatus GetParameter(unsigned long name, unsigned long type, unsigned long size, void* out) const;
  OSStatus SetParameter(unsigned long name, unsigned long type, unsigned long size, const void* data);

  bool GetParameterBool(unsigned long name) const;
  unsigned long GetParameterUInt32(unsigned long name) const;
  long GetParameterSInt32(unsigned long name) const;
  void* GetParameterPointer(unsigned long name) const;
  Rect GetParameterQDRect(unsigned long name) const;
  CGPoint GetParameterHIPoint(unsigned long name) const;
  // The global mouse location; also as a QuickDraw point when qd is given.
  CGPoint GetMouseLocation(Point* qd = nullptr) const;
  CGPoint GetMouseDelta() const;
  CGSize GetScrollViewSize() const;
  CGSize GetScrollImageSize() const;
  unsigned long GetMouseClickCount() const;
  unsigned long GetKeyModifiers() const;
  unsigned long GetKeyCode() const;
  long GetMouseWheelDelta() const;
  unsigned short GetMouseButton() const;
  // The 8-bit key character, lower- or upper-cased by the C library when
  // asked.
  signed char GetKeyChar(CharCaps caps) const;
  CGContextRef GetCGContext() const;
  WindowRef GetWindowRef() const;
  ControlRef GetControlRef() const;
  HICommandExtended GetHICommand() const;
  CString GetParameterStringUnicode(unsigned long name) const;
  CTextRangeArray GetParameterTextRangeArray(unsigned long name) const;

  OSStatus SetParameterBool(unsigned long name, bool value);
  OSStatus SetParameterUInt32(unsigned long name, unsigned long value);
  OSStatus SetParameterPointer(unsigned long name, void* value);
  OSStatus SetParameterQDRect(unsigned long name, const Rect& rect);
  OSStatus SetParameterHIPoint(unsigned long name, const CGPoint& point);
  OSStatus SetParameterHISize(unsigned long name, const CGSize& size);
  OSStatus SetParameterControlPartCode(unsigned long name, short part);
  OSStatus SetParameterHICommand(unsigned long name, HICommandExtended command);
  OSStatus SetMouseDelta(const CGPoint& delta);
  OSStatus SetKeyModifiers(unsigned long modifiers);
  OSStatus SetMouseClickCount(unsigned long count);

 private:
  // The parameter as a value of type T; T{} when it cannot be read.
  template <typename T>
  T Read(unsigned long name, unsigned long type) const {
    T value{};
    GetParameter(name, type, sizeof value, &value);
    return value;
  }
  template <typename T>
  OSStatus Write(unsigned long name, unsigned long type, const T& value) {
    return SetParameter(name, type, sizeof value, &value);
  }

  EventRef mEvent = nullptr;
};
