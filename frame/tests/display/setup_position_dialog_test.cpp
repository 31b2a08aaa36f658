// The set-up position dialog beside a real 2D board on a real display:
// pieces placed, moved, removed and picked with clicks and drags through
// the X server's test extension, the refusals in the status bar, the side
// to move following checks, OK and Cancel through the callback, and the
// board's earlier hook back afterwards. The colour dialog's openings and
// answers. The dialogs as the user sees them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "WinControls.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "board88.h"
#include "chess_rules.h"
#include "command_test_support.h"
#include "cursors.h"
#include "display_board_2d.h"
#include "display_suites.h"
#include "environment.h"
#include "forsythe_writer.h"
#include "game_list.h"
#include "game_record.h"
#include "move_text_reading.h"
#include "on_screen_frame.h"
#include "rendered_board.h"
#include "room_record.h"
#include "setup_position_dialog.h"
#include "status_panes.h"
#include "win32_helpers.h"
#include "window_manager.h"

namespace {

// The tools' commands.
constexpr int kMove = 30460, kRemove = 30465, kPick = 2222;
constexpr int kWhiteQueen = 30420, kWhiteRook = 30415, kWhitePawn = 30400, kBlackRook = 30445;
// The set-up dialog and the colour dialog both carry these two radios, so finding one of them does
// not tell which dialog a window is.
constexpr int kWhiteToMove = 4068, kBlackToMove = 4069;
// Not a square: 0xFF & 0x88 is not zero, while a real square has both of those bits clear. Drag
// takes it to mean a drop outside the board.
constexpr unsigned char kOffBoard = 0xFF;

unsigned char Sq(const char* name) { return BoardSquareFromName(name); }

// What the callback was given.
struct Ending {
  int calls = 0;
  int result = 0;
  Board88Type board{};
  unsigned char side = 0;
};
Ending gEnding;
// Copies the board out of the caller's buffer, so that a test can read it whatever becomes of that
// buffer once the callback returns. The 128 bytes are the whole 16-wide board, its off-board half
// included.
void RecordEnding(int result, unsigned char* board, unsigned char side) {
  ++gEnding.calls;
  gEnding.result = result;
  std::memcpy(gEnding.board.cell, board, 128);
  gEnding.side = side;
}

// The status bar's pane 0 as the application window is told it (every
// pane emptied at once counts for it too).
constexpr UINT kStatusSetText = 0x8504;
constexpr WPARAM kEveryPane = 256;
std::string gPane0;
WNDPROC gAppProcedure = nullptr;
// Sits in front of the application window's own procedure, which SetUp keeps in gAppProcedure. It
// copies the text while the message is being handled and passes each message on, so the window
// goes on working as before.
LRESULT CALLBACK RecordStatus(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kStatusSetText && (wParam == 0 || wParam == kEveryPane))
    gPane0 = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
  return CallWindowProcA(gAppProcedure, window, message, wParam, lParam);
}

int gEarlierHookCalls = 0;
// The hook the board has before a dialog opens. Its address, together with the data 1234 set
// beside it in SetUp, is what a test looks for once the dialog has gone.
int EarlierHook(HWND, unsigned int, WPARAM, long, unsigned long) {
  ++gEarlierHookCalls;
  return 0;
}

// The side and move number are parsed because the reader needs somewhere to put them, then
// dropped. The side letter in a test's FEN therefore has no say: the rook on e4 case reads "w" and
// still expects black to move.
Board88Type FromFen(const char* fen) {
  Board88Type board{};
  std::uint8_t side = 0x10;
  int number = 1;
  EXPECT_EQ(eForsytheToBoard(fen, board, side, number), kForsytheOk) << fen;
  return board;
}
// Writes a full FEN with a fixed side and move number and keeps what stands before the first
// space, so two boards compare by their pieces alone.
std::string Placement(const Board88Type& board) {
  const std::string fen = eBoardToForsythe(board, 0x10, 1);
  return fen.substr(0, fen.find(' '));
}

