// Hit testing and mouse tracking of the standard controls, and the pop-up
// menu a pop-up button shows while it is pressed.
#include <algorithm>
#include <cmath>

#include "controls_internal.h"

namespace {

// Finds the part of a standard control under a point and follows a press on it until the mouse is
// released. HitTestStandardControl names the part, and TrackStandardControl then picks a tracking
// loop by the control's kind and returns the part that was hit, or 0. Both first take off the
// bounds origin, so the helpers work with points measured from the view's top left corner.
// Tracking blocks while other code may run and dispose of the control, so the loops ask LiveView
// before they touch it again.
HIPoint Minus(HIPoint a, HIPoint b) { return HIPoint{a.x - b.x, a.y - b.y}; }

// The right and bottom edges are outside, so a point on the border shared by two adjacent tabs
// belongs to one of them.
bool Contains(const CGRect& rect, HIPoint point) {
  return point.x >= rect.origin.x && point.y >= rect.origin.y && point.x < rect.origin.x + rect.size.width &&
         point.y < rect.origin.y + rect.size.height;
}

// Takes a point measured from the view's corner, with the bounds origin already removed.
bool Inside(ControlRef control, HIPoint point) {
  return point.x >= 0 && point.y >= 0 && point.x < double(control->frame.size.width) && point.y < double(control->frame.size.height);
}

// The view's point of a global point.
HIPoint InView(ControlRef control, Point global) {
  const Rect structure = control->window->Structure();
  HIPoint point{static_cast<CGFloat>(global.h - structure.left), static_cast<CGFloat>(global.v - structure.top)};
  HIViewConvertPoint(&point, nullptr, control);
  return Minus(point, control->boundsOrigin);
}

// Part codes of tabs count from 1, so the first rectangle gives 1 and 0 is left to mean no tab.
// The same number serves as the control's value and as the part in the tab data.
ControlPartCode TabAt(const wshost::ControlKindState& state, HIPoint point) {
  const std::vector<CGRect> rects = wshost::TabRects(state);
  for (size_t i = 0; i < rects.size(); ++i) {
    if (Contains(rects[i], point)) return static_cast<ControlPartCode>(i + 1);
  }
  return 0;
}

// The part the point is on while a press on `part` is followed.
ControlPartCode PartUnder(ControlRef control, const wshost::ControlKindState& state, HIPoint point,
                          ControlPartCode part) {
  // Sliding from the pressed tab onto another counts as being off the part, so a release there
  // selects neither.
  if (state.kind == kControlKindTabs) return TabAt(state, point) == part ? part : 0;
  return Inside(control, point) ? part : 0;
}

// Follows the mouse until it is released; each position goes to `step`.
// False when the tracking was cancelled or the control went away.
template <typename Step>
bool FollowMouse(ControlRef control, Step step) {
  // The position of the press itself is not passed to the step, since the first call waits for the
  // next mouse event. Callers that need it handle it before they come here.
  Point global{};
  MouseTrackingResult result = kMouseTrackingMouseDown;
  while (result != kMouseTrackingMouseUp) {
    // The order of these tests matters: the control's window may be read once LiveView has
    // confirmed that the control still exists.
    if (TrackMouseLocationWithOptions(nullptr, 0, kEventDurationForever, &global, nullptr, &result) != noErr ||
        result == kMouseTrackingUserCancelled || wshost::LiveView(control) == nullptr || control->window == nullptr) {
      return false;
    }
    // The release is passed on too, before the loop ends, so the step sees the final position.
    step(InView(control, global), result);
  }
  return true;
}

// The highlight follows the mouse off and back onto the part, and the last position decides the
// result. The highlight is not cleared at the end; ClickView does that after tracking.
ControlPartCode TrackButton(ControlRef control, wshost::ControlKindState& state, ControlPartCode part) {
  ControlPartCode under = part;
  const bool released = FollowMouse(control, [&](HIPoint point, MouseTrackingResult) {
    under = PartUnder(control, state, point, part);
    HiliteControl(control, under);
  });
  if (!released || under == 0) return 0;
  const bool toggles = state.kind == kControlKindCheckBox || state.kind == kControlKindCheckGroupBox;
  // Any value other than 1 turns into 1, so a mixed check box becomes checked, and a checked one
  // becomes 0.
  if (toggles && state.autoToggle) SetControl32BitValue(control, control->value == 1 ? 0 : 1);
  if (state.kind == kControlKindTabs) SetControl32BitValue(control, under);
  return under;
}

// Maps a point to a value, with 5 pixels left free at each end. A horizontal slider 110 long has a
// travel of 100, so x = 30 gives 0.25, which is 50 in a range of 0 to 200. On a vertical one the
// maximum is at the top, so y = 30 gives 0.75 and 150.
std::int32_t SliderValueAt(ControlRef control, HIPoint point) {
  const bool vertical = wshost::SliderIsVertical(control);
  const double length = vertical ? double(control->frame.size.height) : double(control->frame.size.width);
  // At least 1, so a slider of 10 pixels or less does not divide by zero or by a negative travel.
  const double travel = std::max(1.0, length - 10);
  double fraction = ((vertical ? point.y : point.x) - 5) / travel;
  fraction = std::clamp(vertical ? 1 - fraction : fraction, 0.0, 1.0);
  // The range is computed in double, since the difference of two 32-bit limits may not fit in 32
  // bits.
  const double value = control->minimum + fraction * (static_cast<double>(control->maximum) - control->minimum);
  return static_cast<std::int32_t>(std::lround(value));
}

ControlPartCode TrackSlider(ControlRef control, wshost::ControlKindState& state, HIPoint start, ControlPartCode part) {
  auto moveTo = [&](HIPoint point) {
    const std::int32_t value = SliderValueAt(control, point);
    // Mouse movement within one value neither sets the control again nor calls the action.
    if (value == control->value) return;
    SetControl32BitValue(control, value);
    if (state.liveTracking && state.action != nullptr) state.action(control, part);
  };
  // The press itself moves the slider, before any further mouse event arrives.
  moveTo(start);
  return FollowMouse(control, [&](HIPoint point, MouseTrackingResult) {
           if (wshost::LiveView(control) != nullptr) moveTo(point);
         })
             ? part
             : 0;
}

// The press sets both ends of the selection, and dragging then moves the end while the start stays
// as the anchor. The edit part is returned even when tracking was cancelled.
ControlPartCode TrackEditText(ControlRef control, wshost::ControlKindState& state, HIPoint start) {
  SetKeyboardFocus(control->window, control, kControlEditTextPart);
  wshost::PlaceCaret(control, state, start, false);
  FollowMouse(control, [&](HIPoint point, MouseTrackingResult result) {
    if (result == kMouseTrackingMouseDragged || result == kMouseTrackingMouseUp) {
      wshost::PlaceCaret(control, state, point, true);
    }
  });
  return kControlEditTextPart;
}

// The pop-up menu: a frameless window in the front layer below the
// button, one 18-pixel row per item, the row under the mouse marked.
struct PopupMenu {
  // The structure lives on the stack of RunPopupMenu and the draw handler holds its address, so
  // the window must be gone before that function returns.
  MenuRef menu = nullptr;
  int hovered = 0;  // item number, 0 for none
};

constexpr int kMenuRowHeight = 18;

OSStatus DrawPopupMenu(EventHandlerCallRef, EventRef event, void* userData) {
  const auto& popup = *static_cast<PopupMenu*>(userData);
  CGContextRef context = nullptr;
  GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr, sizeof context, nullptr, &context);
  ControlRef root = nullptr;
  GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof root, nullptr, &root);
  if (context == nullptr || root == nullptr) return eventNotHandledErr;
  const double width = double(root->frame.size.width);
  CGContextSetRGBFillColor(context, 0.97, 0.97, 0.97, 1);
  CGContextFillRect(context, CGRectMake(0, 0, width, double(root->frame.size.height)));
  CGContextSetRGBStrokeColor(context, 0.42, 0.42, 0.45, 1);
  // The half-pixel inset centres the one-pixel line on the pixels of the edge, so it is drawn
  // sharp and inside the window.
  CGContextStrokeRectWithWidth(context, CGRectMake(0.5, 0.5, width - 1, double(root->frame.size.height) - 1), 1);
  CGContextSelectFont(context, wshost::kControlFontName, wshost::kControlFontSize, kCGEncodingMacRoman);
  for (int item = 1; item <= CountMenuItems(popup.menu); ++item) {
    // Rows begin 2 pixels down: item 1 at 2, item 3 at 38. ItemAt and the window height in
    // RunPopupMenu rely on the same margin and row height, so the three must change together.
    const double top = 2 + (item - 1) * kMenuRowHeight;
    if (item == popup.hovered && IsMenuItemEnabled(popup.menu, static_cast<MenuItemIndex>(item))) {
      CGContextSetRGBFillColor(context, 0.18, 0.35, 0.72, 1);
      CGContextFillRect(context, CGRectMake(1, top, width - 2, kMenuRowHeight));
      CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    } else {
      const double grey = IsMenuItemEnabled(popup.menu, static_cast<MenuItemIndex>(item)) ? 0 : 0.6;
      CGContextSetRGBFillColor(context, grey, grey, grey, 1);
    }
    CFStringRef text = nullptr;
    if (CopyMenuItemTextAsCFString(popup.menu, static_cast<MenuItemIndex>(item), &text) == noErr) {
      const std::string utf8 = wshost::Utf8OfUnits(wshost::UnitsOf(text));
      CFRelease(text);
      CGContextShowTextAtPoint(context, 10, top + 13, utf8.data(), utf8.size());
    }
  }
  return noErr;
}

