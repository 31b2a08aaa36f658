// Keyboard and mouse input turned into Carbon events.
#include <bitset>
#include <cmath>
#include <string>
#include <utility>

#include "CFString.h"
#include "Events.h"
#include "HostInput.h"
#include "Keyboards.h"
#include "event_internal.h"

namespace {

// Turns key, mouse and text input from the host into Carbon events. Each Translate function
// updates or reads the one InputState, builds an event with NewEvent, which stamps it with the
// current modifiers, adds its parameters and passes it to Deliver. Deliver gives it to the
// installed sink or, without one, posts it to the main queue. GetKeys, Button and
// GetCurrentKeyModifiers answer from the same state, so they reflect input as it is translated,
// not as the program takes events off the queue.
constexpr std::uint32_t kDoubleClickTicks = 30;  // half a second
constexpr CGFloat kClickSlop = 3.0f;             // how far apart two clicks of one double click may be
// Sizes both the set of held keys and the 16 bytes that GetKeys fills.
constexpr std::uint32_t kKeyCodeCount = 128;

struct InputState {
  carbonhost::InputEventSink sink;
  // Carbon modifier bits. The alphaLock bit is a toggle; the others are set while their key is
  // held.
  std::uint32_t modifiers = 0;
  std::bitset<kKeyCodeCount> keysDown;
  std::uint32_t buttonsDown = 0;  // bit (button - 1)
  // 0 when no dead key is pending. The key translation calls change it between one key down and
  // the next.
  std::uint32_t deadKeyState = 0;
  // The last press, for counting clicks.
  EventMouseButton lastButton = 0;
  EventTime lastPressTime = 0;
  CGPoint lastPressLocation{};
  // 0 means there is no earlier press to continue, so the next press counts as 1.
  std::uint32_t clickCount = 0;
};

// Built on first use, so that it does not depend on the order in which static objects of different
// files are set up.
InputState& State() {
  static InputState state;
  return state;
}

// Returns 0 for an ordinary key, which TranslateKeyInput uses to tell the two sorts apart. Both
// Command keys share one bit, while the right Shift, Option and Control keys have their own.
std::uint32_t ModifierOfKey(std::uint16_t keyCode) {
  switch (keyCode) {
    case 54:
    case 55:
      return cmdKey;
    case 56:
      return shiftKey;
    case 57:
      return alphaLock;
    case 58:
      return optionKey;
    case 59:
      return controlKey;
    case 60:
      return rightShiftKey;
    case 61:
      return rightOptionKey;
    case 62:
      return rightControlKey;
    default:
      return 0;
  }
}

// Takes over the caller's reference: the event must not be used after this call.
void Deliver(EventRef event) {
  InputState& state = State();
  if (state.sink) {
    state.sink(event);
  } else {
    PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
  }
  ReleaseEvent(event);
}

// Returns null when the event cannot be created. The modifiers are read here, so a change to them
// has to be stored before the call if the event is to carry it.
EventRef NewEvent(std::uint32_t eventClass, std::uint32_t eventKind) {
  EventRef event = nullptr;
  if (CreateEvent(nullptr, eventClass, eventKind, 0, kEventAttributeNone, &event) != 0) return nullptr;
  const std::uint32_t modifiers = State().modifiers;
  SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
  return event;
}

// The size stored is that of T, so the argument must have exactly the width the parameter type
// calls for. A 16-bit key code has to be widened to 32 bits first.
template <typename T>
void Set(EventRef event, EventParamName name, EventParamType type, const T& value) {
  SetEventParameter(event, name, type, sizeof value, &value);
}

// What the key types on the current layout; a key up shows the key's
// character without touching a pending dead key.
std::u16string TypedCharacters(std::uint16_t keyCode, carbonhost::KeyAction action) {
  KeyboardLayoutRef layout = nullptr;
  const void* unicodeData = nullptr;
  const void* oldStyleData = nullptr;
  KLGetCurrentKeyboardLayout(&layout);
  // Either pointer may come back null, since a layout can offer only one of the two kinds of data.
  // The Unicode data is preferred below.
  KLGetKeyboardLayoutProperty(layout, kKLuchrData, &unicodeData);
  KLGetKeyboardLayoutProperty(layout, kKLKCHRData, &oldStyleData);
  // The translation calls take the modifier bits moved down by 8: shiftKey, 0x0200, becomes 0x02.
  const std::uint32_t modifierState = State().modifiers >> 8 & 0xFF;
  std::uint32_t& deadKeyState = State().deadKeyState;
  if (unicodeData != nullptr) {
    const bool up = action == carbonhost::KeyAction::kUp;
    // A key up works on this throwaway state, so a dead key still pending in the shared state
    // survives until the next key down.
    std::uint32_t upState = 0;
    UniChar typed[4];
    unsigned long length = 0;
    // The display action makes a dead key show its spacing character on the way up, where the down
    // action would type nothing and leave it pending. Repeats are translated as key downs.
    UCKeyTranslate(static_cast<const UCKeyboardLayout*>(unicodeData), keyCode,
                   up ? kUCKeyActionDisplay : kUCKeyActionDown, modifierState, LMGetKbdType(), 0,
                   up ? &upState : &deadKeyState, 4, &length, typed);
    return std::u16string(typed, typed + length);
  }
  std::uint32_t upState = 0;
  const bool up = action == carbonhost::KeyAction::kUp;
  // The old-style call takes both in one number, the key code in the low byte and the modifiers in
  // the high byte.
  const std::uint32_t result = KeyTranslate(oldStyleData, static_cast<std::uint16_t>(keyCode | modifierState << 8),
                                            up ? &upState : &deadKeyState);
  std::string macRoman;
  // The result holds up to two Mac Roman characters, the earlier one in the high half. An
  // unfinished accent such as ^ followed by x gives both, while a single character leaves the high
  // half 0, which is skipped.
  for (const std::uint32_t c : {result >> 16 & 0xFF, result & 0xFF}) {
    if (c != 0) macRoman.push_back(static_cast<char>(c));
  }
  CFStringRef text = CFStringCreateWithBytes(reinterpret_cast<const UInt8*>(macRoman.data()),
                                             static_cast<CFIndex>(macRoman.size()), kCFStringEncodingMacRoman, false);
  std::u16string typed(static_cast<size_t>(CFStringGetLength(text)), u'\0');
  CFStringGetCharacters(text, CFRange{0, CFStringGetLength(text)}, reinterpret_cast<UniChar*>(typed.data()));
  CFRelease(text);
  return typed;
}

std::string ToMacRoman(const std::u16string& typed) {
  CFStringRef text =
      CFStringCreateWithCharacters(reinterpret_cast<const UniChar*>(typed.data()), static_cast<CFIndex>(typed.size()));
  // One byte is set aside for each UTF-16 unit; a character that Mac Roman lacks becomes a
  // question mark.
  std::string bytes(typed.size(), '\0');
  CFStringGetBytes(text, CFRange{0, static_cast<CFIndex>(typed.size())}, kCFStringEncodingMacRoman, '?', false,
                   reinterpret_cast<UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size()), nullptr);
  CFRelease(text);
  return bytes;
}

