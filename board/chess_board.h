// The board of a room: the piece, ghost piece, highlight word and text of
// every square, up to ten arrows, the side to move, the display settings,
// the board, piece and sound sets, the room rectangle and wallpaper and an
// optional picture over the board. It owns its board window (input becomes
// moves there) and one renderer that draws this state. Every change is made
// here first and then passed to the renderer as a notification; nothing is
// drawn until UpdateBoard or a paint message. Without a renderer every
// operation still keeps the state.
#pragma once

#include <cstdint>

#include "WinGDI.h"
#include "WinTypes.h"
#include "chess_sets.h"
#include "settings.h"

class DisplayBoard;
struct CHESSMOVE;
struct tag_GAME;

inline constexpr unsigned char kNoSquare = 255;
inline constexpr unsigned char kBoardSurface = 254;
inline constexpr unsigned char kNoPieceCode = 255;

// Highlight bits the board itself sets.
namespace highlight {
inline constexpr int kCoveredByWhite = 2;
inline constexpr int kCoveredByBlack = 4;
inline constexpr int kLastMove = 8;
inline constexpr int kLegalMove = 16;
}  // namespace highlight

// Teach modes (settings word 10).
namespace teachmode {
inline constexpr int kNone = 5261;
inline constexpr int kLegalMoves = 5262;
inline constexpr int kFirstGhostList = 5264;
inline constexpr int kLastGhostList = 5270;
inline constexpr int kBlackCoverage = 5271;
inline constexpr int kWhiteCoverage = 5272;
}  // namespace teachmode

// Masks of SettingsChanged.
namespace settingsmask {
inline constexpr unsigned long kBottomSide = 0x1;
inline constexpr unsigned long kGeometry = 0x8000;
inline constexpr unsigned long kAll = 0xFFFFFF;
inline constexpr unsigned long kAllAndQuote = 0x1FFFFFF;
}  // namespace settingsmask

// Tracking states.
namespace tracking {
inline constexpr int kIdle = 0;
inline constexpr int kDraggingBoard = 1;
inline constexpr int kResizingBoard = 2;
inline constexpr int kRotatingBoard = 3;
inline constexpr int kDraggingPiece = 4;
}  // namespace tracking

struct BoardSquare {
  std::uint8_t piece;
  std::uint8_t ghost;
  std::int32_t highlight;
  char* text;
};

// What the renderers read: the 64 squares row by row (the eighth rank
// first), the number of highlighted squares and whether any text was set.
struct BoardLayout {
  BoardSquare squares[8][8];
  std::uint32_t highlightCount;
  std::int32_t hasText;
};

inline constexpr int kArrowSlots = 10;
inline constexpr int kMoveArrowWhite = 263;
inline constexpr int kMoveArrowBlack = 262;

struct BoardArrow {
  std::int32_t inUse;
  std::int32_t moveArrow;
  std::int32_t kind;
  std::uint8_t from;
  std::uint8_t to;
  std::int32_t knight;
};

struct BoardArrows {
  std::uint32_t count;
  BoardArrow slots[kArrowSlots];
};

struct BoardHighlights {
  std::int32_t words[64];
};

using BoardHookProc = int (*)(HWND window, unsigned int message, WPARAM wParam, long lParam,
                              unsigned long data);

class ChessBoard {
 public:
  explicit ChessBoard(int room);
  ~ChessBoard();
  ChessBoard(const ChessBoard&) = delete;
  ChessBoard& operator=(const ChessBoard&) = delete;

  static int m_NumBoards;

  int GetRoomNum() const { return room_; }
  BoardHookProc SetHook(BoardHookProc proc, unsigned long data);
  BoardHookProc GetHook() const { return hook_; }
  unsigned long GetHookData() const { return hookData_; }
  // Calls the hook (0 without one).
  int CallHook(unsigned int message, WPARAM wParam, long lParam);
  HWND GetBoardWindow() const { return window_; }
  void SetParent(HWND parent);
  void Show();
  void Hide();
  void DisplayOn() { display_ = 1; }
  void DisplayOff() { display_ = 0; }
  bool DisplayIsOn() const { return display_ != 0; }
  void UpdateBoard();
  void UpdateScreen(HWND window);
  bool BoardIsMoving() const;
  int TrackingState() const { return tracking_; }
  unsigned char GetDragPiece() const { return dragPiece_; }
  unsigned char GetDragStart() const { return dragStart_; }
  void AbortDrag();
  _BOARD_SETTINGS* GetSettings() { return &settings_; }
  tag_BOARD* GetBoardSet() { return &boardSet_; }
  tag_PIECE_SET* GetPieceSet() { return &pieceSet_; }
  tag_SOUNDSET* GetSoundSet() { return &soundSet_; }
  BoardLayout* GetBoardLayout() { return &layout_; }
  BoardArrows* GetBoardArrows() { return &arrows_; }
  int GetTeachMode() const { return settings_.teachMode; }
  void SettingsChanged(unsigned long mask);
  void SetTurn(unsigned char turn) { turn_ = turn; }
  unsigned char GetTurn() const { return turn_; }
  int GetChessSetWidth() const;
  int GetChessSetHeight() const;
  DisplayBoard* GetRenderer() const { return renderer_; }
  bool IsThreeD() const;

