// Room wallpapers over a scratch application folder: what a room reads
// from the user's layout file, the images made from it, and the colour
// components as the wallpaper dialog corrects them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "WinFiles.h"
#include "WinProfile.h"
#include "dib.h"
#include "environment.h"
#include "frame_test_support.h"
#include "room_record.h"
#include "room_wallpaper.h"
#include "rooms.h"
#include "user_profiles.h"
#include "layout_files.h"

namespace {

namespace fs = std::filesystem;

// Builds small BMP files byte by byte, puts them in a scratch user's wallpaper folder and checks
// how rooms and the dialog's file test take them. Put32 and Put16 write little-endian numbers for
// BmpFile, whose string the tests store on disk. The fixture starts the environment, user data and
// room data in that order. Its Key writes the layout keys that the next initRoomWallpaper call
// reads, so files and keys must be in place before that call. The component test at the end needs
// no fixture.
void Put32(std::string& bytes, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<char>(value >> (8 * k)));
}
void Put16(std::string& bytes, std::uint16_t value) {
  bytes.push_back(static_cast<char>(value));
  bytes.push_back(static_cast<char>(value >> 8));
}

// A bottom-up BMP file of the size and bit count, every pixel byte 0; a
// grey colour table for 1 to 8 bits. `claimed` replaces the height in the
// header (0: the real one).
std::string BmpFile(int width, int height, int bitCount, std::int32_t claimed = 0) {
  // 8 bits give 256 table entries and 1 bit gives 2; a 24-bit file has no table because its pixels
  // hold the colours themselves.
  const int colours = bitCount <= 8 ? 1 << bitCount : 0;
  // BMP rows are padded to whole 32-bit words: 6 pixels of 24 bits are 144 bits, (144 + 31) / 32 =
  // 5 words, so 20 bytes with 2 of padding.
  const std::uint32_t row = ((static_cast<std::uint32_t>(width) * bitCount + 31) / 32) * 4;
  // The pixels follow the 14-byte file header, the 40-byte info header and the table: 54 for 24
  // bits, 54 + 1024 = 1078 for 8 bits.
  const std::uint32_t offset = 14 + 40 + 4 * colours;
  std::string bytes = "BM";
  Put32(bytes, offset + row * height);
  Put32(bytes, 0);
  Put32(bytes, offset);
  Put32(bytes, 40);
  Put32(bytes, static_cast<std::uint32_t>(width));
  // Only this field takes the claimed height; the file size and the pixel bytes keep the real one,
  // so a large claim promises rows that the file does not hold.
  Put32(bytes, static_cast<std::uint32_t>(claimed != 0 ? claimed : height));
  Put16(bytes, 1);
  Put16(bytes, static_cast<std::uint16_t>(bitCount));
  // Zero stands for no compression here, and a zero count of used colours means the full table for
  // the bit depth.
  for (int k = 0; k < 6; ++k) Put32(bytes, 0);
  for (int k = 0; k < colours; ++k) Put32(bytes, 0x00808080);
  bytes.append(row * height, '\0');
  return bytes;
}

class WallpaperTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(initAppEnvironment(), 1);
    ASSERT_EQ(initUserData(), 1);
    ASSERT_EQ(initRoomData(), 1);
    _USER_PROFILE user{};
    std::snprintf(user.name, sizeof user.name, "Alice");
    // The current user is set before the layout file name is asked for, and the folder made below
    // carries the same name.
    envSetCurrentUser(&user);
    fs::create_directories(Wallpapers());
    fs::create_directories(folder_.Data() / "Quorvin" / "Utilisateurs" / "Alice");
    char file[MAX_PATH] = "";
    layout_ = layoutGetUserLayoutFileName(file);
    room_ = roomGetRoom(1);
  }
  // Takes the three parts down in the reverse order of SetUp.
  void TearDown() override {
    destroyAllRoomData();
    destroyUserData();
    terminateAppEnvironment();
  }
  fs::path Wallpapers() const { return folder_.Data() / "Quorvin" / "Papier peint"; }
  // A null value removes the key, which is how the tables below express an absent setting.
  void Key(const char* key, const char* value) {
    WritePrivateProfileStringA("gameroom", key, value, layout_.c_str());
  }
  // The folder as the frame spells it, for comparing and passing names; Wallpapers() is the path
  // on disk used to write the files.
  std::string WallpaperFolder() const { return envGetWallpaperPath(); }

  frametest::AppFolder folder_;
  std::string layout_;
  _ROOM* room_ = nullptr;
};

