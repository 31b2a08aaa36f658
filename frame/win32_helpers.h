// The game's small helpers over the Win32 calls: string resources, the
// game's way of opening files, resource shortcuts, window centring, the
// file dialogs' record, fonts, rectangle filling and conversion, list-box
// scrolling and window-state tests.
#pragma once

#include <cstddef>

#include "WinBitmap.h"
#include "WinDialogs.h"
#include "WinGDI.h"
#include "WinResources.h"
#include "WinTypes.h"

// Every file the game's helpers open: unshared, written through, read in
// sequence, normal attributes.
inline constexpr DWORD kGameFileFlags = 0x88000080;
// The longest text a string loader gives, with its NUL.
inline constexpr std::size_t kStringResourceBufferSize = 1024;

// String id of the module in a buffer of the loader's own, which the next
// call of the same loader overwrites (callers copy what they keep); the
// empty text when the string is missing.
char* GetStringResource(HINSTANCE module, UINT id);
// The same from the application module, with a buffer of its own.
char* getStringResource(UINT id);

// CreateFileA with the access and disposition given and the game's fixed
// share mode and flags; INVALID_HANDLE_VALUE on failure.
HANDLE openFile(LPCSTR path, DWORD access, DWORD disposition);
// 1 when the path opens for reading as an existing file, else 0.
int fileExists(LPCSTR path);
// 1 when the name before its first "." is, in capitals, a reserved device
// name (CON, PRN, AUX, CLOCK$, NUL, COM1-COM9, LPT1-LPT9), else 0.
int isFileNameADOSDevice(LPCSTR name);

// The resource of that name whose type is named "RT_RCDATA", loaded; null
// when missing.
HGLOBAL loadDataResource(HMODULE module, LPCSTR name);
// The bitmap resource of that name as a writable packed DIB; null when
// missing.
BITMAPINFOHEADER* loadDIBResource(HMODULE module, LPCSTR name);
// Copies a 24-bit packed DIB into another at (left, top), leaving out the
// key colour (magenta) around a piece; nothing for another depth. Rows of
// either order, cut at the target's edges.
void composeKeyedDIB(BITMAPINFOHEADER* target, const BITMAPINFOHEADER* piece, int left, int top);

// Moves the window, its size kept, to the middle of its parent (the one
// given, or its own, or the desktop); a window centred on the desktop of
// the main display stays below the menu bar and its own title bar.
void centerWindowInParent(HWND window, HWND parent);

// Fills the file dialogs' record: its size, owner, buffer sizes and flags,
// everything else 0 (the caller sets the filter, buffers and extension).
void initCommFileStruct(OPENFILENAMEA* record, HWND owner);
// strcmp of the two texts whose addresses are given (a sort comparator).
int compare(const void* a, const void* b);
// The window's extra long number `word` (byte offset word × 4).
LONG_PTR setWindowLong(HWND window, int word, LONG_PTR value);
LONG_PTR getWindowLong(HWND window, int word);
// A font of the face at the point size for the screen's resolution, with
// the weight and character set, proof quality, variable pitch.
HFONT createSimpleFont(LPCSTR face, int points, int weight, DWORD charset);
// The rectangle filled with the brush (a solid brush with its outline in
// its colour); the colour's solid pen and brush for FillRectUsingRGB. 0 on
// success, 1 on failure (also for a null DC or rectangle, or a brush that
// cannot be read).
int FillRectUsingBrush(HDC dc, const RECT* rect, HBRUSH brush);
int FillRectUsingRGB(HDC dc, const RECT* rect, COLORREF colour);
// The rectangle's two corners converted in place.
void ClientRectToScreen(HWND window, RECT* rect);
void ScreenRectToClient(HWND window, RECT* rect);
// Part `index` of `total` split into `parts` parts that add up exactly to
// the total: (total + index) / parts; 0 for a negative total or index, or
// an index past the parts.
int PartitionWithoutLeftover(int total, int parts, int index);
// Scrolls the list box the least that shows item `index`; the previous top
// index, or -1 for a null list box, an index outside the list or a list
// that cannot be measured.
int ListBox_EnsureVisible(HWND listBox, int index);
// 1 when the window, or a parent reached through child windows, is
// minimised; 0 otherwise and for null.
int IsAncestryIconic(HWND window);
// Redraws the window, frame and children, when it belongs to the module
// given as the parameter; always goes on (1). An enumeration callback.
BOOL CALLBACK InvalidateWindowIfMine(HWND window, LPARAM module);
// Redraws every top-level window of the given window's module.
void InvalidateWholeApp(HWND window);
