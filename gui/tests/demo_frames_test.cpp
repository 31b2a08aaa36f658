// The demo's skinned frames inside an application window: the rewritten
// demo dialog shown as a child dialog in "cguiDialogClass" with its skinned
// dialog frame, and a frame window with an in-frame menu bar beside it.
// The application window holds the status bar (status bars belong to
// top-level frames). Checked: the dialog's class and frame record, the
// frame pixels against the skin's images, the close button ending the
// dialog, a menu-bar choice reaching the frame, and the whole picture
// against its golden copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Displays.h"
#include "HostInput.h"
#include "MacWindows.h"
#include "Menus.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinWindows.h"
#include "WindowSystem.h"
#include "cmenu.h"
#include "cw_skin.h"
#include "cwframe.h"
#include "demo_frames_support.h"
#include "dialog_template.h"
#include "dib_display.h"
#include "golden_frames.h"
#include "heard_messages.h"
#include "menu_bar.h"
#include "skinned_controls_test_support.h"
#include "status_bar.h"

namespace {

constexpr UINT kNewGame = 4001;
constexpr UINT kFrameRecordMessage = 0x8403;
constexpr UINT kSbSetText = 0x0401, kSbGetText = 0x0402, kSbSetParts = 0x0404;
constexpr UINT kWmNcActivate = 0x0086;
// Indexes into the skin's frame styles and a style's caption buttons.
constexpr int kDialogStyle = 2, kCloseButton = 3, kTopLeftCorner = 0;
// A child window is never the active window, so a full frame paint shows
// the inactive images; caption buttons show their normal image.
constexpr int kInactive = 1, kNormal = 0;

std::vector<Heard> gHeard;

// The application window: hears what frames report to it.
LRESULT CALLBACK ApplicationProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kFrameNotification) gHeard.push_back({window, message, wParam, lParam});
  return cwDefWindowProc(window, message, wParam, lParam);
}

// The frame window: hears its commands.
LRESULT CALLBACK FrameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) gHeard.push_back({window, message, wParam, lParam});
  return cwDefWindowProc(window, message, wParam, lParam);
}

// The demo dialog: hears its system commands and its cancel command, which
// ends it; everything else goes to the default dialog handling.
INT_PTR CALLBACK DemoProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SYSCOMMAND) gHeard.push_back({dialog, message, wParam, lParam});
  if (message == WM_COMMAND && (wParam & 0xFFFF) == IDCANCEL) {
    gHeard.push_back({dialog, message, wParam & 0xFFFF, 0});
    DestroyWindow(dialog);
    return TRUE;
  }
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

class DemoFramesTest : public guitest::SkinnedControlsTest {
 protected:
  void SetUp() override {
    SkinnedControlsTest::SetUp();
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 1024)}});
    wshost::RouteInputToWindows(true);
    std::filesystem::copy_file(QUORVIN_DEMO_REWRITTEN_MODULE, Path("GUIDemoRewritten.dll"));
    frames_.Make(module_, instance_, "GUIDemoRewritten.dll", ApplicationProcedure, FrameProcedure, DemoProcedure);
    application_ = frames_.application;
    dialog_ = frames_.dialog;
    frame_ = frames_.frame;
    Pump();
    gHeard.clear();
  }
  void TearDown() override {
    carbonhost::SetMenuCreationFails(false);
    frames_.Destroy();
    wshost::RouteInputToWindows(false);
    carbonhost::ResetInputState();
    SkinnedControlsTest::TearDown();
  }

  static tag_CWDATA* DataOf(HWND window) { return cwFrameData(window); }
  // The screen point of a spot's centre (window coordinates).
  static CGPoint Centre(HWND window, const RECT& spot) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return CGPoint{static_cast<CGFloat>(rect.left + (spot.left + spot.right) / 2) + 0.5f,
                   static_cast<CGFloat>(rect.top + (spot.top + spot.bottom) / 2) + 0.5f};
  }
  void Click(CGPoint where) {
    using carbonhost::MouseAction;
    for (auto action : {MouseAction::kMoved, MouseAction::kDown, MouseAction::kUp}) {
      carbonhost::TranslateMouseInput({action, where, CGPoint{0, 0}});
      Pump();
    }
  }
  // How many pixels of the window's spot differ from the image drawn the
  // same way into a memory picture, the spot's left edge at the image's
  // column `from`.
  static int PixelsUnlikeTheImage(HWND window, const RECT& spot, BITMAPINFOHEADER* image, int from = 0) {
    if (image == nullptr) return -1;
    const int width = std::min<int>(spot.right - spot.left, image->biWidth - from);
    const int height = std::min<int>(spot.bottom - spot.top, image->biHeight);
    const HDC shown = GetWindowDC(window);
    const HDC memory = CreateCompatibleDC(shown);
    const HBITMAP picture = CreateCompatibleBitmap(shown, image->biWidth, image->biHeight);
    const HGDIOBJ previous = SelectObject(memory, picture);
    dibDisplay(memory, 0, 0, image->biWidth, image->biHeight, 0, 0, image);
    int differing = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const COLORREF expected = Wyndle::GetPixel(memory, from + x, y);
        differing += Wyndle::GetPixel(shown, spot.left + x, spot.top + y) != expected ? 1 : 0;
      }
    }
    SelectObject(memory, previous);
    DeleteObject(picture);
    DeleteDC(memory);
    ReleaseDC(window, shown);
    return width > 0 && height > 0 ? differing : -1;
  }

  guitest::DemoFrames frames_;
  HWND application_ = nullptr;
  HWND dialog_ = nullptr;
  HWND frame_ = nullptr;
};

