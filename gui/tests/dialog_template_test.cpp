// The rewriting of dialog templates to the skinned classes, on templates
// windres compiles (modules/dialog_templates.rc): the rewritten bytes read
// back by the emulation's template walk item by item against the script,
// wrestool's copy of the bytes rewritten alike, templates cut short and
// targets too small refused without a read or write past either; and the
// dialog creators with the error box of a missing template.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "WinDialogs.h"
#include "WinModules.h"
#include "WinResources.h"
#include "alert_test_support.h"
#include "dialog_template.h"
#include "pe_test_support.h"
#include "skinned_controls_test_support.h"

namespace {

using Bytes = std::vector<BYTE>;

// UTF-16 as UTF-8; an ordinal as "#" and its number; "" for none.
std::string TextOf(LPCWSTR text) {
  // Win32 passes ordinals and atoms in the pointer itself, with nothing above the low 16 bits set,
  // so such values are sorted out before the loop may dereference the pointer: 0x84 comes back as
  // "#132".
  const auto value = reinterpret_cast<std::uintptr_t>(text);
  if (value == 0) return "";
  if (value <= 0xFFFF) return "#" + std::to_string(value);
  std::string out;
  for (; *text != 0; ++text) {
    const unsigned unit = *text;
    if (unit < 0x80) {
      out += static_cast<char>(unit);
    } else {
      // The shift binds tighter than the or. The two-byte form holds U+0080 to U+07FF: É, U+00C9,
      // gives 0xC0 | 3 = 0xC3 and 0x80 | 9 = 0x89.
      out += static_cast<char>(0xC0 | unit >> 6);
      out += static_cast<char>(0x80 | (unit & 0x3F));
    }
  }
  return out;
}

// One control as the walk reads it. Everything is copied out of the template, so items of two
// walks can be compared after their bytes are gone; data stays empty for an item without creation
// data.
struct WalkedItem {
  int id;
  std::string className;
  std::string title;
  DWORD style;
  DWORD exStyle;  // as stored (the walk keeps some bits from the control)
  int x, y, cx, cy;
  Bytes data;
};

// The dialog's header with its items in template order. ok turns true only once the last counted
// item has been read, so a walk that stops early keeps the items read so far but reports failure.
struct WalkedDialog {
  bool ok = false;
  std::string className;
  std::string title;
  DWORD style = 0;
  std::string face;
  LONG pointSize = 0, weight = 0;
  int italic = 0, charSet = 0;
  std::vector<WalkedItem> items;
};

// The template as the emulation's dialog calls read it.
WalkedDialog Walk(const Bytes& bytes) {
  WalkedDialog dialog;
  // An extended template has 0xFFFF as its second word. In a standard one those two bytes are the
  // upper half of the style. The size is tested first so that a short buffer isn't indexed past
  // its end.
  const bool extended = bytes.size() >= 4 && bytes[2] == 0xFF && bytes[3] == 0xFF;
  const Wyndle::TemplateBytes all{bytes.data(), bytes.data() + bytes.size()};
  CREATESTRUCTW record{};
  LOGFONTW font{};
  WORD count = 0;
  // Fills record, font and count and returns the place behind the header, where the first item is
  // looked for; null ends the walk with ok still false.
  const BYTE* at = Wyndle::ExtractDialog(all, extended, nullptr, nullptr, record, font, count);
  if (at == nullptr) return dialog;
  dialog.className = TextOf(record.lpszClass);
  dialog.title = TextOf(record.lpszName);
  dialog.style = static_cast<DWORD>(record.style);
  dialog.face = TextOf(font.lfFaceName);
  dialog.pointSize = font.lfHeight;
  dialog.weight = font.lfWeight;
  dialog.italic = font.lfItalic;
  dialog.charSet = font.lfCharSet;
  for (WORD index = 0; index < count; ++index) {
    // Items start on four-byte boundaries counted from the start of the template, not from the
    // memory address: offset 45 is rounded up to 48, while 48 stays. The start is worked out
    // before the call moves the cursor on.
    const std::size_t start = (static_cast<std::size_t>(at - bytes.data()) + 3) & ~std::size_t{3};
    at = Wyndle::ExtractDialogItem({at, all.end}, extended, nullptr, nullptr, record);
    if (at == nullptr) return dialog;
    DWORD exStyle = 0;
    // The extended style is the second double word of an item in both forms: it follows the style
    // in a standard item and the help id in an extended one, so offset 4 serves for both.
    std::memcpy(&exStyle, bytes.data() + start + 4, sizeof exStyle);
    WalkedItem item{static_cast<int>(reinterpret_cast<std::uintptr_t>(record.hMenu)),
                    TextOf(record.lpszClass), TextOf(record.lpszName), static_cast<DWORD>(record.style), exStyle,
                    record.x, record.y, record.cx, record.cy, {}};
    if (record.lpCreateParams != nullptr) {
      const auto* data = static_cast<const BYTE*>(record.lpCreateParams);
      WORD size = 0;
      // The length is the word just in front of the data and doesn't count itself: for the bytes
      // "abc" it is 3. The copy goes through memcpy because the data may lie at an odd address.
      std::memcpy(&size, data - sizeof size, sizeof size);
      item.data.assign(data, data + size);
    }
    dialog.items.push_back(item);
  }
  dialog.ok = true;
  return dialog;
}

// What the rewriting makes of one item of the script: its class, and the
// style and extended-style bits it adds.
struct ExpectedItem {
  int id;
  std::string className;
  DWORD addedStyle;
  DWORD addedExStyle;
};

// What a rewritten dialog must hold where it is stated outright. Title, style, italic and
// character set aren't listed, since the test takes them from the walk of the unchanged source.
struct ExpectedDialog {
  const char* name;
  int resource;
  std::string className;
  std::string face;
  LONG pointSize, weight;
  std::vector<ExpectedItem> items;
};

constexpr DWORD kBitmap = 0x80, kBorder = 0x800;

// Items are matched by position, so their order must follow the resource script. The added bits
// depend on the form of the template as well as on the item: button 20000 gains kBitmap and the
// edit field gains kBorder in the extended dialog 3, but neither does in the standard dialog 1.
// Class MACLASSE and atom 132 pass through unchanged.
const ExpectedDialog kScript[] = {
    {"standard without a font",
     1,
     "cguiDialogClass",
     "",
     0,
     0,
     {{1, "CGUIBmpButton", 0, 0},
      {2, "CGUIEdit", 0, 0},
      {3, "CGUIStatic", 0, 0},
      {4, "CGUIListWnd", 0, 0},
      {5, "#132", 0, 0},
      {6, "CGUIComboBox", 0, 0},
      {7, "CGUITabWnd", 0, 0},
      {8, "CGUIColorText", 0, 0},
      {9, "CGUIStatic", 0, 0},
      {20000, "CGUIBmpButton", 0, 0},
      {10, "MACLASSE", 0, 0}}},
    {"standard with a font and the system class",
     2,
     "#32770",
     "Quorvin",
     10,
     0,
     {{1, "CGUIBmpButton", 0, 0}, {2, "CGUITabWnd", 0, 0}}},
    {"extended with a long face",
     3,
     "cguiDialogClass",
     "Quorvin",
     10,
     200,
     {{19999, "CGUIBmpButton", 0, 0},
      {20000, "CGUIBmpButton", kBitmap, 0},
      {20001, "CGUIBmpButton", kBitmap, 0},
      {11, "CGUIEdit", 0, kBorder},
      {12, "CGUIListWnd", 0, kBorder},
      {13, "CGUIComboBox", 0, 0},
      {14, "#132", 0, 0},
      {15, "CGUIColorText", 0, 0},
      {16, "MACLASSE", 0, 0},
      {17, "CGUIStatic", 0, 0},
      {18, "MACLASSE", 0, 0},
      {19, "CGUIStatic", 0, 0}}},
    {"extended without a font, a class and a menu",
     4,
     "MONDIALOGUE",
     "",
     0,
     0,
     {{1, "CGUIBmpButton", 0, 0}}},
};

// Builds and loads the module of templates for each test on top of the skinned controls fixture.
// The tests reach the same templates in two ways: through the loaded handle and through the built
// file.
class DialogTemplateTest : public guitest::SkinnedControlsTest {
 protected:
  // The base class is set up first and torn down last. A failed assertion here skips the test body
  // but not TearDown, which is why TearDown checks the handle before freeing it.
  void SetUp() override {
    SkinnedControlsTest::SetUp();
    built_ = petest::BuildModule("dialog_templates", Path());
    ASSERT_FALSE(built_.empty()) << "the MinGW tools could not build the module";
    std::filesystem::copy_file(built_, Path("Templates.dll"));
    templates_ = LoadLibraryA("Templates.dll");
    ASSERT_NE(templates_, nullptr);
  }
  void TearDown() override {
    // AMissingTemplateShowsTheErrorBoxThenFails makes templates_ the application module. It is
    // cleared here, before the library is freed, so that no handle to an unloaded module stays set
    // even if a test stops early.
    Wyndle::SetAppModule(nullptr);
    if (templates_ != nullptr) FreeLibrary(templates_);
    SkinnedControlsTest::TearDown();
  }
  // The template's bytes as the resource calls give them.
  Bytes Source(int id) const {
    // A missing resource gives an empty vector, which the callers check where it matters. The
    // bytes are copied before the handles are released, so the result doesn't depend on them.
    const HRSRC found = FindResourceA(templates_, MAKEINTRESOURCEA(id), RT_DIALOG);
    if (found == nullptr) return {};
    const HGLOBAL loaded = LoadResource(templates_, found);
    const auto* data = static_cast<const BYTE*>(LockResource(loaded));
    Bytes bytes;
    if (data != nullptr) bytes.assign(data, data + SizeofResource(templates_, found));
    FreeResource(loaded);
    FreeResource(reinterpret_cast<HGLOBAL>(found));
    return bytes;
  }
  // The template's bytes as wrestool takes them out of the module file.
  Bytes Extracted(int id) const {
    std::string bytes;
    // Type 5 is RT_DIALOG. The output is binary: the string is turned into bytes by its iterators,
    // so zeros inside it don't end the copy.
    petest::Run({"wrestool", "-x", "-R", "--type=5", "--name=" + std::to_string(id), built_}, &bytes);
    return Bytes(bytes.begin(), bytes.end());
  }

