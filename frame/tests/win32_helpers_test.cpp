// The game's Win32 helpers, case by case: string loaders and their shared
// buffers, reserved device names, the exact partition, files, resources,
// fonts, rectangle fills read back from the pixels, centring, list-box
// scrolling on the toolkit's list box, and window values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CHFont.h"
#include "Menus.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinFiles.h"
#include "WinGDIObjects.h"
#include "WinKernel.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "frame_test_support.h"
#include "list_box.h"
#include "win32_helpers.h"
#include "window_test_support.h"

namespace {

constexpr const char* kPlainClass = "HelpersPlain";

// Leaves every message to the default handling, so what the tests observe comes from the helpers
// and not from the window class.
LRESULT CALLBACK PlainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// Gives each test a window system, an application folder, a second module with known resources and
// a bare window class. Windows made through Make are noted and destroyed at the end.
class Win32HelpersTest : public wstest::WindowSystemTest {
 protected:
  void SetUp() override {
    WindowSystemTest::SetUp();
    folder_.Link(QUORVIN_HELPERS_MODULE, "helpers.dll");
    helpers_ = LoadLibraryA("helpers.dll");
    WNDCLASSA record{};
    record.lpfnWndProc = &PlainProcedure;
    // Room for four 32-bit values per window, which the window-value test addresses as words 0 to
    // 3.
    record.cbWndExtra = 16;
    record.hInstance = folder_.Module();
    record.lpszClassName = kPlainClass;
    ASSERT_NE(RegisterClassA(&record), 0);
  }
  void TearDown() override {
    // The windows go first, because a class cannot be unregistered while windows of it exist. A
    // parent precedes its children in the list and takes them with it, so a later handle may
    // already be gone; the result is not checked for that reason.
    for (HWND window : made_) DestroyWindow(window);
    UnregisterClassA(kPlainClass, folder_.Module());
    FreeLibrary(helpers_);
    WindowSystemTest::TearDown();
  }
  // Creates the window with the application's module as its instance, which the redraw test relies
  // on, and records the handle for TearDown.
  HWND Make(DWORD style, int x, int y, int width, int height, HWND parent = nullptr) {
    const HWND window =
        CreateWindowExA(0, kPlainClass, "", style, x, y, width, height, parent, nullptr, folder_.Module(), nullptr);
    made_.push_back(window);
    return window;
  }

  frametest::AppFolder folder_;
  HMODULE helpers_ = nullptr;
  std::vector<HWND> made_;
};

// A caller has to copy a string before loading the next one with the same loader. The test keeps
// the first pointer and watches its text change from "Utilisateurs" to "Dispositions", while a
// call to the other loader leaves it alone.
TEST_F(Win32HelpersTest, EachStringLoaderHasOneBufferThatTheNextCallOverwrites) {
  char* first = GetStringResource(folder_.Module(), 450);
  EXPECT_STREQ(first, "Utilisateurs");
  char* second = GetStringResource(folder_.Module(), 453);
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "Dispositions");
  char* own = getStringResource(1);
  EXPECT_NE(own, first) << "the application module's loader has a buffer of its own";
  EXPECT_STREQ(own, "Quorvin");
  EXPECT_STREQ(first, "Dispositions");
  EXPECT_STREQ(getStringResource(60000), "") << "a missing string";
  EXPECT_STREQ(GetStringResource(helpers_, 7), "sept");
}

// What counts is the part before the first dot, without regard to case: "lpt9.x.y" is a device and
// ".con" is not, since nothing stands before its dot. The port names take one digit from 1 up, so
// com0 and com10 are ordinary names.
TEST_F(Win32HelpersTest, ReservedDeviceNames) {
  const struct {
    const char* name;
    int device;
  } cases[] = {{"con", 1},     {"con.txt", 1},   {"LpT9", 1},  {"lpt9.x.y", 1}, {"CLOCK$", 1}, {"aux.dat", 1},
               {"NUL", 1},     {"prn", 1},       {"com1", 1},  {"com10", 0},    {"console", 0}, {"com0", 0},
               {"lpt", 0},     {"", 0},          {".con", 0},  {"Zoé", 0}};
  for (const auto& c : cases) EXPECT_EQ(isFileNameADOSDevice(c.name), c.device) << c.name;
  EXPECT_EQ(isFileNameADOSDevice(nullptr), 0);
}

