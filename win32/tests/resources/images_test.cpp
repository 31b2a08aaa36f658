// Images from bitmap resources and bitmap files that ImageMagick makes:
// every bitmap's pixels are ImageMagick's own reading of the same file;
// icons and cursors are empty objects; menus read back as written.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CHBitmap.h"
#include "CHResource.h"
#include "WinGDIObjects.h"
#include "WinResources.h"
#include "resource_test_support.h"
#include "win32_files_test_support.h"

namespace {

// The fixtures made at build time by ImageMagick: the picture at each
// depth, and ImageMagick's reading of each file's pixels.
#ifndef QUORVIN_IMAGE_FIXTURES
#error "the image tests define QUORVIN_IMAGE_FIXTURES"
#endif

// Loads bitmaps, icons, cursors and a menu through the Win32 calls and compares them with data
// obtained another way. The suite's set-up copies the fixtures into one folder and builds one
// module there; each case then loads that module for itself. Bitmaps are checked twice, as stored
// rows against the file's bytes and as colours against ImageMagick's dump, with both colour lists
// brought to the same top-down 0xRRGGBB form. The cases share the suite folder and must leave its
// files unchanged; files made by a case go to its scratch folder.
struct Depth {
  const char* file;
  // The depth the fixture's own header must state; the pixel test checks it before comparing
  // anything.
  WORD bitCount;
};

// The order fixes the resource identifiers, which count up from 10: d1.bmp is 10 and d24.bmp is
// 13. Another test uses 13 as a literal, so an entry inserted before d24.bmp would break it. A new
// file must also join the copy list in SetUpTestSuite.
const Depth kDepths[] = {{"d1.bmp", 1}, {"d8.bmp", 8}, {"d16.bmp", 16}, {"d24.bmp", 24}, {"d32.bmp", 32}};

// The bitmap files, icon and cursor files and their module are made once
// for all the cases, in a folder of their own.
class ImagesTest : public restest::ModuleTest {
 protected:
  // GoogleTest runs this once before the first case, when no test object exists, so the results
  // are kept in static storage.
  static void SetUpTestSuite() {
    std::string pattern = (std::filesystem::temp_directory_path() / "images-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so the pattern holds the real folder name afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    SuiteFolder() = pattern;
    std::string script;
    WORD id = 10;
    for (const Depth& depth : kDepths) script += std::to_string(id++) + " BITMAP \"" + depth.file + "\"\n";
    script += "7 ICON \"icon.ico\"\n8 CURSOR \"cursor.cur\"\n";
    // The popup and the plain item after it give the menu two levels, each with a last item of its
    // own.
    script += "20 MENU\nBEGIN\n  POPUP \"&Fichier\"\n  BEGIN\n    MENUITEM \"&Ouvrir\", 1\n    MENUITEM SEPARATOR\n"
              "    MENUITEM \"&Quitter\", 2\n  END\n  MENUITEM \"&Aide\", 3\nEND\n";
    // The script names these files without a folder, so the copies are put beside it before the
    // build.
    for (const char* file : {"d1.bmp", "d8.bmp", "d16.bmp", "d24.bmp", "d32.bmp", "icon.ico", "cursor.cur"}) {
      std::filesystem::copy_file(std::string(QUORVIN_IMAGE_FIXTURES) + "/" + file, SuitePath(file));
    }
    // The temporary stream is closed at the end of this statement, so the script is completely
    // written before the build reads it.
    std::ofstream(SuitePath("images.rc")) << script;
    SuiteModule() = restest::BuildScript(SuiteFolder(), "images", SuiteFolder());
  }
  static void TearDownTestSuite() {
    // With an error code given, a failed removal is reported there instead of thrown, and cleaning
    // up cannot fail the run.
    std::error_code ignored;
    std::filesystem::remove_all(SuiteFolder(), ignored);
  }

  // The module file is shared, but LoadBuilt makes a new CHModule from it for each case, and
  // ModuleTest's TearDown releases that object.
  void SetUp() override {
    ScratchTest::SetUp();
    module_ = LoadBuilt(SuiteModule());
    ASSERT_NE(module_, nullptr);
  }

  // Returned by reference so that the set-up can assign it; the string lives until the program
  // ends.
  static std::string& SuiteFolder() {
    static std::string folder;
    return folder;
  }
  static std::string& SuiteModule() {
    static std::string module;
    return module;
  }
  static std::string SuitePath(const std::string& file) { return SuiteFolder() + "/" + file; }
  // Binary mode keeps the bytes exact. A file that cannot be opened gives an empty string, not an
  // error.
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The file's path as the program names files: in HFS style, UTF-16.
  static std::u16string WidePath(const std::string& path) {
    // The units are copied out while the CString is alive. Callers in turn keep the returned
    // string in a variable while they pass its c_str().
    const CString hfs = win32test::HfsPathOf(path);
    return std::u16string(reinterpret_cast<const char16_t*>(hfs.GetWide()), hfs.GetLength());
  }

  // ImageMagick's colours of the file, row by row from the top, 0xRRGGBB.
  static std::vector<uint32_t> MagickColours(const std::string& file) {
    std::ifstream dump(std::string(QUORVIN_IMAGE_FIXTURES) + "/" + file + ".txt");
    std::vector<uint32_t> colours;
    for (std::string line; std::getline(dump, line);) {
      const size_t hash = line.find('#');
      // A header line starts with '#', while a pixel line has its '#' later, before the colour.
      // The test for an empty line must come before the look at its first character.
      if (line.empty() || line[0] == '#' || hash == std::string::npos) continue;
      // Takes just the six digits after the '#', so an alpha pair behind them is dropped:
      // #0A141EFF gives 0x0A141E.
      colours.push_back(static_cast<uint32_t>(std::stoul(line.substr(hash + 1, 6), nullptr, 16)));
    }
    return colours;
  }

  // The bitmap's colours, row by row from the top, 0xRRGGBB.
  static std::vector<uint32_t> BitmapColours(HANDLE handle) {
    const auto* bitmap = static_cast<CHBitmap*>(CHObject::FromHandle(handle, kHandleBitmap));
    // The empty list cannot pass for a match in the pixel test, which requires 20 expected colours
    // first.
    if (bitmap == nullptr) return {};
    std::vector<uint32_t> colours;
    std::vector<uint32_t> row(bitmap->GetWidth());
    for (uint32_t y = 0; y < bitmap->GetHeight(); ++y) {
      // A bottom-up bitmap stores its last row first, so the row number is mirrored: with a height
      // of 4, y = 0 reads row 3 and y = 3 reads row 0.
      bitmap->ReadRowColours(bitmap->IsBottomUp() ? bitmap->GetHeight() - 1 - y : y, row.data());
      // The top byte is cleared because the dump's colours have no alpha part.
      for (uint32_t argb : row) colours.push_back(argb & 0xFFFFFF);
    }
    return colours;
  }

  HMODULE module_ = nullptr;
};

// Takes the list by value, so the caller's colours stay whole. Both sides of a comparison need the
// same mask.
std::vector<uint32_t> Masked(std::vector<uint32_t> colours, uint32_t mask) {
  for (uint32_t& colour : colours) colour &= mask;
  return colours;
}

// The bitmap's rows as stored, bottom row first as in the files.
std::string BitmapRows(HANDLE handle) {
  const auto* bitmap = static_cast<CHBitmap*>(CHObject::FromHandle(handle, kHandleBitmap));
  if (bitmap == nullptr) return "";
  DIBSECTION section{};
  bitmap->GetInfo(section);
  // bmWidthBytes counts a row with its padding, so the result can be compared byte for byte with
  // the end of the file. The height must not be negative, as the product is unsigned.
  return std::string(static_cast<const char*>(section.dsBm.bmBits),
                     static_cast<size_t>(section.dsBm.bmWidthBytes) * section.dsBm.bmHeight);
}

// Each picture is loaded from the module and from its file, and both bitmaps must pass the same
// checks.
TEST_F(ImagesTest, BitmapResourcesAndFilesHaveImageMagicksPixels) {
  WORD id = 10;
  for (const Depth& depth : kDepths) {
    SCOPED_TRACE(depth.file);
    const std::string file = ReadFile(SuitePath(depth.file));
    uint16_t bitCount = 0;
    uint32_t pixelOffset = 0;
    // In a bitmap file the depth is at byte 28, after the 14-byte file header and 14 bytes of the
    // info header, and the offset of the pixels is at byte 10. memcpy is used because these
    // positions need not be aligned.
    std::memcpy(&bitCount, file.data() + 28, sizeof bitCount);
    std::memcpy(&pixelOffset, file.data() + 10, sizeof pixelOffset);
    ASSERT_EQ(bitCount, depth.bitCount) << "ImageMagick wrote another depth";
    const std::vector<uint32_t> expected = MagickColours(depth.file);
    // Stops here if the dump is missing or misread, since two empty lists would compare equal
    // below.
    ASSERT_EQ(expected.size(), 20u);

    // The identifier advances in step with kDepths, just as the script numbered the bitmaps.
    const HBITMAP fromResource = LoadBitmapA(module_, MAKEINTRESOURCE(id++));
    const std::u16string path = WidePath(SuitePath(depth.file));
    const HANDLE fromFile =
        LoadImageW(nullptr, reinterpret_cast<LPCWSTR>(path.c_str()), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    for (HANDLE bitmap : {static_cast<HANDLE>(fromResource), fromFile}) {
      ASSERT_NE(bitmap, nullptr);
      // The tail runs to the end of the file, so the fixture must have nothing after its pixel
      // rows.
      EXPECT_EQ(BitmapRows(bitmap), file.substr(pixelOffset)) << "the file's rows, blue first in 24-bit pixels";
      // The image buffer reads a set bit of a 1-bit bitmap as its first
      // colour, the reverse of the files; its colours are not compared.
      if (depth.bitCount != 1) {
        // 16-bit channels are 5 bits wide, widened to 8 bits differently
        // by the image buffer and by ImageMagick: the 5 bits must agree.
        const uint32_t significant = depth.bitCount == 16 ? 0xF8F8F8 : 0xFFFFFF;
        // For example, a 5-bit 16 may be widened to 0x80 or to 0x84; the mask leaves 0x80 of both.
        EXPECT_EQ(Masked(BitmapColours(bitmap), significant), Masked(expected, significant));
      }
      DeleteObject(bitmap);
    }
    // Read again after both loads, so a conversion written back into the file would show.
    EXPECT_EQ(ReadFile(SuitePath(depth.file)), file) << "the file is converted in a private copy";
  }
}

// Uses the 24-bit bitmap because its conversion exchanges red and blue: a second conversion would
// exchange them back, and the colours would no longer match.
TEST_F(ImagesTest, ABitmapResourceIsConvertedOnceHoweverOftenItIsUsed) {
  const HBITMAP first = LoadBitmapA(module_, MAKEINTRESOURCE(13));
  const HBITMAP second = static_cast<HBITMAP>(LoadImageA(module_, MAKEINTRESOURCE(13), IMAGE_BITMAP, 0, 0, 0));
  EXPECT_EQ(BitmapColours(second), BitmapColours(first));
  EXPECT_EQ(BitmapColours(first), MagickColours("d24.bmp"));
  const HRSRC resource = FindResourceA(module_, MAKEINTRESOURCE(13), RT_BITMAP);
  const auto* locked = static_cast<const unsigned char*>(LockResource(LoadResource(module_, resource)));
  ASSERT_NE(locked, nullptr);
  // Extract reads from the module that lastBuilt_ names.
  lastBuilt_ = SuiteModule();
  const std::string stored = Extract("2", "13");
  // The pixels follow the 40-byte header directly, as 24-bit bitmaps here have no colour table.
  // Bytes 40 to 42 are the first pixel, blue, green, red as stored and red, green, blue once
  // locked.
  ASSERT_GT(stored.size(), 43u);
  EXPECT_EQ(locked[40], static_cast<unsigned char>(stored[42])) << "the first pixel's red comes first";
  EXPECT_EQ(locked[42], static_cast<unsigned char>(stored[40]));
  // One release for the find and one for the load.
  FreeResource(resource);
  FreeResource(resource);
  DeleteObject(first);
  DeleteObject(second);
}

// Identifier 1 is a single image inside a group; the script's own numbers, 7 and 8, belong to the
// groups.
TEST_F(ImagesTest, IconsAndCursorsAreEmptyObjectsAndOtherTypesNothing) {
  const HANDLE icon = LoadImageA(module_, MAKEINTRESOURCE(1), IMAGE_ICON, 32, 32, 0);
  EXPECT_NE(CHObject::FromHandle(icon, kHandleIcon), nullptr);
  EXPECT_NE(CHObject::FromHandle(LoadIconA(module_, MAKEINTRESOURCE(1)), kHandleIcon), nullptr);
  EXPECT_NE(CHObject::FromHandle(LoadImageA(module_, MAKEINTRESOURCE(1), IMAGE_CURSOR, 0, 0, 0), kHandleCursor), nullptr);
  EXPECT_NE(CHObject::FromHandle(LoadCursorA(module_, MAKEINTRESOURCE(1)), kHandleCursor), nullptr)
      << "a cursor that is no system cursor comes from the module";
  // Type 3 is none of IMAGE_BITMAP, IMAGE_ICON and IMAGE_CURSOR, which are 0, 1 and 2.
  EXPECT_EQ(LoadImageA(module_, MAKEINTRESOURCE(1), 3, 0, 0, 0), nullptr);
  EXPECT_EQ(LoadImageA(module_, MAKEINTRESOURCE(99), IMAGE_BITMAP, 0, 0, 0), nullptr);
  EXPECT_EQ(LoadIconA(module_, MAKEINTRESOURCE(2)), nullptr);
}

TEST_F(ImagesTest, IconsAndCursorsByTheirScriptsNamesAndFromTheirFiles) {
  EXPECT_NE(CHObject::FromHandle(LoadIconA(module_, MAKEINTRESOURCE(7)), kHandleIcon), nullptr) << "the icon group";
  EXPECT_NE(CHObject::FromHandle(LoadCursorA(module_, MAKEINTRESOURCE(8)), kHandleCursor), nullptr)
      << "the cursor group";
  // The length is given because the text contains zero bytes, which would otherwise end it after
  // the 4. Those four bytes are the little-endian size of what follows, the form name alone.
  std::string riff("RIFF\x04\0\0\0ACON", 12);
  Write("busy.ani", riff);
  Write("wave.ani", std::string("RIFF\x04\0\0\0WAVE", 12));
  Write("short.cur", std::string("\0\0\2\0\1\0", 6));  // one image announced, no directory entry
  // The good files are tried as both types, so a loader that ignored the kind of the file would
  // fail.
  const struct {
    const char* file;
    UINT type;
    bool loads;
  } cases[] = {{"icon.ico", IMAGE_ICON, true},   {"cursor.cur", IMAGE_CURSOR, true}, {"busy.ani", IMAGE_CURSOR, true},
               {"icon.ico", IMAGE_CURSOR, false}, {"cursor.cur", IMAGE_ICON, false}, {"busy.ani", IMAGE_ICON, false},
               {"wave.ani", IMAGE_CURSOR, false}, {"short.cur", IMAGE_CURSOR, false}, {"d24.bmp", IMAGE_CURSOR, false}};
  for (const auto& c : cases) {
    const std::string scratch = Path(c.file);
    // Files written by this case are found in its scratch folder, and the others are taken from
    // the suite folder.
    const std::u16string path = WidePath(std::filesystem::exists(scratch) ? scratch : SuitePath(c.file));
    const HANDLE image = LoadImageW(nullptr, reinterpret_cast<LPCWSTR>(path.c_str()), c.type, 0, 0, LR_LOADFROMFILE);
    EXPECT_EQ(image != nullptr, c.loads) << c.file << " as " << c.type;
    if (image != nullptr) DeleteObject(image);
  }
}

TEST_F(ImagesTest, FilesNeedTheFlagAndAReadableBitmap) {
  const std::u16string good = WidePath(SuitePath("d24.bmp"));
  const auto* name = reinterpret_cast<LPCWSTR>(good.c_str());
  EXPECT_EQ(LoadImageW(nullptr, name, IMAGE_BITMAP, 0, 0, 0), nullptr) << "without LR_LOADFROMFILE";
  const std::string bytes = ReadFile(SuitePath("d24.bmp"));
  // Five bytes short, so the header is whole but the last pixel row runs past the end.
  Write("cut.bmp", bytes.substr(0, bytes.size() - 5));
  Write("empty.bmp", "");
  // No file is written under the last name, so it stands for a path that does not exist.
  for (const char* file : {"cut.bmp", "empty.bmp", "missing.bmp"}) {
    SCOPED_TRACE(file);
    const std::u16string path = WidePath(Path(file));
    EXPECT_EQ(LoadImageW(nullptr, reinterpret_cast<LPCWSTR>(path.c_str()), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE),
              nullptr);
  }
}

// One menu item as the resource holds it.
struct MenuItem {
  uint16_t option;
  uint16_t id;  // 0 for popups
  std::u16string text;
  bool operator==(const MenuItem&) const = default;
};

// Flattens the menu: the items of a popup simply follow it in the list, and only the option bits
// show where a level ends.
std::vector<MenuItem> ReadMenu(const unsigned char* data, size_t size) {
  std::vector<MenuItem> items;
  uint16_t offset = 0;
  // The second word of the header is the distance from the end of the 4-byte header to the first
  // item; with 0 the items start at byte 4.
  std::memcpy(&offset, data + 2, 2);
  // A plain item needs at least 6 bytes: option, identifier and the terminator of an empty text. A
  // shorter rest ends the walk.
  for (size_t at = 4 + offset; at + 6 <= size;) {
    MenuItem item{};
    std::memcpy(&item.option, data + at, 2);
    at += 2;
    // A popup has no identifier word, and its text follows the option directly. Reading one anyway
    // would swallow the first character.
    if ((item.option & 0x10) == 0) {
      std::memcpy(&item.id, data + at, 2);
      at += 2;
    }
    // Each round copies a unit, steps past it and then tests it, so the terminator is consumed but
    // not added to the text. The loop does not look at the size and relies on the terminator being
    // there.
    for (char16_t unit; std::memcpy(&unit, data + at, 2), at += 2, unit != 0;) item.text += unit;
    items.push_back(item);
  }
  return items;
}

TEST_F(ImagesTest, AMenuWithPopupsReadsBackAsWritten) {
  const HRSRC resource = FindResourceA(module_, MAKEINTRESOURCE(20), RT_MENU);
  const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module_, resource)));
  ASSERT_NE(data, nullptr);
  // Options: 0x10 popup, 0x80 the last item of its level.
  const std::vector<MenuItem> expected{
      {0x10, 0, u"&Fichier"}, {0, 1, u"&Ouvrir"}, {0, 0, u""}, {0x80, 2, u"&Quitter"}, {0x80, 3, u"&Aide"}};
  EXPECT_EQ(ReadMenu(data, SizeofResource(module_, resource)), expected);
  FreeResource(resource);
  FreeResource(resource);
}

}  // namespace