TEST_F(WallpaperTest, ARoomReadsItsWallpaperFromTheLayout) {
  initRoomWallpaper(nullptr, room_);
  EXPECT_EQ(room_->wallpaperIsBitmap, 1) << "no keys: the default bitmap";
  EXPECT_EQ(std::string(room_->wallpaperFile), WallpaperFolder() + "\\Pions.bmp");
  EXPECT_EQ(room_->gradientTop, 0u);
  EXPECT_EQ(room_->gradientBottom, 0xFFFFFFu);
  ASSERT_NE(room_->wallpaper, nullptr);
  EXPECT_EQ(room_->wallpaper->biWidth, 1) << "a missing file: 1 x 1";

  // Written only now, because the checks above needed Pions.bmp to be missing.
  std::ofstream(Wallpapers() / "Pions.bmp", std::ios::binary) << BmpFile(6, 4, 8);
  std::ofstream(Wallpapers() / "huge.bmp", std::ios::binary) << BmpFile(2, 2, 24, 0x7FFFFFFF);
  const struct {
    const char* type;
    const char* file;
    const char* gradient;
    int isBitmap;
    int width;
    std::uint32_t top, bottom;
  } cases[] = {
      {"bitmap", nullptr, nullptr, 1, 6, 0, 0xFFFFFF},
      {"Bitmap", nullptr, nullptr, 0, 1, 0, 0xFFFFFF},
      {"gradient", nullptr, "ff0000 ff", 0, 1, 0xFF0000, 0xFF},
      {"bitmap", "Pions.bmp", nullptr, 1, 6, 0, 0xFFFFFF},
      {"bitmap", "huge.bmp", nullptr, 1, 1, 0, 0xFFFFFF},
      {"bitmap", "missing.bmp", nullptr, 1, 1, 0, 0xFFFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + (c.file != nullptr ? c.file : ""));
    Key("WallpaperType", c.type);
    Key("WallpaperFile", c.file);
    Key("gradient", c.gradient);
    initRoomWallpaper(nullptr, room_);
    EXPECT_EQ(room_->wallpaperIsBitmap, c.isBitmap);
    ASSERT_NE(room_->wallpaper, nullptr);
    EXPECT_EQ(room_->wallpaper->biWidth, c.width);
    EXPECT_EQ(room_->gradientTop, c.top);
    EXPECT_EQ(room_->gradientBottom, c.bottom);
  }
  // The gameroom section still names missing.bmp from the last case; room 7 gets the given name,
  // so it does not read that section.
  initRoomWallpaper("Espace.bmp", roomGetRoom(7));
  EXPECT_EQ(std::string(roomGetRoom(7)->wallpaperFile), WallpaperFolder() + "\\Espace.bmp") << "the given default";
}

