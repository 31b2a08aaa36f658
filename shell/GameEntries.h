// What the application object uses of the game's own code: its entry
// WinMain and the application window (the frame's), the in-application
// modules' entries (the frame's allocator module, the text renderer, the
// control library and the print module) and the engine program's name.
#pragma once

#include "WinModules.h"
#include "WinTypes.h"
#include "cgui.h"
#include "ctt_main.h"
#include "game_memory.h"
#include "print_client.h"
#include "qvprn_module.h"
#include "win_main.h"

// The engine program's file name, in the application's resources.
inline constexpr const char* kMontrelFileName = "Quorvin_MT";
