// A room's board switched to other sets, directly and from a layout file,
// over a renderer that records what reaches it: the board hidden and the
// engines' queue held while the sets load, the event sounds rewritten for
// the new pieces' sound set, and the size, angle, rotation and offset a
// layout keeps reaching the board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WinFiles.h"
#include "WinKernel.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "board_scene.h"
#include "layout_files.h"
#include "recording_display_board.h"
#include "room_move_queue.h"
#include "set_selection_dialog.h"

namespace {

using boardtest::RecordingDisplayBoard;

// What the board window and the queue were while a set loaded.
struct Loading {
  bool held;
  bool visible;
};
std::vector<Loading> gLoads;

// The recording renderer that also notes the state around each load and
// logs the view calls a layout makes.
class WatchingDisplayBoard : public RecordingDisplayBoard {
 public:
  using RecordingDisplayBoard::RecordingDisplayBoard;
  static DisplayBoard* Make(ChessBoard* board) { return new WatchingDisplayBoard(board); }
  int LoadBoardSet(tag_BOARD* set) override {
    Note();
    return RecordingDisplayBoard::LoadBoardSet(set);
  }
  void LoadPieceSet(tag_PIECE_SET* set) override {
    Note();
    RecordingDisplayBoard::LoadPieceSet(set);
  }
  void SetBoardSize(int size) override { Log("SetBoardSize " + std::to_string(size)); }
  void SetBoardAngle(int angle) override { Log("SetBoardAngle " + std::to_string(angle)); }
  void SetBoardRotation(int rotation) override { Log("SetBoardRotation " + std::to_string(rotation)); }

 private:
  void Note() {
    gLoads.push_back(Loading{roomMoveQueueHeld(), Wyndle::IsWindowVisible(Board()->GetBoardWindow()) != 0});
  }
};

// The bytes of a file of the scratch folder, empty when it cannot be read.
std::string FileBytes(const char* path) {
  HANDLE file = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes(Wyndle::GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  if (!bytes.empty() && !ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) read = 0;
  CloseHandle(file);
  bytes.resize(read);
  return bytes;
}

class SetSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scene_.SetsLoaded());
    // The event sounds go to "Sounds" of the data folder (the scratch one).
    pAppEnv->dataFolder = dataFolder_;
    CreateDirectoryA(".\\Sounds", nullptr);
    staunton_ = getPieceIndex("Staunton (petit)", setclass::k2D);
    figurines_ = getPieceIndex("Figurines (petit)", setclass::k2D);
    walnut_ = getBoardIndex("Noyer (petit)", setclass::k2D);
    slate_ = getBoardIndex("Ardoise (petit)", setclass::k2D);
    ASSERT_GE(staunton_, 0);
    ASSERT_GE(figurines_, 0);
    ASSERT_GE(walnut_, 0);
    ASSERT_GE(slate_, 0);
    Room().boardSet = -1;
    Room().pieceSet = -1;
    ASSERT_EQ(selectSetChangeWholeSet(&Room(), walnut_, staunton_), 1);
    gLoads.clear();
    RecordingDisplayBoard::Calls().clear();
  }
  void TearDown() override {
    unloadPieceSetSoundSet();
    roomMoveQueueHold(0);
  }
  _ROOM& Room() { return scene_.Room(); }

  char dataFolder_[2] = ".";
  boardtest::BoardScene scene_{&WatchingDisplayBoard::Make, 40, 40};
  int staunton_ = -1, figurines_ = -1, walnut_ = -1, slate_ = -1;
};

TEST_F(SetSwitchTest, TheRoomsOwnSetsTouchNothing) {
  EXPECT_EQ(selectSetChangeWholeSet(&Room(), walnut_, staunton_), 0);
  EXPECT_TRUE(RecordingDisplayBoard::Calls().empty());
  EXPECT_TRUE(gLoads.empty());
}

