// The spin list's animated changes: one transition at a time in the
// process, driven by the control's frame timer (1 ms to the first frame,
// then 10 ms between frames) and followed 20 ms after the last frame by the
// change notification (the notify timer, handled by the control).
#include <algorithm>
#include <cstdint>
#include <optional>

#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "ccdefaults.h"
#include "dib.h"
#include "dib_copy.h"
#include "dib_geometry.h"
#include "spin_list.h"

namespace {

constexpr UINT kFirstFrameDelay = 1;
constexpr UINT kFrameInterval = 10;
constexpr UINT kNotifyDelay = 20;
constexpr int kSlideFrames = 5;
constexpr int kWipeSteps = 6;

struct TransitionState {
  HWND control = nullptr;
  HDC hTransitionDC = nullptr;
  int nStep = -1;
  int nOldItem = -1;
  int nNewItem = -1;
  int nDir = 0;
  BITMAPINFOHEADER* pTransDib = nullptr;
};
TransitionState gTransition;

bool Idle() { return gTransition.nStep == -1 || gTransition.nOldItem == -1 || gTransition.nNewItem == -1; }

int CallbackBorderWidth() {
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  return defaults != nullptr ? defaults->callbackBorderWidth : 0;
}

BITMAPINFOHEADER* Picture(int index) {
  const _SPINLIST_ITEM* item = SpinListItem(gTransition.control, index);
  return item != nullptr ? item->pDib : nullptr;
}

// Draws the picture's columns [sourceX, sourceX + width) and rows
// [sourceY, sourceY + height), counted from its top, with their top-left
// corner at (x, y); what lies outside the picture is left out.
void DrawPart(BITMAPINFOHEADER* picture, int x, int y, int sourceX, int sourceY, int width, int height) {
  if (picture == nullptr) return;
  const int left = std::max(sourceX, 0);
  const int top = std::max(sourceY, 0);
  const int right = std::min(sourceX + width, static_cast<int>(picture->biWidth));
  const int bottom = std::min(sourceY + height, static_cast<int>(picture->biHeight));
  if (right <= left || bottom <= top) return;
  StretchDIBits(gTransition.hTransitionDC, x + left - sourceX, y + top - sourceY, right - left, bottom - top, left,
                picture->biHeight - bottom, right - left, bottom - top, dibPixelBase(picture),
                reinterpret_cast<const BITMAPINFO*>(picture), DIB_PAL_COLORS, SRCCOPY);
}

// Back to idle: the frame bitmap deleted, the context released, the timer
// stopped.
void ResetState() {
  if (gTransition.control != nullptr) {
    KillTimer(gTransition.control, kSpinListFrameTimer);
    if (gTransition.hTransitionDC != nullptr) ReleaseDC(gTransition.control, gTransition.hTransitionDC);
  }
  dibDelete(gTransition.pTransDib);
  gTransition = TransitionState{};
}

// The last frame: the new item whole, the state idle, the notification due.
void FinishTransition() {
  const HWND control = gTransition.control;
  PaintListItem(gTransition.hTransitionDC, control, gTransition.nNewItem);
  ResetState();
  SetTimer(control, kSpinListNotifyTimer, kNotifyDelay, nullptr);
}

void NextFrame(TIMERPROC procedure) { SetTimer(gTransition.control, kSpinListFrameTimer, kFrameInterval, procedure); }

// Stops the frame timer; false when there is nothing to animate.
bool BeginFrame(HWND window) {
  KillTimer(window, kSpinListFrameTimer);
  return !Idle() && window == gTransition.control;
}

// The area whose pixels slide: the client rectangle without the arrow
// buttons (less a column on each side) and the border.
RECT SlideArea(HWND control) {
  RECT area{};
  GetClientRect(control, &area);
  const int border = CallbackBorderWidth();
  area.left += kSpinListButtonWidth - 1 + border;
  area.right -= kSpinListButtonWidth - 1 + border;
  area.top += border;
  area.bottom -= border;
  return area;
}

void CALLBACK HorizontalSlideFrame(HWND window, UINT, UINT_PTR, DWORD) {
  if (!BeginFrame(window)) return;
  BITMAPINFOHEADER* picture = Picture(gTransition.nNewItem);
  const int width = picture != nullptr ? picture->biWidth : 0;
  const int height = picture != nullptr ? picture->biHeight : 0;
  const int strip = width / kSlideFrames;
  const RECT area = SlideArea(window);
  if (gTransition.nDir > 0) {
    ++gTransition.nStep;
    ScrollWindowEx(window, strip, 0, &area, &area, nullptr, nullptr, 0);
    ValidateRect(window, nullptr);
    DrawPart(picture, kSpinListItemLeft, kSpinListItemTop, width - strip * gTransition.nStep, 0, strip, height);
  } else {
    ScrollWindowEx(window, -strip, 0, &area, &area, nullptr, nullptr, 0);
    ValidateRect(window, nullptr);
    DrawPart(picture, area.right - strip, kSpinListItemTop, strip * gTransition.nStep, 0, strip, height);
    ++gTransition.nStep;
  }
  if (gTransition.nStep >= kSlideFrames) {
    FinishTransition();
  } else {
    NextFrame(HorizontalSlideFrame);
  }
}

// Copies rows [sourceRow, sourceRow + rows) of the picture, counted from
// its top, to the frame's rows from targetRow; both are 8-bit pictures and
// only the columns both hold are copied.
void CopyRows(BITMAPINFOHEADER* frame, int targetRow, const BITMAPINFOHEADER* picture, int sourceRow, int rows) {
  const std::optional<DibGeometry> to = dibGeometryOf(frame);
  const std::optional<DibGeometry> from = dibGeometryOf(picture);
  if (!to || !from || to->bytesPerPixel != from->bytesPerPixel) return;
  rows = std::min({rows, to->height - targetRow, from->height - sourceRow});
  if (rows <= 0 || targetRow < 0 || sourceRow < 0) return;
  const int bytes = std::min(to->width, from->width) * to->bytesPerPixel;
  // Copied bottom row first, as the rows lie in memory.
  CopyDIBBits(to->at(0, targetRow + rows - 1), from->at(0, sourceRow + rows - 1), bytes, rows,
              static_cast<int>(to->stride), static_cast<int>(from->stride));
}

void CALLBACK VerticalSlideFrame(HWND window, UINT, UINT_PTR, DWORD) {
  if (!BeginFrame(window)) return;
  BITMAPINFOHEADER* newPicture = Picture(gTransition.nNewItem);
  if (newPicture == nullptr) {
    FinishTransition();
    return;
  }
  const int width = newPicture->biWidth;
  const int height = newPicture->biHeight;
  if (gTransition.pTransDib == nullptr)
    gTransition.pTransDib = dibCreateWithColors(width, height, newPicture->biBitCount);
  if (gTransition.pTransDib == nullptr) {
    FinishTransition();
    return;
  }
  ++gTransition.nStep;
  const int revealed = height / kSlideFrames * gTransition.nStep;
  const BITMAPINFOHEADER* oldPicture = Picture(gTransition.nOldItem);
  if (gTransition.nDir > 0) {
    CopyRows(gTransition.pTransDib, 0, newPicture, height - revealed, revealed);
    CopyRows(gTransition.pTransDib, revealed, oldPicture, 0, height - revealed);
  } else {
    CopyRows(gTransition.pTransDib, height - revealed, newPicture, 0, revealed);
    CopyRows(gTransition.pTransDib, 0, oldPicture, revealed, height - revealed);
  }
  DrawPart(gTransition.pTransDib, kSpinListItemLeft, kSpinListItemTop, 0, 0, width, height);
  if (gTransition.nStep >= kSlideFrames) {
    FinishTransition();
  } else {
    NextFrame(VerticalSlideFrame);
  }
}

void CALLBACK VerticalWipeFrame(HWND window, UINT, UINT_PTR, DWORD) {
  if (!BeginFrame(window)) return;
  BITMAPINFOHEADER* picture = Picture(gTransition.nNewItem);
  const int width = picture != nullptr ? picture->biWidth : 0;
  const int height = picture != nullptr ? picture->biHeight : 0;
  const int revealed = height * gTransition.nStep / kWipeSteps;
  if (gTransition.nDir > 0) {
    DrawPart(picture, kSpinListItemLeft, kSpinListItemTop, 0, 0, width, revealed);
  } else {
    DrawPart(picture, kSpinListItemLeft, kSpinListItemTop + height - revealed, 0, height - revealed, width, revealed);
  }
  if (gTransition.nStep >= kWipeSteps) {
    FinishTransition();
  } else {
    ++gTransition.nStep;
    NextFrame(VerticalWipeFrame);
  }
}

// The revealed width reaches the picture's width at the sixth step, where
// the wipe ends: no column beyond the picture is ever drawn.
void CALLBACK HorizontalWipeFrame(HWND window, UINT, UINT_PTR, DWORD) {
  if (!BeginFrame(window)) return;
  BITMAPINFOHEADER* picture = Picture(gTransition.nNewItem);
  const int width = picture != nullptr ? picture->biWidth : 0;
  const int height = picture != nullptr ? picture->biHeight : 0;
  const int revealed = std::min(width * gTransition.nStep / kWipeSteps, width);
  if (gTransition.nDir > 0) {
    DrawPart(picture, kSpinListItemLeft, kSpinListItemTop, 0, 0, revealed, height);
  } else {
    DrawPart(picture, kSpinListItemLeft + width - revealed, kSpinListItemTop, width - revealed, 0, revealed, height);
  }
  if (revealed >= width) {
    FinishTransition();
  } else {
    ++gTransition.nStep;
    NextFrame(HorizontalWipeFrame);
  }
}

TIMERPROC FrameProcedureOf(HWND control) {
  const LONG style = static_cast<LONG>(GetWindowLongA(control, GWL_STYLE));
  if ((style & kSpinListVerticalSlide) != 0) return VerticalSlideFrame;
  if ((style & kSpinListHorizontalWipe) != 0) return HorizontalWipeFrame;
  if ((style & kSpinListVerticalWipe) != 0) return VerticalWipeFrame;
  return HorizontalSlideFrame;
}

// Forward for a step of one, backward for a longer jump of the same sign:
// a wrap from the last item to the first runs forward.
int DirectionOf(int oldItem, int newItem) {
  const int sign = newItem > oldItem ? 1 : -1;
  return newItem - oldItem == sign ? sign : -sign;
}

}  // namespace

