// The data slots over an application folder: the start-up set opened from
// the built data folder, loose files winning over archive items, a file
// found in the user base, re-entry refused, debug disc drives, disc
// requests answered by a script, and media changes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "WinDialogs.h"
#include "WinProfile.h"
#include "archive_decoders.h"
#include "archive_packer.h"
#include "dat_archive.h"
#include "dib.h"
#include "data_slots.h"
#include "environment.h"
#include "frame_test_support.h"
#include "game_memory.h"

namespace {

using archivepack::Bytes;

// The disc requests, and the answers the script gives them in turn (cancel
// once they run out).
struct DiscScript {
  std::vector<int> discs;
  std::vector<std::string> texts;
  // Taken from the front, one for each request, and removed as used.
  std::vector<int> answers;
  std::vector<int> nestedInits;  // what a dataFileInit inside the request answered
  bool tryNested = false;
};
// The handler is a plain function with no context argument, so it reaches its script through this
// global. SetUp replaces it, which keeps requests of one test out of the next.
DiscScript gScript;

// The request is recorded before it is answered, so cancelled ones count too. The nested
// dataFileInit runs while the outer call is still waiting for the answer. An empty script cancels,
// which ends a caller that asks again after every retry.
int AnswerDiscRequest(int disc, const char* text) {
  gScript.discs.push_back(disc);
  gScript.texts.push_back(text);
  if (gScript.tryNested) gScript.nestedInits.push_back(dataFileInit("faces", dataslot::kFaces, 1));
  if (gScript.answers.empty()) return IDCANCEL;
  const int answer = gScript.answers.front();
  gScript.answers.erase(gScript.answers.begin());
  return answer;
}

class DataSlotTest : public testing::Test {
 protected:
  void SetUp() override {
    gScript = DiscScript{};
    setDiscRequestHandler(&AnswerDiscRequest);
    folder_.LinkStartData();
    ASSERT_EQ(initAppEnvironment(), 1);
  }
  // The disc request handler is removed last, so a request made while the slots or the environment
  // close would still reach the script.
  void TearDown() override {
    dataFileFreeAll();
    cdDestroyDriveMap(pCDDriveMap);
    terminateAppEnvironment();
    setDiscRequestHandler(nullptr);
  }
  // An archive of the items in the data folder.
  void WriteArchive(const std::string& name, const std::vector<std::pair<std::string, std::string>>& items) {
    std::vector<archivepack::PackedItem> packed;
    for (const auto& [itemName, text] : items) {
      // Items packed with these flags come back tagged PKZP, which the tests below rely on.
      packed.push_back(archivepack::PackFile(itemName, Bytes(text.begin(), text.end()), true, false));
    }
    const archivepack::ArchiveBytes archive = archivepack::WriteArchive(packed);
    // The folder may already hold a link of this name, and writing through it would change the
    // file it points to. Removing it first makes the write create a new file; a name that does not
    // exist is no error.
    std::filesystem::remove(folder_.Data() / (name + ".idx"));
    std::filesystem::remove(folder_.Data() / (name + ".dat"));
    folder_.Write("Data/" + name + ".idx", std::string(archive.index.begin(), archive.index.end()));
    folder_.Write("Data/" + name + ".dat", std::string(archive.data.begin(), archive.data.end()));
  }
  void WriteAppIni(const std::string& text) {
    folder_.Write("fr_qv.ini", text);
    // Without the flush, settings read earlier could still be answered from memory after the file
    // has changed.
    Wyndle::FlushIniFiles();
  }
  // The item as text with its tag; "(none)" when it does not load.
  static std::string Item(const char* name, int slot, std::string* tag = nullptr) {
    void* data = nullptr;
    std::uint32_t tagWord = 0;
    std::uint32_t unpacked = 0;
    if (loadDataFileItem(name, slot, &data, &tagWord, nullptr, &unpacked, 0) == 0) return "(none)";
    // The tag is a 32-bit word whose four bytes, in memory order, are the characters.
    if (tag != nullptr) *tag = std::string(reinterpret_cast<const char*>(&tagWord), 4);
    // The item has no terminator, so its length comes from the unpacked size. The text is copied
    // before the block is released.
    std::string text(static_cast<const char*>(data), unpacked);
    memFree_rel(data);
    return text;
  }

