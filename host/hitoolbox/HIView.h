// HIObjects, HIViews (controls) and mouse tracking: the object and view half
// of the window system (WindowSystem.h describes the whole).
//
// An HIObject is a CoreFoundation object (CFRetain, CFRelease) with a class
// ID and an event target. A view is an HIObject with a place in a window's
// view tree. Creating a view gives the caller one reference; embedding it
// gives its parent one, and DisposeControl disposes of the view and its
// sub-views whoever holds references: a disposed view answers every call
// as an invalid control (controlHandleInvalidErr, or an empty result).
//
// Coordinates: a view's frame is in its parent's coordinates; its bounds
// are its own (origin at the bounds origin, 0 until HIViewSetBoundsOrigin).
// "Window coordinates" of HIViewConvert... (a null view) start at the
// top-left corner of the window's structure; the root view lies at the
// content's place in them. The Control Manager's bounds (GetControlBounds,
// SetControlBounds) are in the window's port coordinates, whose origin is
// the top-left corner of the content; in a window without compositing,
// SetControlBounds leaves the views embedded in the control where they are
// in the window, as the Control Manager did.
#pragma once

#include <cstdint>

#include "CFString.h"
#include "CGGeometry.h"
#include "CarbonEvents.h"
#include "MacTypes.h"
#include "QuickDraw.h"

using HIPoint = CGPoint;
using HISize = CGSize;
using HIRect = CGRect;
using HIViewRef = ControlRef;
using HIObjectClassRef = struct OpaqueHIObjectClassRef*;
using ControlPartCode = std::int16_t;
using HIViewPartCode = ControlPartCode;

// A view is an HIObject: the two references name the same object, as a
// cast does on the Mac.
inline HIObjectRef HIObjectOfView(HIViewRef view) { return reinterpret_cast<HIObjectRef>(view); }
inline HIViewRef ViewOfHIObject(HIObjectRef object) { return reinterpret_cast<HIViewRef>(object); }

enum : OSStatus {
  hiObjectClassExistsErr = -22080,
  hiObjectClassHasInstancesErr = -22081,
  hiObjectCannotSubclassSingletonErr = -22083,
  errControlIsNotEmbedder = -30590,
  errDataNotSupported = -30581,
  errInvalidPartCode = -30588,
  errCantEmbedIntoSelf = -30594,
  errCantEmbedRoot = -30595,
  errNoRootControl = -30586,
  errRootAlreadyExists = -30587,
  errUnknownControl = -30584,
  controlPropertyInvalid = -5603,
  controlPropertyNotFoundErr = -5604,
  controlHandleInvalidErr = -30599,
};

// Event classes, kinds and parameters of objects and views.
enum : std::uint32_t {
  kEventClassHIObject = 0x68696F62,    // "hiob"
  kEventClassScrollable = 0x7363726C,  // "scrl"
};
enum : std::uint32_t {
  kEventHIObjectConstruct = 1,
  kEventHIObjectInitialize = 2,
  kEventHIObjectDestruct = 3,
  kEventHIObjectIsEqual = 5,
  kEventScrollableGetInfo = 1,
  kEventScrollableInfoChanged = 2,
  kEventScrollableScrollTo = 10,
  kEventControlHit = 1,
  kEventControlHitTest = 3,
  kEventControlDraw = 4,
  kEventControlClick = 13,
  kEventControlTrack = 51,
  kEventControlSetData = 103,
  kEventControlGetData = 104,
  kEventControlGetSizeConstraints = 105,
  kEventControlGetOptimalBounds = 1003,
  kEventControlDispose = 1001,
  kEventControlBoundsChanged = 154,
  kEventControlOwningWindowChanged = 159,
  kEventControlAddedSubControl = 152,
  kEventControlRemovingSubControl = 153,
  // The library's tracking-area notices, sent by the window system as the
  // mouse enters and leaves views: class "Pctl", kinds "Pctm", "Pctn".
  kEventClassTrackingArea = 0x5063746C,
  kEventTrackingAreaEntered = 0x5063746D,
  kEventTrackingAreaExited = 0x5063746E,
};
enum : EventParamName {
  kEventParamHIObjectInstance = 0x68696F69,  // "hioi"
  kEventParamControlPart = 0x63707274,       // "cprt"
  kEventParamControlDataTag = 0x63647467,    // "cdtg"
  kEventParamControlDataBuffer = 0x63646274,  // "cdbt", a pointer
  kEventParamControlDataBufferSize = 0x63646273,  // "cdbs", an SInt32
  kEventParamControlOptimalBounds = 0x636F6266,   // "cobf"
  kEventParamMinimumSize = 0x6D6E737A,       // "mnsz"
  kEventParamMaximumSize = 0x6D78737A,       // "mxsz"
  kEventParamOrigin = 0x6F72676E,            // "orgn"
  kEventParamLineSize = 0x6C6E737A,          // "lnsz"
  kEventParamWindowRef = 0x77696E64,         // "wind"
  kEventParamAttributes = 0x61747472,        // "attr"
  kEventParamPreviousBounds = 0x70726374,    // "prct"
  kEventParamCurrentBounds = 0x63726374,     // "crct"
};
enum : EventParamType {
  typeHIObjectRef = 0x68696F62,  // "hiob"
  typeVoidPtr = 0x766F6964,      // "void"
  typeQDPoint = 0x51447074,      // "QDpt"
  typeHIRect = 0x68697263,       // "hirc"
};

