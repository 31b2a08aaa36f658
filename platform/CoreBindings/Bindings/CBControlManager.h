// The Control Manager as the control binding reaches it: the calls the
// binding makes, each named and behaving as the Control Manager's own. The
// window system's Control Manager stands behind it in the application;
// whatever stands behind it must also send each control's event target the
// control events the binding listens to: "value field changed" when the
// value, minimum or maximum changes, "enabled state changed", "visibility
// changed", "title changed", and "dispose" before the control goes.
#pragma once

#include "CFString.h"
#include "CarbonEvents.h"
#include "MacTypes.h"

class CBControlManager {
 public:
  // A control's kind: who defined it and which of theirs it is.
  struct Kind {
    OSType signature;
    OSType kind;
  };
  // A control's id in its window.
  struct ID {
    OSType signature;
    SInt32 id;
  };

  virtual ~CBControlManager() = default;

  virtual OSStatus GetControlKind(ControlRef control, Kind* kind) = 0;
  virtual OSStatus GetControlID(ControlRef control, ID* id) = 0;

  virtual SInt32 GetControl32BitValue(ControlRef control) = 0;
  virtual SInt32 GetControl32BitMinimum(ControlRef control) = 0;
  virtual SInt32 GetControl32BitMaximum(ControlRef control) = 0;
  virtual void SetControl32BitValue(ControlRef control, SInt32 value) = 0;
  virtual void SetControl32BitMinimum(ControlRef control, SInt32 minimum) = 0;
  virtual void SetControl32BitMaximum(ControlRef control, SInt32 maximum) = 0;

  virtual bool IsControlEnabled(ControlRef control) = 0;
  virtual OSStatus EnableControl(ControlRef control) = 0;
  virtual OSStatus DisableControl(ControlRef control) = 0;
  virtual bool IsControlVisible(ControlRef control) = 0;
  virtual OSStatus SetControlVisibility(ControlRef control, bool visible, bool draw) = 0;

  // A new reference to the title, which the caller releases.
  virtual OSStatus CopyControlTitleAsCFString(ControlRef control, CFStringRef* title) = 0;
  virtual OSStatus SetControlTitleWithCFString(ControlRef control, CFStringRef title) = 0;

  // Control data of a part under a tag. The binding asks for the text of
  // text controls: tag "cfst" of part 0, a CFStringRef (a new reference on
  // reading, which the caller releases).
  virtual OSStatus GetControlData(ControlRef control, SInt16 part, OSType tag, long bufferSize, void* buffer,
                                  long* actualSize) = 0;
  virtual OSStatus SetControlData(ControlRef control, SInt16 part, OSType tag, long size, const void* data) = 0;

  virtual WindowRef GetControlOwner(ControlRef control) = 0;
  virtual OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, SInt16 part) = 0;
};
