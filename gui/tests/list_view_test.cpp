// The skinned list view over the skin: the item model's answers as one
// table of edge cases, selection and focus with the parent's notifications
// compared per scenario, sorting, owner data, the columns and the header,
// painting read back as pixels (the selected look, drop-highlighting,
// images, header items), keys and presses injected, hit testing, the
// message numbers against the MinGW headers, and bad input: null records,
// short buffers, a parent answering with broken texts or deleting items
// while it hears of a change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "HostInput.h"
#include "MacWindows.h"
#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinInput.h"
#include "WinWindowCalls.h"
#include "WindowSystem.h"
#include "list_view.h"
#include "skinned_controls_test_support.h"

namespace {

// Passed through the menu parameter of CreateWindowExA, which for a child window carries its id.
constexpr int kListId = 5;
// These two are Mac key codes, not Windows virtual keys. Key feeds them to the host's key
// translation, so the modifier counts as held while the list handles its WM_KEYDOWN.
constexpr std::uint16_t kMacShift = 56;
constexpr std::uint16_t kMacControl = 59;
// The virtual key of Page Down, sent straight to the list as the wParam of WM_KEYDOWN.
constexpr UINT kKeyNext = 0x22;
// COLORREF keeps blue in the high byte and red in the low one, so 0xB5D5FF below is red FF, green
// D5, blue B5.
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kSelected = 0xB5D5FF;
constexpr COLORREF kDropText = 0x3E4C52;  // the skin's "ink"

// Packs a point as mouse messages carry it, x in the low and y in the high 16 bits: (20, 40)
// becomes 0x00280014. The mask on x keeps the sign bits of a negative x from spilling into y.
LPARAM ClientPoint(int x, int y) {
  return static_cast<LPARAM>((static_cast<DWORD>(y) << 16) | (static_cast<DWORD>(x) & 0xFFFF));
}

// ---- The parent ------------------------------------------------------------------

enum class TextAnswer { kRowAndColumn, kNull, kUnterminated, kGame };

// What the parent heard, in order, as one line per notification. It is global because a window
// procedure has no access to the fixture. Building a list notifies too, so tests clear it right
// before the act they compare.
std::vector<std::string> gHeard;
// Display requests and cache hints stay out of gHeard unless this is set, because they depend on
// how often a window happens to paint and would upset exact comparisons.
bool gRecordPainting = false;
// What the parent returns for LVN_DELETEALLITEMS. With 0 the list sends nothing more, with 1 it
// also sends one LVN_DELETEITEM for each item.
LRESULT gDeleteAllAnswer = 0;
TextAnswer gTextAnswer = TextAnswer::kRowAndColumn;
int gDispImage = -1;
// This flag and the next make the parent act from inside the list's own notification. Each works
// once: ParentProcedure clears it before acting.
bool gDeleteAllOnChange = false;
bool gDestroyOnChange = false;
// SetUp fills it with 'u' and no terminating zero. At 600 bytes it is longer than the 499
// characters the list asks for, so a reader that ignored its limit would run past the end.
char gUnterminated[600];

// The attribute lets the compiler check the arguments against the format string, as it does for
// printf.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 199 characters is cut by vsnprintf rather than written past the buffer.
std::string Format(const char* format, ...) {
  char text[200];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  return text;
}

// Plays the parent of a list that does not hold its own texts. Depending on gTextAnswer it writes
// into the list's buffer or replaces the buffer pointer, two kinds of answer the list has to cope
// with.
void AnswerDispInfo(NMLVDISPINFOA& info) {
  gDispImage >= 0 ? (info.item.iImage = gDispImage) : 0;
  if ((info.item.mask & LVIF_TEXT) == 0) return;
  switch (gTextAnswer) {
    case TextAnswer::kRowAndColumn:
      if (info.item.pszText != nullptr && info.item.cchTextMax > 0) {
        // Row 3, column 1 reads "r3c1", cut to the size the list offered.
        std::snprintf(info.item.pszText, static_cast<std::size_t>(info.item.cchTextMax), "r%dc%d", info.item.iItem,
                      info.item.iSubItem);
      }
      break;
    case TextAnswer::kGame: {
      // Texts depend on the row alone, so each repaint shows the same game. Row 500000 gives
      // "White player 753", "Black player 248", "1/2-1/2", "Open tournament 5, round 6" and
      // "1900.09.05". Days stop at 28, which exists in every month.
      static const char* const results[] = {"1-0", "0-1", "1/2-1/2"};
      const int row = info.item.iItem;
      const std::string texts[] = {Format("White player %d", row % 977), Format("Black player %d", row % 631),
                                   results[row % 3], Format("Open tournament %d, round %d", row % 41, row % 9 + 1),
                                   Format("19%02d.%02d.%02d", row % 100, row % 12 + 1, row % 28 + 1)};
      // Keeps the index within the five texts, whatever sub-item is asked for.
      const int column = std::clamp(info.item.iSubItem, 0, 4);
      std::snprintf(info.item.pszText, static_cast<std::size_t>(info.item.cchTextMax), "%s", texts[column].c_str());
      break;
    }
    // The list's own buffer is left unwritten and its pointer taken away, so the list must check
    // the pointer again after the notification.
    case TextAnswer::kNull: info.item.pszText = nullptr; break;
    case TextAnswer::kUnterminated: info.item.pszText = gUnterminated; break;
  }
}

// Turns a notification into one comparable line. The code decides which record the header belongs
// to. The casts work because each of these records begins with an NMHDR.
std::string Describe(const NMHDR& header) {
  // Formed before the type is known, but read only in the cases whose record is an NMLISTVIEW.
  const auto& view = reinterpret_cast<const NMLISTVIEW&>(header);
  switch (header.code) {
    case LVN_ITEMCHANGED:
      // "changed 2 0->1 (1)" means item 2 went from state 0 to 1. In the expected lines the
      // bracketed uChanged is the bit that differs, 1 for the focus and 2 for the selection.
      return Format("changed %d %u->%u (%u)", view.iItem, view.uOldState, view.uNewState, view.uChanged);
    case LVN_ODSTATECHANGED: {
      const auto& range = reinterpret_cast<const NMLVODSTATECHANGE&>(header);
      // Covers a whole range in one line: "od 1-3 0->2" says that items 1 to 3 became selected.
      return Format("od %d-%d %u->%u", range.iFrom, range.iTo, range.uOldState, range.uNewState);
    }
    case LVN_DELETEITEM: return Format("delete %d", view.iItem);
    case LVN_DELETEALLITEMS: return Format("delete all %d", view.iItem);
    case LVN_COLUMNCLICK: return Format("column %d sub %d", view.iItem, view.iSubItem);
    case LVN_ODCACHEHINT: {
      const auto& hint = reinterpret_cast<const NMLVCACHEHINT&>(header);
      return Format("hint %d-%d", hint.iFrom, hint.iTo);
    }
    case LVN_GETDISPINFOA: {
      const auto& info = reinterpret_cast<const NMLVDISPINFOA&>(header);
      return Format("ask %d/%d mask %x max %d", info.item.iItem, info.item.iSubItem, info.item.mask,
                    info.item.cchTextMax);
    }
    case NM_CLICK:
    case NM_RCLICK:
    case LVN_ITEMACTIVATE: {
      const auto& click = reinterpret_cast<const NMITEMACTIVATE&>(header);
      // The three codes share one record, so they share a format and differ by the leading word.
      const char* name = header.code == NM_CLICK ? "click" : (header.code == NM_RCLICK ? "rclick" : "activate");
      return Format("%s %d col %d keys %u", name, click.iItem, click.iSubItem, click.uKeyFlags);
    }
    case LVN_KEYDOWN: {
      const auto& key = reinterpret_cast<const NMLVKEYDOWN&>(header);
      // The key is printed in hexadecimal, so VK_DOWN shows as "key 28".
      return Format("key %x flags %u", key.wVKey, key.flags);
    }
    // Notification codes are negative numbers held in an unsigned field. The cast brings the sign
    // back for reading.
    default: return Format("code %d", static_cast<int>(header.code));
  }
}

// Records first, then answers, then carries out the drastic acts. The order matters: the recorded
// line shows the request as the list sent it, and nothing reads the header once the list has been
// destroyed.
LRESULT CALLBACK ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_NOTIFY) return DefWindowProcA(window, message, wParam, lParam);
  auto& header = *reinterpret_cast<NMHDR*>(lParam);
  const bool painting = header.code == LVN_GETDISPINFOA || header.code == LVN_ODCACHEHINT;
  if (!painting || gRecordPainting) gHeard.push_back(Describe(header));
  if (header.code == LVN_GETDISPINFOA) AnswerDispInfo(reinterpret_cast<NMLVDISPINFOA&>(header));
  if (header.code == LVN_DELETEALLITEMS) return gDeleteAllAnswer;
  if (header.code == LVN_ITEMCHANGED && gDeleteAllOnChange) {
    // Cleared before the message goes out, since a change heard during the deletion would
    // otherwise start another one.
    gDeleteAllOnChange = false;
    SendMessageA(header.hwndFrom, LVM_DELETEALLITEMS, 0, 0);
  }
  if (header.code == LVN_ITEMCHANGED && gDestroyOnChange) {
    gDestroyOnChange = false;
    // Destroys the list while its own message handler is still running, so the list must notice on
    // return that its window is gone.
    DestroyWindow(header.hwndFrom);
  }
  return 0;
}

// Compares instead of subtracting, because a difference of two LPARAMs may not fit an int.
int CompareParams(LPARAM a, LPARAM b, LPARAM) { return a < b ? -1 : (a > b ? 1 : 0); }
// Calls all items equal, so a stable sort must leave them as they were.
int CompareNothing(LPARAM, LPARAM, LPARAM) { return 0; }
// Counts the comparisons. CompareAtRandom turns it into the repeating answers 0, 1, -1 whatever
// items it is given. A test sets it to 0 first to get the same run each time.
int gCalls = 0;
// Answers as no order would: by the call's parity.
int CompareAtRandom(LPARAM, LPARAM, LPARAM) { return (++gCalls % 3) - 1; }

