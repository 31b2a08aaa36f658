// The real board window driven with the messages a user's mouse and keys
// produce, over a real game and the recording renderer (50-pixel squares,
// a 25-pixel frame): drags and drops, promotion, two clicks, quick entry,
// typed moves, the hook's answers, moving the board itself, the function
// keys, the layout change and every game-change code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "board_test_support.h"
#include "board_window.h"
#include "board_window_standins.h"
#include "embedded_commands.h"
#include "game_flow.h"
#include "game_list.h"
#include "game_moves.h"
#include "game_text_test_support.h"
#include "room_move_queue.h"
#include "why_not_move.h"
#include "win_main.h"

namespace {

// The promotion question answered with the kind a test chose.
int gPromotionAnswer = 5;
// The chooser is a plain function pointer with no data argument, so the answer travels through the
// global.
int AnswerPromotion(HINSTANCE, HWND) { return gPromotionAnswer; }
// The chooser stays installed after the test that calls this, until setPromotionChooser(nullptr)
// takes it out again.
void AnswerPromotionsWith(int kind) {
  gPromotionAnswer = kind;
  setPromotionChooser(&AnswerPromotion);
}

using boardtest::BoardFixture;
using boardtest::RecordingDisplayBoard;
using boardtest::Sq;

// Packs a point as mouse messages carry it, y in the high word and x in the low. The mask keeps
// the sign bits of a negative x out of y.
LPARAM At(int x, int y) { return static_cast<LPARAM>((y << 16) | (x & 0xFFFF)); }

// The centre of a square in the board window.
LPARAM Centre(const char* name) {
  // The low three bits are the column from the left and the high four the row from the top, which
  // holds while White is at the bottom. For e2, 0x64, column 4 and row 6 give x = 25 + 200 + 25 =
  // 250 and y = 25 + 300 + 25 = 350.
  const unsigned char square = Sq(name);
  return At(boardtest::kFrame + (square & 7) * boardtest::kCell + boardtest::kCell / 2,
            boardtest::kFrame + (square >> 4) * boardtest::kCell + boardtest::kCell / 2);
}

// Game changes reach the board window as the frame sends them.
class WindowServices : public gametext::RoomServices {
 public:
  // The code is recorded before the window sees it. SendMessageA returns after the window has
  // handled the message, so a test can look at the board as soon as the game call is back.
  void notifyGameChanged(int code, tag_GAME* game, int) override {
    codes.push_back(code);
    if (window != nullptr) SendMessageA(window, kGameChangedMessage, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(game));
  }
  // Stays null until SetUp has a board window to give; until then changes are recorded but not
  // sent on.
  HWND window = nullptr;
  std::vector<int> codes;
};

// Answers per message, and every message seen.
struct HookAnswers {
  // Pairs of message and answer. The first pair that matches wins, and a message without a pair is
  // answered with 0.
  std::vector<std::pair<unsigned, int>> answers;
  std::vector<unsigned> seen;
  CHESSMOVE lastMove{};  // read through the move hook's wParam
};

// The data argument is the address of the test's HookAnswers, so that object must outlive the
// hook's registration.
int RecordingHook(HWND, unsigned message, WPARAM wParam, long, unsigned long data) {
  auto* hook = reinterpret_cast<HookAnswers*>(data);
  hook->seen.push_back(message);
  // The move is copied during the call because wParam is just an address that the caller lends.
  if (message == kMoveHookCode) hook->lastMove = *reinterpret_cast<const CHESSMOVE*>(wParam);
  for (const auto& [which, answer] : hook->answers)
    if (which == message) return answer;
  // 0 leaves the message to the window's own handling; the tests use 1 and 2 to take it away.
  return 0;
}

class BoardWindowTest : public BoardFixture {
 protected:
  // The base class creates the board and its window first. The services need that window's handle
  // before Start puts a game on it.
  void SetUp() override {
    BoardFixture::SetUp();
    services_.window = board_->GetBoardWindow();
    Start("");
  }
  // The current game is cleared while the board and the game still exist; the base then destroys
  // the board, and games_ goes later with the fixture's members.
  void TearDown() override {
    setCurrentGame(nullptr);
    BoardFixture::TearDown();
  }
  // Puts a new game on the board, the initial position for an empty text. The resumed code makes
  // the window show it, and the recordings are emptied afterwards so that a test counts just what
  // it causes itself.
  void Start(const std::string& fen) {
    game_ = games_.keep(gametext::gameFromFen(fen));
    ASSERT_NE(game_, nullptr);
    setCurrentGame(game_);
    Send(kGameChangedMessage, gamechange::kResumed, reinterpret_cast<LPARAM>(game_));
    RecordingDisplayBoard::Calls().clear();
    services_.codes.clear();
    services_.panes.clear();
  }
  // Reads the window from board_ at each call, so it cannot be used once the board is destroyed.
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageA(board_->GetBoardWindow(), message, wParam, lParam);
  }
  // A whole drag: press on the centre of the square, one mouse move to the target, release at the
  // same point.
  void Drag(const char* from, LPARAM to, WPARAM keys = 0) {
    Send(WM_LBUTTONDOWN, keys, Centre(from));
    Send(WM_MOUSEMOVE, keys, to);
    Send(WM_LBUTTONUP, keys, to);
  }
  // Press and release on one square with no mouse move between them, which two-click moves and
  // quick entry build on.
  void Click(const char* square) {
    Send(WM_LBUTTONDOWN, 0, Centre(square));
    Send(WM_LBUTTONUP, 0, Centre(square));
  }
  // The cast keeps a character above 127 from being sign-extended into a huge wParam.
  void Type(const std::string& text) {
    for (char c : text) Send(WM_CHAR, static_cast<unsigned char>(c), 0);
  }
  // GamePiece reads the game's own board and Shown the window's. An empty square is 0 in the first
  // and 255 in the second, so the two are compared with different values.
  unsigned char GamePiece(const char* square) const { return game_->board[Sq(square)]; }
  unsigned char Shown(const char* square) const { return board_->GetPieceOnSquare(Sq(square)); }
  // Looks before reading, since operator[] would insert an empty pane and spoil later checks of
  // count(0).
  std::string Pane() { return services_.panes.count(0) != 0 ? services_.panes[0] : ""; }