// Turns a global point into an item number. With the content's top at 100, a point at 140 lies 38
// pixels into the rows, and 38 / 18 + 1 gives item 3.
int ItemAt(const Rect& content, int items, Point global) {
  if (global.h < content.left || global.h >= content.right) return 0;
  const int row = (global.v - content.top - 2);
  // Tested before dividing, because integer division rounds towards zero and would turn the top
  // margin into item 1.
  if (row < 0) return 0;
  const int item = row / kMenuRowHeight + 1;
  // The margin below the last row would count as one more item, so it is turned into 0.
  return item <= items ? item : 0;
}

// Shows the menu until an item is chosen or the mouse is released away
// from it; the chosen item, or 0.
int RunPopupMenu(ControlRef control, MenuRef menu) {
  const int items = CountMenuItems(menu);
  if (items == 0) return 0;
  double widest = double(control->frame.size.width);
  for (int item = 1; item <= items; ++item) {
    CFStringRef text = nullptr;
    if (CopyMenuItemTextAsCFString(menu, static_cast<MenuItemIndex>(item), &text) == noErr) {
      // Text is drawn 10 pixels in, which leaves 20 to its right. The menu is at least as wide as
      // the button.
      widest = std::max(widest, wshost::TextWidth(wshost::UnitsOf(text)) + 30);
      CFRelease(text);
    }
  }
  const HIRect inPort = wshost::ViewRectInPort(control);
  const Rect& windowContent = control->window->content;
  const int left = windowContent.left + static_cast<int>(inPort.origin.x);
  const int top = windowContent.top + static_cast<int>(inPort.origin.y + inPort.size.height);
  // The height is one row per item and a 2-pixel margin above and below: three items need 58.
  const Rect content{static_cast<std::int16_t>(top), static_cast<std::int16_t>(left),
                     static_cast<std::int16_t>(top + items * kMenuRowHeight + 4),
                     static_cast<std::int16_t>(left + static_cast<int>(widest))};
  WindowRef window = nullptr;
  if (CreateNewWindow(kHelpWindowClass, kWindowNoAttributes, &content, &window) != noErr) return 0;
  PopupMenu popup{menu, 0};
  static const EventTypeSpec kDraw[] = {{kEventClassControl, kEventControlDraw}};
  InstallEventHandler(GetControlEventTarget(HIViewGetRoot(window)), &DrawPopupMenu, 1, kDraw, &popup, nullptr);
  ShowWindow(window);
  // Draws the menu now, since the loop below blocks at once waiting for the mouse.
  wshost::UpdateNow();
  int chosen = 0;
  bool firstRelease = true;
  Point global{};
  MouseTrackingResult result = kMouseTrackingMouseDown;
  while (TrackMouseLocationWithOptions(nullptr, 0, kEventDurationForever, &global, nullptr, &result) == noErr &&
         result != kMouseTrackingUserCancelled && wshost::LiveView(control) != nullptr) {
    const int under = ItemAt(content, items, global);
    if (under != popup.hovered) {
      popup.hovered = under;
      HIViewSetNeedsDisplay(HIViewGetRoot(window), true);
      wshost::UpdateNow();
    }
    if (result != kMouseTrackingMouseUp) continue;
    // Serves to tell a click from a drag: after a click on the button the menu stays open and a
    // second release chooses or dismisses, while a drag ends with the first release on an item.
    const bool onButton = Contains(CGRectMake(0, 0, double(control->frame.size.width), double(control->frame.size.height)),
                                              InView(control, global));
    if (under == 0 && onButton && firstRelease) {  // a click: the menu stays until the next release
      firstRelease = false;
      continue;
    }
    // Releasing on a disabled item closes the menu without a choice, like a release outside.
    chosen = under != 0 && IsMenuItemEnabled(menu, static_cast<MenuItemIndex>(under)) ? under : 0;
    break;
  }
  // Every way out of the loop comes through here, so the window does not outlive the popup data
  // its handler uses.
  DisposeWindow(window);
  return chosen;
}

