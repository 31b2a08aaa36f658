// The records behind WindowRef, HIObjectRef and ControlRef, and what the
// parts of the window system share.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CGContext.h"
#include "HIView.h"
#include "MacWindows.h"
#include "QDRegions.h"
#include "WindowSystem.h"
#include "cf_object.h"

using PropertyKey = std::pair<OSType, OSType>;  // creator and tag, or part and tag
using PropertyBytes = std::map<PropertyKey, std::vector<std::uint8_t>>;

struct WindowRecord;

// Every HIObject; a view has its place in a view tree too. All fields live
// here (a ControlRef is the same record), so that the destruct event sent
// when the last reference goes sees the whole object.
struct OpaqueHIObjectRef : cfhost::Object {
  OpaqueHIObjectRef(CFStringRef classID, bool isView);
  ~OpaqueHIObjectRef() override;

  CFStringRef classID;  // owned
  bool isView;
  bool live = true;  // false once a view is disposed of
  bool disposing = false;

  // The view.
  WindowRecord* window = nullptr;
  ControlRef parent = nullptr;
  std::vector<ControlRef> children;  // back to front; each holds a reference of its parent
  HIRect frame{};
  HIPoint boundsOrigin{};
  bool visible = true;
  bool enabled = true;
  ControlPartCode hilite = 0;
  std::int32_t value = 0, minimum = 0, maximum = 0;
  CFStringRef title = nullptr;  // owned
  MenuCommand command = 0;
  ControlID id{0, 0};
  PropertyBytes properties;
  PropertyBytes data;  // control data kept for views whose handler does not
  bool needsDisplay = false;
  std::shared_ptr<void> kindState;  // what a standard control kind keeps (Controls.h)
};

struct OpaqueControlRef : OpaqueHIObjectRef {
  using OpaqueHIObjectRef::OpaqueHIObjectRef;
  // A view released for the last time without being disposed of (taken
  // from its parent) turns invalid too.
  ~OpaqueControlRef() override;
};

namespace wshost {

// Frame widths of a window: structure minus content on each side.
struct FrameWidths {
  int top = 0, left = 0, bottom = 0, right = 0;
};

}  // namespace wshost

struct WindowRecord final : OpaqueWindowPtr {
  WindowClass windowClass = kDocumentWindowClass;
  WindowAttributes attributes = 0;
  const WindowDefSpec* definition = nullptr;  // a custom frame
  int references = 1;
  bool live = true;
  bool visible = false;
  bool active = false;
  float alpha = 1;
  std::int16_t themeBrush = 0;
  Rect content{};  // global
  wshost::FrameWidths frame;
  HISize minimumSize{1, 1}, maximumSize{32767, 32767};
  CFStringRef title = nullptr;  // owned
  std::vector<std::uint32_t> pixels;  // the structure's backing store
  int pixelsWidth = 0, pixelsHeight = 0;
  ControlRef root = nullptr;
  OpaqueRgnHandle update;  // content (port) coordinates
  bool frameNeedsDrawing = true;
  PropertyBytes properties;
  std::uint64_t order = 0;  // larger: nearer the front within its layer
  WindowRef sheetParent = nullptr;
  int modalLoops = 0;   // app-modal loops running for it
  int modalStates = 0;  // app-modal states begun for it without a loop
  // The content's erase colour (0xFFRRGGBB) when one is set in place of
  // the theme brush; collapsed windows are off the screen.
  std::optional<std::uint32_t> contentColour;
  bool collapsed = false;

  Rect Structure() const {
    return Rect{static_cast<std::int16_t>(content.top - frame.top), static_cast<std::int16_t>(content.left - frame.left),
                static_cast<std::int16_t>(content.bottom + frame.bottom),
                static_cast<std::int16_t>(content.right + frame.right)};
  }
  int ContentWidth() const { return content.right - content.left; }
  int ContentHeight() const { return content.bottom - content.top; }
};