// Built-in class IDs.
extern const CFStringRef kHIViewClassID;       // "com.apple.hiview"
extern const CFStringRef kHIUserPaneClassID;   // "com.apple.HIUserPane"
extern const CFStringRef kHIBevelButtonClassID;  // "com.apple.HIBevelButton"
extern const CFStringRef kHICDEFAdapterClassID;  // "com.apple.hitoolbox.view.cdefadapter"

// HIObjects. A registered subclass's instances are made of its base
// class; its handler receives the construct event (with the new object as
// "hioi"), and whatever it stores back as "hioi" (typeVoidPtr) becomes its
// user data from then on; then initialise (with the parameters of the
// given initialise event), and destruct when the last reference goes.
OSStatus HIObjectCreate(CFStringRef classID, EventRef initEvent, HIObjectRef* outObject);
OSStatus HIObjectRegisterSubclass(CFStringRef classID, CFStringRef baseClassID, std::uint32_t options,
                                  EventHandlerUPP constructProc, std::uint32_t numEvents, const EventTypeSpec* eventList,
                                  void* constructData, HIObjectClassRef* outClassRef);
OSStatus HIObjectUnregisterClass(HIObjectClassRef classRef);
// A new reference to the object's class ID; null for a null object.
CFStringRef HIObjectCopyClassID(HIObjectRef object);
bool HIObjectIsOfClass(HIObjectRef object, CFStringRef classID);

// Views and the Control Manager.
OSStatus CreateUserPaneControl(WindowRef window, const Rect* bounds, std::uint32_t features, ControlRef* outControl);
OSStatus CreateRootControl(WindowRef window, ControlRef* outControl);
OSStatus GetRootControl(WindowRef window, ControlRef* outControl);
HIViewRef HIViewGetRoot(WindowRef window);
void DisposeControl(ControlRef control);
bool IsValidControlHandle(ControlRef control);

OSStatus HIViewAddSubview(HIViewRef parent, HIViewRef child);
OSStatus HIViewRemoveFromSuperview(HIViewRef view);
OSStatus EmbedControl(ControlRef control, ControlRef container);
HIViewRef HIViewGetSuperview(HIViewRef view);
WindowRef HIViewGetWindow(HIViewRef view);
WindowRef GetControlOwner(ControlRef control);
OSStatus CountSubControls(ControlRef control, std::uint16_t* outCount);
OSStatus GetIndexedSubControl(ControlRef control, std::uint16_t index, ControlRef* outSubControl);

OSStatus HIViewGetFrame(HIViewRef view, HIRect* outFrame);
OSStatus HIViewSetFrame(HIViewRef view, const HIRect* frame);
OSStatus HIViewGetBounds(HIViewRef view, HIRect* outBounds);
OSStatus HIViewSetBoundsOrigin(HIViewRef view, float x, float y);
// Between the coordinates of two views of one window (null: window coordinates).
OSStatus HIViewConvertPoint(HIPoint* point, HIViewRef source, HIViewRef destination);
OSStatus HIViewConvertRect(HIRect* rect, HIViewRef source, HIViewRef destination);
// The sub-view under the point (in the view's coordinates), the deepest one
// when deep; null when none. Hidden views are passed over.
OSStatus HIViewGetSubviewHit(HIViewRef view, const HIPoint* point, bool deep, HIViewRef* outHitView);

Rect* GetControlBounds(ControlRef control, Rect* outBounds);
void SetControlBounds(ControlRef control, const Rect* bounds);
// The view's optimal bounds as its handler reports them ("cntl" 1003),
// else its current bounds; the baseline offset is 0.
OSStatus GetBestControlRect(ControlRef control, Rect* outRect, std::int16_t* outBaselineOffset);

