// Paragraphs wrapped at a width, text fitted into a rectangle, the builder
// records and the module's entry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CMacFilePath.h"
#include "WinModules.h"
#include "ctt_test_support.h"
#include "dib_test_support.h"
#include "win32_files_test_support.h"

namespace {

using ctttest::Dib;
using ctttest::FontContext;
using ctttest::Upright;

// Whether the part of the paragraph at (x, y) shows the line's pixels.
bool Shows(BITMAPINFOHEADER* paragraph, BITMAPINFOHEADER* line, int x, int y) {
  // Pixels without ink are compared as well, so stray ink between the letters fails the match. The
  // line has to fit inside the paragraph at (x, y), since nothing is clipped here.
  for (int row = 0; row < line->biHeight; ++row) {
    for (int column = 0; column < line->biWidth; ++column) {
      if (dibtest::pixelAt(paragraph, x + column, y + row) != dibtest::pixelAt(line, column, row)) return false;
    }
  }
  return true;
}

// cttParagraph chooses its breaks by the measuring font but draws in the face it is given. The
// tests therefore compute wrap widths with MeasuredWidth and expected pixels with Line, and must
// not mix the two.
class LayoutTest : public ::testing::Test {
 protected:
  void TearDown() override { cttFreeCache(); }
  // The width cttParagraph adds up for the text's letters.
  LONG MeasuredWidth(const std::string& text) const {
    LONG width = 0;
    for (char c : text) {
      SIZE size{};
      // The cast through unsigned char keeps letters above 127 from being sign-extended into huge
      // character codes.
      cttLetterSize(&size, measuring_.dc(), static_cast<unsigned char>(c), &matrix_, nullptr);
      width += size.cx;
    }
    return width;
  }
  // The line as cttParagraph's face draws it on its own.
  Dib Line(const char* text) const { return Dib(cttString(face_.dc(), text, pattern_.get(), &matrix_, nullptr)); }

