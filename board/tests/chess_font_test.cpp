// The chess font "qvxk.ttf": its two faces, the diagram codes drawn through
// the Win32 text calls as the game draws them (8-bit text read as Windows
// Latin 1), the weights, and the text widths against FreeSans (hb-shape).
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "CFile.h"
#include "CMacFilePath.h"
#include "CTextUtilities.h"
#include "Fonts.h"
#include "WinDeviceContexts.h"
#include "WinFonts.h"
#include "WinGDIObjects.h"
#include "WinText.h"
#include "chess_font_diagrams.h"
#include "chess_rules.h"
#include "set_test_support.h"

namespace {

const std::filesystem::path kFont = QUORVIN_FONT_FILE;
const std::filesystem::path kFreeFont = "/usr/share/fonts/truetype/freefont";
constexpr std::uint32_t kWhite = 0xFFFFFF;

class ChessFontTest : public ::testing::Test {
 protected:
  static constexpr int kSide = 480;

  void SetUp() override {
    savedEncoding_ = CTextUtilities::GetDefaultTextEncoding();
    CTextUtilities::SetDefaultTextEncoding(kCFStringEncodingWindowsLatin1);
    // The font is added as the game adds it: by a path in its folder.
    folder_.Write("Data/keep", "");
    std::filesystem::create_symlink(kFont, folder_.Root() / "Data" / "qvxk.ttf");
    CMacFilePath::SetLibraryConvertsPaths(true);
    CMacFilePath::SetCurrentDir(CFile(CString((folder_.Root() / "Data").c_str(), -1, kCFStringEncodingUTF8),
                                      kCFURLPOSIXPathStyle)
                                    .GetFullPath(kCFURLHFSPathStyle),
                                false);
    ASSERT_EQ(AddFontResourceA(kFont.filename().c_str()), 1);
    dc_ = CreateCompatibleDC(nullptr);
    std::vector<std::uint8_t> info(sizeof(BITMAPINFOHEADER));
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    *header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kSide, -kSide, 1, 32, 0, 0, 0, 0, 0, 0};
    bitmap_ = CreateDIBSection(dc_, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS,
                               reinterpret_cast<void**>(&pixels_), nullptr, 0);
    ASSERT_NE(pixels_, nullptr);
    SelectObject(dc_, bitmap_);
  }
  void TearDown() override {
    DeleteDC(dc_);
    DeleteObject(bitmap_);
    RemoveFontResourceA(kFont.filename().c_str());
    CTextUtilities::SetDefaultTextEncoding(savedEncoding_);
  }

  // Draws the text at the top left in black on white, in the face at
  // `pixels` pixels and the weight; the line height.
  int Draw(const char* text, int pixels, int weight) {
    std::fill(pixels_, pixels_ + kSide * kSide, kWhite);
    HFONT font = CreateFontA(-pixels, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0, "Quorvin");
    HGDIOBJ old = SelectObject(dc_, font);
    SetTextColor(dc_, 0);
    SetBkMode(dc_, TRANSPARENT);
    RECT rect{0, 0, kSide, kSide};
    DrawTextA(dc_, text, -1, &rect, 0);  // left and top aligned, lines kept
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc_, &metrics);
    SelectObject(dc_, old);
    DeleteObject(font);
    return metrics.tmHeight;
  }
  // The summed darkness (0 to 255 a pixel) inside the box.
  long Ink(int left, int top, int right, int bottom) const {
    long ink = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) ink += 255 - (pixels_[y * kSide + x] & 0xFF);
    return ink;
  }

  settest::SetFolder folder_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  std::uint32_t* pixels_ = nullptr;
  unsigned long savedEncoding_ = 0;
};

TEST_F(ChessFontTest, TheCollectionHoldsTheRegularAndBoldFaces) {
  const std::string faces = settest::CommandOutput("fc-query -f '%{family}|%{style}|%{weight}\\n' '" + kFont.string() + "'");
  EXPECT_EQ(faces, "Quorvin|Regular|80\nQuorvin|Bold|200\n");
}

