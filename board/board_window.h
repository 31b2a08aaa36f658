// The board window ("BoardWnd"): one procedure for 2D and 3D boards that
// turns mouse presses, drags and releases, single clicks (quick entry),
// two clicks, typed characters, view keys and the wheel into moves, board
// views and presets, and the game model's change messages into board
// updates. A room or a teaching module can put a hook in front of most of
// it (ChessBoard::SetHook). A small second class ("BitmapWnd") shows an
// overlay picture over a 2D board.
#pragma once

#include "WinTypes.h"
#include "game_flow.h"

class ChessBoard;

// The game's private messages the board window handles.
inline constexpr UINT kMoveHookCode = 0x8001;
inline constexpr UINT kGameChangedMessage = 0x8103;
inline constexpr UINT kLayoutChangedMessage = 0x810D;
inline constexpr UINT kActivationMessage = 0x8110;
inline constexpr UINT kDisplayChangedMessage = 0x8113;

// String resources of keyboard entry refused: no human on move; game over.
inline constexpr UINT kNotYourTurnText = 139;
inline constexpr UINT kGameIsOverText = 222;

// Who answers the promotion question: the promotion dialog, unless a test
// puts a chooser of its own in place (null puts the dialog back).
using PromotionChooser = int (*)(HINSTANCE module, HWND parent);
void setPromotionChooser(PromotionChooser chooser);

void boardClassInit();
void boardClassTerminate();
HWND boardWndCreate(ChessBoard* board);
void boardWndDestroy(HWND window);
LRESULT CALLBACK BoardWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK BitmapWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int boardWnd_MouseMove(HWND window, WPARAM wParam, LPARAM lParam);
int boardWnd_LButtonDown(HWND window, WPARAM wParam, LPARAM lParam);
int boardWnd_LButtonUp(HWND window, WPARAM wParam, LPARAM lParam);
int boardWnd_GameUpdate(HWND window, WPARAM code, LPARAM game);
int boardWnd_ProcessInputChar(HWND window, UINT character);
// Puts a dragged piece back and ends every tracking; 0 when the window has
// no board.
int boardWnd_DraggingAbort(HWND window);
// One step of the typed-code machine; 1 while a code is typed or was just
// completed.
int CheckBackdoor(char character);
// The text typed so far (for tests and the status bar).
const char* boardWnd_TypedText();