TEST_F(WallpaperTest, MadeImagesTileTheBitmapOrRunTheGradient) {
  const RECT rect{0, 0, 40, 30};
  EXPECT_EQ(makeRoomWallpaper(nullptr, &rect), nullptr);
  EXPECT_EQ(makeRoomWallpaper(room_, nullptr), nullptr);

  // 40 x 30 is no multiple of 6 x 4, so the last column and row of tiles are cut: 4 pixels and 2
  // rows remain.
  std::ofstream(Wallpapers() / "Pions.bmp", std::ios::binary) << BmpFile(6, 4, 24);
  initRoomWallpaper(nullptr, room_);
  BITMAPINFOHEADER* tiled = makeRoomWallpaper(room_, &rect);
  ASSERT_NE(tiled, nullptr);
  EXPECT_EQ(tiled->biWidth, 40);
  EXPECT_EQ(tiled->biHeight, 30);
  EXPECT_EQ(tiled->biBitCount, 24) << "the room image's depth";
  // The made image belongs to the caller, who must delete it.
  dibDelete(tiled);

  Key("WallpaperType", "gradient");
  Key("gradient", "ff0000 0000ff");
  initRoomWallpaper(nullptr, room_);
  BITMAPINFOHEADER* gradient = makeRoomWallpaper(room_, &rect);
  ASSERT_NE(gradient, nullptr);
  EXPECT_EQ(gradient->biBitCount, 16);
  const auto pixel = [gradient](int y) {
    std::uint16_t value = 0;
    std::memcpy(&value, dibGetPixelAddress(gradient, 5, y), sizeof value);
    return value;
  };
  // Pixel rows are counted from the top of the picture.
  const int bottomRow = gradient->biHeight - 1;
  // A 16-bit pixel has five bits a component, red in bits 10 to 14 and blue in bits 0 to 4. The
  // shift therefore gives 0x1F for full red, provided bit 15 is clear.
  EXPECT_EQ(pixel(0) >> 10, 0x1F) << "red at the top";
  EXPECT_EQ(pixel(0) & 0x1F, 0);
  EXPECT_EQ(pixel(bottomRow) & 0x1F, 0x1F) << "blue at the bottom";
  EXPECT_EQ(pixel(bottomRow) >> 10, 0);
  // Halfway down, only the presence of both colours is checked, so the rounding of the ramp stays
  // free.
  EXPECT_GT(pixel(bottomRow / 2) & 0x1F, 0) << "between the two";
  EXPECT_GT(pixel(bottomRow / 2) >> 10, 0);
  dibDelete(gradient);
}

TEST_F(WallpaperTest, TheDialogRefusesFewColoursAndUnreadableFiles) {
  // Bit depth decides the first four cases: 1 and 4 bits are refused, 8 and 24 accepted. huge.bmp
  // has 24 bits too, but its header claims 0x7FFFFFFF rows.
  const struct {
    const char* file;
    std::string bytes;
    bool accepted;
  } cases[] = {{"two.bmp", BmpFile(8, 8, 1), false},       {"sixteen.bmp", BmpFile(8, 8, 4), false},
               {"palette.bmp", BmpFile(8, 8, 8), true},    {"true.bmp", BmpFile(8, 8, 24), true},
               {"text.bmp", "not a picture at all", false}, {"huge.bmp", BmpFile(2, 2, 24, 0x7FFFFFFF), false}};
  for (const auto& c : cases) {
    std::ofstream(Wallpapers() / c.file, std::ios::binary) << c.bytes;
    EXPECT_EQ(wallpaperFileAccepted((WallpaperFolder() + "\\" + c.file).c_str()), c.accepted) << c.file;
  }
  EXPECT_FALSE(wallpaperFileAccepted((WallpaperFolder() + "\\missing.bmp").c_str()));
}

TEST(WallpaperComponentTest, TheDialogCorrectsTypedComponents) {
  // Values outside 0 to 255 are moved to the nearer end, even those too long for an int, and text
  // without a number becomes 0. "0" and "" give the same value; only the corrected flag tells them
  // apart.
  const struct {
    const char* text;
    int value;
    bool corrected;
  } cases[] = {{"12", 12, false}, {"255", 255, false}, {"300", 255, true}, {"-1", 0, true},
               {"x", 0, true},    {"", 0, true},       {"0", 0, false},   {"99999999999999", 255, true}};
  for (const auto& c : cases) {
    // No case expects -7, so an output left unwritten would fail.
    int value = -7;
    EXPECT_EQ(wallpaperCorrectComponent(c.text, &value), c.corrected) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

}  // namespace
