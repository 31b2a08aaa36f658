// Painting a skinned frame from its per-window and style images, and the
// caption buttons driven by the mouse: pressed while held over them,
// turned into system commands on release.
#include <cstdint>
#include <cstring>
#include <utility>

#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinGDIObjects.h"
#include "WinInput.h"
#include "WinText.h"
#include "WinWindowCalls.h"
#include "cgui.h"
#include "cw_composite.h"
#include "cw_links.h"
#include "cwframe.h"
#include "dib_display.h"

namespace {

constexpr int kTitleLength = 128;

void DrawImage(HDC dc, const RECT& at, BITMAPINFOHEADER* image) {
  if (image == nullptr) return;
  dibDisplay(dc, at.left, at.top, image->biWidth, image->biHeight, 0, 0, image);
}

void DrawSpot(HDC dc, const tag_CWDATA& data, LRESULT code, int state) {
  DrawImage(dc, data.hotSpots[code].rect, data.hotSpots[code].image[state]);
}

HPALETTE ProcessPalette(const tag_CWDATA& data) { return data.defaults != nullptr ? data.defaults->palette : nullptr; }

void DrawTitleText(HWND window, HDC dc, const tag_CWDATA& data, int state) {
  const tag_CWPAINTDATA* style = data.styleImages;
  char text[kTitleLength] = {};
  if (style == nullptr || style->titleMode != 1 || GetWindowTextA(window, text, kTitleLength) <= 0) return;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, static_cast<COLORREF>(style->titleColour[state]));
  if (style->captionFont != nullptr) SelectObject(dc, style->captionFont);
  const BITMAPINFOHEADER* corner = data.hotSpots[kHitTopLeft].image[state];
  const BITMAPINFOHEADER* sysMenu = data.hotSpots[kHitSysMenu].image[state];
  const BITMAPINFOHEADER* top = data.hotSpots[kHitTop].image[state];
  const int x = style->titleX + (corner != nullptr ? corner->biWidth : 0) + (sysMenu != nullptr ? sysMenu->biWidth : 0);
  const int y = style->titleY + (top != nullptr ? top->biHeight : 0);
  TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
}

constexpr LRESULT kEdgeSpots[] = {kHitTop, kHitLeft, kHitRight, kHitBottom};
constexpr LRESULT kCornerSpots[] = {kHitTopLeft, kHitTopRight, kHitBottomLeft, kHitBottomRight};
// The caption buttons in painting order, each with the frame flag that
// gives the window the button.
constexpr std::pair<std::uint32_t, LRESULT> kButtons[] = {{kCwFrameClose, kHitClose},
                                                          {kCwFrameMaximize, kHitMaxButton},
                                                          {kCwFrameMinimize, kHitMinButton},
                                                          {kCwFrameHelp, kHitHelp},
                                                          {kCwFrameSysMenu, kHitSysMenu}};

// Whether anything but images is painted between the caption and the
// buttons: the title in text mode, or the menu bar.
bool PaintsOverCaption(const tag_CWDATA& data) {
  return data.menuBar != nullptr || (data.styleImages != nullptr && data.styleImages->titleMode == 1);
}

bool LaySpot(CwFrameComposite& composite, const tag_CWDATA& data, LRESULT code, int state) {
  const RECT& at = data.hotSpots[code].rect;
  return composite.Lay(at.left, at.top, data.hotSpots[code].image[state]);
}

// Lays an edge spot's image, or, when the image is as tiled from the
// style's pieces (the layout's record says so; not a caption with the
// title written in), the tiling itself, which needs no conversion of the
// image's pixels.
bool LayEdge(CwFrameComposite& composite, const tag_CWDATA& data, LRESULT code, int state) {
  const int edge = code == kHitCaption ? 0 : code == kHitLeft ? 1 : code == kHitRight ? 2 : code == kHitTop ? 3 : 4;
  const CWHOTSPOT& spot = data.hotSpots[code];
  const CWTILING& tiled = data.tiled[edge];
  const BITMAPINFOHEADER* image = spot.image[state];
  if (image != nullptr && image->biWidth == tiled.width && image->biHeight == tiled.height) {
    const RECT at{spot.rect.left, spot.rect.top, spot.rect.left + tiled.width, spot.rect.top + tiled.height};
    if (composite.LayTiled(at, tiled.pieces[state], edge == 1 || edge == 2)) return true;
  }
  return LaySpot(composite, data, code, state);
}

