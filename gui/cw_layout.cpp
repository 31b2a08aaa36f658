// The layout of a skinned frame (one rectangle per hit code, measured from
// the frame style's images), the window's own caption and border images
// tiled to its size with the title rendered in, and hit testing.
#include <algorithm>
#include <array>
#include <cstring>

#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinGDIObjects.h"
#include "WinWindowCalls.h"
#include "cgui.h"
#include "ctt_main.h"
#include "cw_links.h"
#include "cwframe.h"
#include "dib.h"
#include "dib_copy.h"

namespace {

constexpr std::uint32_t kTitleKey = 0xFF00FF;
constexpr int kTitleLength = 128;
constexpr int kButtonTopGap = 2;

// An image's size; a missing image (a style whose skin lacks it) measures
// 0 x 0, so it takes no room and the frame still lays out.
SIZE SizeOf(const BITMAPINFOHEADER* image) {
  if (image == nullptr) return {0, 0};
  return {image->biWidth, image->biHeight};
}

struct Metrics {
  LONG top, bottom, left, right, caption;
  SIZE topLeft, topRight, bottomLeft, bottomRight, button;
};

Metrics MeasureStyle(const tag_CWPAINTDATA* style) {
  if (style == nullptr) return {};
  const auto& edges = style->edges;
  return {SizeOf(edges[3][0][0]).cy,       SizeOf(edges[4][0][0]).cy,      SizeOf(edges[1][0][0]).cx,
          SizeOf(edges[2][0][0]).cx,       SizeOf(edges[0][0][0]).cy,      SizeOf(style->corners[0][0]),
          SizeOf(style->corners[1][0]),    SizeOf(style->corners[2][0]),   SizeOf(style->corners[3][0]),
          SizeOf(style->buttons[1][0])};
}

void Place(tag_CWDATA& data, LRESULT code, LONG left, LONG top, LONG right, LONG bottom) {
  data.hotSpots[code].rect = RECT{left, top, right, bottom};
}

// Where the caption ends on one side: a corner taller than border and
// caption takes its whole width, one only taller than the border the larger
// of the two widths.
LONG CaptionInset(LONG borderWidth, SIZE corner, const Metrics& m) {
  if (corner.cy >= m.top + m.caption) return corner.cx;
  if (corner.cy > m.top) return std::max(borderWidth, corner.cx);
  return borderWidth;
}

void PlaceCaptionButtons(tag_CWDATA& data, const Metrics& m, LONG left, LONG right) {
  const LONG top = m.top + kButtonTopGap, bottom = top + m.button.cy, width = m.button.cx;
  if ((data.flags & kCwFrameSysMenu) != 0) Place(data, kHitSysMenu, left, top, left + width, bottom);
  int placed = 0;
  for (auto [flag, code] : {std::pair{kCwFrameClose, kHitClose}, std::pair{kCwFrameMaximize, kHitMaxButton},
                            std::pair{kCwFrameMinimize, kHitMinButton}, std::pair{kCwFrameHelp, kHitHelp}}) {
    if ((data.flags & flag) == 0) continue;
    Place(data, code, right - (placed + 1) * width, top, right - placed * width, bottom);
    ++placed;
  }
}

void PlaceEdges(tag_CWDATA& data, const Metrics& m, LONG W, LONG H) {
  Place(data, kHitTopLeft, 0, 0, m.topLeft.cx, m.topLeft.cy);
  Place(data, kHitTopRight, W - m.topRight.cx, 0, W, m.topRight.cy);
  Place(data, kHitBottomLeft, 0, H - m.bottomLeft.cy, m.bottomLeft.cx, H);
  Place(data, kHitBottomRight, W - m.bottomRight.cx, H - m.bottomRight.cy, W, H);
  Place(data, kHitTop, m.topLeft.cx, 0, W - m.topRight.cx, m.top);
  Place(data, kHitLeft, 0, m.topLeft.cy, m.left, H - m.bottomLeft.cy);
  Place(data, kHitRight, W - m.right, m.topRight.cy, W, H - m.bottomRight.cy);
  Place(data, kHitBottom, m.bottomLeft.cx, H - m.bottom, W - m.bottomRight.cx, H);
}

int FrameKindOf(std::uint32_t flags) {
  if ((flags & kCwFrameSizing) != 0) return kCwKindSizing;
  if ((flags & kCwFrameDialog) != 0) return kCwKindDialog;
  if ((flags & kCwFrameBorder) != 0) return kCwKindBorder;
  return kCwKindNone;
}

// The process style of a frame kind; the border style stands for no frame.
tag_CWPAINTDATA* ProcessStyle(tag_CWINSTDATA* defaults, int kind) {
  if (defaults == nullptr) return nullptr;
  if (kind == kCwKindSizing) return &defaults->styles[0];
  if (kind == kCwKindDialog) return &defaults->styles[2];
  return &defaults->styles[1];
}

// Whether linear tiling from the pieces sets every pixel of a 24-bit
// target of the breadth: a middle piece fills the strip, and every piece
// is copied as it is (24 bits) and no narrower across the strip.
bool TilingCovers(BITMAPINFOHEADER* const (&pieces)[3], LONG breadth, bool vertical) {
  const BITMAPINFOHEADER* middle = pieces[1];
  if (middle == nullptr || (vertical ? middle->biHeight : middle->biWidth) <= 0) return false;
  return std::all_of(std::begin(pieces), std::end(pieces), [breadth, vertical](const BITMAPINFOHEADER* piece) {
    return piece == nullptr || (piece->biBitCount == 24 && (vertical ? piece->biWidth : piece->biHeight) >= breadth);
  });
}

// A 24-bit image of the size, zero-filled unless tiling will set every
// pixel: the old image made over in its own memory when that holds the new
// one (tiling a window's edges anew at every step of a resize then
// allocates nothing), else a new image in place of the old.
BITMAPINFOHEADER* ImageForTiling(BITMAPINFOHEADER* old, LONG width, LONG height, bool covered) {
  const std::uint64_t bytes = dibRowStride(24, width) * static_cast<std::uint64_t>(height);
  if (old == nullptr || old->biBitCount != 24 || bytes > old->biSizeImage) {
    dibDelete(old);
    return dibCreateWithColors(width, height, 24);
  }
  old->biWidth = width;
  old->biHeight = height;
  old->biSizeImage = static_cast<DWORD>(bytes);
  if (!covered) std::memset(dibPixelBase(old), 0, bytes);
  return old;
}

// The pair (active, inactive) tiled from one edge's pieces to the size;
// kept as it is when its pieces and size are those it was tiled with.
void RebuildEdgePair(CWHOTSPOT& spot, CWTILING& tiled, BITMAPINFOHEADER* const (&pieces)[2][3], bool vertical) {
  const LONG width = spot.rect.right - spot.rect.left, height = spot.rect.bottom - spot.rect.top;
  const bool same = tiled.width == width && tiled.height == height &&
                    std::equal(&pieces[0][0], &pieces[0][0] + 6, &tiled.pieces[0][0]);
  if (same && (spot.image[0] != nullptr || spot.image[1] != nullptr)) return;
  tiled = CWTILING{};
  if (width <= 0 || height <= 0) {
    for (BITMAPINFOHEADER*& image : spot.image) {
      dibDelete(image);
      image = nullptr;
    }
    return;
  }
  for (int state = 0; state < 2; ++state) {
    BITMAPINFOHEADER*& image = spot.image[state];
    if (pieces[state][0] == nullptr && pieces[state][1] == nullptr && pieces[state][2] == nullptr) {
      dibDelete(image);
      image = nullptr;
      continue;
    }
    image = ImageForTiling(image, width, height, TilingCovers(pieces[state], vertical ? width : height, vertical));
    guiLinearTileDib(image, pieces[state][0], pieces[state][1], pieces[state][2], vertical);
  }
  std::copy(&pieces[0][0], &pieces[0][0] + 6, &tiled.pieces[0][0]);
  tiled.width = width;
  tiled.height = height;
}

// The state's title as an image: rendered from the text in mode 3, the
// style's ready image in mode 2. Null when there is none.
BITMAPINFOHEADER* TitleImage(HDC dc, const tag_CWPAINTDATA& style, int state, const char* text,
                             BITMAPINFOHEADER* caption, bool& owned) {
  owned = false;
  if (style.titleMode == 2) return reinterpret_cast<BITMAPINFOHEADER*>(style.titleColour[state]);
  SIZE size{};
  cttBasicStringSize(&size, dc, text);
  BITMAPINFOHEADER* background = dibCreateWithColors(size.cx + size.cx / 8, size.cy + 10, 24);
  if (background == nullptr) return nullptr;
  dibCopyPalette(background, caption);
  const auto colour = static_cast<COLORREF>(style.titleColour[state]);
  dibFillWithColor(background, colour);
  BITMAPINFOHEADER* title = cttBasicString(dc, text, background, colour, kCttNoShadow, 0);
  dibDelete(background);
  owned = title != nullptr;
  return title;
}

// Writes the window text into the caption images (title modes 2 and 3).
void DrawTitleIntoCaption(HWND window, CWHOTSPOT& caption, const tag_CWPAINTDATA& style) {
  if (style.titleMode != 2 && style.titleMode != 3) return;
  char text[kTitleLength] = {};
  if (GetWindowTextA(window, text, kTitleLength) <= 0 || caption.image[0] == nullptr) return;
  const HDC dc = GetDC(window);
  if (dc == nullptr) return;
  const bool font = style.captionFont != nullptr;
  if (font) SelectObject(dc, style.captionFont);
  for (int state = 0; state < 2; ++state) {
    bool owned = false;
    BITMAPINFOHEADER* title = TitleImage(dc, style, state, text, caption.image[0], owned);
    if (title == nullptr && style.titleMode == 3) break;
    BITMAPINFOHEADER* target = caption.image[state];
    if (title != nullptr && target != nullptr) {
      const int width = std::min(title->biWidth, target->biWidth);
      const int height = std::min(title->biHeight, target->biHeight);
      dibTransCopyDIB(target, title, style.titleX, style.titleY, 0, 0, width, height, kTitleKey);
    }
    if (owned) dibDelete(title);
  }
  if (font) SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  ReleaseDC(window, dc);
}

void FillEmptyPair(CWHOTSPOT& spot, BITMAPINFOHEADER* const (&pair)[2]) {
  if (spot.image[0] == nullptr && spot.image[1] == nullptr) {
    spot.image[0] = pair[0];
    spot.image[1] = pair[1];
  }
}

}  // namespace

