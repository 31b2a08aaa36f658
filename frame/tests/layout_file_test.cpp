// Layout files: a save and load round trip over the whole window table
// (the lobby's and database room's short lists, windows without a name,
// the lesson windows never stored shown), entries that are no rectangle,
// a file of 10,000 sections, the larger-desktop warning, the small window
// that is not saved, saving to another file over a copy of the user's,
// the set profile's fallback, and the four shipped default layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "Displays.h"
#include "WinFiles.h"
#include "WinProfile.h"
#include "WindowSystem.h"
#include "alert_test_support.h"
#include "chess_sets.h"
#include "environment.h"
#include "frame_test_support.h"
#include "layout_files.h"
#include "room_standins.h"
#include "rooms.h"
#include "user_profile.h"
#include "win32_helpers.h"
#include "window_manager.h"

namespace {

constexpr int kLobby = 0;
constexpr int kDatabaseRoom = 5;
// No key can be written for these ids: a window's key is string resource 10 + id, and strings 24
// and 33 are empty. The round trip therefore expects their records to come back empty.
constexpr int kUnnamedWindows[] = {14, 23};
constexpr int kNeverShown[] = {11, 12, 22};

bool Contains(std::initializer_list<int> ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// Gives a test a 1280 x 1024 desktop, a started application environment, a logged-in user Alice
// with her folder on disk, and an empty window table. A layout file has two names here:
// WindowsPath is what the layout functions are given, HostPath is what the test opens directly.
// After a save, flush the ini files before reading through HostPath.
class LayoutFileTest : public testing::Test {
 protected:
  // The user record is allocated here and hung on pAppEnv, so the environment has to be started
  // first. TearDown deletes the record again.
  void SetUp() override {
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 1024)}});
    ASSERT_EQ(initAppEnvironment(), 1);
    _USER_PROFILE alice{};
    std::snprintf(alice.name, sizeof alice.name, "%s", "Alice");
    pAppEnv->currentUser = new _USER_PROFILE{};
    envSetCurrentUser(&alice);
    std::filesystem::create_directories(UserFolder());
    // The table is reached through mwGetRoomLayout and is not part of the fixture, so places left
    // by an earlier test are wiped before the next one.
    for (int room = 0; room < kRoomCount; ++room) *mwGetRoomLayout(room) = RoomLayout{};
  }
  // The user record is reached through pAppEnv, so it is deleted before the environment is
  // terminated. The desktop is set back because a test may have replaced it with a smaller one.
  void TearDown() override {
    delete pAppEnv->currentUser;
    pAppEnv->currentUser = nullptr;
    terminateAppEnvironment();
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 1024)}});
  }
  std::filesystem::path UserFolder() const { return folder_.Data() / "Quorvin" / "Utilisateurs" / "Alice"; }
  std::string WindowsPath(const std::string& name) const { return std::string(envGetDataPath()) + "\\" + name; }
  std::filesystem::path HostPath(const std::string& name) const { return folder_.Data() / "Quorvin" / name; }
  // Tests rewrite the same name several times, bad.lay once for each case, so the ini layer is
  // flushed after the write and the next profile read starts from the new text.
  void Write(const std::string& name, const std::string& text) const {
    folder_.Write(std::filesystem::path("Data/Quorvin") / name, text);
    Wyndle::FlushIniFiles();
  }
  // Every window of every room at its own place, visible when its id is
  // odd.
  static void FillTable() {
    for (int room = 0; room < kRoomCount; ++room) {
      RoomLayout& layout = *mwGetRoomLayout(room);
      for (int id = 0; id < kManagedWindowCount; ++id) {
        // Room 1, window 6 gives base 1060 and so the rectangle 1060 1061 1110 1120, hidden
        // because 6 is even. The four edges have different offsets, so edges stored in the wrong
        // order show up in the file's text.
        const LONG base = room * 1000 + id * 10;
        layout.windows[id].rect = RECT{base, base + 1, base + 50, base + 60};
        layout.windows[id].visible = id % 2;
      }
    }
  }

  frametest::AppFolder folder_;
};

