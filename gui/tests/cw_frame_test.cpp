// Skinned frames over a frame style of plain coloured images: the layout
// of every hot spot by window style, hit testing, frame-size arithmetic,
// the per-window caption and border images with their titles, and the
// frame window and dialog procedures driven by injected mouse input.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Displays.h"
#include "HostInput.h"
#include "MacWindows.h"
#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "CWindowManager.h"
#include "WinDrawing.h"
#include "WinText.h"
#include "WinWindows.h"
#include "WinRegions.h"
#include "WinWindowCalls.h"
#include "WindowSystem.h"
#include "cm_skin.h"
#include "bmp_button.h"
#include "CMenuUtilities.h"
#include "cw_skin.h"
#include "trackbar.h"
#include "cwframe.h"
#include "golden_frames.h"
#include "heard_messages.h"
#include "pe_test_support.h"
#include "status_bar.h"
#include "menu_bar.h"
#include "menu_test_support.h"
#include "dib.h"
#include "skinned_controls_test_support.h"

namespace {

// The frame style's measures: top, bottom, left and right edges, caption
// height, the four corners and the caption buttons.
constexpr LONG kTop = 4, kBottom = 5, kLeft = 3, kRight = 6, kCaption = 20;
// The top corners are 3 high, less than the top edge's 4, so in the plain style they do not push
// the caption inward. The bottom corners are 7 high against an edge of 5 and so reach above it.
constexpr SIZE kCornerTL{8, 3}, kCornerTR{8, 3}, kCornerBL{7, 7}, kCornerBR{7, 7}, kButton{16, 14};

// Colours (0x00RRGGBB) of the pieces, active and inactive.
constexpr std::uint32_t kCaptionColour[2] = {0x2040A0, 0x808080};
// The second index is the state: 0 is active, 1 inactive.
constexpr std::uint32_t kEdgeColour[2] = {0x103070, 0x606060};
constexpr std::uint32_t kCornerColour[2] = {0x701010, 0x505050};
// Row 1 is minimise, 2 maximise, 3 close, 4 restore and 5 help. Unlike the edges and corners, a
// button's second colour is its pressed look and not the inactive frame.
constexpr std::uint32_t kButtonColour[6][2] = {{0x10A010, 0x105010}, {0xA0A010, 0x505010}, {0xA010A0, 0x501050},
                                               {0xE02020, 0x701010}, {0x20E0E0, 0x107070}, {0xF0F0F0, 0x202020}};
constexpr std::uint32_t kTileColour = 0x336699;

// What GetPixel answers where a 24-bit DIB of the fill colour was drawn.
COLORREF Screen(std::uint32_t rgb) { return rgb; }

// The window procedures append here in the order the messages arrive. The helpers that create
// frames clear it afterwards, so a test sees just what it caused itself.
std::vector<Heard> gHeard;
// The creation parameter the last frame's WM_CREATE saw.
void* gCreateParameter = nullptr;

// A skinned frame window of the tests: system commands are recorded (and
// not carried out), everything goes to the frame procedure.
LRESULT CALLBACK FrameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) gCreateParameter = reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams;
  // The low four bits of a system command's wParam are for the system's own use and are masked off
  // before comparing. The menu key is let through so that the frame can open its menu; other
  // commands stop here, so a "closed" frame still exists and can be checked.
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) != kScKeyMenu) {
    gHeard.push_back({window, message, wParam, lParam});
    return 0;
  }
  // These messages are recorded and still handed on, so the frame procedure acts on them too.
  if (message == kCwHelpModeMessage || message == WM_MOUSEWHEEL || message == WM_COMMAND) {
    gHeard.push_back({window, message, wParam, lParam});
  }
  return cwDefWindowProc(window, message, wParam, lParam);
}

// The application main window: hears the frame notifications.
LRESULT CALLBACK MainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kFrameNotification || message == WM_MOUSEWHEEL) gHeard.push_back({window, message, wParam, lParam});
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK HostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// A skinned dialog's own procedure: records what reaches it, answers the
// help request when asked to.
bool gDialogTakesHelp = false;
INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // A result of 0 tells the dialog's window procedure that the request was declined, 1 that it was
  // taken.
  if (message == kCwHelpModeMessage) {
    gHeard.push_back({dialog, message, wParam, lParam});
    return gDialogTakesHelp ? 1 : 0;
  }
  if (message == WM_SYSCOMMAND) {
    gHeard.push_back({dialog, message, wParam, lParam});
    // Answering 1 claims the command, so the default handling does not close or resize the dialog
    // in the middle of a test.
    return 1;
  }
  return 0;
}

// Declared ahead because the test of creation records uses it before its definition among the
// image tests.
int CountColour(BITMAPINFOHEADER* image, std::uint32_t rgb);

