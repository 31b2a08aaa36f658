// The keyboard focus, default and cancel buttons, keys to the focused
// control, and user panes that call their procs.
#include "controls_internal.h"

namespace {

// Window properties of the window system: the focused control and the
// default and cancel buttons, each a ControlRef.
constexpr OSType kHostCreator = 0x686F7374;  // "host"
constexpr OSType kFocusTag = 0x666F6375;     // "focu"
constexpr OSType kDefaultTag = 0x64666C74;   // "dflt"
constexpr OSType kCancelTag = 0x636E636C;    // "cncl"

// Each read checks the stored reference again, since the property may outlast its control. A
// control that is gone, or that now belongs to another window, reads as null, the same as a
// property that was never set. The stale property itself stays in the window.
ControlRef ControlProperty(WindowRef window, OSType tag) {
  ControlRef control = nullptr;
  if (GetWindowProperty(window, kHostCreator, tag, sizeof control, nullptr, &control) != noErr) return nullptr;
  // The liveness test has to come first: control->window may only be read from a control that
  // still exists.
  return wshost::LiveView(control) != nullptr && control->window == window ? control : nullptr;
}

// A null control is stored as a null reference, which ControlProperty reads back as "none"; this
// is how a focus or a button is cleared. A non-null control must be live, or the old value stays.
OSStatus SetControlProperty(WindowRef window, OSType tag, ControlRef control) {
  if (wshost::LiveWindow(window) == nullptr) return errInvalidWindowPtr;
  if (control != nullptr && wshost::LiveView(control) == nullptr) return controlHandleInvalidErr;
  return SetWindowProperty(window, kHostCreator, tag, sizeof control, &control);
}

template <typename T>
T Read(EventRef event, EventParamName name, EventParamType type, T fallback = T{}) {
  // The status of the call below is ignored on purpose of the fallback: when the event lacks the
  // parameter, the caller gets the fallback, or a zeroed value if it gave none.
  T value = fallback;
  GetEventParameter(event, name, type, nullptr, sizeof value, nullptr, &value);
  return value;
}

template <typename Proc>
Proc ProcOf(ControlRef pane, OSType tag) {
  // Null stands both for a tag the pane does not answer and for data of another size than a proc
  // pointer, so callers need only the one test before they call.
  Proc proc = nullptr;
  std::int32_t size = 0;
  if (GetControlData(pane, 0, tag, sizeof proc, &proc, &size) != noErr || size != sizeof proc) return nullptr;
  return proc;
}

// Presses the button as a click does: hit and command, without tracking.
void PressButton(ControlRef button) {
  if (button == nullptr || !IsControlEnabled(button)) return;
  // The hit handler may dispose of the button. The retain keeps its record until the release at
  // the end, and LiveView below tells whether it is still a view that may send its command.
  CFRetain(button);
  wshost::SendControlEvent(button, kEventControlHit, kControlButtonPart);
  MenuCommand command = 0;
  // The hit goes out first and the command second, and only if the button survived the hit. A
  // command ID of 0 means the button has none.
  if (wshost::LiveView(button) != nullptr && GetControlCommandID(button, &command) == noErr && command != 0) {
    EventRef event = nullptr;
    if (CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, 0, &event) == noErr) {
      HICommandExtended hiCommand{};
      hiCommand.commandID = command;
      hiCommand.source.control = button;
      SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof hiCommand, &hiCommand);
      SendEventToEventTarget(event, GetControlEventTarget(button));
      ReleaseEvent(event);
    }
  }
  CFRelease(button);
}

// Mac key codes of the keys that press the default and cancel buttons.
enum : std::uint32_t { kKeyReturn = 0x24, kKeyEnter = 0x34, kKeyEscape = 0x35, kKeyKeypadEnter = 0x4C };

// No key: text that came from a compose sequence or an input method.
constexpr std::uint32_t kNoKeyCode = 0xFFFF;

