// The control defaults without a skin module: what ccInit stores, the
// control classes, the mouse-wheel lines and caption placements.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ccdefaults.h"
#include "cgui.h"

namespace {

// Checks the control defaults, the registration of the control classes and the placements written
// in captions. ccInit creates the defaults and files them as the process's kCguiControlData block,
// where ccGetDefaultData finds them and ccSetControlData copies a caller's block over them. The
// fixture detaches that block after each test, so the next one starts without defaults. The class
// tests go through library init and terminate instead, and the placement tests follow a caption
// from the parser to the window it moves.
class ControlDefaultsTest : public testing::Test {
 protected:
  void TearDown() override { cguiClientDetach(GetCurrentProcessId(), kCguiControlData); }
};

TEST_F(ControlDefaultsTest, InitStoresTheDefaultsAsTheProcesssControlData) {
  EXPECT_EQ(ccGetDefaultData(), nullptr) << "nothing before ccInit";
  // The made-up handle only has to come back unchanged from the stored block.
  const auto skinModule = reinterpret_cast<HINSTANCE>(0x1234);
  CCDEFAULTDATA* defaults = ccInit(skinModule);
  ASSERT_NE(defaults, nullptr);
  EXPECT_EQ(ccGetDefaultData(), defaults);
  // The returned pointer, the getter, the global and the process data table must all give one and
  // the same block, otherwise a change made through one would not be seen through another.
  EXPECT_EQ(pCCDefData, defaults);
  EXPECT_EQ(cguiDataFromProcessId(nullptr, kCguiControlData), defaults);
  EXPECT_EQ(defaults->skinModule, skinModule);
  EXPECT_EQ(defaults->imageModule, hInstDll);
  EXPECT_EQ(defaults->paletteIndexFlag, 1);
  EXPECT_EQ(defaults->callbackBorderWidth, 1);
  EXPECT_EQ(defaults->comboDropHeight, 18);
  // Four 32-bit values are compared as 16 raw bytes, so the field must keep this element size and
  // order.
  const std::int32_t scrollMetrics[] = {0, 0, 10, 10};
  EXPECT_EQ(std::memcmp(defaults->scrollMetrics, scrollMetrics, sizeof scrollMetrics), 0);
  EXPECT_STREQ(defaults->button.faceName, "Courier New");
  EXPECT_EQ(defaults->button.fontSlot, 9);
  EXPECT_EQ(defaults->button.colourBackgrounds, 1);
  const COLORREF stateColours[] = {251, 255, 4, 0};
  for (int state = 0; state < kButtonStates; ++state) {
    EXPECT_EQ(ccStateColour(defaults->button.stateColours[state]), stateColours[state]) << "state " << state;
  }
  EXPECT_EQ(defaults->edit.staticTextColour, 0x00FFFFu);
  EXPECT_EQ(defaults->scroll.loadPending, 1);
  EXPECT_EQ(defaults->scroll.loaded, 0);
  EXPECT_EQ(ccImageIdOf(defaults->scroll.vertical[0].states[0]), 19) << "the library's own small ids";
  EXPECT_EQ(defaults->tree.metrics[0], 3);
  EXPECT_EQ(defaults->tree.colours[1], 0x00FF00u);
  EXPECT_EQ(defaults->tree.colours[2], 0xFFFFFFu);
}

// Without a process block the call still reports 1, but it neither creates one nor alters the
// caller's.
TEST_F(ControlDefaultsTest, SettingDataBeforeInitTouchesOnlyTheCallersBlock) {
  CCDEFAULTDATA block{};
  block.comboDropHeight = 40;
  EXPECT_EQ(ccSetControlData(nullptr, &block), 1);
  EXPECT_EQ(ccGetDefaultData(), nullptr);
  EXPECT_EQ(block.comboDropHeight, 40);
}

TEST_F(ControlDefaultsTest, SetControlDataCopiesTheBlockIntoTheProcessData) {
  CCDEFAULTDATA* defaults = ccInit(nullptr);
  ASSERT_NE(defaults, nullptr);
  // The edit starts from a full copy because the whole block is copied back; a zeroed block would
  // wipe the defaults that are not meant to change.
  CCDEFAULTDATA edited = *defaults;
  edited.imageModule = nullptr;  // nothing to load
  edited.comboDropHeight = 25;
  EXPECT_EQ(ccSetControlData(nullptr, &edited), 1);
  EXPECT_EQ(ccGetDefaultData()->comboDropHeight, 25);
  EXPECT_EQ(ccGetDefaultData()->scroll.loadPending, 1) << "no image module: nothing loaded";
}

TEST(ScrollLines, ThreeLinesANotchWithoutASystemAnswer) { EXPECT_EQ(CCGetNumScrollLines(), 3); }

TEST(ControlClasses, AllSixteenAreRegisteredAndGoAgainAtTheEnd) {
  const std::vector<std::string> expected = {
      "CGUIBMPButton", "CGUIHotButton", "AnimButton",    "CGUIStatic",      "CGUIScrollBar", "CGUISpinEdit",
      "CGUIComboBox",  "CGUIEdit",      "CC20SpinList",  "CGUITrackbar",    "CGUIListWnd",   "CGUITreeViewWnd",
      "CGUIColorText", "CGUITabWnd",    "CGUIListViewWnd", "CGUISplitter"};
  const auto instance = reinterpret_cast<HINSTANCE>(0x5678);
  EXPECT_NE(CustomControlsLibraryInit(instance), 0);
  EXPECT_EQ(hInstDll, instance);
  std::vector<std::string> registered;
  // Names are collected in the order of kControlClassNames, so the comparison with the expected
  // list checks order and number as well as presence.
  for (const char* name : kControlClassNames) {
    WNDCLASSEXA record{};
    // GetClassInfoExA needs cbSize filled in beforehand.
    record.cbSize = sizeof record;
    if (GetClassInfoExA(instance, name, &record)) registered.push_back(name);
  }
  EXPECT_EQ(registered, expected);
  WNDCLASSEXA bitmapButton{};
  WNDCLASSEXA hotButton{};
  bitmapButton.cbSize = hotButton.cbSize = sizeof(WNDCLASSEXA);
  GetClassInfoExA(instance, "CGUIBMPButton", &bitmapButton);
  GetClassInfoExA(instance, "CGUIHotButton", &hotButton);
  EXPECT_EQ(hotButton.cbWndExtra, bitmapButton.cbWndExtra) << "the hot button copies the bitmap button";
  EXPECT_EQ(hotButton.style, bitmapButton.style);

  // This test never calls ccInit, so terminating finds no block and returns 0.
  EXPECT_EQ(CustomControlsLibraryTerminate(instance), 0) << "no control data to free";
  EXPECT_EQ(hInstDll, nullptr);
  for (const char* name : kControlClassNames) {
    WNDCLASSEXA record{};
    record.cbSize = sizeof record;
    EXPECT_FALSE(GetClassInfoExA(instance, name, &record)) << name;
  }
  // The second round shows that terminating leaves no state behind that would block a new
  // registration. The last terminate removes the classes again for the tests that follow.
  EXPECT_NE(CustomControlsLibraryInit(instance), 0) << "a later first attach registers them afresh";
  CustomControlsLibraryTerminate(instance);
}

// found tells that a brace was met, not that anything usable stood inside: "{x}" expects found
// with neither a size nor a position.
struct PlacementCase {
  const char* caption;
  bool found, hasSize, hasPosition;
  int a, b;  // the size, else the position
};

TEST(CaptionPlacement, BracesCarrySizesAndPositions) {
  // Numbers are accepted up to 32767, so 32768 drops the size, as does a missing number in
  // "{s:80}" or "{s:,5}". Only the first pair of braces counts: "{p:7,8}{s:3,4}" gives a position
  // and no size. A missing closing brace does no harm, and "{s:3,4" still yields 3 by 4.
  const PlacementCase cases[] = {
      {"{s:80,20}", true, true, false, 80, 20},
      {"{p:5,6}", true, false, true, 5, 6},
      {"{x}", true, false, false, 0, 0},
      {"Plain caption", false, false, false, 0, 0},
      {"{s:99999999,1}", true, false, false, 0, 0},
      {"{s:32768,1}", true, false, false, 0, 0},
      {"{s:32767,1}", true, true, false, 32767, 1},
      {"{s:80}", true, false, false, 0, 0},
      {"{s:,5}", true, false, false, 0, 0},
      {"{ss:1,2}", true, true, false, 1, 2},
      {"{p 1,2}", true, false, false, 0, 0},
      {"{s:1,2x p:3,4}", true, true, true, 1, 2},
      {"{p:7,8}{s:3,4}", true, false, true, 7, 8},
      {"{}s:3,4", true, false, false, 0, 0},
      {"{s:3,4", true, true, false, 3, 4},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.caption);
    const CcPlacement placement = ccParseCaptionPlacement(c.caption);
    EXPECT_EQ(placement.found, c.found);
    EXPECT_EQ(placement.hasSize, c.hasSize);
    EXPECT_EQ(placement.hasPosition, c.hasPosition);
    if (c.hasSize) {
      EXPECT_EQ(placement.width, c.a);
      EXPECT_EQ(placement.height, c.b);
    }
    // A case with both parts lists only its size in a and b, so its position is left out here; the
    // caption after the loop checks all four numbers together.
    if (c.hasPosition && !c.hasSize) {
      EXPECT_EQ(placement.x, c.a);
      EXPECT_EQ(placement.y, c.b);
    }
  }
  const CcPlacement both = ccParseCaptionPlacement("Button {p:12,40 s:64,64}");
  EXPECT_EQ(both.x, 12);
  EXPECT_EQ(both.y, 40);
  EXPECT_EQ(both.width, 64);
  EXPECT_EQ(both.height, 64);
}

