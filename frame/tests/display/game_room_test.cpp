// The game room's commands over real games on a real display, their
// refusals answered in the game's message boxes: a running rated game is
// neither opened (179) nor taken over from the tournament room (223), a
// finished one is opened; pasted texts that do not read leave the room's
// game and say so; the room's menu greys the take-over commands of rooms
// without a game and enables those whose game has moves.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "CClipboard.h"
#include "app_window.h"
#include "display_suites.h"
#include "environment.h"
#include "game_file_kinds.h"
#include "game_files.h"
#include "game_flow.h"
#include "game_list.h"
#include "game_moves.h"
#include "game_open_save.h"
#include "game_record.h"
#include "game_room.h"
#include "game_services.h"
#include "game_text_test_support.h"
#include "main_loop.h"
#include "menu_commands.h"
#include "on_screen_frame.h"
#include "room_record.h"
#include "rooms.h"
#include "user_profile.h"
#include "user_profiles.h"
#include "win32_helpers.h"
#include "window_manager.h"

namespace {

constexpr UINT kOpenGame = 40014, kPastePGN = 40068, kPasteFEN = 40069;
constexpr UINT kTakeOverTournament = 40140, kTakeOverDatabase = 40134, kTakeOverClassroom = 40136,
               kTakeOverKids = 40137;
constexpr long kGreyed = 3;

// The open command's file chooser answers the file the test names.
class ChoosingServices : public GameServices {
 public:
  bool chooseGameFile(bool, std::string& name, int& kind, int& format) override {
    if (chosen.empty()) return false;
    name = chosen;
    kind = GetGameFileType(0, chosen);
    format = 0;
    return true;
  }
  std::string chosen;
};

class GameRoomTest : public frametest::OnScreenFrame {
 protected:
  void SetUp() override {
    OnScreenFrame::SetUp();
    ASSERT_EQ(initAppEnvironment(), 1);
    mwInitWindowManagement();
    ASSERT_EQ(registerAppWindow(), 1);
    ASSERT_NE(createAppWindow(), nullptr);
    initUserData();
    _USER_PROFILE user{};
    std::snprintf(user.name, sizeof user.name, "Zoe");
    envSetCurrentUser(&user);
    menu_ = loadRoomMenu(gameroom::kMenu);
    ASSERT_NE(menu_, nullptr);
    setRoomSpecificMenu(menu_, &practiceRoomMenuHandler);
    roomGame_ = Listed(Game("Alice", "Bob", 0, {"e2e4", "e7e5"}), roomid::kGame);
    setCurrentGame(roomGame_);
  }
  void TearDown() override {
    setCurrentGame(nullptr);
    for (int room = 0; room <= 7; ++room) {
      while (tag_GAME* game = getGameInRoom(static_cast<std::uint32_t>(room))) {
        removeGameFromGameList(game);
        gameDestroy(game);
      }
    }
    clearGameList();
    showStartupMenu();
    destroyRoomMenu(menu_);
    destroyUserData();
    EndTheProgramsAppWindow();
    nGameExecState = 0;
    mwInitWindowManagement();
    terminateAppEnvironment();
    OnScreenFrame::TearDown();
  }

  static tag_GAME* Game(const char* white, const char* black, std::uint32_t flags,
                        const std::vector<std::string>& moves) {
    tag_PLAYER w{}, b{};
    std::snprintf(w.name, sizeof w.name, "%s", white);
    std::snprintf(b.name, sizeof b.name, "%s", black);
    tag_GAME* game = gameCreate(flags, nullptr, &w, &b, nullptr, nullptr, nullptr, 0x10, 1, 0);
    if (game != nullptr) {
      EXPECT_TRUE(gametext::play(game, moves));
    }
    return game;
  }
  static tag_GAME* Listed(tag_GAME* game, int room) {
    if (game != nullptr) addGameToGameList(game, static_cast<std::uint32_t>(room));
    return game;
  }
  // The room's command; the text of the game box it showed, "" for none.
  std::string RunAnsweringTheBox(UINT command) {
    std::string shown;
    WhileInsideTheLoop([this, &shown] {
      const HWND box = frametest::ModalBox();
      if (box == nullptr) return false;
      shown = frametest::TextOf(GetDlgItem(box, kMsgBoxTextControl));
      Click(GetDlgItem(box, kMsgBoxSecondButton));
      return true;
    });
    EXPECT_EQ(practiceRoomMenuHandler(hWndApp, command, 0), 1) << command;
    PumpFor(std::chrono::milliseconds(50));
    WhileInsideTheLoop([] { return true; });
    return shown;
  }
  // A saved game file of the scratch folder, as the game names it.
  std::string Saved(tag_GAME* game, const char* leaf) {
    const std::string name = gameFolderForHostFolder(app_->Root().string()) + "\\" + leaf;
    EXPECT_EQ(gameSave(name.c_str(), game), 1) << name;
    gameDestroy(game);
    return name;
  }
  static std::string Text(int id) { return getStringResource(static_cast<UINT>(id)); }
  static void PutOnClipboard(const std::string& text) {
    CClipboard clipboard;
    clipboard.Clear();
    clipboard.SetData(kScrapFlavorTypeText, text.size(), text.data());
  }

