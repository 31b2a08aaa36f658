// Dialogs made from windres-built templates: the creation sequence, places
// and sizes in pixels, classes, texts, fonts, the OK/Cancel exchange, the
// placing of top-level dialogs, and what refuses a dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CHFont.h"
#include "CHWindow.h"
#include "CWinResourceID.h"
#include "Displays.h"
#include "WinControls.h"
#include "WinDialogs.h"
#include "WinMemory.h"
#include "WinRegistry.h"
#include "WinWindowCalls.h"
#include "WindowSystem.h"
#include "dialog_test_support.h"

// Rectangles compared and printed by the tests.
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// gtest prints both rectangles with this when a comparison fails.
inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

namespace {

using dialogtest::Template;

// A message as the dialog procedure got it. The lParam is left out; that of WM_INITDIALOG goes to
// gInitParameter.
struct Heard {
  UINT message;
  WPARAM wParam;
  bool operator==(const Heard&) const = default;
};

// Called by gtest when two message lists differ; both numbers print in hex.
void PrintTo(const Heard& heard, std::ostream* out) {
  *out << "message 0x" << std::hex << heard.message << " wParam 0x" << heard.wParam;
}

// The procedure is a plain callback with no access to the test object, so it reports through these
// globals. All dialogs of a test append to this one list, and a test that wants a single dialog's
// messages clears it first.
std::vector<Heard> gHeard;
// The lParam of the latest WM_INITDIALOG; Make passes 42.
LPARAM gInitParameter = 0;
// The procedure's answer to WMX_KEEPDIALOGPOSITION: nonzero keeps the template's place, 0 lets the
// dialog be placed.
LRESULT gKeepPosition = 1;
// Makes the procedure destroy its dialog in WM_INITDIALOG, while the creating call is still
// running.
bool gDestroyOnInit = false;
// What the dialog read of its item 3 while it was being destroyed.
bool gItemFoundOnDestroy = false;
std::string gItemTextOnDestroy;

// The messages of the creation sequence the dialog procedure hears.
bool IsSequenceMessage(UINT message) {
  // Other messages stay out of the list, so the expected sequence can be compared as a whole.
  return message == Wyndle::WMX_KEEPDIALOGPOSITION || message == WM_SETFONT || message == WM_INITDIALOG ||
         message == DM_SETDEFID || message == WM_CREATE || message == WM_NCCREATE;
}

// Answers the position question from gKeepPosition, records the creation sequence and, on
// WM_DESTROY, notes what is left of item 3. FALSE at the end leaves the other messages to the
// default handling.
INT_PTR CALLBACK RecordingDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsSequenceMessage(message)) gHeard.push_back({message, wParam});
  if (message == Wyndle::WMX_KEEPDIALOGPOSITION) return gKeepPosition;
  if (message == WM_INITDIALOG) {
    gInitParameter = lParam;
    if (gDestroyOnInit) DestroyWindow(dialog);
    // TRUE accepts the focus on the control named in wParam.
    return TRUE;
  }
  if (message == WM_DESTROY) {
    gItemFoundOnDestroy = GetDlgItem(dialog, 3) != nullptr;
    // Zeroed first, so the text reads as "" if the item is gone.
    char text[64] = {};
    GetDlgItemTextA(dialog, 3, text, sizeof text);
    gItemTextOnDestroy = text;
  }
  return FALSE;
}

