// CImageBuffer::DumpImage: a debugging view of a buffer in a window of its
// own, and a raw dump of it to a file.
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "CFString.h"
#include "CImageBuffer.h"
#include "CImageFilter.h"
#include "CarbonEvents.h"
#include "MacWindows.h"
#include "QDTransfer.h"
#include "StSaveQD.h"

namespace {

// The buffer's rows as ARGB words, top to bottom (upside down with flip).
// With alpha the canvas is twice as wide: each row goes on with the alpha
// of its pixels as grey.
struct Canvas {
  uint32_t imageWidth = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> pixels;

  uint32_t* Row(uint32_t y) { return &pixels[size_t{y} * width]; }
  const uint32_t* Row(uint32_t y) const { return &pixels[size_t{y} * width]; }
};

// False when there is no memory for the canvas.
bool PaintCanvas(const CImageBuffer& buffer, bool flip, Canvas& canvas) {
  const bool alpha = buffer.HasAlpha(0);
  canvas.imageWidth = buffer.GetWidth();
  canvas.width = alpha ? 2 * buffer.GetWidth() : buffer.GetWidth();
  canvas.height = buffer.GetHeight();
  try {
    canvas.pixels.assign(size_t{canvas.width} * canvas.height, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (uint32_t y = 0; y < canvas.height; ++y) {
    uint32_t* row = canvas.Row(flip ? canvas.height - 1 - y : y);
    CImageBuffer::GetPixels(buffer.GetPixelPtr(0, y), buffer.GetFormat(), canvas.imageWidth, row,
                            buffer.GetPaletteSize(), buffer.GetPalette());
    if (!alpha) continue;
    for (uint32_t x = 0; x < canvas.imageWidth; ++x) row[canvas.imageWidth + x] = (row[x] >> 24) * 0x01010101u;
  }
  return true;
}

struct WorldDisposer {
  void operator()(GWorldPtr world) const { DisposeGWorld(world); }
};

// Waits for the mouse button to go down and up again: the next press and
// the release that follows it. They are taken from the queue, so that
// they reach no window once this one is gone, and a click whose press and
// release arrive together still counts.
void WaitForClick() {
  static const EventTypeSpec kButtonEvents[] = {{kEventClassMouse, kEventMouseDown}, {kEventClassMouse, kEventMouseUp}};
  bool pressed = false;
  for (;;) {
    EventRef event = nullptr;
    // Nothing comes any more once the application quits.
    if (ReceiveNextEvent(2, kButtonEvents, kEventDurationForever, true, &event) != noErr) return;
    const bool down = GetEventKind(event) == kEventMouseDown;
    ReleaseEvent(event);
    if (down) {
      pressed = true;
    } else if (pressed) {
      return;
    }
  }
}

// Shows the canvas in a document window 30 pixels right of and 50 below the
// screen's corner until the next click.
void ShowCanvas(Canvas& canvas) {
  constexpr int16_t kLeft = 30, kTop = 50;
  if (canvas.width > uint32_t{32767 - kLeft} || canvas.height > uint32_t{32767 - kTop}) return;
  const Rect local{0, 0, static_cast<int16_t>(canvas.height), static_cast<int16_t>(canvas.width)};
  GWorldPtr rawWorld = nullptr;
  if (NewGWorldFromPtr(&rawWorld, k32ARGBPixelFormat, &local, nullptr, nullptr, kNativeEndianPixMap,
                       canvas.pixels.data(), static_cast<int32_t>(canvas.width * 4)) != noErr) {
    return;
  }
  std::unique_ptr<OpaqueGrafPtr, WorldDisposer> world(rawWorld);
  const Rect bounds{kTop, kLeft, static_cast<int16_t>(kTop + local.bottom), static_cast<int16_t>(kLeft + local.right)};
  WindowRef window = nullptr;
  if (CreateNewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute, &bounds, &window) != noErr) return;
  SetWindowTitleWithCFString(window, CFSTR("CImageBuffer"));
  ShowWindow(window);
  CGrafPtr port = GetWindowPort(window);
  SetPort(port);
  const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
  RGBForeColor(&black);
  RGBBackColor(&white);
  CopyBits(GetPortBitMapForCopyBits(rawWorld), GetPortBitMapForCopyBits(port), &local, &local, srcCopy, nullptr);
  // The content is drawn: the new window's first update must not erase it.
  ValidWindowRect(window, &local);
  QDFlushPortBuffer(port, nullptr);
  WaitForClick();
  DisposeWindow(window);
}

// Rows of ARGB words in the machine's byte order, top to bottom; the alpha
// half of the canvas is left out.
void SaveRaw(const void* owner, const Canvas& canvas) {
  char name[64];
  std::snprintf(name, sizeof name, "%p_%lux%lu.raw", owner, static_cast<unsigned long>(canvas.imageWidth),
                static_cast<unsigned long>(canvas.height));
  std::FILE* file = std::fopen(name, "wb");
  if (!file) return;
  for (uint32_t y = 0; y < canvas.height; ++y) std::fwrite(canvas.Row(y), sizeof(uint32_t), canvas.imageWidth, file);
  std::fclose(file);
}

}  // namespace

void CImageBuffer::DumpImage(bool show, bool save, bool flip) const {
  if (mWidth == 0 || mHeight == 0 || !RunFits(0, mWidth)) return;
  StSaveQDPort keepPort;
  if (sScaleSmall && mWidth <= 127 && mHeight <= 127) {
    uint32_t width = mWidth;
    uint32_t height = mHeight;
    do {
      width *= 2;
      height *= 2;
    } while (width < 128 && height < 128);
    std::vector<uint32_t> pixels(size_t{width} * height);
    CImageBuffer enlarged(width, height, kIBFormatARGB8888, width * 4, pixels.data());
    CImageFilter filter;
    filter.ApplyFilter(kIFScaleLinear, *this, CGRectMake(0, 0, static_cast<float>(mWidth), static_cast<float>(mHeight)),
                       enlarged, CGRectMake(0, 0, static_cast<float>(width), static_cast<float>(height)));
    enlarged.DumpImage(show, save, flip);
    return;
  }
  if (!show && !save) return;
  Canvas canvas;
  if (!PaintCanvas(*this, flip, canvas)) return;
  if (show) ShowCanvas(canvas);
  if (save) SaveRaw(this, canvas);
}