// Works out the new modifiers first and sends an event only if they changed, so repeats of a held
// modifier key stay silent.
void TranslateModifierKey(std::uint32_t modifier, carbonhost::KeyAction action) {
  std::uint32_t& modifiers = State().modifiers;
  const std::uint32_t before = modifiers;
  if (modifier == alphaLock) {
    // Caps Lock flips on each press; its release and its repeats change nothing.
    if (action == carbonhost::KeyAction::kDown) modifiers ^= alphaLock;
  } else if (action == carbonhost::KeyAction::kUp) {
    modifiers &= ~modifier;
  } else {
    modifiers |= modifier;
  }
  if (modifiers == before) return;
  if (EventRef event = NewEvent(kEventClassKeyboard, kEventRawKeyModifiersChanged)) Deliver(event);
}

std::uint32_t RawKeyKind(carbonhost::KeyAction action) {
  switch (action) {
    case carbonhost::KeyAction::kDown:
      return kEventRawKeyDown;
    case carbonhost::KeyAction::kRepeat:
      return kEventRawKeyRepeat;
    default:
      return kEventRawKeyUp;
  }
}

// Must run once for each press, since it also records the press for the next comparison. With 30
// ticks, the second press has half a second: (10, 10) and then (13, 10) after 0.4 s counts 2, but
// (14, 10) starts again at 1. Each press is compared with the one before it, not with the first of
// the series.
std::uint32_t CountClick(const carbonhost::MouseInput& input) {
  InputState& state = State();
  const EventTime now = GetCurrentEventTime();
  const bool again = state.clickCount > 0 && input.button == state.lastButton &&
                     now - state.lastPressTime <= GetDblTime() / 60.0 &&
                     std::fabs(input.location.x - state.lastPressLocation.x) <= kClickSlop &&
                     std::fabs(input.location.y - state.lastPressLocation.y) <= kClickSlop;
  state.clickCount = again ? state.clickCount + 1 : 1;
  state.lastButton = input.button;
  state.lastPressTime = now;
  state.lastPressLocation = input.location;
  return state.clickCount;
}