HWND SpinListAnimatingControl() { return gTransition.control; }

void EndTransitionOf(HWND control, bool paintNewItem) {
  if (control == nullptr || gTransition.control != control) return;
  if (paintNewItem) PaintListItem(gTransition.hTransitionDC, control, gTransition.nNewItem);
  ResetState();
}

void PaintItemTransition(HWND control, int oldItem, int newItem) {
  // A transition still running ends first, as if its last frame had come:
  // its context is released and its change reported (by the new
  // transition's own report when it is this control's).
  if (gTransition.control != nullptr) {
    const HWND running = gTransition.control;
    FinishTransition();
    if (running == control) KillTimer(control, kSpinListNotifyTimer);
  }
  gTransition.control = control;
  gTransition.hTransitionDC = GetDC(control);
  gTransition.nStep = 0;
  gTransition.nOldItem = oldItem;
  gTransition.nNewItem = newItem;
  gTransition.nDir = DirectionOf(oldItem, newItem);
  const HWND parent = GetParent(control);
  SendMessageA(parent, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(gTransition.hTransitionDC),
               reinterpret_cast<LPARAM>(control));
  SetTimer(control, kSpinListFrameTimer, kFirstFrameDelay, FrameProcedureOf(control));
  SendMessageA(parent, WM_COMMAND,
               static_cast<WPARAM>(kSpinListAnimationStarted) << 16 | (GetDlgCtrlID(control) & 0xFFFF),
               reinterpret_cast<LPARAM>(control));
}