// The characters typed: a raw key event's, or a text-input event's text.
std::u16string Typed(EventRef event) {
  // The two event classes carry their characters under different parameter names, though both as
  // UTF-16.
  const EventParamName name =
      GetEventClass(event) == kEventClassTextInput ? kEventParamTextInputSendText : kEventParamKeyUnicodes;
  unsigned long size = 0;
  // The first call asks only for the size, which is in bytes: 4 bytes make a string of 2 units,
  // which the second call fills. An event without the parameter gives an empty string.
  if (GetEventParameter(event, name, typeUnicodeText, nullptr, 0, &size, nullptr) != noErr) return {};
  std::u16string typed(size / sizeof(char16_t), u'\0');
  GetEventParameter(event, name, typeUnicodeText, nullptr, typed.size() * sizeof(char16_t), nullptr, typed.data());
  return typed;
}

// A key for the focused control; true when it took the key.
bool KeyToFocus(ControlRef focus, std::uint32_t keyCode, const std::u16string& typed, std::uint8_t macChar,
                std::uint32_t modifiers) {
  // A control with kind state is settled here and never asked for a user pane proc. A kind other
  // than the two edit kinds, or a disabled field, refuses the key, which leaves it for the default
  // and cancel buttons.
  if (wshost::ControlKindState* state = wshost::KindState(focus)) {
    const bool editable = state->kind == kControlKindEditText || state->kind == kControlKindEditUnicodeText;
    // What the field refuses matters too: a single-line field does not take Return, so Return goes
    // on to the default button, while a field of several lines inserts it. Escape is refused in
    // both.
    return editable && focus->enabled && wshost::EditTextKey(focus, *state, keyCode, typed, modifiers);
  }
  auto keyDown = ProcOf<ControlUserPaneKeyDownUPP>(focus, kControlUserPaneKeyDownProcTag);
  if (keyDown == nullptr || keyCode == kNoKeyCode) return false;  // a pane's keys are keys
  // The proc gets the Mac character code rather than the typed text. It answers with a part code,
  // and 0 means it did not take the key.
  return keyDown(focus, static_cast<std::int16_t>(keyCode), macChar, static_cast<std::int16_t>(modifiers)) != 0;
}

// Return and Enter press the default button, Escape and Command-period the
// cancel button: known by their keys, so that no control character a
// shortcut types confirms or cancels a dialog.
ControlRef ButtonForKey(WindowRef window, std::uint32_t keyCode, const std::u16string& typed, std::uint32_t modifiers) {
  // Modifiers are not looked at here, so Return with Shift or Command held finds the default
  // button as well.
  if (keyCode == kKeyReturn || keyCode == kKeyEnter || keyCode == kKeyKeypadEnter) return ControlProperty(window, kDefaultTag);
  // The period is matched by the character typed, not by key code, so it works wherever the
  // keyboard layout puts it. The text must be that one character alone.
  const bool commandPeriod = (modifiers & cmdKey) != 0 && typed == u".";
  if (keyCode == kKeyEscape || commandPeriod) return ControlProperty(window, kCancelTag);
  return nullptr;
}

// The letter of the Command shortcut that does what an Edit menu command
// does; 0 for other commands.
char16_t EditCommandLetter(EventRef event) {
  // An event without a command parameter reads as a zeroed command, which falls to the default
  // case and gives 0.
  const auto command = Read<HICommandExtended>(event, kEventParamDirectObject, typeHICommand);
  switch (command.commandID) {
    case kHICommandUndo: return u'z';
    case kHICommandCut: return u'x';
    case kHICommandCopy: return u'c';
    case kHICommandPaste: return u'v';
    case kHICommandSelectAll: return u'a';
    default: return 0;
  }
}

// An Edit menu command acts on the focused edit field as its shortcut does.
OSStatus EditCommand(WindowRef window, EventRef event) {
  ControlRef focus = ControlProperty(window, kFocusTag);
  wshost::ControlKindState* state = focus != nullptr ? wshost::KindState(focus) : nullptr;
  const char16_t letter = EditCommandLetter(event);
  // A null state also covers a null focus, so it must be tested before focus->enabled is read. Not
  // handled lets the command travel on to other handlers.
  if (state == nullptr || letter == 0 || !focus->enabled ||
      (state->kind != kControlKindEditText && state->kind != kControlKindEditUnicodeText)) {
    return eventNotHandledErr;
  }
  // The command goes straight to the field without passing its key filter, which sees only keys.
  // It counts as handled even when nothing changes, as for a copy with no selection.
  wshost::EditTextCommand(focus, *state, letter);
  return noErr;
}

