/*
 * Arithmetic and conversions for rectangles, points and colours in three coordinate forms: float
 * CGRect and CGPoint, 32-bit tagRECT and tagPOINT, 16-bit Rect and Point. A CGRect holds an origin
 * and a size while the other two hold four edges, so converting between them subtracts or adds.
 * Floats become integers through Truncate, and values bound for 16 bits then pass through Low16.
 * Results go to a reference parameter or are returned; the only state kept between calls is the
 * cached highlight colour.
 */
#include "CGraphicsUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Appearance.h"

namespace {

// Truncated toward zero, saturated at the 32-bit limits; NaN gives the
// lowest value.
int32_t Truncate(float value) {
  // NaN must be caught here: it fails both range comparisons and would reach the cast, which is
  // undefined for it.
  if (std::isnan(value) || value <= -2147483648.0f) return INT32_MIN;
  // The bound is 2^31 because a float cannot hold INT32_MAX exactly.
  if (value >= 2147483648.0f) return INT32_MAX;
  return static_cast<int32_t>(value);
}

// Keeps the low 16 bits without saturating, so 40000 becomes -25536.
SInt16 Low16(int64_t value) { return static_cast<SInt16>(value); }

}  // namespace

void CGraphicsUtilities::SetRect(CGRect& rect, float x, float y, float width, float height) {
  rect = CGRect{{x, y}, {width, height}};
}

void CGraphicsUtilities::SetRect(CGRect& rect, float width, float height) { SetRect(rect, 0.0f, 0.0f, width, height); }

void CGraphicsUtilities::SetPoint(CGPoint& point, float x, float y) { point = CGPoint{x, y}; }

void CGraphicsUtilities::SetSize(CGSize& size, float width, float height) { size = CGSize{width, height}; }

// The sum is complete before it is assigned, so out may be the same object as a or b.
void CGraphicsUtilities::AddPoint(CGPoint& out, const CGPoint& a, const CGPoint& b) {
  out = CGPoint{a.x + b.x, a.y + b.y};
}

void CGraphicsUtilities::SubtractPoint(CGPoint& out, const CGPoint& a, const CGPoint& b) {
  out = CGPoint{a.x - b.x, a.y - b.y};
}

bool CGraphicsUtilities::EqualRect(const CGRect& a, const CGRect& b) {
  return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
         a.size.height == b.size.height;
}

// Only a size of exactly zero counts as empty; a negative width or height does not.
bool CGraphicsUtilities::IsEmpty(const CGRect& rect) { return rect.size.width == 0.0f || rect.size.height == 0.0f; }

// All four edges belong to the rectangle, so a point on a shared edge is inside both neighbours.
bool CGraphicsUtilities::IsInside(const CGPoint& point, const CGRect& rect) {
  return rect.origin.x <= point.x && point.x <= rect.origin.x + rect.size.width && rect.origin.y <= point.y &&
         point.y <= rect.origin.y + rect.size.height;
}

// Each side moves, hence twice the inset off the size. Negative insets enlarge, and nothing is
// clamped: width 10 inset by 6 becomes -2.
void CGraphicsUtilities::InsetRect(CGRect& rect, float dx, float dy) {
  rect.origin.x += dx;
  rect.origin.y += dy;
  rect.size.width -= 2 * dx;
  rect.size.height -= 2 * dy;
}

// An empty rectangle is left out, so its origin cannot stretch the result; two empty ones give all
// zeros.
CGRect CGraphicsUtilities::UnionRect(const CGRect& a, const CGRect& b) {
  if (IsEmpty(a)) return IsEmpty(b) ? CGRect{{0, 0}, {0, 0}} : b;
  if (IsEmpty(b)) return a;
  const float left = std::min(a.origin.x, b.origin.x);
  const float top = std::min(a.origin.y, b.origin.y);
  const float right = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
  const float bottom = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
  return CGRect{{left, top}, {right - left, bottom - top}};
}

// The edges are widened to 64 bits before subtracting, as their difference can exceed 32 bits.
void CGraphicsUtilities::ConvertRect(const tagRECT& from, CGRect& to) {
  to = CGRect{{static_cast<float>(from.left), static_cast<float>(from.top)},
              {static_cast<float>(int64_t{from.right} - from.left), static_cast<float>(int64_t{from.bottom} - from.top)}};
}

// Edges are truncated separately, so the width can change: x 0.5 with width 1.5 gives edges 0 and
// 2.
void CGraphicsUtilities::ConvertRect(const CGRect& from, tagRECT& to) {
  to.left = Truncate(from.origin.x);
  to.top = Truncate(from.origin.y);
  to.right = Truncate(from.origin.x + from.size.width);
  to.bottom = Truncate(from.origin.y + from.size.height);
}