TEST(CaptionPlacement, TheWindowMovesAndSizesAsItsCaptionSays) {
  WNDCLASSA record{};
  record.lpfnWndProc = DefWindowProcA;
  record.lpszClassName = "PlacementTest";
  ASSERT_NE(RegisterClassA(&record), 0);
  const HWND parent =
      CreateWindowExA(0, "PlacementTest", "", WS_CAPTION | WS_VISIBLE, 30, 30, 300, 200, nullptr, nullptr, nullptr, nullptr);
  struct Case {
    const char* caption;
    int result;
    RECT expected;
  };
  // Each control starts at 10,10 with a size of 50 by 20, that is {10, 10, 60, 30}. "{s:80,20}"
  // keeps the corner and moves the right edge to 10 + 80 = 90, while "{p:5,6}" keeps the size and
  // ends at 55,26. The result is 1 as soon as braces are found, even when nothing moves.
  const Case cases[] = {
      {"{s:80,20}", 1, {10, 10, 90, 30}},
      {"{p:5,6}", 1, {5, 6, 55, 26}},
      {"{x}", 1, {10, 10, 60, 30}},
      {"no placement", 0, {10, 10, 60, 30}},
      {"{s:99999999,1}", 1, {10, 10, 60, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    const HWND control =
        CreateWindowExA(0, "PlacementTest", c.caption, WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, parent, nullptr, nullptr, nullptr);
    EXPECT_EQ(ccAdjustControlPositionFromName(control), c.result);
    RECT rect{};
    // The rectangle is relative to the parent, so the parent's own place at 30,30 does not enter
    // the expected numbers.
    guiControlRectWithinParent(control, &rect);
    EXPECT_EQ(rect.left, c.expected.left);
    EXPECT_EQ(rect.top, c.expected.top);
    EXPECT_EQ(rect.right, c.expected.right);
    EXPECT_EQ(rect.bottom, c.expected.bottom);
    DestroyWindow(control);
  }
  // The parent must be gone before its class can be unregistered.
  DestroyWindow(parent);
  UnregisterClassA("PlacementTest", nullptr);
}

}  // namespace
