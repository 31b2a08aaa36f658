// The Window Manager: windows of the window system (WindowSystem.h).
//
// A window is created hidden, in front of its layer, with one reference
// (its creator's); DisposeWindow and the last ReleaseWindow close it: its
// views are disposed of, it leaves the screen and its handle turns invalid
// (errInvalidWindowPtr, or empty results, from then on). Bounds are
// global.
//
// Frames the window system draws: documents, movable modal dialogs and
// movable alerts have a 22-pixel title bar and 1-pixel borders; floating
// and utility windows a 16-pixel title bar and 1-pixel borders; alerts and
// modal dialogs a 1-pixel border; the other classes none. A window with a
// custom definition has the frame its definition's regions give. Content
// sizes run from 1 to 16384 pixels a side (paramErr outside).
#pragma once

#include <cstdint>

#include "CFString.h"
#include "CGGeometry.h"
#include "CarbonEvents.h"
#include "MacTypes.h"
#include "Processes.h"
#include "QuickDraw.h"

using HISize = CGSize;
using WindowClass = std::uint32_t;
using WindowAttributes = std::uint32_t;
using WindowRegionCode = std::uint16_t;
using WindowPositionMethod = std::uint32_t;
using WindowTransitionEffect = std::uint32_t;
using WindowTransitionAction = std::uint32_t;
using PropertyCreator = OSType;
using PropertyTag = OSType;
using WindowDefUPP = long (*)(short variant, WindowRef window, short message, long parameter);

enum : WindowClass {
  kAlertWindowClass = 1,
  kMovableAlertWindowClass = 2,
  kModalWindowClass = 3,
  kMovableModalWindowClass = 4,
  kFloatingWindowClass = 5,
  kDocumentWindowClass = 6,
  kUtilityWindowClass = 8,
  kHelpWindowClass = 10,
  kSheetWindowClass = 11,
  kToolbarWindowClass = 12,
  kPlainWindowClass = 13,
  kOverlayWindowClass = 14,
  kSheetAlertWindowClass = 15,
  kAltPlainWindowClass = 16,
  kDrawerWindowClass = 20,
  kAllWindowClasses = 0xFFFFFFFF,
};

enum : WindowAttributes {
  kWindowNoAttributes = 0,
  kWindowCloseBoxAttribute = 1u << 0,
  kWindowHorizontalZoomAttribute = 1u << 1,
  kWindowVerticalZoomAttribute = 1u << 2,
  kWindowFullZoomAttribute = kWindowHorizontalZoomAttribute | kWindowVerticalZoomAttribute,
  kWindowCollapseBoxAttribute = 1u << 3,
  kWindowResizableAttribute = 1u << 4,
  kWindowNoUpdatesAttribute = 1u << 16,
  kWindowNoActivatesAttribute = 1u << 17,
  kWindowCompositingAttribute = 1u << 19,
  kWindowNoShadowAttribute = 1u << 21,
  kWindowAsyncDragAttribute = 1u << 23,
  kWindowStandardHandlerAttribute = 1u << 25,
  kWindowLiveResizeAttribute = 1u << 28,
  kWindowIgnoreClicksAttribute = 1u << 29,
  kWindowStandardDocumentAttributes =
      kWindowCloseBoxAttribute | kWindowFullZoomAttribute | kWindowCollapseBoxAttribute | kWindowResizableAttribute,
};

enum : WindowRegionCode {
  kWindowTitleBarRgn = 0,
  kWindowTitleTextRgn = 1,
  kWindowCloseBoxRgn = 2,
  kWindowZoomBoxRgn = 3,
  kWindowDragRgn = 5,
  kWindowGrowRgn = 6,
  kWindowStructureRgn = 32,
  kWindowContentRgn = 33,
  kWindowUpdateRgn = 34,
  kWindowOpaqueRgn = 35,
  kWindowGlobalPortRgn = 40,
};

enum : WindowPositionMethod {
  kWindowCenterOnMainScreen = 1,
  kWindowCenterOnParentWindow = 2,
  kWindowCenterOnParentWindowScreen = 3,
  kWindowCascadeOnMainScreen = 4,
  kWindowCascadeOnParentWindow = 5,
  kWindowCascadeOnParentWindowScreen = 6,
  kWindowAlertPositionOnMainScreen = 7,
  kWindowAlertPositionOnParentWindow = 8,
  kWindowAlertPositionOnParentWindowScreen = 9,
};

enum : WindowTransitionAction {
  kWindowShowTransitionAction = 1,
  kWindowHideTransitionAction = 2,
  kWindowMoveTransitionAction = 3,
  kWindowResizeTransitionAction = 4,
};

