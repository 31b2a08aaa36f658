// The demo dialog of the skinned controls, from its own module over the
// skin: its screenshot against the golden picture kept beside its script,
// and an input script of keys, clicks, a held press and mouse moves whose
// notifications are checked against a table.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Displays.h"
#include "HostInput.h"
#include "MacWindows.h"
#include "WinControls.h"
#include "WinDialogs.h"
#include "WinResources.h"
#include "WinWindowCalls.h"
#include "WindowSystem.h"
#include "bmp_button.h"
#include "ccdefaults.h"
#include "scroll_bars.h"
#include "golden_frames.h"
#include "skinned_controls_test_support.h"

namespace {

using namespace std::chrono_literals;

// Mac key codes of the US layout.
constexpr std::uint16_t kKeyTab = 48, kKeyShift = 56;

struct Notification {
  WORD id;
  WORD code;
  DWORD time;  // milliseconds since the script started
  bool operator==(const Notification&) const = default;
};

void PrintTo(const Notification& seen, std::ostream* out) {
  *out << "(" << seen.id << ", 0x" << std::hex << seen.code << std::dec << ") at " << seen.time;
}

std::vector<Notification> gNotifications;
DWORD gScriptStart = 0;

// A scroll message from a scroll-bar control: its id, the code and the
// position.
struct Scrolled {
  int id;
  WORD code;
  int position;
  bool operator==(const Scrolled&) const = default;
};

void PrintTo(const Scrolled& seen, std::ostream* out) {
  *out << "(" << seen.id << ", code " << seen.code << ", pos " << seen.position << ")";
}

std::vector<Scrolled> gScrolls;

INT_PTR CALLBACK DemoProcedure(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_HSCROLL || message == WM_VSCROLL) {
    const int id = lParam != 0 ? GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) : 0;
    gScrolls.push_back({id, static_cast<WORD>(wParam & 0xFFFF), static_cast<int>((wParam >> 16) & 0xFFFF)});
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  gNotifications.push_back(
      {static_cast<WORD>(wParam & 0xFFFF), static_cast<WORD>(wParam >> 16), GetTickCount() - gScriptStart});
  return TRUE;
}

class DemoDialogTest : public guitest::SkinnedControlsTest {
 protected:
  void SetUp() override {
    SkinnedControlsTest::SetUp();
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 800)}});
    wshost::RouteInputToWindows(true);
    std::filesystem::copy_file(QUORVIN_DEMO_MODULE, Path("GUIDemo.dll"));
    demo_ = LoadLibraryA("GUIDemo.dll");
    ASSERT_NE(demo_, nullptr);
    dialog_ = CreateDialogParamA(demo_, MAKEINTRESOURCEA(100), nullptr, DemoProcedure, 0);
    ASSERT_NE(dialog_, nullptr);
    SelectWindow(Wyndle::GetWindowRef(dialog_));
    Pump(dialog_);
    gNotifications.clear();
    gScrolls.clear();
    gScriptStart = GetTickCount();
  }
  void TearDown() override {
    if (IsWindow(dialog_)) DestroyWindow(dialog_);
    if (demo_ != nullptr) FreeLibrary(demo_);
    wshost::RouteInputToWindows(false);
    carbonhost::ResetInputState();
    SkinnedControlsTest::TearDown();
  }
  HWND Item(int id) const { return GetDlgItem(dialog_, id); }
  int FocusedId() const { return GetDlgCtrlID(GetFocus()); }
  void Key(carbonhost::KeyAction action, std::uint16_t code) {
    carbonhost::TranslateKeyInput({action, code});
    Pump(dialog_);
  }
  void Tab(bool shifted) {
    if (shifted) Key(carbonhost::KeyAction::kDown, kKeyShift);
    Key(carbonhost::KeyAction::kDown, kKeyTab);
    Key(carbonhost::KeyAction::kUp, kKeyTab);
    if (shifted) Key(carbonhost::KeyAction::kUp, kKeyShift);
  }
  // The middle of the item on the screen.
  CGPoint Centre(int id) const {
    RECT rect{};
    GetWindowRect(Item(id), &rect);
    return CGPoint{(rect.left + rect.right) / 2.0f, (rect.top + rect.bottom) / 2.0f};
  }
  void Mouse(carbonhost::MouseAction action, CGPoint where) {
    carbonhost::TranslateMouseInput({action, where, CGPoint{0, 0}});
    Pump(dialog_);
  }
  void Click(int id) {
    Mouse(carbonhost::MouseAction::kDown, Centre(id));
    Mouse(carbonhost::MouseAction::kUp, Centre(id));
  }
  void Wait(std::chrono::milliseconds total) {
    for (auto passed = 0ms; passed < total; passed += 50ms) {
      clock_.Advance(50ms);
      Pump(dialog_);
    }
  }

  HMODULE demo_ = nullptr;
  HWND dialog_ = nullptr;
};

