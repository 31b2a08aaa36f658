// The room framework: the records (made, reset, destroyed with the
// is-current flag), the room switch as call sequences over recording enter
// and leave functions (the same room, a refusing leave, the board window or
// database frame under id 4, 0x8103 to the tool windows), the room window
// procedure as a message table, and the wallpaper's one owner per image.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "AGL.h"
#include "Displays.h"
#include "QuickDraw.h"
#include "WinClasses.h"
#include "WinDeviceContexts.h"
#include "WinKernel.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "chess_board.h"
#include "dib.h"
#include "environment.h"
#include "frame_test_support.h"
#include "game_list.h"
#include "game_room.h"
#include "game_text_test_support.h"
#include "user_profile.h"
#include "user_profiles.h"
#include "game_record.h"
#include "layout_files.h"
#include "main_loop.h"
#include "room_move_queue.h"
#include "room_standins.h"
#include "rooms.h"
#include "win32_helpers.h"
#include "window_manager.h"

namespace {

// This is the value of WM_SYSCHAR, and it serves below both as a message to send and as the upper
// end of a PeekMessageA range that starts at WM_SYSKEYDOWN.
constexpr UINT kSysChar = 0x0106;

// What the recording windows received, "<name> <message hex> <wParam>".
std::vector<std::string> gReceived;
// Pairs of room id and is-current flag, in the order in which RecordDestroy was called. Like
// gReceived it outlives a single test, so SetUp empties both.
std::vector<std::pair<int, int>> gDestroyed;

// Window procedure of each window of the class "RoomFrameworkTest". The window's title serves as
// its name in the log, so a test tells the windows apart by the titles it gave them. The key,
// character, wheel and game-change messages are logged and not passed on; the rest goes to
// DefWindowProcA.
LRESULT CALLBACK Recording(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_CHAR || message == WM_MOUSEWHEEL || message == kGameChangedToWindowsMessage) {
    char text[64];
    GetWindowTextA(window, text, sizeof text);
    char line[128];
    // The message is written in hexadecimal and wParam in decimal: WM_KEYDOWN with 0x41 sent to
    // the window titled "board" becomes "board 100 65".
    std::snprintf(line, sizeof line, "%s %x %d", text, message, static_cast<int>(wParam));
    gReceived.push_back(line);
    // A result that default handling would not give: a sender that gets 77 back knows its message
    // reached a recording window and that the answer was handed through.
    return 77;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Put into a room's destroyHandler to log which room was destroyed and with which flag.
int RecordDestroy(_ROOM* room, int isCurrent) {
  gDestroyed.emplace_back(room->id, isCurrent);
  return 1;
}

// The stand-in calls of the switch itself: the calls of other parts that
// only look on (window-manager records, message boxes) are left out.
std::vector<std::string> SwitchCalls() {
  // These are substrings, matched with regard to case, so "select" finds "selectDatabaseRoom 5"
  // while "Select" is needed for "kidsRoomSelect 2".
  static const char* kSteps[] = {"unselect", "Unselect",
                                 "select", "Select", "setUpRoom", "setRoomSpecificMenu",
                                 "curSetCursor",
                                 "selectSetChange"};
  std::vector<std::string> calls;
  for (const std::string& call : standinCalls()) {
    for (const char* step : kSteps) {
      if (call.find(step) != std::string::npos) {
        calls.push_back(call);
        // One call can contain several of the steps: "kidsRoomUnselect" matches "Unselect" and
        // also "select". Stopping at the first match keeps it in the list once.
        break;
      }
    }
  }
  return calls;
}

class RoomFrameworkTest : public testing::Test {
 protected:
  void SetUp() override {
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 1024)}});
    ASSERT_EQ(initAppEnvironment(), 1);
    mwInitWindowManagement();
    WNDCLASSA record{};
    record.lpfnWndProc = &Recording;
    record.lpszClassName = "RoomFrameworkTest";
    RegisterClassA(&record);
    hWndApp = CreateWindowExA(0, "RoomFrameworkTest", "app", WS_OVERLAPPED | WS_CAPTION, 0, 0, 800, 600, nullptr, nullptr,
                              nullptr, nullptr);
    // Windows are looked up by id in the window manager, so the application window has to be
    // registered before the room code can find it there.
    mwWindowInfo(kMwRegister, kMwApplication, reinterpret_cast<LONG_PTR>(hWndApp));
    ASSERT_TRUE(registerRoomWindow());
    ASSERT_EQ(initRoomData(), 1);
    room_ = createRoomWindow();
    ASSERT_NE(room_, nullptr);
    // A plain recording window, not the window of a ChessBoard. It receives board messages only in
    // a test that puts it under kMwBoard.
    board_ = CreateWindowExA(0, "RoomFrameworkTest", "board", WS_CHILD, 0, 0, 100, 100, room_, nullptr, nullptr,
                             nullptr);
    gReceived.clear();
    gDestroyed.clear();
  }
  void TearDown() override {
    // The handlers are taken off first so that the clean-up does not log into gDestroyed. The null
    // check is for the test that has already destroyed the room records itself.
    for (_ROOM* room : pAppEnv->rooms) {
      if (room != nullptr) room->destroyHandler = nullptr;
    }
    destroyAllRoomData();
    // Windows go before their classes, because a window class cannot be unregistered while a
    // window of it exists. The child board_ is destroyed along with room_.
    DestroyWindow(room_);
    unregisterRoomWindow();
    DestroyWindow(hWndApp);
    hWndApp = nullptr;
    hAccelerator = nullptr;
    clearGameList();
    roomMoveQueueFlush(nullptr);
    terminateAppEnvironment();
    UnregisterClassA("RoomFrameworkTest", nullptr);
  }
  // A room with a board (without sets: no renderer); a room that made its
  // own keeps it.
  void GiveBoard(int id) {
    if (roomGetRoom(id)->board == nullptr) roomGetRoom(id)->board = new ChessBoard(id);
  }
  // The room must have a board already, from GiveBoard or from its own set-up; there is no null
  // check here.
  HWND BoardWindowOf(int id) { return roomGetRoom(id)->board->GetBoardWindow(); }
  // Makes a game without named players and files it under the room in the game list, where the
  // room switch finds it. The tests leave it in the list, which TearDown clears.
  tag_GAME* NewGameIn(int room) {
    tag_GAME* game = gameCreate(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x10, 1, 0);
    addGameToGameList(game, static_cast<std::uint32_t>(room));
    return game;
  }

  frametest::AppFolder folder_;
  HWND room_ = nullptr;
  HWND board_ = nullptr;
};

