// The view tree: creation, embedding, disposal, geometry and hit testing.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "Controls.h"
#include "window_system_internal.h"

namespace {

// The set is allocated once and never destroyed, so a view destroyed during process exit can still
// erase itself from it. It holds bare addresses and no references.
std::unordered_set<const OpaqueHIObjectRef*>& LiveViews() {
  static auto* views = new std::unordered_set<const OpaqueHIObjectRef*>;
  return *views;
}

EventTargetRef TargetOf(ControlRef view) { return GetControlEventTarget(view); }

// Where unhandled events of the view go on: its parent, or for a root the
// window, or the application.
void LinkTarget(ControlRef view) {
  // The application is the default and stays in place only for a view with neither parent nor
  // window. Call this again whenever parent or window changes, or events keep following the old
  // route.
  EventTargetRef next = GetApplicationEventTarget();
  if (view->parent != nullptr) {
    next = TargetOf(view->parent);
  } else if (view->window != nullptr) {
    next = GetWindowEventTarget(view->window);
  }
  carbonhost::SetNextEventTarget(TargetOf(view), next);
}

// A frame's origin is in the parent's coordinates, while boundsOrigin is the local point shown at
// the frame's top-left corner. With boundsOrigin (0, 50) and frame origin (10, 20), the local
// point (5, 60) becomes (15, 30).
HIPoint ToParent(ControlRef view, HIPoint point) {
  return HIPoint{point.x - view->boundsOrigin.x + view->frame.origin.x,
                 point.y - view->boundsOrigin.y + view->frame.origin.y};
}

// Exact inverse of ToParent; the two must change together.
HIPoint FromParent(ControlRef view, HIPoint point) {
  return HIPoint{point.x - view->frame.origin.x + view->boundsOrigin.x,
                 point.y - view->frame.origin.y + view->boundsOrigin.y};
}

// From the view's coordinates to its tree's top (window coordinates).
HIPoint ToTop(ControlRef view, HIPoint point) {
  // The last step applies the top view's own frame too, so the result lies outside that view's
  // local coordinates.
  for (; view != nullptr; view = view->parent) point = ToParent(view, point);
  return point;
}

HIPoint FromTop(ControlRef view, HIPoint point) {
  // ViewPath lists the top view first, so each step goes one level down, undoing ToTop in reverse
  // order.
  for (ControlRef step : wshost::ViewPath(view)) point = FromParent(step, point);
  return point;
}

// The view must not be null. Two views belong to the same tree exactly when this gives the same
// result for both.
ControlRef TopOf(ControlRef view) {
  while (view->parent != nullptr) view = view->parent;
  return view;
}

// The gap between the structure's and the content's top-left corners.
HIPoint ContentOffset(ControlRef view) {
  if (view->window == nullptr) return HIPoint{0, 0};
  return HIPoint{static_cast<CGFloat>(view->window->frame.left), static_cast<CGFloat>(view->window->frame.top)};
}

// Left and top edges belong to the rectangle, right and bottom do not. Neighbours that share an
// edge thus never both claim a point on it, and a rectangle of zero width or height contains
// nothing.
bool Contains(const HIRect& rect, HIPoint point) {
  return point.x >= rect.origin.x && point.y >= rect.origin.y && point.x < rect.origin.x + rect.size.width &&
         point.y < rect.origin.y + rect.size.height;
}

// A view counts as its own ancestor here, which lets HIViewAddSubview reject embedding a view in
// itself with the same test.
bool IsAncestor(ControlRef ancestor, ControlRef view) {
  for (; view != nullptr; view = view->parent) {
    if (view == ancestor) return true;
  }
  return false;
}

void SendEmbeddingEvent(ControlRef parent, std::uint32_t kind, ControlRef child) {
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassControl, kind, 0, 0, &event) != noErr) return;
  SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof parent, &parent);
  constexpr EventParamName kEventParamControlSubControl = 0x63737562;  // "csub"
  SetEventParameter(event, kEventParamControlSubControl, typeControlRef, sizeof child, &child);
  SendEventToEventTarget(event, TargetOf(parent));
  ReleaseEvent(event);
}

