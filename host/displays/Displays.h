// Displays and the cursor.
//
// The displays are a model that the screen fills (from SDL's displays when
// a display exists) and tests fill with made-up ones; until then there is
// one display of 1024 x 768 pixels. Each display is a graphics device of
// QuickDraw, a Display Manager display id and a CoreGraphics display id
// (the same number), with its bounds in global coordinates and its display
// modes (CGDirectDisplay.h). A device handle stays valid for the life of
// the process: a display that goes away keeps its device, marked inactive.
//
// The cursor is a state (position, hide level, image, whether the mouse
// moves it) that the screen shows through its cursor device. Everything
// here belongs to the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CGGeometry.h"
#include "MacTypes.h"
#include "QuickDraw.h"

// The displays' QuickDraw graphics devices (GDevice, GDHandle) are
// QuickDraw's own.
enum : int16_t { screenDevice = 13, screenActive = 15 };

// The device of the main display (the first of the model).
GDHandle GetMainDevice();
// The first device and the one after a device; null after the last.
GDHandle GetDeviceList();
GDHandle GetNextDevice(GDHandle device);
// Every device is a screen device; it is active while its display exists.
bool TestDeviceAttribute(GDHandle device, int16_t attribute);

// Display Manager ids.
using DisplayIDType = uint32_t;
enum : OSErr { kDMDisplayNotFoundErr = -6229 };
// With failToMain, an id or a device that is not an active display gives
// the main display's instead of kDMDisplayNotFoundErr.
OSErr DMGetGDeviceByDisplayID(DisplayIDType displayID, GDHandle* device, Boolean failToMain);
OSErr DMGetDisplayIDByGDevice(GDHandle device, DisplayIDType* displayID, Boolean failToMain);
// The screen devices in the device list's order; with activeOnly, those of
// displays that exist now. Null after the last.
GDHandle DMGetFirstScreenDevice(Boolean activeOnly);
GDHandle DMGetNextScreenDevice(GDHandle device, Boolean activeOnly);

// CoreGraphics displays.
using CGDirectDisplayID = uint32_t;
using CGDisplayCount = uint32_t;
using CGError = int32_t;
enum : CGError { kCGErrorSuccess = 0, kCGErrorIllegalArgument = 1001 };
CGDirectDisplayID CGMainDisplayID();
// Zero bounds for a display that does not exist.
CGRect CGDisplayBounds(CGDirectDisplayID display);
// The active displays whose bounds hold the point, at most maxDisplays of
// them (with null displays, only their number).
CGError CGGetDisplaysWithPoint(CGPoint point, CGDisplayCount maxDisplays, CGDirectDisplayID* displays,
                               CGDisplayCount* matchingDisplayCount);
// Moves the cursor to the point, given relative to the display's origin.
CGError CGDisplayMoveCursorToPoint(CGDirectDisplayID display, CGPoint point);
// False: the mouse moves without moving the cursor.
CGError CGAssociateMouseAndMouseCursorPosition(bool connected);

// The QuickDraw cursor: 16 x 16 pixels, image and mask, rows as 16-bit
// words with the leftmost pixel in the high bit; a pixel shows black where
// image and mask are set, white where only the mask is, and nothing where
// neither is.
using Bits16 = uint16_t[16];
struct Cursor {
  Bits16 data;
  Bits16 mask;
  Point hotSpot;  // row (v) and column (h)
};
void SetCursor(const Cursor* cursor);
// Each HideCursor needs one ShowCursor before the cursor shows again.
void HideCursor();
void ShowCursor();
// The Appearance theme's cursors by number (0 the arrow). Choosing one
// replaces a QuickDraw cursor image; the screen shows the arrow for each.
using ThemeCursor = int32_t;
enum : ThemeCursor { kThemeArrowCursor = 0, kThemeIBeamCursor = 4, kThemeWatchCursor = 7 };
OSStatus SetThemeCursor(ThemeCursor cursor);

namespace displayhost {

// One mode a display can be set to.
struct DisplayMode {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bitsPerPixel = 32;
  double refreshRate = 0;  // Hz; 0 when the display does not say
  bool stretched = false;
  bool interlaced = false;
  bool safeForHardware = true;
  bool operator==(const DisplayMode&) const = default;
};

struct Display {
  CGDirectDisplayID id;  // not 0
  CGRect bounds;         // global
  int16_t depth = 32;
  // The modes it offers, in the order the system lists them, and the one
  // in use. No modes: the one mode of its bounds' size and its depth.
  std::vector<DisplayMode> modes{};
  size_t currentMode = 0;
};

// Replaces the displays; the first is the main one. A display's bounds and
// depth follow its current mode. Counts one more configuration change.
void SetDisplays(const std::vector<Display>& displays);
// Goes up with every change of the displays.
uint32_t ConfigurationChangeCount();

struct CursorState {
  CGPoint location{};  // where it was last moved to, global
  int hideLevel = 0;   // shown at 0
  bool mouseMovesCursor = true;
  bool hasImage = false;  // false: the theme cursor
  ThemeCursor themeCursor = kThemeArrowCursor;
  Cursor image{};
};
const CursorState& GetCursorState();
// Records that the image shown is the arrow (InitCursor).
void MarkCursorArrow();

// What shows the cursor: the screen's, when it has one.
class CursorDevice {
 public:
  virtual ~CursorDevice() = default;
  virtual void Show(bool shown) = 0;
  virtual void SetImage(const Cursor& image) = 0;
  virtual void MoveTo(CGPoint global) = 0;
  virtual void SetMouseMovesCursor(bool moves) = 0;
};
// The device is not owned; null: the cursor is a state only.
void SetCursorDevice(CursorDevice* device);

}  // namespace displayhost