// Gives each test one display of known size, reset globals and a dialog maker that remembers what
// it made, so dialogs are destroyed even when an ASSERT leaves a test early.
class DialogsTest : public testing::Test {
 protected:
  void SetUp() override {
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 800)}});
    InitCommonControls();
    // The globals outlive a test, so those that steer or record creation are reset here.
    // gInitParameter and the two WM_DESTROY results are not.
    gHeard.clear();
    gKeepPosition = 1;
    gDestroyOnInit = false;
  }
  void TearDown() override {
    for (HWND dialog : made_) {
      // The list may hold null from a refused dialog, handles a test has destroyed already, and
      // children that went with their parent, since parents are made first.
      if (IsWindow(dialog)) DestroyWindow(dialog);
    }
    // The setting is stored outside the test object; without this a test that stops early would
    // leave the buttons exchanged for the next one.
    Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, Wyndle::kConfigKey, Wyndle::kConfigSwapOKCancel, 0);
  }

  // Makes a modeless dialog through the narrow or the wide entry point. Returns null when the
  // dialog is refused, which some tests expect, so nothing is asserted about the handle here.
  HWND Make(int name, HWND parent = nullptr, bool wide = false) {
    const dialogtest::TemplateData& data = Template(name);
    EXPECT_GT(data.size(), 0u) << "windres and wrestool build the fixtures";
    const HWND dialog = wide ? CreateDialogIndirectParamW(nullptr, data.data(), parent, RecordingDialog, 42)
                             : CreateDialogIndirectParamA(nullptr, data.data(), parent, RecordingDialog, 42);
    made_.push_back(dialog);
    return dialog;
  }

  // The dialog's base units: x / 4 and y / 8 pixels per dialog unit.
  static std::pair<long, long> BaseUnits(HWND dialog) {
    // Uses the font the dialog really has, so expected pixels follow from it and no font size is
    // fixed in the tests. Without a font both units are 0, which is why a test checks them before
    // it relies on them.
    const auto* font = static_cast<const CHFont*>(
        CHObject::FromHandle(reinterpret_cast<HANDLE>(SendMessageA(dialog, WM_GETFONT, 0, 0)), kHandleFont));
    unsigned long x = 0, y = 0;
    if (font != nullptr) font->GetDialogBaseUnits(x, y);
    return {static_cast<long>(x), static_cast<long>(y)};
  }
  // The item's frame in the dialog's client space.
  static RECT ItemRect(HWND dialog, int id) {
    RECT rect{};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    // GetWindowRect answers in screen coordinates; the rectangle is mapped as its two corner
    // points.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }
  // Converts the edges, not the size, so that rounding falls as it does for an item's frame. With
  // 7 as the horizontal unit, x 10 and cx 50 give left 18 (17.5 rounded) and right 105, a width of
  // 87; converting 50 by itself would give 88.
  static RECT InPixels(std::pair<long, long> units, int x, int y, int cx, int cy) {
    return RECT{MulDiv(x, units.first, 4), MulDiv(y, units.second, 8), MulDiv(x + cx, units.first, 4),
                MulDiv(y + cy, units.second, 8)};
  }
  static std::string Title(HWND window) {
    char text[128] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
  }

  std::vector<HWND> made_;
};

TEST_F(DialogsTest, TheCreationSequenceReachesTheDialogProcedureInOrder) {
  const HWND dialog = Make(100);
  ASSERT_NE(dialog, nullptr);
  // Only edit fields and list boxes take part in the tab walk.
  const auto edit = reinterpret_cast<WPARAM>(GetDlgItem(dialog, 3));
  const auto font = static_cast<WPARAM>(SendMessageA(dialog, WM_GETFONT, 0, 0));
  ASSERT_NE(font, 0u);
  // The order matters to a dialog procedure: the font is set before WM_INITDIALOG, so code there
  // can already measure with it, and the default button is set after it.
  const std::vector<Heard> expected = {
      {WM_NCCREATE, 0},
      {WM_CREATE, 0},
      {Wyndle::WMX_KEEPDIALOGPOSITION, 0},
      {WM_SETFONT, font},
      {WM_INITDIALOG, edit},  // the first tab stop has the focus
      {DM_SETDEFID, IDOK},
  };
  EXPECT_EQ(gHeard, expected);
  EXPECT_EQ(gInitParameter, 42);
  // The high word says that there is a default button, the low word which one.
  EXPECT_EQ(static_cast<DWORD>(SendMessageA(dialog, DM_GETDEFID, 0, 0)), (DWORD{DC_HASDEFID} << 16) | IDOK);
}

