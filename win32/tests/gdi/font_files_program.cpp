// Font files activated for the process, under a fontconfig configuration
// that lists no font folder, so that a family exists only while its
// copied file is active.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "CHFont.h"
#include "CMacFilePath.h"
#include "Fonts.h"
#include "WinFonts.h"
#include "WinKernel.h"
#include "file_test_support.h"
#include "win32_files_test_support.h"

namespace {

// fontconfig reads its configuration at its first use, after this.
const bool gIsolatedFonts = [] { return setenv("FONTCONFIG_FILE", QUORVIN_ISOLATED_FONTS_CONF, 1) == 0; }();

// Makes a scratch folder the current directory, so that a relative name such as Fonts\Serif
// Copy.ttf leads to the copy made there.
class FontFiles : public filetest::ScratchTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gIsolatedFonts);
    ScratchTest::SetUp();
    // The path tables are static state, so they are reset before the directory is set here and
    // again in TearDown; otherwise one test's folder could reach the next.
    CMacFilePath::ResetTables();
    ASSERT_TRUE(CMacFilePath::SetCurrentDir(win32test::HfsPathOf(Path()), true));
    std::filesystem::create_directory(std::filesystem::path(Path()) / "Fonts");
  }
  void TearDown() override {
    CMacFilePath::ResetTables();
    ScratchTest::TearDown();
  }
  // Needs the folder SetUp made: copy_file creates no parent folders, and it throws if the name is
  // already taken.
  void CopyFont(const char* from, const char* name) {
    std::filesystem::copy_file(from, std::filesystem::path(Path()) / "Fonts" / name);
  }
};

TEST_F(FontFiles, FamilyExistsOnlyWhileItsFileIsActive) {
  EXPECT_EQ(CHFont::FindFontFamily(CString("Liberation Serif")), -1);
  CopyFont(QUORVIN_SERIF_FONT_FILE, "Serif Copy.ttf");
  ASSERT_EQ(AddFontResourceA("Fonts\\Serif Copy.ttf"), 1);
  const int16_t family = CHFont::FindFontFamily(CString("Liberation Serif"));
  EXPECT_NE(family, -1);
  EXPECT_EQ(CHFont::FindFontFamily(CString("Times New Roman")), family) << "the face that stands in for it";
  // The map is keyed by the bare file name, without its folder.
  EXPECT_EQ(Wyndle::GetFontContainerMap().count(CString("Serif Copy.ttf")), 1u);
  EXPECT_EQ(RemoveFontResourceA("Fonts\\Serif Copy.ttf"), TRUE);
  EXPECT_EQ(CHFont::FindFontFamily(CString("Liberation Serif")), -1);
  EXPECT_EQ(RemoveFontResourceA("Fonts\\Serif Copy.ttf"), FALSE) << "no longer active";
  // Removal only deactivated the font. The copy is still on disk, so it is added again without a
  // second CopyFont.
  ASSERT_EQ(AddFontResourceA("Fonts\\Serif Copy.ttf"), 1);
  EXPECT_EQ(CHFont::FindFontFamily(CString("Liberation Serif")), family) << "a family keeps its number";
  EXPECT_EQ(RemoveFontResourceA("Fonts\\Serif Copy.ttf"), TRUE);
}

TEST_F(FontFiles, FilesThatAreNoFontsOrMissing) {
  // The temporary stream closes at the end of this statement, so the text is written out before
  // the file is offered as a font.
  std::ofstream(std::filesystem::path(Path()) / "Fonts" / "notes.ttf") << "not a font";
  EXPECT_EQ(AddFontResourceA("Fonts\\notes.ttf"), 0);
  EXPECT_EQ(AddFontResourceA("Fonts\\missing.ttf"), 0);
  EXPECT_EQ(AddFontResourceA(nullptr), 0);
  // Cleared first, so that the code read below must come from the failed removal.
  SetLastError(0);
  EXPECT_EQ(RemoveFontResourceA("Fonts\\never added.ttf"), FALSE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(-43));
}

TEST_F(FontFiles, FamilyKnownOnlyWithItsBoldSuffix) {
  CopyFont(QUORVIN_MONO_FONT_FILE, "Mono.ttf");
  ASSERT_EQ(AddFontResourceA("Fonts\\Mono.ttf"), 1);
  // A Pascal string: the length byte 12, then twelve characters from index 1.
  Str255 plain = {12};
  std::memcpy(plain + 1, "Quorvin Mono", 12);
  EXPECT_EQ(FMGetFontFamilyFromName(plain), kInvalidFontFamily);
  // The exact lookup above fails, yet this one finds the family by its plain name, and the name
  // with Bold must give the same number.
  const int16_t family = CHFont::FindFontFamily(CString("Quorvin Mono"));
  EXPECT_NE(family, -1);
  EXPECT_EQ(CHFont::FindFontFamily(CString("Quorvin Mono Bold")), family);
  EXPECT_EQ(RemoveFontResourceA("Fonts\\Mono.ttf"), TRUE);
}

}  // namespace
