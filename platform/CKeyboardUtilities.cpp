/*
 * Reads the modifier keys and translates between characters and key codes by asking the current
 * keyboard layout what its keys type. One helper picks the layout's Unicode or old-style data and
 * hands back a reader function, which the two table builders call key by key. The lookups build
 * their class-wide table at the first call that needs it and answer from it afterwards. A table
 * therefore reflects the layout that was current when it was built.
 */
#include "CKeyboardUtilities.h"

#include <algorithm>
#include <functional>

#include "CSystemUtilities.h"
#include "CarbonEvents.h"
#include "Keyboards.h"

unsigned char CKeyboardUtilities::mCharTable[256];
bool CKeyboardUtilities::mCharTableInited = false;
unsigned short CKeyboardUtilities::mCGKeyCodeTable[256];
bool CKeyboardUtilities::mCGKeyCodeTableInited = false;

namespace {

constexpr unsigned long kSystem102 = 0x1020;
constexpr OSStatus kNotOnThisSystem = -875;
constexpr unsigned short kNoKeyCode = 0xFFFF;
constexpr std::uint16_t kSpaceKey = 49;
// The translation calls take the event modifier bits shifted down by 8, so shiftKey (0x0200)
// becomes 2.
constexpr std::uint32_t kShiftState = shiftKey >> 8;
constexpr int kLastKeyCode = 126;

bool IsSystem102OrLater() { return CSystemUtilities::GetSystemVersion() >= kSystem102; }

// What one key code types in a modifier state (0 none, 2 Shift): a
// character, or 0 when it types none.
using KeyReader = std::function<std::uint16_t(std::uint16_t keyCode, std::uint32_t modifiers)>;

// Through Unicode data: the first UTF-16 unit; a dead key is completed by
// the space bar.
std::uint16_t ReadUnicode(const UCKeyboardLayout* data, std::uint16_t keyCode, std::uint32_t modifiers) {
  std::uint32_t deadKeyState = 0;
  UniChar typed = 0;
  unsigned long length = 0;
  OSStatus status =
      UCKeyTranslate(data, keyCode, kUCKeyActionDown, modifiers, LMGetKbdType(), 0, &deadKeyState, 1, &length, &typed);
  // Success with no output but a pending state means a dead key, such as an accent. The space bar,
  // sent with the same state, makes it yield its own character.
  if (status == noErr && length == 0 && deadKeyState != 0) {
    status = UCKeyTranslate(data, kSpaceKey, kUCKeyActionDown, modifiers, LMGetKbdType(), 0, &deadKeyState, 1, &length,
                            &typed);
  }
  return status == noErr && length > 0 ? typed : 0;
}

// Through old-style data: the low byte of KeyTranslate's result.
std::uint16_t ReadOldStyle(const void* data, std::uint16_t keyCode, std::uint32_t modifiers) {
  std::uint32_t state = 0;
  // KeyTranslate expects the key code in the low byte and the modifiers in the high byte: key 5
  // with Shift is 0x0205.
  const auto withModifiers = static_cast<std::uint16_t>(keyCode | modifiers << 8);
  std::uint32_t result = KeyTranslate(data, withModifiers, &state);
  if (state != 0) result = KeyTranslate(data, static_cast<std::uint16_t>(kSpaceKey | modifiers << 8), &state);
  return static_cast<std::uint16_t>(result & 0xFF);
}

// The reader of the current layout and the last key code it covers; false
// when the layout cannot be read or has neither kind of data.
bool CurrentLayoutReader(KeyReader& reader, int& lastKeyCode) {
  KeyboardLayoutRef layout = nullptr;
  const void* kind = nullptr;
  if (KLGetCurrentKeyboardLayout(&layout) != noErr || KLGetKeyboardLayoutProperty(layout, kKLKind, &kind) != noErr ||
      kind == nullptr) {
    return false;
  }
  // A layout that has both kinds of data is read through the Unicode one; old-style data is used
  // just for layouts that have nothing else.
  const bool unicode = *static_cast<const std::int32_t*>(kind) != kKLKCHRKind;
  const void* data = nullptr;
  if (KLGetKeyboardLayoutProperty(layout, unicode ? kKLuchrData : kKLKCHRData, &data) != noErr || data == nullptr) {
    return false;
  }
  if (unicode) {
    const auto* unicodeData = static_cast<const UCKeyboardLayout*>(data);
    // The reader holds a bare pointer into the layout's data, so it is for use at once; the
    // callers keep the characters read, not the reader.
    reader = [unicodeData](std::uint16_t keyCode, std::uint32_t modifiers) {
      return ReadUnicode(unicodeData, keyCode, modifiers);
    };
    lastKeyCode = 255;
  } else {
    reader = [data](std::uint16_t keyCode, std::uint32_t modifiers) { return ReadOldStyle(data, keyCode, modifiers); };
    lastKeyCode = kLastKeyCode;
  }
  return true;
}

}  // namespace

