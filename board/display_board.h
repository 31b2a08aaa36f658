// The renderer behind a ChessBoard: the abstract DisplayBoard turns the
// board's state into pixels in the board window, answers hit tests and
// carries out the mouse operations that move the board itself or a piece
// image. The 2D sprite renderer and the 3D renderer derive from it; the
// ChessBoard talks to its renderer only through these operations.
//
// Squares are 0x88 square numbers (255 none, 254 on the board but on no
// square), pieces colour (0x10, 0x20) plus kind 0-5 (255 none), angles whole
// milliradians, hand-cursor codes 0-2 (5 for the base's default).
#pragma once

#include "WinGDI.h"
#include "WinTypes.h"

class ChessBoard;
struct tag_BOARD;
struct tag_PIECE_SET;
struct BoardArrows;

class DisplayBoard {
 public:
  explicit DisplayBoard(ChessBoard* board) : board_(board) {}
  virtual ~DisplayBoard() = default;
  DisplayBoard(const DisplayBoard&) = delete;
  DisplayBoard& operator=(const DisplayBoard&) = delete;

  // Makes the renderer for a board set: the 3D kind when bit 0x20 of the
  // set's class word is set, else the 2D kind, and offers it the set. The
  // caller owns the answer; null when no renderer of that kind is
  // registered or it could not be made.
  static DisplayBoard* CreateDisplayBoard(ChessBoard* board, tag_BOARD* set);
  // How a renderer kind is made: the built-in 2D or 3D renderer unless another
  // maker is registered (null restores the built-in one).
  using Maker = DisplayBoard* (*)(ChessBoard* board);
  static void RegisterMaker(bool threeD, Maker maker);

  virtual void InvalidateRect(const RECT* rect, bool now);
  // 0 when this renderer cannot show that kind of set (nothing kept).
  virtual int LoadBoardSet(tag_BOARD* set) = 0;
  virtual void LoadPieceSet(tag_PIECE_SET* set) = 0;
  virtual void SetBoardPos(POINT point, bool anchor);
  virtual POINT GetBoardPos(bool anchor);
  virtual void SetBoardSize(int size);
  virtual int GetBoardSize();
  virtual void SetBoardAngle(int milliradians);
  virtual int GetBoardAngle();
  virtual void SetBoardRotation(int milliradians);
  virtual int GetBoardRotation();
  virtual void SizeBoardToRoom(RECT* rect);
  virtual void SetBoardBackground(BITMAPINFO* bitmap, int mode, char* fileName, unsigned long* colours);
  virtual RECT GetBoardRect();
  virtual int GetHandCursor();
  virtual void SettingsChanged(unsigned long mask);
  virtual void UpdateScreen(HWND window, bool paint);
  // Mouse tracking of the whole board: nonzero when a start is taken on.
  virtual int RotateBoard(POINT point, bool start);
  virtual int ResizeBoard(POINT point, bool start);
  virtual int DragBoard(POINT point, bool start);
  // Shows the dragged piece under point (255 ends the drag); nonzero when
  // the renderer draws it itself.
  virtual int DragPiece(POINT point, unsigned char piece);
  virtual unsigned char GetSquareFromPoint(POINT point, bool offBoard);
  virtual unsigned char GetPieceFromPoint(POINT point, unsigned char* square);
  virtual void AddPiece(unsigned char piece, unsigned char square);
  virtual void RemovePiece(unsigned char square);
  virtual void SlidePiece(unsigned char piece, unsigned char from, unsigned char to, bool ghost);
  virtual void AddGhostPiece(unsigned char piece, unsigned char square);
  virtual void RemoveGhostPiece(unsigned char square);
  virtual void SetSquareHighlight(unsigned char square, int highlight);
  virtual void SetArrows(BoardArrows* arrows);
  virtual void DrawTextOnSquare(unsigned char square, char* text);
  virtual void DeleteAllText();
  virtual void ExportPiece(BITMAPINFO* target, int colour, int piece, int x, int y);

 protected:
  ChessBoard* Board() const { return board_; }

 private:
  ChessBoard* board_;
};
