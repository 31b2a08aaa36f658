// Translation of a key between four code spaces: Mac virtual key codes,
// Windows scan codes, Windows virtual keys and DirectInput key codes, by one
// table of keys. Where a key value appears in several rows of its code
// space, the first row is the one found.
#pragma once

#include <array>
#include <cstdint>
#include <map>

// The code space of a key value.
enum KeyType : std::int32_t {
  kKeyTypeMacKeyCode = 0,
  kKeyTypeWinScanCode = 1,
  kKeyTypeWinVirtualKey = 2,
  kKeyTypeDirectInput = 3,
};

enum KeyTranslationMode : std::int32_t {
  kKeyTranslationPlain = 0,
  // Letters follow the current keyboard layout: the Windows virtual key of
  // a letter is the key that types that letter.
  kKeyTranslationLayoutLetters = 1,
};

// One key in the four code spaces.
struct KeyInfo {
  std::uint32_t macKeyCode;
  std::uint32_t winScanCode;
  std::uint32_t winVirtualKey;
  std::uint32_t directInputKey;

  std::uint32_t In(KeyType space) const;
};

class CKeyboardTranslation {
 public:
  static constexpr unsigned long kNoKey = 0xFFFFFFFF;

  static void InitialiseTables();
  // The value in the target code space; kNoKey when the source space is
  // not one of the four or the value is not in the table; 0 for a target
  // space that is not one of the four.
  static unsigned long TranslateKeyValue(KeyType source, KeyType target, unsigned long value, KeyTranslationMode mode);
  static unsigned long TranslateKey(KeyType source, KeyType target, unsigned long value) {
    return TranslateKeyValue(source, target, value, kKeyTranslationPlain);
  }

  static const std::array<KeyInfo, 111> kKeyMappings;

  static std::map<unsigned long, const KeyInfo*> mMacScanCode;
  static std::map<unsigned long, const KeyInfo*> mWinScanCode;
  static std::map<unsigned long, const KeyInfo*> mWinVirtualKey;
  static std::map<unsigned long, const KeyInfo*> mWinDirectInput;
  static bool mInitialisedTables;
};
