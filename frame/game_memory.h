// The game allocator: every record, buffer and text of the game code is a
// block of it. A block is a movable, zero-filled global memory object that
// stays locked for its whole life, so the game keeps plain pointers and can
// still ask for a block's size; the handle is found again from the pointer.
// Whoever allocates a block frees it, unless the receiver of a block says
// that it takes it over.
//
// Also here: the two resource shortcuts of the allocator's module and the
// entry points of four of the game's modules, whose code is part of the
// application and which the shell registers with the Win32 layer by name.
#pragma once

#include <cstddef>

#include "WinResources.h"
#include "WinTypes.h"

// The flags the game passes (movable, zero-filled); every block is made so
// whatever the flags say.
inline constexpr unsigned int kGameMemoryFlags = 0x42;

// A zero-filled block of size bytes; null when the memory cannot be had.
void* memAlloc_rel(std::size_t size, unsigned int flags);
// The block resized, the bytes added zero-filled when the flags ask for it;
// null when it cannot be resized, the old block then staying valid, locked
// and unchanged.
void* memReAlloc_rel(void* block, std::size_t size, unsigned int flags);
// Frees the block; null is ignored. 0.
int memFree_rel(void* block);
// The size of the block's object, which may exceed the size asked for.
std::size_t memSize_rel(const void* block);
// The block's memory handle; null for null.
HGLOBAL memGetHandle_rel(const void* block);
// A block holding a copy of the text and its NUL; null for a null text or
// when the memory cannot be had.
char* memStrdup_rel(const char* text, unsigned int flags);

// The resource of that name and type, loaded; null when it is missing.
HGLOBAL memResourceLoad(HMODULE module, LPCSTR name, LPCSTR type);
// The bytes of a loaded resource.
void* memResourceLock(HGLOBAL resource);

// The entry points of "ChessSnd.dll", "QV256FR.dll", "GUIResourceFR.dll"
// and "MemManage.dll": nothing to set up, TRUE for every reason.
BOOL WINAPI DllMain_ChessSnd(HINSTANCE module, DWORD reason, LPVOID reserved);
BOOL WINAPI DllMain_QV256(HINSTANCE module, DWORD reason, LPVOID reserved);
BOOL WINAPI DllMain_GUIResource(HINSTANCE module, DWORD reason, LPVOID reserved);
BOOL WINAPI DllMain_MemManage(HINSTANCE module, DWORD reason, LPVOID reserved);
