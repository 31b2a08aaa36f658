// The toolkit's demo dialog on a real X display, as a user meets it: keys
// and clicks made by the X server's test extension, what the server shows
// read back, the desktop's clipboard filled and read by xclip, the
// keyboard layout changed with setxkbmap, and the notifications the
// dialog procedure received. The program's 8-bit encoding is Windows
// Latin 1, as the game's.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CMacFilePath.h"
#include "CTextUtilities.h"
#include "MacWindows.h"
#include "Menus.h"
#include "Scrap.h"
#include "WinControls.h"
#include "WinDialogs.h"
#include "WinMessages.h"
#include "WinResources.h"
#include "WinWindowCalls.h"
#include "ccdefaults.h"
#include "combo_box.h"
#include "cwframe.h"
#include "demo_dialog_fill.h"
#include "desktop_clipboard.h"
#include "on_screen_fixture.h"

namespace {

using namespace std::chrono_literals;

struct Command {
  WORD id;
  WORD code;
  bool operator==(const Command&) const = default;
};

std::vector<Command> gCommands;

// Fills the dialog when it starts and hears its controls; the dialog stays
// (Return and Escape end nothing).
INT_PTR CALLBACK DemoProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    guitest::FillDemo(dialog);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  gCommands.push_back({static_cast<WORD>(wParam & 0xFFFF), static_cast<WORD>(wParam >> 16)});
  return TRUE;
}

constexpr UINT kCp1252 = 0x0500;  // the text encoding Windows Latin 1

// The bytes of an 8-bit text, for failure messages.
std::string Hex(const std::string& text) {
  std::string shown;
  for (unsigned char c : text) {
    char byte[4];
    std::snprintf(byte, sizeof byte, "%02X ", c);
    shown += byte;
  }
  return shown;
}

class DemoOnScreenTest : public guitest::OnScreenFixture {
 protected:
  void SetUp() override {
    encoding_ = CTextUtilities::GetDefaultTextEncoding();
    CTextUtilities::SetDefaultTextEncoding(kCp1252);
    OnScreenFixture::SetUp();
    if (!ScreenOpen()) return;
    ASSERT_TRUE(xtest::SetKeyboardLayout("us"));
    ASSERT_NE(cwInit(), nullptr);
    dialog_ = guitest::MakeDemoDialog(QUORVIN_DEMO_MODULE, Path("GUIDemo.dll"), Path("data"), DemoProcedure, &demo_);
    ASSERT_NE(dialog_, nullptr);
    PumpFor(300ms);
    gCommands.clear();
  }
  void TearDown() override {
    if (dialog_ != nullptr && IsWindow(dialog_)) DestroyWindow(dialog_);
    if (demo_ != nullptr) FreeLibrary(demo_);
    if (ScreenOpen()) {
      cwFree();
      xtest::SetKeyboardLayout("us");
    }
    OnScreenFixture::TearDown();
    CTextUtilities::SetDefaultTextEncoding(encoding_);
  }

  HWND Item(int id) const { return GetDlgItem(dialog_, id); }
  static RECT ScreenRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
  }
  static POINT Centre(HWND window) {
    const RECT rect = ScreenRect(window);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }
  void Click(HWND window) {
    const POINT centre = Centre(window);
    x_.Click(centre.x, centre.y);
  }
  std::vector<std::uint32_t> Shown(HWND window) {
    const RECT rect = ScreenRect(window);
    return x_.ShownPixels(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  }
  // The window's pixels once they have stopped changing.
  std::vector<std::uint32_t> SettledPixels(HWND window) {
    std::vector<std::uint32_t> before = Shown(window);
    for (int look = 0; look < 50; ++look) {
      PumpFor(60ms);
      std::vector<std::uint32_t> now = Shown(window);
      if (now == before) return now;
      before = std::move(now);
    }
    return before;
  }
  static std::string Text(HWND window) {
    char text[4096] = {};
    return std::string(text, static_cast<std::size_t>(GetWindowTextA(window, text, sizeof text)));
  }
  // Puts text on the desktop's clipboard and waits until this program sees
  // it there.
  wstest::Xclip Offer(const std::string& bytes) {
    wstest::Xclip offered = wstest::Xclip::Offer(bytes);
    ScrapRef clipboard = nullptr;
    GetScrapByName(HostClipboardScrapName(), kScrapGetNamedScrap, &clipboard);
    EXPECT_TRUE(PumpUntil([&] {
      Size size = 0;
      return GetScrapFlavorSize(clipboard, kScrapFlavorTypeUnicode, &size) == noErr && size > 0;
    }));
    return offered;
  }
  std::string DesktopClipboard() {
    return wstest::Xclip::Read([this] { DispatchWaiting(0.01); });
  }
  // A key with Ctrl held, given the time to take effect.
  void CtrlKey(const char* key) {
    x_.Key(key, {"Control_L"});
    PumpFor(150ms);
  }

  UInt32 encoding_ = 0;
  HMODULE demo_ = nullptr;
};

