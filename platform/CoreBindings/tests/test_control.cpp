/*
 * Plays the Control Manager over plain TestControl fields: a setter logs its call in changes,
 * stores the new state and, for most kinds of state, sends an event to the control's event target.
 * A ControlRef here is the address of the TestControl itself, so the control must outlive its
 * references. Value, range, enabled and visibility events go out only when the state differs from
 * before, while setting the title sends one on each call. Status fields such as titleStatus make a
 * call fail on request.
 */
#include "test_control.h"

#include <utility>

#include "CarbonEvents.h"

namespace cbtest {

namespace {

constexpr OSType kTextTag = FourCC("cfst");
constexpr OSStatus kControlDataNotFound = -30583;

// Works in two passes: the first has no buffer and just measures the UTF-8 bytes, the second fills
// a string of that size. CFStringGetLength cannot give the size, as it counts UTF-16 units: an
// accented e is one unit but two bytes.
std::string TextOf(CFStringRef string) {
  if (string == nullptr) return "(null)";
  CFIndex length = 0;
  const CFRange all = CFRangeMake(0, CFStringGetLength(string));
  CFStringGetBytes(string, all, kCFStringEncodingUTF8, 0, false, nullptr, 0, &length);
  std::string text(static_cast<std::size_t>(length), '\0');
  CFStringGetBytes(string, all, kCFStringEncodingUTF8, 0, false, reinterpret_cast<UInt8*>(text.data()), length,
                   nullptr);
  return text;
}

// Replaces an owned string by a new reference to another.
void Replace(CFStringRef& owned, CFStringRef string) {
  // Retaining first keeps the string alive when it is the very one already owned.
  CFRetain(string);
  CFRelease(owned);
  owned = string;
}

}  // namespace

// The text starts as an empty string, not null, so that later code can release it without a check.
TestControl::TestControl(OSType controlKind, const char* controlTitle)
    : kind(controlKind),
      title(CFStringCreateWithCString(controlTitle, kCFStringEncodingUTF8)),
      text(CFStringCreateWithCString("", kCFStringEncodingUTF8)) {}

TestControl::~TestControl() {
  carbonhost::DisposeObjectEventTarget(this);
  CFRelease(title);
  CFRelease(text);
}

// Adds nothing to changes, which holds just the calls made through the manager.
void TestControl::Type(const char* typed) {
  CFRelease(text);
  text = CFStringCreateWithCString(typed, kCFStringEncodingUTF8);
}

std::string TestControl::Text() const { return TextOf(text); }
std::string TestControl::Title() const { return TextOf(title); }

OSStatus TestControlManager::GetControlKind(ControlRef control, Kind* kind) {
  // A requested failure returns before the output is written, so the caller's Kind stays as it
  // was.
  if (kindStatus != noErr) return kindStatus;
  *kind = {TestControl::Of(control).kindSignature, TestControl::Of(control).kind};
  return noErr;
}

OSStatus TestControlManager::GetControlID(ControlRef control, ID* id) {
  *id = {TestControl::Of(control).idSignature, TestControl::Of(control).idNumber};
  return noErr;
}

void TestControlManager::SetControl32BitValue(ControlRef control, SInt32 value) {
  changes.push_back("value " + std::to_string(value));
  // exchange stores the new value and gives back the old, so a handler that reads the control
  // during the event already sees the new value. Setting 3 on a control at 3 logs "value 3" but
  // sends nothing. The value is not held within minimum and maximum.
  if (std::exchange(TestControl::Of(control).value, value) != value) {
    SendControlEvent(control, kControlValueFieldChangedKind);
  }
}

void TestControlManager::SetControl32BitMinimum(ControlRef control, SInt32 minimum) {
  changes.push_back("minimum " + std::to_string(minimum));
  // A new bound sends the same event kind as a new value, and leaves the value alone even if it
  // now lies outside the range.
  if (std::exchange(TestControl::Of(control).minimum, minimum) != minimum) {
    SendControlEvent(control, kControlValueFieldChangedKind);
  }
}

void TestControlManager::SetControl32BitMaximum(ControlRef control, SInt32 maximum) {
  changes.push_back("maximum " + std::to_string(maximum));
  if (std::exchange(TestControl::Of(control).maximum, maximum) != maximum) {
    SendControlEvent(control, kControlValueFieldChangedKind);
  }
}

OSStatus TestControlManager::SetEnabled(ControlRef control, bool enabled) {
  changes.push_back(enabled ? "enable" : "disable");
  if (std::exchange(TestControl::Of(control).enabled, enabled) != enabled) {
    SendControlEvent(control, kControlEnabledStateChangedKind);
  }
  return noErr;
}

OSStatus TestControlManager::SetControlVisibility(ControlRef control, bool visible, bool draw) {
  // The draw flag affects just the log: hiding gives "hide drawn" with it and "hide" without.
  changes.push_back(std::string(visible ? "show" : "hide") + (draw ? " drawn" : ""));
  if (std::exchange(TestControl::Of(control).visible, visible) != visible) {
    SendControlEvent(control, kControlVisibilityChangedKind);
  }
  return noErr;
}

// The title goes out with a reference of its own, which the caller must release.
OSStatus TestControlManager::CopyControlTitleAsCFString(ControlRef control, CFStringRef* title) {
  if (titleStatus != noErr) return titleStatus;
  *title = static_cast<CFStringRef>(CFRetain(TestControl::Of(control).title));
  return noErr;
}

OSStatus TestControlManager::SetControlTitleWithCFString(ControlRef control, CFStringRef title) {
  changes.push_back("title " + TextOf(title));
  Replace(TestControl::Of(control).title, title);
  // The title is already replaced when handlers run. Their answer decides the result:
  // eventNotHandledErr counts as success, and anything else, even noErr from a handler that ends
  // the event, gives paramErr. A handler that merely watches the title must therefore pass the
  // event on.
  return SendControlEvent(control, kControlTitleChangedKind) == eventNotHandledErr ? noErr : paramErr;
}

OSStatus TestControlManager::GetControlData(ControlRef control, SInt16 part, OSType tag, long bufferSize,
                                            void* buffer, long* actualSize) {
  if (textStatus != noErr) return textStatus;
  // The buffer receives a CFStringRef, not characters, so its size must be exactly that of the
  // reference. The caller releases what it gets.
  if (part != 0 || tag != kTextTag || bufferSize != sizeof(CFStringRef)) return kControlDataNotFound;
  *static_cast<CFStringRef*>(buffer) = static_cast<CFStringRef>(CFRetain(TestControl::Of(control).text));
  if (actualSize != nullptr) *actualSize = sizeof(CFStringRef);
  return noErr;
}

OSStatus TestControlManager::SetControlData(ControlRef control, SInt16 part, OSType tag, long size,
                                            const void* data) {
  if (part != 0 || tag != kTextTag || size != sizeof(CFStringRef)) return kControlDataNotFound;
  // The data points to the reference, which Replace retains, so the caller still owns its own.
  // Unlike a title change, this sends no event.
  const CFStringRef text = *static_cast<const CFStringRef*>(data);
  changes.push_back("text " + TextOf(text));
  Replace(TestControl::Of(control).text, text);
  return noErr;
}

OSStatus TestControlManager::SetKeyboardFocus(WindowRef window, ControlRef control, SInt16 part) {
  // A window other than the control's owner is logged, as in "focus 5 elsewhere"; no focus state
  // is kept.
  changes.push_back("focus " + std::to_string(part) + (window == TestControl::Of(control).owner ? "" : " elsewhere"));
  return focusStatus;
}

OSStatus TestControlManager::SendControlEvent(ControlRef control, UInt32 kind) {
  return SendEvent(control, kEventClassControl, kind, kEventParamDirectObject, typeControlRef, sizeof control, &control);
}

OSStatus TestControlManager::SendRawKeyDown(ControlRef control, UInt32 keyCode) {
  return SendEvent(control, kEventClassKeyboard, kEventRawKeyDown, kEventParamKeyCode, typeUInt32, sizeof keyCode,
                   &keyCode);
}

OSStatus TestControlManager::SendEvent(ControlRef control, UInt32 eventClass, UInt32 kind, EventParamName name,
                                       EventParamType type, unsigned long size, const void* data) {
  EventRef event = nullptr;
  CreateEvent(nullptr, eventClass, kind, 0, kEventAttributeNone, &event);
  SetEventParameter(event, name, type, size, data);
  const OSStatus status = SendEventToEventTarget(event, GetControlEventTarget(control));
  ReleaseEvent(event);
  return status;
}

void TestControlManager::Dispose(ControlRef control) {
  // The dispose event goes first, while the target and its handlers still exist to receive it.
  SendControlEvent(control, kControlDisposeKind);
  carbonhost::DisposeObjectEventTarget(control);
}

}  // namespace cbtest
