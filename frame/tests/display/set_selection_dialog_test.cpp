// The chess-set dialog over the built sets on a real display: the trees a
// room's kind buttons fill, a set picked in the tree with a click through
// the X server's test extension switching the room's board on OK, group
// captions, the matching box, Cancel, and the dialog as the user sees it.
// The whole-set switch and its layout form on the room's real board.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WinControls.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "chess_sets.h"
#include "environment.h"
#include "on_screen_frame.h"
#include "rendered_board.h"
#include "room_move_queue.h"
#include "room_record.h"
#include "set_selection_dialog.h"
#include "window_manager.h"

namespace {

constexpr int kBoardTree = 1891, kPieceTree = 1892, k3DSets = 21740, k2DSets = 21750, kMatchBox = 5295;
constexpr int kGameRoom = 1;

// The items of a tree as "caption" lines, a set's line indented under its
// group.
std::vector<std::string> TreeLines(HWND tree, HTREEITEM item = nullptr, const std::string& indent = "") {
  std::vector<std::string> lines;
  item = item != nullptr ? item
                         : reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  for (; item != nullptr;
       item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
    char text[64] = {};
    TVITEMA record{};
    record.mask = TVIF_TEXT;
    record.hItem = item;
    record.pszText = text;
    record.cchTextMax = sizeof text;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&record));
    lines.push_back(indent + text);
    const auto child =
        reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
    if (child != nullptr) {
      const std::vector<std::string> below = TreeLines(tree, child, indent + "  ");
      lines.insert(lines.end(), below.begin(), below.end());
    }
  }
  return lines;
}

std::string Shown(const char* name) {
  const char* tag = std::strrchr(name, '>');
  return tag != nullptr ? tag + 1 : name;
}

class SetDialogTest : public frametest::OnScreenFrame {
 protected:
  void SetUp() override {
    OnScreenFrame::SetUp();
    if (IsSkipped()) return;
    rendered_ = std::make_unique<RenderedBoard>(QUORVIN_DATA_FOLDER, "Noyer (petit)", "");
    ASSERT_TRUE(rendered_->Ready()) << rendered_->Error();
    room_.id = kGameRoom;
    room_.board = &rendered_->Board();
    room_.boardSet = getBoardIndex("Noyer (petit)", 1);
    room_.pieceSet = getPreferredPieceSet(room_.boardSet);
    pAppEnv->currentRoom = &room_;
    pAppEnv->settings = &settings_;
    settings_.matchBoardsAndPieces = 1;
    Wyndle::ShowWindow(rendered_->RoomWindow(), SW_SHOW);
    PumpFor(std::chrono::milliseconds(100));
  }
  void TearDown() override {
    if (rendered_ != nullptr) {
      pAppEnv->currentRoom = nullptr;
      pAppEnv->settings = nullptr;
    }
    rendered_.reset();
    OnScreenFrame::TearDown();
  }

  // Runs the dialog for the game room; `inside` runs once it shows and
  // answers the button that ends it.
  INT_PTR Run(int* boardSet, int* pieceSet, std::function<int(HWND)> inside) {
    // The step pumps messages itself, so its timer may fire inside it: it
    // runs once.
    auto started = std::make_shared<bool>(false);
    WhileInsideTheLoop([inside, started] {
      const HWND dialog = selectSetDialog();
      if (dialog == nullptr || !Wyndle::IsWindowVisible(dialog) || *started) return false;
      *started = true;
      PostMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(inside(dialog)), 0);
      return true;
    });
    return doSelectSetDlg(kGameRoom, boardSet, pieceSet);
  }
  // Clicks the tree's item whose caption is the text, as a user does.
  void ClickItem(HWND tree, const std::string& text) {
    HTREEITEM found = nullptr;
    std::function<void(HTREEITEM)> walk = [&](HTREEITEM item) {
      for (; item != nullptr && found == nullptr;
           item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        char caption[64] = {};
        TVITEMA record{};
        record.mask = TVIF_TEXT;
        record.hItem = item;
        record.pszText = caption;
        record.cchTextMax = sizeof caption;
        SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&record));
        if (text == caption) found = item;
        walk(reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))));
      }
    };
    walk(reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)));
    ASSERT_NE(found, nullptr) << text;
    SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(found));
    PumpFor(std::chrono::milliseconds(50));
    RECT rect{};
    std::memcpy(&rect, &found, sizeof found);  // the item goes in as the rectangle's first bytes
    ASSERT_NE(SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect)), 0);
    POINT point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ClientToScreen(tree, &point);
    x_.Click(point.x, point.y);
    PumpFor(std::chrono::milliseconds(100));
  }
  static int Selected(HWND tree) {
    TVITEMA record{};
    record.mask = TVIF_PARAM;
    record.hItem = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&record));
    return static_cast<int>(record.lParam);
  }

  std::unique_ptr<RenderedBoard> rendered_;
  _ROOM room_{};
  _GLOBAL_SETTINGS settings_{};
};