// Takes the view out of its parent; the parent's reference goes to the caller.
void Detach(ControlRef view) {
  ControlRef parent = view->parent;
  if (parent == nullptr) return;
  // Must come first: once the parent and window are cleared, the area the view covered in the
  // window can no longer be worked out.
  wshost::InvalidateView(view);
  // The parent's handler hears of the removal while the child is still in the tree.
  SendEmbeddingEvent(parent, kEventControlRemovingSubControl, view);
  std::erase(parent->children, view);
  view->parent = nullptr;
  // Clears the window through the whole subtree. LinkTarget follows, when parent and window are
  // both null, so the view's events then go on to the application.
  wshost::AttachToWindow(view, nullptr);
  LinkTarget(view);
}

// Replaces NaN and infinite numbers with 0 and raises negative sizes to 0. An origin of (NaN, 5)
// with size (-3, 10) becomes origin (0, 5) with size (0, 10).
HIRect NormalisedFrame(const HIRect& frame) {
  HIRect normal = frame;
  normal.size.width = std::max<CGFloat>(0, std::isfinite(frame.size.width) ? frame.size.width : 0);
  normal.size.height = std::max<CGFloat>(0, std::isfinite(frame.size.height) ? frame.size.height : 0);
  if (!std::isfinite(normal.origin.x)) normal.origin.x = 0;
  if (!std::isfinite(normal.origin.y)) normal.origin.y = 0;
  return normal;
}

}  // namespace

// Drops the address even when the last reference goes without DisposeViewTree having run, so
// LiveView refuses the old handle.
OpaqueControlRef::~OpaqueControlRef() { LiveViews().erase(this); }

OpaqueHIObjectRef* wshost::LiveView(ControlRef view) {
  // The set is searched by address before the view is read, so a handle to a freed view is turned
  // down without touching its memory. A view that is still allocated but already disposed fails on
  // the live flag.
  return view != nullptr && LiveViews().count(view) != 0 && view->live ? view : nullptr;
}

// The caller hands over a reference to classID, which is why a failed allocation releases it here.
// The view must enter the set, or LiveView would reject it everywhere.
ControlRef wshost::NewView(CFStringRef classID) {
  auto* view = new (std::nothrow) OpaqueControlRef(classID, true);
  if (view == nullptr) {
    CFRelease(classID);
    return nullptr;
  }
  LiveViews().insert(view);
  return view;
}

// Sets the window for the view and everything beneath it. A view is told only if its window really
// changed, and descendants are told before the view itself.
void wshost::AttachToWindow(ControlRef view, WindowRecord* window) {
  const bool changed = view->window != window;
  view->window = window;
  for (ControlRef child : view->children) AttachToWindow(child, window);
  if (changed) SendControlEvent(view, kEventControlOwningWindowChanged, 0);
}

std::vector<ControlRef> wshost::ViewPath(ControlRef view) {
  std::vector<ControlRef> path;
  for (; view != nullptr; view = view->parent) path.push_back(view);
  std::reverse(path.begin(), path.end());
  return path;
}

HIRect wshost::ViewRectInPort(ControlRef view) {
  // boundsOrigin is the local point at the view's top-left corner, so converting it gives that
  // corner from the top of the tree. If this is (10, 50) and the window's frame has left 0 and top
  // 22, the port position is (10, 28).
  const HIPoint topLeft = ToTop(view, view->boundsOrigin);
  const HIPoint offset = ContentOffset(view);
  return HIRect{{topLeft.x - offset.x, topLeft.y - offset.y}, view->frame.size};
}

void wshost::SendControlEvent(ControlRef view, std::uint32_t kind, ControlPartCode part) {
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassControl, kind, 0, 0, &event) != noErr) return;
  SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof view, &view);
  SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
  SendEventToEventTarget(event, TargetOf(view));
  ReleaseEvent(event);
}