class FrameTest : public guitest::SkinnedControlsTest {
 protected:
  void SetUp() override {
    SkinnedControlsTest::SetUp();
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 800)}});
    wshost::RouteInputToWindows(true);
    defaults_ = cwInit();
    ASSERT_NE(defaults_, nullptr);
    // The styles have to be filled, and the looks set by FillLooks, before cwSetDefaults, because
    // that call loads the looks. Window creation comes later still, since frames take their images
    // from these defaults.
    for (tag_CWPAINTDATA& style : defaults_->styles) FillStyle(style);
    FillLooks(*defaults_);
    ASSERT_EQ(cwSetDefaults(nullptr, defaults_), 1);
    ASSERT_NE(CustomWindowsLibraryInit(instance_), 0);
    for (auto [name, procedure] : {std::pair<const char*, WNDPROC>{"FrameTestHost", HostProcedure},
                                   std::pair<const char*, WNDPROC>{"FrameTestFrame", FrameProcedure},
                                   std::pair<const char*, WNDPROC>{"FrameTestMain", MainProcedure}}) {
      WNDCLASSA record{};
      record.lpfnWndProc = procedure;
      record.lpszClassName = name;
      record.cbWndExtra = 8;
      // The white brush is what a client area shows when no tile covers it; the test of tiled
      // backgrounds looks for this white.
      record.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
      ASSERT_NE(RegisterClassA(&record), 0);
    }
    main_ = CreateWindowExA(0, "FrameTestMain", "", WS_CAPTION, 600, 40, 100, 100, nullptr, nullptr, nullptr, nullptr);
    // Frames send their notifications to this window, which stays invisible. It is set before the
    // first skinned frame is made, so creation is reported to it as well.
    cwSetAppMainWindow(nullptr, main_);
    host_ = CreateWindowExA(0, "FrameTestHost", "", WS_CAPTION | WS_VISIBLE, 20, 40, 500, 400, nullptr, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(host_, nullptr);
    // The host is brought to the front so that injected mouse input reaches the frames inside it.
    // The messages this causes are pumped and then cleared.
    SelectWindow(Wyndle::GetWindowRef(host_));
    Pump();
    gHeard.clear();
    gDialogTakesHelp = false;
  }
  void TearDown() override {
    // The order matters: a class cannot be unregistered while a window of it exists, and the
    // defaults point to the images until cwFree has run. Destroying the host also destroys any
    // child frame a test left behind when an assertion stopped it.
    DestroyWindow(host_);
    DestroyWindow(main_);
    for (const char* name : {"FrameTestHost", "FrameTestFrame", "FrameTestMain"}) UnregisterClassA(name, nullptr);
    UnregisterClassA(kCwDialogClassName, nullptr);
    cwFree();
    for (BITMAPINFOHEADER* image : images_) dibDelete(image);
    wshost::RouteInputToWindows(false);
    carbonhost::ResetInputState();
    SkinnedControlsTest::TearDown();
  }

  // The menu and status looks, before the defaults are loaded.
  virtual void FillLooks(tag_CWINSTDATA&) {}

  // The fixture keeps ownership through images_; callers borrow the pointer until TearDown and
  // must not delete it.
  BITMAPINFOHEADER* Image(LONG width, LONG height, std::uint32_t colour) {
    BITMAPINFOHEADER* image = dibCreateWithColors(width, height, 24);
    dibFillWithColor(image, colour);
    images_.push_back(image);
    return image;
  }
  // The styles get images of the same sizes and colours, so tests tell them apart by address and
  // not by look.
  void FillStyle(tag_CWPAINTDATA& style) {
    style = tag_CWPAINTDATA{};
    style.defined = 1;
    // The fields already hold images and not bitmap ids, so the style is marked as loaded and
    // cwSetDefaults leaves the pointers as they are.
    style.loaded = 1;
    for (int state = 0; state < 2; ++state) {
      for (int button = 0; button < 6; ++button) {
        style.buttons[button][state] = Image(kButton.cx, kButton.cy, kButtonColour[button][state]);
      }
      const SIZE corners[4] = {kCornerTL, kCornerTR, kCornerBL, kCornerBR};
      for (int corner = 0; corner < 4; ++corner) {
        style.corners[corner][state] = Image(corners[corner].cx, corners[corner].cy, kCornerColour[state]);
      }
      const std::uint32_t colours[5] = {kCaptionColour[state], kEdgeColour[state], kEdgeColour[state],
                                        kEdgeColour[state], kEdgeColour[state]};
      // The edges are numbered caption, left, right, top, bottom. The value here is the thickness,
      // which is a width for the left and right edges and a height for the others.
      const LONG across[5] = {kCaption, kLeft, kRight, kTop, kBottom};
      for (int edge = 0; edge < 5; ++edge) {
        const bool vertical = edge == 1 || edge == 2;
        for (int piece = 0; piece < 3; ++piece) {
          // Piece 1 is the middle one and is 2 long, the two ends are 4. An edge as long as a
          // window therefore has to be made by repeating pieces.
          const LONG along = piece == 1 ? 2 : 4;
          style.edges[edge][state][piece] =
              vertical ? Image(across[edge], along, colours[edge]) : Image(along, across[edge], colours[edge]);
        }
      }
    }
    style.background = Image(8, 8, kTileColour);
  }

  // A frame record of the style, as WM_NCCREATE makes it.
  static tag_CWDATA* Record(DWORD style) {
    // With a null window the record exists on its own, which lets the layout be tested without a
    // real frame. The caller releases it with OnNCDestroy(nullptr, data).
    CREATESTRUCTA create{};
    create.style = static_cast<LONG>(style);
    return OnNCCreate(nullptr, &create);
  }

  HWND Frame(DWORD style, int width = 200, int height = 120, const char* title = "") {
    // The frame is a child placed at (20, 20) in the host. Pumping and clearing afterwards drops
    // the notification of its creation, so a test that wants to see it must create its window
    // itself.
    const HWND frame = CreateWindowExA(0, "FrameTestFrame", title, WS_CHILD | WS_VISIBLE | style, 20, 20, width, height,
                                       host_, nullptr, nullptr, nullptr);
    EXPECT_NE(frame, nullptr);
    Pump();
    gHeard.clear();
    return frame;
  }
  static tag_CWDATA* DataOf(HWND window) { return cwFrameData(window); }
  // A point of the window (window coordinates) on the screen.
  static CGPoint At(HWND window, LONG x, LONG y) {
    // Half a pixel is added so that the point lies in the middle of the pixel and not on the line
    // between two, where rounding could pick the neighbour.
    RECT rect{};
    GetWindowRect(window, &rect);
    return CGPoint{static_cast<CGFloat>(rect.left + x) + 0.5f, static_cast<CGFloat>(rect.top + y) + 0.5f};
  }
  static CGPoint Centre(HWND window, LRESULT code) {
    // Hot spots are relative to the window's top-left corner, frame included, and At turns them
    // into screen points.
    const RECT& rect = DataOf(window)->hotSpots[code].rect;
    return At(window, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  }
  void Mouse(carbonhost::MouseAction action, CGPoint where) {
    // Pumping after each action lets the frame finish with it before the next one arrives, so the
    // order of messages is fixed.
    carbonhost::TranslateMouseInput({action, where, CGPoint{0, 0}});
    Pump();
  }
  // The pointer is moved first because the press goes to what lies under it. Two calls in a row at
  // one place count as a double click.
  void Click(CGPoint where) {
    Mouse(carbonhost::MouseAction::kMoved, where);
    Mouse(carbonhost::MouseAction::kDown, where);
    Mouse(carbonhost::MouseAction::kUp, where);
  }
  // The colour shown at the hot spot's centre.
  static COLORREF ShownAt(HWND window, LRESULT code) {
    const RECT& rect = DataOf(window)->hotSpots[code].rect;
    // The window DC covers the frame as well as the client area, so caption buttons and edges can
    // be read with window coordinates.
    const HDC dc = GetWindowDC(window);
    const COLORREF colour = Wyndle::GetPixel(dc, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    ReleaseDC(window, dc);
    return colour;
  }
  std::vector<Heard> HeardFrom(HWND window) const {
    std::vector<Heard> heard;
    for (const Heard& entry : gHeard) {
      if (entry.window == window) heard.push_back(entry);
    }
    return heard;
  }

  tag_CWINSTDATA* defaults_ = nullptr;
  std::vector<BITMAPINFOHEADER*> images_;
  HWND host_ = nullptr;
  HWND main_ = nullptr;
};

// ---- Layout ---------------------------------------------------------------

struct LayoutCase {
  const char* name;
  DWORD style;
  std::int32_t kind;
  int styleIndex;  // into the defaults' styles
  RECT client;     // window-relative
  // Just the spots that matter to the case are listed. An all-zero rectangle says that the spot
  // must be absent.
  std::vector<std::pair<LRESULT, RECT>> spots;
};

// A 200 x 100 window; the caption's buttons are 16 wide, 14 high, 2 below
// the top edge.
const LayoutCase kLayoutCases[] = {
    {"OverlappedWindowIsASizingFrame",
     static_cast<DWORD>(kCwWsOverlappedWindow),
     kCwKindSizing,
     0,
     {kLeft, kTop + kCaption, 200 - kRight, 100 - kBottom},
     {{kHitCaption, {kLeft, kTop, 200 - kRight, kTop + kCaption}},
      {kHitSysMenu, {kLeft, 6, kLeft + 16, 20}},
      {kHitClose, {178, 6, 194, 20}},
      {kHitMaxButton, {162, 6, 178, 20}},
      {kHitMinButton, {146, 6, 162, 20}},
      {kHitTopLeft, {0, 0, 8, 3}},
      {kHitTopRight, {192, 0, 200, 3}},
      {kHitBottomLeft, {0, 93, 7, 100}},
      {kHitBottomRight, {193, 93, 200, 100}},
      {kHitTop, {8, 0, 192, kTop}},
      {kHitLeft, {0, 3, kLeft, 93}},
      {kHitRight, {194, 3, 200, 93}},
      {kHitBottom, {7, 95, 193, 100}}}},
    {"CaptionWithoutThickFrameIsADialogFrame",
     static_cast<DWORD>(kCwWsCaption),
     kCwKindDialog,
     2,
     {kLeft, kTop + kCaption, 200 - kRight, 100 - kBottom},
     {{kHitCaption, {kLeft, kTop, 194, kTop + kCaption}}, {kHitClose, {0, 0, 0, 0}}, {kHitSysMenu, {0, 0, 0, 0}}}},
    {"BorderAloneHasNoCaption",
     static_cast<DWORD>(kCwWsBorder),
     kCwKindBorder,
     1,
     {kLeft, kTop, 200 - kRight, 100 - kBottom},
     {{kHitCaption, {0, 0, 0, 0}}, {kHitTop, {8, 0, 192, kTop}}}},
    {"NoBorderStyleHasNoFrame", 0, kCwKindNone, 1, {0, 0, 200, 100}, {{kHitTop, {0, 0, 0, 0}}}},
    {"ButtonsSitRightToLeftFromTheClose",
     static_cast<DWORD>(kCwWsCaption | kCwWsMaximizeBox | kCwWsMinimizeBox | kCwStyleCloseButton | kCwStyleHelpButton),
     kCwKindDialog,
     2,
     {kLeft, kTop + kCaption, 194, 95},
     {{kHitClose, {178, 6, 194, 20}},
      {kHitMaxButton, {162, 6, 178, 20}},
      {kHitMinButton, {146, 6, 162, 20}},
      {kHitHelp, {130, 6, 146, 20}}}},
    {"WithoutCloseTheMaximiseIsRightmost",
     static_cast<DWORD>(kCwWsCaption | kCwWsMaximizeBox),
     kCwKindDialog,
     2,
     {kLeft, kTop + kCaption, 194, 95},
     {{kHitMaxButton, {178, 6, 194, 20}}, {kHitClose, {0, 0, 0, 0}}}},
    {"VerticalScrollStripTakesSixteen",
     static_cast<DWORD>(kCwWsCaption | kCwWsVScroll),
     kCwKindDialog,
     2,
     {kLeft, kTop + kCaption, 194 - 16, 95},
     {{kHitVScroll, {178, 24, 194, 95}}}},
    {"HorizontalScrollStripTakesItsHeight",
     static_cast<DWORD>(kCwWsCaption | kCwWsHScroll),
     kCwKindDialog,
     2,
     {kLeft, kTop + kCaption, 194, 95 - 16},
     {{kHitHScroll, {kLeft, 79, 194, 95}}}},
};

// One fixture serves both the frame setup and the table above, so each case starts from fresh
// defaults.
class FrameLayoutTest : public FrameTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(FrameLayoutTest, HotSpotsAndClientFollowTheStyle) {
  const LayoutCase& c = GetParam();
  tag_CWDATA* data = Record(c.style);
  ASSERT_NE(data, nullptr);
  // The offset of (10, 20) separates the two kinds of coordinates. The rectangle comes back as the
  // client area in the caller's coordinates, while the hot spots start at (0, 0): for the
  // overlapped window the client is {3, 24, 194, 95} and the rectangle {13, 44, 204, 115}.
  RECT rect{10, 20, 210, 120};
  SetNCHotspots(nullptr, &rect, data);
  EXPECT_EQ(data->frameKind, c.kind);
  EXPECT_EQ(data->styleImages, &defaults_->styles[c.styleIndex]);
  EXPECT_TRUE(Wyndle::EqualRect(&data->hotSpots[kHitClient].rect, &c.client));
  const RECT moved{c.client.left + 10, c.client.top + 20, c.client.right + 10, c.client.bottom + 20};
  EXPECT_TRUE(Wyndle::EqualRect(&rect, &moved)) << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
  // Buttons are laid from the right edge inward. The frame's inner right side is 200 - 6 = 194, so
  // close spans 178 to 194, maximise 162 to 178 and minimise 146 to 162; their top is 4 + 2 = 6
  // and their bottom 6 + 14 = 20. A missing button leaves no gap, the next one moves up to the
  // right.
  for (const auto& [code, expected] : c.spots) {
    const RECT& got = data->hotSpots[code].rect;
    EXPECT_TRUE(Wyndle::EqualRect(&got, &expected)) << "hot spot " << code << ": " << got.left << "," << got.top << ","
                                            << got.right << "," << got.bottom;
  }
  OnNCDestroy(nullptr, data);
}

// The case name becomes part of the test name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Styles, FrameLayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Corners taller than the top edge move the caption's ends inward.
TEST_F(FrameTest, TallCornersPushTheCaptionInward) {
  tag_CWPAINTDATA& sizing = defaults_->styles[0];
  // This corner is 4 + 20 = 24 high and 12 wide, so the caption starts at 12 instead of 3.
  sizing.corners[0][0] = Image(12, kTop + kCaption, kCornerColour[0]);  // as tall as edge and caption
  // This one is tall enough to count, but its 2 columns are narrower than the right edge's 6, so
  // the caption still ends at 194.
  sizing.corners[1][0] = Image(2, kTop + 1, kCornerColour[0]);          // only taller than the edge
  tag_CWDATA* data = Record(static_cast<DWORD>(kCwWsOverlappedWindow));
  RECT rect{0, 0, 200, 100};
  SetNCHotspots(nullptr, &rect, data);
  const RECT caption{12, kTop, 200 - kRight, kTop + kCaption};
  EXPECT_TRUE(Wyndle::EqualRect(&data->hotSpots[kHitCaption].rect, &caption));
  // Now the corner's 9 columns exceed the edge's 6 and the caption ends at 200 - 9 = 191.
  sizing.corners[1][0] = Image(9, kTop + 1, kCornerColour[0]);
  // The rectangle must be set again, because the first layout overwrote it with the client area.
  rect = RECT{0, 0, 200, 100};
  SetNCHotspots(nullptr, &rect, data);
  EXPECT_EQ(data->hotSpots[kHitCaption].rect.right, 200 - 9);
  OnNCDestroy(nullptr, data);
}

// A style whose skin lacks images lays out with them as 0 x 0 and paints
// what it has.
TEST_F(FrameTest, MissingStyleImagesMeasureNothing) {
  tag_CWPAINTDATA& sizing = defaults_->styles[0];
  sizing.edges[0][0][0] = nullptr;  // caption
  sizing.corners[0][0] = nullptr;
  sizing.buttons[1][0] = nullptr;   // minimise: the button size
  sizing.buttons[3][0] = nullptr;   // close, shown
  sizing.edges[3][0][0] = Image(0, 0, 0);  // top edge: 0 x 0
  tag_CWDATA* data = Record(static_cast<DWORD>(kCwWsOverlappedWindow));
  RECT rect{0, 0, 200, 100};
  SetNCHotspots(nullptr, &rect, data);
  // Without a caption image the caption is 0 high, and the empty top edge adds nothing either, so
  // the client area starts at row 0. The other three edges keep their sizes.
  const RECT client{kLeft, 0, 200 - kRight, 100 - kBottom};
  EXPECT_TRUE(Wyndle::EqualRect(&rect, &client));
  EXPECT_TRUE(IsRectEmpty(&data->hotSpots[kHitClose].rect));
  // Building the window's images has to succeed with pieces absent, not fail the frame.
  EXPECT_EQ(SetNCHotspotDibs(nullptr, data), 1);
  OnNCDestroy(nullptr, data);
  // A window of that style is created, painted and clicked.
  const HWND frame = Frame(static_cast<DWORD>(kCwWsOverlappedWindow), 200, 100, "Missing");
  // A real window takes the painting and clicking paths as well; the test passes if neither
  // stumbles over the absent images.
  RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  Click(At(frame, 100, 10));
  DestroyWindow(frame);
}

// ---- Hit testing and frame size ------------------------------------------

struct HitCase {
  const char* name;
  POINT point;
  // The expected codes differ by frame kind: a sizing frame names the edge or corner, a dialog
  // frame answers the plain border code for all of them and so cannot be dragged larger.
  LRESULT onSizing, onDialog;
};

// The points lie in a 200 by 100 window with four caption buttons. The close button is inside the
// caption's rectangle, so buttons must be tried before the caption.
const HitCase kHitCases[] = {
    {"CloseWinsOverCaption", {185, 10}, kHitClose, kHitClose},
    {"Caption", {100, 10}, kHitCaption, kHitCaption},
    {"Help", {140, 10}, kHitHelp, kHitHelp},
    {"Client", {100, 50}, kHitClient, kHitClient},
    {"TopBorder", {100, 1}, kHitTop, kHitBorder},
    {"LeftBorder", {1, 50}, kHitLeft, kHitBorder},
    {"BottomBorder", {100, 98}, kHitBottom, kHitBorder},
    {"TopLeftCorner", {1, 1}, kHitTopLeft, kHitBorder},
    {"BottomRightCorner", {198, 98}, kHitBottomRight, kHitBorder},
    {"Outside", {300, 300}, kHitNowhere, kHitNowhere},
};

class FrameHitTest : public FrameTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(FrameHitTest, AnswersTheHotSpotCode) {
  const HitCase& c = GetParam();
  const DWORD buttons = kCwWsMaximizeBox | kCwWsMinimizeBox | kCwStyleCloseButton | kCwStyleHelpButton;
  // The thick-frame bit is the one difference between the two styles, so the same points are
  // tested on a sizing and on a dialog frame.
  for (auto [style, expected] : {std::pair{kCwWsCaption | kCwWsThickFrame | buttons, c.onSizing},
                                 std::pair{kCwWsCaption | buttons, c.onDialog}}) {
    tag_CWDATA* data = Record(style);
    RECT rect{0, 0, 200, 100};
    SetNCHotspots(nullptr, &rect, data);
    // The point is packed as a mouse message carries it, x in the low 16 bits and y in the high
    // ones. The masks keep a negative x from spilling into y.
    const LPARAM point = (c.point.x & 0xFFFF) | ((c.point.y & 0xFFFF) << 16);
    EXPECT_EQ(OnNCHitTest(nullptr, point, data), expected) << "style 0x" << std::hex << style;
    OnNCDestroy(nullptr, data);
  }
}

INSTANTIATE_TEST_SUITE_P(Points, FrameHitTest, ::testing::ValuesIn(kHitCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct AdjustCase {
  const char* name;
  DWORD style;
  LONG caption;  // the caption height the frame adds
};

// The caption height is added for a full caption style, and also for a thick frame with a system
// menu. A border or a dialog frame alone, each just a part of the caption style, adds none.
const AdjustCase kAdjustCases[] = {
    {"OverlappedWindow", static_cast<DWORD>(kCwWsOverlappedWindow), kCaption},
    {"CaptionWithSystemMenu", static_cast<DWORD>(kCwWsCaption | kCwWsSysMenu), kCaption},
    {"BorderAlone", static_cast<DWORD>(kCwWsBorder), 0},
    {"DialogFrameAlone", static_cast<DWORD>(kCwWsDlgFrame), 0},
    {"SizingFrameWithSystemMenu", static_cast<DWORD>(kCwWsThickFrame | kCwWsSysMenu), kCaption},
};

TEST_F(FrameTest, AdjustedRectangleLaysOutBackToTheClientSize) {
  for (const AdjustCase& c : kAdjustCases) {
    RECT rect{0, 0, 300, 200};
    ASSERT_EQ(cwAdjustWindowRect(&rect, c.style, FALSE), 1) << c.name;
    // For a client of 300 by 200 the window becomes 300 + 3 + 6 = 309 wide and 200 + 4 + 5 = 209
    // high, or 229 with a caption of 20.
    EXPECT_EQ(rect.right, 300 + kLeft + kRight) << c.name;
    EXPECT_EQ(rect.bottom, 200 + kTop + kBottom + c.caption) << c.name;
    tag_CWDATA* data = Record(c.style);
    // The enlarged rectangle is laid out again and must give back the client size asked for. This
    // ties cwAdjustWindowRect to SetNCHotspots: a change to the measures in one needs the same in
    // the other.
    SetNCHotspots(nullptr, &rect, data);
    EXPECT_EQ(rect.right - rect.left, 300) << c.name;
    EXPECT_EQ(rect.bottom - rect.top, 200) << c.name;
    OnNCDestroy(nullptr, data);
  }
  RECT unchanged{0, 0, 300, 200};
  // A style without a frame is a success that changes nothing; a null rectangle is a failure.
  EXPECT_EQ(cwAdjustWindowRect(&unchanged, WS_CHILD, FALSE), 1);
  EXPECT_EQ(unchanged.right, 300);
  EXPECT_EQ(unchanged.bottom, 200);
  EXPECT_EQ(cwAdjustWindowRect(nullptr, kCwWsOverlappedWindow, FALSE), 0);
}

TEST_F(FrameTest, SystemMenuStyleLosesItsCaptionButKeepsTheCaptionFrame) {
  tag_CWDATA* data = Record(static_cast<DWORD>(kCwWsCaption | kCwWsSysMenu));
  // The style bit goes, but the record's flags remember the caption and the close button. Code
  // that asks what the frame has must look at the flags.
  EXPECT_EQ(data->style & kCwWsSysMenu, 0U);
  EXPECT_NE(data->flags & kCwFrameCaption, 0U);
  EXPECT_NE(data->flags & kCwFrameClose, 0U);
  OnNCDestroy(nullptr, data);
  const HWND frame = Frame(kCwWsCaption | kCwWsSysMenu);
  // The real window loses its caption style bits too, while the caption hot spot stays, since the
  // frame lays out and paints that caption itself.
  EXPECT_EQ(GetWindowLongA(frame, GWL_STYLE) & kCwWsCaption, 0);
  EXPECT_FALSE(IsRectEmpty(&DataOf(frame)->hotSpots[kHitCaption].rect));
  DestroyWindow(frame);
}

TEST_F(FrameTest, CreationRecordBringsItsOwnStyleAndHandsOnTheUserParameter) {
  tag_CWCREATEDATA record{};
  FillStyle(record.style);
  // The active caption pieces are 30 high instead of 20 and green, so that a frame using the
  // defaults' style by mistake fails on both size and colour.
  for (BITMAPINFOHEADER*& piece : record.style.edges[0][0]) piece = Image(6, 30, 0x00FF00);
  int marker = 0;
  record.userParam = &marker;
  // The style bit kCwStyleCreateData says that the creation parameter is a tag_CWCREATEDATA. The
  // window's own WM_CREATE sees the userParam inside it and not the record.
  const HWND frame = cwCreateWindowEx(0, "FrameTestFrame", "", WS_CHILD | WS_VISIBLE | kCwStyleCreateData |
                                      static_cast<DWORD>(kCwWsOverlappedWindow), 10, 10, 200, 120, host_, nullptr,
                                      nullptr, &record);
  ASSERT_NE(frame, nullptr);
  // The test sets neither this flag nor a caption font; the call works out the flag from the
  // defined style and fills in the default GUI font.
  EXPECT_NE(record.flags & kCwCreateOwnStyle, 0U);
  EXPECT_EQ(record.style.captionFont, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  EXPECT_EQ(gCreateParameter, &marker);
  tag_CWDATA* data = DataOf(frame);
  EXPECT_EQ(data->ownsStyleImages, 1);
  EXPECT_NE(data->styleImages, &defaults_->styles[0]);
  EXPECT_EQ(data->hotSpots[kHitCaption].rect.bottom - data->hotSpots[kHitCaption].rect.top, 30);
  // The whole active caption must be green: 200 - 3 - 6 = 191 columns by 30 rows are 5730 pixels.
  EXPECT_EQ(CountColour(data->hotSpots[kHitCaption].image[0], 0x00FF00),
            (data->hotSpots[kHitCaption].rect.right - data->hotSpots[kHitCaption].rect.left) * 30);
  DestroyWindow(frame);
}

// ---- Images ----------------------------------------------------------------

TEST_F(FrameTest, EdgesAndCaptionAreTiledToTheWindow) {
  const HWND frame = Frame(static_cast<DWORD>(kCwWsOverlappedWindow), 240, 130);
  const tag_CWDATA* data = DataOf(frame);
  // Each state gets its own image, already built to the full size of its hot spot, so painting
  // copies it without tiling.
  for (LRESULT code : {kHitCaption, kHitTop, kHitBottom, kHitLeft, kHitRight}) {
    const RECT& rect = data->hotSpots[code].rect;
    for (int state = 0; state < 2; ++state) {
      const BITMAPINFOHEADER* image = data->hotSpots[code].image[state];
      ASSERT_NE(image, nullptr) << code;
      EXPECT_EQ(image->biWidth, rect.right - rect.left) << code;
      EXPECT_EQ(image->biHeight, rect.bottom - rect.top) << code;
    }
  }
  // Active when painted as the active frame, inactive otherwise.
  SendMessageA(frame, 0x0086, 1, 0);
  EXPECT_EQ(ShownAt(frame, kHitCaption), Screen(kCaptionColour[0]));
  EXPECT_EQ(ShownAt(frame, kHitTop), Screen(kEdgeColour[0]));
  EXPECT_EQ(ShownAt(frame, kHitClose), Screen(kButtonColour[3][0]));
  SendMessageA(frame, 0x0086, 0, 0);
  EXPECT_EQ(ShownAt(frame, kHitCaption), Screen(kCaptionColour[1]));
  EXPECT_EQ(ShownAt(frame, kHitBottomRight), Screen(kCornerColour[1]));
  // Resizing builds the images anew.
  Wyndle::MoveWindow(frame, 20, 20, 300, 150, TRUE);
  Pump();
  EXPECT_EQ(data->hotSpots[kHitCaption].image[0]->biWidth, data->hotSpots[kHitCaption].rect.right -
                                                               data->hotSpots[kHitCaption].rect.left);
  EXPECT_EQ(data->hotSpots[kHitClient].rect.right, 300 - kRight);
  DestroyWindow(frame);
}

// A 24-bit image whose pixels all differ, so that a pixel drawn from the
// wrong place shows.
BITMAPINFOHEADER* Patterned(std::vector<BITMAPINFOHEADER*>& owned, LONG width, LONG height, int seed) {
  BITMAPINFOHEADER* image = dibCreateWithColors(width, height, 24);
  owned.push_back(image);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* pixel = dibGetPixelAddress(image, x, y);
      // The sums may pass 255 and are cut to a byte, so the values wrap round instead of
      // saturating.
      pixel[0] = static_cast<std::uint8_t>(seed * 40 + x * 7);
      pixel[1] = static_cast<std::uint8_t>(y * 11 + seed);
      pixel[2] = static_cast<std::uint8_t>(x * 3 + y * 5 + 90);
    }
  }
  return image;
}

// How many pixels of two windows of one size differ.
int DifferingPixels(HWND first, HWND second) {
  // The size is taken from the first window, so both must be equally large. The whole window is
  // compared, frame and client area.
  RECT rect{};
  GetWindowRect(first, &rect);
  const HDC one = GetWindowDC(first), other = GetWindowDC(second);
  int differing = 0;
  for (int y = 0; y < rect.bottom - rect.top; ++y) {
    for (int x = 0; x < rect.right - rect.left; ++x) {
      differing += Wyndle::GetPixel(one, x, y) != Wyndle::GetPixel(other, x, y) ? 1 : 0;
    }
  }
  ReleaseDC(first, one);
  ReleaseDC(second, other);
  return differing;
}

// Painting the frame leaves every pixel as drawing its images one by one in
// painting order does, over whatever the window held, for styles whose
// images leave gaps, reach into the client area, differ in size between
// the states or leave pixels of the window's images unset, and with the
// title written into the caption.
TEST_F(FrameTest, PaintingLeavesThePixelsOfDrawingTheImagesOneByOne) {
  tag_CWPAINTDATA& sizing = defaults_->styles[0];
  // This rewrites style 0 in place for each case. Pieces are 3, 5 and 7 long in the active state
  // and 4, 6 and 8 in the inactive one, so the seams fall elsewhere in each. The 9 by 9 corners
  // are larger than the edges, which are 4 or 5 thick, and so overlap what lies beside them.
  const auto patterned = [&](int seed) {
    for (int state = 0; state < 2; ++state) {
      for (int corner = 0; corner < 4; ++corner) sizing.corners[corner][state] = Patterned(images_, 9, 9, seed + corner);
      for (int edge = 0; edge < 5; ++edge) {
        const bool vertical = edge == 1 || edge == 2;
        const LONG across = edge == 0 ? kCaption : 4 + edge % 2;
        for (int piece = 0; piece < 3; ++piece) {
          const LONG along = 3 + piece * 2 + state;
          sizing.edges[edge][state][piece] = vertical ? Patterned(images_, across, along, seed + piece)
                                                      : Patterned(images_, along, across, seed + piece + edge);
        }
      }
      for (auto& button : sizing.buttons) button[state] = Patterned(images_, kButton.cx, kButton.cy, seed + 3);
    }
  };
  const std::vector<std::pair<const char*, std::function<void()>>> cases{
      {"patterned pieces, corners into the client area", [&] { patterned(1); }},
      {"inactive corners smaller, leaving gaps",
       [&] {
         patterned(2);
         // The active corners stay 9 by 9 while the inactive ones shrink to 2 by 2, so an inactive
         // frame has areas that no image covers.
         for (auto& corner : sizing.corners) corner[1] = Patterned(images_, 2, 2, 5);
       }},
      {"a corner as tall as edge and caption", [&] {
         patterned(3);
         sizing.corners[0][0] = Patterned(images_, 12, 30, 4);
       }},
      {"no middle piece for the top edge", [&] {
         patterned(4);
         sizing.edges[3][0][1] = sizing.edges[3][1][1] = nullptr;
       }},
      {"a caption piece shorter than the caption", [&] {
         patterned(5);
         sizing.edges[0][0][2] = Patterned(images_, 5, kCaption - 6, 9);
       }},
      {"an 8-bit corner", [&] {
         patterned(6);
         sizing.corners[3][0] = sizing.corners[3][1] = dibCreateWithColors(9, 9, 8);
         // Both states share this one image, so it is entered once; a second entry would have it
         // deleted twice.
         images_.push_back(sizing.corners[3][0]);
       }},
      {"the title's images written into the caption", [&] {
         patterned(7);
         sizing.titleMode = 2;
         sizing.titleX = 3;
         // In title mode 2 the titleColour fields hold image pointers and not colours, which is
         // why they are as wide as a pointer.
         for (std::uintptr_t& title : sizing.titleColour) {
           title = reinterpret_cast<std::uintptr_t>(Patterned(images_, 11, 7, 8));
         }
       }}};
  const HBRUSH brush = CreateSolidBrush(0x123456);
  for (const auto& [name, arrange] : cases) {
    arrange();
    for (BOOL active : {TRUE, FALSE}) {
      const DWORD style = static_cast<DWORD>(kCwWsOverlappedWindow);
      const auto frame = [&](int x) {
        return CreateWindowExA(0, "FrameTestFrame", "Title", WS_CHILD | WS_VISIBLE | style, x, 10, 97, 63, host_,
                               nullptr, nullptr, nullptr);
      };
      // Two equal windows stand side by side, 97 wide at 10 and at 150, so neither covers the
      // other.
      const HWND painted = frame(10), drawn = frame(150);
      Pump();
      for (HWND window : {painted, drawn}) {
        const HDC dc = GetWindowDC(window);
        const RECT whole{0, 0, 97, 63};
        // Both windows get the same odd colour first. Where the images leave gaps this colour must
        // survive in both, and without it old contents would decide the result.
        Wyndle::FillRect(dc, &whole, brush);
        ReleaseDC(window, dc);
      }
      SendMessageA(painted, 0x0086, active, 0);
      tag_CWDATA* data = DataOf(drawn);
      const int state = active ? 0 : 1;
      // The order is part of the rule being tested: edges first, then corners over their ends,
      // then the caption. Where images overlap, another order leaves other pixels.
      for (LRESULT code : {kHitTop, kHitLeft, kHitRight, kHitBottom, kHitTopLeft, kHitTopRight, kHitBottomLeft,
                           kHitBottomRight, kHitCaption}) {
        PaintNCComponent(drawn, data, nullptr, static_cast<int>(code), state);
      }
      // The buttons are drawn last and with state 0 in both passes, because state 1 would be their
      // pressed look and not that of an inactive frame.
      for (LRESULT code : {kHitClose, kHitMaxButton, kHitMinButton, kHitSysMenu}) {
        PaintNCComponent(drawn, data, nullptr, static_cast<int>(code), 0);
      }
      EXPECT_EQ(DifferingPixels(painted, drawn), 0) << name << (active ? ", active" : ", inactive");
      DestroyWindow(painted);
      DestroyWindow(drawn);
    }
  }
  DeleteObject(brush);
}

// The number of the caption image's pixels of the colour.
int CountColour(BITMAPINFOHEADER* image, std::uint32_t rgb) {
  int count = 0;
  for (int y = 0; y < image->biHeight; ++y) {
    for (int x = 0; x < image->biWidth; ++x) {
      const std::uint8_t* pixel = dibGetPixelAddress(image, x, y);
      // The first byte of a pixel is taken as the highest part of the colour, matching the
      // 0x00RRGGBB values the tests fill with.
      count += static_cast<std::uint32_t>((pixel[0] << 16) | (pixel[1] << 8) | pixel[2]) == rgb ? 1 : 0;
    }
  }
  return count;
}

TEST_F(FrameTest, TitleModesWriteTheTitleIntoTheCaptionOrNot) {
  // A caption without a thick frame is a dialog frame, and those use style 2. The title fields are
  // changed before each frame is created, since the title is written when the frame's images are
  // built.
  tag_CWPAINTDATA& dialog = defaults_->styles[2];
  dialog.titleX = 4;
  dialog.titleY = 2;
  dialog.titleColour[0] = 0xFFFFFF;
  dialog.titleColour[1] = 0x000000;
  const DWORD style = kCwWsCaption;
  // Mode 1 draws text at paint time: the caption images stay tiled.
  dialog.titleMode = 1;
  HWND frame = Frame(style, 200, 100, "Title");
  // All 191 * 20 = 3820 caption pixels keep the tile colour, which shows that no letter was
  // written into the image.
  EXPECT_EQ(CountColour(DataOf(frame)->hotSpots[kHitCaption].image[0], kCaptionColour[0]), static_cast<int>((194 - kLeft) * kCaption));
  DestroyWindow(frame);
  // Mode 3 renders the title over the magenta key: only the letters land.
  dialog.titleMode = 3;
  frame = Frame(style, 200, 100, "Title");
  BITMAPINFOHEADER* caption = DataOf(frame)->hotSpots[kHitCaption].image[0];
  const int whole = (194 - kLeft) * kCaption;
  EXPECT_LT(CountColour(caption, kCaptionColour[0]), whole);
  EXPECT_GT(CountColour(caption, 0xFFFFFF), 0);
  // No key colour may be left in the caption, not even at the edges of letters.
  EXPECT_EQ(CountColour(caption, 0xFF00FF), 0);
  EXPECT_LT(CountColour(DataOf(frame)->hotSpots[kHitCaption].image[1], kCaptionColour[1]), whole);
  DestroyWindow(frame);
  // An empty title leaves the caption tiled.
  frame = Frame(style, 200, 100, "");
  EXPECT_EQ(CountColour(DataOf(frame)->hotSpots[kHitCaption].image[0], 0xFFFFFF), 0);
  DestroyWindow(frame);
  // Mode 2 copies the ready title images, magenta left out.
  dialog.titleMode = 2;
  BITMAPINFOHEADER* active = Image(10, 6, 0xFF00FF);
  dibFillWithColor(active, 0xFF00FF);
  // Five pixels of row 1 get 0x11 in all three bytes and the rest of the title image stays
  // magenta, so exactly five pixels may arrive in the caption.
  for (int x = 0; x < 5; ++x) std::fill_n(dibGetPixelAddress(active, x, 1), 3, 0x11);
  dialog.titleColour[0] = reinterpret_cast<std::uintptr_t>(active);
  dialog.titleColour[1] = reinterpret_cast<std::uintptr_t>(Image(10, 6, 0x222222));
  frame = Frame(style, 200, 100, "Title");
  EXPECT_EQ(CountColour(DataOf(frame)->hotSpots[kHitCaption].image[0], 0x111111), 5);
  EXPECT_EQ(CountColour(DataOf(frame)->hotSpots[kHitCaption].image[0], 0xFF00FF), 0);
  // The inactive title image has no key colour at all, so its whole 10 * 6 = 60 pixels are copied.
  EXPECT_EQ(CountColour(DataOf(frame)->hotSpots[kHitCaption].image[1], 0x222222), 60);
  DestroyWindow(frame);
}

// ---- Procedures with injected input ----------------------------------------

TEST_F(FrameTest, CloseButtonDraggedOffSendsNothingAndBackOnCloses) {
  const HWND frame = Frame(static_cast<DWORD>(kCwWsOverlappedWindow));
  const CGPoint close = Centre(frame, kHitClose);
  const CGPoint caption = Centre(frame, kHitCaption);
  Mouse(carbonhost::MouseAction::kMoved, close);
  Mouse(carbonhost::MouseAction::kDown, close);
  // While the mouse button is held the image follows the pointer: pressed over the button, normal
  // off it. The command is decided on release, by where the pointer is then.
  EXPECT_EQ(ShownAt(frame, kHitClose), Screen(kButtonColour[3][1])) << "pressed";
  Mouse(carbonhost::MouseAction::kMoved, caption);
  EXPECT_EQ(ShownAt(frame, kHitClose), Screen(kButtonColour[3][0])) << "off the button: normal";
  Mouse(carbonhost::MouseAction::kUp, caption);
  // Neither the frame nor the main window may hear anything, since the release happened outside
  // the button.
  EXPECT_EQ(HeardFrom(frame), std::vector<Heard>{});
  EXPECT_EQ(HeardFrom(main_), std::vector<Heard>{});
  EXPECT_EQ(ShownAt(frame, kHitClose), Screen(kButtonColour[3][0]));
  // Pressed, dragged off and back on: released over it, it closes.
  Mouse(carbonhost::MouseAction::kMoved, close);
  Mouse(carbonhost::MouseAction::kDown, close);
  Mouse(carbonhost::MouseAction::kMoved, caption);
  Mouse(carbonhost::MouseAction::kMoved, close);
  EXPECT_EQ(ShownAt(frame, kHitClose), Screen(kButtonColour[3][1])) << "back on: pressed";
  Mouse(carbonhost::MouseAction::kUp, close);
  // The frame gets the system command and the main window the notification with the frame's
  // handle. FrameProcedure records the command without closing, so the button can still be read
  // below.
  EXPECT_EQ(HeardFrom(frame), (std::vector<Heard>{{frame, WM_SYSCOMMAND, kScClose, 0}}));
  EXPECT_EQ(HeardFrom(main_), (std::vector<Heard>{{main_, kFrameNotification, kCwFrameClosing,
                                                   reinterpret_cast<LPARAM>(frame)}}));
  EXPECT_EQ(ShownAt(frame, kHitClose), Screen(kButtonColour[3][0]));
  DestroyWindow(frame);
}

TEST_F(FrameTest, CaptionDoubleClickMaximisesAFrameAndExchangesTheImages) {
  const HWND frame = Frame(static_cast<DWORD>(kCwWsOverlappedWindow));
  tag_CWDATA* data = DataOf(frame);
  // The maximise and restore images sit in two slots of the record. Maximising exchanges the
  // slots, so the visible button changes without any painting code asking for the window's state.
  const auto maximise = data->hotSpots[kHitMaxButton].image[0];
  const auto restore = data->hotSpots[kCwRestoreSlot].image[0];
  EXPECT_EQ(maximise, defaults_->styles[0].buttons[2][0]);
  EXPECT_EQ(restore, defaults_->styles[0].buttons[4][0]);
  Click(Centre(frame, kHitCaption));
  EXPECT_EQ(HeardFrom(frame), std::vector<Heard>{}) << "a single click only moves";
  // The second click at the same place completes a double click, and the list then holds one
  // command for both clicks together.
  Click(Centre(frame, kHitCaption));
  EXPECT_EQ(HeardFrom(frame), (std::vector<Heard>{{frame, WM_SYSCOMMAND, kScMaximize, 0}}));
  EXPECT_EQ(HeardFrom(main_), (std::vector<Heard>{{main_, kFrameNotification, kCwFrameMinMax,
                                                   reinterpret_cast<LPARAM>(frame)}}));
  EXPECT_EQ(data->hotSpots[kHitMaxButton].image[0], restore);
  EXPECT_EQ(data->hotSpots[kCwRestoreSlot].image[0], maximise);
  // Restoring exchanges them back.
  gHeard.clear();
  // Calling the function directly skips the mouse. The exchange must go back to the starting pair,
  // not just to any other image.
  cwMakeSysCommand(frame, data, kScRestore, 0);
  Pump();
  EXPECT_EQ(HeardFrom(main_), (std::vector<Heard>{{main_, kFrameNotification, kCwFrameRestored,
                                                   reinterpret_cast<LPARAM>(frame)}}));
  EXPECT_EQ(data->hotSpots[kHitMaxButton].image[0], maximise);
  // A window that moves while not maximised shows the maximise pair again.
  cwMakeSysCommand(frame, data, kScMaximize, 0);
  // FrameProcedure swallowed the maximise command, so the window is not really maximised although
  // its images were exchanged. The move notices this and puts the pair right.
  Wyndle::MoveWindow(frame, 30, 30, 200, 120, TRUE);
  Pump();
  EXPECT_EQ(data->hotSpots[kHitMaxButton].image[0], maximise);
  DestroyWindow(frame);
}

TEST_F(FrameTest, RightClicksInTheFrameDoNothing) {
  const HWND frame = Frame(static_cast<DWORD>(kCwWsOverlappedWindow));
  // The hit code goes in as wParam, as for a click on that part of the frame. Answering 0 and
  // recording nothing means that no system menu opens and no command is sent.
  for (LRESULT code : {kHitClose, kHitCaption, kHitSysMenu}) {
    EXPECT_EQ(SendMessageA(frame, 0x00A4, code, 0), 0);
    EXPECT_EQ(SendMessageA(frame, 0x00A5, code, 0), 0);
  }
  Pump();
  EXPECT_EQ(gHeard, std::vector<Heard>{});
  DestroyWindow(frame);
}

TEST_F(FrameTest, HelpButtonTogglesHelpModeAndOutsideEndsIt) {
  const HWND frame = Frame(static_cast<DWORD>(kCwWsCaption | kCwStyleHelpButton | kCwStyleCloseButton));
  tag_CWDATA* data = DataOf(frame);
  Click(Centre(frame, kHitHelp));
  // Bit 0 of the state is help mode. It is set by the click and keeps the button looking pressed
  // after the mouse is released.
  EXPECT_EQ(data->state & 1, 1U);
  EXPECT_EQ(HeardFrom(frame), (std::vector<Heard>{{frame, kCwHelpModeMessage, 1, 0}}));
  EXPECT_EQ(ShownAt(frame, kHitHelp), Screen(kButtonColour[5][1])) << "help mode shows the pressed image";
  gHeard.clear();
  // The same message that starts help mode ends it when lParam is kCwEndHelpMode.
  PostMessageA(frame, kCwHelpModeMessage, 0, kCwEndHelpMode);
  Pump();
  EXPECT_EQ(data->state & 1, 0U);
  EXPECT_EQ(ShownAt(frame, kHitHelp), Screen(kButtonColour[5][0]));
  DestroyWindow(frame);
}

TEST_F(FrameTest, MinimisedFramePassesEverythingOn) {
  const HWND frame = Frame(static_cast<DWORD>(kCwWsOverlappedWindow));
  Wyndle::ShowWindow(frame, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(frame));
  // The same request is answered by the default procedure while the frame is minimised, and 0 is
  // what that gives for a message it does not know.
  EXPECT_EQ(SendMessageA(frame, kFrameRecordRequest, 0, 0), 0) << "the default procedure knows no frame record";
  EXPECT_EQ(SendMessageA(frame, WM_NCHITTEST, 0, 0), DefWindowProcA(frame, WM_NCHITTEST, 0, 0));
  // Destroyed while minimised, it still frees its frame record (the leak
  // check of the sanitizer build fails otherwise).
  DestroyWindow(frame);
}

TEST_F(FrameTest, FramesReportCreationToTheApplicationMainWindow) {
  // The window is created here and not through Frame, because that helper clears the list and with
  // it the notification being tested.
  const HWND frame = CreateWindowExA(0, "FrameTestFrame", "", WS_CHILD | kCwWsCaption, 0, 0, 100, 80, host_, nullptr,
                                     nullptr, nullptr);
  Pump();
  EXPECT_EQ(HeardFrom(main_), (std::vector<Heard>{{main_, kFrameNotification, kCwFrameCreated,
                                                   reinterpret_cast<LPARAM>(frame)}}));
  DestroyWindow(frame);
}

TEST_F(FrameTest, WheelMessageGoesToTheFocusWithOnlyTheDelta) {
  const HWND frame = Frame(static_cast<DWORD>(kCwWsOverlappedWindow));
  // The wheel message is sent to the frame, but the window with the focus must get it.
  SetFocus(main_);
  Pump();
  gHeard.clear();
  const UINT wheel = RegisterWindowMessageA("MSWHEEL_ROLLMSG");
  SendMessageA(frame, wheel, 0x00780008, 0x00400020);
  // The high word 0x0078, the distance of 120, is kept and the key flags in the low word are
  // cleared. The position in lParam passes unchanged.
  EXPECT_EQ(HeardFrom(main_), (std::vector<Heard>{{main_, WM_MOUSEWHEEL, 0x00780000, 0x00400020}}));
  DestroyWindow(frame);
}

TEST_F(FrameTest, MinimumTrackSizeCoversButtonsEdgesAndCaption) {
  const HWND frame = Frame(static_cast<DWORD>(kCwWsOverlappedWindow | kCwStyleHelpButton));
  MINMAXINFO info{};
  EXPECT_EQ(SendMessageA(frame, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
  // Five buttons are counted: system menu, help, minimise, maximise and close. That gives 5 * 16 +
  // 3 + 6 + 1 = 90 across and 4 + 20 + 5 + 1 = 30 down.
  EXPECT_EQ(info.ptMinTrackSize.x, 5 * 16 + kLeft + kRight + 1);
  EXPECT_EQ(info.ptMinTrackSize.y, kTop + kCaption + kBottom + 1);
  // A null pointer in lParam is answered with 0 and not followed.
  EXPECT_EQ(SendMessageA(frame, WM_GETMINMAXINFO, 0, 0), 0);
  DestroyWindow(frame);
}

TEST_F(FrameTest, BackgroundRequestsGetTheTile) {
  const HWND frame = Frame(static_cast<DWORD>(kCwWsOverlappedWindow));
  BITMAPINFOHEADER* image = Image(10, 10, 0);
  // The rectangle is 10 by 10 like the image, so all 100 pixels must take the tile's colour.
  CWBACKGROUNDREQUEST request{{3, 3, 13, 13}, image};
  EXPECT_EQ(SendMessageA(frame, kCwControlBackgroundMessage, 0, reinterpret_cast<LPARAM>(&request)), 1);
  EXPECT_EQ(CountColour(image, kTileColour), 100);
  // The frame reads its style through a pointer into the defaults, so removing the tile here
  // reaches a frame that already exists. It then answers 0 for "no background".
  defaults_->styles[0].background = nullptr;
  EXPECT_EQ(SendMessageA(frame, kCwControlBackgroundMessage, 0, reinterpret_cast<LPARAM>(&request)), 0);
  DestroyWindow(frame);
}

// A frame with the tiled-background style erases its client with the
// style's tile; without it the class brush erases it.
TEST_F(FrameTest, TiledBackgroundStyleErasesWithTheTile) {
  for (bool tiled : {true, false}) {
    const HWND frame = Frame(static_cast<DWORD>(kCwWsOverlappedWindow) | (tiled ? kCwStyleTiledBackground : 0));
    const HDC dc = GetDC(frame);
    // The frame answers 1 in both cases, so the caller must not erase again. The pixel read next
    // tells whether the tile or the white class brush was used.
    EXPECT_EQ(SendMessageA(frame, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    EXPECT_EQ(Wyndle::GetPixel(dc, 20, 20), tiled ? Screen(kTileColour) : COLORREF{0xFFFFFF});
    ReleaseDC(frame, dc);
    DestroyWindow(frame);
  }
}

// Transparent skinned controls in a frame with the tiled background get
// the tile into their background images.
TEST_F(FrameTest, TransparentControlsGetTheTiledBackground) {
  const HWND frame = Frame(static_cast<DWORD>(kCwWsOverlappedWindow) | kCwStyleTiledBackground, 300, 200);
  const HWND button = CreateWindowExA(WS_EX_TRANSPARENT, "CGUIBMPButton", "", WS_CHILD | WS_VISIBLE, 10, 10, 60, 24,
                                      frame, reinterpret_cast<HMENU>(INT_PTR{5}), instance_, nullptr);
  const HWND trackbar = CreateWindowExA(WS_EX_TRANSPARENT, "CGUITrackbar", "", WS_CHILD | WS_VISIBLE, 10, 60, 150,
                                        30, frame, reinterpret_cast<HMENU>(INT_PTR{6}), instance_, nullptr);
  ASSERT_NE(button, nullptr);
  ASSERT_NE(trackbar, nullptr);
  // The button is moved after its creation, so its background image has to match the place where
  // it now stands.
  Wyndle::MoveWindow(button, 12, 12, 60, 24, TRUE);
  RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Pump();
  BITMAPINFOHEADER* behindButton = btnRecord(button)->background;
  ASSERT_NE(behindButton, nullptr);
  // The button's whole background image has to be tile, while for the trackbar it is enough that
  // some tile arrived.
  EXPECT_EQ(CountColour(behindButton, kTileColour), behindButton->biWidth * behindButton->biHeight);
  BITMAPINFOHEADER* behindTrackbar = tbRecord(trackbar)->background;
  ASSERT_NE(behindTrackbar, nullptr);
  EXPECT_GT(CountColour(behindTrackbar, kTileColour), 0);
  DestroyWindow(frame);
}

// ---- Skinned dialogs ------------------------------------------------------

class SkinnedDialogTest : public FrameTest {
 protected:
  HWND Dialog(DWORD style) {
    const HWND dialog = CreateWindowExA(0, kCwDialogClassName, "Dialog", WS_CHILD | WS_VISIBLE | style, 20, 20, 200,
                                        120, host_, nullptr, instance_, nullptr);
    EXPECT_NE(dialog, nullptr);
    // The window is made by CreateWindowExA and not from a dialog template, so its dialog
    // procedure is set by hand. Messages sent during creation therefore do not reach
    // DialogProcedure.
    SetWindowLongA(dialog, DWL_DLGPROC, reinterpret_cast<LONG_PTR>(DialogProcedure));
    Pump();
    gHeard.clear();
    return dialog;
  }
};

TEST_F(SkinnedDialogTest, KeepsItsFrameRecordAtItsOwnIndex) {
  const HWND dialog = Dialog(static_cast<DWORD>(kCwWsCaption | kCwWsSysMenu));
  tag_CWDATA* data = DataOf(dialog);
  ASSERT_NE(data, nullptr);
  // The record is kept in the window's extra data at an index of its own, apart from the slots a
  // dialog uses itself. cwFrameData must find the same record.
  EXPECT_EQ(reinterpret_cast<tag_CWDATA*>(GetWindowLongA(dialog, kCwDialogDataIndex)), data);
  EXPECT_EQ(data->frameKind, kCwKindDialog);
  RECT client{};
  GetClientRect(dialog, &client);
  // The client is 200 - 3 - 6 = 191 wide and 120 - 4 - 20 - 5 = 91 high.
  EXPECT_EQ(client.right, 200 - kLeft - kRight);
  EXPECT_EQ(client.bottom, 120 - kTop - kCaption - kBottom);
  DestroyWindow(dialog);
}

TEST_F(SkinnedDialogTest, IgnoresCaptionDoubleClicks) {
  // The maximise box is given on purpose: even with it, a double click on the caption must not
  // maximise a dialog.
  const HWND dialog = Dialog(static_cast<DWORD>(kCwWsCaption | kCwWsMaximizeBox));
  Click(Centre(dialog, kHitCaption));
  Click(Centre(dialog, kHitCaption));
  EXPECT_EQ(HeardFrom(dialog), std::vector<Heard>{});
  EXPECT_EQ(HeardFrom(main_), std::vector<Heard>{});
  DestroyWindow(dialog);
}

TEST_F(SkinnedDialogTest, HelpRequestsGoThroughTheDialogProcedure) {
  const HWND dialog = Dialog(static_cast<DWORD>(kCwWsCaption | kCwStyleHelpButton));
  tag_CWDATA* data = DataOf(dialog);
  BITMAPINFOHEADER* normal = data->hotSpots[kHitHelp].image[0];
  SendMessageA(dialog, kCwHelpModeMessage, 1, 0);
  // The dialog procedure hears the request with wParam 0 although 1 was sent, so it cannot learn
  // the requested state from it.
  EXPECT_EQ(HeardFrom(dialog), (std::vector<Heard>{{dialog, kCwHelpModeMessage, 0, 0}}));
  EXPECT_EQ(data->hotSpots[kHitHelp].image[0], normal) << "the dialog procedure declined";
  gDialogTakesHelp = true;
  // The images are exchanged after the dialog procedure has taken the request, so a refusal leaves
  // the button looking normal.
  SendMessageA(dialog, kCwHelpModeMessage, 1, 0);
  EXPECT_NE(data->hotSpots[kHitHelp].image[0], normal);
  SendMessageA(dialog, kCwHelpModeMessage, 0, kCwEndHelpMode);
  EXPECT_EQ(data->hotSpots[kHitHelp].image[0], normal);
  DestroyWindow(dialog);
}

// Control colours reach the toolkit's own controls; others get the null
// brush.
TEST_F(SkinnedDialogTest, ControlColoursGoOnToToolkitControls) {
  const HWND dialog = Dialog(static_cast<DWORD>(kCwWsCaption));
  const HWND skinned = CreateWindowExA(0, "CGUIStatic", "x", WS_CHILD, 0, 0, 10, 10, dialog, nullptr, instance_, nullptr);
  const HWND plain = CreateWindowExA(0, "FrameTestHost", "x", WS_CHILD, 0, 0, 10, 10, dialog, nullptr, nullptr, nullptr);
  ASSERT_NE(skinned, nullptr);
  const HDC dc = GetDC(dialog);
  // The control is asked directly first. The dialog must then give the same brush, which shows
  // that it sent the question on to the control.
  const LRESULT fromControl = SendMessageA(skinned, 0x0138, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(skinned));
  EXPECT_EQ(SendMessageA(dialog, 0x0138, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(skinned)), fromControl);
  EXPECT_EQ(SendMessageA(dialog, 0x0138, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(plain)),
            reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)));
  EXPECT_EQ(SendMessageA(dialog, 0x0136, reinterpret_cast<WPARAM>(dc), 0), 0);
  ReleaseDC(dialog, dc);
  DestroyWindow(dialog);
}

// ---- Menu bar, system menu and status bar in a frame ----------------------

class FrameBarsTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // The base setup comes first because the module is built in the scratch directory. FillLooks
    // therefore runs before menus_ is set and must not use it.
    menus_ = guitest::LoadMenusModule(Path());
    ASSERT_NE(menus_, nullptr) << "the MinGW tools could not build the module";
  }
  void TearDown() override {
    // The frames and the process defaults go before the menu module is unloaded, so nothing that
    // was loaded from it is still in use.
    FrameTest::TearDown();
    if (menus_ != nullptr) FreeLibrary(menus_);
  }
  void FillLooks(tag_CWINSTDATA& defaults) override {
    // The menu look holds bitmap ids at this point, and this module is where cwSetDefaults finds
    // them.
    defaults.module = module_;
    cmFillSkinMenuLook(&defaults.menuLook, nullptr, false);
    defaults.statusLook.defined = 1;
  }
  // A frame of the style with the creation record's bars (top-level when
  // asked, else a child of the host).
  HWND BarFrame(DWORD style, std::uint32_t flags, UINT menuId, bool topLevel = false, int width = 300, int x = 20,
               int y = 20, const char* title = "Bars") {
    // The record is a member, so it outlives this call, and it is reset each time so that no flags
    // or menus stay from an earlier frame.
    record_ = tag_CWCREATEDATA{};
    record_.flags = flags;
    record_.menus = tag_CWMENUDATA{menuId, 100, menus_};
    const DWORD kind = topLevel ? 0 : static_cast<DWORD>(WS_CHILD);
    const HWND frame = cwCreateWindowEx(0, "FrameTestFrame", title, kind | WS_VISIBLE | kCwStyleCreateData | style, x, y,
                                        width, 160, topLevel ? nullptr : host_, nullptr, nullptr, &record_);
    Pump();
    gHeard.clear();
    // The result can be null when the creation fails, and one test relies on that, so callers that
    // need a frame must check it.
    return frame;
  }

  HMODULE menus_ = nullptr;
  tag_CWCREATEDATA record_{};
};

TEST_F(FrameBarsTest, MenuBarSitsAboveTheClientAndWrapsWhenNarrowed) {
  const HWND frame = BarFrame(static_cast<DWORD>(kCwWsOverlappedWindow), kCwCreateMenuBar, 100);
  ASSERT_NE(frame, nullptr);
  tag_CWDATA* data = DataOf(frame);
  ASSERT_NE(data->menuBar, nullptr);
  EXPECT_NE(data->flags & kCwFrameMenuBar, 0U);
  EXPECT_NE(data->systemMenu, nullptr) << "a system-menu button with a menu bar loads the system menu";
  const RECT menu = data->hotSpots[kHitMenu].rect;
  const LONG row = menu.bottom - menu.top;
  EXPECT_GT(row, 0);
  // The bar takes its rows from the top of the client area: it begins right under the caption at 4
  // + 20 = 24 and the client begins where it ends.
  EXPECT_EQ(menu.top, kTop + kCaption);
  EXPECT_EQ(data->hotSpots[kHitClient].rect.top, menu.bottom);
  // Narrowed until the items no longer fit one row: the first change is a
  // second row.
  RECT narrow = menu;
  for (int width = 300; width > 40 && narrow.bottom - narrow.top == row; width -= 5) {
    Wyndle::MoveWindow(frame, 20, 20, width, 160, TRUE);
    Pump();
    narrow = data->hotSpots[kHitMenu].rect;
  }
  // The loop ends at the first change of height, which must be exactly one more row; the client
  // area moves down with it.
  EXPECT_EQ(narrow.bottom - narrow.top, 2 * row);
  EXPECT_EQ(data->hotSpots[kHitClient].rect.top, narrow.bottom);
  // A press in the bar reaches it: the item opens (and closes again).
  const CGPoint item = At(frame, menu.left + 8, menu.top + row / 2);
  // Hit testing a real window takes screen coordinates, so the point from At is packed as it is.
  EXPECT_EQ(OnNCHitTest(frame, static_cast<LPARAM>((static_cast<int>(item.y) << 16) | static_cast<int>(item.x)), data),
            kHitMenu);
  DestroyWindow(frame);
}

TEST_F(FrameBarsTest, UnknownMenuFailsTheCreation) {
  EXPECT_EQ(BarFrame(static_cast<DWORD>(kCwWsOverlappedWindow), kCwCreateMenuBar, 4242), nullptr);
  EXPECT_EQ(HeardFrom(main_), std::vector<Heard>{});
}

TEST_F(FrameBarsTest, StatusBarIsMadeForTopLevelFramesOnly) {
  const HWND child = BarFrame(static_cast<DWORD>(kCwWsOverlappedWindow), kCwCreateStatusBar, 100);
  EXPECT_EQ(DataOf(child)->statusBar, nullptr);
  // A frame without a status bar answers 0 instead of failing on the missing model.
  EXPECT_EQ(SendMessageA(child, 0x0401, 0, reinterpret_cast<LPARAM>("text")), 0);
  DestroyWindow(child);
  const HWND frame = BarFrame(static_cast<DWORD>(kCwWsOverlappedWindow), kCwCreateStatusBar, 100, true);
  ASSERT_NE(frame, nullptr);
  tag_STATUSBAR* status = DataOf(frame)->statusBar;
  ASSERT_NE(status, nullptr);
  // The frame hands the status-bar messages to the model.
  EXPECT_NE(SendMessageA(frame, 0x0401, 255, reinterpret_cast<LPARAM>("Ready")), 0);
  char text[kStatusTextSize] = {};
  EXPECT_NE(SendMessageA(frame, kCwStatusGetText, 0, reinterpret_cast<LPARAM>(text)), 0);
  EXPECT_STREQ(text, "Ready");
  // The low word of the answer is the length of the text, 5 for "Ready".
  EXPECT_EQ(SendMessageA(frame, 0x0403, 0, 0) & 0xFFFF, 5);
  // The numbers are the right edges of the parts; -1 lets the last one run to the end of the bar.
  const int edges[3] = {100, 250, -1};
  EXPECT_EQ(SendMessageA(frame, 0x0404, 3, reinterpret_cast<LPARAM>(edges)), 1);
  int back[3] = {};
  EXPECT_EQ(SendMessageA(frame, kCwStatusGetParts, 3, reinterpret_cast<LPARAM>(back)), 3);
  EXPECT_EQ(back[1], 250);
  EXPECT_EQ(SendMessageA(frame, 0x040E, 0, 0), 0);
  EXPECT_EQ(SendMessageA(frame, 0x8512, 0, 0), 0);
  // Bad requests get a clear answer.
  EXPECT_EQ(SendMessageA(frame, 0x0404, 0, reinterpret_cast<LPARAM>(edges)), 0);
  // From 0 parts, from 11 parts and from a null array the answer is 0, and the parts set before
  // are not asked for again.
  EXPECT_EQ(SendMessageA(frame, 0x0404, 11, reinterpret_cast<LPARAM>(edges)), 0);
  EXPECT_EQ(SendMessageA(frame, 0x0404, 3, 0), 0);
  EXPECT_EQ(SendMessageA(frame, 0x0402, 0, 0), 0);
  const std::string thousand(1000, 'x');
  SendMessageA(frame, 0x0401, 0, reinterpret_cast<LPARAM>(thousand.c_str()));
  // A text of 1000 characters is cut so that it still fits the buffer of kStatusTextSize with its
  // closing zero.
  EXPECT_EQ(SendMessageA(frame, 0x0403, 0, 0) & 0xFFFF, kStatusTextSize - 1);
  DestroyWindow(frame);
}

// The menu key with an access key opens that item's menu from the frame;
// the item chosen in it reaches the frame as WM_COMMAND.
TEST_F(FrameBarsTest, MenuKeyOpensTheItemAndTheChoiceReachesTheFrame) {
  static const EventTypeSpec kCommand[] = {{kEventClassCommand, kEventCommandProcess}};
  EventHandlerRef handler = nullptr;
  InstallEventHandler(GetApplicationEventTarget(), &guitest::MenuCommandHandler, 1, kCommand, nullptr, &handler);
  const HWND frame = BarFrame(static_cast<DWORD>(kCwWsOverlappedWindow), kCwCreateMenuBar, 100);
  ASSERT_NE(frame, nullptr);
  const _MENUBAR* bar = DataOf(frame)->menuBar;
  RECT window{};
  GetWindowRect(frame, &window);
  // The item's rectangle is relative to the bar and the bar's to the window, so the screen
  // position is the sum of all three.
  const CWMENURECT& item = bar->menu->items[1].rect;
  const float left = static_cast<float>(window.left + bar->bar.left + item.left);
  // The menu opens below its item.
  const float top = static_cast<float>(window.top + bar->bar.top + item.bottom);
  // Queued before the menu shows: onto its third row (Aide), released there.
  carbonhost::TranslateMouseInput({carbonhost::MouseAction::kMoved, CGPoint{left + 20, top + 2 + 36 + 9}, CGPoint{0, 0}});
  carbonhost::TranslateMouseInput({carbonhost::MouseAction::kUp, CGPoint{left + 20, top + 2 + 36 + 9}, CGPoint{0, 0}});
  // The call does not return until the menu has closed. The mouse input had to be queued before
  // it, as nothing after this line runs while the menu is open.
  EXPECT_EQ(SendMessageA(frame, WM_SYSCOMMAND, kScKeyMenu, 'd'), 0);
  Pump();
  EXPECT_EQ(HeardFrom(frame), (std::vector<Heard>{{frame, WM_COMMAND, 2003, 0}}));
  // A disabled bar takes no keys.
  gHeard.clear();
  // The bar is disabled in the live record, and the same key must then neither open a menu nor
  // send a command.
  DataOf(frame)->menuBar->disabled = 1;
  EXPECT_EQ(SendMessageA(frame, WM_SYSCOMMAND, kScKeyMenu, 'd'), 0);
  Pump();
  EXPECT_EQ(HeardFrom(frame), std::vector<Heard>{});
  DestroyWindow(frame);
  RemoveEventHandler(handler);
}

// A system-menu item chosen in the native pop-up runs as the frame's
// system command, with the cursor position.
TEST_F(FrameBarsTest, NativeSystemMenuChoiceRunsTheSystemCommand) {
  const HWND frame = Frame(static_cast<DWORD>(kCwWsOverlappedWindow));
  HCWMENU menu = cmCreatePopupMenu();
  cmAppendMenu(menu, 0, kScRestore, "Restaurer");
  cmAppendMenu(menu, 0, kScClose, "Fermer");
  const RECT at{500, 400, 501, 401};
  // Below the anchor at 400 come a border of 2, one row of 18 and half a row of 9, so y = 429 lies
  // in the second item, which carries the close command.
  carbonhost::TranslateMouseInput({carbonhost::MouseAction::kMoved, CGPoint{520, 400 + 2 + 18 + 9}, CGPoint{0, 0}});
  carbonhost::TranslateMouseInput({carbonhost::MouseAction::kUp, CGPoint{520, 400 + 2 + 18 + 9}, CGPoint{0, 0}});
  LONG result = 0;
  EXPECT_EQ(cmTrackPopupMenu(menu, &at, frame, kPopupSystemMenu, &result), nullptr);
  Pump();
  ASSERT_NE(result, 0) << "an item was chosen";
  const std::vector<Heard> heard = HeardFrom(frame);
  ASSERT_EQ(heard.size(), 1U);
  EXPECT_EQ(heard[0].message, static_cast<UINT>(WM_SYSCOMMAND));
  EXPECT_EQ(heard[0].wParam, kScClose);
  // The command's lParam is the release point with y in the high word: 429 and 520.
  EXPECT_EQ(heard[0].lParam, (static_cast<LPARAM>(400 + 2 + 18 + 9) << 16) | 520);
  EXPECT_EQ(HeardFrom(main_), (std::vector<Heard>{{main_, kFrameNotification, kCwFrameClosing,
                                                   reinterpret_cast<LPARAM>(frame)}}));
  cmDestroyMenu(menu);
  DestroyWindow(frame);
}

// ---- The skin's frame styles ------------------------------------------------

// The skin's three styles and main frame, loaded from the GUI resource
// module: every image present (the border style has no help button, the
// main frame no background tile), measured as drawn.
TEST_F(FrameTest, TheSkinSuppliesEveryFrameImage) {
  // The fixture's coloured defaults are dropped first, so that the record filled from the skin
  // starts empty.
  cwFree();
  tag_CWINSTDATA* defaults = cwInit();
  ASSERT_NE(defaults, nullptr);
  cwFillSkinDefaults(defaults, module_, nullptr);
  ASSERT_EQ(cwSetDefaults(module_, defaults), 1);
  defaults = cwInstData();
  tag_CWPAINTDATA main{};
  cwFillSkinMainFrame(&main, module_, nullptr);
  // This style is not part of the process defaults, so cwSetDefaults did not load it and its ids
  // are turned into images here.
  LoadFrameDibs(&main, FALSE);
  struct Expected {
    const tag_CWPAINTDATA* style;
    LONG edge, caption;
    bool help, background;
  };
  for (const Expected& e : {Expected{&defaults->styles[0], 4, 20, true, true},
                            Expected{&defaults->styles[1], 1, 18, false, true},
                            Expected{&defaults->styles[2], 3, 20, true, true}, Expected{&main, 5, 24, true, false}}) {
    // The first five buttons are required in every style; the help button is checked apart because
    // one style has none.
    for (int button = 0; button < 5; ++button) {
      for (const BITMAPINFOHEADER* image : e.style->buttons[button]) ASSERT_NE(image, nullptr);
    }
    for (const BITMAPINFOHEADER* image : e.style->buttons[5]) EXPECT_EQ(image != nullptr, e.help);
    for (const auto& pair : e.style->corners) {
      for (const BITMAPINFOHEADER* image : pair) ASSERT_NE(image, nullptr);
    }
    for (const auto& edge : e.style->edges) {
      for (const auto& state : edge) {
        for (const BITMAPINFOHEADER* piece : state) ASSERT_NE(piece, nullptr);
      }
    }
    EXPECT_EQ(e.style->background != nullptr, e.background);
    EXPECT_EQ(e.style->edges[3][0][0]->biHeight, e.edge);
    // The thickness is read from the top edge's height and the left edge's width, so one number
    // holds for both directions.
    EXPECT_EQ(e.style->edges[1][0][0]->biWidth, e.edge);
    EXPECT_EQ(e.style->edges[0][1][1]->biHeight, e.caption);
    EXPECT_EQ(e.style->buttons[1][0]->biWidth, 16);
  }
  EXPECT_NE(defaults->statusLook.separator, nullptr);
  EXPECT_NE(defaults->menuLook.barBackground[1], nullptr);
}

// Frames drawn from the skin: a sizing frame active and inactive, a dialog
// frame, and a top-level frame with menu bar and status bar, against the
// golden picture (menu-bar texts masked).
TEST_F(FrameBarsTest, SkinnedFramesMatchTheGoldenPicture) {
  cwFree();
  tag_CWINSTDATA* defaults = cwInit();
  cwFillSkinDefaults(defaults, module_, nullptr);
  cwSetDefaults(module_, defaults);
  // Freeing the defaults also forgot the main window, so it has to be set again on the new record.
  cwSetAppMainWindow(nullptr, main_);
  const DWORD sizing = static_cast<DWORD>(kCwWsOverlappedWindow);
  const HWND active = CreateWindowExA(0, "FrameTestFrame", "", WS_CHILD | WS_VISIBLE | sizing, 10, 10, 220, 120,
                                      host_, nullptr, nullptr, nullptr);
  const HWND inactive = CreateWindowExA(0, "FrameTestFrame", "", WS_CHILD | WS_VISIBLE | sizing, 250, 10, 220, 120,
                                        host_, nullptr, nullptr, nullptr);
  const HWND dialog = CreateWindowExA(0, "FrameTestFrame", "",
                                      WS_CHILD | WS_VISIBLE | kCwWsCaption | kCwWsSysMenu | kCwStyleHelpButton, 10,
                                      150, 220, 120, host_, nullptr, nullptr, nullptr);
  const HWND bars = BarFrame(sizing, kCwCreateMenuBar | kCwCreateStatusBar, 100, false, 220, 250, 150, "");
  ASSERT_NE(bars, nullptr);
  Pump();
  // Two of the four frames are set active and the other two stay as created, so the picture holds
  // both looks.
  SendMessageA(active, 0x0086, 1, 0);
  SendMessageA(bars, 0x0086, 1, 0);
  const std::string shot = Path("frames.png");
  ASSERT_EQ(wshost::SaveWindowPng(Wyndle::GetWindowRef(host_), shot), 0);
  // With this variable set, the run stores its picture in the given directory and returns without
  // comparing. The windows are left to TearDown, which destroys them with the host.
  if (const char* out = std::getenv("QUORVIN_GOLDEN_OUT")) {
    std::filesystem::copy_file(shot, std::filesystem::path(out) / "frames.png",
                               std::filesystem::copy_options::overwrite_existing);
    return;
  }
  // The menu bar's item texts are masked: glyph edges differ by font build.
  Rect structure{};
  GetWindowBounds(Wyndle::GetWindowRef(host_), kWindowStructureRgn, &structure);
  RECT frame{};
  GetWindowRect(bars, &frame);
  const RECT& menu = DataOf(bars)->hotSpots[kHitMenu].rect;
  // Window coordinates are turned into picture coordinates by taking off the corner of the host's
  // structure region, where the saved picture begins. The right and bottom sides lose 1 because
  // the drawn rectangle includes its last column and row.
  const std::string box = std::to_string(frame.left + menu.left - structure.left) + "," +
                          std::to_string(frame.top + menu.top - structure.top) + " " +
                          std::to_string(frame.left + menu.right - 1 - structure.left) + "," +
                          std::to_string(frame.top + menu.bottom - 1 - structure.top);
  const auto masked = [&](const std::string& in, const std::string& out) {
    const std::string command = "convert '" + in + "' -fill black -draw 'rectangle " + box + "' '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return out;
  };
  // Both pictures get the same black box over the menu bar, so its texts drop out while everything
  // around it must match to the pixel.
  EXPECT_EQ(d3dtest::DifferingPixels(masked(QUORVIN_FRAMES_GOLDEN, Path("golden-masked.png")),
                                     masked(shot, Path("shot-masked.png"))),
            0);
  for (HWND window : {active, inactive, dialog, bars}) DestroyWindow(window);
}

}  // namespace
