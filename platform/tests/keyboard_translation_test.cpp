/*
 * Checks how key values are translated between Mac, Windows and DirectInput numbering, and how
 * characters and modifier states are derived from keys. The table tests look values up row by row
 * and compare the table with constants read from installed Windows headers. The layout tests
 * choose a keyboard layout and then translate through tables built from it. These tests share
 * static state: the current layout, the two flags that mark the tables as built, the system
 * version and the host's key state. A test that changes any of these has to put it back, or a
 * later test sees it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "CKeyboardTranslation.h"
#include "CKeyboardUtilities.h"
#include "CSystemUtilities.h"
#include "HostInput.h"
#include "Keyboards.h"

namespace {

// One lookup: `value` in the numbering of `source` must give `expected` in that of `target`.
// `name` becomes part of the test's name, so it must be unique in the table and made of letters,
// digits and underscores.
struct TranslateCase {
  const char* name;
  KeyType source;
  KeyType target;
  unsigned long value;
  unsigned long expected;
};

class TranslateKeyTest : public ::testing::TestWithParam<TranslateCase> {};

// Some values occur in several rows, and the lookup takes the first. Virtual key 0x0D stands in
// three rows, yet must give Mac 0x24, the Return key, and not the keypad's Enter. Coming from
// DirectInput, 0x9C is found in the keypad row itself and gives 0x4C. The order of the rows is
// therefore part of the behaviour.
TEST_P(TranslateKeyTest, FirstRowOfAValueWins) {
  const TranslateCase& c = GetParam();
  EXPECT_EQ(CKeyboardTranslation::TranslateKey(c.source, c.target, c.value), c.expected);
}

constexpr auto kMac = kKeyTypeMacKeyCode;
constexpr auto kScan = kKeyTypeWinScanCode;
constexpr auto kVirtual = kKeyTypeWinVirtualKey;
constexpr auto kDirect = kKeyTypeDirectInput;

// The last three cases separate the failures. A value with no row, or a source type that does not
// exist, gives 0xFFFFFFFF, which is 32 set bits even where unsigned long is wider. An unknown
// target type gives 0, because Mac value 0x00 does find a row but there is no column to read. A
// result of 0 is thus not proof of failure: it is also the Mac code of the A key.
INSTANTIATE_TEST_SUITE_P(Table, TranslateKeyTest,
                         ::testing::Values(TranslateCase{"MacReturnIsEnter", kMac, kVirtual, 0x24, 0x0D},
                                           TranslateCase{"EnterIsMacReturn", kVirtual, kMac, 0x0D, 0x24},
                                           TranslateCase{"DirectInputKeypadEnter", kDirect, kMac, 0x9C, 0x4C},
                                           TranslateCase{"MacControlIsLeftControl", kMac, kVirtual, 0x3B, 0xA2},
                                           TranslateCase{"GenericControlIsMacControl", kVirtual, kMac, 0x11, 0x3B},
                                           TranslateCase{"CommandIsLeftWindows", kMac, kVirtual, 0x37, 0x5B},
                                           TranslateCase{"RightWindowsIsCommand", kVirtual, kMac, 0x5C, 0x37},
                                           TranslateCase{"HelpIsInsert", kMac, kVirtual, 0x72, 0x2D},
                                           TranslateCase{"ArrowToDirectInput", kMac, kDirect, 0x7D, 0xD0},
                                           TranslateCase{"ScanCodeOfA", kVirtual, kScan, 0x41, 0x1E},
                                           TranslateCase{"UnknownValue", kVirtual, kScan, 0xFF, 0xFFFFFFFF},
                                           TranslateCase{"UnknownTarget", kMac, static_cast<KeyType>(7), 0x00, 0},
                                           TranslateCase{"UnknownSource", static_cast<KeyType>(9), kMac, 0x00,
                                                         0xFFFFFFFF}),
                         [](const auto& info) { return std::string(info.param.name); });

// The Windows constants of each row's key: virtual key and DirectInput
// names as the Windows headers spell them. Letters and digits are their
// characters; the DirectInput value of F16 has no name.
struct WindowsNames {
  // Either a header name or a character in single quotes, such as 'A' with its quotes; ValueOf
  // tells them apart.
  std::string virtualKey;
  std::string directInput;  // empty: none
};

// Names the rows in the exact order of kKeyMappings, since the comparison goes by index: letters
// in rows 0 to 25, digits in 26 to 35, F1 to F12 in 36 to 47, the rest from 48. A row added to or
// moved in the table needs the same change here.
std::vector<WindowsNames> RowNames() {
  std::vector<WindowsNames> names;
  for (char c = 'A'; c <= 'Z'; ++c) names.push_back({std::string("'") + c + "'", std::string("DIK_") + c});
  for (char c = '0'; c <= '9'; ++c) names.push_back({std::string("'") + c + "'", std::string("DIK_") + c});
  for (int f = 1; f <= 12; ++f) names.push_back({"VK_F" + std::to_string(f), "DIK_F" + std::to_string(f)});
  // Repeated names are meant to be here. VK_RETURN stands three times because three rows carry it,
  // and dropping one would shift each row after it.
  const WindowsNames rest[] = {
      {"VK_DOWN", "DIK_DOWN"},
      {"VK_LEFT", "DIK_LEFT"},
      {"VK_RIGHT", "DIK_RIGHT"},
      {"VK_UP", "DIK_UP"},
      {"VK_BACK", "DIK_BACK"},
      {"VK_CAPITAL", "DIK_CAPITAL"},
      {"VK_OEM_COMMA", "DIK_COMMA"},
      {"VK_DELETE", "DIK_DELETE"},
      {"VK_END", "DIK_END"},
      {"VK_ESCAPE", "DIK_ESCAPE"},
      {"VK_HOME", "DIK_HOME"},
      {"VK_LCONTROL", "DIK_LCONTROL"},
      {"VK_LSHIFT", "DIK_LSHIFT"},
      {"VK_OEM_MINUS", "DIK_MINUS"},
      {"VK_NUMLOCK", "DIK_NUMLOCK"},
      {"VK_NUMPAD5", "DIK_NUMPAD5"},
      {"VK_SUBTRACT", "DIK_SUBTRACT"},
      {"VK_ADD", "DIK_ADD"},
      {"VK_NEXT", "DIK_NEXT"},
      {"VK_PRIOR", "DIK_PRIOR"},
      {"VK_OEM_PERIOD", "DIK_PERIOD"},
      {"VK_RCONTROL", "DIK_RCONTROL"},
      {"VK_RSHIFT", "DIK_RSHIFT"},
      {"VK_SPACE", "DIK_SPACE"},
      {"VK_TAB", "DIK_TAB"},
      {"VK_MEDIA_STOP", "DIK_MEDIASTOP"},
      {"VK_LMENU", "DIK_LMENU"},
      {"VK_RMENU", "DIK_RMENU"},
      {"VK_OEM_1", "DIK_SEMICOLON"},
      // The Mac backslash key: slash's virtual key with backslash's DirectInput code.
      {"VK_OEM_2", "DIK_BACKSLASH"},
      {"VK_OEM_3", "DIK_GRAVE"},
      {"VK_OEM_4", "DIK_LBRACKET"},
      {"VK_OEM_5", "DIK_SLASH"},
      {"VK_OEM_6", "DIK_RBRACKET"},
      {"VK_OEM_7", "DIK_APOSTROPHE"},
      {"VK_OEM_PLUS", "DIK_EQUALS"},
      {"VK_OEM_NEC_EQUAL", "DIK_NUMPADEQUALS"},
      {"VK_NUMPAD0", "DIK_NUMPAD0"},
      {"VK_NUMPAD1", "DIK_NUMPAD1"},
      {"VK_NUMPAD2", "DIK_NUMPAD2"},
      {"VK_NUMPAD3", "DIK_NUMPAD3"},
      {"VK_NUMPAD4", "DIK_NUMPAD4"},
      {"VK_NUMPAD6", "DIK_NUMPAD6"},
      {"VK_NUMPAD7", "DIK_NUMPAD7"},
      {"VK_NUMPAD8", "DIK_NUMPAD8"},
      {"VK_NUMPAD9", "DIK_NUMPAD9"},
      {"VK_DIVIDE", "DIK_DIVIDE"},
      {"VK_MULTIPLY", "DIK_MULTIPLY"},
      {"VK_DECIMAL", "DIK_DECIMAL"},
      {"VK_F13", "DIK_F13"},
      {"VK_F14", "DIK_F14"},
      {"VK_F15", "DIK_F15"},
      {"VK_F16", ""},
      {"VK_RETURN", "DIK_RETURN"},
      {"VK_RETURN", "DIK_RETURN"},
      {"VK_RETURN", "DIK_NUMPADENTER"},
      {"VK_LWIN", "DIK_LWIN"},
      {"VK_RWIN", "DIK_RWIN"},
      {"VK_INSERT", "DIK_INSERT"},
      {"VK_HELP", "DIK_INSERT"},
      {"VK_CONTROL", "DIK_LCONTROL"},
      {"VK_SHIFT", "DIK_LSHIFT"},
      {"VK_MENU", "DIK_LMENU"},
  };
  names.insert(names.end(), std::begin(rest), std::end(rest));
  return names;
}

// The "#define NAME 0xVALUE" lines of a header.
std::map<std::string, unsigned long> HeaderConstants(const std::string& path) {
  std::map<std::string, unsigned long> constants;
  // A header that cannot be opened yields no lines and so an empty map, which the caller takes as
  // the sign to skip.
  std::ifstream header(path);
  // Takes only names starting with VK_ or DIK_ whose value is a plain hexadecimal or decimal
  // number. A name defined through another name does not match and is left out.
  const std::regex define(R"(^#define\s+((?:VK|DIK)_\w+)\s+(0x[0-9A-Fa-f]+|\d+)\b)");
  std::smatch match;
  for (std::string line; std::getline(header, line);) {
    // Base 0 lets the text decide: 0x41 is read as hexadecimal, 65 as decimal. A name defined
    // twice keeps its last value.
    if (std::regex_search(line, match, define)) constants[match[1]] = std::stoul(match[2], nullptr, 0);
  }
  return constants;
}

// A quoted character is its own value, so 'A' gives 0x41 without a lookup. A name the header lacks
// gives 0xDEAD, too large for a one-byte key value, so the comparison fails visibly instead of
// passing by chance.
unsigned long ValueOf(const std::map<std::string, unsigned long>& constants, const std::string& name) {
  if (name.size() == 3 && name.front() == '\'') return static_cast<unsigned char>(name[1]);
  const auto it = constants.find(name);
  return it != constants.end() ? it->second : 0xDEAD;
}

TEST(KeyMappingTest, WindowsValuesMatchTheWindowsHeaders) {
  const std::string include = "/usr/i686-w64-mingw32/include/";
  const auto virtualKeys = HeaderConstants(include + "winuser.h");
  const auto directInput = HeaderConstants(include + "dinput.h");
  if (virtualKeys.empty() || directInput.empty()) GTEST_SKIP() << "no MinGW headers (mingw-w64-i686-dev)";
  const std::vector<WindowsNames> names = RowNames();
  // Stops the test on a mismatch, because the loop uses one index for both lists.
  ASSERT_EQ(names.size(), CKeyboardTranslation::kKeyMappings.size());
  for (size_t row = 0; row < names.size(); ++row) {
    const KeyInfo& key = CKeyboardTranslation::kKeyMappings[row];
    EXPECT_EQ(key.winVirtualKey, ValueOf(virtualKeys, names[row].virtualKey)) << "row " << row;
    // The virtual key of such a row is still checked; only the DirectInput half is passed over.
    if (!names[row].directInput.empty()) {
      EXPECT_EQ(key.directInputKey, ValueOf(directInput, names[row].directInput)) << "row " << row;
    }
  }
}

// Layout-dependent translation, on the layout a test chooses.
class KeyboardLayoutTest : public ::testing::Test {
 protected:
  // Layout 0 is put back after each test, so no test inherits the layout of another.
  void TearDown() override { UseLayout(0); }
  // Makes a layout current and forces the character tables to be built anew. The ASSERT leaves
  // only this helper when the layout is missing; the calling test goes on.
  static void UseLayout(std::int32_t identifier) {
    KeyboardLayoutRef layout = nullptr;
    ASSERT_EQ(KLGetKeyboardLayoutWithIdentifier(identifier, &layout), 0);
    KLSetCurrentKeyboardLayout(layout);
    // Both flags must be cleared with each switch, or the lookups keep answering from the tables
    // of the previous layout.
    CKeyboardUtilities::mCharTableInited = false;
    CKeyboardUtilities::mCGKeyCodeTableInited = false;
  }
};

TEST_F(KeyboardLayoutTest, LettersFollowTheLayoutInLayoutMode) {
  UseLayout(1);  // French: A is typed by the key at the place of Q
  // Letter A is 0x41. In layout mode it leads to 0x0C, the key that types it on this layout; in
  // plain mode the table's fixed 0x00 stays.
  EXPECT_EQ(CKeyboardTranslation::TranslateKeyValue(kVirtual, kMac, 0x41, kKeyTranslationLayoutLetters), 0x0Cu);
  EXPECT_EQ(CKeyboardTranslation::TranslateKeyValue(kVirtual, kMac, 0x41, kKeyTranslationPlain), 0x00u);
  EXPECT_EQ(CKeyboardTranslation::TranslateKeyValue(kMac, kVirtual, 0x0C, kKeyTranslationLayoutLetters), 0x41u);
  // The opposite direction: the key at 0x00 types q on this layout, so it gives 0x51, the letter
  // Q.
  EXPECT_EQ(CKeyboardTranslation::TranslateKeyValue(kMac, kVirtual, 0x00, kKeyTranslationLayoutLetters), 0x51u);
  // Keys other than letters keep their table value.
  EXPECT_EQ(CKeyboardTranslation::TranslateKeyValue(kMac, kVirtual, 0x24, kKeyTranslationLayoutLetters), 0x0Du);
}

// Chooses no layout itself and so depends on layout 0, the one TearDown restores.
TEST_F(KeyboardLayoutTest, CharacterTablesComeFromTheLayout) {
  unsigned char c = 0;
  EXPECT_EQ(CKeyboardUtilities::CGKeyCode2Char(0x00, false, &c), 0);
  EXPECT_EQ(c, 'a');
  // The second argument asks for the character typed with Shift.
  EXPECT_EQ(CKeyboardUtilities::CGKeyCode2Char(0x12, true, &c), 0);
  EXPECT_EQ(c, '!');
  // Key codes run from 0 to 126, so 127 is the first one refused. A null result pointer gives the
  // same error.
  EXPECT_EQ(CKeyboardUtilities::CGKeyCode2Char(127, false, &c), -50);
  EXPECT_EQ(CKeyboardUtilities::CGKeyCode2Char(0, false, nullptr), -50);
  EXPECT_EQ(CKeyboardUtilities::Char2CGKeyCode('a'), 0x00);
  EXPECT_EQ(CKeyboardUtilities::Char2CGKeyCode('A'), 0x00);  // through its small letter
  EXPECT_EQ(CKeyboardUtilities::Char2CGKeyCode(9), 0x30);
  EXPECT_EQ(CKeyboardUtilities::Char2CGKeyCode(13), 0x24);
  EXPECT_EQ(CKeyboardUtilities::Char2CGKeyCode('~'), 0xFFFF);  // typed only with Shift
}

TEST_F(KeyboardLayoutTest, DeadKeyEntersItsAccentAndTheNextKeyItsCharacter) {
  for (const std::int32_t layout : {1, 3}) {  // French (Unicode data), German (old-style data)
    UseLayout(layout);
    // Bytes 0 to 126 hold the characters typed without Shift, 127 to 253 those with Shift, and
    // byte 254 is zero. Key 0x21 with Shift is therefore at 127 + 33 = 160.
    unsigned char table[256];
    ASSERT_TRUE(CKeyboardUtilities::InitCharTable(table));
    const int deadKey = layout == 1 ? 0x21 : 0x32;
    EXPECT_EQ(table[deadKey], '^') << layout;
    // Diaeresis as the low byte of its Unicode value; degree sign in Mac Roman.
    EXPECT_EQ(table[127 + deadKey], layout == 1 ? 0xA8 : 0xA1) << layout;
    // The dead key's state must not carry over to the next key, or this entry would hold an
    // accented i.
    EXPECT_EQ(table[0x22], 'i') << layout;  // the key after the French dead key
    EXPECT_EQ(table[254], 0);
  }
  UseLayout(3);
  unsigned char table[256];
  CKeyboardUtilities::InitCharTable(table);
  EXPECT_EQ(table[0x27], 0x8A);        // a-umlaut, Mac Roman through old-style data
  EXPECT_EQ(table[127 + 0x27], 0x80);  // its capital
  EXPECT_FALSE(CKeyboardUtilities::InitCharTable(nullptr));
  EXPECT_FALSE(CKeyboardUtilities::InitCGKeyCodeTable(nullptr));
}

TEST_F(KeyboardLayoutTest, SystemsBefore102RefuseTheLayout) {
  const unsigned long version = CSystemUtilities::mSystemVersion;
  // The version is written as hexadecimal digits, so 0x1015 is 10.1.5, just under the 10.2 limit.
  CSystemUtilities::mSystemVersion = 0x1015;
  unsigned char c = 0;
  EXPECT_EQ(CKeyboardUtilities::CGKeyCode2Char(0x00, false, &c), -875);
  EXPECT_EQ(CKeyboardUtilities::Char2CGKeyCode('a'), 0xFFFF);
  // The three calls report the same refusal differently: an error code, 0xFFFF, and here
  // 0xFFFFFFFF from the translation built on them.
  EXPECT_EQ(CKeyboardTranslation::TranslateKeyValue(kVirtual, kMac, 0x41, kKeyTranslationLayoutLetters), 0xFFFFFFFFu);
  // The checks above are EXPECTs, which do not leave the test early, so this line is reached even
  // if one fails.
  CSystemUtilities::mSystemVersion = version;
}

TEST(KeyboardModifierTest, ModifierStateComesFromTheKeys) {
  using carbonhost::KeyAction;
  // The sink swallows the events; the test needs only the key state that the input leaves behind.
  carbonhost::SetInputEventSink([](EventRef) {});
  carbonhost::TranslateKeyInput({KeyAction::kDown, 62});  // right Control
  carbonhost::TranslateKeyInput({KeyAction::kDown, 61});  // right Option
  // Only the right-hand keys are down, which shows that either side counts.
  EXPECT_TRUE(CKeyboardUtilities::IsControlDown());
  EXPECT_TRUE(CKeyboardUtilities::IsOptionDown());
  EXPECT_FALSE(CKeyboardUtilities::IsCommandDown());
  EXPECT_FALSE(CKeyboardUtilities::IsCapsLockDown());
  carbonhost::TranslateKeyInput({KeyAction::kDown, 55});
  carbonhost::TranslateKeyInput({KeyAction::kDown, 57});
  EXPECT_TRUE(CKeyboardUtilities::IsCommandDown());
  EXPECT_TRUE(CKeyboardUtilities::IsCapsLockDown());
  carbonhost::TranslateKeyInput({KeyAction::kDown, 57});
  carbonhost::ResetInputState();
  // Control was never released, so only the reset can have cleared it.
  EXPECT_FALSE(CKeyboardUtilities::IsControlDown());
  carbonhost::SetInputEventSink(nullptr);
}

}  // namespace