void SetNCHotspots(HWND, RECT* rect, tag_CWDATA* data) {
  if (rect == nullptr || data == nullptr) return;
  const LONG W = rect->right - rect->left, H = rect->bottom - rect->top;
  const int kind = FrameKindOf(data->flags);
  data->frameKind = kind;
  for (LRESULT code = kHitLeft; code <= kHitBottomRight; ++code) {
    data->hotSpots[code].hitCode = static_cast<std::int32_t>(kind == kCwKindSizing ? code : kHitBorder);
  }
  if (data->ownsStyleImages == 0) data->styleImages = ProcessStyle(data->defaults, kind);
  if (kind == kCwKindNone) {
    Place(*data, kHitClient, 0, 0, W, H);
    return;
  }
  const Metrics m = MeasureStyle(data->styleImages);
  RECT c{0, m.top, W, H - m.bottom};
  LONG captionLeft = 0, captionRight = W;
  if ((data->flags & kCwFrameCaption) != 0) {
    captionLeft = CaptionInset(m.left, m.topLeft, m);
    captionRight = W - CaptionInset(m.right, m.topRight, m);
    Place(*data, kHitCaption, captionLeft, m.top, captionRight, m.top + m.caption);
  }
  PlaceCaptionButtons(*data, m, captionLeft, captionRight);
  if ((data->flags & kCwFrameCaption) != 0) c.top = m.top + m.caption;
  PlaceEdges(*data, m, W, H);
  c.left = m.left;
  c.right = W - m.right;
  if ((data->flags & kCwFrameHScroll) != 0) {
    const int strip = xGetSystemMetrics(SM_CYHSCROLL);
    Place(*data, kHitHScroll, c.left, c.bottom - strip, c.right, c.bottom);
    c.bottom -= strip;
  }
  if ((data->flags & kCwFrameVScroll) != 0) {
    const int strip = xGetSystemMetrics(SM_CXHSCROLL);
    Place(*data, kHitVScroll, c.right - strip, c.top, c.right, c.bottom);
    c.right -= strip;
  }
  cwLayOutMenuBar(*data, c);
  data->hotSpots[kHitClient].rect = c;
  *rect = RECT{rect->left + c.left, rect->top + c.top, rect->left + c.right, rect->top + c.bottom};
}

