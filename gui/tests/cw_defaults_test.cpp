// The frames' process defaults: cwInit's zeroed record with the default
// palette, cwSetDefaults loading the defined styles, the menu look and the
// status look once, and the application main window.
#include <gtest/gtest.h>

#include <cstring>

#include "cm_skin.h"
#include "cwframe.h"
#include "skin_ids.h"
#include "skinned_controls_test_support.h"

namespace {

// The defaults are one record for the whole process. Freeing it in TearDown, ahead of the base
// class's own teardown, lets the next test start without one.
class FrameDefaultsTest : public guitest::SkinnedControlsTest {
 protected:
  void TearDown() override {
    cwFree();
    SkinnedControlsTest::TearDown();
  }
};

TEST_F(FrameDefaultsTest, TheDefinedStylesAndLooksLoadOnce) {
  tag_CWINSTDATA* defaults = cwInit();
  ASSERT_NE(defaults, nullptr);
  EXPECT_EQ(defaults->palette, GetStockObject(DEFAULT_PALETTE));
  EXPECT_EQ(defaults->popups, nullptr);
  defaults->module = module_;
  tag_CWPAINTDATA& sizing = defaults->styles[0];
  sizing.defined = 1;
  sizing.module = module_;
  // Before loading, an image field holds a bitmap id dressed as a pointer; loading replaces it by
  // a real image. The indexes are the edge, the state and the piece.
  sizing.edges[0][0][0] = MenuImageId(SKIN_BORDER_TOP_LEFT);  // caption, active, first
  sizing.corners[3][1] = MenuImageId(SKIN_BORDER_BOTTOM_RIGHT);
  sizing.buttons[3][0] = MenuImageId(999);  // no such bitmap
  sizing.background = MenuImageId(SKIN_TAB_BACKGROUND);
  defaults->styles[1].edges[0][0][0] = MenuImageId(SKIN_BORDER_TOP);  // not defined: left as an id
  cmFillSkinMenuLook(&defaults->menuLook, nullptr, true);
  defaults->statusLook.defined = 1;
  defaults->statusLook.separator = MenuImageId(SKIN_BORDER_LEFT);
  std::strcpy(defaults->statusLook.faceName, "Liberation Sans");
  defaults->statusLook.pointSize = 9;
  ASSERT_TRUE(cwSetDefaults(nullptr, defaults));
  // The checks read the record through cwInstData, the one in force after the call.
  tag_CWINSTDATA* stored = cwInstData();
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->styles[0].loaded, 1);
  EXPECT_NE(stored->styles[0].edges[0][0][0], nullptr);
  // Ids fit into 16 bits, so a value above 0xFFFF shows that the field now holds an address.
  EXPECT_GT(reinterpret_cast<std::uintptr_t>(stored->styles[0].edges[0][0][0]), 0xFFFFu) << "an image now";
  EXPECT_NE(stored->styles[0].corners[3][1], nullptr);
  EXPECT_EQ(stored->styles[0].buttons[3][0], nullptr) << "a missing bitmap leaves no image";
  EXPECT_NE(stored->styles[0].background, nullptr);
  EXPECT_EQ(stored->styles[1].edges[0][0][0], MenuImageId(SKIN_BORDER_TOP));
  EXPECT_EQ(stored->menuLook.loaded, 1);
  EXPECT_NE(stored->menuLook.checkMark[0], nullptr);
  EXPECT_NE(stored->statusLook.separator, nullptr);
  EXPECT_NE(stored->statusLook.font, nullptr);
  // A second call keeps the images it loaded.
  BITMAPINFOHEADER* const separator = stored->statusLook.separator;
  BITMAPINFOHEADER* const edge = stored->styles[0].edges[0][0][0];
  // The stored fields now hold images and not ids. The loaded marks must keep the second call from
  // reading them as ids again, so both pointers have to stay the same.
  ASSERT_TRUE(cwSetDefaults(nullptr, stored));
  EXPECT_EQ(stored->statusLook.separator, separator);
  EXPECT_EQ(stored->styles[0].edges[0][0][0], edge);
  EXPECT_FALSE(cwSetDefaults(nullptr, nullptr));
}

TEST_F(FrameDefaultsTest, TheApplicationMainWindowNeedsDefaults) {
  // The handle is a mere number to be stored and handed back; no window with it exists.
  const HWND window = reinterpret_cast<HWND>(0x100);
  EXPECT_EQ(cwSetAppMainWindow(nullptr, window), nullptr);
  EXPECT_EQ(cwInstData(), nullptr) << "nothing stored without defaults";
  EXPECT_EQ(cwFree(), 0);
  ASSERT_NE(cwInit(), nullptr);
  // The call answers the window stored before: null the first time, then 0x100 when null is stored
  // over it.
  EXPECT_EQ(cwSetAppMainWindow(nullptr, window), nullptr);
  EXPECT_EQ(cwSetAppMainWindow(nullptr, nullptr), window);
  EXPECT_EQ(cwFree(), 1);
  EXPECT_EQ(cwInstData(), nullptr);
}

}  // namespace