// chess.js's verdict on each FEN: "ok", or "bad" and why.
std::vector<std::string> ChessJsVerdicts(const std::vector<std::string>& fens) {
  using testcommand::quoted;
  using testcommand::runCommand;
  const auto folder = runCommand("bash " + quoted(std::string(CHESSJS_SOURCES) + "/chessjs_work.sh") + " " +
                                 quoted(CHESSJS_FOLDER) + " setup_positions");
  EXPECT_EQ(folder.status, 0) << folder.output;
  // The empty list makes the caller's size check fail, so no verdict is read that does not exist.
  if (folder.status != 0) return {};
  // The script prints its work folder; the newlines at the end are cut. For "/tmp/w\n" the last
  // other character is at 5, so 6 characters are kept. Output of nothing but newlines gives npos +
  // 1, which is 0, and so an empty path.
  const std::string work = folder.output.substr(0, folder.output.find_last_not_of('\n') + 1);
  std::ofstream input(work + "/positions.txt");
  for (const std::string& fen : fens) input << fen << "\n";
  // Closing flushes the stream: node reads this file next, and lines still in the buffer would be
  // missing from it.
  input.close();
  // The steps are joined with &&, so a failed cd or copy ends the chain and shows in the status.
  // The caller pairs verdicts with positions by index, so the script has to print one line for
  // each position, in order.
  const auto checked = runCommand("cd " + quoted(work) + " && cp " + quoted(SETUP_POSITIONS_SCRIPT) +
                                  " . && node setup_positions.mjs < positions.txt");
  EXPECT_EQ(checked.status, 0) << checked.output;
  std::vector<std::string> verdicts;
  std::istringstream lines(checked.output);
  for (std::string line; std::getline(lines, line);) verdicts.push_back(line);
  return verdicts;
}

