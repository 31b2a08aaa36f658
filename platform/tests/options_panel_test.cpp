// Option panels and the display picker: the panel protocol, control hits
// reaching the panel, and the picker's geometry, drawing, clicks and Tab.
#include <vector>

#include "CDisplayPicker.h"
#include "COptionsPanel.h"
#include "CSimpleControls.h"
#include "CGDirectDisplay.h"
#include "CTabsControl.h"
#include "Controls.h"
#include "controls_test_support.h"

namespace {

using carbonhost::KeyAction;

using PanelTest = wstest::ControlWindowTest;

// Counts loads and keeps the control and value of every CopyFromControls call, so a test can
// compare the whole sequence of hits in order.
class RecordingPanel : public COptionsPanel {
 public:
  using COptionsPanel::COptionsPanel;
  void LoadSettings() override { ++loads; }
  void CopyFromControls(CControl* control, UInt32 value) override { copies.push_back({control, value}); }
  struct Copy {
    CControl* control;
    UInt32 value;
    bool operator==(const Copy&) const = default;
  };
  int loads = 0;
  std::vector<Copy> copies;
};

// A panel that overrides nothing answers false to SaveSettings, HaveChanged and AreDefault.
// RecordingPanel does not override RevertSettings, yet its load count goes from 0 to 1: the base
// class reverts by calling the virtual LoadSettings.
TEST_F(PanelTest, BasePanelDoesNothingAndShowsItsTitle) {
  auto* panel = new COptionsPanel(window_, CRect(0, 0, 300, 200), CString("General"));
  panel->LoadSettings();
  EXPECT_FALSE(panel->SaveSettings());
  EXPECT_FALSE(panel->HaveChanged());
  EXPECT_FALSE(panel->AreDefault());
  EXPECT_EQ(std::string(panel->GetTextValue().GetNarrow(kCFStringEncodingUTF8)), "General");
  auto* recording = new RecordingPanel(window_, CRect(0, 0, 300, 200), CString("Other"));
  recording->RevertSettings();
  EXPECT_EQ(recording->loads, 1);
}

// The box starts unchecked, so the two clicks at (15, 20) give the values 1 and then 0. The
// window's recorder sees both hits as well: the panel calls CopyFromControls but lets the hit
// travel on to the window.
TEST_F(PanelTest, HitsInsideThePanelReachCopyFromControlsAndTheWindow) {
  auto* panel = new RecordingPanel(window_, CRect(0, 0, 300, 200), CString("General"));
  auto* box = new CCheckBox(window_, CRect(10, 10, 200, 30), CString("Sound"), false, true);
  panel->AddSubControl(box);
  wstest::Recorder windowHits(GetWindowEventTarget(window_), {{kEventClassControl, kEventControlHit}});
  ClickAt(15, 20);
  ClickAt(15, 20);
  ClickAt(250, 150);  // the panel itself: no control there
  const std::vector<RecordingPanel::Copy> expected{{box, 1}, {box, 0}};
  EXPECT_EQ(panel->copies, expected);
  EXPECT_EQ(windowHits.seen.size(), 2u);
}

// Once the panel's view is gone, its tab must not keep a pointer to it: the lookup gives null,
// selecting the tab gives 0, and a click or redraw in its old place still works. `panel` must not
// be used after the disposal.
TEST_F(PanelTest, PanelRemovedWhileShown) {
  auto* tabs = new CTabsControl(window_, CRect(0, 0, 400, 300), 0, 0, 0, nullptr);
  auto* panel = new RecordingPanel(window_, CRect(10, 30, 390, 290), CString("One"));
  tabs->AddTab(panel->GetTextValue(), panel, 0);
  tabs->SelectTab(1);
  wshost::UpdateNow();
  DisposeControl(panel->GetControlRef());  // the wrapper goes with its view
  EXPECT_EQ(tabs->GetSubControl(1), nullptr);
  EXPECT_EQ(tabs->SelectTab(1), 0);
  ClickAt(100, 100);
  HIViewSetNeedsDisplay(tabs->GetControlRef(), true);
  EXPECT_EQ(wshost::UpdateNow(), 1);
}

class DisplayPickerTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // Two equal displays that touch at x = 1024, together a desktop of 2048 x 768; the rectangles
    // and click points in the tests follow from it.
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1024, 768)}, {2, CGRectMake(1024, 0, 1024, 768)}});
    displayhost::ClearRequests();
  }
  static bool AcceptAll(CDisplayRef, UInt32, void*) { return true; }
  static bool RejectAll(CDisplayRef, UInt32, void*) { return false; }
  CDisplayPicker* NewPicker(CDisplayPicker::Validator validator) {
    return new CDisplayPicker(window_, CRect(0, 0, 400, 300), CString("Display"), CString("Choose a display"),
                              validator, nullptr);
  }
  // Shift goes down before Tab and up after it, so it is held while Tab is translated. DispatchAll
  // then delivers the events, so the selection can be checked on return.
  void Tab(bool shift) {
    if (shift) carbonhost::TranslateKeyInput({KeyAction::kDown, kShift});
    carbonhost::TranslateKeyInput({KeyAction::kDown, kTab});
    carbonhost::TranslateKeyInput({KeyAction::kUp, kTab});
    if (shift) carbonhost::TranslateKeyInput({KeyAction::kUp, kShift});
    DispatchAll();
  }
  static constexpr std::uint16_t kTab = 48, kShift = 56;
};