  RECT GetBoardRect();
  POINT GetBoardPos();
  void SetBoardPos(POINT point);
  int GetBoardSize();
  void SetBoardSize(int size);
  int GetBoardAngle();
  void SetBoardAngle(int milliradians);
  int GetBoardRotation();
  void SetBoardRotation(int milliradians);
  void ExportPiece(BITMAPINFO* target, int colour, int kind, int x, int y);
  void SlidePiece(unsigned char piece, unsigned char from, unsigned char to, bool ghost);
  int GetCursor();
  void SetCursor(int id);
  void SetHandCursor(bool grabbing);
  unsigned char GetSquareFromPoint(POINT point, bool offBoard);
  unsigned char GetPieceFromPoint(POINT point, unsigned char* square);

  void SizeBoardToRoom(RECT* rect);
  void SetWallpaper(BITMAPINFO* picture, int mode, const char* fileName, const unsigned long* colours);

  void LoadBoardSet(int index);
  void LoadPieceSet(int index);
  void LoadSoundSet();

  void SetupBoard(const unsigned char* board);
  void ClearBoard();
  void AddPiece(unsigned char piece, unsigned char square);
  void RemovePiece(unsigned char square);
  unsigned char GetPieceOnSquare(unsigned char square) const;
  void AddGhostPiece(unsigned char piece, unsigned char square);
  unsigned char IsGhostPiece(unsigned char square) const;
  void RemoveGhostPiece(unsigned char square);
  void RemoveAllGhostPieces();

  int GetSquareHighlight(unsigned char square) const;
  void SetSquareHighlight(unsigned char square, int word);
  void SetMultipleSquareHighlights(const char* squares, int word);
  void RemoveAllHighlights();
  void RemoveLegalMoveHighlights();
  void SaveHighlights(BoardHighlights* out) const;
  void RestoreHighlights(const BoardHighlights* in);
  void HighlightMove(const CHESSMOVE* move, unsigned char colour, int mode);

  void DrawTextOnSquare(unsigned char square, const char* text);
  void DeleteAllText();

  void GetArrows(BoardArrows* out) const;
  void SetArrows(const BoardArrows* in);
  void DeleteAllArrows();
  // A kind letter and two square names ("Ne2e4"); a text that names no
  // two squares on the board is refused (false).
  bool CreateArrow(const char* text);

  void SetTeachMode(int mode);
  void ShowTeachMode(const unsigned char* board);
  void GhostTeachingPieces(int mode, const unsigned char* board);
  void ShowTeachingLegalMoves(unsigned char piece, unsigned char square, tag_GAME* game);

  int StartDraggingBoard(POINT point);
  int StartResizingBoard(POINT point);
  int StartRotatingBoard(POINT point);
  void StartDraggingPiece(POINT point, unsigned char piece, unsigned char square);
  void TrackMouse(POINT point);
  void StopTrackingMouse();

  // Shows an 8-bit packed DIB centred on the board (null removes it). The
  // caller keeps the picture alive while it is shown.
  void DrawBitmap(BITMAPINFO* picture);
  BITMAPINFO* GetOverlayPicture() const { return overlayPicture_; }
  void* GetOverlayHandle() const { return overlayHandle_; }

 private:
  BoardSquare* Square(unsigned char square);
  const BoardSquare* Square(unsigned char square) const;
  void SetHighlightWord(BoardSquare& cell, unsigned char square, int word);
  int StartTracking(int state, POINT point);
  void ReleaseOverlay();
  void PlaceOverlayWindow(BITMAPINFO* picture);
  void PlaceOverlayTexture(BITMAPINFO* picture);
  void AddArrow(BoardArrow arrow);

  int room_;
  HWND window_ = nullptr;
  BoardHookProc hook_ = nullptr;
  unsigned long hookData_ = 0;
  int tracking_ = tracking::kIdle;
  POINT lastPoint_{};
  unsigned char dragPiece_ = kNoPieceCode;
  unsigned char dragStart_ = kNoSquare;
  _BOARD_SETTINGS settings_{};
  tag_BOARD boardSet_{};
  tag_PIECE_SET pieceSet_{};
  tag_SOUNDSET soundSet_{};
  RECT roomRect_{};
  BITMAPINFO* wallpaper_ = nullptr;
  int wallpaperMode_ = 0;
  char wallpaperFile_[260]{};
  unsigned long wallpaperColours_[2]{};
  BoardLayout layout_{};
  BoardArrows arrows_{};
  BITMAPINFO* overlayPicture_ = nullptr;
  void* overlayHandle_ = nullptr;
  bool overlayIsTexture_ = false;
  unsigned char turn_ = 0x10;
  DisplayBoard* renderer_ = nullptr;
  int display_ = 1;
};

// A square's 0x88 number from its name ("e4"); 255 when the text names no
// square on the board.
unsigned char BoardSquareFromName(const char* name);
