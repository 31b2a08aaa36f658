// The colour picker of the dialogs on the real X display, driven by the X
// server's test extension as a user drives it: the game's colour shown in
// it, a basic colour clicked, a slider dragged, OK or Cancel; the colour
// that comes back; and its picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "ColorPicker.h"
#include "CarbonEvents.h"
#include "Controls.h"
#include "HIView.h"
#include "MacWindows.h"
#include "dialog_utilities.h"
#include "golden_frames.h"
#include "display_suites.h"

namespace {

// Where the picker's control stands on the screen.
RECT ControlOnScreen(WindowRef picker, std::int32_t id) {
  HIViewRef view = nullptr;
  HIViewFindByID(HIViewGetRoot(picker), ControlID{kColorPickerSignature, id}, &view);
  Rect bounds{}, content{};
  GetControlBounds(view, &bounds);
  GetWindowBounds(picker, kWindowContentRgn, &content);
  return RECT{bounds.left + content.left, bounds.top + content.top, bounds.right + content.left,
              bounds.bottom + content.top};
}

// The picker in front, or null.
WindowRef ShownPicker() {
  WindowRef front = FrontWindow();
  HIViewRef view = nullptr;
  if (front == nullptr || HIViewFindByID(HIViewGetRoot(front), ControlID{kColorPickerSignature, kColorPickerOKButton},
                                         &view) != noErr) {
    return nullptr;
  }
  return front;
}

std::int32_t ValueOf(WindowRef picker, std::int32_t id) {
  HIViewRef view = nullptr;
  HIViewFindByID(HIViewGetRoot(picker), ControlID{kColorPickerSignature, id}, &view);
  return GetControl32BitValue(view);
}

class ColorSelectTest : public DialogUtilitiesTest {
 protected:
  void TearDown() override {
    if (timer_ != nullptr) RemoveEventLoopTimer(timer_);
    DialogUtilitiesTest::TearDown();
  }
  // Runs `step` from inside the picker's own loop (the window system's
  // modal loop, which hears no Win32 timers) every few milliseconds until
  // it answers true.
  void InsideThePicker(std::function<bool()> step) {
    step_ = std::move(step);
    if (timer_ == nullptr) {
      InstallEventLoopTimer(GetCurrentEventLoop(), kEventDurationMillisecond * 20, kEventDurationMillisecond * 20,
                            &RunStep, this, &timer_);
    }
  }
  void ClickAt(const RECT& rect) { x_.Click((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2); }

 private:
  static void RunStep(EventLoopTimerRef, void* self) {
    auto* test = static_cast<ColorSelectTest*>(self);
    if (test->step_ && test->step_()) test->step_ = nullptr;
  }
  std::function<bool()> step_;
  EventLoopTimerRef timer_ = nullptr;
};

TEST_F(ColorSelectTest, TheUserPicksAColourOrCancels) {
  // The game's colour comes in: the sliders show its components.
  std::int32_t shown[3] = {};
  InsideThePicker([&] {
    const WindowRef picker = ShownPicker();
    if (picker == nullptr) return false;
    shown[0] = ValueOf(picker, kColorPickerRedSlider);
    shown[1] = ValueOf(picker, kColorPickerGreenSlider);
    shown[2] = ValueOf(picker, kColorPickerBlueSlider);
    ClickAt(ControlOnScreen(picker, kColorPickerOKButton));
    return true;
  });
  unsigned colour = 0x00336699;
  EXPECT_NE(colorSelect(appWindow_, &colour), 0);
  EXPECT_EQ(shown[0], 0x33);
  EXPECT_EQ(shown[1], 0x66);
  EXPECT_EQ(shown[2], 0x99);
  EXPECT_EQ(colour, 0xFF336699u) << "the same colour, marked as picked";

  // A basic colour (the sixth, red), then the blue slider dragged to its
  // right end: red and blue make magenta.
  InsideThePicker([&] {
    const WindowRef picker = ShownPicker();
    if (picker == nullptr) return false;
    const RECT swatches = ControlOnScreen(picker, kColorPickerSwatches);
    x_.Click(swatches.left + 5 * 21 + 10, swatches.top + 10);
    const RECT blue = ControlOnScreen(picker, kColorPickerBlueSlider);
    const int y = (blue.top + blue.bottom) / 2;
    x_.MoveTo(blue.left + 5, y);
    x_.Button(true);
    x_.MoveTo((blue.left + blue.right) / 2, y);
    x_.MoveTo(blue.right + 40, y);
    x_.Button(false);
    ClickAt(ControlOnScreen(picker, kColorPickerOKButton));
    return true;
  });
  colour = 0x00336699;
  EXPECT_NE(colorSelect(appWindow_, &colour), 0);
  EXPECT_EQ(colour, 0xFFFF00FFu);

  // Cancel leaves the colour as it was, whatever was chosen meanwhile.
  InsideThePicker([&] {
    const WindowRef picker = ShownPicker();
    if (picker == nullptr) return false;
    const RECT swatches = ControlOnScreen(picker, kColorPickerSwatches);
    x_.Click(swatches.left + 10, swatches.top + 10);
    ClickAt(ControlOnScreen(picker, kColorPickerCancelButton));
    return true;
  });
  colour = 0x00336699;
  EXPECT_EQ(colorSelect(appWindow_, &colour), 0);
  EXPECT_EQ(colour, 0x00336699u);
  EXPECT_EQ(colorSelect(appWindow_, nullptr), 0);
}

TEST_F(ColorSelectTest, ThePickerStandsInTheMiddleOfTheScreenAndLooksFinished) {
  RECT placed{};
  const std::filesystem::path shot = app_->Root() / "color_picker.png";
  bool saved = false;
  InsideThePicker([&] {
    const WindowRef picker = ShownPicker();
    if (picker == nullptr) return false;
    Rect bounds{};
    GetWindowBounds(picker, kWindowStructureRgn, &bounds);
    placed = RECT{bounds.left, bounds.top, bounds.right, bounds.bottom};
    x_.Sync();
    saved = x_.SavePng(shot.string(), placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top);
    x_.Key("Escape");
    return true;
  });
  unsigned colour = 0x00C08040;
  EXPECT_EQ(colorSelect(appWindow_, &colour), 0) << "Escape cancels";
  const RECT screen{0, 0, xGetSystemMetrics(SM_CXSCREEN), xGetSystemMetrics(SM_CYSCREEN)};
  EXPECT_LE(std::abs((placed.left + placed.right) - (screen.left + screen.right)), 2);
  EXPECT_GT(placed.right - placed.left, 300);
  ASSERT_TRUE(saved);
  if (const char* out = std::getenv("QUORVIN_GOLDEN_OUT")) {
    std::filesystem::copy_file(shot, std::filesystem::path(out) / "color_picker.png",
                               std::filesystem::copy_options::overwrite_existing);
    return;
  }
  const long differing = d3dtest::DifferingPixels(std::filesystem::path(QUORVIN_MESSAGE_BOX_GOLDEN) / "color_picker.png", shot);
  EXPECT_GE(differing, 0);
  EXPECT_LE(differing, (placed.right - placed.left) * (placed.bottom - placed.top) / 200) << "its golden picture";
}

}  // namespace
