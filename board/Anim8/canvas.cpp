/*
 * Keeps the picture being composed in a DIB section selected into a memory DC, copies pixel blocks
 * onto it, runs draw callbacks for a range of depths and paints finished rectangles to a device
 * context. SetCanvasSize comes first, since it creates the section and records the size that the
 * fit checks use. Rows are stored bottom-up, so blocks are placed by their bottom row. GDI and
 * direct memory writes share the same pixels, which is why GdiFlush runs before the bits are
 * touched. Errors pass through Report and come back as codes.
 */
#include "canvas.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "WinDeviceContexts.h"
#include "WinDialogs.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinMemory.h"
#include "WinRegions.h"
#include "WinServices.h"
#include "animate.h"
#include "dib.h"
#include "dib_copy.h"
#include "ready_picture.h"

namespace {

// Zero means the real screen is asked.
int gScreenDepthForTesting = 0;
CanvasErrorBox gErrorBox = nullptr;

}  // namespace

// Declared ahead because Report calls it before its definition, and outside the unnamed namespaces
// so that both refer to one function.
int canvasShowBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

namespace {

// Codes 1 to 7 are logged; the box opens once for a canvas (and always
// when there is no canvas to remember it by).
int Report(tagCANVAS* canvas, int code, int line) {
  char text[64];
  std::snprintf(text, sizeof text, "Canvas error %d at line %d\r\n", code, line);
  OutputDebugStringA(text);
  if (canvas != nullptr) {
    if (canvas->errorBoxShown != 0) return code;
    // Set before the box opens: a message box runs its own message loop, and a repaint inside it
    // may report again.
    canvas->errorBoxShown = 1;
  }
  canvasShowBox(nullptr, text, "Canvas", 16);
  return code;
}

// A macro, so that __LINE__ names the place of the error and not a line inside Report.
#define CANVAS_ERROR(canvas, code) Report((canvas), (code), __LINE__)

// The depth of the screen the canvas is shown on, asked of the DC of its
// window (the desktop's DC reports the depth of off-screen pictures).
int ScreenDepth(HWND window) {
  if (gScreenDepthForTesting != 0) return gScreenDepthForTesting;
  HDC screen = GetDC(window);
  // A depth of 0 is turned down by CanvasBitCount, so a missing DC ends as a screen error in
  // MakeWinGBitmap.
  if (screen == nullptr) return 0;
  const int depth = GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(window, screen);
  return depth;
}

// A 32-bit screen gets a 24-bit canvas. Depths such as 4 or 15 give 0, which means no canvas can
// be made.
int CanvasBitCount(int screenDepth) {
  if (screenDepth >= 25) return 24;
  if (screenDepth == 16 || screenDepth == 24 || screenDepth == 8) return screenDepth;
  return 0;
}

int BytesPerPixel(int bitCount) { return bitCount / 8; }

// DIB rows are padded to four bytes: 101 pixels at 24 bits take 303 bytes, rounded up to 304.
int CanvasStride(const tagCANVAS* canvas) {
  return (BytesPerPixel(canvas->info.header.biBitCount) * canvas->width + 3) & ~3;
}

// Whether the block of width x height whose bottom row is at (x, y) lies
// inside the canvas: the copiers trust their arguments.
bool FitsCanvas(const tagCANVAS* canvas, int x, int y, int width, int height) {
  // Tells whether the whole block fits; nothing is trimmed. A block 10 high with its bottom row at
  // y 9 has its top row at 0 and just fits. Null bits fail as well, so nothing is copied to a
  // canvas without a section.
  return canvas->bits != nullptr && x >= 0 && width >= 0 && height >= 0 && x + width <= canvas->width &&
         y < canvas->height && y - height + 1 >= 0;
}

// Gives the start of the buffer and the byte offset separately, because the copiers take them as
// two arguments.
std::uint8_t* CanvasAddress(tagCANVAS* canvas, int x, int y, int* offset) {
  *offset = static_cast<int>(dibGetPixelOffsetTopDownWide(x, y, canvas->width, canvas->height, canvas->topDown,
                                                          BytesPerPixel(canvas->info.header.biBitCount)));
  return canvas->bits;
}

// A 24-bit canvas holds blue, green, red, the order of the window system's
// DIB sections: GDI draws on it and painting hands it over as it is, and
// the copies onto it write that order (the game's own DIBs hold red, green,
// blue).
constexpr DibPixelOrder kCanvasOrder = DibPixelOrder::kBlueFirst;

void SetCanvasClip(tagCANVAS* canvas, const RECT* rect) {
  // Regions exclude their right and bottom edges, so callers must pass a window-style rectangle
  // and not an inclusive one.
  HRGN region = CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
  if (region == nullptr) return;
  SelectObject(canvas->memoryDC, region);  // the DC keeps a copy
  DeleteObject(region);
}

// The haze's stipple continues across neighbouring blocks.
int PatternPhase(int x, int y) { return ((x * 2) & 14) | (y & 1); }

}  // namespace