TEST_F(ChessFontTest, TheInitialPositionDrawsAsABoardOfSixtyFourCells) {
  Board88Type board{};
  eSetupInitialBoard(board);
  char diagram[96];
  ASSERT_NE(eChessFontBoardStr(board, diagram, sizeof diagram), nullptr);
  const int cell = Draw(diagram, 32, 400);
  ASSERT_GT(cell, 30);
  SIZE line{};
  HFONT font = CreateFontA(-32, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Quorvin");
  HGDIOBJ old = SelectObject(dc_, font);
  ASSERT_TRUE(GetTextExtentPoint32A(dc_, diagram, 8, &line));
  SelectObject(dc_, old);
  DeleteObject(font);
  EXPECT_NEAR(line.cx, 8 * cell, 8) << "a line of eight cells is as wide as eight lines are high";
  // The ink closes into a square of eight cells a side.
  int right = 0, bottom = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      if ((pixels_[y * kSide + x] & 0xFF) < 0xFF) right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
  EXPECT_NEAR(right, line.cx, 2);
  EXPECT_NEAR(bottom, line.cx, 2);
  // Dark cells are hatched out to their corners; light cells leave their
  // corners bare around the piece, which keeps a tenth of the cell clear.
  const double side = line.cx / 8.0;
  const int corner = static_cast<int>(side / 16), inset = 2;
  for (int row = 0; row < 8; ++row) {
    for (int file = 0; file < 8; ++file) {
      SCOPED_TRACE(testing::Message() << "row " << row << " file " << file);
      const int left = static_cast<int>(file * side + 0.5), top = static_cast<int>(row * side + 0.5);
      const int far = static_cast<int>(side) - inset - corner;
      int corners = 0;
      for (const auto& [x, y] : {std::pair{left + inset, top + inset}, std::pair{left + far, top + inset},
                                 std::pair{left + inset, top + far}, std::pair{left + far, top + far}}) {
        corners += Ink(x, y, x + corner, y + corner) > 0 ? 1 : 0;
      }
      const bool dark = (row + file) % 2 == 1;
      EXPECT_EQ(corners, dark ? 4 : 0);
      const bool occupied = row < 2 || row > 5;
      const int third = static_cast<int>(side / 3);
      const long centre = Ink(left + third, top + third, left + 2 * third, top + 2 * third);
      if (occupied) {
        EXPECT_GT(centre, 0) << "a piece";
      } else if (!dark) {
        EXPECT_EQ(centre, 0) << "an empty light square";
      }
    }
  }
}

// The Win32 layer's fonts keep only the italic style of a logical font
// (weight 800 draws as 400 does there); the Bold face is chosen where a bold
// style is asked of the family, and it is the heavier one.
TEST_F(ChessFontTest, BoldAsksForTheHeavierFace) {
  std::string file;
  int index = -1;
  ASSERT_TRUE(fonthost::FontFileOfFamilyName("Quorvin", normal, file, index));
  EXPECT_TRUE(std::filesystem::equivalent(file, kFont)) << file;
  EXPECT_EQ(index, 0);
  ASSERT_TRUE(fonthost::FontFileOfFamilyName("Quorvin", bold, file, index));
  EXPECT_TRUE(std::filesystem::equivalent(file, kFont)) << file;
  EXPECT_EQ(index, 1);
  const auto ink = [](int face) {
    FT_Library library = nullptr;
    FT_Face loaded = nullptr;
    long sum = 0;
    if (FT_Init_FreeType(&library) != 0) return sum;
    if (FT_New_Face(library, kFont.c_str(), face, &loaded) == 0) {
      FT_Set_Pixel_Sizes(loaded, 0, 48);
      for (const char c : std::string("Quorvin joue Cf3")) {
        if (FT_Load_Char(loaded, static_cast<unsigned char>(c), FT_LOAD_RENDER) != 0) continue;
        const FT_Bitmap& bitmap = loaded->glyph->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row)
          for (unsigned x = 0; x < bitmap.width; ++x) sum += bitmap.buffer[row * bitmap.pitch + static_cast<int>(x)];
      }
      FT_Done_Face(loaded);
    }
    FT_Done_FreeType(library);
    return sum;
  };
  const long regular = ink(0), heavy = ink(1);
  EXPECT_GT(regular, 0);
  EXPECT_GT(heavy, regular + regular / 5);
}

TEST_F(ChessFontTest, FigurinesAreGlyphsOfTheirOwn) {
  // King, queen, rook, bishop, knight of figurine notation, each unlike a
  // letter and unlike the others.
  std::vector<long> inks;
  for (const char* figurine : {"\x8B", "\x89", "\x88", "\x86", "\x87"}) {
    Draw(figurine, 40, 400);
    inks.push_back(Ink(0, 0, 80, 60));
    EXPECT_GT(inks.back(), 0) << static_cast<int>(static_cast<unsigned char>(*figurine));
  }
  std::sort(inks.begin(), inks.end());
  EXPECT_EQ(std::unique(inks.begin(), inks.end()), inks.end());
}

TEST_F(ChessFontTest, FrenchTextKeepsTheWidthsOfFreeSans) {
  // (No ASCII apostrophe: the text is quoted for the shell.)
  const std::string text = "Le cavalier prend en e5 ; « Très bien joué ! », s’écrie Noël à l’œil vif.";
  for (const auto& [index, original] : {std::pair{0, "FreeSans.ttf"}, std::pair{1, "FreeSansBold.ttf"}}) {
    SCOPED_TRACE(original);
    const auto shape = [&](const std::string& file, int face) {
      return settest::CommandOutput("hb-shape --face-index=" + std::to_string(face) + " --font-file='" + file +
                                    "' --text='" + text + "'");
    };
    const std::string ours = shape(kFont.string(), index);
    ASSERT_FALSE(ours.empty());
    EXPECT_EQ(ours, shape((kFreeFont / original).string(), 0));
  }
}

}  // namespace
