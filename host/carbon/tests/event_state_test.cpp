/*
 * Feeds mouse inputs through the translation and reads back the global mouse position, then checks
 * the caret time.
 */
#include <gtest/gtest.h>

#include "Events.h"
#include "HostInput.h"

namespace {

using carbonhost::MouseAction;
using carbonhost::MouseInput;

Point MouseAfter(MouseInput input) {
  carbonhost::SetInputEventSink([](EventRef) {});
  carbonhost::TranslateMouseInput(input);
  carbonhost::SetInputEventSink(nullptr);
  // The position is read after this reset, so it has to survive it.
  carbonhost::ResetInputState();
  Point where{};
  GetGlobalMouse(&where);
  return where;
}

TEST(EventStateTest, GlobalMouseIsWhereTheLastMouseInputWas) {
  Point where = MouseAfter({MouseAction::kMoved, {120.7f, -33.2f}, {}});
  EXPECT_EQ(where.h, 120);
  // Fractions are cut toward zero; rounding down would give -34.
  EXPECT_EQ(where.v, -33);
  where = MouseAfter({MouseAction::kDown, {5, 6}, {}});
  EXPECT_EQ(where.h, 5);
  EXPECT_EQ(where.v, 6);
  where = MouseAfter({MouseAction::kMoved, {1e6f, -1e6f}, {}});  // beyond QuickDraw's range
  // Held at the ends of a signed 16-bit coordinate instead of wrapping around.
  EXPECT_EQ(where.h, 32767);
  EXPECT_EQ(where.v, -32768);
  GetGlobalMouse(nullptr);  // nowhere to write: nothing happens
}

TEST(EventStateTest, CaretBlinksAboutTwiceASecond) { EXPECT_EQ(GetCaretTime(), 32u); }

}  // namespace
