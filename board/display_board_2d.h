// The 2D board: the board set's picture as a sprite scene on an off-screen
// canvas covering the board window, with four coordinate pictures, four
// turn lights, one sprite a square for the pieces and temporary sprites for
// a dragged and a sliding piece. Highlights, square texts and arrows are
// drawn by three draw callbacks between the board picture and the pieces.
// A tilted board is placed through a small integer perspective model
// (board_geometry.h); perspective piece sets carry one picture of each
// piece for every 2 x 2 block of squares.
//
// It keeps no copy of the position: pieces, highlights, texts and arrows
// are redrawn from the ChessBoard at every UpdateScreen.
#pragma once

#include <cstdint>

#include "animate.h"
#include "board_geometry.h"
#include "WinText.h"
#include "display_board.h"

// Drawing through a window's DC outside its paint message reaches the
// screen when the port of its top-level window is flushed.
void flushWindowToScreen(HWND window);

class DisplayBoard_2D : public DisplayBoard {
 public:
  explicit DisplayBoard_2D(ChessBoard* board);
  ~DisplayBoard_2D() override;

  // The top-left corner of a piece's cell in a piece template; variant -1
  // asks for the flat layout (two rows of six), any other the perspective
  // layout (17 views of every piece).
  static void GetTemplateOffset(int colour, int kind, int variant, int* x, int* y, int w, int h);

  void InvalidateRect(const RECT* rect, bool now) override;
  int LoadBoardSet(tag_BOARD* set) override;
  void LoadPieceSet(tag_PIECE_SET* set) override;
  void SetBoardPos(POINT point, bool anchor) override;
  POINT GetBoardPos(bool anchor) override;
  void SizeBoardToRoom(RECT* rect) override;
  void SetBoardBackground(BITMAPINFO* bitmap, int mode, char* fileName, unsigned long* colours) override;
  RECT GetBoardRect() override;
  int GetHandCursor() override;
  void SettingsChanged(unsigned long mask) override;
  void UpdateScreen(HWND window, bool paint) override;
  int DragBoard(POINT point, bool start) override;
  int DragPiece(POINT point, unsigned char piece) override;
  unsigned char GetSquareFromPoint(POINT point, bool offBoard) override;
  unsigned char GetPieceFromPoint(POINT point, unsigned char* square) override;
  void SlidePiece(unsigned char piece, unsigned char from, unsigned char to, bool ghost) override;
  void SetSquareHighlight(unsigned char square, int highlight) override;
  void SetArrows(BoardArrows* arrows) override;
  void DrawTextOnSquare(unsigned char square, char* text) override;
  void DeleteAllText() override;
  void ExportPiece(BITMAPINFO* target, int colour, int piece, int x, int y) override;

  // The four window corners of the square at screen row a and file b.
  void GetPointsForSquare(int a, int b, POINT out[4]) const;
  tagSCENE* Scene() const { return scene_; }
  // Frames drawn by the last slide (for the slide's tests and benchmark).
  int LastSlideFrames() const { return lastSlideFrames_; }
  // The clock a slide reads (null restores timeGetTime).
  using Clock = unsigned long (*)();
  static void SetClockForTesting(Clock clock);

 private:
  struct Picture {
    BITMAPINFOHEADER* bitmap = nullptr;
    int dib = -1;
    int sprite = -1;
  };
  struct ShownSquare {
    int dib = -1;
    bool ghost = false;
  };

  void InitSpriteManager();
  void DrawPieces(bool force);
  void DrawTurnLights(bool force);
  void DrawBoardCoordinates(bool force);
  void UpdateBoard();
  void UnloadBoardSet();
  void UnloadPieceSet();
  void ComputeSquareBounds();
  void RebuildSquareTable();
  void ClampRequestedPosition();
  void UpToDate();
  int PieceAnchor() const;
  int PieceDib(unsigned char piece, int variant) const;
  POINT BoardCentre() const;
  bool BlackOnBottom() const;
  void PaintNow();
  // Paints the scene's dirty rectangles into the window with the game's
  // palette and puts them on the screen.
  void PaintInto(HWND window);
  HFONT SquareFont();
  static void DisplayHighlights(HDC dc, const BITMAPINFO*, void*, int, int, RECT, void* self);
  static void DisplayText(HDC dc, const BITMAPINFO*, void*, int, int, RECT, void* self);
  static void DisplayArrows(HDC dc, const BITMAPINFO*, void*, int, int, RECT, void* self);

  tagSCENE* scene_ = nullptr;
  tag_BOARD* boardSet_ = nullptr;
  tag_PIECE_SET* pieceSet_ = nullptr;
  POINT requested_{0, 0};
  POINT position_{0, 0};
  SIZE room_{10000, 10000};
  bool roomKnown_ = false;
  Picture board_;
  Picture coordinates_[4];  // kinds 4, 6, 5, 7
  Picture lights_[4];       // kinds 8 to 11
  BITMAPINFOHEADER* pieceBitmap_ = nullptr;
  int template_ = -1;
  int pictures_[2][6][17];
  int pieceSprites_[64];
  ShownSquare shown_[64];
  BoardPoint centres_[64];
  int variants_[64];
  BoardLines lines_{};
  bool draggingBoard_ = false;
  int dragSprite_ = -1;
  bool resizeReported_ = false;
  int lastSlideFrames_ = 0;
  HFONT squareFont_ = nullptr;
  int squareFontPoints_ = 0;
};