  ChoosingServices services_;
  ScopedGameServices installed_{services_};
  HCWMENU menu_ = nullptr;
  tag_GAME* roomGame_ = nullptr;
};

TEST_F(GameRoomTest, ARunningRatedGameIsNeitherOpenedNorTakenOverAndAFinishedOneIsOpened) {
  tag_GAME* running = Game("Carl", "Dana", gameflag::kRated, {"d2d4"});
  services_.chosen = Saved(running, "classee.qvg");
  EXPECT_EQ(RunAnsweringTheBox(kOpenGame), Text(gameroom::kRatedUnfinishedString));
  EXPECT_EQ(getGameInRoom(roomid::kGame), roomGame_) << "the room keeps its game";
  // The tournament room's running rated game stays there.
  tag_GAME* tournament = Listed(Game("Eve", "Finn", gameflag::kRated, {"c2c4"}), roomid::kTournament);
  EXPECT_EQ(RunAnsweringTheBox(kTakeOverTournament), Text(gameroom::kTournamentRatedString));
  EXPECT_EQ(getGameInRoom(roomid::kGame), roomGame_);
  EXPECT_EQ(getGameInRoom(roomid::kTournament), tournament);
  // Finished, the same rated game opens: the room's game becomes a copy.
  tag_GAME* finished = Game("Carl", "Dana", gameflag::kRated, {"d2d4"});
  finished->result = 1;
  services_.chosen = Saved(finished, "finie.qvg");
  EXPECT_EQ(RunAnsweringTheBox(kOpenGame), "");
  tag_GAME* opened = getGameInRoom(roomid::kGame);
  ASSERT_NE(opened, nullptr);
  EXPECT_NE(opened, roomGame_);
  EXPECT_STREQ(opened->white.name, "Carl");
  EXPECT_EQ(gameMoveCount(opened), 1);
  roomGame_ = nullptr;
}

TEST_F(GameRoomTest, PastedTextsThatDoNotReadLeaveTheGameAndSaySo) {
  const struct {
    UINT command;
    const char* text;
    int message;
  } pastes[] = {{kPastePGN, "1. e4 Zz9 2. ???", gameroom::kUnreadPGNString},
                {kPasteFEN, "pas une position", gameroom::kUnreadFENString},
                {kPasteFEN, "", gameroom::kUnreadFENString}};
  for (const auto& paste : pastes) {
    SCOPED_TRACE(paste.text);
    PutOnClipboard(paste.text);
    EXPECT_EQ(RunAnsweringTheBox(paste.command), Text(paste.message));
    ASSERT_EQ(getGameInRoom(roomid::kGame), roomGame_);
    EXPECT_EQ(gameMoveCount(roomGame_), 2) << "its moves too";
  }
  EXPECT_FALSE(Text(gameroom::kUnreadPGNString).empty());
  // A text that reads replaces the game without a box.
  PutOnClipboard("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  EXPECT_EQ(RunAnsweringTheBox(kPasteFEN), "");
  EXPECT_NE(getGameInRoom(roomid::kGame), roomGame_);
  roomGame_ = nullptr;
}

TEST_F(GameRoomTest, TakeOverCommandsAreGreyedWithoutAGameAndEnabledByItsMoves) {
  Listed(Game("Gus", "Hal", 0, {"e2e4"}), roomid::kDatabase);
  Listed(Game("Ida", "Jon", 0, {}), roomid::kClassroom);
  // Moves-less game: the entry stays as it was, here greyed beforehand.
  enableMenuItem(hWndApp, kTakeOverClassroom, FALSE);
  enableMenuItem(hWndApp, kTakeOverKids, TRUE);
  _ROOM room{};
  room.id = roomid::kGame;
  room.initialised = 1;
  ASSERT_EQ(practiceRoomSelect(&room), 1);
  EXPECT_EQ(getMenuItemState(hWndApp, kTakeOverDatabase) & kGreyed, 0) << "a game with moves";
  EXPECT_EQ(getMenuItemState(hWndApp, kTakeOverKids) & kGreyed, kGreyed) << "no game";
  EXPECT_EQ(getMenuItemState(hWndApp, kTakeOverTournament) & kGreyed, kGreyed) << "no game";
  EXPECT_EQ(getMenuItemState(hWndApp, kTakeOverClassroom) & kGreyed, kGreyed) << "left as it was";
  enableMenuItem(hWndApp, kTakeOverClassroom, TRUE);
  practiceRoomSelect(&room);
  EXPECT_EQ(getMenuItemState(hWndApp, kTakeOverClassroom) & kGreyed, 0) << "left as it was";
  practiceRoomUnselect(&room);
  // Taking over copies the other room's game, which stays there.
  tag_GAME* database = getGameInRoom(roomid::kDatabase);
  EXPECT_EQ(practiceRoomMenuHandler(hWndApp, kTakeOverDatabase, 0), 1);
  tag_GAME* copy = getGameInRoom(roomid::kGame);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, database);
  EXPECT_EQ(getGameInRoom(roomid::kDatabase), database);
  EXPECT_STREQ(copy->black.name, "Hal");
  EXPECT_EQ(gameMoveCount(copy), 1);
  roomGame_ = nullptr;
}

}  // namespace