  frametest::AppFolder folder_;
};

TEST_F(DataSlotTest, TheStartUpSetOpensFromTheBuiltDataFolder) {
  folder_.LinkBuilt("NewBase.dat");
  ASSERT_NE(cdCreateDriveMap(), nullptr);
  EXPECT_EQ(dataFileInit("faces", dataslot::kFaces, 1), 1);
  EXPECT_EQ(dataFileInit("fr_qvsets", dataslot::kSets, 1), 1);
  // The last argument 0 marks the archive as optional: its absence gives 0 and, as the empty disc
  // list below shows, no request to the user.
  for (const auto& [name, slot] : {std::pair{"fr_tutorial", 2}, {"fr_kvaudio", 3}, {"fr_nla", 4}, {"fr_moves", 5}}) {
    EXPECT_EQ(dataFileInit(name, slot, 0), 0) << name << ": optional and absent";
  }
  EXPECT_EQ(dataFileInit("NewBase.dat", dataslot::kNewBaseTemplate, 0), 1);
  EXPECT_EQ(resLibraryInit("QV256FR.dll", dataslot::k256ColourLibrary), 1);
  EXPECT_NE(resLibraryHandle(dataslot::k256ColourLibrary), nullptr);
  EXPECT_EQ(hInst256Res, resLibraryHandle(dataslot::k256ColourLibrary));
  EXPECT_TRUE(gScript.discs.empty()) << "nothing asked for";
  const std::string expected = std::string(envGetExePath()) + "\\fr_qvsets.dat";
  EXPECT_STREQ(requireDatFile(dataslot::kSets, 0), expected.c_str());
  // Slot 13 is refused by each kind of call: it is not ready, cannot be opened even as a required
  // slot, and has no path.
  EXPECT_EQ(dataFileReady(13), 0);
  EXPECT_EQ(dataFileInit("faces", 13, 1), 0);
  EXPECT_EQ(requireDatFile(13, 0), nullptr);
  EXPECT_EQ(dataFileFreeAll(), 1);
  for (int slot = 0; slot < kDataSlotCount; ++slot) EXPECT_EQ(dataFileReady(slot), 0) << slot;
  // Freeing the slots also clears the global handle of the colour library, so nothing keeps a
  // handle that is no longer valid.
  EXPECT_EQ(hInst256Res, nullptr);
}

TEST_F(DataSlotTest, ALooseFileWinsOverTheArchiveItem) {
  WriteArchive("fr_qvsets", {{"quotes.txt", "from the archive"}, {"set.ini", "[set]"}});
  ASSERT_EQ(dataFileInit("fr_qvsets", dataslot::kSets, 1), 1);
  std::string tag;
  EXPECT_EQ(Item("QUOTES.TXT", dataslot::kSets, &tag), "from the archive");
  EXPECT_EQ(tag, "PKZP");
  folder_.Write("Data/quotes.txt", "loose");
  EXPECT_EQ(Item("quotes.txt", dataslot::kSets, &tag), "loose");
  // A loose file is marked by four characters 0, not by four zero bytes, which is the tag of an
  // item stored as it is.
  EXPECT_EQ(tag, "0000");
  EXPECT_EQ(Item("quotes.txt", 99, &tag), "loose") << "a loose file needs no slot";
  // Names that would leave the data folder are never loose files.
  folder_.Write("secret.txt", "outside");
  // The file really exists one level above the data folder, so "(none)" comes from refusing the
  // name and not from a missing file. Both kinds of slash are tried.
  EXPECT_EQ(Item("..\\secret.txt", dataslot::kSets), "(none)");
  EXPECT_EQ(Item("../secret.txt", dataslot::kSets), "(none)");
  folder_.Write("Data/Quorvin/inside.txt", "below");
  // A folder below is refused as well: a loose file has to lie directly in the data folder.
  EXPECT_EQ(Item("Quorvin\\inside.txt", dataslot::kSets), "(none)");
  EXPECT_EQ(Item("gone.txt", dataslot::kSets), "(none)");
  EXPECT_EQ(Item("set.ini", dataslot::kFaces), "(none)") << "the slot is not open";
}

TEST_F(DataSlotTest, TheDefaultBaseIsFoundInTheUserBase) {
  // The name on disk is UTF-8, where the accented letter takes two bytes, while the program's path
  // holds it as the single byte E9. The literal is split because the following e would be read as
  // another hexadecimal digit of the escape.
  folder_.Write("Data/Quorvin/Base de donn\xC3\xA9" "es/QVXKDBase.dbg", "base");
  // With no name given, the slot's own default name is used. Slot 10 has none and therefore fails
  // below.
  EXPECT_EQ(dataFileInit(nullptr, dataslot::kDefaultBase, 0), 1);
  const std::string path = requireDatFile(dataslot::kDefaultBase, 0);
  EXPECT_EQ(path, std::string(envGetDataPath()) + "\\Base de donn\xE9" "es\\QVXKDBase.dbg");
  EXPECT_EQ(dataFileInit(nullptr, 10, 0), 0) << "slot 10 has no name";
}

TEST_F(DataSlotTest, ARequiredArchiveOnNoDiscAsksUntilCancelledAndRefusesReentry) {
  // Only the data half is removed. The index left behind is not enough to open the slot.
  std::filesystem::remove(folder_.Data() / "fr_qvsets.dat");
  cdCreateDriveMap();
  gScript.tryNested = true;
  gScript.answers = {IDRETRY, IDRETRY};
  EXPECT_EQ(dataFileInit("fr_qvsets", dataslot::kSets, 1), 0);
  // The two retries each lead to another request, and the empty script cancels the third. Each
  // request also tried one nested call, hence three refusals below.
  EXPECT_EQ(gScript.discs, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(gScript.nestedInits, (std::vector<int>{0, 0, 0})) << "re-entry refused";
  EXPECT_EQ(gScript.texts[0], "Ins\xE9rez le disque 1 de Quorvin, puis cliquez sur R\xE9" "essayer.");
  EXPECT_EQ(dataFileReady(dataslot::kSets), 0);
  // The mark that refuses nested calls has to be cleared on the failing path too, or no slot could
  // be opened after a cancelled request.
  EXPECT_EQ(dataFileInit("faces", dataslot::kFaces, 1), 1) << "no longer nested";
}

TEST_F(DataSlotTest, DebugDrivesHoldTheDiscsAndAnswerDiscRequests) {
  // FakeCD lists the drive letters, in either case, and d=2 puts disc 2 in drive d. Drive e is
  // declared without a disc and so has -1 below.
  WriteAppIni("[debug]\nFakeCD=dE\nd=2\n");
  CDDriveMap* map = cdCreateDriveMap();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->count, 2);
  char first = '?';
  char second = '?';
  // Both letters start as a question mark to show that each is written, the one for the absent
  // disc 1 as a zero character.
  EXPECT_EQ(cdGetVolumeDrives(nullptr, &first, &second), 1);
  EXPECT_EQ(first, '\0');
  EXPECT_EQ(second, 'd');
  EXPECT_EQ(map->drives[0]->identifiedBy, 2);
  EXPECT_EQ(map->drives[1]->disc, -1);
  // Disc 2's files are found on drive d without asking; disc 1's ask, and
  // a retry finds the disc once the settings declare it.
  char* lessons = dataFileFind("fr_kvaudio.dat", nullptr, 0, 1);
  ASSERT_NE(lessons, nullptr);
  EXPECT_STREQ(lessons, "d:\\fr_kvaudio.dat");
  // With no buffer the path comes in a block the caller must release. Further down a buffer is
  // passed, and the result is that buffer itself.
  memFree_rel(lessons);
  EXPECT_EQ(dataFileFind("fr_tutorial.dat", nullptr, 0, 0), nullptr);
  gScript.answers = {IDCANCEL};
  EXPECT_EQ(dataFileFind("fr_tutorial.dat", nullptr, 0, 1), nullptr);
  // Only one request is recorded for two failed searches, because the first passed 0 as its last
  // argument and so was not allowed to ask.
  EXPECT_EQ(gScript.discs, std::vector<int>{1});
  // The map is not built again here. The one request expected below shows that disc 1 is still
  // unknown at first and is only found when the retry looks at the drives again.
  WriteAppIni("[debug]\nFakeCD=dE\nd=2\ne=1\n");
  gScript = DiscScript{};
  gScript.answers = {IDRETRY};
  char buffer[64] = "";
  EXPECT_EQ(dataFileFind("fr_tutorial.dat", buffer, sizeof buffer, 1), buffer);
  EXPECT_STREQ(buffer, "e:\\fr_tutorial.dat");
  EXPECT_EQ(gScript.discs, std::vector<int>{1});
  // The requests themselves: string 82 for disc 2.
  gScript = DiscScript{};
  // The script is empty, so this request is cancelled and gives 0; the next is answered with a
  // retry and gives 1.
  EXPECT_EQ(cdRequestVolume(nullptr, 2), 0);
  gScript.answers = {IDRETRY};
  EXPECT_EQ(cdRequestVolume(nullptr, 2), 1);
  EXPECT_EQ(gScript.texts[0], "Ins\xE9rez le disque 2 de Quorvin, puis cliquez sur R\xE9" "essayer.");
}

TEST_F(DataSlotTest, MediaChangesFollowTheDrives) {
  WriteAppIni("[debug]\nFakeCD=de\nd=1\n");
  CDDriveMap* map = cdCreateDriveMap();
  // Type 2 is a volume, bit 0 of the mask is drive a, so bit 4 is e, and flag 1 says that the
  // medium changed and not the drive. The variants below each change one of these fields.
  DEV_BROADCAST_VOLUME volume{sizeof volume, 2, 0, 1u << 4, 1};  // drive e
  DEV_BROADCAST_VOLUME other = volume;
  other.dbcv_devicetype = 3;
  DEV_BROADCAST_VOLUME noMedia = volume;
  noMedia.dbcv_flags = 0;
  DEV_BROADCAST_VOLUME driveD = volume;
  driveD.dbcv_unitmask = 1u << 3;
  // The message carries the address of the structure, so it is taken by reference; a copy would be
  // gone before the call used it.
  const auto info = [](DEV_BROADCAST_VOLUME& v) { return reinterpret_cast<LPARAM>(&v); };
  const struct {
    const char* name;
    CDDriveMap* map;
    WPARAM event;
    DEV_BROADCAST_VOLUME* volume;
    const char* ini;  // the debug settings at the time
    int answer;
    int disc1;  // list index of the drives holding the discs afterwards
    int disc2;
  } cases[] = {
      {"another event", map, 0x8001, &volume, nullptr, 0, 0, -1},
      {"no map", nullptr, kDeviceArrival, &volume, nullptr, 0, 0, -1},
      {"not a volume", map, kDeviceArrival, &other, "[debug]\nFakeCD=de\nd=1\ne=2\n", 1, 0, -1},
      {"no media", map, kDeviceArrival, &noMedia, nullptr, 1, 0, -1},
      {"disc 2 arrives in e", map, kDeviceArrival, &volume, nullptr, 1, 0, 1},
      {"disc 1 leaves d", map, kDeviceRemoveComplete, &driveD, nullptr, 1, -1, 1},
      {"disc 2 leaves e", map, kDeviceRemoveComplete, &volume, nullptr, 1, -1, -1},
  };
  // The cases share one map and run in order, each starting from the state the last one left, so
  // they cannot be reordered. From the third on, the settings put disc 2 in drive e, yet its index
  // stays -1 until a media arrival for e is handled.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.ini != nullptr) WriteAppIni(c.ini);
    EXPECT_EQ(cdHandleCDChange(c.map, c.event, info(*c.volume)), c.answer);
    // Checked even for the case without a map, where the real one must stay as it was.
    EXPECT_EQ(map->discDrive[0], c.disc1);
    EXPECT_EQ(map->discDrive[1], c.disc2);
  }
}

}  // namespace