  WindowServices services_;
  // Must be declared after services_, which it refers to; members are destroyed in reverse, so the
  // services are uninstalled before they go.
  ScopedGameServices installed_{services_};
  gametext::OwnedGames games_;
  tag_GAME* game_ = nullptr;
};

TEST_F(BoardWindowTest, DragsAndDrops) {
  struct Case {
    const char* name;
    const char* from;
    LPARAM to;
    bool computerOnMove;
    bool played;
    bool explained;
  } cases[] = {
      {"legal", "e2", Centre("e4"), false, true, false},
      {"illegal", "g1", Centre("g3"), false, false, true},
      {"own square", "e2", Centre("e2"), false, false, false},
      {"off the board", "e2", At(5, 5), false, false, false},
      {"engine on move", "e2", Centre("e4"), true, false, false},
  };
  // Each case starts from a new initial position, because a played move would change the next
  // one's board.
  for (const Case& c : cases) {
    Start("");
    // With an engine on move the same legal drag must leave both boards as they were.
    game_->white.type = c.computerOnMove ? kPlayerComputer : kPlayerHuman;
    Drag(c.from, c.to);
    // Piece codes join a colour, 0x10 for White and 0x20 for Black, with a kind: 5 is the pawn and
    // 4 the knight, so 0x15 is a white pawn.
    EXPECT_EQ(GamePiece("e4"), c.played ? 0x15 : 0) << c.name;
    EXPECT_EQ(Shown("e4"), c.played ? 0x15 : 255) << c.name;
    EXPECT_EQ(Shown("e2"), c.played ? 255 : 0x15) << c.name;
    EXPECT_EQ(Shown("g1"), 0x14) << c.name;
    EXPECT_EQ(board_->GetDragPiece(), 255) << c.name;
    if (c.played) {
      // A dropped move has its own change code. The piece is already under the mouse, so sliding
      // it from e2 again would be wrong.
      EXPECT_EQ(services_.codes, std::vector<int>{gamechange::kNewMoveDropped}) << c.name;
      EXPECT_EQ(RecordingDisplayBoard::Count("SlidePiece"), 0) << "a dropped move is placed, not slid";
    }
    // The expected text is built by the same two calls, the reason and then its filter, so the
    // test holds whatever the wording is.
    if (c.explained) {
      char why[512] = {};
      char shown[512] = {};
      eWhyNotMove(game_->board, game_->side, Sq("g1"), Sq("g3"), why, sizeof why);
      FilterAnnotation(why, shown);
      EXPECT_EQ(services_.panes.count(0), 1u) << "the explanation is shown";
      EXPECT_EQ(Pane(), std::string(shown)) << c.name;
    } else {
      // A drag that needs no explanation may leave the pane untouched or clear it; both count as
      // no text.
      EXPECT_TRUE(Pane() == "" || Pane() == "(cleared)") << c.name << ": " << Pane();
    }
  }
}

