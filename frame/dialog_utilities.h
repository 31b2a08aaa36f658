// What every dialog of the game leans on: the one way the game runs a modal
// dialog (the interface frozen, and on request the chess clocks and the
// engine move queue, while it is up); placing a dialog on the screen and
// off the board; spreading one to three controls across a dialog; and the
// column widths of report-style list views.
#pragma once

#include <cstdint>

#include "WinDialogs.h"
#include "WinTypes.h"

// ---- Modal dialogs ----------------------------------------------------------

// Runs the dialog modally (DialogBoxParamA) with the application interface
// disabled until the outermost modal dialog closes; with pauseClocks, a
// current game whose clocks run and that is not played online has them
// paused and the room move queue held meanwhile.
INT_PTR qvDialogBoxParam(HINSTANCE module, LPCSTR dialogTemplate, HWND parent, DLGPROC procedure, LPARAM lParam,
                         int pauseClocks);
// How many modal dialogs and boxes of the game are open now.
int modalDialogDepth();

// Counts one modal dialog in for its lifetime: the first disables the
// application interface, the last to go enables it again.
class ModalInterfaceHold {
 public:
  ModalInterfaceHold();
  ~ModalInterfaceHold() { Release(); }
  ModalInterfaceHold(const ModalInterfaceHold&) = delete;
  ModalInterfaceHold& operator=(const ModalInterfaceHold&) = delete;
  // Counts the dialog out now (once).
  void Release();

 private:
  bool held_ = true;
};

// Holds the room move queue for a modal box's lifetime; a queue that was
// held before stays held afterwards.
class MoveQueueHold {
 public:
  MoveQueueHold();
  ~MoveQueueHold() { Release(); }
  MoveQueueHold(const MoveQueueHold&) = delete;
  MoveQueueHold& operator=(const MoveQueueHold&) = delete;
  void Release();

 private:
  bool wasHeld_;
  bool held_ = true;
};

// The current game's clocks paused for a modal dialog, found again by its
// identifier afterwards (the game may have gone meanwhile).
struct PausedGameClocks {
  bool paused = false;
  std::uint8_t game[16]{};  // the game's identifier
};
// Pauses the current game's clocks when they run and the game is not an
// online game.
PausedGameClocks pauseCurrentGameClocks();
// Resumes them when they were paused and the game still exists.
void resumeGameClocks(const PausedGameClocks& paused);

// ---- Placing dialogs ----------------------------------------------------------

// Moves the rectangle (screen coordinates) inside the visible client area
// of the window (the work area without a window) and off the current
// board; with toCorner, a rectangle that must move both ways goes to the
// area's top-left corner. 1 when the final rectangle does not cover the
// board, else 0.
int FixupLocation(HWND window, RECT* rect, int toCorner);
// The same placement within the bounds given, around the visible board
// given (screen coordinates; an empty board is none).
int FixupLocationWithin(RECT* rect, int toCorner, const RECT* bounds, const RECT* board);
// Places the rectangle above, left of, right of or below the obstacle (in
// that order of preference) within the bounds: 1 and the moved rectangle,
// or 0 and the rectangle unchanged.
int FitAround(RECT* rect, const RECT* obstacle, const RECT* bounds);
// Clips the rectangle to what is visible of it through the window, its
// ancestors and the work area; non-zero when something is left.
int RectVisibleInClient(HWND window, RECT* rect);

// Move controls horizontally (tops and sizes kept, no repaint): one to the
// middle, two or three spread with equal gaps. The result of the last move.
// Fills the dialog's client area with the light grey face of the game's
// own dialogs (under their controls, which ask their parent for what lies
// behind them); TRUE, as WM_ERASEBKGND answers when it has erased.
INT_PTR fillDialogFace(HWND dialog, HDC dc);

BOOL CenterItemHorizontally(HWND dialog, int id);
BOOL CenterTwoButtons(HWND dialog, int id1, int id2);
BOOL Center3ItemsHorizontally(HWND dialog, int id1, int id2, int id3);

// Lets the user pick a colour in the system's colour picker (centred, no
// prompt), starting from the colour 0x00RRGGBB. When the user accepts, the
// chosen colour replaces it, with 0xFF in the top byte, and the answer is
// non-zero; 0 when cancelled (the colour is left alone).
int colorSelect(HWND owner, unsigned* colour);

// ---- Report-style list views -----------------------------------------------------

// One column record of a column table: the table ends with a record whose
// first word is 0; words 18 and 19 hold the column's width and display
// order, the other words are the table owner's.
struct ListColumnRecord {
  std::uint32_t words[20];
};
inline constexpr int kColumnWidthWord = 18;
inline constexpr int kColumnOrderWord = 19;
// The narrowest a stretched column gets.
inline constexpr int kMinimumColumnWidth = 10;

// 1 when the records 0 to index are all columns, else 0.
int IsLegalColumn(const ListColumnRecord* table, int index);
// Reads every column's width and order from the list view into the table; 1.
int GetColumnsInfo(HWND listView, ListColumnRecord* table);
// Fits the stretchable columns to the list view's client width (all but
// the last displayed when n is the column count, else those displayed from
// position n on) and redraws the view; 1.
int AlignColumns(HWND listView, ListColumnRecord* table, int n);
