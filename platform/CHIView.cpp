/*
 * Ties a CHIView to its Carbon view and forwards geometry, data and embedding calls to the Control
 * Manager and HIView. SetHIViewRef stores the wrapper's address as a property of the view, and
 * CHIViewUtilities::GetCHIView reads it back, which is how parent and subview lookups get from
 * Carbon views to wrappers. The dispose event undoes the link and deletes the wrapper unless a
 * registered subclass made it. Layout runs down the tree: HandleSuperResize moves one view by its
 * parent's edge changes, then hands its own changes to its subviews.
 */
#include "CHIView.h"

#include <cstring>
#include <new>

#include "CHIViewUtilities.h"
#include "CSystemUtilities.h"
#include "MacWindows.h"

namespace {

constexpr std::uint32_t kEventClassTrackingAreas = 0x5063746C;  // "Pctl"

// AddEvents is given no count; the {0, 0} entry closes the list and must stay last.
const EventTypeSpec kHIViewEvents[] = {{kEventClassControl, kEventControlDispose},
                                       {kEventClassControl, kEventControlGetSizeConstraints},
                                       {kEventClassHIObject, kEventHIObjectDestruct},
                                       {0, 0}};

constexpr ControlPartCode kControlIndicatorPart = 129;
constexpr OSStatus kControlIsNotEmbedder = -30590;

// The system's own view classes get plain wrappers; each wrapper's handler
// goes on the control's target and once more on the HIObject's.
long WrapSystemView(OpaqueHIObjectRef* object, CHIObject** wrapper) {
  auto* view = new (std::nothrow) CHIView(object);
  *wrapper = view;
  if (view == nullptr) return memFullErr;
  view->InstallHandler(object, nullptr);
  return noErr;
}

// These constants exist for the side effect of their initialisers, which fill the registry before
// main runs. The null base class ID means that only the factory is recorded and no subclass is
// registered.
[[maybe_unused]] const OSStatus gHIViewFactory = CHIObject::Register(nullptr, CFSTR("com.apple.hiview"), &WrapSystemView);
[[maybe_unused]] const OSStatus gUserPaneFactory = CHIObject::Register(nullptr, CFSTR("com.apple.HIUserPane"), &WrapSystemView);
[[maybe_unused]] const OSStatus gCDEFAdapterFactory =
    CHIObject::Register(nullptr, CFSTR("com.apple.hitoolbox.view.cdefadapter"), &WrapSystemView);

}  // namespace

const EventTypeSpec kTrackingAreaEvents[] = {{kEventClassTrackingAreas, kEventTrackingAreaEntered},
                                             {kEventClassTrackingAreas, kEventTrackingAreaExited},
                                             {kEventClassTrackingAreas, 0x5063746F},  // "Pcto", within
                                             {0, 0}};

// The base gets null because SetHIViewRef sets the reference itself. A wrapper made with a null
// object stays unlinked until SetHIViewRef is called.
CHIView::CHIView(OpaqueHIObjectRef* object) : CHIObject(nullptr) {
  AddEvents(kHIViewEvents);
  if (object != nullptr) SetHIViewRef(ViewOfHIObject(object));
}

CHIView::~CHIView() {
  SetTracksMouse(false);
  OpaqueControlRef* view = GetControlRef();
  CHIView* linked = nullptr;
  // The view may be gone before its wrapper, so the handle is checked first. A property that names
  // another wrapper by now belongs to that one and stays.
  if (IsValidControlHandle(view) &&
      ::GetControlProperty(view, kPelloryControlTag, kPelloryControlTag, sizeof linked, nullptr, &linked) == noErr &&
      linked == this) {
    RemoveControlProperty(view, kPelloryControlTag, kPelloryControlTag);
  }
}

void CHIView::SetHIViewRef(OpaqueControlRef* view) {
  SetHIObjectRef(HIObjectOfView(view));
  InstallHandler(view, nullptr);
  CHIView* self = this;
  // The property holds the pointer value itself, so readers must ask for exactly the size of a
  // pointer. Linking a second wrapper to the same view overwrites the first one's address.
  SetControlProperty(view, kPelloryControlTag, kPelloryControlTag, sizeof self, &self);
}