TEST_F(BoardWindowTest, APressLiftsOnlyRealPieces) {
  // 0x07 and 0x08 carry neither colour bit, 0x30 carries both, and 0x16 has a kind beyond the
  // pawn's 5. They are put on the shown board alone; the game's e4 stays empty.
  for (unsigned char odd : {0x07, 0x30, 0x16, 0x08}) {
    board_->AddPiece(odd, Sq("e4"));
    Send(WM_LBUTTONDOWN, 0, Centre("e4"));
    EXPECT_EQ(board_->GetDragPiece(), 255) << int{odd};
    EXPECT_EQ(Shown("e4"), odd) << "stays put";
    Send(WM_LBUTTONUP, 0, Centre("e4"));
  }
}

TEST_F(BoardWindowTest, PromotionIsAnsweredPerPiece) {
  for (int kind = 1; kind <= 5; ++kind) {
    // The position is set up again for each kind, since a finished promotion leaves no pawn on e7.
    Start("k7/4P3/8/8/8/8/8/4K3 w - - 0 1");
    AnswerPromotionsWith(kind);
    Drag("e7", Centre("e8"));
    // Kinds 1 to 4 become the new piece directly, 0x10 | kind. 5 is the pawn's own kind and serves
    // as the answer for no choice.
    if (kind < 5) {
      EXPECT_EQ(GamePiece("e8"), 0x10 | kind) << kind;
      EXPECT_EQ(Shown("e8"), 0x10 | kind) << kind;
    } else {
      EXPECT_EQ(GamePiece("e7"), 0x15) << "no choice: the pawn returns";
      EXPECT_EQ(Shown("e7"), 0x15);
      EXPECT_EQ(services_.panes.count(0), 1u) << "with an explanation";
    }
  }
  // The chooser is global to the program and would otherwise answer in later tests.
  setPromotionChooser(nullptr);
}

TEST_F(BoardWindowTest, TwoClickMovesAndALostCapture) {
  board_->GetSettings()->twoClickMoves = 1;
  Click("e2");
  EXPECT_EQ(board_->GetDragPiece(), 0x15) << "still lifted after the first click";
  // Bit 8 of the highlight marks the square of the lifted piece, and must go out again when the
  // piece is put back.
  EXPECT_NE(board_->GetSquareHighlight(Sq("e2")) & 8, 0);
  Click("e4");
  EXPECT_EQ(GamePiece("e4"), 0x15);
  EXPECT_EQ(Shown("e4"), 0x15);

  // White has just moved, so the second half uses a black pawn.
  Click("e7");
  EXPECT_EQ(board_->GetDragPiece(), 0x25);
  // Losing the mouse capture ends the move that waits for its second click.
  Send(WM_CAPTURECHANGED, 0, 0);
  EXPECT_EQ(board_->GetDragPiece(), 255);
  EXPECT_EQ(Shown("e7"), 0x25) << "put back";
  EXPECT_EQ(board_->GetSquareHighlight(Sq("e7")) & 8, 0);
  // e7-e5 would be legal here, so a selection that survived the lost capture would show as a pawn
  // on e5.
  Click("e5");
  EXPECT_EQ(GamePiece("e5"), 0) << "the next click starts afresh";
}