// In 2D the board tree holds three groups by size, a board in each of its
// sizes, and the piece tree the piece sets whose flags equal the board's;
// without a 3D device the 3D button is disabled and 2D checked.
TEST_F(SetDialogTest, The2DTreesListTheRoomsSetsBySize) {
  std::vector<std::string> expectedBoards, expectedPieces;
  const char* captions[] = {"Grands", "Moyens", "Petits"};
  const std::uint32_t bits[] = {4, 2, 1};
  tag_BOARD board{};
  for (int group = 0; group < 3; ++group) {
    expectedBoards.push_back(captions[group]);
    for (int i = 0; getBoardData(&board, i); ++i)
      if ((board.rooms & (1u << kGameRoom)) != 0 && (board.flags >> 16 & 1) != 0 && (board.flags & bits[group]) != 0)
        expectedBoards.push_back("  " + Shown(board.name));
  }
  tag_BOARD current{};
  ASSERT_TRUE(getBoardData(&current, room_.boardSet));
  tag_PIECE_SET pieces{};
  for (int i = 0; getPieceSetData(&pieces, i); ++i)
    if ((pieces.rooms & (1u << kGameRoom)) != 0 && pieces.flags == current.flags)
      expectedPieces.push_back(Shown(pieces.name));
  ASSERT_GT(expectedBoards.size(), 3u);
  std::vector<std::string> boards, shownPieces;
  bool threeDEnabled = true, twoDChecked = false;
  int boardSet = room_.boardSet, pieceSet = room_.pieceSet;
  EXPECT_EQ(Run(&boardSet, &pieceSet,
                [&](HWND dialog) {
                  boards = TreeLines(GetDlgItem(dialog, kBoardTree));
                  shownPieces = TreeLines(GetDlgItem(dialog, kPieceTree));
                  threeDEnabled = IsWindowEnabled(GetDlgItem(dialog, k3DSets)) != 0;
                  twoDChecked = IsDlgButtonChecked(dialog, k2DSets) == BST_CHECKED;
                  return IDCANCEL;
                }),
            0);
  EXPECT_EQ(boards, expectedBoards);
  EXPECT_EQ(shownPieces, expectedPieces);
  EXPECT_FALSE(threeDEnabled);
  EXPECT_TRUE(twoDChecked);
}

