// Input to windows and views: addressing input events, the views under the
// mouse, and each window's standard handling of clicks.
#include <algorithm>

#include "Controls.h"
#include "HostInput.h"
#include "window_system_internal.h"

namespace {

struct InputState {
  WindowRecord* captured = nullptr;  // took the press while a button is held
  std::vector<ControlRef> hovered;   // the views under the mouse, outermost first
};

InputState& State() {
  static auto* state = new InputState;
  return *state;
}

template <typename T>
T Read(EventRef event, EventParamName name, EventParamType type, T fallback = T{}) {
  T value = fallback;
  GetEventParameter(event, name, type, nullptr, sizeof value, nullptr, &value);
  return value;
}

Point GlobalPoint(HIPoint location) {
  return Point{static_cast<int16_t>(location.y), static_cast<int16_t>(location.x)};
}

bool InMenuBar(HIPoint location) {
  const Rect screen = wshost::ScreenBounds();
  return wshost::MenuBarShown() && location.y >= screen.top && location.y < screen.top + wshost::kMenuBarHeight;
}

// The view's point of a global point.
HIPoint InView(ControlRef view, HIPoint global) {
  const Rect structure = view->window->Structure();
  HIPoint point{global.x - structure.left, global.y - structure.top};
  HIViewConvertPoint(&point, nullptr, view);
  return point;
}

void SendTrackingNotice(ControlRef view, std::uint32_t kind, HIPoint global) {
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassTrackingArea, kind, 0, 0, &event) != noErr) return;
  const HIPoint point = InView(view, global);
  SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof view, &view);
  SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof point, &point);
  SendEventToEventTarget(event, GetControlEventTarget(view));
  ReleaseEvent(event);
}

// Tells the views the mouse left that it left them (innermost first) and
// the ones it came into that it entered (outermost first).
void FollowHover(WindowRecord* window, HIPoint global) {
  std::vector<ControlRef> now;
  if (window != nullptr && window->root != nullptr) {
    const HIPoint port{global.x - window->content.left, global.y - window->content.top};
    if (port.x >= 0 && port.y >= 0 && port.x < window->ContentWidth() && port.y < window->ContentHeight()) {
      now = wshost::ViewPath(wshost::ViewAtPortPoint(*window, port));
    }
  }
  std::vector<ControlRef> before = State().hovered;
  State().hovered = now;
  for (auto it = before.rbegin(); it != before.rend(); ++it) {
    if (std::find(now.begin(), now.end(), *it) == now.end() && wshost::LiveView(*it) != nullptr) {
      SendTrackingNotice(*it, kEventTrackingAreaExited, global);
    }
  }
  for (ControlRef view : now) {
    if (std::find(before.begin(), before.end(), view) == before.end() && wshost::LiveView(view) != nullptr) {
      SendTrackingNotice(view, kEventTrackingAreaEntered, global);
    }
  }
}

// The window a mouse event is for.
WindowRecord* MouseWindow(EventRef event, HIPoint location) {
  InputState& state = State();
  const std::uint32_t kind = GetEventKind(event);
  if ((kind == kEventMouseDragged || kind == kEventMouseUp) && wshost::LiveWindow(state.captured) != nullptr) {
    WindowRecord* captured = state.captured;
    if (kind == kEventMouseUp) state.captured = nullptr;
    return captured;
  }
  WindowRecord* window = InMenuBar(location) ? nullptr : wshost::LiveWindow(FindWindowAt(GlobalPoint(location)));
  if (kind == kEventMouseDown) state.captured = window;
  if (kind == kEventMouseMoved) FollowHover(window, location);
  return window;
}

// A click on a window under a sheet brings the window forward with its
// sheet active, unless a modal loop keeps input from the sheet as well.
void BringSheetForward(EventRef event, WindowRecord& parent) {
  if (GetEventKind(event) != kEventMouseDown) return;
  WindowRecord* sheet = wshost::ShownSheet(parent);
  if (sheet == nullptr || !wshost::TakesInput(*sheet)) return;
  BringToFront(&parent);
  SelectWindow(sheet);
}

// The menu the key press chooses by its command key (menu id and item),
// 0 for none.
std::int32_t MenuKeyOf(EventRef event, MenuRef* menu = nullptr) {
  if (GetEventClass(event) != kEventClassKeyboard || GetEventKind(event) != kEventRawKeyDown) return 0;
  const auto code = Read<std::uint32_t>(event, kEventParamKeyCode, typeUInt32);
  const auto character = Read<char>(event, kEventParamKeyMacCharCodes, typeChar);
  const auto modifiers = Read<std::uint32_t>(event, kEventParamKeyModifiers, typeUInt32);
  return MenuKeyEvent(static_cast<std::uint16_t>(code), static_cast<std::uint8_t>(character), modifiers, menu);
}

