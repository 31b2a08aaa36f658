// Reading dialog templates written by windres: the header and every item
// form, the bounds of the walk, the narrow records and the shortcut marks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CString.h"
#include "ResourceTemplates.h"
#include "WinControls.h"
#include "WinDialogs.h"
#include "WinWindowCalls.h"
#include "dialog_test_support.h"

namespace {

using dialogtest::Template;
using dialogtest::TemplateData;
using dialogtest::Text;

// Reads template bytes into creation records and checks them field by field against literal
// values. WalkTemplate is the shared path: it tells the template's form, reads the header, then
// hands the position each item returns to the next read, so one wrong length shifts everything
// after it. Text turns strings and ordinals into ASCII for comparison. The narrow conversion and
// the mark stripping are called directly, without a template. The two handles here are made-up
// addresses, compared by the tests but never followed.
const auto kModule = reinterpret_cast<HINSTANCE>(0x1234);
const auto kParent = reinterpret_cast<HWND>(0x5678);

// One item's record with its pointers turned into text, so a whole template compares in a single
// EXPECT_EQ and strings compare by content, not by address.
struct Item {
  int id;
  std::string className;
  std::string title;
  int x, y, cx, cy;
  LONG style;  // the bits the test asks about
  DWORD exStyle;
  bool operator==(const Item&) const = default;
};

// gtest finds this by argument-dependent lookup and calls it when a comparison fails. The style
// and extended style print in hex, the numbers before them in the stream's current base.
void PrintTo(const Item& item, std::ostream* out) {
  *out << "id " << item.id << " class " << item.className << " title \"" << item.title << "\" at " << item.x << ","
       << item.y << " " << item.cx << "x" << item.cy << " style 0x" << std::hex << item.style << " ex 0x"
       << item.exStyle;
}

// `items` and `records` run in parallel: index n of both is the same item. `records` keeps the raw
// structures for the fields Item leaves out, such as lpCreateParams and hInstance.
struct Walk {
  bool extended = false;
  CREATESTRUCTW dialog{};
  LOGFONTW font{};
  std::vector<Item> items;
  std::vector<CREATESTRUCTW> records;
  const BYTE* end = nullptr;  // after the last item; null when the walk failed
};

// A `styleMask` of ~0 keeps the full style; a narrower one lets a test state just the bits it
// cares about.
Walk WalkTemplate(Wyndle::TemplateBytes bytes, LONG styleMask) {
  Walk walk;
  walk.extended = IsExtendedDialogTemplate(bytes.data, Wyndle::TemplateSize(bytes));
  WORD count = 0;
  // A refused header returns null here, so the loop does not run and `end` stays null, the same
  // sign of failure as a refused item.
  const BYTE* at = Wyndle::ExtractDialog(bytes, walk.extended, kModule, kParent, walk.dialog, walk.font, count);
  for (WORD index = 0; at != nullptr && index < count; ++index) {
    CREATESTRUCTW record{};
    // The start moves on with each item while the end stays that of the whole block, so the bounds
    // hold for the last item too.
    at = Wyndle::ExtractDialogItem({at, bytes.end}, walk.extended, kModule, kParent, record);
    if (at == nullptr) break;
    walk.records.push_back(record);
    // For a child window hMenu carries the control's id, not a menu.
    walk.items.push_back({static_cast<int>(reinterpret_cast<std::uintptr_t>(record.hMenu)), Text(record.lpszClass),
                          Text(record.lpszName), record.x, record.y, record.cx, record.cy, record.style & styleMask,
                          record.dwExStyle});
  }
  walk.end = at;
  return walk;
}

std::string Face(const LOGFONTW& font) { return Text(font.lfFaceName); }

TEST(DialogTemplates, APlainTemplateGivesEveryItemForm) {
  const TemplateData& data = Template(100);
  // A fixture file that cannot be opened reads as an empty template; stopping here gives that
  // cause instead of a failure for each field.
  ASSERT_GT(data.size(), 0u) << "windres and wrestool build the fixtures";
  const Walk walk = WalkTemplate(data.Bytes(), WS_TABSTOP | BS_TYPEMASK);
  EXPECT_FALSE(walk.extended);
  // The walk must end exactly on the last byte: an item read too short or too long shows here even
  // if its fields look right.
  EXPECT_EQ(walk.end, data.data() + data.size());
  EXPECT_EQ(Text(walk.dialog.lpszName), "Plain &dialog") << "a dialog's title keeps its marks";
  EXPECT_EQ(Text(walk.dialog.lpszClass), "#32770") << "no class: the system dialog class";
  EXPECT_EQ(walk.dialog.hInstance, kModule);
  EXPECT_EQ(walk.dialog.hwndParent, kParent);
  EXPECT_EQ(walk.dialog.lpCreateParams, nullptr);
  EXPECT_EQ(walk.dialog.hMenu, nullptr);
  EXPECT_EQ((std::vector<int>{walk.dialog.x, walk.dialog.y, walk.dialog.cx, walk.dialog.cy}),
            (std::vector<int>{10, 20, 200, 100}));
  // DS_SETFONT is what says that font fields follow the title, so the height and face below depend
  // on it.
  EXPECT_NE(walk.dialog.style & Wyndle::DS_SETFONT, 0);
  EXPECT_EQ(walk.font.lfHeight, 8);
  EXPECT_EQ(Face(walk.font), "Geneva");
  // Class ordinals show in decimal: 0x80, the button class, reads as "#128". The icon's title is
  // an ordinal as well, so it reads "#7". WS_EX_NOPARENTNOTIFY is expected on all five items.
  const std::vector<Item> expected = {
      {1, "#128", "&OK", 10, 70, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON, Wyndle::WS_EX_NOPARENTNOTIFY},
      {2, "#128", "Cancel", 70, 70, 50, 14, WS_TABSTOP, Wyndle::WS_EX_NOPARENTNOTIFY},
      {3, "#129", "", 10, 10, 100, 12, WS_TABSTOP, Wyndle::WS_EX_NOPARENTNOTIFY},
      {4, "MSCTLS_TRACKBAR32", "", 10, 30, 100, 15, WS_TABSTOP, Wyndle::WS_EX_NOPARENTNOTIFY},
      // windres writes an icon's size in a plain template as 0.
      {5, "#130", "#7", 150, 10, 0, 0, 0x3, Wyndle::WS_EX_NOPARENTNOTIFY},
  };
  EXPECT_EQ(walk.items, expected);
  for (const CREATESTRUCTW& record : walk.records) {
    EXPECT_EQ(record.lpCreateParams, nullptr) << "no creation data";
    EXPECT_EQ(record.hInstance, kModule);
    EXPECT_EQ(record.hwndParent, kParent);
  }
}

TEST(DialogTemplates, AnExtendedTemplateGivesItsFontCreationDataAndStyles) {
  const TemplateData& data = Template(200);
  ASSERT_GT(data.size(), 0u);
  const Walk walk = WalkTemplate(data.Bytes(), ~0);
  EXPECT_TRUE(walk.extended);
  EXPECT_EQ(walk.end, data.data() + data.size());
  // Compared as a pointer because Text gives "" for null and for an empty string alike.
  EXPECT_EQ(walk.dialog.lpszName, nullptr) << "no caption";
  EXPECT_EQ(walk.font.lfHeight, 9);
  EXPECT_EQ(walk.font.lfWeight, 700);
  EXPECT_EQ(walk.font.lfItalic, 1);
  EXPECT_EQ(walk.font.lfCharSet, 1);
  // lfFaceName holds 32 units, the terminator included. The fixture's name has 40 characters, so
  // 31 remain: "A face name of forty characters".
  EXPECT_EQ(Face(walk.font), std::string("A face name of forty characters exactly!").substr(0, 31))
      << "the face name is cut to 31 units and terminated";
  ASSERT_EQ(walk.items.size(), 2u);
  // The walk leaves the marks in an item's title; StripAmpersands is a separate step, tested
  // below.
  EXPECT_EQ(walk.items[0].title, "Fish && &Chips");
  EXPECT_EQ(walk.items[0].className, "BUTTON") << "windres writes the class as a string";
  EXPECT_EQ(walk.items[0].exStyle, 0x200u | Wyndle::WS_EX_NOPARENTNOTIFY);
  EXPECT_EQ(walk.items[0].style, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
  const auto* creation = static_cast<const BYTE*>(walk.records[0].lpCreateParams);
  ASSERT_NE(creation, nullptr);
  // The four bytes read as the little-endian words 1 and 2.
  EXPECT_EQ(std::vector<BYTE>(creation, creation + 4), (std::vector<BYTE>{1, 0, 2, 0}));
  EXPECT_EQ(walk.items[1], (Item{11, "STATIC", "Next", 5, 6, 7, 8, WS_CHILD | WS_VISIBLE, 4}))
      << "the next item starts at the multiple of 4 after the creation data";
  // An item without creation data gives null, not a pointer to an empty block.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(walk.records[1].lpCreateParams), 0u);
}

TEST(DialogTemplates, TheExtendedFormIsToldByVersionAndSignature) {
  const auto extended = [](Wyndle::TemplateBytes bytes) {
    return IsExtendedDialogTemplate(bytes.data, Wyndle::TemplateSize(bytes));
  };
  EXPECT_TRUE(extended(Template(101).Bytes()));
  EXPECT_FALSE(extended(Template(100).Bytes()));
  // An extended template starts with the word 1 and then 0xFFFF. Here the two words are exchanged,
  // and the block is long enough that its length cannot be the reason for the answer.
  const BYTE swapped[] = {0xFF, 0xFF, 0x01, 0x00, 0, 0, 0, 0};
  EXPECT_FALSE(extended({swapped, swapped + sizeof swapped}));
  // The first word is 1 but the second is half missing, so the length has to be checked before the
  // signature is read.
  const BYTE shortOne[] = {0x01, 0x00, 0xFF};
  EXPECT_FALSE(extended({shortOne, shortOne + sizeof shortOne}));
}

TEST(DialogTemplates, AFixedSystemStyleWithoutSetFontHasNoFontFields) {
  const Walk walk = WalkTemplate(Template(300).Bytes(), ~0);
  EXPECT_EQ(Text(walk.dialog.lpszName), "Fixed");
  // With no font fields the record stays zero. Looking for them anyway would take the first item's
  // bytes for a font, and the item checks below would fail.
  EXPECT_EQ(walk.font.lfHeight, 0);
  EXPECT_EQ(Face(walk.font), "");
  ASSERT_EQ(walk.items.size(), 1u) << "the first item follows the title";
  EXPECT_EQ(walk.items[0].title, "Only");
  EXPECT_EQ(walk.items[0].className, "#130");
}

// Every shorter copy of each template, in a block of exactly its size: the
// walk fails somewhere and reads nothing past the block.
TEST(DialogTemplates, ATemplateCutAnywhereIsRefusedWithoutReadingPastIt) {
  for (int name : {100, 101, 200, 300}) {
    const TemplateData& whole = Template(name);
    ASSERT_GT(whole.size(), 0u);
    for (std::size_t size = 0; size < whole.size(); ++size) {
      // One word more than size / 4 gives even a cut at 0 a real address, and 32-bit elements keep
      // the copy aligned to 4. A cut at 5 gets 5 / 4 + 1 = 2 words.
      std::vector<std::uint32_t> words(size / 4 + 1);
      std::memcpy(words.data(), whole.data(), size);
      const auto* start = reinterpret_cast<const BYTE*>(words.data());
      EXPECT_EQ(WalkTemplate({start, start + size}, ~0).end, nullptr) << "template " << name << " cut at " << size;
    }
  }
}

TEST(DialogTemplates, CountsPastTheEndAndUnterminatedStringsAreRefused) {
  // Template returns a shared cached object, so the bytes to be changed are copied first.
  TemplateData data = Template(300);
  std::vector<std::uint32_t> words(data.size() / 4 + 1);
  std::memcpy(words.data(), data.data(), data.size());
  auto* bytes = reinterpret_cast<BYTE*>(words.data());
  // The plain header starts with two 4-byte styles, so the item count is at offset 8; this sets
  // its low byte.
  bytes[8] = 2;  // two items, one there
  EXPECT_EQ(WalkTemplate({bytes, bytes + data.size()}, ~0).end, nullptr);
  bytes[8] = 1;
  // The caption "Fixed" runs to the end of a block that stops in it.
  const std::size_t caption = 22;
  EXPECT_EQ(Text(reinterpret_cast<LPCWSTR>(bytes + caption)), "Fixed");
  CREATESTRUCTW record{};
  LOGFONTW font{};
  WORD count = 0;
  // Six bytes past the caption's start hold "Fix" with no terminator before the end.
  EXPECT_EQ(Wyndle::ExtractDialog({bytes, bytes + caption + 6}, false, nullptr, nullptr, record, font, count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Wyndle::ExtractDialog({nullptr, nullptr}, false, nullptr, nullptr, record, font, count), nullptr);
}

TEST(DialogTemplates, NarrowRecordsConvertStringsAndKeepOrdinals) {
  static const WCHAR kName[] = {'R', 0xE9, 'g', 'l', 'a', 'g', 'e', 's', 0};
  static const WCHAR kClass[] = {'b', 'u', 't', 't', 'o', 'n', 0};
  CREATESTRUCTW wide{};
  // Any recognizable address will do: the conversion has to pass it on unchanged.
  wide.lpCreateParams = &wide;
  wide.hInstance = kModule;
  wide.hMenu = reinterpret_cast<HMENU>(7);
  wide.hwndParent = kParent;
  wide.x = -1;
  wide.y = 2;
  wide.cx = 3;
  wide.cy = 4;
  wide.style = 0x50010000;
  wide.dwExStyle = 4;
  wide.lpszName = kName;
  wide.lpszClass = kClass;
  CREATESTRUCTA narrow{};
  Wyndle::ExtractAnsiTemplate(wide, narrow);
  // U+00E9 becomes the single byte 0x8E in Mac Roman.
  EXPECT_STREQ(narrow.lpszName, "R\x8Eglages") << "the default encoding: Mac Roman";
  EXPECT_STREQ(narrow.lpszClass, "button");
  EXPECT_EQ(narrow.lpCreateParams, &wide);
  EXPECT_EQ(narrow.hMenu, wide.hMenu);
  EXPECT_EQ((std::vector<int>{narrow.x, narrow.y, narrow.cx, narrow.cy}), (std::vector<int>{-1, 2, 3, 4}));
  EXPECT_EQ(narrow.style, wide.style);
  EXPECT_EQ(narrow.dwExStyle, wide.dwExStyle);
  // Values up to 0xFFFF are ordinals, not addresses. Converting them as strings would read memory
  // at 7 and 0x80, so they must go through as numbers.
  wide.lpszName = reinterpret_cast<LPCWSTR>(7);
  wide.lpszClass = reinterpret_cast<LPCWSTR>(0x80);
  Wyndle::ExtractAnsiTemplate(wide, narrow);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(narrow.lpszName), 7u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(narrow.lpszClass), 0x80u);
  // The narrow record still holds 7 from the call before, so null here shows that the field is
  // written, not skipped.
  wide.lpszName = nullptr;
  Wyndle::ExtractAnsiTemplate(wide, narrow);
  EXPECT_EQ(narrow.lpszName, nullptr);
}

TEST(DialogTemplates, ShortcutMarksGoInOneScan) {
  struct Case {
    std::u16string title;
    std::string expected;
  };
  // A pair gives one mark and a single mark goes, read from left to right: in "&&&" the first two
  // give "&" and the third is dropped. A mark at the very end goes too, and "!AMP!" is ordinary
  // text that stays.
  const Case cases[] = {
      {u"Fish && &Chips", "Fish & Chips"}, {u"&OK", "OK"},          {u"&&&", "&"},
      {u"a&", "a"},                       {u"!AMP!&&", "!AMP!&"}, {u"", ""},
      {u"&&&&", "&&"},
  };
  for (const Case& c : cases) {
    std::uint16_t out[32];
    Wyndle::StripAmpersands(reinterpret_cast<LPCWSTR>(c.title.c_str()), out, 32);
    EXPECT_EQ(Text(out), c.expected) << Text(reinterpret_cast<LPCWSTR>(c.title.c_str()));
  }
  std::uint16_t small[4];
  // The size counts the terminator: 4 units hold three letters and the zero.
  Wyndle::StripAmpersands(reinterpret_cast<LPCWSTR>(u"Longer"), small, 4);
  EXPECT_EQ(Text(small), "Lon") << "cut to the buffer, terminated";
}

}  // namespace