// The sizes agree with the difference between two shares rounded down, total x (index + 1) / parts
// less total x index / parts. For 10 in 3 parts the bounds are 0, 3, 6 and 10, giving 3, 3 and 4.
// For 3 in 5 parts the last is 3 - 2 = 1, so the last part does not simply take the whole
// remainder. A negative total and an index outside the parts give 0.
TEST_F(Win32HelpersTest, PartsAddUpToTheTotal) {
  const struct {
    int total, parts, index, size;
  } cases[] = {{10, 3, 0, 3}, {10, 3, 1, 3}, {10, 3, 2, 4}, {10, 3, 3, 0}, {-1, 3, 0, 0},
               {10, 3, -1, 0}, {0, 4, 2, 0},  {7, 1, 0, 7},  {3, 5, 4, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(PartitionWithoutLeftover(c.total, c.parts, c.index), c.size) << c.total << "/" << c.parts << "#" << c.index;
  }
  for (const int total : {17, 100, 1023}) {
    int sum = 0;
    // Added over all parts, the inner bounds cancel out and the total remains. For 17 in 6 parts
    // the sizes are 2, 3, 3, 3, 3 and 3.
    for (int index = 0; index < 6; ++index) sum += PartitionWithoutLeftover(total, 6, index);
    EXPECT_EQ(sum, total);
  }
}

TEST_F(Win32HelpersTest, FilesOpenUnsharedAndExistWhenTheyOpenForReading) {
  const HANDLE made = openFile("made.txt", GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_NE(made, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(made, "abc", 3, &written, nullptr));
  // Closed before the file is looked at again, because a handle opened without sharing bars a
  // second open of the same file.
  CloseHandle(made);
  EXPECT_EQ(frametest::ReadFile(folder_.Data() / "made.txt"), "abc");
  EXPECT_EQ(fileExists("made.txt"), 1);
  EXPECT_EQ(fileExists("missing.txt"), 0);
  // A failed open is reported as INVALID_HANDLE_VALUE, which is not null, so callers must not test
  // the handle against zero.
  EXPECT_EQ(openFile("missing.txt", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
}

TEST_F(Win32HelpersTest, DataAndBitmapResources) {
  const HGLOBAL greeting = loadDataResource(helpers_, "GREETING");
  ASSERT_NE(greeting, nullptr);
  EXPECT_STREQ(static_cast<const char*>(LockResource(greeting)), "bonjour");
  EXPECT_EQ(loadDataResource(helpers_, "MISSING"), nullptr);
  EXPECT_EQ(loadDataResource(helpers_, "PICTURE"), nullptr) << "a bitmap is not a data resource";
  BITMAPINFOHEADER* picture = loadDIBResource(helpers_, "PICTURE");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->biBitCount, 8);
  // In an 8-bit DIB the pixels follow the header and a colour table. With the full 256 entries
  // that is 40 + 256 x 4 = 1064 bytes from the start.
  auto* pixels = reinterpret_cast<std::uint8_t*>(picture + 1) + 256 * sizeof(RGBQUAD);
  // Resource data is normally mapped read-only, where this write would fault. The loader must
  // therefore hand out memory that can be changed.
  pixels[0] = 200;
  EXPECT_EQ(pixels[0], 200) << "the DIB is writable";
  EXPECT_EQ(loadDIBResource(helpers_, "GREETING"), nullptr);
}

TEST_F(Win32HelpersTest, SimpleFontsAreSizedInPointsForTheScreen) {
  const HFONT font = createSimpleFont("Arial", 12, FW_BOLD, 0);
  ASSERT_NE(font, nullptr);
  const auto* made = static_cast<const CHFont*>(CHObject::FromHandle(font, kHandleFont));
  ASSERT_NE(made, nullptr);
  LOGFONTW logical{};
  made->GetLogicalFont(logical);
  const HDC screen = GetDC(nullptr);
  // A point is 1/72 inch, so 12 points at 96 pixels per inch are 16 pixels. The minus sign asks
  // for the height of the characters rather than that of the whole cell.
  EXPECT_EQ(logical.lfHeight, -MulDiv(12, GetDeviceCaps(screen, LOGPIXELSY), 72));
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(logical.lfWeight, FW_BOLD);
  EXPECT_EQ(logical.lfQuality, PROOF_QUALITY);
  EXPECT_EQ(logical.lfPitchAndFamily, VARIABLE_PITCH);
  EXPECT_EQ(logical.lfFaceName[0], u'A');
  DeleteObject(font);
}

// Fills into a 20 x 20 DIB read back pixel by pixel.
class FillTest : public Win32HelpersTest {
 protected:
  // Builds on the base fixture, then selects a small bitmap into a memory DC and paints it white,
  // so that every pixel a helper touches stands out.
  void SetUp() override {
    Win32HelpersTest::SetUp();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 20;
    // A negative height stores the rows from the top down, matching the coordinates used by the
    // fills.
    info.bmiHeader.biHeight = -20;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    Wyndle::FillRect(dc_, &all_, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  // The old bitmap goes back into the DC first, since a bitmap must not be deleted while it is
  // selected. The base fixture is torn down last.
  void TearDown() override {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
    Win32HelpersTest::TearDown();
  }
  // Every pixel of the rectangle has the colour, every other pixel is white.
  void ExpectOnly(const RECT& rect, COLORREF colour) {
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 20; ++x) {
        // The right and bottom edges are outside the rectangle, as usual in Win32. For {3, 4, 12,
        // 15} that leaves columns 3 to 11 and rows 4 to 14, so an outline drawn one pixel too far
        // fails the check.
        const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
        ASSERT_EQ(Wyndle::GetPixel(dc_, x, y), inside ? colour : 0x00FFFFFFu) << x << "," << y;
      }
    }
  }
  const RECT all_{0, 0, 20, 20};
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

TEST_F(FillTest, ColourFillsIncludeTheirOutline) {
  const RECT rect{3, 4, 12, 15};
  // The colour is stored as blue, green, red from the high byte down: 0x000080FF is full red with
  // half green. The helper answers 0 for success and 1 for failure.
  EXPECT_EQ(FillRectUsingRGB(dc_, &rect, 0x000080FF), 0);
  ExpectOnly(rect, 0x000080FF);
  EXPECT_EQ(FillRectUsingRGB(nullptr, &rect, 0), 1);
  EXPECT_EQ(FillRectUsingRGB(dc_, nullptr, 0), 1);
}

TEST_F(FillTest, SolidBrushesDrawTheirOutlineInTheirColourAndTheDCKeepsItsObjects) {
  const HBRUSH brush = CreateSolidBrush(0x00336699);
  const HPEN ownPen = CreatePen(PS_SOLID, 3, 0);
  const HBRUSH ownBrush = CreateSolidBrush(0);
  // The DC gets a black pen 3 pixels wide. If the helper drew its outline with the pen it found,
  // black pixels would appear in and around the rectangle.
  SelectObject(dc_, ownPen);
  SelectObject(dc_, ownBrush);
  const RECT rect{2, 2, 9, 18};
  EXPECT_EQ(FillRectUsingBrush(dc_, &rect, brush), 0);
  ExpectOnly(rect, 0x00336699);
  // SelectObject returns what was selected before, so this swap proves that the pen is back and at
  // the same time frees it for the deletion below.
  EXPECT_EQ(SelectObject(dc_, GetStockObject(BLACK_PEN)), ownPen) << "the pen put back";
  EXPECT_EQ(SelectObject(dc_, GetStockObject(WHITE_BRUSH)), ownBrush) << "the brush put back";
  DeleteObject(ownPen);
  DeleteObject(ownBrush);
  EXPECT_EQ(FillRectUsingBrush(nullptr, &rect, brush), 1);
  EXPECT_EQ(FillRectUsingBrush(dc_, &rect, nullptr), 1) << "a brush that cannot be read";
  DeleteObject(brush);
}

TEST_F(Win32HelpersTest, RectanglesConvertBetweenClientAndScreen) {
  const HWND parent = Make(WS_OVERLAPPED | WS_VISIBLE, 100, 80, 300, 200);
  const HWND child = Make(WS_CHILD | WS_VISIBLE, 10, 20, 50, 40, parent);
  RECT rect{1, 2, 30, 40};
  ClientRectToScreen(child, &rect);
  POINT origin{0, 0};
  ClientToScreen(child, &origin);
  // The child's client origin on the screen is the expected shift, so the test needs no knowledge
  // of how wide the parent's frame is. The way back must then restore all four edges.
  EXPECT_EQ(rect.left, origin.x + 1);
  EXPECT_EQ(rect.bottom, origin.y + 40);
  ScreenRectToClient(child, &rect);
  EXPECT_EQ(rect.left, 1);
  EXPECT_EQ(rect.top, 2);
  EXPECT_EQ(rect.right, 30);
  EXPECT_EQ(rect.bottom, 40);
}

TEST_F(Win32HelpersTest, CentringOverAParentOrTheDesktop) {
  const HWND parent = Make(WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 100, 100, 400, 300);
  RECT client{};
  GetClientRect(parent, &client);
  // A child in its parent's client area; a child larger than its parent
  // stays at the origin.
  const HWND child = Make(WS_CHILD | WS_VISIBLE, 0, 0, 100, 50, parent);
  // With no parent named, the child is centred in the client area of the window it belongs to.
  centerWindowInParent(child, nullptr);
  RECT placed{};
  GetWindowRect(child, &placed);
  ScreenRectToClient(parent, &placed);
  EXPECT_EQ(placed.left, client.right / 2 - 50);
  EXPECT_EQ(placed.top, client.bottom / 2 - 25);
  const HWND wide = Make(WS_CHILD | WS_VISIBLE, 5, 5, 900, 50, parent);
  centerWindowInParent(wide, parent);
  GetWindowRect(wide, &placed);
  ScreenRectToClient(parent, &placed);
  // Centring 900 pixels over a parent 400 wide would give a negative left edge. It is held at 0,
  // which keeps the start of the child in sight.
  EXPECT_EQ(placed.left, 0);
  EXPECT_EQ(placed.right - placed.left, 900) << "the size is kept";
  // A top-level window over another: the other's window rectangle.
  const HWND over = Make(WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 100);
  centerWindowInParent(over, parent);
  RECT parentRect{};
  GetWindowRect(parent, &parentRect);
  GetWindowRect(over, &placed);
  // The two widths are halved separately, and that decides the rounding. For widths 400 and 201
  // this gives 200 - 100 = 100, whereas halving the difference would give 99. The same holds for
  // the heights.
  EXPECT_EQ(placed.left, parentRect.left + (parentRect.right - parentRect.left) / 2 - (placed.right - placed.left) / 2);
  EXPECT_EQ(placed.top, parentRect.top + (parentRect.bottom - parentRect.top) / 2 - (placed.bottom - placed.top) / 2);
}

TEST_F(Win32HelpersTest, ADialogCentredOnTheDesktopSitsBelowTheMenuBar) {
  MenuRef menu = nullptr;
  CreateNewMenu(128, 0, &menu);
  // The menu has to be in the bar before the window is centred, because the position depends on
  // the bar having a height.
  InsertMenu(menu, 0);
  ASSERT_GT(GetMBarHeight(), 0);
  const HWND dialog = Make(WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, 300, 700);
  centerWindowInParent(dialog, GetDesktopWindow());
  RECT placed{};
  GetWindowRect(dialog, &placed);
  Rect titleBar{};
  GetWindowBounds(Wyndle::GetWindowRef(dialog), kWindowTitleBarRgn, &titleBar);
  const int inset = GetMBarHeight() + (titleBar.bottom - titleBar.top);
  const int height = placed.bottom - placed.top;
  // The dialog is centred in what is left of the 800-pixel screen below the menu bar and its own
  // title bar. With an inset of 44 and a height of 700 the top is 44 + 378 - 350 = 72; over the
  // full screen height it would be 50.
  EXPECT_EQ(placed.top, inset + (800 - inset) / 2 - height / 2);
  EXPECT_GE(placed.top, GetMBarHeight()) << "not under the menu bar";
  EXPECT_EQ(placed.left, 640 - (placed.right - placed.left) / 2);
  DeleteMenu(128);
  DisposeMenu(menu);
}

TEST_F(Win32HelpersTest, ListBoxesScrollTheLeastThatShowsTheItem) {
  // The list-box class must be registered before a window of it can be created.
  ASSERT_NE(RegisterListWnd(folder_.Module()), 0);
  const HWND parent = Make(WS_OVERLAPPED | WS_VISIBLE, 50, 50, 300, 300);
  const HWND list = CreateWindowExA(0, "CGUIListWnd", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, parent, nullptr,
                                    folder_.Module(), nullptr);
  ASSERT_NE(list, nullptr);
  for (int item = 0; item < 30; ++item) {
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(item).c_str()));
  }
  const auto itemHeight = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(itemHeight, 0);
  RECT client{};
  GetClientRect(list, &client);
  // Counts the rows that fit completely, and at least one, so that a partly visible last row is
  // not taken as shown.
  const int visible = std::max(1, static_cast<int>(client.bottom) / itemHeight);
  const auto top = [&] { return static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0)); };
  EXPECT_EQ(ListBox_EnsureVisible(list, 1), 0) << "already visible";
  EXPECT_EQ(top(), 0);
  EXPECT_EQ(ListBox_EnsureVisible(list, 20), 0) << "the previous top";
  // Item 20 becomes the last full row. With 5 visible rows the top would be 16, showing 16 to 20.
  // The helper's result is the top index from before the scroll, and -1 stands for a bad window or
  // index.
  EXPECT_EQ(top(), 20 - visible + 1);
  EXPECT_EQ(ListBox_EnsureVisible(list, 3), 20 - visible + 1);
  EXPECT_EQ(top(), 3) << "an item above the list becomes its top";
  for (const int outside : {-1, 30, 31}) EXPECT_EQ(ListBox_EnsureVisible(list, outside), -1) << outside;
  EXPECT_EQ(ListBox_EnsureVisible(nullptr, 0), -1);
  // Created without Make, so the list is not among the windows TearDown destroys by handle.
  DestroyWindow(list);
}