// Gives each test a room with a real board, a current game and an empty edit board. The dialog
// works directly on position_, so tests read the result of an edit there while the dialog is still
// open.
class SetupPositionDialogTest : public frametest::OnScreenFrame {
 protected:
  void SetUp() override {
    OnScreenFrame::SetUp();
    // A skip in the base's SetUp leaves that function alone, so this one must return by itself.
    // TearDown still runs afterwards, which is why it checks rendered_ and game_ for null.
    if (IsSkipped()) return;
    rendered_ = std::make_unique<RenderedBoard>(QUORVIN_DATA_FOLDER, "Noyer (petit)", "");
    ASSERT_TRUE(rendered_->Ready()) << rendered_->Error();
    room_.id = 1;
    room_.board = &rendered_->Board();
    pAppEnv->currentRoom = &room_;
    mwWindowInfo(kMwRegister, kMwApplication, reinterpret_cast<LONG_PTR>(appWindow_));
    // SetWindowLongA returns the procedure it replaces, and RecordStatus needs that one to pass
    // messages on.
    gAppProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongA(appWindow_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordStatus)));
    gPane0.clear();
    game_ = gameCreate(0x100, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x10, 1, 0);
    ASSERT_NE(game_, nullptr);
    setCurrentGame(game_);
    ASSERT_EQ(curInit(), 1);
    Board().SetHook(&EarlierHook, 1234);
    Wyndle::ShowWindow(rendered_->RoomWindow(), SW_SHOW);
    // The recorders are globals and outlive a test, so each test starts them afresh.
    gEnding = Ending{};
    gEarlierHookCalls = 0;
    PumpFor(std::chrono::milliseconds(100));
  }
  void TearDown() override {
    // A test that stops at a failed assertion leaves its dialog open. It goes first, while the
    // board, room and game it works with still exist.
    if (HWND dialog = setupPositionDialog()) DestroyWindow(dialog);
    // The current game is cleared before the game is destroyed, so that nothing is left pointing
    // at freed memory. The room pointer below is cleared ahead of the board for the same reason.
    setCurrentGame(nullptr);
    if (game_ != nullptr) gameDestroy(game_);
    if (rendered_ != nullptr) pAppEnv->currentRoom = nullptr;
    mwWindowInfo(kMwUnregister, kMwApplication, 0);
    curTerminate();
    rendered_.reset();
    OnScreenFrame::TearDown();
  }

 public:
  using OnScreenFrame::PumpUntil;

  // Public, like the helpers below: the case lambdas reach them through a SetupPositionDialogTest
  // reference, and C++ refuses a derived test class protected access through a reference to its
  // base.
  ChessBoard& Board() { return rendered_->Board(); }
  // Opens the dialog over position_ and waits until it shows.
  HWND Open(int start) {
    // The call returns with the dialog still open, so the test itself has to pump messages until
    // the window shows. A failure is an EXPECT because ASSERT cannot be used in a function that
    // returns a value; callers check for null.
    const HWND dialog = setupBoardPositionDlg(position_.cell, &RecordEnding, start);
    EXPECT_NE(dialog, nullptr);
    PumpUntil([dialog] { return Wyndle::IsWindowVisible(dialog) != 0; });
    PumpFor(std::chrono::milliseconds(50));
    return dialog;
  }
  // The square's high four bits and low three bits are its two coordinates: 0x34 gives 3 and 4.
  // The centre is the midpoint of corners 0 and 2, which must be opposite ones. The cast is
  // unchecked and holds because the fixture loads a 2D set.
  POINT Screen(unsigned char square) {
    POINT corners[4];
    static_cast<DisplayBoard_2D*>(Board().GetRenderer())->GetPointsForSquare(square >> 4, square & 7, corners);
    POINT centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    ClientToScreen(Board().GetBoardWindow(), &centre);
    return centre;
  }
  // A point left of the board, outside it.
  POINT OffTheBoard() {
    RECT board{};
    GetWindowRect(Board().GetBoardWindow(), &board);
    const RECT shown = Board().GetBoardRect();
    // Aims 30 pixels left of the drawn board, but stays inside the window. With the board drawn
    // from x = 50 the point is 20 from the window's left edge; drawn from x = 10 it would be at
    // -20, so 2 is taken instead.
    return POINT{board.left + shown.left - 30 < board.left ? board.left + 2 : board.left + shown.left - 30,
                 board.top + (shown.top + shown.bottom) / 2};
  }
  // Waits for the button to show as checked, so that the next click on a square already works with
  // the new tool.
  void Tool(HWND dialog, int command) {
    Click(GetDlgItem(dialog, command));
    PumpUntil([dialog, command] { return IsDlgButtonChecked(dialog, command) == BST_CHECKED; });
  }
  void ClickSquare(unsigned char square) {
    const POINT p = Screen(square);
    x_.Click(p.x, p.y);
    PumpFor(std::chrono::milliseconds(60));
  }
  void Drag(unsigned char from, unsigned char to) {
    const POINT a = Screen(from);
    const POINT b = to == kOffBoard ? OffTheBoard() : Screen(to);
    x_.MoveTo(a.x, a.y);
    PumpFor(std::chrono::milliseconds(30));
    x_.Button(true);
    // Moves in five steps, so the board sees a pointer travelling and not one jump. Multiplying
    // before dividing makes the last step land exactly on the target: a distance of 7 gives 1, 2,
    // 4, 5, 7.
    for (int step = 1; step <= 5; ++step) {
      x_.MoveTo(a.x + (b.x - a.x) * step / 5, a.y + (b.y - a.y) * step / 5);
      PumpFor(std::chrono::milliseconds(20));
    }
    x_.Button(false);
    // The drop is handled when the board no longer holds a dragged piece; checking earlier could
    // see the position from before it.
    PumpUntil([this] { return Board().GetDragPiece() == kNoPieceCode; });
    PumpFor(std::chrono::milliseconds(60));
  }
  static std::string Pane() { return gPane0; }
  static std::string Text(UINT id) { return getStringResource(id); }
  // The board display agrees with the edit board on every square.
  void ExpectShownAsEdited(const std::string& when) {
    for (int square = 0; square < 128; ++square) {
      // Rows are 16 apart and only their first 8 cells are squares: 0x07 is kept, 0x08 skipped. Of
      // the 128 indexes 64 remain.
      if ((square & 0x88) != 0) continue;
      const unsigned char edited = position_[square];
      const unsigned char shown = Board().GetPieceOnSquare(static_cast<unsigned char>(square));
      // An empty square is 0 on the edit board but kNoPieceCode on the display, so the one is
      // translated into the other before comparing.
      EXPECT_EQ(shown, edited == 0 ? kNoPieceCode : edited) << when << ": square " << square;
    }
  }

  std::unique_ptr<RenderedBoard> rendered_;
  _ROOM room_{};
  tag_GAME* game_ = nullptr;
  // Edited in place by the dialog, so it has to outlive it; TearDown destroys the dialog before
  // the fixture's members go.
  Board88Type position_{};
};

