/*
 * Paints the system trackbar from two 24-bit images while the base window procedure goes on
 * handling range, position and input. RegisterTrackbar keeps the base procedure and its window
 * extra size, which the window procedure relies on, so it must run before a window is made.
 * WM_NCCREATE attaches a record to the window, WM_SIZE remakes the images, WM_MOVE fills the
 * background, and painting copies that background and lays the thumb over it. WM_NCDESTROY frees
 * the record with its images. Thumb and channel positions are asked of the base when they are
 * needed.
 */
#include "trackbar.h"

#include <algorithm>
#include <new>

#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinGDIObjects.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "bmp_button.h"
#include "ccdefaults.h"
#include "cgui.h"
#include "dib.h"
#include "dib_lines.h"
#include "dib_copy.h"
#include "dib_display.h"

namespace {

constexpr UINT kTrackbarClassStyle = CS_VREDRAW | CS_HREDRAW | CS_PARENTDC | CS_GLOBALCLASS;
constexpr std::uint32_t kThumbKey = 0xFF00FF;
// The skin's trackbar colours: the flat background, the thumb's face and
// the channel's fill.
constexpr int kBackgroundColour = 0;
constexpr int kThumbColour = 1;
constexpr int kChannelColour = 2;

WNDPROC pTrackbarBaseProc = nullptr;
// Offset of the record pointer in the window's extra bytes: the first byte after those the base
// class uses itself.
int nBaseWndExtra = 0;
// The channel as the base class last answered it.
RECT rChannel{};

LRESULT CallBase(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcA(pTrackbarBaseProc, window, message, wParam, lParam);
}

COLORREF SkinColour(int index) {
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  return defaults != nullptr ? defaults->trackbarColours[index] : 0;
}

// Light lines up the left and along the top, dark ones down the right and
// back along the bottom, around the rectangle.
void DrawBevel(BITMAPINFOHEADER* image, const RECT& rect) {
  // Right and bottom are exclusive in a RECT, so the last pixel drawn is one less: a rectangle
  // from 0 to 10 gets its dark line at 9.
  const POINT bottomLeft{rect.left, rect.bottom - 1}, topLeft{rect.left, rect.top};
  const POINT topRight{rect.right - 1, rect.top}, bottomRight{rect.right - 1, rect.bottom - 1};
  dibDrawLine24(image, bottomLeft, topLeft, kTrackbarBevelLight);
  dibDrawLine24(image, topLeft, topRight, kTrackbarBevelLight);
  dibDrawLine24(image, topRight, bottomRight, kTrackbarBevelDark);
  dibDrawLine24(image, bottomRight, bottomLeft, kTrackbarBevelDark);
}

void FillRectangle(BITMAPINFOHEADER* image, const RECT& rect, COLORREF colour) {
  // The loops are clipped to the image, because the channel rectangle comes from the base class
  // and may reach past it.
  for (LONG y = std::max<LONG>(rect.top, 0); y < std::min<LONG>(rect.bottom, image->biHeight); ++y) {
    for (LONG x = std::max<LONG>(rect.left, 0); x < std::min<LONG>(rect.right, image->biWidth); ++x) {
      dibPutPixel24(image, x, y, colour);
    }
  }
}

BITMAPINFOHEADER* NewImage(int width, int height) {
  BITMAPINFOHEADER* image = dibCreateWithColors(std::max(width, 0), std::max(height, 0), 24);
  dibColorsToIndices(image);
  return image;
}

RECT ThumbRect(HWND window) {
  RECT thumb{};
  CallBase(window, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  return thumb;
}

// The images for the new size: a blank background and the thumb, its top
// line above the image so that its last row keeps the face colour.
void RemakeImages(HWND window, _TRACKBARINFO& record) {
  GetClientRect(window, &record.rect);
  dibDelete(record.background);
  record.background = NewImage(record.rect.right - record.rect.left, record.rect.bottom - record.rect.top);
  const RECT thumb = ThumbRect(window);
  const int w = thumb.right - thumb.left, h = thumb.bottom - thumb.top;
  dibDelete(record.thumb);
  record.thumb = NewImage(w, h);
  if (record.thumb == nullptr) return;
  dibFillWithColor(record.thumb, SkinColour(kThumbColour) & 0xFFFFFF);
  // With h = 20 the top line falls on y = -1, outside the image, and the bottom line on y = 18, so
  // row 19 stays plain.
  DrawBevel(record.thumb, RECT{0, -1, w, h - 1});
}

// Draws the background image: the parent's background (transparent) or the
// flat colour, and the channel.
void DrawBackground(HWND window, _TRACKBARINFO& record) {
  BITMAPINFOHEADER* image = record.background;
  // A transparent trackbar whose parent does not answer the request keeps this zero fill around
  // its channel.
  dibFillWithColor(image, 0);
  if ((GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0) {
    TrackbarBackgroundRequest request{};
    guiControlRectWithinParent(window, &request.rect);
    // Cut to the image's size, so the parent is not asked for more than the image can hold.
    request.rect.right = std::min<LONG>(request.rect.right, request.rect.left + image->biWidth);
    request.rect.bottom = std::min<LONG>(request.rect.bottom, request.rect.top + image->biHeight);
    request.image = image;
    SendMessageDirect(GetParent(window), kTrackbarBackgroundRequest, 0, reinterpret_cast<LPARAM>(&request));
  } else {
    FillRectangle(image, RECT{0, 0, image->biWidth, image->biHeight}, SkinColour(kBackgroundColour));
  }
  CallBase(window, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&rChannel));
  FillRectangle(image, rChannel, SkinColour(kChannelColour));
  DrawBevel(image, rChannel);
}

LRESULT OnNcCreate(HWND window, WPARAM wParam, LPARAM lParam) {
  auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
  auto* record = new (std::nothrow) _TRACKBARINFO{};
  ccGetDefaultData();
  if (create != nullptr) {
    // The bits go from the creation data, which the base reads next, and from the window's own
    // style, so both agree.
    create->style &= ~kTrackbarRemovedStyles;
    SetWindowLongA(window, GWL_STYLE, create->style);
    if (record != nullptr) record->rect = RECT{create->x, create->y, create->cx, create->cy};
  }
  // Stored before the base sees WM_NCCREATE, so that messages it sends meanwhile find the record.
  // When the allocation failed, null is stored and the window goes on as a trackbar without
  // images.
  SetWindowLongA(window, nBaseWndExtra, reinterpret_cast<LONG_PTR>(record));
  return CallBase(window, WM_NCCREATE, wParam, lParam);
}

void OnNcDestroy(HWND window, _TRACKBARINFO* record) {
  if (record == nullptr) return;
  dibDelete(record->thumb);
  dibDelete(record->background);
  delete record;
  // The base still gets WM_NCDESTROY after this, and later messages must read null instead of the
  // freed record.
  SetWindowLongA(window, nBaseWndExtra, 0);
}

LRESULT OnTrackbarErase(HWND window, HDC dc, _TRACKBARINFO& record) {
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  const HPALETTE previous = guiSelRealizeAppPalette(dc, nullptr, defaults != nullptr ? defaults->palette : nullptr);
  SendMessageA(GetParent(window), WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window));
  if (record.background != nullptr) {
    dibDisplay(dc, 0, 0, record.rect.right - record.rect.left, record.rect.bottom - record.rect.top, 0, 0,
               record.background);
  }
  CallBase(window, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&rChannel));
  if (previous != nullptr) SelectPalette(dc, previous, FALSE);
  return 1;
}

