// The window list: creation and closing, references, layers and order,
// visibility and activation.
#include <algorithm>
#include <new>
#include <unordered_set>

#include "QDHost.h"
#include "window_system_internal.h"

namespace {

// The same limit SetContentBounds applies later, so a window can't be created larger than it could
// be resized to.
constexpr int kLargestSide = 16384;

// The state shared by the whole window system. MakeWindow adds a window to both windows and live,
// and CloseWindow takes it out of both, so the two hold the same records.
struct WindowList {
  std::vector<WindowRecord*> windows;  // live, in creation order
  // Lets LiveWindow check a reference by its address alone, without reading what it points to.
  std::unordered_set<const OpaqueWindowPtr*> live;
  // Closed windows keep their (small) records, so that a stale reference
  // is never taken for a newer window and code still running on a window
  // closed under it reads a dead record.
  std::vector<WindowRecord*> closed;
  // Null when no window is active. ActivateWindow changes it together with the active flags of the
  // records.
  WindowRecord* active = nullptr;
  // Only ever grows. A higher number is nearer the front within a layer, so taking the next one
  // puts a window on top of its layer.
  std::uint64_t nextOrder = 1;
};

WindowList& List() {
  // Allocated once and never destroyed, so calls made while the program's static objects are being
  // torn down still find the list.
  static auto* list = new WindowList;
  return *list;
}

bool IsKnownClass(WindowClass windowClass) {
  switch (windowClass) {
    case kAlertWindowClass: case kMovableAlertWindowClass: case kModalWindowClass: case kMovableModalWindowClass:
    case kFloatingWindowClass: case kDocumentWindowClass: case kUtilityWindowClass: case kHelpWindowClass:
    case kSheetWindowClass: case kToolbarWindowClass: case kPlainWindowClass: case kOverlayWindowClass:
    case kSheetAlertWindowClass: case kAltPlainWindowClass: case kDrawerWindowClass:
      return true;
    default:
      return false;
  }
}

// A higher layer is always in front of a lower one, whatever the windows' order numbers.
// Documents, sheets, drawers, plain windows and toolbarless classes that aren't listed share layer
// 1.
int LayerOf(WindowClass windowClass) {
  switch (windowClass) {
    case kHelpWindowClass: case kOverlayWindowClass: return 5;
    case kUtilityWindowClass: return 4;
    case kAlertWindowClass: case kMovableAlertWindowClass: case kModalWindowClass: case kMovableModalWindowClass:
    case kSheetAlertWindowClass:
      return 3;
    case kFloatingWindowClass: case kToolbarWindowClass: return 2;
    default: return 1;
  }
}

// Layers 2, 4 and 5 float. Layer 3, the alerts and modal windows, lies between them but doesn't,
// so those windows can become active.
bool IsFloating(const WindowRecord& window) { return LayerOf(window.windowClass) == 2 || LayerOf(window.windowClass) >= 4; }

bool Activates(const WindowRecord& window) {
  return !IsFloating(window) && (window.attributes & kWindowNoActivatesAttribute) == 0;
}

// The layer decides first, so a document just brought forward still lies behind an alert. Order
// numbers are handed out once each, which leaves no ties within a layer.
bool InFrontOf(const WindowRecord* a, const WindowRecord* b) {
  const int layerA = LayerOf(a->windowClass), layerB = LayerOf(b->windowClass);
  return layerA != layerB ? layerA > layerB : a->order > b->order;
}

// Does nothing for a hidden window, so it has to be called while the visible flag is still, or
// already, set.
void DamageStructure(const WindowRecord& window) {
  if (window.visible) wshost::DamageGlobal(window.Structure());
}

// The frontmost visible window that can be active, other than `except`.
WindowRecord* NextToActivate(const WindowRecord* except) {
  for (WindowRecord* window : wshost::WindowsFrontToBack()) {
    if (window != except && window->visible && Activates(*window)) return window;
  }
  return nullptr;
}

// The standard handler and the root view of a new window.
void CompleteWindow(WindowRecord& window) {
  window.root = wshost::NewView(CFStringCreateCopy(kHIViewClassID));
  // A window whose root couldn't be made goes on without one; ResizeBackingStore and CloseWindow
  // test for that.
  if (window.root != nullptr) {
    window.root->window = &window;
    window.root->frame = HIRect{{static_cast<CGFloat>(window.frame.left), static_cast<CGFloat>(window.frame.top)},
                                {static_cast<CGFloat>(window.ContentWidth()), static_cast<CGFloat>(window.ContentHeight())}};
    // Links the root view's event target on to the window's.
    carbonhost::SetNextEventTarget(GetControlEventTarget(window.root), GetWindowEventTarget(&window));
  }
}

// Builds a window in a fixed order: record, port, listing, pixel store, frame, root view and
// standard handler. Bad arguments are refused before anything is allocated; later failures are
// undone through DisposeWindow.
OSStatus MakeWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* bounds,
                    const WindowDefSpec* definition, WindowRef* outWindow) {
  if (outWindow == nullptr || bounds == nullptr) return paramErr;
  *outWindow = nullptr;
  if (!IsKnownClass(windowClass)) return errUnrecognizedWindowClass;
  const int width = bounds->right - bounds->left, height = bounds->bottom - bounds->top;
  if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) return paramErr;
  auto* window = new (std::nothrow) WindowRecord;
  if (window == nullptr) return memFullErr;
  window->windowClass = windowClass;
  window->attributes = attributes;
  window->definition = definition;
  window->content = *bounds;
  window->port = CreateNewPort();
  qdhost::SetPortFlusher(&wshost::FlushWindowPort);  // window ports show their drawing from now on
  window->order = List().nextOrder++;
  // Listed before the steps that can fail, because DisposeWindow acts only on live windows and
  // couldn't clean up otherwise.
  List().live.insert(window);
  List().windows.push_back(window);
  wshost::PlacePort(*window);
  // A custom definition measures its frame around the port's bounds.
  bool made = window->port != nullptr && wshost::ResizeBackingStore(*window);
  if (made) {
    // The frame is known only now, so the store is made a second time with room for it.
    window->frame = wshost::FrameWidthsOf(*window);
    made = wshost::ResizeBackingStore(*window);
  }
  if (!made) {
    DisposeWindow(window);
    return memFullErr;
  }
  // Comes after the final frame, as the root view's position is copied from the frame widths.
  CompleteWindow(*window);
  wshost::InstallStandardWindowHandler(*window);
  *outWindow = window;
  return noErr;
}

