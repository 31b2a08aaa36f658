// The skinned frames' process defaults: the three frame styles, the menu
// look, the status-bar look, the palette and the application main window
// that every framed window and popup menu of the process shares. The
// process fills them in place after cwInit and hands them to cwSetDefaults,
// which loads their images once.
#pragma once

#include <cstdint>

#include "Win32.h"
#include "WinBitmap.h"
#include "WinGDIObjects.h"
#include "cmenu.h"
#include "llist.h"

// One frame style. Image fields hold bitmap resource ids (cast) until
// LoadFrameDibs loads them.
struct tag_CWPAINTDATA {
  std::int32_t defined;
  HINSTANCE module;
  std::int32_t loaded;
  char captionFace[32];
  HFONT captionFont;
  std::int16_t captionHeight, captionWidth;
  std::int32_t titleX, titleY;
  std::int32_t titleMode;
  std::uintptr_t titleColour[2];  // active, inactive; title images in mode 2
  BITMAPINFOHEADER* buttons[6][2];    // system menu, minimise, maximise, close, restore, help; normal, pressed
  BITMAPINFOHEADER* edges[5][2][3];   // caption, left, right, top, bottom; active, inactive; first, middle, last
  BITMAPINFOHEADER* corners[4][2];    // top-left, top-right, bottom-left, bottom-right; active, inactive
  BITMAPINFOHEADER* background;
};

// The status-bar look.
struct tag_STATUSDRAW {
  std::int32_t defined;
  char faceName[48];
  std::int16_t pointSize;
  HFONT font;
  BITMAPINFOHEADER* separator;
  COLORREF progressFill, progressText;
};

// An entry of the open-popup list.
struct CWPOPUPENTRY {
  HWND window;
  std::int32_t inUse;
};

struct tag_CWINSTDATA {
  HINSTANCE module;
  HWND appMainWindow;
  HPALETTE palette;
  std::int32_t mapToPalette;
  LLISTHEAD* popups;
  tag_CWPAINTDATA styles[3];  // sizing frame, border, dialog frame
  tag_MENUDRAW menuLook;
  tag_STATUSDRAW statusLook;
};

// The process's defaults, zero-filled with the stock default palette, for
// the caller to fill in place; null when the process table is full.
tag_CWINSTDATA* cwInit();
// Loads the images of the defined styles, the menu look and the status
// look that are not loaded yet and keeps the record as the process's
// defaults: 1, or 0 for a null record.
int cwSetDefaults(HINSTANCE module, tag_CWINSTDATA* record);
// Drops the process's defaults (the open-popup list with them): 1, or 0
// when it has none.
int cwFree();
// The previous application main window; 0 without defaults.
HWND cwSetAppMainWindow(HINSTANCE instance, HWND window);
// The calling process's defaults, or null.
tag_CWINSTDATA* cwInstData();
// Loads a style's images from its module (nothing while it has none).
void LoadFrameDibs(tag_CWPAINTDATA* style, BOOL mapToPalette);
// Loads the status look's separator and makes its font when it has none:
// 1, or 0 for a null record.
int statusInit(tag_STATUSDRAW* look, HINSTANCE module, BOOL mapToPalette);

struct _MENUBAR;
struct tag_STATUSBAR;

// Creation-record flags.
constexpr std::uint32_t kCwCreateStatusBar = 0x1;
constexpr std::uint32_t kCwCreateMenuBar = 0x2;
constexpr std::uint32_t kCwCreateOwnStyle = 0x10000;

// The window-style bits the frame library reads besides the Win32 ones:
// the creation parameter is a tag_CWCREATEDATA, a help button, a close
// button.
constexpr DWORD kCwStyleCreateData = 0x1;
constexpr DWORD kCwStyleHelpButton = 0x20;
constexpr DWORD kCwStyleCloseButton = 0x100;

// The menu part of a creation record: the in-frame menu bar's menu, the
// system menu and the module holding both (16-bit resource ids kept in
// 32-bit words).
struct tag_CWMENUDATA {
  std::uint32_t menuBarId;
  std::uint32_t systemMenuId;
  HINSTANCE menuModule;
};

// What a caller of cwCreateWindowEx passes as the creation parameter.
struct tag_CWCREATEDATA {
  std::uint32_t flags;
  tag_CWPAINTDATA style;  // used when style.defined is non-zero
  tag_CWMENUDATA menus;
  LPVOID userParam;  // handed on to the window once the frame took the record
};