// Gives each test a shown parent window that records notifications, and helpers that build lists,
// read their state back and send input. Lists are children of parent_, so those a test leaves
// behind go away with it.
class ListViewTest : public guitest::SkinnedControlsTest {
 protected:
  // The base class goes first, then the parent window that each list needs. The globals are reset
  // after the window exists, so nothing from its creation or from an earlier test remains.
  void SetUp() override {
    SkinnedControlsTest::SetUp();
    wshost::RouteInputToWindows(true);
    parent_ = ShownTopWindow("ListViewTestParent", ParentProcedure, 600, 500);
    // A fatal check: without a parent no child list could be created, and each later failure would
    // only repeat this one.
    ASSERT_NE(parent_, nullptr);
    gHeard.clear();
    gRecordPainting = false;
    gDeleteAllAnswer = 0;
    gTextAnswer = TextAnswer::kRowAndColumn;
    gDispImage = -1;
    gDeleteAllOnChange = gDestroyOnChange = false;
    std::memset(gUnterminated, 'u', sizeof gUnterminated);
  }
  // Undoes SetUp in reverse. Resetting the input state drops modifiers a failed test left held.
  // The window must be destroyed before its class is unregistered, because a class with living
  // windows cannot be removed.
  void TearDown() override {
    wshost::RouteInputToWindows(false);
    carbonhost::ResetInputState();
    DestroyWindow(parent_);
    UnregisterClassA("ListViewTestParent", nullptr);
    SkinnedControlsTest::TearDown();
  }

 public:
  // Public from here on, because the lambdas in NotificationsPerScenario call these helpers
  // through a ListViewTest reference, which protected access would not allow. Make adds LVS_REPORT
  // itself: the control refuses to be created without it.
  HWND Make(LONG style, int width = 300, int height = 200) {
    const HWND list = CreateWindowExA(0, "CGUIListViewWnd", "", WS_CHILD | WS_VISIBLE | LVS_REPORT | style, 10, 10,
                                      width, height, parent_, reinterpret_cast<HMENU>(INT_PTR{kListId}), instance_,
                                      nullptr);
    EXPECT_NE(list, nullptr);
    return list;
  }
  static LRESULT AddColumn(HWND list, int index, const char* text, int width, int format = LVCFMT_LEFT,
                           int subItem = -1) {
    LVCOLUMNA column{};
    // A sub-item of -1 leaves LVCF_SUBITEM out of the mask, so the list sees a column for which
    // none was given. Some tests depend on that difference.
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | (subItem >= 0 ? LVCF_SUBITEM : 0);
    column.pszText = const_cast<char*>(text);
    column.cx = width;
    column.fmt = format;
    column.iSubItem = subItem;
    return SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
  }
  // Answers the new item's index, or -1 when the list refuses it.
  static LRESULT AddItem(HWND list, int index, const char* text, LPARAM param = 0, int subItem = 0) {
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = index;
    item.iSubItem = subItem;
    item.pszText = const_cast<char*>(text);
    item.lParam = param;
    return SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
  // A list with one column and items "i0".."i<n-1>" with parameters 0..n-1.
  HWND MakeFilled(LONG style, int count, int height = 200) {
    // The column comes first, because a list without columns refuses items. Clearing gHeard at the
    // end leaves only what the test itself causes.
    const HWND list = Make(style, 300, height);
    AddColumn(list, 0, "Name", 120);
    for (int index = 0; index < count; ++index) AddItem(list, index, ("i" + std::to_string(index)).c_str(), index);
    gHeard.clear();
    return list;
  }
  // Changes only the bits named in the mask, so a mask bit with a zero state bit clears it. Index
  // -1 addresses all items at once.
  static LRESULT SetState(HWND list, int index, UINT mask, UINT state) {
    LVITEMA item{};
    item.stateMask = mask;
    item.state = state;
    return SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  }
  static std::vector<int> Selected(HWND list) {
    std::vector<int> found;
    // Each search begins after the item it is given, so -1 starts at the front and each find is
    // the start of the next search. The answer -1 ends the walk.
    for (LRESULT at = SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED); at >= 0;
         at = SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(at), LVNI_SELECTED)) {
      found.push_back(static_cast<int>(at));
    }
    return found;
  }
  // Answers -1 when no item has the focus.
  static int Focused(HWND list) {
    return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  }
  static std::string Text(HWND list, int index, int subItem = 0) {
    char buffer[64] = {};
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.iSubItem = subItem;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    // "<fail>" stands for a refused request, which keeps it apart from an item that exists with an
    // empty text.
    return SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) != 0 ? buffer : "<fail>";
  }
  // A reference into the list's living record, not a copy, so a reference kept by a test shows
  // later changes. It must not be used once the list is destroyed.
  static _CCLVINFO& State(HWND list) { return *listview::StateOf(list); }
  static int RowHeight(HWND list) { return State(list).ll.cyRow; }
  // The client point in the middle of the row's first cell.
  static LPARAM RowPoint(HWND list, int row, int x = 20) {
    const _CCLVINFO& info = State(list);
    // Counts rows from iTop, the first one shown. With the arena starting at 20, rows 16 high and
    // no scrolling, row 1 gives 20 + 16 + 8 = 44. The row must be in view, or the point falls
    // outside the arena.
    const int y = info.ll.rcArena.top + (row - info.ll.iTop) * info.ll.cyRow + info.ll.cyRow / 2;
    return ClientPoint(x, y);
  }
  // Sends the press alone, with no release. The Pump afterwards lets anything the press left in
  // the queue finish before the test looks.
  void Click(HWND list, int row, WPARAM keys = 0, int x = 20) {
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON | keys, RowPoint(list, row, x));
    Pump();
  }
  // The modifier goes through the host's key state, since WM_KEYDOWN itself has no room for it. It
  // is pressed before the message and released after it. Left held, it would change the meaning of
  // the next key.
  void Key(HWND list, UINT key, std::uint16_t held = 0) {
    if (held != 0) carbonhost::TranslateKeyInput({carbonhost::KeyAction::kDown, held});
    Pump();
    SendMessageA(list, WM_KEYDOWN, key, 1);
    if (held != 0) carbonhost::TranslateKeyInput({carbonhost::KeyAction::kUp, held});
    Pump();
  }
  // Marks the whole window invalid with erasing, paints it at once and then drains the queue, so a
  // following Pixel reads the finished picture.
  void Repaint(HWND window) {
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    Pump();
  }
  static COLORREF Pixel(HWND window, int x, int y) {
    // Each DC from GetDC must go back through ReleaseDC, hence the colour is fetched first and
    // returned afterwards.
    const HDC dc = GetDC(window);
    const COLORREF colour = Wyndle::GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour;
  }
  // The colour at the right end of the row's first cell (past any text).
  static COLORREF RowColour(HWND list, int row) {
    // MakeFilled's column is 120 wide and its texts are as short as "i1", so x 110 is inside the
    // cell but clear of the letters.
    const LPARAM point = RowPoint(list, row, 110);
    return Pixel(list, static_cast<int>(point & 0xFFFF), static_cast<int>(point >> 16));
  }

  HWND parent_ = nullptr;
};

// ---- The item model --------------------------------------------------------------

TEST_F(ListViewTest, InsertionAnswersAsOneTable) {
  // One insertion attempt per row: how the list was prepared, where the item is put, and the index
  // or -1 that comes back.
  struct Case {
    const char* name;
    LONG style;
    bool column;   // a column exists before the insertion
    int items;     // items present before
    int index;
    int subItem;
    LRESULT answer;
  };
  const std::vector<Case> cases = {
      {"no column", 0, false, 0, 0, 0, -1},
      {"first item after a column", 0, true, 0, 0, 0, 0},
      {"sub-item 1", 0, true, 2, 0, 1, -1},
      {"past the count", 0, true, 2, 3, 0, -1},
      {"negative index", 0, true, 2, -1, 0, -1},
      {"equal to the count appends", 0, true, 2, 2, 0, 2},
      {"in front", 0, true, 2, 0, 0, 0},
      {"owner data refuses items", LVS_OWNERDATA, true, 0, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh list for each case, so no case can see the items of another.
    const HWND list = Make(c.style);
    if (c.column) AddColumn(list, 0, "A", 80);
    for (int at = 0; at < c.items; ++at) AddItem(list, at, "x");
    EXPECT_EQ(AddItem(list, c.index, "new", 0, c.subItem), c.answer);
    // A refused insertion must leave the count alone: "sub-item 1" stays at 2, while "in front"
    // goes to 3.
    const LRESULT expected = c.items + (c.answer >= 0 ? 1 : 0);
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), expected);
    if (c.answer >= 0) {
      EXPECT_EQ(Text(list, static_cast<int>(c.answer)), "new");
    }
    DestroyWindow(list);
  }
}

TEST_F(ListViewTest, ItemsReadBackAndRefuseWhatTheyDoNotHold) {
  const HWND list = MakeFilled(0, 3);
  AddColumn(list, 1, "B", 80);
  LVITEMA text{};
  // The record needs no mask and no item index. LVM_SETITEMTEXTA takes the item from wParam and
  // only the sub-item and text from the record.
  text.iSubItem = 1;
  text.pszText = const_cast<char*>("second");
  EXPECT_EQ(SendMessageA(list, LVM_SETITEMTEXTA, 1, reinterpret_cast<LPARAM>(&text)), 1);
  EXPECT_EQ(Text(list, 1, 1), "second");
  EXPECT_EQ(Text(list, 1, 2), "<fail>") << "no sub-item 2";
  EXPECT_EQ(Text(list, 3, 0), "<fail>") << "no item 3";
  char small[3];
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.iItem = 2;
  item.pszText = small;
  // The text "i2" with its terminating zero needs 3 bytes and only 2 are offered. The request is
  // refused outright, unlike a column caption, which is cut to fit.
  item.cchTextMax = 2;
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)), 0) << "\"i2\" needs 3 bytes";
  item.cchTextMax = 0;
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)), 0);
  // AddItem names only the text and the parameter in its mask, so the item has no image to give.
  item.mask = LVIF_IMAGE;
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)), 0) << "no image held";
  item.mask = LVIF_PARAM;
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)), 1);
  // MakeFilled gives each item its own index as the parameter, so item 2 answers 2.
  EXPECT_EQ(item.lParam, 2);
  for (UINT message : {LVM_GETITEMA, LVM_SETITEMA, LVM_SETITEMTEXTA, LVM_SETITEMSTATE, LVM_INSERTCOLUMNA,
                       LVM_GETCOLUMNA, LVM_SETCOLUMNA, LVM_HITTEST}) {
    // Some of these messages refuse with 0 and others with -1, so the check accepts both.
    // LVM_INSERTITEMA is checked on its own below, as 0 would there be a valid index.
    EXPECT_LE(SendMessageA(list, message, 0, 0), 0) << "a null record, message 0x" << std::hex << message;
  }
  EXPECT_EQ(SendMessageA(list, LVM_INSERTITEMA, 0, 0), -1);
}

