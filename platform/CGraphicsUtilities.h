// Conversions between the Win32, QuickDraw and CoreGraphics forms of
// rectangles, points and colours, and float-rectangle arithmetic.
//
// Float to integer conversions truncate toward zero and saturate at the
// 32-bit limits (NaN gives the lowest value); 16-bit fields keep the low 16
// bits of the 32-bit result.
#pragma once

#include "CGGeometry.h"
#include "MacTypes.h"
#include "WinGeometry.h"

enum RectPosition : SInt16 {
  kRectPositionCentred = 0,
  kRectPositionAlert = 1,  // centred horizontally, one fifth down
};

class CGraphicsUtilities {
 public:
  static void SetRect(CGRect& rect, float x, float y, float width, float height);
  static void SetRect(CGRect& rect, float width, float height);
  static void SetPoint(CGPoint& point, float x, float y);
  static void SetSize(CGSize& size, float width, float height);
  static void AddPoint(CGPoint& out, const CGPoint& a, const CGPoint& b);
  static void SubtractPoint(CGPoint& out, const CGPoint& a, const CGPoint& b);
  static bool EqualRect(const CGRect& a, const CGRect& b);
  // Width or height is 0.
  static bool IsEmpty(const CGRect& rect);
  // All four edges count as inside.
  static bool IsInside(const CGPoint& point, const CGRect& rect);
  // x += dx, y += dy, width -= 2 dx, height -= 2 dy.
  static void InsetRect(CGRect& rect, float dx, float dy);
  // The smallest rectangle holding both; an empty one adds nothing, two
  // empty ones give (0, 0, 0, 0).
  static CGRect UnionRect(const CGRect& a, const CGRect& b);

  static void ConvertRect(const tagRECT& from, CGRect& to);
  static void ConvertRect(const CGRect& from, tagRECT& to);
  static void ConvertRect(const Rect& from, CGRect& to);
  static void ConvertRect(const CGRect& from, Rect& to);
  static void ConvertRect(const tagRECT& from, Rect& to);
  static void ConvertRect(const Rect& from, tagRECT& to);
  static void ConvertPoint(const tagPOINT& from, CGPoint& to);
  static void ConvertPoint(const Point& from, CGPoint& to);
  static void ConvertPoint(const Point& from, tagPOINT& to);
  static void ConvertPoint(const CGPoint& from, Point& to);

  // A packed colour is 0xAARRGGBB. Each 8-bit component c becomes c * 0x101.
  static void ConvertColour(UInt32 packed, RGBColor& colour);
  // The high byte of each component, with alpha 0xFF.
  static void ConvertColour(const RGBColor& colour, UInt32& packed);
  // The current theme's text highlight colour, asked once and kept; black
  // when the theme cannot be read.
  static void GetTextHighlightColour(RGBColor& colour);

  // Places inner in outer, keeping its size: centred, or in the alert
  // position; any other position leaves it where it is.
  static void PositionRect(Rect& inner, const Rect& outer, RectPosition position);
};