ControlRef wshost::ViewAtPortPoint(WindowRecord& window, HIPoint point) {
  ControlRef root = window.root;
  if (root == nullptr) return nullptr;
  // Adds back the offset that ViewRectInPort subtracts, then enters the root's coordinates, which
  // the hit test expects.
  HIPoint inRoot = FromTop(root, HIPoint{point.x + window.frame.left, point.y + window.frame.top});
  ControlRef hit = nullptr;
  HIViewGetSubviewHit(root, &inRoot, true, &hit);
  // A point over no visible subview goes to the root, even when it lies outside the root's frame,
  // so null means that the window has no root.
  return hit != nullptr ? hit : root;
}

void wshost::DisposeViewTree(ControlRef view) {
  // Disposal runs once per view: a finished one is no longer live, and one in progress is marked
  // as disposing.
  if (view == nullptr || !view->live || view->disposing) return;
  // Event handlers and the parent's release below may drop other references; this one keeps the
  // view's memory valid until the last line.
  CFRetain(view);
  view->disposing = true;  // a second dispose from the handlers below does nothing
  ForgetViewInInput(view);
  SendControlEvent(view, kEventControlDispose, 0);
  // Walks a copy because each disposed child detaches itself and so removes its entry from the
  // real list.
  for (ControlRef child : std::vector<ControlRef>(view->children)) DisposeViewTree(child);
  // Children still here are being disposed of further up the stack.
  while (!view->children.empty()) {
    // Detach erases the child from the list, so the loop shrinks each round, and the release gives
    // up the reference this view held as parent.
    ControlRef child = view->children.back();
    Detach(child);
    CFRelease(child);
  }
  // From here LiveView refuses the handle, so handlers run by the Detach below can no longer act
  // on the view through the public calls.
  view->live = false;
  if (view->parent != nullptr) {
    Detach(view);
    CFRelease(view);  // the parent's reference
  }
  LiveViews().erase(view);
  // Balances the retain above. If someone else still holds a reference the memory stays, but the
  // handle is already invalid.
  CFRelease(view);
}

void DisposeControl(ControlRef control) {
  OpaqueHIObjectRef* view = wshost::LiveView(control);
  if (view == nullptr || (view->parent == nullptr && view->window != nullptr)) return;  // roots go with their window
  CFRetain(control);
  wshost::DisposeViewTree(control);
  CFRelease(control);
}

bool IsValidControlHandle(ControlRef control) { return wshost::LiveView(control) != nullptr; }

// Creates nothing: for a live window it hands out the root the window has and reports
// errRootAlreadyExists, so callers should expect that status along with a usable result.
OSStatus CreateRootControl(WindowRef window, ControlRef* outControl) {
  WindowRecord* record = wshost::LiveWindow(window);
  if (record == nullptr) return errInvalidWindowPtr;
  if (outControl != nullptr) *outControl = record->root;
  return errRootAlreadyExists;
}

OSStatus GetRootControl(WindowRef window, ControlRef* outControl) {
  WindowRecord* record = wshost::LiveWindow(window);
  if (outControl != nullptr) *outControl = record != nullptr ? record->root : nullptr;
  if (record == nullptr) return errInvalidWindowPtr;
  return record->root != nullptr ? OSStatus{noErr} : errNoRootControl;
}

HIViewRef HIViewGetRoot(WindowRef window) {
  WindowRecord* record = wshost::LiveWindow(window);
  return record != nullptr ? record->root : nullptr;
}