// The focused control has the first say on a key, and the default and cancel buttons get only what
// it refused. The window comes as a bare pointer in userData, so it is checked before any use.
OSStatus KeyboardHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto window = static_cast<WindowRef>(userData);
  if (wshost::LiveWindow(window) == nullptr) return eventNotHandledErr;
  if (GetEventClass(event) == kEventClassCommand) return EditCommand(window, event);
  // The fallback cannot be 0, because 0 is the key code of the A key.
  const auto keyCode = Read<std::uint32_t>(event, kEventParamKeyCode, typeUInt32, kNoKeyCode);
  const auto modifiers = Read<std::uint32_t>(event, kEventParamKeyModifiers, typeUInt32);
  const auto macChar = Read<std::uint8_t>(event, kEventParamKeyMacCharCodes, typeChar);
  const std::u16string typed = Typed(event);
  if (ControlRef focus = ControlProperty(window, kFocusTag)) {
    if (KeyToFocus(focus, keyCode, typed, macChar, modifiers)) return noErr;
  }
  // Handling the key may have run application code, such as a key filter or a pane's proc, that
  // closed the window. Its properties must not be read then, and the key counts as handled.
  if (!wshost::LiveWindow(window)) return noErr;
  if (ControlRef button = ButtonForKey(window, keyCode, typed, modifiers)) {
    // A disabled button ignores the press, but the key is still used up.
    PressButton(button);
    return noErr;
  }
  return eventNotHandledErr;
}

// The port point of a point in the pane's coordinates.
Point PortPoint(ControlRef pane, HIPoint point) {
  // A Point holds the vertical coordinate first. With the pane at x 100, y 50 in the port and a
  // bounds origin of 0, 20, the point x 10, y 25 becomes v 55, h 110. Fractions are cut off.
  const HIRect inPort = wshost::ViewRectInPort(pane);
  return Point{static_cast<std::int16_t>(inPort.origin.y + point.y - pane->boundsOrigin.y),
               static_cast<std::int16_t>(inPort.origin.x + point.x - pane->boundsOrigin.x)};
}

OSStatus UserPaneHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto pane = static_cast<ControlRef>(userData);
  if (wshost::LiveView(pane) == nullptr || GetEventClass(event) != kEventClassControl) return eventNotHandledErr;
  // An event without a mouse location gives a zero point here, which does no harm to drawing, as
  // that case does not use it.
  const auto point = Read<HIPoint>(event, kEventParamMouseLocation, typeHIPoint);
  switch (GetEventKind(event)) {
    case kEventControlDraw: {
      auto draw = ProcOf<ControlUserPaneDrawUPP>(pane, kControlUserPaneDrawProcTag);
      if (draw == nullptr) return eventNotHandledErr;
      draw(pane, 0);
      return noErr;
    }
    case kEventControlHitTest: {
      auto hitTest = ProcOf<ControlUserPaneHitTestUPP>(pane, kControlUserPaneHitTestProcTag);
      if (hitTest == nullptr) return eventNotHandledErr;
      const ControlPartCode part = hitTest(pane, PortPoint(pane, point));
      // The proc's part travels back to the sender as a parameter of the event; the handler's own
      // result says only that the event was handled.
      SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
      return noErr;
    }
    case kEventControlTrack: {
      auto track = ProcOf<ControlUserPaneTrackingUPP>(pane, kControlUserPaneTrackingProcTag);
      if (track == nullptr) return eventNotHandledErr;
      // The control's action goes along as an argument, so calling it during tracking is up to the
      // pane's proc.
      const ControlPartCode part = track(pane, PortPoint(pane, point), GetControlAction(pane));
      SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
      return noErr;
    }
    default: return eventNotHandledErr;
  }
}

}  // namespace

