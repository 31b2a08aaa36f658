// The keyboard layouts and the key translation over them.
#include <algorithm>
#include <array>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Keyboards.h"

namespace {

// Dead keys are stored as private-use characters (Keyboards.h).
enum : char16_t {
  // As char16_t values these can stand in the key tables among ordinary characters. StateOfDeadKey
  // picks them out again, and Translate turns them into a pending state or the accent's spacing
  // character.
  kDeadCircumflex = carbonhost::kDeadCircumflexKey,
  kDeadDiaeresis = carbonhost::kDeadDiaeresisKey,
  kDeadGrave = carbonhost::kDeadGraveKey,
  kDeadAcute = carbonhost::kDeadAcuteKey,
  kDeadTilde = carbonhost::kDeadTildeKey,
};

// The two strings run in parallel: the place of a letter in bases is the place of its accented
// form, so both must have the same length and order.
struct Accent {
  char16_t deadKey;
  char16_t spacing;  // what the accent types alone
  std::u16string_view bases;
  std::u16string_view accented;  // the accented form of each base
};

// The order matters, because an entry's place gives the dead-key state that callers hold between
// calls: the acute accent, fourth here, is state 4.
constexpr Accent kAccents[] = {
    {kDeadCircumflex, u'^', u"aeiouAEIOU", u"\u00E2\u00EA\u00EE\u00F4\u00FB\u00C2\u00CA\u00CE\u00D4\u00DB"},
    {kDeadDiaeresis, u'\u00A8', u"aeiouyAEIOU", u"\u00E4\u00EB\u00EF\u00F6\u00FC\u00FF\u00C4\u00CB\u00CF\u00D6\u00DC"},
    {kDeadGrave, u'`', u"aeiouAEIOU", u"\u00E0\u00E8\u00EC\u00F2\u00F9\u00C0\u00C8\u00CC\u00D2\u00D9"},
    {kDeadAcute, u'\u00B4', u"aeiouAEIOU", u"\u00E1\u00E9\u00ED\u00F3\u00FA\u00C1\u00C9\u00CD\u00D3\u00DA"},
    {kDeadTilde, u'~', u"anoANO", u"\u00E3\u00F1\u00F5\u00C3\u00D1\u00D5"},
};

// The dead-key state of an accent is its place in kAccents plus 1.
const Accent* AccentOfState(std::uint32_t state) {
  // The range check covers 0, no pending accent, as well as numbers beyond the table, since the
  // state comes from the caller.
  return state >= 1 && state <= std::size(kAccents) ? &kAccents[state - 1] : nullptr;
}

// Returns 0 for an ordinary character, so the result doubles as the test for a dead key.
std::uint32_t StateOfDeadKey(char16_t character) {
  for (std::uint32_t i = 0; i < std::size(kAccents); ++i) {
    if (kAccents[i].deadKey == character) return i + 1;
  }
  return 0;
}

struct KeyChars {
  std::uint8_t keyCode;
  char16_t plain;
  char16_t shifted;
};

// Keys that type the same on every layout: editing keys, the keypad, the
// function keys (0x10) and the navigation keys.
constexpr KeyChars kCommonKeys[] = {
    {0x24, 0x0D, 0x0D}, {0x30, 0x09, 0x09}, {0x31, u' ', u' '}, {0x33, 0x08, 0x08}, {0x34, 0x03, 0x03},
    {0x35, 0x1B, 0x1B}, {0x41, u'.', u'.'}, {0x43, u'*', u'*'}, {0x45, u'+', u'+'}, {0x47, 0x1B, 0x1B},
    {0x4B, u'/', u'/'}, {0x4C, 0x03, 0x03}, {0x4E, u'-', u'-'}, {0x51, u'=', u'='}, {0x52, u'0', u'0'},
    {0x53, u'1', u'1'}, {0x54, u'2', u'2'}, {0x55, u'3', u'3'}, {0x56, u'4', u'4'}, {0x57, u'5', u'5'},
    {0x58, u'6', u'6'}, {0x59, u'7', u'7'}, {0x5B, u'8', u'8'}, {0x5C, u'9', u'9'}, {0x60, 0x10, 0x10},
    {0x61, 0x10, 0x10}, {0x62, 0x10, 0x10}, {0x63, 0x10, 0x10}, {0x64, 0x10, 0x10}, {0x65, 0x10, 0x10},
    {0x67, 0x10, 0x10}, {0x69, 0x10, 0x10}, {0x6A, 0x10, 0x10}, {0x6B, 0x10, 0x10}, {0x6D, 0x10, 0x10},
    {0x6F, 0x10, 0x10}, {0x71, 0x10, 0x10}, {0x72, 0x05, 0x05}, {0x73, 0x01, 0x01}, {0x74, 0x0B, 0x0B},
    {0x75, 0x7F, 0x7F}, {0x76, 0x10, 0x10}, {0x77, 0x04, 0x04}, {0x78, 0x10, 0x10}, {0x79, 0x0C, 0x0C},
    {0x7A, 0x10, 0x10}, {0x7B, 0x1C, 0x1C}, {0x7C, 0x1D, 0x1D}, {0x7D, 0x1F, 0x1F}, {0x7E, 0x1E, 0x1E},
};

// The base that every built-in layout starts from. It shares no key code with kCommonKeys, so the
// order of those two does not matter.
constexpr KeyChars kUSKeys[] = {
    {0x00, u'a', u'A'},           {0x01, u's', u'S'},  {0x02, u'd', u'D'}, {0x03, u'f', u'F'},  {0x04, u'h', u'H'},
    {0x05, u'g', u'G'},           {0x06, u'z', u'Z'},  {0x07, u'x', u'X'}, {0x08, u'c', u'C'},  {0x09, u'v', u'V'},
    {0x0A, u'\u00A7', u'\u00B1'}, {0x0B, u'b', u'B'},  {0x0C, u'q', u'Q'}, {0x0D, u'w', u'W'},  {0x0E, u'e', u'E'},
    {0x0F, u'r', u'R'},           {0x10, u'y', u'Y'},  {0x11, u't', u'T'}, {0x12, u'1', u'!'},  {0x13, u'2', u'@'},
    {0x14, u'3', u'#'},           {0x15, u'4', u'$'},  {0x16, u'6', u'^'}, {0x17, u'5', u'%'},  {0x18, u'=', u'+'},
    {0x19, u'9', u'('},           {0x1A, u'7', u'&'},  {0x1B, u'-', u'_'}, {0x1C, u'8', u'*'},  {0x1D, u'0', u')'},
    {0x1E, u']', u'}'},           {0x1F, u'o', u'O'},  {0x20, u'u', u'U'}, {0x21, u'[', u'{'},  {0x22, u'i', u'I'},
    {0x23, u'p', u'P'},           {0x25, u'l', u'L'},  {0x26, u'j', u'J'}, {0x27, u'\'', u'"'}, {0x28, u'k', u'K'},
    {0x29, u';', u':'},           {0x2A, u'\\', u'|'}, {0x2B, u',', u'<'}, {0x2C, u'/', u'?'},  {0x2D, u'n', u'N'},
    {0x2E, u'm', u'M'},           {0x2F, u'.', u'>'},  {0x32, u'`', u'~'},
};

// What the French and German layouts type differently from the U.S. one.
// The key left of 1 is 0x32 and the key left of Z is 0x0A, as a PC
// keyboard's keys come in (the grave key of an ANSI Mac keyboard, and the
// extra key of an ISO one).
constexpr KeyChars kFrenchKeys[] = {
    {0x00, u'q', u'Q'},
    {0x06, u'w', u'W'},
    {0x0A, u'<', u'>'},
    {0x0C, u'a', u'A'},
    {0x0D, u'z', u'Z'},
    {0x12, u'&', u'1'},
    {0x13, u'\u00E9', u'2'},
    {0x14, u'"', u'3'},
    {0x15, u'\'', u'4'},
    {0x16, u'\u00A7', u'6'},
    {0x17, u'(', u'5'},
    {0x18, u'-', u'_'},
    {0x19, u'\u00E7', u'9'},
    {0x1A, u'\u00E8', u'7'},
    {0x1B, u')', u'\u00B0'},
    {0x1C, u'!', u'8'},
    {0x1D, u'\u00E0', u'0'},
    {0x1E, u'$', u'*'},
    {0x21, kDeadCircumflex, kDeadDiaeresis},
    {0x27, u'\u00F9', u'%'},
    {0x29, u'm', u'M'},
    {0x2A, kDeadGrave, u'\u00A3'},
    {0x2B, u';', u'.'},
    {0x2C, u'=', u'+'},
    {0x2E, u',', u'?'},
    {0x2F, u':', u'/'},
    {0x32, u'@', u'#'},
};

// A key missing here keeps its U.S. characters. Y and Z trade places, so both keys are listed.
constexpr KeyChars kGermanKeys[] = {
    {0x06, u'y', u'Y'},
    {0x0A, u'<', u'>'},
    {0x10, u'z', u'Z'},
    {0x13, u'2', u'"'},
    {0x14, u'3', u'\u00A7'},
    {0x16, u'6', u'&'},
    {0x18, kDeadAcute, kDeadGrave},
    {0x19, u'9', u')'},
    {0x1A, u'7', u'/'},
    {0x1B, u'\u00DF', u'?'},
    {0x1C, u'8', u'('},
    {0x1D, u'0', u'='},
    {0x1E, u'+', u'*'},
    {0x21, u'\u00FC', u'\u00DC'},
    {0x27, u'\u00E4', u'\u00C4'},
    {0x29, u'\u00F6', u'\u00D6'},
    {0x2A, u'#', u'\''},
    {0x2B, u',', u';'},
    {0x2C, u'-', u'_'},
    {0x2F, u'.', u':'},
    {0x32, kDeadCircumflex, u'\u00B0'},
};

struct LayoutSpec {
  const char* name;
  std::int32_t identifier;
  // Decides which data KLGetKeyboardLayoutProperty offers: Unicode, old-style or both.
  std::int32_t kind;
  std::span<const KeyChars> differences;  // from the U.S. layout
};

// The first entry becomes the current layout at start. French offers only Unicode data and German
// only old-style data, so code that translates keys has to handle either one being absent.
constexpr LayoutSpec kLayoutSpecs[] = {
    {"U.S.", 0, kKLKCHRuchrKind, {}},
    {"French", 1, kKLuchrKind, kFrenchKeys},
    {"German", 3, kKLKCHRKind, kGermanKeys},
};

// Key codes in the tables must stay below this, since Enter uses them as indexes without a check.
constexpr int kKeyCount = 128;

}  // namespace

