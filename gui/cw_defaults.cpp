/*
 * Holds the process-wide skin defaults as one record in the cgui client data and turns its
 * resource ids into images. An image field starts as a resource id and is overwritten in place by
 * the loaded image, so one field serves both before and after loading. cwInit attaches an empty
 * record; cwFree and cwSetAppMainWindow look it up later and give up on null. cwSetDefaults
 * instead works on a record its caller passes in, loads what is still unloaded and hands it to the
 * client data.
 */
#include <iterator>

#include "cgui.h"
#include "cwframe.h"
#include "dib.h"

namespace {

// An image field holding a resource id replaced by the loaded image
// (null when the bitmap is missing), converted to palette indices when
// asked. A field that already holds an image (a value beyond the 16-bit
// ids) is left alone, so a second load never reads an image as an id.
void LoadImage(BITMAPINFOHEADER*& field, HINSTANCE module, bool toIndices) {
  const auto value = reinterpret_cast<std::uintptr_t>(field);
  if (value > 0xFFFF) return;
  field = value != 0 ? guiLoadDibRes(module, static_cast<std::uint32_t>(value)) : nullptr;
  if (field != nullptr && toIndices) dibColorsToIndices(field);
}

void LoadFrameState(tag_CWPAINTDATA& style, int state, bool toIndices) {
  for (auto& pair : style.buttons) LoadImage(pair[state], style.module, toIndices);
  for (auto& pair : style.corners) LoadImage(pair[state], style.module, toIndices);
  for (auto& edge : style.edges) {
    for (BITMAPINFOHEADER*& piece : edge[state]) LoadImage(piece, style.module, toIndices);
  }
}

}  // namespace

tag_CWINSTDATA* cwInit() {
  tag_CWINSTDATA fresh{};
  fresh.palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  if (cguiClientAttach(GetCurrentProcessId(), kCguiFrameData, &fresh, sizeof fresh) < 0) return nullptr;
  // The local record ends with this call, so the caller gets the attached one instead of its
  // address.
  return cwInstData();
}

tag_CWINSTDATA* cwInstData() { return static_cast<tag_CWINSTDATA*>(cguiDataFromProcessId(nullptr, kCguiFrameData)); }

void LoadFrameDibs(tag_CWPAINTDATA* style, BOOL mapToPalette) {
  // Without a module neither flag is set, so cwSetDefaults tries a defined style again on its next
  // call.
  if (style == nullptr || style->module == nullptr) return;
  LoadFrameState(*style, 0, mapToPalette != 0);
  LoadFrameState(*style, 1, mapToPalette != 0);
  LoadImage(style->background, style->module, true);
  style->defined = 1;
  style->loaded = 1;
}

int statusInit(tag_STATUSDRAW* look, HINSTANCE module, BOOL mapToPalette) {
  if (look == nullptr) return 0;
  LoadImage(look->separator, module, mapToPalette != 0);
  // No loaded flag is tested here; the null check keeps a repeated call from making a second font.
  if (look->font == nullptr) look->font = createSimpleFont(look->faceName, look->pointSize, 0, 0);
  return 1;
}

int cwSetDefaults(HINSTANCE, tag_CWINSTDATA* record) {
  if (record == nullptr) return 0;
  for (tag_CWPAINTDATA& style : record->styles) {
    if (style.defined != 0 && style.loaded == 0) LoadFrameDibs(&style, record->mapToPalette);
  }
  tag_MENUDRAW& menuLook = record->menuLook;
  if (menuLook.defined != 0 && menuLook.loaded == 0) {
    cmLoadDibs(&menuLook, record->module, record->mapToPalette);
    menuLook.loaded = 1;
  }
  if (record->statusLook.defined != 0) statusInit(&record->statusLook, record->module, record->mapToPalette);
  // Handed over after loading, so the fields passed on hold images rather than ids.
  cguiNewClientData(GetCurrentProcessId(), kCguiFrameData, record, sizeof *record);
  return 1;
}

int cwFree() {
  tag_CWINSTDATA* defaults = cwInstData();
  if (defaults == nullptr) return 0;
  defaults->popups = llistDestroy(defaults->popups);
  cguiClientDetach(GetCurrentProcessId(), kCguiFrameData);
  return 1;
}

HWND cwSetAppMainWindow(HINSTANCE, HWND window) {
  tag_CWINSTDATA* defaults = cwInstData();
  if (defaults == nullptr) return nullptr;
  const HWND previous = defaults->appMainWindow;
  defaults->appMainWindow = window;
  return previous;
}
