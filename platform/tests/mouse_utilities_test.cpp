/*
 * Moves and hides the cursor and looks up displays, against a display host whose layout the tests
 * choose and whose cursor state they read back. That state and the hiding mode are shared by the
 * whole process, so the fixture sets the layout before each test and restores the rest afterwards.
 * Point lists v before h while CGPoint lists x before y, so the numbers appear swapped between a
 * call and its check.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "CDisplayManager.h"
#include "CDisplayRef.h"
#include "CMouseUtilities.h"

namespace {

using displayhost::Display;

// Two displays side by side: the main one, and one to its right, higher up.
class MouseUtilitiesTest : public ::testing::Test {
 protected:
  // The second display covers x from 800 up to 1824 and y from -200 up to 568, with the upper ends
  // outside.
  void SetUp() override {
    displayhost::SetDisplays({Display{1, CGRect{{0, 0}, {800, 600}}}, Display{2, CGRect{{800, -200}, {1024, 768}}}});
  }
  // Hiding is counted, so the cursor is shown until the level is back at 0. The mode and the mouse
  // coupling are reset too, or they would leak into the next test.
  void TearDown() override {
    while (displayhost::GetCursorState().hideLevel < 0) ShowCursor();
    CMouseUtilities::mHiddenCursorMode = CMouseUtilities::kHideThroughSystem;
    CGAssociateMouseAndMouseCursorPosition(true);
    displayhost::SetDisplays({Display{1, CGRect{{0, 0}, {1024, 768}}}});
  }
  static CGPoint CursorAt() { return displayhost::GetCursorState().location; }
};

TEST_F(MouseUtilitiesTest, CursorMovesToAPointOnAnyDisplay) {
  CMouseUtilities::SetCursorPosition(Point{-150, 900});  // v, h: on the second display
  EXPECT_EQ(CursorAt().x, 900);
  EXPECT_EQ(CursorAt().y, -150);
  CMouseUtilities::SetCursorPosition(Point{10, 20});
  EXPECT_EQ(CursorAt().x, 20);
  CMouseUtilities::SetCursorPosition(Point{700, 100});  // below the main display: no display holds it
  // The cursor stays at the last good point, (20, 10); it is not moved to the nearest edge.
  EXPECT_EQ(CursorAt().x, 20);
  EXPECT_EQ(CursorAt().y, 10);
}

TEST_F(MouseUtilitiesTest, MouseCanBeDecoupledFromTheCursor) {
  CMouseUtilities::SetAssociateMouseAndMouseCursorPosition(false);
  EXPECT_FALSE(displayhost::GetCursorState().mouseMovesCursor);
  CMouseUtilities::SetAssociateMouseAndMouseCursorPosition(true);
  EXPECT_TRUE(displayhost::GetCursorState().mouseMovesCursor);
}

TEST_F(MouseUtilitiesTest, HidingFollowsTheMode) {
  CMouseUtilities::HideCursor();  // the initial mode hides through the system
  EXPECT_EQ(displayhost::GetCursorState().hideLevel, -1);
  // Brings the level back to 0, so that the checks below show whether the other modes hide through
  // the system as well.
  ShowCursor();
  CMouseUtilities::mHiddenCursorMode = CMouseUtilities::kHideWithDot;
  CMouseUtilities::HideCursor();
  // A reference into the host's state: after the next HideCursor it shows the new image without
  // being fetched again.
  const Cursor& image = displayhost::GetCursorState().image;
  EXPECT_EQ(image.data[1], 0x6000);
  EXPECT_EQ(image.data[3], 0);
  EXPECT_EQ(image.mask[3], 0xF000);
  EXPECT_EQ(image.hotSpot.h, 1);
  EXPECT_EQ(displayhost::GetCursorState().hideLevel, 0);  // shown, as a dot
  CMouseUtilities::mHiddenCursorMode = CMouseUtilities::kHideWithEmptyCursor;
  CMouseUtilities::HideCursor();
  const Cursor empty{};
  EXPECT_EQ(std::memcmp(image.mask, empty.mask, sizeof empty.mask), 0);
  // A value that is none of the modes used above: the call leaves the cursor shown.
  CMouseUtilities::mHiddenCursorMode = 7;
  CMouseUtilities::HideCursor();
  EXPECT_EQ(displayhost::GetCursorState().hideLevel, 0);
}

TEST_F(MouseUtilitiesTest, DeviceForAPointIsTheDisplayHoldingIt) {
  // Exactly the top left corner of the second display, which belongs to it, unlike the bottom edge
  // tried below.
  const CDisplayRef second = CDisplayManager::GetDeviceForPoint(Point{-200, 800});
  EXPECT_EQ(second.GetDisplayID(), 2u);
  EXPECT_FALSE(second.IsMainDisplay());
  EXPECT_EQ(second.GetWidth(), 1024);
  EXPECT_EQ(second.GetBounds().top, -200);
  EXPECT_TRUE(CDisplayManager::GetDeviceForPoint(Point{0, 0}).IsMainDisplay());
  const CDisplayRef none = CDisplayManager::GetDeviceForPoint(Point{600, 0});  // the bottom edge is outside
  EXPECT_TRUE(none.IsNotValid());
  // An invalid reference still answers, with 0 for the ID and the depth.
  EXPECT_EQ(none.GetDisplayID(), 0u);
  EXPECT_EQ(none.GetDepth(), 0);
}

TEST_F(MouseUtilitiesTest, ReferencesCompareByDisplayAndFollowConfigurationChanges) {
  const CDisplayRef fromDevice(GetNextDevice(GetMainDevice()));
  const CDisplayRef copied(fromDevice);
  EXPECT_EQ(fromDevice, copied);
  EXPECT_NE(fromDevice, CDisplayRef(GetMainDevice()));
  EXPECT_EQ(CDisplayRef(nullptr).GetDisplayID(), 0u);
  // The second display moves: the reference's bounds follow.
  displayhost::SetDisplays({Display{1, CGRect{{0, 0}, {800, 600}}}, Display{2, CGRect{{-640, 0}, {640, 480}}}});
  // The copy was made before the move, so bounds must be looked up when asked for, not stored in
  // the reference.
  EXPECT_EQ(copied.GetBounds().left, -640);
  // It goes away: the reference falls back to the main display.
  displayhost::SetDisplays({Display{1, CGRect{{0, 0}, {800, 600}}}});
  EXPECT_TRUE(copied.IsMainDisplay());
}

}  // namespace
