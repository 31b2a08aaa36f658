// The chess sets: the built tables against their readable table, partners,
// bitmaps and sounds of every set, user sets, damaged archives and files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "Display3D.h"
#include "chess_set_files.h"
#include "chess_sets.h"
#include "set_table.h"
#include "set_test_support.h"
#include "stored_numbers.h"

namespace {

using settest::SetFolder;

// Gives what follows the first '>', or the whole name when there is none, so that "x>Bois" counts
// as "Bois".
std::string Untagged(const char* name) {
  const char* tag = std::strchr(name, '>');
  return tag != nullptr ? tag + 1 : name;
}

SetTable BuiltTable() {
  SetTable table;
  std::string error;
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
  // After a parse error the test goes on with whatever was read.
  EXPECT_TRUE(parseSetTable(settest::ReadFile(QUORVIN_SETS_TABLE), table, error)) << error;
  return table;
}

// What loading the table should list: boards and pieces sorted by their
// untagged names, sounds as they stand.
std::vector<std::string> ExpectedList(SetTable table) {
  // The table is taken by value, so sorting leaves the caller's copy alone. Names are compared
  // byte by byte, capitals before small letters.
  const auto byName = [](const auto& a, const auto& b) { return Untagged(a.name) < Untagged(b.name); };
  std::sort(table.boards.begin(), table.boards.end(), byName);
  std::sort(table.pieces.begin(), table.pieces.end(), byName);
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < table.boards.size(); ++i) {
    const tag_BOARD& b = table.boards[i];
    lines.push_back(setListLine("board", static_cast<int>(i), b.flags, b.rooms, b.name));
  }
  for (std::size_t i = 0; i < table.pieces.size(); ++i) {
    const tag_PIECE_SET& p = table.pieces[i];
    lines.push_back(setListLine("pieces", static_cast<int>(i), p.flags, p.rooms, p.name));
  }
  // Sound sets have neither flags nor rooms, so both columns are 0.
  for (std::size_t i = 0; i < table.sounds.size(); ++i)
    lines.push_back(setListLine("sounds", static_cast<int>(i), 0, 0, table.sounds[i].name));
  return lines;
}

class ChessSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The archive has to be in the folder before Open and the loading that follows.
    folder_.LinkBuiltArchive();
    folder_.Open();
    ASSERT_EQ(initLoadSets(), 1);
  }
  SetFolder folder_;
};

TEST_F(ChessSetTest, TheListingEqualsTheReadableTable) {
  const std::vector<std::string> expected = ExpectedList(BuiltTable());
  // The same list is checked twice, once from the tables loaded here and once as printed by the
  // set tool, one line for each set.
  EXPECT_EQ(listLoadedSets(), expected);
  std::string printed;
  for (const std::string& line : expected) printed += line + "\n";
  EXPECT_EQ(settest::CommandOutput(std::string("'") + QUORVIN_SET_TOOL + "' list '" + settest::BuiltData().string() + "'"),
            printed);
}

TEST_F(ChessSetTest, EveryPreferredPartnerExistsWithEqualFlags) {
  tag_BOARD board;
  // Indexes run from 0 without gaps, and getBoardData returns 0 just past the last one, which ends
  // the loop.
  for (int i = 0; getBoardData(&board, i); ++i) {
    SCOPED_TRACE(board.name);
    // 3D sets have no pictures, and no partners while there is no 3D device.
    if (((board.flags >> 16) & setclass::k3D) != 0) continue;
    // The partner is stored as a name in the record and looked up here; -1 would mean that no
    // loaded set bears it.
    const int pieces = getPreferredPieceSet(i);
    ASSERT_NE(pieces, -1);
    tag_PIECE_SET partner;
    ASSERT_EQ(getPieceSetData(&partner, pieces), 1);
    // The whole flags word is compared, the class in the high half together with the low half.
    EXPECT_EQ(partner.flags, board.flags);
    EXPECT_EQ(partner.rooms, board.rooms);
  }
  tag_PIECE_SET pieces;
  // The opposite direction is checked on its own, since a board's partner need not name that board
  // in return.
  for (int i = 0; getPieceSetData(&pieces, i); ++i) {
    SCOPED_TRACE(pieces.name);
    if (((pieces.flags >> 16) & setclass::k3D) != 0) continue;
    const int partnerIndex = getPreferredBoard(i);
    ASSERT_NE(partnerIndex, -1);
    ASSERT_EQ(getBoardData(&board, partnerIndex), 1);
    EXPECT_EQ(board.flags, pieces.flags);
    tag_SOUNDSET sounds;
    EXPECT_EQ(loadPieceSetSoundSet(&pieces, &sounds), 1) << "its sound set exists";
  }
  // One call at the end is enough for the loads of the loop, as a single sound set is loaded at a
  // time.
  unloadPieceSetSoundSet();
}