TEST_F(RoomFrameworkTest, RecordsAreMadeResetAndDestroyedWithTheCurrentFlag) {
  // Room 0 is the current record as soon as the data is made, although roomGetMode still reports
  // kNoRoom until the first switch.
  EXPECT_EQ(envGetCurrentRoom(), roomGetRoom(0));
  for (int id = 0; id < kRoomCount; ++id) {
    const _ROOM* room = roomGetRoom(id);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->id, id);
    EXPECT_EQ(room->gradientTop, 0x00FFFFFFu);
    EXPECT_EQ(room->gradientBottom, 0u);
    EXPECT_EQ(room->initialised, 0);
  }
  for (int id : {-1, 8, 9999}) {
    EXPECT_EQ(roomGetRoom(id), nullptr) << id;
    EXPECT_EQ(roomGetData(id), nullptr) << id;
  }
  EXPECT_EQ(roomGetMode(), kNoRoom) << "before the first switch";
  // The first entry sets a room up; after a reset the next entry does it
  // again; the current room is never reset.
  selectRoom(1);
  selectRoom(0);
  resetRoomData(0);
  // An id without a room must be passed over quietly, just as the current room 0 is in the line
  // before.
  resetRoomData(42);
  EXPECT_EQ(envGetCurrentRoom(), roomGetRoom(0));
  _ROOM* before = roomGetRoom(1);
  before->destroyHandler = &RecordDestroy;
  resetRoomData(1);
  // Room 0 is the current one at this point, so room 1 is destroyed with the flag 0.
  EXPECT_EQ(gDestroyed, (std::vector<std::pair<int, int>>{{1, 0}}));
  // The record is fetched again instead of read through the earlier pointer, since a reset may
  // replace it.
  EXPECT_EQ(roomGetRoom(1)->initialised, 0);
  standinsReset();
  selectRoom(1);
  EXPECT_EQ(roomGetRoom(1)->initialised, 1) << "set up again";
  // Shut-down tells each room whether it is the current one.
  gDestroyed.clear();
  for (int id = 0; id < kRoomCount; ++id) roomGetRoom(id)->destroyHandler = &RecordDestroy;
  destroyAllRoomData();
  std::vector<std::pair<int, int>> expected;
  // Room 1 was selected last, so the expected list is (0, 0), (1, 1), (2, 0) and so on in the
  // order of the ids.
  for (int id = 0; id < kRoomCount; ++id) expected.emplace_back(id, id == 1 ? 1 : 0);
  EXPECT_EQ(gDestroyed, expected);
  EXPECT_EQ(envGetCurrentRoom(), nullptr);
  EXPECT_EQ(roomGetRoom(1), nullptr);
}

