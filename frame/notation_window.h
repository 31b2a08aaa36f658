// The notation window: the floating tool window (managed id 6, dialog
// 114) that shows the current game's moves as a numbered two-column list,
// one panel per player (picture, name, rating, clock, time control) and
// seven replay buttons. The game model's game-change message moves the
// list; the room timer runs its clocks. Its layout has three size formats
// by height and a fourth for the library room's games.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "WinBitmap.h"
#include "WinClasses.h"
#include "WinGeometry.h"
#include "WinText.h"
#include "WinTypes.h"

struct tag_GAME;

namespace notation {
inline constexpr int kWindowId = 6;
inline constexpr int kDialog = 114;
inline constexpr int kList = 1806;
// The replay buttons, left to right.
inline constexpr int kStart = 20005;
inline constexpr int kPlayBackwards = 20020;
inline constexpr int kBack = 20030;
inline constexpr int kStop = 20035;
inline constexpr int kForward = 20025;
inline constexpr int kPlayForwards = 20010;
inline constexpr int kEnd = 20000;
inline constexpr int kButtons[7] = {kStart, kPlayBackwards, kBack, kStop, kForward, kPlayForwards, kEnd};
inline constexpr int kWhiteMark = 30380;
inline constexpr int kBlackMark = 30384;
// Replay timers: forwards, backwards; their period.
inline constexpr UINT_PTR kForwardTimer = 1;
inline constexpr UINT_PTR kBackwardTimer = 2;
inline constexpr UINT kReplayMilliseconds = 2000;
// The variation menu's first command.
inline constexpr int kFirstVariationCommand = 1026;
// The menu command that shows and hides the window.
inline constexpr UINT kMenuCommand = 40088;
// Game flags the window reads.
inline constexpr std::uint32_t kClocksOffFlag = 0x20000000;
inline constexpr std::uint32_t kLibraryGameFlag = 0x80000;
inline constexpr std::uint32_t kSilentMoveFlags = 0x3D000;
inline constexpr std::uint32_t kRatedFlag = 0x20;
// Text sizes, terminating NUL included.
inline constexpr std::size_t kCtrlTextSize = 68;
inline constexpr std::size_t kMoveTextSize = 16;
}  // namespace notation

// A text drawn straight onto a window.
struct MLPCTRL {
  char text[notation::kCtrlTextSize];
  int x, y, width, height;
  int visible;
  HFONT font;  // not owned
};

// One player's panel.
struct MLPPLAYER {
  MLPCTRL name, rating, clock, timeControl;
  BITMAPINFOHEADER* picture;  // owned packed DIB
  int pictureX, pictureY, pictureWidth, pictureHeight, pictureVisible;
  int markX, markY, markWidth, markHeight;
};

// One row of the list.
struct tagMLDITEM {
  std::int32_t whiteHasAlternatives;
  std::int32_t blackHasAlternatives;
  char whiteText[notation::kMoveTextSize];
  char blackText[notation::kMoveTextSize];
};

// The window's data (window long 8).
struct tagMLDLGDATA {
  WNDPROC listProc;
  BITMAPINFOHEADER* markerPlayed;
  BITMAPINFOHEADER* markerFuture;
  int ivaPlaying;
  int moveCount;
  int currentPosition;
  LPARAM lastMouse;
  int navigationLocked;
  int closeForbidden;
  int paintingSuspended;
  int clocksOff;
  int markersEnabled;
  MLPPLAYER white, black;
  int buttonWidth, buttonHeight;
  int listX, listY, listWidth, listHeight;
  int frameWidth, frameHeight;
  int itemHeight;
  int format3Threshold, format2Threshold;
  int numberWidth, moveWidth, initialMoveWidth, markerWidth, whiteX, blackX;
  int variationEntries;
  int selectionVisible;
  // The list's rows; the list items carry the row number.
  std::vector<tagMLDITEM*> rows;
  // Whether white made the game's first move; the first move number.
  int whiteFirst;
  int firstMoveNumber;
};

// Where the layout put things, for the window and for tests.
struct NotationLayout {
  int format;  // 1, 2, 3, or 4 for a library game
  bool listShown;
  RECT buttons[7];
};

// Entry points.
int mldCreate(HWND parent, HINSTANCE module);
int mldDestroy(HWND window);
int mldAllowAlternateDisplay(HWND window, int flag);
int mldEnableClose(HWND window, int allow);
MLPCTRL* mldLoadCtrlText(HWND window, MLPCTRL* control, const char* text, HFONT font);
int mldAddMove(const char* text);
INT_PTR CALLBACK mldWinProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Clocks and navigation.
void mldUpdateClock(HWND window, int force);
int mldStopPlaying(HWND window);
int mldNotifyIVAStarted(HWND window);
int mldNotifyIVAStopped(HWND window);
int mldEnableNavigation(HWND window, int enable);
void mldChangeClock(HWND window, tag_GAME* game, int side, int force);
void mldRedrawClock(HWND window, int side, int erase);
char* mldGetTimeControlString(tag_GAME* game, char* buffer, int white);
void CALLBACK VCRtimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
int mldOnSelectAltMove(HWND window, int entry);
void mldOnContextMenu(HWND window, HWND list, LPARAM position);

// The picture file of a known player's nickname (twelve names, exact case):
// 1 with the file name written (up to `size` bytes), else 0.
int mldGetHFN(char* out, std::size_t size, const char* name);

// The text of a string resource of the application module (empty when
// missing).
std::string mldString(int id);

// The clock's text of a time in whole seconds: "59:59", "01:00:00",
// "-00:05".
std::string mldClockText(long long seconds);
// The list row of half-move p (-1: none) and the first half-move of row r.
int mldRowOfHalfMove(int p, bool whiteFirst);
int mldWhiteHalfMoveOfRow(int r, bool whiteFirst);

// A picture of the faces archive as a packed DIB in the machine's order
// (the caller frees it with dibDelete); null when it cannot be loaded.
BITMAPINFOHEADER* mldLoadFace(const char* name);

// The layout (window-internal, shared by the window's files).
tagMLDLGDATA* mldData(HWND window);
int PlayerStuffWidth(const tagMLDLGDATA& data, unsigned mask);
int PlayerStuffHeight(const tagMLDLGDATA& data, unsigned mask);
// Places every element for the client size, moves and shows the controls.
NotationLayout mldOnSize(HWND window, int type, int width, int height);
NotationLayout mldLayoutFor(tagMLDLGDATA& data, tag_GAME* game, bool whiteOnBottom, int width, int height);
void mldComputeThresholds(tagMLDLGDATA& data);
// The minimum track size.
SIZE mldMinimumSize(HWND window);
int mldInitList(HWND window);
int mldEnsureSelectionVisible(HWND window);
// WM_COMMAND (buttons, list selection, variations); FALSE for other messages.
INT_PTR mldOnCommandMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
