// Ports, offscreen worlds, the current port and device, colours and clip.
#include <new>
#include <unordered_set>

#include "qd_port.h"

namespace {

// The record that decides which ports exist. Ports are checked by address against livePorts before
// they are dereferenced, so a pointer to a disposed port is refused without touching freed memory.
struct QuickDrawState {
  std::unordered_set<const OpaqueGrafPtr*> livePorts;
  OpaqueGrafPtr* currentPort = nullptr;
  GDHandle currentDevice = nullptr;
};

QuickDrawState& State() {
  // Created on the first call, so it is ready even when another file's static initialiser makes a
  // port.
  static QuickDrawState state;
  return state;
}

OpaqueGrafPtr* LivePort(CGrafPtr port) { return IsValidPort(port) ? port : nullptr; }

// Makes a port without setting its pixel address, format or depth; NewGWorldFromPtr fills these in
// afterwards, while CreateNewPort leaves them as they are. Null means that memory ran out.
CGrafPtr MakePort(const Rect& bounds) {
  auto* port = new (std::nothrow) OpaqueGrafPtr;
  if (!port) return nullptr;
  port->portRect = bounds;
  port->pixMap.bounds = bounds;
  RectRgn(&port->clip, &qd::kWideOpenRect);
  // From here on IsValidPort accepts the port; DisposePort is what takes it out again.
  State().livePorts.insert(port);
  return port;
}

// The inverse of FormatOfDepth. Both return 0 for what is not supported, which the world
// constructors turn into cDepthErr.
int16_t DepthOfFormat(uint32_t pixelFormat) {
  switch (pixelFormat) {
    case k1MonochromePixelFormat: return 1;
    case k16BE555PixelFormat: return 16;
    case k32ARGBPixelFormat: return 32;
    case k8IndexedGrayPixelFormat: return 8;
    default: return 0;
  }
}

uint32_t FormatOfDepth(int16_t depth) {
  switch (depth) {
    case 1: return k1MonochromePixelFormat;
    case 8: return k8IndexedGrayPixelFormat;
    case 16: return k16BE555PixelFormat;
    case 32: return k32ARGBPixelFormat;
    default: return 0;
  }
}

// Rounds a partly used byte up: 10 pixels of 1 bit need (10 + 7) / 8 = 2 bytes. The rectangle must
// not be empty or inverted, as a negative width would turn into a huge unsigned one.
uint32_t RowBytesFor(const Rect& bounds, int16_t depth) {
  return (static_cast<uint32_t>(bounds.right - bounds.left) * static_cast<uint32_t>(depth) + 7u) / 8u;
}

}  // namespace

namespace qd {

OpaqueGrafPtr* CurrentPort() { return LivePort(State().currentPort); }

OpaqueGrafPtr* PortOfPixMap(PixMapHandle pixMap) {
  if (pixMap == nullptr) return nullptr;
  for (const OpaqueGrafPtr* port : State().livePorts) {
    // A PixMapHandle is the address of the pixMapPointer field inside a port. Only addresses are
    // compared and the handle itself is never followed, so a handle of a disposed port simply
    // finds nothing. The search is linear in the number of live ports.
    if (&port->pixMapPointer == pixMap) return const_cast<OpaqueGrafPtr*>(port);
  }
  return nullptr;
}

}  // namespace qd

CGrafPtr CreateNewPort() { return MakePort(Rect{}); }

void DisposePort(CGrafPtr port) {
  QuickDrawState& state = State();
  // Erasing doubles as the validity check: null, unknown and already disposed ports return here,
  // so nothing is deleted twice.
  if (!state.livePorts.erase(port)) return;
  if (state.currentPort == port) {
    // The device goes along with the port, since SetGWorld sets them as a pair.
    state.currentPort = nullptr;
    state.currentDevice = nullptr;
  }
  // Frees the pixels of a NewGWorld world through ownPixels; a buffer given to NewGWorldFromPtr
  // remains the caller's.
  delete port;
}

bool IsValidPort(CGrafPtr port) { return port && State().livePorts.count(port) != 0; }

void GetPort(GrafPtr* port) {
  if (port) *port = qd::CurrentPort();
}

void SetPort(GrafPtr port) {
  // A dead or null port leaves the current one in place, and the current device is not changed.
  // Only SetGWorld can select no port at all.
  if (IsValidPort(port)) State().currentPort = port;
}

CGrafPtr GetWindowPort(WindowRef window) { return window ? window->port : nullptr; }

void SetPortWindowPort(WindowRef window) { SetPort(GetWindowPort(window)); }

Rect* GetPortBounds(CGrafPtr port, Rect* bounds) {
  if (bounds) *bounds = IsValidPort(port) ? port->portRect : Rect{};
  return bounds;
}

PixMapHandle GetPortPixMap(CGrafPtr port) { return IsValidPort(port) ? &port->pixMapPointer : nullptr; }

