// Fonts: sizes and styles from logical fonts, theme fonts, face names,
// dialog base units, and measures checked against HarfBuzz.
#include <gtest/gtest.h>
#include <stdio.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "CHFont.h"
#include "CTextUtilities.h"
#include "Fonts.h"
#include "WinFonts.h"
#include "gdi_test_support.h"

namespace {

struct FontDeleter {
  void operator()(CHFont* font) const {
    if (font != nullptr) font->Release();
  }
};
using FontPointer = std::unique_ptr<CHFont, FontDeleter>;

FontPointer Make(int height, const char* face, int weight = FW_NORMAL, DWORD italic = 0) {
  const HFONT handle = CreateFontA(height, 0, 0, 0, weight, italic, 0, 0, 0, 0, 0, 0, 0, face);
  return FontPointer(static_cast<CHFont*>(CHObject::FromHandle(handle, kHandleFont)));
}

std::string FaceOf(const CHFont& font) {
  LOGFONTW logical;
  font.GetLogicalFont(logical);
  return CString(logical.lfFaceName).GetUTF8();
}

int16_t FamilyNamed(const char* name) {
  Str255 pascal = {static_cast<unsigned char>(std::strlen(name))};
  std::memcpy(pascal + 1, name, pascal[0]);
  return FMGetFontFamilyFromName(pascal);
}

TEST(Fonts, SizesAndStylesFromTheLogicalFont) {
  const struct {
    const char* name;
    int height;
    int weight;
    DWORD italic;
    int32_t size;
    int32_t style;
  } cases[] = {
      {"character height 16", -16, FW_NORMAL, 0, 21, 0},
      {"cell height 12", 12, FW_NORMAL, 0, 16, 0},
      {"bold is not mapped", -16, FW_BOLD, 0, 21, 0},
      {"italic", -16, FW_NORMAL, 1, 21, 2},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    FontPointer font = Make(test.height, "Arial", test.weight, test.italic);
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(font->IsThemeFont());
    EXPECT_EQ(font->GetSize(), test.size);
    EXPECT_EQ(font->GetStyle(), test.style);
    EXPECT_EQ(font->GetFamily(), FamilyNamed("Liberation Sans"));
  }
}

TEST(Fonts, ZeroHeightAndWidthMakeTheSystemThemeFont) {
  FontPointer font = Make(0, "Times New Roman");
  ASSERT_TRUE(font->IsThemeFont());
  Str255 name;
  int16_t size = 0;
  Style style = normal;
  ASSERT_EQ(GetThemeFont(kThemeSystemFont, smSystemScript, name, &size, &style), 0);
  LOGFONTW logical;
  font->GetLogicalFont(logical);
  EXPECT_EQ(logical.lfHeight, static_cast<LONG>(std::ceil(size * 0.75)));
  EXPECT_EQ(FaceOf(*font), std::string(reinterpret_cast<const char*>(name + 1), name[0]));
  EXPECT_EQ(font->GetFamily(), FMGetFontFamilyFromName(name));
  EXPECT_EQ(logical.lfItalic, 0);
  TEXTMETRICW metrics;
  font->GetMetrics(metrics);
  EXPECT_GT(metrics.tmHeight, 0);

  // A bold theme font stays upright.
  const HFONT emphasised = CreateFontA(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kThemeEmphasizedSystemFont, nullptr);
  auto* bold = static_cast<CHFont*>(CHObject::FromHandle(emphasised, kHandleFont));
  bold->GetLogicalFont(logical);
  EXPECT_EQ(logical.lfItalic, 0);
  bold->Release();
}

// The Appearance Manager's further theme fonts (menus, window titles, push
// buttons, ...) are fonts of their own: one the theme does not know leaves
// the port with whatever font it held before, so text is measured in one
// font and drawn in another. The skinned push buttons use the push-button
// font (0x69).
TEST(Fonts, EveryThemeFontOfTheAppearanceManagerIsKnown) {
  for (ThemeFontID id = kThemeMenuTitleFont; id <= kThemeMiniSystemFont; ++id) {
    Str255 name{};
    int16_t size = 0;
    Style style = normal;
    EXPECT_EQ(GetThemeFont(id, smSystemScript, name, &size, &style), 0) << id;
    EXPECT_GT(name[0], 0) << id;
    EXPECT_GT(size, 0) << id;
  }
}

// A theme font is drawn in the face and size the Appearance Manager names
// for it, made the port's font, and measured as the theme's own text in
// that font: the system font and its emphasised form are one size both ways.
TEST(Fonts, ThemeFontsMeasureAsTheThemeDrawsThem) {
  GWorldPtr world = nullptr;
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
  GetGWorld(&savedPort, &savedDevice);
  const Rect bounds{0, 0, 100, 200};
  ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
  SetGWorld(world, nullptr);
  constexpr unsigned short kCurrentPortFont = 200;
  const CString text("Knight to f3, check");
  for (const ThemeFontID id : {kThemeSystemFont, kThemeEmphasizedSystemFont}) {
    const HFONT handle = CreateFontA(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<BYTE>(id), nullptr);
    const FontPointer font(static_cast<CHFont*>(CHObject::FromHandle(handle, kHandleFont)));
    font->Select();
    CGSize inPortFont{0, 0};
    CGSize inThemeFont{0, 0};
    ASSERT_EQ(CTextUtilities::GetThemeTextDimensions(text, inPortFont, kCurrentPortFont, false), noErr);
    ASSERT_EQ(CTextUtilities::GetThemeTextDimensions(text, inThemeFont, id, false), noErr);
    EXPECT_EQ(inPortFont.width, inThemeFont.width) << id;
    EXPECT_EQ(inPortFont.height, inThemeFont.height) << id;
  }
  SetGWorld(savedPort, savedDevice);
  DisposeGWorld(world);
}

TEST(Fonts, FaceNames) {
  const std::string forty(40, 'x');
  EXPECT_EQ(FaceOf(*Make(-12, forty.c_str())), std::string(31, 'x'));
  EXPECT_EQ(Make(-12, "No Such Face Anywhere")->GetFamily(), -1);
  EXPECT_EQ(Make(-12, forty.c_str())->GetFamily(), -1);
  EXPECT_EQ(Make(-12, "")->GetFamily(), kApplicationFontFamily);
  EXPECT_EQ(Make(-12, nullptr)->GetFamily(), kApplicationFontFamily);
  EXPECT_EQ(Make(-12, "courier new")->GetFamily(), FamilyNamed("Liberation Mono")) << "names ignore case";
  EXPECT_NE(Make(-12, "No Such Face Anywhere")->GetSize(), 0) << "an unknown face is still measured";

  LOGFONTA logical{};
  logical.lfHeight = -16;
  logical.lfItalic = 1;
  std::memset(logical.lfFaceName, 'y', sizeof logical.lfFaceName);  // no terminator
  FontPointer indirect(static_cast<CHFont*>(CHObject::FromHandle(CreateFontIndirectA(&logical), kHandleFont)));
  EXPECT_EQ(FaceOf(*indirect), std::string(31, 'y'));
  EXPECT_EQ(indirect->GetStyle(), 2);
  EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
}

TEST(Fonts, DialogBaseUnits) {
  FontPointer font = Make(-12, "MS Sans Serif");
  TEXTMETRICW metrics;
  font->GetMetrics(metrics);
  unsigned long x = 0, y = 0;
  font->GetDialogBaseUnits(x, y);
  EXPECT_EQ(y, static_cast<unsigned long>(metrics.tmHeight + 2));
  // x = (w / 26 + 1) / 2 for the alphabet's width w, whose 52nd part is the
  // average character width.
  EXPECT_NEAR(static_cast<double>(x), (metrics.tmAveCharWidth * 2 + 1) / 2.0, 1.0);
  RECT rect{4, 8, 40, 16};
  font->GetDialogRectInPixels(rect);
  EXPECT_EQ(rect.left, static_cast<LONG>(x));
  EXPECT_EQ(rect.top, static_cast<LONG>(y));
  EXPECT_EQ(rect.right, static_cast<LONG>(10 * x));
  EXPECT_EQ(rect.bottom, static_cast<LONG>(2 * y));
}

using gditest::RunCommand;
using gditest::SumOf;

// The 52 letters' width, ascent and descent of fonts as the emulation
// measures them, against HarfBuzz shaping the file fontconfig picks
// (hb-shape at a hundred times the size, so that its rounding is small).
TEST(Fonts, MeasuresAgreeWithHarfBuzz) {
  constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const struct {
    const char* face;
    const char* family;
    int height;
  } cases[] = {
      {"Arial", "Liberation Sans", -12},       {"Times New Roman", "Liberation Serif", -16},
      {"Courier New", "Liberation Mono", -9},  {"Tahoma", "DejaVu Sans", -24},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.face);
    FontPointer font = Make(test.height, test.face);
    const std::string file = RunCommand(std::string("fc-match -f '%{file}' '") + test.family + "'");
    ASSERT_FALSE(file.empty());
    const std::string scaled = std::to_string(font->GetSize() * 100);
    const std::string across = RunCommand("hb-shape --output-format=json --no-glyph-names --font-size=" + scaled + " '" +
                                   file + "' --text=" + kAlphabet);
    const std::string down = RunCommand("hb-shape --direction=ttb --output-format=json --no-glyph-names --font-size=" +
                                 scaled + " '" + file + "' --text=A");
    const double width = SumOf(across, "ax") / 100;
    const double ascentAndDescent = -SumOf(down, "ay") / 100;
    ASSERT_GT(width, 0);
    TEXTMETRICW metrics;
    font->GetMetrics(metrics);
    EXPECT_NEAR(metrics.tmAveCharWidth, width / 52, 1.0);
    EXPECT_NEAR(metrics.tmHeight, ascentAndDescent, 1.0);

    GWorldPtr port = CreateNewPort();
    SetGWorld(port, nullptr);
    font->Select();
    EXPECT_NEAR(TextWidth(kAlphabet, 0, 52), width, 1.0) << "the whole width, rounded once";
    SetGWorld(nullptr, nullptr);
    DisposePort(port);
  }
}

TEST(Fonts, CallsWithFixedAnswers) {
  static std::string seen;
  const auto callback = [](const LOGFONTA* logical, const TEXTMETRICA* metrics, DWORD type, LPARAM value) {
    seen = logical->lfFaceName;
    EXPECT_EQ(metrics->tmHeight, 0);
    EXPECT_EQ(type, 0u);
    return static_cast<int>(value);
  };
  EXPECT_EQ(EnumFontFamiliesA(nullptr, "Arial", callback, 7), 7);
  EXPECT_EQ(seen, "Arial");
  const std::string forty(40, 'z');
  EnumFontFamiliesA(nullptr, forty.c_str(), callback, 0);
  EXPECT_EQ(seen, std::string(31, 'z'));
  EXPECT_EQ(ChooseFontA(nullptr), FALSE);
  EXPECT_EQ(GetGlyphOutlineA(nullptr, 'A', 0, nullptr, 0, nullptr, nullptr), GDI_ERROR);
}

}  // namespace
