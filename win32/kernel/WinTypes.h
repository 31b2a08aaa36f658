// The basic types of the Win32 interface as the game code is written
// against them, in the 64-bit model: handles, WPARAM, LPARAM, LRESULT and
// the *_PTR types are pointer-sized; DWORD, LONG and UINT stay 32 bits.
// Wide characters are UTF-16 code units, as the platform library's strings
// hold them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "WinGeometry.h"

// Calling-convention markers of the game's declarations; one convention
// serves every call here.
#define WINAPI
#define CALLBACK

using BOOL = std::int32_t;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using UINT = std::uint32_t;
using INT = std::int32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using DWORDLONG = std::uint64_t;
using CHAR = char;
using WCHAR = unsigned short;

using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using SIZE_T = std::size_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;

using LPVOID = void*;
using PVOID = void*;
using LPCVOID = const void*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPDWORD = DWORD*;
using LPBOOL = BOOL*;
using LPBYTE = BYTE*;
using PLONG = LONG*;
using LPINT = INT*;

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;

// Handles: opaque pointer-sized values, one distinct type per kind.
using HANDLE = void*;
using LPHANDLE = HANDLE*;
#define WYNDLE_DECLARE_HANDLE(name) \
  struct name##__;                  \
  using name = name##__*
WYNDLE_DECLARE_HANDLE(HWND);
WYNDLE_DECLARE_HANDLE(HINSTANCE);
WYNDLE_DECLARE_HANDLE(HDC);
WYNDLE_DECLARE_HANDLE(HBITMAP);
WYNDLE_DECLARE_HANDLE(HBRUSH);
WYNDLE_DECLARE_HANDLE(HPEN);
WYNDLE_DECLARE_HANDLE(HFONT);
WYNDLE_DECLARE_HANDLE(HPALETTE);
WYNDLE_DECLARE_HANDLE(HRGN);
WYNDLE_DECLARE_HANDLE(HICON);
WYNDLE_DECLARE_HANDLE(HMENU);
WYNDLE_DECLARE_HANDLE(HDWP);
WYNDLE_DECLARE_HANDLE(HHOOK);
WYNDLE_DECLARE_HANDLE(HKEY);
WYNDLE_DECLARE_HANDLE(HACCEL);
#undef WYNDLE_DECLARE_HANDLE
using HMODULE = HINSTANCE;
using HCURSOR = HICON;
using HGDIOBJ = void*;
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;

// The value of file and other calls that did not make a handle.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

using POINT = tagPOINT;
using LPPOINT = POINT*;
using RECT = tagRECT;
using LPRECT = RECT*;
using LPCRECT = const RECT*;

union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};
static_assert(sizeof(LARGE_INTEGER) == 8);

// The 16-bit halves of a message parameter, and values made of two halves
// (each taken modulo 2^16, the low half first).
constexpr WORD LOWORD(DWORD_PTR value) { return static_cast<WORD>(value & 0xFFFF); }
constexpr WORD HIWORD(DWORD_PTR value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
constexpr LONG MAKELONG(DWORD_PTR low, DWORD_PTR high) {
  return static_cast<LONG>(static_cast<DWORD>(LOWORD(low)) | static_cast<DWORD>(LOWORD(high)) << 16);
}
constexpr WPARAM MAKEWPARAM(DWORD_PTR low, DWORD_PTR high) {
  return static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(low, high)));
}
constexpr LPARAM MAKELPARAM(DWORD_PTR low, DWORD_PTR high) {
  return static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(low, high)));
}
