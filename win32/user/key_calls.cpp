// Key state, key translation and the names of keys, from the input state
// the window system's events keep and the keyboard translation table.
#include <cctype>
#include <cstdio>

#include "CHWindow.h"
#include "CTextUtilities.h"
#include "KeyRemapFlag.h"
#include "Keyboards.h"
#include "WinInput.h"

namespace {

// Reports which keys and mouse buttons are down, maps between virtual keys, scan codes and
// characters, and gives keys their display names. CKeyboardTranslation supplies the key codes,
// KeyTranslate the characters of the keyboard layout, and CHWindow the pressed state. ToAsciiEx
// takes its character from the name ConvertMacScanToUI returns, so a change to how keys are named
// also changes what they type. Each kind of translation has its own KeyRemapFlag, whose mode goes
// along with the request.
constexpr short kKeyNamesListID = 20000;
// Indexes of the key-name strings.
enum KeyName : short {
  // The values are positions in the localised string list, so they must stay in step with it.
  kCommandName = 1,
  kShiftName = 2,
  kOptionName = 3,
  kControlName = 4,
  kCapsLockName = 8,
  kTabName = 9,
  kSpaceName = 10,
  kLeftArrowName = 11,
  kRightArrowName = 12,
  kUpArrowName = 13,
  kDownArrowName = 14,
  kHelpName = 15,
  kClearName = 16,
  kPageUpName = 17,
  kPageDownName = 18,
  kHomeName = 19,
  kEndName = 20,
  kEscapeName = 21,
  kReturnName = 22,
  kEnterName = 23,
  kKeypadFormat = 24,
  kDeleteName = 25,
  kForwardDeleteName = 26,
  kFirstFunctionKeyName = 27,
};

// The characters the layout gives keys that have no printable character.
constexpr unsigned char kFunctionKeyCharacter = 16;
constexpr unsigned char kEscapeCharacter = 27;
constexpr unsigned char kSpaceCharacter = 32;
constexpr unsigned char kTabCharacter = 9;
constexpr unsigned long kEscapeKeyCode = 53;

// F1 to F15 by their Mac key codes.
constexpr unsigned long kFunctionKeyCodes[] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113};

struct NamedKey {
  unsigned long keyCode;
  KeyName name;
};
// These keys are known by key code, since their characters make no readable name. Both sides of a
// modifier share one name, as 56 and 60 do for Shift.
constexpr NamedKey kNamedKeys[] = {
    {55, kCommandName},     {56, kShiftName},      {60, kShiftName},     {58, kOptionName},     {61, kOptionName},
    {59, kControlName},     {62, kControlName},    {57, kCapsLockName},  {123, kLeftArrowName}, {124, kRightArrowName},
    {126, kUpArrowName},    {125, kDownArrowName}, {114, kHelpName},     {116, kPageUpName},    {121, kPageDownName},
    {115, kHomeName},       {119, kEndName},       {36, kReturnName},    {52, kEnterName},      {76, kEnterName},
    {51, kDeleteName},      {117, kForwardDeleteName},
};
constexpr unsigned long kKeypadKeyCodes[] = {65, 67, 69, 75, 78, 81, 82, 83, 84, 85, 86, 87, 88, 89, 91, 92};

// The Carbon modifier bits ToAsciiEx adds from a key-state array.
constexpr unsigned long kShiftBit = 0x200;
constexpr unsigned long kCapsLockBit = 0x400;
constexpr unsigned long kOptionBit = 0x800;
constexpr unsigned long kControlBit = 0x1000;

// The top bit says the key is down; as a SHORT the value is negative, so callers may test either
// the bit or the sign. The state calls return this or 0, so the low bit that Windows uses for
// toggled keys is not set.
constexpr SHORT kKeyDownState = static_cast<SHORT>(0x8000);
// The scan codes MapVirtualKeyA answers no virtual key for.
constexpr UINT kUnmappedScanCodes[] = {156, 157};
constexpr unsigned long kExtendedKeyMark = 0x80;