struct Size {
  std::int32_t width, height;
};

// A bitmap header may give a negative height for rows stored from the top down; the tests want the
// size alone.
Size SizeOf(const BITMAPINFOHEADER* bitmap) { return {bitmap->biWidth, std::abs(bitmap->biHeight)}; }

TEST_F(ChessSetTest, EveryBitmapLoadsWithItsRecordsSizes) {
  tag_BOARD board;
  for (int i = 0; getBoardData(&board, i); ++i) {
    SCOPED_TRACE(board.name);
    // 3D sets have no pictures, and no partners while there is no 3D device.
    if (((board.flags >> 16) & setclass::k3D) != 0) continue;
    // The first coordinate's x offset equals the width of the frame.
    const std::int32_t frame = board.coordinateOffset[0].x;
    // Indexed by the bitmap's number, so the first two rows are unused fillers. The board is twice
    // its centre, for example 450 wide for a centre at 225. The next is the preview, then two
    // strips along the board's width and six along its height.
    const std::int32_t expected[12][2] = {
        {}, {}, {2 * board.centreX, 2 * board.centreY}, {140, 140},
        {board.boardSize, frame}, {board.boardSize, frame}, {frame, board.boardSize}, {frame, board.boardSize},
        {frame, board.boardSize}, {frame, board.boardSize}, {frame, board.boardSize}, {frame, board.boardSize}};
    // A "fixed" set's pictures follow its perspective (FixedSetTest).
    const bool flat = ((board.flags >> 16) & setclass::k2D) != 0;
    for (int which = setbitmap::kBoard; which <= setbitmap::kLastTurnLight; ++which) {
      SCOPED_TRACE(which);
      BITMAPINFOHEADER* bitmap = nullptr;
      ASSERT_TRUE(loadBoardBitmap(&board, &bitmap, which));
      // The preview has one size for both classes, so it is checked for fixed sets as well.
      if (flat || which == setbitmap::kBoardPreview) {
        EXPECT_EQ(SizeOf(bitmap).width, expected[which][0]);
        EXPECT_EQ(SizeOf(bitmap).height, expected[which][1]);
      }
      EXPECT_EQ(bitmap->biBitCount, 24);
      unloadBoardBitmap(bitmap);
    }
    // The pointer starts with a non-null value to prove that a refused load sets it to null. 12 is
    // one past the last bitmap number.
    BITMAPINFOHEADER* none = reinterpret_cast<BITMAPINFOHEADER*>(1);
    EXPECT_FALSE(loadBoardBitmap(&board, &none, 12));
    EXPECT_EQ(none, nullptr);
  }
  tag_PIECE_SET pieces;
  for (int i = 0; getPieceSetData(&pieces, i); ++i) {
    SCOPED_TRACE(pieces.name);
    if (((pieces.flags >> 16) & setclass::k3D) != 0) continue;
    BITMAPINFOHEADER* bitmap = nullptr;
    ASSERT_TRUE(loadPieceSetBitmap(&pieces, &bitmap, setbitmap::kPieces));
    const auto w = static_cast<std::int32_t>(pieces.cellWidth), h = static_cast<std::int32_t>(pieces.cellHeight);
    if (pieces.pictureKind == 1) {  // seventeen views a piece, a band of six rows a side
      // Seventeen cells, each with one extra pixel, and one more at the end: a cell width of 70
      // gives 17 * 71 + 1 = 1208. Two bands of six rows make the height, so 60 gives 2 * (360 +
      // 12) + 1 = 745.
      EXPECT_EQ(SizeOf(bitmap).width, 17 * (w + 1) + 1);
      EXPECT_EQ(SizeOf(bitmap).height, 2 * (6 * h + 12) + 1);
    } else {
      // Six kinds across and two colours down, with one extra pixel on either side of each cell:
      // cells of 50 by 50 give 307 by 103.
      EXPECT_EQ(SizeOf(bitmap).width, 6 * w + 7);
      EXPECT_EQ(SizeOf(bitmap).height, 2 * h + 3);
    }
    EXPECT_EQ(bitmap->biBitCount, 24);
    unloadPieceSetBitmap(bitmap);
    ASSERT_TRUE(loadPieceSetBitmap(&pieces, &bitmap, setbitmap::kPiecesPreview));
    // The height of a piece preview is left open; its width matches the board preview's.
    EXPECT_EQ(SizeOf(bitmap).width, 140);
    unloadPieceSetBitmap(bitmap);
  }
}