bool CKeyboardUtilities::IsCapsLockDown() { return (GetCurrentKeyModifiers() & alphaLock) != 0; }
bool CKeyboardUtilities::IsCommandDown() { return (GetCurrentKeyModifiers() & cmdKey) != 0; }
bool CKeyboardUtilities::IsControlDown() { return (GetCurrentKeyModifiers() & (controlKey | rightControlKey)) != 0; }
bool CKeyboardUtilities::IsOptionDown() { return (GetCurrentKeyModifiers() & (optionKey | rightOptionKey)) != 0; }

bool CKeyboardUtilities::InitCharTable(unsigned char* table) {
  KeyReader reader;
  int lastKeyCode = 0;
  if (table == nullptr || !CurrentLayoutReader(reader, lastKeyCode)) return false;
  std::fill_n(table, 256, 0);
  // Two runs of 127 entries fill 254 of the 256 places: key 0 is at 0 and, with Shift, at 127; key
  // 126 is at 126 and 253. The last two entries stay 0.
  for (std::uint16_t keyCode = 0; keyCode <= kLastKeyCode; ++keyCode) {
    table[keyCode] = static_cast<unsigned char>(reader(keyCode, 0) & 0xFF);
    table[kLastKeyCode + 1 + keyCode] = static_cast<unsigned char>(reader(keyCode, kShiftState) & 0xFF);
  }
  return true;
}

bool CKeyboardUtilities::InitCGKeyCodeTable(unsigned short* table) {
  KeyReader reader;
  int lastKeyCode = 0;
  if (table == nullptr || !CurrentLayoutReader(reader, lastKeyCode)) return false;
  // 0 is a valid key code, so unused entries need a different mark.
  std::fill_n(table, 256, kNoKeyCode);
  for (int keyCode = 0; keyCode <= lastKeyCode; ++keyCode) {
    const std::uint16_t typed = reader(static_cast<std::uint16_t>(keyCode), 0);
    if (typed == 0 || typed > 0xFF) continue;  // only single 8-bit characters count
    // When several keys type the same character, the highest key code stands, as later keys
    // overwrite earlier ones.
    table[typed] = static_cast<unsigned short>(keyCode);
    // A capital shares the key of its small letter: the key that types 'a' (0x61) is also entered
    // at 'A' (0x41). The table does not say that Shift is needed.
    if (typed >= 'a' && typed <= 'z') table[typed - 0x20] = static_cast<unsigned short>(keyCode);
  }
  return true;
}

OSStatus CKeyboardUtilities::CGKeyCode2Char(unsigned short keyCode, bool shifted, unsigned char* character) {
  if (!IsSystem102OrLater()) return kNotOnThisSystem;
  if (character == nullptr || keyCode > kLastKeyCode) return paramErr;
  // A failed build leaves the flag false, so the next call tries again.
  if (!mCharTableInited) mCharTableInited = InitCharTable(mCharTable);
  if (!mCharTableInited) return paramErr;
  *character = mCharTable[shifted ? kLastKeyCode + 1 + keyCode : keyCode];
  return noErr;
}

unsigned short CKeyboardUtilities::Char2CGKeyCode(unsigned char character) {
  if (!IsSystem102OrLater()) return kNoKeyCode;
  if (!mCGKeyCodeTableInited) mCGKeyCodeTableInited = InitCGKeyCodeTable(mCGKeyCodeTable);
  // The index needs no range check, since an unsigned char cannot exceed the table's 255.
  return mCGKeyCodeTableInited ? mCGKeyCodeTable[character] : kNoKeyCode;
}
