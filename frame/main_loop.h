// The game's only message pump and the switches that the code it dispatches
// flips: the modeless dialog that sees messages first, the accelerator
// table, the game-execution state and the count of enabled cooperative
// tasks. Main thread only.
#pragma once

#include "WinMessages.h"
#include "WinResources.h"
#include "WinTypes.h"

// The one modeless dialog whose messages the pump offers to
// IsDialogMessageA (the lobby dialog); null for none.
extern HWND hMainDlg;
// The visible room's accelerator table; null for none or while disabled.
extern HACCEL hAccelerator;
// Negative: the task lists do not run; 0: the idle pump sleeps 10 ms;
// positive: no idle sleep.
extern int nGameExecState;
// Enabled cooperative tasks; while above 0 the pump polls and runs the task
// lists between messages, otherwise it waits for the next message.
extern int nTaskCount;

// Runs the pump until WM_QUIT; 1.
int mainExecutionLoop();

// The modeless dialog: installed (the previous one returned), cleared (the
// previous one returned), enabled or disabled (whether it is now enabled;
// 0 without one).
HWND setMainDlg(HWND dialog);
HWND clearMainDlg();
int enableMainDlg(int on);
// Off: the table is taken away and kept with the visible room (a nested
// off keeps the first); on: given back only in that same room.
void enableAccelerators(int on);
// Counts game execution up or down (never below 0); whether the state is
// now positive.
int enableGameExecution(int on);
// A state of -1 or more is set and the one replaced kept; -2 puts the kept
// state back once; other values change nothing. Whether the state is now
// positive.
int setGameExecution(int state);
// Counts the enabled tasks up or down (never below 0); the new count.
int enableTaskExecution(int on);

// The filter that offers each message to the accelerator table before the
// modeless dialogs see it: TranslateAcceleratorA unless a test puts its own
// in place (null puts it back).
using AcceleratorFilter = int (*)(HWND window, HACCEL table, LPMSG msg);
void mainLoopSetAcceleratorFilter(AcceleratorFilter filter);
