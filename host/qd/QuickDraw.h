// QuickDraw: graphics ports over pixel buffers, offscreen worlds, the
// current port and device, colours and clip regions.
//
// Everything here is process-wide state used from the main thread, as on
// the Mac. A port is live from its creation until it is disposed of;
// calls given a port that is not live (or null) do nothing, and
// IsValidPort answers whether a pointer is a live port. Disposing of the
// current port leaves no port current.
//
// Pixels are words in the machine's own byte order (the native-endian
// pixel maps of the Mac); rows run downward from the base address.
#pragma once

#include <cstdint>

#include "MacTypes.h"
#include "QDRegions.h"

// Pixel formats of pixel maps (the QuickDraw format codes).
enum : uint32_t {
  k1MonochromePixelFormat = 1,  // 8 pixels a byte, the leftmost in bit 7; a set bit is drawn in
                                // the current port's foreground colour, a clear bit in its
                                // background colour; writing clears the bits of pixels of the
                                // background colour and sets all others
  k16BE555PixelFormat = 16,   // 16-bit words: red 14-10, green 9-5, blue 4-0; bit 15 is
                              // written 1 for opaque colours (an alpha bit) and ignored on reading
  k32ARGBPixelFormat = 32,    // 32-bit words 0xAARRGGBB
  k8IndexedGrayPixelFormat = 40  // one byte a pixel
};

// Flags of NewGWorld and NewGWorldFromPtr; pixels are always the
// machine's own words here, so neither changes how they are read.
enum : uint32_t { keepLocal = 1u << 3, kNativeEndianPixMap = 1u << 8 };

using QDErr = OSErr;

enum : QDErr {
  cDepthErr = -157  // unsupported pixel depth or format
};

inline bool operator==(const RGBColor& a, const RGBColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// An 8 x 8 one-bit pattern: one byte a row, the leftmost pixel in bit 7.
struct Pattern {
  uint8_t pat[8];
};

struct PixMap {
  void* baseAddr = nullptr;
  uint32_t rowBytes = 0;
  Rect bounds{};
  uint32_t pixelFormat = 0;
  int16_t pixelSize = 0;  // bits per pixel
  int32_t hRes = 72 << 16;  // resolution, 16.16 fixed point dots per inch
  int32_t vRes = 72 << 16;
};
using PixMapPtr = PixMap*;
using PixMapHandle = PixMap**;

// A graphics device: the screen area it covers and its depth.
struct GDevice {
  Rect gdRect{};
  int16_t pixelSize = 32;
};
using GDPtr = GDevice*;
using GDHandle = GDevice**;

struct OpaqueGrafPtr;
using GrafPtr = OpaqueGrafPtr*;
using CGrafPtr = OpaqueGrafPtr*;
using GWorldPtr = OpaqueGrafPtr*;

// The drawing side of a window: the port over its backing store. The
// window manager's window records begin with this one.
struct OpaqueWindowPtr {
  CGrafPtr port = nullptr;
};
using WindowRef = OpaqueWindowPtr*;

// Ports.
CGrafPtr CreateNewPort();  // a port without pixels
void DisposePort(CGrafPtr port);
bool IsValidPort(CGrafPtr port);
void GetPort(GrafPtr* port);
void SetPort(GrafPtr port);
CGrafPtr GetWindowPort(WindowRef window);
// The window's port becomes the current port.
void SetPortWindowPort(WindowRef window);
Rect* GetPortBounds(CGrafPtr port, Rect* bounds);
PixMapHandle GetPortPixMap(CGrafPtr port);

// Shows what was drawn into the port within the region (port coordinates;
// null: the whole port) where the port is on the screen, now: a window's
// port on the screen, nothing for other ports.
void QDFlushPortBuffer(CGrafPtr port, RgnHandle region);

// Offscreen worlds. Depth 1, 8, 16 or 32 (formats 1, 40, 16, 32); others give
// cDepthErr. NewGWorld owns zeroed pixels of its own; NewGWorldFromPtr
// draws into the caller's memory (rowBytes must hold a row).
QDErr NewGWorld(GWorldPtr* world, int16_t depth, const Rect* bounds, void* colourTable, GDHandle device,
                uint32_t flags);
QDErr NewGWorldFromPtr(GWorldPtr* world, uint32_t pixelFormat, const Rect* bounds, void* colourTable,
                       GDHandle device, uint32_t flags, void* buffer, int32_t rowBytes);
void DisposeGWorld(GWorldPtr world);
void GetGWorld(CGrafPtr* port, GDHandle* device);
void SetGWorld(CGrafPtr port, GDHandle device);
PixMapHandle GetGWorldPixMap(GWorldPtr world);
void* GetPixBaseAddr(PixMapHandle pixMap);
uint32_t GetPixRowBytes(PixMapHandle pixMap);
int16_t GetPixDepth(PixMapHandle pixMap);
Rect* GetPixBounds(PixMapHandle pixMap, Rect* bounds);

// Colours of the current port. With no port current the getters answer
// black and white and the setters do nothing.
void RGBForeColor(const RGBColor* colour);
void RGBBackColor(const RGBColor* colour);
void GetForeColor(RGBColor* colour);
void GetBackColor(RGBColor* colour);

// Clip region of the current port (a new port clips to the widest
// rectangle). GetClip copies it into the given region; SetClip copies the
// given region into it.
void GetClip(RgnHandle region);
void SetClip(RgnHandle region);
void ClipRect(const Rect* rect);
RgnHandle GetPortClipRegion(CGrafPtr port, RgnHandle region);

// Points of the current port to and from global (screen) coordinates. A
// window's port lies at its content's place on the screen; an offscreen
// world at the origin. Without a current port nothing changes.
void LocalToGlobal(Point* point);
void GlobalToLocal(Point* point);

// Fill a rectangle of the current port with its background colour (erase)
// or foreground colour (paint), within the port's bounds and clip region.
void EraseRect(const Rect* rect);
void PaintRect(const Rect* rect);
// Complements the red, green and blue of every pixel of the current port
// within the region (port coordinates), the port's bounds and its clip;
// alpha stays.
void InvertRgn(RgnHandle region);
// Moves the pixels of the rectangle of the current port (within its bounds
// and clip region) by (dh, dv); what moves out of the area is lost. The
// area left uncovered is erased with the background colour and stored in
// updateRgn (when given; empty when nothing moved).
void ScrollRect(const Rect* rect, int16_t dh, int16_t dv, RgnHandle updateRgn);
