// What the application object uses of the game's own code: its entry
// WinMain, the application window, the in-application modules' entries,
// the custom menu's item states and the engine
// program's name. The game's frame, custom menus, print module and engine
// link own these; the definitions here are the least the shell needs until
// each lands, and are replaced by them.
#pragma once

#include <map>

#include "WinModules.h"
#include "WinTypes.h"
#include "cgui.h"
#include "ctt_main.h"
#include "print_client.h"
#include "qvprn_module.h"

// The game's entry (returns when the game quits).
int WinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int show);

// The game's application window; null until the game has made it.
extern HWND hWndApp;

// The in-application modules' entry functions (the text renderer's,
// DllMain_CTTMain, the control library's, DllMain_CustomGUI, and the print
// module's, DllMain_QVPrn with its exports and the game's print client,
// are their own).
BOOL WINAPI DllMain_QV256(HINSTANCE module, DWORD reason, LPVOID reserved);
BOOL WINAPI DllMain_GUIResource(HINSTANCE module, DWORD reason, LPVOID reserved);
BOOL WINAPI DllMain_ChessSnd(HINSTANCE module, DWORD reason, LPVOID reserved);
BOOL WINAPI DllMain_MemManage(HINSTANCE module, DWORD reason, LPVOID reserved);

// The engine program's file name, in the application's resources.
inline constexpr const char* kMontrelFileName = "Quorvin_MT";