TEST_F(ListViewTest, GetNextItemFindsInTurn) {
  const HWND list = MakeFilled(0, 7);
  // LVNI_ALL is 0, so no state is asked for, and the list answers with no item instead of the
  // first one.
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_ALL), -1) << "flags 0";
  SetState(list, 2, LVIS_SELECTED, LVIS_SELECTED);
  SetState(list, 5, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, 2, LVNI_SELECTED), 5);
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, 5, LVNI_SELECTED), -1);
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, 6, LVNI_SELECTED), -1) << "from the last item";
  // -1 is the one negative start allowed. Anything below it is refused, not treated as the front.
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-2), LVNI_SELECTED), -1);
  // A bit beyond the state flags makes the search fail, even though item 2 is selected.
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED | 0x100), -1);
  SetState(list, 5, LVIS_DROPHILITED, LVIS_DROPHILITED);
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_DROPHILITED), 5);
  // With two flags an item must have both. Item 2 is only selected and is passed over, so item 5
  // is the answer.
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED | LVNI_DROPHILITED), 5);
  EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 2);
  // Only the bits in the mask come back: item 5 is drop-highlighted too, but that bit was not
  // asked for.
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMSTATE, 5, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED);
}

// Covers index -1, which means all items, and indexes that name nothing. The focus can be on one
// item only, so giving it to all succeeds just when the list holds a single item.
TEST_F(ListViewTest, StatesOfAllItemsAndOfOne) {
  struct Case {
    const char* name;
    LONG style;
    int items;
    int index;
    UINT mask;
    UINT state;
    LRESULT answer;
    int focus;
    std::vector<int> selected;
  };
  // In a single-selection list, clearing the selected bit of item 2 also clears the selection on
  // item 1, because the list has one selection to clear.
  const std::vector<Case> cases = {
      {"focus all of three", 0, 3, -1, LVIS_FOCUSED, LVIS_FOCUSED, 0, -1, {1}},
      {"focus all of one", 0, 1, -1, LVIS_FOCUSED, LVIS_FOCUSED, 1, 0, {}},
      {"select all of three", 0, 3, -1, LVIS_SELECTED, LVIS_SELECTED, 1, -1, {0, 1, 2}},
      {"single: select all of three", LVS_SINGLESEL, 3, -1, LVIS_SELECTED, LVIS_SELECTED, 0, -1, {1}},
      {"single: clearing another item clears the selection", LVS_SINGLESEL, 3, 2, LVIS_SELECTED, 0, 1, -1, {}},
      {"index past the items", 0, 3, 3, LVIS_SELECTED, LVIS_SELECTED, 0, -1, {1}},
      {"index below -1", 0, 3, -2, LVIS_SELECTED, LVIS_SELECTED, 0, -1, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HWND list = MakeFilled(c.style, c.items);
    // Gives each case with several items a selection on item 1. Refused requests must leave it as
    // {1}, which shows that a failure changes nothing.
    if (c.items > 1) SetState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(SetState(list, c.index, c.mask, c.state), c.answer);
    EXPECT_EQ(Focused(list), c.focus);
    EXPECT_EQ(Selected(list), c.selected);
    DestroyWindow(list);
  }
}

TEST_F(ListViewTest, ImageListsAnswerTheOldList) {
  const HWND list = MakeFilled(0, 1);
  const HIMAGELIST first = ImageList_Create(8, 8, 0, 1, 1);
  const HIMAGELIST second = ImageList_Create(8, 8, 0, 1, 1);
  EXPECT_EQ(SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(first)), 0);
  // Setting the list already in place answers 0 and not its handle, so a caller must not take the
  // answer as the list in use.
  EXPECT_EQ(SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(first)), 0) << "already set";
  EXPECT_EQ(SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(second)),
            reinterpret_cast<LRESULT>(first));
  // The kinds of image list are numbered 0 to 2, so 3 is the first number past them. The refusal
  // must leave the small list in place, as the next line checks.
  EXPECT_EQ(SendMessageA(list, LVM_SETIMAGELIST, 3, reinterpret_cast<LPARAM>(first)), 0) << "no such list";
  EXPECT_EQ(SendMessageA(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0), reinterpret_cast<LRESULT>(second));
  EXPECT_EQ(SendMessageA(list, LVM_GETIMAGELIST, 7, 0), 0);
  // A replaced image list belongs to the caller again, so the first one is destroyed here.
  ImageList_Destroy(first);
  DestroyWindow(list);  // destroys the second with the list
}

TEST_F(ListViewTest, DeletingAllNotifiesEachItemOnlyWhenAsked) {
  for (LRESULT answer : {LRESULT{0}, LRESULT{1}}) {
    SCOPED_TRACE(answer);
    const HWND list = MakeFilled(0, 3);
    gDeleteAllAnswer = answer;
    EXPECT_EQ(SendMessageA(list, LVM_DELETEALLITEMS, 0, 0), 1);
    // The general notice comes first with item -1, and the parent's answer to it decides whether
    // the single notices follow.
    std::vector<std::string> expected = {"delete all -1"};
    // Items go from the last to the first, so the index told for each one is still its place at
    // that moment.
    if (answer > 0) expected.insert(expected.end(), {"delete 2", "delete 1", "delete 0"});
    EXPECT_EQ(gHeard, expected);
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 0);
    DestroyWindow(list);
  }
}

TEST_F(ListViewTest, SortingKeepsEqualItemsInOrderAndTheFocusFollows) {
  const HWND list = MakeFilled(0, 0);
  // The text of each item holds its parameter and its first place, such as "p1/3". Two items share
  // the parameter 1, which makes their order after sorting visible.
  const int params[] = {3, 1, 2, 1, 0};
  for (int at = 0; at < 5; ++at) AddItem(list, at, ("p" + std::to_string(params[at]) + "/" + std::to_string(at)).c_str(), params[at]);
  SetState(list, 0, LVIS_FOCUSED, LVIS_FOCUSED);
  // All items compare equal, so nothing may move.
  EXPECT_EQ(SendMessageA(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(CompareNothing)), 1);
  EXPECT_EQ(Text(list, 0), "p3/0");
  EXPECT_EQ(Text(list, 4), "p0/4");
  EXPECT_EQ(SendMessageA(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(CompareParams)), 1);
  std::vector<std::string> order;
  for (int at = 0; at < 5; ++at) order.push_back(Text(list, at));
  // Sorted by parameter 0, 1, 1, 2, 3. The two ones keep their old order, place 1 before place 3.
  EXPECT_EQ(order, (std::vector<std::string>{"p0/4", "p1/1", "p1/3", "p2/2", "p3/0"}));
  // The focus belongs to the item and not to the row: "p3/0" had it at row 0 and takes it along to
  // row 4.
  EXPECT_EQ(Focused(list), 4) << "the focused item moved to the end";
  EXPECT_EQ(SendMessageA(list, LVM_SORTITEMS, 0, 0), 0) << "no comparison";
  gCalls = 0;
  for (int at = 5; at < 300; ++at) AddItem(list, at, "z", at % 7);
  // These answers contradict each other. A sort relying on a consistent order, as std::sort does,
  // could then run out of its range. This one must finish and keep all 300 items.
  EXPECT_EQ(SendMessageA(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(CompareAtRandom)), 1) << "no order: ends";
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 300);
  const HWND owner = Make(LVS_OWNERDATA);
  SendMessageA(owner, LVM_SETITEMCOUNT, 10, 0);
  // An owner-data list holds no items of its own, so there is nothing it could sort.
  EXPECT_EQ(SendMessageA(owner, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(CompareParams)), 0);
}

