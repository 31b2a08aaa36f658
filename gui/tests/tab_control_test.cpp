// The skinned tab control over the skin: tab rectangles for captions and
// icons, tabs put in before others moving them along, the current tab set
// by message and by clicks with the parent's notifications, the three
// states' captions, painting (nothing without tabs; the page under the
// first tab), the page rectangle both ways, bad input, and the message and
// notification numbers against the MinGW headers.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "MacWindows.h"
#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinGDIObjects.h"
#include "WinWindowCalls.h"
#include "WindowSystem.h"
#include "ctt_main.h"
#include "dib.h"
#include "mingw_header_values.h"
#include "skinned_controls_test_support.h"
#include "tab_control.h"

namespace {

// The parent erases itself in this colour, so a pixel that still shows it was not painted by the
// tab control.
constexpr COLORREF kParentColour = 0x3060A0;

std::vector<UINT> gNotified;
LRESULT gChangingAnswer = 0;

LRESULT CALLBACK ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NOTIFY:
      // The header is valid during the message alone, so the code is copied out; the order of the
      // entries is the order of the notifications.
      gNotified.push_back(reinterpret_cast<const NMHDR*>(lParam)->code);
      return reinterpret_cast<const NMHDR*>(lParam)->code == TCN_SELCHANGING ? gChangingAnswer : 0;
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(window, &client);
      guiFillRectUsingColorref(reinterpret_cast<HDC>(wParam), &client, kParentColour);
      return 1;
    }
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

