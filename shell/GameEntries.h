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

// The custom menu of a window with a custom frame, and the state of one of
// its items (by command, or by position when byPosition is set): FALSE
// when there is no such item. State bits 0x3: greyed or disabled.
using HCUSTOMMENU = struct CustomMenu*;
struct CUSTOMMENUITEMINFO {
  UINT fState = 0;
};
inline constexpr UINT kMenuItemGreyedOrDisabled = 0x3;
HCUSTOMMENU cmGetMenu(HWND window);
BOOL cmGetMenuItemInfo(HCUSTOMMENU menu, UINT item, BOOL byPosition, CUSTOMMENUITEMINFO* info);
// Gives the window's custom menu an item of that command and state.
void cmSetMenuItemState(HWND window, UINT command, UINT state);
// Forgets the window's custom menu.
void cmDestroyMenu(HWND window);

// The engine program's file name, in the application's resources.
inline constexpr const char* kMontrelFileName = "Quorvin_MT";