TEST_F(ListViewTest, OwnerDataCountResetsSelectionFocusAndMark) {
  const HWND list = Make(LVS_OWNERDATA);
  AddColumn(list, 0, "A", 80);
  EXPECT_EQ(SendMessageA(list, LVM_SETITEMCOUNT, 20, 0), 1);
  SetState(list, 4, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // The mark is kept apart from the selection and focus, so it has to be set separately for the
  // reset below to be seen.
  SendMessageA(list, LVM_SETSELECTIONMARK, 0, 4);
  EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  // Setting the count to 0 must drop everything that refers to a row: selection, focus and mark
  // all go back to none.
  EXPECT_EQ(SendMessageA(list, LVM_SETITEMCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageA(list, LVM_GETSELECTIONMARK, 0, 0), -1);
  EXPECT_EQ(State(list).iFocus, -1);
  // Brings row 4 back into range. Selection bits merely left out of the count would show up again
  // here.
  SendMessageA(list, LVM_SETITEMCOUNT, 20, 0);
  EXPECT_TRUE(Selected(list).empty()) << "the bits were cleared, not hidden";
  // A negative count is refused instead of being taken as a huge unsigned number.
  EXPECT_EQ(SendMessageA(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(-1), 0), 0);
}

TEST_F(ListViewTest, PrivateFlagsAndSelectAll) {
  const HWND list = MakeFilled(0, 4);
  // Starts at 7 so that the 0 read next proves the list wrote its answer.
  std::uint32_t flags = 7;
  EXPECT_EQ(SendMessageA(list, kLVGetFlags, 0xFF, reinterpret_cast<LPARAM>(&flags)), 1);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(SendMessageA(list, kLVGetFlags, 0xFF, 0), 0);
  // The three settings in turn: (1, 1) leaves bit 0 set, (1, 0) keeps it, and (0, 0) below clears
  // it. An lParam of 0 alone therefore does not switch the flag off.
  SendMessageA(list, kLVSetFlags, 1, 1);
  SendMessageA(list, kLVSetFlags, 1, 0);
  SendMessageA(list, kLVGetFlags, 0xFF, reinterpret_cast<LPARAM>(&flags));
  EXPECT_EQ(flags, 1u) << "wParam 1, lParam 0 keeps bit 0";
  SendMessageA(list, kLVSetFlags, 0, 0);
  SendMessageA(list, kLVGetFlags, 0xFF, reinterpret_cast<LPARAM>(&flags));
  EXPECT_EQ(flags, 0u);
  // The answer is the number of items selected.
  EXPECT_EQ(SendMessageA(list, kLVSelectAll, 1, 0), 4);
  EXPECT_EQ(Selected(list), (std::vector<int>{0, 1, 2, 3}));
  const HWND single = MakeFilled(LVS_SINGLESEL, 2);
  // A single-selection list cannot select all its items, so it answers -1.
  EXPECT_EQ(SendMessageA(single, kLVSelectAll, 1, 0), -1);
}

TEST_F(ListViewTest, CreationStylesAndMarksFollowingDeletions) {
  const HWND icons = CreateWindowExA(0, "CGUIListViewWnd", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, parent_, nullptr,
                                     instance_, nullptr);
  EXPECT_EQ(icons, nullptr) << "only the report view";
  const HWND bare = Make(LVS_NOCOLUMNHEADER | WS_VSCROLL);
  const auto header = reinterpret_cast<HWND>(SendMessageA(bare, LVM_GETHEADER, 0, 0));
  EXPECT_EQ(GetWindowLongA(header, GWL_STYLE) & HDS_HIDDEN, HDS_HIDDEN);
  // The style asked for a scroll bar and no border. The list drops the WS_VSCROLL it was given and
  // adds WS_BORDER itself.
  EXPECT_EQ(GetWindowLongA(bare, GWL_STYLE) & (WS_VSCROLL | WS_BORDER), WS_BORDER);
  // The value 1 is DLGC_WANTARROWS: in a dialog the arrow keys then reach the list instead of
  // moving between controls.
  EXPECT_EQ(SendMessageA(bare, WM_GETDLGCODE, 0, 0), 1);
  SendMessageA(bare, WM_SETREDRAW, FALSE, 0);
  // Turning redraw off for the list is noted for its header as well, and both come back together.
  EXPECT_EQ(State(bare).fHeaderNoRedraw, 1);
  SendMessageA(bare, WM_SETREDRAW, TRUE, 0);
  EXPECT_EQ(State(bare).fHeaderNoRedraw, 0);

  const HWND list = MakeFilled(LVS_SINGLESEL, 6);
  SetState(list, 4, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SendMessageA(list, LVM_SETSELECTIONMARK, 0, 5);
  // Deleting an item in front moves everything behind it down by one: the selection and focus go
  // from 4 to 3, the mark from 5 to 4.
  EXPECT_EQ(SendMessageA(list, LVM_DELETEITEM, 1, 0), 1);
  EXPECT_EQ(Selected(list), (std::vector<int>{3}));
  EXPECT_EQ(Focused(list), 3);
  EXPECT_EQ(SendMessageA(list, LVM_GETSELECTIONMARK, 0, 0), 4);
  // Now the selected and focused item itself goes. Neither passes to a neighbour. The mark behind
  // it moves from 4 to 3.
  EXPECT_EQ(SendMessageA(list, LVM_DELETEITEM, 3, 0), 1);
  EXPECT_TRUE(Selected(list).empty());
  EXPECT_EQ(Focused(list), -1);
  EXPECT_EQ(SendMessageA(list, LVM_DELETEITEM, 9, 0), 0);
  EXPECT_EQ(AddItem(list, 0, "front"), 0);
  EXPECT_EQ(SendMessageA(list, LVM_GETSELECTIONMARK, 0, 0), 3) << "the mark stays on its place";
  // A mark below -1 is refused. The answer is the mark as it was before the call, so here both
  // this line and the next read 3.
  EXPECT_EQ(SendMessageA(list, LVM_SETSELECTIONMARK, 0, -4), 3);
  EXPECT_EQ(SendMessageA(list, LVM_GETSELECTIONMARK, 0, 0), 3);
}

// ---- Notifications ---------------------------------------------------------------------

TEST_F(ListViewTest, NotificationsPerScenario) {
  // Each case runs its act on a list of two 100-wide columns and six rows. The act is a plain
  // function pointer, so its lambda can capture nothing and is handed the fixture and the list.
  struct Case {
    const char* name;
    LONG style;
    void (*act)(ListViewTest&, HWND);
    std::vector<std::string> heard;
  };
  const std::vector<Case> cases = {
      {"single: a click",
       LVS_SINGLESEL,
       [](ListViewTest& t, HWND list) { t.Click(list, 2); },
       {"changed 2 0->1 (1)", "od 2-2 0->1", "changed 2 0->2 (2)", "od 2-2 0->2", "click 2 col 0 keys 0"}},
      {"single: a second click moves both",
       LVS_SINGLESEL,
       [](ListViewTest& t, HWND list) {
         t.Click(list, 2);
         gHeard.clear();
         // At x 150 the press is in the second column, hence "col 1". MK_CONTROL is reported as
         // LVKF_CONTROL, which is 2. Focus and selection each leave row 2 before they arrive at
         // row 0.
         t.Click(list, 0, MK_CONTROL, 150);
       },
       {"changed 2 1->0 (1)", "od 2-2 1->0", "changed 0 0->1 (1)", "od 0-0 0->1", "changed 2 2->0 (2)",
        "od 2-2 2->0", "changed 0 0->2 (2)", "od 0-0 0->2", "click 0 col 1 keys 2"}},
      {"owner data: shift-click selects a band",
       LVS_OWNERDATA,
       [](ListViewTest& t, HWND list) {
         t.Click(list, 1);
         gHeard.clear();
         // The first click put the mark on 1. The focus then moves to 3, the band 1 to 3 is
         // selected, and the rows outside it, 0 to 0 and 4 to 5, are deselected. The key flag 4 is
         // LVKF_SHIFT.
         t.Click(list, 3, MK_SHIFT);
       },
       {"changed 1 1->0 (1)", "od 1-1 1->0", "changed 3 0->1 (1)", "od 3-3 0->1", "od 1-3 0->2", "od 0-0 2->0",
        "od 4-5 2->0", "click 3 col 0 keys 4"}},
      {"owner data: command-click toggles with a notification",
       LVS_OWNERDATA,
       [](ListViewTest& t, HWND list) {
         t.Click(list, 1);
         gHeard.clear();
         // The press's 0x20 bit means Command to the list. A single click toggles by it but does
         // not report it, so the keys read 0.
         t.Click(list, 1, 0x20);
       },
       {"changed 1 0->2 (2)", "od 1-1 0->2", "click 1 col 0 keys 0"}},
      {"double click and right click",
       0,
       [](ListViewTest&, HWND list) {
         // On a double click the same 0x20 bit is reported as the control flag 2. Together with 4
         // for Shift that makes 6.
         SendMessageA(list, WM_LBUTTONDBLCLK, 0x20 | MK_SHIFT, ListViewTest::RowPoint(list, 1));
         SendMessageA(list, WM_RBUTTONDOWN, MK_CONTROL, ListViewTest::RowPoint(list, 4));
       },
       {"activate 1 col 0 keys 6", "rclick 4 col 0 keys 2"}},
      {"every key is told, packed",
       0,
       [](ListViewTest&, HWND list) {
         SendMessageA(list, WM_KEYDOWN, 'A', 1);
         // The parent hears of each key before the list acts on it. 'A' does nothing more, while
         // Down in a list without a focus gives it to item 0.
         SendMessageA(list, WM_KEYDOWN, VK_DOWN, 1);
       },
       {"key 41 flags 0", "key 28 flags 0", "changed 0 0->1 (1)", "od 0-0 0->1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HWND list = Make(c.style);
    AddColumn(list, 0, "A", 100);
    AddColumn(list, 1, "B", 100);
    if ((c.style & LVS_OWNERDATA) != 0) SendMessageA(list, LVM_SETITEMCOUNT, 6, 0);
    // Owner-data lists got their rows by count above, so the loop adds items only to the others.
    for (int at = 0; (c.style & LVS_OWNERDATA) == 0 && at < 6; ++at) AddItem(list, at, "x");
    gHeard.clear();
    c.act(*this, list);
    EXPECT_EQ(gHeard, c.heard);
    DestroyWindow(list);
  }
}

TEST_F(ListViewTest, PaintingAsksTheParentForWhatTheListDoesNotHold) {
  const HWND owner = Make(LVS_OWNERDATA, 300, 80);
  AddColumn(owner, 0, "A", 100);
  // A column with LVCFMT_IMAGE makes the list ask for an image in its cells. The first column of
  // this list gives no such format, which makes the two requests differ.
  LVCOLUMNA imaged{};
  imaged.mask = LVCF_FMT | LVCF_WIDTH;
  imaged.fmt = LVCFMT_IMAGE;
  imaged.cx = 100;
  SendMessageA(owner, LVM_INSERTCOLUMNA, 1, reinterpret_cast<LPARAM>(&imaged));
  SendMessageA(owner, LVM_SETITEMCOUNT, 1, 0);
  // Finishes the painting left over from creation, so that the recording below starts with the
  // Repaint.
  Pump();
  gRecordPainting = true;
  gHeard.clear();
  Repaint(owner);
  // Each paint of the row asks the same.
  const std::vector<std::string> row = {"hint 0-0", "ask 0/0 mask 19 max 499", "ask 0/1 mask 1b max 499"};
  ASSERT_GE(gHeard.size(), row.size());
  // The row may be painted more than once, so the count has to be a whole multiple of the three
  // lines, not exactly three.
  EXPECT_EQ(gHeard.size() % row.size(), 0u);
  EXPECT_EQ(std::vector<std::string>(gHeard.begin(), gHeard.begin() + 3), row);
  DestroyWindow(owner);

  const HWND list = MakeFilled(0, 0, 80);
  LVITEMA item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  // Both values are markers: the item holds neither text nor image and asks its parent for them
  // whenever it is painted.
  item.pszText = LPSTR_TEXTCALLBACKA;
  item.iImage = I_IMAGECALLBACK;
  SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  // Inserted at index 0 again, so this item is now row 0 and the first one moves to row 1. Hence
  // row 0 asks only for the text, mask 1, and row 1 for text and image, mask 3.
  item.mask = LVIF_TEXT;
  SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  Pump();
  gHeard.clear();
  Repaint(list);
  ASSERT_GE(gHeard.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(gHeard.begin(), gHeard.begin() + 2),
            (std::vector<std::string>{"ask 0/0 mask 1 max 499", "ask 1/0 mask 3 max 499"}));
}

TEST_F(ListViewTest, BrokenTextAnswersAndDeletionsInsideNotifications) {
  const HWND owner = Make(LVS_OWNERDATA, 300, 80);
  AddColumn(owner, 0, "A", 100);
  SendMessageA(owner, LVM_SETITEMCOUNT, 3, 0);
  // Nothing is compared here. The loop passes when painting gets through both answers without
  // crashing.
  for (TextAnswer answer : {TextAnswer::kNull, TextAnswer::kUnterminated}) {
    gTextAnswer = answer;
    Repaint(owner);
  }
  // The parent empties the list while it hears of the focus change.
  const HWND list = MakeFilled(LVS_SINGLESEL, 5);
  gDeleteAllOnChange = true;
  // The first notification of the click is the focus change, and all items are gone when it
  // returns. The rest of the click must not select row 3, which no longer exists.
  Click(list, 3);
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_EQ(State(list).iSelected, -1);
  // The parent destroys the list while it hears of the change.
  const HWND doomed = MakeFilled(0, 5);
  gDestroyOnChange = true;
  // The point is worked out from the list's record before the press is sent, so the helper does
  // not touch the record after the list is destroyed.
  Click(doomed, 2);
  EXPECT_FALSE(IsWindow(doomed));
  const HWND keyed = MakeFilled(0, 5);
  gDestroyOnChange = true;
  // The same destruction reached by way of the keyboard, which handles the change on its own path.
  SendMessageA(keyed, WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_FALSE(IsWindow(keyed));
}

// Every message, notification, state, flag and column-mask number against
// the MinGW headers, read as text and evaluated.
class HeaderConstants {
 public:
  // Keeps only macros without parameters, told by a name with no bracket in it. If a name is
  // defined twice, the first definition stays. A file that cannot be opened simply leaves the map
  // empty.
  explicit HeaderConstants(const std::string& path) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string directive, name, definition;
      if (!(words >> directive >> name) || directive != "#define" || name.find('(') != std::string::npos) continue;
      std::getline(words, definition);
      text_.emplace(name, definition);
    }
  }
  // Tells that the headers are not installed, in which case the comparison is skipped and not
  // failed.
  bool empty() const { return text_.empty(); }
  // The value of a name whose definition is numbers and names joined by
  // +, - and |; false when it is none.
  bool Value(const std::string& name, std::uint32_t& value, int depth = 0) const {
    const auto found = text_.find(name);
    // The depth limit ends definitions that refer to each other in a circle.
    if (found == text_.end() || depth > 8) return false;
    const std::string& definition = found->second;
    std::uint32_t total = 0;
    // The total starts at 0 and the first term is added to it. "(LVM_FIRST+4)" looks up 0x1000,
    // then adds 4, and gives 0x1004.
    char operation = '+';
    for (std::size_t at = 0; at < definition.size();) {
      const char c = definition[at];
      if (c == '+' || c == '-' || c == '|') {
        operation = c;
        ++at;
        continue;
      }
      // Brackets and blanks are skipped, so terms are taken strictly from left to right. A
      // definition that needs grouping, such as a-(b+c), would come out differently.
      if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '_') {
        ++at;
        continue;
      }
      std::size_t end = at;
      while (end < definition.size() && (std::isalnum(static_cast<unsigned char>(definition[end])) != 0 || definition[end] == '_')) ++end;
      std::string piece = definition.substr(at, end - at);
      at = end;
      std::uint32_t operand = 0;
      // Decimal pieces lose their U and L suffixes first, while stoul itself stops at the suffix
      // of a hexadecimal one. Base 0 lets the 0x prefix choose the number system.
      if (std::isdigit(static_cast<unsigned char>(piece[0])) != 0) {
        while (!piece.empty() && (piece.back() == 'U' || piece.back() == 'L') && piece.rfind("0x", 0) != 0) piece.pop_back();
        operand = static_cast<std::uint32_t>(std::stoul(piece, nullptr, 0));
      } else if (!Value(piece, operand, depth + 1)) {
        return false;
      }
      // Unsigned arithmetic wraps, which is what notification codes need: 0 - 2 gives 0xFFFFFFFE,
      // the same number that a code of -2 has as a UINT.
      total = operation == '+' ? total + operand : (operation == '-' ? total - operand : total | operand);
    }
    // Written only after all terms were understood. On failure the caller's value stays as it was.
    value = total;
    return true;
  }

 private:
  std::map<std::string, std::string> text_;
};

TEST(ListViewNumbersTest, MatchTheWindowsHeaders) {
  const HeaderConstants headers("/usr/i686-w64-mingw32/include/commctrl.h");
  if (headers.empty()) GTEST_SKIP() << "no MinGW headers (mingw-w64-i686-dev)";
// Pairs the spelling of a name with its value, so a name cannot be compared under the wrong label.
// The cast turns negative codes into the wrapped form HeaderConstants produces.
#define VXN_NUMBER(name) {#name, static_cast<std::uint32_t>(name)}
  const std::map<std::string, std::uint32_t> ours = {
      VXN_NUMBER(LVM_GETBKCOLOR), VXN_NUMBER(LVM_SETBKCOLOR), VXN_NUMBER(LVM_GETIMAGELIST),
      VXN_NUMBER(LVM_SETIMAGELIST), VXN_NUMBER(LVM_GETITEMCOUNT), VXN_NUMBER(LVM_GETITEMA),
      VXN_NUMBER(LVM_SETITEMA), VXN_NUMBER(LVM_INSERTITEMA), VXN_NUMBER(LVM_DELETEITEM),
      VXN_NUMBER(LVM_DELETEALLITEMS), VXN_NUMBER(LVM_GETCALLBACKMASK), VXN_NUMBER(LVM_SETCALLBACKMASK),
      VXN_NUMBER(LVM_GETNEXTITEM), VXN_NUMBER(LVM_FINDITEMA), VXN_NUMBER(LVM_GETITEMRECT),
      VXN_NUMBER(LVM_SETITEMPOSITION), VXN_NUMBER(LVM_GETITEMPOSITION), VXN_NUMBER(LVM_GETSTRINGWIDTHA),
      VXN_NUMBER(LVM_HITTEST), VXN_NUMBER(LVM_ENSUREVISIBLE), VXN_NUMBER(LVM_SCROLL), VXN_NUMBER(LVM_REDRAWITEMS),
      VXN_NUMBER(LVM_ARRANGE), VXN_NUMBER(LVM_EDITLABELA), VXN_NUMBER(LVM_GETEDITCONTROL),
      VXN_NUMBER(LVM_GETCOLUMNA), VXN_NUMBER(LVM_SETCOLUMNA), VXN_NUMBER(LVM_INSERTCOLUMNA),
      VXN_NUMBER(LVM_DELETECOLUMN), VXN_NUMBER(LVM_GETCOLUMNWIDTH), VXN_NUMBER(LVM_SETCOLUMNWIDTH),
      VXN_NUMBER(LVM_GETHEADER), VXN_NUMBER(LVM_CREATEDRAGIMAGE), VXN_NUMBER(LVM_GETVIEWRECT),
      VXN_NUMBER(LVM_GETTEXTCOLOR), VXN_NUMBER(LVM_SETTEXTCOLOR), VXN_NUMBER(LVM_GETTEXTBKCOLOR),
      VXN_NUMBER(LVM_SETTEXTBKCOLOR), VXN_NUMBER(LVM_GETTOPINDEX), VXN_NUMBER(LVM_GETCOUNTPERPAGE),
      VXN_NUMBER(LVM_GETORIGIN), VXN_NUMBER(LVM_UPDATE), VXN_NUMBER(LVM_SETITEMSTATE),
      VXN_NUMBER(LVM_GETITEMSTATE), VXN_NUMBER(LVM_GETITEMTEXTA), VXN_NUMBER(LVM_SETITEMTEXTA),
      VXN_NUMBER(LVM_SETITEMCOUNT), VXN_NUMBER(LVM_SORTITEMS), VXN_NUMBER(LVM_SETITEMPOSITION32),
      VXN_NUMBER(LVM_GETSELECTEDCOUNT), VXN_NUMBER(LVM_GETITEMSPACING), VXN_NUMBER(LVM_GETISEARCHSTRINGA),
      VXN_NUMBER(LVM_SETICONSPACING), VXN_NUMBER(LVM_SETEXTENDEDLISTVIEWSTYLE),
      VXN_NUMBER(LVM_GETEXTENDEDLISTVIEWSTYLE), VXN_NUMBER(LVM_GETSUBITEMRECT), VXN_NUMBER(LVM_SUBITEMHITTEST),
      VXN_NUMBER(LVM_SETCOLUMNORDERARRAY), VXN_NUMBER(LVM_SETWORKAREAS), VXN_NUMBER(LVM_GETSELECTIONMARK),
      VXN_NUMBER(LVM_SETSELECTIONMARK), VXN_NUMBER(LVM_SETBKIMAGEA), VXN_NUMBER(LVM_SETTOOLTIPS),
      VXN_NUMBER(LVM_GETTOOLTIPS), VXN_NUMBER(CCM_SETUNICODEFORMAT), VXN_NUMBER(CCM_GETUNICODEFORMAT),
      VXN_NUMBER(NM_CLICK), VXN_NUMBER(NM_RCLICK), VXN_NUMBER(LVN_ITEMCHANGED), VXN_NUMBER(LVN_DELETEITEM),
      VXN_NUMBER(LVN_DELETEALLITEMS), VXN_NUMBER(LVN_COLUMNCLICK), VXN_NUMBER(LVN_ODCACHEHINT),
      VXN_NUMBER(LVN_ITEMACTIVATE), VXN_NUMBER(LVN_ODSTATECHANGED), VXN_NUMBER(LVN_GETDISPINFOA),
      VXN_NUMBER(LVN_KEYDOWN), VXN_NUMBER(HDN_ITEMCHANGINGA), VXN_NUMBER(HDN_ITEMCHANGEDA),
      VXN_NUMBER(HDN_ITEMCLICKA), VXN_NUMBER(HDN_ENDDRAG), VXN_NUMBER(LVS_REPORT), VXN_NUMBER(LVS_TYPEMASK),
      VXN_NUMBER(LVS_SINGLESEL), VXN_NUMBER(LVS_SHOWSELALWAYS), VXN_NUMBER(LVS_SHAREIMAGELISTS),
      VXN_NUMBER(LVS_OWNERDATA), VXN_NUMBER(LVS_NOCOLUMNHEADER), VXN_NUMBER(LVS_EX_HEADERDRAGDROP),
      VXN_NUMBER(HDS_BUTTONS), VXN_NUMBER(HDS_HIDDEN), VXN_NUMBER(HDS_DRAGDROP), VXN_NUMBER(HDF_RIGHT),
      VXN_NUMBER(HDF_CENTER), VXN_NUMBER(HDF_BITMAP_ON_RIGHT), VXN_NUMBER(HDF_IMAGE), VXN_NUMBER(HDF_OWNERDRAW),
      VXN_NUMBER(LVSIL_NORMAL), VXN_NUMBER(LVSIL_SMALL), VXN_NUMBER(LVSIL_STATE), VXN_NUMBER(LVSICF_NOINVALIDATEALL),
      VXN_NUMBER(LVIF_TEXT), VXN_NUMBER(LVIF_IMAGE), VXN_NUMBER(LVIF_PARAM), VXN_NUMBER(LVIF_STATE),
      VXN_NUMBER(LVIF_INDENT), VXN_NUMBER(LVIF_NORECOMPUTE), VXN_NUMBER(LVIF_DI_SETITEM), VXN_NUMBER(LVIS_FOCUSED),
      VXN_NUMBER(LVIS_SELECTED), VXN_NUMBER(LVIS_CUT), VXN_NUMBER(LVIS_DROPHILITED), VXN_NUMBER(LVIS_OVERLAYMASK),
      VXN_NUMBER(LVIS_STATEIMAGEMASK), VXN_NUMBER(LVNI_ALL), VXN_NUMBER(LVNI_FOCUSED), VXN_NUMBER(LVNI_SELECTED),
      VXN_NUMBER(LVNI_CUT), VXN_NUMBER(LVNI_DROPHILITED), VXN_NUMBER(LVNI_DIRECTIONMASK), VXN_NUMBER(LVCF_FMT),
      VXN_NUMBER(LVCF_WIDTH), VXN_NUMBER(LVCF_TEXT), VXN_NUMBER(LVCF_SUBITEM), VXN_NUMBER(LVCF_IMAGE),
      VXN_NUMBER(LVCF_ORDER), VXN_NUMBER(LVCFMT_RIGHT), VXN_NUMBER(LVCFMT_CENTER), VXN_NUMBER(LVCFMT_IMAGE),
      VXN_NUMBER(LVCFMT_BITMAP_ON_RIGHT), VXN_NUMBER(LVCFMT_COL_HAS_IMAGES), VXN_NUMBER(LVHT_NOWHERE),
      VXN_NUMBER(LVHT_ABOVE), VXN_NUMBER(LVHT_BELOW), VXN_NUMBER(LVHT_TORIGHT), VXN_NUMBER(LVHT_TOLEFT),
      VXN_NUMBER(LVKF_ALT), VXN_NUMBER(LVKF_CONTROL), VXN_NUMBER(LVKF_SHIFT), VXN_NUMBER(I_IMAGECALLBACK),
  };
#undef VXN_NUMBER
  for (const auto& [name, value] : ours) {
    std::uint32_t theirs = 0;
    // A fatal check, since a name that cannot be worked out has no number to compare.
    ASSERT_TRUE(headers.Value(name, theirs)) << name;
    EXPECT_EQ(value, theirs) << name;
  }
  // The key before it is a 2-byte field. With ordinary alignment the flags would move to offset 4
  // behind the header, so this holds only while the record is packed.
  EXPECT_EQ(offsetof(NMLVKEYDOWN, flags), sizeof(NMHDR) + 2) << "byte-packed";
}

// ---- Columns and the header --------------------------------------------------------------

TEST_F(ListViewTest, ColumnsCarryTheirSubItems) {
  const HWND list = Make(0);
  // Each column names its own index as its sub-item, so the highest sub-item is 2 with three
  // columns.
  for (int at = 0; at < 3; ++at) EXPECT_EQ(AddColumn(list, at, "C", 60, LVCFMT_LEFT, at), at);
  EXPECT_EQ(State(list).iMaxSubItem, 2);
  AddItem(list, 0, "x");
  LVITEMA text{};
  text.iSubItem = 2;
  text.pszText = const_cast<char*>("third");
  EXPECT_EQ(SendMessageA(list, LVM_SETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&text)), 1);
  EXPECT_EQ(Text(list, 0, 2), "third");
  LVCOLUMNA column{};
  column.mask = LVCF_SUBITEM | LVCF_WIDTH;
  EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNA, 1, reinterpret_cast<LPARAM>(&column)), 1);
  EXPECT_EQ(column.iSubItem, 1);
  EXPECT_EQ(column.cx, 60);
  const HWND plain = Make(0);
  AddColumn(plain, 0, "Plain", 60);
  // Asks for three things, and the list takes LVCF_SUBITEM out of the mask because this column was
  // added without one. Callers must read the mask afterwards to know what was filled in.
  column.mask = LVCF_SUBITEM | LVCF_TEXT | LVCF_FMT;
  char caption[4];
  column.pszText = caption;
  column.cchTextMax = sizeof caption;
  EXPECT_EQ(SendMessageA(plain, LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&column)), 1);
  EXPECT_EQ(column.mask, LVCF_TEXT | LVCF_FMT) << "no sub-item to supply";
  // The caption is cut to three letters and a terminating zero, where an item text that does not
  // fit is refused.
  EXPECT_STREQ(caption, "Pla");
  EXPECT_EQ(column.fmt, LVCFMT_IMAGE) << "the first column always takes images";
  EXPECT_EQ(SendMessageA(plain, LVM_GETCOLUMNA, 5, reinterpret_cast<LPARAM>(&column)), 0);
  EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), 60);
  SendMessageA(list, LVM_SETCOLUMNWIDTH, 0, 90);
  EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), 90);
  EXPECT_EQ(SendMessageA(list, LVM_DELETECOLUMN, 2, 0), TRUE);
  EXPECT_EQ(SendMessageA(list, LVM_DELETECOLUMN, 7, 0), FALSE);
  EXPECT_EQ(AddColumn(list, -1, "C", 60), -1);
}