// Takes a window apart once its last reference is gone. Hiding, the view tree and the closed event
// come first, while the window is still live and can be looked up; then it leaves the list and
// loses its port and properties. The record itself is kept.
void CloseWindow(WindowRecord* window) {
  if (window->sheetParent != nullptr) HideSheetWindow(window);
  // HideWindow ignores windows that aren't live, so it must run before the erase below. It also
  // passes activation on to another window.
  HideWindow(window);
  if (window->root != nullptr) {
    ControlRef root = window->root;
    wshost::DisposeViewTree(root);
    // Cleared before the release, so the record never points to a root that has been freed.
    window->root = nullptr;
    CFRelease(root);
  }
  // Handlers can still use the window reference here, but its views are already gone.
  wshost::SendWindowEvent(*window, kEventWindowClosed);
  wshost::ForgetWindowInInput(window);
  WindowList& list = List();
  // Keeps ActiveWindow from returning a closed record if the window is still the active one after
  // hiding and its events.
  if (list.active == window) list.active = nullptr;
  // From here on LiveWindow returns null for this reference, and calls that go through it treat
  // the window as invalid.
  list.live.erase(window);
  std::erase(list.windows, window);
  window->live = false;
  carbonhost::DisposeObjectEventTarget(window);
  DisposePort(window->port);
  window->port = nullptr;
  window->pixels = {};
  window->properties.clear();
  if (window->title != nullptr) CFRelease(window->title);
  window->title = nullptr;
  list.closed.push_back(window);
}

}  // namespace

// Turns a reference from outside into a record, or null if it isn't a window now open. It compares
// addresses only, so a stale reference is rejected without being read. Code that has sent an event
// calls it again, since a handler may have closed the window.
WindowRecord* wshost::LiveWindow(WindowRef window) {
  if (window == nullptr || List().live.count(window) == 0) return nullptr;
  return static_cast<WindowRecord*>(window);
}

// Returns a sorted copy, so windows may be opened, closed or reordered while a caller walks
// through it.
std::vector<WindowRecord*> wshost::WindowsFrontToBack() {
  std::vector<WindowRecord*> ordered = List().windows;
  std::sort(ordered.begin(), ordered.end(), InFrontOf);
  return ordered;
}

WindowRecord* wshost::ActiveWindow() { return List().active; }