// The edge cases of editing, each one what a user does on the board and
// the tools and what the edit board, the status bar and the radios show.
TEST_F(SetupPositionDialogTest, EditsAsAUserMakesThem) {
  struct Case {
    const char* name;
    int start;
    std::function<void(SetupPositionDialogTest&, HWND)> act;
    const char* placement;  // the edit board afterwards
    int message;            // the string in pane 0, 0 for an empty pane
    int sideChecked;        // the side radio checked afterwards
    int sideDisabled;       // the side radio disabled, 0 none
  };
  using T = SetupPositionDialogTest;
  const std::vector<Case> cases = {
      {"start 1: the kings alone", 1, [](T&, HWND) {}, "4k3/8/8/8/8/8/8/4K3", 0, kWhiteToMove, 0},
      {"start 2: the initial position", 2, [](T&, HWND) {}, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 0,
       kWhiteToMove, 0},
      {"a white pawn on a8", 1,
       [](T& t, HWND d) {
         t.Tool(d, kWhitePawn);
         t.ClickSquare(Sq("a8"));
       },
       "4k3/8/8/8/8/8/8/4K3", 595, kWhiteToMove, 0},
      {"a white pawn on a1", 1,
       [](T& t, HWND d) {
         t.Tool(d, kWhitePawn);
         t.ClickSquare(Sq("a1"));
       },
       "4k3/8/8/8/8/8/8/4K3", 594, kWhiteToMove, 0},
      {"a 33rd piece", 2,
       [](T& t, HWND d) {
         // The initial position already has 32 pieces and e4 is empty, so it is the count that
         // gets the pawn refused, not the square.
         t.Tool(d, kWhitePawn);
         t.ClickSquare(Sq("e4"));
       },
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 596, kWhiteToMove, 0},
      {"a rook placed, clicked off, placed and replaced by a queen", 1,
       [](T& t, HWND d) {
         // With the same tool the first click places the rook, the second takes it off and the
         // third places it again. The queen then replaces it without a removal first.
         t.Tool(d, kWhiteRook);
         t.ClickSquare(Sq("a1"));
         t.ClickSquare(Sq("a1"));
         t.ClickSquare(Sq("a1"));
         t.Tool(d, kWhiteQueen);
         t.ClickSquare(Sq("a1"));
       },
       "4k3/8/8/8/8/8/8/Q3K3", 0, kWhiteToMove, 0},
      {"a knight dragged off the board", 2, [](T& t, HWND) { t.Drag(Sq("g1"), kOffBoard); },
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKB1R", 0, kWhiteToMove, 0},
      {"a king dragged off the board", 2, [](T& t, HWND) { t.Drag(Sq("e8"), kOffBoard); },
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 589, kWhiteToMove, 0},
      {"a knight dropped on its king", 2, [](T& t, HWND) { t.Drag(Sq("g1"), Sq("e1")); },
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 593, kWhiteToMove, 0},
      {"a queen placed on a king", 1,
       [](T& t, HWND d) {
         t.Tool(d, kWhiteQueen);
         t.ClickSquare(Sq("e8"));
       },
       "4k3/8/8/8/8/8/8/4K3", 593, kWhiteToMove, 0},
      {"a bishop taking a pawn onto its twin's shade: undone", 2, [](T& t, HWND) { t.Drag(Sq("c1"), Sq("d7")); },
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 705, kWhiteToMove, 0},
      {"a pawn dragged to its first rank", 2, [](T& t, HWND) { t.Drag(Sq("e2"), Sq("f1")); },
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 591, kWhiteToMove, 0},
      {"a move and a removal", 2,
       [](T& t, HWND d) {
         // No tool is chosen before this drag, so the case also relies on the dialog opening with
         // one that moves pieces.
         t.Drag(Sq("d2"), Sq("d4"));
         t.Tool(d, kRemove);
         t.ClickSquare(Sq("d7"));
         // Unlike a king dragged off the board, this refusal is silent: the case expects an empty
         // pane.
         t.ClickSquare(Sq("e8"));  // a king stays
       },
       "rnbqkbnr/ppp1pppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR", 0, kWhiteToMove, 0},
      {"a rook giving check: black to move", 1,
       [](T& t, HWND d) {
         // The e-file is open between e4 and e8, so the black king is in check. White to move
         // would be illegal, hence black is checked and white's radio disabled.
         t.Tool(d, kWhiteRook);
         t.ClickSquare(Sq("e4"));
       },
       "4k3/8/8/8/4R3/8/8/4K3", 0, kBlackToMove, kWhiteToMove},
      {"a black rook giving check: white to move", 1,
       [](T& t, HWND d) {
         t.Tool(d, kBlackRook);
         t.ClickSquare(Sq("a1"));
       },
       "4k3/8/8/8/8/8/8/r3K3", 0, kWhiteToMove, kBlackToMove},
      {"the pick tool takes the black rook's tool", 1,
       [](T& t, HWND d) {
         t.Tool(d, kBlackRook);
         t.ClickSquare(Sq("a8"));
         // Another tool is chosen in between, so a black rook on h8 can come only from what the
         // pick tool took from a8.
         t.Tool(d, kWhiteQueen);
         t.Tool(d, kPick);
         t.ClickSquare(Sq("a8"));
         t.PumpUntil([d] { return IsDlgButtonChecked(d, kBlackRook) == BST_CHECKED; });
         t.ClickSquare(Sq("h8"));
       },
       "r3k2r/8/8/8/8/8/8/4K3", 0, kWhiteToMove, 0},
  };
  std::vector<std::string> setUp;  // each position as the user leaves it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All the cases share one fixture, so each starts by clearing what the one before left on the
    // edit board.
    eInitializeBoard(position_);
    const HWND dialog = Open(c.start);
    ASSERT_NE(dialog, nullptr);
    // Empties the pane after opening, so that a text found later comes from the case's own clicks
    // and not from the opening or an earlier case.
    statClear();
    c.act(*this, dialog);
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(Placement(position_), c.placement);
    ExpectShownAsEdited(c.name);
    EXPECT_EQ(Pane(), c.message == 0 ? std::string() : Text(static_cast<UINT>(c.message)));
    EXPECT_EQ(IsDlgButtonChecked(dialog, c.sideChecked), static_cast<UINT>(BST_CHECKED));
    // Checks both radios: the named one must be disabled and the other enabled. With 0 neither id
    // matches, so both must be enabled.
    for (int radio : {kWhiteToMove, kBlackToMove})
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, radio)) != 0, radio != c.sideDisabled) << radio;
    // Completes the placement to a FEN with the side the radios show and no castling or en passant
    // rights, so the verdict rests on pieces and side: the rook on e4 gives "4k3/8/8/8/4R3/8/8/4K3
    // b - - 0 1".
    setUp.push_back(Placement(position_) +
                    (IsDlgButtonChecked(dialog, kWhiteToMove) == BST_CHECKED ? " w" : " b") + " - - 0 1");
    DestroyWindow(dialog);
    PumpFor(std::chrono::milliseconds(20));
  }
  // chess.js finds every position the dialog left legal, with its side.
  const std::vector<std::string> verdicts = ChessJsVerdicts(setUp);
  ASSERT_EQ(verdicts.size(), setUp.size());
  for (std::size_t i = 0; i < setUp.size(); ++i) EXPECT_EQ(verdicts[i], "ok") << cases[i].name << ": " << setUp[i];
}

