/*
 * Prepares and dismantles the state that the skinned toolkit draws with. initGUI first registers
 * the fonts, then loads the resource module, and only then fills the defaults blocks for frames
 * and controls, because the fill helpers read the global module and font handles as they stand at
 * that moment. shutdownGUI detaches the frame library before it frees the module, and destroys the
 * fonts after that. The other functions serve windows at run time: a border painter handed to the
 * controls as a callback, a menu helper and the main frame's images.
 */
#include "gui_setup.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinFonts.h"
#include "WinGDIObjects.h"
#include "WinModules.h"
#include "cc_skin.h"
#include "ccdefaults.h"
#include "cgui.h"
#include "cmenu.h"
#include "cw_skin.h"
#include "cwframe.h"
#include "print_client.h"
#include "win32_helpers.h"
#include "win_main.h"

HINSTANCE hCGUIRes = nullptr;
HFONT hChessFont = nullptr;
HFONT hChessLargeFont = nullptr;
HFONT hChessStatusFont = nullptr;
HFONT hChessHugeFont = nullptr;

namespace {

// One row per font slot. `kept` points at the global that receives the handle, so registration and
// shutdown can walk the same table.
struct AppFont {
  int points;
  int weight;
  HFONT* kept;
};
// Slot 3 has no exported handle; this gives its row a target, so both loops can write through
// `kept` without a null test.
HFONT gToolkitOnlyFont = nullptr;
// A row's index is the slot number given to cguiRegisterFont, so reordering rows changes which
// font a slot holds. A missing row would leave a null `kept` that both loops dereference.
constexpr AppFont kAppFonts[kChessFontCount] = {{10, 800, &hChessFont},
                                                {11, 800, &hChessLargeFont},
                                                {9, 500, &hChessStatusFont},
                                                {16, 600, &gToolkitOnlyFont},
                                                {20, 600, &hChessHugeFont}};
constexpr int kSystemFontStock = 13;
constexpr const char* kStandInFace = "DejaVu Sans";
constexpr int kAnsiCharset = 0;
constexpr COLORREF kBorderColour = 0x888888;
constexpr std::int16_t kMenuPointSize = 11;
constexpr std::int16_t kStatusPointSize = 10;
constexpr int kBorderWidth = 1;

// The font file that registerAppFonts added, removed again by shutdownGUI.
std::string gAddedFontPath;

void FillFrameDefaults(tag_CWINSTDATA* defaults) {
  // The skin fill runs first so that the palette, menu and status settings below have the last
  // word.
  cwFillSkinDefaults(defaults, hCGUIRes, hChessFont);
  defaults->palette = hPalApp;
  tag_MENUDRAW& menu = defaults->menuLook;
  std::snprintf(menu.faceName, sizeof menu.faceName, "%s", kChessFontFace);
  menu.pointSize = kMenuPointSize;
  defaults->statusLook.font = hChessStatusFont;
  defaults->statusLook.pointSize = kStatusPointSize;
}

void FillControlDefaults(CCDEFAULTDATA* defaults) {
  ccFillSkinDefaults(defaults, hCGUIRes);
  std::snprintf(defaults->dataFolder, sizeof defaults->dataFolder, "%s", appModuleFolder().c_str());
  defaults->palette = hPalApp;
  defaults->controlFont = hChessFont;
  std::snprintf(defaults->button.faceName, sizeof defaults->button.faceName, "%s", kChessFontFace);
  defaults->borderCallback = &guiBorderPaintCallback;
  defaults->callbackBorderWidth = kBorderWidth;
  defaults->outerLineColour = kBorderColour;
}

}  // namespace

std::string appModuleFolder() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(hInstApp, path, sizeof path);
  std::string folder = path;
  const std::size_t cut = folder.find_last_of("\\/:");
  // Keeps the separator: "C:\Games\app.exe" gives "C:\Games\". Without any separator the result is
  // empty, and appFontPath is then the bare file name.
  return cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
}

std::string appFontPath() { return appModuleFolder() + kChessFontFile; }

int registerAppFonts() {
  cguiFontInit();
  const std::string path = appFontPath();
  const bool added = AddFontResourceA(path.c_str()) != 0;
  // Remembered only on success, so shutdownGUI never removes a font file that was not added here.
  if (added) gAddedFontPath = path;
  // Until the chess font file is part of the data, the same sizes of a
  // plain face keep the windows readable.
  const char* face = added ? kChessFontFace : kStandInFace;
  for (int slot = 0; slot < kChessFontCount; ++slot) {
    const AppFont& font = kAppFonts[slot];
    *font.kept = cguiRegisterFont(slot, nullptr, face, font.points, font.weight, kAnsiCharset);
  }
  // Must follow the loop, which sets hChessFont.
  Wyndle::SetStockObject(kSystemFontStock, hChessFont);
  return added ? 1 : 0;
}

HINSTANCE initGUI() {
  InitCommonControls();
  registerAppFonts();
  hCGUIRes = LoadLibraryA(kGUIResourceModuleName);
  // The fonts stay registered on this path; shutdownGUI still destroys them and skips the module.
  if (hCGUIRes == nullptr) return nullptr;
  tag_CWINSTDATA* frames = cwInit();
  if (frames != nullptr) {
    FillFrameDefaults(frames);
    cwSetDefaults(hCGUIRes, frames);
  }
  CCDEFAULTDATA* controls = ccInit(hCGUIRes);
  if (controls != nullptr) {
    FillControlDefaults(controls);
    ccSetControlData(hCGUIRes, controls);
  }
  LoadPrintPalette(hPalApp);
  return hCGUIRes;
}

int shutdownGUI(HINSTANCE) {
  cwFree();
  // The module freed is the GUI resource module, whatever module the caller
  // names (shut-down names the application module).
  if (hCGUIRes != nullptr) FreeLibrary(hCGUIRes);
  hCGUIRes = nullptr;
  // The stock font is withdrawn before cguiFontDestroy, so the stock slot does not keep the handle
  // of a destroyed font.
  if (hChessFont != nullptr) Wyndle::SetStockObject(kSystemFontStock, nullptr);
  cguiFontDestroy();
  for (const AppFont& font : kAppFonts) *font.kept = nullptr;
  // The file removed is the one added: the application module's folder.
  if (!gAddedFontPath.empty()) RemoveFontResourceA(gAddedFontPath.c_str());
  gAddedFontPath.clear();
  return 1;
}

void SetMainFrameDibs(tag_CWPAINTDATA* paint) {
  if (paint == nullptr) return;
  cwFillSkinMainFrame(paint, hCGUIRes, hChessFont);
}

int guiBorderPaintCallback(HWND window, const RECT* rect, CCDEFAULTDATA* defaults) {
  if (rect == nullptr || defaults == nullptr) return 0;
  // A window context covers the non-client area too, so the rectangle counts from the window's top
  // left corner, not the client area's.
  HDC dc = GetWindowDC(window);
  if (dc == nullptr) return 0;
  SelectPalette(dc, defaults->palette, FALSE);
  RealizePalette(dc);
  HBRUSH border = CreateSolidBrush(kBorderColour);
  Wyndle::FrameRect(dc, rect, border);
  DeleteObject(border);
  ReleaseDC(window, dc);
  return 1;
}

int cguiAppendMenuItem(HCWMENU menu, UINT commandId, UINT stringId) {
  if (menu == nullptr) return 0;
  const std::string text = getStringResource(stringId);
  return cmAppendMenu(menu, 0, commandId, text.c_str());
}