class TabControlTest : public guitest::SkinnedControlsTest {
 protected:
  void SetUp() override {
    SkinnedControlsTest::SetUp();
    parent_ = ShownTopWindow("TabTestParent", ParentProcedure, 420, 300);
    ASSERT_NE(parent_, nullptr);
    gNotified.clear();
    gChangingAnswer = 0;
  }
  void TearDown() override {
    if (IsWindow(parent_)) DestroyWindow(parent_);
    UnregisterClassA("TabTestParent", nullptr);
    SkinnedControlsTest::TearDown();
  }
  HWND Make(std::initializer_list<const char*> captions = {}) {
    const HWND tabs = CreateWindowExA(0, "CGUITabWnd", "", WS_CHILD | WS_VISIBLE, 10, 10, 300, 200, parent_,
                                      reinterpret_cast<HMENU>(INT_PTR{5}), instance_, nullptr);
    // EXPECT, because a fatal ASSERT needs a function returning void. The control is 300 by 200 at
    // 10, 10; the pixel checks below rely on that size.
    EXPECT_NE(tabs, nullptr);
    for (const char* caption : captions) Append(tabs, caption);
    return tabs;
  }
  static LRESULT Insert(HWND tabs, WPARAM index, const char* caption) {
    TCITEMA item{};
    // The structure's text pointer is not const, hence the cast. The answer is the new tab's
    // index, or -1 when it is refused.
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(caption);
    return SendMessageA(tabs, TCM_INSERTITEMA, index, reinterpret_cast<LPARAM>(&item));
  }
  static int Count(HWND tabs) {
    // Counts by asking for rectangles from 0 upwards until one is refused, so the loop ends only
    // because tabItemRect turns down an index past the last tab.
    RECT rect{};
    int count = 0;
    while (tabItemRect(tabs, count, &rect)) ++count;
    return count;
  }
  static LRESULT Append(HWND tabs, const char* caption) { return Insert(tabs, static_cast<WPARAM>(Count(tabs)), caption); }
  static RECT Rect(HWND tabs, int index) {
    RECT rect{};
    EXPECT_TRUE(tabItemRect(tabs, index, &rect)) << index;
    return rect;
  }
  // The caption's extent as the control measures it.
  SIZE CaptionSize(const char* caption) const {
    SIZE size{};
    const HDC dc = GetDC(parent_);
    // The text is measured in the control's own font, so the expected widths follow the font and
    // no pixel number is written down. Without a font the context keeps its default; a selected
    // one is taken out again before the context is released.
    const HFONT font = ccGetDefaultData()->controlFont;
    const HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
    cttBasicStringSize(&size, dc, caption);
    if (previous != nullptr) SelectObject(dc, previous);
    ReleaseDC(parent_, dc);
    return size;
  }
  static void Paint(HWND window) {
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    Pump();
  }
  static std::vector<COLORREF> Pixels(HWND window, const RECT& rect) {
    std::vector<COLORREF> pixels;
    const HDC dc = GetDC(window);
    for (int y = rect.top; y < rect.bottom; ++y) {
      for (int x = rect.left; x < rect.right; ++x) pixels.push_back(Wyndle::GetPixel(dc, x, y));
    }
    ReleaseDC(window, dc);
    return pixels;
  }
  static LPARAM Point(int x, int y) { return static_cast<LPARAM>((y << 16) | (x & 0xFFFF)); }
  static void ClickTab(HWND tabs, int index) {
    const RECT rect = Rect(tabs, index);
    // A press in the middle of the tab; no release is sent, so the change of tab has to come on
    // the button going down.
    SendMessageA(tabs, WM_LBUTTONDOWN, 0, Point((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
  }

  HWND parent_ = nullptr;
};

TEST_F(TabControlTest, TabsAreTheirCaptionOrIconAndTwelvePixelsSideBySide) {
  const HWND tabs = Make();
  EXPECT_EQ(Append(tabs, "Partie"), 0);
  EXPECT_EQ(Append(tabs, "Options avancées"), 1);
  const SIZE first = CaptionSize("Partie"), second = CaptionSize("Options avancées");
  EXPECT_EQ(Rect(tabs, 0).left, 0);
  EXPECT_EQ(Rect(tabs, 0).top, 0);
  // Twelve is added to the caption's width and height alike, and the second tab starts where the
  // first one ends.
  EXPECT_EQ(Rect(tabs, 0).right, first.cx + 12);
  EXPECT_EQ(Rect(tabs, 0).bottom, first.cy + 12);
  EXPECT_EQ(Rect(tabs, 1).left, first.cx + 12);
  EXPECT_EQ(Rect(tabs, 1).right, first.cx + 12 + second.cx + 12);
  // With an image list an image tab is its icon and twelve.
  const HIMAGELIST icons = ImageList_Create(20, 24, 0x18, 1, 1);
  ASSERT_NE(icons, nullptr);
  EXPECT_EQ(SendMessageA(tabs, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(icons)), 0);
  EXPECT_EQ(SendMessageA(tabs, TCM_GETIMAGELIST, 0, 0), reinterpret_cast<LRESULT>(icons));
  // No picture has been added to the list; its icon size is what counts: 20 + 12 = 32 wide and 24
  // + 12 = 36 high.
  TCITEMA item{TCIF_IMAGE, 0, 0, nullptr, 0, 0, 0};
  EXPECT_EQ(SendMessageA(tabs, TCM_INSERTITEMA, 2, reinterpret_cast<LPARAM>(&item)), 2);
  const RECT icon = Rect(tabs, 2);
  EXPECT_EQ(icon.left, Rect(tabs, 1).right);
  EXPECT_EQ(icon.right - icon.left, 32);
  EXPECT_EQ(icon.bottom, 36);
  DestroyWindow(tabs);
  ImageList_Destroy(icons);
}

TEST_F(TabControlTest, ATabPutInBeforeOthersMovesThemAlong) {
  const HWND tabs = Make({"Un", "Deux"});
  const int widthOne = Rect(tabs, 0).right, widthTwo = Rect(tabs, 1).right - Rect(tabs, 1).left;
  // The order grows to Zéro, Un, Deux, then Zéro, Un, Un et demi, Deux, and Dernier lands at 4,
  // since an index past the end is turned into an append. Un is then at 1 and Deux at 3, with the
  // widths taken before.
  EXPECT_EQ(Insert(tabs, 0, "Zéro"), 0);
  EXPECT_EQ(Insert(tabs, 2, "Un et demi"), 2);
  EXPECT_EQ(Insert(tabs, 99, "Dernier"), 4) << "past the end appends";
  ASSERT_EQ(Count(tabs), 5);
  for (int index = 1; index < 5; ++index) EXPECT_EQ(Rect(tabs, index).left, Rect(tabs, index - 1).right) << index;
  EXPECT_EQ(Rect(tabs, 1).right - Rect(tabs, 1).left, widthOne);
  EXPECT_EQ(Rect(tabs, 3).right - Rect(tabs, 3).left, widthTwo);
}

TEST_F(TabControlTest, SettingTheCurrentTabAnswersTheTabAfterwards) {
  const HWND tabs = Make({"Un", "Deux", "Trois"});
  SendMessageA(tabs, kTabEnableItem, 2, 0);
  struct Case {
    const char* name;
    WPARAM index;
    LRESULT answer;
  };
  // The cases run on one control and build on each other. A standard tab control answers the tab
  // selected before; this one answers the tab selected afterwards, so the first case gives 1 where
  // the old selection was 0. A refused index leaves 1 in place.
  const Case cases[] = {
      {"the second", 1, 1},
      {"a disabled tab", 2, 1},
      {"a negative index", static_cast<WPARAM>(-1), 1},
      {"past the end", 3, 1},
      {"the first", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SendMessageA(tabs, TCM_SETCURSEL, c.index, 0), c.answer) << c.name;
    EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), c.answer) << c.name;
  }
  EXPECT_TRUE(gNotified.empty()) << "no notification for a set selection";
}

TEST_F(TabControlTest, ClicksChangeTheTabUnlessCurrentOrDisabledWhateverTheParentAnswers) {
  const HWND tabs = Make({"Un", "Deux", "Trois"});
  SendMessageA(tabs, kTabEnableItem, 2, 0);
  ClickTab(tabs, 0);
  EXPECT_TRUE(gNotified.empty()) << "the current tab";
  ClickTab(tabs, 2);
  EXPECT_TRUE(gNotified.empty()) << "a disabled tab";
  EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 0);
  gChangingAnswer = TRUE;  // a cancelling answer
  // TCN_SELCHANGING comes first and TCN_SELCHANGE follows even though the parent answered TRUE:
  // the answer does not hold the change back.
  ClickTab(tabs, 1);
  EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(gNotified, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
  // Enabled again, the third can be chosen.
  gNotified.clear();
  SendMessageA(tabs, kTabEnableItem, 2, 1);
  ClickTab(tabs, 2);
  EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 2);
  // Outside every tab: nothing.
  SendMessageA(tabs, WM_LBUTTONDOWN, 0, Point(290, 150));
  EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 2);
  // Two entries since the clear, from the click on the third tab; the click at 290, 150 added
  // none.
  EXPECT_EQ(gNotified.size(), 2u);
}

