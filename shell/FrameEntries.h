// What the subclass's game services use of the game's frame, board and
// skinned controls: the game's folders (the frame's environment), the
// rooms' window layouts, the pane sizes of the application
// window's status bar (status_panes.h), and the game's Direct3D device. The game's frame,
// board display and frame library own these; the definitions here are the
// least the shell needs until each lands, and are replaced by them.
#pragma once

#include <cstdint>

#include "D3D8DeviceInterface.h"
#include "WinTypes.h"
#include "cwframe.h"
#include "environment.h"
#include "status_bar.h"
#include "status_panes.h"
#include "window_manager.h"


// ---------------------------------------------------------------------------
// The game's Direct3D device; null while the 3D board is off.
extern Vexilon::IDirect3DDevice8* device;
