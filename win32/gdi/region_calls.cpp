// Rectangle arithmetic and the region calls.
#include <algorithm>

#include "CHRegion.h"
#include "WinRegions.h"

namespace {

// Right and bottom lie just outside the rectangle, so equal edges already mean empty, and so do
// edges in reverse order.
bool Empty(const RECT& rect) { return rect.left >= rect.right || rect.top >= rect.bottom; }

constexpr RECT kEmpty{0, 0, 0, 0};

// The result must be tested for null where the object itself is used, as the calls below do for
// their target region.
CHRegion* RegionOf(HRGN region) { return static_cast<CHRegion*>(CHObject::FromHandle(region, kHandleRegion)); }

// The new region's handle, or null (the region destroyed) when the platform
// region could not be made.
HRGN HandleOf(CHRegion* region) {
  if (!region->IsValid()) {
    region->Release();
    return nullptr;
  }
  return reinterpret_cast<HRGN>(region->GetHandle());
}

}  // namespace

BOOL CopyRect(RECT* destination, const RECT* source) {
  if (destination == nullptr || source == nullptr) return FALSE;
  *destination = *source;
  return TRUE;
}

// Negative amounts shrink the rectangle and may turn it inside out: 10 to 20 with dx -6 becomes 16
// to 14. The edges are left that way, and Empty then counts it as empty.
BOOL InflateRect(RECT* rect, int dx, int dy) {
  if (rect == nullptr) return FALSE;
  *rect = RECT{rect->left - dx, rect->top - dy, rect->right + dx, rect->bottom + dy};
  return TRUE;
}

// A missing rectangle counts as empty.
BOOL IsRectEmpty(const RECT* rect) { return rect == nullptr || Empty(*rect) ? TRUE : FALSE; }

BOOL SetRectEmpty(RECT* rect) {
  if (rect == nullptr) return FALSE;
  *rect = kEmpty;
  return TRUE;
}

BOOL IntersectRect(RECT* destination, const RECT* a, const RECT* b) {
  if (destination == nullptr || a == nullptr || b == nullptr) return FALSE;
  // Rectangles that only touch do not intersect: one ending at x 10 and one starting at x 10 share
  // no pixel. The last four tests also ensure that the result built below is not empty.
  if (Empty(*a) || Empty(*b) || a->left >= b->right || a->right <= b->left || a->top >= b->bottom ||
      a->bottom <= b->top) {
    *destination = kEmpty;
    return FALSE;
  }
  *destination = RECT{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                      std::min(a->bottom, b->bottom)};
  return TRUE;
}

// The answer says whether anything of a is left. The result must be a rectangle, so b is cut away
// only where the remainder is still one; in other cases a is kept whole.
BOOL SubtractRect(RECT* destination, const RECT* a, const RECT* b) {
  if (destination == nullptr || a == nullptr || b == nullptr) return FALSE;
  if (Empty(*a)) {
    *destination = kEmpty;
    return FALSE;
  }
  // A copy is kept because the destination may be the same rectangle as a, and the tests below
  // still need the original edges.
  const RECT whole = *a;
  RECT overlap;
  *destination = whole;
  // This also covers an empty b, which takes nothing away.
  if (!IntersectRect(&overlap, &whole, b)) return TRUE;
  if (Wyndle::EqualRect(&overlap, &whole)) {
    *destination = kEmpty;
    return FALSE;
  }
  // The overlap spans the full height, so a side strip can go. From 0 to 100 across, an overlap of
  // 0 to 30 moves left to 30. An overlap of 40 to 60 would leave two pieces, so nothing is cut.
  if (overlap.top == whole.top && overlap.bottom == whole.bottom) {
    if (overlap.left == whole.left) {
      destination->left = overlap.right;
    } else if (overlap.right == whole.right) {
      destination->right = overlap.left;
    }
  } else if (overlap.left == whole.left && overlap.right == whole.right) {
    // The same for an overlap of full width, which is cut from the top or the bottom edge.
    if (overlap.top == whole.top) {
      destination->top = overlap.bottom;
    } else if (overlap.bottom == whole.bottom) {
      destination->bottom = overlap.top;
    }
  }
  return TRUE;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return HandleOf(new CHRegion(RECT{left, top, right, bottom}));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  return rect != nullptr ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreatePolygonRgn(const POINT* points, int count, int) { return HandleOf(new CHRegion(count, points)); }

// The destination must be an existing region. Its object is changed in place, so its handle stays
// the same, and the answer is the type of the combined shape.
int CombineRgn(HRGN destination, HRGN a, HRGN b, int mode) {
  CHRegion* result = RegionOf(destination);
  if (result == nullptr) return ERROR;
  result->Combine(RegionOf(a), RegionOf(b), mode);
  return result->GetType();
}

int GetRgnBox(HRGN region, RECT* box) {
  CHRegion* object = RegionOf(region);
  if (object == nullptr || box == nullptr) return ERROR;
  // The box is written before the type is returned, so it is filled for an empty region too.
  object->GetBounds(*box);
  return object->GetType();
}

BOOL Wyndle::EqualRect(const RECT* a, const RECT* b) {
  if (a == nullptr || b == nullptr) return FALSE;
  return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom ? TRUE : FALSE;
}

BOOL Wyndle::OffsetRect(RECT* rect, int dx, int dy) {
  if (rect == nullptr) return FALSE;
  *rect = RECT{rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy};
  return TRUE;
}

BOOL Wyndle::PtInRect(const RECT* rect, POINT point) {
  if (rect == nullptr || Empty(*rect)) return FALSE;
  // Left and top belong to the rectangle, right and bottom do not. With edges 0 and 10, x 0 is
  // inside and x 10 is outside, so neighbouring rectangles never both claim a point.
  return rect->left <= point.x && point.x < rect->right && rect->top <= point.y && point.y < rect->bottom ? TRUE
                                                                                                         : FALSE;
}

BOOL Wyndle::SetRect(RECT* rect, int left, int top, int right, int bottom) {
  if (rect == nullptr) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL Wyndle::UnionRect(RECT* destination, const RECT* a, const RECT* b) {
  if (destination == nullptr || a == nullptr || b == nullptr) return FALSE;
  // An empty rectangle is left out of the union and its corner does not stretch it: an all-zero
  // rectangle with one from 50 to 60 gives 50 to 60, not 0 to 60.
  if (Empty(*a) && Empty(*b)) {
    *destination = kEmpty;
  } else if (Empty(*a)) {
    *destination = *b;
  } else if (Empty(*b)) {
    *destination = *a;
  } else {
    *destination = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                        std::max(a->bottom, b->bottom)};
  }
  return Empty(*destination) ? FALSE : TRUE;
}

BOOL Wyndle::SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  CHRegion* object = RegionOf(region);
  if (object == nullptr) return FALSE;
  // The object takes a new shape, and handles to it stay good.
  object->Set(RECT{left, top, right, bottom});
  return TRUE;
}

int Wyndle::OffsetRgn(HRGN region, int dx, int dy) {
  CHRegion* object = RegionOf(region);
  if (object == nullptr) return ERROR;
  object->Offset(dx, dy);
  // The type is read after the move, so it describes the region as it now is.
  return object->GetType();
}
