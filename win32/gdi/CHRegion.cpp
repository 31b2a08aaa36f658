// Regions: rectangles, polygons recorded as QuickDraw outlines, and their
// combinations.
#include "CHRegion.h"

#include "QDShapes.h"

// Wraps one QuickDraw region handle, which the constructors allocate and fill through Set and the
// destructor disposes of. Rectangles are written straight into the region, while polygons are
// recorded as lines drawn in one shared port, made on first use and kept for later calls. Combine
// and Offset rewrite the region in place, so the handle itself stays the same for the object's
// life.
CGrafPtr CHRegion::mRegionPort = nullptr;

namespace {

// Values beyond 16 bits wrap instead of being clamped: 40000 becomes -25536.
int16_t Low16(LONG value) { return static_cast<int16_t>(value); }

Rect QuickDrawRect(const RECT& rect) {
  return Rect{Low16(rect.top), Low16(rect.left), Low16(rect.bottom), Low16(rect.right)};
}

// Makes the region port current for its lifetime and restores the port
// that was current before.
class RegionPortScope {
 public:
  RegionPortScope() {
    GetGWorld(&mPort, &mDevice);
    if (CHRegion::mRegionPort == nullptr) CHRegion::mRegionPort = CreateNewPort();
    SetGWorld(CHRegion::mRegionPort, nullptr);
  }
  ~RegionPortScope() { SetGWorld(mPort, mDevice); }
  RegionPortScope(const RegionPortScope&) = delete;
  RegionPortScope& operator=(const RegionPortScope&) = delete;

 private:
  CGrafPtr mPort = nullptr;
  GDHandle mDevice = nullptr;
};

}  // namespace

CHRegion::CHRegion(int count, const POINT* points) : CHObject(kHandleRegion, CString()), mRegion(NewRgn()) {
  Set(count, points);
}

CHRegion::CHRegion(const RECT& rect) : CHObject(kHandleRegion, CString()), mRegion(NewRgn()) { Set(rect); }

CHRegion::~CHRegion() { DisposeRgn(mRegion); }

int CHRegion::GetType() const {
  if (EmptyRgn(mRegion)) return NULLREGION;
  return IsRegionRectangular(mRegion) ? SIMPLEREGION : COMPLEXREGION;
}

void CHRegion::GetBounds(RECT& bounds) const {
  Rect box;
  GetRegionBounds(mRegion, &box);
  bounds = RECT{box.left, box.top, box.right, box.bottom};
}

RgnHandle CHRegion::GetRegion() const {
  RgnHandle copy = NewRgn();
  if (copy != nullptr && mRegion != nullptr) CopyRgn(mRegion, copy);
  return copy;
}

void CHRegion::Set(int count, const POINT* points) {
  if (mRegion == nullptr) return;
  if (count <= 0 || points == nullptr) return SetEmptyRgn(mRegion);
  // OpenRgn records in the current port, so this scope must last until CloseRgn has stored the
  // outline.
  RegionPortScope scope;
  OpenRgn();
  MoveTo(Low16(points[0].x), Low16(points[0].y));
  for (int i = 1; i < count; ++i) LineTo(Low16(points[i].x), Low16(points[i].y));
  // The outline has to end where it began: (0,0), (10,0), (0,10) gets a last line to (0,0),
  // enclosing a triangle.
  LineTo(Low16(points[0].x), Low16(points[0].y));
  CloseRgn(mRegion);
}

void CHRegion::Set(const RECT& rect) {
  const Rect area = QuickDrawRect(rect);
  RectRgn(mRegion, &area);
}

void CHRegion::Combine(const CHRegion* a, const CHRegion* b, int mode) {
  if (a == nullptr || mRegion == nullptr) return;
  // Handled before b is checked, since a copy needs only a and callers may pass null for b.
  if (mode == RGN_COPY) return CopyRgn(a->mRegion, mRegion);
  if (b == nullptr) return;
  switch (mode) {
    case RGN_AND: SectRgn(a->mRegion, b->mRegion, mRegion); break;
    case RGN_OR: UnionRgn(a->mRegion, b->mRegion, mRegion); break;
    case RGN_XOR: XorRgn(a->mRegion, b->mRegion, mRegion); break;
    case RGN_DIFF: DiffRgn(a->mRegion, b->mRegion, mRegion); break;
    default: break;
  }
}

void CHRegion::Offset(int dx, int dy) { OffsetRgn(mRegion, Low16(dx), Low16(dy)); }