TEST_F(ListViewTest, ExtendedStyleReachesTheHeaderDragBitOnly) {
  const HWND list = Make(0);
  const auto header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  ASSERT_NE(header, nullptr);
  // A mask of 0 means all bits. Of 0x30 only 0x10, LVS_EX_HEADERDRAGDROP, is kept and handed to
  // the header as HDS_DRAGDROP.
  EXPECT_EQ(SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, 0x30), 0);
  EXPECT_EQ(GetWindowLongA(header, GWL_STYLE) & HDS_DRAGDROP, HDS_DRAGDROP);
  EXPECT_EQ(SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), 0x10);
  EXPECT_EQ(SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, 0x30), 0x10);
  // The mask 0x20 leaves out 0x10, so the zero style does not clear it. The answer is the style
  // before the call.
  EXPECT_EQ(SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0x20, 0), 0x10) << "mask without the drag bit";
  // This time the mask covers the bit and it is cleared, though the answer is still the old 0x10.
  // The header's style on the next line shows the effect.
  EXPECT_EQ(SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0x10, 0), 0x10);
  EXPECT_EQ(GetWindowLongA(header, GWL_STYLE) & HDS_DRAGDROP, 0);
}

TEST_F(ListViewTest, HeaderClickTellsTheColumnsSubItemAndTheArenaLiesBelow) {
  const HWND list = Make(0, 400, 200);
  AddColumn(list, 0, "A", 80);
  AddColumn(list, 1, "B", 80);
  // The third column shows sub-item 5, not 2, so that the two numbers cannot be confused in what
  // follows.
  AddColumn(list, 2, "C", 80, LVCFMT_LEFT, 5);
  EXPECT_EQ(State(list).iMaxSubItem, 5) << "every item can hold sub-item 5";
  const auto header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  RECT place{};
  guiControlRectWithinParent(header, &place);
  EXPECT_EQ(place.top, 0);
  EXPECT_EQ(State(list).ll.rcArena.top, place.bottom) << "rows start below the header";
  gHeard.clear();
  // Columns are 80 wide, so x 200 falls in the third, which spans 160 to 240. The click is told
  // with the column's sub-item 5 and the item -1.
  SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(200, 5));
  SendMessageA(header, WM_LBUTTONUP, 0, ClientPoint(200, 5));
  Pump();
  EXPECT_EQ(gHeard, (std::vector<std::string>{"column -1 sub 5"}));
  gHeard.clear();
  // Written by hand in place of the header's own right-click notice. The list passes it on to its
  // parent as its own, with item and column -1 because no row was meant.
  NMHDR rightClick{header, 1, NM_RCLICK};
  SendMessageA(list, WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&rightClick));
  EXPECT_EQ(gHeard, (std::vector<std::string>{"rclick -1 col -1 keys 0"}));
}