TEST_F(ChessSetTest, LookUpsByNameAndClass) {
  tag_BOARD board;
  ASSERT_EQ(getBoardData(&board, 0), 1);
  std::string lower = board.name;
  // The cast is needed because tolower is undefined for negative character values.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Names are found without regard to case, but the class must match too; the next line asks for
  // the same name in another class.
  EXPECT_EQ(getBoardIndex(lower.c_str(), static_cast<long>(board.flags >> 16)), 0);
  EXPECT_EQ(getBoardIndex(board.name, setclass::kFixed), -1) << "another class";
  EXPECT_EQ(getBoardIndex("nothing of the kind", setclass::k2D), -1);
  EXPECT_EQ(getBoardIndex(nullptr, setclass::k2D), -1);
  EXPECT_EQ(Display3D::GetCaps()[0], 0) << "no 3D device in this test";
  EXPECT_EQ(getBoardIndex(board.name, setclass::k3D), -1);
  // The count itself is one past the last index. Both ends of the range are refused with 0 here,
  // while the partner look-ups below answer -1.
  EXPECT_EQ(getBoardData(&board, boardSetCount()), 0);
  EXPECT_EQ(getBoardData(&board, -1), 0);
  EXPECT_EQ(getPreferredPieceSet(-1), -1);
  EXPECT_EQ(getPreferredBoard(pieceSetCount()), -1);
}

TEST_F(ChessSetTest, PieceSetSoundsAreWrittenAsWaveFilesAndRemovedAgain) {
  // The folder is made beforehand so that the sounds have a place to be written to.
  std::filesystem::create_directories(folder_.Root() / "Sounds");
  tag_PIECE_SET pieces;
  ASSERT_EQ(getPieceSetData(&pieces, 0), 1);
  tag_SOUNDSET sounds;
  ASSERT_EQ(loadPieceSetSoundSet(&pieces, &sounds), 1);
  EXPECT_STREQ(sounds.name, pieces.soundSet);
  // In the order of the sound slots: slot 0 is White's move and slot 7 the draw.
  const char* files[] = {"wmove.wav", "bmove.wav", "check.wav", "mate.wav",
                         "capture.wav", "castle.wav", "promo.wav", "draw.wav"};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    const std::string path = (folder_.Root() / "Sounds" / file).string();
    ASSERT_TRUE(std::filesystem::exists(path));
    // The leading 0 turns empty output into the number 0, which fails the checks below, where stod
    // would throw. It does not alter a real answer: "022050" still reads as 22050.
    const auto info = [&](const char* option) { return std::stod("0" + settest::CommandOutput(std::string("soxi ") + option + " '" + path + "'")); };
    const double rate = info("-r"), channels = info("-c"), bits = info("-b"), seconds = info("-D");
    EXPECT_EQ(rate, 22050);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(bits, 16);
    EXPECT_GT(seconds, 0.05);
    EXPECT_LT(seconds, 1.0);
  }
  std::filesystem::path kept = folder_.Root() / "Sounds" / "bell.wav";
  // A file of another name in the same folder must survive, so unloading may not simply empty the
  // folder.
  folder_.Write("Sounds/bell.wav", "not ours");
  EXPECT_EQ(unloadPieceSetSoundSet(), 1);
  for (const char* file : files) EXPECT_FALSE(std::filesystem::exists(folder_.Root() / "Sounds" / file)) << file;
  EXPECT_TRUE(std::filesystem::exists(kept));
  tag_PIECE_SET unknown = pieces;
  // Works on a copy of the record, and a sound set that is not in the tables gives 0.
  std::strcpy(unknown.soundSet, "Aucun");
  EXPECT_EQ(loadPieceSetSoundSet(&unknown, &sounds), 0);
}