int SetNCHotspotDibs(HWND window, tag_CWDATA* data) {
  if (data == nullptr || data->frameKind == kCwKindNone || data->styleImages == nullptr) return 1;
  const tag_CWPAINTDATA& style = *data->styleImages;
  for (int corner = 0; corner < 4; ++corner) {
    FillEmptyPair(data->hotSpots[kHitTopLeft + (corner < 2 ? corner : corner + 1)], style.corners[corner]);
  }
  RebuildEdgePair(data->hotSpots[kHitTop], data->tiled[3], style.edges[3], false);
  RebuildEdgePair(data->hotSpots[kHitBottom], data->tiled[4], style.edges[4], false);
  RebuildEdgePair(data->hotSpots[kHitLeft], data->tiled[1], style.edges[1], true);
  RebuildEdgePair(data->hotSpots[kHitRight], data->tiled[2], style.edges[2], true);
  if ((data->flags & kCwFrameCaption) != 0) {
    RebuildEdgePair(data->hotSpots[kHitCaption], data->tiled[0], style.edges[0], false);
    DrawTitleIntoCaption(window, data->hotSpots[kHitCaption], style);
    // With the title written in, the caption images are no longer the
    // tiling: the next layout tiles them anew (the text may change too).
    if (style.titleMode == 2 || style.titleMode == 3) data->tiled[0] = CWTILING{};
  }
  if ((data->flags & kCwFrameSysMenu) != 0) FillEmptyPair(data->hotSpots[kHitSysMenu], style.buttons[0]);
  if ((data->flags & kCwFrameClose) != 0) FillEmptyPair(data->hotSpots[kHitClose], style.buttons[3]);
  if ((data->flags & kCwFrameMaximize) != 0) FillEmptyPair(data->hotSpots[kHitMaxButton], style.buttons[2]);
  if ((data->flags & kCwFrameMinimize) != 0) FillEmptyPair(data->hotSpots[kHitMinButton], style.buttons[1]);
  if ((data->flags & kCwFrameHelp) != 0) FillEmptyPair(data->hotSpots[kHitHelp], style.buttons[5]);
  FillEmptyPair(data->hotSpots[kCwRestoreSlot], style.buttons[4]);
  return 1;
}

LRESULT OnNCHitTest(HWND window, LPARAM screenPoint, tag_CWDATA* data) {
  if (data == nullptr) return kHitNowhere;
  RECT frame{};
  GetWindowRect(window, &frame);
  const POINT point{static_cast<std::int16_t>(screenPoint & 0xFFFF) - frame.left,
                    static_cast<std::int16_t>((screenPoint >> 16) & 0xFFFF) - frame.top};
  static constexpr std::array kFirstTried{kHitClient, kHitClose,  kHitMinButton, kHitMaxButton,
                                          kHitHelp,   kHitSysMenu, kHitCaption,  kHitMenu};
  for (LRESULT code : kFirstTried) {
    if (Wyndle::PtInRect(&data->hotSpots[code].rect, point)) return code;
  }
  for (const CWHOTSPOT& spot : data->hotSpots) {
    if (Wyndle::PtInRect(&spot.rect, point)) return spot.hitCode;
  }
  return kHitNowhere;
}
