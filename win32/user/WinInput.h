// The keyboard and mouse as the game asks them: key and button state, key
// translation between virtual keys, scan codes and characters, the names
// of keys, and the emulation's copies of the input state that the window
// system's events keep.
#pragma once

#include <array>
#include <cstdint>

#include "CString.h"
#include "WinTypes.h"

using SHORT = std::int16_t;
// A keyboard layout, as the key calls name it (never looked at).
struct HKL__;
using HKL = HKL__*;

// Virtual keys the calls below treat specially.
constexpr UINT VK_LBUTTON = 0x01;
constexpr UINT VK_RBUTTON = 0x02;
constexpr UINT VK_MBUTTON = 0x04;
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_CAPITAL = 0x14;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_NUMPAD0 = 0x60;
constexpr UINT VK_DIVIDE = 0x6F;
constexpr UINT VK_F1 = 0x70;
constexpr UINT VK_F24 = 0x87;
constexpr UINT VK_NUMLOCK = 0x90;
constexpr UINT VK_LSHIFT = 0xA0;
constexpr UINT VK_RSHIFT = 0xA1;
constexpr UINT VK_LCONTROL = 0xA2;
constexpr UINT VK_RCONTROL = 0xA3;
constexpr UINT VK_LMENU = 0xA4;
constexpr UINT VK_RMENU = 0xA5;
constexpr UINT VK_LWIN = 0x5B;
constexpr UINT VK_RWIN = 0x5C;

// MapVirtualKeyA's directions.
constexpr UINT MAPVK_VK_TO_VSC = 0;
constexpr UINT MAPVK_VSC_TO_VK = 1;
constexpr UINT MAPVK_VK_TO_CHAR = 2;

namespace Wyndle {

// The mouse as the window system's events left it: motion and wheel
// accumulated since the last clearing read, and the buttons held down.
struct MouseState {
  float motionX;
  float motionY;
  std::int32_t wheel;  // in 120ths of a line
  std::uint32_t left;
  std::uint32_t right;
  std::uint32_t middle;
};
static_assert(sizeof(MouseState) == 24);
// One word per Mac key code, non-zero while the key is down.
using KeyboardState = std::array<std::uint32_t, 256>;
static_assert(sizeof(KeyboardState) == 1024);

// The display name of a key: the Mac key code in the low 7 bits, the
// Carbon modifier bits above. Modifier keys, editing, navigation and
// function keys are named from the application's key-name strings (the
// keypad by their format with the key's character); any other key by the
// character it types, capitalised.
CString ConvertMacScanToUI(unsigned long keyCodeAndModifiers);

// Copies of the input state. Unless only the buttons are wanted, the
// mouse's motion words hold the global mouse position and its wheel 0.
void GetMouseState(MouseState* state, bool buttonsOnly, bool clear);
void GetKeyboardState(KeyboardState* state);

// The byte of the program's 8-bit text encoding (the default text
// encoding) for a character, as the A calls pass typed characters; -1 for
// a character that encoding has none for.
int AnsiCharacterOf(WCHAR unit);
// Whether the Command or the Control key is held now (a shortcut key
// rather than typing).
bool IsShortcutModifierDown();

}  // namespace Wyndle

// -32768 while the key or button is down, else 0; no key has a toggle
// state. A key the keyboard lacks is up.
SHORT GetKeyState(int virtualKey);
SHORT GetAsyncKeyState(int virtualKey);
// MAPVK_VK_TO_VSC: the scan code (without the extended-key mark);
// MAPVK_VSC_TO_VK: the virtual key (VK_CONTROL for the left Control key);
// MAPVK_VK_TO_CHAR: digits and capital letters only. 0 for anything else.
UINT MapVirtualKeyA(UINT code, UINT mapType);
// The character a key types with the key state given (a 256-byte array by
// virtual key; Shift, Caps Lock, Option and Control count): stored in
// *result, answering 1, or 0 (storing 0) for a key that types nothing.
// The scan code, flags and layout are not used.
int ToAsciiEx(UINT virtualKey, UINT scanCode, const BYTE* keyState, WORD* result, UINT flags, HKL layout);
int ToAscii(UINT virtualKey, UINT scanCode, const BYTE* keyState, WORD* result, UINT flags);
// No input method is ever opened: FALSE.
BOOL ImmDisableIME(DWORD threadId);