// ---------------------------------------------------------------------------
// User sets and damaged archives

class UserSetTest : public ::testing::Test {
 protected:
  // Not opened here: each test first writes the files or the archive it needs, then calls Open and
  // initLoadSets.
  SetFolder folder_;
};

// Mixes good and bad descriptions. Verre and Cristal name each other by file name, which the
// loaded records replace with the names of the sets.
TEST_F(UserSetTest, UserDescriptionsJoinTheSortedTables) {
  folder_.LinkBuiltArchive();
  folder_.Write("QVSets/Boards/#verre.ini",
                "; a user board\r\n[Board]\r\nname = Verre\r\npreview=v.bmp\r\nclass=fixed\r\nsize=small\r\n"
                "category=flat\r\nrooms=kids, library\r\npreferred_pieces=missing.ini\r\n"
                "alternate_pieces=#cristal.ini\r\n");
  // A description without a name adds no board.
  folder_.Write("QVSets/Boards/#anonyme.ini", "[Board]\npreview=x.bmp\n");
  // The explicit length of 15 keeps the zero bytes inside the text; without it the string would
  // end before its first character.
  folder_.Write("QVSets/Boards/#bruit.ini", std::string("\x00\xFF[Board\x01name=\x00", 15) + std::string(4096, '\xA7'));
  std::string many = "[Board]\n";
  for (int i = 0; i < 10000; ++i) many += "key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  folder_.Write("QVSets/Boards/#mille.ini", many + "name=" + std::string(1 << 20, 'M') + "\n");
  // Lacks the leading # that marks a user file, so it must be passed over although its content is
  // good.
  folder_.Write("QVSets/Boards/notuser.ini", "[Board]\nname=Ignored\n");
  // Tries looser spellings as well: the class in capitals, rooms parted by a space, and a height
  // that is no number.
  folder_.Write("QVSets/Pieces/#cristal.ini",
                "[Pieces]\nname=Cristal\nclass=FIXED\nsize=small\ncategory=flat\nwidth=70\nheight=x\n"
                "sound_set=Bois\npreferred_board=#verre.ini\nrooms=kids library\n");
  folder_.Write("QVSets/Sounds/#cloche.ini", "[Sounds]\nname=Cloche\nWhite_Move=a.wav\nDraw=h.wav\n");
  folder_.Open();
  ASSERT_EQ(initLoadSets(), 1);
  const SetTable built = BuiltTable();
  // Of the five board files written above, Verre and the one of many keys count.
  EXPECT_EQ(boardSetCount(), static_cast<int>(built.boards.size()) + 2);
  EXPECT_EQ(pieceSetCount(), static_cast<int>(built.pieces.size()) + 1);
  EXPECT_EQ(soundSetCount(), static_cast<int>(built.sounds.size()) + 1);

  const int verre = getBoardIndex("verre", setclass::kFixed);
  ASSERT_NE(verre, -1);
  tag_BOARD board;
  ASSERT_EQ(getBoardData(&board, verre), 1);
  EXPECT_EQ(board.userSet, 1u);
  // The class stands in the high half of the flags. The small size and flat category of the file
  // come out as 2 in the low half.
  EXPECT_EQ(board.flags, setclass::kFixed << 16 | 2u);
  // Two rooms are named and two bits are set, 0x10 and 0x04.
  EXPECT_EQ(board.rooms, 0x14u);
  EXPECT_STREQ(board.mainItem, "#verre.ini");
  EXPECT_STREQ(board.preferredPieces, "Cristal") << "the alternate, the preferred file being missing";
  // The file gives no class, which is stored as 0, so the look-up asks for class 0.
  const int mille = getBoardIndex(std::string(31, 'M').c_str(), 0);
  ASSERT_NE(mille, -1) << "a 1 MB line keeps 31 characters";
  ASSERT_EQ(getBoardData(&board, mille), 1);
  // A board whose file names no rooms belongs to every room: all 32 bits are set.
  EXPECT_EQ(board.rooms, 0xFFFFFFFFu);

  const int cristal = getPreferredPieceSet(verre);
  ASSERT_NE(cristal, -1);
  tag_PIECE_SET pieces;
  ASSERT_EQ(getPieceSetData(&pieces, cristal), 1);
  EXPECT_EQ(pieces.cellWidth, 70u);
  // The text x is no number and becomes 0 instead of refusing the set.
  EXPECT_EQ(pieces.cellHeight, 0u);
  EXPECT_STREQ(pieces.preferredBoard, "Verre");
  EXPECT_EQ(getPreferredBoard(cristal), verre);

  // Every table stays sorted by the untagged name.
  std::vector<std::string> names;
  for (int i = 0; getBoardData(&board, i); ++i) names.push_back(Untagged(board.name));
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  tag_SOUNDSET sounds;
  // Sound sets are not sorted, so the user's set follows the built ones and is the last.
  ASSERT_EQ(getSoundSetData(&sounds, soundSetCount() - 1), 1);
  EXPECT_STREQ(sounds.name, "Cloche");
  EXPECT_STREQ(sounds.sounds[0], "a.wav");
  EXPECT_STREQ(sounds.sounds[7], "h.wav");
  // A key that the file leaves out gives an empty file name in its slot.
  EXPECT_STREQ(sounds.sounds[1], "");
}