enum : OSStatus {
  errInvalidWindowPtr = -5600,
  errUnsupportedWindowAttributesForClass = -5601,
  errWindowPropertyNotFound = -5604,
  errUnrecognizedWindowClass = -5605,
  errWindowNotFound = -5610,
  windowWrongStateErr = -5615,
  windowNoAppModalStateErr = -5618,
  errWindowRegionCodeInvalid = -30593,
};

// Window events and their parameters.
enum : std::uint32_t {
  kEventWindowUpdate = 1,
  kEventWindowDrawContent = 2,
  kEventWindowActivated = 5,
  kEventWindowDeactivated = 6,
  kEventWindowShown = 24,
  kEventWindowHidden = 25,
  kEventWindowBoundsChanging = 26,
  kEventWindowBoundsChanged = 27,
  kEventWindowResizeStarted = 28,
  kEventWindowResizeCompleted = 29,
  kEventWindowHandleContentClick = 85,
  kEventWindowClose = 72,
  kEventWindowClosed = 73,
  kEventWindowSheetOpening = 210,
  kEventWindowSheetClosing = 212,
};
// Bounds-changed attributes.
enum : std::uint32_t {
  kWindowBoundsChangeUserDrag = 1u << 0,
  kWindowBoundsChangeUserResize = 1u << 1,
  kWindowBoundsChangeSizeChanged = 1u << 2,
  kWindowBoundsChangeOriginChanged = 1u << 3,
};

// A window definition: a procedure (type 0) answering the messages below.
struct WindowDefSpec {
  std::uint32_t defType;  // kWindowDefProcPtr
  WindowDefUPP defProc;
};
enum : std::uint32_t { kWindowDefProcPtr = 0 };
enum : short { kWindowMsgHitTest = 1, kWindowMsgGetFeatures = 7, kWindowMsgGetRegion = 8 };
enum : long { wNoHit = 0, wInContent = 1 };
// The parameter of kWindowMsgGetRegion points at one of these.
struct GetWindowRegionRec {
  RgnHandle winRgn;
  WindowRegionCode regionCode;
};

// Creating and closing.
OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds,
                         WindowRef* outWindow);
// A window whose frame the definition gives (its structure and content
// regions, its hit test).
OSStatus CreateCustomWindow(const WindowDefSpec* def, WindowClass windowClass, WindowAttributes attributes,
                            const Rect* contentBounds, WindowRef* outWindow);
void DisposeWindow(WindowRef window);
OSStatus RetainWindow(WindowRef window);
OSStatus ReleaseWindow(WindowRef window);
std::uint32_t GetWindowRetainCount(WindowRef window);
bool IsValidWindowPtr(WindowRef window);

OSStatus GetWindowClass(WindowRef window, WindowClass* outClass);
OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes);
OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setThese, WindowAttributes clearThese);

// Showing, ordering and activation. Windows stand in layers by class,
// front to back: help and overlay; utility; alerts and modal dialogs;
// floating windows and toolbars; documents and everything else. Within a
// layer the newest created or selected window is in front.
void ShowWindow(WindowRef window);
void HideWindow(WindowRef window);
bool IsWindowVisible(WindowRef window);
// Brings the window to the front of its layer and makes it the active
// window (windows of classes that never activate are only brought forward).
void SelectWindow(WindowRef window);
void BringToFront(WindowRef window);
void SendBehind(WindowRef window, WindowRef behindWindow);  // null: to the back of its layer
WindowRef FrontWindow();  // the frontmost visible window
WindowRef FrontNonFloatingWindow();
WindowRef ActiveNonFloatingWindow();
bool IsWindowActive(WindowRef window);
WindowRef GetFrontWindowOfClass(WindowClass windowClass, bool mustBeVisible);
// The Process Manager's call that puts a process's windows in front of
// other programs' windows: here the screen they are shown on is brought
// forward. Only the current process can be: procNotFound for another;
// paramErr for null.
OSErr SetFrontProcess(const ProcessSerialNumber* process);
WindowRef GetNextWindowOfClass(WindowRef window, WindowClass windowClass, bool mustBeVisible);
// The window whose structure holds the global point, in front-to-back
// order among the visible windows; null for none.
WindowRef FindWindowAt(Point globalPoint);

// Screen updates: between DisableScreenUpdates and the matching
// EnableScreenUpdates (they nest) nothing new reaches the screen; what
// changed meanwhile shows at the next update afterwards.
OSStatus DisableScreenUpdates();
OSStatus EnableScreenUpdates();