TEST_F(DemoDialogTest, TabAndShiftTabFollowTheTemplatesOrder) {
  SetFocus(Item(101));
  std::vector<int> forward, backward;
  for (int step = 0; step < 12; ++step) {
    Tab(false);
    forward.push_back(FocusedId());
  }
  for (int step = 0; step < 12; ++step) {
    Tab(true);
    backward.push_back(FocusedId());
  }
  EXPECT_EQ(forward, (std::vector<int>{102, 201, 301, 20000, 401, 402, 501, 503, 502, 1, 2, 101}));
  EXPECT_EQ(backward, (std::vector<int>{2, 1, 502, 503, 501, 402, 401, 20000, 301, 201, 102, 101}));
}

TEST_F(DemoDialogTest, ClicksAHeldPressAndHotButtonsGiveTheirNotifications) {
  Click(101);
  Click(102);
  Click(202);
  Click(1);
  Mouse(carbonhost::MouseAction::kDown, Centre(301));
  Wait(650ms);
  Mouse(carbonhost::MouseAction::kUp, Centre(301));
  const DWORD released = GetTickCount() - gScriptStart;
  EXPECT_EQ(gNotifications, (std::vector<Notification>{{101, BN_CLICKED, 0},
                                                       {102, BN_CLICKED, 0},
                                                       {202, BN_CLICKED, 0},
                                                       {1, BN_CLICKED, 0},
                                                       {301, kBtnRepeatNotification, 200},
                                                       {301, kBtnRepeatNotification, 400},
                                                       {301, kBtnRepeatNotification, 600},
                                                       {301, BN_CLICKED, released}}));
  EXPECT_EQ(released, 650u);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 101), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 202), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 201), BST_UNCHECKED);

  // The hot button holds the mouse: the first move off it reaches it and
  // ends its hot state; the next one reaches the button under the mouse.
  std::vector<int> hot;
  for (int id : {401, 402, 401}) {
    for (double nudge : {0.0, 1.0}) {
      CGPoint where = Centre(id);
      where.x += nudge;
      Mouse(carbonhost::MouseAction::kMoved, where);
      hot.push_back(GetDlgCtrlID(btnCurrentHotButton()));
    }
  }
  EXPECT_EQ(hot, (std::vector<int>{401, 401, 0, 402, 0, 401}));
}

