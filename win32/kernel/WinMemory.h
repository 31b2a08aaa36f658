// The Win32 memory calls (global, local and virtual memory, the memory
// status), the clipboard and MulDiv.
#pragma once

#include "WinTypes.h"

// Global and local memory. A memory handle is the address of the block's
// bytes; the calls also take the pointer GlobalLock gives. A value that is
// no live block's is refused with ERROR_INVALID_HANDLE.
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_INVALID_HANDLE = 0x8000;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT LMEM_FIXED = GMEM_FIXED;
constexpr UINT LMEM_MOVEABLE = GMEM_MOVEABLE;
constexpr UINT LMEM_ZEROINIT = GMEM_ZEROINIT;
constexpr UINT LPTR = GPTR;
constexpr UINT LHND = GHND;

// NULL, with ERROR_NOT_ENOUGH_MEMORY, when the memory cannot be had.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// The block's new address (it may move); NULL when it cannot grow (the
// block then keeps its size and address). Growth is zeroed with
// GMEM_ZEROINIT.
HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags);
// NULL when freed; the argument itself when it is no block.
HGLOBAL GlobalFree(HGLOBAL memory);
LPVOID GlobalLock(HGLOBAL memory);
// FALSE with ERROR_NOT_LOCKED when the block is not locked.
BOOL GlobalUnlock(HGLOBAL memory);
SIZE_T GlobalSize(HGLOBAL memory);
// The flags given to GlobalAlloc; GMEM_INVALID_HANDLE for no block.
UINT GlobalFlags(HGLOBAL memory);
HGLOBAL GlobalHandle(LPCVOID pointer);
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
HLOCAL LocalReAlloc(HLOCAL memory, SIZE_T bytes, UINT flags);
HLOCAL LocalFree(HLOCAL memory);
LPVOID LocalLock(HLOCAL memory);
BOOL LocalUnlock(HLOCAL memory);
SIZE_T LocalSize(HLOCAL memory);
HLOCAL LocalHandle(LPCVOID pointer);

// The memory status. The page file is reported as 0 and virtual memory as
// the physical memory.
struct MEMORYSTATUSEX {
  DWORD dwLength;
  DWORD dwMemoryLoad;  // percent in use
  DWORDLONG ullTotalPhys;
  DWORDLONG ullAvailPhys;
  DWORDLONG ullTotalPageFile;
  DWORDLONG ullAvailPageFile;
  DWORDLONG ullTotalVirtual;
  DWORDLONG ullAvailVirtual;
  DWORDLONG ullAvailExtendedVirtual;
};
static_assert(sizeof(MEMORYSTATUSEX) == 64);
struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  SIZE_T dwTotalPhys;
  SIZE_T dwAvailPhys;
  SIZE_T dwTotalPageFile;
  SIZE_T dwAvailPageFile;
  SIZE_T dwTotalVirtual;
  SIZE_T dwAvailVirtual;
};
using LPMEMORYSTATUSEX = MEMORYSTATUSEX*;
using LPMEMORYSTATUS = MEMORYSTATUS*;
// GlobalMemoryStatusEx zeroes the whole record, its length member too;
// GlobalMemoryStatus leaves its length member as it is.
BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status);
void GlobalMemoryStatus(LPMEMORYSTATUS status);

// Virtual memory: anonymous private mappings.
constexpr DWORD MEM_COMMIT = 0x1000;
constexpr DWORD MEM_RESERVE = 0x2000;
constexpr DWORD MEM_DECOMMIT = 0x4000;
constexpr DWORD MEM_RELEASE = 0x8000;
constexpr DWORD PAGE_NOACCESS = 0x01;
constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD PAGE_WRITECOPY = 0x08;
constexpr DWORD PAGE_EXECUTE = 0x10;
constexpr DWORD PAGE_EXECUTE_READ = 0x20;
constexpr DWORD PAGE_EXECUTE_READWRITE = 0x40;
constexpr DWORD PAGE_EXECUTE_WRITECOPY = 0x80;

struct MEMORY_BASIC_INFORMATION {
  PVOID BaseAddress;
  PVOID AllocationBase;
  DWORD AllocationProtect;
  SIZE_T RegionSize;
  DWORD State;
  DWORD Protect;
  DWORD Type;
};
using PMEMORY_BASIC_INFORMATION = MEMORY_BASIC_INFORMATION*;

// MEM_COMMIT alone at an address commits what is reserved there: the
// address comes back. Otherwise a new mapping of the size with the
// protection (the address a hint); NULL with errno as the last error.
LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect);
// Unmaps [address, address + size); size 0 unmaps the whole region that
// VirtualAlloc mapped at the address. FALSE with the last error set when
// that fails (ERROR_INVALID_PARAMETER for size 0 at no region's start).
BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD type);
// Serves only a whole MEMORY_BASIC_INFORMATION: both bases are the address,
// the rest 0; the record's size. Any other length: 0, nothing written.
SIZE_T VirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION buffer, SIZE_T length);
// Changes nothing and writes nothing: TRUE when the protection allows
// writing (PAGE_READWRITE or PAGE_WRITECOPY), else FALSE.
BOOL VirtualProtect(LPVOID address, SIZE_T size, DWORD newProtect, LPDWORD oldProtect);

// The clipboard over the system scrap. A block GetClipboardData gives, or
// SetClipboardData takes, belongs to the clipboard until its next call,
// which frees it: the caller copies the data out first.
constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;
BOOL OpenClipboard(HWND window);
BOOL EmptyClipboard();
// A block holding exactly the scrap's bytes of the format (CF_TEXT: text
// in Mac Roman; CF_UNICODETEXT: UTF-16 in the machine's byte order; both
// without a terminator); NULL when there are none.
HANDLE GetClipboardData(UINT format);
// Puts the block's bytes on the scrap; the block when it was put (the
// clipboard then owns it), NULL when it was not (the caller keeps it).
HANDLE SetClipboardData(UINT format, HANDLE memory);
BOOL CloseClipboard();

// a × b / c through a 64-bit product, as the platform library computes
// it; -1 for c = 0.
int MulDiv(int number, int numerator, int denominator);

namespace Wyndle {

// The block the clipboard holds until its next call; null when none.
extern HGLOBAL gDataHandle;

}  // namespace Wyndle
