// The skinned edit and static over the skin: the edit's bar upkeep as a
// table and in windows (typing past the last line, selections growing at
// either end, two edits each with their own memory), borders, colours and
// focus notifications; the static's text placement, disabled colour,
// images with their transparent index, rendered text, and its text reads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Displays.h"
#include "HostInput.h"
#include "MacWindows.h"
#include "WinControls.h"
#include "WinText.h"
#include "WinWindowCalls.h"
#include "WindowSystem.h"
#include "dib.h"
#include "skin_ids.h"
#include "skinned_controls_test_support.h"
#include "skinned_edit.h"

namespace {

TEST(EditBarUpkeep, TheSelectionEndThatMovedIsShown) {
  struct Round {
    const char* name;
    int lines, visible, start, end;
    int top;
    bool written;
  };
  // One edit's rounds in order: page of 4 lines.
  const std::vector<Round> rounds = {
      {"first: the caret line is shown", 20, 4, 19, 19, 16, true},
      {"nothing changed", 20, 4, 19, 19, 16, false},
      {"a selection 3 to 9 is only remembered", 20, 4, 3, 9, 16, true},
      {"the end extended to 12: shown", 20, 4, 3, 12, 12, true},
      {"the start shrunk to 5: shown", 20, 4, 5, 12, 5, true},
      {"neither moved", 20, 4, 5, 12, 5, false},
      {"the end below the last visible line", 20, 4, 5, 15, 12, true},
      {"a caret inside the page", 20, 4, 13, 13, 12, true},
      {"more lines", 25, 4, 13, 13, 12, true},
      {"a taller page", 25, 8, 13, 13, 12, true},
  };
  // The memory and the SCROLLINFO carry over from round to round, so the order of the table
  // matters: each expected top and each "nothing changed" depends on the round before.
  EditBarMemory memory;
  SCROLLINFO si{sizeof si, 0, 0, 0, 0, 0, 0};
  for (const Round& round : rounds) {
    // The answer tells whether the bar was written. It is false when the line count, the page and
    // both selection ends equal the remembered ones. A new line count or page size writes the bar
    // even if the top stays at 12.
    const bool written = edUpdateBar(memory, si, round.lines, round.visible, round.start, round.end);
    EXPECT_EQ(si.nPos, round.top) << round.name;
    EXPECT_EQ(written, round.written) << round.name;
    // The range counts lines from 0, so 20 lines give a maximum of 19.
    EXPECT_EQ(si.nMax, round.lines - 1) << round.name;
    EXPECT_EQ(si.nPage, static_cast<UINT>(round.visible)) << round.name;
  }
  // No lines at all: the maximum stays at 0 and does not become 0 - 1 = -1, and the page is 0.
  EditBarMemory empty;
  SCROLLINFO none{sizeof none, 0, 0, 0, 0, 0, 0};
  edUpdateBar(empty, none, 0, 0, 0, 0);
  EXPECT_EQ(none.nMax, 0);
  EXPECT_EQ(none.nPage, 0u);
}

// One WM_COMMAND as the parent got it: the control's id from the low word of wParam and the
// notification code from the high word. The defaulted comparison lets a test compare a whole
// sequence in one go.
struct Command {
  WORD id;
  WORD code;
  bool operator==(const Command&) const = default;
};
std::vector<Command> gCommands;
// The colour the parent erases with. FirstInk takes every other colour for ink, so the colours
// drawn in the tests must differ from it.
COLORREF gParentColour = 0x336699;

// Keeps each WM_COMMAND for the tests and paints a plain, known background, so that what shows
// through a static can be recognised.
LRESULT CALLBACK ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    gCommands.push_back({static_cast<WORD>(wParam & 0xFFFF), static_cast<WORD>(wParam >> 16)});
    return 0;
  }
  if (message == WM_ERASEBKGND) {
    RECT client{};
    GetClientRect(window, &client);
    guiFillRectUsingColorref(reinterpret_cast<HDC>(wParam), &client, gParentColour);
    // A nonzero answer says the background is done, so no other erasing follows.
    return 1;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<RECT> gBorderCalls;
// Stands in for the border painter. It copies the rectangle, since the pointer belongs to the
// caller, and draws nothing.
int RecordBorder(HWND, const RECT* rect, tag_CCDEFAULTDATA*) {
  gBorderCalls.push_back(*rect);
  return 1;
}

// Gives each test a shown parent that records notifications, and helpers that make a control, type
// into it and read its skinned bar. The controls are children of the parent, so destroying it in
// TearDown destroys them too.
class SkinnedEditTest : public guitest::SkinnedControlsTest {
 protected:
  void SetUp() override {
    SkinnedControlsTest::SetUp();
    parent_ = ShownTopWindow("EditTestParent", ParentProcedure, 420, 320);
    ASSERT_NE(parent_, nullptr);
    // Cleared after the parent is shown, so that a test starts with empty records whatever came
    // before.
    gCommands.clear();
    gBorderCalls.clear();
  }
  void TearDown() override {
    // The parent goes first: a class cannot be unregistered while a window of it exists, and the
    // controls must be gone before the base class shuts the control library and frees the skin
    // module. If the class stayed registered, RegisterClassA would fail in the next SetUp and
    // ShownTopWindow would return null.
    DestroyWindow(parent_);
    UnregisterClassA("EditTestParent", nullptr);
    SkinnedControlsTest::TearDown();
  }
  // The rectangle holds edges in the parent's client area, not a size: {10, 10, 210, 80} makes a
  // control of 200 by 70. The id travels in the menu argument, as for any child window.
  HWND Make(const char* className, const char* text, LONG style, int id, RECT where, LONG exStyle = 0) {
    const HWND control =
        CreateWindowExA(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, where.left, where.top,
                        where.right - where.left, where.bottom - where.top, parent_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    EXPECT_NE(control, nullptr);
    return control;
  }
  // Reads the skinned bar kept by the edit, not a system scroll bar. The edit must have been made
  // with WS_VSCROLL; without it edScrollBar gives null.
  static SCROLLINFO BarValues(HWND edit) {
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    SB_GetScrollInfo(edScrollBar(edit), kSbVertical, &info);
    return info;
  }
  static void Type(HWND edit, const std::string& text) {
    // The cast to unsigned char keeps bytes above 0x7F from being sign-extended into a huge
    // WPARAM.
    for (char c : text) SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 1);
  }
  // EM_SETSEL takes character positions while the bar counts lines; this turns a line number into
  // the position of its first character.
  static int LineStart(HWND edit, int line) { return static_cast<int>(SendMessageA(edit, EM_LINEINDEX, line, 0)); }

  HWND parent_ = nullptr;
};

// Creation swaps the system bar for the skinned one: WS_VSCROLL is taken off the style and
// kEditSkinnedBar appears in the extended style, while ES_AUTOVSCROLL and WS_BORDER are added
// although the caller did not ask for them.
TEST_F(SkinnedEditTest, AnEditWithABarKeepsItInStepWhileTyping) {
  const HWND edit = Make("CGUIEdit", "", ES_MULTILINE | WS_VSCROLL, 10, {10, 10, 210, 80});
  EXPECT_EQ(GetWindowLongA(edit, GWL_STYLE) & WS_VSCROLL, 0);
  EXPECT_NE(GetWindowLongA(edit, GWL_STYLE) & ES_AUTOVSCROLL, 0);
  EXPECT_NE(GetWindowLongA(edit, GWL_STYLE) & WS_BORDER, 0);
  EXPECT_NE(GetWindowLongA(edit, GWL_EXSTYLE) & kEditSkinnedBar, 0);
  tag_CCSBINFO* bar = edScrollBar(edit);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->pVert->fVisible, 1);
  const int border = ccGetDefaultData()->edit.borderWidth;
  RECT client{};
  GetClientRect(edit, &client);
  // Of the 200 pixels the border takes its width on both sides, and the bar takes 16 more from the
  // client area. The height loses the border alone.
  EXPECT_EQ(client.right, 200 - 2 * border - 16);
  EXPECT_EQ(client.bottom, 70 - 2 * border);

  // Words wrap into lines; typing goes on past the last line shown.
  for (int word = 0; word < 200; ++word) Type(edit, "mot ");
  const SCROLLINFO values = BarValues(edit);
  const int lines = static_cast<int>(SendMessageA(edit, EM_GETLINECOUNT, 0, 0));
  EXPECT_EQ(values.nMax, lines - 1);
  // The text must be longer than the page, or the position checked next would say nothing about
  // scrolling.
  ASSERT_GT(values.nPage, 1u);
  ASSERT_LT(values.nPage, static_cast<UINT>(lines));
  // The caret's line is the last one shown.
  EXPECT_EQ(values.nPos, lines - 1 - static_cast<int>(values.nPage) + 1);

  // From the top, a selection 3 to 9 grown to 12 shows 12; the start then
  // moved shows the start.
  const int page = static_cast<int>(values.nPage);
  // Pairs of line numbers, the first and last line of each selection. {0, 0} brings the bar to the
  // top; {3, 9} moves both ends and so leaves it there; {3, 12} moves the end alone; {1, 12} moves
  // the start alone.
  const std::vector<std::pair<int, int>> selections = {{0, 0}, {3, 9}, {3, 12}, {1, 12}};
  std::vector<int> tops;
  for (const auto& [start, end] : selections) {
    SendMessageA(edit, EM_SETSEL, LineStart(edit, start), LineStart(edit, end));
    // Run after every selection, so that each one is compared with the one just before it and not
    // with an older one.
    monitorEditScrollbar(edit);
    tops.push_back(BarValues(edit).nPos);
  }
  EXPECT_EQ(tops, (std::vector<int>{0, 0, 12 - page + 1, 1}));
}