void CHIView::SetTracksMouse(bool on) {
  // Repeated calls with the same value stop here, so the events are not added twice.
  if (on == mTrackingRegistered) return;
  mTrackingRegistered = on;
  if (on) {
    AddEvents(kTrackingAreaEvents);
  } else {
    RemoveEvents(kTrackingAreaEvents);
    // No exit notice arrives once the events are removed, so the flag would otherwise stay set.
    mMouseInside = false;
  }
}

OSStatus CHIView::DoEventControlDispose(CCarbonEvent&) {
  OpaqueControlRef* view = GetControlRef();
  CHIView* wrapper = nullptr;
  const bool found = ::GetControlProperty(view, kPelloryControlTag, kPelloryControlTag, sizeof wrapper, nullptr,
                                          &wrapper) == noErr;
  // Removed before the delete, so that neither the destructor nor a later lookup finds the address
  // of a wrapper that is going away.
  RemoveControlProperty(view, kPelloryControlTag, kPelloryControlTag);
  // The wrapper is normally this very object, so no member may be touched after this line.
  // Wrappers of registered subclasses wait for the destruct event in CHIObject::EventHandler.
  if (found && wrapper != nullptr && !wrapper->GetIsCustomClass()) delete wrapper;
  return noErr;
}

OSStatus CHIView::DoEventControlGetSizeConstraints(CCarbonEvent& event) {
  // The same size goes out as minimum and maximum, which fixes the view at its best size. The
  // combined status is 0 only when both parameters were set.
  const CRect best = GetBestControlBounds();
  const CGSize size{static_cast<CGFloat>(best.right - best.left), static_cast<CGFloat>(best.bottom - best.top)};
  return event.SetParameterHISize(kEventParamMinimumSize, size) | event.SetParameterHISize(kEventParamMaximumSize, size);
}

OSStatus CHIView::DoEventControlHitTest(CCarbonEvent& event) {
  // The location is not looked at: a hit anywhere in the view reports the same part.
  return event.SetParameterControlPartCode(kEventParamControlPart, kControlIndicatorPart);
}

OSStatus CHIView::DoEventControlTrackingAreaEntered(CCarbonEvent&) {
  mMouseInside = true;
  // Reported as not handled so that other handlers still see the notice.
  return eventNotHandledErr;
}

OSStatus CHIView::DoEventControlTrackingAreaExited(CCarbonEvent&) {
  mMouseInside = false;
  return eventNotHandledErr;
}

OpaqueWindowPtr* CHIView::GetWindowRef() const { return CHIViewUtilities::GetViewWindow(GetControlRef()); }

CRect CHIView::GetControlBounds() const {
  Rect bounds{};
  ::GetControlBounds(GetControlRef(), &bounds);
  return CRect(bounds);
}

void CHIView::SetControlBounds(const CRect& bounds) {
  // Read before the move, because the area the view leaves has to be redrawn as well as the one it
  // enters.
  const CRect old = GetControlBounds();
  OpaqueWindowPtr* window = GetWindowRef();
  if (window != nullptr) InvalWindowRect(window, &old);
  ::SetControlBounds(GetControlRef(), &bounds);
  if (window != nullptr) InvalWindowRect(window, &bounds);
}

CRect CHIView::GetBestControlBounds() const {
  Rect best{};
  GetBestControlRect(GetControlRef(), &best, nullptr);
  return CRect(best);
}

CHIView* CHIView::GetSubHIView(unsigned short index) const {
  ControlRef sub = nullptr;
  // Subcontrols are numbered from 1. One that has no wrapper yet gets one here.
  if (GetIndexedSubControl(GetControlRef(), index, &sub) != noErr) return nullptr;
  return CHIViewUtilities::GetCHIView(sub, true);
}

CHIView* CHIView::GetSuperHIView() const {
  return CHIViewUtilities::GetCHIView(HIViewGetSuperview(GetControlRef()), true);
}

