// Windows: update regions, the paint walk and visible regions.
#include <vector>

#include "CHWindow.h"
#include "StRegion.h"
#include "WinMessages.h"
#include "WinRegions.h"

namespace {

int Truncated(CGFloat value) { return static_cast<int>(value); }

// The arguments come in Win32 order while Rect stores top before left. Coordinates are narrowed to
// 16 bits, so they must fit a short.
Rect QDRect(int left, int top, int right, int bottom) {
  return Rect{static_cast<short>(top), static_cast<short>(left), static_cast<short>(bottom),
              static_cast<short>(right)};
}

// The far edges are truncated after adding, not the size by itself: an origin of 10.6 and a width
// of 20.6 give 10 to 31, where truncating both first would give 30.
RECT WinRect(const CGRect& rect) {
  return RECT{Truncated(rect.origin.x), Truncated(rect.origin.y), Truncated(rect.origin.x + rect.size.width),
              Truncated(rect.origin.y + rect.size.height)};
}

bool IsEmpty(const CGRect& rect) { return rect.size.width <= 0 || rect.size.height <= 0; }

}  // namespace

HRGN CHWindow::GetUpdateRegion() const { return static_cast<HRGN>(mUpdateRegion->GetHandle()); }

// The update region is kept in client coordinates, so the frame starts at a negative offset there.
// With a client offset of (3, 22) and a frame of 200 by 100 the result runs from -3,-22 to 197,78.
Rect CHWindow::WholeInClient() const {
  CGPoint offset{};
  GetClientOffset(offset);
  const int left = -Truncated(offset.x);
  const int top = -Truncated(offset.y);
  return QDRect(left, top, left + Truncated(mFrame.size.width), top + Truncated(mFrame.size.height));
}

// A null region stands for the whole window, and a handle that names no region changes nothing.
// The given region is copied, so the caller keeps it and may release it afterwards.
void CHWindow::SetUpdateRegion(HRGN region, bool add) {
  if (!mRedrawAllowed) return;
  StRegion area;
  if (region == nullptr) {
    const Rect whole = WholeInClient();
    RectRgn(area, &whole);
  } else if (const auto* given = static_cast<CHRegion*>(CHObject::FromHandle(region, kHandleRegion))) {
    CopyRgn(given->GetRegionRef(), area);
  } else {
    return;
  }
  ChangeUpdateRegion(area, add);
}

// Adding spreads down to the children and out to the window system; removing climbs to the parent.
// The area is in this window's client coordinates and is left unchanged.
void CHWindow::ChangeUpdateRegion(RgnHandle area, bool add) {
  // The test is repeated here because parents and children come in directly, without
  // SetUpdateRegion. A change refused this way is dropped, not stored for later.
  if (!mRedrawAllowed) return;
  const RgnHandle update = mUpdateRegion->GetRegionRef();
  if (add) {
    UnionRgn(update, area, update);
  } else {
    DiffRgn(update, area, update);
  }
  // Whatever was added, the update region stays within the window's frame, so the boxes taken from
  // it below do too.
  const StRegion whole(WholeInClient());
  SectRgn(update, whole, update);
  if (add) {
    AddBoxToChildren();
    AddBoxToWindowSystem();
  } else {
    RemoveFromParent(area);
  }
}

// Each child gets the part of its frame under the update region's box.
void CHWindow::AddBoxToChildren() {
  Rect box{};
  GetRegionBounds(mUpdateRegion->GetRegionRef(), &box);
  if (EmptyRect(&box)) return;
  CGPoint offset{};
  GetClientOffset(offset);
  // Child frames are measured from this window's frame, so the box leaves client space before the
  // two are compared.
  const RECT boxInFrame{box.left + Truncated(offset.x), box.top + Truncated(offset.y),
                        box.right + Truncated(offset.x), box.bottom + Truncated(offset.y)};
  for (CHWindow* child : mChildren) {
    const RECT frame = WinRect(child->mFrame);
    RECT part{};
    if (!IntersectRect(&part, &boxInFrame, &frame)) continue;
    CGPoint childOffset{};
    child->GetClientOffset(childOffset);
    // The part is moved to the child's client space. A box of 0,0,50,50 with an offset of (3, 22)
    // becomes 3,22,53,72; a child at (20, 30), 100 by 100, shares 20,30,53,72 with it and, having
    // no client offset, gets 0,0,33,42.
    const int dx = frame.left + Truncated(childOffset.x);
    const int dy = frame.top + Truncated(childOffset.y);
    const StRegion inChild(QDRect(part.left - dx, part.top - dy, part.right - dx, part.bottom - dy));
    child->ChangeUpdateRegion(inChild, true);
  }
}