// A board clicked in the tree comes back on OK with its preferred pieces,
// and the room's board switches to them; Cancel leaves the indexes.
TEST_F(SetDialogTest, ABoardPickedInTheTreeReachesTheRoomsBoard) {
  tag_BOARD wanted{};
  int wantedIndex = -1;
  for (int i = 0; getBoardData(&wanted, i); ++i) {
    if (i != room_.boardSet && (wanted.rooms & (1u << kGameRoom)) != 0 && (wanted.flags >> 16 & 1) != 0 &&
        getPreferredPieceSet(i) >= 0) {
      wantedIndex = i;
      break;
    }
  }
  ASSERT_GE(wantedIndex, 0);
  int boardSet = room_.boardSet, pieceSet = room_.pieceSet;
  EXPECT_EQ(Run(&boardSet, &pieceSet,
                [&](HWND dialog) {
                  ClickItem(GetDlgItem(dialog, kBoardTree), "Petits");
                  return IDCANCEL;
                }),
            0);
  EXPECT_EQ(boardSet, room_.boardSet) << "Cancel leaves the indexes";
  int pickedPieces = -1;
  EXPECT_EQ(Run(&boardSet, &pieceSet,
                [&](HWND dialog) {
                  ClickItem(GetDlgItem(dialog, kBoardTree), Shown(wanted.name));
                  pickedPieces = Selected(GetDlgItem(dialog, kPieceTree));
                  return IDOK;
                }),
            1);
  EXPECT_EQ(boardSet, wantedIndex);
  EXPECT_EQ(pieceSet, getPreferredPieceSet(wantedIndex)) << "the matching box picks the preferred pieces";
  EXPECT_EQ(pickedPieces, pieceSet);
  EXPECT_EQ(selectSetChangeWholeSet(&room_, boardSet, pieceSet), 1);
  EXPECT_STREQ(rendered_->Board().GetBoardSet()->name, wanted.name);
  EXPECT_EQ(room_.boardSet, wantedIndex);
  EXPECT_FALSE(roomMoveQueueHeld()) << "the queue goes on";
}

// A click on a group caption selects the group's first set.
TEST_F(SetDialogTest, AGroupCaptionSelectsItsFirstSet) {
  int boardSet = room_.boardSet, pieceSet = room_.pieceSet;
  int selected = -2;
  std::string firstOfGroup;
  Run(&boardSet, &pieceSet, [&](HWND dialog) {
    const std::vector<std::string> lines = TreeLines(GetDlgItem(dialog, kBoardTree));
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
      if (lines[i] == "Moyens") firstOfGroup = lines[i + 1];
    ClickItem(GetDlgItem(dialog, kBoardTree), "Moyens");
    selected = Selected(GetDlgItem(dialog, kBoardTree));
    return IDCANCEL;
  });
  ASSERT_GE(selected, 0) << "a set, not the group";
  tag_BOARD board{};
  ASSERT_TRUE(getBoardData(&board, selected));
  EXPECT_EQ("  " + Shown(board.name), firstOfGroup);
}

// The up arrow from a group's first set lands on the group's caption, and
// the selection goes on to the last set of the group above.
TEST_F(SetDialogTest, UpFromAGroupsFirstSetReachesTheGroupAbove) {
  int boardSet = room_.boardSet, pieceSet = room_.pieceSet;
  int selected = -2;
  std::string lastAbove;
  Run(&boardSet, &pieceSet, [&](HWND dialog) {
    const HWND tree = GetDlgItem(dialog, kBoardTree);
    const std::vector<std::string> lines = TreeLines(tree);
    std::size_t medium = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == "Moyens") medium = i;
    lastAbove = lines[medium - 1];
    ClickItem(tree, lines[medium + 1].substr(2));
    x_.Key("Up");
    PumpFor(std::chrono::milliseconds(150));
    selected = Selected(tree);
    return IDCANCEL;
  });
  ASSERT_GE(selected, 0) << "a set, not the group";
  tag_BOARD board{};
  ASSERT_TRUE(getBoardData(&board, selected));
  EXPECT_EQ("  " + Shown(board.name), lastAbove);
}

// The room's own sets change nothing.
TEST_F(SetDialogTest, TheRoomsOwnSetsChangeNothing) {
  EXPECT_EQ(selectSetChangeWholeSet(&room_, room_.boardSet, room_.pieceSet), 0);
  EXPECT_EQ(selectSetChangeWholeSet(nullptr, 0, 0), 0);
  EXPECT_EQ(selectSetChangeWholeSetFromLayout(nullptr, "x"), 0);
  EXPECT_EQ(selectSetChangeWholeSetFromLayout(&room_, nullptr), 0);
}

TEST_F(SetDialogTest, TheDialogLooksAsDesigned) {
  int boardSet = room_.boardSet, pieceSet = room_.pieceSet;
  Run(&boardSet, &pieceSet, [this](HWND dialog) {
    ExpectMatchesGolden(dialog, "set_selection");
    return IDCANCEL;
  });
}

}  // namespace
