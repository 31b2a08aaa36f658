// A QuickDraw region owned for the length of a scope: the scratch area of
// region arithmetic that needs no Win32 handle.
#pragma once

#include "QDRegions.h"

class StRegion {
 public:
  StRegion() : mRegion(NewRgn()) {}
  explicit StRegion(const Rect& rect) : mRegion(NewRgn()) { RectRgn(mRegion, &rect); }
  ~StRegion() { DisposeRgn(mRegion); }
  StRegion(const StRegion&) = delete;
  StRegion& operator=(const StRegion&) = delete;

  operator RgnHandle() const { return mRegion; }

 private:
  RgnHandle mRegion;
};
