// The application environment: neutral answers before start-up, the record
// made from the application's folder with its paths, profile files and
// settings block, the paths of a user whose name is not plain ASCII, the
// settings words, and a change of notation that re-notates a real game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "WinClasses.h"
#include "WinProfile.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "environment.h"
#include "frame_test_support.h"
#include "game_list.h"
#include "game_moves.h"
#include "game_record.h"
#include "game_test_support.h"
#include "room_record.h"
#include "user_profile.h"
#include "window_manager.h"

namespace {

// The path as the game writes it: the data folder's colon-separated form
// and Windows names.
std::string DataFolderOf(const frametest::AppFolder& folder) {
  // The root's text already ends in its separator, so "Data" is joined without one; expected
  // subfolders are added to this prefix with backslashes.
  return std::string(frametest::HfsPath(folder.Root()).GetNarrow()) + "Data";
}

// The environment is one record for the whole process, so this test needs it absent. The first
// assertion stops the test if an earlier one left its record behind, since the neutral answers
// below hold only without it.
TEST(EnvironmentTest, GettersBeforeStartUpAnswerNeutrally) {
  frametest::AppFolder folder;
  ASSERT_EQ(envGetEnvironment(), nullptr);
  EXPECT_EQ(envGetNotation(), 2);
  // Without a record the setter hands back its argument and stores nothing, so the getter still
  // answers 2. With a record it returns the notation that was in force before, as the re-notation
  // test checks.
  EXPECT_EQ(envSetNotation(4, 0), 4) << "the argument itself";
  EXPECT_EQ(envGetNotation(), 2);
  EXPECT_STREQ(envGetPrivateProfile(), envGetQuorvinProfile()) << "the application ini";
  EXPECT_TRUE(WhiteOnBottom());
  EXPECT_EQ(envGetCurrentRoom(), nullptr);
  EXPECT_EQ(envGetCurrentBoard(), nullptr);
  EXPECT_EQ(envGetCurrentUser(), nullptr);
  EXPECT_STREQ(envGetCurrentUserName(), "");
  EXPECT_EQ(envGetExePath(), nullptr);
  EXPECT_EQ(envGetDataPath(), nullptr);
  EXPECT_EQ(envGetCPUBenchMark(), 0u);
  EXPECT_EQ(envGetCurrentLayoutFileName(), nullptr);
  EXPECT_EQ(envSetCurrentLayoutFileName("x.lay"), 0);
  EXPECT_EQ(envGetBlunderAlertThreshhold(), 0);
  envSetBlunderAlertThreshhold(150);  // nothing to set
  EXPECT_EQ(envGetBlunderAlertThreshhold(), 0);
  EXPECT_EQ(envSetCurrentUser(nullptr), 1);
  EXPECT_STREQ(envGetUsersPath(), "Utilisateurs") << "only the folder's name";
  // Both outputs start with values that are not neutral, so the checks show that the call clears
  // them itself when there is no board.
  HWND window = reinterpret_cast<HWND>(1);
  RECT rect{1, 2, 3, 4};
  EXPECT_EQ(envGetCurrentBoardRect(&window, &rect), &rect);
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(rect.right, 0);
  EXPECT_EQ(terminateAppEnvironment(), 0);
}

TEST(EnvironmentTest, TheRecordHoldsTheFoldersAndProfilesOfTheDataFolder) {
  frametest::AppFolder folder;
  ASSERT_EQ(initAppEnvironment(), 1);
  const std::string data = DataFolderOf(folder);
  EXPECT_EQ(std::string(envGetExePath()), data);
  EXPECT_EQ(std::string(envGetDataPath()), data + "\\Quorvin");
  EXPECT_EQ(std::string(envGetEGDBPath()), data + "\\EGDB");
  EXPECT_EQ(std::string(envGetPrivateProfile()), data + "\\fr_qv.ini");
  // Two ini files share one name: the application's lies beside the Data folder, the private one
  // inside it. Dropping the last character leaves the root ready for a backslash.
  std::string root = frametest::HfsPath(folder.Root()).GetNarrow();
  root.pop_back();  // the folder's trailing separator
  EXPECT_EQ(std::string(envGetQuorvinProfile()), root + "\\fr_qv.ini");
  const struct {
    const char* (*getter)();
    const char* folderName;
  } folders[] = {{envGetUsersPath, "Utilisateurs"},     {envGetPersonalitiesPath, "Personnalit"},
                 {envGetOpeningBooksPath, "Livres d'ouvertures"}, {envGetLayoutsPath, "Dispositions"},
                 {envGetWallpaperPath, "Papier peint"},  {envGetTutorialsPath, "Didacticiels"},
                 {envGetTobinPath, "Tobin"}};
  // Searching with rfind from position 0 is a starts-with test. "Personnalit" stops before the
  // accented letter, so that entry does not depend on how the letter is encoded. Each path is
  // copied into a string at once because a later getter may overwrite the buffer.
  for (const auto& f : folders) {
    const std::string path = f.getter();
    EXPECT_EQ(path.rfind(data + "\\Quorvin\\" + f.folderName, 0), 0u) << path;
  }
  // Two folder getters share one buffer.
  const char* users = envGetUsersPath();
  // After this call the text behind users is the layouts path as well, so a caller that needs both
  // folders must copy the first before asking for the second.
  const char* layouts = envGetLayoutsPath();
  EXPECT_EQ(users, layouts);
  // The settings block exists, zeroed.
  ASSERT_NE(envGetEnvironment()->settings, nullptr);
  // This 0 comes from the zeroed settings block; without a record the same getter answers 2.
  EXPECT_EQ(envGetNotation(), 0);
  EXPECT_GT(envGetCPUBenchMark(), 0u) << "the machine was measured";
  EXPECT_NE(envGetEnvironment()->gameList, nullptr);
  // The private profile moves to the user base, or to the user's folder.
  envSetPrivateProfilePathString(nullptr, 0);
  EXPECT_EQ(std::string(envGetPrivateProfile()), data + "\\Quorvin\\fr_qv.ini");
  EXPECT_EQ(terminateAppEnvironment(), 1);
  EXPECT_EQ(envGetEnvironment(), nullptr);
}

TEST(EnvironmentTest, AUserWithAnAccentedNameHasFoldersAndProfileFilesOnDisk) {
  frametest::AppFolder folder;
  ASSERT_EQ(initAppEnvironment(), 1);
  // The test supplies the block that currentUser points at. envSetCurrentUser copies the profile
  // into it rather than pointing at zoe, which is why the rating is checked in block.
  _USER_PROFILE block{};
  envGetEnvironment()->currentUser = &block;
  _USER_PROFILE zoe{};
  std::strcpy(zoe.name, "Zo\xE9");  // the game's 8-bit text
  zoe.rating = 1720;
  EXPECT_EQ(envSetCurrentUser(&zoe), 1);
  EXPECT_STREQ(envGetCurrentUserName(), "Zo\xE9");
  EXPECT_EQ(block.rating, 1720);
  const std::string data = DataFolderOf(folder);
  EXPECT_EQ(std::string(envGetCurrentUserPath()), data + "\\Quorvin\\Utilisateurs\\Zo\xE9");
  // The literal is split because a hex escape takes in every hex digit that follows: unsplit, the
  // "e" of "es" would become part of the escape after E9.
  EXPECT_EQ(std::string(envGetUserAdjournPath()), data + "\\Quorvin\\Utilisateurs\\Zo\xE9\\Parties ajourn\xE9" "es");
  // The user's ini, written through the private profile, lands in the
  // user's folder on disk.
  std::filesystem::create_directories(folder.Data() / "Quorvin" / "Utilisateurs" / "Zoé");
  // The second argument picks the base folder: 1 puts the file in the current user's folder, while
  // the null name with 0 used earlier gives the default ini in the Quorvin folder. The user must
  // therefore be set before this call.
  envSetPrivateProfilePathString("Zo\xE9.ini", 1);
  EXPECT_EQ(std::string(envGetPrivateProfile()), data + "\\Quorvin\\Utilisateurs\\Zo\xE9\\Zo\xE9.ini");
  ASSERT_TRUE(WritePrivateProfileStringA("settings", "notation_style", "3", envGetPrivateProfile()));
  // The file is read back under the host's spelling of the name, which shows that the single byte
  // E9 was converted on its way to disk and not passed through raw.
  EXPECT_NE(frametest::ReadFile(folder.Data() / "Quorvin" / "Utilisateurs" / "Zoé" / "Zoé.ini").find("notation_style=3"),
            std::string::npos);
  // A null user empties the name that the getter answers but leaves the rating in block at 1720,
  // so only the name tells that nobody is logged in.
  EXPECT_EQ(envSetCurrentUser(nullptr), 1);
  EXPECT_STREQ(envGetCurrentUserName(), "") << "nobody logged in";
  EXPECT_EQ(block.rating, 1720) << "the block stays";
  // block lives on this test's stack, so the record lets go of it before it is torn down.
  envGetEnvironment()->currentUser = nullptr;
  terminateAppEnvironment();
}

TEST(EnvironmentTest, SettingsWordsAndTheLayoutName) {
  frametest::AppFolder folder;
  ASSERT_EQ(initAppEnvironment(), 1);
  const struct {
    void (*set)(int);
    int (*get)();
  } words[] = {{envSetBlunderAlertStatus, envGetBlunderAlertStatus},
               {envSetBlunderAlertThreshhold, envGetBlunderAlertThreshhold},
               {envSetMentorHashTableSize, envGetMentorHashTableSize},
               {envSetMentorMaxBestLines, envGetMentorMaxBestLines},
               {envSetEnginePriority, envGetEnginePriority}};
  // The words get 11 to 15 in table order. The field checks after the loop thus show that the
  // first word kept its 11 through the four later writes and that the last one landed in
  // enginePriority.
  int value = 11;
  for (const auto& word : words) {
    word.set(value);
    EXPECT_EQ(word.get(), value);
    ++value;
  }
  // The sound fields are written straight into the block, which shows that their getters read it.
  // The chat sound is left alone and so still answers the zero it was created with.
  _GLOBAL_SETTINGS& settings = *envGetEnvironment()->settings;
  EXPECT_EQ(settings.blunderAlert, 11);
  EXPECT_EQ(settings.enginePriority, 15);
  settings.pieceSounds = 3;
  settings.speakIllegalMoves = 1;
  settings.challengeSound = 1;
  EXPECT_EQ(envGetSound_WaveType(), 3);
  EXPECT_EQ(envGetSound_UseIllegalVoice(), 1);
  EXPECT_EQ(envGetSound_UseChallengeSound(), 1);
  EXPECT_EQ(envGetSound_UseChatSound(), 0);
  EXPECT_EQ(envSetCurrentLayoutFileName("Dispositions\\mine.lay"), 1);
  EXPECT_STREQ(envGetCurrentLayoutFileName(), "Dispositions\\mine.lay");
  EXPECT_EQ(envGetCurrentLayoutFileName(), settings.layoutFileName) << "a pointer into the block";
  const std::string tooLong(400, 'x');
  // An overlong name still answers 1, so the caller is not told of the cut: of 400 characters 259
  // remain, followed by the terminator.
  EXPECT_EQ(envSetCurrentLayoutFileName(tooLong.c_str()), 1);
  EXPECT_EQ(std::strlen(envGetCurrentLayoutFileName()), 259u) << "cut to the field";
  envSetAppActive(1);
  EXPECT_EQ(envIsAppActive(), 1);
  envGetEnvironment()->changed = 1;
  EXPECT_EQ(envClearDirty(), 1);
  EXPECT_EQ(envGetEnvironment()->changed, 0);
  terminateAppEnvironment();
}

TEST(EnvironmentTest, TheCurrentRoomsBoardAndTheEndgamePath) {
  frametest::AppFolder folder;
  ASSERT_EQ(initAppEnvironment(), 1);
  // The zeroed room has no board, so the board getter must answer null and WhiteOnBottom fall back
  // to true, just as they do without any record.
  _ROOM room{};
  envGetEnvironment()->currentRoom = &room;
  EXPECT_EQ(envGetCurrentRoom(), &room);
  EXPECT_EQ(envGetCurrentBoard(), nullptr) << "a room without its board";
  EXPECT_TRUE(WhiteOnBottom());
  envSetEGDBPath("C:\\Tables");
  EXPECT_STREQ(envGetEGDBPath(), "C:\\Tables");
  // The room is a local variable too, so its pointer is withdrawn before the record goes.
  envGetEnvironment()->currentRoom = nullptr;
  terminateAppEnvironment();
}

// What the notation change tells a managed window: "message wParam lParam".
std::vector<std::string> gToldWindow;
LRESULT CALLBACK TellingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Application messages start at 0x8000, so the system's own, such as those sent while the window
  // is created, are left out. An entry holds the message and wParam in decimal: 0x8103 with 16
  // becomes "33027 16".
  if (message >= 0x8000) gToldWindow.push_back(std::to_string(message) + " " + std::to_string(wParam));
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(EnvironmentTest, ANewNotationReNotatesTheCurrentGameAndTellsTheWindows) {
  frametest::AppFolder folder;
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = &TellingProc;
  windowClass.lpszClassName = "EnvironmentTestWindow";
  ASSERT_NE(RegisterClassA(&windowClass), 0);
  HWND moveList = CreateWindowExA(0, "EnvironmentTestWindow", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
  mwInitWindowManagement();
  // Slot 6 makes this window both the move list that the game model addresses and one of the
  // managed windows that the environment tells, so one change of notation reaches it twice.
  mwWindowInfo(kMwRegister, 6, reinterpret_cast<LONG_PTR>(moveList));
  ASSERT_EQ(initAppEnvironment(), 1);
  tag_GAME* game = gameCreate(0x100, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x10, 1, 0);
  ASSERT_NE(game, nullptr);
  ASSERT_EQ(addGameToGameList(game, 1), 1);
  // Each move is looked up on the board as the previous one left it, so the order matters: d7d5 is
  // Black's reply and becomes legal only once g1f3 has been added.
  for (const char* coordinates : {"g1f3", "d7d5"}) {
    CHESSMOVE move = gametest::legalMove(game->board, game->side, coordinates);
    ASSERT_NE(gameMoveAdd(game, &move), nullptr);
  }
  char text[64] = "";
  // The list of messages is not cleared here, so the two entries expected at the end are the total
  // since the window was created.
  envSetNotation(0, 0);
  standinCalls().clear();
  EXPECT_STREQ(gameMoveNotationString(game, 1, static_cast<int>(game->notation), text), "Nf3");
  EXPECT_EQ(envSetNotation(3, 1), 0) << "the notation before";
  EXPECT_EQ(envGetNotation(), 3);
  EXPECT_EQ(game->notation, 3u);
  // The index counts half-moves from 1, so 1 is White's knight move and 2 is Black's pawn move.
  // The text that read "Nf3" in style 0 names both squares in style 3.
  EXPECT_STREQ(gameMoveNotationString(game, 1, static_cast<int>(game->notation), text), "g1-f3");
  EXPECT_STREQ(gameMoveNotationString(game, 2, static_cast<int>(game->notation), text), "d7-d5");
  // Message 0x8103, kind 16: the game model tells the move list (6), the
  // environment every managed window.
  EXPECT_EQ(gToldWindow, (std::vector<std::string>{"33027 16", "33027 16"}));
  // The environment record holds the game list, so the list is emptied while the record still
  // exists. Likewise the window goes before its class, because a class cannot be unregistered
  // while a window uses it.
  clearGameList();
  terminateAppEnvironment();
  DestroyWindow(moveList);
  mwInitWindowManagement();
  UnregisterClassA("EnvironmentTestWindow", nullptr);
}

}  // namespace
