// Keyboard and mouse input as the screen's event source hands it over (Mac
// key codes, global positions), turned into Carbon mouse and raw-key events
// with the modifiers, click counts and characters the Event Manager adds;
// and the input state the Event Manager reports. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "CGGeometry.h"
#include "CarbonEvents.h"

namespace carbonhost {

enum class KeyAction { kDown, kRepeat, kUp };

// A key of the keyboard, by its Mac key code. The modifier keys (Command
// 54 and 55, Shift 56, Caps Lock 57, Option 58, Control 59, right Shift 60,
// right Option 61, right Control 62) change the modifiers instead of
// typing: Caps Lock turns the lock on or off each time it goes down.
struct KeyInput {
  KeyAction action;
  std::uint16_t macKeyCode;
  // What the key typed as the display's text input made it (its keyboard
  // layout, a compose key, an input method), when the display says; else
  // the current keyboard layout tells.
  std::optional<std::u16string> typed = std::nullopt;
};

enum class MouseAction { kDown, kUp, kMoved, kWheel };

struct MouseInput {
  MouseAction action;
  CGPoint location;                                    // global
  CGPoint delta;                                       // movement since the last event (all a decoupled mouse reports)
  EventMouseButton button = kEventMouseButtonPrimary;  // of a press or release
  EventMouseWheelAxis wheelAxis = kEventMouseWheelAxisY;
  std::int32_t wheelDelta = 0;  // lines; positive away from the user, or to the right
};

// Where the translated events go: by default they are posted to the main
// event queue at standard priority. A sink that keeps an event retains it.
// An empty function restores the default.
using InputEventSink = std::function<void(EventRef event)>;
void SetInputEventSink(InputEventSink sink);

// A modifier key gives a modifiers-changed event (none when nothing
// changed); any other key a raw key down, repeat or up with its key code,
// the modifiers and the characters it types on the current keyboard
// layout (a dead key types none and completes the next key).
void TranslateKeyInput(const KeyInput& input);
// Text that came without a key of its own (a compose sequence or an input
// method finished): a text-input event ("text" 2) with the text.
void TranslateTextInput(const std::u16string& text);
// Presses and releases give mouse-down and mouse-up events with the
// button and the click count (a press of the same button within the
// double-click time and 3 units of the last one counts one more); moves
// give mouse-moved events, or mouse-dragged while a button is down; wheels
// give wheel events.
void TranslateMouseInput(const MouseInput& input);
// The program is asked from outside to end (a termination signal, the
// display closing the screen's window): its quit command goes to the main
// queue, as a Quit menu item sends it, so the program ends as it does on
// that command.
void PostQuitCommand();
// Forgets keys and buttons held down and the modifiers other than Caps
// Lock, when the screen loses the keyboard and the mouse.
void ResetInputState();

// Where GetCurrentKeyModifiers reads the modifier keys held now, as the
// keyboard itself has them (also those pressed before the program started,
// of which no event told); the screen's session sets it, null for none.
// Caps Lock always comes from the events.
using HeldModifiersProc = std::uint32_t (*)();
void SetHeldModifiersProc(HeldModifiersProc proc);

}  // namespace carbonhost