void canvasSetScreenDepthForTesting(int depth) { gScreenDepthForTesting = depth; }
void canvasSetErrorBoxForTesting(CanvasErrorBox box) { gErrorBox = box; }

// MessageBoxA is used unless a test has put its own function in place.
int canvasShowBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return (gErrorBox != nullptr ? gErrorBox : MessageBoxA)(owner, text, caption, type);
}

// Chosen by the depth of the source picture. IsTransparent in animate.cpp tests the same values
// for hit testing, so change both together.
std::uint32_t canvasTransparentKey(int bytesPerPixel) {
  switch (bytesPerPixel) {
    case 1: return 0;
    case 2: return 0xFC1F;
    case 3: return 0xFF00FF;
    default: return 0xFFFFFF;
  }
}

void* ALLOCATE(std::size_t size) {
  // GHND asks for movable, zeroed memory. InitAnimate depends on the zeroing for its empty tables.
  HGLOBAL block = GlobalAlloc(GHND, size);
  return block == nullptr ? nullptr : GlobalLock(block);
}

void FREE(void* pointer) {
  if (pointer == nullptr) return;
  // The handle is recovered from the pointer, so callers need to keep only the pointer. It must be
  // one that ALLOCATE returned.
  HGLOBAL block = GlobalHandle(pointer);
  GlobalUnlock(block);
  GlobalFree(block);
}

int SetCanvasColorTable(tagSCENE* scene, const RGBQUAD* colors, int count) {
  if (scene == nullptr || colors == nullptr) return CANVAS_ERROR(nullptr, canvaserror::kNullArgument);
  tagCANVAS& canvas = scene->canvas;
  // The tables hold 256 entries; a larger count is cut and a negative one becomes 0.
  count = std::clamp(count, 0, 256);
  for (int i = 0; i < count; ++i) {
    canvas.info.colors[i] = colors[i];
    // Packs five bits per channel, with red on top: red 255, green 128, blue 0 gives 31 << 10 plus
    // 16 << 5, which is 0x7E00. Both tables are filled together so that they describe the same
    // colours.
    canvas.table16[i] = static_cast<std::uint16_t>(((colors[i].rgbRed >> 3) << 10) |
                                                   ((colors[i].rgbGreen >> 3) << 5) | (colors[i].rgbBlue >> 3));
  }
  return 0;
}

