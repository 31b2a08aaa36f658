// The game's look for the skinned toolkit over the built GUI resource
// module: every image of the frame styles, menu look, status look, main
// frame and controls loads; the five fonts in their sizes; the chess font
// file added from the application module's folder and removed from the
// same place by shutdownGUI, which undoes the whole set-up; the border
// painter and the string-resource menu items.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "WinClasses.h"
#include "WinDeviceContexts.h"
#include "WinFonts.h"
#include "WinGDIObjects.h"
#include "WinModules.h"
#include "WinText.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "cc_skin.h"
#include "ccdefaults.h"
#include "cgui.h"
#include "cmenu.h"
#include "cwframe.h"
#include "frame_test_support.h"
#include "gui_setup.h"

namespace {

bool Loaded(const BITMAPINFOHEADER* image) { return image != nullptr && !ccHoldsImageId(const_cast<CCIMAGE>(image)); }

// Every image slot of a frame style holds a loaded image.
int UnloadedImages(const tag_CWPAINTDATA& style) {
  int missing = 0;
  for (const auto& pair : style.buttons) {
    for (const BITMAPINFOHEADER* image : pair) missing += Loaded(image) ? 0 : 1;
  }
  for (const auto& pair : style.corners) {
    for (const BITMAPINFOHEADER* image : pair) missing += Loaded(image) ? 0 : 1;
  }
  for (const auto& edge : style.edges) {
    for (const auto& state : edge) {
      for (const BITMAPINFOHEADER* image : state) missing += Loaded(image) ? 0 : 1;
    }
  }
  return missing + (Loaded(style.background) ? 0 : 1);
}

int TextHeight(HFONT font) {
  HDC dc = GetDC(nullptr);
  SelectObject(dc, font);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  ReleaseDC(nullptr, dc);
  return static_cast<int>(metrics.tmHeight);
}

class GuiSetupTest : public testing::Test {
 protected:
  void SetUp() override { folder_.LinkBuilt("GUIResourceFR.dll"); }
  void TearDown() override { shutdownGUI(hInstApp); }
  frametest::AppFolder folder_;
};

TEST_F(GuiSetupTest, EverySkinImageOfTheSetUpLoads) {
  ASSERT_NE(initGUI(), nullptr);
  EXPECT_EQ(hCGUIRes, GetModuleHandleA(kGUIResourceModuleName));
  const tag_CWINSTDATA* frames = cwInstData();
  ASSERT_NE(frames, nullptr);
  EXPECT_EQ(frames->palette, hPalApp);
  for (const tag_CWPAINTDATA& style : frames->styles) EXPECT_EQ(UnloadedImages(style), 0);
  for (const BITMAPINFOHEADER* image : frames->menuLook.border) EXPECT_TRUE(Loaded(image));
  EXPECT_TRUE(Loaded(frames->statusLook.separator));
  EXPECT_EQ(frames->statusLook.font, hChessStatusFont);
  EXPECT_STREQ(frames->menuLook.faceName, "Quorvin");
  EXPECT_EQ(frames->menuLook.pointSize, 11);

  // The main frame's images load from the GUI module as the window's
  // creation loads them.
  tag_CWPAINTDATA main{};
  SetMainFrameDibs(&main);
  EXPECT_EQ(main.defined, 1);
  LoadFrameDibs(&main, FALSE);
  EXPECT_EQ(UnloadedImages(main), 0);

  const CCDEFAULTDATA* controls = ccGetDefaultData();
  ASSERT_NE(controls, nullptr);
  EXPECT_EQ(controls->borderCallback, &guiBorderPaintCallback);
  EXPECT_EQ(controls->controlFont, hChessFont);
  EXPECT_EQ(controls->outerLineColour, 0x888888u);
  EXPECT_EQ(std::string(controls->dataFolder), appModuleFolder());
  for (CCIMAGE image : controls->button.checkBox) EXPECT_TRUE(Loaded(image));
  for (CCIMAGE image : controls->edit.border) EXPECT_TRUE(Loaded(image));
}

TEST_F(GuiSetupTest, FiveFontsInTheirSizesAndShutDownUndoesIt) {
  ASSERT_NE(initGUI(), nullptr);
  const HFONT kept[] = {hChessFont, hChessLargeFont, hChessStatusFont, cguiGetFont(3), hChessHugeFont};
  for (int slot = 0; slot < kChessFontCount; ++slot) {
    ASSERT_NE(kept[slot], nullptr) << slot;
    EXPECT_EQ(cguiGetFont(slot), kept[slot]) << slot;
  }
  // 9 < 10 < 11 < 16 < 20 points.
  EXPECT_LT(TextHeight(hChessStatusFont), TextHeight(hChessFont));
  EXPECT_LE(TextHeight(hChessFont), TextHeight(hChessLargeFont));
  EXPECT_LT(TextHeight(hChessLargeFont), TextHeight(cguiGetFont(3)));
  EXPECT_LT(TextHeight(cguiGetFont(3)), TextHeight(hChessHugeFont));
  EXPECT_EQ(GetStockObject(13), hChessFont) << "the system font";

  EXPECT_EQ(shutdownGUI(hInstApp), 1);
  EXPECT_EQ(hCGUIRes, nullptr);
  EXPECT_EQ(cwInstData(), nullptr);
  EXPECT_EQ(hChessFont, nullptr);
  EXPECT_EQ(cguiGetFont(0), nullptr);
  EXPECT_EQ(GetModuleHandleA(kGUIResourceModuleName), nullptr) << "the GUI module is freed";
  EXPECT_NE(GetModuleHandleA("QuorvinFR.dll"), nullptr) << "the application module named by the caller stays";
  EXPECT_EQ(initGUI() != nullptr, true) << "and set up again";
}

TEST_F(GuiSetupTest, TheFontFileIsAddedAndRemovedBesideTheApplicationModule) {
  // A copy of the application module in the scratch folder, so that its
  // folder is the scratch data folder.
  std::filesystem::copy_file(frametest::BuiltData() / "QuorvinFR.dll", folder_.Data() / "QuorvinCopy.dll");
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", folder_.Data() / kChessFontFile);
  HINSTANCE copy = LoadLibraryA("QuorvinCopy.dll");
  ASSERT_NE(copy, nullptr);
  const HINSTANCE saved = hInstApp;
  hInstApp = copy;
  EXPECT_EQ(appFontPath().find(folder_.Data().filename().string()) != std::string::npos, true) << appFontPath();
  EXPECT_EQ(registerAppFonts(), 1);
  EXPECT_EQ(Wyndle::GetFontContainerMap().count(CString(kChessFontFile)), 1u) << "active";
  EXPECT_EQ(shutdownGUI(hInstApp), 1);
  hInstApp = saved;
  FreeLibrary(copy);

  // Without the file the sizes are made of the stand-in face.
  std::filesystem::remove(folder_.Data() / kChessFontFile);
  EXPECT_EQ(registerAppFonts(), 0);
  EXPECT_NE(hChessFont, nullptr);
}

TEST_F(GuiSetupTest, TheBorderPainterAndMenuItemsOfStrings) {
  ASSERT_NE(initGUI(), nullptr);
  CCDEFAULTDATA* controls = ccGetDefaultData();
  const RECT rect{0, 0, 20, 20};
  EXPECT_EQ(guiBorderPaintCallback(nullptr, nullptr, controls), 0);
  EXPECT_EQ(guiBorderPaintCallback(nullptr, &rect, nullptr), 0);
  EXPECT_EQ(cguiAppendMenuItem(nullptr, 100, 1), 0);
  HCWMENU menu = cmCreatePopupMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_NE(cguiAppendMenuItem(menu, 100, 1), 0);
  MENUITEMINFOA item{};
  item.cbSize = sizeof item;
  item.fMask = MIIM_TYPE;
  ASSERT_TRUE(cmGetMenuItemInfo(menu, 100, FALSE, &item));
  EXPECT_STREQ(item.dwTypeData, "Quorvin") << "the menu's own text";
  cmDestroyMenu(menu);
}

}  // namespace
