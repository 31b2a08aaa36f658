/*
 * Checks that display ids, graphics devices and the cursor agree on one shared display model. Each
 * test starts from two displays set through displayhost::SetDisplays, then asks about them through
 * the device list, the display id calls or a point on the desktop. A device handle is expected to
 * survive its display's removal and to serve again when the display returns. The cursor test
 * attaches a recording device and compares the full list of calls it received. The model outlives
 * each test, so the fixture puts a single display back at the end.
 */
#include "Displays.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using displayhost::Display;

class DisplaysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Display 9 starts at the right edge of display 7 but 100 higher, so tests meet a negative top
    // coordinate and a shared edge.
    displayhost::SetDisplays({Display{7, CGRect{{0, 0}, {800, 600}}}, Display{9, CGRect{{800, -100}, {640, 480}}, 16}});
  }
  void TearDown() override { displayhost::SetDisplays({Display{1, CGRect{{0, 0}, {1024, 768}}}}); }
};

TEST_F(DisplaysTest, DevicesAndIdsNameTheSameDisplays) {
  GDHandle main = GetMainDevice();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(GetDeviceList(), main);
  GDHandle second = GetNextDevice(main);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ((**second).gdRect.left, 800);
  EXPECT_EQ((**second).gdRect.top, -100);
  EXPECT_EQ((**second).pixelSize, 16);
  DisplayIDType id = 0;
  ASSERT_EQ(DMGetDisplayIDByGDevice(second, &id, false), 0);
  EXPECT_EQ(id, 9u);
  GDHandle found = nullptr;
  ASSERT_EQ(DMGetGDeviceByDisplayID(9, &found, false), 0);
  EXPECT_EQ(found, second);
  EXPECT_EQ(DMGetGDeviceByDisplayID(5, &found, false), kDMDisplayNotFoundErr);
  // With true as the last argument an unknown id falls back to the main device instead of failing.
  ASSERT_EQ(DMGetGDeviceByDisplayID(5, &found, true), 0);
  EXPECT_EQ(found, main);
  EXPECT_EQ(CGMainDisplayID(), 7u);
}

TEST_F(DisplaysTest, DeviceOfADisplayThatWentAwayStaysButIsInactive) {
  GDHandle second = GetNextDevice(GetMainDevice());
  const uint32_t changes = displayhost::ConfigurationChangeCount();
  displayhost::SetDisplays({Display{7, CGRect{{0, 0}, {800, 600}}}});
  EXPECT_GT(displayhost::ConfigurationChangeCount(), changes);
  EXPECT_TRUE(TestDeviceAttribute(second, screenDevice));
  EXPECT_FALSE(TestDeviceAttribute(second, screenActive));
  EXPECT_EQ((**second).gdRect.left, 800);  // still readable
  DisplayIDType id = 0;
  EXPECT_EQ(DMGetDisplayIDByGDevice(second, &id, false), kDMDisplayNotFoundErr);
  displayhost::SetDisplays({Display{7, CGRect{{0, 0}, {800, 600}}}, Display{9, CGRect{{800, 0}, {10, 10}}}});
  EXPECT_EQ(GetNextDevice(GetMainDevice()), second);  // back, with its old device
}

TEST_F(DisplaysTest, DisplaysWithAPointAreTheActiveOnesHoldingIt) {
  CGDirectDisplayID found[2] = {};
  CGDisplayCount count = 0;
  // Only display 9 reaches above y 0: it spans x 800 to 1440 and y -100 to 380, which holds (900,
  // -50).
  ASSERT_EQ(CGGetDisplaysWithPoint(CGPoint{900, -50}, 2, found, &count), 0);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(found[0], 9u);
  CGGetDisplaysWithPoint(CGPoint{800, 10}, 2, found, &count);  // the right edge belongs to the next display
  EXPECT_EQ(found[0], 9u);
  CGGetDisplaysWithPoint(CGPoint{-1, 10}, 2, found, &count);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(CGGetDisplaysWithPoint(CGPoint{1, 1}, 1, found, nullptr), kCGErrorIllegalArgument);
}

// A cursor device that records what it was told.
class RecordingCursor : public displayhost::CursorDevice {
 public:
  void Show(bool shown) override { calls.push_back(shown ? "show" : "hide"); }
  void SetImage(const Cursor&) override { calls.push_back("image"); }
  void MoveTo(CGPoint global) override {
    // The casts drop fractions, so the text is exact only for whole coordinates like those used
    // here.
    calls.push_back("move " + std::to_string(static_cast<int>(global.x)) + "," +
                    std::to_string(static_cast<int>(global.y)));
  }
  void SetMouseMovesCursor(bool moves) override { calls.push_back(moves ? "couple" : "decouple"); }
  std::vector<std::string> calls;
};

TEST_F(DisplaysTest, CursorStateReachesTheDevice) {
  RecordingCursor device;
  displayhost::SetCursorDevice(&device);
  // Hides nest: two hides need two shows, and the device hears only the first hide and the show
  // that brings the level back to 0.
  HideCursor();
  HideCursor();
  ShowCursor();
  ShowCursor();
  ShowCursor();  // not above shown
  const Cursor dot{};
  SetCursor(&dot);
  // The point is relative to the display, so (5, 6) on display 9 at (800, -100) becomes (805, -94)
  // globally.
  EXPECT_EQ(CGDisplayMoveCursorToPoint(9, CGPoint{5, 6}), 0);
  EXPECT_EQ(CGDisplayMoveCursorToPoint(3, CGPoint{5, 6}), kCGErrorIllegalArgument);
  CGAssociateMouseAndMouseCursorPosition(false);
  CGAssociateMouseAndMouseCursorPosition(true);
  // Detached while the local device still exists; its recorded calls are read afterwards.
  displayhost::SetCursorDevice(nullptr);
  // Comparing the whole list also proves silence: nothing was sent for the nested hide, the extra
  // show or the unknown display.
  EXPECT_EQ(device.calls, (std::vector<std::string>{"hide", "show", "image", "move 805,-94", "decouple", "couple"}));
  EXPECT_EQ(displayhost::GetCursorState().hideLevel, 0);
  EXPECT_TRUE(displayhost::GetCursorState().hasImage);
}

}  // namespace
