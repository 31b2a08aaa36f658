/*
 * Finds or makes the wrapper of a Carbon view and offers helpers that need only the raw view
 * reference. CHIView uses it for its parent, subview, window and layout work, and the link
 * property that CHIView sets is what the lookup reads.
 */
#include "CHIViewUtilities.h"

#include <new>

#include "CHIView.h"
#include "CSystemUtilities.h"
#include "CViewInvalidator.h"
#include "CWindowUtilities.h"

CHIView* CHIViewUtilities::GetCHIView(OpaqueControlRef* view, bool create) {
  if (view == nullptr) return nullptr;
  CHIView* wrapper = nullptr;
  if (::GetControlProperty(view, kPelloryControlTag, kPelloryControlTag, sizeof wrapper, nullptr, &wrapper) == noErr &&
      wrapper != nullptr) {
    return wrapper;
  }
  if (!create) return nullptr;
  // A CHIView built on an object links itself to the view, so the next call returns it from the
  // property.
  CHIObject* made = CHIObject::CreateNewHIObjectForRef(HIObjectOfView(view));
  if (auto* madeView = dynamic_cast<CHIView*>(made)) return madeView;
  return new (std::nothrow) CHIView(HIObjectOfView(view));
}

CRect CHIViewUtilities::CalculateLayout(const CRect& bounds, unsigned long placement, const CRect& area) {
  CRect placed = bounds;
  // Each axis is handled by itself; 0 or an unlisted value leaves it as it was.
  switch (placement & 7) {
    case 1: placed.AlignInRect(area, 8); break;
    case 2: placed.AlignInRect(area, 12); break;
    case 3:
      placed.left = area.left;
      placed.right = area.right;
      break;
    case 4: placed.AlignInRect(area, 4); break;
    default: break;
  }
  switch (placement & 0x38) {
    case 8: placed.AlignInRect(area, 2); break;
    case 16: placed.AlignInRect(area, 3); break;
    case 24:
      placed.top = area.top;
      placed.bottom = area.bottom;
      break;
    case 32: placed.AlignInRect(area, 1); break;
    default: break;
  }
  return placed;
}

OpaqueWindowPtr* CHIViewUtilities::GetViewWindow(OpaqueControlRef* view) {
  // Exactly 0x1030 still takes GetControlOwner.
  return CSystemUtilities::GetSystemVersion() > 0x1030 ? HIViewGetWindow(view) : GetControlOwner(view);
}

OSStatus CHIViewUtilities::SetNeedsDisplayIn(OpaqueControlRef* view, double delay, double interval) {
  auto* invalidator = new (std::nothrow) CViewInvalidator(view);
  if (invalidator == nullptr) return memFullErr;
  const OSStatus status = invalidator->InstallTimer(delay, interval, GetCurrentEventLoop());
  // Once installed, the timer needs the invalidator after this call returns, so it is deleted here
  // only on failure.
  if (status != noErr) delete invalidator;
  return status;
}

OSStatus CHIViewUtilities::ContentToView(OpaqueControlRef* view, CGPoint& point) {
  const Rect gap = CWindowUtilities::GetStructureContentGap(GetViewWindow(view));
  // A null source view means window coordinates, which start at the structure's corner. With a gap
  // of 22 above the content, y 10 becomes 32.
  point.x += gap.left;
  point.y += gap.top;
  return HIViewConvertPoint(&point, nullptr, view);
}