TEST_F(LayoutFileTest, SaveThenLoadGivesTheSameTable) {
  FillTable();
  const std::string file = WindowsPath("round.lay");
  layoutSaveWindows(file.c_str());
  // The file is read back from disk further down, so the saved entries have to be written out by
  // then.
  Wyndle::FlushIniFiles();
  // With the table emptied, a place found after the load can only have come from the file.
  for (int room = 0; room < kRoomCount; ++room) *mwGetRoomLayout(room) = RoomLayout{};
  layoutLoadWindows(file.c_str(), 0);
  for (int room = 0; room < kRoomCount; ++room) {
    // Highest window id stored for the room: only id 0 for the lobby, ids 0 to 2 for the database
    // room, the whole table elsewhere. Records beyond it are expected to stay empty after the
    // load.
    const int last = room == kLobby ? 0 : room == kDatabaseRoom ? 2 : kManagedWindowCount - 1;
    for (int id = 0; id < kManagedWindowCount; ++id) {
      const WindowLayoutRecord& record = mwGetRoomLayout(room)->windows[id];
      const bool stored = id <= last && !Contains({14, 23}, id);
      const LONG base = room * 1000 + id * 10;
      const RECT expected = stored ? RECT{base, base + 1, base + 50, base + 60} : RECT{};
      EXPECT_EQ(record.rect.left, expected.left) << room << "/" << id;
      EXPECT_EQ(record.rect.bottom, expected.bottom) << room << "/" << id;
      // Ids 11 and 22 to 12 differ in parity, but what counts is that 11 is odd: FillTable marks
      // it visible, and it still has to come back hidden while its rectangle survives.
      const int visible = stored && !Contains({11, 12, 22}, id) ? id % 2 : 0;
      EXPECT_EQ(record.visible, visible) << room << "/" << id;
    }
  }
  const std::string text = frametest::ReadFile(HostPath("round.lay"));
  // Checks the text itself, which a round trip cannot: section name, key names, and the order
  // left, top, right, bottom, visible. Room 1 starts at base 1000, its window 1 at 1010.
  EXPECT_NE(text.find("[gameroom]\nApplication=1000 1001 1050 1060 0\nSalle=1010"), std::string::npos) << text;
  EXPECT_NE(text.find("LeconClasse=1110 1111 1160 1170 0"), std::string::npos) << "id 11 is stored hidden";
  for (int id : kUnnamedWindows) EXPECT_STREQ(getStringResource(10 + id), "") << id;
  (void)kNeverShown;
}

// An entry counts only if it is exactly five numbers that form a proper rectangle; blanks around
// them are allowed. Otherwise the rectangle and the visible flag both read as zero, even when the
// entry's last number is 1.
TEST_F(LayoutFileTest, EntriesThatAreNoRectangleReadAsEmpty) {
  struct Case {
    const char* entry;
    RECT rect;
    int visible;
  };
  // In the case from -2147483648 to 2147483647 both edges fit 32 bits, but the width, 4294967295,
  // does not, so the entry is refused. Negative coordinates alone are no reason to refuse one.
  const Case cases[] = {
      {"10 20 30 40 1", {10, 20, 30, 40}, 1},
      {"  10 20 30 40 0  ", {10, 20, 30, 40}, 0},
      {"-5000 -40 -4000 100 1", {-5000, -40, -4000, 100}, 1},  // far off screen: kept
      {"a b c d 1", {}, 0},
      {"10 20 30", {}, 0},
      {"10 20 30 40 1 5", {}, 0},
      {"100 100 50 50 1", {}, 0},  // inverted
      {"99999999999 0 1 1 1", {}, 0},
      {"-2147483648 0 2147483647 10 1", {}, 0},
      {"", {}, 0},
  };
  for (const Case& c : cases) {
    Write("bad.lay", std::string("[gameroom]\nNotation=") + c.entry + "\n");
    RoomLayout layout{};
    // No case expects 7, so a flag of 0 afterwards shows that the reader cleared it and did not
    // just leave the record alone.
    layout.windows[6].visible = 7;
    layoutReadRoomWindows(WindowsPath("bad.lay").c_str(), 1, &layout);
    const RECT& rect = layout.windows[6].rect;
    EXPECT_EQ(rect.left, c.rect.left) << c.entry;
    EXPECT_EQ(rect.top, c.rect.top) << c.entry;
    EXPECT_EQ(rect.right, c.rect.right) << c.entry;
    EXPECT_EQ(rect.bottom, c.rect.bottom) << c.entry;
    EXPECT_EQ(layout.windows[6].visible, c.visible) << c.entry;
  }
}

TEST_F(LayoutFileTest, TenThousandSectionsLoad) {
  std::string text;
  // The junk sections use the same key as the real one, with a right edge of 3. A key picked up
  // from the wrong section would show as 3 in the checks below.
  for (int section = 0; section < 10000; ++section) text += "[junk" + std::to_string(section) + "]\nNotation=1 2 3 4 1\n";
  text += "[classroom]\nNotation=5 6 70 80 1\n";
  Write("big.lay", text);
  layoutLoadWindows(WindowsPath("big.lay").c_str(), 0);
  EXPECT_EQ(mwGetRoomLayout(3)->windows[6].rect.right, 70);
  // The file has no [gameroom] section, so room 1 keeps the empty record from SetUp.
  EXPECT_EQ(mwGetRoomLayout(1)->windows[6].rect.right, 0);
}

