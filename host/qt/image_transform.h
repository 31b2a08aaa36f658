// Affine transformations in floating point, for the matrices and the
// importers' drawing.
#pragma once

#include "ImageCompression.h"

namespace qthost {

// x' = x xx + y yx + tx, y' = x xy + y yy + ty.
struct Affine {
  double xx = 1, xy = 0, yx = 0, yy = 1, tx = 0, ty = 0;
  // This transformation followed by b.
  Affine Then(const Affine& b) const;
  bool Invert(Affine& inverse) const;
};

struct RectBounds {
  double left, top, right, bottom;
};

Affine AffineOfMatrix(const MatrixRecord& matrix);
// The box around the rectangle's transformed corners.
RectBounds TransformedBounds(const Affine& affine, const Rect& rect);

}  // namespace qthost