// A move becomes a drag while a button is held, so this reads buttonsDown as earlier presses and
// releases left it.
std::uint32_t MouseKind(const carbonhost::MouseInput& input) {
  switch (input.action) {
    case carbonhost::MouseAction::kDown:
      return kEventMouseDown;
    case carbonhost::MouseAction::kUp:
      return kEventMouseUp;
    case carbonhost::MouseAction::kWheel:
      return kEventMouseWheelMoved;
    default:
      return State().buttonsDown != 0 ? kEventMouseDragged : kEventMouseMoved;
  }
}

// The button a drag is made with: the lowest held.
EventMouseButton HeldButton() {
  const std::uint32_t held = State().buttonsDown;
  for (EventMouseButton button = 1; button <= 32; ++button) {
    // Bit 0 is button 1, so the first bit found from below is the lowest button.
    if ((held & 1u << (button - 1)) != 0) return button;
  }
  return 0;
}

}  // namespace

void carbonhost::SetInputEventSink(InputEventSink sink) { State().sink = std::move(sink); }

void carbonhost::TranslateKeyInput(const KeyInput& input) {
  // Modifier keys send only a modifiers-changed event, no raw key event, and are not entered in
  // keysDown.
  if (const std::uint32_t modifier = ModifierOfKey(input.macKeyCode)) {
    TranslateModifierKey(modifier, input.action);
    return;
  }
  // The range check is needed because indexing a bitset beyond its size is undefined. The key is
  // noted before the event is made, so GetKeys stays right even if that fails.
  if (input.macKeyCode < kKeyCodeCount) State().keysDown[input.macKeyCode] = input.action != KeyAction::kUp;
  EventRef event = NewEvent(kEventClassKeyboard, RawKeyKind(input.action));
  if (event == nullptr) return;
  std::u16string typed;
  // Characters supplied with the input take the place of the layout's translation, even when they
  // are an empty string.
  if (input.typed) {
    typed = *input.typed;
    State().deadKeyState = 0;  // the display composed what a dead key began
  } else {
    typed = TypedCharacters(input.macKeyCode, input.action);
  }
  const std::string macRoman = ToMacRoman(typed);
  Set(event, kEventParamKeyCode, typeUInt32, std::uint32_t{input.macKeyCode});
  Set(event, kEventParamKeyboardType, typeUInt32, std::uint32_t{LMGetKbdType()});
  // Both character parameters may be empty, as when a dead key has just been pressed; the key
  // event is sent all the same. Sizes are in bytes, hence the factor for the UTF-16 text.
  SetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, macRoman.size(), macRoman.data());
  SetEventParameter(event, kEventParamKeyUnicodes, typeUnicodeText, typed.size() * sizeof(char16_t), typed.data());
  Deliver(event);
}