TEST_F(TabControlTest, WithoutTabsNothingIsPainted) {
  const HWND tabs = Make();
  // The parent is painted first so that its colour lies under the control. ASSERT in the loop
  // stops at the first wrong pixel instead of reporting up to 60,000.
  Paint(parent_);
  Paint(tabs);
  for (COLORREF pixel : Pixels(tabs, RECT{0, 0, 300, 200})) {
    ASSERT_EQ(pixel, kParentColour);
  }
}

TEST_F(TabControlTest, ThePageStartsUnderTheFirstTabAndTheCurrentTabOpensIntoIt) {
  const HWND tabs = Make({"Un"});
  // Icons 40 high make the second tab 40 + 12 = 52 high, which puts its bottom below the page's
  // top; the page goes by the first tab, not by the tallest.
  const HIMAGELIST icons = ImageList_Create(16, 40, 0x18, 1, 1);
  SendMessageA(tabs, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(icons));
  TCITEMA item{TCIF_IMAGE, 0, 0, nullptr, 0, 0, 0};
  SendMessageA(tabs, TCM_INSERTITEMA, 1, reinterpret_cast<LPARAM>(&item));
  ASSERT_GT(Rect(tabs, 1).bottom, Rect(tabs, 0).bottom) << "the second tab is taller";
  Paint(tabs);
  const int pageTop = Rect(tabs, 0).bottom;
  const COLORREF edge = ccGetDefaultData()->outerLineColour & 0xFFFFFF;
  const HDC dc = GetDC(tabs);
  // The frame's top line runs right of the tabs at the first tab's height.
  EXPECT_EQ(Wyndle::GetPixel(dc, 290, pageTop - 1), edge);
  EXPECT_EQ(Wyndle::GetPixel(dc, 0, 150), edge) << "the frame's left line";
  EXPECT_EQ(Wyndle::GetPixel(dc, 299, 150), ccGetDefaultData()->innerLineColour & 0xFFFFFF);
  // The tab that is not current gets a line along its bottom; the current
  // one shows no line there.
  const RECT second = Rect(tabs, 1);
  EXPECT_EQ(Wyndle::GetPixel(dc, second.left + 3, second.bottom - 1), edge);
  ReleaseDC(tabs, dc);
  DestroyWindow(tabs);
  ImageList_Destroy(icons);
}

