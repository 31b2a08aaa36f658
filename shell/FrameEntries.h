// What the subclass's game services use of the game's frame, board and
// skinned controls: the game's folders (the frame's environment), the
// rooms' window layouts, the pane sizes of the application
// window's status bar, and the game's Direct3D device. The game's frame,
// board display and frame library own these; the definitions here are the
// least the shell needs until each lands, and are replaced by them.
#pragma once

#include <cstdint>

#include "D3D8DeviceInterface.h"
#include "WinTypes.h"
#include "cwframe.h"
#include "environment.h"
#include "status_bar.h"
#include "window_manager.h"

// ---------------------------------------------------------------------------
// The status bar of the application window's frame is the frame library's
// model (status_bar.h), which the shell's status window paints.
// Sets the pane edges of the application window's status bar at 60, 80
// and 99 per cent of the width.
void statSetPaneSizes(HWND window, int width);

// ---------------------------------------------------------------------------
// The game's Direct3D device; null while the 3D board is off.
extern Vexilon::IDirect3DDevice8* device;