// Sends real mouse input through the host rather than messages to the edit, so the drag must keep
// hold of the mouse once the pointer has left the bar.
TEST_F(SkinnedEditTest, TheEditsThumbFollowsADragAlsoOverTheText) {
  displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 800)}});
  wshost::RouteInputToWindows(true);
  const HWND edit = Make("CGUIEdit", "", ES_MULTILINE | WS_VSCROLL, 13, {10, 10, 210, 130});
  for (int word = 0; word < 300; ++word) Type(edit, "mot ");
  // Typing leaves the bar at the end of the text. The caret goes back to the start so that the
  // thumb has room to move down.
  SendMessageA(edit, EM_SETSEL, 0, 0);
  monitorEditScrollbar(edit);
  ASSERT_EQ(BarValues(edit).nPos, 0);
  tag_CCSBINFO* bar = edScrollBar(edit);
  // The part rectangles are worked out here for the bar as it now stands; the thumb's place is
  // read from them right after.
  calcScrollRects(bar, kSbVertical, kSbAllParts);
  const RECT thumb = bar->pVert->rcPart[kSbThumb];
  RECT frame{};
  GetWindowRect(edit, &frame);
  // Turns a point counted from the edit's window corner, as the bar's rectangles are, into a
  // screen point at the middle of that pixel.
  const auto at = [&](LONG x, LONG y) { return CGPoint{CGFloat(frame.left + x) + 0.5f, CGFloat(frame.top + y) + 0.5f}; };
  const LONG x = (thumb.left + thumb.right) / 2, y = thumb.top + 2;
  const auto mouse = [this](carbonhost::MouseAction action, CGPoint where) {
    carbonhost::TranslateMouseInput({action, where, CGPoint{0, 0}});
    Pump();
  };
  mouse(carbonhost::MouseAction::kDown, at(x, y));
  mouse(carbonhost::MouseAction::kMoved, at(x, y + 20));
  const int overTheBar = BarValues(edit).nPos;
  // At x = 40 the pointer is over the text, far from the bar at the right of a 200-pixel edit. It
  // is also 20 pixels lower than before, so the position must grow again.
  mouse(carbonhost::MouseAction::kMoved, at(40, y + 40));
  const int overTheText = BarValues(edit).nPos;
  mouse(carbonhost::MouseAction::kUp, at(40, y + 40));
  // Routing and input state belong to the host, not to this fixture, whose own TearDown does not
  // restore them.
  wshost::RouteInputToWindows(false);
  carbonhost::ResetInputState();
  EXPECT_GT(overTheBar, 0);
  EXPECT_GT(overTheText, overTheBar);
  // Letting go over the text keeps the position reached; the thumb does not jump back.
  EXPECT_EQ(BarValues(edit).nPos, overTheText);
}

