// The Win32 calls on a window's update region and paint cycle, and
// scrolling a window's pixels.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "CHRegion.h"
#include "CHWindow.h"
#include "CWindowManager.h"
#include "StRegion.h"
#include "StSaveQD.h"
#include "WinDeviceContexts.h"
#include "WinMessages.h"
#include "WinRegions.h"
#include "WinWindowCalls.h"

namespace {

// Callers get an object only for a window that passes IsVisible(true); an unknown handle and a
// hidden window both answer null, so the calls below treat them alike.
CHWindow* VisibleWindow(HWND window) {
  CHWindow* object = CHWindow::FromHandle(window);
  return object != nullptr && object->IsVisible(true) ? object : nullptr;
}

int Truncated(CGFloat value) { return static_cast<int>(value); }

// The rectangle starts at 0,0 wherever the window lies, since only the size of its frame is taken.
RECT WholeWindow(const CHWindow* window) {
  CGRect frame{};
  window->GetFrame(frame, false);
  return RECT{0, 0, Truncated(frame.size.width), Truncated(frame.size.height)};
}

// Changes the update region by the rectangle (null: the whole window).
void ChangeUpdate(CHWindow* window, const RECT* rect, bool add) {
  if (rect == nullptr) {
    window->SetUpdateRegion(nullptr, add);
    return;
  }
  auto* area = new CHRegion(*rect);
  window->SetUpdateRegion(static_cast<HRGN>(area->GetHandle()), add);
  // Releasing at once is possible because SetUpdateRegion copies the region into one of its own
  // before using it.
  area->Release();
}

// Every visible root is erased through a DC of its whole window and then
// needs painting whole.
void InvalidateEveryRoot() {
  // Handles are gathered first because the erase message runs window procedures, which may destroy
  // windows and so change the list being walked.
  std::vector<HWND> roots;
  for (const CHWindow* root : CHWindow::GetWindowList(true)) {
    if (root->IsVisible(true)) roots.push_back(root->GetHWND());
  }
  for (HWND root : roots) {
    if (VisibleWindow(root) == nullptr) continue;
    const HDC dc = GetWindowDC(root);
    SendMessageW(root, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    if (dc != nullptr) ReleaseDC(root, dc);
    // The window is looked up again since its procedure may have destroyed or hidden it while
    // erasing. Invalidating comes last, after the DC has been given back.
    if (CHWindow* window = VisibleWindow(root)) window->Invalidate();
  }
}

// An unknown region handle answers false and leaves the box as it was, so a caller can fill in a
// default beforehand.
bool RegionBox(HRGN region, RECT& box) {
  const auto* object = static_cast<const CHRegion*>(CHObject::FromHandle(region, kHandleRegion));
  if (object == nullptr) return false;
  object->GetBounds(box);
  return true;
}

// Win32 leaves the pixels a scroll uncovers as they were (they are only
// invalidated or erased when the caller asks), where QuickDraw erases them
// with the background colour: the current port's pixels of the part the
// move will uncover are kept and put back.
class StKeepUncoveredPixels {
 public:
  StKeepUncoveredPixels(const Rect& area, int dx, int dy) {
    GrafPtr port = nullptr;
    GetPort(&port);
    const PixMapHandle pixMap = port != nullptr ? GetPortPixMap(port) : nullptr;
    // Leaving early keeps spans_ empty, which makes the destructor do nothing. Depths under 8 bits
    // are left out because At() steps in whole bytes for each pixel.
    if (pixMap == nullptr || GetPixBaseAddr(pixMap) == nullptr || GetPixDepth(pixMap) < 8) return;
    GetPixBounds(pixMap, &bounds_);
    // Clipping to the pixel map's bounds keeps the addresses computed by At() inside its memory.
    const Rect kept{std::max(area.top, bounds_.top), std::max(area.left, bounds_.left),
                    std::min(area.bottom, bounds_.bottom), std::min(area.right, bounds_.right)};
    if (kept.right <= kept.left || kept.bottom <= kept.top) return;
    base_ = static_cast<std::uint8_t*>(GetPixBaseAddr(pixMap));
    rowBytes_ = GetPixRowBytes(pixMap);
    pixelBytes_ = GetPixDepth(pixMap) / 8;
    // The moved pixels land in these rows and columns; the rest is
    // uncovered.
    const int top = std::max<int>(kept.top, kept.top + dy), bottom = std::min<int>(kept.bottom, kept.bottom + dy);
    const int left = std::max<int>(kept.left, kept.left + dx), right = std::min<int>(kept.right, kept.right + dx);
    // A move by at least the area's width or height lands nothing inside it, and then the whole
    // area is kept.
    const bool landed = top < bottom && left < right;
    for (int v = kept.top; v < kept.bottom; ++v) {
      if (!landed || v < top || v >= bottom) {
        Keep(kept.left, kept.right, v);
      } else {
        Keep(kept.left, left, v);
        Keep(right, kept.right, v);
      }
    }
  }
  // The spans are put back in the order they were saved, because pixels_ holds their bytes end to
  // end with no index. The pixel map must still be at the same address, as base_ was read in the
  // constructor.
  ~StKeepUncoveredPixels() {
    std::size_t at = 0;
    for (const Span& span : spans_) {
      const std::size_t bytes = static_cast<std::size_t>(span.right - span.left) * pixelBytes_;
      std::memcpy(At(span.left, span.v), &pixels_[at], bytes);
      at += bytes;
    }
  }
  StKeepUncoveredPixels(const StKeepUncoveredPixels&) = delete;
  StKeepUncoveredPixels& operator=(const StKeepUncoveredPixels&) = delete;

 private:
  struct Span {
    int v, left, right;
  };
  std::uint8_t* At(int h, int v) const {
    return base_ + static_cast<std::ptrdiff_t>(v - bounds_.top) * rowBytes_ +
           static_cast<std::ptrdiff_t>(h - bounds_.left) * pixelBytes_;
  }
  void Keep(int left, int right, int v) {
    // Empty spans are dropped here, so the constructor may pass both sides of a row without
    // testing them; with dx = 0 both are empty.
    if (right <= left) return;
    spans_.push_back(Span{v, left, right});
    const std::uint8_t* from = At(left, v);
    pixels_.insert(pixels_.end(), from, from + static_cast<std::size_t>(right - left) * pixelBytes_);
  }
  Rect bounds_{};
  std::uint8_t* base_ = nullptr;
  std::uint32_t rowBytes_ = 0;
  int pixelBytes_ = 0;
  std::vector<Span> spans_;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL) {
  if (window == nullptr) {
    InvalidateEveryRoot();
    return TRUE;
  }
  if (CHWindow* object = VisibleWindow(window)) ChangeUpdate(object, rect, true);
  return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
  // A null window validates nothing: it erases and invalidates the visible roots, as
  // InvalidateRect does for null.
  if (window == nullptr) return InvalidateRect(nullptr, nullptr, TRUE);
  if (CHWindow* object = VisibleWindow(window)) ChangeUpdate(object, rect, false);
  return TRUE;
}

// The region goes before the rectangle, and with neither the whole window is meant. The order is
// invalidate or validate, then paint, then the same for the children, with the area moved into
// their coordinates.
BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags) {
  CHWindow* object = CHWindow::FromHandle(window);
  if (object == nullptr) return FALSE;
  if (!object->IsVisible(true)) return TRUE;
  RECT area = WholeWindow(object);
  if (region != nullptr) {
    // Just the region's bounding box is used. A handle that names no region leaves the whole
    // window in place.
    RegionBox(region, area);
  } else if (rect != nullptr) {
    area = *rect;
  }
  // An internal paint is carried out as an invalidation and overrides a validation asked for in
  // the same call. The children receive the changed flags.
  if ((flags & RDW_INTERNALPAINT) != 0) flags = (flags | RDW_INVALIDATE) & ~RDW_VALIDATE;
  if ((flags & RDW_INVALIDATE) != 0) {
    InvalidateRect(window, &area, (flags & RDW_ERASE) != 0 ? TRUE : FALSE);
  } else if ((flags & RDW_VALIDATE) != 0) {
    ValidateRect(window, &area);
  }
  // The paint message goes out even when the update region is empty, unlike in UpdateWindow.
  if ((flags & RDW_UPDATENOW) != 0) SendMessageA(window, WM_PAINT, 0, 0);
  // The paint procedure may have destroyed the window, so the pointer is fetched anew before its
  // children are read.
  if ((flags & RDW_ALLCHILDREN) == 0 || (object = CHWindow::FromHandle(window)) == nullptr) return TRUE;
  std::vector<HWND> children;
  for (std::size_t i = 0; i < object->GetNumChildren(); ++i) {
    const CHWindow* child = object->GetChildByIndex(i);
    if (child->IsVisible(false)) children.push_back(child->GetHWND());
  }
  for (HWND handle : children) {
    const CHWindow* child = CHWindow::FromHandle(handle);
    if (child == nullptr || CHWindow::FromHandle(window) == nullptr) continue;
    CGPoint origin{0, 0};
    // This gives the window's origin as the child sees it. For a child 20 right of and 30 below
    // that origin it is (-20, -30), and an area of 0,0,100,100 becomes -20,-30,80,70.
    CHWindow::ConvertPoint(origin, object, child);
    RECT inChild = area;
    Wyndle::OffsetRect(&inChild, Truncated(origin.x), Truncated(origin.y));
    RedrawWindow(handle, &inChild, nullptr, flags);
  }
  return TRUE;
}

BOOL UpdateWindow(HWND window) {
  const CHWindow* object = VisibleWindow(window);
  if (object != nullptr && !EmptyRgn(static_cast<CHRegion*>(CHObject::FromHandle(object->GetUpdateRegion(),
                                                                                   kHandleRegion))
                                         ->GetRegionRef())) {
    SendMessageA(window, WM_PAINT, 0, 0);
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase) {
  const CHWindow* object = CHWindow::FromHandle(window);
  if (object == nullptr) return FALSE;
  // The answer comes from a copy taken before the erase message, so whatever the procedure does to
  // the update region or the window can't change it.
  const StRegion copy;
  if (static_cast<RgnHandle>(copy) == nullptr) return FALSE;
  CopyRgn(static_cast<CHRegion*>(CHObject::FromHandle(object->GetUpdateRegion(), kHandleRegion))->GetRegionRef(), copy);
  const bool empty = EmptyRgn(copy);
  if (erase != FALSE && !empty) SendMessageA(window, WM_ERASEBKGND, 0, 0);
  if (rect != nullptr) {
    Rect box{};
    GetRegionBounds(copy, &box);
    *rect = RECT{box.left, box.top, box.right, box.bottom};
  }
  return empty ? FALSE : TRUE;
}

BOOL LockWindowUpdate(HWND window) {
  CWindowManager& manager = CWindowManager::GetWindowManager();
  // The window locked until now is invalidated before the lock moves on, so that it gets painted
  // again.
  if (CHWindow* locked = manager.GetUpdateLock()) locked->Invalidate();
  manager.SetUpdateLock(CHWindow::FromHandle(window));
  return TRUE;
}

// The results describe the bounding box of the uncovered part, in client coordinates. That is why
// a success is NULLREGION or SIMPLEREGION; ERROR means there was no window or no region could be
// made.
int ScrollWindowEx(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect,
                   UINT flags) {
  const StRegion uncovered;
  if (static_cast<RgnHandle>(uncovered) == nullptr) return ERROR;
  if (window == nullptr) window = GetDesktopWindow();
  CHWindow* object = CHWindow::FromHandle(window);
  if (object == nullptr) return ERROR;
  RECT area{};
  if (scroll != nullptr) {
    area = *scroll;
  } else {
    GetClientRect(window, &area);
  }
  if (clip != nullptr) IntersectRect(&area, &area, clip);
  CGPoint offset{};
  object->GetClientOffset(offset);
  const CGPoint inRoot = object->GetRootOffset();
  // The port belongs to the root, so client coordinates are shifted by both offsets. A root offset
  // of (30, 40) and a client offset of (3, 22) shift by (33, 62).
  const int shiftX = Truncated(inRoot.x + offset.x);
  const int shiftY = Truncated(inRoot.y + offset.y);
  Wyndle::OffsetRect(&area, shiftX, shiftY);
  {
    const StSaveQDPort savePort(object->GetRoot()->GetWindowRef());
    const StRegion savedClip;
    GetClip(savedClip);
    const Rect qdArea{static_cast<short>(area.top), static_cast<short>(area.left), static_cast<short>(area.bottom),
                      static_cast<short>(area.right)};
    ClipRect(&qdArea);
    {
      // The inner block sets the order: the pixels are saved before ScrollRect erases them and put
      // back at the closing brace, before the port is flushed.
      const StKeepUncoveredPixels keep(qdArea, dx, dy);
      ScrollRect(&qdArea, static_cast<short>(dx), static_cast<short>(dy), uncovered);
    }
    SetClip(savedClip);
    object->FlushPort();
  }
  Rect box{};
  GetRegionBounds(uncovered, &box);
  RECT moved{box.left - shiftX, box.top - shiftY, box.right - shiftX, box.bottom - shiftY};
  // An empty region has a box of zeros, which the subtraction above would turn into something like
  // -33,-62,-33,-62.
  if (EmptyRgn(uncovered)) moved = RECT{0, 0, 0, 0};
  if ((flags & (SW_INVALIDATE | SW_ERASE)) != 0) {
    // SW_ERASE alone also invalidates. InvalidateRect looks the handle up again, so a window
    // destroyed while erasing is passed over.
    if ((flags & SW_ERASE) != 0) SendMessageA(window, WM_ERASEBKGND, 0, 0);
    InvalidateRect(window, &moved, FALSE);
  }
  // A move along both axes uncovers an L shape whose box is larger: 100 by 100 pixels moved by
  // (10, 10) report the full 100 by 100.
  if (update != nullptr) Wyndle::SetRectRgn(update, moved.left, moved.top, moved.right, moved.bottom);
  if (updateRect != nullptr) *updateRect = moved;
  return IsRectEmpty(&moved) ? NULLREGION : SIMPLEREGION;
}
