// The sprite canvas: the off-screen picture on which a sprite scene is
// composed before it is copied to its window. A DIB section in the screen's
// pixel format (24 bits for deeper screens), selected into a memory DC so
// that GDI can draw on it, with the scene's 256 colours kept twice for
// converting 8-bit sprite pixels: as colour entries and as 5-5-5 words.
// Also here: copies onto the canvas (whole DIB rectangles, transparent
// copies, haze copies), painting canvas rectangles to a window, and the
// scene's table of draw callbacks, which draw with GDI at a depth between
// sprites.
//
// Functions answer 0 or a small error code (see canvaserror). A 24-bit
// canvas holds blue, green, red, the window system's order, which GDI draws
// and painting hands over as it is; the copies onto it turn the red, green,
// blue of the game's packed DIBs around as they go. Copy destinations are
// canvas pixels whose y names the bottom row of the block: canvas and
// sprite bitmaps are addressed bottom-up.
#pragma once

#include <cstdint>

#include "WinBitmap.h"
#include "WinGDI.h"
#include "WinTypes.h"

struct tagSCENE;
class ReadyPicture;

namespace canvaserror {
inline constexpr int kScreen = 1;        // no screen DC, unsupported depth, nothing to BitBlt from
inline constexpr int kNoMemory = 2;      // no block for a temporary BITMAPINFO
inline constexpr int kNullArgument = 3;  // null scene, canvas or source
inline constexpr int kNullDC = 4;        // null DC to paint into
inline constexpr int kNoSection = 5;     // memory DC or DIB section not made
inline constexpr int kBitDepth = 7;      // zero bytes a pixel, not 8 bits where needed, copier failed
inline constexpr int kCallbacksFull = 8;
inline constexpr int kNoSuchCallback = 9;
inline constexpr int kDepthsReversed = 10;
}  // namespace canvaserror

struct CanvasHeader {
  BITMAPINFOHEADER header;
  RGBQUAD colors[256];
};
static_assert(sizeof(CanvasHeader) == 1064, "header and 256 colours");

struct tagCANVAS {
  RECT rect;  // (0, 0, width - 1, height - 1)
  std::int32_t width;
  std::int32_t height;
  HBITMAP section;
  HBITMAP previousBitmap;
  HDC memoryDC;
  std::int32_t topDown;  // always clear: the canvas is made bottom-up
  std::uint8_t* bits;
  CanvasHeader info;
  std::uint16_t table16[256];
  // Whether an error box was shown for this canvas: each error is logged,
  // but one bad picture must not open a box on every copy of every paint.
  std::int32_t errorBoxShown;
  // The window the canvas is painted to: its DC tells the screen's depth.
  HWND window;
};

using DrawCallback = void (*)(HDC canvasDC, const BITMAPINFO* canvasHeader, void* canvasBits, int high, int low,
                              RECT dirty, void* userData);

inline constexpr int kMostDrawCallbacks = 50;

struct DrawCallbackEntry {
  DrawCallback function;
  std::int32_t high;
  std::int32_t low;
  void* userData;
};

struct DrawCallbackTable {
  DrawCallbackEntry entries[kMostDrawCallbacks];
  std::int32_t count;
};

// The transparent colour of a source of the given bytes a pixel.
std::uint32_t canvasTransparentKey(int bytesPerPixel);

void* ALLOCATE(std::size_t size);
void FREE(void* pointer);

int SetCanvasColorTable(tagSCENE* scene, const RGBQUAD* colors, int count);
// 0, or 1 when the DIB section could not be made; the canvas then keeps its
// previous picture and size.
int SetCanvasSize(tagSCENE* scene, int width, int height);
int MakeWinGBitmap(tagCANVAS* canvas, int width, int height);
int DisposeCanvas(tagCANVAS* canvas);
void FreeCanvasDoublingBuffer(tagCANVAS* canvas);
int MakeBMIWithColors(BITMAPINFO** out, const BITMAPINFOHEADER* header, const RGBQUAD* colors);
// Flag 1: BitBlt from the memory DC; otherwise StretchDIBits at 1:1 (flag 2
// with colours: through a copy of the header with those colours). A 24-bit
// canvas is handed over as a copy of the rectangle in the window system's
// order (blue, green, red).
int PaintFromCanvas(HDC dc, const RECT* rect, tagCANVAS* canvas, int flags, const RGBQUAD* colors);
int CopyDIBRectToCanvas(tagSCENE* scene, tagCANVAS* canvas, const BITMAPINFOHEADER* dib, int dx, int dy,
                        const RECT* rect);
int TransCopyDIBBitsToCanvas(tagSCENE* scene, tagCANVAS* canvas, const std::uint8_t* bits, int width, int height,
                             int sourceStride, int x, int y);
int TransCopyDIBBitsToCanvasWide(tagSCENE* scene, tagCANVAS* canvas, const std::uint8_t* bits, int width,
                                 int height, int sourceStride, int x, int y, int sourceBitCount);
// The opaque pixels of the picture's block (sourceX, sourceY, width x height)
// with its bottom row at (x, y) of a 24-bit canvas; 0 (also when the block
// leaves the canvas) or kBitDepth for another canvas depth.
int CopyReadyPictureToCanvas(tagCANVAS* canvas, const ReadyPicture& picture, int sourceX, int sourceY, int width,
                             int height, int x, int y);
int FXCopyDIBBitsToCanvas(tagCANVAS* canvas, const std::uint8_t* bits, int width, int height, int sourceStride,
                          int x, int y, int kind, int level);
int FXCopyDIBBitsToCanvasWide(tagCANVAS* canvas, const std::uint8_t* bits, int width, int height,
                              int sourceStride, int x, int y, int kind, int level, int sourceBitCount);
int RegisterDrawCallback(tagSCENE* scene, DrawCallback function, int high, int low, void* userData);
int UnregisterDrawCallback(tagSCENE* scene, DrawCallback function, int high, int low);
int InvokeCallbacks(tagSCENE* scene, tagCANVAS* canvas, int high, int low, const RECT* dirty);

// Test seams: the screen depth the canvas takes (0 asks the screen), and
// the box that shows an error (null restores MessageBoxA).
void canvasSetScreenDepthForTesting(int depth);
using CanvasErrorBox = int (*)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
void canvasSetErrorBoxForTesting(CanvasErrorBox box);
// Shows a box of the board display through that seam.
int canvasShowBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