TEST_F(Win32HelpersTest, WindowValuesByWordAndIconicAncestry) {
  const HWND window = Make(WS_OVERLAPPED | WS_VISIBLE, 10, 30, 200, 100);
  // The index counts 32-bit words, not bytes: word 1 is the value that GetWindowLongA finds at
  // byte offset 4.
  setWindowLong(window, 1, 42);
  setWindowLong(window, 2, -7);
  EXPECT_EQ(GetWindowLongA(window, 4), 42);
  EXPECT_EQ(getWindowLong(window, 2), -7);
  const HWND child = Make(WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, window);
  EXPECT_EQ(IsAncestryIconic(child), 0);
  EXPECT_EQ(IsAncestryIconic(nullptr), 0);
  Wyndle::ShowWindow(window, SW_MINIMIZE);
  // The ancestry is checked just where the window really reports itself as minimised. The child is
  // not iconic itself, so the answer 1 has to come from its parent.
  if (IsIconic(window)) {
    EXPECT_EQ(IsAncestryIconic(child), 1);
  }
}

TEST_F(Win32HelpersTest, RedrawingTheWindowsOfAModule) {
  const HWND mine = Make(WS_OVERLAPPED | WS_VISIBLE, 10, 30, 200, 100);
  // Clears what creating the window left to be painted; otherwise the update region would not show
  // whether the helper had invalidated anything.
  UpdateWindow(mine);
  RECT update{};
  EXPECT_FALSE(GetUpdateRect(mine, &update, FALSE));
  // Has the form of a window enumeration callback: the parameter carries the module to match, and
  // a true result continues with the next window even when this one is skipped.
  EXPECT_TRUE(InvalidateWindowIfMine(mine, reinterpret_cast<LPARAM>(helpers_))) << "always goes on";
  EXPECT_FALSE(GetUpdateRect(mine, &update, FALSE)) << "another module's window is left alone";
  EXPECT_TRUE(InvalidateWindowIfMine(mine, reinterpret_cast<LPARAM>(folder_.Module())));
  EXPECT_TRUE(GetUpdateRect(mine, &update, FALSE));
  InvalidateWholeApp(mine);  // the Win32 layer enumerates no windows: nothing more happens
}