TEST_F(DemoFramesTest, TheDemoDialogRunsInTheSkinnedDialogClass) {
  char name[64] = {};
  GetClassNameA(dialog_, name, sizeof name);
  EXPECT_STREQ(name, kCwDialogClassName);
  EXPECT_EQ(GetParent(dialog_), application_);
  tag_CWDATA* data = DataOf(dialog_);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(reinterpret_cast<tag_CWDATA*>(SendMessageA(dialog_, kFrameRecordMessage, 0, 0)), data);
  EXPECT_EQ(data->frameKind, kCwKindDialog);
  EXPECT_NE(data->flags & kCwFrameCaption, 0U);
  EXPECT_NE(data->flags & kCwFrameClose, 0U);
  // The items sit in the client area under the caption.
  RECT dialogRect{}, okRect{};
  GetWindowRect(dialog_, &dialogRect);
  GetWindowRect(GetDlgItem(dialog_, IDOK), &okRect);
  EXPECT_GE(okRect.top - dialogRect.top, data->hotSpots[kHitCaption].rect.bottom);
}

TEST_F(DemoFramesTest, TheDialogFrameIsPaintedFromTheSkinsDialogStyle) {
  tag_CWDATA* data = DataOf(dialog_);
  ASSERT_NE(data, nullptr);
  const tag_CWPAINTDATA& style = cwInstData()->styles[kDialogStyle];
  const auto& spots = data->hotSpots;
  EXPECT_EQ(spots[kHitClose].image[kNormal], style.buttons[kCloseButton][kNormal]);
  EXPECT_EQ(PixelsUnlikeTheImage(dialog_, spots[kHitClose].rect, style.buttons[kCloseButton][kNormal]), 0) << "close";
  EXPECT_EQ(PixelsUnlikeTheImage(dialog_, spots[kHitTopLeft].rect, style.corners[kTopLeftCorner][kInactive]), 0)
      << "top-left corner";
  EXPECT_EQ(PixelsUnlikeTheImage(dialog_, spots[kHitLeft].rect, spots[kHitLeft].image[kInactive]), 0) << "left border";
  // The caption between the title and the close button.
  RECT captionEnd = spots[kHitCaption].rect;
  captionEnd.right = spots[kHitClose].rect.left;
  captionEnd.left = captionEnd.right - 24;
  const int from = static_cast<int>(captionEnd.left - spots[kHitCaption].rect.left);
  EXPECT_EQ(PixelsUnlikeTheImage(dialog_, captionEnd, spots[kHitCaption].image[kInactive], from), 0) << "caption";
}