namespace {

// A bitmap file of the depth (1, 4, 8 or 24 bits), every pixel the colour
// (a palette index below 24 bits, 0xRRGGBB at 24), its palette a ramp of
// greys; with a 12-byte core header and 3-byte table entries when asked.
std::string Bitmap(int bits, int width, int height, std::uint32_t colour, bool core = false) {
  // 24-bit pixels carry their own colour, so that depth has no palette.
  const int colours = bits < 24 ? 1 << bits : 0;
  // Rows are padded to a multiple of four bytes. Nine pixels of 1 bit give 40 / 32 * 4 = 4 bytes,
  // and five of 8 bits give 71 / 32 * 4 = 8.
  const int stride = (width * bits + 31) / 32 * 4;
  const int headerSize = core ? 12 : 40;
  const int entrySize = core ? 3 : 4;
  // The file header takes 14 bytes. A 1-bit file has its pixels at 14 + 40 + 4 * 2 = 62, or at 14
  // + 12 + 3 * 2 = 32 with a core header.
  const int pixelOffset = 14 + headerSize + entrySize * colours;
  // The zero fill matters: header fields not written below stay 0, and the packed pixels are
  // combined with what is already there.
  std::string file(static_cast<std::size_t>(pixelOffset + stride * height), '\0');
  // Values are written low byte first, so a colour 0xRRGGBB is stored as blue, green, red, the
  // order of a bitmap file.
  auto put = [&file](std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<char>(value >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put(2, static_cast<std::uint32_t>(file.size()), 4);
  put(10, static_cast<std::uint32_t>(pixelOffset), 4);
  put(14, static_cast<std::uint32_t>(headerSize), 4);
  // The core header keeps width and height in 16 bits, which moves the fields behind them: the bit
  // count is at 24 instead of 28.
  const int fieldSize = core ? 2 : 4;  // of width and height
  put(18, static_cast<std::uint32_t>(width), fieldSize);
  put(18 + fieldSize, static_cast<std::uint32_t>(height), fieldSize);
  put(18 + 2 * fieldSize, 1, 2);
  put(20 + 2 * fieldSize, static_cast<std::uint32_t>(bits), 2);
  for (int i = 0; i < colours; ++i) {
    // The ramp runs from black to white: entry 9 of 16 is 9 * 255 / 15 = 153 in each channel, and
    // the last entry is 255 at every depth.
    put(static_cast<std::size_t>(14 + headerSize + entrySize * i),
        0x010101u * static_cast<std::uint32_t>(i * 255 / (colours - 1)), 3);
  }
  for (int y = 0; y < height; ++y) {
    const std::size_t row = static_cast<std::size_t>(pixelOffset + stride * y);
    for (int x = 0; x < width; ++x) {
      if (bits == 24) {
        put(row + 3 * x, colour, 3);
      } else {
        const int bit = x * bits;  // pixels fill a byte from its high bits
        // At 4 bits the first pixel is shifted by 8 - 4 - 0 = 4 and the second by 8 - 4 - 4 = 0,
        // so two pixels of index 9 make the byte 0x99.
        file[row + bit / 8] = static_cast<char>(file[row + bit / 8] | colour << (8 - bits - bit % 8));
      }
    }
  }
  return file;
}

using DataArchiveBitmapTest = DataSlotTest;

TEST_F(DataArchiveBitmapTest, BitmapItemsBecomePackedDibs) {
  WriteArchive("fr_qvsets", {{"mono1.bmp", Bitmap(1, 9, 3, 1)},
                             {"grey4.bmp", Bitmap(4, 5, 3, 9)},
                             {"grey8.bmp", Bitmap(8, 5, 3, 200)},
                             {"core1.bmp", Bitmap(1, 9, 3, 1, true)},
                             {"core4.bmp", Bitmap(4, 5, 3, 9, true)},
                             {"core8.bmp", Bitmap(8, 5, 3, 200, true)},
                             {"red24.bmp", Bitmap(24, 3, 2, 0xFF0000)},
                             {"core24.bmp", Bitmap(24, 3, 2, 0xFF0000, true)}});
  ASSERT_EQ(dataFileInit("fr_qvsets", dataslot::kSets, 1), 1);
  const struct {
    const char* name;
    int bits;
    int width;
    int height;
    std::uint32_t colours;
    std::uint32_t firstByte;  // of the bottom row: red first at 24 bits
  } cases[] = {{"mono1.bmp", 1, 9, 3, 2, 0xFF},  {"grey4.bmp", 4, 5, 3, 16, 0x99}, {"grey8.bmp", 8, 5, 3, 256, 200},
               {"core1.bmp", 1, 9, 3, 2, 0xFF},  {"core4.bmp", 4, 5, 3, 16, 0x99}, {"core8.bmp", 8, 5, 3, 256, 200},
               {"red24.bmp", 24, 3, 2, 0, 0xFF}, {"core24.bmp", 24, 3, 2, 0, 0xFF}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    void* data = nullptr;
    std::uint32_t tag = 0;
    ASSERT_EQ(loadDataFileItem(c.name, dataslot::kSets, &data, &tag, nullptr, nullptr, 0), 1);
    auto* dib = static_cast<BITMAPINFOHEADER*>(data);
    // Core files have to come back with the 40-byte header as well, so callers deal with a single
    // layout.
    EXPECT_EQ(dib->biSize, 40u);
    EXPECT_EQ(dib->biWidth, c.width);
    EXPECT_EQ(dib->biHeight, c.height);
    EXPECT_EQ(dib->biBitCount, c.bits);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&tag), 4), "PKZP") << "decoded first";
    // In the file a red pixel begins with its blue byte, 0. Expecting 0xFF here means that the
    // loader has swapped the channels to red first.
    EXPECT_EQ(dibPixelBase(dib)[0], c.firstByte);
    if (c.colours > 0) {
      // The file leaves this field 0, so the loader must have filled in the count from the depth.
      EXPECT_EQ(dib->biClrUsed, c.colours);
      const auto* table = reinterpret_cast<const RGBQUAD*>(dib + 1);
      EXPECT_EQ(table[c.colours - 1].rgbRed, 255);
      EXPECT_EQ(table[c.colours - 1].rgbBlue, 255);
      // The entries of a core file have three bytes, so the fourth must be added as 0 when the
      // table is widened.
      EXPECT_EQ(table[c.colours - 1].rgbReserved, 0);
    }
    memFree_rel(data);
  }
}