// Copies the archive's items into a vector that a test may damage. Item 0 is the header with the
// counts and item 3 the sound table, which the tests below rely on.
std::vector<std::pair<std::string, archivepack::Bytes>> TableItems(const SetTable& table) {
  std::vector<std::pair<std::string, archivepack::Bytes>> items;
  for (auto& [name, bytes] : setTableItems(table)) items.emplace_back(name, bytes);
  return items;
}

TEST_F(UserSetTest, ATableShorterThanItsCountRefusesTheArchive) {
  SetTable table = BuiltTable();
  auto items = TableItems(table);
  // The header's first 32 bits are the board count. One more than the table holds makes its last
  // record lie past the end of the item.
  storeLittle32(items[0].second.data(), static_cast<std::uint32_t>(table.boards.size() + 1));
  folder_.WriteArchive(items);
  folder_.Open();
  // Nothing is kept from a refused archive, not even the boards that were whole.
  EXPECT_EQ(initLoadSets(), 0);
  EXPECT_EQ(boardSetCount(), 0);
  EXPECT_EQ(getBoardIndex(table.boards[0].name, setclass::k2D), -1);
}

TEST_F(UserSetTest, DamagedHeadersAndMissingItemsLoadNothing) {
  const SetTable table = BuiltTable();
  const struct {
    const char* name;
    int drop;             // item left out, -1 none
    std::size_t headerSize;
    // The last case multiplied by a record's size does not fit 32 bits, so a size check done in 32
    // bits would wrap round to a small number.
    std::uint32_t count;  // stored board count
  } cases[] = {
      {"no header", 0, 24, 1},
      {"no sound table", 3, 24, 1},
      {"short header", -1, 11, 1},
      {"a count of four thousand million", -1, 24, 0xFFFFFFF0u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, so that no archive of an earlier case is found.
    SetFolder folder;
    auto items = TableItems(table);
    // Written while the header still has its full length; the eleven bytes of the short header
    // keep this count.
    storeLittle32(items[0].second.data(), c.count);
    items[0].second.resize(c.headerSize);
    // Items are taken out last, because the two lines before need the header at index 0.
    if (c.drop >= 0) items.erase(items.begin() + c.drop);
    folder.WriteArchive(items);
    folder.Open();
    EXPECT_EQ(initLoadSets(), 0);
    // The sum is 0 just when each of the three tables is empty, the counts not being negative.
    EXPECT_EQ(boardSetCount() + pieceSetCount() + soundSetCount(), 0);
  }
}

TEST_F(UserSetTest, NamesWithoutTheirNulEndAtTheFieldsLastByte) {
  SetTable table;
  tag_BOARD board{};
  // Fills the field to its last byte, leaving no end mark. The loader has to set one, which cuts a
  // 32-byte name to 31 characters.
  std::memset(board.name, 'N', sizeof board.name);
  std::memset(board.preferredPieces, 'P', sizeof board.preferredPieces);
  board.flags = setclass::k2D << 16;
  table.boards.push_back(board);
  tag_PIECE_SET pieces{};
  std::memset(pieces.name, 'P', sizeof pieces.name);
  std::memset(pieces.soundSet, 'S', sizeof pieces.soundSet);
  pieces.flags = setclass::k2D << 16;
  table.pieces.push_back(pieces);
  tag_SOUNDSET sounds{};
  // The whole record is filled, so the set's name and its eight file names all run to the end of
  // their fields.
  std::memset(&sounds, 'S', sizeof sounds);
  table.sounds.push_back(sounds);
  folder_.WriteArchive(TableItems(table));
  folder_.Open();
  ASSERT_EQ(initLoadSets(), 1);
  ASSERT_EQ(getBoardData(&board, 0), 1);
  EXPECT_EQ(std::strlen(board.name), 31u);
  ASSERT_EQ(getPieceSetData(&pieces, 0), 1);
  EXPECT_EQ(std::strlen(pieces.name), 31u);
  // Both the name and the reference to it are cut at the same length, so they still match.
  EXPECT_EQ(getPreferredPieceSet(0), 0) << "31 P's name the piece set of 31 P's";
  // The result says that the set was found; the archive holds no sound items at all.
  ASSERT_EQ(loadPieceSetSoundSet(&pieces, &sounds), 1);
  EXPECT_EQ(std::strlen(sounds.sounds[7]), 15u);
  unloadPieceSetSoundSet();
}

// A user 3D board is offered only while the 3D device is there (caps word 0).
TEST_F(UserSetTest, AThreeDimensionalBoardIsFoundOnlyWithADevice) {
  folder_.LinkBuiltArchive();
  folder_.Write("QVSets/Boards/#relief.ini", "[Board]\nname=Relief\nclass=3D\nsize=large\n");
  folder_.Open();
  ASSERT_EQ(initLoadSets(), 1);
  // A reference into the live device record, so that the test can switch the device on for one
  // look-up.
  std::int32_t& ready = Display3D::GetCaps()[0];
  ASSERT_EQ(ready, 0) << "no 3D device in this test";
  EXPECT_EQ(getBoardIndex("Relief", setclass::k3D), -1);
  ready = 1;
  const int found = getBoardIndex("relief", setclass::k3D);
  // Put back before the assertion, because a failing ASSERT leaves the test at once and later
  // tests would find a 3D device.
  ready = 0;
  ASSERT_NE(found, -1);
  tag_BOARD board;
  // Reading by index works without the device; it is the look-up by name that hides 3D boards.
  ASSERT_EQ(getBoardData(&board, found), 1);
  EXPECT_EQ(board.flags, setclass::k3D << 16 | 4u);
  EXPECT_EQ(getBoardIndex("Relief", setclass::k2D), -1) << "another class";
}

// A wave image of the given format tag, or its first `cut` bytes.
archivepack::Bytes WaveItem(std::uint16_t formatTag, std::size_t cut = 0) {
  // A count of bytes, not samples: 2205 samples of two bytes are 4410.
  constexpr std::uint32_t kSamples = 2205 * 2;  // a tenth of a second
  archivepack::Bytes bytes(44 + kSamples, 0);
  std::uint8_t* b = bytes.data();
  std::memcpy(b, "RIFF", 4);
  // The RIFF size leaves out its own eight-byte start: 44 + 4410 - 8 = 4446.
  storeLittle32(b + 4, static_cast<std::uint32_t>(bytes.size() - 8));
  std::memcpy(b + 8, "WAVEfmt ", 8);
  storeLittle32(b + 16, 16);
  storeLittle16(b + 20, formatTag);
  storeLittle16(b + 22, 1);
  storeLittle32(b + 24, 22050);
  // Bytes a second: 22050 samples of two bytes on one channel. The two fields after it, 2 and 16,
  // must agree with this.
  storeLittle32(b + 28, 44100);
  storeLittle16(b + 32, 2);
  storeLittle16(b + 34, 16);
  std::memcpy(b + 36, "data", 4);
  storeLittle32(b + 40, kSamples);
  // A changing pattern rather than silence; each product is cut to its low byte.
  for (std::uint32_t i = 44; i < bytes.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 37);
  // The sizes in the header stay those of the full file, so a cut item promises more than it
  // holds. At 30 bytes it ends inside the format chunk, after the format tag at 20 but before the
  // sample width at 34.
  if (cut != 0) bytes.resize(cut);
  return bytes;
}

// Sound items that are not PCM samples (compressed, or a header cut short)
// are not written as event sounds; the PCM ones of the same set are.
TEST_F(UserSetTest, SoundItemsThatAreNotPcmAreNotWritten) {
  SetTable table;
  tag_PIECE_SET pieces{};
  std::strcpy(pieces.name, "Sons");
  std::strcpy(pieces.soundSet, "Mixte");
  pieces.flags = setclass::k2D << 16;
  table.pieces.push_back(pieces);
  tag_SOUNDSET sounds{};
  std::strcpy(sounds.name, "Mixte");
  const char* items[] = {"pcm.wav", "mp3.wav", "float.wav", "cut.wav"};
  // Slots 0 to 3 are written as wmove, bmove, check and mate, so each item has a known target
  // file; the other four stay empty.
  for (int n = 0; n < 4; ++n) std::strcpy(sounds.sounds[n], items[n]);
  table.sounds.push_back(sounds);
  auto archive = TableItems(table);
  archive.emplace_back("pcm.wav", WaveItem(1));
  // 0x55 is the registered wave format tag of MP3 and 3 that of floating-point samples; plain PCM
  // is 1.
  archive.emplace_back("mp3.wav", WaveItem(0x55));
  archive.emplace_back("float.wav", WaveItem(3));
  archive.emplace_back("cut.wav", WaveItem(1, 30));
  folder_.WriteArchive(archive);
  std::filesystem::create_directories(folder_.Root() / "Sounds");
  folder_.Open();
  ASSERT_EQ(initLoadSets(), 1);
  tag_SOUNDSET loaded;
  // Loading succeeds although three of the four sounds are left out.
  ASSERT_EQ(loadPieceSetSoundSet(&pieces, &loaded), 1);
  const std::filesystem::path written = folder_.Root() / "Sounds";
  EXPECT_TRUE(std::filesystem::exists(written / "wmove.wav"));
  for (const char* file : {"bmove.wav", "check.wav", "mate.wav"}) EXPECT_FALSE(std::filesystem::exists(written / file)) << file;
  const std::string path = (written / "wmove.wav").string();
  EXPECT_EQ(settest::CommandOutput("soxi -t '" + path + "'"), "wav\n") << "sox reads the PCM sound";
  EXPECT_EQ(unloadPieceSetSoundSet(), 1);
  EXPECT_FALSE(std::filesystem::exists(written / "wmove.wav"));
}

TEST_F(UserSetTest, RawFilesRefuseUnsafeNamesAndHugeFiles) {
  folder_.Write("QVSets/Textures/ok.txt", "fine");
  // Lies just above the Textures folder, so "../secret.txt" names a file that exists. A null
  // result then shows that the name was refused, not that nothing was found.
  folder_.Write("QVSets/secret.txt", "outside");
  std::filesystem::create_directories(folder_.Root() / "QVSets" / "Textures");
  std::filesystem::resize_file(folder_.Root() / "QVSets" / "secret.txt", 7);
  { std::ofstream((folder_.Root() / "QVSets" / "Textures" / "huge.bin").string()); }
  // Extends the empty file to one byte over the limit without writing its content.
  std::filesystem::resize_file(folder_.Root() / "QVSets" / "Textures" / "huge.bin", kMostSetFileSize + 1);
  folder_.Open();
  // The caller owns the returned data, which the unique_ptr deletes.
  std::unique_ptr<tRawData> ok(loadTextureData("ok.txt"));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->GetSize(), 4u);
  // Both kinds of slash, a drive prefix, the parent folder and an empty name are refused by their
  // form; the last name is harmless and fails by its size.
  for (const char* name : {"..\\secret.txt", "../secret.txt", "a/b", "a\\b", "c:secret.txt", "..", "", "huge.bin"}) {
    std::unique_ptr<tRawData> refused(loadTextureData(name));
    EXPECT_EQ(refused, nullptr) << name;
  }
  EXPECT_EQ(loadRawData(nullptr, setfolder::kSets), nullptr);
  // The form that takes a file name must refuse a path in the same way.
  EXPECT_EQ(loadBoardBitmap("../b.bmp", setfolder::kBoardBitmaps), nullptr);
}

}  // namespace