void carbonhost::TranslateMouseInput(const MouseInput& input) {
  InputState& state = State();
  // A button number outside 1 to 32 gets no bit, which keeps the shift defined and leaves
  // buttonsDown unchanged.
  const std::uint32_t buttonBit = input.button >= 1 && input.button <= 32 ? 1u << (input.button - 1) : 0;
  EventRef event = NewEvent(kEventClassMouse, MouseKind(input));
  if (event == nullptr) return;
  Set(event, kEventParamMouseLocation, typeHIPoint, input.location);
  NoteGlobalMouse(input.location);
  switch (input.action) {
    case MouseAction::kDown:
      state.buttonsDown |= buttonBit;
      Set(event, kEventParamMouseButton, typeMouseButton, input.button);
      Set(event, kEventParamClickCount, typeUInt32, CountClick(input));
      break;
    case MouseAction::kUp:
      state.buttonsDown &= ~buttonBit;
      Set(event, kEventParamMouseButton, typeMouseButton, input.button);
      // The release repeats the count of its press, so the second release of a double click also
      // carries 2. A release of another button than the one last pressed carries 1.
      Set(event, kEventParamClickCount, typeUInt32, input.button == state.lastButton ? state.clickCount : 1);
      break;
    case MouseAction::kMoved:
      Set(event, kEventParamMouseDelta, typeHIPoint, input.delta);
      // A plain move carries no button parameter; only a drag does.
      if (state.buttonsDown != 0) Set(event, kEventParamMouseButton, typeMouseButton, HeldButton());
      break;
    case MouseAction::kWheel:
      Set(event, kEventParamMouseWheelAxis, typeMouseWheelAxis, input.wheelAxis);
      Set(event, kEventParamMouseWheelDelta, typeSInt32, input.wheelDelta);
      break;
  }
  Deliver(event);
}

void carbonhost::TranslateTextInput(const std::u16string& text) {
  if (text.empty()) return;
  EventRef event = NewEvent(kEventClassTextInput, kEventTextInputUnicodeForKeyEvent);
  if (event == nullptr) return;
  SetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, text.size() * sizeof(char16_t), text.data());
  Deliver(event);
}

// Builds its event without NewEvent and posts it without Deliver: it carries no modifiers
// parameter and goes to the main queue even when a sink is installed.
void carbonhost::PostQuitCommand() {
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, kEventAttributeNone, &event) != 0) return;
  const HICommandExtended command{0, kHICommandQuit, {}};
  Set(event, kEventParamDirectObject, typeHICommand, command);
  PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
  ReleaseEvent(event);
}

void carbonhost::ResetInputState() {
  InputState& state = State();
  // Caps Lock is kept because it is a toggle and not a held key. No events are sent for the keys
  // and buttons dropped here.
  state.modifiers &= alphaLock;
  state.keysDown.reset();
  state.buttonsDown = 0;
  state.deadKeyState = 0;
  // Enough to end a click series: CountClick ignores the stored button, time and place when the
  // count is 0.
  state.clickCount = 0;
}

namespace {

carbonhost::HeldModifiersProc gHeldModifiers = nullptr;

}  // namespace

void carbonhost::SetHeldModifiersProc(HeldModifiersProc proc) { gHeldModifiers = proc; }

// Once a procedure is installed, it supplies the held modifiers in place of the tracked ones, but
// the Caps Lock state is still taken from here.
std::uint32_t GetCurrentKeyModifiers() {
  if (gHeldModifiers == nullptr) return State().modifiers;
  return (State().modifiers & alphaLock) | gHeldModifiers();
}

std::uint32_t GetDblTime() { return kDoubleClickTicks; }

// Key code k is bit k % 8 of byte k / 8: key 55 is bit 7 of byte 6. The array must have room for
// 16 bytes.
void GetKeys(KeyMap keys) {
  struct HeldModifier {
    std::uint32_t modifier;
    std::uint16_t keyCode;
  };
  static constexpr HeldModifier kModifierKeys[] = {
      {cmdKey, 55},         {shiftKey, 56},        {optionKey, 58},        {controlKey, 59},
      {rightShiftKey, 60}, {rightOptionKey, 61}, {rightControlKey, 62},
  };
  std::bitset<kKeyCodeCount> held = State().keysDown;
  // Held modifiers are added from their bits, since TranslateKeyInput does not put those keys in
  // keysDown. A held Command key is shown as key 55, whichever side it is on.
  for (const HeldModifier& key : kModifierKeys) {
    if ((State().modifiers & key.modifier) != 0) held.set(key.keyCode);
  }
  for (std::uint32_t byte = 0; byte < kKeyCodeCount / 8; ++byte) {
    keys[byte] = 0;
    for (std::uint32_t bit = 0; bit < 8; ++bit) keys[byte] |= static_cast<std::uint8_t>(held[byte * 8 + bit] << bit);
  }
}

bool Button() { return State().buttonsDown != 0; }