OSStatus HIViewSetVisible(HIViewRef view, bool visible);
bool HIViewIsVisible(HIViewRef view);  // it and every parent are visible
bool IsControlVisible(ControlRef control);  // its own flag
OSStatus EnableControl(ControlRef control);
OSStatus DisableControl(ControlRef control);
bool IsControlEnabled(ControlRef control);
void HiliteControl(ControlRef control, ControlPartCode part);
ControlPartCode GetControlHilite(ControlRef control);

void SetControl32BitValue(ControlRef control, std::int32_t value);  // kept within minimum and maximum
std::int32_t GetControl32BitValue(ControlRef control);
void SetControl32BitMinimum(ControlRef control, std::int32_t minimum);
std::int32_t GetControl32BitMinimum(ControlRef control);
void SetControl32BitMaximum(ControlRef control, std::int32_t maximum);
std::int32_t GetControl32BitMaximum(ControlRef control);
OSStatus SetControlTitleWithCFString(ControlRef control, CFStringRef title);
OSStatus CopyControlTitleAsCFString(ControlRef control, CFStringRef* outTitle);
OSStatus SetControlCommandID(ControlRef control, MenuCommand command);
OSStatus GetControlCommandID(ControlRef control, MenuCommand* outCommand);
struct ControlID {
  OSType signature;
  std::int32_t id;
};
OSStatus SetControlID(ControlRef control, const ControlID* id);
OSStatus GetControlID(ControlRef control, ControlID* outID);
// The first view in the tree under `start` (itself included, depth first)
// with the id; errUnknownControl when none.
OSStatus HIViewFindByID(HIViewRef start, ControlID id, HIViewRef* outView);

// Properties: bytes by creator and tag.
OSStatus SetControlProperty(ControlRef control, OSType creator, OSType tag, std::uint32_t size, const void* data);
OSStatus GetControlProperty(ControlRef control, OSType creator, OSType tag, std::uint32_t bufferSize,
                            std::uint32_t* actualSize, void* buffer);
OSStatus GetControlPropertySize(ControlRef control, OSType creator, OSType tag, std::uint32_t* size);
OSStatus RemoveControlProperty(ControlRef control, OSType creator, OSType tag);

// Control data by part and tag. The view's handler is asked first ("cntl"
// 103 / 104 with "cprt", "cdtg", "cdbt", "cdbs"); when it does not take
// the event, the view keeps the bytes itself. errDataNotSupported for a
// tag never set.
OSStatus SetControlData(ControlRef control, ControlPartCode part, OSType tag, std::int32_t size, const void* data);
OSStatus GetControlData(ControlRef control, ControlPartCode part, OSType tag, std::int32_t bufferSize, void* buffer,
                        std::int32_t* actualSize);
OSStatus GetControlDataSize(ControlRef control, ControlPartCode part, OSType tag, std::int32_t* size);

// Drawing. A view is drawn by its "cntl" 4 handlers, with the window's
// port current and clipped to what needs drawing, and a flipped context
// ("cntx") whose origin is the view's bounds origin. Marked areas are
// drawn on the next turn of the event loop, or at once by HIViewRender.
OSStatus HIViewSetNeedsDisplay(HIViewRef view, bool needsDisplay);
OSStatus HIViewSetNeedsDisplayInRegion(HIViewRef view, RgnHandle region, bool needsDisplay);  // view coordinates
bool HIViewGetNeedsDisplay(HIViewRef view);
OSStatus HIViewRender(HIViewRef view);
// Moves the pixels of the rectangle (view coordinates; null: the bounds)
// by (dx, dy) and marks the uncovered part as needing display.
OSStatus HIViewScrollRect(HIViewRef view, const HIRect* rect, float dx, float dy);

// Mouse tracking: waits up to `timeout` seconds for the next mouse event
// and reports where the mouse is (in the port's coordinates, or global
// ones for a null port), the modifiers and what happened.
using MouseTrackingResult = std::uint16_t;
enum : MouseTrackingResult {
  kMouseTrackingMouseDown = 1,
  kMouseTrackingMouseUp = 2,
  kMouseTrackingMouseExited = 3,
  kMouseTrackingMouseEntered = 4,
  kMouseTrackingMouseDragged = 5,
  kMouseTrackingKeyModifiersChanged = 6,
  kMouseTrackingUserCancelled = 7,
  kMouseTrackingTimedOut = 8,
  kMouseTrackingMouseMoved = 9,
};
OSStatus TrackMouseLocationWithOptions(CGrafPtr port, std::uint32_t options, EventTimeout timeout, Point* outPoint,
                                       std::uint32_t* outModifiers, MouseTrackingResult* outResult);
OSStatus TrackMouseLocation(CGrafPtr port, Point* outPoint, MouseTrackingResult* outResult);
