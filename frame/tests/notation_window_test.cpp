// The notation window's arithmetic: clock texts, time-control texts, the
// rows of half-moves, the nicknames' pictures; its layout by size (formats,
// thresholds, what collapses first, the button row, library games, a
// flipped board); and the game room's board context menus.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game_and_player_records.h"
#include "game_room.h"
#include "notation_measures.h"
#include "notation_window.h"

namespace {

TEST(NotationClockTest, ClockTextsOfWholeSeconds) {
  const struct {
    long long seconds;
    const char* text;
  } cases[] = {{0, "00:00"}, {59, "00:59"}, {3599, "59:59"}, {3600, "01:00:00"}, {36000, "10:00:00"},
               {-5, "-00:05"}, {-3600, "-01:00:00"}, {359999, "99:59:59"}};
  for (const auto& c : cases) EXPECT_EQ(mldClockText(c.seconds), c.text) << c.seconds;
}

// The texts of strings 54 to 61 come from the application module; without
// it they are empty, so the numbers and suffixes are what is checked.
TEST(NotationClockTest, TimeControlTextsOfEveryType) {
  const struct {
    std::uint32_t type, time, moves, time2, flags;
    const char* text;
  } cases[] = {
      {0, 120 * 60000, 40, 30 * 60000, 0, "40/120  SD30"},
      {1, 120 * 60000, 40, 30 * 60000, 0x20, "40/120  SD30 (R)"},
      {0, 120 * 60000, 0, 0, 0, ""},
      {2, 30000, 0, 0, 0, "30 "},
      {3, 15 * 60000, 0, 0, 0x20, "15  (R)"},
      {4, 0, 0, 0, 0, ""},
      {5, 2 * 60000, 1000, 0, 0, "2/1 "},
      {6, 500, 0, 0, 0, ""},
      {10, 60000, 0, 0, 0x20, ""},
  };
  for (const auto& c : cases) {
    tag_GAME game{};
    game.flags = c.flags;
    game.white.clockType = c.type;
    game.white.clockTime = c.time;
    game.white.clockMoves = c.moves;
    game.white.clockTime2 = c.time2;
    char text[notation::kCtrlTextSize];
    EXPECT_STREQ(mldGetTimeControlString(&game, text, 1), c.text) << "type " << c.type;
  }
}

TEST(NotationWindowTest, RowsOfHalfMovesForEitherFirstMover) {
  // White first: row r holds half-moves 2r+1 and 2r+2; position 0 has no row.
  EXPECT_EQ(mldRowOfHalfMove(0, true), -1);
  EXPECT_EQ(mldRowOfHalfMove(1, true), 0);
  EXPECT_EQ(mldRowOfHalfMove(2, true), 0);
  EXPECT_EQ(mldRowOfHalfMove(3, true), 1);
  EXPECT_EQ(mldWhiteHalfMoveOfRow(1, true), 3);
  // Black first: row 0 holds only black's half-move 1.
  EXPECT_EQ(mldRowOfHalfMove(1, false), 0);
  EXPECT_EQ(mldRowOfHalfMove(2, false), 1);
  EXPECT_EQ(mldRowOfHalfMove(3, false), 1);
  EXPECT_EQ(mldWhiteHalfMoveOfRow(1, false), 2);
}

TEST(NotationWindowTest, NicknamesFindTheirPicturesExactly) {
  char picture[64];
  EXPECT_EQ(mldGetHFN(picture, sizeof picture, "Sabine"), 1);
  EXPECT_STREQ(picture, "Sabine.BMP");
  EXPECT_EQ(mldGetHFN(picture, sizeof picture, "sabine"), 0) << "case counts";
  EXPECT_EQ(mldGetHFN(picture, sizeof picture, "Inconnu"), 0);
  char tiny[4];
  EXPECT_EQ(mldGetHFN(tiny, sizeof tiny, "Lila"), 1);
  EXPECT_STREQ(tiny, "Lil") << "cut to the buffer";
}

TEST(NotationWindowTest, LongTextsAreCutToTheirFields) {
  MLPCTRL control{};
  const std::string name(259, 'N');
  EXPECT_EQ(mldLoadCtrlText(nullptr, &control, name.c_str(), nullptr), nullptr) << "no window: no record given back";
  EXPECT_EQ(std::strlen(control.text), notation::kCtrlTextSize - 1);
  EXPECT_EQ(std::string(control.text), name.substr(0, 67));
  mldLoadCtrlText(nullptr, &control, "", nullptr);
  EXPECT_STREQ(control.text, "") << "cleared";
}

// ---- Layout ----------------------------------------------------------------

using notationtest::Measured;

TEST(NotationLayoutTest, PanelSizesCountTheChosenElements) {
  tagMLDLGDATA data = Measured();
  // First row: picture 80 + 8, mark 12, name 60, rating 40 + 8 = 208; + 16.
  EXPECT_EQ(PlayerStuffWidth(data, 0x0F), 224);
  EXPECT_EQ(PlayerStuffWidth(data, 0xFFFF), 224 + 16);
  // Without the picture: 12 + 60 + 48 = 120, the clock row 90.
  EXPECT_EQ(PlayerStuffWidth(data, 0x3D), 136);
  // Heights: name 16 + time control 16 + clock 30 = 62 against the picture 96.
  EXPECT_EQ(PlayerStuffHeight(data, 0xFF), 96 + 12);
  EXPECT_EQ(PlayerStuffHeight(data, 0xFDFD), 2 * (62 + 12));
  tagMLDLGDATA off = Measured(false);
  EXPECT_EQ(PlayerStuffHeight(off, 0xFD), 16 + 12) << "clocks off count no clock";
}

TEST(NotationLayoutTest, FormatsByHeightAroundTheThresholds) {
  tagMLDLGDATA data = Measured();
  tag_GAME game{};
  // T = max(12, 16) + 30 + 16 = 62; P = min(96 + 12, 62 + 18) = 80.
  EXPECT_EQ(data.format3Threshold, 160);
  EXPECT_EQ(data.format2Threshold, 60);
  EXPECT_EQ(mldLayoutFor(data, &game, true, 300, 160).format, 3);
  EXPECT_EQ(mldLayoutFor(data, &game, true, 300, 159).format, 2);
  EXPECT_EQ(mldLayoutFor(data, &game, true, 300, 60).format, 2);
  EXPECT_EQ(mldLayoutFor(data, &game, true, 300, 59).format, 1);
}

TEST(NotationLayoutTest, OneLineDropsTimeControlsThenRatingsThenClocks) {
  tagMLDLGDATA data = Measured();
  tag_GAME game{};
  // R = 32 + 24 + 120 + 80 + 16 + 196 = 468; C = 48 + 24 + 120 + 180 = 372;
  // K = 64 + 24 + 120 + 80 + 180 + 140 + 16 = 624.
  const struct {
    int width;
    bool control, rating, clock;
  } cases[] = {{625, true, true, true}, {624, false, true, true}, {469, false, true, true},
               {468, false, false, true}, {373, false, false, true}, {372, false, false, false}};
  for (const auto& c : cases) {
    mldLayoutFor(data, &game, true, c.width, 40);
    for (const MLPPLAYER* panel : {&data.white, &data.black}) {
      EXPECT_EQ(panel->timeControl.visible != 0, c.control) << c.width;
      EXPECT_EQ(panel->rating.visible != 0, c.rating) << c.width;
      EXPECT_EQ(panel->clock.visible != 0, c.clock) << c.width;
      EXPECT_EQ(panel->pictureVisible, 0);
    }
  }
  // The bottom player (white) is the left group.
  mldLayoutFor(data, &game, true, 700, 40);
  EXPECT_LT(data.white.markX, data.black.markX);
  mldLayoutFor(data, &game, false, 700, 40);
  EXPECT_LT(data.black.markX, data.white.markX) << "a flipped board swaps the groups";
}

TEST(NotationLayoutTest, PanelsWithListPicturesAndButtonRow) {
  tagMLDLGDATA data = Measured();
  tag_GAME game{};
  NotationLayout layout = mldLayoutFor(data, &game, true, 400, 500);
  ASSERT_EQ(layout.format, 3);
  EXPECT_TRUE(layout.listShown);
  EXPECT_EQ(data.black.pictureVisible, 0) << "no picture files loaded: none to show";
  EXPECT_LT(data.black.markY, data.listY) << "black at the top with white at the bottom";
  EXPECT_GT(data.white.markY, data.listY);
  // The row: 360 wide (9/10), the six gaps of 150 spare pixels, 25 each.
  EXPECT_EQ(layout.buttons[0].left, 20);
  EXPECT_EQ(layout.buttons[6].right, 380);
  // An uneven spare: gaps differ by at most one, the wider on the right.
  layout = mldLayoutFor(data, &game, true, 403, 500);
  int previous = -1;
  for (int i = 0; i < 6; ++i) {
    const int gap = layout.buttons[i + 1].left - layout.buttons[i].right;
    if (previous >= 0) {
      EXPECT_TRUE(gap == previous || gap == previous + 1) << i;
    }
    previous = gap;
  }
  // Narrower than seven buttons and 16: panels only.
  EXPECT_FALSE(mldLayoutFor(data, &game, true, 7 * 30 + 15, 500).listShown);
  EXPECT_TRUE(mldLayoutFor(data, &game, true, 7 * 30 + 16, 500).listShown);
  // Flipped: white's panel at the top.
  mldLayoutFor(data, &game, false, 400, 500);
  EXPECT_LT(data.white.markY, data.listY);
}

TEST(NotationLayoutTest, LibraryGamesShowButtonsOverTheList) {
  tagMLDLGDATA data = Measured();
  tag_GAME game{};
  game.flags = notation::kLibraryGameFlag;
  const NotationLayout layout = mldLayoutFor(data, &game, true, 300, 50);
  EXPECT_EQ(layout.format, 4);
  EXPECT_TRUE(layout.listShown);
  EXPECT_EQ(layout.buttons[0].top, 6);
  EXPECT_EQ(data.listY, 20 + 9);
  EXPECT_EQ(data.listHeight, 2 * 16) << "at least two rows";
  EXPECT_EQ(data.white.name.visible + data.black.clock.visible, 0);
}

// ---- The game room's context menus -------------------------------------------

std::vector<int> Items(unsigned char piece, unsigned char square, int kind, bool setup) {
  const ContextMenuItems items = practiceRoomContextMenuItems(piece, square, kind, setup);
  return std::vector<int>(items.ids, items.ids + items.count);
}

TEST(GameRoomTest, ContextMenusByPointAndMode) {
  using V = std::vector<int>;
  EXPECT_EQ(Items(0x15, 0x64, kPlayerComputer, false), (V{40, 0, 40087, 0, 40020, 40021, 0, 40031, 21}));
  EXPECT_EQ(Items(0x15, 0x64, kPlayerHuman, false), (V{40, 0, 40087, 0, 40022, 40024, 40025, 0, 40031, 40027}));
  EXPECT_EQ(Items(255, 0x44, kPlayerHuman, false), (V{40, 0, 40087, 40030, 0, 11, 40017, 40163, 40009, 0, 40007, 40031}));
  EXPECT_EQ(Items(255, 255, kPlayerHuman, false),
            (V{40, 0, 40178, -1, 40032, 40088, 40036, 40037, 32, 40034, -2, 0, 40165, 40166, 0, 40007, 40014, 40013, 0, 40022}));
  // In set-up mode.
  EXPECT_EQ(Items(255, 0x44, kPlayerHuman, true), (V{40, 0, 40087, 40030, 0, 11, 40009}));
  EXPECT_EQ(Items(0x25, 0x14, kPlayerComputer, true), (V{40, 0, 40087}));
  EXPECT_EQ(Items(255, 255, kPlayerHuman, true), (V{40, 0}));
}

}  // namespace
