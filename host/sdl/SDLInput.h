// SDL2 keyboard and mouse events as Carbon events. The screen's SDL window
// is the screen: its window coordinates are global coordinates.
//
// The input source receives SDL's events on the main thread's run loop:
// it waits on a pipe that every event SDL queues (also one pushed by
// another thread or a test) makes readable, and on the display connection
// of a watched window, so the loop sleeps in poll(2) until input comes.
// Keyboard and mouse events go through TranslateEvent into the Event
// Manager's input translation (HostInput.h); SDL's quit event (SIGINT,
// SIGTERM, the display closing the window) becomes the program's quit
// command; the others go to the handler the window system sets.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>

namespace sdlhost {

// The Mac key code of the key at the scan code's place on the keyboard;
// kNoMacKeyCode for a key a Mac keyboard does not have.
constexpr std::uint16_t kNoMacKeyCode = 0xFFFF;
std::uint16_t MacKeyCodeOfScancode(SDL_Scancode scancode);

// Hands a keyboard, text-input or mouse event to the input translation;
// false for any other event (and for a key a Mac keyboard lacks). A key
// going down may come with the text SDL's text input made of it (UTF-8),
// which is then what it typed.
bool TranslateEvent(const SDL_Event& event, const char* typedText = nullptr);

// UTF-16 of UTF-8 text.
std::u16string Utf16OfUtf8(const char* utf8);

// Makes the keyboard layout of the window's display current: what each
// key types, with and without Shift, as the X server's keyboard map (its
// current group) says. False when the window is on no X display or the
// map cannot be read; the current layout then stays.
bool UseDisplayKeyboardLayout(SDL_Window* window);

// From now on the modifier keys held (GetCurrentKeyModifiers) are asked of
// the X server of the window's display, which knows also those pressed
// before the program started; null, or a window off an X display: the key
// events tell them again.
void AskHeldModifiers(SDL_Window* window);

// From now on (until called with false), the clipboard's text is read over
// an X connection of its own, which also takes texts handed over in
// increments (as large texts are), where SDL takes none.
void ReadDesktopClipboard(bool on);

class InputSource {
 public:
  // Starts receiving on the calling thread's run loop, which must be the
  // main thread's; SDL's event subsystem must be initialised. False when
  // the source cannot be made. Starting again changes nothing.
  static bool Start();
  // Stops receiving; SDL's queue is left as it is.
  static void Stop();
  // Also waits on the display connection of the window's video driver (X11),
  // follows the display's keyboard map (UseDisplayKeyboardLayout, now and
  // whenever the map changes), asks it for the modifier keys held
  // (AskHeldModifiers) and reads the clipboard on its own
  // (ReadDesktopClipboard); false when the driver has no connection to wait
  // on. Null: watches no window from now on.
  static bool WatchWindow(SDL_Window* window);
  // Where events other than keyboard and mouse input go (null: dropped).
  using EventHandler = std::function<void(const SDL_Event& event)>;
  static void SetOtherEventHandler(EventHandler handler);
};

}  // namespace sdlhost