// Bounds.
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode regionCode, Rect* outBounds);
OSStatus SetWindowBounds(WindowRef window, WindowRegionCode regionCode, const Rect* bounds);
OSStatus MoveWindowStructure(WindowRef window, short left, short top);
OSStatus SetWindowResizeLimits(WindowRef window, const HISize* minimum, const HISize* maximum);
OSStatus GetWindowResizeLimits(WindowRef window, HISize* outMinimum, HISize* outMaximum);
OSStatus RepositionWindow(WindowRef window, WindowRef parent, WindowPositionMethod method);
// The display that holds most of the region; its bounds too.
OSStatus GetWindowGreatestAreaDevice(WindowRef window, WindowRegionCode region, GDHandle* outDevice,
                                     Rect* outGreatestDeviceRect);
// The menu bar's height on the main display: 0 while it is not shown.
short GetMBarHeight();
// The display's bounds less the menu bar, where windows may be placed.
OSStatus GetAvailableWindowPositioningBounds(GDHandle device, Rect* outBounds);
// Moves the window by the action (show, hide, move or resize to the
// rectangle), at once.
OSStatus TransitionWindow(WindowRef window, WindowTransitionEffect effect, WindowTransitionAction action,
                          const Rect* bounds);

// Title, transparency, background.
OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title);
OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle);
OSStatus SetWindowAlpha(WindowRef window, float alpha);  // 0 (clear) to 1 (opaque)
OSStatus GetWindowAlpha(WindowRef window, float* outAlpha);
// The theme brush the content and the port erase with (0: white; the
// dialog and sheet brushes 49 and 53: light grey; others: grey).
OSStatus SetThemeWindowBackground(WindowRef window, std::int16_t brush, bool update);
OSStatus SetAutomaticControlDragTrackingEnabledForWindow(WindowRef window, bool enabled);

// Content colour and collapsing.
// The colour the content (and the port) erases with in place of the theme
// brush, until SetThemeWindowBackground chooses a brush again. Reading it
// back gives the colour set, or the brush's colour.
OSStatus SetWindowContentColor(WindowRef window, const RGBColor* color);
OSStatus GetWindowContentColor(WindowRef window, RGBColor* outColor);
// A collapsed window keeps its visibility (IsWindowVisible) but leaves the
// screen and takes no clicks until it is expanded again. Windows with the
// collapse box can be collapsed; others answer
// errUnsupportedWindowAttributesForClass.
OSStatus CollapseWindow(WindowRef window, bool collapse);
bool IsWindowCollapsed(WindowRef window);
bool IsWindowCollapsable(WindowRef window);

// Properties: bytes by creator and tag.
OSStatus SetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag, std::uint32_t size,
                           const void* buffer);
OSStatus GetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag, std::uint32_t bufferSize,
                           std::uint32_t* actualSize, void* buffer);
OSStatus GetWindowPropertySize(WindowRef window, PropertyCreator creator, PropertyTag tag, std::uint32_t* size);
OSStatus RemoveWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag);

// Drawing: parts of the content (port coordinates) to redraw.
OSStatus InvalWindowRect(WindowRef window, const Rect* bounds);
OSStatus InvalWindowRgn(WindowRef window, RgnHandle region);
OSStatus ValidWindowRect(WindowRef window, const Rect* bounds);

// Sheets: a sheet window shown on a parent window hangs from the top of
// the parent's content, centred, and becomes the active window; the parent
// hears "wind" 210 (sheet opening) before and "wind" 212 (sheet closing)
// after, and takes no clicks or keys while the sheet is shown (the sheet
// is window-modal): a click on the parent brings it forward with the sheet
// active. A parent that closes leaves its sheet shown: the sheet's owner
// hears the parent's kEventWindowClosed and decides. paramErr for a window that is not a sheet or a parent
// that holds a sheet already; errInvalidWindowPtr for windows that are not
// live.
using WindowModality = std::uint32_t;
enum : WindowModality {
  kWindowModalityNone = 0,
  kWindowModalitySystemModal = 1,
  kWindowModalityAppModal = 2,
  kWindowModalityWindowModal = 3,
};
OSStatus ShowSheetWindow(WindowRef sheet, WindowRef parentWindow);
// Hides the sheet and gives the activation back to its parent.
OSStatus HideSheetWindow(WindowRef sheet);
// The parent of a shown sheet; null when the sheet is not shown.
OSStatus GetSheetWindowParent(WindowRef sheet, WindowRef* outParentWindow);

// Application-modal loops: while one runs, only the window (and windows in
// front of it) take clicks and keys. Loops nest; a quit ends the window's.
OSStatus RunAppModalLoopForWindow(WindowRef window);
OSStatus QuitAppModalLoopForWindow(WindowRef window);
// The same modal state without a loop, for programs that run their own:
// from the begin until the matching end, only the window (and windows in
// front of it) take clicks and keys. States nest with each other and with
// loops; windowNoAppModalStateErr when the window holds no state to end.
OSStatus BeginAppModalStateForWindow(WindowRef window);
OSStatus EndAppModalStateForWindow(WindowRef window);