// Tab moves the focus through the dialog's tab stops, and each button
// shows it has it; the focus mark goes with the focus. The default push
// button has a dark frame, the other one none.
TEST_F(DemoOnScreenTest, TheFocusAndTheDefaultButtonShow) {
  // The tab stops in their order, and whether each is a button (the edit
  // fields show the focus by their caret).
  const std::pair<int, bool> stops[] = {{101, true},   {102, true},  {201, true},  {301, true},
                                        {20000, true}, {401, true},  {402, true},  {501, false},
                                        {503, false},  {502, false}, {IDOK, true}, {IDCANCEL, true}};
  SetFocus(Item(501));
  PumpFor(200ms);
  std::vector<std::vector<std::uint32_t>> unfocused;
  for (const auto& [id, button] : stops) unfocused.push_back(button ? SettledPixels(Item(id)) : std::vector<std::uint32_t>{});
  SetFocus(Item(IDCANCEL));
  PumpFor(200ms);
  for (std::size_t index = 0; index < std::size(stops); ++index) {
    const auto [id, button] = stops[index];
    SCOPED_TRACE(id);
    x_.Key("Tab");
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == Item(id); })) << GetDlgCtrlID(GetFocus());
    if (button) {
      EXPECT_NE(SettledPixels(Item(id)), unfocused[index]) << "the focus shows";
    }
    if (index > 0 && stops[index - 1].second) {
      EXPECT_EQ(SettledPixels(Item(stops[index - 1].first)), unfocused[index - 1]) << "the mark went with the focus";
    }
  }
  const auto topRowDark = [&](int id) {
    const RECT rect = ScreenRect(Item(id));
    const std::vector<std::uint32_t> row = x_.ShownPixels(rect.left + 2, rect.top, rect.right - rect.left - 4, 1);
    return std::all_of(row.begin(), row.end(), [](std::uint32_t colour) { return colour == 0; });
  };
  EXPECT_TRUE(topRowDark(IDOK)) << "the default button";
  EXPECT_FALSE(topRowDark(IDCANCEL));
}

// A click on a check box, a radio button or a push button takes the focus
// as Tab gives it.
TEST_F(DemoOnScreenTest, AClickedButtonTakesTheFocus) {
  for (int id : {102, 203, 2}) {
    SCOPED_TRACE(id);
    SetFocus(Item(501));
    PumpFor(100ms);
    gCommands.clear();
    Click(Item(id));
    EXPECT_TRUE(PumpUntil([&] { return GetFocus() == Item(id); }));
    const Command clicked{static_cast<WORD>(id), BN_CLICKED};
    EXPECT_TRUE(PumpUntil([&] { return std::find(gCommands.begin(), gCommands.end(), clicked) != gCommands.end(); }));
  }
}