// A page laid over the tab control erases nothing, so the page background
// shows through it; a text and a check box on the page take that
// background behind them too (the box's picture only inside its shape),
// not the window layer's white.
TEST_F(TabControlTest, ControlsOnAPageStandOnThePageBackground) {
  constexpr COLORREF kPageColour = 0x60B060;
  const HWND tabs = Make({"Un", "Deux"});
  // The test keeps the bitmap alive until the tab control is destroyed and deletes it last.
  BITMAPINFOHEADER* background = dibCreateWithColors(8, 8, 24);
  ASSERT_NE(background, nullptr);
  dibFillWithColor(background, kPageColour);
  SendMessageA(tabs, kTabSetBackground, 0, reinterpret_cast<LPARAM>(background));
  // The record is zeroed, so the class has no background brush and DefWindowProcA erases nothing
  // for the page.
  WNDCLASSA pageClass{};
  pageClass.lpfnWndProc = DefWindowProcA;
  pageClass.lpszClassName = "TabTestPage";
  ASSERT_NE(RegisterClassA(&pageClass), 0);
  // The control's whole client area goes in and the area left for the page comes back in the same
  // rectangle.
  RECT area{0, 0, 300, 200};
  SendMessageA(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  const HWND page = CreateWindowExA(0, "TabTestPage", "", WS_CHILD | WS_VISIBLE, area.left, area.top,
                                    area.right - area.left, area.bottom - area.top, tabs, nullptr, instance_, nullptr);
  ASSERT_NE(page, nullptr);
  const HWND text = CreateWindowExA(0, "CGUIStatic", "Cadence", WS_CHILD | WS_VISIBLE, 10, 10, 120, 20, page,
                                    reinterpret_cast<HMENU>(INT_PTR{40}), instance_, nullptr);
  const HWND box = CreateWindowExA(0, "CGUIBMPButton", "Mort subite", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 40,
                                   160, 20, page, reinterpret_cast<HMENU>(INT_PTR{41}), instance_, nullptr);
  ASSERT_NE(text, nullptr);
  ASSERT_NE(box, nullptr);
  Paint(tabs);
  // From the outside in, so that each window is drawn onto a finished background.
  for (HWND window : {page, text, box}) Paint(window);
  // The page shows the tab control's page background where nothing is.
  const COLORREF shown = Pixels(page, RECT{200, 100, 201, 101}).front();
  EXPECT_NE(shown, COLORREF{0xFFFFFF}) << "the page background shows through the page";
  const struct {
    const char* what;
    HWND window;
    RECT blank;  // a strip of the control that its text does not reach
  } cases[] = {
      {"the page", page, {200, 100, 220, 110}},
      {"the text", text, {100, 0, 120, 20}},
      {"the check box", box, {140, 0, 160, 20}},
      {"the corner of the box's picture", box, {0, 3, 1, 4}},
  };
  for (const auto& c : cases) {
    int off = 0;
    for (COLORREF pixel : Pixels(c.window, c.blank)) off += pixel != shown ? 1 : 0;
    EXPECT_EQ(off, 0) << c.what << ": pixels not of the page background";
  }
  DestroyWindow(page);
  DestroyWindow(tabs);
  UnregisterClassA("TabTestPage", nullptr);
  dibDelete(background);
}

TEST_F(TabControlTest, TheThreeStatesShowTheirOwnCaptions) {
  // One caption three times, so that a difference can come from the state alone: tab 0 is current,
  // tab 1 normal, tab 2 disabled.
  const HWND tabs = Make({"Jeu", "Jeu", "Jeu", ""});
  SendMessageA(tabs, kTabEnableItem, 2, 0);
  Paint(tabs);
  // The same caption as the selected, a normal and a disabled tab, and a
  // tab without caption; the bottom line of the unselected tabs left out.
  std::vector<std::vector<COLORREF>> shown;
  for (int index = 0; index < 4; ++index) {
    RECT inside = Rect(tabs, 0);
    const int left = Rect(tabs, index).left;
    // Tab 0's size is used for the four tabs, moved along to each left edge and kept inside the
    // borders, so the pixel lists have equal length.
    inside = RECT{left + 1, 1, left + inside.right - 2, inside.bottom - 2};
    shown.push_back(Pixels(tabs, inside));
  }
  EXPECT_NE(shown[0], shown[1]);
  EXPECT_NE(shown[1], shown[2]);
  EXPECT_NE(shown[0], shown[2]);
  for (int index = 0; index < 3; ++index) {
    const std::set<COLORREF> colours(shown[static_cast<std::size_t>(index)].begin(),
                                     shown[static_cast<std::size_t>(index)].end());
    const std::set<COLORREF> blank(shown[3].begin(), shown[3].end());
    // Drawn letters bring colours of their own, so a tab with a caption must show more different
    // colours than the tab without one.
    EXPECT_GT(colours.size(), blank.size()) << "caption drawn in tab " << index;
  }
}

TEST_F(TabControlTest, ThePageRectangleGoesBothWays) {
  const HWND tabs = Make({"Un"});
  const int h = Rect(tabs, 0).bottom;
  // Going in, 8 pixels come off the left, right and bottom (10 to 18, 210 to 202, 180 to 172), and
  // the top moves down by the first tab's height with no such margin. A wParam of 1 must undo this
  // exactly.
  RECT rect{10, 20, 210, 180};
  EXPECT_EQ(SendMessageA(tabs, TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(&rect)), 0);
  EXPECT_EQ(rect.left, 18);
  EXPECT_EQ(rect.top, 20 + h);
  EXPECT_EQ(rect.right, 202);
  EXPECT_EQ(rect.bottom, 172);
  SendMessageA(tabs, TCM_ADJUSTRECT, 1, reinterpret_cast<LPARAM>(&rect));
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.top, 20);
  EXPECT_EQ(rect.right, 210);
  EXPECT_EQ(rect.bottom, 180);
  // Without tabs the skin's tab image gives the height.
  const HWND empty = Make();
  RECT page{0, 0, 100, 100};
  SendMessageA(empty, TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(&page));
  EXPECT_EQ(page.top, ccGetDefaultData()->tab.states[0].images[0]->biHeight);
}