// The thumb over the background under it.
void PaintThumb(HWND window, HDC dc, const _TRACKBARINFO& record) {
  const RECT thumb = ThumbRect(window);
  const int w = thumb.right - thumb.left, h = thumb.bottom - thumb.top;
  BITMAPINFOHEADER* scratch = NewImage(w, h);
  if (scratch == nullptr) return;
  // A thumb that starts outside the background is copied from the edge: with thumb.left = -3 the
  // source starts at 0 and the target at 3, so the pixels keep their places.
  const int sourceX = std::max<LONG>(thumb.left, 0), sourceY = std::max<LONG>(thumb.top, 0);
  const int copyW = std::min<int>(w, record.background->biWidth - sourceX);
  const int copyH = std::min<int>(h, record.background->biHeight - sourceY);
  dibCopyDIB(scratch, record.background, sourceX - thumb.left, sourceY - thumb.top, sourceX, sourceY, copyW, copyH);
  if (record.thumb != nullptr) {
    dibTransCopyDIB(scratch, record.thumb, 0, 0, 0, 0, std::min<int>(w, record.thumb->biWidth),
                    std::min<int>(h, record.thumb->biHeight), kThumbKey);
  }
  dibDisplay(dc, thumb.left, thumb.top, w, h, 0, 0, scratch);
  dibDelete(scratch);
}