// One layout: what keys 0-127 type on the plain and the Shift level (0 for
// a key that types nothing), and which data it offers.
struct OpaqueKeyboardLayoutRef {
  // The same index finds the layout's entries in the two data deques.
  size_t index;  // among all layouts
  std::int32_t identifier;
  std::int32_t kind;
  // Dead keys are kept here as their private-use characters, not as what they finally type.
  std::array<char16_t, kKeyCount> plain{};
  std::array<char16_t, kKeyCount> shifted{};
  // The layout owns this reference; Rename releases it when the name is replaced.
  CFStringRef nameString = nullptr;
};

// The Unicode and old-style data are views of the same layout.
struct UCKeyboardLayout {
  // Points at the layout and copies nothing, so a layout replaced by InstallKeyboardLayout shows
  // through data pointers that programs already hold.
  const OpaqueKeyboardLayoutRef* layout;
};
namespace {
struct OldStyleLayout {
  const OpaqueKeyboardLayoutRef* layout;
};
}  // namespace

namespace {

// Later calls overwrite earlier ones key by key, which is how a layout's differences replace the
// U.S. characters.
void Enter(OpaqueKeyboardLayoutRef& layout, std::span<const KeyChars> keys) {
  for (const KeyChars& key : keys) {
    layout.plain[key.keyCode] = key.plain;
    layout.shifted[key.keyCode] = key.shifted;
  }
}

// Layouts are only ever added (deques keep the places of their elements):
// the layouts and data pointers handed out stay valid.
struct Layouts {
  std::deque<OpaqueKeyboardLayoutRef> all;
  std::deque<UCKeyboardLayout> unicodeData;
  std::deque<OldStyleLayout> oldStyleData;
  // Points into all, and is set before TheLayouts first returns.
  OpaqueKeyboardLayoutRef* current = nullptr;

