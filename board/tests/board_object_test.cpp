// The board object over the recording renderer: its state after each
// operation and the notifications its renderer receives, the teaching
// overlays on known positions with the chess library's own lists, the
// switch of renderer, board tracking with the move queue, the overlay
// picture and the getters without a renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "board_test_support.h"
#include "chess_move.h"
#include "dib.h"
#include "environment.h"
#include "room_move_queue.h"
#include "teaching_overlays.h"

namespace {

using boardtest::BoardFixture;
using boardtest::Position;
using boardtest::RecordingDisplayBoard;
using boardtest::Sq;

// Drives a ChessBoard through its public calls and checks two things after each step: the state
// its getters report, and the text lines the recording renderer logs in Calls(). The fixture
// supplies the board and the renderer, and a few tests change the renderer's answers first, to
// make it refuse a set or accept a board drag. Teaching overlays are compared with lists the tests
// request from the chess library themselves, so no squares are written down here. Other tests go
// past the renderer to the room move queue and to the overlay's real window.
class BoardObjectTest : public BoardFixture {};

TEST_F(BoardObjectTest, ANewBoardIsEmptyAndAnswersWithoutRenderer) {
  ChessBoard bare(2);
  EXPECT_NE(bare.GetBoardWindow(), nullptr);
  EXPECT_EQ(bare.GetRoomNum(), 2);
  EXPECT_EQ(bare.GetRenderer(), nullptr);
  for (int row = 0; row < 8; ++row)
    for (int file = 0; file < 8; ++file) {
      const auto square = static_cast<unsigned char>(row * 16 + file);
      // 255 stands for "no piece" and "no square" throughout, since 0 is itself a valid square
      // number, the top left one.
      EXPECT_EQ(bare.GetPieceOnSquare(square), 255);
      EXPECT_EQ(bare.IsGhostPiece(square), 255);
      EXPECT_EQ(bare.GetSquareHighlight(square), 0);
    }
  EXPECT_EQ(bare.GetBoardArrows()->count, 0u);
  EXPECT_EQ(bare.GetBoardLayout()->hasText, 0);
  EXPECT_TRUE(bare.DisplayIsOn());
  EXPECT_EQ(bare.GetTeachMode(), 0);
  EXPECT_EQ(bare.GetDragPiece(), 255);
  EXPECT_EQ(bare.GetDragStart(), 255);
  EXPECT_EQ(bare.GetSquareFromPoint(POINT{5, 5}, true), 255);
  // With the off-board flag false the answer must still be a square, so it falls back to 0 even
  // though there is no renderer to ask.
  EXPECT_EQ(bare.GetSquareFromPoint(POINT{5, 5}, false), 0);
  // Starts as a valid square so that the 255 checked below must have been written by the call.
  unsigned char square = 0;
  EXPECT_EQ(bare.GetPieceFromPoint(POINT{5, 5}, &square), 255);
  EXPECT_EQ(square, 255);
  EXPECT_EQ(bare.GetBoardSize(), 0);
  EXPECT_EQ(bare.GetBoardPos().x, 0);
  EXPECT_EQ(bare.GetChessSetWidth(), 64) << "a set that gives no cell width";
  EXPECT_EQ(bare.GetChessSetHeight(), 100);
  bare.AddPiece(0x14, Sq("e4"));
  EXPECT_EQ(bare.GetPieceOnSquare(Sq("e4")), 0x14) << "the state is kept without a renderer";
  // The count covers every live board: the fixture's own and this one.
  EXPECT_EQ(ChessBoard::m_NumBoards, 2);
}

TEST_F(BoardObjectTest, SetupBoardRemovesEverySquareThenAddsThePieces) {
  const Board88Type initial = Position("");
  board_->SetupBoard(initial.cell);
  // One removal for each of the 64 squares plus one addition for each of the 32 pieces of the
  // initial position makes 96 calls. All removals come first; mixing the two would break the index
  // ranges below.
  ASSERT_EQ(Calls().size(), 96u);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(Calls()[i].rfind("RemovePiece", 0), 0u) << i;
  for (int i = 64; i < 96; ++i) EXPECT_EQ(Calls()[i].rfind("AddPiece", 0), 0u) << i;
  EXPECT_EQ(board_->GetPieceOnSquare(Sq("e1")), 0x10);
  EXPECT_EQ(board_->GetPieceOnSquare(Sq("d8")), 0x21);
  // A null position empties the board instead of being refused.
  board_->SetupBoard(nullptr);
  EXPECT_EQ(board_->GetPieceOnSquare(Sq("e1")), 255);
  EXPECT_EQ(board_->GetPieceOnSquare(0x78), 255) << "off the board";
}

TEST_F(BoardObjectTest, GhostsAndHighlightsKeepTheirCount) {
  board_->AddPiece(0x14, Sq("e4"));
  // Passing 255 as the piece means "use whatever stands on this square"; a real piece code, as for
  // d5 below, is taken as it is and needs no piece there.
  board_->AddGhostPiece(255, Sq("e4"));
  EXPECT_EQ(board_->IsGhostPiece(Sq("e4")), 0x14) << "the square's own piece";
  board_->AddGhostPiece(0x25, Sq("d5"));
  EXPECT_EQ(board_->IsGhostPiece(Sq("d5")), 0x25);
  board_->RemoveAllGhostPieces();
  EXPECT_EQ(board_->IsGhostPiece(Sq("e4")), 255);

  struct Step {
    const char* square;
    int word;
    unsigned count;
  } steps[] = {{"e4", 8, 1}, {"e4", 8, 1}, {"d4", 24, 2}, {"e4", 0, 1}, {"i9", 8, 1}};
  for (const Step& step : steps) {
    const unsigned char square = step.square[0] == 'i' ? 0x78 : Sq(step.square);
    board_->SetSquareHighlight(square, step.word);
    EXPECT_EQ(board_->GetBoardLayout()->highlightCount, step.count) << step.square << " " << step.word;
  }
  // Takes away only bit 16. The word 24 on d4 is 16 + 8, so 8 remains and the square still counts
  // as highlighted.
  board_->RemoveLegalMoveHighlights();
  EXPECT_EQ(board_->GetSquareHighlight(Sq("d4")), 8) << "24 keeps its bit 8";
  EXPECT_EQ(board_->GetBoardLayout()->highlightCount, 1u);
  BoardHighlights saved{};
  board_->SaveHighlights(&saved);
  board_->RemoveAllHighlights();
  EXPECT_EQ(board_->GetBoardLayout()->highlightCount, 0u);
  board_->RestoreHighlights(&saved);
  EXPECT_EQ(board_->GetSquareHighlight(Sq("d4")), 8);
  // Names are read two characters at a time, so the single trailing b is dropped while a1 and h8
  // are still marked.
  board_->SetMultipleSquareHighlights("a1h8b", 16);
  EXPECT_EQ(board_->GetSquareHighlight(Sq("a1")), 16);
  EXPECT_EQ(board_->GetSquareHighlight(Sq("h8")), 16);
  board_->SetMultipleSquareHighlights("z9", 16);
  EXPECT_EQ(board_->GetBoardLayout()->highlightCount, 3u) << "a bad name changes nothing";
}

TEST_F(BoardObjectTest, HighlightMoveMarksTheLastMoveAndKeepsDrawnArrows) {
  CHESSMOVE move{};
  move.from = Sq("e2");
  move.to = Sq("e4");
  board_->SetSquareHighlight(Sq("a1"), 8);
  // Mode 1 first clears the highlights already there, a1 included, and then marks both ends of the
  // move with 8.
  board_->HighlightMove(&move, 0x10, 1);
  EXPECT_EQ(board_->GetSquareHighlight(Sq("a1")), 0);
  EXPECT_EQ(board_->GetSquareHighlight(Sq("e2")), 8);
  EXPECT_EQ(board_->GetSquareHighlight(Sq("e4")), 8);
  EXPECT_EQ(board_->GetBoardLayout()->highlightCount, 2u);

  ASSERT_TRUE(board_->CreateArrow("Ng1f3"));
  // The first letter selects the kind and the next four characters are the from and to squares. A
  // string that is too short, or that names a square off the board at either end, is refused
  // below.
  ASSERT_TRUE(board_->CreateArrow("Xe2e4"));
  const BoardArrows* arrows = board_->GetBoardArrows();
  EXPECT_EQ(arrows->slots[0].kind, 1);
  EXPECT_EQ(arrows->slots[0].knight, 1);
  EXPECT_EQ(arrows->slots[1].kind, 3);
  EXPECT_EQ(arrows->slots[1].knight, 0);
  for (const char* refused : {"N", "Ne2", "Ne2e", "Ni9e4", "Ne2e9"})
    EXPECT_FALSE(board_->CreateArrow(refused)) << refused;

  // Mode 2 shows the move as an arrow instead of highlights. It takes the first free slot, 2 here,
  // because the two drawn arrows hold 0 and 1. The moveArrow flag is what lets a later call
  // replace this arrow without touching the drawn ones.
  board_->HighlightMove(&move, 0x10, 2);
  EXPECT_EQ(board_->GetSquareHighlight(Sq("e4")), 0) << "mode 2 clears bit 8";
  EXPECT_EQ(arrows->slots[2].kind, 263);
  EXPECT_EQ(arrows->slots[2].moveArrow, 1);
  move.from = Sq("g8");
  move.to = Sq("f6");
  board_->HighlightMove(&move, 0x20, 2);
  // The arrow's kind follows the side passed in: 263 for 0x10 and 262 for 0x20.
  EXPECT_EQ(arrows->slots[2].kind, 262) << "the previous move arrow is replaced";
  EXPECT_EQ(arrows->slots[2].knight, 1);
  EXPECT_EQ(arrows->slots[0].inUse + arrows->slots[1].inUse, 2) << "drawn arrows stay";
  // Mode 0 removes the old move arrow and adds no new one.
  board_->HighlightMove(&move, 0x20, 0);
  EXPECT_EQ(arrows->slots[2].inUse, 0);

  // Two drawn arrows remain, so eight more fill all ten slots. Identical arrows are not merged; if
  // they were, a slot would be free and the move arrow below would appear.
  for (int i = 0; i < 8; ++i) board_->CreateArrow("Da1a8");
  board_->HighlightMove(&move, 0x10, 2);
  EXPECT_EQ(std::count_if(std::begin(arrows->slots), std::end(arrows->slots),
                          [](const BoardArrow& a) { return a.moveArrow != 0; }),
            0)
      << "ten slots in use: no move arrow";
  board_->DeleteAllArrows();
  EXPECT_EQ(arrows->count, 0u);
}

TEST_F(BoardObjectTest, TeachModesShowTheLibrarysLists) {
  const Board88Type position = Position("4k3/1P6/8/3p4/4P3/8/8/4K3 w - - 0 1");
  board_->SetupBoard(position.cell);

  // The mode is written straight into the settings here, while the later steps use SetTeachMode,
  // which also clears what the previous mode drew.
  board_->GetSettings()->teachMode = 5272;
  board_->ShowTeachMode(position.cell);
  char covered[kSquareListSize] = {};
  eCalcBoardCoverage(position, 0x10, covered, sizeof covered);
  // An empty list would let the loop below pass without checking a single square.
  ASSERT_GT(std::strlen(covered), 0u);
  // The library returns square names of two characters each, joined without separators and ended
  // by a zero, hence the step of 2.
  for (const char* name = covered; name[0] != '\0'; name += 2)
    EXPECT_EQ(board_->GetSquareHighlight(Sq(name)), 2) << name;
  // Matching the count as well shows that no square outside the list was highlighted.
  EXPECT_EQ(board_->GetBoardLayout()->highlightCount, std::strlen(covered) / 2);

  board_->SetTeachMode(5263);
  board_->ShowTeachMode(position.cell);
  EXPECT_EQ(board_->GetBoardLayout()->highlightCount, 0u) << "5263 draws nothing";

  board_->SetTeachMode(5270);
  board_->ShowTeachMode(position.cell);
  char threats[kSquareListSize] = {};
  eLearnCalcPromoteThreats(position, threats, sizeof threats);
  ASSERT_GT(std::strlen(threats), 0u) << "the pawn on b7";
  for (const char* name = threats; name[0] != '\0'; name += 2)
    EXPECT_EQ(board_->IsGhostPiece(Sq(name)), board_->GetPieceOnSquare(Sq(name))) << name;

  // A highlight set by hand, not by a teach mode, to show that changing the mode clears those too.
  board_->SetSquareHighlight(Sq("a1"), 8);
  board_->SetTeachMode(5261);
  for (const char* name = threats; name[0] != '\0'; name += 2) EXPECT_EQ(board_->IsGhostPiece(Sq(name)), 255);
  EXPECT_EQ(board_->GetBoardLayout()->highlightCount, 0u);

  // The mode is still 5261 here. The step to e5 is open to the white pawn on e4, so a missing
  // ghost is due to the mode and not to the position.
  board_->ShowTeachingLegalMoves(0x14, Sq("e4"), nullptr);
  EXPECT_EQ(board_->IsGhostPiece(Sq("e5")), 255) << "only in mode 5262";
}

TEST_F(BoardObjectTest, ASetTheRendererRefusesReplacesItAndKeepsTheAnchor) {
  pAppEnv = nullptr;  // the view preset is saved nowhere
  RecordingDisplayBoard* first = Renderer();
  first->anchor = POINT{123, 45};
  board_->LoadBoardSet(1);
  EXPECT_EQ(Renderer(), first) << "a set of the same kind";
  // From here the renderer turns down any set, which makes the board delete it and create another.
  // The pointer first must not be used after the next load.
  first->refuseSets = true;
  board_->LoadBoardSet(1);
  ASSERT_NE(Renderer(), nullptr);
  // Counts live renderers rather than comparing pointers, because the new object may be given the
  // old one's address.
  EXPECT_EQ(RecordingDisplayBoard::Renderers().size(), 1u) << "the old renderer was deleted";
  // The new renderer is placed at the anchor read from the old one, so the board stays where it
  // was on a switch.
  EXPECT_NE(std::find(Calls().begin(), Calls().end(), "SetBoardPos 123 45 anchor"), Calls().end());
  EXPECT_NE(std::find(Calls().begin(), Calls().end(), "SettingsChanged 16777215"), Calls().end());
  board_->LoadBoardSet(-1);
  EXPECT_EQ(Calls().back(), "SettingsChanged 16777215") << "-1 does nothing";
}

TEST_F(BoardObjectTest, BoardTrackingHoldsTheQueueOnlyWhenTheRendererAccepts) {
  // The hold belongs to the move queue and not to the board, so it is released first in case it
  // was left set.
  roomMoveQueueHold(0);
  EXPECT_EQ(board_->StartDraggingBoard(POINT{3, 3}), 0);
  EXPECT_EQ(board_->TrackingState(), 0);
  EXPECT_FALSE(roomMoveQueueHeld());
  Renderer()->movesBoard = true;
  // Once the renderer accepts the drag, the queue is held until StopTrackingMouse. A path that
  // ended the drag without that call would leave the queue held.
  EXPECT_EQ(board_->StartDraggingBoard(POINT{3, 3}), 1);
  EXPECT_TRUE(board_->BoardIsMoving());
  EXPECT_TRUE(roomMoveQueueHeld());
  board_->TrackMouse(POINT{10, 12});
  board_->StopTrackingMouse();
  EXPECT_FALSE(roomMoveQueueHeld());
  EXPECT_EQ(board_->TrackingState(), 0);
  // The end of a board drag reaches the renderer as one more DragBoard call, with the point -1,
  // -1.
  EXPECT_EQ(Calls().back(), "DragBoard -1 -1 start");
  board_->StartDraggingPiece(POINT{1, 1}, 0x14, Sq("g1"));
  EXPECT_FALSE(roomMoveQueueHeld()) << "a piece drag does not hold the queue";
  EXPECT_EQ(board_->GetDragPiece(), 0x14);
  board_->StopTrackingMouse();
  EXPECT_EQ(board_->GetDragPiece(), 255);
  EXPECT_EQ(board_->GetDragStart(), 255);
}

TEST_F(BoardObjectTest, TheOverlayIsCentredAndReleasedOnASwitchOfKind) {
  Renderer()->rect = RECT{10, 10, 410, 410};
  BITMAPINFOHEADER* picture = dibCreateWithColors(100, 50, 8);
  ASSERT_NE(picture, nullptr);
  board_->DrawBitmap(reinterpret_cast<BITMAPINFO*>(picture));
  auto overlay = static_cast<HWND>(board_->GetOverlayHandle());
  ASSERT_NE(overlay, nullptr);
  RECT placed{};
  GetWindowRect(overlay, &placed);
  // GetWindowRect answers in screen coordinates, so the corner is converted to the board window's
  // client area, in which the renderer's rect is given.
  POINT corner{placed.left, placed.top};
  ScreenToClient(board_->GetBoardWindow(), &corner);
  // The board is 400 wide and high from 10, 10, so the centred picture starts at 10 + (400 - 100)
  // / 2 = 160 and 10 + (400 - 50) / 2 = 185.
  EXPECT_EQ(corner.x, 160);
  EXPECT_EQ(corner.y, 185);
  EXPECT_EQ(placed.right - placed.left, 100);
  EXPECT_EQ(placed.bottom - placed.top, 50);

  // Changes the kind of the set in place, without loading one, so the board has no occasion yet to
  // rebuild its overlay.
  board_->GetBoardSet()->flags = 0x20u << 16;
  board_->DrawBitmap(reinterpret_cast<BITMAPINFO*>(picture));
  EXPECT_TRUE(IsWindow(overlay)) << "the same picture on the same window until the set changes";
  // The new overlay window appears without another DrawBitmap call, so the board remembers which
  // picture it was showing.
  board_->LoadBoardSet(0);
  EXPECT_FALSE(IsWindow(overlay)) << "the 3D overlay's window went with the switch";
  EXPECT_NE(board_->GetOverlayHandle(), nullptr) << "2D again: a new window";
  board_->DrawBitmap(nullptr);
  EXPECT_EQ(board_->GetOverlayHandle(), nullptr);
  // The test created the picture and frees it, only after the null call above has taken the
  // overlay down.
  dibDelete(picture);
}

TEST_F(BoardObjectTest, SquareTextsAreCopiesAndANullTextClears) {
  char text[] = "A";
  board_->DrawTextOnSquare(Sq("c3"), text);
  // Changing the caller's buffer afterwards must not reach the board, which has to keep its own
  // copy.
  text[0] = 'B';
  // Rows count from the top, so c3 is row 8 - 3 = 5 and file 2.
  EXPECT_STREQ(board_->GetBoardLayout()->squares[5][2].text, "A");
  board_->DrawTextOnSquare(Sq("c3"), nullptr);
  EXPECT_EQ(board_->GetBoardLayout()->squares[5][2].text, nullptr);
  board_->DrawTextOnSquare(0x78, "X");
  board_->DrawTextOnSquare(Sq("d3"), "Y");
  board_->DeleteAllText();
  EXPECT_EQ(board_->GetBoardLayout()->hasText, 0);
  EXPECT_EQ(Calls().back(), "DeleteAllText");
}

}  // namespace