TEST_F(TabControlTest, BadInputGetsAClearAnswer) {
  const HWND tabs = Make({"Un"});
  EXPECT_EQ(SendMessageA(tabs, TCM_INSERTITEMA, 0, 0), -1) << "no record";
  EXPECT_EQ(Insert(tabs, static_cast<WPARAM>(-3), "Moins"), -1);
  const std::string huge(5000, 'W');
  EXPECT_EQ(Append(tabs, huge.c_str()), 1) << "a caption wider than any screen";
  // Indexes without a tab: the calls' answers are not looked at, so the paint and the count of 2
  // below stand for the control being intact.
  SendMessageA(tabs, kTabEnableItem, 77, 0);
  SendMessageA(tabs, kTabEnableItem, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(SendMessageA(tabs, TCM_REMOVEIMAGE, 3, 0), 0) << "without an image list";
  Paint(tabs);
  EXPECT_EQ(Count(tabs), 2);
  DestroyWindow(tabs);
  // The handle no longer names a window, and SendMessageA answers 0.
  EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 0) << "a destroyed control";
  EXPECT_FALSE(tabItemRect(tabs, 0, nullptr));
}

TEST_F(TabControlTest, MessageAndNotificationNumbersMatchTheWindowsHeaders) {
  // The notification codes are unsigned numbers counted down from zero. The cast to int makes them
  // negative before they are widened to long, where a 64-bit long would otherwise hold a large
  // positive value.
  const std::map<std::string, long> ours = {
      {"TCM_FIRST", TCM_FIRST},
      {"TCM_GETIMAGELIST", TCM_GETIMAGELIST},
      {"TCM_SETIMAGELIST", TCM_SETIMAGELIST},
      {"TCM_INSERTITEMA", TCM_INSERTITEMA},
      {"TCM_GETCURSEL", TCM_GETCURSEL},
      {"TCM_SETCURSEL", TCM_SETCURSEL},
      {"TCM_ADJUSTRECT", TCM_ADJUSTRECT},
      {"TCM_REMOVEIMAGE", TCM_REMOVEIMAGE},
      {"TCN_SELCHANGE", static_cast<int>(TCN_SELCHANGE)},
      {"TCN_SELCHANGING", static_cast<int>(TCN_SELCHANGING)},
      {"TCIF_TEXT", TCIF_TEXT},
      {"TCIF_IMAGE", TCIF_IMAGE},
  };
  EXPECT_MATCHES_MINGW_HEADERS(ours, Path());
}

}  // namespace
