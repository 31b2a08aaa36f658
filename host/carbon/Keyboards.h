// Keyboard layouts: what each key types, with and without Shift, on the
// layouts this system knows: "U.S." (identifier 0, Unicode and old-style
// data), "French" (1, AZERTY, Unicode data) and "German" (3, QWERTZ,
// old-style data only). Keys are Mac virtual key codes 0-127, named by
// where they sit on the keyboard, so one key types another character on
// another layout. The current layout is U.S. until one is chosen.
//
// Other layouts come from the display (carbonhost::InstallKeyboardLayout,
// below): what the keys of the display's keyboard map type.
//
// Unicode data is read with UCKeyTranslate, old-style data with
// KeyTranslate, which gives Mac Roman characters. Both know dead keys: a
// dead key types nothing and leaves a state that the next key completes
// (an accented letter, the accent itself for the space bar, else the
// accent followed by the key's character). The layouts define the plain
// and the Shift level; Caps Lock capitalises letters, Control gives the
// control character of a letter, and Option changes nothing. The dead keys
// are the circumflex, diaeresis, grave, acute and tilde accents.
#pragma once

#include <array>

#include "CFString.h"
#include "CarbonEvents.h"

using KeyboardLayoutRef = struct OpaqueKeyboardLayoutRef*;
using KeyboardLayoutPropertyTag = std::uint32_t;
enum : KeyboardLayoutPropertyTag {
  kKLKCHRData = 0,    // old-style data, for KeyTranslate; null when the layout has none
  kKLuchrData = 1,    // Unicode data, for UCKeyTranslate; null when the layout has none
  kKLIdentifier = 2,  // an SInt32
  kKLName = 5,        // a CFStringRef, not to be released
  kKLKind = 7,        // an SInt32, below
};
// Which data a layout has.
enum : std::int32_t { kKLKCHRuchrKind = 0, kKLKCHRKind = 1, kKLuchrKind = 2 };

OSStatus KLGetCurrentKeyboardLayout(KeyboardLayoutRef* outLayout);
OSStatus KLSetCurrentKeyboardLayout(KeyboardLayoutRef layout);
OSStatus KLGetKeyboardLayoutCount(CFIndex* outCount);
OSStatus KLGetKeyboardLayoutAtIndex(CFIndex index, KeyboardLayoutRef* outLayout);
// paramErr for an identifier no layout has.
OSStatus KLGetKeyboardLayoutWithIdentifier(std::int32_t identifier, KeyboardLayoutRef* outLayout);
// outValue points at the property's value (for kKLuchrData and kKLKCHRData,
// outValue receives the data pointer itself). paramErr for an unknown tag.
OSStatus KLGetKeyboardLayoutProperty(KeyboardLayoutRef layout, KeyboardLayoutPropertyTag tag, const void** outValue);

// The keyboard type of the machine; the layouts here do not depend on it.
std::uint8_t LMGetKbdType();

// Unicode key translation.
struct UCKeyboardLayout;
enum : std::uint16_t { kUCKeyActionDown = 0, kUCKeyActionUp = 1, kUCKeyActionAutoKey = 2, kUCKeyActionDisplay = 3 };
enum : std::uint32_t { kUCKeyTranslateNoDeadKeysMask = 1 };
// The characters the key types with the modifier state (the Carbon
// modifier bits shifted right by 8), at most maxStringLength of them;
// *actualStringLength tells how many were stored. A key up, or a key code
// the layout lacks, types nothing. paramErr for a null layout or output.
OSStatus UCKeyTranslate(const UCKeyboardLayout* keyLayoutPtr, std::uint16_t virtualKeyCode, std::uint16_t keyAction,
                        std::uint32_t modifierKeyState, std::uint32_t keyboardType, std::uint32_t keyTranslateOptions,
                        std::uint32_t* deadKeyState, unsigned long maxStringLength, unsigned long* actualStringLength,
                        UniChar unicodeString[]);

// Old-style key translation. keycode: the key code in bits 0-6, bit 7 set
// for a key going up (types nothing), the modifier byte in bits 8-15. The
// result holds the Mac Roman character in bits 0-7, and, when a dead key
// was completed by a key it does not combine with, the accent in bits
// 16-23 before it. 0 for a null layout or state.
std::uint32_t KeyTranslate(const void* transData, std::uint16_t keycode, std::uint32_t* state);

namespace carbonhost {

// What keys 0-127 of a layout type without and with Shift (0: nothing; a
// key with only a plain character types it with Shift too). A dead key
// types one of these private-use characters, one for each accent.
enum : char16_t {
  kDeadCircumflexKey = 0xE001,
  kDeadDiaeresisKey = 0xE002,
  kDeadGraveKey = 0xE003,
  kDeadAcuteKey = 0xE004,
  kDeadTildeKey = 0xE005,
};
struct LayoutTables {
  std::array<char16_t, 128> plain{};
  std::array<char16_t, 128> shifted{};
};
// The identifier of the layout the display's keyboard map gives.
constexpr std::int32_t kDisplayKeyboardLayoutIdentifier = -1;
// Adds a layout with both kinds of data (or gives the one with that
// identifier these keys and name) and makes it the current one. The keys
// the tables leave at 0 type what they type on every layout (Return, the
// keypad, the arrows ...). paramErr for a null name.
OSStatus InstallKeyboardLayout(const char* name, std::int32_t identifier, const LayoutTables& tables);

}  // namespace carbonhost