TEST_F(DemoDialogTest, AThumbDragAndTheWheelMoveTheScrollBars) {
  const HWND horizontal = Item(702);
  const HWND vertical = Item(701);
  for (HWND bar : {horizontal, vertical}) {
    SCROLLINFO values{sizeof values, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 109, 10, 0, 0};
    SendMessageA(bar, SBM_SETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&values));
  }
  Pump(dialog_);
  gScrolls.clear();
  // The thumb starts right of the left arrow; dragged to the bar's middle.
  RECT bar{};
  GetWindowRect(horizontal, &bar);
  const CGFloat y = (bar.top + bar.bottom) / 2.0f;
  Mouse(carbonhost::MouseAction::kDown, CGPoint{static_cast<CGFloat>(bar.left + 18), y});
  Mouse(carbonhost::MouseAction::kMoved, CGPoint{static_cast<CGFloat>((bar.left + bar.right) / 2), y});
  Mouse(carbonhost::MouseAction::kUp, CGPoint{static_cast<CGFloat>((bar.left + bar.right) / 2), y});
  const int dragged = static_cast<int>(SendMessageA(horizontal, SBM_GETPOS, 0, 0));
  EXPECT_GT(dragged, 35);
  EXPECT_LT(dragged, 65);
  EXPECT_EQ(gScrolls, (std::vector<Scrolled>{{0, SB_THUMBPOSITION, dragged}, {702, SB_ENDSCROLL, dragged}}));

  // Two notches down the vertical bar.
  gScrolls.clear();
  const int lines = CCGetNumScrollLines();
  for (int notch = 0; notch < 2; ++notch) {
    SendMessageA(vertical, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<DWORD>(-120) << 16), 0);
  }
  Pump(dialog_);
  EXPECT_EQ(SendMessageA(vertical, SBM_GETPOS, 0, 0), 2 * lines);
  ASSERT_EQ(gScrolls.size(), static_cast<std::size_t>(2 * lines));
  EXPECT_EQ(gScrolls.back(), (Scrolled{701, SB_LINEDOWN, 2 * lines}));
}

// The items of the demo dialog.
constexpr int kDemoItems[] = {101, 102, 200, 201, 202, 203, 301, 20000, 401, 402, 501, 503, 502, 601, 603, 1, 2};

// Every child with a caption, and the title bar, in the window's picture:
// where text is drawn.
std::vector<RECT> TextBoxes(HWND dialog) {
  Rect structure{}, content{};
  GetWindowBounds(Wyndle::GetWindowRef(dialog), kWindowStructureRgn, &structure);
  GetWindowBounds(Wyndle::GetWindowRef(dialog), kWindowContentRgn, &content);
  std::vector<RECT> boxes = {{0, 0, structure.right - structure.left, content.top - structure.top}};
  for (int id : kDemoItems) {
    const HWND child = GetDlgItem(dialog, id);
    if (GetWindowTextLengthA(child) == 0) continue;
    RECT box{};
    GetWindowRect(child, &box);
    boxes.push_back({box.left - structure.left, box.top - structure.top, box.right - structure.left,
                     box.bottom - structure.top});
  }
  return boxes;
}

// The picture with the boxes painted over, as a new file.
std::string MaskedCopy(const std::string& picture, const std::vector<RECT>& boxes, const std::string& out) {
  std::string command = "convert '" + picture + "' -fill black";
  for (const RECT& box : boxes) {
    command += " -draw 'rectangle " + std::to_string(box.left) + "," + std::to_string(box.top) + " " +
               std::to_string(box.right - 1) + "," + std::to_string(box.bottom - 1) + "'";
  }
  command += " '" + out + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return out;
}

// The pixels of text may differ by this many in all (glyph edges).
constexpr long kTextPixelsAllowed = 24;

TEST_F(DemoDialogTest, TheScreenshotMatchesTheGoldenPicture) {
  const std::string shot = Path("demo.png");
  ASSERT_EQ(wshost::SaveWindowPng(Wyndle::GetWindowRef(dialog_), shot), 0);
  if (const char* out = std::getenv("QUORVIN_GOLDEN_OUT")) {
    std::filesystem::copy_file(shot, std::filesystem::path(out) / "demo.png",
                               std::filesystem::copy_options::overwrite_existing);
    return;
  }
  const std::vector<RECT> boxes = TextBoxes(dialog_);
  const std::string golden = QUORVIN_DEMO_GOLDEN;
  EXPECT_EQ(d3dtest::DifferingPixels(MaskedCopy(golden, boxes, Path("golden-masked.png")),
                                     MaskedCopy(shot, boxes, Path("shot-masked.png"))),
            0)
      << "outside the text boxes";
  const long inText = d3dtest::DifferingPixels(golden, shot);
  EXPECT_GE(inText, 0);
  EXPECT_LE(inText, kTextPixelsAllowed);
}

}  // namespace