// Accented letters typed on a French keyboard (its own keys) and on a U.S.
// one (through the text a user's tools send) reach the field as the
// program's 8-bit text and show as typed: as the same text set directly.
TEST_F(DemoOnScreenTest, TypedAccentsReachTheFieldInTheProgramsEncoding) {
  const struct {
    const char* layout;
    std::vector<std::string> keys;
    std::string expected;  // Windows Latin 1
  } cases[] = {{"fr", {"eacute", "ccedilla", "agrave", "udiaeresis"}, "\xE9\xE7\xE0\xFC"},
               {"us", {"eacute", "udiaeresis", "e"}, "\xE9\xFC"
                                                      "e"}};
  const HWND field = Item(501);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    ASSERT_TRUE(xtest::SetKeyboardLayout(c.layout));
    PumpFor(300ms);
    SetWindowTextA(field, "");
    Click(field);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == field; }));
    for (const std::string& key : c.keys) x_.Key(key);
    EXPECT_TRUE(PumpUntil([&] { return Text(field) == c.expected; })) << Hex(Text(field));
    SetFocus(Item(503));
    const std::vector<std::uint32_t> typed = SettledPixels(field);
    SetWindowTextA(field, c.expected.c_str());
    EXPECT_TRUE(SettledPixels(field) == typed) << "shown as the text is";
  }
}

// Ctrl+A, C, X, V and Z select, copy, cut, paste and undo through the
// desktop's clipboard (xclip reads and fills it), typing no letter; line
// breaks cross as line feeds.
TEST_F(DemoOnScreenTest, CtrlKeysUseTheDesktopClipboard) {
  const HWND field = Item(501);
  Click(field);
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == field; }));
  CtrlKey("a");
  CtrlKey("c");
  EXPECT_EQ(DesktopClipboard(), "Kasparov");
  EXPECT_EQ(Text(field), "Kasparov") << "no letter typed";
  CtrlKey("x");
  EXPECT_EQ(Text(field), "");
  EXPECT_EQ(DesktopClipboard(), "Kasparov");
  CtrlKey("z");
  EXPECT_EQ(Text(field), "Kasparov");
  {
    const wstest::Xclip offered = Offer("\xC3\x89" "checs");
    CtrlKey("a");
    CtrlKey("v");
    EXPECT_EQ(Text(field), "\xC9" "checs");
  }
  CtrlKey("z");
  EXPECT_EQ(Text(field), "Kasparov");
  EXPECT_EQ(std::count(gCommands.begin(), gCommands.end(), Command{501, EN_CHANGE}), 4) << "cut, undo, paste, undo";
  // Letters typed one after the other are undone as one.
  CtrlKey("a");
  x_.Key("a");
  x_.Key("b");
  EXPECT_TRUE(PumpUntil([&] { return Text(field) == "ab"; }));
  CtrlKey("z");
  EXPECT_EQ(Text(field), "Kasparov");

  const HWND lines = Item(502);
  Click(lines);
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == lines; }));
  {
    const wstest::Xclip offered = Offer("ligne un\nligne deux");
    CtrlKey("a");
    CtrlKey("v");
    EXPECT_EQ(Text(lines), "ligne un\r\nligne deux");
  }
  CtrlKey("a");
  CtrlKey("c");
  EXPECT_EQ(DesktopClipboard(), "ligne un\nligne deux");
}

// Pasted text is cut to the field's limit and keeps only what is valid: a
// NUL ends it, bytes that are no UTF-8 and characters the program's
// encoding lacks are left out.
TEST_F(DemoOnScreenTest, PastedTextIsCutToTheLimitAndToWhatIsValid) {
  const struct {
    const char* name;
    std::string offered;
    std::string expected;  // Windows Latin 1
  } cases[] = {{"a megabyte into 255", std::string(1 << 20, 'x'), std::string(255, 'x')},
               {"a NUL", std::string("ab\0cd", 5), "ab"},
               {"bytes that are no UTF-8", "a\xFF" "b\xC3\xA9\xC3", "ab\xE9"},
               {"a character the encoding lacks", "a\xC5\x91" "b", "ab"}};
  const HWND field = Item(501);
  SendMessageA(field, EM_LIMITTEXT, 255, 0);
  Click(field);
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == field; }));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const wstest::Xclip offered = Offer(c.offered);
    SetWindowTextA(field, "");
    CtrlKey("v");
    EXPECT_TRUE(PumpUntil([&] { return Text(field) == c.expected; })) << Text(field).size();
  }
}