TEST_F(Win32HelpersTest, TheFileDialogRecordAndTheSortComparator) {
  char file[260] = "name";
  OPENFILENAMEA record{};
  // The filter index and title start with leftover values, so the checks show that the helper
  // clears them, while the file buffer must come through unchanged.
  record.lpstrFile = file;
  record.lpstrFilter = "Parties\0*.qvg\0";
  record.nFilterIndex = 3;
  record.lpstrTitle = "old";
  initCommFileStruct(&record, reinterpret_cast<HWND>(0x1234));
  EXPECT_EQ(record.lStructSize, 96u);
  EXPECT_EQ(record.hwndOwner, reinterpret_cast<HWND>(0x1234));
  EXPECT_EQ(record.lpstrFile, file) << "left for the caller";
  // The filter is a list of strings separated by zero bytes, and this comparison ends at the first
  // of them.
  EXPECT_STREQ(record.lpstrFilter, "Parties");
  EXPECT_EQ(record.nMaxFile, 260u);
  EXPECT_EQ(record.nMaxFileTitle, 512u);
  EXPECT_EQ(record.Flags, 14u);
  EXPECT_EQ(record.nFilterIndex, 0u);
  EXPECT_EQ(record.lpstrTitle, nullptr);
  std::vector<const char*> names = {"pion", "Roi", "dame", "cavalier"};
  // qsort passes pointers to the array elements, so the comparator receives pointers to string
  // pointers. Capitals sort before small letters by character code, which puts "Roi" ahead of
  // "cavalier".
  std::qsort(names.data(), names.size(), sizeof names[0], &compare);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()),
            (std::vector<std::string>{"Roi", "cavalier", "dame", "pion"}));
}

}  // namespace
