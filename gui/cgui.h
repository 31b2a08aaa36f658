// The core of the skinned-control library "CustomGUI.dll": its entry point,
// the per-process data table through which every control finds its
// defaults, the registered-font table, the skin-painting primitives that
// assemble controls and frames from packed DIB pieces, the library's mouse
// capture and mouse-event hook, and small window, rectangle, palette and
// text utilities shared by the control classes.
//
// The library is linked into the application; its entry point is
// registered under the module name "CustomGUI.dll" and runs when the game
// loads and frees that module.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Win32.h"
#include "WinBitmap.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"

// The in-application module's file name and its entry point.
inline constexpr const char* kCustomGUIModuleName = "CustomGUI.dll";
BOOL WINAPI DllMain_CustomGUI(HINSTANCE instance, DWORD reason, LPVOID reserved);

// ---- Process data -------------------------------------------------------

// The kinds of block a process keeps: the skinned-frame defaults, the
// control defaults and the font table.
constexpr int kCguiFrameData = 0;
constexpr int kCguiControlData = 1;
constexpr int kCguiFontData = 2;
constexpr int kCguiKindCount = 3;
constexpr int kCguiClientCount = 4;

// Finds the process's entry or takes the first free one; for a kind of 0
// to 2 gives it a block of the size when it has none (or a smaller one) and
// copies the source's bytes into it (a null source leaves it zeroed). The
// entry index; -1 when all entries are taken or the kind is unknown (the
// entry then stays taken).
int cguiClientAttach(DWORD processId, int kind, const void* source, std::size_t size);
// As attach, for a process that already has an entry: 1, or 0 when it has
// none or the kind is unknown.
int cguiNewClientData(DWORD processId, int kind, const void* source, std::size_t size);
// The calling process's block of the kind, or null. The window is not
// consulted.
void* cguiDataFromProcessId(HWND window, int kind);
// Frees the block of the kind; an entry left without blocks is freed. The
// entry index, -1 when the process has no entry.
int cguiClientDetach(DWORD processId, int kind);

// ---- Fonts --------------------------------------------------------------

constexpr int kCguiFontSlots = 6;

struct CGUIFONTRECORD {
  char faceName[64];
  std::int32_t points;
  std::int32_t weight;
  std::int32_t charset;
  HFONT font;
};

struct CGUIFONTTABLE {
  std::int32_t count;
  CGUIFONTRECORD* slots[kCguiFontSlots];
};

// Gives the calling process a zeroed font table (an existing one is kept);
// 1.
int cguiFontInit();
// Registers a font in an empty slot 0-5: the given font, or a new one made
// from face, points, weight and charset. The table owns the font from then
// on. The font, or null for a taken or unknown slot or a missing table.
HFONT cguiRegisterFont(int slot, HFONT font, const char* faceName, int points, int weight, int charset);
// The slot's font, or null.
HFONT cguiGetFont(int slot);
// Deletes every registered font and empties the table; 1, or 0 without a
// table.
int cguiFontDestroy();
// A font of the face at the point size on the screen (its pixels per inch),
// the weight and character set, proof quality, variable pitch.
HFONT createSimpleFont(const char* faceName, int points, int weight, int charset);

// ---- Skin painting ------------------------------------------------------

// The eight pieces of a nine-piece border, clockwise from the top-left
// corner.
enum CguiBorderPiece {
  kBorderTopLeft,
  kBorderTop,
  kBorderTopRight,
  kBorderRight,
  kBorderBottomRight,
  kBorderBottom,
  kBorderBottomLeft,
  kBorderLeft,
  kBorderPieceCount
};
using CGUIBORDERSET = BITMAPINFOHEADER* [kBorderPieceCount];

// Assembles the target from a start piece, copies of a middle piece and an
// end piece laid along its width (or its height when vertical); a target of
// 8 bits or fewer takes the colour table of the start piece, else of the
// last of the others present. 1, or 0 for a null target or no pieces.
int guiLinearTileDib(BITMAPINFOHEADER* target, BITMAPINFOHEADER* start, BITMAPINFOHEADER* middle,
                     BITMAPINFOHEADER* end, BOOL vertical);
// Draws the start piece at the rectangle's near edge, the end piece ending
// at its far edge and copies of the middle piece between them. 1, or 0 for
// a null context or rectangle or no pieces.
int guiLinearTileDC(HDC dc, const RECT* rect, BITMAPINFOHEADER* start, BITMAPINFOHEADER* middle,
                    BITMAPINFOHEADER* end, BOOL vertical);
