// The state of the modifier keys, and the translation between characters
// and key codes through the user's current keyboard layout.
#pragma once

#include <cstdint>

#include "MacTypes.h"

class CKeyboardUtilities {
 public:
  static bool IsCapsLockDown();
  static bool IsCommandDown();
  static bool IsControlDown();  // either Control key
  static bool IsOptionDown();   // either Option key

  // Fill a 256-entry table from the current layout: what key codes 0-126
  // type (entries 0-126) and type with Shift (entries 127-253); and which
  // key code types each 8-bit character (0xFFFF: none). False for a null
  // table or a layout that cannot be read.
  static bool InitCharTable(unsigned char* table);
  static bool InitCGKeyCodeTable(unsigned short* table);

  // The character the key code types (with Shift when shifted): -875 on a
  // system older than 10.2; -50 for a null output, a key code above 126 or
  // a table that cannot be built.
  static OSStatus CGKeyCode2Char(unsigned short keyCode, bool shifted, unsigned char* character);
  // The key code that types the character; 0xFFFF when none does.
  static unsigned short Char2CGKeyCode(unsigned char character);

  // Built on first use and kept.
  static unsigned char mCharTable[256];
  static bool mCharTableInited;
  static unsigned short mCGKeyCodeTable[256];
  static bool mCGKeyCodeTableInited;
};
