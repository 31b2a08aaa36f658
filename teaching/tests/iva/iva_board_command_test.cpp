// The board commands on the real 2D board under the X display: each
// command's effect read back from the board, blindfold play, classroom
// games, and what the end of a script leaves on the board.
#include <functional>
#include <string>

#include "game_and_player_records.h"
#include "iva.h"
#include "on_screen_board.h"
#include "rendered_board.h"
#include "task_lists.h"

namespace {

// Starts scripts of braced commands on the rendered board and reads their effects back from the
// board and from the game record behind it. Nothing moves by itself: Fire turns task list 0 until
// the script is prepared, then task list 1 until its commands have run. The script is left hanging
// in a long wait, because an ordinary game is put back as soon as the script ends, and the effects
// have to be read before that. stopIVAImmediately followed by EndAll then brings the end about,
// after which the tests look at what remains.
constexpr unsigned char kE2 = 0x64, kE4 = 0x44, kD5 = 0x33, kE5 = 0x34;
// The bit in the game's flags that makes the end of a script keep its work instead of putting the
// board back.
constexpr std::uint32_t kClassroomGame = 0x1000;

class IvaBoardCommandTest : public boarddisplay::OnScreenBoard {
 protected:
  void SetUp() override {
    OnScreenBoard::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be asked for here
    // before the task lists are made.
    if (IsSkipped()) return;
    for (int list : {0, 1}) ASSERT_EQ(taskListCreate(list, 0), 1);
  }
  // The order matters: the script is stopped and its remaining tasks run while the lists and the
  // board still exist, and only then are these taken down.
  void TearDown() override {
    stopIVAImmediately();
    EndAll();
    for (int list : {0, 1}) taskListDestroy(list);
    OnScreenBoard::TearDown();
  }
  static void EndAll() {
    // The limit of 1000 rounds keeps a script that does not end from hanging the test run.
    for (int i = 0; i < 1000 && getCurrentIVA() != nullptr; ++i) {
      taskListExecute(0);
      taskListExecute(1);
    }
  }
  // Starts the script and fires its commands (one per turn) without ending
  // it: a last long wait keeps it playing.
  _IVA* Fire(const std::string& script, int type = ivatype::kNoArchive) {
    // The added wait comes last, so the first waiting status means that the commands before it
    // have fired. A script passed in must therefore hold no wait of its own, or Fire would return
    // at that one with the rest still to come.
    _IVA* iva = startIVAWithoutHook(type, (script + "{D:100000}").c_str());
    // Preparation is over when its task has gone from list 0; the bound stops the loop if it never
    // goes.
    for (int i = 0; i < 1000 && taskExists(nullptr, 0, kIvaPreprocessTaskId, kIvaTaskClass, kTaskByIdAndClass); ++i) {
      taskListExecute(0);
    }
    for (int i = 0; i < 200 && ivaIsLive(iva) && (getIVAStatus(iva) & ivastatus::kWaiting) == 0; ++i) taskListExecute(1);
    // A script that ended early gives nullptr, so that callers do not go on with a dead handle.
    return ivaIsLive(iva) ? iva : nullptr;
  }
  // The value is the kind of mark, not a yes or no: 0 is none, and the cases below expect 1, 2, 4
  // and 16 for different marks.
  int Highlight(unsigned char square) { return Board().GetSquareHighlight(square); }
  std::uint32_t Arrows() { return Board().GetBoardArrows()->count; }
  unsigned char Piece(unsigned char square) { return Board().GetPieceOnSquare(square); }
  unsigned char Ghost(unsigned char square) { return Board().IsGhostPiece(square); }
  // Writes the board as rendered to a PNG in the working directory, for looking at by eye; no
  // expectation reads it back.
  void Screenshot(const char* name) {
    int width = 0, height = 0;
    const std::vector<std::uint32_t> pixels = rendered_->Pixels(&width, &height);
    writeBoardPng(std::string(name) + ".png", pixels, width, height);
  }
};

// A piece code has its colour in the high digit, 1 for white and 2 for black, and its kind in the
// low one: 0x15 is a white pawn, 0x11 a white queen, 0x24 a black knight. The side to move uses
// 0x10 and 0x20 in the same way.
TEST_F(IvaBoardCommandTest, EachCommandChangesTheBoardAsItSays) {
  const unsigned char kEmptySquare = kNoPieceCode;
  const struct {
    const char* script;
    std::function<bool()> shows;
  } cases[] = {
      {"{A:Ne2e4}", [&] { return Arrows() == 1; }},
      {"{A:Ne2e4}{R}", [&] { return Arrows() == 0; }},
      {"{B:8/8/8/4k3/8/8/8/4K3 b - - 0 1}",
       [&] { return Piece(kE5) == 0x20 && Piece(kE2) == kNoPieceCode && game_->side == 0x20; }},
      {"{H:e4d5}", [&] { return Highlight(kE4) == 2 && Highlight(kD5) == 2; }},
      {"{H1:e4}", [&] { return Highlight(kE4) == 2; }},
      {"{H2:e4}", [&] { return Highlight(kE4) == 4; }},
      {"{HI:e4}", [&] { return Highlight(kE4) == 1; }},
      {"{Hx:e4}", [&] { return Highlight(kE4) == 0; }},
      {"{H:e4}{C}", [&] { return Highlight(kE4) == 0; }},
      {"{H:e4}{N:d5}", [&] { return Highlight(kE4) == 0 && Highlight(kD5) == 2; }},
      {"{F:B}", [&] { return Board().GetSettings()->blackOnBottom == 1; }},
      {"{G:WQe4}", [&] { return Ghost(kE4) == 0x11; }},
      {"{G:WQe4}{G:BNd5}{O:e4}", [&] { return Ghost(kE4) != 0x11 && Ghost(kD5) == 0x24; }},
      {"{G:WQe4}{G:BNd5}{O}", [&] { return Ghost(kE4) != 0x11 && Ghost(kD5) != 0x24; }},
      {"{K:Look at the centre}", [&] { return true; }},
      {"{M:b}", [&] { return game_->side == 0x20; }},
      {"{P:BQe4}", [&] { return Piece(kE4) == 0x21; }},
      {"{S:e2e4}", [&] { return Piece(kE4) == 0x15 && Piece(kE2) == kEmptySquare; }},
      {"{S:e2e4}{U}", [&] { return Piece(kE2) == 0x15 && Piece(kE4) == kEmptySquare; }},
      {"{X:e2}", [&] { return Piece(kE2) == kEmptySquare && game_->board[kE2] == 0x15; }},
      // Bad arguments change nothing.
      {"{H:e4d}{S:z9a1}{P:WXe4}{G:WQ}{A:Ne2}{B:not a position}{X:e9}",
       [&] {
         // One script holds all the malformed commands, so this also shows that a bad argument
         // does not keep the script from reaching its final wait.
         return Highlight(kE4) == 0 && Piece(kE2) == 0x15 && Piece(kE4) == kEmptySquare && Arrows() == 0 &&
                Ghost(kE4) != 0x11;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    _IVA* iva = Fire(c.script);
    ASSERT_NE(iva, nullptr);
    EXPECT_TRUE(c.shows());
    stopIVAImmediately();
    EndAll();
    // The cases share one board and game. The side to move and the board's direction, which {M:b}
    // and {F:B} change, are set back here so that the next case starts from the same state.
    game_->side = 0x10;
    Board().GetSettings()->blackOnBottom = 0;
    Board().SettingsChanged(settingsmask::kBottomSide);
    // This has weight for cases such as {X:e2} and {S:e2e4}, which emptied e2 while they played.
    EXPECT_EQ(Piece(kE2), 0x15) << "the end puts the position back";
    EXPECT_EQ(Highlight(kE4), 0);
    EXPECT_EQ(Arrows(), 0u);
  }
}

TEST_F(IvaBoardCommandTest, AnnotationVoicesMarkLegalMovesAndUndoAfterAGhostKeepsThePosition) {
  // The command functions are called directly here, with a state that holds nothing but the board
  // and no running script.
  _IVA_DO state{};
  state.board = &Board();
  EXPECT_EQ(doHighlightCommand(&state, "e4", 2, 0, ivatype::kAnnotation), 1);
  // The same argument 2 that marks a square with 2 in a script gives 16, the legal-move mark,
  // under the annotation type.
  EXPECT_EQ(Highlight(kE4), 16);
  Board().SetSquareHighlight(kD5, 2);
  EXPECT_EQ(doUnHighlightCommand(&state, ivatype::kAnnotation), 1);
  EXPECT_EQ(Highlight(kE4), 0);
  EXPECT_EQ(Highlight(kD5), 2) << "only legal-move marks go";
  Board().RemoveAllHighlights();
  EXPECT_EQ(doHighlightCommand(nullptr, "e4", 2, 0, 0), 0);
  // "U" after only a ghost: the ghost goes, the position is not reloaded.
  _IVA* iva = Fire("{G:WQe4}");
  ASSERT_NE(iva, nullptr);
  // The missing pawn is the witness: reloading the position would bring it back to e2, so an empty
  // e2 after "U" proves that only the ghost was taken off.
  Board().RemovePiece(kE2);  // a change the script did not make
  ivaFireCommand(iva, "U");
  EXPECT_NE(Ghost(kE4), 0x11);
  EXPECT_EQ(Piece(kE2), kNoPieceCode) << "not reloaded";
  Board().AddPiece(0x15, kE2);
}

TEST_F(IvaBoardCommandTest, BlindfoldSkipsTheDrawingCommands) {
  Board().GetSettings()->blindfold = 1;
  _IVA* iva = Fire("{A:Ne2e4}{H:e4}{G:WQd5}{P:BQe4}{S:e2e4}{X:d2}{M:b}");
  ASSERT_NE(iva, nullptr);
  EXPECT_EQ(Arrows(), 0u);
  EXPECT_EQ(Highlight(kE4), 0);
  EXPECT_NE(Ghost(kD5), 0x11);
  EXPECT_EQ(Piece(kE4), kNoPieceCode);
  EXPECT_EQ(Piece(kE2), 0x15);
  // 0x63 is d2: the high digit counts rows down from the eighth rank (8 - 2 = 6) and the low digit
  // counts files from a = 0, so d is 3.
  EXPECT_EQ(Piece(0x63), 0x15);
  EXPECT_EQ(game_->side, 0x20) << "the side to move still changes";
  game_->side = 0x10;
  Board().GetSettings()->blindfold = 0;
}

TEST_F(IvaBoardCommandTest, AClassroomGameKeepsTheScriptsWorkAndItsBoardFollows) {
  game_->flags |= kClassroomGame;
  _IVA* iva = Fire("{S:e2e4}{P:BQd5}{X:d2}{A:Ne2e4}{H:e4}");
  ASSERT_NE(iva, nullptr);
  // These read the game record, not the display. In an ordinary game {X:e2} left the record's pawn
  // in place; here {X:d2} empties the record's square too.
  EXPECT_EQ(game_->board[kE4], 0x15);
  EXPECT_EQ(game_->board[kE2], 0);
  EXPECT_EQ(game_->board[kD5], 0x21);
  EXPECT_EQ(game_->board[0x63], 0);
  stopIVAImmediately();
  EndAll();
  EXPECT_EQ(Arrows(), 1u) << "a classroom script leaves its arrows";
  EXPECT_EQ(Highlight(kE4), 2);
  EXPECT_EQ(Piece(kE4), 0x15);
  Screenshot("iva_classroom_end");
  // With the bit cleared the same game counts as an ordinary one, so the next end must also clear
  // the arrow that the classroom script left behind.
  game_->flags &= ~kClassroomGame;
  // Any other game is put back at the end, its last move marked again.
  _IVA* other = Fire("{A:Ne2e4}{H:d5}{P:BQe5}");
  ASSERT_NE(other, nullptr);
  Screenshot("iva_game_playing");
  stopIVAImmediately();
  EndAll();
  EXPECT_EQ(Arrows(), 0u);
  EXPECT_EQ(Highlight(kD5), 0);
  EXPECT_EQ(Piece(kE5), kNoPieceCode);
  Screenshot("iva_game_end");
}

}  // namespace