// A null window is allowed and gives a free-standing pane whose reference belongs to the caller. A
// window that is given but no longer live is an error.
OSStatus CreateUserPaneControl(WindowRef window, const Rect* bounds, std::uint32_t, ControlRef* outControl) {
  if (outControl == nullptr || bounds == nullptr) return paramErr;
  *outControl = nullptr;
  WindowRecord* record = wshost::LiveWindow(window);
  if (window != nullptr && record == nullptr) return errInvalidWindowPtr;
  HIObjectRef object = nullptr;
  if (OSStatus status = HIObjectCreate(kHIUserPaneClassID, nullptr, &object)) return status;
  auto* pane = static_cast<ControlRef>(object);
  // Installed before embedding, so the handler is already there when the pane is told about its
  // new window.
  wshost::InstallUserPaneHandler(pane);
  if (record != nullptr) {
    // Adding the pane makes the root take its own reference. The creation reference is then
    // released, so the caller gets a pointer it does not own.
    HIViewAddSubview(record->root, pane);
    CFRelease(pane);  // the window's views belong to the window
  }
  // Must follow the embedding, because SetControlBounds needs the pane's window and parent to
  // translate the port coordinates.
  SetControlBounds(pane, bounds);
  *outControl = pane;
  return noErr;
}

OSStatus HIViewAddSubview(HIViewRef parent, HIViewRef child) {
  if (wshost::LiveView(parent) == nullptr || wshost::LiveView(child) == nullptr) return paramErr;
  // A view with a window but no parent is a window's root, and it may not be moved into another
  // view.
  if (child->parent == nullptr && child->window != nullptr) return errCantEmbedRoot;
  // Embedding a view in itself or in one of its descendants would make a cycle, and the loops that
  // climb the parent links would never end.
  if (IsAncestor(child, parent)) return errCantEmbedIntoSelf;
  if (child->parent == parent) return noErr;
  if (child->parent != nullptr) {
    // Detach does not release, so the old parent's reference simply passes to the new parent. Only
    // a view without a parent needs a fresh retain.
    Detach(child);
  } else {
    CFRetain(child);  // the parent's reference
  }
  // The end of the list is the front: HIViewGetSubviewHit searches from there. Adding a view again
  // to the same parent returns earlier and does not bring it forward.
  parent->children.push_back(child);
  child->parent = parent;
  // Linked before the window is set, so events sent by AttachToWindow already travel on to the new
  // parent.
  LinkTarget(child);
  wshost::AttachToWindow(child, parent->window);
  SendEmbeddingEvent(parent, kEventControlAddedSubControl, child);
  wshost::InvalidateView(child);
  return noErr;
}

OSStatus HIViewRemoveFromSuperview(HIViewRef view) {
  if (wshost::LiveView(view) == nullptr) return paramErr;
  if (view->parent == nullptr) return noErr;
  Detach(view);
  // Gives up the parent's reference. If it was the last one the view is destroyed, so callers who
  // want to keep the view must retain it first.
  CFRelease(view);
  return noErr;
}

OSStatus EmbedControl(ControlRef control, ControlRef container) { return HIViewAddSubview(container, control); }

HIViewRef HIViewGetSuperview(HIViewRef view) { return wshost::LiveView(view) != nullptr ? view->parent : nullptr; }

WindowRef HIViewGetWindow(HIViewRef view) { return wshost::LiveView(view) != nullptr ? view->window : nullptr; }

WindowRef GetControlOwner(ControlRef control) { return HIViewGetWindow(control); }

OSStatus CountSubControls(ControlRef control, std::uint16_t* outCount) {
  if (outCount == nullptr) return paramErr;
  *outCount = 0;
  if (wshost::LiveView(control) == nullptr) return controlHandleInvalidErr;
  *outCount = static_cast<std::uint16_t>(std::min<size_t>(control->children.size(), 0xFFFF));
  return noErr;
}

// Indexes start at 1: index 1 gives children[0], the rearmost view, and 0 or anything past the
// count is a paramErr.
OSStatus GetIndexedSubControl(ControlRef control, std::uint16_t index, ControlRef* outSubControl) {
  if (outSubControl == nullptr) return paramErr;
  *outSubControl = nullptr;
  if (wshost::LiveView(control) == nullptr) return controlHandleInvalidErr;
  if (index < 1 || index > control->children.size()) return paramErr;
  *outSubControl = control->children[index - 1];
  return noErr;
}