namespace wshost {

// The live window behind a reference; null for anything else.
WindowRecord* LiveWindow(WindowRef window);
// Live views.
OpaqueHIObjectRef* LiveView(ControlRef view);
// Every live window, front to back.
std::vector<WindowRecord*> WindowsFrontToBack();

// Windows.
FrameWidths FrameWidthsOf(WindowRecord& window);
// Resizes the backing store to the structure and re-attaches the port
// (everything is to be drawn again); places the port on the screen.
bool ResizeBackingStore(WindowRecord& window);
void PlacePort(WindowRecord& window);
void DrawFrame(WindowRecord& window);
// The title bar of a framed window, in structure coordinates; empty for none.
Rect TitleBarRect(const WindowRecord& window);
// Moves and sizes the content (global); the window hears "wind" 27 with the
// user's change (kWindowBoundsChangeUserDrag or -UserResize, or 0) among
// the attributes. paramErr for an empty or too large content, memFullErr
// when the backing store cannot grow.
OSStatus SetContentBounds(WindowRecord& window, const Rect& content, std::uint32_t userChange);
// A press in the frame: the close box (released in it, the window hears
// "wind" 72, and a window with the standard handler that nobody closes
// then closes), the grow box (the content follows the mouse within the
// resize limits) or the title bar (the window follows the mouse). False
// when the press is elsewhere.
bool TrackFrameClick(WindowRecord* window, HIPoint global);
// The grow box of a resizable window, drawn over its content's corner.
void DrawGrowBox(WindowRecord& window);
void ActivateWindow(WindowRecord* window);  // null: none active
WindowRecord* ActiveWindow();
// The innermost window an app-modal loop runs for; null when none runs.
WindowRecord* ModalWindow();
// True when input may reach the window (no modal loop, or the window is
// the modal one or in front of it).
bool TakesInput(const WindowRecord& window);
// The sheet shown on the window; null when none is.
WindowRecord* ShownSheet(const WindowRecord& parent);

// Views.
ControlRef NewView(CFStringRef classID);
void AttachToWindow(ControlRef view, WindowRecord* window);
void DisposeViewTree(ControlRef view);
// The view's rectangle in its window's port coordinates.
HIRect ViewRectInPort(ControlRef view);
// The deepest visible, enabled view under a port point; the root when no
// other is; null for a window without one.
ControlRef ViewAtPortPoint(WindowRecord& window, HIPoint point);
// The chain from the root down to the view.
std::vector<ControlRef> ViewPath(ControlRef view);
void SendControlEvent(ControlRef view, std::uint32_t kind, ControlPartCode part);

// Drawing and the screen.
// The colour a theme brush erases with (0xFFRRGGBB).
std::uint32_t ThemeBrushColour(std::int16_t brush);
// The colour the window's content erases with: its content colour when
// set, else its theme brush's.
std::uint32_t ContentEraseColour(const WindowRecord& window);
// Sets the port's background colour (0xFFRRGGBB).
void SetPortBackground(WindowRecord& window, std::uint32_t colour);
void InvalidateWindowArea(WindowRecord& window, const OpaqueRgnHandle& portArea);
// Marks the whole visible view as needing display.
void InvalidateView(ControlRef view);
// The view's rectangle in port coordinates, cut to its parents' and the
// content's, as a region (empty for a hidden view or one without window).
void VisibleViewArea(ControlRef view, OpaqueRgnHandle& area);
void DamageGlobal(const Rect& global);
void ScheduleUpdate();
// QuickDraw's flush of a window's port: the area (port coordinates) is
// composited and shown now, without drawing pending updates. Other ports
// show nothing.
void FlushWindowPort(CGrafPtr port, const OpaqueRgnHandle& area);
// Draws the window's update region (and frame) into its backing store;
// true when something was drawn.
bool DrawWindow(WindowRecord& window);
// Called when a window is closed: forgets it in the input routing.
void ForgetWindowInInput(WindowRecord* window);
// Takes the object as a base: a view's base destructor calls it when its
// view part is already gone.
void ForgetViewInInput(const OpaqueHIObjectRef* view);

// Menu bar: drawn in the screen's top row while shown and holding menus.
bool MenuBarShown();
void DrawMenuBar(std::uint32_t* pixels, std::size_t rowWords, int width);
// The global left and right of each menu title of the bar, left to right.
std::vector<std::pair<int, int>> MenuBarTitleSpans();
// Shows the menu's title pressed (null: none).
void SetMenuBarHighlight(MenuRef menu);
// A press at the point of the menu bar: pulls down the menu of the title
// under it and tracks the mouse. The chosen menu id and item as
// PopUpMenuSelect answers them, 0 for none.
std::int32_t TrackMenuBar(Point global);

// Event helpers.
OSStatus SendWindowEvent(WindowRecord& window, std::uint32_t kind);
std::string Utf8Of(CFStringRef string);

}  // namespace wshost

namespace wshost {

// The window's own handler of clicks and drags, installed first.
void InstallStandardWindowHandler(WindowRecord& window);

}  // namespace wshost

namespace wshost {

// Where the mouse is, as the input last reported it (global).
void NoteMouseLocation(HIPoint global);

}  // namespace wshost