TEST_F(LayoutFileTest, ALargerDesktopWarnsAndTheFileIsApplied) {
  displayhost::SetDisplays({{1, CGRectMake(0, 0, 1024, 768)}});
  struct Case {
    int width, height;
    bool warns;
  };
  // One dimension larger than the desktop is enough for the warning: 800 x 1000 is narrower than
  // 1024 but taller than 768. An equal size does not warn.
  for (const Case c : {Case{1600, 1200, true}, Case{1024, 768, false}, Case{800, 1000, true}}) {
    Write("desk.lay", "[Desktop]\nwidth=" + std::to_string(c.width) + "\nheight=" + std::to_string(c.height) +
                          "\n[gameroom]\nNotation=700 10 1000 400 1\n");
    const std::string file = WindowsPath("desk.lay");
    // Without the skin the game's box is the system's alert: answered with
    // Return, its text kept.
    std::vector<std::string> texts;
    // Routing is on only while the alert is to be answered by a key press, and is switched off
    // again before the results are checked.
    wshost::RouteInputToWindows(true);
    {
      alerttest::AlertScript answer({[&](WindowRef alert) {
        const std::vector<std::string> shown = alerttest::StaticTexts(alert);
        texts.insert(texts.end(), shown.begin(), shown.end());
        alerttest::PressKey(alerttest::kKeyReturn);
      }});
      layoutApplyFile(file.c_str());
    }
    wshost::RouteInputToWindows(false);
    // String 48221 begins "Cette disposition".
    const auto warnings = std::count_if(texts.begin(), texts.end(), [](const std::string& text) {
      return text.rfind("Cette disposition", 0) == 0;
    });
    EXPECT_EQ(warnings, c.warns ? 1 : 0) << c.width << "x" << c.height;
    EXPECT_EQ(mwGetRoomLayout(1)->windows[6].rect.right, 1000) << "applied all the same";
    EXPECT_EQ(std::string(envGetCurrentLayoutFileName()), file);
  }
  EXPECT_EQ(layoutApplyFile(nullptr), 0);
}

// The application window must be more than 300 wide and more than 260 high: 300 x 600 and 600 x
// 260 are refused, 301 x 261 is saved. The third case is large enough, but its top at 1100 lies
// below the 1024-high desktop.
TEST_F(LayoutFileTest, ASmallApplicationWindowIsNotSaved) {
  struct Case {
    RECT application;
    int result;
    bool saved;
  };
  const Case cases[] = {{{0, 0, 300, 600}, 1, false},
                        {{0, 0, 600, 260}, 1, false},
                        {{0, 1100, 800, 1700}, 1, false},
                        {{0, 0, 301, 261}, 0, true}};
  const std::filesystem::path user = UserFolder() / "Alice.lay";
  for (const Case& c : cases) {
    // Without this, a file from an earlier case would make the existence check pass or fail for
    // the wrong reason.
    std::filesystem::remove(user);
    // Window 0 is the application window, and the record changed is the one of the layout
    // currently in use.
    mwGetRoomLayout(mwGetCurrentLayout())->windows[0].rect = c.application;
    EXPECT_EQ(layoutSaveUser(), c.result);
    Wyndle::FlushIniFiles();
    EXPECT_EQ(std::filesystem::exists(user), c.saved) << c.application.right << "x" << c.application.bottom;
  }
  envSetCurrentUser(nullptr);
  // The result is 0 here as well as after a successful save; 1 means the window was refused. A
  // result of 0 alone does not tell that a file was written.
  EXPECT_EQ(layoutSaveUser(), 0) << "nobody logged in: nothing saved";
}