OSStatus HIViewGetFrame(HIViewRef view, HIRect* outFrame) {
  if (outFrame == nullptr) return paramErr;
  if (wshost::LiveView(view) == nullptr) return controlHandleInvalidErr;
  *outFrame = view->frame;
  return noErr;
}

OSStatus HIViewSetFrame(HIViewRef view, const HIRect* frame) {
  if (frame == nullptr) return paramErr;
  if (wshost::LiveView(view) == nullptr) return controlHandleInvalidErr;
  // Comparing the cleaned-up frame also means a NaN never reaches the test below, where it would
  // look different each time.
  const HIRect normal = NormalisedFrame(*frame);
  if (view->frame.origin.x == normal.origin.x && view->frame.origin.y == normal.origin.y &&
      view->frame.size.width == normal.size.width && view->frame.size.height == normal.size.height) {
    return noErr;
  }
  // Invalidated twice, once for the area being left and once for the area being taken.
  wshost::InvalidateView(view);
  view->frame = normal;
  wshost::InvalidateView(view);
  wshost::SendControlEvent(view, kEventControlBoundsChanged, 0);
  return noErr;
}

OSStatus HIViewGetBounds(HIViewRef view, HIRect* outBounds) {
  if (outBounds == nullptr) return paramErr;
  if (wshost::LiveView(view) == nullptr) return controlHandleInvalidErr;
  *outBounds = HIRect{view->boundsOrigin, view->frame.size};
  return noErr;
}

// Scrolls the content without moving the frame. With y at 50, the local point 50 appears at the
// view's top edge, and subviews shift up by 50.
OSStatus HIViewSetBoundsOrigin(HIViewRef view, float x, float y) {
  if (wshost::LiveView(view) == nullptr) return controlHandleInvalidErr;
  if (!std::isfinite(x) || !std::isfinite(y)) return paramErr;
  view->boundsOrigin = HIPoint{x, y};
  wshost::InvalidateView(view);
  return noErr;
}

OSStatus HIViewConvertPoint(HIPoint* point, HIViewRef source, HIViewRef destination) {
  if (point == nullptr) return paramErr;
  if ((source != nullptr && wshost::LiveView(source) == nullptr) ||
      (destination != nullptr && wshost::LiveView(destination) == nullptr)) {
    return controlHandleInvalidErr;
  }
  // Views in different trees have no common coordinates to go through, so the conversion is
  // refused.
  if (source != nullptr && destination != nullptr && TopOf(source) != TopOf(destination)) return paramErr;
  // Every conversion passes through the top of the tree, and a null source or destination means
  // those top coordinates themselves.
  HIPoint top = source != nullptr ? ToTop(source, *point) : *point;
  *point = destination != nullptr ? FromTop(destination, top) : top;
  return noErr;
}

OSStatus HIViewConvertRect(HIRect* rect, HIViewRef source, HIViewRef destination) {
  if (rect == nullptr) return paramErr;
  // Conversion only shifts and never scales, so moving the origin is enough and the size stays as
  // it is.
  return HIViewConvertPoint(&rect->origin, source, destination);
}

// The point is in the view's own coordinates, the same space as its children's frames. No hit is
// not an error: the status is noErr and the result null.
OSStatus HIViewGetSubviewHit(HIViewRef view, const HIPoint* point, bool deep, HIViewRef* outHitView) {
  if (point == nullptr || outHitView == nullptr) return paramErr;
  *outHitView = nullptr;
  if (wshost::LiveView(view) == nullptr) return controlHandleInvalidErr;
  for (auto it = view->children.rbegin(); it != view->children.rend(); ++it) {
    ControlRef child = *it;
    // Hidden children are skipped with all they contain. The first match from the front ends the
    // search, so views behind it are not tried, even if nothing deeper is hit.
    if (!child->visible || !Contains(child->frame, *point)) continue;
    *outHitView = child;
    if (deep) {
      const HIPoint inChild = FromParent(child, *point);
      HIViewRef deeper = nullptr;
      // On a miss further down, the child itself remains the answer.
      HIViewGetSubviewHit(child, &inChild, true, &deeper);
      if (deeper != nullptr) *outHitView = deeper;
    }
    return noErr;
  }
  return noErr;
}