ControlPartCode TrackPopupButton(ControlRef control, wshost::ControlKindState& state, ControlPartCode part) {
  if (state.menu == nullptr) return 0;
  const int chosen = RunPopupMenu(control, state.menu);
  // The control may have been disposed of while the menu was open, so it is checked before its
  // value is set.
  if (chosen == 0 || wshost::LiveView(control) == nullptr) return 0;
  SetControl32BitValue(control, chosen);
  return part;
}

}  // namespace

ControlPartCode wshost::HitTestStandardControl(ControlRef control, ControlKindState& state, HIPoint point) {
  point = Minus(point, control->boundsOrigin);
  if (!Inside(control, point)) return 0;
  switch (state.kind) {
    case kControlKindPushButton: return kControlButtonPart;
    case kControlKindCheckBox: return kControlCheckBoxPart;
    // Just the top 18 pixels, the title strip, respond; the rest of the group box is left to what
    // it contains.
    case kControlKindCheckGroupBox: return point.y < 18 ? kControlCheckBoxPart : 0;
    case kControlKindEditText:
    case kControlKindEditUnicodeText: return kControlEditTextPart;
    case kControlKindPopupButton: return kControlMenuPart;
    case kControlKindTabs: return TabAt(state, point);
    case kControlKindSlider: return kControlIndicatorPart;
    default: return 0;
  }
}

ControlPartCode wshost::TrackStandardControl(ControlRef control, ControlKindState& state, HIPoint point,
                                             ControlPartCode part) {
  // The tracking loops convert points through the control's window, so a control without one
  // cannot be tracked.
  if (control->window == nullptr) return 0;
  point = Minus(point, control->boundsOrigin);
  switch (state.kind) {
    case kControlKindEditText:
    case kControlKindEditUnicodeText: return TrackEditText(control, state, point);
    case kControlKindSlider: return TrackSlider(control, state, point, part);
    case kControlKindPopupButton: return TrackPopupButton(control, state, part);
    default: return TrackButton(control, state, part);
  }
}
