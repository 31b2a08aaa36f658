// The game's entry: WinMain brings the game up in a fixed order, runs the
// message pump until WM_QUIT and tears everything down in a fixed order
// (shutdownApp). The shell calls it once, from its event loop, with the
// application module and the command line's arguments after the program's
// name.
#pragma once

#include "WinGDI.h"
#include "WinTypes.h"

// The application module, stored before anything else.
extern HINSTANCE hInstApp;
// The application window; null before it is made and after it is gone.
extern HWND hWndApp;
// The single-instance mutex "QUORVIN_MUTEX" and semaphore
// "QUORVIN_SEMAPHORE".
extern HANDLE hMutexInstance;
extern HANDLE hQuorvinSemaphore;
// The application palette: the system colours and the game's 236 colours
// of the "PAL" bitmap (entries 10 to 245).
extern HPALETTE hPalApp;
// The colour-depth warning while it is shown.
extern HWND hWndVideoMessage;
// Whether start-up started the sound system (shut-down stops it only then).
extern bool bSoundStarted;

// What WinMain answers when the start failed after its message (strings
// 314, 316, 317): the program then ends with a failure status.
inline constexpr int kStartFailed = 1;

// Runs the game: the pump's last message's wParam after a normal end; 0
// when this copy must not run (another one runs) or the start hands over
// to the game-service client; kStartFailed when the start failed.
int WinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int show);

// Start-up steps: 1 on success, 0 when the start must stop (initAppData
// has shown why). initInstance: 1 for the first copy.
int initApp(HINSTANCE instance, HINSTANCE previous);
int initInstance();
int initCheck16BitVideo();
int initPalette();
int initAppData();
// Tears down what start-up made, in order; each step copes with what was
// never made. The result of closing the mutex.
int shutdownApp();

// The colour-depth warning (dialog 162): shown modeless once; without a
// parent it runs its own loop until WM_QUIT. Hide ends it.
void Show16BitVideoMessage(HWND parent);
void Hide16BitVideoMessage();
INT_PTR CALLBACK VideoMessageDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