  std::string built_;
  HMODULE templates_ = nullptr;
};

// Rewrites into a block of the full permitted size and cuts it to the bytes written. As a refusal
// returns 0, it shows up here as an empty vector.
Bytes Rewritten(const Bytes& source) {
  Bytes block(kCustomTemplateBytes);
  const std::size_t written = CustomizeDialogTemplate(block.data(), block.size(), source.data(), source.size());
  block.resize(written);
  return block;
}

// Each template is walked before and after the rewriting. The table says what has to change, and
// the first walk says what has to stay, so a change to a title or a position in the script needs
// no change here.
TEST_F(DialogTemplateTest, RewrittenTemplatesReadBackAsTheScriptSays) {
  for (const ExpectedDialog& expected : kScript) {
    SCOPED_TRACE(expected.name);
    const Bytes source = Source(expected.resource);
    ASSERT_FALSE(source.empty());
    const WalkedDialog before = Walk(source);
    const WalkedDialog after = Walk(Rewritten(source));
    ASSERT_TRUE(before.ok);
    ASSERT_TRUE(after.ok) << "the emulation reads the rewritten template";
    EXPECT_EQ(after.className, expected.className);
    EXPECT_EQ(after.title, before.title);
    EXPECT_EQ(after.style, before.style);
    EXPECT_EQ(after.face, expected.face);
    EXPECT_EQ(after.pointSize, expected.pointSize);
    EXPECT_EQ(after.weight, expected.weight);
    EXPECT_EQ(after.italic, before.italic);
    EXPECT_EQ(after.charSet, before.charSet);
    // Fatal, because the loop indexes the walked items by the expected count.
    ASSERT_EQ(after.items.size(), expected.items.size());
    for (std::size_t index = 0; index < expected.items.size(); ++index) {
      const WalkedItem& was = before.items[index];
      const WalkedItem& is = after.items[index];
      const ExpectedItem& want = expected.items[index];
      SCOPED_TRACE("item " + std::to_string(want.id));
      EXPECT_EQ(is.id, want.id);
      EXPECT_EQ(is.className, want.className);
      EXPECT_EQ(is.title, was.title);
      EXPECT_EQ(is.style, was.style | want.addedStyle);
      EXPECT_EQ(is.exStyle, was.exStyle | want.addedExStyle);
      EXPECT_EQ((std::vector<int>{is.x, is.y, is.cx, is.cy}), (std::vector<int>{was.x, was.y, was.cx, was.cy}));
      EXPECT_EQ(is.data, was.data);
    }
  }
}

TEST_F(DialogTemplateTest, TitlesAtomsAndCreationDataSurviveAsWritten) {
  const WalkedDialog dialog = Walk(Rewritten(Source(3)));
  ASSERT_TRUE(dialog.ok);
  EXPECT_EQ(dialog.title, "\xC3\x89tendu");
  EXPECT_EQ(dialog.italic, 1);
  EXPECT_EQ(dialog.charSet, 2);
  // Returns a copy of the item. The result of the search is dereferenced unchecked, so only ids
  // that dialog 3 holds may be asked for.
  const auto item = [&](int id) {
    return *std::find_if(dialog.items.begin(), dialog.items.end(), [id](const WalkedItem& i) { return i.id == id; });
  };
  EXPECT_EQ(item(14).className, "#132") << "the scroll bar keeps its atom";
  EXPECT_EQ(item(17).title, "#301");
  // The literal is split because a hex escape takes in every hex digit that follows: unsplit, the
  // "e" would become part of \xA9.
  EXPECT_EQ(item(16).title, "Donn\xC3\xA9" "es");
  EXPECT_EQ(item(16).data, (Bytes{'a', 'b', 'c'}));
  EXPECT_EQ(item(18).data, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(item(19999).exStyle, 0x4u);
}

TEST_F(DialogTemplateTest, TheMenuFieldIsCopiedAsItIs) {
  const Bytes source = Source(4);
  const Bytes rewritten = Rewritten(source);
  // An extended header has 26 bytes before the menu: version and signature 4, help id 4, extended
  // style 4, style 4, item count 2 and the rectangle 8. The name's 13 letters and its terminator
  // add 28, so the first 54 bytes must be equal.
  constexpr std::size_t kHeader = 26;
  const std::u16string menu = u"MENUPRINCIPAL";
  const std::size_t menuBytes = (menu.size() + 1) * 2;
  ASSERT_GE(rewritten.size(), kHeader + menuBytes);
  EXPECT_TRUE(std::equal(source.begin(), source.begin() + kHeader + menuBytes, rewritten.begin()));
  EXPECT_EQ(std::memcmp(rewritten.data() + kHeader, menu.c_str(), menuBytes), 0);
}

TEST_F(DialogTemplateTest, ClassNamesAreMatchedWithoutRegardToCase) {
  // windres writes class names in capitals; the bytes are lowered here.
  Bytes source = Source(1);
  const std::u16string upper = u"RICHEDIT", lower = u"richedit";
  const auto* from = reinterpret_cast<const BYTE*>(upper.data());
  const auto found = std::search(source.begin(), source.end(), from, from + upper.size() * 2);
  ASSERT_NE(found, source.end());
  // The new name is exactly as long as the old one, so no later offset moves. The item looked at
  // below is index 7, id 8 of dialog 1, which the table expects as CGUIColorText in the capital
  // spelling too.
  std::memcpy(&*found, lower.data(), lower.size() * 2);
  const WalkedDialog dialog = Walk(Rewritten(source));
  ASSERT_TRUE(dialog.ok);
  EXPECT_EQ(dialog.items[7].className, "CGUIColorText");
}

TEST_F(DialogTemplateTest, WrestoolsBytesAreRewrittenAlike) {
  for (int id : {1, 2, 3, 4}) {
    SCOPED_TRACE(id);
    const Bytes extracted = Extracted(id);
    ASSERT_FALSE(extracted.empty()) << "wrestool found dialog " << id;
    // Compares the rewritten blocks byte for byte, not the two sources, so the result must not
    // depend on how the template was obtained.
    EXPECT_EQ(Rewritten(extracted), Rewritten(Source(id)));
  }
}

TEST_F(DialogTemplateTest, ATemplateCutShortIsRefused) {
  for (int id : {1, 2, 3, 4}) {
    const Bytes whole = Source(id);
    // The whole template has to succeed first, or the refusals below would prove nothing. Every
    // shorter length from 0 on must then fail, which means that even the last byte of each
    // resource is needed.
    ASSERT_NE(Rewritten(whole).size(), 0u);
    for (std::size_t size = 0; size < whole.size(); ++size) {
      // Exactly the bytes kept, so that a read past them is caught.
      const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
      Bytes block(kCustomTemplateBytes);
      ASSERT_EQ(CustomizeDialogTemplate(block.data(), block.size(), cut.data(), cut.size()), 0u)
          << "dialog " << id << " cut to " << size << " bytes";
    }
  }
}

TEST_F(DialogTemplateTest, MoreItemsThanTheTemplateHoldsAreRefused) {
  Bytes source = Source(3);
  // The item count of an extended template follows 16 bytes of version, signature, help id,
  // extended style and style. Raising it from 12 to 13 makes the reader look for an item behind
  // the last byte.
  constexpr std::size_t kCountAt = 16;
  WORD count = 0;
  std::memcpy(&count, source.data() + kCountAt, sizeof count);
  ++count;
  std::memcpy(source.data() + kCountAt, &count, sizeof count);
  Bytes block(kCustomTemplateBytes);
  EXPECT_EQ(CustomizeDialogTemplate(block.data(), block.size(), source.data(), source.size()), 0u);
}

TEST_F(DialogTemplateTest, ATargetTooSmallIsRefusedAndNothingPastItIsWritten) {
  constexpr BYTE kGuard = 0xA5;
  constexpr std::size_t kGuardBytes = 64;
  for (int id : {1, 3}) {
    const Bytes source = Source(id);
    const std::size_t needed = Rewritten(source).size();
    // Each size below the needed one is tried, with 64 guard bytes behind the size passed in.
    // Bytes inside the target may be left half written; only those past it must keep the guard
    // value. The exact size must then succeed and be filled completely.
    for (std::size_t size = 0; size < needed; ++size) {
      Bytes block(size + kGuardBytes, kGuard);
      ASSERT_EQ(CustomizeDialogTemplate(block.data(), size, source.data(), source.size()), 0u) << size;
      ASSERT_TRUE(std::all_of(block.begin() + static_cast<std::ptrdiff_t>(size), block.end(),
                              [](BYTE value) { return value == kGuard; }))
          << "a write past " << size << " bytes";
    }
    Bytes exact(needed);
    EXPECT_EQ(CustomizeDialogTemplate(exact.data(), exact.size(), source.data(), source.size()), needed);
  }
}

// Declared ahead of the test that uses them; the bodies follow it.
INT_PTR CALLBACK EndingProcedure(HWND dialog, UINT message, WPARAM, LPARAM);
INT_PTR CALLBACK QuietProcedure(HWND, UINT message, WPARAM, LPARAM);

TEST_F(DialogTemplateTest, ATemplateWhoseRewritingOutgrowsTheBlockMakesNoDialog) {
  const Bytes source = Source(6);
  ASSERT_GT(source.size(), 19000u);
  // The source itself fits into the block, so the refusal can only come from what the rewriting
  // adds. The creators then report it in their own ways: null for the modeless dialog, -1 for the
  // modal one.
  ASSERT_LT(source.size(), kCustomTemplateBytes);
  EXPECT_EQ(Rewritten(source).size(), 0u);
  // No error box either: the template is there.
  EXPECT_EQ(DoCreateDialogParam(templates_, MAKEINTRESOURCEA(6), nullptr, QuietProcedure, 0), nullptr);
  EXPECT_EQ(DoDialogBoxParam(templates_, MAKEINTRESOURCEA(6), nullptr, EndingProcedure, 0), -1);
}

// Ends a modal dialog without any input. The message is posted, not sent, so the dialog is fully
// initialised and its loop is running when EndDialog makes 42 the result of the call.
INT_PTR CALLBACK EndingProcedure(HWND dialog, UINT message, WPARAM, LPARAM) {
  constexpr UINT kEndNow = WM_USER + 1;
  if (message == WM_INITDIALOG) {
    PostMessageA(dialog, kEndNow, 0, 0);
    return TRUE;
  }
  if (message == kEndNow) {
    EndDialog(dialog, 42);
    return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK QuietProcedure(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

TEST_F(DialogTemplateTest, TheCreatorsMakeDialogsOfTheSkinnedClasses) {
  const HWND dialog = DoCreateDialogParam(templates_, MAKEINTRESOURCEA(5), nullptr, QuietProcedure, 0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ClassOf(dialog), "#32770");
  // The template says CGUIBmpButton, yet the window reports CGUIBMPButton: class names are looked
  // up without regard to case, and GetClassNameA gives the spelling under which the class was
  // registered.
  EXPECT_EQ(ClassOf(GetDlgItem(dialog, 1)), "CGUIBMPButton");
  EXPECT_EQ(ClassOf(GetDlgItem(dialog, 2)), "CGUIEdit");
  DestroyWindow(dialog);
  EXPECT_EQ(DoDialogBoxParam(templates_, MAKEINTRESOURCEA(5), nullptr, EndingProcedure, 0), 42);
}

TEST_F(DialogTemplateTest, AMissingTemplateShowsTheErrorBoxThenFails) {
  Wyndle::SetAppModule(templates_);
  std::vector<std::vector<std::string>> shown;
  // Answers one alert: notes its texts, then clicks OK so that the creator can return. The script
  // holds it twice because each of the two calls below shows one box.
  const auto answer = [&](WindowRef alert) {
    // The alert breaks its long line where a space was.
    std::vector<std::string> texts = alerttest::StaticTexts(alert);
    for (std::string& text : texts) std::replace(text.begin(), text.end(), '\r', ' ');
    shown.push_back(texts);
    alerttest::ClickButton(alert, "OK");
  };
  // The routing is switched on around the script so that the click reaches the alert's windows,
  // and goes off again only after the script has left its scope.
  wshost::RouteInputToWindows(true);
  {
    alerttest::AlertScript script({answer, answer});
    EXPECT_EQ(DoCreateDialogParam(templates_, MAKEINTRESOURCEA(99), nullptr, QuietProcedure, 0), nullptr);
    EXPECT_EQ(DoDialogBoxParam(templates_, MAKEINTRESOURCEA(99), nullptr, EndingProcedure, 0), -1);
  }
  wshost::RouteInputToWindows(false);
  const std::string text = "Base de donn\xC3\xA9" "es : Le mod\xC3\xA8le de bo\xC3\xAEte de dialogue est introuvable.";
  EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{{text}, {text}}));
}

}  // namespace
