// The Win32 resource calls: finding, loading and locking the resources of
// a module, its string tables, and the images (bitmaps, icons, cursors)
// made from its resources or from bitmap files.
#pragma once

#include <cstddef>

#include "CString.h"
#include "WinTypes.h"

struct HRSRC__;
using HRSRC = HRSRC__*;

// A resource identifier in place of a name: a value up to 0xFFFF passed
// where the calls take a narrow or a wide name.
struct IntResource {
  WORD id;
  operator LPSTR() const { return reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(id)); }
  operator LPWSTR() const { return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(id)); }
};
constexpr IntResource MAKEINTRESOURCE(WORD id) { return IntResource{id}; }
inline LPSTR MAKEINTRESOURCEA(WORD id) { return MAKEINTRESOURCE(id); }
inline LPWSTR MAKEINTRESOURCEW(WORD id) { return MAKEINTRESOURCE(id); }
// Whether a name argument is an identifier rather than a string.
inline bool IS_INTRESOURCE(const void* name) { return reinterpret_cast<ULONG_PTR>(name) <= 0xFFFF; }

// The numeric resource types.
inline constexpr IntResource RT_CURSOR{1};
inline constexpr IntResource RT_BITMAP{2};
inline constexpr IntResource RT_ICON{3};
inline constexpr IntResource RT_MENU{4};
inline constexpr IntResource RT_DIALOG{5};
inline constexpr IntResource RT_STRING{6};
inline constexpr IntResource RT_RCDATA{10};
inline constexpr IntResource RT_GROUP_CURSOR{12};
inline constexpr IntResource RT_GROUP_ICON{14};

// Image types and the load flags that are read.
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_DEFAULTSIZE = 0x0040;

// The resource of that name and type (strings, compared without regard to
// case, or identifiers) in the module, with one reference for the caller;
// NULL for a null module or a missing resource. The last error is left
// alone.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// The resource, retained once more, as a handle to lock.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The resource's bytes in the machine's byte order (bitmaps, menus,
// dialogs and string tables are converted the first time, in place, in the
// module's private copy of its file); NULL for a resource whose bytes are
// malformed for its type, or whose module is gone.
LPVOID LockResource(HGLOBAL resource);
// The resource's size in bytes; 0 for a null handle.
DWORD SizeofResource(HMODULE module, HRSRC resource);
// Drops one reference; always FALSE.
BOOL FreeResource(HGLOBAL resource);
// Accelerator tables do not exist here: NULL.
HACCEL LoadAcceleratorsA(HINSTANCE module, LPCSTR name);

// String `id` of the module's string tables, cut to size - 2 characters,
// in the default text encoding with a NUL; the characters copied. A
// missing or empty string, or a size below 2, writes nothing and gives 0.
int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int size);

// A bitmap (IMAGE_BITMAP), an empty icon or cursor object from the
// module's resource (an icon or cursor group of that name, as resource
// compilers store them, or a single image); without a module, with
// LR_LOADFROMFILE, from the file at the Windows path: a bitmap file, an
// icon or cursor file (".ico", ".cur") or an animated cursor (RIFF "ACON",
// ".ani"). NULL for any other type, a missing resource or file, or
// malformed bytes. The size and the other flags are not used.
HANDLE LoadImageA(HINSTANCE module, LPCSTR name, UINT type, int cx, int cy, UINT flags);
HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name);
HICON LoadIconA(HINSTANCE module, LPCSTR name);

namespace Wyndle {

// The same as the global LoadResource.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// String `id` of the module's string tables; empty when it is missing or
// its table is malformed.
CString CreateStringFromResource(HINSTANCE module, UINT id);
// A bitmap made from converted bitmap info (header, colour table, pixel
// rows) of `size` bytes; NULL when the bytes do not hold such a bitmap.
HBITMAP CreateBitmapFromResource(const void* bitmapInfo, size_t size);

}  // namespace Wyndle