CGRect CHIView::GetFrame() const {
  CGRect frame{};
  HIViewGetFrame(GetControlRef(), &frame);
  return frame;
}

OSStatus CHIView::SetFrame(const CGRect& frame) { return HIViewSetFrame(GetControlRef(), &frame); }

CGRect CHIView::GetBounds() const {
  CGRect bounds{};
  HIViewGetBounds(GetControlRef(), &bounds);
  return bounds;
}

OSStatus CHIView::SetNeedsDisplay(OpaqueRgnHandle* region, bool needsDisplay, bool renderNow) {
  OSStatus status = region != nullptr ? HIViewSetNeedsDisplayInRegion(GetControlRef(), region, needsDisplay)
                                      : HIViewSetNeedsDisplay(GetControlRef(), needsDisplay);
  // HIViewRender needs Mac OS X 10.3, which is 0x1030 in this form. When it runs, its status
  // replaces that of the invalidation.
  if (needsDisplay && renderNow && CSystemUtilities::GetSystemVersion() >= 0x1030) {
    status = HIViewRender(GetControlRef());
  }
  return status;
}

OSStatus CHIView::AddSubHIView(CHIView* view) {
  return HIViewAddSubview(GetControlRef(), view != nullptr ? view->GetControlRef() : nullptr);
}

void CHIView::SetLayoutOptions(unsigned long placement, unsigned long resizeOptions, const CRect& margins) {
  // Stored first, so the options take effect in HandleSuperResize even when no placement is asked
  // for or there is no parent.
  mResizeOptions = resizeOptions;
  if (placement == 0) return;
  const CHIView* parent = GetSuperHIView();
  if (parent == nullptr) return;  // placement needs a parent to place in
  // The margins shrink the parent's bounds to the area used for placement. With a parent from 0 to
  // 200 across, side margins of 10 and placement 3, the view ends up from 10 to 190.
  CRect area = parent->GetControlBounds();
  area.top = static_cast<short>(area.top + margins.top);
  area.left = static_cast<short>(area.left + margins.left);
  area.bottom = static_cast<short>(area.bottom - margins.bottom);
  area.right = static_cast<short>(area.right - margins.right);
  SetControlBounds(CHIViewUtilities::CalculateLayout(GetControlBounds(), placement, area));
}

void CHIView::SetLayoutOptions(unsigned long placement, unsigned long resizeOptions, long left, long top, long right,
                               long bottom) {
  SetLayoutOptions(placement, resizeOptions,
                   CRect(static_cast<short>(left), static_cast<short>(top), static_cast<short>(right),
                         static_cast<short>(bottom)));
}

void CHIView::HandleSuperResize(const CRect& delta) {
  // Without options the view does not move, so its subviews have nothing to follow and are not
  // visited.
  if (mResizeOptions == 0) return;
  const CRect old = GetControlBounds();
  CRect bounds = old;
  const CHIView* parent = GetSuperHIView();
  CRect reference = old;
  if (parent != nullptr) {
    // These are the parent's present bounds, so the parent must already have its new size when
    // this runs. The recursion below keeps to that by setting the bounds before it visits the
    // subviews.
    reference = parent->GetControlBounds();
  } else {
    reference.top = static_cast<short>(reference.top + delta.top);
    reference.left = static_cast<short>(reference.left + delta.left);
    reference.bottom = static_cast<short>(reference.bottom + delta.bottom);
    reference.right = static_cast<short>(reference.right + delta.right);
  }
  // delta holds the movement of each parent edge. If the right edge moves by 20 and the left
  // stays, option 1 leaves the view in place, 2 shifts it by 20 and 3 widens it by 20.
  switch (mResizeOptions & 7) {
    case 1: bounds.OffsetBy(delta.left, 0); break;
    case 2: bounds.OffsetBy(delta.right, 0); break;
    case 3:
      bounds.OffsetBy(delta.left, 0);
      bounds.ResizeBy(delta.right, 0);
      break;
    case 4: bounds.AlignInRect(reference, 4); break;
    default: break;
  }
  // The same four choices for the vertical, three bits higher. Options of 27 are 3 plus 24 and
  // stretch the view both ways.
  switch (mResizeOptions & 0x38) {
    case 8: bounds.OffsetBy(0, delta.top); break;
    case 16: bounds.OffsetBy(0, delta.bottom); break;
    case 24:
      bounds.OffsetBy(0, delta.top);
      bounds.ResizeBy(0, delta.bottom);
      break;
    case 32: bounds.AlignInRect(reference, 1); break;
    default: break;
  }
  SetControlBounds(bounds);
  CRect moved;
  // The change of each edge becomes the delta for the subviews. A view going from 10..110 to
  // 10..130 across passes on left 0 and right 20.
  moved.top = static_cast<short>(bounds.top - old.top);
  moved.left = static_cast<short>(bounds.left - old.left);
  moved.bottom = static_cast<short>(bounds.bottom - old.bottom);
  moved.right = static_cast<short>(bounds.right - old.right);
  std::uint16_t count = 0;
  if (CountSubControls(GetControlRef(), &count) == kControlIsNotEmbedder) count = 0;
  for (std::uint16_t index = 1; index <= count; ++index) {
    if (CHIView* sub = GetSubHIView(index)) sub->HandleSuperResize(moved);
  }
}

