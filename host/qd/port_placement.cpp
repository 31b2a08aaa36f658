// Ports of windows: their pixels, their place on the screen, and showing
// what was drawn into them.
#include "QDHost.h"
#include "qd_port.h"

namespace {

// One callback serves all ports; while it is null, flushing does nothing.
qdhost::PortFlusher gFlusher = nullptr;

}  // namespace

OSErr qdhost::AttachPortPixels(CGrafPtr port, void* pixels, uint32_t rowBytes, int16_t width, int16_t height) {
  // Pixels take 4 bytes each, so a width of 100 needs at least 400 bytes per row. Width is tested
  // first, which keeps the cast from seeing a negative value.
  if (!IsValidPort(port) || pixels == nullptr || width <= 0 || height <= 0 ||
      rowBytes < static_cast<uint32_t>(width) * 4u) {
    return paramErr;
  }
  Rect bounds{0, 0, height, width};
  port->portRect = bounds;
  port->pixMap.bounds = bounds;
  // Only the address is stored; the buffer stays the caller's and must outlast drawing into the
  // port.
  port->pixMap.baseAddr = pixels;
  port->pixMap.rowBytes = rowBytes;
  port->pixMap.pixelFormat = k32ARGBPixelFormat;
  port->pixMap.pixelSize = 32;
  // Any earlier clip is discarded, so one set for the old size cannot cut the new pixels.
  RectRgn(&port->clip, &qd::kWideOpenRect);
  return noErr;
}

void qdhost::SetPortGlobalOrigin(CGrafPtr port, Point origin) {
  if (IsValidPort(port)) port->globalOrigin = origin;
}

void LocalToGlobal(Point* point) {
  OpaqueGrafPtr* port = qd::CurrentPort();
  if (point == nullptr || port == nullptr) return;
  // With the origin at h = 100, local 5 becomes 105; GlobalToLocal subtracts the same origin
  // again.
  point->h = static_cast<int16_t>(point->h + port->globalOrigin.h);
  point->v = static_cast<int16_t>(point->v + port->globalOrigin.v);
}

void GlobalToLocal(Point* point) {
  OpaqueGrafPtr* port = qd::CurrentPort();
  if (point == nullptr || port == nullptr) return;
  point->h = static_cast<int16_t>(point->h - port->globalOrigin.h);
  point->v = static_cast<int16_t>(point->v - port->globalOrigin.v);
}

void qdhost::SetPortFlusher(PortFlusher flusher) { gFlusher = flusher; }

void QDFlushPortBuffer(CGrafPtr port, RgnHandle region) {
  if (gFlusher == nullptr || !IsValidPort(port)) return;
  OpaqueRgnHandle area;
  RectRgn(&area, &port->portRect);
  // The region is in the port's own coordinates; a null one means the whole port. The callback is
  // skipped when nothing remains.
  if (region != nullptr) SectRgn(&area, region, &area);
  if (!EmptyRgn(&area)) gFlusher(port, area);
}
