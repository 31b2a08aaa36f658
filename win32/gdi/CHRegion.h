// CHRegion, the object behind HRGN: one QuickDraw region. Coordinates are
// 16-bit: the low half of each 32-bit value is used.
#pragma once

#include "CHObject.h"
#include "QDRegions.h"
#include "QuickDraw.h"
#include "WinGDI.h"

class CHRegion : public CHObject {
 public:
  // The polygon's area (see Set).
  CHRegion(int count, const POINT* points);
  explicit CHRegion(const RECT& rect);
  ~CHRegion() override;

  // False when the platform region could not be made.
  bool IsValid() const { return mRegion != nullptr; }
  // NULLREGION, SIMPLEREGION (one rectangle) or COMPLEXREGION.
  int GetType() const;
  void GetBounds(RECT& bounds) const;
  // A copy of the region, which the caller disposes of; null when none can be made.
  RgnHandle GetRegion() const;
  // The region itself, owned by this object, for arithmetic in place.
  RgnHandle GetRegionRef() const { return mRegion; }
  // The area inside the outline from point 0 through the others and back to
  // point 0 (even-odd rule, pixel centres); no points, or a null array,
  // empties it.
  void Set(int count, const POINT* points);
  void Set(const RECT& rect);
  // Stores a combination of a and b: RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF (a
  // without b) or RGN_COPY (a); another mode, or a missing region, changes
  // nothing.
  void Combine(const CHRegion* a, const CHRegion* b, int mode);
  void Offset(int dx, int dy);

  // The port polygon regions are recorded in, made on first use.
  static CGrafPtr mRegionPort;

 private:
  RgnHandle mRegion;
};