TEST_F(LayoutFileTest, SavingToAnotherFileCopiesTheUsersFileFirst) {
  char user[MAX_PATH];
  layoutGetUserLayoutFileName(user);
  EXPECT_NE(std::string(user).find("Utilisateurs\\Alice\\Alice.lay"), std::string::npos) << user;
  char backup[MAX_PATH];
  EXPECT_NE(std::string(layoutGetUserBackupLayoutFileName(backup)).find("Alice\\backup.lay"), std::string::npos);
  EXPECT_EQ(layoutGetUserLayoutFileName(nullptr), nullptr);
  // This goes through folder_ directly, without a flush of its own; the flush in the Write that
  // follows covers it.
  folder_.Write("Data/Quorvin/Utilisateurs/Alice/Alice.lay", "[Preset_F3]\nlock=1\n[gameroom]\nWallpaperFile=x.bmp\n");
  Write("named.lay", "[stale]\nkey=1\n");
  FillTable();
  layoutSaveFile(WindowsPath("named.lay").c_str());
  Wyndle::FlushIniFiles();
  const std::string text = frametest::ReadFile(HostPath("named.lay"));
  EXPECT_NE(text.find("[Preset_F3]\nlock=1"), std::string::npos) << "the user's entries carry over:\n" << text;
  EXPECT_EQ(text.find("[stale]"), std::string::npos) << "the old file is replaced";
  EXPECT_NE(text.find("[Desktop]\nwidth=1280\nheight=1024"), std::string::npos) << text;
  // Room 1, window 6 from FillTable: the current table is written on top of the copied entries,
  // which stay beside it.
  EXPECT_NE(text.find("Notation=1060 1061 1110 1120 0"), std::string::npos) << text;
  EXPECT_EQ(layoutSaveFile(nullptr), 0);
}

// Board and piece fall back together. A set that is not found, a class that does not fit or is
// absent, or a room without a section gives both defaults, even if the other set's name is good.
TEST_F(LayoutFileTest, UnknownSetsFallBackToTheDefaultSets) {
  const frametest::BuiltSets sets(folder_);
  const int walnut = getBoardIndex("Noyer (petit)", 1);
  const int staunton = getPieceIndex("Staunton (petit)", 1);
  const int metal = getBoardIndex(kLayoutDefaultBoardSet, kLayoutDefaultSetClass);
  const int figurines = getPieceIndex(kLayoutDefaultPieceSet, kLayoutDefaultSetClass);
  // The expected values come from the same lookups as the results. If a lookup failed, two
  // negative indexes could match and the test would prove nothing.
  ASSERT_GE(std::min({walnut, staunton, metal, figurines}), 0) << "the sets of the case and the defaults exist";
  // Were both boards the same index, a fallback could not be told from a board that was read.
  ASSERT_NE(walnut, metal);
  struct Case {
    const char* section;
    int board, piece;
  };
  Write("sets.lay",
        "[gameroom]\nboard_set=Noyer (petit)\npiece_set=Staunton (petit)\nset_class=1\n"
        "[kidsroom]\nboard_set=Noyer (petit)\npiece_set=Nothing\nset_class=1\n"
        "[classroom]\nboard_set=Noyer (petit)\npiece_set=Staunton (petit)\nset_class=32\n"
        "[libraryroom]\nboard_set=Noyer (petit)\npiece_set=Staunton (petit)\n");
  const Case cases[] = {{"gameroom", walnut, staunton},
                        {"kidsroom", metal, figurines},
                        {"classroom", metal, figurines},
                        {"libraryroom", metal, figurines},
                        {"tournamentroom", metal, figurines}};
  for (int room = 1; room <= 6; ++room) {
    if (room == 5) continue;
    // Rooms 1 to 4 use cases 0 to 3 in order, and room 6 uses case 4, whose section is not in the
    // file. Room 5, the database room, is left out.
    const Case& c = cases[room == 6 ? 4 : room - 1];
    // No lookup result is expected to be -9, so both outputs must have been written. The function
    // also returns the piece index.
    int board = -9, piece = -9;
    EXPECT_EQ(layoutLoadChessSetProfile(WindowsPath("sets.lay").c_str(), room, &board, &piece), c.piece) << c.section;
    EXPECT_EQ(board, c.board) << c.section;
    EXPECT_EQ(piece, c.piece) << c.section;
  }
  // Writing names what it knows.
  layoutSaveChessSetProfile(WindowsPath("out.lay").c_str(), 7, walnut, -1);
  Wyndle::FlushIniFiles();
  EXPECT_EQ(frametest::ReadFile(HostPath("out.lay")), "[onlineroom]\nboard_set=Noyer (petit)\nset_class=1\n\n");
}