LRESULT OnTrackbarPaint(HWND window, _TRACKBARINFO* record) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  const bool ownDc = dc == nullptr;
  // Without a paint DC the window's DC is fetched here, and that one must be released separately
  // below.
  if (ownDc) dc = GetDC(window);
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  const HPALETTE previous = guiSelRealizeAppPalette(dc, nullptr, defaults != nullptr ? defaults->palette : nullptr);
  SendMessageA(GetParent(window), WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window));
  if (record != nullptr && record->background != nullptr) {
    const RECT& update = paint.rcPaint;
    // The image covers the client area from 0,0, so the update rectangle serves as target and
    // source alike.
    dibDisplay(dc, update.left, update.top, update.right - update.left, update.bottom - update.top, update.left,
               update.top, record->background);
    PaintThumb(window, dc, *record);
  }
  if (previous != nullptr) SelectPalette(dc, previous, FALSE);
  if (ownDc) ReleaseDC(window, dc);
  EndPaint(window, &paint);
  return 0;
}

bool ChangesTicsOrRange(UINT message) {
  return message == TBM_SETTIC || message == TBM_SETRANGE || message == TBM_SETRANGEMIN ||
         message == TBM_SETRANGEMAX || message == TBM_CLEARTICS || message == TBM_SETTICFREQ;
}

}  // namespace

_TRACKBARINFO* tbRecord(HWND window) {
  return reinterpret_cast<_TRACKBARINFO*>(GetWindowLongA(window, nBaseWndExtra));
}

LRESULT CALLBACK TrackbarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) return OnNcCreate(window, wParam, lParam);
  _TRACKBARINFO* record = tbRecord(window);
  switch (message) {
    case WM_NCDESTROY: OnNcDestroy(window, record); break;
    case WM_SIZE:
      if (record != nullptr) RemakeImages(window, *record);
      break;
    case WM_MOVE: {
      const LRESULT answer = CallBase(window, message, wParam, lParam);
      if (record == nullptr) return 0;
      // The base handles the move first; what lies behind a transparent trackbar depends on its
      // position, so the background is drawn again.
      if (record->background != nullptr) DrawBackground(window, *record);
      return answer;
    }
    case WM_PAINT: return OnTrackbarPaint(window, record);
    // Without a record, 0 tells the system that the background was not erased.
    case WM_ERASEBKGND: return record != nullptr ? OnTrackbarErase(window, reinterpret_cast<HDC>(wParam), *record) : 0;
    case WM_KEYDOWN:
      // A key the toolkit has used is kept from the base, which would otherwise act on it as well.
      if (guiKeydownResponse(window, static_cast<UINT>(wParam), lParam) != 0) return 0;
      break;
    default:
      if (ChangesTicsOrRange(message)) {
        const LRESULT answer = CallBase(window, message, wParam, lParam);
        if (record != nullptr) GetClientRect(window, &record->rect);
        return answer;
      }
      break;
  }
  return CallBase(window, message, wParam, lParam);
}

ATOM RegisterTrackbar(HINSTANCE instance) {
  WNDCLASSA base{};
  if (!GetClassInfoA(nullptr, "msctls_trackbar32", &base) && !GetClassInfoA(nullptr, "msctls_trackbar", &base)) {
    return 0;
  }
  pTrackbarBaseProc = base.lpfnWndProc;
  nBaseWndExtra = base.cbWndExtra;
  // Room for the record pointer behind the base's own bytes; this size and SetWindowLongA take a
  // 32-bit pointer.
  base.cbWndExtra += 4;
  // Erasing is done by OnTrackbarErase, so the class brush must not paint anything.
  base.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  base.style = kTrackbarClassStyle;
  base.lpfnWndProc = TrackbarWndProc;
  base.hInstance = instance;
  base.lpszClassName = "CGUITrackbar";
  return RegisterClassA(&base);
}