void CGraphicsUtilities::ConvertRect(const Rect& from, CGRect& to) {
  to = CGRect{{static_cast<float>(from.left), static_cast<float>(from.top)},
              {static_cast<float>(from.right - from.left), static_cast<float>(from.bottom - from.top)}};
}

void CGraphicsUtilities::ConvertRect(const CGRect& from, Rect& to) {
  tagRECT wide;
  ConvertRect(from, wide);
  ConvertRect(wide, to);
}

// Rect is filled in the order top, left, bottom, right, unlike tagRECT.
void CGraphicsUtilities::ConvertRect(const tagRECT& from, Rect& to) {
  to = Rect{Low16(from.top), Low16(from.left), Low16(from.bottom), Low16(from.right)};
}

void CGraphicsUtilities::ConvertRect(const Rect& from, tagRECT& to) { to = tagRECT{from.left, from.top, from.right, from.bottom}; }

void CGraphicsUtilities::ConvertPoint(const tagPOINT& from, CGPoint& to) {
  to = CGPoint{static_cast<float>(from.x), static_cast<float>(from.y)};
}

void CGraphicsUtilities::ConvertPoint(const Point& from, CGPoint& to) {
  to = CGPoint{static_cast<float>(from.h), static_cast<float>(from.v)};
}

void CGraphicsUtilities::ConvertPoint(const Point& from, tagPOINT& to) { to = tagPOINT{from.h, from.v}; }

// Point takes the vertical coordinate first.
void CGraphicsUtilities::ConvertPoint(const CGPoint& from, Point& to) {
  to = Point{Low16(Truncate(from.y)), Low16(Truncate(from.x))};
}

// Multiplying by 0x101 repeats the byte, so 0x80 becomes 0x8080 and 0xFF the full 0xFFFF. The top
// byte of packed is ignored.
void CGraphicsUtilities::ConvertColour(UInt32 packed, RGBColor& colour) {
  const auto component = [packed](int shift) { return static_cast<UInt16>(((packed >> shift) & 0xFF) * 0x101); };
  colour = RGBColor{component(16), component(8), component(0)};
}

// The high byte of each component undoes that repetition exactly; the top byte is always 0xFF.
void CGraphicsUtilities::ConvertColour(const RGBColor& colour, UInt32& packed) {
  const auto high = [](UInt16 component) { return static_cast<UInt32>(component >> 8); };
  packed = UInt32{0xFF} << 24 | high(colour.red) << 16 | high(colour.green) << 8 | high(colour.blue);
}

void CGraphicsUtilities::GetTextHighlightColour(RGBColor& colour) {
  // Asked once for the life of the process; a later theme change is not seen.
  static bool filled = false;
  static RGBColor cached{0, 0, 0};
  if (!filled) {
    Collection theme = NewCollection();
    if (theme == nullptr) {
      colour = RGBColor{0, 0, 0};
      return;
    }
    SInt32 size = 0;
    // The first query asks for the size alone, so the item is copied only if it fits cached
    // exactly. On failure filled stays false: the caller gets black and the next call asks again.
    if (GetTheme(theme) == noErr &&
        GetTaggedCollectionItem(theme, kThemeHighlightColorTag, 1, &size, nullptr) == noErr &&
        size == static_cast<SInt32>(sizeof cached)) {
      GetTaggedCollectionItem(theme, kThemeHighlightColorTag, 1, &size, &cached);
      filled = true;
    }
    DisposeCollection(theme);
  }
  colour = cached;
}

void CGraphicsUtilities::PositionRect(Rect& inner, const Rect& outer, RectPosition position) {
  const int innerWidth = inner.right - inner.left;
  const int innerHeight = inner.bottom - inner.top;
  const float outerWidth = static_cast<float>(outer.right - outer.left);
  const float outerHeight = static_cast<float>(outer.bottom - outer.top);
  const float left = outer.left + outerWidth / 2 - static_cast<float>(innerWidth) / 2;
  float top;
  switch (position) {
    case kRectPositionCentred:
      top = outer.top + outerHeight / 2 - static_cast<float>(innerHeight) / 2;
      break;
    case kRectPositionAlert:
      // The alert position lies a fifth of the outer height down: in an outer height of 480, an
      // inner height of 100 starts at 96, where centring gives 190. An outer rectangle no taller
      // than the inner one aligns the tops.
      top = outerHeight <= static_cast<float>(innerHeight) ? outer.top : outer.top + 0.2f * outerHeight;
      break;
    default:
      // An unknown position leaves inner untouched, since nothing has been written yet.
      return;
  }
  inner.left = Low16(Truncate(left));
  inner.top = Low16(Truncate(top));
  // Right and bottom follow from the truncated left and top, so rounding cannot alter the size.
  inner.right = Low16(inner.left + innerWidth);
  inner.bottom = Low16(inner.top + innerHeight);
}