QDErr NewGWorldFromPtr(GWorldPtr* world, uint32_t pixelFormat, const Rect* bounds, void* /*colourTable*/,
                       GDHandle /*device*/, uint32_t /*flags*/, void* buffer, int32_t rowBytes) {
  if (!world || !bounds) return paramErr;
  *world = nullptr;
  // The output was cleared just before, so each failure from here on leaves the caller with a null
  // world and not an old pointer.
  int16_t depth = DepthOfFormat(pixelFormat);
  if (depth == 0) return cDepthErr;
  // EmptyRect has to come first, because RowBytesFor relies on a positive width; likewise the sign
  // of rowBytes is checked before the unsigned comparison.
  if (EmptyRect(bounds) || !buffer || rowBytes < 0 || static_cast<uint32_t>(rowBytes) < RowBytesFor(*bounds, depth)) {
    return paramErr;
  }
  CGrafPtr port = MakePort(*bounds);
  if (!port) return memFullErr;
  port->pixMap.baseAddr = buffer;
  port->pixMap.rowBytes = static_cast<uint32_t>(rowBytes);
  port->pixMap.pixelFormat = pixelFormat;
  port->pixMap.pixelSize = depth;
  *world = port;
  return 0;
}

QDErr NewGWorld(GWorldPtr* world, int16_t depth, const Rect* bounds, void* colourTable, GDHandle device,
                uint32_t flags) {
  if (!world || !bounds) return paramErr;
  *world = nullptr;
  uint32_t pixelFormat = FormatOfDepth(depth);
  if (pixelFormat == 0) return cDepthErr;
  // Checked here as well as in NewGWorldFromPtr, because the sizes below are computed before that
  // call.
  if (EmptyRect(bounds)) return paramErr;
  // Rows start on 16-byte boundaries, as the vector code of the Mac liked.
  uint32_t rowBytes = (RowBytesFor(*bounds, depth) + 15u) & ~15u;
  // rowBytes was just rounded up to a multiple of 16: 33 pixels of 1 bit need 5 bytes and get 16.
  size_t size = static_cast<size_t>(rowBytes) * static_cast<size_t>(bounds->bottom - bounds->top);
  // The trailing () zeroes the pixels, and nothrow turns a failed allocation into the null tested
  // next.
  std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[size]());
  if (!pixels) return memFullErr;
  QDErr error = NewGWorldFromPtr(world, pixelFormat, bounds, colourTable, device, flags, pixels.get(),
                                 static_cast<int32_t>(rowBytes));
  // Ownership passes only once the port exists; after an error the local pointer frees the pixels.
  // Moving it does not move the array, so baseAddr stays correct.
  if (error == 0) (*world)->ownPixels = std::move(pixels);
  return error;
}

void DisposeGWorld(GWorldPtr world) { DisposePort(world); }

void GetGWorld(CGrafPtr* port, GDHandle* device) {
  if (port) *port = qd::CurrentPort();
  if (device) *device = State().currentDevice;
}

void SetGWorld(CGrafPtr port, GDHandle device) {
  // Null is accepted and means no current port, but a dead port is refused together with its
  // device.
  if (port && !IsValidPort(port)) return;
  State().currentPort = port;
  State().currentDevice = device;
}

PixMapHandle GetGWorldPixMap(GWorldPtr world) { return GetPortPixMap(world); }

// Follows the handle in two steps, to the port's pointer and then to its pixel map. Unlike
// PortOfPixMap this does not check for a live port, so the handle must belong to one.
void* GetPixBaseAddr(PixMapHandle pixMap) { return pixMap ? (*pixMap)->baseAddr : nullptr; }

uint32_t GetPixRowBytes(PixMapHandle pixMap) { return pixMap ? (*pixMap)->rowBytes : 0; }

int16_t GetPixDepth(PixMapHandle pixMap) { return pixMap ? (*pixMap)->pixelSize : 0; }

Rect* GetPixBounds(PixMapHandle pixMap, Rect* bounds) {
  if (bounds) *bounds = pixMap ? (*pixMap)->bounds : Rect{};
  return bounds;
}

void RGBForeColor(const RGBColor* colour) {
  if (OpaqueGrafPtr* port = qd::CurrentPort(); port && colour) port->foreColour = *colour;
}

void RGBBackColor(const RGBColor* colour) {
  if (OpaqueGrafPtr* port = qd::CurrentPort(); port && colour) port->backColour = *colour;
}

// Without a current port this gives black, and GetBackColor white: the colours a new port starts
// with. The 1-bit conversions therefore still have two distinct colours to work with.
void GetForeColor(RGBColor* colour) {
  if (!colour) return;
  OpaqueGrafPtr* port = qd::CurrentPort();
  *colour = port ? port->foreColour : RGBColor{0, 0, 0};
}

void GetBackColor(RGBColor* colour) {
  if (!colour) return;
  OpaqueGrafPtr* port = qd::CurrentPort();
  *colour = port ? port->backColour : RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
}

void GetClip(RgnHandle region) {
  // The region is copied, here and in SetClip, so later changes to the caller's region do not
  // alter the port's clip.
  if (OpaqueGrafPtr* port = qd::CurrentPort()) CopyRgn(&port->clip, region);
}

void SetClip(RgnHandle region) {
  if (OpaqueGrafPtr* port = qd::CurrentPort()) CopyRgn(region, &port->clip);
}

void ClipRect(const Rect* rect) {
  if (OpaqueGrafPtr* port = qd::CurrentPort()) RectRgn(&port->clip, rect);
}

RgnHandle GetPortClipRegion(CGrafPtr port, RgnHandle region) {
  // For a dead port the caller's region keeps its old content and is returned all the same.
  if (IsValidPort(port)) CopyRgn(&port->clip, region);
  return region;
}
