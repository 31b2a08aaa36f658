// The colour picker driven as a user drives it, on the window system's own
// screen: a basic colour clicked, a slider dragged, OK, Return, Cancel and
// Escape; where it stands and what it leaves alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "ColorPicker.h"
#include "Controls.h"
#include "Displays.h"
#include "window_test_support.h"

namespace {

using carbonhost::KeyAction;
using carbonhost::MouseAction;

constexpr std::uint16_t kKeyReturn = 36, kKeyEscape = 53;

class ColorPickerTest : public wstest::WindowSystemTest {
 protected:
  // A missing control only records a failure carrying its id, and the null view still goes back to
  // the caller, since EXPECT does not end the test.
  static ControlRef Find(WindowRef dialog, std::int32_t id) {
    HIViewRef view = nullptr;
    EXPECT_EQ(HIViewFindByID(HIViewGetRoot(dialog), ControlID{kColorPickerSignature, id}, &view), noErr) << id;
    return view;
  }
  // Control bounds are relative to the window's content area, while mouse input is global, so the
  // content area's global origin is added to each edge.
  static Rect OnScreen(WindowRef dialog, std::int32_t id) {
    Rect bounds{}, content{};
    GetControlBounds(Find(dialog, id), &bounds);
    GetWindowBounds(dialog, kWindowContentRgn, &content);
    return Rect{static_cast<short>(bounds.top + content.top), static_cast<short>(bounds.left + content.left),
                static_cast<short>(bounds.bottom + content.top), static_cast<short>(bounds.right + content.left)};
  }
  static void ClickControl(WindowRef dialog, std::int32_t id) {
    const Rect bounds = OnScreen(dialog, id);
    Click((bounds.left + bounds.right) / 2.0f, (bounds.top + bounds.bottom) / 2.0f);
  }
  // Down and up are both sent, so that no key is still held when the next case starts.
  static void Key(std::uint16_t code) {
    carbonhost::TranslateKeyInput({KeyAction::kDown, code});
    carbonhost::TranslateKeyInput({KeyAction::kUp, code});
  }
  // Runs GetColor; the script acts inside its modal loop, which is ended
  // after the script in any case so that a picker that stays fails the test.
  Boolean Pick(const std::function<void(WindowRef)>& script, Point where, ConstStr255Param prompt,
               const RGBColor& given, RGBColor* chosen) {
    // Lives on Pick's stack and is handed to the timer as a raw pointer. That holds because
    // GetColor returns only after its modal loop, and the timer is removed before Pick ends.
    struct Run {
      const std::function<void(WindowRef)>* script;
      WindowRef dialog = nullptr;
      static void Fire(EventLoopTimerRef, void* data) {
        auto* run = static_cast<Run*>(data);
        // The timer fires inside GetColor's modal loop, when the picker is the front window; this
        // is the only way the script gets hold of it.
        run->dialog = FrontWindow();
        (*run->script)(run->dialog);
        // Input the script has left queued must reach the picker before the check below; otherwise
        // the loop would be ended ahead of the script's own OK or Cancel.
        DispatchAll();
        if (IsValidWindowPtr(run->dialog)) QuitAppModalLoopForWindow(run->dialog);
      }
    } run{&script};
    EventLoopTimerRef timer = nullptr;
    // An interval of 0 makes the timer fire once, and a delay of 0 makes it due as soon as an
    // event loop runs. It has to be installed first, because GetColor blocks.
    InstallEventLoopTimer(GetCurrentEventLoop(), 0, 0, &Run::Fire, &run, &timer);
    const Boolean accepted = GetColor(where, prompt, &given, chosen);
    RemoveEventLoopTimer(timer);
    EXPECT_FALSE(IsValidWindowPtr(run.dialog)) << "the picker stays after the call";
    return accepted;
  }
};

// Each channel is one byte repeated (0x11, 0x80, 0xFF), so reducing it to 8 bits and widening it
// again, 0x80 x 0x101 = 0x8080, loses nothing and exact comparison works.
constexpr RGBColor kGiven{0x1111, 0x8080, 0xFFFF};
constexpr Point kCentred{0, 0};

TEST_F(ColorPickerTest, AcceptingAnswersTheChosenColourAndCancellingLeavesIt) {
  const struct {
    const char* name;
    std::function<void(WindowRef)> script;
    bool accepted;
    RGBColor expected;
  } cases[] = {
      {"OK at once gives the given colour back in 8-bit steps", [](WindowRef d) { ClickControl(d, kColorPickerOKButton); },
       true, RGBColor{0x1111, 0x8080, 0xFFFF}},
      {"a basic colour, then Return",
       [](WindowRef d) {
         const Rect swatches = OnScreen(d, kColorPickerSwatches);
         // Swatches are 21 pixels apart, so index 5 starts 105 pixels in; the extra 10 lands near
         // the middle of the cell, in the first row.
         Click(swatches.left + 5 * 21 + 10.0f, swatches.top + 10.0f);  // the sixth: red
         DispatchAll();
         // Shows that the swatch click has already moved the sliders before Return accepts the
         // colour.
         EXPECT_EQ(GetControl32BitValue(Find(d, kColorPickerRedSlider)), 255);
         Key(kKeyReturn);
       },
       true, RGBColor{0xFFFF, 0, 0}},
      {"the red slider dragged to its left end, then OK",
       [](WindowRef d) {
         const Rect slider = OnScreen(d, kColorPickerRedSlider);
         const float y = (slider.top + slider.bottom) / 2.0f;
         // The drag must start on the thumb. The track is taken as inset 5 pixels at both ends,
         // and the given red is 0x11 = 17 of 255: on a slider 265 wide the thumb is at 5 + 17 x
         // 255 / 255 = 22 pixels.
         Mouse(MouseAction::kDown, slider.left + 5.0f + 0x11 * (slider.right - slider.left - 10) / 255.0f, y);
         // 40 pixels past the left end, so the value has to stop at 0, while green and blue keep
         // what was given.
         Mouse(MouseAction::kMoved, slider.left - 40.0f, y);
         Mouse(MouseAction::kUp, slider.left - 40.0f, y);
         DispatchAll();
         ClickControl(d, kColorPickerOKButton);
       },
       true, RGBColor{0, 0x8080, 0xFFFF}},
      {"a basic colour, then Cancel",
       [](WindowRef d) {
         const Rect swatches = OnScreen(d, kColorPickerSwatches);
         // A colour is picked first, to show that Cancel drops a changed choice as well as an
         // unchanged one.
         Click(swatches.left + 10.0f, swatches.top + 10.0f);
         ClickControl(d, kColorPickerCancelButton);
       },
       false, RGBColor{1, 2, 3}},
      {"Escape", [](WindowRef) { Key(kKeyEscape); }, false, RGBColor{1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A value that no accepting case expects, so a cancelled call that wrote to its output would
    // show.
    RGBColor chosen{1, 2, 3};
    EXPECT_EQ(Pick(c.script, kCentred, nullptr, kGiven, &chosen), c.accepted);
    EXPECT_EQ(chosen.red, c.expected.red);
    EXPECT_EQ(chosen.green, c.expected.green);
    EXPECT_EQ(chosen.blue, c.expected.blue);
  }
}

TEST_F(ColorPickerTest, ItStandsCentredOrWhereAskedAndShowsItsPrompt) {
  // A Pascal string: the first byte, 0x0c, is the length of the 12 characters after it.
  const unsigned char prompt[] = "\x0c" "Top colour :";
  Rect centred{}, placed{};
  RGBColor chosen{};
  Pick([&](WindowRef d) {
         GetWindowBounds(d, kWindowStructureRgn, &centred);
         // The prompt is a static text above the basic colours.
         EXPECT_GT(OnScreen(d, kColorPickerSwatches).top - centred.top, 40);
         Key(kKeyEscape);
       },
       kCentred, prompt, kGiven, &chosen);
  Rect screen{};
  GetAvailableWindowPositioningBounds(GetMainDevice(), &screen);
  // Left plus right is twice the centre, so a difference of 2 allows the centre to be one pixel
  // off, as rounding an odd width needs. Only the horizontal position is checked.
  EXPECT_LE(std::abs((centred.left + centred.right) - (screen.left + screen.right)), 2);
  Pick([&](WindowRef d) {
         GetWindowBounds(d, kWindowStructureRgn, &placed);
         Key(kKeyEscape);
       },
       Point{100, 60}, nullptr, kGiven, &chosen);
  // Point holds the vertical coordinate first: {100, 60} means top 100 and left 60, measured on
  // the window's structure, frame included.
  EXPECT_EQ(placed.left, 60);
  EXPECT_EQ(placed.top, 100);
}

// No timer is installed here, so GetColor has to answer before it enters a modal loop, which
// nothing would end.
TEST_F(ColorPickerTest, MissingColoursAnswerFalse) {
  RGBColor colour{};
  EXPECT_FALSE(GetColor(kCentred, nullptr, nullptr, &colour));
  EXPECT_FALSE(GetColor(kCentred, nullptr, &colour, nullptr));
}

}  // namespace
