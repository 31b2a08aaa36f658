// QuickDraw regions: areas made of rectangles.
//
// A region keeps its area as a list of disjoint rectangles in bands: sorted
// by top, then left; rectangles of one band share top and bottom and do not
// touch; two neighbouring bands with the same horizontal spans are merged.
// Each area therefore has exactly one list, so EqualRgn compares lists.
// Results that leave the 16-bit coordinate range are clipped to it.
//
// Every call accepts the same region as source and result. A null region
// handle is ignored (queries answer empty / false).
#pragma once

#include <vector>

#include "MacTypes.h"

inline bool operator==(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

inline void SetRect(Rect* rect, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  *rect = Rect{top, left, bottom, right};
}

// True when the rectangle encloses no pixel.
inline bool EmptyRect(const Rect* rect) { return rect->bottom <= rect->top || rect->right <= rect->left; }

struct OpaqueRgnHandle {
  std::vector<Rect> rects;  // the bands, as above
  Rect bounds{};            // smallest rectangle around them; all 0 when empty
};
using RgnHandle = OpaqueRgnHandle*;

RgnHandle NewRgn();  // an empty region; null when memory runs out
void DisposeRgn(RgnHandle region);
void CopyRgn(RgnHandle source, RgnHandle destination);
void SetEmptyRgn(RgnHandle region);
void RectRgn(RgnHandle region, const Rect* rect);
void SetRectRgn(RgnHandle region, int16_t left, int16_t top, int16_t right, int16_t bottom);
void OffsetRgn(RgnHandle region, int16_t dh, int16_t dv);

void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle result);
void SectRgn(RgnHandle a, RgnHandle b, RgnHandle result);
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle result);  // a without b
void XorRgn(RgnHandle a, RgnHandle b, RgnHandle result);

bool PtInRgn(Point point, RgnHandle region);
bool RectInRgn(const Rect* rect, RgnHandle region);  // the rectangle meets the region
bool EmptyRgn(RgnHandle region);
bool EqualRgn(RgnHandle a, RgnHandle b);
bool IsRegionRectangular(RgnHandle region);
Rect* GetRegionBounds(RgnHandle region, Rect* bounds);
