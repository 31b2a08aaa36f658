// SDL's keyboard and mouse events handed to the Carbon input translation.
#include "HostInput.h"
#include "Keyboards.h"
#include "SDLInput.h"

namespace {

using carbonhost::KeyAction;
using carbonhost::MouseAction;
using carbonhost::MouseInput;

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

bool TranslateKey(const SDL_KeyboardEvent& key) {
  const std::uint16_t keyCode = sdlhost::MacKeyCodeOfScancode(key.keysym.scancode);
  if (keyCode == sdlhost::kNoMacKeyCode) return false;
  const KeyAction action = key.type == SDL_KEYUP ? KeyAction::kUp
                           : key.repeat != 0     ? KeyAction::kRepeat
                                                 : KeyAction::kDown;
  carbonhost::TranslateKeyInput({action, keyCode});
  return true;
}

// One wheel event per axis that moved; SDL counts away from the user and
// to the right as positive, as Carbon does, unless the direction is flipped.
void TranslateWheel(const SDL_MouseWheelEvent& wheel) {
  const int sign = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
  for (const auto& [axis, delta] :
       {std::pair{kEventMouseWheelAxisY, wheel.y}, std::pair{kEventMouseWheelAxisX, wheel.x}}) {
    if (delta == 0) continue;
    MouseInput input{MouseAction::kWheel, Location(wheel.mouseX, wheel.mouseY), CGPoint{0, 0}};
    input.wheelAxis = axis;
    input.wheelDelta = sign * delta;
    carbonhost::TranslateMouseInput(input);
  }
}

// The letter a key types on a layout without modifiers; 0 when none.
char16_t LayoutLetter(KeyboardLayoutRef layout, std::uint16_t keyCode) {
  const void* unicodeData = nullptr;
  const void* oldStyleData = nullptr;
  KLGetKeyboardLayoutProperty(layout, kKLuchrData, &unicodeData);
  KLGetKeyboardLayoutProperty(layout, kKLKCHRData, &oldStyleData);
  std::uint32_t state = 0;
  if (unicodeData != nullptr) {
    UniChar typed = 0;
    unsigned long length = 0;
    UCKeyTranslate(static_cast<const UCKeyboardLayout*>(unicodeData), keyCode, kUCKeyActionDisplay, 0, 0, 0, &state, 1,
                   &length, &typed);
    return length == 1 ? typed : 0;
  }
  return static_cast<char16_t>(KeyTranslate(oldStyleData, keyCode, &state) & 0xFF);
}

}  // namespace

bool sdlhost::TranslateEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return TranslateKey(event.key);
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
      return false;
  }
}

void sdlhost::ChooseKeyboardLayoutFromKeymap() {
  CFIndex count = 0;
  KLGetKeyboardLayoutCount(&count);
  KeyboardLayoutRef best = nullptr;
  int bestScore = -1;
  for (CFIndex index = 0; index < count; ++index) {
    KeyboardLayoutRef layout = nullptr;
    KLGetKeyboardLayoutAtIndex(index, &layout);
    int score = 0;
    for (int scancode = SDL_SCANCODE_A; scancode <= SDL_SCANCODE_Z; ++scancode) {
      const SDL_Keycode typed = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
      const std::uint16_t keyCode = MacKeyCodeOfScancode(static_cast<SDL_Scancode>(scancode));
      if (typed == LayoutLetter(layout, keyCode)) ++score;
    }
    if (score > bestScore) {
      best = layout;
      bestScore = score;
    }
  }
  if (best != nullptr) KLSetCurrentKeyboardLayout(best);
}
