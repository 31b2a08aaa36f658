// The Win32 module calls: loading and freeing modules, finding their entry
// points, the application's module and module file names, and the
// registration of the in-application entry points.
#pragma once

#include "WinTypes.h"

class CHModule;

using FARPROC = INT_PTR(WINAPI*)();

// The reasons a module's DllMain is called with.
constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;

// A new module for the file at the Windows path, whose registered DllMain
// (if any) is called with DLL_PROCESS_ATTACH. Every call makes a new module,
// also for a file already loaded. NULL when the file does not exist (its
// DllMain is then not called) or when DllMain answers FALSE (it is then
// called again with DLL_PROCESS_DETACH and the module is closed).
HMODULE LoadLibraryA(LPCSTR path);
// Calls the module's DllMain with DLL_PROCESS_DETACH and drops the
// reference LoadLibraryA made; TRUE, also for NULL.
BOOL FreeLibrary(HMODULE module);
// The entry point registered for (the module's file name, name); NULL for
// a null module or an unregistered name. Names only, no ordinals.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// With a name: the live module whose file's leaf name is exactly that.
// Without: the application's module; before one is set, a module of the
// application's own file (made on first use, then found again). No
// reference is added.
HMODULE GetModuleHandleA(LPCSTR name);
// The module file's full path in HFS style (volume name first, ":"
// separators): min(length, size - 1) bytes and a NUL; the bytes copied.
// A null module stands for GetModuleHandleA(NULL). Size 0 writes nothing.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

namespace Wyndle {

// The export name of the entry point called when modules load and free.
inline constexpr const char* kDllMain = "DllMain";

using DllMainProc = BOOL(WINAPI*)(HINSTANCE module, DWORD reason, LPVOID reserved);

// Registers an in-application entry point under (module name, export name);
// needs no loaded module. A second registration replaces the first.
void SetProcAddress(const char* module, const char* name, void* function);
// Makes the module the application's module (GetModuleHandleA(NULL)); no
// reference is added.
void SetAppModule(HINSTANCE module);
// Calls the module's registered DllMain with the reason and its result;
// TRUE when none is registered.
BOOL CallDllMain(CHModule* module, DWORD reason);

}  // namespace Wyndle
