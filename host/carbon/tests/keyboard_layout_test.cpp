/*
 * Checks the keyboard layouts through both ways of turning keys into text: UCKeyTranslate, which
 * gives UTF-16, and KeyTranslate, which gives Mac Roman. Small helpers fetch a layout and its data
 * and fail the test on an error status, while Type runs a series of strokes with one dead-key
 * state. The current layout is shared by the process, so a test that changes it sets it back
 * before it ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "Keyboards.h"

namespace {

KeyboardLayoutRef Layout(std::int32_t identifier) {
  KeyboardLayoutRef layout = nullptr;
  EXPECT_EQ(KLGetKeyboardLayoutWithIdentifier(identifier, &layout), 0);
  return layout;
}

// Checks only the status. A layout without the data asked for still answers 0 with a null value,
// and the tests tell the kinds apart by that null.
const void* Property(KeyboardLayoutRef layout, KeyboardLayoutPropertyTag tag) {
  const void* value = nullptr;
  EXPECT_EQ(KLGetKeyboardLayoutProperty(layout, tag, &value), 0);
  return value;
}

const UCKeyboardLayout* UnicodeData(std::int32_t identifier) {
  return static_cast<const UCKeyboardLayout*>(Property(Layout(identifier), kKLuchrData));
}

// What a sequence of key strokes types through UCKeyTranslate, carrying
// the dead-key state from stroke to stroke.
std::u16string Type(const UCKeyboardLayout* data, std::initializer_list<std::uint16_t> keys,
                    std::uint32_t modifiers = 0) {
  std::u16string typed;
  // Zero means that no dead key is pending. The variable sits outside the loop so that one
  // stroke's accent reaches the next.
  std::uint32_t state = 0;
  for (const std::uint16_t key : keys) {
    UniChar out[4];
    unsigned long length = 0;
    // The call wants the modifier bits of an event moved down by 8, so shiftKey, 0x200, is passed
    // as 2.
    EXPECT_EQ(UCKeyTranslate(data, key, kUCKeyActionDown, modifiers >> 8, LMGetKbdType(), 0, &state, 4, &length, out),
              0);
    typed.append(out, out + length);
  }
  return typed;
}

// These codes name places on the keyboard, not letters: kKeyA types "a" on layout 0 but "q" on
// layout 1.
constexpr std::uint16_t kKeyA = 0x00, kKeyQ = 0x0C, kKeyE = 0x0E, kKeyX = 0x07, kKeyBracket = 0x21, kSpace = 0x31;

TEST(KeyboardLayoutTest, LayoutsOfferTheDataOfTheirKind) {
  CFIndex count = 0;
  ASSERT_EQ(KLGetKeyboardLayoutCount(&count), 0);
  EXPECT_EQ(count, 3);
  // Layout 0 carries both forms of data, layout 1 only the Unicode form and layout 3 only the old
  // one.
  EXPECT_NE(Property(Layout(0), kKLuchrData), nullptr);
  EXPECT_NE(Property(Layout(0), kKLKCHRData), nullptr);
  EXPECT_EQ(Property(Layout(1), kKLKCHRData), nullptr);
  // The kind comes back as a pointer to a 32-bit number, not as the number itself.
  EXPECT_EQ(*static_cast<const std::int32_t*>(Property(Layout(3), kKLKind)), kKLKCHRKind);
  EXPECT_EQ(Property(Layout(3), kKLuchrData), nullptr);
  EXPECT_EQ(KLGetKeyboardLayoutWithIdentifier(77, nullptr), -50);
  const void* value = nullptr;
  EXPECT_EQ(KLGetKeyboardLayoutProperty(Layout(0), 99, &value), -50);
  EXPECT_EQ(KLGetKeyboardLayoutProperty(nullptr, kKLKind, &value), -50);
}

TEST(KeyboardLayoutTest, CurrentLayoutCanBeChosen) {
  KeyboardLayoutRef current = nullptr;
  ASSERT_EQ(KLGetCurrentKeyboardLayout(&current), 0);
  // Comparing references works because looking up the same identifier again gives the same one.
  EXPECT_EQ(current, Layout(0));  // U.S. until one is chosen
  ASSERT_EQ(KLSetCurrentKeyboardLayout(Layout(1)), 0);
  KLGetCurrentKeyboardLayout(&current);
  EXPECT_EQ(current, Layout(1));
  EXPECT_EQ(KLSetCurrentKeyboardLayout(nullptr), -50);
  KLSetCurrentKeyboardLayout(Layout(0));
}

TEST(KeyboardLayoutTest, KeysTypeByTheirPlaceOnTheLayout) {
  EXPECT_EQ(Type(UnicodeData(0), {kKeyA, kKeyQ}), u"aq");
  EXPECT_EQ(Type(UnicodeData(1), {kKeyA, kKeyQ}), u"qa");
  EXPECT_EQ(Type(UnicodeData(1), {kKeyQ}, shiftKey), u"A");
  EXPECT_EQ(Type(UnicodeData(0), {kKeyQ}, alphaLock), u"Q");
  EXPECT_EQ(Type(UnicodeData(0), {0x12}, alphaLock), u"1");  // Caps Lock leaves digits alone
  // Control turns a letter into its control code, so A, the first letter, gives 1.
  EXPECT_EQ(Type(UnicodeData(0), {kKeyA}, controlKey), std::u16string(1, 0x01));
  EXPECT_EQ(Type(UnicodeData(0), {0x24, 0x30}), u"\r\t");
  EXPECT_EQ(Type(UnicodeData(0), {0x3B, 0x38, 127}), u"");  // modifiers and unknown keys type nothing
}

TEST(KeyboardLayoutTest, DeadKeyIsCompletedByTheNextKey) {
  const UCKeyboardLayout* french = UnicodeData(1);
  EXPECT_EQ(Type(french, {kKeyBracket}), u"");
  EXPECT_EQ(Type(french, {kKeyBracket, kKeyE}), u"\u00EA");
  // Space after the dead key types the bare accent. A letter that has no accented form, as on the
  // next line, gives the accent and then the letter, two units from one stroke.
  EXPECT_EQ(Type(french, {kKeyBracket, kSpace}), u"^");
  EXPECT_EQ(Type(french, {kKeyBracket, kKeyX}), u"^x");
  // Shift is held for both strokes, so it changes the accent as well as the letter's case.
  EXPECT_EQ(Type(french, {kKeyBracket, kKeyE}, shiftKey), u"\u00CB");  // the Shift level: diaeresis
}

TEST(KeyboardLayoutTest, DisplayAndNoDeadKeysOptionGiveTheAccentAtOnce) {
  std::uint32_t state = 0;
  UniChar out[2];
  unsigned long length = 0;
  UCKeyTranslate(UnicodeData(1), kKeyBracket, kUCKeyActionDown, 0, 0, kUCKeyTranslateNoDeadKeysMask, &state, 2, &length,
                 out);
  EXPECT_EQ(std::u16string(out, out + length), u"^");
  // The accent was typed at once, so nothing may be left pending for a later key.
  EXPECT_EQ(state, 0u);
  UCKeyTranslate(UnicodeData(1), kKeyBracket, kUCKeyActionUp, 0, 0, 0, &state, 2, &length, out);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(UCKeyTranslate(nullptr, 0, 0, 0, 0, 0, &state, 2, &length, out), -50);
}

TEST(KeyboardLayoutTest, OldStyleDataTypesMacRomanWithDeadKeys) {
  const void* german = Property(Layout(3), kKLKCHRData);
  std::uint32_t state = 0;
  EXPECT_EQ(KeyTranslate(german, 0x10, &state), static_cast<std::uint32_t>('z'));
  EXPECT_EQ(KeyTranslate(german, 0x27, &state), 0x8Au);          // a-umlaut in Mac Roman
  // KeyTranslate takes everything in one word: the key code in the low 7 bits, 0x80 for a key up,
  // and the modifiers from bit 8, where 0x200 is Shift.
  EXPECT_EQ(KeyTranslate(german, 0x27 | 0x200, &state), 0x80u);  // capital, with Shift
  EXPECT_EQ(KeyTranslate(german, 0x32, &state), 0u);  // dead circumflex
  EXPECT_NE(state, 0u);
  EXPECT_EQ(KeyTranslate(german, kKeyA, &state), 0x89u);  // a-circumflex
  EXPECT_EQ(state, 0u);
  // Called only to make the accent pending again, since the stroke above used it up.
  KeyTranslate(german, 0x32, &state);
  // Two characters share one result, the first in the high half: '^' is 0x5E and 'x' is 0x78,
  // giving 0x5E0078.
  EXPECT_EQ(KeyTranslate(german, kKeyX, &state), static_cast<std::uint32_t>('^' << 16 | 'x'));
  EXPECT_EQ(KeyTranslate(german, kKeyA | 0x80, &state), 0u);  // key up
  EXPECT_EQ(KeyTranslate(nullptr, kKeyA, &state), 0u);
}

// A layout made from another keyboard map: installed once, then given new
// keys in place, with what it hands out staying valid.
TEST(KeyboardLayoutTest, ALayoutFromAKeyboardMapIsAddedOnceAndUpdatedInPlace) {
  KeyboardLayoutRef before = nullptr;
  // Installing a layout also makes it the current one, as checked below, so the old one is kept to
  // be set back at the end.
  KLGetCurrentKeyboardLayout(&before);
  constexpr std::int32_t kMade = 4242;
  carbonhost::LayoutTables tables;
  tables.plain[0x00] = u'\u0444';  // a Cyrillic letter on the A key
  tables.shifted[0x00] = u'\u0424';
  // This value marks the key as a dead tilde instead of giving it a character; with "n" after it,
  // the pair types U+00F1.
  tables.plain[0x32] = carbonhost::kDeadTildeKey;
  tables.plain[0x2D] = u'n';  // no Shift character: Shift types it too
  ASSERT_EQ(carbonhost::InstallKeyboardLayout("Made", kMade, tables), 0);
  CFIndex count = 0;
  // Counted after the first install, so that the second one can be shown to add no entry.
  KLGetKeyboardLayoutCount(&count);
  const UCKeyboardLayout* data = UnicodeData(kMade);
  EXPECT_EQ(Type(data, {0x00}), u"\u0444");
  EXPECT_EQ(Type(data, {0x00}, shiftKey), u"\u0424");
  EXPECT_EQ(Type(data, {0x32, 0x2D}), u"\u00F1");
  EXPECT_EQ(Type(data, {0x2D}, shiftKey), u"n");
  EXPECT_EQ(Type(data, {0x24}), u"\r");  // keys the map leaves out type what they always type
  KeyboardLayoutRef current = nullptr;
  KLGetCurrentKeyboardLayout(&current);
  EXPECT_EQ(current, Layout(kMade));

  tables.plain[0x00] = u'q';
  ASSERT_EQ(carbonhost::InstallKeyboardLayout("Made again", kMade, tables), 0);
  CFIndex countAfter = 0;
  KLGetKeyboardLayoutCount(&countAfter);
  EXPECT_EQ(countAfter, count);
  // The data pointer taken before the second install must stay the same and now type the new key;
  // callers may hold on to it.
  EXPECT_EQ(UnicodeData(kMade), data);
  EXPECT_EQ(Type(data, {0x00}), u"q");
  // "Made again" has 10 characters and "Made" has 4, so the length shows that the name was
  // replaced too.
  EXPECT_EQ(CFStringGetLength(static_cast<CFStringRef>(Property(Layout(kMade), kKLName))), 10);
  EXPECT_EQ(carbonhost::InstallKeyboardLayout(nullptr, kMade, tables), paramErr);
  KLSetCurrentKeyboardLayout(before);
}

}  // namespace
