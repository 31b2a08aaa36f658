// The chess-set dialog over the built sets on a real display: the trees a
// room's kind buttons fill, a set picked in the tree with a click through
// the X server's test extension switching the room's board on OK, group
// captions, the matching box, Cancel, and the dialog as the user sees it.
// The whole-set switch and its layout form on the room's real board.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Display3D.h"
#include "WinControls.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "bmp_file_writer.h"
#include "chess_sets.h"
#include "display_suites.h"
#include "environment.h"
#include "on_screen_frame.h"
#include "rendered_board.h"
#include "room_move_queue.h"
#include "room_record.h"
#include "set_selection_dialog.h"
#include "window_manager.h"

namespace {

constexpr int kBoardTree = 1891, kPieceTree = 1892, kPiecePreview = 1893, kBoardPreview = 1894;
constexpr int k3DSets = 21740, kFixedSets = 21745, k2DSets = 21750, kMatchBox = 5295;
constexpr int kGameRoom = 1;
constexpr WPARAM kHelpCommand = 40;  // the context menu's item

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

// The commands the application window is sent.
std::vector<WPARAM> gAppCommands;
WNDPROC gAppProcedure = nullptr;
LRESULT CALLBACK RecordCommands(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) gAppCommands.push_back(wParam);
  return CallWindowProcA(gAppProcedure, window, message, wParam, lParam);
}

