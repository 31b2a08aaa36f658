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