// Covers the rectangle with copies of the piece from its top-left corner,
// the last row and column cut.
void guiTileDCRect(HDC dc, BITMAPINFOHEADER* piece, const RECT* rect);

// Where the four strips of a nine-piece border go: the rectangle each strip
// is tiled into (a strip's length runs along it; its other edge is the
// strip's near side).
struct CguiBorderStrips {
  RECT top, bottom, left, right;
};
CguiBorderStrips guiNineBorderStrips(const RECT& rect, const CGUIBORDERSET& pieces);
// Paints the border into the window's whole-window context with the palette
// selected.
void guiPaint9DibBorder(HWND window, const RECT* rect, const CGUIBORDERSET& pieces, HPALETTE palette);

// ---- Mouse capture and mouse events -------------------------------------

// The notification posted to the mouse-event window for every hooked mouse
// message: wParam (message << 16) | hit-test code, lParam the window under
// the mouse.
constexpr UINT kGuiMouseEventMessage = 0x8401;

// Makes the window the library's capture window: it then receives every
// mouse message of its thread as the non-client message with the point in
// screen coordinates, and the messages themselves are swallowed. 1 when the
// hook is installed.
int guiSetCapture(HWND window);
void guiReleaseCapture();
// Names the window that receives kGuiMouseEventMessage (null: none).
void guiSetMouseEvent(HWND window);
LRESULT CALLBACK MouseHookProc(int code, WPARAM message, LPARAM record);

// A window of the game that wants Command-Q (the login dialog while open).
extern HWND gWndToSendCmdQ;

// ---- Utilities ----------------------------------------------------------

// The packed DIB of the module's bitmap resource (id's low 16 bits), made
// writable in place; null when missing or when its bytes hold no whole
// bottom-up DIB of 8, 16, 24 or 32 bits with a 40-byte header.
BITMAPINFOHEADER* guiLoadDibRes(HINSTANCE module, std::uint32_t id);
// Key-down handling shared by the controls (arrows, Tab and Shift-Tab,
// Command-Q); 1 when handled.
int guiKeydownResponse(HWND window, UINT virtualKey, LPARAM keyData);
// The window's rectangle in its parent's client coordinates; 1, or 0 for a
// null window.
int guiControlRectWithinParent(HWND window, RECT* out);
// Paints into the context what lies behind the window, the context's
// (0, 0) standing at `origin` from the window's top-left corner: the
// parent's erase; a child parent that erases nothing (a page over a tab
// control) shows its own parent through, so the request climbs to it.
// 1 when some window erased, 0 when none did.
int guiEraseBehind(HWND window, HDC dc, POINT origin);
void guiScreenRectToClient(HWND window, RECT* rect);
// Calls the window's current procedure at once, without queueing.
LRESULT SendMessageDirect(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The index-th 32-bit word after the base offset of the window's extra
// bytes.
LONG_PTR getWindowLongOffset(HWND window, int baseOffset, int index);
LONG_PTR setWindowLongOffset(HWND window, int baseOffset, int index, LONG_PTR value);
// Just behind the UTF-16 string's terminating zero.
const WCHAR* advancePastUnicodeStr(const WCHAR* text);
// Copies the low byte of every code unit before the terminating zero (no
// terminator written); the count copied.
int strcpyFromUnicode(char* target, const WCHAR* text);
// Turns a non-client mouse message (0xA0-0xA9) into its client form with
// the current button and key states and the point in client coordinates.
void convertNCMouseMessageToNonNC(HWND window, UINT* message, WPARAM* wParam, LPARAM* lParam);
// Fills the rectangle, border included, with the colour; 0 on success, 1 on
// failure.
int guiFillRectUsingColorref(HDC dc, const RECT* rect, COLORREF colour);
// The same with a brush: a solid brush as its colour, others through
// FillRect; 0 on success, 1 on failure.
int guiFillRectUsingBrush(HDC dc, const RECT* rect, HBRUSH brush);
// Redraws every top-level window of the window's application instance.
void guiInvalidateWholeApp(HWND window);
// Selects and realises the palette in the foreground; the previous palette.
HPALETTE guiSelRealizeAppPalette(HDC dc, HINSTANCE module, HPALETTE palette);
// The palette's 256 entries as the colour table of the DIB section selected
// into the memory context.
void guiSetPaletteColorTableToDIBSection(HDC memoryDC, HPALETTE palette);
// A new palette of the first 256 entries; null for a null palette.
HPALETTE guiClonePalette(HPALETTE palette);
