// What the subclass's game services use of the game's frame, board and
// skinned controls: the game's folders (the frame's environment), the
// rooms' window layouts and their files, the pane sizes of the application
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
// Window layouts: the rooms' layouts are the window manager's
// (mwGetRoomLayout); the layout file of a user is read and written here.
// Reads the window entries of every room from the layout file into the
// table; 0.
int layoutLoadWindows(const char* file, int flag);
// Writes the window entries of every room into the layout file; 0.
int layoutSaveWindows(const char* file);
// Makes the layout file the current one: its windows are loaded; 0 (also
// for a null file).
int layoutApplyFile(const char* file);
// The layout file last applied; empty before any.
const char* layoutCurrentFile();

// ---------------------------------------------------------------------------
// The status bar of the application window's frame is the frame library's
// model (status_bar.h), which the shell's status window paints.
// Sets the pane edges of the application window's status bar at 60, 80
// and 99 per cent of the width.
void statSetPaneSizes(HWND window, int width);

// ---------------------------------------------------------------------------
// The game's Direct3D device; null while the 3D board is off.
extern Vexilon::IDirect3DDevice8* device;