// The application's handling of input no window took: a press on the menu
// bar pulls down a menu; a command key chooses its item.
OSStatus MenuInputHandler(EventHandlerCallRef, EventRef event, void*) {
  if (GetEventClass(event) == kEventClassMouse) {
    const HIPoint location = Read<HIPoint>(event, kEventParamMouseLocation, typeHIPoint);
    if (!InMenuBar(location)) return eventNotHandledErr;
    wshost::TrackMenuBar(GlobalPoint(location));
    return noErr;
  }
  MenuRef menu = nullptr;
  const std::int32_t chosen = MenuKeyOf(event, &menu);
  if (chosen == 0) return eventNotHandledErr;
  carbonhost::SendMenuCommand(menu, static_cast<MenuItemIndex>(chosen & 0xFFFF));
  return noErr;
}

// Menu commands go to the window that takes the keys (a modal one first):
// its handlers, then the application's, see them.
EventTargetRef UserFocusTarget() {
  WindowRecord* window = wshost::ModalWindow() != nullptr ? wshost::ModalWindow() : wshost::ActiveWindow();
  return window != nullptr ? GetWindowEventTarget(window) : nullptr;
}

void RouteInput(EventRef event) {
  WindowRecord* window = nullptr;
  if (MenuKeyOf(event) != 0) {  // the menus take their command keys before any window
    PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
    return;
  }
  if (GetEventClass(event) == kEventClassMouse) {
    const HIPoint location = Read<HIPoint>(event, kEventParamMouseLocation, typeHIPoint);
    wshost::NoteMouseLocation(location);
    window = MouseWindow(event, location);
    if (window != nullptr && !wshost::TakesInput(*window)) {  // a modal loop or a sheet keeps it from the window
      BringSheetForward(event, *window);
      return;
    }
  } else {
    window = wshost::ModalWindow() != nullptr ? wshost::ModalWindow() : wshost::ActiveWindow();
  }
  if (window != nullptr) {
    WindowRef ref = window;
    EventTargetRef target = GetWindowEventTarget(ref);
    SetEventParameter(event, kEventParamWindowRef, typeWindowRef, sizeof ref, &ref);
    SetEventParameter(event, kEventParamPostTarget, typeEventTargetRef, sizeof target, &target);
  }
  PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
}

// Copies a parameter of the mouse event into a control event, when it has it.
void CopyParameter(EventRef from, EventRef to, EventParamName name, EventParamType type) {
  std::uint8_t bytes[16];
  unsigned long size = 0;
  if (GetEventParameter(from, name, type, nullptr, sizeof bytes, &size, bytes) == noErr && size <= sizeof bytes) {
    SetEventParameter(to, name, type, size, bytes);
  }
}

// A control event for a click on the view: the point in view coordinates,
// the mouse event's modifiers, click count and button, stamped with the
// mouse event's time.
EventRef ClickEvent(std::uint32_t kind, ControlRef view, EventRef mouse, HIPoint point, ControlPartCode part) {
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassControl, kind, GetEventTime(mouse), 0, &event) != noErr) return nullptr;
  SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof view, &view);
  SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof point, &point);
  SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
  CopyParameter(mouse, event, kEventParamKeyModifiers, typeUInt32);
  CopyParameter(mouse, event, kEventParamClickCount, typeUInt32);
  CopyParameter(mouse, event, kEventParamMouseButton, typeMouseButton);
  return event;
}

// Sends the event to the view; its status, and the part it leaves in it.
OSStatus SendClickEvent(EventRef event, ControlRef view, ControlPartCode* part) {
  if (event == nullptr) return eventNotHandledErr;
  const OSStatus status = SendEventToEventTarget(event, GetControlEventTarget(view));
  if (part != nullptr && status == noErr) *part = Read<ControlPartCode>(event, kEventParamControlPart, typeControlPartCode, *part);
  ReleaseEvent(event);
  return status;
}

// Waits for the release; the part when it lands inside the view, else 0.
ControlPartCode WaitForRelease(ControlRef view, ControlPartCode part) {
  Point point{};
  MouseTrackingResult result = kMouseTrackingMouseDown;
  while (result != kMouseTrackingMouseUp && result != kMouseTrackingUserCancelled) {
    if (TrackMouseLocationWithOptions(nullptr, 0, kEventDurationForever, &point, nullptr, &result) != noErr) return 0;
  }
  if (result != kMouseTrackingMouseUp || wshost::LiveView(view) == nullptr || view->window == nullptr) return 0;
  const HIPoint inView = InView(view, HIPoint{static_cast<CGFloat>(point.h), static_cast<CGFloat>(point.v)});
  const HIRect bounds{view->boundsOrigin, view->frame.size};
  const bool inside = inView.x >= bounds.origin.x && inView.y >= bounds.origin.y &&
                      inView.x < bounds.origin.x + bounds.size.width && inView.y < bounds.origin.y + bounds.size.height;
  return inside ? part : 0;
}