KeyRemapFlag gKeyStateRemap;
KeyRemapFlag gToAsciiRemap;
KeyRemapFlag gToScanCodeRemap;
KeyRemapFlag gToVirtualKeyRemap;

CString KeyName(short index) { return CTextUtilities::GetLocalisedIndString(kKeyNamesListID, index); }

// The layout data KeyTranslate reads: the current layout's, or the U.S.
// layout's when the current one has only Unicode data.
const void* OldStyleLayoutData() {
  KeyboardLayoutRef layout = nullptr;
  const void* data = nullptr;
  if (KLGetCurrentKeyboardLayout(&layout) == noErr) KLGetKeyboardLayoutProperty(layout, kKLKCHRData, &data);
  if (data == nullptr && KLGetKeyboardLayoutWithIdentifier(0, &layout) == noErr) {
    KLGetKeyboardLayoutProperty(layout, kKLKCHRData, &data);
  }
  return data;
}

// The Mac Roman character the key types with the modifier bits; a dead key
// is completed by a second translation.
unsigned char TranslatedCharacter(unsigned long value) {
  const void* data = OldStyleLayoutData();
  // The dead-key state is local, so naming a key leaves the user's typing alone. A dead key
  // returns 0 and fills the state, which the second call then uses.
  std::uint32_t state = 0;
  // The mask clears bit 7, which KeyTranslate reads as key-up, and keeps the seven-bit key code
  // and the modifier byte above it: 0x2B5 becomes 0x235.
  const auto keycode = static_cast<std::uint16_t>(value & 0xFF7F);
  std::uint32_t result = KeyTranslate(data, keycode, &state);
  if ((result & 0xFF) == 0) result = KeyTranslate(data, keycode, &state);
  return static_cast<unsigned char>(result & 0xFF);
}

template <std::size_t N>
bool Contains(const unsigned long (&codes)[N], unsigned long value) {
  for (unsigned long code : codes) {
    if (code == value) return true;
  }
  return false;
}

CString FunctionKeyName(unsigned long keyCode) {
  for (std::size_t i = 0; i < std::size(kFunctionKeyCodes); ++i) {
    // The place in the table gives the name's index: key code 99 is at place 2, so it takes 27 + 2
    // = 29, the name of F3.
    if (kFunctionKeyCodes[i] == keyCode) return KeyName(static_cast<short>(kFirstFunctionKeyName + i));
  }
  return CString();
}

// The localised string serves as the printf format and gets one argument, the character, so a
// translation may hold no more than one conversion, and it must take an int.
CString KeypadName(unsigned char character) {
  const CString format = KeyName(kKeypadFormat);
  char text[256] = {};
  std::snprintf(text, sizeof text, format.GetNarrow(), character);
  return CString(text);
}

unsigned long MacKeyCodeOf(UINT virtualKey, KeyTranslationMode mode) {
  return CKeyboardTranslation::TranslateKeyValue(kKeyTypeWinVirtualKey, kKeyTypeMacKeyCode, virtualKey, mode);
}

// The keyboard's Ctrl keys reach the program as the Command keys (the
// screen's shortcut modifier), so a Control key asked about is down while
// the Command key of its side is.
bool CtrlKeyHeldAsCommand(int virtualKey) {
  constexpr unsigned long kLeftCommandKeyCode = 55, kRightCommandKeyCode = 54;
  const bool left = CHWindow::IsKeyDown(kLeftCommandKeyCode), right = CHWindow::IsKeyDown(kRightCommandKeyCode);
  switch (virtualKey) {
    case static_cast<int>(VK_CONTROL): return left || right;
    case static_cast<int>(VK_LCONTROL): return left;
    case static_cast<int>(VK_RCONTROL): return right;
    default: return false;
  }
}