TEST_F(RoomFrameworkTest, TheSwitchRunsItsStepsInOrder) {
  struct Case {
    int from, to;
    bool board, game, shortcut;
    std::vector<std::string> calls;
  };
  // The cases build on each other: 2, then 3, then 5, each entered for the first time, which is
  // why each list ends with setUpRoom. The first case has no room to leave and so no leave call.
  const std::vector<Case> cases = {
      {kNoRoom, 2, false, false, false,
       {"kidsRoomSelect 2", "setUpRoom 2"}},
      {2, 3, true, true, true,
       // The layout shown (step 12) resizes the room window, which applies
       // the wallpaper before step 13 does.
       {"kidsRoomUnselect", "classRoomSelect 3",
        "setUpRoom 3"}},
      {3, 5, false, false, false,
       {"classRoomUnselect", "selectDatabaseRoom 5",
        "setUpRoom 5"}},
  };
  for (const Case& c : cases) {
    // Needed only when a case does not start where the one before it ended; with the present table
    // the program is already in the right room.
    if (c.from != kNoRoom && roomGetMode() != c.from) selectRoom(c.from);
    _ROOM* room = roomGetRoom(c.to);
    if (c.board) GiveBoard(c.to);
    if (c.game) NewGameIn(c.to);
    if (c.shortcut) room->shortcutWord = 0x10075;
    // The calls made while preparing the case are dropped, so that only those of the switch under
    // test are compared.
    standinsReset();
    EXPECT_EQ(selectRoom(c.to), c.to);
    EXPECT_EQ(SwitchCalls(), c.calls) << c.from << " -> " << c.to;
    EXPECT_EQ(roomGetMode(), c.to);
    EXPECT_EQ(envGetCurrentRoom(), room);
    EXPECT_EQ(mwGetCurrentLayout(), c.to);
    EXPECT_EQ(gMacHideFloaters, 0);
    if (c.board) {
      EXPECT_EQ(room->board->GetPieceOnSquare(0x74), 0x10) << "the board shows the room's game";
      // The window's own style bit is read, because IsWindowVisible also depends on the parents
      // being visible.
      EXPECT_NE(GetWindowLongA(room->board->GetBoardWindow(), GWL_STYLE) & WS_VISIBLE, 0) << "shown";
      EXPECT_EQ(mwGetWindow(kMwBoard), room->board->GetBoardWindow());
    }
  }
}

