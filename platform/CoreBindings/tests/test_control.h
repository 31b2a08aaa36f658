// A small control of the event layer for the control binding's tests: the
// state of a control, the Control Manager calls over it, and the control
// events the Control Manager sends the control's event target when that
// state changes.
#pragma once

#include <string>
#include <vector>

#include "CBControlManager.h"

namespace cbtest {

constexpr OSType FourCC(const char (&code)[5]) {
  return static_cast<OSType>(static_cast<unsigned char>(code[0])) << 24 |
         static_cast<OSType>(static_cast<unsigned char>(code[1])) << 16 |
         static_cast<OSType>(static_cast<unsigned char>(code[2])) << 8 | static_cast<unsigned char>(code[3]);
}

constexpr UInt32 kControlDisposeKind = 1001;
constexpr UInt32 kControlValueFieldChangedKind = 151;
constexpr UInt32 kControlEnabledStateChangedKind = 161;
constexpr UInt32 kControlVisibilityChangedKind = 157;
constexpr UInt32 kControlTitleChangedKind = 158;

class TestControl {
 public:
  // A control of the system's kind ("appl") with the title.
  TestControl(OSType kind, const char* title);
  ~TestControl();
  TestControl(const TestControl&) = delete;
  TestControl& operator=(const TestControl&) = delete;

  ControlRef Ref() { return reinterpret_cast<ControlRef>(this); }
  static TestControl& Of(ControlRef control) { return *reinterpret_cast<TestControl*>(control); }

  // What the user does: typing changes the text without an event, as an
  // edit field's typing does not change its 32-bit value.
  void Type(const char* text);
  std::string Text() const;
  std::string Title() const;

  OSType kindSignature = FourCC("appl");
  OSType kind;
  OSType idSignature = 0;
  SInt32 idNumber = 0;
  SInt32 value = 0;
  SInt32 minimum = 0;
  SInt32 maximum = 1;
  bool enabled = true;
  bool visible = true;
  CFStringRef title = nullptr;  // owned
  CFStringRef text = nullptr;   // owned
  WindowRef owner = reinterpret_cast<WindowRef>(0x1000);
};

class TestControlManager : public CBControlManager {
 public:
  OSStatus GetControlKind(ControlRef control, Kind* kind) override;
  OSStatus GetControlID(ControlRef control, ID* id) override;
  SInt32 GetControl32BitValue(ControlRef control) override { return TestControl::Of(control).value; }
  SInt32 GetControl32BitMinimum(ControlRef control) override { return TestControl::Of(control).minimum; }
  SInt32 GetControl32BitMaximum(ControlRef control) override { return TestControl::Of(control).maximum; }
  void SetControl32BitValue(ControlRef control, SInt32 value) override;
  void SetControl32BitMinimum(ControlRef control, SInt32 minimum) override;
  void SetControl32BitMaximum(ControlRef control, SInt32 maximum) override;
  bool IsControlEnabled(ControlRef control) override { return TestControl::Of(control).enabled; }
  OSStatus EnableControl(ControlRef control) override { return SetEnabled(control, true); }
  OSStatus DisableControl(ControlRef control) override { return SetEnabled(control, false); }
  bool IsControlVisible(ControlRef control) override { return TestControl::Of(control).visible; }
  OSStatus SetControlVisibility(ControlRef control, bool visible, bool draw) override;
  OSStatus CopyControlTitleAsCFString(ControlRef control, CFStringRef* title) override;
  OSStatus SetControlTitleWithCFString(ControlRef control, CFStringRef title) override;
  OSStatus GetControlData(ControlRef control, SInt16 part, OSType tag, long bufferSize, void* buffer,
                          long* actualSize) override;
  OSStatus SetControlData(ControlRef control, SInt16 part, OSType tag, long size, const void* data) override;
  WindowRef GetControlOwner(ControlRef control) override { return TestControl::Of(control).owner; }
  OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, SInt16 part) override;

  // Sends the control's event target a control event about it.
  static OSStatus SendControlEvent(ControlRef control, UInt32 kind);
  // Sends the control's event target a raw key down of the key code.
  static OSStatus SendRawKeyDown(ControlRef control, UInt32 keyCode);
  // Tells the control's handlers it goes (dispose event) and disposes of
  // its event target.
  static void Dispose(ControlRef control);

  // Failures the test asks for.
  OSStatus kindStatus = noErr;
  OSStatus titleStatus = noErr;
  OSStatus textStatus = noErr;
  OSStatus focusStatus = noErr;
  // Every call that changed a control, in order ("value 3", "title Go",
  // "focus 5", ...).
  std::vector<std::string> changes;

 private:
  OSStatus SetEnabled(ControlRef control, bool enabled);
  // Sends the control's event target an event with one parameter.
  static OSStatus SendEvent(ControlRef control, UInt32 eventClass, UInt32 kind, EventParamName name,
                            EventParamType type, unsigned long size, const void* data);
};

}  // namespace cbtest