TEST_F(DialogsTest, ItemsStandWhereTheTemplateSaysInPixels) {
  for (bool wide : {false, true}) {
    const HWND dialog = Make(100, nullptr, wide);
    ASSERT_NE(dialog, nullptr);
    const auto units = BaseUnits(dialog);
    ASSERT_GT(units.first, 0);
    ASSERT_GT(units.second, 0);
    struct Case {
      int id, x, y, cx, cy;
    };
    // Item 5, whose size in the template is 0 x 0, is not in this list.
    for (const Case& c : {Case{1, 10, 70, 50, 14}, Case{2, 70, 70, 50, 14}, Case{3, 10, 10, 100, 12},
                          Case{4, 10, 30, 100, 15}}) {
      EXPECT_EQ(ItemRect(dialog, c.id), InPixels(units, c.x, c.y, c.cx, c.cy)) << "item " << c.id << " wide " << wide;
    }
    RECT client{};
    GetClientRect(dialog, &client);
    // The template's size is that of the client area, without title bar or borders. It is taken
    // from edges at 10 and 20, so it rounds as the dialog's own rectangle does.
    const RECT whole = InPixels(units, 10, 20, 200, 100);
    EXPECT_EQ(client.right, whole.right - whole.left);
    EXPECT_EQ(client.bottom, whole.bottom - whole.top);
  }
}

TEST_F(DialogsTest, ItemsGetTheirClassesTextsAndTheDialogFont) {
  const HWND dialog = Make(100);
  ASSERT_NE(dialog, nullptr);
  // Compares class objects, so an item that merely has a class of a similar name would not pass.
  const auto classOf = [&](int id) { return CHWindow::FromHandle(GetDlgItem(dialog, id))->GetWindowClass(); };
  // The ordinal travels as a small number in a pointer, as it does in the template.
  EXPECT_EQ(classOf(IDOK), CHWindowClass::FindClass(nullptr, CWinResourceID(reinterpret_cast<const char*>(0x80))))
      << "ordinal 0x0080: the button class";
  EXPECT_EQ(classOf(3), CHWindowClass::FindClass(nullptr, CWinResourceID(reinterpret_cast<const char*>(0x81))));
  EXPECT_EQ(classOf(4), CHWindowClass::FindClass(nullptr, CWinResourceID(Wyndle::kSystemClassNameTrackBar)));
  EXPECT_EQ(CHWindow::FromHandle(dialog)->GetWindowClass(),
            CHWindowClass::FindClass(nullptr, CWinResourceID(Wyndle::kSystemClassNameDialog)));
  EXPECT_EQ(Title(GetDlgItem(dialog, IDOK)), "OK") << "the shortcut mark goes";
  EXPECT_EQ(Title(dialog), "Plain &dialog") << "the dialog's own title is kept";
  const LRESULT font = SendMessageA(dialog, WM_GETFONT, 0, 0);
  // The item has the dialog's own font handle, not a copy.
  EXPECT_EQ(SendMessageA(GetDlgItem(dialog, IDCANCEL), WM_GETFONT, 0, 0), font);
  EXPECT_NE(GetWindowLongA(GetDlgItem(dialog, IDOK), GWL_EXSTYLE) & Wyndle::WS_EX_NOPARENTNOTIFY, 0);

  const HWND extended = Make(200);
  ASSERT_NE(extended, nullptr);
  EXPECT_EQ(Title(GetDlgItem(extended, 10)), "Fish & Chips");
  const auto* face = static_cast<const CHFont*>(
      CHObject::FromHandle(reinterpret_cast<HANDLE>(SendMessageA(extended, WM_GETFONT, 0, 0)), kHandleFont));
  ASSERT_NE(face, nullptr);
  // The font made for the dialog carries the cut face name and the weight read from the extended
  // template.
  LOGFONTW logical{};
  face->GetLogicalFont(logical);
  EXPECT_EQ(dialogtest::Text(logical.lfFaceName), std::string("A face name of forty characters exactly!").substr(0, 31));
  EXPECT_EQ(logical.lfWeight, 700);
}

