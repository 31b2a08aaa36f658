// The splash window: the splash picture centred on the desktop in its own
// size while the program loads. It lives on a thread of its own with its
// own message loop, so that it paints while the main thread loads data;
// WinMain closes it just before the application window shows, and on a
// failed start before the failure is said.
#pragma once

#include "WinTypes.h"

// The close request posted to the splash thread.
inline constexpr UINT kSplashCloseMessage = 0x8001;

// Starts the splash thread over the module's bitmap of that name; 1 when it
// started, else 0. A picture that cannot be loaded leaves the thread
// without a window until it is closed.
int splashCreate(const char* bitmapName);
// Asks the splash thread to close its window and waits (a generous
// deadline) until it has; 1, or 0 when there is no splash thread.
int splashDestroy();
// The splash window while it is shown, for tests; null else.
HWND splashWindow();

DWORD WINAPI splashThreadFunc(LPVOID bitmapName);
LRESULT CALLBACK SplashWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
