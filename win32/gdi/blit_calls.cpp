// The Win32 blits: BitBlt and StretchBlt between device contexts and
// StretchDIBits from the caller's packed DIB.
#include <climits>

#include "CHBitmap.h"
#include "CHDeviceContext.h"
#include "CHGdiObjects.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"

namespace {

// Checks the device contexts, settles the raster operation and hands the pixels to the destination
// context's DrawBitmap, with the rectangles built in floating point by RectOf. BitBlt and
// StretchBlt share EffectiveRop, which can replace the caller's operation with the mask one;
// StretchBlt goes through CombineScaled when it must scale and combine at once. StretchDIBits has
// no source context: it wraps the caller's bits in a temporary CHBitmap, draws that and releases
// it.
CGRect RectOf(int x, int y, int width, int height) {
  return CGRectMake(static_cast<CGFloat>(x), static_cast<CGFloat>(y), static_cast<CGFloat>(width),
                    static_cast<CGFloat>(height));
}

// The absolute height, kept in an int.
int Magnitude(int height) { return height >= 0 ? height : (height == INT_MIN ? INT_MAX : -height); }

// A colour picture copied into a 1-bit bitmap becomes its mask, whatever
// the raster operation.
unsigned long EffectiveRop(CHDeviceContext& destination, const CHBitmap& source, DWORD rop) {
  const CHBitmap* target = destination.GetBitmap();
  // All the conditions must hold: a 1-bit source going into a 1-bit bitmap, or a target that is a
  // window, keeps the caller's operation.
  if (!destination.IsWindowDC() && source.GetDepth() != 1 && target != nullptr && target->GetDepth() == 1) {
    return CHDeviceContext::kMaskRop;
  }
  return rop;
}

// Combines a copy of the source rectangle scaled to the destination's
// size: the scaled copy lies in a scratch DC with the source DC's
// background colour, which a mask compares pixels with.
void CombineScaled(CHDeviceContext& destination, HDC source, CHBitmap* bitmap, const CGRect& from, const CGRect& to,
                   unsigned long rop) {
  const int width = static_cast<int>(to.size.width), height = static_cast<int>(to.size.height);
  const HDC scratch = CreateCompatibleDC(source);
  const HBITMAP scaled = CreateCompatibleBitmap(source, width, height);
  const HGDIOBJ previous = SelectObject(scratch, scaled);
  CHDeviceContext* scratchContext = CHDeviceContext::FromHandle(scratch);
  CHBitmap* scaledBitmap = scratchContext != nullptr ? scratchContext->GetBitmap() : nullptr;
  // A failed scratch DC, bitmap or selection draws nothing, but the cleanup below still runs.
  if (scaledBitmap != nullptr && previous != nullptr) {
    // Must be set before the second DrawBitmap, where the scratch DC stands in for the source.
    scratchContext->SetBackgroundColour(CHDeviceContext::FromHandle(source)->GetBackgroundColour());
    // Scaling is done here as a plain copy, so the second draw has equal rectangles and combines
    // pixel for pixel: a 32 by 32 source for a 64 by 64 target is first copied to 64 by 64.
    scratchContext->DrawBitmap(nullptr, bitmap, from, RectOf(0, 0, width, height), SRCCOPY);
    destination.DrawBitmap(scratchContext, scaledBitmap, RectOf(0, 0, width, height), to, rop);
  }
  // The old bitmap goes back first, so that the scaled one is no longer selected when it is
  // deleted.
  if (previous != nullptr) SelectObject(scratch, previous);
  DeleteObject(scaled);
  DeleteDC(scratch);
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource, DWORD rop) {
  CHDeviceContext* destination = CHDeviceContext::FromHandle(dest);
  CHDeviceContext* from = CHDeviceContext::FromHandle(source);
  if (destination == nullptr || from == nullptr) return FALSE;
  CHBitmap* bitmap = from->GetBitmap(true);
  if (bitmap == nullptr) return FALSE;
  destination->DrawBitmap(from, bitmap, RectOf(xSource, ySource, width, height), RectOf(x, y, width, height),
                          EffectiveRop(*destination, *bitmap, rop));
  return TRUE;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource, int sourceWidth,
                int sourceHeight, DWORD rop) {
  CHDeviceContext* destination = CHDeviceContext::FromHandle(dest);
  CHDeviceContext* from = CHDeviceContext::FromHandle(source);
  if (destination == nullptr || from == nullptr) return FALSE;
  CHBitmap* bitmap = from->GetBitmap(true);
  if (bitmap == nullptr) return FALSE;
  // Zero and negative sizes count as success with nothing drawn; dead contexts and a missing
  // source bitmap have already given FALSE.
  if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return TRUE;
  const unsigned long operation = EffectiveRop(*destination, *bitmap, rop);
  const CGRect fromRect = RectOf(xSource, ySource, sourceWidth, sourceHeight);
  const CGRect toRect = RectOf(x, y, width, height);
  if (CHDeviceContext::CombinesPixels(operation) && (width != sourceWidth || height != sourceHeight)) {
    CombineScaled(*destination, source, bitmap, fromRect, toRect, operation);
  } else {
    destination->DrawBitmap(from, bitmap, fromRect, toRect, operation);
  }
  return TRUE;
}

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSource, int ySource,
                  int sourceWidth, int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  if (context == nullptr || info == nullptr || bits == nullptr || !CHBitmap::IsAcceptable(info->bmiHeader)) return 0;
  // The context's palette matters only when the DIB's colour table holds palette indices instead
  // of colours.
  CHPalette* palette = usage == DIB_PAL_COLORS ? context->GetPalette() : nullptr;
  auto* bitmap = new CHBitmap(info, bits, false, palette, nullptr, 0, 4);
  // Without a pixel buffer there is nothing to draw; the reference from new is given up on this
  // path too.
  if (bitmap->GetImageBuffer().GetData() == nullptr) {
    bitmap->Release();
    return 0;
  }
  CGRect from = RectOf(xSource, ySource, sourceWidth, sourceHeight);
  // A bottom-up DIB counts its source rows from the bottom one.
  if (bitmap->IsBottomUp()) {
    // With 100 rows, ySource 10 and sourceHeight 20 the rectangle starts at 100 - 10 - 20 = 70
    // from the top. The sum is done in double, so extreme arguments do not overflow an int.
    from.origin.y = static_cast<CGFloat>(double(bitmap->GetHeight()) - ySource - sourceHeight);
  }
  context->DrawBitmap(nullptr, bitmap, from, RectOf(xDest, yDest, destWidth, destHeight), rop);
  bitmap->Release();
  // Reports the destination height without its sign, not the rows drawn: -50 gives 50.
  return Magnitude(destHeight);
}