TEST_F(RoomFrameworkTest, TheSameRoomAndARefusingLeaveChangeNothing) {
  // A made-up handle that is only compared, never used as a real accelerator table.
  const HACCEL kidsKeys = reinterpret_cast<HACCEL>(0x71);
  roomGetRoom(2)->accelerators = kidsKeys;
  EXPECT_EQ(selectRoom(2), 2);
  EXPECT_EQ(hAccelerator, kidsKeys);
  standinsReset();
  EXPECT_EQ(selectRoom(2), 2);
  EXPECT_TRUE(standinCalls().empty()) << "the room shown: nothing runs";
  EXPECT_EQ(selectRoom(42), 2) << "no such room";
  // The leave function of room 2 now refuses. Room 1 gets different accelerators so that a switch
  // broken off too late would show in hAccelerator.
  standinRefuse("kidsRoomUnselect");
  roomGetRoom(1)->accelerators = reinterpret_cast<HACCEL>(0x72);
  EXPECT_EQ(selectRoom(1), 2);
  // The refusal comes before anything is entered: no select and no setUpRoom call follows, and the
  // mode, the current record, the layout and the keys checked below stay those of room 2.
  EXPECT_EQ(SwitchCalls(), (std::vector<std::string>{"kidsRoomUnselect"}));
  EXPECT_EQ(roomGetMode(), 2);
  EXPECT_EQ(envGetCurrentRoom(), roomGetRoom(2));
  EXPECT_EQ(mwGetCurrentLayout(), 2);
  EXPECT_EQ(hAccelerator, kidsKeys);
  EXPECT_EQ(roomGetRoom(1)->initialised, 0);
}

// Goes through rooms 0, 1, 5 and 2 and looks at id 4 after each: two rooms with boards, the
// database room with its frame, and a room that has neither.
TEST_F(RoomFrameworkTest, IdFourIsTheBoardWindowOrTheDatabaseFrame) {
  HWND database = CreateWindowExA(0, "RoomFrameworkTest", "database", WS_CHILD, 0, 0, 10, 10, room_, nullptr,
                                  nullptr, nullptr);
  standinDatabaseFrame(database);
  GiveBoard(1);
  GiveBoard(0);
  selectRoom(0);
  EXPECT_EQ(mwGetWindow(kMwBoard), BoardWindowOf(0));
  EXPECT_FALSE(Wyndle::IsWindowVisible(BoardWindowOf(0))) << "the lobby's board is not shown";
  selectRoom(1);
  EXPECT_EQ(mwGetWindow(kMwBoard), BoardWindowOf(1));
  selectRoom(5);
  EXPECT_EQ(mwGetWindow(kMwBoard), database);
  selectRoom(2);
  EXPECT_EQ(mwGetWindow(kMwBoard), database) << "a room without a board leaves id 4 alone";
}

TEST_F(RoomFrameworkTest, TheGameChangeGoesToIdsFourAndUp) {
  HWND tool = CreateWindowExA(0, "RoomFrameworkTest", "notation", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                              nullptr);
  // Stands for a tool window under an id above the board's, so it belongs to those that are told
  // of a game change.
  mwWindowInfo(kMwRegister, 6, reinterpret_cast<LONG_PTR>(tool));
  tag_GAME* game = NewGameIn(1);
  selectRoom(1);
  MSG msg{};
  // The message is posted, not sent, so it waits in the queue and is fetched from there. Both ends
  // of the filter are the same message, which keeps other messages out.
  ASSERT_TRUE(PeekMessageA(&msg, tool, kGameChangedToWindowsMessage, kGameChangedToWindowsMessage, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 0u);
  EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(game));
  EXPECT_FALSE(PeekMessageA(&msg, room_, kGameChangedToWindowsMessage, kGameChangedToWindowsMessage, PM_REMOVE))
      << "the room window (id 1) is not told";
  // The id is given up before the window is destroyed, so that the window manager does not keep a
  // dead handle for the switches and clean-up that follow.
  mwWindowInfo(kMwUnregister, 6, 0);
  DestroyWindow(tool);
}