// Frame flags of a framed window.
constexpr std::uint32_t kCwFrameCreateData = 0x1;
constexpr std::uint32_t kCwFrameHelp = 0x20;
constexpr std::uint32_t kCwFrameClose = 0x100;
constexpr std::uint32_t kCwFrameMaximize = 0x200;
constexpr std::uint32_t kCwFrameMinimize = 0x400;
constexpr std::uint32_t kCwFrameCaption = 0x800;
constexpr std::uint32_t kCwFrameMenuBar = 0x2000;
constexpr std::uint32_t kCwFrameBorder = 0x4000;
constexpr std::uint32_t kCwFrameDialog = 0x8000;
constexpr std::uint32_t kCwFrameHScroll = 0x10000;
constexpr std::uint32_t kCwFrameVScroll = 0x20000;
constexpr std::uint32_t kCwFrameSizing = 0x40000;
constexpr std::uint32_t kCwFrameSysMenu = 0x80000;

// One hot spot of a frame: its rectangle relative to the window's top-left
// corner, the hit code it answers and its two images.
struct CWHOTSPOT {
  RECT rect;
  std::int32_t hitCode;
  BITMAPINFOHEADER* image[2];
};

constexpr int kCwHotSpotCount = 22;

// What a window's edge images were last tiled from: the pieces and the
// size, so that a layout keeping both keeps the images.
struct CWTILING {
  BITMAPINFOHEADER* pieces[2][3];
  LONG width, height;
};

// Frame kinds.
enum : std::int32_t { kCwKindNone = 0, kCwKindBorder = 1, kCwKindDialog = 2, kCwKindSizing = 3 };

// The frame record of one framed window (window data index 0 for frame
// windows, 48 for skinned dialogs).
struct tag_CWDATA {
  std::uint32_t flags;
  DWORD style;  // the creation style without WS_SYSMENU
  std::uint32_t state;  // bit 0: context-help mode
  std::int32_t windowKind;  // 0 top-level, 1 child, 2 pop-up
  std::int32_t paletteBackground, repaintPending;
  CWHOTSPOT hotSpots[kCwHotSpotCount];
  std::int32_t frameKind;
  std::int32_t pressedHotSpot;
  std::uint32_t pressedMask;
  tag_CWPAINTDATA* styleImages;
  std::int32_t ownsStyleImages;
  _MENUBAR* menuBar;
  HCWMENU systemMenu;
  tag_CWINSTDATA* defaults;
  tag_STATUSBAR* statusBar;
  CWTILING tiled[5];  // caption, left, right, top, bottom, as the style's edges
};

// ---- Frame constants the Win32 headers here do not carry -----------------

// Hit-test codes of the hot spots.
constexpr LRESULT kHitNowhere = 0, kHitClient = 1, kHitCaption = 2, kHitSysMenu = 3, kHitGrowBox = 4, kHitMenu = 5,
                  kHitHScroll = 6, kHitVScroll = 7, kHitMinButton = 8, kHitMaxButton = 9, kHitLeft = 10,
                  kHitRight = 11, kHitTop = 12, kHitTopLeft = 13, kHitTopRight = 14, kHitBottom = 15,
                  kHitBottomLeft = 16, kHitBottomRight = 17, kHitBorder = 18, kHitObject = 19, kHitClose = 20,
                  kHitHelp = 21;
// The hot spot that keeps the restore pair while the maximise button shows
// the maximise pair.
constexpr int kCwRestoreSlot = 19;

// System commands.
constexpr WPARAM kScSize = 0xF000, kScMove = 0xF010, kScMinimize = 0xF020, kScMaximize = 0xF030,
                 kScClose = 0xF060, kScMouseMenu = 0xF090, kScKeyMenu = 0xF100, kScRestore = 0xF120;

// Window styles.
constexpr DWORD kCwWsPopup = 0x80000000, kCwWsChild = 0x40000000, kCwWsMinimize = 0x20000000,
                kCwWsDlgFrame = 0x00400000, kCwWsThickFrame = 0x00040000, kCwWsSysMenu = 0x00080000,
                kCwWsMinimizeBox = 0x00020000, kCwWsMaximizeBox = 0x00010000, kCwWsBorder = 0x00800000,
                kCwWsCaption = 0x00C00000, kCwWsHScroll = 0x00100000, kCwWsVScroll = 0x00200000,
                kCwWsOverlappedWindow = 0x00CF0000;