// The Edit menu of the menu bar acts on the focused field as its Ctrl keys
// do: Copy, Cut, Paste and Undo chosen with the mouse.
TEST_F(DemoOnScreenTest, TheEditMenuActsOnTheFocusedField) {
  MenuRef edit = nullptr;
  ASSERT_EQ(CreateNewMenu(130, 0, &edit), noErr);
  SetMenuTitleWithCFString(edit, CFSTR("Edition"));
  const MenuCommand commands[] = {kHICommandUndo, kHICommandCut, kHICommandCopy, kHICommandPaste};
  for (MenuCommand command : commands) AppendMenuItemTextWithCFString(edit, CFSTR("item"), 0, command, nullptr);
  InsertMenu(edit, 0);
  DrawMenuBar();
  PumpFor(200ms);
  // Both clicks are sent at once: the menu the first pulls down holds the
  // loop until a choice ends it.
  const auto choose = [&](int item) {
    x_.Click(30, 10);
    x_.Click(40, 22 + 2 + 18 * item - 9);
    PumpFor(300ms);
  };
  const HWND field = Item(501);
  Click(field);
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == field; }));
  CtrlKey("a");
  choose(3);
  EXPECT_EQ(DesktopClipboard(), "Kasparov");
  choose(2);
  EXPECT_EQ(Text(field), "");
  choose(1);
  EXPECT_EQ(Text(field), "Kasparov");
  {
    const wstest::Xclip offered = Offer("Karpov");
    CtrlKey("a");
    choose(4);
    EXPECT_EQ(Text(field), "Karpov");
  }
  ClearMenuBar();
  DisposeMenu(edit);
  DrawMenuBar();
}

// A simple combo box shows its list below its field, without a drop
// button; a click on an item of the list chooses it.
TEST_F(DemoOnScreenTest, ASimpleComboBoxShowsItsList) {
  const HWND combo = Item(1003);
  EXPECT_EQ(cbDropButton(combo), nullptr);
  const HWND list = cbList(combo);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(Wyndle::IsWindowVisible(list));
  const RECT field = ScreenRect(cbEditField(combo)), shown = ScreenRect(list), whole = ScreenRect(combo);
  EXPECT_GE(shown.top, field.bottom - 1);
  EXPECT_LE(shown.bottom, whole.bottom);
  EXPECT_EQ(field.right, whole.right) << "the field as wide as the box";
  const int row = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
  RECT client{};
  GetClientRect(list, &client);
  POINT third{client.left + 10, client.top + 2 * row + row / 2};
  ClientToScreen(list, &third);
  x_.Click(third.x, third.y);
  EXPECT_TRUE(PumpUntil([&] { return SendMessageA(combo, CB_GETCURSEL, 0, 0) == 2; }));
  EXPECT_EQ(Text(cbEditField(combo)), "Expert");
  EXPECT_TRUE(PumpUntil([&] {
    return std::find(gCommands.begin(), gCommands.end(), Command{1003, CBN_SELCHANGE}) != gCommands.end();
  }));
}

// With QUORVIN_SCREENSHOTS naming a folder, the dialog's picture is left
// there for a person to look at.
TEST_F(DemoOnScreenTest, ThePictureForAPerson) {
  const char* folder = std::getenv("QUORVIN_SCREENSHOTS");
  if (folder == nullptr) GTEST_SKIP() << "QUORVIN_SCREENSHOTS is not set";
  SetFocus(Item(IDOK));
  const RECT rect = ScreenRect(dialog_);
  SettledPixels(dialog_);
  EXPECT_TRUE(x_.SavePng(std::string(folder) + "/demo_on_screen.png", rect.left, rect.top, rect.right - rect.left,
                         rect.bottom - rect.top));
}

}  // namespace