void SendCommand(ControlRef view) {
  if (view->command == 0) return;
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, 0, &event) != noErr) return;
  HICommandExtended command{};
  command.commandID = view->command;
  command.source.control = view;
  SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
  SendEventToEventTarget(event, GetControlEventTarget(view));
  ReleaseEvent(event);
}

// A press on a view: click, else hit test, track (or wait for the
// release) and hit, and the view's command.
void ClickView(ControlRef view, EventRef mouse, HIPoint global) {
  const HIPoint point = InView(view, global);
  if (SendClickEvent(ClickEvent(kEventControlClick, view, mouse, point, 0), view, nullptr) != eventNotHandledErr) return;
  ControlPartCode part = 0;
  SendClickEvent(ClickEvent(kEventControlHitTest, view, mouse, point, 0), view, &part);
  if (part <= 0 || wshost::LiveView(view) == nullptr) return;
  HiliteControl(view, part);
  if (SendClickEvent(ClickEvent(kEventControlTrack, view, mouse, point, part), view, &part) == eventNotHandledErr) {
    part = WaitForRelease(view, part);
  }
  if (wshost::LiveView(view) == nullptr) return;
  HiliteControl(view, 0);
  if (part <= 0) return;
  SendClickEvent(ClickEvent(kEventControlHit, view, mouse, point, part), view, nullptr);
  if (wshost::LiveView(view) != nullptr) SendCommand(view);
}

OSStatus HandleMouseDown(WindowRecord* window, EventRef event) {
  if ((window->attributes & kWindowIgnoreClicksAttribute) != 0) return eventNotHandledErr;
  const HIPoint global = Read<HIPoint>(event, kEventParamMouseLocation, typeHIPoint);
  if (!window->active) SelectWindow(window);
  if (wshost::LiveWindow(window) == nullptr) return noErr;
  if (wshost::TrackFrameClick(window, global)) return noErr;
  const HIPoint port{global.x - window->content.left, global.y - window->content.top};
  if (port.x < 0 || port.y < 0 || port.x >= window->ContentWidth() || port.y >= window->ContentHeight()) {
    return eventNotHandledErr;
  }
  ControlRef view = wshost::ViewAtPortPoint(*window, port);
  if (view == nullptr || view == window->root || !IsControlEnabled(view)) return eventNotHandledErr;
  CFRetain(view);
  ClickView(view, event, global);
  CFRelease(view);
  return noErr;
}

OSStatus StandardWindowHandler(EventHandlerCallRef, EventRef event, void* userData) {
  WindowRecord* window = wshost::LiveWindow(static_cast<WindowRef>(userData));
  if (window == nullptr || GetEventClass(event) != kEventClassMouse || GetEventKind(event) != kEventMouseDown) {
    return eventNotHandledErr;
  }
  return HandleMouseDown(window, event);
}

}  // namespace

void wshost::InstallStandardWindowHandler(WindowRecord& window) {
  InstallKeyboardFocusHandler(&window);
  static const EventTypeSpec kTypes[] = {{kEventClassMouse, kEventMouseDown}};
  InstallEventHandler(GetWindowEventTarget(&window), &StandardWindowHandler, 1, kTypes, &window, nullptr);
}

void wshost::ForgetWindowInInput(WindowRecord* window) {
  InputState& state = State();
  if (state.captured == window) state.captured = nullptr;
  state.hovered.clear();
}

void wshost::ForgetViewInInput(const OpaqueHIObjectRef* view) {
  std::erase_if(State().hovered, [view](ControlRef hovered) { return hovered == view; });
}

void wshost::RouteInputToWindows(bool on) {
  static const bool kMenuHandlerInstalled = [] {
    static const EventTypeSpec kTypes[] = {{kEventClassMouse, kEventMouseDown}, {kEventClassKeyboard, kEventRawKeyDown}};
    carbonhost::SetUserFocusTargetProc(&UserFocusTarget);
    return InstallEventHandler(GetApplicationEventTarget(), &MenuInputHandler, 2, kTypes, nullptr, nullptr) == noErr;
  }();
  (void)kMenuHandlerInstalled;
  carbonhost::SetInputEventSink(on ? carbonhost::InputEventSink(&RouteInput) : carbonhost::InputEventSink());
}