  // The three deques grow together here, which keeps one index good for all of them. The new
  // layout types nothing and has no name until the caller fills it.
  OpaqueKeyboardLayoutRef& Add(std::int32_t identifier, std::int32_t kind) {
    // The size is read before the element is added, so it equals the new element's index: 0 for
    // the first layout.
    OpaqueKeyboardLayoutRef& layout = all.emplace_back(OpaqueKeyboardLayoutRef{all.size(), identifier, kind});
    unicodeData.push_back(UCKeyboardLayout{&layout});
    oldStyleData.push_back(OldStyleLayout{&layout});
    return layout;
  }
};

void Rename(OpaqueKeyboardLayoutRef& layout, const char* name) {
  if (layout.nameString != nullptr) CFRelease(layout.nameString);
  layout.nameString = CFStringCreateWithCString(name, kCFStringEncodingUTF8);
}

// Built once, never destroyed.
Layouts& TheLayouts() {
  static Layouts* layouts = [] {
    auto* made = new Layouts;
    for (const LayoutSpec& spec : kLayoutSpecs) {
      OpaqueKeyboardLayoutRef& layout = made->Add(spec.identifier, spec.kind);
      // The order counts: the differences come last so that they replace U.S. entries.
      Enter(layout, kCommonKeys);
      Enter(layout, kUSKeys);
      Enter(layout, spec.differences);
      Rename(layout, spec.name);
    }
    made->current = &made->all.front();
    return made;
  }();
  return *layouts;
}

// Compares addresses only and does not look into the layout, so null or a stale pointer can be
// asked about and gives false.
bool IsLayout(KeyboardLayoutRef layout) {
  const std::deque<OpaqueKeyboardLayoutRef>& all = TheLayouts().all;
  return std::any_of(all.begin(), all.end(), [layout](const auto& known) { return &known == layout; });
}

// Modifier state bits: the Carbon modifier bits shifted right by 8.
constexpr std::uint32_t kShiftState = (shiftKey | rightShiftKey) >> 8;
// alphaLock is 0x0400, so this is 0x04.
constexpr std::uint32_t kCapsLockState = alphaLock >> 8;
constexpr std::uint32_t kControlState = (controlKey | rightControlKey) >> 8;

bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// What the key types in the modifier state, before dead keys: 0 for none.
char16_t KeyCharacter(const OpaqueKeyboardLayoutRef& layout, std::uint16_t keyCode, std::uint32_t modifiers) {
  // Key codes can come straight from callers, so the limit is checked before the tables are read.
  if (keyCode >= kKeyCount) return 0;
  char16_t c = (modifiers & kShiftState) != 0 ? layout.shifted[keyCode] : layout.plain[keyCode];
  // Caps Lock raises only a to z. Digits and punctuation stay on the level that Shift chose, so it
  // does not act as a held Shift.
  if ((modifiers & kCapsLockState) != 0 && c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  // Control takes the plain letter, whatever Shift and Caps Lock did above: c, 0x63, becomes 0x03.
  // Keys whose plain character is no ASCII letter are left as they are.
  if ((modifiers & kControlState) != 0 && IsLetter(layout.plain[keyCode])) c = layout.plain[keyCode] & 0x1F;
  return c;
}

// Completes a pending dead key with the character that followed it; the
// characters typed go to `out`, and the state keeps a dead key that
// follows another one.
std::u16string Complete(std::uint32_t& state, char16_t c) {
  const Accent* pending = AccentOfState(state);
  // Cleared first, so every path below ends the pending accent unless it stores a new one.
  state = 0;
  if (pending == nullptr) return std::u16string(1, c);
  // The space is used up: circumflex and then space types ^ alone.
  if (c == u' ') return std::u16string(1, pending->spacing);
  const size_t base = pending->bases.find(c);
  // For a circumflex followed by e, found at place 1, this gives ê.
  if (base != std::u16string_view::npos) return std::u16string(1, pending->accented[base]);
  // Two dead keys in a row type the first accent alone and leave the second pending for the next
  // key.
  if (StateOfDeadKey(c) != 0) {
    state = StateOfDeadKey(c);
    return std::u16string(1, pending->spacing);
  }
  // The accent has no form for this character, so both are typed: circumflex and then x gives ^x.
  return std::u16string{pending->spacing, c};
}

// The characters one key stroke types, with dead-key handling.
std::u16string Translate(const OpaqueKeyboardLayoutRef& layout, std::uint16_t keyCode, std::uint32_t modifiers,
                         bool deadKeys, std::uint32_t& state) {
  const char16_t c = KeyCharacter(layout, keyCode, modifiers);
  // A key that types nothing leaves a pending dead key waiting for the next one.
  if (c == 0) return {};
  const std::uint32_t deadState = StateOfDeadKey(c);
  // With dead keys turned off, the accent is typed at once in its spacing form and the state is
  // left as it was.
  if (deadState != 0 && !deadKeys) return std::u16string(1, kAccents[deadState - 1].spacing);
  if (state != 0) return Complete(state, c);
  if (deadState != 0) {
    // The first press of a dead key types nothing and only records the accent, which Complete
    // takes up at the next key.
    state = deadState;
    return {};
  }
  return std::u16string(1, c);
}

// A character that Mac Roman lacks comes back as a question mark.
std::uint8_t ToMacRoman(char16_t c) {
  CFStringRef text = CFStringCreateWithCharacters(reinterpret_cast<const UniChar*>(&c), 1);
  UInt8 byte = 0;
  CFStringGetBytes(text, CFRange{0, 1}, kCFStringEncodingMacRoman, '?', false, &byte, 1, nullptr);
  CFRelease(text);
  return byte;
}

}  // namespace

OSStatus KLGetCurrentKeyboardLayout(KeyboardLayoutRef* outLayout) {
  if (outLayout == nullptr) return paramErr;
  *outLayout = TheLayouts().current;
  return noErr;
}

OSStatus KLSetCurrentKeyboardLayout(KeyboardLayoutRef layout) {
  // Only pointers handed out by the calls here are accepted, so current cannot come to point at
  // anything else.
  if (!IsLayout(layout)) return paramErr;
  TheLayouts().current = layout;
  return noErr;
}

OSStatus KLGetKeyboardLayoutCount(CFIndex* outCount) {
  if (outCount == nullptr) return paramErr;
  *outCount = static_cast<CFIndex>(TheLayouts().all.size());
  return noErr;
}

OSStatus KLGetKeyboardLayoutAtIndex(CFIndex index, KeyboardLayoutRef* outLayout) {
  std::deque<OpaqueKeyboardLayoutRef>& all = TheLayouts().all;
  if (outLayout == nullptr || index < 0 || static_cast<size_t>(index) >= all.size()) return paramErr;
  *outLayout = &all[static_cast<size_t>(index)];
  return noErr;
}

OSStatus KLGetKeyboardLayoutWithIdentifier(std::int32_t identifier, KeyboardLayoutRef* outLayout) {
  std::deque<OpaqueKeyboardLayoutRef>& all = TheLayouts().all;
  // Searches in order of addition and returns the first match. InstallKeyboardLayout reuses a
  // layout whose identifier is known, so it adds no second one with the same number.
  const auto it =
      std::find_if(all.begin(), all.end(), [identifier](const auto& l) { return l.identifier == identifier; });
  if (outLayout == nullptr || it == all.end()) return paramErr;
  *outLayout = &*it;
  return noErr;
}

// Succeeds with a null value when the layout does not offer the kind of data asked for, so callers
// must test the value as well as the status. The values point into the layout table and are not
// copies.
OSStatus KLGetKeyboardLayoutProperty(KeyboardLayoutRef layout, KeyboardLayoutPropertyTag tag, const void** outValue) {
  if (!IsLayout(layout) || outValue == nullptr) return paramErr;
  Layouts& layouts = TheLayouts();
  switch (tag) {
    case kKLKCHRData:
      *outValue = layout->kind != kKLuchrKind ? &layouts.oldStyleData[layout->index] : nullptr;
      return noErr;
    case kKLuchrData:
      *outValue = layout->kind != kKLKCHRKind ? &layouts.unicodeData[layout->index] : nullptr;
      return noErr;
    case kKLIdentifier:
      *outValue = &layout->identifier;
      return noErr;
    // Returned without an extra reference: a caller that wants to keep the string after the layout
    // is renamed must retain it.
    case kKLName:
      *outValue = layout->nameString;
      return noErr;
    case kKLKind:
      *outValue = &layout->kind;
      return noErr;
    default:
      return paramErr;
  }
}

// UCKeyTranslate accepts a keyboard type but ignores it, so this number does not affect what a key
// types here. TranslateKeyInput also puts it in its key events.
std::uint8_t LMGetKbdType() { return 40; }

OSStatus UCKeyTranslate(const UCKeyboardLayout* keyLayoutPtr, std::uint16_t virtualKeyCode, std::uint16_t keyAction,
                        std::uint32_t modifierKeyState, std::uint32_t, std::uint32_t keyTranslateOptions,
                        std::uint32_t* deadKeyState, unsigned long maxStringLength, unsigned long* actualStringLength,
                        UniChar unicodeString[]) {
  // A null buffer is accepted when the caller states a length of 0.
  if (keyLayoutPtr == nullptr || deadKeyState == nullptr || actualStringLength == nullptr ||
      (unicodeString == nullptr && maxStringLength > 0)) {
    return paramErr;
  }
  *actualStringLength = 0;
  // A key up types nothing and leaves the dead-key state alone, yet it is a success with length 0.
  if (keyAction == kUCKeyActionUp) return noErr;
  // Either the display action or the option bit turns dead keys off, and they then give their
  // spacing characters at once.
  const bool deadKeys = keyAction != kUCKeyActionDisplay && (keyTranslateOptions & kUCKeyTranslateNoDeadKeysMask) == 0;
  const std::u16string typed =
      Translate(*keyLayoutPtr->layout, virtualKeyCode, modifierKeyState, deadKeys, *deadKeyState);
  // A stroke types two characters at most, an accent and the character it could not join. A
  // shorter buffer gets the first of them, and the length reports what was stored.
  const size_t stored = std::min<size_t>(typed.size(), maxStringLength);
  std::copy_n(typed.begin(), stored, unicodeString);
  *actualStringLength = stored;
  return noErr;
}

std::uint32_t KeyTranslate(const void* transData, std::uint16_t keycode, std::uint32_t* state) {
  // Bit 7 of the key code marks a key up, which types nothing and leaves the state alone.
  if (transData == nullptr || state == nullptr || (keycode & 0x80) != 0) return 0;
  const auto* data = static_cast<const OldStyleLayout*>(transData);
  // Bits 0 to 6 are the key and the high byte holds the modifiers, already in the shifted form
  // that KeyCharacter tests.
  const std::u16string typed = Translate(*data->layout, keycode & 0x7F, keycode >> 8, true, *state);
  std::uint32_t result = 0;
  // Each character moves the one before it up by 16 bits: a alone gives 0x00000061, and ^ followed
  // by x gives 0x005E0078.
  for (const char16_t c : typed) result = result << 16 | ToMacRoman(c);
  return result;
}

// A known identifier has its layout refilled in place, so references and data pointers held by
// programs stay valid and show the new keys. That layout keeps its kind, while a new one offers
// both sorts of data.
OSStatus carbonhost::InstallKeyboardLayout(const char* name, std::int32_t identifier, const LayoutTables& tables) {
  if (name == nullptr) return paramErr;
  Layouts& layouts = TheLayouts();
  KeyboardLayoutRef existing = nullptr;
  OpaqueKeyboardLayoutRef& layout = KLGetKeyboardLayoutWithIdentifier(identifier, &existing) == noErr
                                        ? *existing
                                        : layouts.Add(identifier, kKLKCHRuchrKind);
  // Clears what an earlier layout of this identifier typed, so that no old key remains where the
  // new tables have none.
  layout.plain.fill(0);
  layout.shifted.fill(0);
  Enter(layout, kCommonKeys);
  for (std::uint16_t key = 0; key < kKeyCount; ++key) {
    // A key empty on both levels keeps its entry from kCommonKeys, such as Return or the arrows,
    // so the tables need not list those.
    if (tables.plain[key] == 0 && tables.shifted[key] == 0) continue;
    layout.plain[key] = tables.plain[key];
    // A key without a Shift character types its plain one on both levels.
    layout.shifted[key] = tables.shifted[key] != 0 ? tables.shifted[key] : tables.plain[key];
  }
  Rename(layout, name);
  // The layout takes effect at once; no separate call to KLSetCurrentKeyboardLayout is needed.
  layouts.current = &layout;
  return noErr;
}
