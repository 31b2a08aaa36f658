/*
 * Does the arithmetic behind moving, sizing and aligning a rectangle. Each result passes through
 * Cut, because short operands are widened to int before they are added. Centring and aligning work
 * out an offset in wider integers and then go through OffsetBy, so the size stays as it was.
 */
#include "CRect.h"

#include "CMathUtilities.h"

namespace {

// The low 16 bits, as the QuickDraw fields keep them.
short Cut(long value) { return static_cast<short>(value); }

}  // namespace

void CRect::OffsetTo(short newLeft, short newTop) {
  OffsetBy(Cut(long{newLeft} - left), Cut(long{newTop} - top));
}

void CRect::OffsetBy(short dh, short dv) {
  left = Cut(left + dh);
  right = Cut(right + dh);
  top = Cut(top + dv);
  bottom = Cut(bottom + dv);
}

void CRect::ResizeTo(short width, short height) {
  right = Cut(left + width);
  bottom = Cut(top + height);
}

void CRect::ResizeBy(short dw, short dh) {
  right = Cut(right + dw);
  bottom = Cut(bottom + dh);
}

void CRect::Inset(short dh, short dv) {
  left = Cut(left + dh);
  right = Cut(right - dh);
  top = Cut(top + dv);
  bottom = Cut(bottom - dv);
}

// Tries the full width first and falls back to the full height. A 100 by 200 rectangle in 50 by 50
// first gets height 100, which is too tall, so it becomes 25 by 50.
void CRect::ScaleToFit(short maxWidth, short maxHeight) {
  const short width = Cut(right - left);
  const short height = Cut(bottom - top);
  short newWidth = maxWidth;
  short newHeight = Cut(CMathUtilities::MulDiv(maxWidth, height, width));
  if (newHeight > maxHeight) {
    newWidth = Cut(CMathUtilities::MulDiv(maxHeight, width, height));
    newHeight = maxHeight;
  }
  ResizeTo(newWidth, newHeight);
}

void CRect::CentreInRect(const CRect& outer) {
  const long width = right - left;
  const long height = bottom - top;
  OffsetTo(Cut((outer.left + outer.right - width) / 2), Cut((outer.top + outer.bottom - height) / 2));
}

// A zero pair of bits leaves that axis alone; 9 is 8 + 1, left and vertically centred.
void CRect::AlignInRect(const CRect& outer, short how) {
  const long width = right - left;
  const long height = bottom - top;
  long dv = 0;
  switch (how & 3) {
    case 1: dv = (outer.top + outer.bottom - height) / 2 - top; break;
    case 2: dv = outer.top - top; break;
    case 3: dv = outer.bottom - bottom; break;
  }
  long dh = 0;
  switch (how & 12) {
    case 4: dh = (outer.left + outer.right - width) / 2 - left; break;
    case 8: dh = outer.left - left; break;
    case 12: dh = outer.right - right; break;
  }
  OffsetBy(Cut(dh), Cut(dv));
}