// The 2048 x 768 desktop is scaled to the area's width of 340, which makes it 340 x 127.5, cut to
// 127. The area is 176 high, so (176 - 127) / 2 leaves 24 pixels above: 94 + 24 = 118. Each
// display gets half the width, 170.
TEST_F(DisplayPickerTest, TwoDisplaysSideBySideFitTheArea) {
  CDisplayPicker* picker = NewPicker(&AcceptAll);
  ASSERT_EQ(picker->GetRectList().size(), 2u);
  const Rect first = picker->GetRectList()[0].rect, second = picker->GetRectList()[1].rect;
  // Area 30..370 by 94..270; the 340 x 127 target 24 pixels below its top.
  EXPECT_EQ(first, (Rect{118, 30, 245, 200}));
  EXPECT_EQ(second, (Rect{118, 200, 245, 370}));
}

// The click at x 300, y 180 falls in the second display's rectangle. Point takes the vertical
// value first, so Point{180, 300} is the same spot; hitting the display already chosen returns 0
// and sends no further requests.
TEST_F(DisplayPickerTest, ClickChoosesAnotherDisplayAndAppliesIt) {
  CDisplayPicker* picker = NewPicker(&AcceptAll);
  picker->LoadSettings();
  picker->CopyToControls();
  EXPECT_EQ(picker->GetSelectedIndex(), 0);
  ClickAt(300, 180);
  EXPECT_EQ(picker->GetSelectedIndex(), 1);
  EXPECT_EQ(picker->GetCurrentDevice(), picker->GetDisplayList()[1].display);
  EXPECT_TRUE(picker->HaveChanged());
  EXPECT_FALSE(picker->AreDefault());
  const size_t applied = displayhost::GetRequests().transfers.size();
  EXPECT_GT(applied, 0u);
  EXPECT_EQ(picker->HandleControlUserPaneHitTest(Point{180, 300}), 0);  // already chosen
  EXPECT_EQ(displayhost::GetRequests().transfers.size(), applied);
  picker->DefaultSettings();
  EXPECT_TRUE(picker->AreDefault());
}

// With two displays, Tab goes from 0 to 1 and then past the end back to 0; Shift-Tab from 0 goes
// below the start to 1. Another key returns 0, so it is left unhandled.
TEST_F(DisplayPickerTest, TabWrapsBothWays) {
  CDisplayPicker* picker = NewPicker(&AcceptAll);
  SetKeyboardFocus(window_, picker->GetControlRef(), 1);
  Tab(false);
  EXPECT_EQ(picker->GetSelectedIndex(), 1);
  Tab(false);
  EXPECT_EQ(picker->GetSelectedIndex(), 0);
  Tab(true);
  EXPECT_EQ(picker->GetSelectedIndex(), 1);
  EXPECT_EQ(picker->HandleControlUserPaneKeyDown(0, 'a', 0), 0);
}

// A null validator admits no display, just like one that rejects them. The selected index is still
// 0 with both lists empty, so check the list before using it as an index. Tab is still consumed
// and returns 1.
TEST_F(DisplayPickerTest, RejectedDisplaysLeaveNothingToChoose) {
  // The null is spelled as a Validator because the braced list needs one element type; a bare
  // nullptr would not match &RejectAll.
  for (CDisplayPicker::Validator validator : {CDisplayPicker::Validator{nullptr}, &RejectAll}) {
    CDisplayPicker* picker = NewPicker(validator);
    EXPECT_TRUE(picker->GetDisplayList().empty());
    EXPECT_TRUE(picker->GetRectList().empty());
    EXPECT_EQ(picker->HandleControlUserPaneHitTest(Point{180, 100}), 0);
    EXPECT_EQ(picker->HandleControlUserPaneKeyDown(48, 9, 0), 1);
    EXPECT_EQ(picker->GetSelectedIndex(), 0);
    EXPECT_EQ(wshost::UpdateNow(), 1);
    DisposeControl(picker->GetControlRef());
  }
  EXPECT_TRUE(displayhost::GetRequests().transfers.empty());
}

// The frames are `side` high and 50 wider, so the height limits the icon. Heights of 200 and 500
// both give 128, the largest size here, and 20 gives an empty square. The square is centred
// across: for 84, 134 / 2 - 32 / 2 = 51.
TEST_F(DisplayPickerTest, IconSquareFollowsTheFrame) {
  struct Case {
    short side;
    short edge;
  };
  for (const Case& c : {Case{84, 32}, Case{200, 128}, Case{20, 0}, Case{500, 128}}) {
    SCOPED_TRACE(c.side);
    const Rect square = CDisplayPicker::IconSquare(Rect{0, 0, c.side, static_cast<short>(c.side + 50)});
    EXPECT_EQ(square.right - square.left, c.edge);
    EXPECT_EQ(square.left, (c.side + 50) / 2 - c.edge / 2);
  }
}

TEST_F(DisplayPickerTest, DrawingShowsTheArrangementAndTheChoice) {
  NewPicker(&AcceptAll);
  wshost::UpdateNow();
  int width = 0, height = 0;
  const std::vector<std::uint32_t> pixels = wshost::WindowPixels(window_, &width, &height);
  // Content coordinates start 22 rows down and 1 column in from the corner of the window's image,
  // so (31, 180) reads row 202, column 32.
  auto at = [&](int x, int y) { return pixels[static_cast<size_t>((y + 22) * width + x + 1)]; };
  EXPECT_EQ(at(300, 200), 0xFF528ACCu);  // the second display's face
  EXPECT_EQ(at(100, 123), 0xFFFFFFFFu);  // the main display's menu bar, under the frames
  EXPECT_EQ(at(100, 125), 0xFF444444u);  // under it, the line
  // One pixel inside the first rectangle's left edge at 30: a new picker shows display 0 as chosen
  // even before LoadSettings.
  EXPECT_EQ(at(31, 180), 0xFF000044u);   // the chosen display's frame
}

}  // namespace