// Both edits get the same ten lines, so both bars need the maximum 9. With one memory for both,
// the second text would look like no change, and its bar would not be written.
TEST_F(SkinnedEditTest, EachEditRemembersItsOwnLines) {
  const HWND first = Make("CGUIEdit", "", ES_MULTILINE | WS_VSCROLL, 11, {10, 10, 210, 80});
  const HWND second = Make("CGUIEdit", "", ES_MULTILINE | WS_VSCROLL, 12, {10, 100, 210, 170});
  const std::string text = "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj";
  SendMessageA(first, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageA(second, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  EXPECT_EQ(BarValues(first).nMax, 9);
  EXPECT_EQ(BarValues(second).nMax, 9);
}

TEST_F(SkinnedEditTest, BordersColoursAndFocus) {
  const HWND edit = Make("CGUIEdit", "text", 0, 20, {10, 10, 150, 34});
  const HWND other = Make("CGUIEdit", "", 0, 21, {10, 40, 150, 64});
  const int border = ccGetDefaultData()->edit.borderWidth;
  RECT client{};
  GetClientRect(edit, &client);
  EXPECT_EQ(client.right, 140 - 2 * border);
  EXPECT_EQ(edScrollBar(edit), nullptr);
  // The nine-piece border is painted around the empty edit's background.
  SendMessageA(other, WM_NCPAINT, 1, 0);
  UpdateWindow(other);
  // A window DC has its origin at the window's corner, so the border can be read: (0, 0) and (139,
  // 23) are opposite corners of the 140 by 24 edit, and (70, 12) is its middle.
  const HDC frame = GetWindowDC(other);
  EXPECT_NE(Wyndle::GetPixel(frame, 0, 0), Wyndle::GetPixel(frame, 70, 12));
  EXPECT_EQ(Wyndle::GetPixel(frame, 0, 0), Wyndle::GetPixel(frame, 139, 23));
  ReleaseDC(other, frame);

  const HDC dc = GetDC(edit);
  // The colour message goes to the edit itself, which answers with the brush for its background.
  // GetObjectA then reads the colour back out of the brush.
  const auto brush = reinterpret_cast<HGDIOBJ>(SendMessageA(edit, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), 0));
  ReleaseDC(edit, dc);
  LOGBRUSH pattern{};
  ASSERT_EQ(GetObjectA(brush, sizeof pattern, &pattern), static_cast<int>(sizeof pattern));
  EXPECT_EQ(pattern.lbColor, ccGetDefaultData()->edit.textColours[1]);

  SetFocus(edit);
  Pump();
  EXPECT_EQ(gCommands.back(), (Command{20, EN_SETFOCUS}));
  gCommands.clear();
  SetFocus(other);
  Pump();
  SetFocus(edit);
  Pump();
  // The edit losing the focus reports before the one gaining it. The list was cleared after the
  // first focus, so it holds the two changes since then and nothing else.
  EXPECT_EQ(gCommands,
            (std::vector<Command>{{20, EN_KILLFOCUS}, {21, EN_SETFOCUS}, {21, EN_KILLFOCUS}, {20, EN_SETFOCUS}}));
  // Scroll-bar messages of an edit without a bar answer 0.
  EXPECT_EQ(SendMessageA(edit, WM_NCLBUTTONDOWN, HTVSCROLL, 0), 0);
  EXPECT_EQ(SendMessageA(edit, kEditQuietMessage, 0, 0), 0);

  // With a border painter set, it paints the border and its width counts.
  CCDEFAULTDATA* defaults = ccGetDefaultData();
  // Both values are set before the edit is made, because its client area already depends on them:
  // 100 - 2 * 3 = 94 wide and 24 - 2 * 3 = 18 high.
  defaults->borderCallback = RecordBorder;
  defaults->callbackBorderWidth = 3;
  const HWND painted = Make("CGUIEdit", "", 0, 22, {10, 70, 110, 94});
  GetClientRect(painted, &client);
  EXPECT_EQ(client.right, 94);
  EXPECT_EQ(client.bottom, 18);
  SendMessageA(painted, WM_NCPAINT, 1, 0);
  ASSERT_FALSE(gBorderCalls.empty());
  // The painter is handed the whole window, 100 by 24, and not the smaller client area.
  EXPECT_EQ(gBorderCalls.back().right, 100);
  EXPECT_EQ(gBorderCalls.back().bottom, 24);
  defaults->borderCallback = nullptr;
}

// The first column and row of the window's pixels that differ from the
// colour; -1 when none does.
POINT FirstInk(HWND window, COLORREF background) {
  RECT client{};
  GetClientRect(window, &client);
  const HDC dc = GetDC(window);
  POINT first{-1, -1};
  for (int y = 0; y < client.bottom; ++y) {
    for (int x = 0; x < client.right; ++x) {
      if (Wyndle::GetPixel(dc, x, y) == background) continue;
      // Rows are read from the top, so the first hit fixes y. The column goes on shrinking over
      // all the rows, so x and y may come from different pixels: ink at (5, 2) and (3, 7) gives
      // {3, 2}.
      if (first.y < 0) first.y = y;
      if (first.x < 0 || x < first.x) first.x = x;
    }
  }
  ReleaseDC(window, dc);
  return first;
}

// Where DrawTextA puts the first ink of the text in a box of the size.
POINT ReferenceInk(const char* text, int width, int height, UINT format) {
  // The probe borrows the parent's window class, so this works only between SetUp and TearDown of
  // the fixture.
  const HWND probe = CreateWindowExA(0, "EditTestParent", "", WS_VISIBLE, 600, 500, width, height, nullptr, nullptr,
                                     nullptr, nullptr);
  const HDC dc = GetDC(probe);
  RECT box{0, 0, width, height};
  guiFillRectUsingColorref(dc, &box, gParentColour);
  SetBkMode(dc, TRANSPARENT);
  // The same colour the static text test sets for its controls, so reference and control differ
  // from the background alike.
  SetTextColor(dc, 0x0F0D0A);
  DrawTextA(dc, text, -1, &box, format | DT_WORDBREAK);
  ReleaseDC(probe, dc);
  const POINT first = FirstInk(probe, gParentColour);
  DestroyWindow(probe);
  return first;
}

TEST_F(SkinnedEditTest, StaticTextSitsOnePixelLowerAndLeftTextOnePixelRight) {
  ccGetDefaultData()->edit.staticTextColour = 0x0F0D0A;
  const HWND left = Make("CGUIStatic", "Jouer", SS_LEFT, 30, {10, 10, 130, 30});
  const HWND centre = Make("CGUIStatic", "Jouer", SS_CENTER, 31, {10, 40, 130, 60});
  UpdateWindow(left);
  UpdateWindow(centre);
  const POINT leftReference = ReferenceInk("Jouer", 120, 20, 0);
  const POINT centreReference = ReferenceInk("Jouer", 120, 20, DT_CENTER);
  // FirstInk gives -1 when nothing was drawn. Without this check, an empty reference would turn
  // the comparisons below into nonsense.
  ASSERT_GE(leftReference.x, 0);
  const POINT leftInk = FirstInk(left, gParentColour);
  const POINT centreInk = FirstInk(centre, gParentColour);
  EXPECT_EQ(leftInk.x, leftReference.x + 1);
  EXPECT_EQ(leftInk.y, leftReference.y + 1);
  EXPECT_EQ(centreInk.x, centreReference.x);
  EXPECT_EQ(centreInk.y, centreReference.y + 1);
  // A static that draws its text sends the parent no notification, unlike the disabled one in the
  // next test.
  EXPECT_TRUE(gCommands.empty());
}

TEST_F(SkinnedEditTest, ADisabledStaticWithoutColourDrawsNothingAndSaysSo) {
  // A colour of -1 stands for "no colour": the disabled static then leaves its text out
  // altogether, rather than drawing it in some default.
  ccGetDefaultData()->disabledStaticColour = static_cast<COLORREF>(-1);
  const HWND text = Make("CGUIStatic", "Jouer", WS_DISABLED, 32, {10, 10, 130, 30});
  UpdateWindow(text);
  // Invalidates and paints at once, so that a paint surely takes place even if the first update
  // found nothing left to do.
  RedrawWindow(text, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(FirstInk(text, gParentColour).x, -1);
  ASSERT_FALSE(gCommands.empty());
  EXPECT_EQ(gCommands.back(), (Command{32, kStaticDrewNothing}));
}

TEST_F(SkinnedEditTest, AnImageStaticShowsItsImageAndTheBackgroundThroughIndex0xFF) {
  // With kStaticImage the control id also names the skin image to load, so this static has its
  // image without being sent one.
  const HWND fromSkin = Make("CGUIStatic", "", kStaticImage, SKIN_SCROLL_UP, {10, 10, 40, 40});
  EXPECT_NE(GetWindowLongA(fromSkin, kStaticImageValue), 0);
  // A user data value of -1 marks a static that shows an image; text set later replaces the mark.
  EXPECT_EQ(GetWindowLongA(fromSkin, GWL_USERDATA), -1);

  ccGetDefaultData()->paletteIndexFlag = 0;
  const HWND image = Make("CGUIStatic", "", kStaticImage, 40, {10, 50, 40, 80});
  BITMAPINFOHEADER* picture = dibCreateWithColors(4, 4, 8);
  // In a packed DIB the colour table comes right after the header, whose length is biSize.
  auto* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<char*>(picture) + picture->biSize);
  // Equal red, green and blue, so the different byte orders of RGBQUAD and COLORREF cannot affect
  // the comparison with 0x404040.
  table[1] = RGBQUAD{0x40, 0x40, 0x40, 0};
  for (int y = 0; y < 4; ++y) {
    // Columns 0 and 1 get the grey entry, columns 2 and 3 the transparent index. That is why (0,
    // 0) must be grey below and (3, 3) the parent's colour.
    for (int x = 0; x < 4; ++x) *dibGetPixelAddress(picture, x, y) = x < 2 ? 1 : kStaticTransparentIndex;
  }
  EXPECT_EQ(SendMessageA(image, kStaticSetImage, 0, reinterpret_cast<LPARAM>(picture)), 0);
  UpdateWindow(image);
  const HDC dc = GetDC(image);
  EXPECT_EQ(Wyndle::GetPixel(dc, 0, 0), 0x404040u);
  EXPECT_EQ(Wyndle::GetPixel(dc, 3, 3), gParentColour);
  ReleaseDC(image, dc);

  // Text makes it a text static.
  SendMessageA(image, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Noirs"));
  EXPECT_NE(GetWindowLongA(image, GWL_USERDATA), -1);
  char buffer[16] = {};
  EXPECT_EQ(SendMessageA(image, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 5);
  EXPECT_STREQ(buffer, "Noirs");
}

TEST_F(SkinnedEditTest, GetTextStopsWithinTheBuffer) {
  const HWND text = Make("CGUIStatic", "Échiquier", 0, 50, {10, 10, 130, 30});
  struct Case {
    WPARAM size;
    LRESULT length;
    std::string copied;
  };
  // Lengths are in bytes, and the "É" takes two of them, so the whole word has 10. A size of 5
  // leaves room for 4 bytes and the terminator, which is "Éch"; a size of 1 holds the terminator
  // alone; a size of 0 writes nothing.
  const std::vector<Case> cases = {{64, 10, "Échiquier"}, {5, 4, "Éch"}, {1, 0, ""}, {0, 0, "~~~~"}};
  for (const Case& test : cases) {
    char buffer[64];
    std::memset(buffer, '~', sizeof buffer);
    // Ends the filler after four characters, so that the buffer can be read as a string even when
    // the control writes nothing, as for size 0.
    buffer[4] = 0;
    EXPECT_EQ(SendMessageA(text, WM_GETTEXT, test.size, reinterpret_cast<LPARAM>(buffer)), test.length) << test.size;
    EXPECT_EQ(std::string(buffer), test.copied) << test.size;
    if (test.size > 0 && test.size < 64) {
      // Nothing may be written from the given size on. Index 4 is left out because the test itself
      // put a zero there.
      for (std::size_t index = test.size; index < sizeof buffer; ++index) {
        if (index != 4) {
          EXPECT_EQ(buffer[index], '~') << test.size << " at " << index;
        }
      }
    }
  }
  // A null buffer and a null text are both answered with 0.
  EXPECT_EQ(SendMessageA(text, WM_GETTEXT, 8, 0), 0);
  EXPECT_EQ(SendMessageA(text, WM_SETTEXT, 0, 0), 0);
}

// A subclass procedure that hands every message on to the procedure it
// replaced, as the value SetWindowLongA(GWL_WNDPROC) returned.
WNDPROC gReplacedEditProcedure = nullptr;
// Counts the messages that passed through the subclass, to show that the subclass was really in
// the path.
int gForwarded = 0;
LRESULT CALLBACK ForwardingEditProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ++gForwarded;
  // The value replaced by SetWindowLongA need not be a callable address, so it goes through
  // CallWindowProcA and is never called directly.
  return CallWindowProcA(gReplacedEditProcedure, window, message, wParam, lParam);
}

TEST_F(SkinnedEditTest, ASubclassCallingOnThroughTheReplacedProcedureReachesTheEdit) {
  const HWND edit = Make("CGUIEdit", "", WS_BORDER, 40, {10, 10, 200, 34});
  gForwarded = 0;
  gReplacedEditProcedure = reinterpret_cast<WNDPROC>(
      SetWindowLongA(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ForwardingEditProcedure)));
  ASSERT_NE(gReplacedEditProcedure, nullptr);
  SetWindowTextA(edit, "Roi");
  char buffer[16] = {};
  EXPECT_EQ(SendMessageA(edit, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 3);
  EXPECT_STREQ(buffer, "Roi");
  Type(edit, "s");
  // One more character than "Roi", wherever the caret stood when it was typed.
  EXPECT_EQ(SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0), 4);
  EXPECT_GT(gForwarded, 0);
  // The window's last messages still pass through ForwardingEditProcedure, so
  // gReplacedEditProcedure must keep its value until the edit is gone.
  DestroyWindow(edit);
}

// A rendered static carries the -1 mark of an image static but makes its image from its text.
// Unlike the image static above, it still has an image after WM_SETTEXT.
TEST_F(SkinnedEditTest, ARenderedStaticRendersItsTextIntoADib) {
  const HWND rendered = Make("CGUIStatic", "Mat", kStaticRendered, 60, {10, 10, 130, 40});
  EXPECT_EQ(GetWindowLongA(rendered, GWL_USERDATA), -1);
  const auto first = GetWindowLongA(rendered, kStaticImageValue);
  ASSERT_NE(first, 0);
  EXPECT_NE(GetWindowLongA(rendered, kStaticBuilderValue), 0);
  SendMessageA(rendered, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Pat"));
  EXPECT_NE(GetWindowLongA(rendered, kStaticImageValue), 0);
  tagSIZE size{};
  ASSERT_TRUE(dibGetDibDimensions(reinterpret_cast<BITMAPINFOHEADER*>(GetWindowLongA(rendered, kStaticImageValue)),
                                  &size));
  // The control is 120 by 30, and the rendered image must not be larger than that.
  EXPECT_LE(size.cx, 120);
  EXPECT_LE(size.cy, 30);
  // Deleting answers 1 and clears the stored image value, so no stale pointer stays in the window.
  EXPECT_EQ(SendMessageA(rendered, kStaticDeleteImage, 0, 0), 1);
  EXPECT_EQ(GetWindowLongA(rendered, kStaticImageValue), 0);
}

}  // namespace