void CHWindow::AddBoxToWindowSystem() {
  // Hidden windows, and trees whose root has no window or doesn't pass its invalidation on, keep
  // their update regions without telling the window system.
  if (!mRoot->mWindowSystemInvalidation || mRoot->mWindowRef == nullptr || !IsVisible(true)) return;
  Rect box{};
  GetRegionBounds(mUpdateRegion->GetRegionRef(), &box);
  if (EmptyRect(&box)) return;
  CGPoint offset{};
  GetClientOffset(offset);
  const int dx = Truncated(mRootOffset.x + offset.x);
  const int dy = Truncated(mRootOffset.y + offset.y);
  const Rect inRoot = QDRect(box.left + dx, box.top + dy, box.right + dx, box.bottom + dy);
  InvalWindowRect(mRoot->mWindowRef, &inRoot);
}

// The area, moved from this window's client space into the parent's, is
// no longer to be painted there either.
void CHWindow::RemoveFromParent(RgnHandle area) {
  if (mParent == nullptr) return;
  CGPoint offset{};
  GetClientOffset(offset);
  CGPoint parentOffset{};
  mParent->GetClientOffset(parentOffset);
  StRegion inParent;
  CopyRgn(area, inParent);
  // The sum goes from the child's client space to its frame, on to the parent's frame and into the
  // parent's client space. For a child at (20, 30) with offset (2, 2) and a parent offset of (3,
  // 22) the shift is (19, 10).
  OffsetRgn(inParent, static_cast<short>(Truncated(mFrame.origin.x + offset.x - parentOffset.x)),
            static_cast<short>(Truncated(mFrame.origin.y + offset.y - parentOffset.y)));
  // The parent does the same in turn, so the area is removed from each ancestor until the root or
  // one that refuses redrawing.
  mParent->ChangeUpdateRegion(inParent, false);
}

// Window procedures may destroy any window of the tree while they paint:
// windows are named by handle across each message, and a handle whose
// window has gone answers nothing.
void CHWindow::DrawWindowContent(const RECT& rect) {
  // The handle is kept in a local because no member may be touched once a message has destroyed
  // this object.
  const HWND self = GetHWND();
  if (!EmptyRgn(mUpdateRegion->GetRegionRef())) {
    if (IsChild()) SendToProcedure(WM_NCPAINT, 1, 0);
    if (FromHandle(self) == nullptr) return;
    SendToProcedure(WM_PAINT, 0, 0);
    if (FromHandle(self) == nullptr) return;
  }
  // A window paints before its children, and they are visited even when its own update region was
  // empty.
  std::vector<HWND> children;
  for (const CHWindow* child : mChildren) children.push_back(child->GetHWND());
  for (HWND handle : children) {
    CHWindow* child = FromHandle(handle);
    // An earlier message may have destroyed, moved or hidden this child, so its state is tested
    // just before it is drawn.
    if (child == nullptr || child->mParent != this || !child->mVisible) continue;
    const RECT frame = WinRect(child->mFrame);
    RECT part{};
    if (!IntersectRect(&part, &rect, &frame)) continue;
    // The rectangle passed down is measured from the child's own frame, as rect is from this one.
    Wyndle::OffsetRect(&part, -frame.left, -frame.top);
    child->DrawWindowContent(part);
    if (FromHandle(self) == nullptr) return;
  }
}

CGRect CHWindow::OwnRect(bool client) const {
  CGRect rect{};
  GetFrame(rect, client);
  return rect;
}

// The origin is the frame's corner unless client space is asked of a child whose client rectangle
// isn't empty.
CGPoint CHWindow::OwnOrigin(bool client) const {
  CGPoint origin{0, 0};
  if (client && IsChild() && !IsEmpty(mClientRect)) GetClientOffset(origin);
  return origin;
}