// ---- Painting ----------------------------------------------------------------------------

HBITMAP SolidBitmap(COLORREF colour, int width, int height) {
  const HBITMAP bitmap = CreateCompatibleBitmap(nullptr, width, height);
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT all{0, 0, width, height};
  guiFillRectUsingColorref(dc, &all, colour);
  // The bitmap must leave the DC before that is deleted, so the old one is selected back. The
  // bitmap itself is handed to the caller.
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

bool IsDark(COLORREF colour) {
  // All three channels must be below 0x80. Grey of exactly 0x80 does not count, nor do the
  // header's shadow and face colours, so only text is found.
  return (colour & 0xFF) < 0x80 && ((colour >> 8) & 0xFF) < 0x80 && ((colour >> 16) & 0xFF) < 0x80;
}

// The leftmost and rightmost x of dark pixels in the band; {-1, -1} for none.
std::pair<int, int> DarkSpan(HWND window, int left, int right, int top, int bottom) {
  std::pair<int, int> span{-1, -1};
  const HDC dc = GetDC(window);
  for (int x = left; x < right; ++x) {
    for (int y = top; y < bottom; ++y) {
      if (!IsDark(Wyndle::GetPixel(dc, x, y))) continue;
      // Columns are scanned from left to right, so the first hit is the leftmost x and the last
      // one written is the rightmost. The right and bottom bounds are not included.
      if (span.first < 0) span.first = x;
      span.second = x;
    }
  }
  ReleaseDC(window, dc);
  return span;
}

TEST_F(ListViewTest, SelectedLookOnlyWithTheFocusOrShowSelAlways) {
  for (LONG style : {LONG{0}, LVS_SHOWSELALWAYS}) {
    SCOPED_TRACE(style);
    const HWND list = MakeFilled(style, 4);
    SetState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
    // Takes the focus away from the list, so the first picture shows how a selection looks without
    // it.
    SetFocus(parent_);
    Repaint(list);
    const COLORREF unfocused = style != 0 ? kSelected : kWhite;
    EXPECT_EQ(RowColour(list, 1), unfocused);
    EXPECT_EQ(RowColour(list, 2), kWhite);
    SetFocus(list);
    // Only the queue is drained, with no Repaint. The colour can change only if the list marks its
    // selected rows for painting when the focus comes or goes.
    Pump();
    EXPECT_EQ(RowColour(list, 1), kSelected) << "regaining the focus repaints";
    SetFocus(parent_);
    Pump();
    EXPECT_EQ(RowColour(list, 1), unfocused) << "losing the focus repaints";
    DestroyWindow(list);
  }
}

// Whether the row's text shows pixels of the colour (smoothed text mixes
// it with the background at its edges only).
bool RowTextShows(HWND list, int row, COLORREF colour) {
  const _CCLVINFO& info = listview::StateOf(list)[0];
  // Does not subtract iTop, so it holds only for a list that has not been scrolled.
  const int top = info.ll.rcArena.top + row * info.ll.cyRow;
  auto near = [](COLORREF a, COLORREF b) {
    for (int shift : {0, 8, 16}) {
      // Each channel may differ by up to 6, which allows for small colour shifts in drawing but
      // still tells the drop colour from near-black.
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 6) return false;
    }
    return true;
  };
  bool seen = false;
  const HDC dc = GetDC(list);
  for (int x = 0; x < 60; ++x) {
    for (int y = top; y < top + info.ll.cyRow; ++y) seen |= near(Wyndle::GetPixel(dc, x, y), colour);
  }
  ReleaseDC(list, dc);
  return seen;
}