// Mouse buttons are answered first, because they have virtual-key codes but no key on the
// keyboard.
SHORT ButtonOrKeyState(int virtualKey) {
  const Wyndle::MouseState mouse = CHWindow::GetMouseState(false);
  switch (virtualKey) {
    case static_cast<int>(VK_LBUTTON): return mouse.left != 0 ? kKeyDownState : 0;
    case static_cast<int>(VK_RBUTTON): return mouse.right != 0 ? kKeyDownState : 0;
    case static_cast<int>(VK_MBUTTON): return mouse.middle != 0 ? kKeyDownState : 0;
    default: break;
  }
  const unsigned long keyCode = MacKeyCodeOf(static_cast<UINT>(virtualKey), gKeyStateRemap.Mode());
  // For the three Control codes a held Command key is enough, so a program testing for Ctrl sees
  // it during Command+C. Other keys depend on their translated key code alone.
  return CHWindow::IsKeyDown(keyCode) || CtrlKeyHeldAsCommand(virtualKey) ? kKeyDownState : 0;
}

// The virtual-key codes of these keys are also their ASCII codes, such as 9 for Tab and 13 for
// Return. By way of the layout, ToAsciiEx would get the first letter of a key's name instead.
bool AnswersDirectly(UINT virtualKey) {
  return virtualKey == VK_ESCAPE || virtualKey == VK_TAB || virtualKey == VK_RETURN || virtualKey == VK_BACK ||
         virtualKey == VK_SPACE;
}

// Keeps out keys that have a name but type nothing: for a function key, ToAsciiEx would otherwise
// return the first letter of its name.
bool GoesThroughLayout(UINT key) {
  return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= VK_NUMPAD0 && key <= VK_DIVIDE) ||
         key == 146 || (key >= 186 && key <= 192) || (key >= 219 && key <= 222);
}

// Any nonzero byte counts as held; FallbackCharacter in message_api.cpp relies on this, as it
// stores 1. Left Shift with Caps Lock gives 0x200 | 0x400 = 0x600.
unsigned long ModifierBits(const BYTE* keyState) {
  if (keyState == nullptr) return 0;
  unsigned long bits = 0;
  if (keyState[VK_SHIFT] != 0 || keyState[VK_LSHIFT] != 0 || keyState[VK_RSHIFT] != 0) bits |= kShiftBit;
  if (keyState[VK_CAPITAL] != 0) bits |= kCapsLockBit;
  if (keyState[VK_LMENU] != 0 || keyState[VK_RMENU] != 0) bits |= kOptionBit;
  if (keyState[VK_LCONTROL] != 0 || keyState[VK_RCONTROL] != 0) bits |= kControlBit;
  return bits;
}

}  // namespace

// The low seven bits of value are the key code and the bits from 0x200 up are modifiers.
// Characters without a printable form are dealt with first, then keys known by code; what is left
// is named by its own character in upper case. A key with neither name nor character gives an
// empty string.
CString Wyndle::ConvertMacScanToUI(unsigned long value) {
  const unsigned long keyCode = value & 0x7F;
  const unsigned char character = TranslatedCharacter(value);
  if (character == kFunctionKeyCharacter) return FunctionKeyName(keyCode);
  // Escape and Clear both type character 27, so only the key code tells them apart.
  if (character == kEscapeCharacter) return KeyName(keyCode == kEscapeKeyCode ? kEscapeName : kClearName);
  if (character == kSpaceCharacter) return KeyName(kSpaceName);
  if (character == kTabCharacter) return KeyName(kTabName);
  for (const NamedKey& key : kNamedKeys) {
    if (key.keyCode == value) return KeyName(key.name);
  }
  if (Contains(kKeypadKeyCodes, value)) return KeypadName(character);
  if (character == 0) return CString();
  return CString(static_cast<char>(character), kCFStringEncodingMacRoman).GetUpper();
}