// A callback that opens a dialog of its own (it asks the side to move
// again) runs while the set-up dialog is hidden; the dialog then goes and
// the board has its hook back.
int gNestedAnswer = -1;
// The nested call returns when its dialog has ended, with 0 or 1. Until then gNestedAnswer stays
// -1, which is how the test knows that it is still running. The nested dialog reads the callback's
// own board, not a copy.
void AskTheSideAgain(int result, unsigned char* board, unsigned char side) {
  RecordEnding(result, board, side);
  _GAMEBOARD game{reinterpret_cast<Board88Type*>(board), side};
  gNestedAnswer = setupGetColorToMoveDlg(hWndApp, &game);
}

TEST_F(SetupPositionDialogTest, ACallbackThatOpensADialogEndsCleanly) {
  gNestedAnswer = -1;
  const HWND dialog = setupBoardPositionDlg(position_.cell, &AskTheSideAgain, 1);
  ASSERT_NE(dialog, nullptr);
  PumpUntil([dialog] { return Wyndle::IsWindowVisible(dialog) != 0; });
  // Set up before OK is clicked, because that click leads into the nested dialog's own loop, and
  // the step has to answer from inside it.
  WhileInsideTheLoop([this] {
    const HWND colour = GetActiveWindow();
    // The set-up dialog has the side radios too; the move tool, 30460, is what marks it out. The
    // step waits until the active window has the radios but not that tool.
    if (colour == nullptr || GetDlgItem(colour, kWhiteToMove) == nullptr || GetDlgItem(colour, 30460) != nullptr)
      return false;
    Click(GetDlgItem(colour, IDOK));
    return true;
  });
  Click(GetDlgItem(dialog, IDOK));
  ASSERT_TRUE(PumpUntil([] { return gNestedAnswer != -1; })) << "the nested dialog ended";
  EXPECT_EQ(gNestedAnswer, 1);
  EXPECT_EQ(gEnding.calls, 1);
  ASSERT_TRUE(PumpUntil([dialog] { return !IsWindow(dialog); }));
  EXPECT_EQ(setupPositionDialog(), nullptr);
  EXPECT_EQ(Board().GetHook(), &EarlierHook);
  EXPECT_EQ(Board().GetHookData(), 1234u);
}