TEST_F(ListViewTest, DropHighlightedRowsTakeTheirTextColour) {
  const HWND list = MakeFilled(LVS_SHOWSELALWAYS, 4);
  // Row 2 gets both bits and row 1 only the selection, so a difference between their text colours
  // can come only from the drop-highlighting.
  SetState(list, 2, LVIS_DROPHILITED | LVIS_SELECTED, LVIS_DROPHILITED | LVIS_SELECTED);
  SetState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
  Repaint(list);
  EXPECT_TRUE(RowTextShows(list, 2, kDropText));
  EXPECT_FALSE(RowTextShows(list, 1, kDropText)) << "a selected row without the mark";
  // Within the tolerance of 6 this means practically black text on the merely selected row.
  EXPECT_TRUE(RowTextShows(list, 1, 0x010101));

  EXPECT_EQ(RowColour(list, 2), kSelected) << "on the selected background";
}

TEST_F(ListViewTest, StateOverlayAndSubItemImages) {
  const HWND list = MakeFilled(0, 2);
  AddColumn(list, 1, "B", 100);
  const HIMAGELIST small = ImageList_Create(8, 8, 0, 1, 1);
  ImageList_Add(small, SolidBitmap(0x00FF00, 8, 8), nullptr);
  const HIMAGELIST states = ImageList_Create(8, 8, 0, 2, 1);
  // State 1 must show image 1, the grey one. Image 0 is white like the background, so using the
  // wrong index would fail the pixel check below.
  ImageList_Add(states, SolidBitmap(0xFFFFFF, 8, 8), nullptr);
  ImageList_Add(states, SolidBitmap(0x808080, 8, 8), nullptr);
  SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small));
  SendMessageA(list, LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(states));
  for (int subItem : {0, 1}) {
    LVITEMA item{};
    item.mask = LVIF_IMAGE;
    item.iItem = 0;
    item.iSubItem = subItem;
    item.iImage = 0;
    EXPECT_EQ(SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item)), 1);
  }
  // The state number is kept in bits 12 to 15 and the overlay number in bits 8 to 11, so both are
  // set to 1 here.
  SetState(list, 0, LVIS_STATEIMAGEMASK | LVIS_OVERLAYMASK, (1u << 12) | 0x100u);
  Repaint(list);
  const _CCLVINFO& info = State(list);
  const int y = info.ll.rcArena.top + info.ll.cyRow / 2;
  const int start = info.cxMargin;
  // The cell starts with the margin, then the 8-wide state image, then the item image. Sampling 2
  // pixels into each one avoids its edge.
  EXPECT_EQ(Pixel(list, start + 2, y), 0x808080u) << "the state image first";
  EXPECT_EQ(Pixel(list, start + 8 + 2, y), 0x00FF00u) << "then the item image";
  // The second column begins at x 120. Its sub-item already has an image, but the list draws it
  // only after the private flag is set below.
  EXPECT_EQ(Pixel(list, 120 + start + 2, y), kWhite) << "no sub-item images yet";
  SendMessageA(list, kLVSetFlags, 1, 1);
  Repaint(list);
  EXPECT_EQ(Pixel(list, 120 + start + 2, y), 0x00FF00u) << "sub-item images after the flag";
}

// A cell's drawing stays inside its text rectangle: an image reaching
// beyond it is cut at its right edge.
TEST_F(ListViewTest, ACellsImagesAreCutAtItsTextRectangle) {
  const HWND list = Make(0, 300, 120);
  const int margin = State(list).cxMargin;
  // Leaves 12 pixels between the two margins. The state image takes 8 of them, so just 4 of the
  // item image's 8 pixels fit.
  AddColumn(list, 0, "", 2 * margin + 12);
  AddColumn(list, 1, "", 100);
  AddItem(list, 0, "");
  const HIMAGELIST small = ImageList_Create(8, 8, 0, 1, 1);
  ImageList_Add(small, SolidBitmap(0x00FF00, 8, 8), nullptr);
  const HIMAGELIST states = ImageList_Create(8, 8, 0, 2, 1);
  ImageList_Add(states, SolidBitmap(0xFFFFFF, 8, 8), nullptr);
  ImageList_Add(states, SolidBitmap(0x808080, 8, 8), nullptr);
  SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small));
  SendMessageA(list, LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(states));
  LVITEMA item{};
  item.mask = LVIF_IMAGE;
  item.iImage = 0;
  SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  SetState(list, 0, LVIS_STATEIMAGEMASK, 1u << 12);
  Repaint(list);
  const _CCLVINFO& info = State(list);
  const int y = info.ll.rcArena.top + info.ll.cyRow / 2;
  EXPECT_EQ(Pixel(list, margin + 8 + 2, y), 0x00FF00u) << "the item image inside the text rectangle";
  // Uncut, the item image would reach margin + 16. White at margin + 13 shows that drawing stops
  // at margin + 12 and does not run into the next column.
  EXPECT_EQ(Pixel(list, margin + 12 + 1, y), kWhite) << "cut at the rectangle's right edge";
}

TEST_F(ListViewTest, RightAlignmentAndTextsTooWide) {
  const HWND list = Make(0, 400, 120);
  // Asks for right alignment in the first column on purpose, because the list must ignore it
  // there.
  AddColumn(list, 0, "Ab", 100, LVCFMT_RIGHT);
  AddColumn(list, 1, "Ab", 100, LVCFMT_RIGHT);
  AddColumn(list, 2, "Abcdefghijklmnopqrstuvwxyz0123456789", 100, LVCFMT_RIGHT);
  AddColumn(list, 3, "", 100);
  AddItem(list, 0, "Ab");
  LVITEMA text{};
  text.iSubItem = 1;
  text.pszText = const_cast<char*>("Ab");
  SendMessageA(list, LVM_SETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&text));
  const auto header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  Repaint(list);
  Repaint(header);
  const int margin = State(list).cxMargin;
  // The band stays 2 pixels inside the 100-wide header item and 3 below its top, away from the
  // edges. The text's first dark pixel must be near the left margin.
  EXPECT_LT(DarkSpan(header, 2, 98, 3, 17).first, 2 + margin + 4) << "position 0 is always left";
  EXPECT_GT(DarkSpan(header, 102, 198, 3, 17).first, 150) << "position 1 keeps its right alignment";
  const auto wide = DarkSpan(header, 202, 298, 3, 17);
  // Strict right alignment would push the start of this long caption out on the left. It falls
  // back to the left margin and is cut at the right one.
  EXPECT_LT(wide.first, 202 + margin + 4) << "too wide: drawn from the left";
  EXPECT_LE(wide.second, 300 - margin) << "and cut";
  const int row = State(list).ll.rcArena.top;
  const int height = State(list).ll.cyRow;
  EXPECT_LT(DarkSpan(list, 0, 100, row, row + height).first, margin + 4);
  // The second column spans 100 to 200, so a text starting after 150 is set to the right. Rows
  // follow the same rules as the header.
  EXPECT_GT(DarkSpan(list, 100, 200, row, row + height).first, 150);
}

// The header item's edges, one character per pixel: W the highlight, S the
// shadow, F the face.
std::string EdgeRow(HWND header, std::initializer_list<POINT> points) {
  std::string row;
  const HDC dc = GetDC(header);
  for (POINT point : points) {
    const COLORREF colour = Wyndle::GetPixel(dc, point.x, point.y);
    // Any other colour becomes '?', so a failed comparison shows at which pixel the edge is wrong.
    row += colour == 0xFFFFFF ? 'W' : colour == 0xB2B2B2 ? 'S' : colour == 0xDCDCDC ? 'F' : '?';
  }
  ReleaseDC(header, dc);
  return row;
}

TEST_F(ListViewTest, HeaderItemsPressedAndNot) {
  const HWND list = Make(0, 400, 120);
  // Empty captions keep text out of the item, so the pixel in its middle shows the plain face.
  AddColumn(list, 0, "", 100);
  AddColumn(list, 1, "", 100);
  const auto header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  Repaint(header);
  struct Edges {
    std::string top, bottom, left, right;
  };
  // Samples five points on each side of the first item, which is 100 wide and 20 high. Called
  // again after the press, it reads the new picture.
  auto edges = [&] {
    return Edges{EdgeRow(header, {{0, 0}, {2, 0}, {50, 0}, {98, 0}, {99, 0}}),
                 EdgeRow(header, {{0, 19}, {2, 19}, {50, 19}, {98, 19}, {99, 19}}),
                 EdgeRow(header, {{0, 0}, {0, 2}, {0, 10}, {0, 17}, {0, 19}}),
                 EdgeRow(header, {{99, 0}, {99, 2}, {99, 10}, {99, 18}, {99, 19}})};
  };
  const Edges raised = edges();
  // Highlight runs along the top and left, shadow along the bottom and right. The shared corners
  // at (99, 0) and (0, 19) go to the shadow.
  EXPECT_EQ(raised.top, "WWWWS");
  EXPECT_EQ(raised.bottom, "SSSSS");
  EXPECT_EQ(raised.left, "WWWWS");
  EXPECT_EQ(raised.right, "SSSSS");
  EXPECT_EQ(EdgeRow(header, {{50, 10}}), "F");
  SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(50, 10));
  Pump();
  const Edges pressed = edges();
  // The press swaps the sides, but both shared corners keep the shadow colour. That is why the
  // bottom and right now read "SWWWW".
  EXPECT_EQ(pressed.top, "SSSSS");
  EXPECT_EQ(pressed.bottom, "SWWWW");
  EXPECT_EQ(pressed.left, "SSSSS");
  EXPECT_EQ(pressed.right, "SWWWW");
  // Lets go of the button, so the header is not left in the middle of a press.
  SendMessageA(header, WM_LBUTTONUP, 0, ClientPoint(50, 10));
  Pump();
}

// ---- Keys, presses and hit testing ------------------------------------------------------