int SetCanvasSize(tagSCENE* scene, int width, int height) {
  if (scene == nullptr) return CANVAS_ERROR(nullptr, canvaserror::kNullArgument);
  // The listed rectangles were clipped to the old size and may not fit the new one.
  ClearInvalidRects(scene);
  tagCANVAS& canvas = scene->canvas;
  // Must be set before MakeWinGBitmap, which asks this window's screen for its depth.
  canvas.window = scene->window;
  // On failure the old width, height and rectangle stay, and they still match the old section.
  if (MakeWinGBitmap(&canvas, width, height) != 0) return 1;
  // Inclusive edges: a width of 640 gives right 639. Nothing is marked dirty here, so the caller
  // has to invalidate what it wants painted.
  scene->rect = RECT{0, 0, width - 1, height - 1};
  canvas.width = width;
  canvas.height = height;
  canvas.rect = scene->rect;
  return 0;
}

int MakeWinGBitmap(tagCANVAS* canvas, int width, int height) {
  if (canvas == nullptr) return CANVAS_ERROR(nullptr, canvaserror::kNullArgument);
  const int bitCount = CanvasBitCount(ScreenDepth(canvas->window));
  if (bitCount == 0) return CANVAS_ERROR(canvas, canvaserror::kScreen);
  // Starts from a copy so that the colour table carries over, and leaves the canvas's own header
  // alone until the new section exists.
  CanvasHeader info = canvas->info;
  info.header = BITMAPINFOHEADER{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  // A positive height makes the section bottom-up, which goes with topDown being set to 0 below.
  info.header.biHeight = height;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(bitCount);
  info.header.biCompression = BI_RGB;
  if (canvas->memoryDC == nullptr) {
    canvas->memoryDC = CreateCompatibleDC(nullptr);
    if (canvas->memoryDC == nullptr) return CANVAS_ERROR(canvas, canvaserror::kNoSection);
  }
  // The new section is made before the old one goes, so that a canvas that
  // cannot grow keeps showing what it showed.
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(canvas->memoryDC, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                     &bits, nullptr, 0);
  if (section == nullptr || bits == nullptr) {
    if (section != nullptr) DeleteObject(section);
    // The DC is dropped only if no older section is selected into it; otherwise the old canvas
    // still needs it.
    if (canvas->section == nullptr) {
      DeleteDC(canvas->memoryDC);
      canvas->memoryDC = nullptr;
    }
    return CANVAS_ERROR(canvas, canvaserror::kNoSection);
  }
  // Selecting the new section frees the old one from the DC. That has to happen first, because a
  // bitmap cannot be deleted while it is selected.
  HGDIOBJ previous = SelectObject(canvas->memoryDC, section);
  if (canvas->section != nullptr) {
    DeleteObject(canvas->section);
  } else {
    // Only the first selection returns the DC's original bitmap, which DisposeCanvas needs later.
    // On a resize the returned handle is the old section.
    canvas->previousBitmap = static_cast<HBITMAP>(previous);
  }
  canvas->section = section;
  canvas->bits = static_cast<std::uint8_t*>(bits);
  canvas->info = info;
  canvas->topDown = 0;
  return 0;
}

int DisposeCanvas(tagCANVAS* canvas) {
  if (canvas == nullptr) return CANVAS_ERROR(nullptr, canvaserror::kNullArgument);
  if (canvas->memoryDC != nullptr) {
    if (canvas->section != nullptr) {
      // The original bitmap goes back first, so that the section is no longer selected when it is
      // deleted.
      SelectObject(canvas->memoryDC, canvas->previousBitmap);
      DeleteObject(canvas->section);
    }
    DeleteDC(canvas->memoryDC);
  }
  // Clearing the handles makes a second call harmless and lets MakeWinGBitmap start anew. Null
  // bits also make FitsCanvas refuse later copies.
  canvas->memoryDC = nullptr;
  canvas->section = nullptr;
  canvas->previousBitmap = nullptr;
  canvas->bits = nullptr;
  return 0;
}

// Holds nothing to free; TerminateAnimate calls it before DisposeCanvas.
void FreeCanvasDoublingBuffer(tagCANVAS*) {}

// On success the caller owns *out and must pass it to FREE. On failure *out is not written.
int MakeBMIWithColors(BITMAPINFO** out, const BITMAPINFOHEADER* header, const RGBQUAD* colors) {
  if (out == nullptr || header == nullptr || colors == nullptr) {
    return CANVAS_ERROR(nullptr, canvaserror::kNullArgument);
  }
  auto* info = static_cast<CanvasHeader*>(ALLOCATE(sizeof(CanvasHeader)));
  if (info == nullptr) return CANVAS_ERROR(nullptr, canvaserror::kNoMemory);
  info->header = *header;
  // Copies the full table whatever the bit depth, so colors must point to as many entries as
  // CanvasHeader holds.
  std::memcpy(info->colors, colors, sizeof info->colors);
  *out = reinterpret_cast<BITMAPINFO*>(info);
  return 0;
}

int PaintFromCanvas(HDC dc, const RECT* rect, tagCANVAS* canvas, int flags, const RGBQUAD* colors) {
  if (canvas == nullptr || rect == nullptr) return CANVAS_ERROR(canvas, canvaserror::kNullArgument);
  if (dc == nullptr) return CANVAS_ERROR(canvas, canvaserror::kNullDC);
  // The rectangle is inclusive, hence the extra 1 in both sizes.
  const int width = rect->right - rect->left + 1;
  const int height = rect->bottom - rect->top + 1;
  // Bit 1 of flags paints from the memory DC with BitBlt. Without it the bits are sent by
  // StretchDIBits, which needs no DC on the canvas side.
  if ((flags & 1) != 0) {
    if (canvas->memoryDC == nullptr || canvas->section == nullptr) return CANVAS_ERROR(canvas, canvaserror::kScreen);
    BitBlt(dc, rect->left, rect->top, width, height, canvas->memoryDC, rect->left, rect->top, SRCCOPY);
    return 0;
  }
  if (canvas->bits == nullptr) return CANVAS_ERROR(canvas, canvaserror::kScreen);
  // Callbacks may have drawn through GDI, which batches its calls; they must be finished before
  // the bits are read.
  GdiFlush();
  BITMAPINFO* header = reinterpret_cast<BITMAPINFO*>(&canvas->info);
  BITMAPINFO* temporary = nullptr;
  // Bit 2 swaps in another colour table for this paint only, leaving the canvas's own table as it
  // was.
  if ((flags & 2) != 0 && colors != nullptr) {
    const int code = MakeBMIWithColors(&temporary, &canvas->info.header, colors);
    if (code != 0) return code;
    header = temporary;
  }
  // StretchDIBits counts the source rows of a bottom-up bitmap from the bottom: with height 480
  // and a rectangle whose bottom is 199, sourceY is 280.
  const int sourceY = std::abs(canvas->height) - rect->bottom - 1;
  StretchDIBits(dc, rect->left, rect->top, width, height, rect->left, sourceY, width, height, canvas->bits, header,
                DIB_RGB_COLORS, SRCCOPY);
  FREE(temporary);
  return 0;
}

// The rectangle is in the bitmap's coordinates, and dx and dy are subtracted to get the place on
// the canvas.
int CopyDIBRectToCanvas(tagSCENE*, tagCANVAS* canvas, const BITMAPINFOHEADER* dib, int dx, int dy, const RECT* rect) {
  if (canvas == nullptr || dib == nullptr || rect == nullptr) {
    return CANVAS_ERROR(canvas, canvaserror::kNullArgument);
  }
  const int sourceBytes = BytesPerPixel(dib->biBitCount);
  const int canvasBytes = BytesPerPixel(canvas->info.header.biBitCount);
  // A bitmap of less than one byte per pixel is refused, and so is a top-down one, whose height is
  // not positive.
  if (sourceBytes == 0 || canvasBytes == 0 || dib->biHeight <= 0) return CANVAS_ERROR(canvas, canvaserror::kBitDepth);
  // Both sides clipped: a background smaller than the scene leaves the rest.
  RECT source = *rect;
  source.left = std::max<LONG>(source.left, 0);
  source.top = std::max<LONG>(source.top, 0);
  // A rectangle at 0..99 over a bitmap 80 wide ends at 79, so 80 columns are copied and the rest
  // keep what the canvas held.
  source.right = std::min<LONG>(source.right, dib->biWidth - 1);
  source.bottom = std::min<LONG>(source.bottom, dib->biHeight - 1);
  const int width = source.right - source.left + 1;
  const int height = source.bottom - source.top + 1;
  if (width <= 0 || height <= 0) return 0;
  // Taken from the trimmed rectangle, so cutting off the left or the bottom does not shift the
  // remaining pixels.
  const int x = source.left - dx;
  const int y = source.bottom - dy;
  // The clipping above is against the bitmap only; a block that leaves the canvas is skipped whole
  // and still counts as success.
  if (!FitsCanvas(canvas, x, y, width, height)) return 0;
  const int sourceOffset = static_cast<int>(
      dibGetPixelOffsetTopDownWide(source.left, source.bottom, dib->biWidth, dib->biHeight, 0, sourceBytes));
  const int sourceStride = static_cast<int>(dibRowStride(dib->biBitCount, dib->biWidth));
  int offset = 0;
  std::uint8_t* destination = CanvasAddress(canvas, x, y, &offset);
  GdiFlush();
  if (dibCopyBitsWide(destination, offset, canvasBytes, dibPixelBase(dib) + sourceOffset, width, height,
                      CanvasStride(canvas), sourceStride, sourceBytes, canvas->table16, canvas->info.colors,
                      kCanvasOrder) != 0) {
    return CANVAS_ERROR(canvas, canvaserror::kBitDepth);
  }
  return 0;
}

// For 8-bit canvases only; other depths are reported as an error, and the wide version below
// handles them.
int TransCopyDIBBitsToCanvas(tagSCENE* scene, tagCANVAS* canvas, const std::uint8_t* bits, int width, int height,
                             int sourceStride, int x, int y) {
  if (scene == nullptr || canvas == nullptr || bits == nullptr) {
    return CANVAS_ERROR(canvas, canvaserror::kNullArgument);
  }
  if (canvas->info.header.biBitCount != 8) return CANVAS_ERROR(canvas, canvaserror::kBitDepth);
  if (!FitsCanvas(canvas, x, y, width, height)) return 0;
  int offset = 0;
  std::uint8_t* destination = CanvasAddress(canvas, x, y, &offset);
  GdiFlush();
  TransCopyDIBBitsX(destination, offset, bits, width, height, CanvasStride(canvas), sourceStride, 0);
  return 0;
}

namespace {

// Where a wide copy of a width x height block with its bottom row at (x, y)
// lands; the copy is skipped (0) when the block leaves the canvas, refused
// (7) for a depth of zero bytes.
struct WideCopy {
  // A refusal sets code and an off-canvas block sets skip. Callers return code in both cases, so a
  // skipped block reports 0.
  int code = 0;
  bool skip = false;
  std::uint8_t* destination = nullptr;
  int offset = 0;
  int canvasBytes = 0;
  int sourceBytes = 0;
};

WideCopy PrepareWideCopy(tagCANVAS* canvas, int width, int height, int x, int y, int sourceBitCount) {
  WideCopy copy;
  copy.sourceBytes = BytesPerPixel(sourceBitCount);
  copy.canvasBytes = BytesPerPixel(canvas->info.header.biBitCount);
  // Tested before anything is addressed, because the offset is worked out from the bytes per
  // pixel.
  if (copy.sourceBytes == 0 || copy.canvasBytes == 0) {
    copy.code = CANVAS_ERROR(canvas, canvaserror::kBitDepth);
    return copy;
  }
  copy.skip = !FitsCanvas(canvas, x, y, width, height);
  if (copy.skip) return copy;
  copy.destination = CanvasAddress(canvas, x, y, &copy.offset);
  // Done here once, so the wide copiers can write to the bits directly.
  GdiFlush();
  return copy;
}

}  // namespace

int TransCopyDIBBitsToCanvasWide(tagSCENE* scene, tagCANVAS* canvas, const std::uint8_t* bits, int width,
                                 int height, int sourceStride, int x, int y, int sourceBitCount) {
  if (scene == nullptr || canvas == nullptr || bits == nullptr) {
    return CANVAS_ERROR(canvas, canvaserror::kNullArgument);
  }
  const WideCopy copy = PrepareWideCopy(canvas, width, height, x, y, sourceBitCount);
  if (copy.code != 0 || copy.skip) return copy.code;
  // The transparent key follows the depth of the source, since it is compared with source pixels
  // before any conversion to the canvas's depth.
  if (dibTransCopyBitsWide(copy.destination, copy.offset, copy.canvasBytes, bits, width, height, CanvasStride(canvas),
                           sourceStride, copy.sourceBytes, canvasTransparentKey(copy.sourceBytes), canvas->table16,
                           canvas->info.colors, kCanvasOrder) != 0) {
    return CANVAS_ERROR(canvas, canvaserror::kBitDepth);
  }
  return 0;
}

int CopyReadyPictureToCanvas(tagCANVAS* canvas, const ReadyPicture& picture, int sourceX, int sourceY, int width,
                             int height, int x, int y) {
  if (canvas == nullptr) return CANVAS_ERROR(canvas, canvaserror::kNullArgument);
  if (canvas->info.header.biBitCount != 24) return CANVAS_ERROR(canvas, canvaserror::kBitDepth);
  // Source coordinates count from the corner of the prepared cell. A block that leaves the picture
  // or the canvas is skipped and returns 0.
  if (sourceX < 0 || sourceY < 0 || sourceX + width > picture.Width() || sourceY + height > picture.Height() ||
      !FitsCanvas(canvas, x, y, width, height)) {
    return 0;
  }
  // The canvas is bottom-up: the block's top row lies highest in memory.
  int offset = 0;
  // Moves from the bottom row given by the caller to the top row: y 59 with height 10 starts at
  // row 50.
  std::uint8_t* bits = CanvasAddress(canvas, x, y - height + 1, &offset);
  GdiFlush();
  // The stride is negative because each lower row lies earlier in memory. A 24-bit canvas 640 wide
  // steps by -1920 bytes per row.
  picture.CopyBlock(sourceX, sourceY, width, height, bits + offset, -static_cast<std::ptrdiff_t>(CanvasStride(canvas)));
  return 0;
}

// The unnamed parameter is the effect kind. It is not read, and the copy is made with DIBFX_HAZE
// whatever was asked.
int FXCopyDIBBitsToCanvasWide(tagCANVAS* canvas, const std::uint8_t* bits, int width, int height,
                              int sourceStride, int x, int y, int, int level, int sourceBitCount) {
  if (canvas == nullptr || bits == nullptr) return CANVAS_ERROR(canvas, canvaserror::kNullArgument);
  const WideCopy copy = PrepareWideCopy(canvas, width, height, x, y, sourceBitCount);
  if (copy.code != 0 || copy.skip) return copy.code;
  // The phase comes from the canvas position and repeats every 8 columns and 2 rows: x 5, y 3
  // gives 10 | 1 = 11, and x 13 gives the same. Two pieces of a sprite composed in separate
  // rectangles therefore join without a seam.
  if (dibFXCopyBitsWide(copy.destination, copy.offset, copy.canvasBytes, canvas->table16, canvas->info.colors, bits,
                        width, height, CanvasStride(canvas), sourceStride, copy.sourceBytes, DIBFX_HAZE,
                        PatternPhase(x, y), canvasTransparentKey(copy.sourceBytes),
                        static_cast<std::uint8_t>(level & 0xFF), kCanvasOrder) != 0) {
    return CANVAS_ERROR(canvas, canvaserror::kBitDepth);
  }
  return 0;
}

int FXCopyDIBBitsToCanvas(tagCANVAS* canvas, const std::uint8_t* bits, int width, int height, int sourceStride,
                          int x, int y, int kind, int level) {
  if (canvas == nullptr || bits == nullptr) return CANVAS_ERROR(canvas, canvaserror::kNullArgument);
  // Both sides are 8-bit here, so the source depth passed on is fixed at 8.
  if (canvas->info.header.biBitCount != 8) return CANVAS_ERROR(canvas, canvaserror::kBitDepth);
  return FXCopyDIBBitsToCanvasWide(canvas, bits, width, height, sourceStride, x, y, kind, level, 8);
}

int RegisterDrawCallback(tagSCENE* scene, DrawCallback function, int high, int low, void* userData) {
  if (scene == nullptr) return CANVAS_ERROR(nullptr, canvaserror::kNullArgument);
  // high is the deeper end. Equal values are accepted and register a single depth. This code and
  // the full-table code are returned without a report, so no box opens.
  if (high < low) return canvaserror::kDepthsReversed;
  DrawCallbackTable& table = scene->callbacks;
  if (table.count >= kMostDrawCallbacks) return canvaserror::kCallbacksFull;
  // Entries are appended, and InvokeCallbacks runs them in that order within a band.
  table.entries[table.count++] = DrawCallbackEntry{function, high, low, userData};
  return 0;
}

int UnregisterDrawCallback(tagSCENE* scene, DrawCallback function, int high, int low) {
  if (scene == nullptr) return CANVAS_ERROR(nullptr, canvaserror::kNullArgument);
  DrawCallbackTable& table = scene->callbacks;
  for (int i = 0; i < table.count; ++i) {
    const DrawCallbackEntry& entry = table.entries[i];
    // userData is not compared: of two registrations that differ only there, the earlier one is
    // removed.
    if (entry.function != function || entry.high != high || entry.low != low) continue;
    // Closing the gap by moving the later entries down keeps the calling order of the rest.
    std::copy(table.entries + i + 1, table.entries + table.count, table.entries + i);
    table.entries[--table.count] = DrawCallbackEntry{};
    return 0;
  }
  return canvaserror::kNoSuchCallback;
}

int InvokeCallbacks(tagSCENE* scene, tagCANVAS* canvas, int high, int low, const RECT* dirty) {
  if (scene == nullptr || canvas == nullptr || dirty == nullptr) return 0;
  const DrawCallbackTable& table = scene->callbacks;
  bool clipped = false;
  for (int i = 0; i < table.count; ++i) {
    const DrawCallbackEntry& entry = table.entries[i];
    // Both ranges include their ends, so an entry that only touches the band is called too. One
    // spanning several bands is called once for each.
    if (entry.function == nullptr || entry.low > high || entry.high < low) continue;
    // The clip is set just before the first callback that runs, so a band without callbacks makes
    // no region.
    if (!clipped && canvas->memoryDC != nullptr) {
      // What a callback draws stays inside the rectangle being composed:
      // the canvas elsewhere keeps what was composed there.
      SetCanvasClip(canvas, dirty);
      clipped = true;
    }
    // The depths passed are trimmed to the band: an entry for 100 to 20 in the band 50 to 30
    // receives 50 and 30, so it can draw just that part.
    entry.function(canvas->memoryDC, reinterpret_cast<const BITMAPINFO*>(&canvas->info), canvas->bits,
                   std::min(high, entry.high), std::max(low, entry.low), *dirty, entry.userData);
  }
  if (clipped) {
    // The DC outlives this call, so the narrow clip must be undone. Width and height serve
    // directly as the exclusive edges.
    const RECT whole{0, 0, canvas->width, canvas->height};
    SetCanvasClip(canvas, &whole);
  }
  return 0;
}
