// SDL's keyboard, text and mouse events handed to the Carbon input
// translation.
#include <cstring>

#include "CFString.h"
#include "HostInput.h"
#include "SDLInput.h"

namespace {

using carbonhost::KeyAction;
using carbonhost::MouseAction;
using carbonhost::MouseInput;

// SDL numbers the middle button 2 and the right one 3, where Carbon has the secondary button as 2
// and the tertiary as 3; a plain cast would swap them.
EventMouseButton MacButton(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return kEventMouseButtonPrimary;
    case SDL_BUTTON_RIGHT:
      return kEventMouseButtonSecondary;
    case SDL_BUTTON_MIDDLE:
      return kEventMouseButtonTertiary;
    default:
      return static_cast<EventMouseButton>(button);  // the extra buttons keep their numbers
  }
}

CGPoint Location(Sint32 x, Sint32 y) { return CGPoint{static_cast<CGFloat>(x), static_cast<CGFloat>(y)}; }

// Returns false only for a key with neither a Mac key code nor text, which leaves the event to the
// caller.
bool TranslateKey(const SDL_KeyboardEvent& key, const char* typedText) {
  const std::uint16_t keyCode = sdlhost::MacKeyCodeOfScancode(key.keysym.scancode);
  if (keyCode == sdlhost::kNoMacKeyCode) {
    // The input source has already taken this text off SDL's queue, so it is passed on here as
    // text without a key; otherwise it would be lost.
    if (typedText != nullptr) carbonhost::TranslateTextInput(sdlhost::Utf16OfUtf8(typedText));
    return typedText != nullptr;
  }
  // The release is tested first, so the repeat flag matters only for a key going down.
  const KeyAction action = key.type == SDL_KEYUP ? KeyAction::kUp
                           : key.repeat != 0     ? KeyAction::kRepeat
                                                 : KeyAction::kDown;
  carbonhost::KeyInput input{action, keyCode};
  if (typedText != nullptr && action != KeyAction::kUp) input.typed = sdlhost::Utf16OfUtf8(typedText);
  carbonhost::TranslateKeyInput(input);
  return true;
}

// One wheel event per axis that moved; SDL counts away from the user and
// to the right as positive, as Carbon does, unless the direction is flipped.
void TranslateWheel(const SDL_MouseWheelEvent& wheel) {
  const int sign = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
  for (const auto& [axis, delta] :
       {std::pair{kEventMouseWheelAxisY, wheel.y}, std::pair{kEventMouseWheelAxisX, wheel.x}}) {
    // A diagonal turn of x = 1, y = -1 sends two events, Y first; an axis that did not move sends
    // none.
    if (delta == 0) continue;
    MouseInput input{MouseAction::kWheel, Location(wheel.mouseX, wheel.mouseY), CGPoint{0, 0}};
    input.wheelAxis = axis;
    // With a flipped direction, y = 2 becomes -2.
    input.wheelDelta = sign * delta;
    carbonhost::TranslateMouseInput(input);
  }
}

}  // namespace

std::u16string sdlhost::Utf16OfUtf8(const char* utf8) {
  // The length comes from strlen, so utf8 must not be null and the text ends at its first zero
  // byte.
  CFStringRef text = CFStringCreateWithBytes(reinterpret_cast<const UInt8*>(utf8), static_cast<CFIndex>(std::strlen(utf8)),
                                             kCFStringEncodingUTF8, false);
  // Bytes that are not valid UTF-8 make no string, and the result is empty.
  if (text == nullptr) return {};
  // The length counts UTF-16 units, so a character above U+FFFF takes two.
  std::u16string units(static_cast<size_t>(CFStringGetLength(text)), u'\0');
  CFStringGetCharacters(text, CFRange{0, CFStringGetLength(text)}, reinterpret_cast<UniChar*>(units.data()));
  CFRelease(text);
  return units;
}

bool sdlhost::TranslateEvent(const SDL_Event& event, const char* typedText) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return TranslateKey(event.key, typedText);
    // Text that directly follows its key press is normally delivered with that key by the input
    // source; what arrives here came on its own.
    case SDL_TEXTINPUT:
      carbonhost::TranslateTextInput(Utf16OfUtf8(event.text.text));
      return true;
    case SDL_MOUSEMOTION:
      carbonhost::TranslateMouseInput(carbonhost::MouseInput{MouseAction::kMoved,
                                                             Location(event.motion.x, event.motion.y),
                                                             Location(event.motion.xrel, event.motion.yrel)});
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      carbonhost::TranslateMouseInput(carbonhost::MouseInput{
          event.type == SDL_MOUSEBUTTONDOWN ? MouseAction::kDown : MouseAction::kUp,
          Location(event.button.x, event.button.y), CGPoint{0, 0}, MacButton(event.button.button)});
      return true;
    case SDL_MOUSEWHEEL:
      TranslateWheel(event.wheel);
      return true;
    default:
      // The input source relies on this false to go on to quit, focus and keymap events.
      return false;
  }
}