TEST_F(BoardWindowTest, QuickEntryPlaysTheOnlyMove) {
  board_->GetSettings()->quickEntry = 1;
  // Quick entry plays a clicked target square when exactly one legal move reaches it. Two moves
  // reach a3, so the click must do nothing.
  Click("a3");
  EXPECT_EQ(gameMoveGetLast(game_), nullptr) << "a2-a3 and Nb1-a3: no move";
  Click("e4");
  EXPECT_EQ(GamePiece("e4"), 0x15) << "only e2-e4 reaches e4";
  EXPECT_EQ(Shown("e4"), 0x15);
  // The plain new-move code, unlike the one of a dropped move, makes the window slide the piece,
  // as no piece was carried by the mouse.
  EXPECT_EQ(services_.codes, std::vector<int>{gamechange::kNewMove});
  EXPECT_EQ(RecordingDisplayBoard::Count("SlidePiece"), 1) << "shown sliding";
}

TEST_F(BoardWindowTest, TypedMovesAndWrongCharacters) {
  // A move is played as soon as the typed text is complete, without Enter, and the text is then
  // emptied.
  Type("Nf3");
  EXPECT_EQ(GamePiece("f3"), 0x14);
  EXPECT_EQ(Shown("f3"), 0x14);
  EXPECT_STREQ(boardWnd_TypedText(), "");
  // A lone e can still grow into e5 or e6 for Black, so it is kept.
  Type("e");
  EXPECT_STREQ(boardWnd_TypedText(), "e");
  Type("z");
  EXPECT_STREQ(boardWnd_TypedText(), "e") << "a wrong character keeps the text";
  Type("5");
  EXPECT_EQ(GamePiece("e5"), 0x25);
  // The f1 bishop still stands between king and rook. The text is complete but not playable, and
  // is dropped instead of being kept like an unfinished one.
  Type("O-O");
  EXPECT_STREQ(boardWnd_TypedText(), "") << "not legal here";
  // White is on move again after e5, and making White an engine leaves no human who could type.
  game_->white.type = kPlayerComputer;
  services_.panes.clear();
  Type("d");
  EXPECT_EQ(services_.panes.count(0), 1u) << "string 139 when no human is on move";
  EXPECT_STREQ(boardWnd_TypedText(), "");
}

TEST_F(BoardWindowTest, HookAnswersPerMessage) {
  HookAnswers hook;
  board_->SetHook(&RecordingHook, reinterpret_cast<unsigned long>(&hook));
  // Both nonzero answers count as taking the message.
  for (int answer : {1, 2}) {
    hook.answers = {{WM_LBUTTONDOWN, answer}};
    Send(WM_LBUTTONDOWN, 0, Centre("e2"));
    EXPECT_EQ(board_->GetDragPiece(), 255) << "the hook took the press, " << answer;
    Send(WM_LBUTTONUP, 0, Centre("e2"));
  }
  for (int answer : {1, 2}) {
    // Here the press goes through and the pawn is lifted; the hook is asked when the move is about
    // to be played, and the pawn must then return to e2.
    hook.answers = {{kMoveHookCode, answer}};
    Drag("e2", Centre("e4"));
    EXPECT_EQ(GamePiece("e4"), 0) << "the hook took the move, " << answer;
    EXPECT_EQ(Shown("e2"), 0x15);
    // 0x64 is row 6, column 4, and 0x44 is row 4 of the same column. The hook could not have read
    // them through a shortened address.
    EXPECT_EQ(hook.lastMove.from, 0x64) << "the move's whole address reached the hook";
    EXPECT_EQ(hook.lastMove.to, 0x44);
  }
  // A resumed game would be laid out anew on the board; with the hook's answer no piece may be
  // removed.
  hook.answers = {{kGameChangedMessage, 1}};
  RecordingDisplayBoard::Calls().clear();
  Send(kGameChangedMessage, gamechange::kResumed, reinterpret_cast<LPARAM>(game_));
  EXPECT_EQ(RecordingDisplayBoard::Count("RemovePiece"), 0) << "the hook took the game change";
  hook.answers = {};
  Drag("e2", Centre("e4"));
  EXPECT_EQ(GamePiece("e4"), 0x15);
  EXPECT_NE(std::find(hook.seen.begin(), hook.seen.end(), kMoveHookCode), hook.seen.end());
  // The hook's data is a local object of this test, so the hook has to go before the test returns
  // and the fixture shuts down.
  board_->SetHook(nullptr, 0);
}