  FontContext measuring_{"Arial", -12};
  // Height 10 and width 9 have to match the 9 and 10 the tests pass to cttParagraph, which takes
  // the width first. With its null face the paragraph is drawn in Courier New.
  FontContext face_{"Courier New", 10, 9};
  Dib pattern_ = ctttest::Pattern(64, 64, 70);
  MAT2 matrix_ = Upright();
};

TEST_F(LayoutTest, AParagraphWrapsAtTheLastBreakThatFits) {
  // The width ends halfway through the first c, so the text fits up to the second space. The break
  // goes there, the space is dropped, and the lines are "aaa bbb" and "ccc".
  const int wrap = static_cast<int>(MeasuredWidth("aaa bbb ") + MeasuredWidth("c") / 2);
  Dib paragraph(cttParagraph("aaa bbb ccc", nullptr, 9, 10, pattern_.get(), &matrix_, nullptr, wrap));
  ASSERT_NE(paragraph, nullptr);
  Dib first = Line("aaa bbb"), second = Line("ccc");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(paragraph->biWidth, first->biWidth);
  EXPECT_EQ(paragraph->biHeight, 2 * first->biHeight);
  EXPECT_TRUE(Shows(paragraph.get(), first.get(), 0, 0));
  EXPECT_TRUE(Shows(paragraph.get(), second.get(), 0, first->biHeight));
}

TEST_F(LayoutTest, AWordWithoutBreaksIsCutBeforeTheLetterThatReachesTheWidth) {
  // The fourth letter reaches the width, so the word is cut after three. The rest is measured
  // afresh on each line, which gives abc, def and gh.
  const int wrap = static_cast<int>(MeasuredWidth("abc") + MeasuredWidth("d") / 2);
  Dib paragraph(cttParagraph("abcdefgh", nullptr, 9, 10, pattern_.get(), &matrix_, nullptr, wrap));
  ASSERT_NE(paragraph, nullptr);
  Dib line = Line("abc");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(paragraph->biHeight, 3 * line->biHeight) << "abc, def and gh";
  EXPECT_TRUE(Shows(paragraph.get(), line.get(), 0, 0));
}

TEST_F(LayoutTest, AParagraphNeedsAWrapWidthAndAText) {
  for (int wrap : {0, -5}) {
    EXPECT_EQ(cttParagraph("abc def", nullptr, 9, 10, pattern_.get(), &matrix_, nullptr, wrap), nullptr) << wrap;
  }
  EXPECT_EQ(cttParagraph("", nullptr, 9, 10, pattern_.get(), &matrix_, nullptr, 100), nullptr);
  // 511 letters is the longest text accepted; at 512 the paragraph is refused rather than
  // shortened.
  EXPECT_EQ(cttParagraph(std::string(512, 'a').c_str(), nullptr, 9, 10, pattern_.get(), &matrix_, nullptr, 100),
            nullptr);
  Dib longest(cttParagraph(std::string(511, 'a').c_str(), nullptr, 9, 10, pattern_.get(), &matrix_, nullptr, 300));
  EXPECT_NE(longest, nullptr);
}

TEST_F(LayoutTest, TextFitsIntoARectangleCentredOrGivesNull) {
  // The corner at (10, 10) matters for the size alone: the bitmap is 210 - 10 = 200 by 60 - 10 =
  // 50 and starts at its own origin.
  const RECT box{10, 10, 210, 60};
  GLYPHMETRICS metrics{};
  Dib fitted(cttStringRect("Quorvin", &box, nullptr, pattern_.get(), &matrix_, &metrics));
  ASSERT_NE(fitted, nullptr);
  EXPECT_EQ(fitted->biWidth, 200);
  EXPECT_EQ(fitted->biHeight, 50);
  const ctttest::Ink ink = ctttest::InkOf(fitted.get());
  EXPECT_GT(ink.right, ink.left);
  // The left margin is compared with the right one. The word has seven letters, so the tolerance
  // is about one average letter plus 2 pixels.
  EXPECT_NEAR(ink.left, 200 - ink.right, metrics.gmBlackBoxX / 7 + 2) << "centred across";
  const struct {
    const char* name;
    RECT box;
  } refused[] = {{"narrower than the text", {0, 0, 20, 60}},
                 {"lower than the measuring font", {0, 0, 200, 8}},
                 {"a height of 1", {0, 0, 200, 1}},
                 {"empty", {0, 0, 0, 0}}};
  for (const auto& test : refused) {
    EXPECT_EQ(cttStringRect("Quorvin", &test.box, nullptr, pattern_.get(), &matrix_, nullptr), nullptr) << test.name;
  }
}

TEST(CttBuilder, ANewBuilderHoldsTheDefaults) {
  CTTBUILDSTRUCT* builder = cttCreateBuildStruct();
  ASSERT_NE(builder, nullptr);
  EXPECT_EQ(builder->size, sizeof(CTTBUILDSTRUCT));
  EXPECT_STREQ(builder->face, "Courier New");
  EXPECT_EQ(builder->width, 9);
  EXPECT_EQ(builder->height, 10);
  EXPECT_EQ(builder->weight, 400);
  EXPECT_EQ(builder->fillIndex, 70);
  // This flag marks a record the module allocated, and cttFreeBuildStruct answers 1 for it. A
  // zeroed record without the flag gets 0, as a later test shows.
  EXPECT_EQ(builder->flags, kCttBuilderOwned);
  EXPECT_EQ(builder->matrix.eM11.value, 1);
  EXPECT_EQ(builder->matrix.eM22.value, -1);
  ASSERT_NE(builder->pattern, nullptr);
  EXPECT_EQ(builder->pattern->biWidth, 64);
  EXPECT_EQ(dibtest::pixelAt(builder->pattern, 63, 63), 70u);
  EXPECT_EQ(cttFreeBuildStruct(builder), 1);
}

TEST(CttBuilder, ThePatternTakesItsSizeFromTheArguments) {
  CTTBUILDSTRUCT* builder = cttCreateBuildStruct();
  ASSERT_NE(builder, nullptr);
  const struct {
    const char* name;
    int width, height, fill, answer;
    LONG expectedWidth, expectedHeight;
    // The rows run in order on one builder, and a refused call (answer 0) leaves the previous
    // pattern in place. The "too wide" and "too high" rows therefore expect the 64 by 64 pattern
    // of the first row; moving rows changes what they must expect.
    int expectedFill;
  } cases[] = {
      {"usual sides, fill out of range", -1, -1, 300, 1, 64, 64, 70},
      {"too wide", 2000, 10, 0, 0, 64, 64, 70},
      {"too high", 10, -2000, 0, 0, 64, 64, 70},
      {"negative width: twice the height", -5, -20, 3, 1, 40, 20, 3},
      {"as given", 30, 12, 9, 1, 30, 12, 9},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // A side of -1 takes the usual 64. Another negative height counts by its size, and a negative
    // width becomes twice the height: (-5, -20) gives 20 high and 40 wide.
    EXPECT_EQ(cttSetBuilderCharDib(builder, test.width, test.height, test.fill), test.answer);
    EXPECT_EQ(builder->pattern->biWidth, test.expectedWidth);
    EXPECT_EQ(builder->pattern->biHeight, test.expectedHeight);
    EXPECT_EQ(builder->fillIndex, test.expectedFill);
  }
  EXPECT_EQ(dibtest::pixelAt(builder->pattern, 0, 0), 9u);
  cttSetBuilderCharDib(builder, 0, 0, -1);
  EXPECT_EQ(dibtest::pixelAt(builder->pattern, 0, 0), 0u) << "no fill index: the pixels stay 0";
  cttFreeBuildStruct(builder);
}

TEST(CttBuilder, FontsAreStoredOnlyWhenMadeAndBuilderCallsDraw) {
  CTTBUILDSTRUCT* builder = cttCreateBuildStruct();
  ASSERT_NE(builder, nullptr);
  // The null face and the -1 arguments are replaced by defaults before the font is made, and the
  // values used are stored: 11 by 12 here, not the 9 by 10 of a new builder.
  HFONT font = cttSetBuilderFont(builder, nullptr, -1, -1, -1, 0, 1, 0);
  ASSERT_NE(font, nullptr);
  // The font belongs to the caller. The builder keeps the description and not the handle, so the
  // drawing calls below still work after this.
  DeleteObject(font);
  EXPECT_STREQ(builder->face, "Courier New");
  EXPECT_EQ(builder->width, 11);
  EXPECT_EQ(builder->height, 12);
  EXPECT_EQ(builder->weight, 400);
  EXPECT_EQ(builder->italic, 1);
  Dib paragraph(cttBuilderStringParagraph(builder, "Knight to f3", 60));
  ASSERT_NE(paragraph, nullptr);
  EXPECT_GT(builder->metrics.gmBlackBoxX, 0u) << "the metrics of the last line";
  builder->rect = RECT{0, 0, 160, 40};
  Dib fitted(cttBuilderStringRect(builder, "Quorvin"));
  ASSERT_NE(fitted, nullptr);
  EXPECT_EQ(fitted->biWidth, 160);
  // A record on the stack is not marked as owned, so cttFreeBuildStruct must leave it alone and
  // answer 0.
  CTTBUILDSTRUCT unowned{};
  EXPECT_EQ(cttFreeBuildStruct(&unowned), 0);
  EXPECT_EQ(cttFreeBuildStruct(builder), 1);
}

// The module loads from its file, which must exist, like every module.
class CttModuleTest : public filetest::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    CMacFilePath::ResetTables();
    // The tests load the module by its bare name, which is looked up in the current directory, so
    // the scratch directory must exist and be made current first.
    ASSERT_TRUE(CMacFilePath::SetCurrentDir(win32test::HfsPathOf(Path()), true));
    // Loading the file calls this linked-in entry instead of code from the file, which is why the
    // two bytes "MZ" are enough for a module below.
    Wyndle::SetProcAddress("CTTMain.dll", Wyndle::kDllMain, reinterpret_cast<void*>(&DllMain_CTTMain));
  }
  void TearDown() override {
    CMacFilePath::ResetTables();
    ScratchTest::TearDown();
  }
};

TEST_F(CttModuleTest, AttachingStoresTheInstanceAndDetachingEmptiesTheCache) {
  EXPECT_EQ(LoadLibraryA("CTTMain.dll"), nullptr) << "no file, no module";
  Write("CTTMain.dll", "MZ");
  const HMODULE module = LoadLibraryA("CTTMain.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(hInstCTT, module);
  {
    // The inner scope destroys the font, the pattern and the string before the module is freed, so
    // that the glyph cache is what remains for detaching to release.
    FontContext font("Arial", -16);
    Dib pattern = ctttest::Pattern(8, 8, 1);
    const MAT2 matrix = Upright();
    Dib string(cttString(font.dc(), "cached", pattern.get(), &matrix, nullptr));
    ASSERT_NE(string, nullptr);
  }
  EXPECT_TRUE(FreeLibrary(module));  // the cached glyphs go with it (the leak checker sees none)
}

}  // namespace