TEST_F(DialogsTest, SwapOKCancelExchangesTheFramesOfOKOrTheDefaultButtonAndCancel) {
  // Set before the dialog is made, because the exchange takes place during creation.
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, Wyndle::kConfigKey, Wyndle::kConfigSwapOKCancel, 1);
  const HWND dialog = Make(100);
  ASSERT_NE(dialog, nullptr);
  const auto units = BaseUnits(dialog);
  // In the template OK is at x 10 and Cancel at x 70, so each is now expected at the other's
  // place.
  EXPECT_EQ(ItemRect(dialog, IDOK), InPixels(units, 70, 70, 50, 14));
  EXPECT_EQ(ItemRect(dialog, IDCANCEL), InPixels(units, 10, 70, 50, 14));
  // This template has no IDOK; item 5 takes its part in the exchange.
  const HWND noOK = Make(400);
  ASSERT_NE(noOK, nullptr);
  EXPECT_EQ(ItemRect(noOK, 5), InPixels(units, 140, 40, 50, 14)) << "the default push button stands in";
  EXPECT_EQ(ItemRect(noOK, IDCANCEL), InPixels(units, 10, 40, 50, 14));
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, Wyndle::kConfigKey, Wyndle::kConfigSwapOKCancel, 0);
  // Made after the setting is back at 0. The units of the first dialog still apply, as both come
  // from the same template and so have the same font.
  const HWND unswapped = Make(100);
  EXPECT_EQ(ItemRect(unswapped, IDOK), InPixels(units, 10, 70, 50, 14));
}

TEST_F(DialogsTest, ATopLevelDialogKeepsItsTemplatePlaceOnlyWhenItAsks) {
  gKeepPosition = 1;
  const HWND kept = Make(101);
  ASSERT_NE(kept, nullptr);
  const auto units = BaseUnits(kept);
  RECT frame{};
  GetWindowRect(kept, &frame);
  // The template's place, 30 and 40 in dialog units, is where the frame's corner goes on the
  // screen.
  EXPECT_EQ(frame.left, MulDiv(30, units.first, 4));
  EXPECT_EQ(frame.top, MulDiv(40, units.second, 8));
  EXPECT_TRUE(IsWindowVisible(Wyndle::GetWindowRef(kept)));

  gKeepPosition = 0;
  // Template 101 is not a child dialog, so the parent passed here does not make it one: it is
  // still asked about its place.
  const HWND placed = Make(101, kept);
  ASSERT_NE(placed, nullptr);
  EXPECT_TRUE(IsWindowVisible(Wyndle::GetWindowRef(placed))) << "shown once placed";
  EXPECT_EQ(GetWindowLongA(placed, -1000), 0) << "no longer held hidden";
  RECT placedFrame{};
  GetWindowRect(placed, &placedFrame);
  EXPECT_NE(placedFrame.left, frame.left) << "placed where alerts go, not at the template's place";
  // Placing moves the dialog and leaves its width alone.
  EXPECT_EQ(placedFrame.right - placedFrame.left, frame.right - frame.left);
}

TEST_F(DialogsTest, AChildDialogStandsInsideItsParent) {
  const HWND parent = Make(101);
  ASSERT_NE(parent, nullptr);
  // Drops the parent's own WMX_KEEPDIALOGPOSITION, which would otherwise be counted below.
  gHeard.clear();
  const HWND child = Make(700, parent);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GetParent(child), parent);
  EXPECT_EQ(std::count(gHeard.begin(), gHeard.end(), Heard{Wyndle::WMX_KEEPDIALOGPOSITION, 0}), 0)
      << "only a top-level dialog is asked";
  const auto units = BaseUnits(child);
  RECT rect{};
  GetWindowRect(child, &rect);
  // The child's place is relative to its parent's client area, so the screen rectangle is mapped
  // there before comparing.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  EXPECT_EQ(rect, InPixels(units, 5, 6, 100, 50));
  EXPECT_TRUE(Wyndle::IsWindowVisible(child));
}

// A dialog frees what its items hold when it is destroyed: its items are
// still there for it then, and go after.
TEST_F(DialogsTest, WhileBeingDestroyedTheDialogStillFindsItsItems) {
  const HWND dialog = Make(100);
  ASSERT_NE(dialog, nullptr);
  // Gives the edit field a known text for the procedure to read back during WM_DESTROY.
  ASSERT_TRUE(SetDlgItemTextA(dialog, 3, "kept"));
  // Earlier tests destroy dialogs through the same procedure and may have left true here.
  gItemFoundOnDestroy = false;
  gItemTextOnDestroy.clear();
  DestroyWindow(dialog);
  EXPECT_TRUE(gItemFoundOnDestroy);
  EXPECT_EQ(gItemTextOnDestroy, "kept");
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(GetDlgItem(dialog, 3), nullptr) << "after its destruction";
}