// A hook that destroys the board inside the call.
std::unique_ptr<ChessBoard>* gDoomed = nullptr;
// Returns 0, which asks the window to carry on with the press although its board is already gone.
int DestroyingHook(HWND, unsigned, WPARAM, long, unsigned long) {
  gDoomed->reset();
  return 0;
}

TEST_F(BoardWindowTest, AHookThatDestroysTheBoardIsSurvived) {
  gDoomed = &board_;
  // The room must not keep a pointer to a board that is about to be deleted.
  room_.board = nullptr;
  board_->SetHook(&DestroyingHook, 0);
  // The handle is kept because board_ is null after the press, and Send would read through it.
  HWND window = board_->GetBoardWindow();
  SendMessageA(window, WM_LBUTTONDOWN, 0, Centre("e2"));
  EXPECT_EQ(board_, nullptr);
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(BoardWindowTest, ModifierPressesMoveTheBoardWithTheQueueHeld) {
  Renderer()->movesBoard = true;
  // Starts with the queue released, so that the holds seen below come from the presses.
  roomMoveQueueHold(0);
  struct Case {
    WPARAM keys;
    LPARAM where;
    int state;
  } cases[] = {{MK_SHIFT, Centre("e4"), 1}, {0x20, Centre("e4"), 3}, {0, At(5, 5), 1}};
  // The first two presses hit the empty e4 with a key held, the third hits the frame at (5, 5)
  // without one. Each holds the move queue until the release, which must bring back both state 0
  // and a free queue.
  for (const Case& c : cases) {
    Send(WM_LBUTTONDOWN, c.keys, c.where);
    EXPECT_EQ(board_->TrackingState(), c.state) << c.keys;
    EXPECT_TRUE(roomMoveQueueHeld());
    Send(WM_MOUSEMOVE, c.keys, At(60, 60));
    Send(WM_LBUTTONUP, c.keys, At(60, 60));
    EXPECT_EQ(board_->TrackingState(), 0);
    EXPECT_FALSE(roomMoveQueueHeld());
  }
  // The same Shift press on an occupied square picks up the piece instead of moving the board.
  Send(WM_LBUTTONDOWN, MK_SHIFT, Centre("e2"));
  EXPECT_EQ(board_->GetDragPiece(), 0x15) << "a piece under the press is lifted";
  Send(WM_LBUTTONUP, MK_SHIFT, Centre("e2"));
}

TEST_F(BoardWindowTest, LayoutChangeTurnsTheBoardOnlyWhenAsked) {
  // wParam says whether to turn the board. The message is answered with 1 either way, so the
  // answer alone does not tell whether anything changed.
  EXPECT_EQ(Send(kLayoutChangedMessage, 0, 0), 1);
  EXPECT_EQ(board_->GetSettings()->blackOnBottom, 0);
  EXPECT_EQ(Send(kLayoutChangedMessage, 1, 0), 1);
  EXPECT_EQ(board_->GetSettings()->blackOnBottom, 1);
  EXPECT_EQ(RecordingDisplayBoard::Count("SettingsChanged 1"), 1);
}

TEST_F(BoardWindowTest, GameChangeCodes) {
  // Without this setting the mark on f3 checked below is not asked for.
  board_->GetSettings()->highlightMoves = 1;
  CHESSMOVE move{};
  move.from = Sq("g1");
  move.to = Sq("f3");
  // Fills in the flags that the game expects a move to carry before it is handed over.
  eValidateMoveFlags(game_->board, game_->side, &move, 1);
  // The window is not called here directly: the game notifies the services, and these send the
  // change on to it.
  ASSERT_EQ(gameHandleNewMove(game_, &move, 0, 0), 0);
  EXPECT_EQ(Shown("f3"), 0x14);
  // A knight's path has two legs, hence two slides where the pawn in the quick-entry test needs
  // one.
  EXPECT_EQ(RecordingDisplayBoard::Count("SlidePiece"), 2) << "code 9 slides the knight along its L";
  EXPECT_NE(board_->GetSquareHighlight(Sq("f3")) & 8, 0) << "the last move is marked";

  RecordingDisplayBoard::Calls().clear();
  ASSERT_EQ(gameHandleTakeback(game_, 0), 0);
  EXPECT_EQ(Shown("g1"), 0x14) << "code 11 takes it back";
  EXPECT_EQ(Shown("f3"), 255);

  // These codes are answered with 1 like handled ones but must not touch the renderer.
  for (int code : {2, 3, 4, 5, 6, 7, 8, 13, 16, 40}) {
    RecordingDisplayBoard::Calls().clear();
    EXPECT_EQ(Send(kGameChangedMessage, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(game_)), 1);
    EXPECT_TRUE(RecordingDisplayBoard::Calls().empty()) << "code " << code << " changes nothing";
  }
  // The two jump codes work as a pair: drawing is off from the first until the second arrives.
  Send(kGameChangedMessage, gamechange::kJumpBegins, reinterpret_cast<LPARAM>(game_));
  EXPECT_FALSE(board_->DisplayIsOn());
  Send(kGameChangedMessage, gamechange::kJumpEnds, reinterpret_cast<LPARAM>(game_));
  EXPECT_TRUE(board_->DisplayIsOn());
  EXPECT_EQ(Send(kGameChangedMessage, gamechange::kResumed, 0), 0) << "without a game";
}

// The game plays e2-e4 while the mouse holds that very pawn. The drag must end first, or the pawn
// would be both in the hand and on e4.
TEST_F(BoardWindowTest, AnIncomingMoveOnTheDragStartAbortsTheDrag) {
  Send(WM_LBUTTONDOWN, 0, Centre("e2"));
  ASSERT_EQ(board_->GetDragPiece(), 0x15);
  CHESSMOVE move{};
  move.from = Sq("e2");
  move.to = Sq("e4");
  eValidateMoveFlags(game_->board, game_->side, &move, 1);
  ASSERT_EQ(gameHandleNewMove(game_, &move, 0, 0), 0);
  EXPECT_EQ(board_->GetDragPiece(), 255);
  EXPECT_EQ(Shown("e4"), 0x15);
  EXPECT_EQ(Shown("e2"), 255);
  Send(WM_LBUTTONUP, 0, Centre("e5"));
  EXPECT_EQ(GamePiece("e5"), 0) << "the release after the abort plays nothing";
}

TEST_F(BoardWindowTest, QueuedMouseMovesAreHandledAsOneStep) {
  Send(WM_LBUTTONDOWN, 0, Centre("e2"));
  // Posting just queues the messages; the window procedure does not run, so the recording can be
  // cleared afterwards.
  for (int i = 0; i < 1000; ++i) PostMessageA(board_->GetBoardWindow(), WM_MOUSEMOVE, 0, At(100 + i % 50, 100));
  RecordingDisplayBoard::Calls().clear();
  MSG message{};
  // Takes one move from the queue and dispatches it. The handler is expected to fetch the other
  // 999 itself and draw the piece once.
  ASSERT_TRUE(PeekMessageA(&message, board_->GetBoardWindow(), WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
  DispatchMessageA(&message);
  EXPECT_EQ(RecordingDisplayBoard::Count("DragPiece"), 1);
  EXPECT_FALSE(PeekMessageA(&message, board_->GetBoardWindow(), WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
  // Released on its own square, the pawn goes back without a move and the capture ends.
  Send(WM_LBUTTONUP, 0, Centre("e2"));
}

TEST_F(BoardWindowTest, DestroyedWhileTrackingIsSafe) {
  Send(WM_LBUTTONDOWN, 0, Centre("e2"));
  // As with the destroying hook, the room lets go of the board first. The test passes by getting
  // through the reset while a piece is lifted.
  room_.board = nullptr;
  board_.reset();
  SUCCEED();
}

}  // namespace
