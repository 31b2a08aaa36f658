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

// A 5 x 4 picture of 20 different colours, in ImageMagick's plain format.
constexpr const char* kPicture =
    "P3\n5 4\n255\n"
    "255 0 0  0 255 0  0 0 255  255 255 255  0 0 0\n"
    "10 20 30  200 100 50  255 255 0  0 255 255  128 128 128\n"
    "0 0 1  255 255 254  1 2 3  250 251 252  90 80 70\n"
    "33 66 99  99 66 33  12 34 56  78 90 12  200 10 200\n";

struct Depth {
  const char* file;
  std::vector<std::string> options;  // ImageMagick's, then the output
  WORD bitCount;
};

const Depth kDepths[] = {
    {"d1.bmp", {"-type", "Bilevel", "BMP3:"}, 1},
    {"d8.bmp", {"-type", "Palette", "-compress", "None", "BMP3:"}, 8},
    {"d16.bmp", {"-define", "bmp:subtype=RGB555", "BMP:"}, 16},  // masks in the header
    {"d24.bmp", {"-type", "TrueColor", "BMP3:"}, 24},
    {"d32.bmp", {"-alpha", "set", "-type", "TrueColorAlpha", "BMP:"}, 32},  // a 124-byte header
};

// The bitmap files, icon and cursor files and their module are made once
// for all the cases, in a folder of their own.
class ImagesTest : public restest::ModuleTest {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (std::filesystem::temp_directory_path() / "images-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    SuiteFolder() = pattern;
    std::ofstream(SuitePath("picture.ppm")) << kPicture;
    std::string script;
    WORD id = 10;
    for (const Depth& depth : kDepths) {
      std::vector<std::string> command{"convert", SuitePath("picture.ppm")};
      command.insert(command.end(), depth.options.begin(), depth.options.end() - 1);
      command.push_back(depth.options.back() + SuitePath(depth.file));
      ASSERT_EQ(petest::Run(command), 0) << "ImageMagick (imagemagick) made no " << depth.file;
      script += std::to_string(id++) + " BITMAP \"" + depth.file + "\"\n";
    }
    ASSERT_EQ(petest::Run({"convert", SuitePath("picture.ppm"), "-resize", "16x16!", SuitePath("icon.ico")}), 0);
    // A cursor file is an icon file of type 2.
    std::string cursor = ReadFile(SuitePath("icon.ico"));
    cursor[2] = 2;
    std::ofstream(SuitePath("cursor.cur"), std::ios::binary) << cursor;
    script += "7 ICON \"icon.ico\"\n8 CURSOR \"cursor.cur\"\n";
    script += "20 MENU\nBEGIN\n  POPUP \"&Fichier\"\n  BEGIN\n    MENUITEM \"&Ouvrir\", 1\n    MENUITEM SEPARATOR\n"
              "    MENUITEM \"&Quitter\", 2\n  END\n  MENUITEM \"&Aide\", 3\nEND\n";
    std::ofstream(SuitePath("images.rc")) << script;
    SuiteModule() = restest::BuildScript(SuiteFolder(), "images", SuiteFolder());
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    std::filesystem::remove_all(SuiteFolder(), ignored);
  }

  void SetUp() override {
    ScratchTest::SetUp();
    module_ = LoadBuilt(SuiteModule());
    ASSERT_NE(module_, nullptr);
  }

  static std::string& SuiteFolder() {
    static std::string folder;
    return folder;
  }
  static std::string& SuiteModule() {
    static std::string module;
    return module;
  }
  static std::string SuitePath(const std::string& file) { return SuiteFolder() + "/" + file; }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The file's path as the program names files: in HFS style, UTF-16.
  static std::u16string WidePath(const std::string& path) {
    const CString hfs = win32test::HfsPathOf(path);
    return std::u16string(reinterpret_cast<const char16_t*>(hfs.GetWide()), hfs.GetLength());
  }

  // ImageMagick's colours of the file, row by row from the top, 0xRRGGBB.
  std::vector<uint32_t> MagickColours(const std::string& file) {
    std::string dump;
    EXPECT_EQ(petest::Run({"convert", SuitePath(file), "txt:-"}, &dump), 0);
    std::vector<uint32_t> colours;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
      const size_t hash = line.find('#');
      if (line.empty() || line[0] == '#' || hash == std::string::npos) continue;
      colours.push_back(static_cast<uint32_t>(std::stoul(line.substr(hash + 1, 6), nullptr, 16)));
    }
    return colours;
  }

  // The bitmap's colours, row by row from the top, 0xRRGGBB.
  static std::vector<uint32_t> BitmapColours(HANDLE handle) {
    const auto* bitmap = static_cast<CHBitmap*>(CHObject::FromHandle(handle, kHandleBitmap));
    if (bitmap == nullptr) return {};
    std::vector<uint32_t> colours;
    std::vector<uint32_t> row(bitmap->GetWidth());
    for (uint32_t y = 0; y < bitmap->GetHeight(); ++y) {
      bitmap->ReadRowColours(bitmap->IsBottomUp() ? bitmap->GetHeight() - 1 - y : y, row.data());
      for (uint32_t argb : row) colours.push_back(argb & 0xFFFFFF);
    }
    return colours;
  }

  HMODULE module_ = nullptr;
};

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
  return std::string(static_cast<const char*>(section.dsBm.bmBits),
                     static_cast<size_t>(section.dsBm.bmWidthBytes) * section.dsBm.bmHeight);
}