// Returns outBounds itself, zeroed if the view is dead; null comes back only for a null outBounds.
Rect* GetControlBounds(ControlRef control, Rect* outBounds) {
  if (outBounds == nullptr) return nullptr;
  *outBounds = Rect{};
  if (wshost::LiveView(control) == nullptr) return outBounds;
  const HIRect rect = wshost::ViewRectInPort(control);
  // Clamping keeps far-off edges within 16 bits, so 40000 becomes 32767. Each edge is rounded
  // separately: left 0.4 and width 10.3 give edges 0 and 11, one unit wider than rounding the
  // width would.
  const auto round16 = [](double v) { return static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L)); };
  *outBounds = Rect{round16(rect.origin.y), round16(rect.origin.x), round16(rect.origin.y + rect.size.height),
                    round16(rect.origin.x + rect.size.width)};
  return outBounds;
}

// Reverses GetControlBounds: port coordinates are shifted to the top of the tree and then taken
// down into the parent's space, where frames are kept.
void SetControlBounds(ControlRef control, const Rect* bounds) {
  if (bounds == nullptr || wshost::LiveView(control) == nullptr) return;
  if (control->parent == nullptr && control->window != nullptr) return;  // a root follows its window
  const HIPoint offset = ContentOffset(control);
  HIPoint origin{bounds->left + offset.x, bounds->top + offset.y};
  if (control->parent != nullptr) origin = FromTop(control->parent, origin);
  const HIRect frame{origin, {static_cast<CGFloat>(bounds->right - bounds->left),
                              static_cast<CGFloat>(bounds->bottom - bounds->top)}};
  const HIPoint before = control->frame.origin;
  HIViewSetFrame(control, &frame);
  // Without compositing, embedded views keep their place in the window
  // when their container is moved this way.
  if (control->window != nullptr && (control->window->attributes & kWindowCompositingAttribute) == 0) {
    // Measured from the stored frame, since HIViewSetFrame may have adjusted the one requested.
    const HIPoint moved{control->frame.origin.x - before.x, control->frame.origin.y - before.y};
    // Child frames are relative to the container, so the shift is taken off again. If the
    // container moves by (10, 5), a child at (30, 30) is set to (20, 25) and stays put in the
    // window. Deeper views follow their own parent and need no change.
    for (ControlRef child : control->children) {
      child->frame.origin.x -= moved.x;
      child->frame.origin.y -= moved.y;
    }
  }
}

OSStatus GetBestControlRect(ControlRef control, Rect* outRect, std::int16_t* outBaselineOffset) {
  if (outRect == nullptr) return paramErr;
  if (outBaselineOffset != nullptr) *outBaselineOffset = 0;
  if (wshost::LiveView(control) == nullptr) return controlHandleInvalidErr;
  // The current bounds serve as the default answer. They are also sent in the event, and are
  // replaced only if the handler returns noErr.
  GetControlBounds(control, outRect);
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassControl, kEventControlGetOptimalBounds, 0, 0, &event) != noErr) return noErr;
  SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof control, &control);
  SetEventParameter(event, kEventParamControlOptimalBounds, typeQDRectangle, sizeof *outRect, outRect);
  if (SendEventToEventTarget(event, TargetOf(control)) == noErr) {
    GetEventParameter(event, kEventParamControlOptimalBounds, typeQDRectangle, nullptr, sizeof *outRect, nullptr,
                      outRect);
  }
  ReleaseEvent(event);
  return noErr;
}
