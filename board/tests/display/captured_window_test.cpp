// The captured-pieces window: the pieces missing from the current game's
// board counted against the army, each cell on the screen equal to the
// board's exported picture of its piece, the game changes that repaint it,
// the close box, and its smallest size.
#include <gtest/gtest.h>

#include "CWindowManager.h"
#include "MacWindows.h"
#include "WinControls.h"
#include "captured_window.h"
#include "dib.h"
#include "on_screen_board.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

using boarddisplay::OnScreenBoard;

// The kinds run from 0 to 5, with king 0, queen 1, knight 4 and pawn 5; row 0 of the result is
// white and row 1 black. A surplus piece is taken as a promoted pawn: white with two queens, seven
// pawns and one knight has lost just the knight, since the second queen accounts for the eighth
// pawn.
TEST(CapturedPiecesTest, MissingPiecesAreCountedAgainstTheArmy) {
  const struct {
    const char* what;
    const char* fen;
    int white[6];
    int black[6];
  } cases[] = {
      {"the start", "", {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
      {"a knight and a pawn of white, black's queen", "rnb1kbnr/pppppppp/8/8/8/8/PPPP1PPP/R1BQKBNR w KQkq - 0 1",
       {0, 0, 0, 0, 1, 1}, {0, 1, 0, 0, 0, 0}},
      {"a second white queen is no capture", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPP1/RNBQKBQR w KQkq - 0 1",
       {0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, 0}},
      {"kings alone", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", {0, 1, 2, 2, 2, 8}, {0, 1, 2, 2, 2, 8}},
  };
  for (const auto& c : cases) {
    tag_GAME* game = gametext::gameFromFen(c.fen);
    ASSERT_NE(game, nullptr) << c.what;
    int captured[2][6];
    capturedCount(game->board.cell, captured);
    for (int kind = 0; kind < 6; ++kind) {
      EXPECT_EQ(captured[0][kind], c.white[kind]) << c.what << ": white kind " << kind;
      EXPECT_EQ(captured[1][kind], c.black[kind]) << c.what << ": black kind " << kind;
    }
    gametext::OwnedGames().keep(game);
  }
  // A board without any piece must count as nothing captured, not as two whole armies lost. The
  // 128 cells cover squares numbered row times 16 plus column, the highest being 0x77.
  unsigned char empty[128] = {};
  int captured[2][6];
  capturedCount(empty, captured);
  for (int kind = 0; kind < 6; ++kind) EXPECT_EQ(captured[0][kind] + captured[1][kind], 0) << "an empty board";
}

// Adds the captured-pieces window to the on-screen board fixture, so that its cells can be
// compared with the pictures of the board that is showing.
class CapturedWindowTest : public OnScreenBoard {
 protected:
  void SetUp() override {
    OnScreenBoard::SetUp();
    // A skip in the base SetUp returns from that function alone, so it has to be asked for here.
    // window_ then stays null, which TearDown allows for.
    if (IsSkipped()) return;
    InitCommonControls();  // the dialog class, as the program's start registers it
    // Without a parent window the creation must be refused with -1; the next call, with the room
    // window as parent, must succeed.
    ASSERT_EQ(capturedCreate(nullptr, hInstApp), -1);
    ASSERT_EQ(capturedCreate(rendered_->RoomWindow(), hInstApp), 0);
    window_ = mwGetWindow(kCapturedWindowId);
    ASSERT_NE(window_, nullptr) << "dialog 133 registers as managed window 7";
    SetWindowPos(window_, nullptr, 600, 80, 420, 320, SWP_NOZORDER);
    Wyndle::ShowWindow(window_, SW_SHOW);
    // A condition that stays false makes Pump handle messages for the full time, which lets the
    // window paint before a test looks at it.
    Pump([] { return false; }, std::chrono::milliseconds(200));
  }
  void TearDown() override {
    // The window goes before the base fixture is taken down, and IsWindow covers a handle already
    // destroyed.
    if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
    OnScreenBoard::TearDown();
  }
  void Play(const char* fen) {
    game_ = games_.keep(gametext::gameFromFen(fen));
    // The game becomes current before the command is sent, so the window handles the command with
    // the new position in place. The pumping afterwards gives the paint time to reach the screen.
    setCurrentGame(game_);
    SendMessageA(window_, WM_COMMAND, 1, 0);
    Pump([] { return false; }, std::chrono::milliseconds(300));
  }
  // Whether the cell at (x, y) of the client shows the exported piece.
  void ExpectCell(int x, int y, int colour, int kind) {
    const int w = Board().GetChessSetWidth(), h = Board().GetChessSetHeight();
    BITMAPINFOHEADER* cell = dibCreateWithColors(w, h, 24);
    ASSERT_NE(cell, nullptr);
    // Pixels that the exported piece leaves untouched keep this colour, as the window's own
    // background does around the piece.
    dibFillWithColor(cell, kCapturedBackground);
    Board().ExportPiece(reinterpret_cast<BITMAPINFO*>(cell), colour, kind, 0, 0);
    POINT origin{x, y};
    ClientToScreen(window_, &origin);
    const std::vector<std::uint32_t> shown = display_.ShownPixels(origin.x, origin.y, w, h);
    // Stops a short or failed screen reading before the loop indexes into it.
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(w * h));
    int differing = 0, inked = 0;
    for (int row = 0; row < h; ++row)
      for (int column = 0; column < w; ++column) {
        const std::uint8_t* p = dibGetPixelAddress(cell, column, row);
        // Packs the three bytes with the first one highest, to match the screen values: 0x10,
        // 0x20, 0x30 become 0x102030.
        const std::uint32_t expected = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
        // Counts pixels that differ from the background. Without this count a blank cell compared
        // with a blank picture would pass.
        if (expected != kCapturedBackground) ++inked;
        if (shown[row * w + column] != expected) ++differing;
      }
    dibDelete(cell);
    EXPECT_GT(inked, 100) << "colour " << colour << " kind " << kind << " has a picture";
    EXPECT_EQ(differing, 0) << "the cell at " << x << "," << y << " (colour " << colour << ", kind " << kind << ")";
  }
  bool Invalidated() {
    // Asks whether a paint is pending without erasing or validating, so the question leaves the
    // update region as it was.
    RECT r{};
    return GetUpdateRect(window_, &r, FALSE) != 0;
  }

  HWND window_ = nullptr;
};

TEST_F(CapturedWindowTest, EachCellShowsTheBoardsPictureOfItsPiece) {
  Play("rnb1kbnr/pppppppp/8/8/8/8/PPPP1PPP/R1BQKBNR w KQkq - 0 1");
  const int w = Board().GetChessSetWidth(), h = Board().GetChessSetHeight();
  // Saves a picture of the window when the environment variable names a file; the checks are the
  // same either way.
  if (const char* out = std::getenv("QUORVIN_CAPTURED_SHOT")) {
    RECT r{};
    GetWindowRect(window_, &r);
    display_.SavePng(out, r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  // White's losses start at x 5 in the top row and advance by one set width, while black's begin a
  // row at h + 5. With 40 by 40 pieces the pawn stands at (45, 0) and the black queen at (5, 45).
  ExpectCell(5, 0, 0, 4);          // white knight
  ExpectCell(5 + w, 0, 0, 5);      // white pawn
  ExpectCell(5, h + 5, 1, 1);      // black queen, on a row of its own
  RECT client{};
  GetClientRect(window_, &client);
  POINT corner{client.right - 3, client.bottom - 3};
  ClientToScreen(window_, &corner);
  EXPECT_EQ(display_.ShownPixel(corner.x, corner.y), kCapturedBackground) << "the rest is light grey";
}

TEST_F(CapturedWindowTest, OnlyMaterialChangesRepaint) {
  Play("");
  const struct {
    WPARAM code;
    bool repaints;
  } cases[] = {{0, true}, {11, true}, {12, true}, {15, true}, {1, false}, {9, false}, {10, false}, {16, false}, {14, false}};
  for (const auto& c : cases) {
    // Empties the update region so that the next answer tells of this message alone. No messages
    // are pumped between the two, so a paint cannot clear the region first.
    ValidateRect(window_, nullptr);
    SendMessageA(window_, kGameChangedMessage, c.code, reinterpret_cast<LPARAM>(game_));
    EXPECT_EQ(Invalidated(), c.repaints) << "code " << c.code;
  }
  ValidateRect(window_, nullptr);
}

// A new move (played or dropped) repaints the window only when it takes a
// piece, and the repaint shows the piece taken.
TEST_F(CapturedWindowTest, CapturingMovesRepaintAndShowTheTakenPiece) {
  Play("");
  // The third move takes the black pawn on d5 and the fourth takes the white pawn that has just
  // arrived there; the other three take nothing.
  const struct {
    const char* move;
    WPARAM code;
    bool repaints;
  } moves[] = {{"e2e4", gamechange::kNewMove, false},
               {"d7d5", gamechange::kNewMoveDropped, false},
               {"e4d5", gamechange::kNewMove, true},
               {"d8d5", gamechange::kNewMoveDropped, true},
               {"g1f3", gamechange::kNewMove, false}};
  for (const auto& m : moves) {
    // Lets the paint requested by the preceding move happen before the region is validated.
    // Validating at once would discard that paint, and the cells checked at the end would show an
    // older state.
    Pump([this] { return !Invalidated(); }, std::chrono::seconds(5));
    ValidateRect(window_, nullptr);
    // The move is made in the game before the message goes out, so the window finds the new
    // position when it handles the message.
    ASSERT_TRUE(gametext::play(game_, {m.move})) << m.move;
    SendMessageA(window_, kGameChangedMessage, m.code, reinterpret_cast<LPARAM>(game_));
    EXPECT_EQ(Invalidated(), m.repaints) << m.move;
  }
  ASSERT_TRUE(Pump([this] { return !Invalidated(); })) << "the window repaints";
  Pump([] { return false; }, std::chrono::milliseconds(200));
  const int h = Board().GetChessSetHeight();
  ExpectCell(5, 0, 0, 5);      // the white pawn taken on d5
  ExpectCell(5, h + 5, 1, 5);  // the black pawn taken on d5
}

TEST_F(CapturedWindowTest, TheCloseBoxHidesAndTheSizeHasAFloor) {
  EXPECT_EQ(SendMessageA(window_, kWindowClassQuery, 0, 0), 5) << "a floating window";
  MINMAXINFO limits{};
  SendMessageA(window_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, kCapturedMinimumWidth);
  EXPECT_EQ(limits.ptMinTrackSize.y, kCapturedMinimumHeight);
  ASSERT_TRUE(Wyndle::IsWindowVisible(window_));
  // The close command must be answered with 1 and merely hide the window, so its handle stays
  // valid for showing it again and for TearDown.
  EXPECT_EQ(SendMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0), 1);
  EXPECT_FALSE(Wyndle::IsWindowVisible(window_));
  EXPECT_TRUE(IsWindow(window_)) << "hidden, not destroyed";
}

// The close box drawn at the left of the floating window's title bar,
// pressed and released by the user, hides the window as the menu's close
// does.
TEST_F(CapturedWindowTest, AClickOnTheCloseBoxHidesIt) {
  // The window must be visible to begin with, or the wait at the end would succeed without any
  // click.
  ASSERT_TRUE(Wyndle::IsWindowVisible(window_));
  Rect frame{}, content{};
  ASSERT_EQ(GetWindowBounds(Wyndle::GetWindowRef(window_), kWindowStructureRgn, &frame), noErr);
  ASSERT_EQ(GetWindowBounds(Wyndle::GetWindowRef(window_), kWindowContentRgn, &content), noErr);
  // The title bar's height is the distance between the top of the whole window and the top of its
  // content.
  const int bar = content.top - frame.top;
  ASSERT_GE(bar, 16) << "a floating window's title bar";
  // With a bar of 22 the box measures 14, and its centre lies 13 pixels from the left and 11 from
  // the top of the frame.
  const int box = bar - 8;  // the round box 6 pixels in from the left, 4 down
  display_.Click(frame.left + 6 + box / 2, frame.top + 4 + box / 2);
  // The click comes through the display, not as a direct call, so messages are pumped until it has
  // taken effect or ten seconds pass.
  EXPECT_TRUE(Pump([this] { return !Wyndle::IsWindowVisible(window_); }, std::chrono::seconds(10)))
      << "the click closed the window";
  EXPECT_TRUE(IsWindow(window_)) << "hidden, not destroyed";
}

}  // namespace