TEST_F(ListViewTest, PageDownMovesByTheWholeRowsLessOne) {
  const HWND list = MakeFilled(0, 30);
  const int border = ccGetDefaultData()->list.borderWidth;
  // Works backwards from the arena: header, exactly ten rows and a border at top and bottom. The
  // count per page is then 10 whatever the font gives as row height.
  const int height = State(list).ll.rcArena.top + 10 * RowHeight(list) + 2 * border;
  SetWindowPos(list, nullptr, 0, 0, 300, height, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_EQ(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0), 10);
  SetState(list, 0, LVIS_FOCUSED, LVIS_FOCUSED);
  Key(list, kKeyNext);
  // From row 0 the step is 10 - 1 = 9, so the last row of the old page is the one reached.
  EXPECT_EQ(Focused(list), 9);
  EXPECT_EQ(Selected(list), (std::vector<int>{9}));
}

TEST_F(ListViewTest, ShiftControlAndSpaceKeys) {
  const HWND list = MakeFilled(0, 8);
  Key(list, VK_DOWN, kMacShift);  // no mark: the mark is set and only the target selected
  EXPECT_EQ(Selected(list), (std::vector<int>{0}));
  EXPECT_EQ(SendMessageA(list, LVM_GETSELECTIONMARK, 0, 0), 0);
  Key(list, VK_DOWN, kMacShift);
  // The band runs from the mark at 0 to the focus, which two more steps bring to row 2.
  Key(list, VK_DOWN, kMacShift);
  EXPECT_EQ(Selected(list), (std::vector<int>{0, 1, 2}));
  Key(list, VK_DOWN, kMacControl);
  EXPECT_EQ(Focused(list), 3);
  EXPECT_EQ(Selected(list), (std::vector<int>{0, 1, 2})) << "Control moves only the focus";
  // Toggles the focused row 3 and leaves the others alone. The same key again takes it back out.
  Key(list, VK_SPACE, kMacControl);
  EXPECT_EQ(Selected(list), (std::vector<int>{0, 1, 2, 3}));
  Key(list, VK_SPACE, kMacControl);
  EXPECT_EQ(Selected(list), (std::vector<int>{0, 1, 2}));
  // Without Control, Space selects only the focused row. The mark stays at 0, so a later Shift
  // band would still start there.
  Key(list, VK_SPACE);
  EXPECT_EQ(Selected(list), (std::vector<int>{3}));
  EXPECT_EQ(SendMessageA(list, LVM_GETSELECTIONMARK, 0, 0), 0) << "Space keeps the mark";
}

TEST_F(ListViewTest, PressesSelectToggleAndReportKeys) {
  const HWND list = MakeFilled(0, 5);
  const _CCLVINFO& info = State(list);
  // Five rows do not fill the arena, so this point is below the last one.
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(20, info.ll.rcArena.bottom - 3));
  Pump();
  EXPECT_EQ(Focused(list), 4) << "below the last row: the last item";
  EXPECT_EQ(Selected(list), (std::vector<int>{4}));
  Click(list, 1);
  Click(list, 3, 0x20);
  EXPECT_EQ(Selected(list), (std::vector<int>{1, 3})) << "Command toggles";
  Click(list, 1, 0x20);
  EXPECT_EQ(Selected(list), (std::vector<int>{3}));
  gHeard.clear();
  Click(list, 2, MK_CONTROL);
  EXPECT_EQ(Selected(list), (std::vector<int>{2})) << "Control selects only the row";
  ASSERT_FALSE(gHeard.empty());
  EXPECT_EQ(gHeard.back(), "click 2 col 0 keys 2");
  // The Control click before it moved the mark to 2, so the band runs from 2 to 4.
  Click(list, 4, MK_SHIFT);
  EXPECT_EQ(Selected(list), (std::vector<int>{2, 3, 4}));
  const HWND empty = MakeFilled(0, 0);
  gHeard.clear();
  SendMessageA(empty, WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(20, 40));
  EXPECT_TRUE(gHeard.empty()) << "nothing to press in an empty list";
}

TEST_F(ListViewTest, HitTestInsideAndOutsideTheArena) {
  const HWND list = MakeFilled(0, 3);
  AddColumn(list, 1, "B", 100);
  LVHITTESTINFO hit{};
  hit.pt = {-5, -5};
  EXPECT_EQ(SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
  // The two bits are LVHT_ABOVE, 8, and LVHT_TOLEFT, 0x40, since the point is outside on both
  // axes.
  EXPECT_EQ(hit.flags, 0x48u);
  EXPECT_EQ(hit.iItem, -1);
  // The second column spans 120 to 220, so x 150 is in it and the sub-item comes out as 1.
  const LPARAM point = RowPoint(list, 1, 150);
  hit.pt = {static_cast<int>(point & 0xFFFF), static_cast<int>(point >> 16)};
  EXPECT_EQ(SendMessageA(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
  EXPECT_EQ(hit.flags, 0u);
  EXPECT_EQ(hit.iSubItem, 1);
  // Keeps the column and moves only down, into the empty space below the three rows.
  hit.pt.y = State(list).ll.rcArena.bottom - 2;
  EXPECT_EQ(SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 2) << "clamped to the last row";
  const HWND empty = MakeFilled(0, 0);
  EXPECT_EQ(SendMessageA(empty, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
}

// ---- Mended faults ------------------------------------------------------------------------

TEST_F(ListViewTest, ColumnsAddedAfterItemsGiveEveryItemItsSubItems) {
  const HWND list = MakeFilled(0, 3);
  EXPECT_EQ(AddColumn(list, 1, "B", 80), 1);
  // Raising the highest sub-item to 4 must extend the three items that already exist, including
  // the sub-items 2 and 3 that no column shows.
  EXPECT_EQ(AddColumn(list, 2, "C", 80, LVCFMT_LEFT, 4), 2);
  EXPECT_EQ(State(list).iMaxSubItem, 4);
  // An empty text and not "<fail>" means the record is there and can be written, as the next
  // message does.
  for (int at = 0; at < 3; ++at) EXPECT_EQ(Text(list, at, 4), "") << "an empty record exists";
  LVITEMA text{};
  text.iSubItem = 4;
  text.pszText = const_cast<char*>("shown");
  EXPECT_EQ(SendMessageA(list, LVM_SETITEMTEXTA, 2, reinterpret_cast<LPARAM>(&text)), 1);
  Repaint(list);
  EXPECT_EQ(Text(list, 2, 4), "shown");
}

TEST_F(ListViewTest, ItemCountAboveTheItemsReservesRoom) {
  const HWND list = MakeFilled(0, 3);
  // For a list that holds its own items a larger count is only a promise of room. The count stays
  // at 3 and the next free index is still 3.
  EXPECT_EQ(SendMessageA(list, LVM_SETITEMCOUNT, 500, 0), 1);
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 3) << "no item without its records";
  EXPECT_GE(State(list).nItemCapacity, 500);
  EXPECT_EQ(Text(list, 2), "i2");
  EXPECT_EQ(AddItem(list, 3, "i3"), 3);
  Repaint(list);
  // A count below the number of items does take effect: those past it are removed.
  EXPECT_EQ(SendMessageA(list, LVM_SETITEMCOUNT, 1, 0), 1);
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 1);
}

TEST_F(ListViewTest, ClearingTheFocusOfAnotherItemChangesNothing) {
  const HWND list = MakeFilled(0, 4);
  SetState(list, 2, LVIS_FOCUSED, LVIS_FOCUSED);
  gHeard.clear();
  // Clears the focus bit and sets the drop bit on item 0 in one call, while the focus is on item
  // 2. The focus part does nothing, and the drop part raises no notification.
  EXPECT_EQ(SetState(list, 0, LVIS_FOCUSED | LVIS_DROPHILITED, LVIS_DROPHILITED), 1);
  EXPECT_EQ(Focused(list), 2);
  EXPECT_TRUE(gHeard.empty());
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_DROPHILITED), 0)
      << "the other bits still reach the given item";
  // Clearing the bit on the item that really has the focus does remove it.
  EXPECT_EQ(SetState(list, 2, LVIS_FOCUSED, 0), 1);
  EXPECT_EQ(Focused(list), -1);
}

// ---- The game list of the database --------------------------------------------------------

TEST_F(ListViewTest, AMillionRowGameListScrolledToTheMiddle) {
  const HWND list = CreateWindowExA(0x200 /* WS_EX_CLIENTEDGE */, "CGUIListViewWnd", "",
                                    WS_CHILD | WS_VISIBLE | LVS_OWNERDATA | LVS_SHOWSELALWAYS | LVS_REPORT, 10, 10, 560,
                                    400, parent_, reinterpret_cast<HMENU>(INT_PTR{kListId}), instance_, nullptr);
  ASSERT_NE(list, nullptr);
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, 0x30);
  const char* names[] = {"White", "Black", "Result", "Event", "Date"};
  const int widths[] = {130, 130, 60, 150, 80};
  for (int at = 0; at < 5; ++at) AddColumn(list, at, names[at], widths[at], at == 2 ? LVCFMT_CENTER : LVCFMT_LEFT);
  // Only the number is set. The list keeps no record per row and asks its parent for the texts of
  // the rows it paints.
  EXPECT_EQ(SendMessageA(list, LVM_SETITEMCOUNT, 1000000, 0), 1);
  SendMessageA(list, LVM_ENSUREVISIBLE, 500000, 0);
  // Read back instead of computed, because making row 500000 visible may leave it anywhere in the
  // window.
  const int top = static_cast<int>(SendMessageA(list, LVM_GETTOPINDEX, 0, 0));
  // Three rows below the top is certain to be in view, which RowColour needs for its point.
  SetState(list, top + 3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  gRecordPainting = true;
  gHeard.clear();
  Repaint(list);
  // The window is 400 high and shows fewer than 30 rows, so the top one lies within 30 before the
  // row that was brought into view.
  EXPECT_GE(top, 500000 - 30);
  EXPECT_LE(top, 500000);
  // A request for the last column of the top row shows that painting reached across all five
  // columns at the new scroll position.
  EXPECT_NE(std::find(gHeard.begin(), gHeard.end(), Format("ask %d/4 mask 19 max 499", top)), gHeard.end());
  EXPECT_EQ(RowColour(list, top + 3), kSelected);
  // Switched only after the colour was read: the short "r500000c0" kind of text leaves x 110 free,
  // while a player's name might reach it.
  gTextAnswer = TextAnswer::kGame;
  Repaint(list);
  ASSERT_EQ(wshost::SaveWindowPng(Wyndle::GetWindowRef(parent_), Path("game_list.png")), 0);
  // The picture is copied out only when this variable names a folder, and it replaces one from an
  // earlier run.
  if (const char* out = std::getenv("QUORVIN_SCREENSHOT_OUT")) {
    std::filesystem::copy_file(Path("game_list.png"), std::filesystem::path(out) / "game_list.png",
                               std::filesystem::copy_options::overwrite_existing);
  }
}

}  // namespace