// Moves activation from one window to another; null leaves none active. Each window gets its flag,
// frame and damage updated before its event, and the old one is told first.
void wshost::ActivateWindow(WindowRecord* window) {
  WindowList& list = List();
  WindowRecord* previous = list.active;
  if (previous == window) return;
  list.active = window;
  if (previous != nullptr) {
    previous->active = false;
    previous->frameNeedsDrawing = true;
    DamageStructure(*previous);
    ScheduleUpdate();
    SendWindowEvent(*previous, kEventWindowDeactivated);
  }
  // The handler of the deactivated event may have closed the window about to be activated.
  if (window != nullptr && LiveWindow(window) != nullptr) {
    window->active = true;
    window->frameNeedsDrawing = true;
    DamageStructure(*window);
    ScheduleUpdate();
    SendWindowEvent(*window, kEventWindowActivated);
  }
}

// Sends a window event with the window as its only parameter and returns the handlers' status.
// TrackCloseBox needs that status: eventNotHandledErr means that nobody dealt with the close.
OSStatus wshost::SendWindowEvent(WindowRecord& window, std::uint32_t kind) {
  EventRef event = nullptr;
  if (OSStatus status = CreateEvent(nullptr, kEventClassWindow, kind, 0, 0, &event)) return status;
  WindowRef ref = &window;
  SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof ref, &ref);
  const OSStatus status = SendEventToEventTarget(event, GetWindowEventTarget(ref));
  ReleaseEvent(event);
  return status;
}

OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds,
                         WindowRef* outWindow) {
  return MakeWindow(windowClass, attributes, contentBounds, nullptr, outWindow);
}

OSStatus CreateCustomWindow(const WindowDefSpec* def, WindowClass windowClass, WindowAttributes attributes,
                            const Rect* contentBounds, WindowRef* outWindow) {
  // The record keeps this pointer, not a copy, so the definition must outlive the window.
  if (def == nullptr || def->defType != kWindowDefProcPtr || def->defProc == nullptr) return paramErr;
  return MakeWindow(windowClass, attributes, contentBounds, def, outWindow);
}

// Gives up one reference; the window closes only if that was the last.
void DisposeWindow(WindowRef window) { ReleaseWindow(window); }

OSStatus RetainWindow(WindowRef window) {
  WindowRecord* record = wshost::LiveWindow(window);
  if (record == nullptr) return errInvalidWindowPtr;
  ++record->references;
  return noErr;
}

OSStatus ReleaseWindow(WindowRef window) {
  WindowRecord* record = wshost::LiveWindow(window);
  if (record == nullptr) return errInvalidWindowPtr;
  if (--record->references == 0) CloseWindow(record);
  return noErr;
}

std::uint32_t GetWindowRetainCount(WindowRef window) {
  WindowRecord* record = wshost::LiveWindow(window);
  return record != nullptr ? static_cast<std::uint32_t>(record->references) : 0;
}

bool IsValidWindowPtr(WindowRef window) { return wshost::LiveWindow(window) != nullptr; }

OSStatus GetWindowClass(WindowRef window, WindowClass* outClass) {
  WindowRecord* record = wshost::LiveWindow(window);
  if (outClass == nullptr) return paramErr;
  if (record == nullptr) return errInvalidWindowPtr;
  *outClass = record->windowClass;
  return noErr;
}

OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes) {
  WindowRecord* record = wshost::LiveWindow(window);
  if (outAttributes == nullptr) return paramErr;
  if (record == nullptr) return errInvalidWindowPtr;
  *outAttributes = record->attributes;
  return noErr;
}

OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setThese, WindowAttributes clearThese) {
  WindowRecord* record = wshost::LiveWindow(window);
  if (record == nullptr) return errInvalidWindowPtr;
  // Clearing comes second, so a bit in both masks ends up off.
  record->attributes = (record->attributes | setThese) & ~clearThese;
  record->frameNeedsDrawing = true;
  DamageStructure(*record);
  wshost::ScheduleUpdate();
  return noErr;
}

void ShowWindow(WindowRef window) {
  WindowRecord* record = wshost::LiveWindow(window);
  if (record == nullptr || record->visible) return;
  record->visible = true;
  DamageStructure(*record);
  wshost::ScheduleUpdate();
  wshost::SendWindowEvent(*record, kEventWindowShown);
  // Activates the window only if it is now the frontmost one that can be active; one shown behind
  // another leaves activation alone. The live check comes first because the shown handler may have
  // closed it.
  if (wshost::LiveWindow(window) != nullptr && NextToActivate(nullptr) == record) wshost::ActivateWindow(record);
}