TEST_F(ImagesTest, BitmapResourcesAndFilesHaveImageMagicksPixels) {
  WORD id = 10;
  for (const Depth& depth : kDepths) {
    SCOPED_TRACE(depth.file);
    const std::string file = ReadFile(SuitePath(depth.file));
    uint16_t bitCount = 0;
    uint32_t pixelOffset = 0;
    std::memcpy(&bitCount, file.data() + 28, sizeof bitCount);
    std::memcpy(&pixelOffset, file.data() + 10, sizeof pixelOffset);
    ASSERT_EQ(bitCount, depth.bitCount) << "ImageMagick wrote another depth";
    const std::vector<uint32_t> expected = MagickColours(depth.file);
    ASSERT_EQ(expected.size(), 20u);

    const HBITMAP fromResource = LoadBitmapA(module_, MAKEINTRESOURCE(id++));
    const std::u16string path = WidePath(SuitePath(depth.file));
    const HANDLE fromFile =
        LoadImageW(nullptr, reinterpret_cast<LPCWSTR>(path.c_str()), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    for (HANDLE bitmap : {static_cast<HANDLE>(fromResource), fromFile}) {
      ASSERT_NE(bitmap, nullptr);
      EXPECT_EQ(BitmapRows(bitmap), file.substr(pixelOffset)) << "the file's rows, blue first in 24-bit pixels";
      // The image buffer reads a set bit of a 1-bit bitmap as its first
      // colour, the reverse of the files; its colours are not compared.
      if (depth.bitCount != 1) {
        // 16-bit channels are 5 bits wide, widened to 8 bits differently
        // by the image buffer and by ImageMagick: the 5 bits must agree.
        const uint32_t significant = depth.bitCount == 16 ? 0xF8F8F8 : 0xFFFFFF;
        EXPECT_EQ(Masked(BitmapColours(bitmap), significant), Masked(expected, significant));
      }
      DeleteObject(bitmap);
    }
    EXPECT_EQ(ReadFile(SuitePath(depth.file)), file) << "the file is converted in a private copy";
  }
}

TEST_F(ImagesTest, ABitmapResourceIsConvertedOnceHoweverOftenItIsUsed) {
  const HBITMAP first = LoadBitmapA(module_, MAKEINTRESOURCE(13));
  const HBITMAP second = static_cast<HBITMAP>(LoadImageA(module_, MAKEINTRESOURCE(13), IMAGE_BITMAP, 0, 0, 0));
  EXPECT_EQ(BitmapColours(second), BitmapColours(first));
  EXPECT_EQ(BitmapColours(first), MagickColours("d24.bmp"));
  const HRSRC resource = FindResourceA(module_, MAKEINTRESOURCE(13), RT_BITMAP);
  const auto* locked = static_cast<const unsigned char*>(LockResource(LoadResource(module_, resource)));
  ASSERT_NE(locked, nullptr);
  lastBuilt_ = SuiteModule();
  const std::string stored = Extract("2", "13");
  ASSERT_GT(stored.size(), 43u);
  EXPECT_EQ(locked[40], static_cast<unsigned char>(stored[42])) << "the first pixel's red comes first";
  EXPECT_EQ(locked[42], static_cast<unsigned char>(stored[40]));
  FreeResource(resource);
  FreeResource(resource);
  DeleteObject(first);
  DeleteObject(second);
}

TEST_F(ImagesTest, IconsAndCursorsAreEmptyObjectsAndOtherTypesNothing) {
  const HANDLE icon = LoadImageA(module_, MAKEINTRESOURCE(1), IMAGE_ICON, 32, 32, 0);
  EXPECT_NE(CHObject::FromHandle(icon, kHandleIcon), nullptr);
  EXPECT_NE(CHObject::FromHandle(LoadIconA(module_, MAKEINTRESOURCE(1)), kHandleIcon), nullptr);
  EXPECT_NE(CHObject::FromHandle(LoadImageA(module_, MAKEINTRESOURCE(1), IMAGE_CURSOR, 0, 0, 0), kHandleCursor), nullptr);
  EXPECT_NE(CHObject::FromHandle(LoadCursorA(module_, MAKEINTRESOURCE(1)), kHandleCursor), nullptr)
      << "a cursor that is no system cursor comes from the module";
  EXPECT_EQ(LoadImageA(module_, MAKEINTRESOURCE(1), 3, 0, 0, 0), nullptr);
  EXPECT_EQ(LoadImageA(module_, MAKEINTRESOURCE(99), IMAGE_BITMAP, 0, 0, 0), nullptr);
  EXPECT_EQ(LoadIconA(module_, MAKEINTRESOURCE(2)), nullptr);
}

TEST_F(ImagesTest, FilesNeedTheFlagAndAReadableBitmap) {
  const std::u16string good = WidePath(SuitePath("d24.bmp"));
  const auto* name = reinterpret_cast<LPCWSTR>(good.c_str());
  EXPECT_EQ(LoadImageW(nullptr, name, IMAGE_BITMAP, 0, 0, 0), nullptr) << "without LR_LOADFROMFILE";
  const std::string bytes = ReadFile(SuitePath("d24.bmp"));
  Write("cut.bmp", bytes.substr(0, bytes.size() - 5));
  Write("empty.bmp", "");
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

std::vector<MenuItem> ReadMenu(const unsigned char* data, size_t size) {
  std::vector<MenuItem> items;
  uint16_t offset = 0;
  std::memcpy(&offset, data + 2, 2);
  for (size_t at = 4 + offset; at + 6 <= size;) {
    MenuItem item{};
    std::memcpy(&item.option, data + at, 2);
    at += 2;
    if ((item.option & 0x10) == 0) {
      std::memcpy(&item.id, data + at, 2);
      at += 2;
    }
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