// The window-style bit that asks for the background tile behind the client.
constexpr DWORD kCwStyleTiledBackground = 0x1000;

// The toolkit's private frame messages.
constexpr UINT kCwHelpModeMessage = 0x8502;
constexpr UINT kCwControlBackgroundMessage = 0x8605;
constexpr UINT kCwStatusSetText = 0x8504, kCwStatusGetText = 0x8505, kCwStatusGetTextLength = 0x8506,
               kCwStatusSetParts = 0x8507, kCwStatusGetParts = 0x8508, kCwStatusSetPartDataType = 0x8509,
               kCwStatusGetRect = 0x850D, kCwStatusIsSimple = 0x850E, kCwStatusSetProgressRange = 0x8510,
               kCwStatusSetProgressPos = 0x8511;
// lParam of kCwHelpModeMessage that ends help mode.
constexpr LPARAM kCwEndHelpMode = 0x8FFF;
// Event codes of kFrameNotification.
constexpr WPARAM kCwFrameCreated = 1, kCwFrameClosing = 2, kCwFrameMinMax = 3, kCwFrameRestored = 5;

// What a skinned control sends its parent with kCwControlBackgroundMessage:
// its rectangle in the parent's client coordinates and its image, which
// the parent fills with its background.
struct CWBACKGROUNDREQUEST {
  RECT rect;
  BITMAPINFOHEADER* image;
};

// The window-data index of a skinned dialog's frame record.
constexpr int kCwDialogDataIndex = 48;
inline constexpr const char* kCwDialogClassName = "cguiDialogClass";

// ---- Frames ---------------------------------------------------------------

// Grows the client rectangle by the frame the style gets (the menu bar's
// height too when asked): 1, or 0 for a null rectangle or no defaults.
int cwAdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
// CreateWindowExA with the creation record as parameter; a record that
// brings its own defined style gets it loaded and its caption font made
// first.
HWND cwCreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                      HWND parent, HMENU menu, HINSTANCE instance, tag_CWCREATEDATA* record);
// Registers "cguiDialogClass" over the system dialog class: non-zero when
// registered.
ATOM CustomWindowsLibraryInit(HINSTANCE instance);

// The frame record made on WM_NCCREATE (null when creation must fail) and
// its destruction on WM_NCDESTROY (null ignored).
tag_CWDATA* OnNCCreate(HWND window, CREATESTRUCTA* create);
void OnNCDestroy(HWND window, tag_CWDATA* data);

// Lays the frame out for the proposed window rectangle, which becomes the
// client rectangle in the same coordinates.
void SetNCHotspots(HWND window, RECT* rect, tag_CWDATA* data);
// Rebuilds the window's caption and border images after a layout: 1.
int SetNCHotspotDibs(HWND window, tag_CWDATA* data);
// The hit code of the screen point (x and y packed as in mouse messages).
LRESULT OnNCHitTest(HWND window, LPARAM screenPoint, tag_CWDATA* data);

// The frame record of a framed window or skinned dialog, or null.
tag_CWDATA* cwFrameData(HWND window);

// Paints the frame, active or inactive; nothing for a null record or a
// minimised window.
void OnNCPaint(HWND window, BOOL active, tag_CWDATA* data);
// Draws one hot spot's image 0 or 1 into the DC, or into the window DC
// when it is null.
void PaintNCComponent(HWND window, tag_CWDATA* data, HDC dc, int hitCode, int imageIndex);
// The caption buttons and the mouse: 1 when handled, 0 to let the default
// procedure run.
int DoMouseMove(HWND window, int hitCode, LPARAM lParam, tag_CWDATA* data);
int DoMouseDown(HWND window, UINT message, int hitCode, LPARAM lParam, tag_CWDATA* data);
int DoMouseUp(HWND window, int hitCode, LPARAM lParam, tag_CWDATA* data);
// Posts the system command (with the frame notification for minimise,
// maximise, close and restore, and the maximise and restore images
// exchanged for maximise and restore).
BOOL cwMakeSysCommand(HWND window, tag_CWDATA* data, WPARAM command, LPARAM lParam);

// The default window procedure of skinned frame windows and the class
// procedure of "cguiDialogClass".
LRESULT CALLBACK cwDefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK cwDefDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The registered "MSWHEEL_ROLLMSG" message (registered on first use).
UINT cwWheelMessage();
