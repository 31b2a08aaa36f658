// The game's look for the skinned toolkit over the built GUI resource
// module: every image of the frame styles, menu look, status look, main
// frame and controls loads; the five fonts in their sizes; the chess font
// file added from the application module's folder and removed from the
// same place by shutdownGUI, which undoes the whole set-up; the border
// painter and the string-resource menu items. The five fonts are the chess
// font's face: their text widths are those FreeType measures in the file.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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

// The frame pieces of a style (caption buttons, corners, edges) that hold
// no loaded image.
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
  return missing;
}

int TextHeight(HFONT font) {
  HDC dc = GetDC(nullptr);
  SelectObject(dc, font);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  ReleaseDC(nullptr, dc);
  return static_cast<int>(metrics.tmHeight);
}

// The width of the text in the window layer's font.
int TextWidth(HFONT font, const std::string& text) {
  HDC dc = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return static_cast<int>(size.cx);
}

// The size the glyphs of a toolkit font of so many points are drawn at: the
// toolkit asks for a Windows height of points x LOGPIXELSY / 72 pixels,
// which the window layer draws at 4/3 of it, as a Windows height of 72 dpi
// is drawn on the Mac's screen.
int DrawnPixelsOfPoints(int points) {
  HDC dc = GetDC(nullptr);
  const int pixelsPerInch = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return static_cast<int>(static_cast<float>(points * pixelsPerInch / 72) * 4 / 3);
}

// The sum of the text's glyph advances in the font file's first face at the
// pixel size, as FreeType reads them (unhinted); -1 when it cannot.
double FreeTypeWidth(const char* file, int pixels, const std::string& text) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return -1;
  FT_Face face = nullptr;
  double width = -1;
  if (FT_New_Face(library, file, 0, &face) == 0 && FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) == 0) {
    width = 0;
    for (unsigned char c : text) {
      if (FT_Load_Char(face, c, FT_LOAD_NO_HINTING) != 0) return -1;
      width += face->glyph->linearHoriAdvance / 65536.0;
    }
  }
  if (face != nullptr) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return width;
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
  for (const tag_CWPAINTDATA& style : frames->styles) EXPECT_TRUE(Loaded(style.background));
  // The border style has no help button.
  EXPECT_EQ(UnloadedImages(frames->styles[0]), 0);
  EXPECT_EQ(UnloadedImages(frames->styles[1]), 2);
  EXPECT_EQ(UnloadedImages(frames->styles[2]), 0);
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

// The main frame's record takes its pictures word by word: the caption
// buttons, the five edges and the corners each get the picture drawn for
// that element, and the frame has no background tile.
TEST_F(GuiSetupTest, TheMainFrameTakesThePictureOfEachElement) {
  ASSERT_NE(initGUI(), nullptr);
  tag_CWPAINTDATA main{};
  SetMainFrameDibs(&main);
  EXPECT_EQ(main.defined, 1);
  EXPECT_EQ(main.module, hCGUIRes);
  EXPECT_EQ(main.captionFont, hChessFont);
  // System menu, minimise, maximise, close, restore, help: normal, pressed.
  const std::uint16_t buttons[6][2] = {{30320, 30320}, {30319, 30314}, {30317, 30316},
                                       {30315, 30318}, {30323, 30324}, {30368, 30369}};
  // Caption, left, right, top, bottom: active then inactive; first, middle,
  // last piece.
  const std::uint16_t edges[5][2][3] = {{{30300, 30302, 30304}, {30299, 30301, 30303}},
                                        {{30307, 30306, 30305}, {30307, 30306, 30305}},
                                        {{30310, 30309, 30308}, {30310, 30309, 30308}},
                                        {{30311, 30312, 30322}, {30311, 30312, 30322}},
                                        {{30313, 30295, 30296}, {30313, 30295, 30296}}};
  // Top-left, top-right, bottom-left, bottom-right: active, inactive.
  const std::uint16_t corners[4][2] = {{30321, 30321}, {30294, 30294}, {30297, 30297}, {30298, 30298}};
  const auto id = [](const BITMAPINFOHEADER* slot) { return reinterpret_cast<std::uintptr_t>(slot); };
  for (int button = 0; button < 6; ++button) {
    for (int state = 0; state < 2; ++state) {
      EXPECT_EQ(id(main.buttons[button][state]), buttons[button][state]) << "button " << button << " state " << state;
    }
  }
  for (int edge = 0; edge < 5; ++edge) {
    for (int state = 0; state < 2; ++state) {
      for (int piece = 0; piece < 3; ++piece) {
        EXPECT_EQ(id(main.edges[edge][state][piece]), edges[edge][state][piece])
            << "edge " << edge << " state " << state << " piece " << piece;
      }
    }
  }
  for (int corner = 0; corner < 4; ++corner) {
    for (int state = 0; state < 2; ++state) {
      EXPECT_EQ(id(main.corners[corner][state]), corners[corner][state]) << "corner " << corner << " state " << state;
    }
  }
  EXPECT_EQ(main.background, nullptr);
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

  // Without the file beside the module the sizes are made of the stand-in
  // face (the build's data folder, where the module's original lies, holds
  // the chess font: the copy's folder is the one without it).
  std::filesystem::remove(folder_.Data() / kChessFontFile);
  EXPECT_EQ(registerAppFonts(), 0);
  EXPECT_NE(hChessFont, nullptr);
  hInstApp = saved;
  FreeLibrary(copy);
}

// With the chess font beside the application module, the five fonts are
// its face "Quorvin" in their sizes: each text is as wide as FreeType
// measures it in the file (a pixel of rounding a glyph at most), and not as
// wide as the stand-in face draws it.
TEST_F(GuiSetupTest, TheFiveFontsAreTheChessFontsFaceInTheirSizes) {
  folder_.LinkBuilt("qvxk.ttf");
  ASSERT_NE(initGUI(), nullptr);
  const std::string text = "Quorvin: Nf3 Bb5+ O-O 1-0";
  const struct {
    int slot;
    int points;
  } fonts[] = {{0, 10}, {1, 11}, {2, 9}, {3, 16}, {4, 20}};
  for (const auto& font : fonts) {
    SCOPED_TRACE(font.slot);
    const double expected = FreeTypeWidth(QUORVIN_FONT_FILE, DrawnPixelsOfPoints(font.points), text);
    ASSERT_GT(expected, 0);
    const int shown = TextWidth(cguiGetFont(font.slot), text);
    EXPECT_NEAR(shown, expected, static_cast<double>(text.size()) / 2) << "FreeType: " << expected;
    const double standIn =
        FreeTypeWidth("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", DrawnPixelsOfPoints(font.points), text);
    EXPECT_GT(std::abs(shown - standIn), std::abs(shown - expected)) << "not the stand-in face";
  }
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