// Lays the frame's images in painting order: borders, corners, caption
// and, when nothing is painted between, the buttons.
bool LayFrame(CwFrameComposite& composite, const tag_CWDATA& data, int state, bool withButtons) {
  for (LRESULT code : kEdgeSpots) {
    if (!LayEdge(composite, data, code, state)) return false;
  }
  for (LRESULT code : kCornerSpots) {
    if (!LaySpot(composite, data, code, state)) return false;
  }
  if ((data.flags & kCwFrameCaption) != 0 && !LayEdge(composite, data, kHitCaption, state)) return false;
  if (!withButtons) return true;
  for (auto [flag, code] : kButtons) {
    if ((data.flags & flag) != 0 && !LaySpot(composite, data, code, 0)) return false;
  }
  return true;
}

// The frame's images composed and drawn in a blit for each rectangle they
// cover, when they lie in bands around the client area; false, having
// drawn nothing, otherwise. The composition's memory is kept from one painting to
// the next (frames are painted on the main thread only).
bool PaintComposed(HDC dc, const tag_CWDATA& data, int state, bool withButtons) {
  static CwFrameComposite composite;
  if (data.frameKind == kCwKindNone || data.styleImages == nullptr) return false;
  const RECT& corner = data.hotSpots[kHitBottomRight].rect;
  composite.Start(corner.right, corner.bottom, data.hotSpots[kHitClient].rect);
  if (!LayFrame(composite, data, state, withButtons) || !composite.Compose()) return false;
  composite.Draw(dc);
  return true;
}

// The bit of a hot spot in the pressed mask.
std::uint32_t Bit(int code) { return 1U << code; }

bool IsButtonCode(int code) {
  switch (code) {
    case kHitSysMenu:
    case kHitGrowBox:
    case kHitMinButton:
    case kHitMaxButton:
    case kHitBorder:
    case kHitClose:
    case kHitHelp: return true;
    default: return false;
  }
}

// Opens the window's system menu under its system-menu button.
void OpenSystemMenu(HWND window, const tag_CWDATA& data) {
  if (data.systemMenu == nullptr) return;
  RECT frame{};
  GetWindowRect(window, &frame);
  const RECT& button = data.hotSpots[kHitSysMenu].rect;
  const RECT at{frame.left + button.left, frame.top + button.bottom, frame.left + button.left + 1,
                frame.top + button.bottom + 1};
  cmTrackPopupMenu(data.systemMenu, &at, window, kPopupSystemMenu, nullptr);
}

}  // namespace

void PaintNCComponent(HWND window, tag_CWDATA* data, HDC dc, int hitCode, int imageIndex) {
  if (data == nullptr || hitCode < 0 || hitCode >= kCwHotSpotCount || imageIndex < 0 || imageIndex > 1) return;
  const HDC target = dc != nullptr ? dc : GetWindowDC(window);
  if (target == nullptr) return;
  DrawSpot(target, *data, hitCode, imageIndex);
  if (dc == nullptr) ReleaseDC(window, target);
}

void OnNCPaint(HWND window, BOOL active, tag_CWDATA* data) {
  if (data == nullptr || IsIconic(window)) return;
  const HDC dc = GetWindowDC(window);
  if (dc == nullptr) return;
  const int saved = SaveDC(dc);
  const HPALETTE previous = SelectPalette(dc, ProcessPalette(*data), FALSE);
  if (RealizePalette(dc) > 0) guiInvalidateWholeApp(window);
  const int state = active != 0 ? 0 : 1;
  // The status bar's painting hook draws nothing, so the corners may be
  // composed with the borders before it.
  const bool buttonsComposed = !PaintsOverCaption(*data);
  const bool composed = PaintComposed(dc, *data, state, buttonsComposed);
  if (!composed) {
    for (LRESULT code : kEdgeSpots) DrawSpot(dc, *data, code, state);
  }
  cwPaintStatusBar(dc, *data);
  if (!composed) {
    for (LRESULT code : kCornerSpots) DrawSpot(dc, *data, code, state);
  }
  if ((data->flags & kCwFrameCaption) != 0) {
    if (!composed) DrawSpot(dc, *data, kHitCaption, state);
    DrawTitleText(window, dc, *data, state);
  }
  cwPaintMenuBar(dc, *data);
  if (!composed || !buttonsComposed) {
    for (auto [flag, code] : kButtons) {
      if ((data->flags & flag) != 0) DrawSpot(dc, *data, code, 0);
    }
  }
  if (previous != nullptr) SelectPalette(dc, previous, FALSE);
  RestoreDC(dc, saved);
  ReleaseDC(window, dc);
}