class SetDialogTest : public frametest::OnScreenFrame {
 protected:
  // The folder whose sets the room's board loads.
  virtual std::filesystem::path SetsFolder() { return QUORVIN_DATA_FOLDER; }
  void SetUp() override {
    OnScreenFrame::SetUp();
    if (IsSkipped()) return;
    rendered_ = std::make_unique<RenderedBoard>(SetsFolder(), "Noyer (petit)", "");
    ASSERT_TRUE(rendered_->Ready()) << rendered_->Error();
    room_.id = kGameRoom;
    room_.board = &rendered_->Board();
    room_.boardSet = getBoardIndex("Noyer (petit)", 1);
    room_.pieceSet = getPreferredPieceSet(room_.boardSet);
    pAppEnv->currentRoom = &room_;
    pAppEnv->settings = &settings_;
    settings_.matchBoardsAndPieces = 1;
    gAppCommands.clear();
    gAppProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongA(appWindow_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordCommands)));
    Wyndle::ShowWindow(rendered_->RoomWindow(), SW_SHOW);
    PumpFor(std::chrono::milliseconds(100));
  }
  void TearDown() override {
    std::fill_n(Display3D::GetCaps(), static_cast<int>(Display3D::kCapsWordCount), 0);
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
  // Clicks a kind button and waits until the trees were filled for it.
  void ChooseKind(HWND dialog, int button) {
    Click(GetDlgItem(dialog, button));
    PumpUntil([dialog, button] { return IsDlgButtonChecked(dialog, button) == BST_CHECKED; });
    PumpFor(std::chrono::milliseconds(100));
  }
  // The screen pixel at a fraction of the preview's client area.
  std::uint32_t PreviewPixel(HWND dialog, int id, double fx, double fy) {
    const HWND preview = GetDlgItem(dialog, id);
    RECT client{};
    GetClientRect(preview, &client);
    POINT point{static_cast<LONG>(client.right * fx), static_cast<LONG>(client.bottom * fy)};
    ClientToScreen(preview, &point);
    SettledPixels(preview);
    return x_.ShownPixel(point.x, point.y);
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

// A right click on the dialog offers its one item; choosing it hands
// command 40 to the application window.
TEST_F(SetDialogTest, TheContextMenuHandsItsItemToTheApplication) {
  int boardSet = room_.boardSet, pieceSet = room_.pieceSet;
  const std::filesystem::path shot = app_->Root() / "set_selection_menu.png";
  bool chosen = false;
  Run(&boardSet, &pieceSet, [&](HWND dialog) {
    // Between the two previews: the dialog itself, no control.
    const RECT boards = ScreenRect(GetDlgItem(dialog, kBoardPreview));
    const RECT pieces = ScreenRect(GetDlgItem(dialog, kPiecePreview));
    const POINT at{(boards.right + pieces.left) / 2, (boards.top + boards.bottom) / 2};
    // The menu tracks the pointer in a loop of its own: the item is chosen
    // from a second connection once the menu shows.
    std::thread user([at, shot] {
      xtest::XDisplay second;
      std::this_thread::sleep_for(std::chrono::milliseconds(1200));
      second.SavePng(shot.string(), at.x - 10, at.y - 10, 160, 60);
      second.Click(at.x + 20, at.y + 11);
    });
    x_.RightClick(at.x, at.y);
    chosen = PumpUntil([] { return std::find(gAppCommands.begin(), gAppCommands.end(), kHelpCommand) != gAppCommands.end(); });
    user.join();
    return IDCANCEL;
  });
  EXPECT_TRUE(chosen) << "command 40 reached the application window";
  if (const char* out = std::getenv("QUORVIN_GOLDEN_OUT"))
    std::filesystem::copy_file(shot, std::filesystem::path(out) / shot.filename(),
                               std::filesystem::copy_options::overwrite_existing);
}

// The "fixed" kind lists the built perspective board and its pieces (in
// their category, the empty group beside it); OK takes the chosen pair.
TEST_F(SetDialogTest, TheFixedKindOffersThePerspectiveSetAndOkTakesIt) {
  int boardSet = room_.boardSet, pieceSet = room_.pieceSet;
  std::vector<std::string> boards{"?"}, pieces{"?"};
  EXPECT_EQ(Run(&boardSet, &pieceSet,
                [&](HWND dialog) {
                  ChooseKind(dialog, kFixedSets);
                  boards = TreeLines(GetDlgItem(dialog, kBoardTree));
                  pieces = TreeLines(GetDlgItem(dialog, kPieceTree));
                  return IDOK;
                }),
            1);
  EXPECT_EQ(boards, (std::vector<std::string>{"Noyer en perspective"}));
  EXPECT_EQ(pieces, (std::vector<std::string>{"Classiques", "  Staunton en perspective", "Fantaisie"}));
  EXPECT_EQ(boardSet, getBoardIndex("Noyer en perspective", setclass::kFixed));
  EXPECT_EQ(pieceSet, getPieceIndex("Staunton en perspective", setclass::kFixed));
}

// ---- User sets ----

// A name of 31 characters with a tag, as the longest a set keeps.
const std::string kLongName = "Perso>Un echiquier au nom long!";

bool Reddish(std::uint32_t c) { return (c >> 16 & 0xFF) > 150 && (c >> 8 & 0xFF) < 90 && (c & 0xFF) < 90; }
bool Bluish(std::uint32_t c) { return (c & 0xFF) > 150 && (c >> 16 & 0xFF) < 90 && (c >> 8 & 0xFF) < 90; }
bool Greenish(std::uint32_t c) { return (c >> 8 & 0xFF) > 150 && (c >> 16 & 0xFF) < 90 && (c & 0xFF) < 90; }

// The built sets with a user's sets beside them: a 2D board whose preview
// is 4,000 x 4,000 pixels (first in the table, so it sizes the previews),
// 16-colour and 32-bit previews, a name of 31 characters and one longer,
// a board whose preferred pieces are of another class, and "fixed" and 3D
// boards and pieces.
class SetDialogUserSetsTest : public SetDialogTest {
 protected:
  std::filesystem::path SetsFolder() override {
    for (const char* file : {"fr_qvsets.idx", "fr_qvsets.dat", "qvxk.ttf"}) app_->LinkBuilt(file);
    const auto write = [this](const std::string& relative, const std::string& bytes) {
      app_->Write(std::filesystem::path("Data/QVSets") / relative, bytes);
    };
    write("Boards/#huge.ini", frametest::Latin1("[Board]\nname=Aaa géant\nclass=2D\nsize=large\nrooms=game\n"
                                                "preview=huge.bmp\npreferred_pieces=#crystal.ini\n"));
    write("Boards/#four.ini", "[Board]\nname=Quatre bits\nclass=2D\nsize=small\npreview=four.bmp\n");
    write("Boards/#rgb.ini", "[Board]\nname=Trente-deux bits\nclass=2D\nsize=small\npreview=rgb.bmp\n");
    write("Boards/#long.ini", "[Board]\nname=" + kLongName + "\nclass=2D\nsize=micro\n");
    write("Boards/#longer.ini", "[Board]\nname=" + kLongName + " et encore\nclass=2D\nsize=micro\n");
    write("Boards/#glass.ini", "[Board]\nname=Verre fixe\nclass=fixed\ncategory=classic\n");
    write("Boards/#wood3d.ini", "[Board]\nname=Bois 3D\nclass=3D\ncategory=flat\n");
    write("Pieces/#crystal.ini",
          "[Pieces]\nname=Cristal\nclass=fixed\ncategory=classic\npreferred_board=#glass.ini\n");
    write("Pieces/#fancy.ini", "[Pieces]\nname=Fantaisie fixe\nclass=fixed\ncategory=fancy\n");
    write("Pieces/#wood3d.ini", "[Pieces]\nname=Pions 3D\nclass=3D\ncategory=flat\n");
    const std::vector<std::uint32_t> redBlue = {0x000000, 0xE01010, 0x1010E0};
    write("Boards_preview/huge.bmp", testbmp::Bmp(4000, 4000, 4, redBlue, [](int x, int) { return x < 2000 ? 1u : 2u; }));
    std::vector<std::uint32_t> sixteen(16, 0x808080);
    sixteen[3] = 0xE01010;
    sixteen[12] = 0x1010E0;
    write("Boards_preview/four.bmp", testbmp::Bmp(200, 200, 4, sixteen, [](int x, int) { return x < 100 ? 3u : 12u; }));
    write("Boards_preview/rgb.bmp",
          testbmp::Bmp(100, 100, 32, {}, [](int, int y) { return y < 50 ? 0x10E010u : 0x1010E0u; }));
    return app_->Data();
  }
};

TEST_F(SetDialogUserSetsTest, NamesAreKeptToThirtyOneCharactersAndShownAfterTheTag) {
  tag_BOARD board{};
  std::vector<std::string> kept;
  for (int i = 0; getBoardData(&board, i); ++i)
    if (std::strncmp(board.name, "Perso>", 6) == 0) kept.push_back(board.name);
  EXPECT_EQ(kept, (std::vector<std::string>{kLongName, kLongName})) << "the longer name is cut at 31";
  int boardSet = room_.boardSet, pieceSet = room_.pieceSet;
  std::vector<std::string> boards;
  Run(&boardSet, &pieceSet, [&](HWND dialog) {
    boards = TreeLines(GetDlgItem(dialog, kBoardTree));
    return IDCANCEL;
  });
  EXPECT_EQ(std::count(boards.begin(), boards.end(), "  " + kLongName.substr(6)), 2);
  EXPECT_EQ(std::count(boards.begin(), boards.end(), "  " + frametest::Latin1("Aaa géant")), 1);
}

// The "fixed" and 3D buttons fill the trees with their own sets: boards
// in a flat list, pieces by category; the 3D button needs a device.
TEST_F(SetDialogUserSetsTest, FixedAnd3DSetsHaveTheirOwnLists) {
  Display3D::GetCaps()[Display3D::kCapsReady] = 1;
  int boardSet = room_.boardSet, pieceSet = room_.pieceSet;
  std::vector<std::string> fixedBoards, fixedPieces, boards3D, pieces3D;
  bool enabled3D = false;
  Run(&boardSet, &pieceSet, [&](HWND dialog) {
    enabled3D = IsWindowEnabled(GetDlgItem(dialog, k3DSets)) != 0;
    ChooseKind(dialog, kFixedSets);
    fixedBoards = TreeLines(GetDlgItem(dialog, kBoardTree));
    fixedPieces = TreeLines(GetDlgItem(dialog, kPieceTree));
    ChooseKind(dialog, k3DSets);
    boards3D = TreeLines(GetDlgItem(dialog, kBoardTree));
    pieces3D = TreeLines(GetDlgItem(dialog, kPieceTree));
    return IDCANCEL;
  });
  EXPECT_TRUE(enabled3D);
  // The user's "fixed" sets beside the built-in perspective set.
  EXPECT_EQ(fixedBoards, (std::vector<std::string>{"Noyer en perspective", "Verre fixe"}));
  EXPECT_EQ(fixedPieces, (std::vector<std::string>{"Classiques", "  Cristal", "  Staunton en perspective", "Fantaisie",
                                                   "  Fantaisie fixe"}));
  // The user's 3D sets beside the built-in ones.
  EXPECT_EQ(boards3D, (std::vector<std::string>{"Bois 3D", "Marbre", "Medieval", "Noyer 3D"}));
  EXPECT_EQ(pieces3D, (std::vector<std::string>{"Classiques", "  Staunton", "Plats", "  Pions 3D", "Fantaisie",
                                                "  Backdoor", "  " + frametest::Latin1("Verre fumé")}));
  EXPECT_EQ(boardSet, room_.boardSet) << "Cancel";
}

// Previews at most 140 x 140 whatever the first board's preview; each
// board's preview scaled into its control from the pixels its header
// points at (16 colours, 32 bits, 4,000 pixels square); black without one.
// A preferred partner of another class leaves the pieces chosen.
TEST_F(SetDialogUserSetsTest, PreviewsShowTheUsersPicturesScaled) {
  int boardSet = room_.boardSet, pieceSet = room_.pieceSet;
  RECT boardPreview{}, piecePreview{};
  std::uint32_t hugeLeft = 0, hugeRight = 0, fourLeft = 0, fourRight = 0, rgbTop = 0, rgbBottom = 0, none = 1;
  int piecesBefore = -2, piecesAfter = -3;
  Run(&boardSet, &pieceSet, [&](HWND dialog) {
    GetClientRect(GetDlgItem(dialog, kBoardPreview), &boardPreview);
    GetClientRect(GetDlgItem(dialog, kPiecePreview), &piecePreview);
    const HWND tree = GetDlgItem(dialog, kBoardTree);
    piecesBefore = Selected(GetDlgItem(dialog, kPieceTree));
    ClickItem(tree, frametest::Latin1("Aaa géant"));
    piecesAfter = Selected(GetDlgItem(dialog, kPieceTree));
    hugeLeft = PreviewPixel(dialog, kBoardPreview, 0.25, 0.5);
    hugeRight = PreviewPixel(dialog, kBoardPreview, 0.75, 0.5);
    ClickItem(tree, "Quatre bits");
    fourLeft = PreviewPixel(dialog, kBoardPreview, 0.25, 0.5);
    fourRight = PreviewPixel(dialog, kBoardPreview, 0.75, 0.5);
    ExpectMatchesGolden(dialog, "set_selection_user_preview");
    ClickItem(tree, "Trente-deux bits");
    rgbTop = PreviewPixel(dialog, kBoardPreview, 0.5, 0.25);
    rgbBottom = PreviewPixel(dialog, kBoardPreview, 0.5, 0.75);
    ClickItem(tree, kLongName.substr(6));
    none = PreviewPixel(dialog, kBoardPreview, 0.5, 0.5);
    return IDCANCEL;
  });
  EXPECT_EQ(boardPreview.right, 140);
  EXPECT_EQ(boardPreview.bottom, 140);
  EXPECT_EQ(piecePreview.right, 140);
  EXPECT_EQ(piecePreview.bottom, 140);
  EXPECT_TRUE(Reddish(hugeLeft)) << std::hex << hugeLeft;
  EXPECT_TRUE(Bluish(hugeRight)) << std::hex << hugeRight;
  EXPECT_TRUE(Reddish(fourLeft)) << std::hex << fourLeft;
  EXPECT_TRUE(Bluish(fourRight)) << std::hex << fourRight;
  EXPECT_TRUE(Greenish(rgbTop)) << std::hex << rgbTop;
  EXPECT_TRUE(Bluish(rgbBottom)) << std::hex << rgbBottom;
  EXPECT_EQ(none, 0u) << "black without a preview";
  // The preferred pieces are of another class: the pieces are the first
  // of those listed for the board.
  tag_PIECE_SET pieces{};
  ASSERT_TRUE(getPieceSetData(&pieces, piecesAfter));
  EXPECT_EQ(pieces.flags, setclass::k2D << 16 | 4u);
  EXPECT_STRNE(pieces.name, "Cristal");
  EXPECT_NE(piecesAfter, piecesBefore);
}

}  // namespace