// The rectangle comes in the coordinates of the given space and leaves in this window's, counted
// from the client corner when client is set.
Rect CHWindow::IntoOwnSpace(const CGRect& rect, const CHWindow* space, bool client) const {
  CGPoint shift{0, 0};
  ConvertPoint(shift, space, this);
  const CGPoint origin = OwnOrigin(client);
  const CGFloat left = rect.origin.x + shift.x - origin.x;
  const CGFloat top = rect.origin.y + shift.y - origin.y;
  return QDRect(Truncated(left), Truncated(top), Truncated(left + rect.size.width),
                Truncated(top + rect.size.height));
}

// The window may be this one or an ancestor, but the cuts are made in this window's space, where
// the visible region lives. Sibling frames are relative to their common parent, which is therefore
// the space converted from.
void CHWindow::SubtractClippedSiblings(RgnHandle visible, const CHWindow* window, bool client) const {
  if (window->mParent == nullptr || (window->GetValue(GWL_STYLE) & WS_CLIPSIBLINGS) == 0) return;
  for (const CHWindow* sibling : window->mParent->mChildren) {
    if (sibling == window || !sibling->mVisible) continue;
    const StRegion cut(IntoOwnSpace(sibling->mFrame, window->mParent, client));
    DiffRgn(visible, cut, visible);
  }
}

std::uint64_t& CHWindow::TreeGeneration() {
  // Counting starts at 1 so that a cache generation of 0 can mean that nothing has been stored.
  static std::uint64_t generation = 1;
  return generation;
}

bool CHWindow::VisibleCacheHolds(bool client, bool clipChildren) const {
  const VisibleRegionCache& cache = mVisibleCache;
  if (cache.generation == 0 || cache.client != client || cache.clipChildren != clipChildren) return false;
  for (const CHWindow* window = this; window != nullptr; window = window->mParent) {
    // A change anywhere on the path to the root makes the cache stale. The comparison is strict:
    // for a cache stored at 7, a stamp of 8 is newer but a stamp of 7 is not, so the counter has
    // to advance before a change is stamped.
    if (window->mChildrenChanged > cache.generation) return false;
  }
  return true;
}

bool CHWindow::CalculateVisibleRegion(HRGN region, bool client, bool clipChildren) const {
  auto* target = static_cast<CHRegion*>(CHObject::FromHandle(region, kHandleRegion));
  if (target == nullptr) return false;
  const RgnHandle visible = target->GetRegionRef();
  VisibleRegionCache& cache = mVisibleCache;
  if (VisibleCacheHolds(client, clipChildren)) {
    CopyRgn(cache.region, visible);
    return true;
  }
  ComputeVisibleRegion(visible, client, clipChildren);
  // One region is allocated per window and reused. If that fails the caller still gets the
  // computed result, and the next call computes it again.
  if (cache.region == nullptr) cache.region = NewRgn();
  if (cache.region != nullptr) {
    CopyRgn(visible, cache.region);
    // The one entry is replaced whole, so a call with other flags pushes out the previous result.
    // The region handle is carried over to avoid losing it.
    cache = VisibleRegionCache{TreeGeneration(), client, clipChildren, cache.region};
  }
  return true;
}

void CHWindow::ComputeVisibleRegion(RgnHandle visible, bool client, bool clipChildren) const {
  SetEmptyRgn(visible);
  if (!IsVisible(true)) return;
  const CGRect own = OwnRect(client);
  const Rect whole = QDRect(0, 0, Truncated(own.size.width), Truncated(own.size.height));
  RectRgn(visible, &whole);
  SubtractClippedSiblings(visible, this, client);
  // Children are cut out only when both the caller and the window's style ask for it.
  if (clipChildren && (GetValue(GWL_STYLE) & WS_CLIPCHILDREN) != 0) {
    for (const CHWindow* child : mChildren) {
      if (!child->mVisible) continue;
      const StRegion cut(IntoOwnSpace(child->OwnRect(client), this, client));
      DiffRgn(visible, cut, visible);
    }
  }
  // An ancestor limits the region twice: to its own area, and by the siblings that lie over it if
  // it has the clipping style.
  for (const CHWindow* ancestor = mParent; ancestor != nullptr; ancestor = ancestor->mParent) {
    const CGRect area{ancestor->OwnOrigin(client), ancestor->OwnRect(client).size};
    const StRegion inside(IntoOwnSpace(area, ancestor, client));
    SectRgn(visible, inside, visible);
    SubtractClippedSiblings(visible, ancestor, client);
  }
}