TEST_F(LayoutFileTest, TheBoardProfilesRoundTripWithTheirDefaults) {
  const std::string file = WindowsPath("board.lay");
  // The file does not exist yet, and the starting values differ from the defaults, so the first
  // load has to put in 2720 and the zeros itself.
  int size = 0, angle = 1, rotation = 1;
  POINT offset{5, 5};
  layoutLoadBoard3DProfile(file.c_str(), 2, &size, &angle, &rotation);
  layoutLoadBoardOffsetProfile(file.c_str(), 2, &offset);
  EXPECT_EQ(size, 2720);
  EXPECT_EQ(angle + rotation + offset.x + offset.y, 0);
  layoutSaveBoard3DProfile(file.c_str(), 2, 3000, -200, 1571);
  // Both profiles go to the same file and section, so this save has to keep the entries that the
  // board save just wrote.
  layoutSaveBoardOffsetProfile(file.c_str(), 2, POINT{12, -7});
  layoutLoadBoard3DProfile(file.c_str(), 2, &size, &angle, &rotation);
  layoutLoadBoardOffsetProfile(file.c_str(), 2, &offset);
  EXPECT_EQ(size, 3000);
  EXPECT_EQ(angle, -200);
  EXPECT_EQ(rotation, 1571);
  EXPECT_EQ(offset.x, 12);
  EXPECT_EQ(offset.y, -7);
}

// The shipped layouts hold a place for every stored window of every room,
// with keys that name windows, and sets the set tables know.
TEST_F(LayoutFileTest, TheFourShippedLayoutsLoad) {
  const frametest::BuiltSets sets(folder_);
  const int metal = getBoardIndex(kLayoutDefaultBoardSet, kLayoutDefaultSetClass);
  const int figurines = getPieceIndex(kLayoutDefaultPieceSet, kLayoutDefaultSetClass);
  ASSERT_GE(std::min(metal, figurines), 0) << "the default sets exist";
  const char* sizes[] = {"1600x1200", "1280x1024", "1024x768", "800x600"};
  std::string known;
  // The bar in front and the equals sign behind make the later search match whole names:
  // LeconClasse= is found, but Classe= would not be found as the tail of it.
  for (int id = 0; id < kManagedWindowCount; ++id) known += std::string("|") + getStringResource(10 + id) + "=";
  for (const char* size : sizes) {
    const std::string name = std::string("Default(") + size + ").LAY";
    folder_.LinkBuilt(std::string("Quorvin/Dispositions/") + name);
    const std::string file = std::string(envGetLayoutsPath()) + "\\" + name;
    const std::string text = frametest::ReadFile(folder_.Data() / "Quorvin" / "Dispositions" / name);
    // An empty text would skip the line loop below and pass its checks without testing a key.
    ASSERT_FALSE(text.empty()) << name;
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
      const std::size_t end = text.find('\n', lineStart);
      // On a last line without a line break, end is npos; substr then stops at the end of the
      // text, and the next statement ends the loop.
      const std::string line = text.substr(lineStart, end - lineStart);
      lineStart = end == std::string::npos ? text.size() : end + 1;
      const std::size_t equals = line.find('=');
      if (line.empty() || line[0] == '[' || equals == std::string::npos) continue;
      const std::string key = line.substr(0, equals + 1);
      // Window keys begin with a capital, while settings such as board_set or width do not and are
      // passed over. The two wallpaper keys are capitalised but name no window. The cast is needed
      // because isupper is undefined for negative char values.
      if (std::isupper(static_cast<unsigned char>(key[0])) && key != "WallpaperType=" && key != "WallpaperFile=") {
        EXPECT_NE(known.find("|" + key), std::string::npos) << name << ": " << line;
      }
    }
    // The four files load into the same table without clearing it, so a later file has to replace
    // the places of the one before.
    layoutLoadWindows(file.c_str(), 0);
    // stoi stops at the x, so 1600x1200 gives 1600.
    const int width = std::stoi(size);
    EXPECT_EQ(mwGetRoomLayout(0)->windows[0].rect.right, width) << name;
    EXPECT_EQ(mwGetRoomLayout(0)->windows[0].visible, 1) << name;
    for (int room = 1; room < kRoomCount; ++room) {
      if (room == kDatabaseRoom) continue;
      // The move list must reach into the right half of the screen, past 800 for the 1600-wide
      // layout.
      EXPECT_EQ(mwGetRoomLayout(room)->windows[6].rect.right > width / 2, true) << name << " room " << room;
      int board = -1, piece = -1;
      layoutLoadChessSetProfile(file.c_str(), room, &board, &piece);
      EXPECT_EQ(board, metal) << name;
      EXPECT_EQ(piece, figurines) << name;
    }
    EXPECT_EQ(mwGetRoomLayout(1)->windows[6].visible, 1) << name << ": the game room shows its move list";
    EXPECT_EQ(mwGetRoomLayout(0)->windows[kMwNavigation].visible, 0) << name << ": the lobby hides the bar";
    // The database room is included here, unlike in the loop above.
    for (int room = 1; room < kRoomCount; ++room) {
      EXPECT_EQ(mwGetRoomLayout(room)->windows[kMwNavigation].visible, 1) << name << ": room " << room << " shows the bar";
    }
  }
}

}  // namespace
