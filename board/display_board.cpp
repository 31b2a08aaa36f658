/*
 * Chooses and makes the renderer for a board set, and supplies the neutral behaviour a renderer
 * inherits for operations it does not override. CreateDisplayBoard reads the set's class bits,
 * picks a maker from a two-entry table shared by the whole program, lets it build the renderer and
 * then hands over the set. RegisterMaker swaps an entry of that table, which affects renderers
 * made afterwards and leaves existing ones alone.
 */
#include "display_board.h"

#include "chess_sets.h"
#include "Display3D.h"
#include "display_board_2d.h"
#include "display_board_3d.h"

namespace {

DisplayBoard* MakeBoard2D(ChessBoard* board) { return new DisplayBoard_2D(board); }

// The 3D board needs the 3D device: without it (3D disabled or refused by
// the machine) no renderer is made for a 3D set.
DisplayBoard* MakeBoard3D(ChessBoard* board) {
  if (Display3D::GetCaps()[Display3D::kCapsReady] == 0) return nullptr;
  return new DisplayBoard_3D(board);
}

// The kinds built into the program: the 2D and the 3D board.
constexpr DisplayBoard::Maker kBuiltInMakers[2] = {&MakeBoard2D, &MakeBoard3D};
// Index 0 makes the 2D kind and index 1 the 3D kind.
DisplayBoard::Maker gMakers[2] = {kBuiltInMakers[0], kBuiltInMakers[1]};

}  // namespace

void DisplayBoard::RegisterMaker(bool threeD, Maker maker) {
  // A null maker is replaced by the built-in one, so the table entry does not become empty.
  gMakers[threeD ? 1 : 0] = maker != nullptr ? maker : kBuiltInMakers[threeD ? 1 : 0];
}

DisplayBoard* DisplayBoard::CreateDisplayBoard(ChessBoard* board, tag_BOARD* set) {
  if (set == nullptr) return nullptr;
  // The class word is the upper half of flags, hence the shift by 16 before the bit is tested.
  const bool threeD = ((set->flags >> 16) & setclass::k3D) != 0;
  const Maker maker = gMakers[threeD ? 1 : 0];
  if (maker == nullptr) return nullptr;
  DisplayBoard* renderer = maker(board);
  // The answer of LoadBoardSet is not consulted, so the caller receives the renderer even when it
  // declined the set.
  if (renderer != nullptr) renderer->LoadBoardSet(set);
  return renderer;
}

void DisplayBoard::InvalidateRect(const RECT*, bool) {}
void DisplayBoard::SetBoardPos(POINT, bool) {}
POINT DisplayBoard::GetBoardPos(bool) { return POINT{-1, -1}; }
void DisplayBoard::SetBoardSize(int) {}
int DisplayBoard::GetBoardSize() { return -1; }
void DisplayBoard::SetBoardAngle(int) {}
int DisplayBoard::GetBoardAngle() { return -1; }
void DisplayBoard::SetBoardRotation(int) {}
int DisplayBoard::GetBoardRotation() { return -1; }
void DisplayBoard::SizeBoardToRoom(RECT*) {}
void DisplayBoard::SetBoardBackground(BITMAPINFO*, int, char*, unsigned long*) {}
RECT DisplayBoard::GetBoardRect() { return RECT{}; }
int DisplayBoard::GetHandCursor() { return 5; }
void DisplayBoard::SettingsChanged(unsigned long) {}
void DisplayBoard::UpdateScreen(HWND, bool) {}
int DisplayBoard::RotateBoard(POINT, bool) { return 0; }
int DisplayBoard::ResizeBoard(POINT, bool) { return 0; }
int DisplayBoard::DragBoard(POINT, bool) { return 0; }
int DisplayBoard::DragPiece(POINT, unsigned char) { return 0; }
// With offBoard the point counts as outside (255); without it the answer is square 0, which is
// still a valid square number.
unsigned char DisplayBoard::GetSquareFromPoint(POINT, bool offBoard) { return offBoard ? 255 : 0; }
unsigned char DisplayBoard::GetPieceFromPoint(POINT, unsigned char* square) {
  if (square != nullptr) *square = 255;
  return 255;
}
void DisplayBoard::AddPiece(unsigned char, unsigned char) {}
void DisplayBoard::RemovePiece(unsigned char) {}
void DisplayBoard::SlidePiece(unsigned char, unsigned char, unsigned char, bool) {}
void DisplayBoard::AddGhostPiece(unsigned char, unsigned char) {}
void DisplayBoard::RemoveGhostPiece(unsigned char) {}
void DisplayBoard::SetSquareHighlight(unsigned char, int) {}
void DisplayBoard::SetArrows(BoardArrows*) {}
void DisplayBoard::DrawTextOnSquare(unsigned char, char*) {}
void DisplayBoard::DeleteAllText() {}
void DisplayBoard::ExportPiece(BITMAPINFO*, int, int, int, int) {}