void HideWindow(WindowRef window) {
  WindowRecord* record = wshost::LiveWindow(window);
  if (record == nullptr || !record->visible) return;
  // Before the flag is cleared, since DamageStructure skips hidden windows and the area would not
  // be repainted.
  DamageStructure(*record);
  record->visible = false;
  wshost::ScheduleUpdate();
  // With no other visible window to take over, this passes null and nothing is active.
  if (record->active) wshost::ActivateWindow(NextToActivate(record));
  wshost::SendWindowEvent(*record, kEventWindowHidden);
}

bool IsWindowVisible(WindowRef window) {
  WindowRecord* record = wshost::LiveWindow(window);
  return record != nullptr && record->visible;
}

// Moves the window to the top of its own layer only, and doesn't change which window is active.
void BringToFront(WindowRef window) {
  WindowRecord* record = wshost::LiveWindow(window);
  if (record == nullptr) return;
  record->order = List().nextOrder++;
  DamageStructure(*record);
  wshost::ScheduleUpdate();
}

void SelectWindow(WindowRef window) {
  WindowRecord* record = wshost::LiveWindow(window);
  if (record == nullptr) return;
  BringToFront(window);
  // A hidden or floating window, or one that must not activate, is only reordered.
  if (record->visible && Activates(*record)) wshost::ActivateWindow(record);
}

void SendBehind(WindowRef window, WindowRef behindWindow) {
  WindowRecord* record = wshost::LiveWindow(window);
  if (record == nullptr) return;
  std::vector<WindowRecord*> ordered = wshost::WindowsFrontToBack();
  std::erase(ordered, record);
  // The window is already out of the list, so a null or closed reference, or the window itself,
  // isn't found and the place is the end: behind everything.
  auto place = std::find(ordered.begin(), ordered.end(), wshost::LiveWindow(behindWindow));
  if (place != ordered.end()) ++place;
  ordered.insert(place, record);
  // Renumbers from back to front so the new sequence holds. For A, B, C front to back with the
  // next number 10, C gets 10, B 11 and A 12. The layers still come first when windows are sorted.
  for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) (*it)->order = List().nextOrder++;
  DamageStructure(*record);
  wshost::ScheduleUpdate();
  // If the window is still the frontmost that can be active, ActivateWindow sees no change and
  // returns.
  if (record->active) wshost::ActivateWindow(NextToActivate(nullptr));
}

WindowRef FrontWindow() {
  for (WindowRecord* window : wshost::WindowsFrontToBack()) {
    if (window->visible) return window;
  }
  return nullptr;
}

// Unlike NextToActivate, this also returns windows with kWindowNoActivatesAttribute.
WindowRef FrontNonFloatingWindow() {
  for (WindowRecord* window : wshost::WindowsFrontToBack()) {
    if (window->visible && !IsFloating(*window)) return window;
  }
  return nullptr;
}

WindowRef ActiveNonFloatingWindow() { return List().active; }

bool IsWindowActive(WindowRef window) {
  WindowRecord* record = wshost::LiveWindow(window);
  return record != nullptr && record->active;
}

// Searches from front to back, starting just behind the given window, or at the very front for
// null. A reference that is no longer live ends the search with null and doesn't start it over, so
// a loop over the windows stops there.
WindowRef GetNextWindowOfClass(WindowRef window, WindowClass windowClass, bool mustBeVisible) {
  const std::vector<WindowRecord*> ordered = wshost::WindowsFrontToBack();
  auto it = ordered.begin();
  if (window != nullptr) {
    it = std::find(ordered.begin(), ordered.end(), wshost::LiveWindow(window));
    if (it == ordered.end()) return nullptr;
    ++it;
  }
  for (; it != ordered.end(); ++it) {
    if ((windowClass == kAllWindowClasses || (*it)->windowClass == windowClass) && (!mustBeVisible || (*it)->visible)) {
      return *it;
    }
  }
  return nullptr;
}

WindowRef GetFrontWindowOfClass(WindowClass windowClass, bool mustBeVisible) {
  return GetNextWindowOfClass(nullptr, windowClass, mustBeVisible);
}

WindowRef FindWindowAt(Point globalPoint) {
  for (WindowRecord* window : wshost::WindowsFrontToBack()) {
    // A collapsed window takes no hits, so the point goes to whatever lies behind it.
    if (!window->visible || window->collapsed) continue;
    const Rect structure = window->Structure();
    // The right and bottom edges are excluded, so two windows side by side never both claim a
    // point. The frame counts as part of the window.
    if (globalPoint.h >= structure.left && globalPoint.h < structure.right && globalPoint.v >= structure.top &&
        globalPoint.v < structure.bottom) {
      return window;
    }
  }
  return nullptr;
}