TEST_F(RoomFrameworkTest, TheRoomWindowAnswersItsMessages) {
  selectRoom(1);
  GiveBoard(1);
  // The recording window takes the place of the real board window, which makes visible what the
  // room window passes on.
  mwWindowInfo(kMwReplace, kMwBoard, reinterpret_cast<LONG_PTR>(board_));
  struct Case {
    UINT message;
    WPARAM wParam;
    LRESULT result;
    const char* received;  // what the board window received, if anything
  };
  // The first three messages are forwarded and bring back the board window's 77. The last two give
  // 0 and must leave the board window's log empty.
  const Case cases[] = {
      {WM_KEYDOWN, 0x41, 77, "board 100 65"},
      {WM_CHAR, 'a', 77, "board 102 97"},
      {WM_MOUSEWHEEL, 120, 77, "board 20a 120"},
      {WM_SYSKEYDOWN, 0x12, 0, nullptr},
      {0x8888, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    gReceived.clear();
    EXPECT_EQ(SendMessageA(room_, c.message, c.wParam, 0), c.result) << std::hex << c.message;
    EXPECT_EQ(gReceived, c.received != nullptr ? std::vector<std::string>{c.received} : std::vector<std::string>{})
        << std::hex << c.message;
  }
  // System keys go to the application window by the queue.
  SendMessageA(room_, kSysChar, 'x', 0);
  MSG msg{};
  // Two messages are waiting: the WM_SYSKEYDOWN from the table above is still in the queue, ahead
  // of the character just sent. They are fetched in that order.
  ASSERT_TRUE(PeekMessageA(&msg, hWndApp, WM_SYSKEYDOWN, kSysChar, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_SYSKEYDOWN));
  ASSERT_TRUE(PeekMessageA(&msg, hWndApp, WM_SYSKEYDOWN, kSysChar, PM_REMOVE));
  EXPECT_EQ(msg.message, kSysChar);
  // Without a board window keys go nowhere.
  mwWindowInfo(kMwUnregister, kMwBoard, 0);
  // The result is 0 and not 77, because no recording window is left under the board's id.
  EXPECT_EQ(SendMessageA(room_, WM_KEYDOWN, 0x41, 0), 0);
  // Close hides the room window.
  Wyndle::ShowWindow(hWndApp, SW_SHOW);
  mwWindowInfo(kMwShow, kMwRoom, kMwShowShow);
  EXPECT_TRUE(Wyndle::IsWindowVisible(room_));
  EXPECT_EQ(SendMessageA(room_, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
  EXPECT_FALSE(Wyndle::IsWindowVisible(room_));
  // The rooms' own messages.
  standinsReset();
  // The script step is sent twice, first in room 1 and then in room 6, and only the second may
  // reach the handler.
  SendMessageA(room_, kMultiplayerBlockMessage, 5, 0);
  SendMessageA(room_, kTournamentScriptStepMessage, 0, 0);
  selectRoom(6);
  SendMessageA(room_, kTournamentScriptStepMessage, 0, 0);
  const auto& calls = standinCalls();
  // Single calls are counted instead of comparing the whole list, because the switch to room 6
  // records calls of its own.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "internetRoomReceiveMsg 5"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "tournamentScriptHandler"), 1) << "only in the tournament room";
}

TEST_F(RoomFrameworkTest, TheApplicationResizeSizesTheRoomWindow) {
  selectRoom(1);
  RECT client{0, 0, 640, 400};
  // The new client area travels as a pointer in lParam. SendMessageA returns only after the
  // message is handled, so a local RECT is enough.
  SendMessageA(room_, kAppResizedMessage, 0, reinterpret_cast<LPARAM>(&client));
  RECT rect{};
  GetClientRect(room_, &rect);
  EXPECT_EQ(rect.right, 640);
  EXPECT_EQ(rect.bottom, 400);
  RECT stored{};
  // The window manager keeps a rectangle of its own for each window, which must follow the real
  // size.
  mwWindowInfo(kMwGetRect, kMwRoom, reinterpret_cast<LONG_PTR>(&stored));
  EXPECT_EQ(stored.right, 640);
  EXPECT_EQ(stored.bottom, 400);
}

TEST_F(RoomFrameworkTest, TheLobbyPaintsItsWallpaperUnlessItIsEmpty) {
  selectRoom(0);
  BITMAPINFOHEADER* empty = dibCreateWithColors(0, 0, 16);
  ASSERT_NE(empty, nullptr);
  // Slot 3 of the room window holds the wallpaper image. setWindowLong hands back the image that
  // was there, and whoever replaces it has to delete it.
  dibDelete(reinterpret_cast<BITMAPINFOHEADER*>(setWindowLong(room_, 3, reinterpret_cast<LONG_PTR>(empty))));
  HDC dc = GetDC(room_);
  // An image of 0 by 0 has nothing to paint, so the room window answers 0, meaning the background
  // was not erased.
  EXPECT_EQ(SendMessageA(room_, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 0);
  BITMAPINFOHEADER* image = dibCreateWithColors(4, 4, 16);
  setWindowLong(room_, 3, reinterpret_cast<LONG_PTR>(image));
  // Deleted only after the new image has taken its place, so the window never refers to a freed
  // one. The new image stays with the window.
  dibDelete(empty);
  EXPECT_EQ(SendMessageA(room_, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
  ReleaseDC(room_, dc);
}

// Switching a room with a board between a gradient and a bitmap wallpaper,
// and through the lobby, frees every image once (the sanitizer run watches).
TEST_F(RoomFrameworkTest, EveryWallpaperImageHasOneOwner) {
  GiveBoard(1);
  RECT client{0, 0, 320, 200};
  // The second round starts with the images the first one left behind, so replacing them is
  // covered as well as making them.
  for (int round = 0; round < 2; ++round) {
    selectRoom(1);
    SendMessageA(room_, kAppResizedMessage, 0, reinterpret_cast<LPARAM>(&client));
    _ROOM* room = roomGetRoom(1);
    room->wallpaperIsBitmap = 0;
    EXPECT_EQ(roomApplyWallpaper(room, 0), 1);
    ASSERT_NE(room->boardWallpaper, nullptr);
    // The gradient is made to the size of the room window, which the resize message above set to
    // 320 wide.
    EXPECT_EQ(room->boardWallpaper->biWidth, 320);
    room->wallpaperIsBitmap = 1;
    EXPECT_EQ(roomApplyWallpaper(room, 1), 1);
    selectRoom(0);
    SendMessageA(room_, kAppResizedMessage, 0, reinterpret_cast<LPARAM>(&client));
    EXPECT_EQ(roomApplyWallpaper(roomGetRoom(0), 0), 1);
    EXPECT_NE(getWindowLong(room_, 3), 0) << "the lobby's image is the window's";
  }
  EXPECT_EQ(roomApplyWallpaper(nullptr, 0), 0);
}

// A switch to a room whose board is not a 3D board takes the drawable off
// the current OpenGL context, so that a 3D view left behind draws nowhere;
// the context itself stays current.
TEST_F(RoomFrameworkTest, ASwitchDetachesALeftoverDrawableFromTheOpenGLContext) {
  GLint major = 0;
  aglGetVersion(&major, nullptr);
  // The version stays 0 where no OpenGL is available, and the test is then skipped instead of
  // failing.
  if (major == 0) GTEST_SKIP() << "this machine has no OpenGL";
  const GLint attributes[] = {AGL_RGBA, AGL_NONE};
  AGLPixelFormat format = aglChoosePixelFormat(nullptr, 0, attributes);
  ASSERT_NE(format, nullptr);
  AGLContext context = aglCreateContext(format, nullptr);
  // The context does not need the pixel format once it has been created, so the format is released
  // at once.
  aglDestroyPixelFormat(format);
  ASSERT_NE(context, nullptr);
  // A QuickDraw Rect is given as top, left, bottom, right, so this is 4 by 4 pixels.
  const Rect bounds{0, 0, 4, 4};
  GWorldPtr world = nullptr;
  ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
  ASSERT_TRUE(aglSetDrawable(context, world));
  ASSERT_TRUE(aglSetCurrentContext(context));
  GiveBoard(1);
  EXPECT_EQ(selectRoom(1), 1);
  EXPECT_EQ(aglGetDrawable(context), nullptr) << "a 2D board: the drawable is detached";
  EXPECT_EQ(aglGetCurrentContext(), context);
  // The context is made non-current before it is destroyed, and the offscreen world it once drew
  // into is disposed of last.
  aglSetCurrentContext(nullptr);
  aglDestroyContext(context);
  DisposeGWorld(world);
}

TEST_F(RoomFrameworkTest, TheBoardIsSetUpFromTheLayout) {
  // Its constructor provides the sets for this test, so the object must stay alive until the last
  // check although it is not named again.
  const frametest::BuiltSets sets(folder_);
  _ROOM* room = roomGetRoom(2);
  // Marks the room's sets as due for loading; roomInitBoard does the work and clears the mark, as
  // checked two lines on. No board is given beforehand, so the one found afterwards was made by
  // roomInitBoard.
  room->setChanged = 1;
  roomInitBoard(room);
  EXPECT_EQ(room->setChanged, 0);
  ASSERT_NE(room->board, nullptr);
  EXPECT_EQ(room->board->GetRoomNum(), 2);
  EXPECT_EQ(GetParent(room->board->GetBoardWindow()), room_) << "a child of the room window";
  EXPECT_EQ(room->board->GetSettings()->turnLights, 1) << "the board settings were loaded";
  EXPECT_EQ(room->board->GetSettings()->teachMode, 5261);
  EXPECT_EQ(room->boardSet, getBoardIndex(kLayoutDefaultBoardSet, kLayoutDefaultSetClass));
  EXPECT_EQ(room->pieceSet, getPieceIndex(kLayoutDefaultPieceSet, kLayoutDefaultSetClass));
  // The board's data is looked up independently by the index the room stored, and its name is
  // compared with that of the set the board really holds.
  tag_BOARD expected{};
  ASSERT_EQ(getBoardData(&expected, room->boardSet), 1);
  EXPECT_STREQ(room->board->GetBoardSet()->name, expected.name) << "the layout's sets were loaded";
}

// The game room's game is replaced by copies of templates: engines and
// remote players become people, a nameless player takes the user's name,
// a player without time gets no clock; a position set up with the side to
// move mated ends the new game at once.
TEST_F(RoomFrameworkTest, GameRoomTemplatesAndSetUpPositions) {
  // User data is made only when no user is current, and the flag tells the end of the test whether
  // to destroy it again.
  const bool madeUserData = envGetCurrentUser() == nullptr;
  if (madeUserData) initUserData();
  _USER_PROFILE user{};
  std::snprintf(user.name, sizeof user.name, "Zoe");
  envSetCurrentUser(&user);
  // Both start zeroed, so white has no name and no time. Being remote, white is expected to come
  // out as a person named Zoe with clock type 7, while Bob keeps clock type 3.
  tag_PLAYER white{}, black{};
  white.type = kPlayerRemote;
  black.type = kPlayerHuman;
  std::snprintf(black.name, sizeof black.name, "Bob");
  black.clockType = 3;
  black.clockTime = 60000;
  tag_GAME* templateGame = gameCreate(0x20, nullptr, &white, &black, nullptr, nullptr, nullptr, 0x10, 1, 0);
  ASSERT_NE(templateGame, nullptr);
  tag_GAME* made = practiceGameChange(templateGame);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(getGameInRoom(roomid::kGame), made);
  EXPECT_EQ(made->white.type, kPlayerHuman);
  EXPECT_STREQ(made->white.name, "Zoe");
  EXPECT_EQ(made->white.clockType, 7u) << "no time: no clock";
  EXPECT_STREQ(made->black.name, "Bob");
  EXPECT_EQ(made->black.clockType, 3u);
  EXPECT_EQ(made->flags, 0x100u) << "the room's own flags, not the template's";
  // The room plays a copy, so the template still belongs to the test and is destroyed here, while
  // the copy stays in the room.
  gameDestroy(templateGame);
  // Fool's mate set up with white to move: the new game is over at once.
  made->flags |= 0x800 | 0x1000 | 0x8000 | 0x20000;  // no game-over boxes here
  // Used only as a way to get a position: its board is copied out and given to the room, which
  // makes a game of its own from it.
  tag_GAME* mated = gametext::gameFromFen("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
  ASSERT_NE(mated, nullptr);
  Board88Type board = mated->board;
  practiceGameNewFromBoardCompletion(1, board.cell, 0x10);
  tag_GAME* setUp = getGameInRoom(roomid::kGame);
  ASSERT_NE(setUp, nullptr);
  EXPECT_NE(setUp, made);
  EXPECT_NE(setUp->result, 0) << "mate ends the game";
  gameDestroy(mated);
  if (madeUserData) {
    destroyUserData();
  } else {
    envSetCurrentUser(nullptr);
  }
}

}  // namespace
