// Transformation matrices, computed in floating point and kept as Fixed.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "ImageCompression.h"
#include "image_transform.h"

namespace {

constexpr Fixed kFractOne = 1 << 30;

// The matrix as a product of the row vector (x, y, 1) with it.
qthost::Affine AffineOf(const MatrixRecord& m) {
  // The third column is not read, so a matrix with perspective is treated as affine from here on.
  return qthost::Affine{Fix2X(m.matrix[0][0]), Fix2X(m.matrix[0][1]), Fix2X(m.matrix[1][0]),
                        Fix2X(m.matrix[1][1]), Fix2X(m.matrix[2][0]), Fix2X(m.matrix[2][1])};
}

// Overwrites the whole record, resetting the third column to 0, 0, 1. The values are rounded to
// Fixed here, so a chain of matrix calls loses a little precision at every step.
void Store(const qthost::Affine& a, MatrixRecord& m) {
  m.matrix[0][0] = X2Fix(a.xx);
  m.matrix[0][1] = X2Fix(a.xy);
  m.matrix[0][2] = 0;
  m.matrix[1][0] = X2Fix(a.yx);
  m.matrix[1][1] = X2Fix(a.yy);
  m.matrix[1][2] = 0;
  m.matrix[2][0] = X2Fix(a.tx);
  m.matrix[2][1] = X2Fix(a.ty);
  m.matrix[2][2] = kFractOne;
}

// First the matrix, then the step.
void Then(MatrixRecord* matrix, const qthost::Affine& step) {
  if (matrix != nullptr) Store(AffineOf(*matrix).Then(step), *matrix);
}

// Values within a millionth of a whole number are that number, so that
// quarter turns map pixels onto pixels.
double Snap(double value) {
  // The cosine of 90 degrees comes out near 6e-17 and becomes 0, while 0.5 stays as it is.
  const double whole = std::round(value);
  return std::fabs(value - whole) < 1e-6 ? whole : value;
}

}  // namespace

// Order matters because b also transforms this translation: moving by 10 and then scaling by 2
// gives 2x + 20, the reverse gives 2x + 10.
qthost::Affine qthost::Affine::Then(const Affine& b) const {
  return Affine{xx * b.xx + xy * b.yx, xx * b.xy + xy * b.yy, yx * b.xx + yy * b.yx,
                yx * b.xy + yy * b.yy, tx * b.xx + ty * b.yx + b.tx, tx * b.xy + ty * b.yy + b.ty};
}

// Returns false and leaves inverse untouched when the determinant is nearly zero, as with a scale
// of 0. The members are read after inverse is partly written, so inverse must be a different
// object from this one.
bool qthost::Affine::Invert(Affine& inverse) const {
  const double determinant = xx * yy - xy * yx;
  if (std::fabs(determinant) < 1e-12) return false;
  inverse.xx = yy / determinant;
  inverse.xy = -xy / determinant;
  inverse.yx = -yx / determinant;
  inverse.yy = xx / determinant;
  // The translation is undone through the inverted linear part: for x' = 2x + 20, xx is 0.5 and tx
  // is -10, so 30 goes back to 5.
  inverse.tx = -(tx * inverse.xx + ty * inverse.yx);
  inverse.ty = -(tx * inverse.xy + ty * inverse.yy);
  return true;
}

qthost::Affine qthost::AffineOfMatrix(const MatrixRecord& matrix) { return AffineOf(matrix); }

void SetIdentityMatrix(MatrixRecord* matrix) {
  if (matrix != nullptr) Store(qthost::Affine{}, *matrix);
}

void TranslateMatrix(MatrixRecord* matrix, Fixed deltaH, Fixed deltaV) {
  Then(matrix, qthost::Affine{1, 0, 0, 1, Fix2X(deltaH), Fix2X(deltaV)});
}

// Moves the centre to the origin, turns, and moves back. By 90 degrees about (10, 10), the point
// (12, 10) becomes (2, 0), then (0, 2), then (10, 12): clockwise where y grows downwards.
void RotateMatrix(MatrixRecord* matrix, Fixed degrees, Fixed aboutX, Fixed aboutY) {
  const double radians = Fix2X(degrees) * std::numbers::pi / 180;
  const double cosine = Snap(std::cos(radians)), sine = Snap(std::sin(radians));
  const double x = Fix2X(aboutX), y = Fix2X(aboutY);
  Then(matrix, qthost::Affine{1, 0, 0, 1, -x, -y}
                   .Then(qthost::Affine{cosine, sine, -sine, cosine, 0, 0})
                   .Then(qthost::Affine{1, 0, 0, 1, x, y}));
}

void ScaleMatrix(MatrixRecord* matrix, Fixed scaleX, Fixed scaleY, Fixed aboutX, Fixed aboutY) {
  const double x = Fix2X(aboutX), y = Fix2X(aboutY);
  Then(matrix, qthost::Affine{1, 0, 0, 1, -x, -y}
                   .Then(qthost::Affine{Fix2X(scaleX), 0, 0, Fix2X(scaleY), 0, 0})
                   .Then(qthost::Affine{1, 0, 0, 1, x, y}));
}

// Replaces the matrix instead of adding a step to it.
void RectMatrix(MatrixRecord* matrix, const Rect* source, const Rect* destination) {
  if (matrix == nullptr || source == nullptr || destination == nullptr) return;
  // An empty or reversed source counts as one unit wide, which avoids dividing by zero.
  const double width = std::max(1, source->right - source->left);
  const double height = std::max(1, source->bottom - source->top);
  const double sx = (destination->right - destination->left) / width;
  const double sy = (destination->bottom - destination->top) / height;
  // Source 10 to 30 onto destination 100 to 140 gives scale 2 and translation 100 - 10 * 2 = 80.
  Store(qthost::Affine{sx, 0, 0, sy, destination->left - source->left * sx, destination->top - source->top * sy},
        *matrix);
}

bool TransformRect(const MatrixRecord* matrix, Rect* rect) {
  if (matrix == nullptr || rect == nullptr) return false;
  const qthost::RectBounds box = qthost::TransformedBounds(AffineOf(*matrix), *rect);
  // Edges are rounded outwards so the result covers the whole shape, then clamped because a cast
  // of an out-of-range double to int16_t is undefined.
  const auto clamp = [](double value) { return static_cast<int16_t>(std::clamp(value, -32767.0, 32767.0)); };
  *rect = Rect{clamp(std::floor(box.top)), clamp(std::floor(box.left)), clamp(std::ceil(box.bottom)),
               clamp(std::ceil(box.right))};
  return true;
}

qthost::RectBounds qthost::TransformedBounds(const Affine& a, const Rect& rect) {
  // Starts inside out, so the first corner sets all four edges.
  RectBounds box{1e300, 1e300, -1e300, -1e300};
  for (double x : {static_cast<double>(rect.left), static_cast<double>(rect.right)}) {
    for (double y : {static_cast<double>(rect.top), static_cast<double>(rect.bottom)}) {
      // Without snapping, an edge at 10.0000001 would be rounded up to 11 by TransformRect.
      const double tx = Snap(x * a.xx + y * a.yx + a.tx), ty = Snap(x * a.xy + y * a.yy + a.ty);
      box.left = std::min(box.left, tx);
      box.right = std::max(box.right, tx);
      box.top = std::min(box.top, ty);
      box.bottom = std::max(box.bottom, ty);
    }
  }
  return box;
}