int Wyndle::AnsiCharacterOf(WCHAR unit) {
  if (unit < 0x80) return unit;
  const UniChar character = unit;
  CFStringRef text = CFStringCreateWithCharacters(&character, 1);
  if (text == nullptr) return -1;
  UInt8 byte = 0;
  // With a loss byte of 0 nothing is substituted, so a character the encoding lacks converts no
  // units and the result is -1. The one-byte buffer gives the same for a character that needs two
  // bytes. In Mac Roman, é comes out as 0x8E.
  const CFIndex converted = CFStringGetBytes(text, CFRange{0, 1}, CTextUtilities::GetDefaultTextEncoding(), 0, false,
                                             &byte, 1, nullptr);
  CFRelease(text);
  return converted == 1 ? byte : -1;
}

bool Wyndle::IsShortcutModifierDown() {
  for (UINT key : {VK_LWIN, VK_RWIN, VK_CONTROL}) {
    if (ButtonOrKeyState(static_cast<int>(key)) != 0) return true;
  }
  return false;
}

SHORT GetKeyState(int virtualKey) { return ButtonOrKeyState(virtualKey); }

SHORT GetAsyncKeyState(int virtualKey) { return ButtonOrKeyState(virtualKey); }

UINT MapVirtualKeyA(UINT code, UINT mapType) {
  switch (mapType) {
    case MAPVK_VK_TO_VSC: {
      const unsigned long scan = CKeyboardTranslation::TranslateKeyValue(kKeyTypeWinVirtualKey, kKeyTypeWinScanCode,
                                                                         code, gToScanCodeRemap.Mode());
      // The test for kNoKey comes before the mask, which could change that value. Clearing the
      // mark makes an extended key answer like its plain twin: 0x9D becomes 0x1D.
      return scan == CKeyboardTranslation::kNoKey ? 0 : static_cast<UINT>(scan & ~kExtendedKeyMark);
    }
    case MAPVK_VSC_TO_VK: {
      for (UINT unmapped : kUnmappedScanCodes) {
        if (code == unmapped) return 0;
      }
      const unsigned long key = CKeyboardTranslation::TranslateKeyValue(kKeyTypeWinScanCode, kKeyTypeWinVirtualKey,
                                                                        code, gToVirtualKeyRemap.Mode());
      if (key == CKeyboardTranslation::kNoKey) return 0;
      // This mapping does not tell left from right, so the left Control key is reported as the
      // general one.
      return key == VK_LCONTROL ? VK_CONTROL : static_cast<UINT>(key);
    }
    case MAPVK_VK_TO_CHAR:
      // Digits and capital letters have the same virtual-key and ASCII codes, so the code is its
      // own answer: 65 is 'A'.
      return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ? code : 0;
    default: return 0;
  }
}

// The character is read as its unsigned byte: a character of the upper
// half of the encoding arrives as itself, not sign-extended.
int ToAsciiEx(UINT virtualKey, UINT, const BYTE* keyState, WORD* result, UINT, HKL) {
  WORD character = 0;
  if (AnswersDirectly(virtualKey)) {
    character = static_cast<WORD>(virtualKey);
  } else if (GoesThroughLayout(virtualKey)) {
    const unsigned long keyCode = MacKeyCodeOf(virtualKey, gToAsciiRemap.Mode());
    if (keyCode != CKeyboardTranslation::kNoKey) {
      const unsigned long modifiers = ModifierBits(keyState);
      const CString name = Wyndle::ConvertMacScanToUI(keyCode | modifiers);
      character = static_cast<unsigned char>(name.GetNarrow()[0]);
      // The name came back in upper case, so without Shift or Caps Lock the letter is lowered
      // again: the A key gives 97, and with Shift 65. The unsigned cast above also keeps the
      // argument within the range tolower accepts.
      if ((modifiers & (kShiftBit | kCapsLockBit)) == 0) character = static_cast<WORD>(std::tolower(character));
    }
  }
  // Written even when no character was found, so the caller reads 0 rather than an old value.
  if (result != nullptr) *result = character;
  return character != 0 ? 1 : 0;
}

int ToAscii(UINT virtualKey, UINT scanCode, const BYTE* keyState, WORD* result, UINT flags) {
  return ToAsciiEx(virtualKey, scanCode, keyState, result, flags, nullptr);
}

BOOL ImmDisableIME(DWORD) { return FALSE; }