TEST_F(DialogsTest, WhatRefusesADialogLeavesNoWindowBehind) {
  // Counting the windows before and after shows whether a refused dialog left its own window or
  // some of its items behind.
  const std::size_t before = CHWindow::GetWindowList(false).size();
  EXPECT_EQ(Make(500), nullptr) << "an item of an unknown class";
  gDestroyOnInit = true;
  EXPECT_EQ(Make(100), nullptr) << "destroyed in WM_INITDIALOG";
  gDestroyOnInit = false;
  const dialogtest::TemplateData& data = Template(100);
  // Called directly because this function takes the template's end; CreateDialogIndirectParam gets
  // a start address alone and could not be told of the cut. The last 2 bytes are missing, so the
  // header and the earlier items are read before the refusal.
  EXPECT_EQ(Wyndle::CreateDialogFromTemplate({data.data(), data.data() + data.size() - 2}, nullptr, nullptr,
                                             RecordingDialog, 0, false),
            nullptr)
      << "a template that ends in its last item";
  EXPECT_EQ(CreateDialogIndirectParamA(nullptr, nullptr, nullptr, RecordingDialog, 0), nullptr);
  // Covers all four refusals above, including the dialog that was complete when its own procedure
  // destroyed it.
  EXPECT_EQ(CHWindow::GetWindowList(false).size(), before);
}

}  // namespace

namespace {

// The dialog's content as the window system shows it: each control draws
// inside the place its template gives it, and the space between controls
// keeps the dialog's background.
TEST_F(DialogsTest, TheScreenshotShowsTheControlsWhereTheTemplatePutsThem) {
  const HWND dialog = Make(101);
  ASSERT_NE(dialog, nullptr);
  SetDlgItemTextA(dialog, 3, "Kasparov");
  // RDW_UPDATENOW has the dialog and its children paint before the call returns, so the pixels
  // read below are complete.
  RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  wshost::UpdateNow();
  const WindowRef window = Wyndle::GetWindowRef(dialog);
  int width = 0, height = 0;
  const std::vector<std::uint32_t> pixels = wshost::WindowPixels(window, &width, &height);
  ASSERT_FALSE(pixels.empty());
  Rect structure{}, content{};
  GetWindowBounds(window, kWindowStructureRgn, &structure);
  GetWindowBounds(window, kWindowContentRgn, &content);
  // The picture covers the whole window, title bar included, while the arguments are client
  // coordinates. If the content began 22 pixels below the structure, client row 0 would be picture
  // row 22. The mask drops the top byte and leaves the color.
  const auto at = [&](int x, int y) {
    const int column = x + content.left - structure.left, row = y + content.top - structure.top;
    return pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(column)] &
           0xFFFFFF;
  };
  const auto units = BaseUnits(dialog);
  // Sampled next to the client area's corner, clear of the edit field; every other pixel is judged
  // against it.
  const std::uint32_t background = at(1, 1);
  // Pixels unlike the background inside a rectangle of dialog units.
  const auto drawnIn = [&](int x, int y, int cx, int cy) {
    const RECT r = InPixels(units, x, y, cx, cy);
    int drawn = 0;
    // Right and bottom are exclusive, as in any RECT.
    for (int row = r.top; row < r.bottom; ++row) {
      for (int column = r.left; column < r.right; ++column) drawn += at(column, row) != background ? 1 : 0;
    }
    return drawn;
  };
  // Of the fixture's controls only the edit field draws anything of its
  // own here (its text): every drawn pixel lies in its place.
  const RECT edit = InPixels(units, 10, 10, 100, 12);
  EXPECT_GT(drawnIn(10, 10, 100, 12), 0) << "the edit field's text";
  int outside = 0;
  for (int row = 0; row < content.bottom - content.top; ++row) {
    for (int column = 0; column < content.right - content.left; ++column) {
      const bool inEdit = column >= edit.left && column < edit.right && row >= edit.top && row < edit.bottom;
      // The conditional covers the whole `&&` expression: a pixel counts when it is outside the
      // edit field and differs from the background.
      outside += !inEdit && at(column, row) != background ? 1 : 0;
    }
  }
  EXPECT_EQ(outside, 0);
}

}  // namespace