// Other sets load while the board is hidden and the queue held; the board
// shows again and the queue goes on, unless a dialog held it before.
TEST_F(SetSwitchTest, SetsLoadWhileTheBoardIsHiddenAndTheQueueHeld) {
  for (bool heldBefore : {false, true}) {
    SCOPED_TRACE(heldBefore);
    gLoads.clear();
    roomMoveQueueHold(heldBefore ? 1 : 0);
    const bool toSlate = Room().boardSet == walnut_;
    ASSERT_EQ(selectSetChangeWholeSet(&Room(), toSlate ? slate_ : walnut_, toSlate ? figurines_ : staunton_), 1);
    ASSERT_EQ(gLoads.size(), 2u) << "the board set and the piece set";
    for (const Loading& load : gLoads) {
      EXPECT_TRUE(load.held);
      EXPECT_FALSE(load.visible);
    }
    EXPECT_TRUE(Wyndle::IsWindowVisible(scene_.Board().GetBoardWindow()));
    EXPECT_EQ(roomMoveQueueHeld(), heldBefore);
  }
  // Only the piece set changes: only it loads.
  gLoads.clear();
  ASSERT_EQ(Room().pieceSet, staunton_);
  ASSERT_EQ(selectSetChangeWholeSet(&Room(), Room().boardSet, figurines_), 1);
  EXPECT_EQ(RecordingDisplayBoard::Count("LoadBoardSet"), 2);
  EXPECT_EQ(gLoads.size(), 1u);
}

// The event sounds are those of the new pieces' sound set, and the first
// set's again after switching back.
TEST_F(SetSwitchTest, TheEventSoundsFollowThePieces) {
  const std::string classic = FileBytes(".\\Sounds\\wmove.wav");
  ASSERT_FALSE(classic.empty()) << "the first pieces' sounds are written";
  tag_PIECE_SET pieces{};
  ASSERT_TRUE(getPieceSetData(&pieces, figurines_));
  ASSERT_STRNE(pieces.soundSet, "Classique");
  ASSERT_EQ(selectSetChangeWholeSet(&Room(), slate_, figurines_), 1);
  const std::string wood = FileBytes(".\\Sounds\\wmove.wav");
  EXPECT_FALSE(wood.empty());
  EXPECT_NE(wood, classic) << "the new sound set's move";
  ASSERT_EQ(selectSetChangeWholeSet(&Room(), walnut_, staunton_), 1);
  EXPECT_EQ(FileBytes(".\\Sounds\\wmove.wav"), classic);
}

// A layout file's sets, size, angle, rotation and offset reach the board,
// then every setting is said to have changed.
TEST_F(SetSwitchTest, ALayoutsViewReachesTheBoard) {
  const char* layout = ".\\switch_layout.ini";
  layoutSaveChessSetProfile(layout, Room().id, slate_, figurines_);
  layoutSaveBoard3DProfile(layout, Room().id, 720, 1250, 310);
  layoutSaveBoardOffsetProfile(layout, Room().id, POINT{40, 26});
  int size = 0, angle = 0, rotation = 0;
  layoutLoadBoard3DProfile(layout, Room().id, &size, &angle, &rotation);
  ASSERT_EQ(size, 720) << "the layout file is written";
  EXPECT_EQ(selectSetChangeWholeSetFromLayout(&Room(), layout), 1);
  EXPECT_EQ(Room().boardSet, slate_);
  EXPECT_EQ(Room().pieceSet, figurines_);
  std::vector<std::string> view;
  for (const std::string& call : RecordingDisplayBoard::Calls())
    if (call.rfind("SetBoard", 0) == 0 || call.rfind("SettingsChanged", 0) == 0) view.push_back(call);
  ASSERT_GE(view.size(), 5u);
  const std::vector<std::string> last(view.end() - 5, view.end());
  EXPECT_EQ(last, (std::vector<std::string>{"SetBoardSize 720", "SetBoardAngle 1250", "SetBoardRotation 310",
                                            "SetBoardPos 40 26", "SettingsChanged 16777215"}));
  DeleteFileA(layout);
}

}  // namespace