BOOL cwMakeSysCommand(HWND window, tag_CWDATA* data, WPARAM command, LPARAM lParam) {
  if (data != nullptr && (command == kScMaximize || command == kScRestore)) {
    std::swap(data->hotSpots[kHitMaxButton].image, data->hotSpots[kCwRestoreSlot].image);
  }
  WPARAM event = 0;
  if (command == kScMinimize || command == kScMaximize) event = kCwFrameMinMax;
  else if (command == kScClose) event = kCwFrameClosing;
  else if (command == kScRestore) event = kCwFrameRestored;
  if (event != 0) {
    const tag_CWINSTDATA* defaults = data != nullptr ? data->defaults : cwInstData();
    PostMessageA(defaults != nullptr ? defaults->appMainWindow : nullptr, kFrameNotification, event,
                 reinterpret_cast<LPARAM>(window));
  }
  return PostMessageA(window, WM_SYSCOMMAND, command, lParam);
}

int DoMouseDown(HWND window, UINT message, int hitCode, LPARAM lParam, tag_CWDATA* data) {
  if (data == nullptr) return 0;
  data->pressedHotSpot = hitCode;
  const bool doubleClick = message == WM_NCLBUTTONDBLCLK;
  switch (hitCode) {
    case kHitCaption:
      if (!doubleClick || (data->flags & kCwFrameMaximize) == 0) return 0;
      cwMakeSysCommand(window, data, IsZoomed(window) ? kScRestore : kScMaximize, 0);
      return 1;
    case kHitSysMenu:
      if (doubleClick) cwMakeSysCommand(window, data, kScClose, 0);
      else OpenSystemMenu(window, *data);
      return 1;
    case kHitGrowBox:
    case kHitMinButton:
    case kHitMaxButton:
    case kHitClose:
    case kHitHelp:
      data->pressedMask |= Bit(hitCode);
      guiSetCapture(window);
      PaintNCComponent(window, data, nullptr, hitCode, 1);
      return 1;
    default:
      if (hitCode >= kHitLeft && hitCode <= kHitBorder) return 0;
      return cwMenuBarMouseDown(window, *data, lParam);
  }
}

int DoMouseMove(HWND window, int hitCode, LPARAM lParam, tag_CWDATA* data) {
  if (data == nullptr) return 0;
  const int pressed = data->pressedHotSpot;
  if (hitCode != pressed) {
    if (pressed != 0 && (GetAsyncKeyState(static_cast<int>(VK_LBUTTON)) & 0x8000) == 0) {
      data->pressedHotSpot = 0;
      return 0;
    }
    if (IsButtonCode(pressed) || pressed == kHitMenu) data->pressedMask &= ~Bit(pressed);
    if (pressed == kHitCaption) return 0;
    if (pressed == 0) return 0;
    PaintNCComponent(window, data, nullptr, pressed, 0);
    return 1;
  }
  if (IsButtonCode(hitCode)) {
    data->pressedMask |= Bit(hitCode);
    PaintNCComponent(window, data, nullptr, hitCode, 1);
    return 1;
  }
  if (hitCode == kHitMenu) {
    cwMenuBarMouseMove(window, *data, lParam);
    return 1;
  }
  return 0;
}

int DoMouseUp(HWND window, int hitCode, LPARAM, tag_CWDATA* data) {
  if (data == nullptr) return 0;
  const int pressed = data->pressedHotSpot;
  bool issued = false;
  if (pressed > 0 && pressed < kCwHotSpotCount && (data->pressedMask & Bit(pressed)) != 0) {
    data->pressedMask &= ~Bit(pressed);
    issued = true;
    switch (hitCode) {
      case kHitCaption: cwMakeSysCommand(window, data, kScMove, 0); break;
      case kHitSysMenu: cwMakeSysCommand(window, data, kScMouseMenu, 0); break;
      case kHitGrowBox: cwMakeSysCommand(window, data, kScSize, 0); break;
      case kHitMinButton: cwMakeSysCommand(window, data, kScMinimize, 0); break;
      case kHitMaxButton: cwMakeSysCommand(window, data, IsZoomed(window) ? kScRestore : kScMaximize, 0); break;
      case kHitClose: cwMakeSysCommand(window, data, kScClose, 0); break;
      case kHitHelp:
        data->state ^= 1;
        PostMessageA(window, kCwHelpModeMessage, data->state & 1, 0);
        break;
      default: issued = false; break;
    }
  }
  guiReleaseCapture();
  data->pressedMask = 0;
  if (issued) PaintNCComponent(window, data, nullptr, pressed, 0);
  data->pressedHotSpot = 0;
  return issued ? 1 : 0;
}