TEST_F(SetupPositionDialogTest, WithoutBoardOrCallbackNoDialog) {
  EXPECT_EQ(setupBoardPositionDlg(nullptr, &RecordEnding, 0), nullptr);
  EXPECT_EQ(setupBoardPositionDlg(position_.cell, nullptr, 0), nullptr);
}

// The colour dialog: the side it opens with for each position, and both
// answers.
TEST_F(SetupPositionDialogTest, TheColourDialogOpensOnTheSideInCheck) {
  struct Case {
    const char* fen;
    int checked, disabled;
    int press;
    int answer;
    std::uint8_t side;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", kWhiteToMove, kBlackToMove, IDOK, 1, 0x10},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", kWhiteToMove, 0, kBlackToMove, 1, 0x20},
      {"4k3/8/8/8/4R3/8/8/4K3 w - - 0 1", kBlackToMove, kWhiteToMove, IDOK, 1, 0x20},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", kWhiteToMove, 0, IDCANCEL, 0, 0x77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    Board88Type board = FromFen(c.fen);
    // 0x77 is neither side's value, 0x10 or 0x20, so a side that was left alone can be told from
    // one that was written. The Cancel case expects it unchanged.
    _GAMEBOARD game{&board, 0x77};
    int checked = 0, disabled = 0;
    WhileInsideTheLoop([&] {
      const HWND dialog = GetActiveWindow();
      if (dialog == nullptr || GetDlgItem(dialog, kWhiteToMove) == nullptr) return false;
      checked = IsDlgButtonChecked(dialog, kWhiteToMove) == BST_CHECKED ? kWhiteToMove : kBlackToMove;
      for (int radio : {kWhiteToMove, kBlackToMove})
        if (!IsWindowEnabled(GetDlgItem(dialog, radio))) disabled = radio;
      if (c.press == kBlackToMove) {
        CheckRadioButton(dialog, kWhiteToMove, kBlackToMove, kBlackToMove);
        // Posted and not sent, so the step returns before the dialog handles OK and closes.
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      } else {
        Click(GetDlgItem(dialog, c.press));
      }
      return true;
    });
    EXPECT_EQ(setupGetColorToMoveDlg(appWindow_, &game), c.answer);
    EXPECT_EQ(checked, c.checked);
    EXPECT_EQ(disabled, c.disabled);
    EXPECT_EQ(game.side, c.side);
  }
}

// The rook on e4 attacks e8 along the file and the one on a1 attacks e1 along the rank, so neither
// side could be to move. A message box replaces the choice, the answer is 0 and the side stays as
// it was.
TEST_F(SetupPositionDialogTest, TheColourDialogRefusesBothKingsInCheck) {
  Board88Type board = FromFen("4k3/8/8/8/4R3/8/8/r3K3 w - - 0 1");
  _GAMEBOARD game{&board, 0x77};
  std::string shown;
  WhileInsideTheLoop([&shown] {
    const HWND box = frametest::ModalBox();
    if (box == nullptr) return false;
    shown = frametest::TextOf(GetDlgItem(box, 301));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    return true;
  });
  EXPECT_EQ(setupGetColorToMoveDlg(appWindow_, &game), 0);
  EXPECT_EQ(shown, Text(399));
  EXPECT_EQ(game.side, 0x77);
}

TEST_F(SetupPositionDialogTest, TheDialogsLookAsDesigned) {
  const HWND dialog = Open(2);
  Tool(dialog, kWhiteRook);
  ExpectMatchesGolden(dialog, "setup_position_tools");
  // Has to go before the colour dialog opens: the step below accepts any active window with a side
  // radio, and this dialog has one as well.
  DestroyWindow(dialog);
  Board88Type board = FromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  _GAMEBOARD game{&board, 0x10};
  WhileInsideTheLoop([this] {
    const HWND colour = GetActiveWindow();
    if (colour == nullptr || GetDlgItem(colour, kWhiteToMove) == nullptr) return false;
    ExpectMatchesGolden(colour, "setup_side_to_move");
    PostMessageA(colour, WM_COMMAND, IDCANCEL, 0);
    return true;
  });
  setupGetColorToMoveDlg(appWindow_, &game);
}

}  // namespace