CString CHIView::GetControlString(short part, unsigned long tag) const {
  CFStringRef string = nullptr;
  std::int32_t size = 0;
  // The size is checked too, since only data exactly as long as a pointer can be a string
  // reference; anything else gives an empty string.
  if (::GetControlData(GetControlRef(), part, static_cast<OSType>(tag), sizeof string, &string, &size) == noErr &&
      size == static_cast<std::int32_t>(sizeof string)) {
    return CString(string, true);
  }
  return CString();
}

OSStatus CHIView::SetControlData(short part, unsigned long tag, long size, const void* data) {
  return ::SetControlData(GetControlRef(), part, static_cast<OSType>(tag), static_cast<std::int32_t>(size), data);
}

OSStatus CHIView::SetControlBoolean(short part, unsigned long tag, unsigned char value) {
  return SetControlData(part, tag, 1, &value);
}

std::vector<unsigned char> CHIView::GetControlData(short part, unsigned long tag) const {
  std::int32_t size = 0;
  // The size is asked first to fit the buffer. An error or a size of 0 or less gives an empty
  // vector, so callers cannot tell the two apart.
  if (GetControlDataSize(GetControlRef(), part, static_cast<OSType>(tag), &size) != noErr || size <= 0) return {};
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  ::GetControlData(GetControlRef(), part, static_cast<OSType>(tag), size, bytes.data(), nullptr);
  return bytes;
}

OSStatus CHIView::GetControlProperty(unsigned long creator, unsigned long tag, CString& value) const {
  // Emptied first, so each early return leaves an empty string. A property of size 0 counts as
  // success.
  value = CString();
  std::uint32_t size = 0;
  if (OSStatus status = GetControlPropertySize(GetControlRef(), static_cast<OSType>(creator), static_cast<OSType>(tag), &size)) {
    return status;
  }
  if (size == 0) return noErr;
  std::vector<unsigned char> buffer;
  try {
    buffer.assign(size + 2, 0);
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  if (OSStatus status = ::GetControlProperty(GetControlRef(), static_cast<OSType>(creator), static_cast<OSType>(tag), size,
                                             nullptr, buffer.data())) {
    return status;
  }
  // The bytes are copied into 16-bit units with at least one zero unit left at the end, because
  // CString gets no length. A size of 5 gives 4 units: two full, one half filled and one zero.
  std::vector<unsigned short> units((size + 2) / 2 + 1, 0);
  std::memcpy(units.data(), buffer.data(), size);
  value = CString(units.data());
  return noErr;
}

OSStatus CHIView::GetControlProperty(unsigned long creator, unsigned long tag, unsigned char& value) const {
  value = 0;
  return ::GetControlProperty(GetControlRef(), static_cast<OSType>(creator), static_cast<OSType>(tag), 1, nullptr, &value);
}