// A click on the skinned close button sends the dialog SC_CLOSE and tells
// the application window; the default handling turns it into the cancel
// command, which ends the dialog.
TEST_F(DemoFramesTest, TheCloseButtonEndsTheDialog) {
  const RECT close = DataOf(dialog_)->hotSpots[kHitClose].rect;
  const HWND dialog = dialog_;
  Click(Centre(dialog, close));
  Pump();
  ASSERT_GE(gHeard.size(), 3U);
  EXPECT_EQ(gHeard[0], (Heard{application_, kFrameNotification, kCwFrameClosing, reinterpret_cast<LPARAM>(dialog)}));
  EXPECT_EQ(gHeard[1].window, dialog);
  EXPECT_EQ(gHeard[1].message, static_cast<UINT>(WM_SYSCOMMAND));
  EXPECT_EQ(gHeard[1].wParam, kScClose);
  EXPECT_EQ(gHeard[2], (Heard{dialog, WM_COMMAND, IDCANCEL, 0}));
  EXPECT_FALSE(IsWindow(dialog));
}

// A click on a menu-bar item opens its menu (the skinned popup); the item
// chosen in it reaches the frame as WM_COMMAND.
TEST_F(DemoFramesTest, AMenuBarChoiceReachesTheFrame) {
  carbonhost::SetMenuCreationFails(true);
  _MENUBAR* bar = DataOf(frame_)->menuBar;
  ASSERT_NE(bar, nullptr);
  EXPECT_NE(DataOf(frame_)->systemMenu, nullptr) << "the system-menu button brings its menu";
  const CWMENURECT& item = bar->menu->items[0].rect;
  const RECT spot{bar->bar.left + item.left, bar->bar.top + item.top, bar->bar.left + item.right,
                  bar->bar.top + item.bottom};
  Click(Centre(frame_, spot));
  ASSERT_EQ(bar->menu->hotItem, 0);
  ASSERT_NE(bar->openPopup, nullptr);
  SendMessageA(bar->openPopup, WM_KEYDOWN, 'N', 0);  // &Nouvelle
  Pump();
  std::vector<Heard> commands;
  for (const Heard& heard : gHeard) {
    if (heard.window == frame_) commands.push_back(heard);
  }
  EXPECT_EQ(commands, (std::vector<Heard>{{frame_, WM_COMMAND, kNewGame, 0}}));
}

TEST_F(DemoFramesTest, TheApplicationWindowKeepsTwoStatusParts) {
  const tag_STATUSBAR* status = DataOf(application_)->statusBar;
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(DataOf(frame_)->statusBar, nullptr) << "a child frame has none";
  const int edges[2] = {300, -1};
  EXPECT_EQ(SendMessageA(application_, kSbSetParts, 2, reinterpret_cast<LPARAM>(edges)), 1);
  EXPECT_NE(SendMessageA(application_, kSbSetText, 0, reinterpret_cast<LPARAM>("Prêt")), 0);
  EXPECT_NE(SendMessageA(application_, kSbSetText, 1, reinterpret_cast<LPARAM>("Les blancs jouent")), 0);
  char text[kStatusTextSize] = {};
  EXPECT_NE(SendMessageA(application_, kSbGetText, 0, reinterpret_cast<LPARAM>(text)), 0);
  EXPECT_STREQ(text, "Prêt");
  EXPECT_NE(SendMessageA(application_, kSbGetText, 1, reinterpret_cast<LPARAM>(text)), 0);
  EXPECT_STREQ(text, "Les blancs jouent");
  EXPECT_EQ(status->count, 2U);
}

// The pixels of text may differ by this many in all (glyph edges of the
// dialog's items, its title and the menu bar).
constexpr long kTextPixelsAllowed = 48;

// The dialog shown active, the frame window inactive.
TEST_F(DemoFramesTest, TheApplicationWindowMatchesItsGoldenPicture) {
  SendMessageA(dialog_, kWmNcActivate, TRUE, 0);
  const std::string shot = Path("demo_frames.png");
  ASSERT_EQ(wshost::SaveWindowPng(Wyndle::GetWindowRef(application_), shot), 0);
  if (const char* out = std::getenv("QUORVIN_GOLDEN_OUT")) {
    std::filesystem::copy_file(shot, std::filesystem::path(out) / "demo_frames.png",
                               std::filesystem::copy_options::overwrite_existing);
    return;
  }
  const long differing = d3dtest::DifferingPixels(QUORVIN_DEMO_FRAMES_GOLDEN, shot);
  EXPECT_GE(differing, 0);
  EXPECT_LE(differing, kTextPixelsAllowed);
}

}  // namespace