TEST_F(DataArchiveBitmapTest, ItemsThatAreNotBitmapFilesComeBackAsStored) {
  const std::string text = "not a bitmap at all";
  const std::string bare = Bitmap(8, 5, 3, 200).substr(14);  // no file header
  // The single B is shorter than the two-byte signature and checks that a tiny item is handled by
  // its size.
  WriteArchive("fr_qvsets", {{"text.bmp", text}, {"bare.bmp", bare}, {"b.bmp", "B"}});
  ASSERT_EQ(dataFileInit("fr_qvsets", dataslot::kSets, 1), 1);
  for (const auto& [name, stored] : {std::pair{"text.bmp", text}, {"bare.bmp", bare}, {"b.bmp", std::string("B")}}) {
    SCOPED_TRACE(name);
    void* data = nullptr;
    std::uint32_t unpacked = 0;
    ASSERT_EQ(loadDataFileItem(name, dataslot::kSets, &data, nullptr, nullptr, &unpacked, 0), 1);
    EXPECT_EQ(unpacked, stored.size());
    // The length is given because the bare bitmap contains zero bytes, at which a plain comparison
    // of C strings would stop.
    EXPECT_EQ(std::string(static_cast<const char*>(data), stored.size()), stored);
    memFree_rel(data);
  }
}

TEST_F(DataArchiveBitmapTest, ThePlatformsOwnImageReplacesTheItem) {
  WriteArchive("fr_anim", {{"bouton.bmp", Bitmap(24, 2, 2, 0xFF0000)}, {"autre.bmp", Bitmap(24, 2, 2, 0xFF0000)}});
  // The platform's images are bitmaps without their file header.
  folder_.Write("Data/Mac/Images/fr_anim.dat/bouton.bmp", Bitmap(24, 4, 4, 0x0000FF).substr(14));
  const std::string data = std::string(envGetExePath()) + "\\fr_anim";
  // The width tells which image was loaded: 4 is the platform's own, 2 the archive's. Only
  // bouton.bmp has a file in the folder named after the archive, so autre.bmp must still come from
  // the archive.
  for (const auto& [name, width] : {std::pair{"bouton.bmp", 4}, {"autre.bmp", 2}}) {
    _DATFILE_ITEM record{};
    BITMAPINFOHEADER* dib = datLoadBitmap((data + ".idx").c_str(), (data + ".dat").c_str(), name, nullptr, &record);
    ASSERT_NE(dib, nullptr) << name;
    EXPECT_EQ(dib->biWidth, width) << name;
    memFree_rel(dib);
  }
}

}  // namespace
