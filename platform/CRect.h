// The class library's rectangle (a QuickDraw Rect with operations) and size.
//
// Arithmetic keeps the low 16 bits of each result, as the 16-bit fields do.
#pragma once

#include "MacTypes.h"

class CRect : public Rect {
 public:
  CRect() : Rect{0, 0, 0, 0} {}
  // Arguments in Win32 order.
  CRect(short left, short top, short right, short bottom) : Rect{top, left, bottom, right} {}
  CRect(const CRect& other) = default;
  CRect(const Rect& other) : Rect(other) {}
  CRect& operator=(const CRect& other) = default;
  virtual ~CRect() = default;

  // Moves the top-left corner to (left, top), keeping the size.
  void OffsetTo(short left, short top);
  void OffsetBy(short dh, short dv);
  // right = left + width, bottom = top + height.
  void ResizeTo(short width, short height);
  void ResizeBy(short dw, short dh);
  // Left and right move inward by dh, top and bottom by dv.
  void Inset(short dh, short dv);
  // The largest size within maxWidth by maxHeight with the same aspect
  // ratio, keeping the top-left corner.
  void ScaleToFit(short maxWidth, short maxHeight);
  // Centred in outer (each half truncated toward zero).
  void CentreInRect(const CRect& outer);
  // Moved inside outer: how & 3 vertically (1 centre, 2 top, 3 bottom),
  // how & 12 horizontally (4 centre, 8 left, 12 right).
  void AlignInRect(const CRect& outer, short how);
};

class CSize {
 public:
  CSize() = default;
  CSize(short width, short height) : width(width), height(height) {}
  CSize(const CSize& other) = default;
  CSize& operator=(CSize other) {
    width = other.width;
    height = other.height;
    return *this;
  }

  short width = 0;
  short height = 0;
};