void wshost::InstallUserPaneHandler(ControlRef pane) {
  static const EventTypeSpec kTypes[] = {{kEventClassControl, kEventControlDraw},
                                         {kEventClassControl, kEventControlHitTest},
                                         {kEventClassControl, kEventControlTrack}};
  // The pane is passed as a bare pointer, which is why UserPaneHandler checks that it is live on
  // each event.
  InstallEventHandler(GetControlEventTarget(pane), &UserPaneHandler, std::size(kTypes), kTypes, pane, nullptr);
}

void wshost::InstallKeyboardFocusHandler(WindowRef window) {
  static const EventTypeSpec kTypes[] = {{kEventClassKeyboard, kEventRawKeyDown},
                                         {kEventClassKeyboard, kEventRawKeyRepeat},
                                         {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
                                         {kEventClassCommand, kEventCommandProcess}};
  InstallEventHandler(GetWindowEventTarget(window), &KeyboardHandler, std::size(kTypes), kTypes, window, nullptr);
}

OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, ControlFocusPart part) {
  if (wshost::LiveWindow(window) == nullptr) return errInvalidWindowPtr;
  // Asking for no part clears the focus, and this comes before the control is checked, so the
  // control may then be null.
  if (part == kControlFocusNoPart) return ClearKeyboardFocus(window);
  if (wshost::LiveView(control) == nullptr || control->window != window) return controlHandleInvalidErr;
  // The old focus must be read before the property is overwritten, since both controls need a
  // redraw when the focus moves.
  ControlRef before = ControlProperty(window, kFocusTag);
  OSStatus status = SetControlProperty(window, kFocusTag, control);
  if (before != nullptr && before != control) HIViewSetNeedsDisplay(before, true);
  HIViewSetNeedsDisplay(control, true);
  return status;
}

OSStatus GetKeyboardFocus(WindowRef window, ControlRef* outControl) {
  if (outControl == nullptr) return paramErr;
  *outControl = nullptr;
  if (wshost::LiveWindow(window) == nullptr) return errInvalidWindowPtr;
  *outControl = ControlProperty(window, kFocusTag);
  return noErr;
}

OSStatus ClearKeyboardFocus(WindowRef window) {
  if (wshost::LiveWindow(window) == nullptr) return errInvalidWindowPtr;
  // The redraw is asked for before the property is cleared, while the old focus can still be
  // found.
  if (ControlRef before = ControlProperty(window, kFocusTag)) HIViewSetNeedsDisplay(before, true);
  return SetControlProperty(window, kFocusTag, nullptr);
}

OSStatus SetWindowDefaultButton(WindowRef window, ControlRef control) {
  ControlRef before = ControlProperty(window, kDefaultTag);
  const OSStatus status = SetControlProperty(window, kDefaultTag, control);
  // Setting the same button again, or failing to set one, redraws nothing.
  if (status != noErr || before == control) return status;
  if (before != nullptr) HIViewSetNeedsDisplay(before, true);  // both change their look
  if (control != nullptr) HIViewSetNeedsDisplay(control, true);
  return noErr;
}

OSStatus SetWindowCancelButton(WindowRef window, ControlRef control) {
  return SetControlProperty(window, kCancelTag, control);
}

OSStatus GetWindowDefaultButton(WindowRef window, ControlRef* outControl) {
  if (outControl == nullptr) return paramErr;
  *outControl = ControlProperty(window, kDefaultTag);
  // A live window without a default button is no error: the caller gets noErr and a null control.
  return wshost::LiveWindow(window) != nullptr ? OSStatus{noErr} : errInvalidWindowPtr;
}

OSStatus GetWindowCancelButton(WindowRef window, ControlRef* outControl) {
  if (outControl == nullptr) return paramErr;
  *outControl = ControlProperty(window, kCancelTag);
  return wshost::LiveWindow(window) != nullptr ? OSStatus{noErr} : errInvalidWindowPtr;
}
